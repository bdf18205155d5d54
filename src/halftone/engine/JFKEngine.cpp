// The halftone engine's instance lifecycle: option defaults, instance
// creation with the engine's own copies of the records and blobs, the job
// start that reads the print mode's resources and builds the controllers
// and the data set, and deletion.
#include <cstring>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtSettings.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKHtCtrl.h"
#include "halftone/engine/JFKInstance.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/data/JFKRHData.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/band/JFKSlut.h"
#include "halftone/resources/JFKSmlRes.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "jfk_engine.h"

namespace {

// These codes are recorded through JFKSetErrorInfo; the duty-factor ones are also returned to the
// caller.
constexpr uint32_t kErrCallbackMissing = 9021;
constexpr uint32_t kErrMemMgr = 9022;
constexpr uint32_t kErrClrMgr = 9012;
constexpr uint32_t kErrDutyNull = 2201;
constexpr uint32_t kErrDutyFactor = 2203;
constexpr uint32_t kHalving = 0x20001;

// Writes 32-bit word `word` of a block in host byte order; memcpy avoids an unaligned store into a
// byte array.
void PutWord(uint8_t* block, int word, uint32_t v) { std::memcpy(block + 4 * word, &v, 4); }

// Only the memory and string helpers are checked here; calloc, free and the resource callbacks are
// not part of this test.
bool CallbacksComplete(const _JFK_CALLBACK_FUNC* cb) {
  return cb->pfMemcpy != nullptr && cb->pfMemset != nullptr && cb->pfMemcmp != nullptr && cb->pfStrcpy != nullptr &&
         cb->pfStrcmp != nullptr && cb->pfStrncmp != nullptr && cb->pfStrlen != nullptr && cb->pfAtoi != nullptr;
}

// The blob fields of the option record, in the order they are copied.
uint8_t** BlobField(_JFK_OPTION_INFO* option, int i) {
  // Index 0 is the printer ID, 1 the calibration table, and any other index the user colour table.
  // Callers loop over 0..2.
  switch (i) {
    case 0:
      return &option->pucPrinterId;
    case 1:
      return &option->pucCalibTable;
    default:
      return &option->pucUserColor;
  }
}

uint64_t BlobSize(const uint8_t* blob, int i) {
  switch (i) {
    case 0:
      return JFKPrinterIdBlobSize(blob);
    case 1:
      return JFKCalibTableBlobSize(blob);
    default:
      return JFKUserColorBlobSize(blob);
  }
}

// Double gamma of the mode: the LUT's colour or mono pair, each kept only
// when the index record names the same value.
void SetDoubleGamma(JFKInstance* inst, const JFKResReadController* res) {
  // Values start invalid, so a mode without a LUT or SML parser leaves the instance reporting no
  // double gamma.
  inst->dblGamma0 = inst->dblGamma255 = kJFKInvalidGamma;
  const JFKLutResParser* lut = JFKGetLutParser(res, 0);
  if (lut != nullptr) {
    // Ink set 0 takes the mono pair; any other ink set takes the colour pair.
    const bool colour = inst->halftone.ulInkSetId != 0;
    const auto g0 = static_cast<uint32_t>(colour ? JFKGetLutColorDblGamma0(lut) : JFKGetLutMonoDblGamma0(lut));
    const auto g255 = static_cast<uint32_t>(colour ? JFKGetLutColorDblGamma255(lut) : JFKGetLutMonoDblGamma255(lut));
    // A LUT value that disagrees with the index record stays invalid, which JFK_GetDoubleGamma
    // later reports as 1504.
    if (g0 == JFKGetDblGamma0(res, 0)) inst->dblGamma0 = g0;
    if (g255 == JFKGetDblGamma255(res, 0)) inst->dblGamma255 = g255;
  }
  for (auto& pair : inst->smlDblGamma) pair[0] = pair[1] = kJFKInvalidGamma;
  const JFKSmlResParser* sml = JFKGetSmlParser(res, 0, 0);
  const uint32_t outputs = JFKGetOutputColorNum(inst->clr);
  // A colour count outside 1..12 would run past smlDblGamma's twelve pairs, so in that case every
  // per-colour value stays invalid.
  if (sml == nullptr || outputs < 1 || outputs > 12) return;
  for (uint32_t c = 0; c < outputs; ++c) {
    const auto code = static_cast<uint32_t>(JFKGetOutputColorCode(inst->clr, c));
    inst->smlDblGamma[c][0] = JFKGetSmlDoubleGamma0(sml, code);
    inst->smlDblGamma[c][1] = JFKGetSmlDoubleGamma255(sml, code);
  }
}

// Halving (scale 0x20001) works only on plain three- or four-component LUT
// conversion without user table, white print or under-white.
bool HalvingAllowed(const JFKInstance* inst, const JFKHtController* ht, const JFKZRAS2Data* zras2) {
  // Any other scale passes without further checks.
  if (inst->halftone.ulHScale != kHalving) return true;
  return JFKGetLutUserData(zras2) == nullptr && inst->settings.wprint.outputMode == -1 &&
         inst->settings.underWhite == 0 && JFKIfLutType3D4D(ht) == 1 && inst->image.ulInputColorType <= 100;
}

// Steps 2-8 of the job start, with the read controller alive; the caller
// deletes it.
uint32_t StartWithResources(JFKInstance* inst, JFKResReadController* res) {
  JFKMemMgr* mem = inst->mem;
  // Resource problems all return 20205; only the colour-manager failure records its own detail
  // code.
  if (JFKFindPrintMode(res, &inst->halftone, &inst->option) != 0) return 20205;
  const uint32_t black = JFKGetBlackInkCode(res);
  if (black == 0xFFFFFFFF) return 20205;
  JFKClrMgr* clr = JFKCreateClrMgr(inst->halftone.ulInkSetId, inst->halftone.ulOutputDotCode, black, mem);
  if (clr == nullptr) {
    JFKSetErrorInfo(kErrClrMgr);
    return 20205;
  }
  if (JFKReadAllResource(res, clr) != 0) return 20205;

  JFKHtController* ht = nullptr;
  // The controller is built when either ZRAS2 or ZRAS3 is requested. ZRAS3 needs it to size its
  // screen table, even when it is freed again below.
  if ((inst->jobMode & (JFK_JOBMODE_ZRAS2 | JFK_JOBMODE_ZRAS3)) != 0) {
    ht = JFKCreateHtController(&inst->image, &inst->halftone, &inst->option, &inst->settings, clr, mem);
    if (ht == nullptr) return 20206;
  }
  JFKZRAS2Data* zras2 = nullptr;
  JFKZRAS3Data* slut = nullptr;
  const uint32_t* const smlDuty[2] = {inst->settings.dutyFactor[0], inst->settings.dutyFactor[1]};
  if ((inst->jobMode & JFK_JOBMODE_ZRAS2) != 0) {
    // An instance reading LUTs passes its owner's ZRAS2 data, so the colour LUTs are read from the
    // owner rather than built again.
    zras2 = JFKCreateZRAS2Data(res, ht, &inst->halftone, &inst->option, smlDuty, inst->settings.patternDither,
                               &inst->callbacks, clr, mem, kJFKDutyFactorMode,
                               inst->lutOwner != nullptr ? inst->lutOwner->zras2 : nullptr);
    if (zras2 == nullptr) return 20207;
  }
  if ((inst->jobMode & JFK_JOBMODE_ZRAS3) != 0) {
    JFKZRAS2DataNeeds needs;
    // This comes after the controller because ZRAS3 sizes its data from what the controller needs.
    // ht is non-null here, since ZRAS3 being set forced its creation above.
    JFKGetHtCtrlZRAS2DataNeeds(ht, &inst->option, inst->settings.patternDither, &needs);
    slut = JFKCreateZRAS3Data(res, &needs, &inst->halftone, smlDuty, &inst->callbacks, clr, mem, &inst->option);
    if (slut == nullptr) return 20208;
  }
  // The halving check has to wait until zras2 and ht exist, since it asks both about user LUTs and
  // LUT type.
  if (!HalvingAllowed(inst, ht, zras2)) return 20218;
  JFKRHData* rh = nullptr;
  if ((inst->jobMode & JFK_JOBMODE_RH) != 0) {
    rh = JFKCreateRHData(res, ht, &inst->halftone, &inst->option, smlDuty, inst->additionalLut, &inst->callbacks,
                         clr, mem);
    if (rh == nullptr) return 20209;
  }
  if ((inst->jobMode & JFK_JOBMODE_ZRAS2) != 0) {
    if (JFKSetResourceData(ht, zras2, clr, mem) != 0) return 20210;
    const uint32_t type = inst->halftone.ulHalftoneType;
    // Only halftone types 5 and 6 get the hybrid error-diffusion set-up.
    if ((type == 5 || type == 6) && JFKSetHybridED(ht, &inst->image, &inst->halftone, &inst->option, clr, mem) != 0)
      return 20211;
  } else if (ht != nullptr) {
    // Without host-side halftoning the controller served only the screen
    // table; its parts stay with the memory manager.
    if (JFKFreeMem(mem, ht) != 0) return 20212;
    ht = nullptr;
  }
  // The parts are stored only once every step has succeeded. After an earlier failure the instance
  // keeps null parts, and whatever was already made stays with the memory manager.
  inst->clr = clr;
  inst->ht = ht;
  inst->slut = slut;
  inst->rh = rh;
  inst->zras2 = zras2;
  // Runs last because SetDoubleGamma reads inst->clr, which is only set just above.
  SetDoubleGamma(inst, res);
  return 0;
}

}  // namespace

uint64_t JFKPrinterIdBlobSize(const uint8_t* blob) {
  // A ' ' prefix carries a one-byte length; a '0' prefix carries a two-byte little-endian length.
  // For example '0', 16, 1 gives 16 + 256 + 3 = 275 bytes. Any other first byte gives 0, which
  // makes the copy fail.
  if (blob[0] == ' ') return uint64_t{blob[1]} + 2;
  if (blob[0] == '0') return uint64_t{blob[1]} + 256 * uint64_t{blob[2]} + 3;
  return 0;
}

uint64_t JFKCalibTableBlobSize(const uint8_t* blob) {
  // Reads a little-endian 32-bit size. For example bytes 10 0 0 0 give 10; bytes 3 0 0 0 give 0,
  // which is refused.
  const uint64_t size = uint64_t{blob[0]} | uint64_t{blob[1]} << 8 | uint64_t{blob[2]} << 16 |
                        uint64_t{blob[3]} << 24;
  // The size counts its own four bytes.
  return size < 4 ? 0 : size;
}

uint64_t JFKUserColorBlobSize(const uint8_t* blob) {
  // Example: blob[0] = 3 with bytes 2..3 equal to 0 and 1 gives 256 * 3 + 4 = 772 bytes.
  return (uint64_t{blob[2]} + 256 * uint64_t{blob[3]}) * blob[0] + 4;
}

bool JFKCopyOptionBlobs(_JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* cb, JFKMemMgr* mem) {
  // All copies are made before any field is replaced. A failure therefore leaves the option's
  // pointers as the caller gave them, and the copies made so far are handed back to the manager.
  uint8_t* copies[3] = {};
  for (int i = 0; i < 3; ++i) {
    const uint8_t* blob = *BlobField(option, i);
    if (blob == nullptr) continue;
    const uint64_t size = BlobSize(blob, i);
    // A size of 0 means the header was not understood. A size above 32 bits cannot be asked of
    // JFKAllocMem, which takes a uint32_t.
    void* copy = size == 0 || size > 0xFFFFFFFF ? nullptr : JFKAllocMem(mem, static_cast<uint32_t>(size));
    if (copy == nullptr) {
      for (uint8_t* c : copies) JFKFreeMem(mem, c);
      return false;
    }
    cb->pfMemcpy(copy, blob, static_cast<size_t>(size));
    copies[i] = static_cast<uint8_t*>(copy);
  }
  // Fields that were null stay null, since their copies entry was never set.
  for (int i = 0; i < 3; ++i) *BlobField(option, i) = copies[i];
  return true;
}

uint32_t JFK_GetDefaultValue(_JFK_OPTION_INFO* option) {
  if (option == nullptr) return 101;
  *option = {};
  // Everything not set below stays zero from the value-initialisation.
  option->ulGamma = 0xFFFFFFFF;
  option->ulMonoGamma = 220;
  // Each of the twelve duty words starts at the unit value.
  for (int w = 0; w < 12; ++w) PutWord(option->aucDutyFactor, w, kJFKDutyFactorUnit);
  option->ulSecondDocType = 0xFFFFFFFF;
  option->ulLast = 0xFFFFFFFF;
  return 0;
}

uint32_t JFK_SetDutyFactorValue(_JFK_OPTION_INFO* option, uint32_t factor) {
  if (option == nullptr) {
    JFKSetErrorInfo(kErrDutyNull);
    return kErrDutyNull;
  }
  // The factor must lie in 128..8192 inclusive; the option is left untouched otherwise.
  if (factor < 128 || factor > 8192) {
    JFKSetErrorInfo(kErrDutyFactor);
    return kErrDutyFactor;
  }
  // The first four words come from the mode header, the fifth is the factor, and words 5..11 are
  // set to 0xFFFFFFFF.
  std::memcpy(option->aucDutyFactor, kJFKDutyFactorMode, 16);
  PutWord(option->aucDutyFactor, 4, factor);
  for (int w = 5; w < 12; ++w) PutWord(option->aucDutyFactor, w, 0xFFFFFFFF);
  return 0;
}

uint32_t JFK_CreateInstanceEx(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                              const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks, uint32_t jobMode) {
  // The handle is cleared first, so every failure leaves the caller with null.
  if (handle != nullptr) *handle = nullptr;
  if (handle == nullptr || image == nullptr || halftone == nullptr || callbacks == nullptr) return 20001;
  if (!CallbacksComplete(callbacks)) {
    JFKSetErrorInfo(kErrCallbackMissing);
    return 20002;
  }
  // The defaults live only for this call; everything the instance needs is copied below.
  _JFK_OPTION_INFO defaults;
  if (option == nullptr) {
    JFK_GetDefaultValue(&defaults);
    option = &defaults;
  }
  JFKMemMgr* mem = JFKCreateMemMgr(callbacks->pfCalloc, callbacks->pfFree, callbacks->pvUserContext);
  if (mem == nullptr) {
    JFKSetErrorInfo(kErrMemMgr);
    return 20003;
  }
  // The instance itself is carved from its own memory manager, so deleting that manager is the
  // only cleanup on a later failure.
  auto* inst = static_cast<JFKInstance*>(JFKAllocMem(mem, sizeof(JFKInstance)));
  if (inst == nullptr) {
    JFKDeleteMemMgr(mem);
    return 20004;
  }
  inst->mem = mem;
  inst->state = 0;
  // The given* copies stay as the caller passed them. JFKCreateInstanceReadingLuts remakes an
  // instance from them, while the working copies are changed, for example the blob pointers.
  inst->image = inst->givenImage = *image;
  inst->halftone = inst->givenHalftone = *halftone;
  inst->option = inst->givenOption = *option;
  inst->lutOwner = nullptr;
  inst->lutReaders = 0;
  inst->deletedWhileRead = 0;
  if (!JFKCopyOptionBlobs(&inst->option, callbacks, mem)) {
    JFKDeleteMemMgr(mem);
    return 20005;
  }
  inst->callbacks = *callbacks;
  inst->jobMode = jobMode;
  // Both duty rows start from the option actually used, which is the defaults when the caller
  // passed none.
  std::memcpy(inst->settings.dutyFactor[0], option->aucDutyFactor, sizeof(inst->settings.dutyFactor[0]));
  std::memcpy(inst->settings.dutyFactor[1], option->aucDutyFactor, sizeof(inst->settings.dutyFactor[1]));
  JFKSetJFKColorCvtWPrintParamDefaultValue(&inst->settings.wprint);
  inst->settings.reductionMethod = 0xFFFFFFFF;
  inst->dblGamma0 = inst->dblGamma255 = kJFKInvalidGamma;
  for (auto& pair : inst->smlDblGamma) pair[0] = pair[1] = kJFKInvalidGamma;
  // The state becomes Created only once every step has succeeded.
  inst->state = kJFKStateCreated;
  *handle = inst;
  return 0;
}

uint32_t JFK_StartJob(void* handle) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 20201;
  // An instance from JFK_CreateInstance was already started there and flagged, so starting it
  // again is refused before the other checks.
  if ((inst->state & kJFKStateByCreateInstance) != 0) return 20202;
  if ((inst->state & kJFKStateCreated) == 0) return 20203;
  if (JFKIsStarted(inst)) return 20204;
  if (JFKCheckColorCvtWPrintParam(&inst->settings.wprint) != 0) return 20217;
  JFKMemMgr* mem = inst->mem;
  JFKResReadController* res = JFKCreateResReadController(&inst->callbacks, mem);
  if (res == nullptr) return 20205;
  const uint32_t rc = StartWithResources(inst, res);
  // The read controller lives only for the start; everything kept was copied.
  const uint32_t deleted = JFKDeleteResReadController(res);
  // A start failure takes precedence over a failed delete.
  if (rc != 0) return rc;
  if (deleted != 0) return 20213;
  static constexpr uint32_t kBlobCodes[3] = {20214, 20215, 20216};
  // The blobs were needed only while the print mode's resources were read, so they are freed here
  // and nulled. A failure reports which blob failed: 20214, 20215 or 20216.
  for (int i = 0; i < 3; ++i) {
    uint8_t** blob = BlobField(&inst->option, i);
    if (*blob != nullptr && JFKFreeMem(mem, *blob) != 0) return kBlobCodes[i];
    *blob = nullptr;
  }
  inst->state |= kJFKStateStarted;
  return 0;
}

namespace {

// Makes and starts an instance; with an owner, reading the owner's colour
// LUTs. 0, 201 when it cannot be made, 202 when it does not start.
uint32_t MakeStarted(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                     const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks, uint32_t jobMode,
                     JFKInstance* owner) {
  if (JFK_CreateInstanceEx(handle, image, halftone, option, callbacks, jobMode) != 0) return 201;
  JFKInstance* inst = JFKInstanceOf(*handle);
  // The owner is set before the start, so StartWithResources already shares the owner's ZRAS2
  // data.
  inst->lutOwner = owner;
  if (JFK_StartJob(*handle) != 0) {
    // A caller that retries with other settings must not collect half-built
    // instances.
    inst->lutOwner = nullptr;
    JFK_DeleteInstance(*handle);
    *handle = nullptr;
    return 202;
  }
  // The flag makes the instance usable as a LUT source and blocks a second JFK_StartJob.
  inst->state |= kJFKStateByCreateInstance;
  // The reader count keeps the owner's memory alive while this instance reads its LUTs.
  if (owner != nullptr) ++owner->lutReaders;
  return 0;
}

}  // namespace

uint32_t JFK_CreateInstance(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                            const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks, uint32_t jobMode) {
  return MakeStarted(handle, image, halftone, option, callbacks, jobMode, nullptr);
}

uint32_t JFKCreateInstanceReadingLuts(void** handle, void* source) {
  if (handle != nullptr) *handle = nullptr;
  JFKInstance* src = JFKInstanceOf(source);
  if (handle == nullptr || src == nullptr || !JFKIsStarted(src) || (src->state & kJFKStateByCreateInstance) == 0 ||
      src->deletedWhileRead != 0)
    return 201;
  // The owner chain is flattened to its root. For example, if B reads A's LUTs, then C made from B
  // also reads A's, so no instance ever reads from a reader.
  return MakeStarted(handle, &src->givenImage, &src->givenHalftone, &src->givenOption, &src->callbacks, src->jobMode,
                     src->lutOwner != nullptr ? src->lutOwner : src);
}

// Ending a job only checks the handle; all memory is released by JFK_DeleteInstance.
uint32_t JFK_EndJob(void* handle) { return handle == nullptr ? 20301 : 0; }

void JFK_DeleteInstance(void* handle) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return;
  // Deletion is deferred while readers remain: the instance is only marked, and its memory stays
  // in place.
  if (inst->lutReaders != 0) {
    inst->deletedWhileRead = 1;
    return;
  }
  JFKInstance* owner = inst->lutOwner;
  JFKDeleteMemMgr(inst->mem);
  // Example: A is deleted while B reads its LUTs, so A is only marked. When B is deleted, A's
  // reader count drops from 1 to 0 with the mark set, and A's memory is freed then.
  if (owner != nullptr && --owner->lutReaders == 0 && owner->deletedWhileRead != 0) JFKDeleteMemMgr(owner->mem);
}

uint32_t JFK_GetErrorInfo(char** text) { return JFKGetErrorInfo(text); }
