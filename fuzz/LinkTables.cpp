// The link-table evaluator over tables from memory. Input: a key count and
// that many (key id, value) pairs for the job's key set, the id to start
// from, then tables as (id, byte count, bytes) until the input ends. The
// start id is evaluated as a chain, a multi-key table and a leaf.
#include <memory>

#include "FuzzTarget.h"
#include "printmode/LinkRsc.h"
#include "support/LinkTableBuilder.h"

namespace {

struct ResultDeleter {
    void operator()(RscLinkResult* r) const { CLinkRscTables::FreeRscLinkTable(r); }
};
using ResultPtr = std::unique_ptr<RscLinkResult, ResultDeleter>;

void CheckResult(const RscLinkResult* r)
{
    if (r == nullptr) return;
    FuzzCheck(r->GetCount() >= 0 && r->GetCount() <= kMaxLinkPairs, "a result holds at most 99 pairs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    CLRKeySet keys;
    for (int n = in.U8() % 8; n > 0; --n) {
        const auto id = static_cast<int16_t>(in.U16());
        keys.SetLRTargetKey(id, in.U32());
    }
    const auto start = static_cast<int16_t>(in.U16());
    qztest::LinkTableBuilder tables;
    while (in.Left() >= 4) {
        const uint16_t id = in.U16();
        tables.Bytes(id, in.Take(in.U16()));
    }
    const std::unique_ptr<CLinkRscTables> src = tables.Source();
    const ResultPtr chain(src->GetRscLinkTable(start, &keys));
    CheckResult(chain.get());
    const ResultPtr multi(src->GetLinkRscMultiKey(start, &keys));
    CheckResult(multi.get());
    src->GetLinkRscLeaf(start, &keys);
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    using qztest::kAny;
    auto serialize = [](const qztest::LinkTableBuilder& lt, uint16_t start) {
        FuzzBytes out;
        PutU8(out, 2);
        PutU16(out, 1);
        PutU32(out, 8);
        PutU16(out, 5);
        PutU32(out, 530);
        PutU16(out, start);
        for (const auto& [id, bytes] : lt.Tables()) {
            PutU16(out, id);
            PutU16(out, static_cast<uint16_t>(bytes.size()));
            PutBytes(out, bytes);
        }
        return out;
    };
    std::vector<FuzzBytes> seeds;
    {
        qztest::LinkTableBuilder lt;
        lt.Chain(20000, {{1, 2}, qztest::MultiRef(25000), {3, 25002}, {4, 20000}});
        lt.MultiKey(25000, {1, 5}, {100, 101}, {{7, kAny, 70, 71}, {8, 530, 80, 25001}, {kAny, kAny, 90, 91}});
        lt.Leaf(25001, 0, 5, {530}, {555});
        lt.Leaf2(25002, 9, 1, {7, 8, 9}, 5, {529, 530}, {1, 2, 3, 4, 5, 25001});
        seeds.push_back(serialize(lt, 20000));
        seeds.push_back(serialize(lt, 25000));
        seeds.push_back(serialize(lt, 25002));
    }
    {
        // A cycle of records and a leaf that refers to itself.
        qztest::LinkTableBuilder lt;
        lt.Record(20000, 1, 2, 20001);
        lt.Record(20001, 3, 25000, 20000);
        lt.Leaf(25000, 0, 1, {8}, {25000});
        seeds.push_back(serialize(lt, 20000));
    }
    return seeds;
}
