// The band engine through its entry functions, over a scripted schedule:
// lifecycle and states, line hand-over, the pass output loop, decoded back
// into dots.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "support/EngineHost.h"
#include "passengine/output/IcmFakeSchedule.h"
#include "passengine/output/IcmRig.h"
#include "support/MleWalk.h"
#include "support/PassEngineResourceBuilder.h"
#include "RasterStream.h"
#include "passengine/output/Icm.h"
#include "passengine/output/IcmValues.h"
#include "passengine/frontend/IracEntry.h"

namespace {

using namespace icmtest;

// Draws a one-colour, one-bit image, ends the page, and expects the
// stream to decode back to exactly its dots.
void PrintsAsDrawn(Engine& e, const EngineHost& host, const std::vector<std::vector<uint8_t>>& image, int pitch,
                   int left, uint32_t width) {
  ASSERT_EQ(e.DrawAll(image), 0);
  ASSERT_EQ(e.EndPage(), 0);
  jobstream::RasterStream s(Geometry(1, pitch, e.Start(), left, static_cast<int32_t>(width * 8),
                                  static_cast<int32_t>(image.size())));
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  ExpectImage(s, image, 1, width, 1);
}

struct StreamCase {
  const char* name;
  PageSetup setup;
  int lines;
  uint32_t width;
  int left;
  double density;
};

TEST_F(FakeScheduleTest, PagesDecodeBackToTheirDots) {
  const StreamCase cases[] = {
      {"1-bit raw", {}, 40, 7, 0, 0.3},
      {"1-bit run-length (plus)", {.rle = 2}, 40, 9, 0, 0.05},
      {"1-bit run-length (minus)", {.rle = -3}, 33, 9, 0, 0.5},
      {"2-bit", {.dotBits = 2, .rle = 1}, 36, 10, 0, 0.2},
      {"sub-byte left offset", {.rle = 1}, 20, 6, 3, 0.4},
      {"2-bit, odd left offset", {.dotBits = 2}, 21, 5, 5, 0.4},
      {"pitch 1", {.pitch = 1, .rle = 1}, 30, 8, 0, 0.2},
      {"pitch 4, margin above the head", {.pitch = 4, .margin = 40}, 70, 4, 0, 0.2},
      {"two colours", {.rle = 1, .colors = 2}, 24, 6, 0, 0.2},
      {"blank page", {.rle = 1}, 20, 6, 0, 0.0},
      {"multi-row blocks", {.rle = 1, .multiRow = 1}, 30, 6, 0, 0.3},
  };
  for (const StreamCase& k : cases) {
    SCOPED_TRACE(k.name);
    EngineHost host;
    Use(qztest::Interleave(8, k.setup.pitch, k.lines, k.setup.colors));
    Engine e(host, k.setup, k.lines, k.width);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(k.left), 0);
    const auto image = Image(k.lines, k.width * static_cast<uint32_t>(k.setup.colors), k.density, 7);
    ASSERT_EQ(e.DrawAll(image), 0);
    ASSERT_EQ(e.EndPage(), 0);
    EXPECT_EQ(e.Icm()->done, 1);
    EXPECT_EQ(e.Icm()->passCount, schedule_.passes.size());
    jobstream::RasterStream s(Geometry(k.setup.dotBits, k.setup.pitch, e.Start(), k.left,
                                    static_cast<int32_t>(k.width * 8 / k.setup.dotBits), k.lines));
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    ExpectImage(s, image, k.setup.colors, k.width, k.setup.dotBits);
    if (k.density == 0.0) {
      EXPECT_EQ(s.Headers(), 0);  // blank passes send nothing
      EXPECT_EQ(s.Feeds(), 0);
    }
    if (k.setup.rle == 0) {
      EXPECT_EQ(s.CompressedHeaders(), 0);
    }
  }
}

// The raster ring holds what the page and the head can use, whatever the
// resource's buffering margin says: a margin far beyond a short page sizes
// nothing by it, and the page still prints every dot.
TEST_F(FakeScheduleTest, RingFollowsThePageNotTheMarginWord) {
  constexpr int kLines = 40;
  constexpr uint32_t kWidth = 7;
  for (const uint32_t margin : {100000000u, 2000000u}) {
    SCOPED_TRACE(margin);
    const PageSetup setup{.rle = 1, .margin = margin};
    EngineHost host;
    Use(qztest::Interleave(8, setup.pitch, kLines, 1));
    Engine e(host, setup, kLines, kWidth);
    ASSERT_EQ(e.StartJob(), 0);
    EXPECT_LE(e.Icm()->ringHeight, static_cast<uint32_t>(kLines + 8 * setup.pitch));
    EXPECT_LE(host.LargestRequest(), 1u << 16);
    ASSERT_EQ(e.StartPage(), 0);
    PrintsAsDrawn(e, host, Image(kLines, kWidth, 0.3, 11), setup.pitch, 0, kWidth);
  }
}

// A head taller than the page (nozzle count and pitch are resource words)
// holds passes back until their lines arrive, but the ring stores only the
// page's lines: a 40-line page under a head of 65,533 rasters takes a few
// hundred bytes of ring, prints every dot, and cannot be set longer than
// the ring holds. On roll paper, whose page grows, a head beyond 65,536
// rasters is refused as a ring that cannot be made.
TEST_F(FakeScheduleTest, RingOfAHeadTallerThanThePageHoldsThePage) {
  constexpr int kLines = 40;
  constexpr uint32_t kWidth = 7;
  const PageSetup setup{.rle = 1};
  qztest::PeResource tall = Resource(setup);
  tall.headNozzles = {32767};
  EngineHost host;
  Use(qztest::Interleave(8, setup.pitch, kLines, 1));
  Engine e(host, setup, kLines, kWidth, &tall);
  ASSERT_EQ(e.StartJob(), 0);
  EXPECT_EQ(e.Icm()->ringHeight, 65533u);  // 32,766 x pitch 2 + 1
  EXPECT_EQ(e.Icm()->ringLines, static_cast<uint32_t>(kLines));
  EXPECT_LE(host.LargestRequest(), 1u << 12);
  EXPECT_TRUE(ICM_RingHoldsPage(e.Icm(), kLines));
  EXPECT_FALSE(ICM_RingHoldsPage(e.Icm(), kLines + 1));
  ASSERT_EQ(e.StartPage(), 0);
  PrintsAsDrawn(e, host, Image(kLines, kWidth, 0.3, 12), setup.pitch, 0, kWidth);

  PageSetup roll = setup;
  roll.paperSource = 3;
  roll.pitch = 3;
  qztest::PeResource rollTall = Resource(roll);
  rollTall.headNozzles = {32767};
  EngineHost rollHost;
  Engine r(rollHost, roll, kLines, kWidth, &rollTall);
  EXPECT_EQ(r.StartJob(), static_cast<int>(kRbmErrRing));
  EXPECT_LE(rollHost.LargestRequest(), 1u << 20);
  EXPECT_EQ(rollHost.Live(), 0);
}

// Heads that print each line in K sub-rows at 1/q of its density: every
// interleaved pass is repeated once per sub-row (shift counts 1 .. K), so
// each line is printed by K passes, each putting down its own share.
TEST_F(FakeScheduleTest, SubRowLayoutsDecodeBackToTheirDots) {
  struct SubRowCase {
    const char* name;
    uint16_t q, k, bits;
    int left;
  };
  const SubRowCase cases[] = {
      {"q 1, K 2, 1-bit", 1, 2, 1, 0},
      {"q 1, K 4, 2-bit", 1, 4, 2, 0},
      {"q 2, K 2, 1-bit", 2, 2, 1, 0},
      {"q 2, K 4, 2-bit", 2, 4, 2, 0},
      {"q 2, K 8, 1-bit", 2, 8, 1, 0},
      {"q 4, K 4, 2-bit", 4, 4, 2, 0},
      {"q 8, K 8, 1-bit", 8, 8, 1, 0},
      {"q 16, K 16, 2-bit", 16, 16, 2, 0},
      {"q 2, K 2, 1-bit, aligned left offset", 2, 2, 1, 32},
      {"q 2, K 4, 1-bit, whole-byte left offset", 2, 4, 1, 8},
      {"q 2, K 2, 1-bit, sub-byte left offset", 2, 2, 1, 5},
      {"q 4, K 4, 2-bit, sub-byte left offset", 4, 4, 2, 7},
      // More sub-rows than input bytes per group: each sub-row's first dot
      // depends on its own phase against the offset.
      {"q 1, K 2, 1-bit, sub-byte left offset", 1, 2, 1, 3},
      {"q 2, K 4, 2-bit, sub-byte left offset", 2, 4, 2, 1},
      {"q 1, K 4, 1-bit, sub-byte left offset", 1, 4, 1, 5},
      {"q 2, K 8, 1-bit, sub-byte left offset", 2, 8, 1, 13},
      {"q 1, K 4, 2-bit, sub-byte left offset", 1, 4, 2, 3},
  };
  for (const SubRowCase& k : cases) {
    SCOPED_TRACE(k.name);
    constexpr int kLines = 24;
    constexpr uint32_t kWidth = 11;
    const PageSetup setup{.dotBits = k.bits, .rle = 1};
    FakeSchedule plain = qztest::Interleave(8, setup.pitch, kLines, 1);
    FakeSchedule sub = plain;
    sub.passes.clear();
    for (const qztest::FakePass& p : plain.passes) {
      for (uint16_t j = 1; j <= k.k; ++j) {
        qztest::FakePass copy = p;
        for (auto& head : copy.blocks)
          for (qztest::FakeBlock& b : head) b.subMask = j;
        sub.passes.push_back(copy);
      }
    }
    Use(sub);
    EngineHost host;
    qztest::PeResource r = Resource(setup);
    r.units[0].hRes = static_cast<uint16_t>(360 * k.q);
    r.units[0].overlap = k.k;
    r.commands[0].commandResolution = 360;
    Engine e(host, setup, kLines, kWidth, &r);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.Icm()->repeatNum, k.q);
    ASSERT_EQ(e.StartPage(k.left), 0);
    const auto image = Image(kLines, kWidth, 0.4, 17);
    ASSERT_EQ(e.DrawAll(image), 0);
    ASSERT_EQ(e.EndPage(), 0);
    EXPECT_EQ(e.Icm()->passCount, schedule_.passes.size());
    jobstream::RasterGeometry g = Geometry(k.bits, setup.pitch, e.Start(), k.left,
                                        static_cast<int32_t>(kWidth * 8 / k.bits), kLines);
    g.repeat = k.q;
    jobstream::RasterStream s(g);
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    ExpectImage(s, image, 1, kWidth, k.bits);
  }
}

TEST_F(FakeScheduleTest, IgnoredTopRastersAndGapLines) {
  // T = 2: lines 0-1 are never stored; line 2 is the page's first raster.
  EngineHost host;
  const PageSetup setup{.rle = 1, .ignoreTop = 2};
  Use(qztest::Interleave(8, 2, 30, 1));
  Engine e(host, setup, 32, 6);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  EXPECT_EQ(e.Icm()->pageLength, 30);
  auto image = Image(32, 6, 0.3, 3);
  ASSERT_EQ(e.DrawAll(image), 0);
  ASSERT_EQ(e.EndPage(), 0);
  jobstream::RasterStream s(Geometry(1, 2, e.Start(), 0, 48, 30));
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  ExpectImage(s, image, 1, 6, 1, 2);

  // A first call at line 5 stores five blank rasters before its lines, and
  // lines that never came print nothing.
  EngineHost host2;
  Use(qztest::Interleave(8, 2, 20, 1));
  Engine g(host2, PageSetup{.rle = 1}, 20, 6);
  ASSERT_EQ(g.StartJob(), 0);
  ASSERT_EQ(g.StartPage(), 0);
  auto full = Image(20, 6, 0.5, 4);
  ASSERT_EQ(g.Draw(full, 5, 2), 0);
  EXPECT_EQ(g.Icm()->writePosition, 7);
  ASSERT_EQ(g.EndPage(), 0);
  for (size_t line = 0; line < full.size(); ++line)
    if (line < 5 || line > 6) std::fill(full[line].begin(), full[line].end(), 0);
  jobstream::RasterStream s2(Geometry(1, 2, g.Start(), 0, 48, 20));
  ASSERT_TRUE(s2.Decode(host2.SentBytes())) << s2.Error();
  ExpectImage(s2, full, 1, 6, 1);
}

TEST_F(FakeScheduleTest, StatesOfAFailedDrawAndWrongCalls) {
  EngineHost host;
  Use(qztest::Interleave(8, 2, 20, 1));
  Engine e(host, PageSetup{}, 20, 6);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  EXPECT_EQ(e.StartPage(), kIcmErrStartPageState);  // the page stays open
  EXPECT_EQ(e.Icm()->state, kIcmStatePage);
  const auto image = Image(20, 6, 0.3, 1);
  ASSERT_EQ(e.Draw(image, 12, 2), 0);
  EXPECT_EQ(e.Draw(image, 10, 2), kIcmErrDrawArgument);  // out of order
  EXPECT_EQ(e.Icm()->state, kIcmStateDrawFailed);
  EXPECT_EQ(e.Draw(image, 14, 2), kIcmErrDrawState);
  EXPECT_EQ(e.EndPage(), 0);
  EXPECT_EQ(e.Icm()->state, kIcmStatePageFailed);
  EXPECT_EQ(e.StartPage(), kIcmErrStartPageState);
  EXPECT_EQ(IRAC_EndPage(e.Instance()), kIcmErrEndPageState);
  IRAC_EndJob(e.Instance());
  e.Forget();
  EXPECT_EQ(host.Live(), 0);

  // A job ended with its page still open releases everything too.
  EngineHost host2;
  Engine g(host2, PageSetup{}, 20, 6);
  ASSERT_EQ(g.StartJob(), 0);
  ASSERT_EQ(g.StartPage(), 0);
  IRAC_EndJob(g.Instance());
  g.Forget();
  EXPECT_EQ(host2.Live(), 0);
}

TEST_F(FakeScheduleTest, DrawArgumentsTable) {
  struct Case {
    const char* name;
    std::function<int(Engine&, const std::vector<std::vector<uint8_t>>&)> call;
  };
  const Case cases[] = {
      {"three lines", [](Engine& e, const auto& im) { return e.Draw(im, 0, 3); }},
      {"no lines", [](Engine& e, const auto& im) { return e.Draw(im, 0, 0); }},
      {"null line pointers",
       [](Engine& e, const auto&) {
         IRACS_RASTERDATA d{nullptr, 6, 1, 0};
         return IRAC_DrawData(e.Instance(), &d);
       }},
      {"bytes per line below the line width",
       [](Engine& e, const auto& im) {
         uint8_t* rows[1] = {const_cast<uint8_t*>(im[0].data())};
         IRACS_RASTERDATA d{rows, 5, 1, 0};
         return IRAC_DrawData(e.Instance(), &d);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EngineHost host;
    Use(qztest::Interleave(8, 2, 20, 1));
    Engine e(host, PageSetup{}, 20, 6);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(), 0);
    const auto image = Image(20, 6, 0.3, 1);
    EXPECT_EQ(k.call(e, image), kIcmErrDrawArgument);
    EXPECT_EQ(e.Icm()->state, kIcmStateDrawFailed);
  }
}

TEST_F(FakeScheduleTest, GrowingPageAndFullPage) {
  // Paper source 3 with printable length 20: lines beyond it grow the page
  // to a whole number of printable lengths.
  EngineHost host;
  Use(qztest::Interleave(8, 2, 60, 1));
  Engine e(host, PageSetup{.paperSource = 3}, 20, 6);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  const auto image = Image(60, 6, 0.2, 9);
  ASSERT_EQ(e.Draw(image, 30, 2), 0);
  EXPECT_EQ(e.Icm()->pageLength, 40);
  // Other paper sources accept lines only below the job's page length.
  EngineHost host2;
  Engine f(host2, PageSetup{}, 20, 6);
  ASSERT_EQ(f.StartJob(), 0);
  ASSERT_EQ(f.StartPage(), 0);
  ASSERT_EQ(f.DrawAll(image), kIcmErrDrawArgument);
}

TEST_F(FakeScheduleTest, JobStartRefusals) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> change;
    PageSetup setup;
    int code;
  };
  int8_t shifts[2] = {0, 17};
  int8_t farShift[2] = {0, 0};
  const Case cases[] = {
      {"paper source 5", [](Engine& e) { e.Identifier().paperSource = 5; }, {}, kIcmErrJobArgument},
      {"page length 0", [](Engine& e) { e.PrintData().pageLength = 0; }, {}, kIcmErrJobArgument},
      {"33 colours", [](Engine& e) { e.PrintData().colorNum = 33; }, {}, kIcmErrJobArgument},
      {"option value 128", [](Engine& e) { e.Option().value = 128; }, {}, kIcmErrJobArgument},
      {"line width 0", [](Engine& e) { e.PrintData().lineWidth = 0; }, {}, kIcmErrJobArgument},
      {"pixel shift 17", [&](Engine& e) {
         e.Option().pixelShift = shifts;
         e.PrintData().colorNum = 2;
       }, {.colors = 2}, kIcmErrPixelShift},
      {"colour/mono unit", [](Engine&) {}, {.unitFlags = 0x400}, kIcmErrUnsupported},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EngineHost host;
    Engine e(host, k.setup, 20, 6);
    k.change(e);
    EXPECT_EQ(e.StartJob(), k.code);
    EXPECT_EQ(e.Instance(), nullptr);
    EXPECT_EQ(host.Live(), 0);
  }
  // A shift beyond the colour count is not examined.
  EngineHost host;
  Engine e(host, PageSetup{}, 20, 6);
  farShift[1] = 17;
  e.Option().pixelShift = farShift;
  EXPECT_EQ(e.StartJob(), 0);
}

TEST_F(FakeScheduleTest, AllocationFailuresLeakNothing) {
  // Count the allocations of a job and page start, then fail each in turn.
  long total = 0;
  {
    EngineHost host;
    Use(qztest::Interleave(8, 2, 20, 1));
    Engine e(host, PageSetup{.rle = 1}, 20, 6);
    const long before = host.AllocCalls();
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(), 0);
    total = host.AllocCalls() - before;
  }
  ASSERT_GT(total, 10);
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    EngineHost host;
    Use(qztest::Interleave(8, 2, 20, 1));
    {
      Engine e(host, PageSetup{.rle = 1}, 20, 6);
      host.FailAllocation(k);
      const int job = e.StartJob();
      if (job == 0) {
        EXPECT_NE(e.StartPage(), 0);
        EXPECT_EQ(e.Icm()->state, kIcmStatePageFailed);
      } else {
        EXPECT_EQ(e.Instance(), nullptr);
      }
    }
    EXPECT_EQ(host.Live(), 0);
  }
}

TEST_F(FakeScheduleTest, SendFailureAtEachCallGivesItsCode) {
  long total = 0;
  {
    EngineHost host;
    Use(qztest::Interleave(8, 2, 20, 1));
    Engine e(host, PageSetup{.rle = 1}, 20, 6);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(), 0);
    const size_t init = host.Sent().size();
    ASSERT_EQ(e.DrawAll(Image(20, 6, 0.3, 2)), 0);
    ASSERT_EQ(e.EndPage(), 0);
    total = static_cast<long>(host.Sent().size() - init);
  }
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE(k);
    EngineHost host;
    Use(qztest::Interleave(8, 2, 20, 1));
    Engine e(host, PageSetup{.rle = 1}, 20, 6);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(), 0);
    host.FailSend(k);
    int rc = e.DrawAll(Image(20, 6, 0.3, 2));
    if (rc != 0) {
      EXPECT_EQ(e.Icm()->state, kIcmStateDrawFailed);
      EXPECT_EQ(e.EndPage(), 0);
    } else {
      rc = e.EndPage();
      EXPECT_EQ(e.Icm()->state, kIcmStatePageFailed);
    }
    EXPECT_GE(rc, 301);
    EXPECT_LE(rc, 346);
  }
}

// A head's rows go run-length coded when their coded sizes add up to no
// more than the raw rows, else raw. One pass of eight rows, 9 bytes wide
// (sent as 10, the tenth the zero pad), coded from runs of 3 (minus form):
// "noise" 1 .. 9 is one literal of 10 (11 bytes), "lit4" 1 2 3 4 and six
// zeros a literal of 4 and a run (7), "lit5" likewise (8), a blank row one
// run (2); raw is 8 x 10 = 80.
TEST_F(FakeScheduleTest, HeadFormIsCodedUpToTheRawSize) {
  const std::vector<uint8_t> noise = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<uint8_t> lit4 = {1, 2, 3, 4, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> lit5 = {1, 2, 3, 4, 5, 0, 0, 0, 0};
  const std::vector<uint8_t> blank(9, 0);
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> extra;  // after six noise rows
    bool coded;
  };
  const Case cases[] = {
      {"66 + 7 + 7 = 80: coded", {lit4, lit4}, true},
      {"66 + 7 + 8 = 81: raw", {lit4, lit5}, false},
      {"66 + 11 + 2 = 79 with a blank row: coded", {noise, blank}, true},
      {"88: raw", {noise, noise}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EngineHost host;
    Use(qztest::Interleave(8, 1, 8, 1));
    Engine e(host, PageSetup{.pitch = 1, .rle = -3}, 8, 9);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(), 0);
    std::vector<std::vector<uint8_t>> image(6, noise);
    image.insert(image.end(), k.extra.begin(), k.extra.end());
    ASSERT_EQ(e.DrawAll(image), 0);
    ASSERT_EQ(e.EndPage(), 0);
    jobstream::RasterStream s(Geometry(1, 1, e.Start(), 0, 72, 8));
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    EXPECT_EQ(s.Headers(), 1);
    EXPECT_EQ(s.CompressedHeaders(), k.coded ? 1 : 0);
    ExpectImage(s, image, 1, 9, 1);
  }
}

TEST_F(FakeScheduleTest, PassesSharingARasterSplitItsDotsThroughTheMasks) {
  // Two passes print every line after the first half-head: the earlier
  // through the fixed-dispersion mask, the later through its complement.
  for (const int16_t kind : {int16_t{0x4}, int16_t{0x8}}) {
    for (const int left : {0, 5}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", left offset " << left);
      EngineHost host;
      Use(qztest::HalfFeedOverlap(8, 40, 1));
      Engine e(host, PageSetup{.pitch = 1, .rle = 1, .maskKind = kind}, 40, 9);
      ASSERT_EQ(e.StartJob(), 0);
      ASSERT_NE(e.Icm()->pol, nullptr);
      ASSERT_GT(e.Icm()->pol->entries[0].count, 0);
      ASSERT_EQ(e.StartPage(left), 0);
      PrintsAsDrawn(e, host, Image(40, 9, 0.6, 11), 1, left, 9);
    }
  }
}

TEST_F(FakeScheduleTest, ValueKeysAndSettings) {
  EngineHost host;
  Use(qztest::Interleave(8, 2, 20, 1));
  Engine e(host, PageSetup{}, 20, 6);
  ASSERT_EQ(e.StartJob(), 0);
  void* instance = e.Instance();
  uint32_t u = 4;
  EXPECT_EQ(IRAC_GetValue(instance, 2, &u), 22);
  EXPECT_EQ(IRAC_SetValue(instance, 2, &u), 20);
  EXPECT_EQ(IRAC_GetValue(nullptr, 6, &u), 22);
  EXPECT_EQ(IRAC_GetValue(instance, 6, nullptr), 22);
  EXPECT_EQ(IRAC_SetValue(instance, 1, nullptr), 20);
  EXPECT_EQ(IRAC_GetValue(instance, 6, &u), kIcmErrQueryState);  // no page yet
  EXPECT_EQ(IRAC_SetValue(instance, 1, &u), kIcmErrSettingState);
  IRACS_USE_HEAD* use = nullptr;
  ASSERT_EQ(IRAC_GetValue(instance, 8, &use), 0);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->count, 1u);
  ICM_SSS_TABLE sss{};
  sss.shiftNum = 7;
  EXPECT_EQ(IRAC_GetValue(instance, 509, &sss), 0);  // a count of 0 touches no array
  EXPECT_EQ(sss.shiftNum, 0);
  uint32_t zero = 0;
  EXPECT_EQ(IRAC_SetValue(instance, 0, &zero), kIcmErrUnitRaster);

  ASSERT_EQ(e.StartPage(), 0);
  // Key 7: start 5 and position 301 aligned to the unit raster 4.
  ASSERT_EQ(IRAC_SetValue(instance, 0, &u), 0);
  ICM_SWITCHING sw{};
  ASSERT_EQ(IRAC_GetValue(instance, 7, &sw), 0);
  EXPECT_EQ(sw.count, 2u);
  ASSERT_NE(sw.pair, nullptr);
  EXPECT_EQ(sw.pair[0], 4u);
  EXPECT_EQ(sw.pair[1], 300u);
  uint32_t minimum = 0;
  EXPECT_EQ(IRAC_GetValue(instance, 6, &minimum), 0);
  EXPECT_EQ(minimum, 1u);
  int32_t length = 0;
  EXPECT_EQ(IRAC_SetValue(instance, 1, &length), kIcmErrLength);
  length = 18;
  EXPECT_EQ(IRAC_SetValue(instance, 1, &length), 0);
  EXPECT_EQ(e.Icm()->pageLength, 18);
  const auto image = Image(20, 6, 0.3, 5);
  ASSERT_EQ(e.DrawAll(std::vector<std::vector<uint8_t>>(image.begin(), image.begin() + 18)), 0);
  EXPECT_GT(e.Icm()->passCount, 0u);
  EXPECT_EQ(IRAC_SetValue(instance, 1, &length), kIcmErrSettingState);  // after the first pass
}

TEST_F(FakeScheduleTest, MaskSetUpOfOneRow) {
  EngineHost host;
  Use(qztest::HalfFeedOverlap(8, 40, 1));
  Engine e(host, PageSetup{.pitch = 1, .maskKind = 0x4}, 40, 9);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  ICM_CONTEXT* c = e.Icm();
  std::vector<uint8_t> states = {1, 2, 3, 9};
  std::vector<uint16_t> masks = {0, 0, 0, 0};
  std::vector<int32_t> offsets = {0, 3, 3, 0};
  MLE_NOZZLE_INFO b{};
  b.firstNozzle = 0;
  b.endNozzle = 4;
  b.subMask = 1;
  b.states = states.data();
  b.masks = masks.data();
  b.offsets = offsets.data();
  uint32_t level = 7;
  ICM_SetMaskInfo(0, 0, 0, &b, c, &level);  // kind 1: unmasked
  EXPECT_EQ(level, 0u);
  ICM_SetMaskInfo(16, 1, 0, &b, c, &level);  // kind 2: pattern 3 of set A from byte 16
  EXPECT_EQ(level, 2u);
  const PMM_POL_ENTRY& entry = c->pol->entries[0];
  EXPECT_EQ(c->mask.work.mask1, entry.setA + 3 * entry.length);
  EXPECT_EQ(c->mask.work.position1, 16);
  ICM_SetMaskInfo(16, 2, 0, &b, c, &level);  // kind 3: the same pattern of set B
  EXPECT_EQ(c->mask.work.mask1, entry.setB + 3 * entry.length);
  ICM_SetMaskInfo(0, 3, 0, &b, c, &level);  // other kinds: no pattern
  EXPECT_EQ(level, 0u);

  // A connecting row whose second group is a pass-overlap kind: level 5 and
  // the two-mask masker.
  std::vector<uint16_t> next = {0, 0};
  b.nextOverlapFirst = 1;
  b.nextOverlapEnd = 3;
  b.nextOverlapMask = next.data();
  uint8_t flag = 1;
  ICM_SetMaskInfo(0, 1, 0, &b, c, &level);
  ICM_SetMaskInfoToHeadConnection(0, 1, 0, &b, c, &flag, &level);
  EXPECT_EQ(level, 5u);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(c->mask.masker, &PMM_Masking_RasterData_polpol);
  EXPECT_EQ(c->mask.work.mask2, entry.setB);

  // The gradation index: count 4 and a scheduler index 6 give 3.
  uint16_t index = 9;
  ICM_SetGradDisPOLMaskInfo(&index, 1, c->mle, 0, 0);
  EXPECT_EQ(index, 9);
  ICM_SetGradDisPOLMaskInfo(&index, 4, c->mle, 0, 6);
  EXPECT_EQ(index, 3);
}

// The stream oracle: pages through the engine with the scheduler's own
// schedules, decoded back into dots.
struct OracleCase {
  const char* name;
  mletest::ModeRecipe mode;
  PageSetup setup;
  std::vector<uint8_t> codes;  // per head and colour (empty: colour c + 1 on every head)
  std::map<uint8_t, std::pair<uint8_t, int32_t>> codeMap;
  int lines;
  uint32_t width;
  int left;
  double density = 0.4;
  int nullPasses = 0;  // zero feeds the scheduler's null passes send
};

mletest::ModeRecipe Mode(std::vector<uint16_t> heads, uint16_t pitch, int16_t top, std::vector<qztest::PeLayer> layers) {
  mletest::ModeRecipe m;
  m.heads = std::move(heads);
  m.pitch = pitch;
  m.topOffset = top;
  m.layers = std::move(layers);
  return m;
}

qztest::PeLayer Layer(int16_t kind, int32_t start, int32_t end, std::vector<uint16_t> feeds,
                      std::vector<std::pair<uint16_t, uint16_t>> ranges, std::vector<uint16_t> overlap = {}) {
  return mletest::Layer(kind, start, end, std::move(feeds), std::move(ranges), {0}, {1}, std::move(overlap));
}

std::vector<OracleCase> OracleCases() {
  std::vector<OracleCase> cases;
  cases.push_back({"pitch 1", Mode({8}, 1, 0, {Layer(1, 0, 0, {8}, {{0, 8}})}), {.rle = 1}, {}, {}, 37, 9, 0});
  cases.push_back({"pitch 2, 2-bit", Mode({7}, 2, 7, {Layer(1, 0, 0, {7}, {{0, 7}})}), {.dotBits = 2, .rle = 1}, {}, {},
                   40, 8, 0});
  cases.push_back({"pitch 4, sub-byte left offset", Mode({9}, 4, 27, {Layer(1, 0, 0, {9}, {{0, 9}})}), {.rle = -2}, {},
                   {}, 75, 6, 3});
  cases.push_back({"upper layer", Mode({7}, 2, 0, {Layer(0, 0, 6, {1}, {{0, 7}}), Layer(1, 7, 0, {7}, {{0, 7}})}),
                   {.rle = 1}, {}, {}, 50, 5, 0});
  {
    mletest::ModeRecipe m = Mode({7}, 2, 7, {Layer(1, 0, 0, {7}, {{0, 7}})});
    m.colorOffsets = {0, 4, 9};
    cases.push_back({"colours with different offsets", m, {.rle = 1, .colors = 3}, {}, {{2, {2, -4}}, {3, {3, -9}}},
                     60, 6, 0});
  }
  {
    mletest::ModeRecipe m = Mode({5, 5}, 1, 0, {Layer(1, 0, 0, {9}, {{0, 9}}), Layer(36, 0, 0, {9}, {{4, 5}})});
    m.overlaps = {1};
    // The shared nozzle prints through the head-connection masks: set A on
    // the lower head, its complement on the upper.
    cases.push_back({"two heads sharing a nozzle", m, {.rle = 1, .maskKind = 0x4}, {1, 11}, {{11, {1, 4}}}, 40, 6, 0});
  }
  cases.push_back({"POL, pitch 1",
                   Mode({8}, 1, 4,
                        {Layer(1, 0, 0, {4}, {{0, 8}}), Layer(3, 0, 0, {4}, {{0, 4}}, {0}),
                         Layer(4, 0, 0, {4}, {{4, 8}}, {0})}),
                   {.rle = 1, .maskKind = 0x4}, {}, {}, 77, 9, 0});
  cases.push_back({"POL, pitch 2, shifted",
                   Mode({10}, 2, 20,
                        {Layer(1, 0, 0, {5}, {{0, 10}}), Layer(3, 0, 0, {5}, {{0, 5}}, {0}),
                         Layer(4, 0, 0, {5}, {{5, 10}}, {0})}),
                   {.rle = 2, .maskKind = 0x8}, {}, {}, 120, 7, 5});
  cases.push_back({"POL in multi-row blocks",
                   Mode({8}, 1, 4,
                        {Layer(1, 0, 0, {4}, {{0, 8}}), Layer(3, 0, 0, {4}, {{0, 4}}, {0}),
                         Layer(4, 0, 0, {4}, {{4, 8}}, {0})}),
                   {.rle = 1, .multiRow = 1, .maskKind = 0x4}, {}, {}, 50, 8, 0});
  cases.push_back({"POL through a pattern table, 2-bit",
                   Mode({8}, 1, 4,
                        {Layer(1, 0, 0, {4}, {{0, 8}}), Layer(3, 0, 0, {4}, {{0, 4}}, {0}),
                         Layer(4, 0, 0, {4}, {{4, 8}}, {0})}),
                   {.dotBits = 2, .rle = 1, .maskKind = 0x200}, {}, {}, 60, 8, 2});
  for (const int16_t kind : {int16_t{0x1}, int16_t{0x2}, int16_t{0x40}}) {
    cases.push_back({kind == 0x40 ? "POL through threshold-matrix rows" : "POL through gradation-dispersion rows",
                     Mode({8}, 1, 4,
                          {Layer(1, 0, 0, {4}, {{0, 8}}), Layer(3, 0, 0, {4}, {{0, 4}}, {0}),
                           Layer(4, 0, 0, {4}, {{4, 8}}, {0})}),
                     {.rle = 1, .maskKind = kind}, {}, {}, 60, 8, 0});
  }
  {
    // Footer passes at the bottom take over the dummy layer's nozzles; the
    // second footer pass is a null pass: a zero feed, counted as a pass.
    const std::vector<qztest::PeLayer> footer = {Layer(1, 0, -16, {8}, {{0, 8}}), Layer(2, -8, 0, {4}, {{0, 8}}),
                                                 Layer(5, 0, 0, {8}, {{0, 8}})};
    cases.push_back({"footer", Mode({8}, 1, 0, footer), {.rle = 1}, {}, {}, 45, 6, 0});
    mletest::ModeRecipe m = Mode({8}, 1, 0, footer);
    m.nullPasses = {{2, 1}};
    cases.push_back({"footer with a null pass", m, {.rle = 1}, {}, {}, 45, 6, 0, 0.4, 1});
  }
  cases.push_back({"FTrans",
                   Mode({8}, 1, 0,
                        {Layer(1, 0, -24, {8}, {{0, 8}}), Layer(10, -16, -12, {4}, {{0, 8}}),
                         Layer(2, -8, 0, {2}, {{0, 8}}), Layer(5, 0, 0, {8}, {{0, 8}})}),
                   {.rle = 2}, {}, {}, 64, 7, 0});
  cases.push_back({"MWSW", Mode({8}, 1, 0, {Layer(1, 0, -16, {8}, {{0, 8}}), Layer(6, -8, 0, {8}, {{0, 8}})}),
                   {.rle = 1}, {}, {}, 40, 6, 0});
  cases.push_back({"blank POL page",
                   Mode({8}, 1, 4,
                        {Layer(1, 0, 0, {4}, {{0, 8}}), Layer(3, 0, 0, {4}, {{0, 4}}, {0}),
                         Layer(4, 0, 0, {4}, {{4, 8}}, {0})}),
                   {.rle = 1, .maskKind = 0x4}, {}, {}, 50, 8, 0, 0.0});
  return cases;
}

TEST(IcmStreamOracle, EveryInputDotPrintedOnce) {
  for (const OracleCase& k : OracleCases()) {
    SCOPED_TRACE(k.name);
    EngineHost host;
    qztest::PeResource r = mletest::ModeResource(k.mode);
    if (!k.codes.empty()) r.units[0].colorCodes = k.codes;
    Engine e(host, k.setup, k.lines, k.width, &r);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(k.left), 0);
    const auto image = Image(k.lines, k.width * static_cast<uint32_t>(k.setup.colors), k.density, 21);
    ASSERT_EQ(e.DrawAll(image), 0);
    ASSERT_EQ(e.EndPage(), 0);
    jobstream::RasterGeometry g = Geometry(k.setup.dotBits, k.mode.pitch, e.Start(), k.left,
                                        static_cast<int32_t>(k.width * 8 / k.setup.dotBits), k.lines);
    g.codes = k.codeMap;
    jobstream::RasterStream s(g);
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    ExpectImage(s, image, k.setup.colors, k.width, k.setup.dotBits);
    if (k.density == 0.0) {
      EXPECT_EQ(s.Headers(), 0);
    }
    EXPECT_EQ(s.ZeroFeeds(), k.nullPasses);
  }
}

// The stream of a case's page, its heads' rows coded on `lanes` lanes
// (every head handed to the workers when more than one), and whether the
// workers ran.
std::vector<uint8_t> OracleStream(const OracleCase& k, double density, int lanes, bool* pooled) {
  EngineHost host;
  qztest::PeResource r = mletest::ModeResource(k.mode);
  if (!k.codes.empty()) r.units[0].colorCodes = k.codes;
  Engine e(host, k.setup, k.lines, k.width, &r);
  EXPECT_EQ(e.StartJob(), 0);
  e.Icm()->headLanes = lanes;
  e.Icm()->headPoolFrom = 0;
  EXPECT_EQ(e.StartPage(k.left), 0);
  EXPECT_EQ(e.DrawAll(Image(k.lines, k.width * static_cast<uint32_t>(k.setup.colors), density, 23)), 0);
  EXPECT_EQ(e.EndPage(), 0);
  *pooled = e.Icm()->headPool != nullptr;
  return host.SentBytes();
}

TEST(IcmStreamOracle, HeadWorkersSendTheCallingThreadsBytes) {
  // Every mode above on sparse, given and noisy images (heads coded and
  // heads sent raw, masked rows counted past the raw size), its heads'
  // rows coded on four lanes: the bytes of the calling thread alone.
  int pooledCases = 0;
  for (const OracleCase& k : OracleCases()) {
    for (const double density : {0.03, k.density, 0.5}) {
      SCOPED_TRACE(testing::Message() << k.name << ", density " << density);
      bool pooled = false;
      const std::vector<uint8_t> alone = OracleStream(k, density, 1, &pooled);
      EXPECT_FALSE(pooled);
      const std::vector<uint8_t> workers = OracleStream(k, density, 4, &pooled);
      EXPECT_EQ(workers, alone);
      pooledCases += pooled ? 1 : 0;
    }
  }
  EXPECT_GT(pooledCases, 20);
}

TEST(IcmStreamOracle, ACancelledPageTellsTheDotsItDrops) {
  // Every mode above, cancelled after three fifths of its lines: value key
  // 11 ends the page without sending another byte, and per colour and dot
  // value the dots it tells are exactly those handed in that the stream
  // does not print.
  uint64_t droppedInAll = 0, printedInAll = 0;
  for (const OracleCase& k : OracleCases()) {
    SCOPED_TRACE(k.name);
    EngineHost host;
    qztest::PeResource r = mletest::ModeResource(k.mode);
    if (!k.codes.empty()) r.units[0].colorCodes = k.codes;
    Engine e(host, k.setup, k.lines, k.width, &r);
    ASSERT_EQ(e.StartJob(), 0);
    const auto colors = static_cast<uint32_t>(k.setup.colors);
    std::vector<uint64_t> dropped(3 * colors, 7);
    IRACS_DROPPED_DOTS record{colors, dropped.data()};
    EXPECT_EQ(IRAC_GetValue(e.Instance(), kIracKeyDroppedDots, &record), kIcmErrQueryState);  // no page
    ASSERT_EQ(e.StartPage(k.left), 0);
    auto image = Image(k.lines, k.width * colors, k.density, 21);
    image.resize(static_cast<size_t>(k.lines * 3 / 5));
    ASSERT_EQ(e.DrawAll(image), 0);
    const size_t sent = host.SentBytes().size();
    IRACS_DROPPED_DOTS noCounts{colors, nullptr};
    EXPECT_EQ(IRAC_GetValue(e.Instance(), kIracKeyDroppedDots, &noCounts), 22);
    ASSERT_EQ(IRAC_GetValue(e.Instance(), kIracKeyDroppedDots, &record), 0);
    EXPECT_EQ(host.SentBytes().size(), sent);
    EXPECT_EQ(e.Icm()->state, kIcmStateJob);
    IRAC_AbortJob(e.Instance());
    e.Forget();

    const int32_t dots = static_cast<int32_t>(k.width * 8 / k.setup.dotBits);
    jobstream::RasterGeometry g = Geometry(k.setup.dotBits, k.mode.pitch, e.Start(), k.left, dots, k.lines);
    g.codes = k.codeMap;
    jobstream::RasterStream s(g);
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    const uint32_t bits = k.setup.dotBits, perByte = 8 / bits;
    for (uint32_t c = 0; c < colors; ++c) {
      std::array<uint64_t, 4> handed{}, printed{};
      for (size_t line = 0; line < image.size(); ++line)
        for (uint32_t x = 0; x < k.width * perByte; ++x) {
          const uint8_t byte = image[line][c * k.width + x / perByte];
          ++handed[(byte >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1)];
        }
      for (int32_t line = 0; line < k.lines; ++line)
        for (int32_t x = 0; x < dots; ++x) ++printed[s.Dot(static_cast<uint8_t>(c + 1), line, x)];
      for (uint32_t v = 1; v <= 3; ++v) {
        EXPECT_EQ(printed[v] + dropped[3 * c + v - 1], handed[v]) << "colour " << c << ", value " << v;
        droppedInAll += dropped[3 * c + v - 1];
        printedInAll += printed[v];
      }
    }
  }
  // The cut lies inside the pages: some of each printed, some dropped.
  EXPECT_GT(droppedInAll, 0u);
  EXPECT_GT(printedInAll, 0u);
}

TEST(IcmStreamOracle, AGrowingPagePrintsEveryLineItWasGiven) {
  // Paper source 3, printable length 20: 45 lines grow the page to 60; the
  // lines never given print nothing.
  EngineHost host;
  qztest::PeResource r = mletest::ModeResource(Mode({7}, 2, 7, {Layer(1, 0, 0, {7}, {{0, 7}})}));
  Engine e(host, PageSetup{.rle = 1, .paperSource = 3}, 20, 6, &r);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  auto image = Image(45, 6, 0.4, 8);
  ASSERT_EQ(e.DrawAll(image), 0);
  EXPECT_EQ(e.Icm()->pageLength, 60);
  ASSERT_EQ(e.EndPage(), 0);
  image.resize(60, std::vector<uint8_t>(6));
  jobstream::RasterStream s(Geometry(1, 2, e.Start(), 0, 48, 60));
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  ExpectImage(s, image, 1, 6, 1);
}

TEST(IcmStreamOracle, AShortenedPagePrintsNothingPastItsEnd) {
  // The length setting before the first pass (the front end's upper skip)
  // makes a page of 40 lines one of 29. The one-pass head of 8 nozzles
  // prints its last pass from raster 24 to 31, and ring slots 5 to 7 still
  // hold lines 21 to 23: the page prints its 29 lines and nothing below.
  EngineHost host;
  qztest::PeResource r = mletest::ModeResource(Mode({8}, 1, 0, {Layer(1, 0, 0, {8}, {{0, 8}})}));
  Engine e(host, PageSetup{.rle = 1}, 40, 6, &r);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  int32_t length = 29;
  ASSERT_EQ(IRAC_SetValue(e.Instance(), 1, &length), 0);
  auto image = Image(29, 6, 0.5, 4);
  ASSERT_EQ(e.DrawAll(image), 0);
  ASSERT_EQ(e.EndPage(), 0);
  image.resize(40, std::vector<uint8_t>(6));
  jobstream::RasterStream s(Geometry(1, 1, e.Start(), 0, 48, 40));
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  ExpectImage(s, image, 1, 6, 1);
}

TEST(IcmStreamOracle, SplitHeadsSendEachShareUnderItsOwnCode) {
  // Feature 0x200 with two splits: rows 0, 2, 4, ... of the head go out
  // under code 21, rows 1, 3, 5, ... under code 22 (one raster lower); a
  // code of 255 would skip its split.
  for (const uint8_t multiRow : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(testing::Message() << "multi-row " << int(multiRow));
    EngineHost host;
    qztest::PeResource r = mletest::ModeResource(Mode({8}, 1, 0, {Layer(1, 0, 0, {8}, {{0, 8}})}));
    r.units[0].splitValue = 1;
    r.units[0].splitNum = 2;
    r.units[0].splitCodes = {21, 22};
    Engine e(host, PageSetup{.rle = 1, .unitFlags = 0x200, .multiRow = multiRow}, 40, 6, &r);
    ASSERT_EQ(e.StartJob(), 0);
    ASSERT_EQ(e.StartPage(), 0);
    const auto image = Image(40, 6, 0.4, 13);
    ASSERT_EQ(e.DrawAll(image), 0);
    ASSERT_EQ(e.EndPage(), 0);
    jobstream::RasterGeometry g = Geometry(1, 2, e.Start(), 0, 48, 40);
    g.codes = {{21, {1, 0}}, {22, {1, 1}}};
    jobstream::RasterStream s(g);
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    ExpectImage(s, image, 1, 6, 1);
    EXPECT_EQ(s.Codes(), std::vector<uint8_t>{1});
  }
}

TEST_F(FakeScheduleTest, PageStartRefusalsLeaveState4) {
  Use(qztest::Interleave(8, 2, 20, 1));
  {
    // An ink code the change-ink table lacks.
    EngineHost host;
    Engine e(host, PageSetup{}, 20, 6);
    ASSERT_EQ(e.StartJob(), 0);
    int8_t inks[1] = {99};
    EXPECT_EQ(IRAC_StartPage(e.Instance(), 0, inks), kIcmErrInkCode);
    EXPECT_EQ(e.Icm()->state, kIcmStatePageFailed);
    EXPECT_EQ(IRAC_StartPage(e.Instance(), 0, inks), kIcmErrStartPageState);
    EXPECT_EQ(IRAC_StartPage(e.Instance(), -1, inks), kIcmErrStartPageState);
  }
  {
    EngineHost host;
    Engine e(host, PageSetup{}, 20, 6);
    ASSERT_EQ(e.StartJob(), 0);
    EXPECT_EQ(e.StartPage(-1), kIcmErrPageArgument);
    EXPECT_EQ(e.Icm()->state, kIcmStatePageFailed);
  }
  {
    // Layered colours: a colour whose code is not among the record's
    // member codes.
    EngineHost host;
    qztest::PeResource r = Resource(PageSetup{.colors = 2});
    r.units[0].r40Value = 2;
    r.units[0].r40Codes = {1, 1};
    r.units[0].r40Values = {1, 7};
    r.units[0].r40Shifts = {0, 0};
    Engine e(host, PageSetup{.unitFlags = 0x40, .colors = 2}, 20, 6, &r);
    ASSERT_EQ(e.StartJob(), 0);
    EXPECT_EQ(e.StartPage(), kIcmErrLayerCode);
    EXPECT_EQ(e.Icm()->state, kIcmStatePageFailed);
    IRAC_EndJob(e.Instance());
    e.Forget();
    EXPECT_EQ(host.Live(), 0);
  }
}

}  // namespace
