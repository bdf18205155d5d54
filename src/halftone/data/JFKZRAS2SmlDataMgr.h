// The SML data manager of one intent and set: the checked SML data set,
// its ink-weight correction, and for monochrome-photo jobs (DocType 7) a
// GRYX copy of the set. Binarisation and the screen-table writer ask it,
// per colour, for the corrected dot rates.
#ifndef QZ_HALFTONE_JFKZRAS2SMLDATAMGR_H
#define QZ_HALFTONE_JFKZRAS2SMLDATAMGR_H

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/data/JFKSmlCorrect.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "jfk_engine.h"

struct JFKResReadController;
struct JFKZRAS2LutGRYXData;

constexpr uint32_t kJFKSmlMgrErrBuild = 6601;
constexpr uint32_t kJFKSmlMgrErrNull = 6611;
constexpr uint32_t kJFKGRYXDocType = 7;
constexpr uint32_t kJFKGRYXToneNum = 65535;
constexpr uint32_t kJFKGRYXLutToneNum = 512;

struct JFKZRAS2SmlDataMgr {
  JFKSmlTable* sml;
  JFKSmlCorrectData* correct;
  JFKSmlTable* gryx;  // null unless the job is a monochrome photo
};

// The manager of (intent, set 0 main / 1 second SML); tone count 0 takes
// the resource's. A mode without that SML gives null and *err = 0; a
// failed build null and *err = 6601 (also for a tone count of ~0).
JFKZRAS2SmlDataMgr* JFKCreateZRAS2SmlDataMgr(const JFKResReadController* ctrl, uint32_t intent, uint32_t set,
                                             uint32_t toneNum, uint32_t lutNeeded, const _JFK_HALFTONE_INFO* ht,
                                             const uint8_t* calib, const uint8_t* printerIds,
                                             const _JFK_CALLBACK_FUNC* cb, const JFKClrMgr* clrMgr, JFKMemMgr* mem,
                                             uint32_t* err);
uint32_t JFKDeleteZRAS2SmlDataMgr(JFKZRAS2SmlDataMgr* mgr, JFKMemMgr* mem);  // 6611 for null

// Manager operations: 0, or 1 for a bad argument or a failure.
uint32_t JFKExecMultyDutyFactor(JFKZRAS2SmlDataMgr* mgr, const uint32_t factors[12]);
uint32_t JFKExecBrs(JFKZRAS2SmlDataMgr* mgr, const uint32_t curve[256], uint32_t code);
uint32_t JFKPrepareEveryLineCorrection(JFKZRAS2SmlDataMgr* mgr);
uint32_t JFKGetSDMSmlTable(const JFKZRAS2SmlDataMgr* mgr, uint32_t* out, uint32_t code);
uint32_t JFKGetSDMSmlIndexTable(const JFKZRAS2SmlDataMgr* mgr, uint32_t* out, uint32_t code);
JFKSmlTable* JFKGetSDMOrgSmlTable(const JFKZRAS2SmlDataMgr* mgr);
JFKSmlTable* JFKGetSDMOrgGRYXSmlTable(const JFKZRAS2SmlDataMgr* mgr);
// The 12 records' counts and weights into dst, each present colour with a
// new zeroed block of rates of the same size.
uint32_t JFKCopySDMSmlData(const JFKZRAS2SmlDataMgr* mgr, JFKSmlTable* dst, JFKMemMgr* mem);
uint32_t JFKCopySDMSmlDataEveryColor(const JFKZRAS2SmlDataMgr* mgr, JFKSmlTable* dst, uint32_t order,
                                     JFKMemMgr* mem);
uint32_t JFKCopySDMSmlGRYXDataEveryColor(const JFKZRAS2SmlDataMgr* mgr, JFKSmlTable* dst, uint32_t order,
                                         JFKMemMgr* mem);
// 1 unless both sets agree in every colour's tone count, dot count and
// weights.
uint32_t JFKCheckSDMCoordinationSml(const JFKZRAS2SmlDataMgr* a, const JFKZRAS2SmlDataMgr* b);
uint32_t JFKResetZRAS2SmlMgrDot(const JFKZRAS2SmlDataMgr* mgr, JFKSmlTable* t, uint32_t order);
// Exchanges the record's rates with the GRYX record of the colour.
uint32_t JFKResetZRAS2SmlMgrGRYXSml(JFKZRAS2SmlDataMgr* mgr, JFKSmlTable* t, uint32_t order);
// 0 when every factor is at most 4096.
uint32_t JFK8CheckZRAS2SmlMDFParam(const uint32_t factors[12]);

// GRYX: tone t of the colour's GRYX record from LUT entry t (high byte the
// tone i, low byte the fraction f): rate(i) + round((rate(i + 1) - rate(i))
// x f / 256) from the record, the last tone's rates at or past the end.
uint32_t JFKMergeLutInSml(JFKZRAS2SmlDataMgr* mgr, const JFKSmlTable* t, const JFKZRAS2LutGRYXData* lut,
                          uint32_t order, uint32_t lutColorNum, uint32_t lutOrder);
// The record expanded into the GRYX record: 256 sub-steps per tone
// interval, the entry after the last interval repeating it, the rest 0.
uint32_t JFKExpandGRYXDrtSml(JFKZRAS2SmlDataMgr* mgr, const JFKSmlTable* t, uint32_t order);
// A 256-tone GRYX record made 512 tones (even tones the rates, odd tones
// the mean of the neighbours); a 512-tone record stays.
uint32_t JFKExpandZRAS2SmlMgrGRYXDotRate(JFKZRAS2SmlDataMgr* mgr, uint32_t order);

// The tone of the colour's corrected table whose rate sum is nearest that
// of tone `level` in the SML data (the first that reaches it, or the one
// before when strictly nearer; the last tone when none reaches it);
// 0xFFFFFFFF on failure.
uint32_t JFKCalibPatternDitherUpperValue(const JFKZRAS2SmlDataMgr* mgr, uint32_t order, uint32_t level,
                                         JFKMemMgr* mem);

#endif
