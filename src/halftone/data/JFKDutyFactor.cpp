// Duty factor checks and scaling.
#include "halftone/data/JFKDutyFactor.h"

#include <cstdint>
#include <cstring>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKLutAdjustData.h"
#include "halftone/engine/JFKMemMgr.h"

namespace {

// A block starts with the 16 mode bytes; the factor word follows them directly, with no terminator
// byte in between.
constexpr size_t kTextBytes = 16;
constexpr uint32_t kMinFactor = 128;
constexpr uint32_t kMaxFactor = 8192;

// Reads word i from offset 16 + 4i through memcpy, so the block needs no 4-byte alignment; i = 0
// is the factor and 1..7 are the marker words, in host byte order.
uint32_t Word(const uint8_t* block, int i) {
  uint32_t w;
  std::memcpy(&w, block + kTextBytes + 4 * i, sizeof(w));
  return w;
}

void ScaleBytes(uint8_t* bytes, uint64_t count, uint32_t factor) {
  for (uint64_t i = 0; i < count; ++i) {
    // Rounds to nearest: factor 1536 turns byte 100 into (153600 + 512) / 1024 = 150 and byte 200
    // into 300, clamped to 255; the largest product, 255 x 8192, fits in 32 bits.
    const uint32_t v = (bytes[i] * factor + 512) / kJFKDutyFactorUnit;
    bytes[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

}  // namespace

uint32_t JFKCheckDutyFactorParam(const uint8_t* block, const char* mode) {
  if (block == nullptr || mode == nullptr) return 1;
  // strnlen stops at 17, so a longer mode text is rejected without scanning past it; the text must
  // be exactly 16 characters.
  if (strnlen(mode, kTextBytes + 1) != kTextBytes) return 1;
  if (std::memcmp(block, mode, kTextBytes) != 0) return 1;
  // The markers are checked before the factor, so a block with a bad marker reports 1 even when
  // its factor is also out of range.
  for (int i = 1; i < 8; ++i) {
    if (Word(block, i) != 0xFFFFFFFFu) return 1;
  }
  const uint32_t f = Word(block, 0);
  return f < kMinFactor || f > kMaxFactor ? 2 : 0;
}

uint32_t JFKCheckZRAS2LutColorDataDutyFactorParam(const uint8_t* block, const char* mode) {
  return JFKCheckDutyFactorParam(block, mode);
}

uint32_t JFKCheckZRAS2LutSlcDutyFactorParam(const uint8_t* block, const char* mode) {
  return JFKCheckZRAS2LutColorDataDutyFactorParam(block, mode);
}

uint32_t JFKGetDutyFactor(const uint8_t* block) { return Word(block, 0); }

uint32_t JFKAdjustDuty(JFKLutAdjustData* lut, JFKLutAdjustData* gray, const uint8_t* block,
                       const char* mode) {
  if (lut == nullptr) return 1;
  // Set before any check so that every early return leaves the record with a neutral axis scale.
  lut->axisScale = kJFKDutyFactorUnit;
  const uint32_t state = JFKCheckDutyFactorParam(block, mode);
  // No block is success with the LUT untouched, while a block with a factor out of range is an
  // error.
  if (state == 1) return 0;
  if (state == 2) return 1;
  const uint32_t f = JFKGetDutyFactor(block);
  if (f == kJFKDutyFactorUnit) return 0;
  // The bytes of a four-component LUT are not touched here; only the factor is stored.
  if (lut->dimension == 4) {
    lut->axisScale = static_cast<int32_t>(f);
    return 0;
  }
  // A three-component LUT has gridNum^3 points of inkNum bytes, counted in 64 bits: 64 nodes and 4
  // inks give 1,048,576 bytes; the gray axis has gridNum x inkNum.
  const uint64_t g = static_cast<uint64_t>(lut->gridNum);
  ScaleBytes(lut->entries, g * g * g * static_cast<uint64_t>(lut->inkNum), f);
  if (gray != nullptr) {
    ScaleBytes(gray->entries, static_cast<uint64_t>(gray->gridNum) * gray->inkNum, f);
  }
  return 0;
}

uint32_t JFKAdjsutDutyAdditionalLUT(JFKAdditionalLut* lut, const uint8_t* block,
                                    const char* mode) {
  if (lut == nullptr) return 1;
  const uint32_t state = JFKCheckDutyFactorParam(block, mode);
  if (state == 1) return 0;
  if (state == 2) return 1;
  const uint32_t f = JFKGetDutyFactor(block);
  if (f != kJFKDutyFactorUnit && lut->size > 0) ScaleBytes(lut->data, lut->size, f);
  return 0;
}

JFKAdditionalLut* JFK8SetZRAS2LutColorCopyAdditionalLUT(const JFKAdditionalLut* lut,
                                                        int32_t entryCount, const uint8_t* block,
                                                        const char* mode, const JFKClrMgr* clr,
                                                        JFKMemMgr* mem) {
  if (lut == nullptr) return nullptr;
  const int64_t n = JFKGetLutColorNum(clr);
  if (n < 1 || entryCount < 1 || lut->data == nullptr || lut->size != entryCount * n) {
    JFKSetErrorInfo(kJFKErrAdditionalLutSize);
    return nullptr;
  }
  // The header is rounded up to a multiple of 16, so the data starts 16-byte aligned inside the
  // same allocation and freeing raw releases both.
  const uint64_t head = (sizeof(JFKAdditionalLut) + 15) & ~uint64_t{15};
  auto* raw = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(head + lut->size)));
  if (raw == nullptr) return nullptr;
  auto* copy = reinterpret_cast<JFKAdditionalLut*>(raw);
  copy->size = lut->size;
  copy->data = raw + head;
  std::memcpy(copy->data, lut->data, static_cast<size_t>(lut->size));
  // Only the copy is scaled; if the factor is out of range, the whole allocation is freed and the
  // caller's LUT stays as it was.
  if (JFKAdjsutDutyAdditionalLUT(copy, block, mode) != 0) {
    JFKFreeMem(mem, raw);
    return nullptr;
  }
  return copy;
}
