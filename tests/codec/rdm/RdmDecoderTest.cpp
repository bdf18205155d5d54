// The RDM core: the code model's builds and the symbol loop, checked against
// streams whose bits are worked out by hand from the format, and round trips
// through the test encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "codec/rdm/RdmDecoder.h"
#include "support/RdmEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
  RdmStatus status;
  Bytes out;
};

Decoded Decode(const Bytes& bits, uint64_t length, uint64_t capacity) {
  auto model = std::make_unique<RdmCodeModel>();
  Bytes out(capacity, 0xEE);
  const RdmResult r = RDM_Decode(*model, bits.data(), bits.size(), out.data(), capacity, length);
  out.resize(r.produced);
  return {r.status, out};
}

Decoded Decode(const Bytes& bits, uint64_t length) { return Decode(bits, length, length); }

// Sum of 2^-length over all symbols, scaled by 2^12.
unsigned KraftSum(const RdmCodeModel& m) {
  unsigned sum = 0;
  for (int s = 0; s < kRdmSymbolCount; ++s) sum += 1u << (kRdmMaxCodeLength - m.codeLength[s]);
  return sum;
}

TEST(RdmCodeModel, InitialCodeGivesSymbols0To119EightBitsAndTheRestNine) {
  auto m = std::make_unique<RdmCodeModel>();
  RDM_ResetModel(*m);
  EXPECT_EQ(m->total, kRdmFirstTotal);
  for (unsigned s = 0; s < kRdmSymbolCount; ++s) {
    const unsigned len = s < 120 ? 8 : 9;
    const unsigned code = s < 120 ? s : 240 + (s - 120);
    ASSERT_EQ(m->codeLength[s], len) << s;
    const uint16_t entry = m->table[code << (12 - len)];
    ASSERT_EQ(entry & 0x1FF, s) << s;
    ASSERT_EQ(entry >> 12, len) << s;
  }
  for (int s = 0; s < kRdmSymbolCount; ++s) EXPECT_EQ(m->count[s], 1);
}

// Counts spread like a Fibonacci sequence give an unlimited tree of depth 13;
// the limited code still covers all 4,096 table entries.
TEST(RdmCodeModel, SkewedCountsAreLimitedToTwelveBitsWithACompleteCode) {
  auto m = std::make_unique<RdmCodeModel>();
  std::fill(m->count, m->count + kRdmSymbolCount, uint16_t{1});
  uint16_t a = 1, b = 2;
  for (int s = 0; s < 16; ++s) {  // 2, 3, 5, ... 2584
    m->count[300 + s] = b;
    const uint16_t next = static_cast<uint16_t>(a + b);
    a = b;
    b = next;
  }
  RDM_MakecodeReverse(*m);
  unsigned longest = 0;
  for (int s = 0; s < kRdmSymbolCount; ++s) longest = std::max<unsigned>(longest, m->codeLength[s]);
  EXPECT_EQ(longest, 12u);
  EXPECT_EQ(KraftSum(*m), 4096u);
  EXPECT_LE(m->codeLength[315], m->codeLength[300]);  // larger counts never get longer codes
  EXPECT_EQ(m->total, kRdmRebuiltTotal);
  for (int s = 0; s < kRdmSymbolCount; ++s) ASSERT_EQ(m->count[s], 1);
}

// A rebuild whose tree is 13 deep, worked through the procedure by hand.
// Counts: symbols 0, 1, 2 = 1700, 1100, 600; symbols 3-7 = 128; the other
// 384 symbols 1. They are already in sort order, so the Shell sort moves
// nothing and the order is the symbol order.
// Tree: the 384 ones pair into 192 twos, then 96 fours ... 3 nodes of 128.
// A tie goes to the leaf, so the five 128-leaves pair with each other twice,
// the fifth with the first 128-node, and the last two 128-nodes pair: four
// nodes of 256, two of 512, one of 1024 (600 is larger than each of them).
// On top a chain: (600, 1024) = 1624, (1100, 1624) = 2724, (1700, 2724).
// Depths: 1700 at 1, 1100 at 2, 600 at 3, the five 128s at 6, the ones at 13.
// Limit to 12, 192 rounds: two leaves of 13 become one of 12, and the
// deepest leaf of length 11 or less splits in two. The splits always take
// the deepest leaf, so they expand one 6-leaf completely (63 splits, 64
// leaves of 12) before the next: three 6-leaves expanded (189 splits), then
// three splits of the fourth (6 -> 7 + 7, 7 -> 8 + 8, 8 -> 9 + 9), the fifth
// kept. Lengths: 1, 2, 3, 6, 7, 8, 9, 9 and 384 of 12 (192 + 192).
// Canonical codes in sort order: 0, 10, 110, 111000, 1110010, 11100110,
// 111001110, 111001111, then 3712 ... 4095 as 12-bit codes.
TEST(RdmCodeModel, RebuildPastTwelveBitsByHand) {
  // Both builders: the reference and the fast decoder's.
  for (void (*build)(RdmCodeModel&) : {&RDM_MakecodeReverse, &RDM_MakecodeFast}) {
    auto m = std::make_unique<RdmCodeModel>();
    std::fill(m->count, m->count + kRdmSymbolCount, uint16_t{1});
    m->count[0] = 1700;
    m->count[1] = 1100;
    m->count[2] = 600;
    for (int s = 3; s <= 7; ++s) m->count[s] = 128;
    build(*m);

    const unsigned lengths[8] = {1, 2, 3, 6, 7, 8, 9, 9};
    const unsigned codes[8] = {0, 2, 6, 56, 114, 230, 462, 463};
    for (unsigned s = 0; s < kRdmSymbolCount; ++s) {
      const unsigned len = s < 8 ? lengths[s] : 12;
      const unsigned code = s < 8 ? codes[s] : 3712 + (s - 8);
      ASSERT_EQ(m->codeLength[s], len) << s;
      // Every table entry that begins with the code decodes to the symbol.
      for (unsigned e = code << (12 - len); e < (code + 1) << (12 - len); ++e) {
        ASSERT_EQ(m->table[e] & 0x1FF, s) << "entry " << e;
        ASSERT_EQ(m->table[e] >> 12, len) << "entry " << e;
      }
    }
  }
}

// Hand-made streams on the initial code: literals 0-119 are 8-bit codes equal
// to their value, symbol s >= 120 the 9-bit code 240 + (s - 120).
struct HandCase {
  const char* name;
  Bytes bits;
  uint64_t length;
  RdmStatus status;
  Bytes expected;
};

TEST(RdmDecode, HandMadeStreams) {
  const HandCase cases[] = {
      // 'A' = 01000001
      {"single literal", {0x41}, 1, RdmStatus::Ok, {0x41}},
      // 'A', symbol 270 (distance class 1, length class 4, extra 000):
      // 110000110 000 -> length code 8, ten bytes of distance 1
      {"distance 1 length 10 repeats the literal", {0x41, 0xC3, 0x00}, 11, RdmStatus::Ok,
       Bytes(11, 0x41)},
      // 'A', symbol 257 (both classes 0: distance 1, length code 1) = 101111001
      {"class 0 before any match is distance 1 length 3", {0x41, 0xBC, 0x80}, 4, RdmStatus::Ok,
       Bytes(4, 0x41)},
      // symbol 267 (distance 1, length code 1) = 110000011, then 'A'
      {"a match before the first byte reads zeros", {0xC1, 0xA0, 0x80}, 4, RdmStatus::Ok,
       {0, 0, 0, 0x41}},
      // 'A', symbol 270 as above, then the end symbol 101111000: the match is
      // cut to the five bytes missing and decoding ends before the end symbol
      {"a match is cut to the missing bytes", {0x41, 0xC3, 0x17, 0x80}, 5, RdmStatus::Ok,
       Bytes(5, 0x41)},
      // end symbol 256 = 101111000
      {"end symbol fails", {0xBC, 0x00}, 1, RdmStatus::EndSymbol, {}},
      // 'A' then the end symbol
      {"end symbol after a literal", {0x41, 0xBC, 0x00}, 2, RdmStatus::EndSymbol, {0x41}},
      // no input at all: zero bits decode as literal 0
      {"missing input reads as zero bits", {}, 2, RdmStatus::Ok, {0, 0}},
      {"length 0 produces nothing", {0xBC}, 0, RdmStatus::Ok, {}},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.bits, c.length);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.out, c.expected);
  }
}

TEST(RdmDecode, OutputSmallerThanTheLengthIsAnOverrun) {
  EXPECT_EQ(Decode({0x41, 0x41}, 2, 1).status, RdmStatus::Overrun);
  // A match that does not fit is refused before anything of it is written.
  const Decoded d = Decode({0x41, 0xC3, 0x00}, 11, 5);
  EXPECT_EQ(d.status, RdmStatus::Overrun);
  EXPECT_EQ(d.out, Bytes(1, 0x41));
}

// The code is first rebuilt after 1,096 symbols. 1,096 literals 'A' give
// 'A' a count of 1,097 and every other symbol 1: 'A' gets the 1-bit code 0,
// the next 121 symbols of the sort order 9-bit codes from 100000000 and the
// rest 10 bits. The sort moves 'A' from position 65 to 16 (gap 49), 4
// (gap 12), 1 (gap 3) and 0 (gap 1), so the order begins 'A', 0, 2, 3, 1,
// 5 ... 15, 4, 17 ... 64, 16, 66 ...
TEST(RdmDecode, FirstRebuildAfter1096SymbolsWithTheSortsTieOrder) {
  Bytes bits(1096, 0x41);
  // 0 | 100000011 (pos 4: symbol 1) | 100000000 (pos 1: symbol 0)
  //   | 100001111 (pos 16: symbol 4) | 101000000 (pos 65: symbol 16)
  for (uint8_t b : {0x40, 0xE0, 0x10, 0xFA, 0x00}) bits.push_back(b);
  Bytes expected(1097, 0x41);
  for (uint8_t b : {0x01, 0x00, 0x04, 0x10}) expected.push_back(b);
  const Decoded d = Decode(bits, expected.size());
  EXPECT_EQ(d.status, RdmStatus::Ok);
  EXPECT_EQ(d.out, expected);
}

// The second rebuild comes 3,704 symbols after the first. After 1,096 'A's
// the order puts 'B' (66) at position 66: 9-bit code 256 + 65 = 101000001.
// 3,704 'B's make its count 3,705: the rebuild moves it from 66 to 17 (gap
// 49), 5 (gap 12), 2 (gap 3), 1 and 0 (gap 1), so the order begins 'B', 0, 1,
// 3, 4, 2, 6 ... 16, 5, 18 ... 65, 17, 67 ... Then 'B' is 0 and positions 5,
// 17 and 66 (symbols 2, 5, 17) are 100000100, 100010000 and 101000001.
TEST(RdmDecode, SecondRebuildAfter3704MoreSymbols) {
  std::string bits;
  for (int i = 0; i < 1096; ++i) bits += "01000001";
  for (int i = 0; i < 3704; ++i) bits += "101000001";
  bits += "0" "100000100" "100010000" "101000001";
  Bytes packed((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') packed[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
  Bytes expected(1096, 0x41);
  expected.insert(expected.end(), 3705, 0x42);
  for (uint8_t b : {2, 5, 17}) expected.push_back(b);
  const Decoded d = Decode(packed, expected.size());
  EXPECT_EQ(d.status, RdmStatus::Ok);
  EXPECT_TRUE(d.out == expected);
}

TEST(RdmDecode, EncoderAgreesOnTheRebuildSchedule) {
  // 1,096 + 3,704 + 3,704 + 1 literals: three rebuilds.
  Bytes data(1096 + 2 * 3704 + 1);
  std::mt19937 rng(7);
  for (auto& b : data) b = static_cast<uint8_t>(rng() % 7);
  qztest::RdmEncodeStats stats;
  const Bytes bits = qztest::RdmEncodeBits(data, &stats, false);
  EXPECT_EQ(stats.rebuilds, 3u);
  const Decoded d = Decode(bits, data.size());
  EXPECT_EQ(d.status, RdmStatus::Ok);
  EXPECT_EQ(d.out, data);
}

// Data of several kinds through the encoder and back: thousands of symbols
// (many rebuilds), class-0 reuse, overlapping copies, far distances and
// skewed literals that need the 12-bit limit.
TEST(RdmDecode, RoundTrips) {
  std::mt19937 rng(11);
  auto text = [&] {
    const char* words[] = {"halftone ", "nozzle ", "pass ", "raster ", "ink ", "dot ", "\n"};
    Bytes d;
    while (d.size() < 200000) {
      const char* w = words[rng() % 7];
      d.insert(d.end(), w, w + std::strlen(w));
    }
    return d;
  };
  auto runs = [&] {
    Bytes d;
    while (d.size() < 60000) d.insert(d.end(), 1 + rng() % 400, static_cast<uint8_t>(rng()));
    return d;
  };
  auto repeatedRecords = [&] {  // the same 12-byte record: distance and length reused
    Bytes rec(12);
    for (auto& b : rec) b = static_cast<uint8_t>(rng());
    Bytes d;
    for (int i = 0; i < 3000; ++i) {
      d.insert(d.end(), rec.begin(), rec.end());
      d.push_back(static_cast<uint8_t>(rng()));
    }
    return d;
  };
  auto farCopies = [&] {  // a random block repeated 16,000 bytes later
    Bytes d(32000);
    for (size_t i = 0; i < 16000; ++i) d[i] = d[i + 16000] = static_cast<uint8_t>(rng());
    return d;
  };
  auto skewed = [&] {  // geometric literal frequencies: deep trees
    Bytes d(50000);
    for (auto& b : d) {
      int k = 0;
      while (k < 30 && (rng() & 1)) ++k;
      b = static_cast<uint8_t>(200 + k);
    }
    return d;
  };
  struct Case {
    const char* name;
    Bytes data;
    bool matches;
  };
  const Case cases[] = {
      {"text", text(), true},         {"runs", runs(), true},
      {"records", repeatedRecords(), true}, {"far copies", farCopies(), true},
      {"skewed literals", skewed(), false}, {"empty-ish", Bytes{7}, true},
  };
  qztest::RdmEncodeStats total;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::RdmEncodeStats stats;
    const Bytes bits = qztest::RdmEncodeBits(c.data, &stats, c.matches);
    const Decoded d = Decode(bits, c.data.size());
    EXPECT_EQ(d.status, RdmStatus::Ok);
    EXPECT_TRUE(d.out == c.data);
    total.rebuilds += stats.rebuilds;
    total.distanceReuse += stats.distanceReuse;
    total.lengthReuse += stats.lengthReuse;
    total.overlapping += stats.overlapping;
  }
  // The data above reached every feature the round trip is meant to cover.
  EXPECT_GT(total.rebuilds, 10u);
  EXPECT_GT(total.distanceReuse, 100u);
  EXPECT_GT(total.lengthReuse, 100u);
  EXPECT_GT(total.overlapping, 100u);
}

TEST(RdmDecode, SkewedLiteralsReachTheLengthLimit) {
  std::mt19937 rng(3);
  Bytes data(5000);
  for (auto& b : data) {
    int k = 0;
    while (k < 30 && (rng() & 1)) ++k;
    b = static_cast<uint8_t>(k);
  }
  qztest::RdmSymbolWriter w;
  for (uint8_t b : data) w.Literal(b);
  // After the first rebuild the rarest symbols sit at the 12-bit limit.
  EXPECT_EQ(w.LengthOf(391), 12u);
  const Decoded d = Decode(w.Finish(), data.size());
  EXPECT_EQ(d.status, RdmStatus::Ok);
  EXPECT_EQ(d.out, data);
}

}  // namespace

namespace {

// Arbitrary bits are a valid code sequence: they decode, stop at an end
// symbol, or run out into zero bits, never past the output they are given.
TEST(RdmDecode, ArbitraryBitsStayInsideTheirBuffers) {
  std::mt19937 rng(17);
  auto model = std::make_unique<RdmCodeModel>();
  for (int round = 0; round < 300; ++round) {
    Bytes bits(rng() % 600);
    for (auto& b : bits) b = static_cast<uint8_t>(rng());
    const uint64_t length = rng() % 5000;
    const uint64_t capacity = rng() % 2 ? length : rng() % 5000;
    Bytes out(capacity);
    const RdmResult r =
        RDM_Decode(*model, bits.data(), bits.size(), out.data(), capacity, length);
    ASSERT_LE(r.produced, std::min(length, capacity));
    if (r.status == RdmStatus::Ok) {
      ASSERT_EQ(r.produced, length);
    }
    if (r.status == RdmStatus::Overrun) {
      ASSERT_LT(capacity, length);
    }
  }
}

}  // namespace

// A length far beyond what the input can hold is not decoded from zeros: the
// decoder stops a short tail past the input instead of producing the length.
TEST(RdmDecode, LengthBeyondTheInputStopsAfterAShortZeroTail) {
  const Decoded cut = Decode({0x41}, 1000, 1000);
  EXPECT_EQ(cut.status, RdmStatus::Truncated);
  // 'A' then at most 64 borrowed zero bits: eight literal zeros of 8 bits.
  ASSERT_LE(cut.out.size(), 9u);
  EXPECT_EQ(cut.out[0], 0x41);
  const Decoded none = Decode({}, 1u << 20, 1u << 20);
  EXPECT_EQ(none.status, RdmStatus::Truncated);
  EXPECT_LE(none.out.size(), 8u);
}

// The bound a container checks before it allocates: every symbol costs at
// least one bit of the input or of the 64-bit zero tail and copies at most
// 257 bytes, so k input bytes decode to at most (8k + 64) x 257 bytes.
TEST(RdmDecode, MaxDecodedLengthBoundsWhatCodeBitsCanHold) {
  EXPECT_EQ(RDM_MaxDecodedLength(0), 64u * 257u);
  EXPECT_EQ(RDM_MaxDecodedLength(1), 72u * 257u);
  EXPECT_EQ(RDM_MaxDecodedLength(1000), 8064u * 257u);
  EXPECT_EQ(RDM_MaxDecodedLength(UINT64_MAX / 8), UINT64_MAX);  // saturates instead of wrapping
  // The most compressible data there is (one byte value, long matches that
  // reuse their distance and length) stays inside the bound.
  const Bytes zeros(1u << 20, 0);
  const Bytes bits = qztest::RdmEncodeBits(zeros);
  EXPECT_LE(zeros.size(), RDM_MaxDecodedLength(bits.size()));
  EXPECT_EQ(Decode(bits, zeros.size()).out, zeros);
}
