// The RH block writers: one routine per block, each run once with a null
// buffer for the size and once to write.
#include "halftone/data/JFKRHBlocks.h"

#include <cstring>

#include "halftone/band/JFKSlut.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/data/JFKZRAS2UBECData.h"

namespace {

// The rebuilt grid and the gray axis use 64 nodes, the resource grid 17 nodes, the inputs 256
// tones; an SML record has 3 slots and each UBEC block 8 order bytes.
constexpr uint32_t kGrid = 64;
constexpr uint32_t kPreGrid = 17;
constexpr uint32_t kTones = 256;
constexpr uint32_t kSmlSlots = 3;
constexpr uint32_t kUBECOrderBytes = 8;

// A size that fits the block protocol's u32, else 0.
uint32_t Fit(uint64_t bytes) { return bytes > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(bytes); }

// n LE16 values v(i).
template <typename F>
uint32_t WriteLe16s(uint8_t* buf, uint32_t n, F v) {
  // With a null buffer only the size 2n is returned, the same value as when writing.
  if (buf != nullptr)
    for (uint32_t i = 0; i < n; ++i) JFKWriteLe2ByteCore(buf + 2 * i, v(i));
  return 2 * n;
}

// Points of W bytes; byte k of point p is ink(p, k) for k below the ink
// count, 0 past it.
template <typename F>
uint32_t WritePoints(uint8_t* buf, uint64_t points, uint32_t inks, uint32_t pointBytes, F ink) {
  // The size is worked out before the null-buffer test, so the size query and the write give the
  // same value; a size over 32 bits gives 0, which means no block.
  const uint32_t size = Fit(points * pointBytes);
  if (size == 0 || buf == nullptr) return size;
  // The ink count is capped at the point width so a point never overruns: 6 inks with W = 8 fill
  // bytes 0..5 and zero bytes 6 and 7.
  const uint32_t used = inks < pointBytes ? inks : pointBytes;
  for (uint64_t p = 0; p < points; ++p) {
    uint8_t* out = buf + p * pointBytes;
    for (uint32_t k = 0; k < used; ++k) out[k] = ink(p, k);
    std::memset(out + used, 0, pointBytes - used);
  }
  return size;
}

// Points of W bytes from entries of the LUT's padded byte layout (LUT order,
// ceil(n / 4) x 4 bytes each).
uint32_t PaddedPoints(uint8_t* buf, const uint8_t* entries, uint64_t points, uint32_t inks, uint32_t pointBytes) {
  // The source stride is the LUT unit size in 32-bit words times 4; entry p starts at p x stride,
  // and only its first inks bytes are read.
  const auto stride = static_cast<uint64_t>(JFKGetLutUnitSizeU32(static_cast<int32_t>(inks))) * 4;
  return WritePoints(buf, points, inks, pointBytes,
                     [&](uint64_t p, uint32_t k) { return entries[p * stride + k]; });
}

bool ColourLutOk(const JFKColorCvtLut* lut, uint32_t inks, uint32_t pointBytes) {
  // Accepts from 1 to 12 inks and a point width of at least one byte.
  return lut != nullptr && inks >= 1 && inks <= 12 && pointBytes >= 1;
}

uint32_t SmlBlock(uint8_t* buf, const JFKSmlTable* rec) {
  // rate holds toneNum rows, each of dotNum values.
  if (rec == nullptr || rec->rate == nullptr || rec->dotNum < 1 || rec->dotNum > kSmlSlots || rec->toneNum < 1)
    return 0;
  const uint32_t dots = rec->dotNum;
  return WriteLe16s(buf, rec->toneNum * kSmlSlots, [&](uint32_t i) {
    const uint32_t slot = i % kSmlSlots;
    // A slot past the record's dot count repeats the last dot: with 2 dots, slots 0, 1 and 2 take
    // rates 0, 1 and 1 of the tone's row.
    return rec->rate[uint64_t{i / kSmlSlots} * dots + (slot < dots ? slot : dots - 1)];
  });
}

bool UBECOk(const JFKZRAS2UBECColorData* d) {
  return d != nullptr && d->preDec != nullptr && d->enc != nullptr && d->postDec != nullptr && d->order != nullptr;
}

}  // namespace

uint32_t JFKGetRHLut(uint8_t* buf, const JFKColorCvtLut* lut, uint32_t lutColors, uint32_t pointBytes) {
  if (!ColourLutOk(lut, lutColors, pointBytes) || lut->grid == nullptr) return 0;
  // Byte k of a point is in word k / 4, at shift kShift[k % 4]: k = 1 is bits 16..23 and k = 2 is
  // bits 8..15.
  constexpr uint32_t kShift[4] = {0, 16, 8, 24};
  const auto words = static_cast<uint32_t>(JFKGetLutUnitSizeU32(static_cast<int32_t>(lutColors)));
  const uint32_t* grid = lut->grid;
  // 64^3 = 262,144 points; with W = 4 the block is 1,048,576 bytes.
  return WritePoints(buf, uint64_t{kGrid} * kGrid * kGrid, lutColors, pointBytes, [&](uint64_t p, uint32_t k) {
    return static_cast<uint8_t>(grid[p * words + k / 4] >> kShift[k % 4]);
  });
}

// The index check ties the block to a 17-node grid: the index for input 255 must be 16 x 128 =
// 2048.
uint32_t JFKGetRHPreLut(uint8_t* buf, const JFKColorCvtLut* lut, uint32_t lutColors, uint32_t pointBytes) {
  // The source grid index ends at (nodes - 1) x 128.
  if (!ColourLutOk(lut, lutColors, pointBytes) || lut->adjustedLut == nullptr ||
      lut->srcGridIndex[255] != (kPreGrid - 1) * 128)
    return 0;
  // 17^3 = 4913 points.
  return PaddedPoints(buf, lut->adjustedLut, uint64_t{kPreGrid} * kPreGrid * kPreGrid, lutColors, pointBytes);
}

uint32_t JFKGetRHGrayData(uint8_t* buf, const JFKColorCvtLut* lut, uint32_t lutColors, uint32_t pointBytes) {
  if (!ColourLutOk(lut, lutColors, pointBytes) || lut->grayAxis == nullptr) return 0;
  return PaddedPoints(buf, lut->grayAxis, kGrid, lutColors, pointBytes);
}

uint32_t JFKGetRHLutGRYX(uint8_t* buf, const JFKZRAS2LutGRYXData* gryx, uint32_t gridSize, bool mono) {
  // The cap of 65536 keeps every ramp value, 0..65535, within 16 bits.
  if (gryx == nullptr || mono || gridSize < 1 || gridSize > 65536) return 0;
  return WriteLe16s(buf, gridSize, [](uint32_t i) { return i; });
}

uint32_t JFKGetRHPrePos(uint8_t* buf, const JFKColorCvtLut* lut) {
  if (lut == nullptr) return 0;
  return WriteLe16s(buf, kTones, [lut](uint32_t v) { return static_cast<uint32_t>(lut->preTable[v]); });
}

uint32_t JFKGetRHLutGridPosTable(uint8_t* buf, const JFKColorCvtLut* lut) {
  if (lut == nullptr) return 0;
  return WriteLe16s(buf, kGrid, [lut](uint32_t t) {
    // Rebuild3DGridPos64[t] selects the input value of node t; v keeps its node in the bits above
    // 7 and its fraction in the low 7, and the node part is doubled: v = 3 x 128 + 40 = 424 gives
    // 768 | 40 = 808.
    const uint32_t v = lut->srcGridIndex[Rebuild3DGridPos64[t]];
    return ((v & ~127u) << 1) | (v & 127u);
  });
}

uint32_t JFKGetRHLutEncTable(uint8_t* buf, const JFKColorCvtLut* lut) {
  if (lut == nullptr) return 0;
  return WriteLe16s(buf, kJFKDbgEncSize, [lut](uint32_t i) { return lut->encTable[i]; });
}

uint32_t JFKGetRHLutDecTable(uint8_t* buf, const JFKColorCvtLut* lut) {
  if (lut == nullptr) return 0;
  return WriteLe16s(buf, kJFKDbgDecSize, [lut](uint32_t i) { return lut->decTable[i]; });
}

uint32_t JFKGetRHLutAdditionalLut(uint8_t* buf, const JFKColorCvtLut* lut) {
  if (lut == nullptr || lut->additionalLut == nullptr || lut->additionalLut->data == nullptr ||
      lut->additionalLut->size <= 0)
    return 0;
  // The size was checked to be positive above, so the cast keeps its value.
  const auto size = static_cast<uint32_t>(lut->additionalLut->size);
  if (buf != nullptr) std::memcpy(buf, lut->additionalLut->data, size);
  return size;
}

uint32_t JFKGetRHSml(uint8_t* buf, const JFKSmlTable* rec) { return SmlBlock(buf, rec); }

uint32_t JFKGetRHGRYXSml(uint8_t* buf, const JFKSmlTable* rec) { return SmlBlock(buf, rec); }

uint32_t JFKGetRHSmlClass(const JFKSmlTable* rec) {
  if (rec == nullptr || rec->rate == nullptr || rec->dotNum < 1 || rec->dotNum > kSmlSlots) return 0;
  const uint32_t dots = rec->dotNum;
  bool largeMedium = false, mediumSmall = false, small = false;
  for (uint32_t t = 0; t < rec->toneNum; ++t) {
    const uint32_t* r = rec->rate + uint64_t{t} * dots;
    // s is the first dot, l the last and m the middle one, or the first when there is one dot;
    // with one dot all three match, so the result is 3 or 0.
    const uint32_t s = r[0], m = r[dots > 1 ? 1 : 0], l = r[dots - 1];
    largeMedium = largeMedium || l != m;
    mediumSmall = mediumSmall || m != s;
    small = small || s != 0;
  }
  // Classes are checked in order of priority: a difference between large and medium outranks
  // everything else.
  return largeMedium ? 1 : mediumSmall ? 2 : small ? 3 : 0;
}

uint32_t JFKGetRHCalTable(uint8_t* buf, const uint32_t* indexTable) {
  if (indexTable == nullptr) return 0;
  // Adding 8 rounds to the nearest sixteenth: an index of 200 gives 208 >> 4 = 13.
  return WriteLe16s(buf, kTones, [indexTable](uint32_t i) { return (indexTable[i] + 8) >> 4; });
}

uint32_t JFKGetRHGRYXCalTable(uint8_t* buf) {
  // Tone 255 gives 4080.
  return WriteLe16s(buf, kTones, [](uint32_t i) { return i * 16; });
}

uint32_t JFKGetDitherMaskData(uint8_t* buf, const JFKDthSingleInfo* info) {
  if (info == nullptr || info->thresh16 == nullptr || info->width < 1 || info->height < 1 ||
      info->stride < info->width)
    return 0;
  // The output is packed to width entries per row; the padding in stride is left out.
  const uint32_t size = Fit(uint64_t{info->width} * info->height * 2);
  if (size == 0 || buf == nullptr) return size;
  for (uint32_t y = 0; y < info->height; ++y)
    for (uint32_t x = 0; x < info->width; ++x)
      JFKWriteLe2ByteCore(buf + 2 * (uint64_t{y} * info->width + x), info->thresh16[uint64_t{y} * info->stride + x]);
  return size;
}

uint32_t JFKGetUBECEncTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d) {
  if (!UBECOk(d)) return 0;
  // blocks x tableW encode entries, each written as LE16.
  const uint32_t size = Fit(JFKGetZRAS2UBECBlockNum(d) * d->tableW * 2);
  if (size != 0 && buf != nullptr)
    for (uint32_t i = 0; i < size / 2; ++i) JFKWriteLe2ByteCore(buf + 2 * i, d->enc[i]);
  return size;
}

uint32_t JFKGetUBECPreDecTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d) {
  if (!UBECOk(d)) return 0;
  // Pre-decode entries are single bytes, copied as they are.
  const uint32_t size = Fit(JFKGetZRAS2UBECBlockNum(d) * d->tableW);
  if (size != 0 && buf != nullptr) std::memcpy(buf, d->preDec, size);
  return size;
}

uint32_t JFKGetUBECPostDecTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d) {
  if (!UBECOk(d)) return 0;
  // Each 32-bit post-decode value is written as its low LE16 followed by its high LE16, which
  // together form one LE32.
  const uint32_t size = Fit(uint64_t{d->postNum} * 4);
  if (size != 0 && buf != nullptr)
    for (uint32_t i = 0; i < d->postNum; ++i) {
      JFKWriteLe2ByteCore(buf + 4 * i, d->postDec[i]);
      JFKWriteLe2ByteCore(buf + 4 * i + 2, d->postDec[i] >> 16);
    }
  return size;
}

uint32_t JFKGetUBECOrderTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d) {
  if (!UBECOk(d)) return 0;
  // The order bytes are copied as they are, 8 per block.
  const uint32_t size = Fit(JFKGetZRAS2UBECBlockNum(d) * kUBECOrderBytes);
  if (size != 0 && buf != nullptr) std::memcpy(buf, d->order, size);
  return size;
}
