/*
 * Evaluates link-resource tables into lists of (type, value) pairs. GetRscLinkTable follows
 * records by their next id, adding each record's pair or the pairs of the first matching row of a
 * multi-key table, and EvalLeaf resolves any reference value, recursing with a depth count. Every
 * table is fetched through the derived class's FetchLinkTable as a LinkWords view, and each read
 * is checked against its word count first. A bad table yields null or kLinkMissing, while a failed
 * allocation throws kLinkNoMemory; results are heap objects released with FreeRscLinkTable.
 */
#include "printmode/LinkRsc.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "platform/Mem.h"

// ---------------------------------------------------------------------------
// RscLinkResult

RscLinkResult::RscLinkResult(int16_t capacity)
{
    if (capacity > 0) {
        pPairs = static_cast<tagLINKPAIR*>(Mem_Alloc(capacity * static_cast<int>(sizeof(tagLINKPAIR))));
        if (pPairs) sCapacity = capacity;
    }
    // A capacity of 0 or less leaves an empty result that IsAllocated accepts and Append rejects.
    // The value -1 after a failed allocation makes IsAllocated false, and Append still refuses
    // every pair because 0 >= -1.
    if (capacity > 0 && !pPairs) sCapacity = -1;  // marks the failed allocation
}

RscLinkResult::~RscLinkResult()
{
    Mem_Free(pPairs);
}

bool RscLinkResult::Append(uint16_t type, uint16_t value)
{
    // Since sCount never passes sCapacity, writes stay inside the allocated array.
    if (sCount >= sCapacity) return false;
    pPairs[sCount++] = {type, value};
    return true;
}

int RscLinkResult::GetKeyedValue(uint16_t type) const
{
    // This is a linear scan, so when a type repeats, the earliest pair wins.
    for (int16_t i = 0; i < sCount; ++i) {
        if (pPairs[i].usType == type) return pPairs[i].usValue;
    }
    return -1;
}

int RscLinkResult::GetIndexedType(int16_t index) const
{
    return index >= 0 && index < sCount ? pPairs[index].usType : -1;
}

int RscLinkResult::GetIndexedValue(int16_t index) const
{
    return index >= 0 && index < sCount ? pPairs[index].usValue : -1;
}

bool RscLinkResult::NextIndex()
{
    // With two pairs the cursor goes from 0 to 1 and then 2 (both true), then to 3 (false), and
    // stays there. At 2 the Cur getters already return -1.
    if (sCursor <= sCount) ++sCursor;  // stops one past the end, never wraps
    return sCursor <= sCount;
}

// ---------------------------------------------------------------------------
// CLRKeySet

namespace {

// Key ids in slot order. The slots of 1000 and 2000 both carry the format
// table id; 1001 and 2002 share the colour-correction slot.
constexpr std::array<int16_t, CLRKeySet::kSlotCount> kKeyIds = {
    0,     1,     2,     3,     4,     5,     6,     7,     8,     9,     10,    11,    12,    13,
    14,    15,    16,    17,    18,    19,    20,    21,    47,    48,    49,    50,    51,    52,
    53,    54,    55,    56,    57,    58,    59,    60,    61,    62,    63,    64,    65,    66,
    1000,  2000,  1001,  2001,  10000, 10002, 10100, 10101, 10102, 11000, 11018, 11019, 11020, 11021,
    11025, 11035, 11036, 11037, 12102, 13001, 20000, 20001, 20002, 20003, 20004,
};
constexpr int kColourCorrectionAlias = 2002;  // read through the slot of 1001
constexpr int16_t kKey16Bit = 56;             // the one slot read as a 16-bit value
constexpr int16_t kInkSetFirst = 15;
constexpr int kInkSetCount = 7;
// Slots that start at 0 rather than -1: the trim switch and the flags.
constexpr std::array<int16_t, 18> kZeroKeys = {7, 8, 9, 13, 48, 50, 51, 52, 55, 56, 57, 58, 59, 62, 63, 64, 65, 66};

}  // namespace

int CLRKeySet::SlotOf(int keyId)
{
    // Because 2002 is looked up as 1001, both ids read and write one slot. Any id not in kKeyIds
    // gives -1.
    if (keyId == kColourCorrectionAlias) keyId = 1001;
    for (int i = 0; i < kSlotCount; ++i) {
        if (kKeyIds[i] == keyId) return i;
    }
    return -1;
}

void CLRKeySet::Init()
{
    std::fill(std::begin(ulSlot), std::end(ulSlot), 0xFFFFFFFFu);
    // Every id in kZeroKeys is in kKeyIds, so SlotOf never returns -1 here.
    for (int16_t k : kZeroKeys) ulSlot[SlotOf(k)] = 0;
}

void CLRKeySet::InitInkSetData()
{
    for (int i = 0; i < kInkSetCount; ++i) ulSlot[SlotOf(kInkSetFirst + i)] = 0xFFFFFFFFu;
}

uint32_t CLRKeySet::GetLRTargetKey(int16_t keyId) const
{
    int slot = SlotOf(keyId);
    if (slot < 0) return 0xFFFFFFFFu;
    // Only the low 16 bits are returned, so the unset value 0xFFFFFFFF reads as 0xFFFF and can
    // equal a 0xFFFF key value in a leaf table.
    if (keyId == kKey16Bit) return static_cast<uint16_t>(ulSlot[slot]);
    return ulSlot[slot];
}

bool CLRKeySet::SetLRTargetKey(int16_t keyId, uint32_t value)
{
    int slot = SlotOf(keyId);
    if (slot < 0) return false;
    ulSlot[slot] = value;
    return true;
}

// ---------------------------------------------------------------------------
// LinkWords

LinkWords::LinkWords(const void* data, uint64_t bytes, Release release)
    : pData(data, LinkWordsReleaser{release}), ullWords(data ? bytes / 2 : 0)
{
}

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// A job value matches a table key value when the table says "any" or the
// two are equal (the 16-bit table value taken as unsigned).
bool KeyMatches(uint16_t tableValue, uint32_t jobValue)
{
    // A job value above 0xFFFF, such as an unset -1, never equals a table value and so passes only
    // "any" cells.
    return tableValue == kLinkAbsent || jobValue == tableValue;
}

uint32_t JobKey(const CLRKeySet* keys, uint16_t keyId)
{
    // Without a key set, every key cell except "any" fails and every leaf lookup falls back to its
    // default.
    return keys ? keys->GetLRTargetKey(static_cast<int16_t>(keyId)) : 0xFFFFFFFFu;
}

}  // namespace

void CLinkRscTables::FreeRscLinkTable(RscLinkResult* result)
{
    delete result;
}

RscLinkResult* CLinkRscTables::GetRscLinkTable(int16_t id, const CLRKeySet* keys) const
{
    // The capacity is 100, but the kMaxLinkPairs checks below stop at 99 pairs, so Append never
    // fails here.
    auto result = std::make_unique<RscLinkResult>(kLinkResultCapacity);
    if (!result->IsAllocated()) throw kLinkNoMemory;

    // A chain may be as long as its tables make it; only coming back to a
    // record already read (a cycle) fails.
    std::bitset<0x10000> visited;
    uint16_t next = static_cast<uint16_t>(id);
    for (;;) {
        // The set has a bit for every 16-bit id, so a chain ends within 65536 records or fails on
        // its first repeated id.
        if (visited.test(next)) return nullptr;
        visited.set(next);
        LinkWords rec = FetchLinkTable(next);
        if (!rec.Has(0, 3)) return nullptr;
        const uint16_t type = rec.At(0);
        uint16_t value = rec.At(1);
        if (type != 0) {
            if (IsLinkReference(value)) {
                value = EvalLeaf(value, keys, 1);
                // Only 0xFFFE fails the chain. A leaf's fallback or its 0xFFFF for a bad dimension
                // count is appended as it is.
                if (value == kLinkMissing) return nullptr;
            }
            if (result->GetCount() + 1 > kMaxLinkPairs) return nullptr;
            result->Append(type, value);
        } else {
            if (!IsLinkReference(value)) return nullptr;
            std::unique_ptr<RscLinkResult> row;
            switch (EvalMultiKey(value, keys, row)) {
            case MultiKey::Failed:
                return nullptr;
            case MultiKey::NoMatch:
                break;
            case MultiKey::Matched:
                // The whole row is checked before anything is appended, so a row that overflows
                // adds no pairs.
                if (result->GetCount() + row->GetCount() > kMaxLinkPairs) return nullptr;
                for (int16_t i = 0; i < row->GetCount(); ++i) {
                    result->Append(static_cast<uint16_t>(row->GetIndexedType(i)),
                                   static_cast<uint16_t>(row->GetIndexedValue(i)));
                }
                break;
            }
        }
        next = rec.At(2);
        // A chain whose multi-key tables all match nothing returns an empty result, not null.
        if (next == kLinkAbsent) return result.release();
    }
}

RscLinkResult* CLinkRscTables::GetLinkRscMultiKey(int16_t id, const CLRKeySet* keys) const
{
    std::unique_ptr<RscLinkResult> row;
    if (EvalMultiKey(static_cast<uint16_t>(id), keys, row) != MultiKey::Matched) return nullptr;
    return row.release();
}

CLinkRscTables::MultiKey CLinkRscTables::EvalMultiKey(uint16_t id, const CLRKeySet* keys,
                                                      std::unique_ptr<RscLinkResult>& out) const
{
    LinkWords t = FetchLinkTable(id);
    if (!t.Has(0, 5)) return MultiKey::Failed;
    const uint64_t rows = t.At(2), nkeys = t.At(3), nvalues = t.At(4);
    // For example, with K = 2 and V = 3, key ids sit at words 5-6, value types at 7-9, and rows
    // start at word 10, each 5 words wide. The body check also covers the header words before it.
    const uint64_t keyIds = 5, types = keyIds + nkeys, body = types + nvalues, width = nkeys + nvalues;
    // Every count is 16-bit, so rows x width stays far below 2^64.
    if (!t.Has(body, rows * width)) return MultiKey::Failed;

    for (uint64_t r = 0; r < rows; ++r) {
        const uint64_t row = body + r * width;
        bool match = true;
        // A table with no keys matches on its first row.
        for (uint64_t k = 0; k < nkeys && match; ++k) {
            match = KeyMatches(t.At(row + k), JobKey(keys, t.At(keyIds + k)));
        }
        if (!match) continue;

        // More values than a result holds fail only once a row is taken.
        if (nvalues > static_cast<uint64_t>(kMaxLinkPairs)) return MultiKey::Failed;
        // nvalues is at most 99 here, so it fits the int16_t capacity; zero values give an empty
        // result.
        auto result = std::make_unique<RscLinkResult>(static_cast<int16_t>(nvalues));
        if (!result->IsAllocated()) throw kLinkNoMemory;
        for (uint64_t v = 0; v < nvalues; ++v) {
            uint16_t value = t.At(row + nkeys + v);
            if (IsLinkReference(value)) {
                value = EvalLeaf(value, keys, 1);
                // A failed leaf fails the whole table; later rows are not tried, and the partial
                // row is freed with its unique_ptr.
                if (value == kLinkMissing) return MultiKey::Failed;
            }
            result->Append(t.At(types + v), value);
        }
        out = std::move(result);
        return MultiKey::Matched;
    }
    return MultiKey::NoMatch;
}

uint16_t CLinkRscTables::GetLinkRscLeaf(int16_t id, const CLRKeySet* keys) const
{
    return EvalLeaf(static_cast<uint16_t>(id), keys, 1);
}

uint16_t CLinkRscTables::EvalLeaf(uint16_t id, const CLRKeySet* keys, int depth) const
{
    // depth starts at 1, so up to 100 nested references are followed.
    if (depth > kMaxLinkSteps) return kLinkMissing;
    LinkWords t = FetchLinkTable(id);
    if (!t.Has(0, 2)) return kLinkMissing;
    const uint16_t fallback = t.At(0);
    const uint16_t dims = t.At(1);
    if (dims != 1 && dims != 2) return kLinkAbsent;

    // Lay the whole table out first, so a short table fails the same way
    // whichever cell the job selects.
    uint64_t pos = 2, count[2] = {0, 0}, first[2] = {0, 0}, keyId[2] = {0, 0};
    // For example, with D = 2, c0 = 3 and c1 = 2, dimension 0 has its key at word 2, count at 3
    // and values at 4-6. Dimension 1 has its key at 7, count at 8 and values at 9-10, and the
    // six-cell grid starts at word 11.
    for (int d = 0; d < dims; ++d) {
        if (!t.Has(pos, 2)) return kLinkMissing;
        keyId[d] = t.At(pos);
        count[d] = t.At(pos + 1);
        first[d] = pos + 2;
        pos = first[d] + count[d];
    }
    const uint64_t cells = dims == 1 ? count[0] : count[0] * count[1];
    // The first check covers the key values of both dimensions, and the second covers the grid.
    if (!t.Has(first[0], pos - first[0]) || !t.Has(pos, cells)) return kLinkMissing;

    uint64_t index[2] = {0, 0};
    for (int d = 0; d < dims; ++d) {
        const uint32_t job = JobKey(keys, static_cast<uint16_t>(keyId[d]));
        uint64_t i = 0;
        while (i < count[d] && t.At(first[d] + i) != job) ++i;
        // The fallback is returned as stored, even when it is a reference.
        if (i == count[d]) return fallback;  // also a dimension with no key values
        index[d] = i;
    }
    // In the example above, i0 = 2 and i1 = 1 read word 11 + 1 x 3 + 2 = 16.
    const uint16_t value = t.At(pos + index[1] * count[0] + index[0]);
    return IsLinkReference(value) ? EvalLeaf(value, keys, depth + 1) : value;
}
