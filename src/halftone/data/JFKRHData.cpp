// RH data: the job-start build (work set, blocks, index and common record)
// and the getters.
#include "halftone/data/JFKRHData.h"

#include <cstring>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2UBECData.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKHtCtrl.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/resources/JFKResReadCtrl.h"

namespace {

// Document type 7 selects the monochrome-photo (GRYX) path; kNoValue marks a double gamma that no
// LUT supplied.
constexpr uint32_t kGRYXDocType = 7;
constexpr uint32_t kNoValue = 0xFFFFFFFF;

// What the work set is built with: the LUT in the printer's form, the
// matrices with their thresholds as read (order kind 1, 16-bit, no
// threshold addition, no row extension) and their UBEC blocks, no UBEC
// data yet (it is built only when every area holds UBEC blocks).
JFKZRAS2DataNeeds WorkNeeds(const JFKHtController* ctrl, const _JFK_OPTION_INFO* option, bool gryx) {
  JFKZRAS2DataNeeds n;
  // Starts from the controller's needs and then overrides the fields that the RH form fixes.
  JFKGetHtCtrlZRAS2DataNeeds(ctrl, option, nullptr, &n);
  n.needLut = 1;
  n.lutType = gryx ? kJFKLutSlcTypeGRYX : kJFKLutSlcType3D;
  // The GRYX LUT has 256 grid nodes, the colour LUT 64 per axis.
  n.lutGridNum = gryx ? 256 : 64;
  n.lutGridInfoType = 3;
  n.needDth = 1;
  n.dthOrder = 1;
  n.dthThreshAddition = 0;
  n.dthDataBytes = 2;
  n.dthUpdatePixel = 1;
  n.ubecBlockKind = 1;
  n.dthDataType = 3;
  n.needUbec = 0;
  n.ubecEncodeStep = 1;
  n.ubecSmlCalib = 0;
  n.ubecTableType = 1;
  // With no controller, the SML gradation count is set to 256.
  if (ctrl == nullptr) n.smlGradNum = 256;
  return n;
}

// The host's additional LUTs into the intents' colour LUTs, duty-scaled.
bool AddAdditionalLuts(JFKZRAS2Data* work, const JFKAdditionalLut* additional, const _JFK_OPTION_INFO* option,
                       const JFKClrMgr* clr, JFKMemMgr* mem) {
  const auto inks = static_cast<int32_t>(JFKGetLutColorNum(clr));
  // The additional LUTs are read as two entries, one per intent; an intent with no data, or with
  // no 3D colour LUT, is skipped.
  for (int i = 0; i < 2 && additional != nullptr; ++i) {
    const JFKAdditionalLut& add = additional[i];
    if (add.data == nullptr || add.size <= 0 || JFKGetZRAS2Lut3DColor(work->lutSlc[i]) == nullptr) continue;
    // The copy refuses (20403) a size that is not whole entries.
    const int32_t entries = inks > 0 ? add.size / inks : 0;
    // Any failure of the copy, including a size that is not whole entries (e.g. 2917 bytes with 4
    // inks gives 729 entries = 2916 bytes), stops the whole build.
    if (JFK8SetZRAS2LutSlcCopyAdditionalLUT(work->lutSlc[i], &add, entries, option->aucDutyFactor,
                                            kJFKDutyFactorMode, clr, mem) != 0)
      return false;
  }
  return true;
}

// UBEC data for an intent whose every area holds a UBEC block info for
// every output colour.
bool BuildUbec(JFKZRAS2Data* work, const JFKClrMgr* clr, JFKMemMgr* mem) {
  const uint32_t colours = JFKGetOutputColorNum(clr);
  for (int i = 0; i < 2; ++i) {
    const JFKZRAS2DthDataMgr* dth = work->dthDataMgr[i];
    const int32_t areas = JFKGetZRAS2DthAreaNum(dth);
    // An intent with no areas, or one missing a single colour's UBEC info in any area, gets no
    // UBEC data.
    bool all = areas >= 1;
    for (int32_t a = 0; a < areas && all; ++a)
      for (uint32_t c = 0; c < colours && all; ++c) all = JFKGetZRAS2DthDataMgrUBECSingleInfo(dth, a, c) != nullptr;
    if (!all) continue;
    work->ubecDataMgr[i] = JFKCreateZRAS2UBECDataMgr(work->lutSlc[i], work->smlDataMgr[i], dth, 1, 0, 1, clr, mem);
    if (work->ubecDataMgr[i] == nullptr) return false;
  }
  // The build goes on only when the first intent has dither data or UBEC data.
  return work->dthDataMgr[0] != nullptr || work->ubecDataMgr[0] != nullptr;
}

void FillCommon(JFKRHCommonRecord* c, const JFKResReadController* res, const _JFK_HALFTONE_INFO* ht, bool gryx,
                const uint32_t* duty, const JFKClrMgr* clr) {
  // Cleared first; the 0xFF fills then mark code slots that stay unused.
  std::memset(c, 0, sizeof(*c));
  std::memset(c->outputCode, 0xFF, sizeof(c->outputCode));
  std::memset(c->lutCode, 0xFF, sizeof(c->lutCode));
  c->dblGamma0 = c->dblGamma255 = kNoValue;
  if (const JFKLutResParser* lut = JFKGetLutParser(res, 0)) {
    // Ink set 0 is monochrome and reads the LUT's mono double gammas.
    const bool colour = ht->ulInkSetId != 0;
    c->dblGamma0 = static_cast<uint32_t>(colour ? JFKGetLutColorDblGamma0(lut) : JFKGetLutMonoDblGamma0(lut));
    c->dblGamma255 = static_cast<uint32_t>(colour ? JFKGetLutColorDblGamma255(lut) : JFKGetLutMonoDblGamma255(lut));
  }
  c->lutDimension = gryx ? 1 : 3;
  c->gridNodes = 64;
  c->colorNum = JFKGetOutputColorNum(clr);
  // At most 8 colours are recorded; lutCode is indexed by LUT order, so it maps an order back to
  // its output colour code, and orders outside 0..7 leave 0xFF.
  for (uint32_t k = 0; k < c->colorNum && k < 8; ++k) {
    const int32_t code = JFKGetOutputColorCode(clr, k);
    const int32_t order = JFKGetLutColorOrder(clr, static_cast<uint32_t>(code));
    c->outputCode[k] = static_cast<uint8_t>(code);
    if (order >= 0 && order < 8) c->lutCode[order] = static_cast<uint8_t>(code);
    // Without duty values each colour gets the unit 1024, a scale of 1.0.
    c->duty[k] = duty != nullptr ? duty[k] : kJFKDutyFactorUnit;
  }
}

// The blocks, the index and the records from the work set.
JFKRHData* Finish(const JFKZRAS2Data* work, const JFKResReadController* res, const _JFK_HALFTONE_INFO* ht,
                  const uint32_t* duty, const JFKClrMgr* clr, JFKMemMgr* mem) {
  const bool gryx = ht->ulDocType == kGRYXDocType;
  auto* index = static_cast<_JFK_RH_INDEX*>(JFKAllocMem(mem, sizeof(_JFK_RH_INDEX)));
  if (index == nullptr) return nullptr;
  const JFKRHSource src{work, JFKGetIntentNum(res), gryx, ht->ulHalftoneType, clr, mem};
  // Returns the total bytes of the blocks it made and hangs them on the index; 0 means the blocks
  // could not be made.
  const uint32_t blocks = CreateRHResource(index, src);
  if (blocks == 0) return nullptr;
  auto* common = static_cast<JFKRHCommonRecord*>(JFKAllocMem(mem, sizeof(JFKRHCommonRecord)));
  auto* rh = static_cast<JFKRHData*>(JFKAllocMem(mem, sizeof(JFKRHData)));
  if (common == nullptr || rh == nullptr) return nullptr;
  FillCommon(common, res, ht, gryx, duty, clr);
  *rh = {};
  rh->index = index;
  rh->common = common;
  // The total is the index size plus the bytes of the blocks.
  rh->totalSize = static_cast<uint32_t>(sizeof(_JFK_RH_INDEX)) + blocks;
  rh->mem = mem;
  return rh;
}

// A getter record, made at the first call.
template <typename T>
T* Record(T*& slot, JFKMemMgr* mem) {
  // Allocated from rh's memory manager on the first call, then reused and overwritten by each
  // later call.
  if (slot == nullptr) slot = static_cast<T*>(JFKAllocMem(mem, sizeof(T)));
  return slot;
}

// Records the error and returns the same code, so a getter can return it in one step.
uint32_t Refuse(uint32_t code) {
  JFKSetErrorInfo(code);
  return code;
}

// Bytes of the blocks behind the pointers (each its own block).
template <size_t N>
uint64_t BlockBytes(JFKMemMgr* mem, uint8_t* const (&blocks)[N]) {
  uint64_t sum = 0;
  for (uint8_t* b : blocks)
    if (b != nullptr) sum += JFKGetMemSize(mem, b);
  return sum;
}

// Sizes above 32 bits are clamped to 0xFFFFFFFF.
uint32_t Total(uint64_t bytes) { return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes); }

}  // namespace

JFKRHData* JFKCreateRHData(const JFKResReadController* res, const JFKHtController* ctrl,
                           const _JFK_HALFTONE_INFO* halftone, const _JFK_OPTION_INFO* option,
                           const uint32_t* const smlDuty[2], const JFKAdditionalLut* additional,
                           const _JFK_CALLBACK_FUNC* callbacks, const JFKClrMgr* clr, JFKMemMgr* mem) {
  // Any null input reports the colours error code.
  if (res == nullptr || halftone == nullptr || option == nullptr || callbacks == nullptr || clr == nullptr) {
    JFKSetErrorInfo(kJFKRHErrColours);
    return nullptr;
  }
  bool applyDuty = false;
  // applyDuty is set only by this check; when it stays false the SML duty arrays are not passed to
  // the build.
  if (JFKCheckZRAS2MultiDuty(smlDuty, option, clr, kJFKRHErrDutyNotBlock, kJFKRHErrDutyFactor, &applyDuty) != 0)
    return nullptr;
  const uint32_t intents = JFKGetIntentNum(res);
  if (intents != 1 && intents != 2) {
    JFKSetErrorInfo(kJFKRHErrIntentNum);
    return nullptr;
  }
  // A monochrome ink set has one output colour.
  if (halftone->ulInkSetId == 0 && JFKGetOutputColorNum(clr) != 1) {
    JFKSetErrorInfo(kJFKRHErrColours);
    return nullptr;
  }
  const bool gryx = halftone->ulDocType == kGRYXDocType;
  const JFKZRAS2DataNeeds needs = WorkNeeds(ctrl, option, gryx);
  // The user colour table serves the host's own conversion only.
  _JFK_OPTION_INFO opt = *option;
  // The change is made on a local copy, so the caller's option is untouched.
  opt.pucUserColor = nullptr;
  const uint32_t* const none[2] = {nullptr, nullptr};
  // Built with the duty-factor mode text, so duty blocks in the options are recognised.
  JFKZRAS2Data* work = JFKCreateZRAS2DataFromNeeds(res, &needs, halftone, &opt, applyDuty ? smlDuty : none,
                                                   callbacks, clr, mem, kJFKDutyFactorMode);
  if (work == nullptr) return nullptr;
  JFKRHData* rh = nullptr;
  if (AddAdditionalLuts(work, additional, option, clr, mem) && BuildUbec(work, clr, mem))
    rh = Finish(work, res, halftone, applyDuty ? smlDuty[0] : nullptr, clr, mem);
  // The work set is deleted whether or not Finish succeeded; only the RH data is returned.
  JFKDeleteZRAS2Data(work, mem);
  return rh;
}

uint32_t JFKGetRHData(const JFKRHData* rh, _JFK_RH_INDEX** index, uint32_t* size) {
  // The returned index is rh's own, not a copy.
  if (rh == nullptr || index == nullptr || size == nullptr || rh->index == nullptr) return Refuse(kJFKRHErrNull);
  *index = rh->index;
  *size = rh->totalSize;
  return 0;
}

uint32_t JFKGetRHCommonData(JFKRHData* rh, _JFK_RH_COMMON** record, uint32_t* size) {
  if (rh == nullptr || record == nullptr || size == nullptr || rh->index == nullptr)
    return Refuse(kJFKRHErrCommonNull);
  _JFK_RH_COMMON* r = Record(rh->commonCopy, rh->mem);
  if (r == nullptr) return Refuse(kJFKRHErrCommonMem);
  *r = rh->index->common;
  *record = r;
  *size = sizeof(_JFK_RH_COMMON);
  return 0;
}

uint32_t JFKGetRHLutData(JFKRHData* rh, _JFK_RH_LUT_DATA** record, uint32_t* size, int32_t kind) {
  if (rh == nullptr || record == nullptr || size == nullptr) return Refuse(kJFKRHErrLutNull);
  const _JFK_RH_INDEX* x = rh->index;
  if (x == nullptr) return Refuse(kJFKRHErrLutNoData);
  // Kind 0 is the 17-node pre-LUT, 1 the 64-node LUT and 2 the 256-node GRYX LUT, matching kGrids.
  if (kind < 0 || kind > 2) return Refuse(kJFKRHErrLutKind);
  auto table = [kind](const _JFK_RH_LUT_BLOCKS& b) {
    return kind == 0 ? b.pucPreLut : kind == 1 ? b.pucLut : b.pucGRYXLut;
  };
  for (uint32_t i = 0; i < x->ucLutNum; ++i)
    if (table(x->lut[i]) == nullptr) return Refuse(kJFKRHErrLutAbsent + static_cast<uint32_t>(kind));
  _JFK_RH_LUT_DATA* r = Record(rh->lutRecord[kind], rh->mem);
  if (r == nullptr) return Refuse(kJFKRHErrLutMem);
  // The record is reused across calls, so it is cleared of the previous call's intents.
  std::memset(r, 0, sizeof(*r));
  static constexpr uint16_t kGrids[3] = {17, 64, 256};
  r->ucLutNum = x->ucLutNum;
  r->ucKind = static_cast<uint8_t>(kind);
  r->usGridSize = kGrids[kind];
  // W is the colour count rounded up to 4: 3 colours give 4 and 6 give 8.
  r->ulPointBytes = (x->common.ucColorNum + 3u) & ~3u;
  r->pucPrePos = x->pucPrePos;
  std::memcpy(r->apucCalib, x->apucCalib, sizeof(r->apucCalib));
  // The size is the record plus the memory-manager size of every block it points to; null blocks
  // add nothing.
  uint64_t bytes = sizeof(_JFK_RH_LUT_DATA) + BlockBytes(rh->mem, x->apucCalib);
  if (x->pucPrePos != nullptr) bytes += JFKGetMemSize(rh->mem, x->pucPrePos);
  for (uint32_t i = 0; i < x->ucLutNum; ++i) {
    const _JFK_RH_LUT_BLOCKS& b = x->lut[i];
    auto& out = r->intent[i];
    out = {table(b), b.pucAdditionalLut, b.pucGray, b.pucEncode, b.pucDecode, b.pucGridPos};
    r->aulTableBytes[i] = JFKGetMemSize(rh->mem, out.pucTable);
    uint8_t* const parts[] = {out.pucTable, out.pucAdditionalLut, out.pucGray,
                              out.pucEncode, out.pucDecode, out.pucGridPos};
    bytes += BlockBytes(rh->mem, parts);
  }
  *record = r;
  *size = Total(bytes);
  return 0;
}

uint32_t JFKGetRHDitherData(JFKRHData* rh, _JFK_RH_DITHER** record, uint32_t* size, int32_t kind) {
  if (rh == nullptr || record == nullptr || size == nullptr) return Refuse(kJFKRHErrDitherNull);
  // Only dither kind 0 exists.
  if (kind != 0) return Refuse(kJFKRHErrDitherKind);
  const _JFK_RH_INDEX* x = rh->index;
  if (x == nullptr) return Refuse(kJFKRHErrDitherNoData);
  if (x->dither.ucDitherNum == 0) return Refuse(kJFKRHErrDitherNone);
  _JFK_RH_DITHER* r = Record(rh->ditherRecord, rh->mem);
  if (r == nullptr) return Refuse(kJFKRHErrDitherMem);
  *r = x->dither;
  *record = r;
  *size = Total(sizeof(_JFK_RH_DITHER) + BlockBytes(rh->mem, r->apucMask) + BlockBytes(rh->mem, r->apucSml));
  return 0;
}

uint32_t JFKGetRHUBECData(JFKRHData* rh, _JFK_RH_UBEC** record, uint32_t* size, int32_t kind) {
  if (rh == nullptr || record == nullptr || size == nullptr) return Refuse(kJFKRHErrUbecNull);
  if (kind != 0) return Refuse(kJFKRHErrUbecKind);
  const _JFK_RH_INDEX* x = rh->index;
  if (x == nullptr) return Refuse(kJFKRHErrUbecNoData);
  const _JFK_RH_UBEC& u = x->ubec;
  // A UBEC record needs at least one entry; up to 4 entries are checked, and each must have all
  // four tables.
  if (u.ulUbecNum == 0) return Refuse(kJFKRHErrUbecCount);
  for (uint32_t k = 0; k < u.ulUbecNum && k < 4; ++k)
    if (u.apucEncode[k] == nullptr || u.apucPreDecode[k] == nullptr || u.apucPostDecode[k] == nullptr ||
        u.apucOrder[k] == nullptr)
      return Refuse(kJFKRHErrUbecNone);
  _JFK_RH_UBEC* r = Record(rh->ubecRecord, rh->mem);
  if (r == nullptr) return Refuse(kJFKRHErrUbecMem);
  *r = u;
  *record = r;
  *size = Total(sizeof(_JFK_RH_UBEC) + BlockBytes(rh->mem, r->apucEncode) + BlockBytes(rh->mem, r->apucPreDecode) +
                BlockBytes(rh->mem, r->apucPostDecode) + BlockBytes(rh->mem, r->apucOrder));
  return 0;
}
