/*
 * A controller owns a resource manager, an index parser and up to two intent records.
 * JFKFindPrintMode parses the index resource and matches an eight-word key built from the halftone
 * record. It selects a second intent only when the option record names a second DocType that
 * differs from the first. The getters reach intents by number and return null, 0 or kNone for any
 * number at or past intentNum. The two intents may hold the same object, so clearing and deleting
 * remove each shared object once.
 */
#include "halftone/JFKResReadCtrl.h"

#include "halftone/JFKErrorInfo.h"

namespace {

// Returned when there is no black ink code, and taken to mean that no second DocType is set.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Null for a null controller or an index at or past intentNum, so nothing is returned after a
// cleared or failed search.
const JFKResIntent* Intent(const JFKResReadController* c, uint32_t i) {
  return c == nullptr || i >= c->intentNum ? nullptr : &c->intent[i];
}

// Forgets a previous selection, so a second search starts afresh.
void ClearSelection(JFKResReadController* c) {
  // Intent 1's record is deleted only when it is not intent 0's record.
  for (JFKResIntent& in : c->intent) {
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
  // The number of index records matching the key: none and more than one are both errors.
  const uint32_t n = JFKGetMatchedPrintMode(c->index, key);
  if (n == 0) {
    JFKSetErrorInfo(second ? kJFKRecNoMatch2 : kJFKRecNoMatch);
    return second ? kJFKFindErrNoMatch2 : kJFKFindErrNoMatch;
  }
  if (n > 1) {
    JFKSetErrorInfo(kJFKRecManyMatches);
    return second ? kJFKFindErrManyMatches2 : kJFKFindErrManyMatches;
  }
  *info = JFKCreateIndexInfo(c->index, key, 1, c->mem, c->strcpyFn, c->atoiFn);
  // A matched record that could not be built is its own error.
  if (*info == nullptr) return second ? kJFKFindErrRecord2 : kJFKFindErrRecord;
  return 0;
}

// Deletes an intent's object; one shared with the other intent is deleted
// once and cleared there.
template <typename T>
uint32_t DeleteShared(T*& mine, T*& other, uint32_t (*del)(T*, JFKMemMgr*), JFKMemMgr* mem) {
  // If deletion fails, the code is returned and both pointers stay set. A shared object is cleared
  // in the other intent, so the second pass does not delete it again.
  if (mine == nullptr) return 0;
  if (const uint32_t rc = del(mine, mem); rc != 0) return rc;
  if (other == mine) other = nullptr;
  mine = nullptr;
  return 0;
}

}  // namespace

// Builds the resource manager from the callbacks and keeps their string and number functions for
// the parsers. If the manager cannot be built, the error is recorded and the memory freed.
JFKResReadController* JFKCreateResReadController(const _JFK_CALLBACK_FUNC* cb, JFKMemMgr* mem) {
  if (cb == nullptr) return nullptr;
  auto* c = static_cast<JFKResReadController*>(JFKAllocMem(mem, sizeof(JFKResReadController)));
  if (c == nullptr) return nullptr;
  c->resMgr = JFKCreateResMgr(cb->pfGetResource, cb->pfFreeResource, cb->pvUserContext, cb->pfMemcpy, mem);
  if (c->resMgr == nullptr) {
    JFKSetErrorInfo(kJFKResCtrlErrResMgr);
    JFKFreeMem(mem, c);
    return nullptr;
  }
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
  ClearSelection(c);
  uint32_t size = 0;
  const void* text = JFKGetResource(c->resMgr, 0, kJFKResIndex, &size);
  if (text == nullptr) return kJFKFindErrNoIndex;
  c->index = JFKCreateIndexResParser(text, size, c->mem, c->strcmpFn, c->strcpyFn, c->atoiFn, c->strlenFn);
  if (c->index == nullptr) return kJFKFindErrIndex;
  // The key order is ink set, media, DocType, subtype, halftone type, horizontal and vertical
  // resolution, and dot code.
  uint32_t key[8] = {ht->ulInkSetId, ht->ulMedia, ht->ulDocType, ht->ulSubType,
                     ht->ulHalftoneType, ht->ulHRes, ht->ulVRes, ht->ulOutputDotCode};
  if (const uint32_t rc = Select(c, key, &c->intent[0].info, false); rc != 0) return rc;
  // intentNum rises only after each selection succeeds, so a failure leaves the getters seeing
  // fewer intents.
  c->intentNum = 1;
  const uint32_t second = opt == nullptr ? kNone : opt->ulSecondDocType;
  if (second == kNone || second == key[2]) return 0;
  // The second key differs from the first only in its DocType.
  key[2] = second;
  if (const uint32_t rc = Select(c, key, &c->intent[1].info, true); rc != 0) return rc;
  c->intentNum = 2;
  return 0;
}

uint32_t JFKGetBlackInkCode(const JFKResReadController* c) {
  const JFKResIntent* in = Intent(c, 0);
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
// One configuration parser serves every intent; the intent number is only checked for validity.
JFKCfgResParser* JFKGetCfgRateParser(const JFKResReadController* c, uint32_t i) {
  return Intent(c, i) == nullptr ? nullptr : c->cfg;
}

// Deletes in this order: resource manager, index parser, per-intent objects, then the controller
// memory. A failing step returns its code and leaves the controller allocated.
uint32_t JFKDeleteResReadController(JFKResReadController* c) {
  if (c == nullptr) return kJFKDeleteCtrlErrNull;
  JFKMemMgr* mem = c->mem;
  if (c->resMgr != nullptr) {
    if (const uint32_t rc = JFKDeleteResMgr(c->resMgr); rc != 0) return rc;
    c->resMgr = nullptr;
  }
  if (c->index != nullptr) {
    if (const uint32_t rc = JFKDeleteIndexResParser(c->index, mem); rc != 0) return rc;
    c->index = nullptr;
  }
  for (int i = 0; i < 2; ++i) {
    JFKResIntent& in = c->intent[i];
    JFKResIntent& other = c->intent[1 - i];
    if (const uint32_t rc = DeleteShared(in.info, other.info, JFKDeleteIndexInfo, mem); rc != 0) return rc;
    if (const uint32_t rc = DeleteShared(in.lut, other.lut, JFKDeleteLutResParser, mem); rc != 0) return rc;
  }
  return JFKFreeMem(mem, c);
}
