// The pass engine's resource container: the byte vector worked out by hand,
// the size probe, round trips and every refusal code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "passengine/resources/ResourceContainer.h"
#include "support/RdmEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Work-area allocation as the engine's host table gives it, counting live
// blocks and able to fail.
struct HostMemory {
  static inline int live = 0;
  static inline bool fail = false;
  static void* Allocate(int size) {
    if (fail || size <= 0) return nullptr;
    ++live;
    return std::calloc(1, static_cast<size_t>(size));
  }
  static int Free(void* p) {
    --live;
    std::free(p);
    return 1;
  }
};
const RDM_CONTAINER_MEMORY kMemory = {HostMemory::Allocate, HostMemory::Free};

struct Result {
  uint32_t code;
  Bytes out;
};

Result Decompress(const Bytes& src, uint32_t dstSize) {
  Bytes dst(dstSize, 0xEE);
  const uint32_t code = RDM_DecompressContainer(src.data(), static_cast<uint32_t>(src.size()),
                                                dst.data(), dstSize, nullptr, &kMemory);
  EXPECT_EQ(HostMemory::live, 0);
  return {code, dst};
}

// 13 bytes: version 0.0, method 1, size 3, then three 9-bit codes of the
// initial code (291, 296, 280 = literals AB, B0, A0).
const Bytes kVector = {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x91, 0xCA, 0x23, 0x00};

TEST(IracResourceContainer, HandWorkedVectorDecodes) {
  uint32_t size = 0;
  ASSERT_EQ(IRAC_GetResourceDataSize(kVector.data(), 13, &size), 0u);
  EXPECT_EQ(size, 12u);
  const Bytes expected = {0, 0, 0, 0, 0, 0x00, 0x03, 0x00, 0x00, 0xAB, 0xB0, 0xA0};
  EXPECT_EQ(Decompress(kVector, 12).out, expected);
  EXPECT_EQ(Decompress(kVector, 12).code, 0u);
  // Without its last byte it still decodes: missing input reads as zero bits.
  const Bytes cut(kVector.begin(), kVector.end() - 1);
  const Result r = Decompress(cut, 12);
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.out, expected);
}

TEST(IracResourceContainer, SizeProbe) {
  uint32_t size = 77;
  EXPECT_EQ(IRAC_GetResourceDataSize(nullptr, 13, &size), 531u);
  EXPECT_EQ(IRAC_GetResourceDataSize(kVector.data(), 13, nullptr), 531u);
  EXPECT_EQ(IRAC_GetResourceDataSize(kVector.data(), 9, &size), 521u);
  Bytes plain = kVector;
  plain[4] = 0;
  EXPECT_EQ(IRAC_GetResourceDataSize(plain.data(), 13, &size), 532u);
  // The scrambled size field: bytes 7, 5, 8, 6 from most to least significant.
  Bytes big = kVector;
  big[5] = 0x22;
  big[6] = 0x44;
  big[7] = 0x11;
  big[8] = 0x33;
  ASSERT_EQ(IRAC_GetResourceDataSize(big.data(), 13, &size), 0u);
  EXPECT_EQ(size, 0x11223344u + 9);
  // A size that does not fit 32 bits with the header is refused, not wrapped.
  big[5] = big[6] = big[7] = big[8] = 0xFF;
  size = 77;
  EXPECT_EQ(IRAC_GetResourceDataSize(big.data(), 13, &size), 504u);
  EXPECT_EQ(size, 77u);
}

TEST(IracResourceContainer, RoundTripsKeepTheHeaderWithMethodZero) {
  std::mt19937 rng(2);
  Bytes data = {0xAB, 0xB0, 0xA0};
  while (data.size() < 150000) {
    const size_t n = 1 + rng() % 40;
    if (data.size() > 100 && rng() % 2) {
      const size_t from = data.size() - 1 - rng() % std::min<size_t>(data.size() - 1, 16000);
      for (size_t k = 0; k < n; ++k) data.push_back(data[from + k]);
    } else {
      for (size_t k = 0; k < n; ++k) data.push_back(static_cast<uint8_t>(rng() % 16));
    }
  }
  qztest::RdmEncodeStats stats;
  const Bytes src = qztest::IracCompress(data, &stats);
  EXPECT_GT(stats.rebuilds, 5u);
  uint32_t size = 0;
  ASSERT_EQ(IRAC_GetResourceDataSize(src.data(), static_cast<uint32_t>(src.size()), &size), 0u);
  ASSERT_EQ(size, data.size() + 9);
  const Result r = Decompress(src, size);
  ASSERT_EQ(r.code, 0u);
  Bytes header(src.begin(), src.begin() + 9);
  header[4] = 0;
  EXPECT_TRUE(std::equal(header.begin(), header.end(), r.out.begin()));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), r.out.begin() + 9));
  // A larger destination is fine; only the decoded size is written.
  const Result larger = Decompress(src, size + 5);
  EXPECT_EQ(larger.code, 0u);
  EXPECT_EQ(larger.out[size], 0xEE);
}

TEST(IracResourceContainer, RefusalsInTheirOrder) {
  Bytes dst(64);
  const uint8_t* src = kVector.data();
  // Checks run in a fixed order, so a call with several faults reports the first.
  EXPECT_EQ(RDM_DecompressContainer(nullptr, 13, nullptr, 64, src, nullptr), 509u);
  EXPECT_EQ(RDM_DecompressContainer(src, 13, nullptr, 64, nullptr, &kMemory), 501u);
  EXPECT_EQ(RDM_DecompressContainer(nullptr, 13, dst.data(), 64, nullptr, &kMemory), 501u);
  EXPECT_EQ(RDM_DecompressContainer(src, 13, dst.data(), 64, nullptr, nullptr), 501u);
  const RDM_CONTAINER_MEMORY noFree = {HostMemory::Allocate, nullptr};
  EXPECT_EQ(RDM_DecompressContainer(src, 13, dst.data(), 64, nullptr, &noFree), 501u);
  EXPECT_EQ(RDM_DecompressContainer(src, 9, dst.data(), 64, nullptr, &kMemory), 521u);

  auto withSize = [](uint32_t s) {
    return qztest::IracContainer({0x91, 0xCA, 0x23, 0x00}, s);
  };
  struct Case {
    const char* name;
    Bytes src;
    uint32_t dstSize;
    uint32_t code;
  };
  Bytes methodZero = kVector;
  methodZero[4] = 0;
  Bytes wrongSignature = kVector;
  wrongSignature[9] = 0x90;  // first code 100100001 = 289: literal A9
  const Case cases[] = {
      {"decoded size 0", withSize(0), 64, 503},
      {"decoded size 2", withSize(2), 64, 503},
      {"destination one byte short", kVector, 11, 504},
      // size + 9 wraps to 8 in 32 bits: must not pass as fitting
      {"size that wraps with the header", withSize(UINT32_MAX), 64, 504},
      {"method 0", methodZero, 64, 505},
      // end symbol 101111000 at once
      {"end symbol", qztest::IracContainer({0xBC, 0x00}, 3), 64, 511},
      {"wrong payload signature", wrongSignature, 64, 507},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decompress(c.src, c.dstSize).code, c.code);
  }
  // 507 leaves the decoded bytes in place.
  EXPECT_EQ(Decompress(wrongSignature, 12).out[9], 0xA9);
  HostMemory::fail = true;
  EXPECT_EQ(Decompress(kVector, 12).code, 520u);
  HostMemory::fail = false;
}

// The exported entry takes the host's callback table: the work area comes
// from slot 0 and goes back through slot 2 before the call returns.
TEST(IracResourceContainer, ExportedEntryDecodesThroughTheHostTable) {
  QZF_COMMON common{};
  common.Alloc = HostMemory::Allocate;
  common.Free = HostMemory::Free;
  Bytes dst(12, 0xEE);
  ASSERT_EQ(IRAC_DecompressResource(kVector.data(), 13, dst.data(), 12, nullptr, &common), 0u);
  EXPECT_EQ(HostMemory::live, 0);
  EXPECT_EQ(dst, (Bytes{0, 0, 0, 0, 0, 0x00, 0x03, 0x00, 0x00, 0xAB, 0xB0, 0xA0}));

  const unsigned char reserved = 0;
  EXPECT_EQ(IRAC_DecompressResource(nullptr, 13, nullptr, 12, &reserved, nullptr), 509u);
  EXPECT_EQ(IRAC_DecompressResource(kVector.data(), 13, nullptr, 12, nullptr, &common), 501u);
  EXPECT_EQ(IRAC_DecompressResource(nullptr, 13, dst.data(), 12, nullptr, &common), 501u);
  EXPECT_EQ(IRAC_DecompressResource(kVector.data(), 13, dst.data(), 12, nullptr, nullptr), 501u);
  QZF_COMMON noAlloc = common;
  noAlloc.Alloc = nullptr;
  EXPECT_EQ(IRAC_DecompressResource(kVector.data(), 13, dst.data(), 12, nullptr, &noAlloc), 501u);
  EXPECT_EQ(IRAC_DecompressResource(kVector.data(), 13, dst.data(), 11, nullptr, &common), 504u);
  HostMemory::fail = true;
  EXPECT_EQ(IRAC_DecompressResource(kVector.data(), 13, dst.data(), 12, nullptr, &common), 520u);
  HostMemory::fail = false;
}

TEST(IracResourceContainer, EndSymbolAfterSomeOutputIsStillRefused) {
  // AB B0 A0 as in the vector, then the end symbol before byte 4 of 5.
  qztest::RdmSymbolWriter w;
  for (uint8_t b : {0xAB, 0xB0, 0xA0}) w.Literal(b);
  w.End();
  EXPECT_EQ(Decompress(qztest::IracContainer(w.Finish(), 5), 64).code, 511u);
}

}  // namespace
