// JFK_SetValue: the optional settings between creating an instance with
// JFK_CreateInstanceEx and starting its job. Every value is checked whole
// before anything is stored, so a refused value changes nothing.
#include <cstring>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtSettings.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKInstance.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/engine/JFKTextEnhance.h"
#include "jfk_engine.h"

namespace {

// Internal codes that SetCopyAdditionalLUT records through JFKSetErrorInfo; the record keeps only
// the first non-zero code until it is cleared.
constexpr uint32_t kErrNoRhMode = 20401;
constexpr uint32_t kErrDutyMode = 20402;

// True when JFKCheckDutyFactorParam, reading the 12 words as bytes, returns anything but 1 for
// kJFKDutyFactorMode; the duty-factor setter and the additional-LUT copy both test it.
bool InDutyFactorMode(const uint32_t block[12]) {
  return JFKCheckDutyFactorParam(reinterpret_cast<const uint8_t*>(block), kJFKDutyFactorMode) != 1;
}

// Levels of ink codes 1 and 2 (at their output positions) up to 255, every
// other position 0.
uint32_t SetPatternDither(uint32_t levels[12], const uint32_t* value, int32_t pos1, int32_t pos2, uint32_t errLevel,
                          uint32_t errOther) {
  // All 12 words are checked before the memcpy, so a refused set leaves levels untouched; e.g.
  // with pos1 = 0 and pos2 = 3, value[3] = 300 returns errLevel and value[5] = 1 returns errOther.
  // A position outside 0-11 matches no index, so then every word must be 0.
  for (int32_t i = 0; i < 12; ++i) {
    if (i == pos1 || i == pos2) {
      if (value[i] > 255) return errLevel;
    } else if (value[i] != 0) {
      return errOther;
    }
  }
  std::memcpy(levels, value, 12 * sizeof(uint32_t));
  return 0;
}

// Validates and stores one value chosen by id; each case returns 0 or its own code, and the scalar
// cases read only word[0].
uint32_t SetOneValue(JFKInstance* inst, uint32_t id, const void* value, const JFKClrMgr* clr) {
  const auto* word = static_cast<const uint32_t*>(value);
  JFKColorCvtSettings& s = inst->settings;
  switch (id) {
    case JFK_VALUE_HALVING:
      if (word[0] > 1) return 20123;
      // Halving is accepted only while the horizontal scale is 0x20001, which
      // JFKHtCtrlScaledPixels turns into (2 + width - 1) / 2, half the width rounded up: 9 pixels
      // become 5.
      if (inst->halftone.ulHScale != 0x20001) return 20124;
      s.reductionMethod = word[0];
      return 0;
    case JFK_VALUE_TEXT_ENHANCE:
      if (word[0] != 0 && word[0] != 3) return 20121;
      // Mode 3 also needs the text-edge condition of this halftone info and ink set; mode 0 always
      // passes.
      if (word[0] == 3 && IsTextEdge07Condition(&inst->halftone, clr) == 0) return 20122;
      s.textEnhance = word[0];
      return 0;
    case JFK_VALUE_PATTERN_DITHER1:
    case JFK_VALUE_PATTERN_DITHER2: {
      // set is 0 or 1 and picks both the stored level array and the error codes, so the second set
      // fails with 20113 or 20118.
      const uint32_t set = id - JFK_VALUE_PATTERN_DITHER1;
      return SetPatternDither(s.patternDither[set], word, JFKGetOutputColorOrder(clr, 1),
                              JFKGetOutputColorOrder(clr, 2), 20112 + set, 20117 + set);
    }
    case JFK_VALUE_UNDER_WHITE:
      if (word[0] > 1) return 20114;
      // Under-white 1 is allowed only for input colour type 4; 0 is always allowed.
      if (word[0] == 1 && inst->image.ulInputColorType != 4) return 20115;
      s.underWhite = word[0];
      return 0;
    case JFK_VALUE_DUTY_FACTOR1:
    case JFK_VALUE_DUTY_FACTOR2: {
      const uint32_t set = id - JFK_VALUE_DUTY_FACTOR1;
      // The test is on the block already stored for this set, not on the new value; it is replaced
      // only while that block tests as duty-factor mode, otherwise 20107 or 20108.
      if (!InDutyFactorMode(s.dutyFactor[set])) return 20107 + set;
      std::memcpy(s.dutyFactor[set], value, sizeof(s.dutyFactor[set]));
      return 0;
    }
    case JFK_VALUE_WPRINT_OUTPUT:
      // Modes 0-2 only: the setter also takes -1 (white print off, the
      // default), which a caller's word must not reach as 0xFFFFFFFF.
      if (word[0] > 2) return 20109;
      // The setter reports success with 1; any other result maps to 20109, the same code as an
      // out-of-range mode.
      return JFKSetColorCvtWPrintOutputInfo(&s.wprint, word) == 1 ? 0 : 20109;
    case JFK_VALUE_WPRINT_INK:
      return JFKSetColorCvtWPrintWInfo(&s.wprint, word) == 1 ? 0 : 20110;
    case JFK_VALUE_WPRINT_REDUCTION:
      return JFKSetColorCvtWPrintReductionInfo(&s.wprint, word, inst->mem) == 1 ? 0 : 20111;
    case JFK_VALUE_ADDITIONAL_LUT1:
    case JFK_VALUE_ADDITIONAL_LUT2: {
      const uint32_t index = id - JFK_VALUE_ADDITIONAL_LUT1;
      // SetCopyAdditionalLUT returns 0 or 1; here 1 becomes 20119 for the first table and 20120
      // for the second.
      return SetCopyAdditionalLUT(&s, static_cast<const _JFK_ADDITIONAL_LUT*>(value), index, inst->jobMode,
                                  inst->additionalLut, inst->mem) == 0
                 ? 0
                 : 20119 + index;
    }
    default:
      return 20106;
  }
}

}  // namespace

// Copies the caller's table into memory from mem. Refused without RH job mode or while the second
// duty-factor block tests as duty-factor mode (both also record an internal code), and for a size
// of 0 or less, null data or an index above 1.
uint32_t SetCopyAdditionalLUT(const JFKColorCvtSettings* settings, const _JFK_ADDITIONAL_LUT* value, uint32_t index,
                              uint32_t jobMode, JFKAdditionalLut* copies, JFKMemMgr* mem) {
  if ((jobMode & JFK_JOBMODE_RH) == 0) {
    JFKSetErrorInfo(kErrNoRhMode);
    return 1;
  }
  if (InDutyFactorMode(settings->dutyFactor[1])) {
    JFKSetErrorInfo(kErrDutyMode);
    return 1;
  }
  if (value->lSize <= 0 || value->pucData == nullptr || index > 1) return 1;
  auto* bytes = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(value->lSize)));
  if (bytes == nullptr) return 1;
  std::memcpy(bytes, value->pucData, static_cast<size_t>(value->lSize));
  // The old copy is freed only after the new one is allocated and filled, so a failed allocation
  // keeps the previous table.
  JFKFreeMem(mem, copies[index].data);
  copies[index] = {value->lSize, bytes};
  return 0;
}

uint32_t JFK_SetValue(void* handle, uint32_t id, const void* value) {
  // Handle and value are checked first; after that a colour manager is built for every call,
  // including calls the state checks then refuse.
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 20101;
  if (value == nullptr) return 20102;
  // The output positions of the pattern-dither inks and the text-edge
  // condition come from the ink set's colour manager.
  JFKClrMgr* clr = JFKCreateClrMgr(inst->halftone.ulInkSetId, inst->halftone.ulOutputDotCode, 0, inst->mem);
  if (clr == nullptr) return 20116;
  uint32_t rc = 0;
  // An instance with the by-create-instance flag gets 20103, one without the created flag 20104,
  // and a started one 20105; only otherwise is the value looked at.
  if ((inst->state & kJFKStateByCreateInstance) != 0) {
    rc = 20103;
  } else if ((inst->state & kJFKStateCreated) == 0) {
    rc = 20104;
  } else if (JFKIsStarted(inst)) {
    rc = 20105;
  } else {
    rc = SetOneValue(inst, id, value, clr);
  }
  // The colour manager lives only for this call and is deleted on every path that created it.
  JFKDeleteClrMgr(clr, inst->mem);
  // The value-set flag is added only here and only after a stored value; a refused value leaves
  // the state flags as they were.
  if (rc == 0) inst->state |= kJFKStateValueSet;
  return rc;
}
