// White-print parameters: defaults, setters, reduction curves, check.
#include "halftone/colour/JFKColorCvtSettings.h"

#include <algorithm>
#include <cstring>

#include "halftone/engine/JFKMemMgr.h"

namespace {

// The largest cap or limit accepted from the input words; once shifted left by 8 it becomes
// 0xFF00000, which is kMaxScaled, so the stored value stays well inside 32 bits.
constexpr uint32_t kMaxLimit = 0xFF000;
constexpr uint32_t kMaxScaled = 0xFF00000;
constexpr uint32_t kCurveEntries = 256;
// The curve blob starts with five header bytes: the curve count, the entry count as a
// little-endian u16, the bytes per entry, and a fifth byte that must be 12.
constexpr uint32_t kCurveHeader = 5;

// The product is formed in 64 bits and clamped to kMaxScaled. For example, stored 0xFF00000 with
// multiplier 16 gives 0xFF000000, which clamps to 0xFF00000, while stored 0x10000 with multiplier
// 16 gives 0x100000 unchanged.
uint32_t Scaled(uint32_t stored, uint32_t multiplier) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{stored} * multiplier, kMaxScaled));
}

}  // namespace

void JFKSetJFKColorCvtWPrintParamDefaultValue(JFKWPrintParam* p) {
  if (p == nullptr) return;
  // Filling with 0xFF sets every word to -1, meaning "not set". The lines after it then zero the
  // flags, the scaled limits and the reserved word, and null both curve pointers, so a later
  // reduction setter never frees garbage.
  std::memset(p, 0xFF, sizeof(*p));
  p->flags = 0;
  p->upperScaled = 0;
  p->lowerScaled = 0;
  p->reserved = 0;
  p->curve[0] = nullptr;
  p->curve[1] = nullptr;
}

uint32_t JFKSetColorCvtWPrintOutputInfo(JFKWPrintParam* p, const uint32_t* in) {
  if (p == nullptr || in == nullptr) return 0;
  const int32_t mode = static_cast<int32_t>(in[0]);
  if (mode < -1 || mode > 2) return 0;
  p->outputMode = mode;
  return 1;
}

uint32_t JFKSetColorCvtWPrintWInfo(JFKWPrintParam* p, const uint32_t* in) {
  if (p == nullptr || in == nullptr) return 0;
  for (int i = 0; i < 12; ++i) {
    // All 24 words are checked before anything is stored, so a refused call leaves the block as it
    // was.
    if (in[i] > 32768 || in[12 + i] > kMaxLimit) return 0;
  }
  // The lower limit must not exceed the upper, and the multiplier is capped at 16.
  if (in[24] > kMaxLimit || in[25] > in[24] || in[26] > 16) return 0;
  for (int i = 0; i < 12; ++i) {
    p->weight[i] = in[i];
    // Caps and limits are kept in 8.8 form; input 0x100 is stored as 0x10000.
    p->cap[i] = in[12 + i] << 8;
  }
  p->upper = in[24] << 8;
  p->lower = in[25] << 8;
  p->multiplier = in[26];
  p->upperScaled = Scaled(p->upper, p->multiplier);
  p->lowerScaled = Scaled(p->lower, p->multiplier);
  p->flags |= 1u;
  return 1;
}

uint32_t* GetReductionCurve(const uint8_t* blob, uint32_t count, uint32_t entries, uint32_t bytesPerEntry, uint32_t n,
                            JFKMemMgr* mem) {
  // The curve index must lie below the blob's count, and only the 256-entry, 2-byte shape is read.
  if (blob == nullptr || n >= count || entries != kCurveEntries || bytesPerEntry != 2) return nullptr;
  auto* curve = static_cast<uint32_t*>(JFKAllocMem(mem, kCurveEntries * 4));
  if (curve == nullptr) return nullptr;
  // Each curve takes 512 bytes after the header, so curve 2 starts at byte 5 + 1024 = 1029.
  const uint8_t* src = blob + kCurveHeader + size_t{n} * kCurveEntries * 2;
  for (uint32_t i = 0; i < kCurveEntries; ++i) curve[i] = src[2 * i] | uint32_t{src[2 * i + 1]} << 8;
  return curve;
}

uint32_t JFKSetColorCvtWPrintReductionInfo(JFKWPrintParam* p, const uint32_t* in, JFKMemMgr* mem) {
  // Word 0 must be 3. All range checks below run before any store or allocation.
  if (p == nullptr || in == nullptr || mem == nullptr || in[0] != 3) return 0;
  for (int i = 0; i < 3; ++i) {
    if (in[1 + i] > 255 || in[5 + i] > 255) return 0;
  }
  // The blob address comes from two input words, low half in word 12 and high half in word 13.
  uintptr_t address = in[12] | uintptr_t{in[13]} << 32;
  const auto* blob = reinterpret_cast<const uint8_t*>(address);
  if (blob == nullptr || blob[0] == 0 || (blob[1] | blob[2] << 8) != kCurveEntries || blob[3] != 2 ||
      blob[4] != 12) {
    return 0;
  }
  uint32_t* first = GetReductionCurve(blob, blob[0], kCurveEntries, 2, in[9], mem);
  // The second curve is only read when the first was allocated. On any failure, whatever was
  // allocated goes back and the block keeps its previous curves.
  uint32_t* second = first == nullptr ? nullptr : GetReductionCurve(blob, blob[0], kCurveEntries, 2, in[10], mem);
  if (second == nullptr) {
    JFKFreeMem(mem, first);
    return 0;
  }
  // The old curves are released only after both new ones exist.
  for (uint32_t*& old : p->curve) JFKFreeMem(mem, old);
  p->curve[0] = first;
  p->curve[1] = second;
  for (int i = 0; i < 3; ++i) {
    p->threshold[i] = in[1 + i];
    p->value[i] = in[5 + i];
  }
  p->thresholdEnd = 0;
  p->valueEnd = 0;
  p->maxValue = std::max({p->value[0], p->value[1], p->value[2]});
  p->flags |= 2u;
  return 1;
}

uint32_t JFKCheckColorCvtWPrintParam(JFKWPrintParam* p) {
  if (p == nullptr) return 1;
  const int32_t mode = p->outputMode;
  // Flag bit 0 means W information is set, bit 1 means reduction information is set. Mode 2 with
  // only reduction information, or flags 0 with mode 0 or 2, is invalid.
  switch (p->flags) {
    case 0:
      return mode == -1 || mode == 1 ? 0 : 1;
    case 1:
    case 3:
      // Mode 1 prints no W ink, so the W information is not needed.
      if (mode == 1) {
        p->flags &= ~1u;
        return 0;
      }
      return mode == 0 || mode == 2 ? 0 : 1;
    case 2:
      return mode == 1 ? 0 : 1;
    default:
      return 1;
  }
}
