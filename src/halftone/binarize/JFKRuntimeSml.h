// The binariser's per-instance cache of ready-to-use SML tables: per intent
// and halftone colour one record that the kernels read, rebuilt from the
// bound SML data manager when the line's head count (set) or SML rate
// changes, scaled by the rate, merged with the monochrome-photo data where
// the colour-convert mode asks, made cumulative and cut to three dot sizes.
// It also carries the BRS correction state, which no path turns on.
#ifndef QZ_HALFTONE_BINARIZE_JFKRUNTIMESML_H
#define QZ_HALFTONE_BINARIZE_JFKRUNTIMESML_H

#include <cstdint>

#include "halftone/data/JFKZRAS2SmlData.h"
#include "qz_export.h"

struct JFKClrMgr;
struct JFKMemMgr;
struct JFKZRAS2SmlDataMgr;
struct JFKZRAS2LutGRYXData;
struct _JFK_BRS_FUNC;  // the host's BRS block; only its first 64-bit word is read

constexpr int kJFKRuntimeSmlBrsEntries = 24;

struct JFKRuntimeSmlCache {
  int32_t set;   // -1: empty
  int32_t rate;  // -1: empty
};

struct JFKRuntimeSml {
  uint64_t brs[2];  // on flag, and a word cleared with it
  int32_t brsNum;
  uint32_t brsInkCode[kJFKRuntimeSmlBrsEntries];
  int32_t brsNozzle[kJFKRuntimeSmlBrsEntries];
  uint32_t* brsTable[kJFKRuntimeSmlBrsEntries];
  uint32_t brsWork[256];
  JFKZRAS2SmlDataMgr* mgr[2][2];             // [intent][set]
  JFKSmlTable table[2][kJFKSmlColors];       // [intent][halftone index]
  JFKSmlTable gryxSource[2][kJFKSmlColors];  // colour-convert mode 6 only
  JFKRuntimeSmlCache cache[2][kJFKSmlColors];
};

// New runtime SML with BRS off, no managers and empty caches; null when the
// allocation fails or the BRS block is refused.
QZ_EXPORT JFKRuntimeSml* JFKCreateRuntimeSml(const _JFK_BRS_FUNC* brs, JFKMemMgr* mem);
// 1 for null, 1 (nothing changed) for a block whose first word is non-zero;
// else BRS stays off and 0.
QZ_EXPORT uint32_t JFKSetBrsRuntimeSml(JFKRuntimeSml* rs, const _JFK_BRS_FUNC* brs);
// Binds manager [intent][set] and copies every halftone colour's record
// from it (the set-1 call replaces the set-0 copies); 0 ok, 1 fail.
QZ_EXPORT uint32_t JFKSetSmlData(JFKRuntimeSml* rs, JFKZRAS2SmlDataMgr* mgr, int32_t intent, uint32_t set,
                                 int32_t cnvMode, const JFKClrMgr* clrMgr, JFKMemMgr* mem);
// 1 for null or while BRS is on; the band driver's further arguments are
// not read.
QZ_EXPORT uint32_t JFKBrsGetCorrection(const JFKRuntimeSml* rs, uint32_t entries, const uint32_t* heads);
QZ_EXPORT uint32_t JFKPrepareEveryLineSml(JFKRuntimeSml* rs, int32_t intent, int32_t set);
QZ_EXPORT uint32_t JFKCorrectBrs(JFKRuntimeSml* rs, uint32_t code, int32_t nozzle, int32_t intent, uint32_t set);
// The colour's record for (set, rate), rebuilt unless cached; values above
// 4080 are capped at 4080. Null on failure.
QZ_EXPORT JFKSmlTable* JFKGetRnrzSmlTable(JFKRuntimeSml* rs, uint32_t code, int32_t intent, uint32_t set,
                                          uint32_t rate, int32_t cnvMode, const JFKZRAS2LutGRYXData* gryxLut,
                                          const JFKClrMgr* clrMgr);
// The colour's resource record in manager [intent][set]; null when absent.
QZ_EXPORT JFKSmlTable* JFKGetRnrzOrgSmlTable(const JFKRuntimeSml* rs, uint32_t code, int32_t intent, int32_t set,
                                             const JFKClrMgr* clrMgr);

#endif
