// One band from RGB pixels to dot rows and counts through the engine
// interface, over the kit's minimal resources with a LUT whose nodes all
// hold the same inks: every pixel's ink values are known, so the dots must
// follow the 16 x 16 matrix of thresholds i x 4080 / 256.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "halftone/engine/JFKDLL.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKInstance.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "jfk_engine.h"
#include "platform/ResourceFile.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"

namespace {

constexpr int kWidth = 16;
constexpr int kInks = 4;
// Ink values of every node, by LUT order (codes 1, 2, 3, 0).
constexpr uint8_t kNodeInks[kInks] = {0, 255, 30, 70};

qztest::EngineResourceSet FlatLutResources() {
  qztest::EngineResourceSet set = qztest::MinimalEngineResources();
  qztest::LutResource lut = qztest::MinimalLut();
  qztest::ClutRecipe c;
  c.grid = 2;
  for (int e = 0; e < 8; ++e) c.entries.insert(c.entries.end(), kNodeInks, kNodeInks + kInks);
  lut.chunks[0] = qztest::Clut(c);
  set.Add(1, lut);
  return set;
}

// Raw threshold of matrix row r, column c.
int Threshold(int r, int c) { return (r * 16 + c) * 4080 / 256; }

struct Band {
  std::vector<uint8_t> r = std::vector<uint8_t>(kWidth), g = r, b = r;
  unsigned char* in[6];
  std::vector<std::vector<uint8_t>> rows = std::vector<std::vector<uint8_t>>(2 * kInks, std::vector<uint8_t>(2));
  unsigned char* out[2 * kInks];
  Band() {
    for (int x = 0; x < kWidth; ++x) {
      r[x] = static_cast<uint8_t>(x * 16);
      g[x] = static_cast<uint8_t>(255 - x * 16);
      b[x] = static_cast<uint8_t>(x * 5);
    }
    unsigned char* p[3] = {r.data(), g.data(), b.data()};
    for (int i = 0; i < 6; ++i) in[i] = p[i % 3];
    for (int i = 0; i < 2 * kInks; ++i) out[i] = rows[i].data();
  }
  bool Dot(int line, int colour, int x) const { return (rows[line * kInks + colour][x / 8] >> (7 - x % 8)) & 1; }
};

// Dots of line l of a colour whose SML value is v: the pixels whose raw
// threshold (row l of the matrix, offsets 0) lies below v.
std::vector<int> ExpectedDots(int line, int value) {
  std::vector<int> dots(kWidth);
  for (int x = 0; x < kWidth; ++x) dots[x] = Threshold(line, x) < value ? 1 : 0;
  return dots;
}

// The SML value of a one-dot tone t is its rate t x 1360 / 255.
int SmlValue(int tone) { return tone * 1360 / 255; }

// Creates an instance, halftones and converts one band through the given
// entries (the interface itself, or the binder's forwarders).
template <typename Engine>
void RunBand(Engine& engine) {
  _JFK_IMAGE_INFO image{3, 1, 1, 0, kWidth};
  _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(1);  // ink set 1, dither, 1 bit
  ht.ulHScale = 1;
  _JFK_OPTION_INFO opt;
  ASSERT_EQ(engine.GetDefaultValue(&opt), 0u);
  void* h = nullptr;
  ASSERT_EQ(engine.CreateInstance(&h, &image, &ht, &opt, 1), 0u) << JFKGetErrorInfo(nullptr);
  int positions[1] = {0};
  ASSERT_EQ(engine.StartPage(h, positions), 0u);
  Band band;
  int any = -1;
  ASSERT_EQ(engine.Halftone(h, band.out, &any, band.in, nullptr, kWidth, 0, 2, 0), 0u);
  EXPECT_EQ(any, 1);
  uint32_t expectedCounts[kInks * 3] = {};
  for (int c = 0; c < kInks; ++c) {
    for (int l = 0; l < 2; ++l) {
      SCOPED_TRACE(testing::Message() << "colour " << c << " line " << l);
      const std::vector<int> want = ExpectedDots(l, SmlValue(kNodeInks[c]));
      std::vector<int> got(kWidth);
      for (int x = 0; x < kWidth; ++x) got[x] = band.Dot(l, c, x);
      EXPECT_EQ(got, want);
      for (int d : want) expectedCounts[3 * c] += d;
    }
  }
  // 0, 32, 11 (line 0 only) and 24 (16 + 8) dots.
  EXPECT_EQ(expectedCounts[6], 11u);
  EXPECT_EQ(expectedCounts[9], 24u);
  unsigned counts[kInks * 3];
  ASSERT_EQ(engine.GetDotCount(h, counts, 0), 0u);
  EXPECT_EQ(std::vector<unsigned>(counts, counts + kInks * 3),
            std::vector<unsigned>(expectedCounts, expectedCounts + kInks * 3));
  // The read-out cleared the counters.
  ASSERT_EQ(engine.GetDotCount(h, counts, 0), 0u);
  EXPECT_EQ(counts[3], 0u);
  EXPECT_EQ(engine.OutputRowBytes(h), 2);

  // Converted rows hold the nodes' ink values over the written area.
  std::vector<std::vector<uint8_t>> ink(2 * kInks, std::vector<uint8_t>(kWidth, 0xEE));
  unsigned char* inkRows[2 * kInks];
  for (int i = 0; i < 2 * kInks; ++i) inkRows[i] = ink[i].data();
  int left = -1, width = -1;
  ASSERT_EQ(engine.ConvertColor(h, inkRows, &left, &width, band.in, nullptr, kWidth, 0, 2, 0), 0u);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(width, kWidth);
  for (int i = 0; i < 2 * kInks; ++i) EXPECT_EQ(ink[i], std::vector<uint8_t>(kWidth, kNodeInks[i % kInks])) << i;
  EXPECT_EQ(engine.EndPage(h), 0u);
  engine.DeleteInstance(h);
}

// The exported interface over resources served from memory.
struct Direct {
  _JFK_CALLBACK_FUNC cb;
  uint32_t GetDefaultValue(_JFK_OPTION_INFO* o) { return JFK_GetDefaultValue(o); }
  uint32_t CreateInstance(void** h, const _JFK_IMAGE_INFO* i, const _JFK_HALFTONE_INFO* t, const _JFK_OPTION_INFO* o,
                          uint32_t mode) {
    return JFK_CreateInstance(h, i, t, o, &cb, mode);
  }
  uint32_t StartPage(void* h, int* p) { return JFK_StartPage(h, p); }
  uint32_t Halftone(void* h, unsigned char** out, int* any, unsigned char** in, unsigned char** it, int n, int l,
                    int lines, int y) {
    return JFK_Halftone(h, out, any, in, it, n, l, lines, y);
  }
  uint32_t ConvertColor(void* h, unsigned char** ink, int* lo, int* wo, unsigned char** in, unsigned char** it, int n,
                        int l, int lines, int y) {
    return JFK_ConvertColor(h, ink, lo, wo, in, it, n, l, lines, y);
  }
  uint32_t GetDotCount(void* h, unsigned* c, int s) { return JFK_GetDotCount(h, c, s); }
  int OutputRowBytes(void* h) {
    int sizes[12] = {};
    EXPECT_EQ(JFK_GetOutputBufferSize(h, sizes), 0u);
    for (int c = 1; c < kInks; ++c) EXPECT_EQ(sizes[c], sizes[0]);
    return sizes[0];
  }
  uint32_t EndPage(void* h) { return JFK_EndPage(h); }
  void DeleteInstance(void* h) { JFK_DeleteInstance(h); }
};

// The binder's forwarders; the binder's callback table reads the job's
// resource file.
struct Bound {
  CJFKDLL dll{"jfk"};
  uint32_t GetDefaultValue(_JFK_OPTION_INFO* o) { return dll.JFK_GetDefaultValue(o); }
  uint32_t CreateInstance(void** h, const _JFK_IMAGE_INFO* i, const _JFK_HALFTONE_INFO* t, const _JFK_OPTION_INFO* o,
                          uint32_t mode) {
    return dll.JFK_CreateInstance(h, i, t, o, nullptr, mode);
  }
  uint32_t StartPage(void* h, int* p) { return dll.JFK_StartPage(h, p); }
  uint32_t Halftone(void* h, unsigned char** out, int* any, unsigned char** in, unsigned char** it, int n, int l,
                    int lines, int y) {
    return dll.JFK_Halftone(h, out, any, in, it, n, l, lines, y);
  }
  uint32_t ConvertColor(void* h, unsigned char** ink, int* lo, int* wo, unsigned char** in, unsigned char** it, int n,
                        int l, int lines, int y) {
    return dll.JFK_ConvertColor(h, ink, lo, wo, in, it, n, l, lines, y);
  }
  uint32_t GetDotCount(void* h, unsigned* c, int s) { return dll.JFK_GetDotCount(h, c, s); }
  int OutputRowBytes(void* h) {
    int size = -1;
    EXPECT_EQ(dll.JFK_GetOutputBufferSize(h, &size), 0u);
    return size;
  }
  uint32_t EndPage(void* h) { return dll.JFK_EndPage(h); }
  void DeleteInstance(void* h) { dll.JFK_DeleteInstance(h); }
};

TEST(JFKEngineBand, RgbBandBecomesDotsCountsAndInkValues) {
  qztest::JfkHost::Reset();
  qztest::EngineResourceSet set = FlatLutResources();
  Direct engine{set.Callbacks()};
  RunBand(engine);
  EXPECT_EQ(qztest::JfkHost::live, 0);
  EXPECT_EQ(set.outstanding, 0);
}

TEST(JFKEngineBand, SameBandThroughTheBinderOverAResourceFile) {
  qztest::EngineResourceSet set = FlatLutResources();
  ASSERT_EQ(qzs_resLoadFile(set.WriteFile().c_str()), 0);
  Bound engine;
  RunBand(engine);
  qzs_resUnLoadFile();
}

// The colour LUT an instance's conversion reads.
const void* LutOf(void* h) {
  const JFKZRAS2Data* set = JFKInstanceOf(h)->zras2;
  return set != nullptr && set->lutSlc[0] != nullptr ? set->lutSlc[0]->lut : nullptr;
}

// The band's dot rows from a started instance.
std::vector<std::vector<uint8_t>> Halftoned(void* h) {
  int positions[1] = {0};
  EXPECT_EQ(JFK_StartPage(h, positions), 0u);
  Band band;
  int any = -1;
  EXPECT_EQ(JFK_Halftone(h, band.out, &any, band.in, nullptr, kWidth, 0, 2, 0), 0u);
  EXPECT_EQ(JFK_EndPage(h), 0u);
  return band.rows;
}

// Band workers make instances as the main one was made: those read the main
// instance's LUT (the costly part of the making) rather than rebuilding it,
// halftone as an instance of their own would, and the LUT stays until its
// last reader goes, whichever instance is deleted first.
TEST(JFKEngineBand, InstancesMadeLikeAnotherReadItsLut) {
  qztest::JfkHost::Reset();
  qztest::EngineResourceSet set = FlatLutResources();
  const _JFK_CALLBACK_FUNC cb = set.Callbacks();
  _JFK_IMAGE_INFO image{3, 1, 1, 0, kWidth};
  _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(1);
  ht.ulHScale = 1;
  _JFK_OPTION_INFO opt;
  ASSERT_EQ(JFK_GetDefaultValue(&opt), 0u);
  void* own = nullptr;
  void* owner = nullptr;
  ASSERT_EQ(JFK_CreateInstance(&own, &image, &ht, &opt, &cb, 1), 0u) << JFKGetErrorInfo(nullptr);
  ASSERT_EQ(JFK_CreateInstance(&owner, &image, &ht, &opt, &cb, 1), 0u);
  const auto expected = Halftoned(own);

  void* reader = nullptr;
  void* second = nullptr;  // made like the reader: it reads the owner's LUT too
  ASSERT_EQ(JFKCreateInstanceReadingLuts(&reader, owner), 0u);
  ASSERT_EQ(JFKCreateInstanceReadingLuts(&second, reader), 0u);
  ASSERT_NE(LutOf(owner), nullptr);
  EXPECT_NE(LutOf(own), LutOf(owner));
  EXPECT_EQ(LutOf(reader), LutOf(owner));
  EXPECT_EQ(LutOf(second), LutOf(owner));

  JFK_DeleteInstance(owner);
  EXPECT_EQ(Halftoned(reader), expected);
  JFK_DeleteInstance(reader);
  EXPECT_EQ(Halftoned(second), expected);
  JFK_DeleteInstance(second);
  JFK_DeleteInstance(own);
  EXPECT_EQ(qztest::JfkHost::live, 0);
  EXPECT_EQ(set.outstanding, 0);

  // Only a started instance made whole by JFK_CreateInstance can be copied.
  void* h = reinterpret_cast<void*>(1);
  EXPECT_EQ(JFKCreateInstanceReadingLuts(&h, nullptr), 201u);
  EXPECT_EQ(h, nullptr);
  ASSERT_EQ(JFK_CreateInstanceEx(&own, &image, &ht, &opt, &cb, 1), 0u);
  EXPECT_EQ(JFKCreateInstanceReadingLuts(&h, own), 201u);
  JFK_DeleteInstance(own);
  EXPECT_EQ(qztest::JfkHost::live, 0);
}

}  // namespace
