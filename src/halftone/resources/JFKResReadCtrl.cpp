/*
 * Finds the job's print mode and loads its resources, in a fixed order of calls: create, then
 * JFKFindPrintMode, then JFKReadAllResource, then the getters, and last the delete. The resource
 * manager fetches each resource and caches the bytes. The index resource is matched against an
 * eight-value key taken from the halftone info, and an optional second DocType gives a second
 * intent. Reading builds each intent's LUT, SML, optional second SML, optional rate and dither
 * manager, then the optional config. Intent 1 may hold the same pointers as intent 0, so every
 * delete path clears the alias to free each object once.
 */
#include "halftone/resources/JFKResReadCtrl.h"

#include "halftone/resources/JFKCfgRes.h"
#include "halftone/resources/JFKDthResMgr.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKRateRes.h"
#include "halftone/resources/JFKSmlRes.h"

namespace {

// Marks an absent resource id, an absent second DocType, or a "none" result from a getter.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Indices at or above intentNum give null, so a getter sees only the selected intents.
const JFKResIntent* Intent(const JFKResReadController* c, uint32_t i) {
  return c == nullptr || i >= c->intentNum ? nullptr : &c->intent[i];
}

// Forgets a previous selection, so a second search starts afresh.
void ClearSelection(JFKResReadController* c) {
  for (JFKResIntent& in : c->intent) {
    // Intent 1's record is deleted only when it is not the same pointer as intent 0's, so a shared
    // record is freed once.
    if (in.info != nullptr && (&in == &c->intent[0] || in.info != c->intent[0].info))
      JFKDeleteIndexInfo(in.info, c->mem);
    in.info = nullptr;
  }
  if (c->index != nullptr) JFKDeleteIndexResParser(c->index, c->mem);
  c->index = nullptr;
  c->intentNum = 0;
}

// Matches the key; exactly one record gives the intent's print-mode record.
uint32_t Select(JFKResReadController* c, const uint32_t key[8], JFKIndexInfo** info, bool second) {
  // The result is the number of index records that match the key.
  const uint32_t n = JFKGetMatchedPrintMode(c->index, key);
  if (n == 0) {
    // The error record receives 4151 or 4153, while the caller gets 4131 or 4134.
    JFKSetErrorInfo(second ? kJFKRecNoMatch2 : kJFKRecNoMatch);
    return second ? kJFKFindErrNoMatch2 : kJFKFindErrNoMatch;
  }
  if (n > 1) {
    JFKSetErrorInfo(kJFKRecManyMatches);
    return second ? kJFKFindErrManyMatches2 : kJFKFindErrManyMatches;
  }
  *info = JFKCreateIndexInfo(c->index, key, 1, c->mem, c->strcpyFn, c->atoiFn);
  if (*info == nullptr) return second ? kJFKFindErrRecord2 : kJFKFindErrRecord;
  return 0;
}

// Deletes an intent's object; one shared with the other intent is deleted
// once and cleared there.
template <typename T>
uint32_t DeleteShared(T*& mine, T*& other, uint32_t (*del)(T*, JFKMemMgr*), JFKMemMgr* mem) {
  // Null is treated as nothing to delete. On a failed deletion both pointers are left as they are,
  // and the code is passed up.
  if (mine == nullptr) return 0;
  if (const uint32_t rc = del(mine, mem); rc != 0) return rc;
  // When the other intent holds the same object, its pointer is cleared so that it is not freed a
  // second time.
  if (other == mine) other = nullptr;
  mine = nullptr;
  return 0;
}

// Fetches and parses one resource of the mode: 0, the missing code when
// the id is none or the host has no such resource, or the parse code.
template <typename T, typename Parse>
uint32_t Read(JFKResReadController* c, uint32_t id, uint32_t type, T** out, uint32_t missing, uint32_t failed,
              Parse parse) {
  uint32_t size = 0;
  // An id of kNone counts as missing without asking the host.
  const void* data = id == kNone ? nullptr : JFKGetResource(c->resMgr, id, type, &size);
  if (data == nullptr) return missing;
  *out = parse(data, size);
  // A null parse result gives the resource's parse-failure code.
  return *out == nullptr ? failed : 0;
}

uint32_t ReadLut(JFKResReadController* c, uint32_t id, JFKLutResParser** out) {
  // The lambda captures the controller for its callbacks and memory manager.
  return Read(c, id, kJFKResLut, out, kJFKReadErrNoLut, kJFKReadErrLut, [c](const void* d, uint32_t n) {
    return JFKCreateLutResParser(d, n, c->strncmpFn, c->atoiFn, c->memcmpFn, c->mem);
  });
}

uint32_t ReadSml(JFKResReadController* c, uint32_t id, JFKSmlResParser** out, uint32_t missing, uint32_t failed) {
  return Read(c, id, kJFKResSml, out, missing, failed,
              [c](const void* d, uint32_t n) { return JFKCreateSmlResParser(d, n, c->memcmpFn, c->mem); });
}

// The second SML and the rate are read only when the mode names them.
uint32_t ReadSml2(JFKResReadController* c, uint32_t id, JFKSmlResParser** out) {
  // An id of kNone is not an error here: nothing is read and the out pointer is left untouched.
  return id == kNone ? 0 : ReadSml(c, id, out, kJFKReadErrNoSml2, kJFKReadErrSml2);
}

uint32_t ReadIntent0(JFKResReadController* c, const JFKClrMgr* clr) {
  JFKResIntent& in = c->intent[0];
  const JFKIndexInfo* info = in.info;
  // The order is LUT, SML, second SML, rate, then dither. The first failure returns, and anything
  // already built stays in the intent for the delete to free.
  if (const uint32_t rc = ReadLut(c, info->lutId, &in.lut); rc != 0) return rc;
  if (const uint32_t rc = ReadSml(c, info->smlId, &in.sml, kJFKReadErrNoSml, kJFKReadErrSml); rc != 0) return rc;
  if (const uint32_t rc = ReadSml2(c, info->sml2Id, &in.sml2); rc != 0) return rc;
  // The rate is optional; when the mode names one, it must exist and parse.
  if (info->rateId != kNone) {
    const uint32_t rc = Read(c, info->rateId, kJFKResRate, &in.rate, kJFKReadErrNoRate, kJFKReadErrRate,
                             [c](const void* d, uint32_t n) { return JFKCreateRateResParser(d, n, c->memcmpFn, c->mem); });
    if (rc != 0) return rc;
  }
  // Dither is required, and both its switch id and its offset id must be present.
  if (info->switchId == kNone || info->offsetId == kNone) return kJFKReadErrDither;
  // The dither manager gets the colour manager and the shared resource manager.
  in.dth = JFKCreateDthResMgr(info->switchId, info->offsetId, clr, c->memcmpFn, c->resMgr, c->mem);
  return in.dth == nullptr ? kJFKReadErrDither : 0;
}

// Intent 1 shares what has intent 0's id; only LUT and SML may differ.
uint32_t ReadIntent1(JFKResReadController* c) {
  const JFKResIntent& in0 = c->intent[0];
  JFKResIntent& in1 = c->intent[1];
  const JFKIndexInfo* a = in0.info;
  const JFKIndexInfo* b = in1.info;
  // Both conflict checks run before any of intent 1's pointers are set, so a rejection leaves
  // nothing shared.
  if (b->rateId != a->rateId) {
    JFKSetErrorInfo(kJFKRecNotSwitchable);
    return kJFKReadErrRateDiffers;
  }
  if (b->switchId != a->switchId || b->offsetId != a->offsetId) {
    JFKSetErrorInfo(kJFKRecNotSwitchable);
    return kJFKReadErrDitherDiffers;
  }
  // Rate and dither are now known to be equal to intent 0's, so they are shared outright.
  in1.rate = in0.rate;
  in1.dth = in0.dth;
  // An equal id shares intent 0's parser; a different id builds a new parser.
  if (b->lutId == a->lutId) {
    in1.lut = in0.lut;
  } else if (const uint32_t rc = ReadLut(c, b->lutId, &in1.lut); rc != 0) {
    return rc;
  }
  if (b->smlId == a->smlId) {
    in1.sml = in0.sml;
  } else if (const uint32_t rc = ReadSml(c, b->smlId, &in1.sml, kJFKReadErrNoSml, kJFKReadErrSml); rc != 0) {
    return rc;
  }
  if (b->sml2Id == a->sml2Id) {
    in1.sml2 = in0.sml2;
  } else if (const uint32_t rc = ReadSml2(c, b->sml2Id, &in1.sml2); rc != 0) {
    return rc;
  }
  return 0;
}

}  // namespace

JFKResReadController* JFKCreateResReadController(const _JFK_CALLBACK_FUNC* cb, JFKMemMgr* mem) {
  if (cb == nullptr) return nullptr;
  auto* c = static_cast<JFKResReadController*>(JFKAllocMem(mem, sizeof(JFKResReadController)));
  if (c == nullptr) return nullptr;
  // The resource manager takes the host's get, free, context and memcpy callbacks.
  c->resMgr = JFKCreateResMgr(cb->pfGetResource, cb->pfFreeResource, cb->pvUserContext, cb->pfMemcpy, mem);
  if (c->resMgr == nullptr) {
    JFKSetErrorInfo(kJFKResCtrlErrResMgr);
    JFKFreeMem(mem, c);
    return nullptr;
  }
  // The string and memory helpers are copied from the table so the parsers can be given them
  // directly.
  c->strncmpFn = cb->pfStrncmp;
  c->strcmpFn = cb->pfStrcmp;
  c->atoiFn = cb->pfAtoi;
  c->strcpyFn = cb->pfStrcpy;
  c->memcmpFn = cb->pfMemcmp;
  c->strlenFn = cb->pfStrlen;
  c->mem = mem;
  return c;
}

uint32_t JFKFindPrintMode(JFKResReadController* c, const _JFK_HALFTONE_INFO* ht, const _JFK_OPTION_INFO* opt) {
  if (c == nullptr || ht == nullptr) return kJFKFindErrNull;
  // Clearing first lets a second search start with no stale records and no old index parser.
  ClearSelection(c);
  uint32_t size = 0;
  // The index text is always resource id 0 of type 0.
  const void* text = JFKGetResource(c->resMgr, 0, kJFKResIndex, &size);
  if (text == nullptr) return kJFKFindErrNoIndex;
  c->index = JFKCreateIndexResParser(text, size, c->mem, c->strcmpFn, c->strcpyFn, c->atoiFn, c->strlenFn);
  if (c->index == nullptr) return kJFKFindErrIndex;
  // key[2] holds the DocType; it is the only slot changed for the second intent.
  uint32_t key[8] = {ht->ulInkSetId, ht->ulMedia, ht->ulDocType, ht->ulSubType,
                     ht->ulHalftoneType, ht->ulHRes, ht->ulVRes, ht->ulOutputDotCode};
  if (const uint32_t rc = Select(c, key, &c->intent[0].info, false); rc != 0) return rc;
  // intentNum is raised only after a successful match, so after a failed first search
  // JFKReadAllResource returns 4112.
  c->intentNum = 1;
  const uint32_t second = opt == nullptr ? kNone : opt->ulSecondDocType;
  // With no option info, a kNone second DocType, or one equal to the first (for example both 3),
  // there is only one intent.
  if (second == kNone || second == key[2]) return 0;
  key[2] = second;
  // If the second match fails, intentNum stays 1, yet the error is still returned.
  if (const uint32_t rc = Select(c, key, &c->intent[1].info, true); rc != 0) return rc;
  c->intentNum = 2;
  return 0;
}

uint32_t JFKGetBlackInkCode(const JFKResReadController* c) {
  const JFKResIntent* in = Intent(c, 0);
  // Only intent 0's record supplies the black ink code.
  return in == nullptr || in->info == nullptr ? kNone : in->info->blackInkCode;
}

uint32_t JFKGetIntentNum(const JFKResReadController* c) { return c == nullptr ? 0 : c->intentNum; }

const JFKIndexInfo* JFKGetIndexInfo(const JFKResReadController* c, uint32_t i) {
  const JFKResIntent* in = Intent(c, i);
  return in == nullptr ? nullptr : in->info;
}
JFKLutResParser* JFKGetLutParser(const JFKResReadController* c, uint32_t i) {
  const JFKResIntent* in = Intent(c, i);
  return in == nullptr ? nullptr : in->lut;
}
const char* JFKGetInkSetStr(const JFKResReadController* c, uint32_t i) {
  const JFKIndexInfo* info = JFKGetIndexInfo(c, i);
  return info == nullptr ? nullptr : info->inkSet;
}
const char* JFKGetMicroStr(const JFKResReadController* c, uint32_t i) {
  const JFKIndexInfo* info = JFKGetIndexInfo(c, i);
  return info == nullptr ? nullptr : info->micro;
}
uint32_t JFKGetDblGamma0(const JFKResReadController* c, uint32_t i) {
  const JFKIndexInfo* info = JFKGetIndexInfo(c, i);
  return info == nullptr ? 0 : info->dblGamma0;
}
uint32_t JFKGetDblGamma255(const JFKResReadController* c, uint32_t i) {
  const JFKIndexInfo* info = JFKGetIndexInfo(c, i);
  return info == nullptr ? 0 : info->dblGamma255;
}
JFKCfgResParser* JFKGetCfgRateParser(const JFKResReadController* c, uint32_t i) {
  // The config is shared by all intents, so any valid intent index returns the same parser.
  return Intent(c, i) == nullptr ? nullptr : c->cfg;
}

uint32_t JFKDeleteResReadController(JFKResReadController* c) {
  if (c == nullptr) return kJFKDeleteCtrlErrNull;
  JFKMemMgr* mem = c->mem;
  // The resource manager and its cached bytes are freed first, then the index, then both intents,
  // then the config.
  if (c->resMgr != nullptr) {
    if (const uint32_t rc = JFKDeleteResMgr(c->resMgr); rc != 0) return rc;
    c->resMgr = nullptr;
  }
  if (c->index != nullptr) {
    if (const uint32_t rc = JFKDeleteIndexResParser(c->index, mem); rc != 0) return rc;
    c->index = nullptr;
  }
  // Both slots are visited whatever intentNum is. Pass 0 frees shared objects and clears intent
  // 1's aliases, so pass 1 frees only what intent 1 owns alone.
  for (int i = 0; i < 2; ++i) {
    JFKResIntent& in = c->intent[i];
    JFKResIntent& other = c->intent[1 - i];
    // The first failing deletion ends the whole delete; the controller and the objects not yet
    // freed are left as they are.
    if (const uint32_t rc = DeleteShared(in.info, other.info, JFKDeleteIndexInfo, mem); rc != 0) return rc;
    if (const uint32_t rc = DeleteShared(in.lut, other.lut, JFKDeleteLutResParser, mem); rc != 0) return rc;
    if (const uint32_t rc = DeleteShared(in.sml, other.sml, JFKDeleteSmlResParser, mem); rc != 0) return rc;
    if (const uint32_t rc = DeleteShared(in.sml2, other.sml2, JFKDeleteSmlResParser, mem); rc != 0) return rc;
    if (const uint32_t rc = DeleteShared(in.rate, other.rate, JFKDeleteRateResParser, mem); rc != 0) return rc;
    if (const uint32_t rc = DeleteShared(in.dth, other.dth, JFKDeleteDthResMgr, mem); rc != 0) return rc;
  }
  if (c->cfg != nullptr) {
    if (const uint32_t rc = JFKDeleteCfgResParser(c->cfg, mem); rc != 0) return rc;
    c->cfg = nullptr;
  }
  return JFKFreeMem(mem, c);
}

JFKSmlResParser* JFKGetSmlParser(const JFKResReadController* c, uint32_t i, uint32_t set) {
  const JFKResIntent* in = Intent(c, i);
  // Only sets 0 and 1 exist; any higher set gives null.
  if (in == nullptr || set > 1) return nullptr;
  return set == 0 ? in->sml : in->sml2;
}
JFKRateResParser* JFKGetRateParser(const JFKResReadController* c, uint32_t i) {
  const JFKResIntent* in = Intent(c, i);
  return in == nullptr ? nullptr : in->rate;
}
JFKDthResMgr* JFKGetDthResMgr(const JFKResReadController* c, uint32_t i) {
  const JFKResIntent* in = Intent(c, i);
  return in == nullptr ? nullptr : in->dth;
}
uint32_t JFKGetDthResMgrAreaNum(const JFKResReadController* c, uint32_t i) {
  const JFKResIntent* in = Intent(c, i);
  return in == nullptr ? kNone : JFKGetDthResAreaNum(in->dth);
}

uint32_t JFKReadAllResource(JFKResReadController* c, const JFKClrMgr* clr) {
  if (c == nullptr || clr == nullptr) return kJFKReadErrNull;
  // JFKFindPrintMode must have succeeded before this is called.
  if (c->intentNum == 0) return kJFKReadErrNoIntent;
  for (uint32_t i = 0; i < c->intentNum; ++i)
    if (c->intent[i].info == nullptr) return kJFKReadErrNoRecord;
  if (const uint32_t rc = ReadIntent0(c, clr); rc != 0) return rc;
  if (c->intentNum == 2) {
    if (const uint32_t rc = ReadIntent1(c); rc != 0) return rc;
  }
  uint32_t size = 0;
  const void* cfg = JFKGetResource(c->resMgr, kJFKCfgResId, kJFKResConfig, &size);
  // The config is optional: when it is absent the call still succeeds, but when it is present and
  // does not parse, 4124 is returned.
  if (cfg == nullptr) return 0;
  c->cfg = JFKCreateCfgResParser(cfg, size, c->memcmpFn, c->mem);
  return c->cfg == nullptr ? kJFKReadErrConfig : 0;
}
