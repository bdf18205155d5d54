/*
 * Tests the link-table evaluator. A chain starts at a record of type, value and next id, where
 * next 0xFFFF ends the chain, and the evaluator collects type/value pairs into an RscLinkResult.
 * Values of 20001 or more are resolved through leaf tables, which look up a value by key. A type-0
 * record links to a multi-key table, whose first matching row adds one pair for each of its types.
 * CLRKeySet supplies the key values. LinkTableBuilder serves the tables from memory through Eval,
 * or writes them to a resource file for CLinkRscDLL to read back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "printmode/LinkRsc.h"
#include "printmode/LinkRscDLL.h"
#include "support/LinkTableBuilder.h"

using qztest::kAny;
using qztest::LinkPair;
using qztest::LinkTableBuilder;
using qztest::MultiRef;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

struct ResultDeleter {
    // Results are released only through FreeRscLinkTable, so ResultPtr frees them with that call.
    void operator()(RscLinkResult* r) const { CLinkRscTables::FreeRscLinkTable(r); }
};
using ResultPtr = std::unique_ptr<RscLinkResult, ResultDeleter>;

// Copies the pairs in result order, so tests can compare the whole chain at once.
Pairs PairsOf(const RscLinkResult& r)
{
    Pairs out;
    for (int16_t i = 0; i < r.GetCount(); ++i) out.emplace_back(r.GetIndexedType(i), r.GetIndexedValue(i));
    return out;
}

// The builder's tables served from memory, with a key set to evaluate them against.
struct Eval {
    std::unique_ptr<CLinkRscTables> src;
    CLRKeySet keys;
    explicit Eval(const LinkTableBuilder& lt) : src(lt.Source()) {}
    // Ids are narrowed to int16_t as the table API takes them: 40000 arrives as 40000 − 65536 =
    // −25536.
    ResultPtr Table(uint16_t id) const { return ResultPtr(src->GetRscLinkTable(static_cast<int16_t>(id), &keys)); }
    uint16_t Leaf(uint16_t id) const { return src->GetLinkRscLeaf(static_cast<int16_t>(id), &keys); }
};

// n literal pairs: types 1 to n, values 100 to 99 + n, all below 20001, so none is resolved.
std::vector<LinkPair> NPairs(int n)
{
    std::vector<LinkPair> v;
    for (int i = 0; i < n; ++i) v.push_back({static_cast<uint16_t>(1 + i), static_cast<uint16_t>(100 + i)});
    return v;
}

}  // namespace

TEST(LinkChain, SingleRecordYieldsOnePair)
{
    LinkTableBuilder lt;
    // Record is id, type, value and next; next 0xFFFF makes this the only record.
    lt.Record(20000, 5, 7, 0xFFFF);
    Eval e(lt);
    auto r = e.Table(20000);
    ASSERT_TRUE(r);
    EXPECT_EQ(PairsOf(*r), (Pairs{{5, 7}}));
}

TEST(LinkChain, PairsInChainOrderWithReferencesResolved)
{
    LinkTableBuilder lt;
    // 25000 is resolved through its leaf; 0xFFFF and 20000 are kept as they are.
    lt.Chain(20000, {{10, 1}, {11, 25000}, {12, 0xFFFF}, {13, 20000 /* below 20001: literal */}});
    lt.Leaf(25000, 99, /*key*/ 1, {3, 4}, {30, 40});
    Eval e(lt);
    // Key 1 = 4 picks the second key value of leaf 25000, so type 11 gets 40.
    e.keys.SetLRTargetKey(1, 4);
    auto r = e.Table(20000);
    ASSERT_TRUE(r);
    EXPECT_EQ(PairsOf(*r), (Pairs{{10, 1}, {11, 40}, {12, 0xFFFF}, {13, 20000}}));
}

TEST(LinkChain, MultiKeyRowsTriedInOrder)
{
    LinkTableBuilder lt;
    lt.Chain(20000, {{1, 2}, MultiRef(25000), {3, 4}});
    // Keys 1 and 5 are matched against each row's first two words; the rest of a matched row gives
    // the values for types 100 and 101.
    lt.MultiKey(25000, {1, 5}, {100, 101},
                {{7, kAny, /**/ 70, 71},
                 {8, 530, /**/ 80, 25001},
                 {kAny, kAny, /**/ 90, 91}});
    lt.Leaf(25001, 0, 5, {530}, {555});
    struct Case {
        uint32_t media, bin;
        Pairs expect;
    } cases[] = {
        {7, 530, {{1, 2}, {100, 70}, {101, 71}, {3, 4}}},
        {8, 530, {{1, 2}, {100, 80}, {101, 555}, {3, 4}}},   // reference in a row
        {8, 7, {{1, 2}, {100, 90}, {101, 91}, {3, 4}}},      // catch-all last row
    };
    // A fresh Eval for each case, so no key value carries over from the last case.
    for (const auto& c : cases) {
        Eval e(lt);
        e.keys.SetLRTargetKey(1, c.media);
        e.keys.SetLRTargetKey(5, c.bin);
        auto r = e.Table(20000);
        ASSERT_TRUE(r);
        EXPECT_EQ(PairsOf(*r), c.expect) << "media " << c.media << " bin " << c.bin;
    }
}

TEST(LinkChain, CatchAllFirstShadowsLaterRows)
{
    LinkTableBuilder lt;
    lt.Chain(20000, {MultiRef(25000)});
    // The first row matches any key value, so the row for 7 is never reached.
    lt.MultiKey(25000, {1}, {100}, {{kAny, 1}, {7, 2}});
    Eval e(lt);
    e.keys.SetLRTargetKey(1, 7);
    auto r = e.Table(20000);
    ASSERT_TRUE(r);
    EXPECT_EQ(PairsOf(*r), (Pairs{{100, 1}}));
}

TEST(LinkChain, NoMatchingRowAddsNothing)
{
    LinkTableBuilder lt;
    lt.Chain(20000, {{1, 2}, MultiRef(25000)});
    lt.MultiKey(25000, {1}, {100}, {{7, 1}});
    // Key 1 keeps its default −1, which matches no row.
    Eval e(lt);  // media key -1 matches no row
    auto r = e.Table(20000);
    ASSERT_TRUE(r);
    EXPECT_EQ(PairsOf(*r), (Pairs{{1, 2}}));
    // Looked up directly, a multi-key table with no matching row also gives null.
    EXPECT_EQ(e.src->GetLinkRscMultiKey(25000, &e.keys), nullptr);
}

TEST(LinkChain, FailuresGiveNull)
{
    struct Case {
        const char* what;
        // Captureless lambdas convert to this function pointer.
        void (*build)(LinkTableBuilder&);
    } cases[] = {
        {"first record missing", [](LinkTableBuilder&) {}},
        {"next record missing", [](LinkTableBuilder& lt) { lt.Record(20000, 1, 1, 40000); }},
        {"record of two words", [](LinkTableBuilder& lt) { lt.Words(20000, {1, 1}); }},
        {"record of five bytes", [](LinkTableBuilder& lt) { lt.Bytes(20000, {1, 0, 1, 0, 0xFF}); }},
        {"multi-key link to a literal", [](LinkTableBuilder& lt) { lt.Record(20000, 0, 500, 0xFFFF); }},
        {"multi-key link to 0xFFFF", [](LinkTableBuilder& lt) { lt.Record(20000, 0, 0xFFFF, 0xFFFF); }},
        {"multi-key table missing", [](LinkTableBuilder& lt) { lt.Record(20000, 0, 25000, 0xFFFF); }},
        {"leaf missing", [](LinkTableBuilder& lt) { lt.Record(20000, 3, 25000, 0xFFFF); }},
        {"leaf missing in a matched row",
         [](LinkTableBuilder& lt) {
             lt.Chain(20000, {MultiRef(25000)});
             lt.MultiKey(25000, {1}, {100}, {{kAny, 25001}});
         }},
        {"multi-key header cut",
         [](LinkTableBuilder& lt) {
             lt.Chain(20000, {MultiRef(25000)});
             lt.Words(25000, {0, 0, 1, 1});
         }},
        {"multi-key rows cut",
         [](LinkTableBuilder& lt) {
             lt.Chain(20000, {MultiRef(25000)});
             // 2 rows of K + V = 2 declared, one and a half given
             lt.Words(25000, {0, 0, 2, 1, 1, /*key*/ 1, /*type*/ 100, kAny, 5, kAny});
         }},
        {"cyclic chain", [](LinkTableBuilder& lt) { lt.Record(20000, 0, 25000, 20000).MultiKey(25000, {1}, {1}, {}); }},
        {"two-record cycle",
         [](LinkTableBuilder& lt) { lt.Record(20000, 0, 25000, 40000).Record(40000, 0, 25000, 20000).MultiKey(25000, {1}, {1}, {}); }},
        {"self-referencing leaf", [](LinkTableBuilder& lt) { lt.Record(20000, 3, 25000, 0xFFFF).Leaf(25000, 0, 1, {kAny}, {25000}); }},
    };
    for (const auto& c : cases) {
        LinkTableBuilder lt;
        c.build(lt);
        Eval e(lt);
        // Set once for every case, so a table missing a matching row cannot be why a case fails.
        e.keys.SetLRTargetKey(1, 0xFFFF);  // matches the 0xFFFF key values above
        EXPECT_EQ(e.Table(20000), nullptr) << c.what;
    }
}

TEST(LinkChain, LongChainsPassCyclesAndOverfullMatchesFail)
{
    // The job's key 1 (media type) is left at -1, which no listed key value
    // matches: rows keyed 5 never match, rows keyed "any" always do.
    const auto values = [](int n) {
        std::vector<uint16_t> types(n);
        for (int i = 0; i < n; ++i) types[i] = static_cast<uint16_t>(500 + i);
        return types;
    };
    const auto row = [](uint16_t key, int n) {
        std::vector<uint16_t> r(1 + n, 7);
        r[0] = key;
        return r;
    };
    struct Case {
        const char* what;
        std::function<void(LinkTableBuilder&)> build;
        int pairs;  // -1: the chain fails
    } cases[] = {
        {"99 pairs and two links to tables without a matching row",
         [&](LinkTableBuilder& lt) {
             // 99 literal pairs, then two links that add nothing because no row matches: the
             // result keeps exactly 99 pairs.
             auto records = NPairs(99);
             records.push_back(MultiRef(25000));
             records.push_back(MultiRef(25001));
             lt.MultiKey(25000, {1}, values(2), {row(5, 2)});
             lt.MultiKey(25001, {1}, {100}, {});
             lt.Chain(20000, records);
         },
         99},
        {"300 links to a table with no rows",
         [](LinkTableBuilder& lt) {
             lt.MultiKey(25000, {1}, {100}, {});
             // 300 links to one empty table give a result with zero pairs, so repeated links to
             // the same table are not refused.
             lt.Chain(20000, std::vector<LinkPair>(300, MultiRef(25000)));
         },
         0},
        {"a 100-value table whose row does not match",
         [&](LinkTableBuilder& lt) {
             lt.MultiKey(25000, {1}, values(100), {row(5, 100)});
             lt.Chain(20000, {{3, 4}, MultiRef(25000), {5, 6}});
         },
         2},
        {"a 100-value table whose row matches",
         [&](LinkTableBuilder& lt) {
             // The catch-all row adds 100 pairs to the 2 literal ones: 102 is over the limit, so
             // the chain fails.
             lt.MultiKey(25000, {1}, values(100), {row(5, 100), row(kAny, 100)});
             lt.Chain(20000, {{3, 4}, MultiRef(25000), {5, 6}});
         },
         -1},
        {"a chain that comes back to its third record",
         [](LinkTableBuilder& lt) {
             // 20003 leads back to 20002, so the chain never ends and must be refused.
             lt.Record(20000, 1, 1, 20001).Record(20001, 2, 2, 20002).Record(20002, 3, 3, 20003);
             lt.Record(20003, 4, 4, 20002);
         },
         -1},
        {"a record that names itself", [](LinkTableBuilder& lt) { lt.Record(20000, 1, 1, 20000); }, -1},
    };
    for (const Case& c : cases) {
        LinkTableBuilder lt;
        c.build(lt);
        Eval e(lt);
        auto r = e.Table(20000);
        EXPECT_EQ(r != nullptr, c.pairs >= 0) << c.what;
        if (r) {
            EXPECT_EQ(r->GetCount(), c.pairs) << c.what;
        }
    }
}

TEST(LinkChain, NinetyNinePairsAtMost)
{
    struct Case {
        int before;     // single pairs before the multi-key record
        int rowValues;  // values of the matched row (-1: no multi-key record)
        bool ok;
    } cases[] = {
        {99, -1, true}, {100, -1, false}, {0, 99, true}, {0, 100, false}, {1, 98, true}, {1, 99, false}, {98, 2, false},
    };
    for (const auto& c : cases) {
        auto records = NPairs(c.before);
        LinkTableBuilder lt;
        if (c.rowValues >= 0) {
            records.push_back(MultiRef(25000));
            // The row is one catch-all key word followed by rowValues values, all 7.
            std::vector<uint16_t> types(c.rowValues), row(1 + c.rowValues, 7);
            for (int i = 0; i < c.rowValues; ++i) types[i] = static_cast<uint16_t>(500 + i);
            row[0] = kAny;
            lt.MultiKey(25000, {1}, types, {row});
        }
        lt.Chain(20000, records);
        Eval e(lt);
        auto r = e.Table(20000);
        EXPECT_EQ(r != nullptr, c.ok) << c.before << " + " << c.rowValues;
        if (r) {
            // Literal pairs plus one pair for each value of the matched row.
            EXPECT_EQ(r->GetCount(), c.before + std::max(c.rowValues, 0));
        }
    }
}

TEST(LinkLeaf, Lookups)
{
    LinkTableBuilder lt;
    // Leaf is id, default, key, key values and values. A key value that is not listed gives the
    // default: x = 300 gives 9.
    lt.Leaf(25000, 9, /*key*/ 3, {360, 720}, {36, 72});
    // Two keys with values laid out first-key-fastest: (1440, 720) is index 1 × 3 + 2 = 5, which
    // holds 6, and (720, 360) is index 0 × 3 + 1 = 1, which holds 2.
    lt.Leaf2(25001, 8, /*key*/ 3, {360, 720, 1440}, /*key*/ 4, {360, 720}, {1, 2, 3, 4, 5, 6});
    lt.Leaf(25002, 5, 3, {}, {});                          // no key values: default
    // Raw words: the test expects 0xFFFF for this three-dimension table and for 25004, and 0xFFFE
    // for the cut tables and for the missing 40000.
    lt.Words(25003, {4, 3, 3, 1, 360, 4, 1, 360, 1, 1, 7});  // three dimensions
    lt.Words(25004, {4, 0});
    lt.Leaf(25005, 0, 3, {720}, {25000});                   // reference to another leaf
    lt.Words(25006, {4, 2, 3, 2, 360, 720, 4, 2, 360, 720, 1, 2, 3});  // grid one short
    lt.Words(25007, {4, 1, 3, 5, 360});                                 // key values cut
    lt.Words(25008, {4});
    lt.Leaf(25009, 0, 1000, {20500}, {1});                  // keys beyond the job fields

    struct Case {
        uint16_t id;
        uint32_t x, y;
        uint16_t expect;
    } cases[] = {
        {25000, 720, 0, 72},     {25000, 300, 0, 9},     {25001, 1440, 720, 6},  {25001, 720, 360, 2},
        {25001, 360, 720, 4},    {25001, 360, 600, 8},   {25001, 600, 720, 8},   {25002, 720, 0, 5},
        {25003, 360, 360, 0xFFFF}, {25004, 0, 0, 0xFFFF}, {25005, 720, 0, 72 /* through 25000 */},
        {25006, 360, 360, 0xFFFE}, {25007, 360, 0, 0xFFFE}, {25008, 0, 0, 0xFFFE}, {40000, 0, 0, 0xFFFE},
    };
    for (const auto& c : cases) {
        Eval e(lt);
        e.keys.SetLRTargetKey(3, c.x);
        e.keys.SetLRTargetKey(4, c.y);
        EXPECT_EQ(e.Leaf(c.id), c.expect) << c.id << " x " << c.x << " y " << c.y;
    }
    Eval e(lt);
    // Key 1000 can take a value above 20000 such as 20500, so the leaf matches it and gives 1.
    e.keys.SetLRTargetKey(1000, 20500);
    EXPECT_EQ(e.Leaf(25009), 1);
}

TEST(LinkLeaf, ReferenceDepthLimit)
{
    // A ladder of leaves, each referring to the next; the last holds 42.
    for (int depth : {100, 101}) {
        LinkTableBuilder lt;
        for (int i = 0; i < depth; ++i) {
            const uint16_t id = static_cast<uint16_t>(30000 + i);
            const bool last = i + 1 == depth;
            lt.Leaf(id, 0, 1, {kAny}, {last ? uint16_t{42} : static_cast<uint16_t>(id + 1)});
        }
        Eval e(lt);
        e.keys.SetLRTargetKey(1, 0xFFFF);
        // A ladder of 100 leaves resolves to 42; a 101st level exceeds the limit and gives 0xFFFE.
        EXPECT_EQ(e.Leaf(30000), depth == 100 ? 42 : 0xFFFE) << depth;
    }
}

TEST(RscLinkResultTest, Accessors)
{
    // Capacity 4, so the fifth Append below fails.
    RscLinkResult r(4);
    ASSERT_TRUE(r.IsAllocated());
    EXPECT_TRUE(r.Append(5, 50));
    EXPECT_TRUE(r.Append(6, 60));
    EXPECT_TRUE(r.Append(5, 51));
    EXPECT_TRUE(r.Append(7, 0xFFFF));
    EXPECT_FALSE(r.Append(8, 80));
    // Type 5 appears twice; the keyed lookup gives the first value, 50, and an absent type gives
    // −1.
    EXPECT_EQ(r.GetKeyedValue(5), 50);
    EXPECT_EQ(r.GetKeyedValue(7), 0xFFFF);
    EXPECT_EQ(r.GetKeyedValue(9), -1);
    EXPECT_EQ(r.GetIndexedType(-1), -1);
    EXPECT_EQ(r.GetIndexedValue(4), -1);

    std::vector<int> walked;
    for (r.ResetIndex(); r.IsMoreElement(); r.NextIndex()) walked.push_back(r.GetCurType());
    EXPECT_EQ(walked, (std::vector<int>{5, 6, 5, 7}));
    // Once the walk is past the end, the current type reads −1 and NextIndex stays false.
    EXPECT_EQ(r.GetCurType(), -1);
    EXPECT_FALSE(r.NextIndex());  // already one past the end
    EXPECT_FALSE(r.NextIndex());

    RscLinkResult empty(0);
    EXPECT_TRUE(empty.IsAllocated());
    // A zero-capacity result still counts as allocated but takes no pairs.
    EXPECT_FALSE(empty.Append(1, 1));
    EXPECT_FALSE(empty.IsMoreElement());
}

TEST(CLRKeySetTest, SlotsAndPresets)
{
    CLRKeySet k;
    // Unset keys read 0xFFFFFFFF, key 13 defaults to 0, and id 22 can be neither read nor written.
    EXPECT_EQ(k.GetLRTargetKey(1), 0xFFFFFFFFu);
    EXPECT_EQ(k.GetLRTargetKey(13), 0u);  // trim switch
    EXPECT_EQ(k.GetLRTargetKey(22), 0xFFFFFFFFu);  // not a key id
    EXPECT_FALSE(k.SetLRTargetKey(22, 1));
    EXPECT_FALSE(k.SetLRTargetKey(-1, 1));

    for (int16_t id : {0, 21, 47, 66, 1000, 2000, 2001, 10000, 11037, 12102, 13001, 20004}) {
        EXPECT_TRUE(k.SetLRTargetKey(id, 1234u + id)) << id;
        EXPECT_EQ(k.GetLRTargetKey(id), 1234u + id) << id;
    }
    // The format table id has two key ids; the colour correction is one slot under two ids.
    k.SetLRTargetKey(1000, 20540);
    // Writing 1000 leaves 2000 unchanged, while a write to 2002 shows through 1001.
    EXPECT_EQ(k.GetLRTargetKey(2000), 2000u + 1234u);
    k.SetLRTargetKey(2002, 7);
    EXPECT_EQ(k.GetLRTargetKey(1001), 7u);
    // Key 56 is read as a 16-bit value.
    k.SetLRTargetKey(56, 0xFFFFFFFFu);
    // Only the low 16 bits of key 56 are kept.
    EXPECT_EQ(k.GetLRTargetKey(56), 0xFFFFu);

    for (int16_t id = 15; id <= 21; ++id) k.SetLRTargetKey(id, 1);
    k.InitInkSetData();
    // InitInkSetData resets keys 15 to 21 only; Init below resets the rest, key 1000 included.
    for (int16_t id = 15; id <= 21; ++id) EXPECT_EQ(k.GetLRTargetKey(id), 0xFFFFFFFFu);
    k.Init();
    EXPECT_EQ(k.GetLRTargetKey(1000), 0xFFFFFFFFu);
}

// The same evaluator over the job's resource file: each table is read with
// its size, so a table cut short in the file fails like one cut in memory.
TEST(CLinkRscDLLTest, ReadsTablesFromTheResourceFile)
{
    LinkTableBuilder lt;
    lt.Chain(20000, {{10, 1}, {11, 25000}, MultiRef(25001)});
    lt.Leaf(25000, 99, 1, {3}, {30});
    lt.MultiKey(25001, {1}, {100}, {{3, 7}});
    lt.Record(20001, 0, 25002, 0xFFFF);
    lt.Words(25002, {0, 0, 1, 1, 1, /*key*/ 1, /*type*/ 100, 3});  // row value missing
    lt.Bytes(20002, {5, 0, 7, 0, 0xFF});                           // 2.5 words
    // Keeps the written resource file loaded while CLinkRscDLL reads from it.
    qztest::LoadedResourceFile file(lt.WriteFile());
    ASSERT_TRUE(file.Ok());

    // No library paths: every table comes from the loaded resource file.
    CLinkRscDLL tables(nullptr, 0);
    CLRKeySet keys;
    keys.SetLRTargetKey(1, 3);
    ResultPtr r(tables.GetRscLinkTable(20000, &keys));
    ASSERT_TRUE(r);
    // Key 1 = 3 resolves 25000 to 30 and matches row {3, 7}.
    EXPECT_EQ(PairsOf(*r), (Pairs{{10, 1}, {11, 30}, {100, 7}}));
    EXPECT_EQ(tables.GetLinkRscLeaf(25000, &keys), 30);
    // A missing leaf gives 0xFFFE; a multi-key row missing its value, a 5-byte record and an
    // absent id each give a null chain.
    EXPECT_EQ(tables.GetLinkRscLeaf(25100, &keys), 0xFFFE);
    EXPECT_EQ(tables.GetRscLinkTable(20001, &keys), nullptr);
    EXPECT_EQ(tables.GetRscLinkTable(20002, &keys), nullptr);
    EXPECT_EQ(tables.GetRscLinkTable(20003, &keys), nullptr);
}

// Random tables that refer to each other (cycles included) never make the
// evaluator read outside a table, loop or overflow a result; whatever it
// returns stays within the 99-pair limit.
TEST(LinkChain, RandomTablesStayBounded)
{
    std::mt19937 rng(12345);
    // Words are biased toward small literals, references among 20001 to 20008, and 0xFFFF, so
    // chains, links and cycles all turn up.
    auto word = [&]() -> uint16_t {
        switch (rng() % 5) {
        case 0: return static_cast<uint16_t>(rng() % 8);
        case 1: return static_cast<uint16_t>(20001 + rng() % 8);  // references among the tables
        case 2: return 0xFFFF;
        case 3: return static_cast<uint16_t>(rng() % 4);
        default: return static_cast<uint16_t>(rng());
        }
    };
    for (int round = 0; round < 300; ++round) {
        LinkTableBuilder lt;
        for (uint16_t id = 20001; id < 20009; ++id) {
            std::vector<uint16_t> w(rng() % 24);
            for (auto& x : w) x = word();
            lt.Words(id, w);
        }
        Eval e(lt);
        // Keys 0 to 11 get values 0 to 3, which the small literal words can match.
        for (int16_t k = 0; k < 12; ++k) e.keys.SetLRTargetKey(k, rng() % 4);
        for (uint16_t id = 20001; id < 20009; ++id) {
            auto r = e.Table(id);
            if (r) {
                EXPECT_LE(r->GetCount(), 99);
            }
            e.Leaf(id);
            // The multi-key lookup is exercised on every id too, and its result is passed back to
            // FreeRscLinkTable.
            CLinkRscTables::FreeRscLinkTable(e.src->GetLinkRscMultiKey(static_cast<int16_t>(id), &e.keys));
        }
    }
}
