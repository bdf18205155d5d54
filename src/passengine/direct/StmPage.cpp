// Direct band engine: page start, line hand-over and page end.
#include <algorithm>
#include <climits>

#include "passengine/direct/Stm.h"
#include "passengine/frontend/EngineMemory.h"

namespace {

int FailPage(STM_CONTEXT* c, int code) {
  c->state = kStmStateEnded;
  return code;
}

// The band buffers of the job, made at its first page: one per colour of
// band lines x T bytes, and the blank line. Every size is a block the
// allocator can give (at most INT32_MAX bytes).
int MakeBands(STM_CONTEXT* c) {
  const uint64_t T = uint64_t{c->bitsSquared} + c->printData.lineWidth + 1;
  const uint64_t size = T * c->lineNum;
  if (size > INT32_MAX) return kStmErrBandBuffers;
  c->stride = static_cast<uint32_t>(T);
  c->bandSize = size;
  const IRACS_ENGINE_CALLBACKS* cb = &c->callbacks;
  for (int i = 0; i < c->printData.colorNum; ++i)
    if (c->bands[i] == nullptr && (c->bands[i] = EngineAlloc<uint8_t>(cb, size)) == nullptr)
      return kStmErrBandBuffers;
  if ((c->blankLine = EngineAlloc<uint8_t>(cb, T)) == nullptr) return kStmErrBandBuffers;
  return 0;
}

// Colour codes of the page's inks from resource 768: the colour code at
// the first matching ink code.
int MakeColorCodes(STM_CONTEXT* c, const int8_t* inks) {
  int16_t n = 0;
  const uint8_t* inkCodes = nullptr;
  const uint8_t* colorCodes = nullptr;
  STR_GetJFKInkInfo(c->str, &n, &inkCodes, &colorCodes);
  if (c->printData.colorNum > n) return kStmErrInkCodes;
  for (int i = 0; i < c->printData.colorNum; ++i) {
    int j = 0;
    while (j < n && inkCodes[j] != static_cast<uint8_t>(inks[i])) ++j;
    if (j == n) return kStmErrInkCodes;
    c->colorCodes[i] = colorCodes[j];
  }
  return 0;
}

}  // namespace

int STM_StartPage(STM_CONTEXT* c, int leftOffset, const int8_t* inkCodes) {
  if (c->state != kStmStateJob) return FailPage(c, kStmErrStartPageState);
  c->state = kStmStatePage;
  if (inkCodes == nullptr || leftOffset < 0 || c->bits == 0) return FailPage(c, kStmErrPageArgument);
  const IRACS_ENGINE_CALLBACKS* cb = &c->callbacks;
  if (c->blankLine == nullptr) {
    c->bitsSquared = c->bits * c->bits;
    if (int rc = MakeBands(c); rc != 0) return FailPage(c, rc);
  }
  for (int i = 0; i < c->printData.colorNum; ++i) cb->Fill(c->bands[i], 0, static_cast<uint32_t>(c->bandSize));

  const auto L = static_cast<uint32_t>(leftOffset);
  c->unitDots = 8 * c->bits;
  c->leftBase = L / c->unitDots * c->unitDots;
  const uint32_t rem = L - c->leftBase;
  const uint32_t dotsPerByte = 8 / c->bits;
  c->byteOffset = rem / dotsPerByte;
  c->bitShift = rem % dotsPerByte * c->bits;

  if (int rc = MakeColorCodes(c, inkCodes); rc != 0) return FailPage(c, rc);
  c->lineCounter = 0;
  c->bandStart = 0;
  c->bandEmitted = 0;

  const auto failOpen = [c](uint32_t code) {
    if (c->mle != nullptr) MLE_EndPage(c->mle);
    return FailPage(c, static_cast<int>(code));
  };
  if (c->mle != nullptr) {
    uint32_t headTop = 0, vpos = 0;
    if (uint32_t rc = MLE_StartPage(c->mle, static_cast<uint32_t>(c->printData.pageLength),
                                    static_cast<int16_t>(c->printData.colorNum), c->colorCodes, 0, &headTop);
        rc != 0)
      return failOpen(rc);
    if (uint32_t rc = MLE_CreateSchedulingTable(c->mle, 0, &vpos); rc != 0) return failOpen(rc);
  }
  // The encoder's block holds a whole band of coded rows of T bytes.
  if (uint32_t rc = QZC_StartPage_for_STM(c->qzc, static_cast<int32_t>(c->stride), c->lineNum); rc != 0)
    return failOpen(rc);
  return 0;
}

namespace {

// Counts one line into the band and emits the band when it is full.
int AdvanceLine(STM_CONTEXT* c) {
  ++c->lineCounter;
  return c->lineCounter % c->lineNum == 0 ? STM_DrawRastergraphics(c) : 0;
}

// Lines below the first line number of a draw: empty lines of their bands.
// Whole bands without data are passed over at once, as their emission
// would send nothing.
int SkipLines(STM_CONTEXT* c, uint32_t first) {
  while (c->lineCounter < first) {
    if (c->lineCounter == c->bandStart && first - c->lineCounter >= c->lineNum) {
      c->lineCounter += (first - c->lineCounter) / c->lineNum * c->lineNum;
      c->bandStart = c->lineCounter;
      c->bandEmitted = 1;
      continue;
    }
    c->lineColors[c->lineCounter % c->lineNum] = 0;
    if (int rc = AdvanceLine(c); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

int STM_DrawRasterData(STM_CONTEXT* c, const IRAC_DRAWDATA* d) {
  // A draw outside a page leaves the engine as it is.
  if (c->state != kStmStatePage) return kStmErrDrawState;
  const auto fail = [c](int code) {
    c->state = kStmStateDrawFailed;
    return code;
  };
  if (d == nullptr) return fail(kStmErrNullDraw);
  // The colours of a line lie the stride apart; a stride below the line
  // width would overlap them. A line number below the counter would put the
  // line where another one is.
  const auto stride = static_cast<int32_t>(d->bytesPerLine);
  const auto first = static_cast<int32_t>(d->firstLine);
  if (d->rows == nullptr || stride < 0 || (c->printData.colorNum > 1 && static_cast<uint32_t>(stride) <
                                                                             c->printData.lineWidth) ||
      d->lineNum < 1 || d->lineNum > 2 || first < 0 || static_cast<uint32_t>(first) < c->lineCounter)
    return fail(kStmErrDrawArgument);
  for (int k = 0; k < d->lineNum; ++k)
    if (d->rows[k] == nullptr) return fail(kStmErrDrawArgument);
  if (int rc = SkipLines(c, d->firstLine); rc != 0) return fail(rc);
  for (int k = 0; k < d->lineNum; ++k) {
    STM_StoreLine(c, d, k);
    if (int rc = AdvanceLine(c); rc != 0) return fail(rc);
  }
  return 0;
}

int STM_EndPage(STM_CONTEXT* c) {
  if (c->state == kStmStatePage) {
    c->state = kStmStateJob;
    const int rc = c->lineCounter > c->bandStart ? STM_DrawRastergraphics(c) : 0;
    if (c->mle != nullptr) MLE_EndPage(c->mle);
    if (rc != 0) c->state = kStmStateEnded;
    return rc;
  }
  if (c->state == kStmStateDrawFailed) {
    if (c->mle != nullptr) MLE_EndPage(c->mle);
    c->state = kStmStateEnded;
    return 0;
  }
  c->state = kStmStateEnded;
  return kStmErrEndPageState;
}

int STM_GetValue_DROPPED_DOTS(STM_CONTEXT* c, IRACS_DROPPED_DOTS* r) {
  if (c->state != kStmStatePage) return kStmErrQueryState;
  if (r->counts == nullptr) return 22;
  std::fill_n(r->counts, uint64_t{r->colors} * 3, uint64_t{0});
  // The band's lines as stored: each a whole band line, zero around the
  // line's data, shifted by whole dots.
  const uint32_t n = c->lineCounter - c->bandStart;
  const uint32_t colors = std::min<uint32_t>(r->colors, static_cast<uint32_t>(c->printData.colorNum));
  for (uint32_t s = 0; s < n; ++s)
    for (uint32_t col = 0; col < colors; ++col)
      if ((c->lineColors[s] & (1u << col)) != 0)
        QZC_CountRowDots(c->bands[col] + uint64_t{s} * c->stride, c->stride, c->bits, r->counts + 3 * col);
  c->bandStart = c->lineCounter;
  return STM_EndPage(c);
}
