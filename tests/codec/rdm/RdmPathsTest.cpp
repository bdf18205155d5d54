// The fast RDM decoder against the scalar reference: the same code from
// every rebuild, and the same status, bytes and model state from every
// stream, whole, damaged or arbitrary.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "codec/rdm/RdmDecoder.h"
#include "support/RdmEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

void ExpectSameModel(const RdmCodeModel& a, const RdmCodeModel& b) {
  ASSERT_EQ(std::memcmp(a.table, b.table, sizeof a.table), 0);
  ASSERT_EQ(std::memcmp(a.codeLength, b.codeLength, sizeof a.codeLength), 0);
  ASSERT_EQ(std::memcmp(a.count, b.count, sizeof a.count), 0);
  ASSERT_EQ(std::memcmp(a.order, b.order, sizeof a.order), 0);
  ASSERT_EQ(std::memcmp(a.node, b.node, sizeof a.node), 0);
  ASSERT_EQ(a.total, b.total);
}

// Counts as a decoder meets them before a rebuild: spread, skewed (codes
// past 12 bits that the limiter must shorten), all equal, few symbols, one
// symbol taking nearly all, ties only (counts 1-3), and the most distinct
// counts a rebuild can meet (1 ... 86). Then counts no stream gives (a
// total past 4,096: one large count, 200 distinct counts), which the fast
// builder leaves to the reference's.
TEST(RdmPaths, RebuildGivesTheReferenceCode) {
  std::mt19937 rng(5);
  auto ref = std::make_unique<RdmCodeModel>();
  auto fast = std::make_unique<RdmCodeModel>();
  auto expectSame = [&](const uint16_t* counts) {
    std::memcpy(ref->count, counts, sizeof ref->count);
    std::memcpy(fast->count, counts, sizeof fast->count);
    RDM_MakecodeReverse(*ref);
    RDM_MakecodeFast(*fast);
    ExpectSameModel(*ref, *fast);
  };
  constexpr int kKinds = 7;
  for (int round = 0; round < 100 * kKinds; ++round) {
    uint16_t counts[kRdmSymbolCount];
    for (auto& c : counts) c = 1;
    const int kind = round % kKinds;
    int left = kRdmRebuildTotal - kRdmRebuiltTotal;
    if (kind == 6) {  // counts 2 ... 86 on random symbols, the rest 1
      for (int c = 2; c <= 86; ++c) {
        unsigned s = rng() % kRdmSymbolCount;
        while (counts[s] != 1) s = (s + 1) % kRdmSymbolCount;
        counts[s] = static_cast<uint16_t>(c);
      }
      expectSame(counts);
      continue;
    }
    while (left-- > 0) {
      unsigned s = rng() % kRdmSymbolCount;
      if (kind == 1) s = static_cast<unsigned>(std::min<double>(kRdmSymbolCount - 1, std::exp2(rng() % 9000 / 1000.0) - 1));
      if (kind == 2) s = static_cast<unsigned>(left % kRdmSymbolCount);
      if (kind == 3) s = rng() % 7;
      if (kind == 4) s = rng() % 50 ? 17 : s;
      if (kind == 5 && counts[s] == 3) continue;
      ++counts[s];
    }
    expectSame(counts);
  }
  uint16_t large[kRdmSymbolCount];
  for (int i = 0; i < kRdmSymbolCount; ++i) large[i] = static_cast<uint16_t>(1 + i % 5);
  large[100] = 30000;
  expectSame(large);
  for (int i = 0; i < kRdmSymbolCount; ++i) large[i] = static_cast<uint16_t>(1 + (i * 7) % 200);
  expectSame(large);
}

struct Run {
  RdmResult result;
  Bytes out;
};

Run DecodeWith(RdmDecodePath path, RdmCodeModel& model, const Bytes& bits, uint64_t capacity, uint64_t length) {
  Bytes out(capacity, 0xEE);  // bytes past what is produced must stay as they are
  const RdmResult r = path(model, bits.data(), bits.size(), out.data(), capacity, length);
  return {r, out};
}

void ExpectSameDecode(const Bytes& bits, uint64_t capacity, uint64_t length) {
  auto refModel = std::make_unique<RdmCodeModel>();
  auto fastModel = std::make_unique<RdmCodeModel>();
  const Run ref = DecodeWith(RDM_DecodeScalar, *refModel, bits, capacity, length);
  const Run fast = DecodeWith(RDM_DecodeFast, *fastModel, bits, capacity, length);
  ASSERT_EQ(fast.result.status, ref.result.status) << "length " << length << " capacity " << capacity;
  ASSERT_EQ(fast.result.produced, ref.result.produced);
  ASSERT_EQ(fast.out, ref.out);
  ExpectSameModel(*refModel, *fastModel);
}

// Data with literal runs, short and long matches, overlapping runs of every
// small period, and distance and length reuse, long enough for many rebuilds.
Bytes Mixed(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes d;
  while (d.size() < n) {
    switch (rng() % 5) {
    case 0:
      for (int i = rng() % 40; i > 0; --i) d.push_back(static_cast<uint8_t>(rng()));
      break;
    case 1: {  // a period of 1-20 repeated
      const size_t period = 1 + rng() % 20;
      for (size_t i = 0; i < period; ++i) d.push_back(static_cast<uint8_t>(rng()));
      for (int i = rng() % 300; i > 0; --i) d.push_back(d[d.size() - period]);
      break;
    }
    case 2:
      if (d.size() > 5000) {  // a copy from far back
        const size_t from = d.size() - 1 - rng() % 5000;
        for (int i = 3 + rng() % 250; i > 0; --i) d.push_back(d[from + static_cast<size_t>(i) % 16]);
      }
      break;
    default:  // smooth table samples with noise
      for (int i = rng() % 200; i > 0; --i) d.push_back(static_cast<uint8_t>(i * 3 + rng() % 4));
      break;
    }
  }
  d.resize(n);
  return d;
}

TEST(RdmPaths, WholeStreamsAcrossManyRebuilds) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const Bytes data = Mixed(seed % 2 ? 300000 : 20000, seed);
    for (bool matches : {true, false}) {
      qztest::RdmEncodeStats stats;
      const Bytes bits = qztest::RdmEncodeBits(data, &stats, matches);
      ASSERT_GE(stats.rebuilds, 2u);
      ExpectSameDecode(bits, data.size(), data.size());
      // The output ends before the length (an overrun at every kind of
      // symbol), the length ends before the stream, and room to spare.
      for (uint64_t cut : {uint64_t{1}, uint64_t{7}, uint64_t{513}, uint64_t{4099}, data.size() - 1}) {
        ExpectSameDecode(bits, cut, data.size());
        ExpectSameDecode(bits, data.size(), cut);
      }
      ExpectSameDecode(bits, data.size() + 1000, data.size());
    }
  }
}

// Damaged streams: cut at every length near the end and at random places,
// bits flipped, and lengths past what the bits hold (the zero tail).
TEST(RdmPaths, DamagedStreamsStopAlike) {
  std::mt19937 rng(11);
  const Bytes data = Mixed(40000, 99);
  const Bytes bits = qztest::RdmEncodeBits(data);
  for (size_t keep = bits.size() > 40 ? bits.size() - 40 : 0; keep <= bits.size(); ++keep)
    ExpectSameDecode(Bytes(bits.begin(), bits.begin() + static_cast<long>(keep)), data.size(), data.size());
  for (int round = 0; round < 60; ++round) {
    Bytes damaged(bits.begin(), bits.begin() + static_cast<long>(rng() % bits.size()));
    for (int flips = 1 + rng() % 4; flips > 0 && !damaged.empty(); --flips)
      damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    ExpectSameDecode(damaged, data.size(), data.size());
    ExpectSameDecode(damaged, data.size() * 3, data.size() * 3);
  }
}

TEST(RdmPaths, ArbitraryBitsDecodeAlike) {
  std::mt19937 rng(23);
  for (int round = 0; round < 400; ++round) {
    Bytes bits(rng() % 3000);
    for (auto& b : bits) b = static_cast<uint8_t>(rng());
    const uint64_t length = rng() % 20000;
    ExpectSameDecode(bits, rng() % 2 ? length : rng() % 20000, length);
  }
  qztest::RdmSymbolWriter w;  // the end symbol in the middle of a match run
  w.Literal('x');
  w.Match(1, 10);
  w.End();
  ExpectSameDecode(w.Finish(), 40, 40);
  // The end symbol far from both ends and from a rebuild, where the fast
  // decoder runs without checks.
  qztest::RdmSymbolWriter far;
  for (int i = 0; i < 300; ++i) far.Literal(static_cast<uint8_t>(i * 7));
  far.Match(5, 20);
  far.End();
  for (int i = 0; i < 100; ++i) far.Literal(1);
  ExpectSameDecode(far.Finish(), 100000, 100000);
  ExpectSameDecode({}, 0, 0);
}

}  // namespace
