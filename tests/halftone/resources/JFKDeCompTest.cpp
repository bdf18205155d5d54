// Compressed halftone-engine resources: recognition, decoding into a block
// of the memory manager, refusals, and the planar LUT re-ordering.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "halftone/resources/JFKDeComp.h"
#include "support/JfkMemory.h"
#include "support/RdmEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qztest::JfkHost;

class JFKDeCompTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JfkHost::Reset();
    mem_ = std::make_unique<qztest::JfkMemory>();
    ASSERT_EQ(JFKDeCompNew(&work_, mgr()), 0);
    base_ = JFKGetAllMemSize(mgr());
  }
  void TearDown() override {
    EXPECT_EQ(JFKDeCompDelete(work_, mgr()), 0);
    mem_.reset();
    EXPECT_EQ(JfkHost::live, 0);
  }
  JFKMemMgr* mgr() const { return mem_->get(); }

  // Decodes and returns the code; on success out holds N bytes of the block.
  int Run(Bytes resource, Bytes* out = nullptr) {
    resource_ = std::move(resource);
    void* result = nullptr;
    const int rc = JFKDeComp(work_, resource_.data(), static_cast<uint32_t>(resource_.size()),
                             &result, mgr());
    result_ = result;
    if (rc == 0 && out != nullptr && result != resource_.data()) {
      const uint32_t block = JFKGetMemSize(mgr(), result);
      EXPECT_GE(block, 24u);
      const auto* p = static_cast<const uint8_t*>(result);
      out->assign(p, p + block - 24);
      for (uint32_t i = block - 24; i < block; ++i) EXPECT_EQ(p[i], 0) << "tail byte " << i;
    }
    return rc;
  }

  std::unique_ptr<qztest::JfkMemory> mem_;
  JFKDeCompWork* work_ = nullptr;
  uint32_t base_ = 0;
  Bytes resource_;
  void* result_ = nullptr;
};

TEST_F(JFKDeCompTest, ResourcesWithoutTheSignatureAreUsedUnchanged) {
  const Bytes sig = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C, 0xB9};
  struct Case {
    int index;  // byte changed, -1 for a resource shorter than the signature
    uint8_t value;
  };
  for (const Case c : {Case{0, 0x7B}, Case{3, 0x00}, Case{6, 0x3D}, Case{7, 0xB8}, Case{7, 0xBB},
                       Case{-1, 0}}) {
    SCOPED_TRACE(c.index);
    Bytes r = sig;
    r.insert(r.end(), 16, 0);
    if (c.index >= 0)
      r[c.index] = c.value;
    else
      r.resize(7);
    EXPECT_EQ(Run(r), 0);
    EXPECT_EQ(result_, resource_.data());
    EXPECT_EQ(JFKGetAllMemSize(mgr()), base_);
  }
}

TEST_F(JFKDeCompTest, PlainContainerDecodesIntoABlockOfNPlus24) {
  Bytes data;
  std::mt19937 rng(5);
  while (data.size() < 100000) {
    const char* w[] = {"LUT ", "dither ", "SML ", "rate "};
    const char* s = w[rng() % 4];
    data.insert(data.end(), s, s + std::strlen(s));
  }
  Bytes out;
  ASSERT_EQ(Run(qztest::JfkCompress(data), &out), 0);
  EXPECT_NE(result_, resource_.data());
  EXPECT_TRUE(out == data);
  EXPECT_EQ(JFKGetMemSize(mgr(), result_), data.size() + 24);
  // The work area is reused for the next resource.
  const Bytes second(5000, 0x33);
  ASSERT_EQ(Run(qztest::JfkCompress(second), &out), 0);
  EXPECT_EQ(out, second);
}

TEST_F(JFKDeCompTest, EmptyStreamGivesABlockOf24ZeroBytes) {
  Bytes out{1};
  ASSERT_EQ(Run(qztest::JfkContainer({0, 0, 0, 0})), 0);
  EXPECT_EQ(JFKGetMemSize(mgr(), result_), 24u);
  const auto* p = static_cast<const uint8_t*>(result_);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(p[i], 0);
}

// 64 literals of value 200 take 9 bits each: 72 bytes of bits, so the
// stream length is 76 and the decoded length equals it minus 12.
TEST_F(JFKDeCompTest, IncompressibleStreamWithDecodedLengthOfStreamLengthMinus12IsAccepted) {
  const Bytes data(64, 200);
  const Bytes stream = qztest::JfkStream(qztest::RdmEncodeBits(data, nullptr, false), 64);
  ASSERT_EQ(stream.size(), 76u);
  Bytes out;
  ASSERT_EQ(Run(qztest::JfkContainer(stream), &out), 0);
  EXPECT_EQ(out, data);
}

TEST_F(JFKDeCompTest, MalformedContainersFailWithNothingLeftAllocated) {
  const Bytes good = qztest::JfkCompress(Bytes(300, 0x41));
  auto withLength = [&](uint32_t l) {
    Bytes r = good;
    for (int i = 0; i < 4; ++i) r[8 + i] = static_cast<uint8_t>(l >> (8 * i));
    return r;
  };
  auto withDecoded = [&](uint32_t n) {
    Bytes r = good;
    for (int i = 0; i < 4; ++i) r[12 + i] = static_cast<uint8_t>(n >> (8 * i));
    return r;
  };
  struct Case {
    const char* name;
    Bytes resource;
  };
  const Case cases[] = {
      {"signature only", Bytes(good.begin(), good.begin() + 8)},
      {"stream length cut", Bytes(good.begin(), good.begin() + 11)},
      {"decoded length missing", Bytes(good.begin(), good.begin() + 15)},
      {"resource truncated", Bytes(good.begin(), good.end() - 1)},
      {"stream longer than the resource", withLength(static_cast<uint32_t>(good.size()))},
      {"stream shorter than its length field", withLength(3)},
      {"decoded length that cannot be allocated", withDecoded(UINT32_MAX - 23)},
      {"end symbol", qztest::JfkContainer(qztest::JfkStream({0xBC, 0x00}, 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.resource), kJFKDeCompErrDecode);
    EXPECT_EQ(JFKGetAllMemSize(mgr()), base_);
  }
  void* result = nullptr;
  Bytes r = good;
  EXPECT_EQ(JFKDeComp(nullptr, r.data(), 300, &result, mgr()), kJFKDeCompErrDecode);
  EXPECT_EQ(JFKDeComp(work_, nullptr, 300, &result, mgr()), kJFKDeCompErrDecode);
  EXPECT_EQ(JFKDeComp(work_, r.data(), 300, nullptr, mgr()), kJFKDeCompErrDecode);
  EXPECT_EQ(JFKDeComp(work_, r.data(), 300, &result, nullptr), kJFKDeCompErrDecode);
  JfkHost::failAfter = 0;
  EXPECT_EQ(Run(good), kJFKDeCompErrAlloc);
  JfkHost::failAfter = -1;
}

// The start of a LUT resource: "QZ" and the format bytes 14-16.
Bytes LutHeader(size_t size, const char* format) {
  Bytes d(size, 0);
  d[0] = 'Q';
  d[1] = 'Z';
  std::memcpy(&d[14], format, 3);
  return d;
}

// A LUT of the first layout: byte 14 '2', byte 15 '1', grid sizes at 72-74,
// entry size at 75, the grid positions, then the table plane by plane.
Bytes Lut3D(uint8_t g, uint8_t c, uint32_t tableSize) {
  Bytes d = LutHeader(76, "21\0");
  d[72] = d[73] = d[74] = g;
  d[75] = c;
  for (int i = 0; i < 3 * g; ++i) d.push_back(static_cast<uint8_t>(i));
  for (uint32_t i = 0; i < tableSize; ++i) d.push_back(static_cast<uint8_t>(i * 7 + i / 251));
  return d;
}

// A decoded length the code bits cannot reach fails before its block is
// allocated. An empty stream (length field only) borrows at most 64 zero
// bits, each symbol at least one bit and at most 257 bytes: 16,448 bytes is
// the most it can claim. With every allocation failing, the first container
// below still gets as far as allocating; the others are refused before.
TEST_F(JFKDeCompTest, DecodedLengthBeyondTheStreamIsRefusedBeforeAllocation) {
  JfkHost::failAfter = 0;
  EXPECT_EQ(Run(qztest::JfkContainer(qztest::JfkStream({}, 16448))), kJFKDeCompErrAlloc);
  EXPECT_EQ(Run(qztest::JfkContainer(qztest::JfkStream({}, 16449))), kJFKDeCompErrDecode);
  EXPECT_EQ(Run(qztest::JfkContainer(qztest::JfkStream({0x41, 0x42}, UINT32_MAX - 24))), kJFKDeCompErrDecode);
  JfkHost::failAfter = -1;
  EXPECT_EQ(JFKGetAllMemSize(mgr()), base_);
}

TEST_F(JFKDeCompTest, PlanarLutTableIsInterleaved) {
  // 17 x 17 x 17 entries of 4 bytes: a 19,652-byte table after 76 + 51 bytes.
  const Bytes lut = Lut3D(17, 4, 19652);
  constexpr size_t kStart = 76 + 51;
  constexpr size_t kEntries = 4913;
  Bytes out;
  ASSERT_EQ(Run(qztest::JfkCompress(lut, true), &out), 0);
  ASSERT_EQ(out.size(), lut.size());
  EXPECT_TRUE(std::equal(lut.begin(), lut.begin() + kStart, out.begin()));  // header untouched
  for (size_t i = 0; i < kEntries; ++i)
    for (size_t j = 0; j < 4; ++j)
      ASSERT_EQ(out[kStart + i * 4 + j], lut[kStart + j * kEntries + i]) << i << "," << j;
  // Only the decoded block stays: the temporary copy is freed again.
  EXPECT_EQ(JFKGetAllMemSize(mgr()), base_ + lut.size() + 24 + 32);
}

// The chunked layout: bytes 15 and 16 "55", a directory from offset 16 with
// the "clut" tag and the chunk's offset; a 4D chunk with entry size 3.
Bytes ChunkedLut(uint8_t dims, uint32_t chunkOffset, uint32_t tableBytes) {
  Bytes d = LutHeader(64, "555");
  std::memcpy(&d[20], "clut", 4);
  for (int i = 0; i < 4; ++i) d[24 + i] = static_cast<uint8_t>(chunkOffset >> (8 * i));
  const Bytes chunk = {'c', 'l', 'u', 't', dims, 3, 0, 2, 3, 2, 2, 9, 9, 9};
  d.insert(d.end(), chunk.begin(), chunk.end());
  for (int i = 0; i < 9; ++i) d.push_back(0xEE);  // grid positions
  for (uint32_t i = 0; i < tableBytes; ++i) d.push_back(static_cast<uint8_t>(i));
  return d;
}

TEST_F(JFKDeCompTest, PlanarChunked4DLutIsInterleaved) {
  // Table at 64 + 11 + 3 + (2 + 3 + 2 + 2) = 87, 24 entries of 3 bytes.
  const Bytes lut = ChunkedLut(4, 64, 72);
  ASSERT_EQ(lut.size(), 87u + 72u);
  Bytes out;
  ASSERT_EQ(Run(qztest::JfkCompress(lut, true), &out), 0);
  // Entry i is now (i, 24 + i, 48 + i).
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 3; ++j) ASSERT_EQ(out[87 + i * 3 + j], 24 * j + i);
}

TEST_F(JFKDeCompTest, PlanarDataThatIsNotAnOrderableLutIsRefused) {
  auto set = [](Bytes d, size_t at, uint8_t v) {
    d[at] = v;
    return d;
  };
  const Bytes lut = Lut3D(5, 3, 375);
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"no QZ", set(lut, 1, 'X')},
      {"bad format digit", set(lut, 15, '4')},
      {"too short for the grid", Bytes(lut.begin(), lut.begin() + 70)},
      // 375 bytes would fit the data's length but not after the table start
      {"table runs past the data", Bytes(lut.begin(), lut.end() - 1)},
      {"entry size 0", set(lut, 75, 0)},
      {"not 55", set(ChunkedLut(4, 64, 72), 16, '4')},
      {"dimension 5", ChunkedLut(5, 64, 72)},
      {"chunk offset outside", ChunkedLut(4, 4000, 72)},
      {"chunk without its tag", ChunkedLut(4, 60, 72)},
      {"chunked table short", ChunkedLut(4, 64, 71)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(qztest::JfkCompress(c.data, true)), kJFKDeCompErrPlanar);
    EXPECT_EQ(JFKGetAllMemSize(mgr()), base_);
  }
}

TEST_F(JFKDeCompTest, DecompressReturnsTheDecodedLength) {
  const Bytes data(1000, 9);
  const Bytes stream = qztest::JfkStream(qztest::RdmEncodeBits(data), 1000);
  const auto l = static_cast<uint32_t>(stream.size());
  Bytes out(1000);
  EXPECT_EQ(JFKDecompress(stream.data(), l, out.data(), 1000, work_), 1000u);
  EXPECT_EQ(out, data);
  EXPECT_EQ(JFKDecompress(stream.data(), l, out.data(), 999, work_), 0u);
  EXPECT_EQ(JFKDecompress(stream.data(), 3, out.data(), 1000, work_), 0u);
  const Bytes empty = {0, 0, 0, 0, 0xFF};
  EXPECT_EQ(JFKDecompress(empty.data(), 5, nullptr, 0, work_), 5u);
  EXPECT_EQ(JFKDecompress(stream.data(), l, out.data(), 1000, nullptr), 0u);
}

// Damaged containers (bytes changed anywhere, header included) give one of
// the documented results and never leave a block behind on failure.
TEST_F(JFKDeCompTest, DamagedContainersFailCleanly) {
  const Bytes good = qztest::JfkCompress(Lut3D(9, 3, 2187), true);
  std::mt19937 rng(23);
  for (int round = 0; round < 400; ++round) {
    Bytes r = good;
    for (int k = 0; k < 1 + round % 4; ++k) r[rng() % r.size()] = static_cast<uint8_t>(rng());
    if (round % 5 == 0) r.resize(rng() % r.size());
    const int rc = Run(r);
    ASSERT_TRUE(rc == 0 || rc == kJFKDeCompErrDecode || rc == kJFKDeCompErrPlanar) << rc;
    if (rc != 0 || result_ == resource_.data()) {
      ASSERT_EQ(JFKGetAllMemSize(mgr()), base_);
    } else {
      ASSERT_EQ(JFKFreeMem(mgr(), result_), 0u);
    }
  }
}

TEST(JFKDeCompWork, NewAndDeleteRefuseNullArguments) {
  JfkHost::Reset();
  {
    qztest::JfkMemory mem;
    JFKDeCompWork* w = nullptr;
    EXPECT_EQ(JFKDeCompNew(nullptr, mem.get()), kJFKDeCompErrNull);
    EXPECT_EQ(JFKDeCompNew(&w, nullptr), kJFKDeCompErrNull);
    EXPECT_EQ(JFKDeCompDelete(nullptr, mem.get()), kJFKDeCompErrNull);
    JfkHost::failAfter = 0;
    EXPECT_EQ(JFKDeCompNew(&w, mem.get()), kJFKDeCompErrAlloc);
    EXPECT_EQ(w, nullptr);
    JfkHost::failAfter = -1;
  }
  EXPECT_EQ(JfkHost::live, 0);
}

}  // namespace
