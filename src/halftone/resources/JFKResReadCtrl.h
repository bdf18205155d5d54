// The resource read controller of one engine job start: fetches and caches
// the halftone resources, finds the print mode that matches the job's
// halftone info in the index text, and holds the parsers of the mode's
// resources (one set per intent; a second intent comes from a second
// DocType). It lives only for the job start; the parsers point into the
// cached copies, so the job keeps nothing of it.
#ifndef QZ_HALFTONE_JFKRESREADCTRL_H
#define QZ_HALFTONE_JFKRESREADCTRL_H

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKHostFn.h"
#include "halftone/resources/JFKIndexRes.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKResMgr.h"
#include "jfk_engine.h"

struct JFKSmlResParser;
struct JFKRateResParser;
struct JFKDthResMgr;
struct JFKCfgResParser;

constexpr uint32_t kJFKResCtrlErrResMgr = 9023;
constexpr uint32_t kJFKFindErrNull = 4101;
constexpr uint32_t kJFKFindErrNoIndex = 4102;
constexpr uint32_t kJFKFindErrIndex = 4103;
constexpr uint32_t kJFKFindErrNoMatch = 4131;
constexpr uint32_t kJFKFindErrManyMatches = 4132;
constexpr uint32_t kJFKFindErrRecord = 4133;
constexpr uint32_t kJFKFindErrNoMatch2 = 4134;
constexpr uint32_t kJFKFindErrManyMatches2 = 4135;
constexpr uint32_t kJFKFindErrRecord2 = 4136;
constexpr uint32_t kJFKRecNoMatch = 4151;
constexpr uint32_t kJFKRecManyMatches = 4152;
constexpr uint32_t kJFKRecNoMatch2 = 4153;
constexpr uint32_t kJFKDeleteCtrlErrNull = 4141;
constexpr uint32_t kJFKReadErrNull = 4111;
constexpr uint32_t kJFKReadErrNoIntent = 4112;
constexpr uint32_t kJFKReadErrNoRecord = 4113;
constexpr uint32_t kJFKReadErrNoLut = 4114;
constexpr uint32_t kJFKReadErrLut = 4115;
constexpr uint32_t kJFKReadErrNoSml = 4116;
constexpr uint32_t kJFKReadErrSml = 4117;
constexpr uint32_t kJFKReadErrNoSml2 = 4118;
constexpr uint32_t kJFKReadErrSml2 = 4119;
constexpr uint32_t kJFKReadErrNoRate = 4120;
constexpr uint32_t kJFKReadErrRate = 4121;
constexpr uint32_t kJFKReadErrDither = 4122;
constexpr uint32_t kJFKReadErrConfig = 4124;
// LUT and SML may differ between the intents, so these three never occur.
constexpr uint32_t kJFKReadErrLutSwitch = 4125;
constexpr uint32_t kJFKReadErrSmlSwitch = 4126;
constexpr uint32_t kJFKReadErrSml2Switch = 4127;
constexpr uint32_t kJFKReadErrRateDiffers = 4128;
constexpr uint32_t kJFKReadErrDitherDiffers = 4129;
constexpr uint32_t kJFKRecNotSwitchable = 4154;
// The correction config's id; it is optional.
constexpr uint32_t kJFKCfgResId = 991;

// Resource types of the keys the controller asks for.
enum JFKResType : uint32_t {
  kJFKResIndex = 0,
  kJFKResLut = 1,
  kJFKResSml = 2,
  kJFKResRate = 3,
  kJFKResConfig = 4,
  kJFKResDthSwitch = 5,
  kJFKResDthMatrix = 6,
  kJFKResDthOffset = 7,
};

struct JFKResIntent {
  JFKIndexInfo* info;
  JFKLutResParser* lut;
  JFKSmlResParser* sml;
  JFKSmlResParser* sml2;
  JFKRateResParser* rate;
  JFKDthResMgr* dth;
};

struct JFKResReadController {
  JFKResMgr* resMgr;
  JFKIndexResParser* index;
  uint32_t intentNum;
  JFKResIntent intent[2];  // intent 1 may share objects with intent 0
  JFKCfgResParser* cfg;
  JFKStrncmpFunc strncmpFn;
  JFKStrcmpFunc strcmpFn;
  JFKAtoiFunc atoiFn;
  JFKStrcpyFunc strcpyFn;
  JFKMemcmpFunc memcmpFn;
  JFKStrlenFunc strlenFn;
  JFKMemMgr* mem;
};

// The controller, or null (9023 recorded when the resource manager cannot
// be made).
JFKResReadController* JFKCreateResReadController(const _JFK_CALLBACK_FUNC* callbacks, JFKMemMgr* mem);
// 0, or 4101 (null controller or halftone info), 4102/4103 (index text
// missing / not parsed), 4131-4133 (no, several, failed match), 4134-4136
// the same for the second DocType. A null option info means no second
// DocType.
uint32_t JFKFindPrintMode(JFKResReadController* ctrl, const _JFK_HALFTONE_INFO* halftone,
                          const _JFK_OPTION_INFO* option);
// Intent 0's black ink code; 0xFFFFFFFF when there is none.
uint32_t JFKGetBlackInkCode(const JFKResReadController* ctrl);

uint32_t JFKGetIntentNum(const JFKResReadController* ctrl);
// Null or 0 for a null controller or an intent not below the count.
const JFKIndexInfo* JFKGetIndexInfo(const JFKResReadController* ctrl, uint32_t i);
JFKLutResParser* JFKGetLutParser(const JFKResReadController* ctrl, uint32_t i);
const char* JFKGetInkSetStr(const JFKResReadController* ctrl, uint32_t i);
const char* JFKGetMicroStr(const JFKResReadController* ctrl, uint32_t i);
uint32_t JFKGetDblGamma0(const JFKResReadController* ctrl, uint32_t i);
uint32_t JFKGetDblGamma255(const JFKResReadController* ctrl, uint32_t i);
JFKCfgResParser* JFKGetCfgRateParser(const JFKResReadController* ctrl, uint32_t i);
// Set 0 the main SML, set 1 the second (null when the mode has none).
JFKSmlResParser* JFKGetSmlParser(const JFKResReadController* ctrl, uint32_t i, uint32_t set);
JFKRateResParser* JFKGetRateParser(const JFKResReadController* ctrl, uint32_t i);
JFKDthResMgr* JFKGetDthResMgr(const JFKResReadController* ctrl, uint32_t i);
// 0xFFFFFFFF for a null controller or an intent not below the count.
uint32_t JFKGetDthResMgrAreaNum(const JFKResReadController* ctrl, uint32_t i);

// Reads the selected mode's resources: for intent 0 the LUT, the SML, the
// second SML and the rate when the mode names them, and the dither resource
// manager; intent 1 shares every object whose id equals intent 0's and
// reads a different LUT, SML or second SML anew (a different rate or dither
// set fails); last the optional correction config (991). 0, or 4111-4129
// (an id of 0xFFFFFFFF for a required resource counts as missing).
uint32_t JFKReadAllResource(JFKResReadController* ctrl, const JFKClrMgr* clrMgr);

// 4141 for null; frees the resource manager and its cache, the index
// parser, each intent's objects once, the config parser and the controller.
// The first failing deletion ends it and its code is returned.
uint32_t JFKDeleteResReadController(JFKResReadController* ctrl);

#endif
