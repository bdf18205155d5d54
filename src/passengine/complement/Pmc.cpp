// Pass-mask complement: the ring of per-pass lists and what a pass reads
// from its slot.
#include <algorithm>

#include "passengine/complement/ComplementResource.h"
#include "passengine/complement/Pmc.h"
#include "passengine/frontend/EngineMemory.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

bool Ready(const PMC_CONTEXT* c) { return c != nullptr && c->passNum != nullptr && c->passLists != nullptr; }

// Wraps the ring index plus a signed pass offset into 0..slotNum-1; callers check slotNum >= 1
// first. With 32 slots, ring index 30 and offset 5 give 35 % 32 = 3; ring index 2 and offset -5
// give -3, which is lifted to 29.
int Slot(const PMC_CONTEXT* c, int passOffset) {
  const int m = c->slotNum;
  const int s = (c->ringIndex + passOffset) % m;
  return s < 0 ? s + m : s;
}

// Writes one value into the arrays at the nozzle.
void Write(const PMC_CONTEXT* c, uint16_t nozzle, uint16_t value, uint8_t* bytes, uint32_t* values) {
  // Keeps the low five bits of the mask byte and puts the mask index in the top three: byte 0xE7
  // with index 2 becomes 0x07 | 0x40 = 0x47.
  bytes[nozzle] = static_cast<uint8_t>((bytes[nozzle] & 0x1F) | (c->maskIndex << 5));
  // The value is sign-extended through int16_t, so 0x8001 is stored as 0xFFFF8001 while 0x0005
  // stays 5.
  values[nozzle] = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value)));
}

}  // namespace

// The store is queried before the context is checked, so the store must be valid even when the
// context is null.
uint32_t PMC_InitWorkArea(PMC_CONTEXT* c, const CCMN_CONTEXT* store) {
  const uint16_t perInk = CCMN_GetLossNozzleMaxPerInk(store);
  const uint16_t slots = CCMN_GetComplatePassNumMax(store);
  uint16_t inks = 0, positions = 0;
  CCMN_GetInkInfo(store, &inks, &positions);
  if (c == nullptr) return kPmcErrContext;
  if (c->on != 1) return 0;
  // Buffers left from an earlier init are refused rather than rebuilt.
  if (c->passNum != nullptr || c->passLists != nullptr) return kComplementErrWorkArea;
  const IRACS_ENGINE_CALLBACKS* cb = c->callbacks;
  // Entries are unique per virtual nozzle, so a list never needs more than the virtual nozzle
  // count. With 10 per ink and 200 virtual nozzles, capacity is min(kCcmnPassMax x 10, 200).
  uint32_t capacity = uint32_t{kCcmnPassMax} * perInk;
  if (store->virtualNozzleNum > 0) capacity = std::min<uint32_t>(capacity, store->virtualNozzleNum);
  // Slot and ink counts are kept so that PMC_ExitWorkArea walks the same shape that was allocated
  // here.
  c->slotNum = static_cast<int16_t>(slots);
  c->inkNum = static_cast<int16_t>(inks);
  c->listCapacity = capacity;
  c->ringIndex = 0;
  c->passNum = EngineAlloc<uint16_t*>(cb, slots);
  c->passLists = EngineAlloc<PMC_PASS_ENTRY**>(cb, slots);
  // Returns at the first failed allocation and leaves whatever was already built in the context.
  if (c->passNum == nullptr || c->passLists == nullptr) return kPmcErrWorkAreaMemory;
  for (int s = 0; s < slots; ++s) {
    if ((c->passNum[s] = EngineAlloc<uint16_t>(cb, inks)) == nullptr) return kPmcErrWorkAreaMemory;
    if ((c->passLists[s] = EngineAlloc<PMC_PASS_ENTRY*>(cb, inks)) == nullptr) return kPmcErrWorkAreaMemory;
    for (int i = 0; i < inks; ++i)
      if ((c->passLists[s][i] = EngineAlloc<PMC_PASS_ENTRY>(cb, capacity)) == nullptr) return kPmcErrWorkAreaMemory;
  }
  return 0;
}

// Frees from the inside out: per-slot counts, then per-ink lists, then each slot's list array,
// then the two top arrays. Afterwards it resets the recorded dimensions.
void PMC_ExitWorkArea(PMC_CONTEXT* c, const CCMN_CONTEXT*) {
  if (c == nullptr) return;
  const IRACS_ENGINE_CALLBACKS* cb = c->callbacks;
  if (c->passNum != nullptr)
    for (int s = 0; s < c->slotNum; ++s) EngineFree(cb, c->passNum[s]);
  EngineFree(cb, c->passNum);
  if (c->passLists != nullptr)
    for (int s = 0; s < c->slotNum; ++s) {
      if (c->passLists[s] == nullptr) continue;
      for (int i = 0; i < c->inkNum; ++i) EngineFree(cb, c->passLists[s][i]);
      EngineFree(cb, c->passLists[s]);
    }
  EngineFree(cb, c->passLists);
  c->slotNum = 0;
  c->inkNum = 0;
  c->listCapacity = 0;
}

uint32_t PMC_SetPassComplateInfo(PMC_CONTEXT* c, const CCMN_CONTEXT*, int16_t passOffset, int16_t ink,
                                 uint16_t virtualNozzle, uint16_t primary, uint16_t secondary) {
  if (!Ready(c) || ink < 0 || ink >= c->inkNum || c->slotNum < 1) return 0;
  const int s = Slot(c, passOffset);
  // A reference, so the append below raises the slot's stored count in place.
  uint16_t& count = c->passNum[s][ink];
  PMC_PASS_ENTRY* list = c->passLists[s][ink];
  // A full list drops the entry silently, and the caller still gets 0.
  if (count >= c->listCapacity) return 0;
  for (int k = 0; k < count; ++k)
    if (list[k].virtualNozzle == virtualNozzle) return 0;  // the first entry for a nozzle wins
  list[count++] = {virtualNozzle, primary, secondary};
  return 0;
}

uint16_t PMC_GetPassComplateNum(const PMC_CONTEXT* c, int16_t ink) {
  if (!Ready(c) || ink < 0 || ink >= c->inkNum) return 0;
  return c->passNum[c->ringIndex][ink];
}

// For each entry of the current slot, the primary value goes to the first real nozzle when it lies
// on this head and colour. Otherwise the secondary value goes to the overlap partner. Writes made
// before an error return stay in the arrays.
uint32_t PMC_UpdatePassMaskInfo(PMC_CONTEXT* c, CCMN_CONTEXT* store, MLE_CONTEXT* mle, int16_t ink, uint16_t head,
                                int32_t nozzleNum, uint8_t colorCode, uint8_t* maskBytes, uint32_t* maskValues) {
  const uint16_t count = PMC_GetPassComplateNum(c, ink);
  if (count == 0) return 0;
  CCMN_CollectHeadInfo(mle, store);
  const PMC_PASS_ENTRY* list = c->passLists[c->ringIndex][ink];
  for (int k = 0; k < count; ++k) {
    const PMC_PASS_ENTRY& e = list[k];
    uint8_t flag = 0;
    CCMN_REAL_NOZZLE first{}, second{};
    if (uint32_t rc = CCMN_ConvertRealNozzleInfo(store, mle, ink, e.virtualNozzle, &flag, &first, &second); rc != 0)
      return rc;
    // Only a nozzle about to be written must lie on the head: the other
    // head of an overlap may have more nozzles.
    if (first.head == head && first.colorCode == colorCode && e.primary != kPmcNoValue) {
      if (static_cast<int32_t>(first.nozzle) >= nozzleNum) return kPmcErrNozzleCount;
      Write(c, first.nozzle, e.primary, maskBytes, maskValues);
    } else if (flag == 1 && second.head == head && second.colorCode == colorCode && e.secondary != kPmcNoValue) {
      if (static_cast<int32_t>(second.nozzle) >= nozzleNum) return kPmcErrNozzleCount;
      Write(c, second.nozzle, e.secondary, maskBytes, maskValues);
    }
  }
  return 0;
}

uint8_t PMC_IsSkipOlMaskProc(PMC_CONTEXT* c, CCMN_CONTEXT* store, MLE_CONTEXT* mle, int16_t ink, int16_t head,
                             int16_t nozzle, int8_t colorCode) {
  // With no lost nozzle in the store, no mask is skipped.
  if (CCMN_GetLossNozzleNumTotal(store) == 0) return 0;
  const uint16_t count = PMC_GetPassComplateNum(c, ink);
  if (count == 0) return 0;
  const uint32_t position = CCMN_GetVirtualHeadPos(store, 0);
  uint16_t offset = 0;
  CCMN_ConvertVirtualNozzleOffset(store, mle, head, nozzle, static_cast<uint8_t>(colorCode), &offset);
  // The nozzle's raster in the current pass, and back to its virtual nozzle.
  const uint32_t raster = static_cast<uint32_t>(static_cast<int16_t>(offset)) + position +
                          static_cast<uint32_t>(static_cast<int16_t>(MLE_GetOffsetNozzle(mle, ink)));
  uint8_t hit = 0;
  uint16_t v = 0;
  // A failed or missed conversion means the nozzle is not skipped.
  if (CCMN_CalcVirtualNozzleNo(store, mle, ink, raster, position, &hit, &v) != 0 || hit == 0) return 0;
  const PMC_PASS_ENTRY* list = c->passLists[c->ringIndex][ink];
  for (int k = 0; k < count; ++k)
    if (list[k].virtualNozzle == v && (list[k].primary == kPmcNoValue || list[k].secondary == kPmcNoValue)) return 1;
  return 0;
}

void PMC_SetMaskIndex(PMC_CONTEXT* c, uint8_t index) { c->maskIndex = index; }
uint8_t PMC_GetMaskIndex(const PMC_CONTEXT* c) { return c->maskIndex; }

void PMC_GetPOLMaskTable(const PMC_RESOURCE* r, uint32_t* total, uint32_t* width, uint32_t* rows,
                         const uint8_t** table) {
  if (r == nullptr) {
    *total = *width = *rows = 0;
    *table = nullptr;
    return;
  }
  const int32_t w = r->maskWidth;
  // Rows are read as signed 16-bit. Width 16 and 4 rows give a total of 64.
  const int32_t n = static_cast<int16_t>(r->maskRows);
  *width = static_cast<uint32_t>(w);
  *rows = static_cast<uint32_t>(n);
  *total = static_cast<uint32_t>(w * n);
  *table = r->maskTable;
}

// Only the counts of every slot are zeroed; old entries stay in memory but cannot be reached.
void PMC_ResetPassComplateInfo(PMC_CONTEXT* c, const CCMN_CONTEXT*) {
  if (!Ready(c)) return;
  for (int s = 0; s < c->slotNum; ++s) std::fill(c->passNum[s], c->passNum[s] + c->inkNum, uint16_t{0});
}

void PMC_Next(PMC_CONTEXT* c, const CCMN_CONTEXT*, MLE_CONTEXT*) {
  if (!Ready(c) || c->slotNum < 1) return;
  // The current slot is emptied before the ring moves on, so when this slot comes round again as
  // the pass slotNum passes later, it starts empty.
  std::fill(c->passNum[c->ringIndex], c->passNum[c->ringIndex] + c->inkNum, uint16_t{0});
  // With 32 slots, ring index 31 wraps to 0.
  c->ringIndex = static_cast<uint8_t>((c->ringIndex + 1) % c->slotNum);
}
