// The halftone engine's job-time interface: hand-overs, pages, bands, the
// output geometry and ink order, dot counts, the screen table, double gamma
// and the RH data getters.
#include <climits>

#include "halftone/data/JFKRHData.h"
#include "halftone/engine/JFKCountDot.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKHtCtrl.h"
#include "halftone/engine/JFKInstance.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/band/JFKSlut.h"
#include "jfk_engine.h"

namespace {

// The largest ink code accepted into a signed char code list.
constexpr uint32_t kMaxCode = 254;

// Null when the handle is null or its job has not started.
JFKInstance* Started(void* handle) {
  JFKInstance* inst = JFKInstanceOf(handle);
  return inst != nullptr && JFKIsStarted(inst) ? inst : nullptr;
}

// The real output inks' codes into codes; their count, or 0 when a code
// does not fit a signed byte's range of ink codes.
int32_t WriteRealOutputCodes(const JFKClrMgr* clr, signed char* codes) {
  // codes must hold n entries; the CJFKDLL wrappers pass room for twelve.
  const uint32_t n = JFKGetRealOutputColorNum(clr);
  for (uint32_t i = 0; i < n; ++i) {
    const auto code = static_cast<uint32_t>(JFKGetRealOutputColorCode(clr, i));
    // One code out of range discards the whole answer, even though the earlier codes were already
    // written.
    if (code > kMaxCode) return 0;
    codes[i] = static_cast<signed char>(code);
  }
  return static_cast<int32_t>(n);
}

// The RH getters share their checks: base + 1 for a null handle or output,
// base + 3 before the job has started, base + 2 when the RH data cannot
// give the record (none built, or the getter's own refusal, recorded).
template <typename Get>
uint32_t RHGetter(void* handle, unsigned char** data, int* size, uint32_t base, Get get) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr || data == nullptr || size == nullptr) return base + 1;
  if (!JFKIsStarted(inst)) return base + 3;
  void* record = nullptr;
  uint32_t bytes = 0;
  // The INT_MAX check protects the int size handed back to the caller.
  if (get(inst->rh, &record, &bytes) != 0 || bytes > static_cast<uint32_t>(INT_MAX)) return base + 2;
  *data = static_cast<unsigned char*>(record);
  *size = static_cast<int>(bytes);
  return 0;
}

// A getter of the RH data as the shared form above takes it.
template <typename Record, typename... Kind>
auto RHRecord(uint32_t (*get)(JFKRHData*, Record**, uint32_t*, Kind...), Kind... kind) {
  // Turns a typed record pointer into void* and binds any extra kind arguments, so all RH getters
  // share one shape.
  return [get, kind...](JFKRHData* rh, void** out, uint32_t* bytes) {
    Record* r = nullptr;
    const uint32_t rc = get(rh, &r, bytes, kind...);
    *out = r;
    return rc;
  };
}

}  // namespace

int32_t JFK_GetOutputColorOrderRough(uint32_t inkSetId, signed char* codes, const _JFK_CALLBACK_FUNC* callbacks) {
  // The result is a count, so 0 also serves as the failure value.
  if (codes == nullptr || callbacks == nullptr) return 0;
  JFKMemMgr* mem = JFKCreateMemMgr(callbacks->pfCalloc, callbacks->pfFree, callbacks->pvUserContext);
  if (mem == nullptr) return 0;
  // A throwaway colour manager is tried with output dot code 1 and then 34. The temporary memory
  // manager is deleted afterwards, so nothing outlives the call.
  JFKClrMgr* clr = JFKCreateClrMgr(inkSetId, 1, 0, mem);
  if (clr == nullptr) clr = JFKCreateClrMgr(inkSetId, 34, 0, mem);
  const int32_t n = clr == nullptr ? 0 : WriteRealOutputCodes(clr, codes);
  // The codes are copied out before the manager is deleted.
  JFKDeleteMemMgr(mem);
  return n;
}

uint32_t JFK_SetBRSFunc(void* handle, const _JFK_BRS_FUNC* brs) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 301;
  if (!JFKIsStarted(inst)) return 303;
  // Any nonzero result from the controller becomes 302.
  return JFKSetBrs(inst->ht, brs) != 0 ? 302 : 0;
}

uint32_t JFK_SetDataShiftFunc(void* handle, const _JFK_DATASHIFT_FUNC* shift) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 401;
  if (!JFKIsStarted(inst)) return 403;
  return JFKSetDataShift(inst->ht, shift) != 0 ? 402 : 0;
}

uint32_t JFK_SetABRFunc(void* handle) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 1601;
  return JFKIsStarted(inst) ? 0 : 1603;
}

uint32_t JFK_ResetSwitchingPos(void* handle, int* positions) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 501;
  // Unlike the page calls, this one does not check that the job has started before reaching the
  // controller.
  return JFKResetSwitchingPos(inst->ht, positions, inst->mem) != 0 ? 502 : 0;
}

uint32_t JFK_StartPage(void* handle, int* positions) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 601;
  if (!JFKIsStarted(inst)) return 603;
  return JFKStartPage(inst->ht, positions, inst->mem) != 0 ? 602 : 0;
}

uint32_t JFK_Halftone(void* handle, unsigned char** out, int* anyDot, unsigned char** in, unsigned char** intent,
                      int pixels, int left, int lines, int lineNumber) {
  JFKInstance* inst = JFKInstanceOf(handle);
  // Only handle, out and in are checked here; any nonzero controller result becomes 702.
  if (inst == nullptr || out == nullptr || in == nullptr) return 701;
  return JFKHalftone(inst->ht, out, anyDot, in, intent, pixels, left, lines, lineNumber) != 0 ? 702 : 0;
}

uint32_t JFK_ConvertColor(void* handle, unsigned char** ink, int* leftOut, int* widthOut, unsigned char** in,
                          unsigned char** intent, int pixels, int left, int lines, int lineNumber) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr || ink == nullptr || leftOut == nullptr || widthOut == nullptr || in == nullptr) return 801;
  return JFKConvertColor(inst->ht, ink, leftOut, widthOut, in, intent, pixels, left, lines, lineNumber) != 0 ? 802
                                                                                                             : 0;
}

uint32_t JFK_EndPage(void* handle) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 901;
  // The controller's result is not looked at, so a non-null handle always gets 0.
  JFKEndPage(inst->ht);
  return 0;
}

int32_t JFK_GetOutputColorOrder(void* handle, signed char* codes) {
  JFKInstance* inst = Started(handle);
  if (inst == nullptr || codes == nullptr) return 0;
  return WriteRealOutputCodes(inst->clr, codes);
}

uint32_t JFK_GetOutputBufferSize(void* handle, int* sizes) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr || sizes == nullptr) return 1001;
  if (!JFKIsStarted(inst)) return 1004;
  // Every halftone colour gets the same row size; sizes must hold one entry per colour.
  const uint32_t colours = JFKGetHtCtrlHalftoneColorNum(inst->ht);
  if (colours == 0) return 1002;
  const uint32_t size = JFKGetWriteOutBufSize(inst->ht);
  if (size == 0) return 1003;
  for (uint32_t i = 0; i < colours; ++i) sizes[i] = static_cast<int>(size);
  return 0;
}

uint32_t JFK_GetInkBufferSize(void* handle, int* size) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr || size == nullptr) return 1101;
  if (!JFKIsStarted(inst)) return 1103;
  const uint32_t bytes = JFKGetWriteInkBufSize(inst->ht);
  if (bytes == 0) return 1102;
  *size = static_cast<int>(bytes);
  return 0;
}

uint32_t JFK_GetDotCount(void* handle, unsigned int* counts, int scale) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr || counts == nullptr) return 1201;
  // Scale is kept to 0..9 so the divisor stays within 10^9.
  if (scale < 0 || scale > 9) return 1203;
  // Room for 36 totals; the controller reports how many it filled.
  uint64_t raw[36];
  const uint32_t n = JFKGetHtCtrlDotCounter(inst->ht, raw);
  if (n == 0) return 1202;
  uint32_t rc = 0;
  // Every count is written even after one saturates; a saturated count only sets 1204. Example:
  // raw 5000000000 at scale 0 stores 0xFFFFFFFF with 1204, while at scale 1 it stores 500000000.
  for (uint32_t i = 0; i < n; ++i)
    if (!JFKScaleDotCount(raw[i], scale, &counts[i])) rc = 1204;
  return rc;
}

uint32_t JFK_GetDotCount64(void* handle, uint64_t* counts) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr || counts == nullptr) return 1301;
  // The 64-bit form copies the totals unscaled, with no range check.
  return JFKGetHtCtrlDotCounter(inst->ht, counts) == 0 ? 1302 : 0;
}

uint32_t JFK_GetSlut(void* handle, unsigned char** data, int* size) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr || data == nullptr || size == nullptr) return 1401;
  if (!JFKIsStarted(inst)) return 1403;
  uint8_t* blob = nullptr;
  uint32_t bytes = 0;
  // No ZRAS3 data, a refusal from the getter, or a size too large for int all return 1402.
  if (inst->slut == nullptr || JFKGetSlut(inst->slut, &blob, &bytes) != 0 || bytes > 0x7FFFFFFF) return 1402;
  *data = blob;
  *size = static_cast<int>(bytes);
  return 0;
}

uint32_t JFK_GetDoubleGamma(void* handle, uint32_t* gamma0, uint32_t* gamma255, uint32_t* colorGamma0,
                            uint32_t* colorGamma255) {
  JFKInstance* inst = JFKInstanceOf(handle);
  if (inst == nullptr) return 1501;
  if (!JFKIsStarted(inst)) return 1508;
  if (gamma0 == nullptr || gamma255 == nullptr || colorGamma0 == nullptr || colorGamma255 == nullptr) return 1502;
  const uint32_t n = JFKGetOutputColorNum(inst->clr);
  // A colour count outside 1..12 would read past the twelve stored pairs.
  if (n < 1 || n > 12) return 1503;
  *gamma0 = inst->dblGamma0;
  *gamma255 = inst->dblGamma255;
  // The values are written before they are checked, so a caller still gets them alongside codes
  // 1504 to 1507.
  for (uint32_t c = 0; c < n; ++c) {
    colorGamma0[c] = inst->smlDblGamma[c][0];
    colorGamma255[c] = inst->smlDblGamma[c][1];
  }
  if (*gamma0 == kJFKInvalidGamma || *gamma255 == kJFKInvalidGamma) return 1504;
  for (uint32_t c = 0; c < n; ++c) {
    if (colorGamma0[c] == kJFKInvalidGamma || colorGamma255[c] == kJFKInvalidGamma) return 1505;
  }
  // Every colour's pair must equal colour 0's pair.
  for (uint32_t c = 1; c < n; ++c) {
    if (colorGamma0[c] != colorGamma0[0] || colorGamma255[c] != colorGamma255[0]) return 1506;
  }
  // The common colour pair must also match the LUT pair.
  if (*gamma0 != colorGamma0[0] || *gamma255 != colorGamma255[0]) return 1507;
  return 0;
}

uint32_t JFK_GetRHData(void* handle, unsigned char** data, int* size) {
  // The index record is adapted here the same way RHRecord adapts the other records.
  return RHGetter(handle, data, size, 1700, [](JFKRHData* rh, void** out, uint32_t* bytes) {
    _JFK_RH_INDEX* index = nullptr;
    const uint32_t rc = JFKGetRHData(rh, &index, bytes);
    *out = index;
    return rc;
  });
}
uint32_t JFK_GetRHCommonData(void* handle, unsigned char** data, int* size) {
  return RHGetter(handle, data, size, 1800, RHRecord(JFKGetRHCommonData));
}
uint32_t JFK_GetRHLutData(void* handle, unsigned char** data, int* size, int kind) {
  // The caller's kind is passed on as int32_t to the RH getter.
  return RHGetter(handle, data, size, 1900, RHRecord(JFKGetRHLutData, static_cast<int32_t>(kind)));
}
uint32_t JFK_GetRHDitherData(void* handle, unsigned char** data, int* size, int kind) {
  return RHGetter(handle, data, size, 2000, RHRecord(JFKGetRHDitherData, static_cast<int32_t>(kind)));
}
uint32_t JFK_GetRHUBECData(void* handle, unsigned char** data, int* size, int kind) {
  return RHGetter(handle, data, size, 2100, RHRecord(JFKGetRHUBECData, static_cast<int32_t>(kind)));
}

// Always refuses, with 2305, whatever is passed.
uint32_t JFK_GetColorConvertData(void*, void*) { return 2305; }
