// Link-resource tables: the decision tables (resource type 3000) from which
// a job's print-mode parameters are looked up.
//
// Three formats, all little-endian 16-bit words; 0xFFFF means "absent" (or
// "any" as a key value) throughout:
//   link record    {type t, value v, next id}: t != 0 is one (t, v) pair;
//                  t == 0 makes v the id of a multi-key table. Next id
//                  0xFFFF ends the chain.
//   multi-key      {-, -, rows R, keys K, values V, K key ids, V value
//                  types, R rows of K key values then V values}
//   leaf           {default, dimensions D (1 or 2), per dimension
//                  {key id, count c, c key values}, grid c0 (x c1) values,
//                  index i1 x c0 + i0}
// A value of 20001 or above (but not 0xFFFF) is a reference: the leaf table
// of that id is evaluated in its place.
//
// Every table is read through a bounded word view; a table whose declared
// extent does not fit its resource is treated as missing. A chain that comes
// back to a record it has read fails; nested leaf references stop after
// kMaxLinkSteps levels. So a cyclic table fails instead of looping.
#ifndef QZ_PRINTMODE_LINKRSC_H
#define QZ_PRINTMODE_LINKRSC_H

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr uint16_t kLinkAbsent = 0xFFFF;       // no value
constexpr uint16_t kLinkMissing = 0xFFFE;      // leaf lookup: the table is missing or unusable
constexpr uint16_t kLinkFirstReference = 20001;
constexpr int kLinkResourceType = 3000;
constexpr int kMaxLinkPairs = 99;              // most pairs one result can hold
constexpr int kLinkResultCapacity = 100;
constexpr int kMaxLinkSteps = 100;             // leaf reference depth
// Thrown by the look-ups when a result cannot be allocated: running out of
// memory is not a missing table, whose caller would go on with defaults.
constexpr const char* kLinkNoMemory = "Memory Allocation Exception";

inline bool IsLinkReference(uint16_t v) { return v >= kLinkFirstReference && v != kLinkAbsent; }

// One (type, value) pair of a result.
struct tagLINKPAIR {
    uint16_t usType;
    uint16_t usValue;
};

// The pairs one table evaluation produced, in order.
class RscLinkResult {
public:
    explicit RscLinkResult(int16_t capacity);
    ~RscLinkResult();
    RscLinkResult(const RscLinkResult&) = delete;
    RscLinkResult& operator=(const RscLinkResult&) = delete;

    // False when the pair array could not be allocated.
    bool IsAllocated() const { return sCapacity == 0 || pPairs != nullptr; }
    // Appends one pair; false when the result is full.
    bool Append(uint16_t type, uint16_t value);

    int16_t GetCount() const { return sCount; }
    // Value of the first pair of this type, -1 when none.
    int GetKeyedValue(uint16_t type) const;
    // Type or value of pair index, -1 outside the pairs.
    int GetIndexedType(int16_t index) const;
    int GetIndexedValue(int16_t index) const;
    int GetCurType() const { return GetIndexedType(sCursor); }
    int GetCurValue() const { return GetIndexedValue(sCursor); }
    void ResetIndex() { sCursor = 0; }
    // Advances the cursor; true while it has not passed the end.
    bool NextIndex();
    bool IsMoreElement() const { return sCursor < sCount; }

private:
    tagLINKPAIR* pPairs = nullptr;  // Mem_Alloc'ed, sCapacity entries
    int16_t sCount = 0;
    int16_t sCursor = 0;
    int16_t sCapacity = 0;
};

// The job's values for the key ids that tables test.
class CLRKeySet {
public:
    static constexpr int kSlotCount = 67;

    CLRKeySet() { Init(); }
    // Every slot -1, except the trim switch and the flag slots (0).
    void Init();
    // The seven ink-set slots -1.
    void InitInkSetData();
    // The job's value for a key id; -1 (0xFFFFFFFF) for an id not in the set.
    uint32_t GetLRTargetKey(int16_t keyId) const;
    // Stores a key's value; false for an id not in the set.
    bool SetLRTargetKey(int16_t keyId, uint32_t value);

private:
    static int SlotOf(int keyId);
    uint32_t ulSlot[kSlotCount];
};

// Frees a resource copy (qzs_FreeResource); null for memory owned elsewhere.
struct LinkWordsReleaser {
    int (*fn)(void*);
    void operator()(const void* p) const { if (fn) fn(const_cast<void*>(p)); }
};

// A bounded view of one table's words. Owns the resource copy it was made
// from when it was given a release function.
class LinkWords {
public:
    using Release = int (*)(void*);

    LinkWords() = default;
    LinkWords(const void* data, uint64_t bytes, Release release);

    bool IsPresent() const { return pData != nullptr; }
    uint64_t Count() const { return ullWords; }
    // True when words [first, first + n) lie inside the table.
    bool Has(uint64_t first, uint64_t n) const { return first <= ullWords && n <= ullWords - first; }
    // Word i; the caller has checked Has(i, 1).
    uint16_t At(uint64_t i) const
    {
        const auto* b = static_cast<const uint8_t*>(pData.get()) + 2 * i;
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }

private:
    std::unique_ptr<const void, LinkWordsReleaser> pData{nullptr, LinkWordsReleaser{nullptr}};
    uint64_t ullWords = 0;
};

// Evaluates link tables. Where the tables come from is the derived class's
// business (the resource file in the library, memory in tests).
class CLinkRscTables {
public:
    virtual ~CLinkRscTables() = default;

    // The (type, value) pairs of the chain starting at table id; null when a
    // table is missing or malformed, a leaf lookup fails, the chain is too
    // long or more than 99 pairs would result. Both look-ups throw
    // kLinkNoMemory when a result cannot be allocated.
    RscLinkResult* GetRscLinkTable(int16_t id, const CLRKeySet* keys) const;
    // The pairs of the first matching row of multi-key table id; null when
    // no row matches or the table fails.
    RscLinkResult* GetLinkRscMultiKey(int16_t id, const CLRKeySet* keys) const;
    // The value leaf table id selects; 0xFFFE when the table is missing or
    // unusable, 0xFFFF for a dimension count other than 1 or 2.
    uint16_t GetLinkRscLeaf(int16_t id, const CLRKeySet* keys) const;
    static void FreeRscLinkTable(RscLinkResult* result);

protected:
    // The words of table id (type 3000); an empty view when there is none.
    virtual LinkWords FetchLinkTable(uint16_t id) const = 0;

private:
    enum class MultiKey { Matched, NoMatch, Failed };
    MultiKey EvalMultiKey(uint16_t id, const CLRKeySet* keys, std::unique_ptr<RscLinkResult>& out) const;
    uint16_t EvalLeaf(uint16_t id, const CLRKeySet* keys, int depth) const;
};

#endif
