// Direct band engine: a line into the band buffers, and a band out as one
// raster block per colour.
#include <algorithm>
#include <climits>

#include "passengine/direct/Stm.h"

namespace {

// The n source bytes as one bit stream moved right by `shift` bits into
// n + 1 bytes: each byte takes the low bits of the byte before it and the
// high bits of its own; the last holds what the shift pushed out.
void ShiftCopy(const IRACS_ENGINE_CALLBACKS* cb, uint8_t* dst, const uint8_t* src, uint32_t n, uint32_t shift) {
  if (shift == 0) {
    cb->Copy(dst, src, static_cast<int>(n));
    dst[n] = 0;
    return;
  }
  const uint32_t back = 8 - shift;
  dst[0] = static_cast<uint8_t>(src[0] >> shift);
  for (uint32_t i = 1; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i - 1] << back | src[i] >> shift);
  dst[n] = static_cast<uint8_t>(src[n - 1] << back);
}

}  // namespace

void STM_StoreLine(STM_CONTEXT* c, const IRAC_DRAWDATA* d, int k) {
  const IRACS_ENGINE_CALLBACKS* cb = &c->callbacks;
  const uint32_t W = c->printData.lineWidth;
  const uint32_t T = c->stride;
  const uint32_t slot = c->lineCounter % c->lineNum;
  uint32_t colors = 0;
  for (int col = 0; col < c->printData.colorNum; ++col) {
    const uint8_t* src = d->rows[k] + static_cast<size_t>(col) * d->bytesPerLine;
    const int f = cb->Search(src, static_cast<int>(W));
    if (f < 0 || static_cast<uint32_t>(f) >= W) continue;
    colors |= 1u << col;
    // The line from its first data byte, at that byte plus the left
    // offset's byte offset; the bytes around it are cleared. The band line
    // keeps at least its last byte zero (T = bits^2 + W + 1, the byte
    // offset below bits^2), the pad of an evened width.
    const uint32_t at = static_cast<uint32_t>(f) + c->byteOffset;
    const uint32_t n = W - static_cast<uint32_t>(f);
    const uint32_t end = at + n + 1;
    uint8_t* line = c->bands[col] + static_cast<uint64_t>(slot) * T;
    cb->Fill(line, 0, at);
    ShiftCopy(cb, line + at, src + f, n, c->bitShift);
    cb->Fill(line + end, 0, T - end);
    const size_t i = static_cast<size_t>(col) * c->lineNum + slot;
    c->left[i] = at;
    c->right[i] = T - end + static_cast<uint32_t>(cb->ReverseSearch(line + at, static_cast<int>(n + 1)));
  }
  c->lineColors[slot] = colors;
}

namespace {

// The coded block of the band's rows of one colour when it is no larger
// than n x w2 bytes: 0 with `coded` set, or 0 with `coded` clear (send it
// raw), or an encoder code.
uint32_t EncodeBlock(STM_CONTEXT* c, uint32_t bit, int col, uint32_t x, uint32_t n, uint32_t w2, uint64_t* total,
                     bool* coded) {
  *coded = false;
  QZC_CONTEXT* q = c->qzc;
  const uint64_t budget = uint64_t{n} * w2;
  const uint8_t* band = c->bands[col];
  uint64_t sum = 0;
  uint64_t blank = UINT64_MAX;  // the blank row's size, worked out once
  for (uint32_t s = 0; s < n && sum <= budget; ++s) {
    if ((c->lineColors[s] & bit) != 0) {
      sum += QZC_ClacRunLengthEncodingSizeWithin(q, band + uint64_t{s} * c->stride + x, w2, budget - sum);
    } else {
      if (blank == UINT64_MAX) blank = QZC_ClacRunLengthEncodingSizeWithin(q, c->blankLine, w2, budget);
      sum += blank;
    }
  }
  if (sum > budget) return 0;
  q->blockFill = 0;
  *total = 0;
  for (uint32_t s = 0; s < n; ++s) {
    const uint32_t written = (c->lineColors[s] & bit) != 0
                                 ? QZC_EncodeRastergraphics(q, band + uint64_t{s} * c->stride + x, w2)
                                 : QZC_EncodeNullRastergraphics(q, w2);
    if (written == kQzcNotEncoded) return kQzcErrCapacity;
    *total += written;
  }
  *coded = true;
  return 0;
}

// One colour's raster block of the band: position, header, rows, CR.
uint32_t SendColor(STM_CONTEXT* c, int col, uint32_t l, uint32_t r, uint32_t n) {
  QZC_CONTEXT* q = c->qzc;
  const uint32_t bit = 1u << col;
  const uint32_t x = c->bitsSquared * (l / c->bitsSquared);
  const uint64_t h = uint64_t{c->leftBase} + uint64_t{x} * 8 / c->bits;
  if (h > INT32_MAX) return kQzcErrNegativeHPos;
  if (uint32_t rc = QZC_SendHPos(q, static_cast<int32_t>(h)); rc != 0) return rc;
  const int64_t w = int64_t{c->stride} - x - r;
  if (w < 0) return kStmErrBandWidth;
  // The coded form takes an even width; the pad byte is the zero byte
  // every band line keeps at its end.
  const auto w2 = static_cast<uint32_t>(w + (w & 1));
  const uint8_t code = c->colorCodes[col];
  const auto bits = static_cast<uint8_t>(c->bits);
  const auto rows = static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX));
  bool coded = false;
  uint64_t total = 0;
  if (QZC_CheckCompress(q))
    if (uint32_t rc = EncodeBlock(c, bit, col, x, n, w2, &total, &coded); rc != 0) return rc;
  if (coded) {
    const auto size = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    if (uint32_t rc = QZC_SendRasterImage_head_stm(q, 0, code, static_cast<int32_t>(w2), size, rows, 1, bits, c->multiRow);
        rc != 0)
      return rc;
    if (uint32_t rc = QZC_SendRasterImage_data_multi(q, nullptr); rc != 0) return rc;
    return QZC_SendCR(q);
  }
  const auto size = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(w) * n, UINT32_MAX));
  if (uint32_t rc = QZC_SendRasterImage_head_stm(q, 0, code, static_cast<int32_t>(w), size, rows, 0, bits, c->multiRow);
      rc != 0)
    return rc;
  for (uint32_t s = 0; s < n; ++s) {
    const uint8_t* row = (c->lineColors[s] & bit) != 0 ? c->bands[col] + uint64_t{s} * c->stride + x : c->blankLine;
    if (uint32_t rc = QZC_SendRasterImage_data_multi(q, row); rc != 0) return rc;
  }
  return QZC_SendCR(q);
}

}  // namespace

int STM_DrawRastergraphics(STM_CONTEXT* c) {
  c->bandEmitted = 1;
  const uint32_t n = c->lineCounter - c->bandStart;
  bool fed = false;
  for (int col = 0; col < c->printData.colorNum; ++col) {
    const uint32_t bit = 1u << col;
    uint64_t l = c->bandSize, r = c->bandSize;
    bool any = false;
    for (uint32_t s = 0; s < n; ++s) {
      if ((c->lineColors[s] & bit) == 0) continue;
      const size_t i = static_cast<size_t>(col) * c->lineNum + s;
      l = std::min<uint64_t>(l, c->left[i]);
      r = std::min<uint64_t>(r, c->right[i]);
      any = true;
    }
    if (!any) continue;
    // A band without data sends no feed: the next band's feed covers it.
    if (!fed) {
      if (uint32_t rc = QZC_SendVPos(c->qzc, c->bandStart); rc != 0) return static_cast<int>(rc);
      fed = true;
    }
    if (uint32_t rc = SendColor(c, col, static_cast<uint32_t>(l), static_cast<uint32_t>(r), n); rc != 0)
      return static_cast<int>(rc);
  }
  c->bandStart = c->lineCounter;
  return 0;
}
