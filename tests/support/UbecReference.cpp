/*
 * Computes reference tables from per-block thresholds, rank orders and per-tone rate tables. post
 * maps each count triple's index, in AllCounts order, to a bit pattern. For each block of n
 * thresholds, the ranks are packed into eight order bytes. Steps turns the block's thresholds into
 * a list of tones with count codes, Thin merges that list down to at most w entries, and the
 * result fills w pre (tone) and w enc (code) slots, padded with zeros.
 */
#include "support/UbecReference.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace qztest {
namespace {

using Counts = std::array<uint32_t, 3>;  // large, medium, small

// Every (a, b, c) with a + b + c <= n in the order a, b, c (outer to inner).
std::vector<Counts> AllCounts(uint32_t n)
{
    // There are (n+1)(n+2)(n+3)/6 triples; for example, n=8 gives 165, which fits the 256 post
    // slots.
    std::vector<Counts> all;
    for (uint32_t a = 0; a <= n; ++a)
        for (uint32_t b = 0; b <= n - a; ++b)
            for (uint32_t c = 0; c <= n - a - b; ++c) all.push_back({a, b, c});
    return all;
}

uint32_t Pattern(const Counts& k)
{
    // Small counts come first as 01, then medium as 10, then large as 11, read as one binary
    // number: (1,1,1) gives "011011", which is 27. All-zero counts give 0.
    std::string bits;
    for (uint32_t i = 0; i < k[2]; ++i) bits += "01";
    for (uint32_t i = 0; i < k[1]; ++i) bits += "10";
    for (uint32_t i = 0; i < k[0]; ++i) bits += "11";
    return bits.empty() ? 0 : static_cast<uint32_t>(std::stoul(bits, nullptr, 2));
}

struct Entry {
    uint32_t tone;
    uint32_t code;
};

// The block's step list before thinning.
std::vector<Entry> Steps(const std::vector<uint32_t>& t, const std::vector<std::vector<uint32_t>>& rates,
                         const std::map<Counts, uint32_t>& index)
{
    std::vector<uint32_t> tones, codes;
    uint32_t lastTotal = 0, lastKey = 0;
    for (uint32_t v = 0; v < 255; ++v) {
        // rates is read at v+1 for v up to 254, so it needs at least 256 entries.
        const std::vector<uint32_t>& r = rates[v + 1];
        // Cumulative limits from the largest dot down.
        std::vector<uint32_t> limits;
        // The limits are cumulative: r={a,b,c} gives {c, b+c, a+b+c}. With any other size, the
        // first two limits are 0, which match at once, so only the third part counts.
        if (r.size() == 3)
            limits = {r[2], r[1] + r[2], r[0] + r[1] + r[2]};
        else
            limits = {0, 0, r[0]};
        Counts k{};
        auto at = t.begin();
        // Each part counts the run of thresholds below its limit, starting where the previous part
        // stopped. For example, t={10,20,30,40} with limits {15,25,35} gives k={1,1,1}.
        for (int part = 0; part < 3; ++part) {
            auto stop = std::find_if(at, t.end(), [&](uint32_t x) { return x >= limits[part]; });
            k[part] = static_cast<uint32_t>(stop - at);
            at = stop;
        }
        const uint32_t total = k[0] + k[1] + k[2];
        const uint32_t key = k[0] * 1024 + k[1] * 32 + k[2];
        // A step is kept only when the total does not drop and the key strictly rises. The key
        // orders by large, then medium, then small; (1,1,1) gives 1057.
        if (total < lastTotal || key <= lastKey) continue;
        tones.push_back(v);
        codes.push_back(index.at(k));
        lastTotal = total;
        lastKey = key;
    }
    std::vector<Entry> list;
    // Each tone is paired with the previous step's code, and the list ends at tone 255: tones
    // {40,90} with codes {c1,c2} give {40,0}, {90,c1}, {255,c2}.
    for (size_t i = 0; i <= tones.size(); ++i)
        list.push_back({i < tones.size() ? tones[i] : 255u, i == 0 ? 0u : codes[i - 1]});
    return list;
}

uint32_t Mid(uint32_t p, uint32_t q, const uint32_t* dec, const uint32_t* enc)
{
    // The two decoded values are summed with 1. enc is interpolated between entries d>>9 and
    // d>>9+1 by the fraction (d>>1)%256/256, then +16 and >>5 round a division by 32. For example,
    // d=1025 reads enc[2] with fraction 0.
    const uint32_t d = dec[p] + dec[q] + 1;
    const int64_t a = enc[d >> 9], b = enc[(d >> 9) + 1];
    return static_cast<uint32_t>((a + (((b - a) * ((d >> 1) % 256)) >> 8) + 16) >> 5);
}

std::vector<Entry> Thin(std::vector<Entry> list, uint32_t w, const uint32_t* dec, const uint32_t* enc)
{
    while (list.size() > w) {
        const int64_t size = static_cast<int64_t>(list.size());
        // The first keep entries pass through unchanged, the rest are merged in pairs at their Mid
        // tone with the first entry's code, and the last entry is always kept. For example, size
        // 10 with w 8 gives keep 5, then pairs (5,6) and (7,8), then entry 9, which makes 8
        // entries.
        const int64_t keep = std::max<int64_t>(0, 2 * int64_t{w} - size - 1);
        std::vector<Entry> next(list.begin(), list.begin() + keep);
        int64_t i = keep;
        for (; i + 1 < size - 1; i += 2) next.push_back({Mid(list[i].tone, list[i + 1].tone, dec, enc), list[i].code});
        if (i < size - 1) next.push_back(list[i]);
        next.push_back(list.back());
        list = next;
    }
    return list;
}

}  // namespace

UbecTables UbecReference(const std::vector<uint32_t>& thresholds, const std::vector<uint32_t>& ranks, uint32_t n,
                         uint32_t w, const std::vector<std::vector<uint32_t>>& rates, const uint32_t* dec,
                         const uint32_t* enc)
{
    UbecTables out;
    const std::vector<Counts> all = AllCounts(n);
    std::map<Counts, uint32_t> index;
    // The post slots beyond the triple count stay 0.
    out.post.assign(n == 8 ? 256 : 1024, 0);
    for (uint32_t k = 0; k < all.size(); ++k) {
        index[all[k]] = k;
        out.post[k] = Pattern(all[k]);
    }
    // Thresholds left over after the last whole block are ignored.
    const size_t blocks = thresholds.size() / n;
    for (size_t b = 0; b < blocks; ++b) {
        uint64_t packed = 0;
        // Ranks take 3 bits each when n=8 and 4 bits otherwise, and each block's ranks are written
        // as 8 little-endian bytes.
        for (uint32_t e = 0; e < n; ++e) packed += uint64_t{ranks[b * n + e]} << ((n == 8 ? 3 : 4) * e);
        for (int i = 0; i < 8; ++i) out.order.push_back(static_cast<uint8_t>(packed >> (8 * i)));

        const std::vector<uint32_t> t(thresholds.begin() + static_cast<long>(b * n),
                                      thresholds.begin() + static_cast<long>((b + 1) * n));
        const std::vector<Entry> list = Thin(Steps(t, rates, index), w, dec, enc);
        for (uint32_t i = 0; i < w; ++i) {
            // Every block fills exactly w slots; tones are narrowed to 8 bits and codes to 16.
            out.pre.push_back(i < list.size() ? static_cast<uint8_t>(list[i].tone) : 0);
            out.enc.push_back(i < list.size() ? static_cast<uint16_t>(list[i].code) : 0);
        }
    }
    return out;
}

}  // namespace qztest
