// Halftone intermediate data: creation, the band bookkeeping and the line
// getters the colour kernels and binarisers call per band.
#include "halftone/colour/JFKIntermediateData.h"

#include <cstdint>

#include "halftone/engine/JFKMemMgr.h"

JFKIntermediateData* JFKCreateIntermediateData(int32_t colorNum, int32_t width,
                                               uint32_t elementSize, uint32_t intentPresent,
                                               const uint32_t* offFlags, int32_t clearPos,
                                               JFKMemMgr* mem) {
  if (width <= 0 || colorNum <= 0 || colorNum > kJFKIntermMaxInks) return nullptr;
  if (elementSize != 1 && elementSize != 2) return nullptr;
  if (intentPresent >= 2) return nullptr;
  if (clearPos < -1 || clearPos >= colorNum) return nullptr;

  // Padding adds 8 and rounds down to a multiple of 8, so there is always at least one spare
  // column: width 13 gives 16, and width 16 gives 24.
  const uint64_t w = (uint64_t{static_cast<uint32_t>(width)} + 8) & ~uint64_t{7};
  const uint64_t planes = static_cast<uint64_t>(colorNum) + intentPresent;
  // Each plane has two lines. For example, 4 inks plus an intent plane, W 16 and 2-byte elements
  // give 16 × 2 × 5 × 2 = 320 bytes.
  const uint64_t bytes = w * elementSize * planes * 2;
  // The allocator takes a 32-bit size, so a larger buffer is refused here rather than truncated.
  if (bytes > UINT32_MAX) return nullptr;

  auto* data = static_cast<JFKIntermediateData*>(JFKAllocMem(mem, sizeof(JFKIntermediateData)));
  if (data == nullptr) return nullptr;
  auto* buf = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(bytes)));
  // The header block is returned when the buffer cannot be had, so nothing leaks on failure.
  if (buf == nullptr) {
    JFKFreeMem(mem, data);
    return nullptr;
  }
  data->colorNum = colorNum;
  data->pixelsPerLine = static_cast<uint32_t>(w);
  data->elementSize = elementSize;
  data->inkBuf = buf;
  // The intent lines hold one byte per pixel and follow the ink planes.
  data->intentBuf = intentPresent != 0 ? buf + w * elementSize * static_cast<uint64_t>(colorNum) * 2
                                       : nullptr;
  // The bookkeeping starts at zero: plain mean, an empty written area and no V-expansion.
  data->reductionMethod = 0;
  data->writtenStart = 0;
  data->writtenEnd = 0;
  data->vExpansion = 0;
  // All 12 slots are set, so planes at or beyond colorNum stay invalid with off flag 0, and
  // offFlags is read only for the colorNum used planes.
  for (int c = 0; c < kJFKIntermMaxInks; ++c) {
    const bool used = c < colorNum;
    data->valid[c][0] = used ? 1 : 0;
    data->valid[c][1] = used ? 1 : 0;
    data->directInkOff[c] = used && offFlags != nullptr ? offFlags[c] : 0;
  }
  data->clearPos = clearPos;
  return data;
}

uint32_t JFKSetReductionMethod(JFKIntermediateData* data, uint32_t method) {
  if (data == nullptr || method >= 2) return 1;
  data->reductionMethod = method;
  return 0;
}

uint32_t JFKGetReductionMethod(const JFKIntermediateData* data) {
  return data == nullptr ? 0 : data->reductionMethod;
}

uint32_t JFKSetVExpansion(JFKIntermediateData* data, uint32_t flag) {
  if (data == nullptr || flag >= 2) return 1;
  data->vExpansion = flag;
  return 0;
}

uint32_t JFKSetValidInput(JFKIntermediateData* data, const void* const* planes, uint32_t lines) {
  if (data == nullptr || planes == nullptr || (lines != 1 && lines != 2)) return 1;
  const int n = data->colorNum;
  for (uint32_t l = 0; l < 2; ++l) {
    for (int c = 0; c < n; ++c) {
      data->valid[c][l] = l < lines && planes[l * n + c] != nullptr ? 1 : 0;
    }
  }
  return 0;
}

uint32_t JFKSetWritingArea(JFKIntermediateData* data, int32_t start, int32_t end) {
  if (data == nullptr || start > end || start < 0) return 1;
  // The end may equal W but not exceed it; the columns are half-open.
  if (static_cast<uint32_t>(end) > data->pixelsPerLine) return 1;
  data->writtenStart = static_cast<uint32_t>(start);
  data->writtenEnd = static_cast<uint32_t>(end);
  return 0;
}

uint32_t JFKGetWrittenArea(const JFKIntermediateData* data, uint32_t* start, uint32_t* width) {
  if (data == nullptr || start == nullptr || width == nullptr) return 1;
  *start = data->writtenStart;
  *width = data->writtenEnd - data->writtenStart;
  return 0;
}

namespace {

// Byte address of plane line (c, l) for the given element size, or null.
uint8_t* PlaneLine(JFKIntermediateData* data, int32_t c, uint32_t l, uint32_t elementSize) {
  if (data == nullptr || c < 0 || c >= data->colorNum || l > 1) return nullptr;
  if (data->elementSize != elementSize) return nullptr;
  const uint32_t line = data->vExpansion != 0 ? 0 : l;
  if (data->valid[c][line] != 1) return nullptr;
  const uint64_t index = static_cast<uint64_t>(c) * 2 + line;
  return data->inkBuf + index * data->pixelsPerLine * elementSize;
}

}  // namespace

uint8_t* JFKGetInkQuantityBuf(JFKIntermediateData* data, int32_t c, uint32_t l) {
  return PlaneLine(data, c, l, 1);
}

uint16_t* JFKGetInkQuantityBuf16(JFKIntermediateData* data, int32_t c, uint32_t l) {
  return reinterpret_cast<uint16_t*>(PlaneLine(data, c, l, 2));
}

uint8_t* JFKGetIntentBuf(JFKIntermediateData* data, uint32_t l) {
  if (data == nullptr || l > 1 || data->intentBuf == nullptr) return nullptr;
  const uint32_t line = data->vExpansion != 0 ? 0 : l;
  // Intent lines hold one byte per pixel whatever the ink element size, so the offset is the line
  // times W.
  return data->intentBuf + static_cast<uint64_t>(line) * data->pixelsPerLine;
}

int32_t JFKGetIntermClearPos(const JFKIntermediateData* data) {
  return data == nullptr ? 0 : data->clearPos;
}

int32_t JFKGet1Color1LinePixelSize(const JFKIntermediateData* data) {
  return data == nullptr ? 0 : static_cast<int32_t>(data->pixelsPerLine);
}

int32_t JFKGetInkNum(const JFKIntermediateData* data) {
  return data == nullptr ? 0 : data->colorNum;
}

uint32_t JFKGetInkElementSize(const JFKIntermediateData* data) {
  // A null block yields 0xFFFFFFFF, which matches neither valid size 1 nor 2.
  return data == nullptr ? 0xFFFFFFFFu : data->elementSize;
}

uint32_t JFKGetInkDirectInkOffFlag(const JFKIntermediateData* data, int32_t c) {
  if (data == nullptr || c < 0 || c >= data->colorNum) return 0;
  return data->directInkOff[c];
}
