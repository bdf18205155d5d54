// The band engine's unit features and its value handlers that no key
// reaches: ARC positioning, the horizontal offset cycle, stacked halftone
// and the queries and the mid-page change of page length, over a scripted
// schedule, the streams decoded back into dots.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "passengine/output/IcmRig.h"
#include "passengine/output/IcmValues.h"
#include "passengine/scheduler/MleQueries.h"
#include "support/MleWalk.h"
#include "passengine/output/PmmMaskSets.h"

namespace {

using namespace icmtest;

// Lines of `image` moved right by `bytes` where `shifted` says so, each
// widened by `bytes`.
std::vector<std::vector<uint8_t>> ShiftLines(const std::vector<std::vector<uint8_t>>& image, size_t bytes,
                                             const std::function<bool(size_t)>& shifted) {
  std::vector<std::vector<uint8_t>> out;
  for (size_t line = 0; line < image.size(); ++line) {
    std::vector<uint8_t> row(image[line].size() + bytes);
    std::copy(image[line].begin(), image[line].end(), row.begin() + (shifted(line) ? static_cast<long>(bytes) : 0));
    out.push_back(std::move(row));
  }
  return out;
}

TEST_F(FakeScheduleTest, ArcPositioningScalesEveryFeed) {
  // With the ARC unit a = 2 x the vertical resolution every feed is sent
  // doubled, so the rows land on every second line of a canvas in half
  // rasters; with a = the resolution the stream is the plain one.
  for (const uint16_t scale : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    EngineHost host;
    constexpr int kLines = 40;
    const PageSetup setup{.rle = 1, .unitFlags = 0x100};
    Use(qztest::Interleave(8, setup.pitch, kLines, 1));
    qztest::PeResource r = Resource(setup);
    r.units[0].r100Value = static_cast<uint16_t>(r.units[0].vRes * scale);
    r.units[0].r100Values = {0};
    Engine e(host, setup, kLines, 6, &r);
    ASSERT_EQ(e.StartJob(), 0);
    EXPECT_EQ(e.Icm()->verticalUnit, r.units[0].vRes * scale);
    ASSERT_EQ(e.StartPage(), 0);
    const auto image = Image(kLines, 6, 0.3, 31);
    ASSERT_EQ(e.DrawAll(image), 0);
    ASSERT_EQ(e.EndPage(), 0);
    EXPECT_EQ(e.Icm()->arc->counter, schedule_.passes.size() + 1);  // page start and every pass
    std::vector<std::vector<uint8_t>> stretched;
    for (const auto& line : image) {
      stretched.push_back(line);
      if (scale == 2) stretched.emplace_back(line.size());
    }
    jobstream::RasterStream s(Geometry(1, setup.pitch * scale, e.Start(), 0, 48, kLines * scale));
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    ExpectImage(s, stretched, 1, 6, 1);
  }
}

TEST_F(FakeScheduleTest, HorizontalOffsetCycleMovesEachPass) {
  // Offsets {0, 8} held for 1 and 2 passes: passes 0, 3, 6, ... print in
  // place, the others 8 dots (one byte) further right.
  EngineHost host;
  constexpr int kLines = 48;
  const PageSetup setup{.rle = 1, .unitFlags = 0x2000};
  Use(qztest::Interleave(8, setup.pitch, kLines, 1));
  qztest::PeResource r = Resource(setup);
  r.units[0].r2000Value = r.units[0].hRes;
  r.units[0].r2000Values = {1, 2};
  r.units[0].r2000Overlaps = {0, 8};
  Engine e(host, setup, kLines, 6, &r);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  const auto image = Image(kLines, 6, 0.4, 33);
  ASSERT_EQ(e.DrawAll(image), 0);
  ASSERT_EQ(e.EndPage(), 0);
  // Interleave: line L is printed by pass (L / 16) x 2 + L % 2.
  const auto expected = ShiftLines(image, 1, [](size_t line) { return ((line / 16) * 2 + line % 2) % 3 != 0; });
  jobstream::RasterStream s(Geometry(1, 2, e.Start(), 0, 56, kLines));
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  ExpectImage(s, expected, 1, 7, 1);
}

TEST_F(FakeScheduleTest, AutoBottomIsMarkedUsedAndKeepsTheWeave) {
  // Auto-bottom range: rasters 20 .. 29, data only inside it. The ring's
  // raster searches find nothing, so once the page is stored the block is
  // marked used and the weave stays (no kind-3 change, blank skip
  // untouched); the page prints as usual.
  constexpr int kLines = 40;
  EngineHost host;
  Use(qztest::Interleave(8, 2, kLines, 1));
  Engine e(host, PageSetup{.rle = 1, .margin = kLines, .unitFlags = 0x3}, kLines, 6);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  ICM_CONTEXT* c = e.Icm();
  ASSERT_NE(c->autoBottom, nullptr);
  ASSERT_NE(c->blankSkip, nullptr);
  c->autoBottom->present = 1;
  c->autoBottom->top = 20;
  c->autoBottom->bottom = 10;
  c->blankSkip->active = 1;
  std::vector<std::vector<uint8_t>> image(kLines, std::vector<uint8_t>(6));
  for (const int line : {21, 25, 29}) image[static_cast<size_t>(line)][2] = 0x18;
  ASSERT_EQ(e.DrawAll(image), 0);
  ASSERT_EQ(e.EndPage(), 0);
  EXPECT_EQ(c->autoBottom->used, 1);
  EXPECT_TRUE(schedule_.weaveKinds.empty());
  EXPECT_EQ(c->blankSkip->active, 1);
  jobstream::RasterStream s(Geometry(1, 2, e.Start(), 0, 48, kLines));
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  ExpectImage(s, image, 1, 6, 1);
}

TEST_F(FakeScheduleTest, StackedHalftonePrintsEachInkUnderBothCodes) {
  // One ink, changed to colour codes 1 and 2: two engine colours that read
  // the same stored line, each sent under its own code.
  EngineHost host;
  constexpr int kLines = 32;
  PageSetup setup{.rle = 1, .unitFlags = 0x10000, .changeInk = {{kInk, 1}, {kInk, 2}}};
  Use(qztest::Interleave(8, setup.pitch, kLines, 2));
  qztest::PeResource r = Resource(setup);
  qztest::PeUnit& u = r.units[0];
  u.colors = 2;
  u.colorCodes = {1, 2};
  u.colorValues = {0, 0};
  u.lhtBlock = qztest::LhtBlock({}, {}, 1);
  Engine e(host, setup, kLines, 6, &r);
  ASSERT_EQ(e.StartJob(), 0);
  EXPECT_EQ(e.Icm()->engineColorNum, 2);
  ASSERT_EQ(e.StartPage(), 0);
  const auto image = Image(kLines, 6, 0.3, 35);
  ASSERT_EQ(e.DrawAll(image), 0);
  ASSERT_EQ(e.EndPage(), 0);
  jobstream::RasterStream s(Geometry(1, 2, e.Start(), 0, 48, kLines));
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  std::vector<std::vector<uint8_t>> twice;
  for (const auto& line : image) {
    twice.push_back(line);
    twice.back().insert(twice.back().end(), line.begin(), line.end());
  }
  ExpectImage(s, twice, 2, 6, 1);

  // A change-ink table with one entry for the ink has no second colour.
  EngineHost host2;
  setup.changeInk = {{kInk, 1}, {9, 2}};
  Engine f(host2, setup, kLines, 6, &r);
  ASSERT_EQ(f.StartJob(), 0);
  EXPECT_EQ(f.StartPage(), kIcmErrInkCode);
}

TEST(IcmLayeredColours, TwoColoursShareOneSlotInNozzleLayers) {
  // Colours 11 and 12 form the group of colour 11: one slot sent under 11,
  // colour 11 on nozzles 0-3 of the head and colour 12 on nozzles 4-7. The
  // two inks never ink the same dot, so the slot's canvas is their union.
  mletest::ModeRecipe m;
  m.heads = {8};
  m.pitch = 1;
  m.layers = {mletest::Layer(1, 0, 0, {4}, {{0, 4}}, {0}, {1})};
  m.topOffset = 4;  // the first pass starts high enough for colour 12
  m.layered = {{11, {11, 0}}, {12, {11, 4}}};
  qztest::PeResource r = mletest::ModeResource(m);
  r.units[0].r40Value = 2;
  r.units[0].colorCodes = {11};
  EngineHost host;
  constexpr int kLines = 40;
  const PageSetup setup{.rle = 1, .unitFlags = 0x40, .colors = 2, .changeInk = {{kInk, 11}, {kInk + 1, 12}}};
  Engine e(host, setup, kLines, 6, &r);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  ICM_CONTEXT* c = e.Icm();
  EXPECT_EQ(c->slotNum, 1);
  EXPECT_EQ(c->layerNum, 2);
  const auto union_ = Image(kLines, 6, 0.4, 41);
  std::mt19937 rng(43);
  std::vector<std::vector<uint8_t>> image;
  for (const auto& line : union_) {
    std::vector<uint8_t> both(12);
    for (size_t i = 0; i < 6; ++i) {
      const auto part = static_cast<uint8_t>(rng());
      both[i] = line[i] & part;
      both[6 + i] = line[i] & static_cast<uint8_t>(~part);
    }
    image.push_back(both);
  }
  ASSERT_EQ(e.DrawAll(image), 0);
  ASSERT_EQ(e.EndPage(), 0);
  jobstream::RasterGeometry g = Geometry(1, 1, e.Start(), 0, 48, kLines);
  g.codes = {{11, {1, 0}}};
  jobstream::RasterStream s(g);
  ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
  EXPECT_EQ(s.Codes(), std::vector<uint8_t>{1});
  ExpectImage(s, union_, 1, 6, 1);
}

TEST_F(FakeScheduleTest, CuringNextScheduleAndPolMaskSetQueries) {
  EngineHost host;
  Use(qztest::HalfFeedOverlap(8, 40, 1));
  Engine e(host, PageSetup{.pitch = 1, .unitFlags = 0x4000, .maskKind = 0x4}, 40, 9);
  ASSERT_EQ(e.StartJob(), 0);
  ICM_CONTEXT* c = e.Icm();
  ICM_CURING curing{};
  uint32_t pair[2] = {};
  EXPECT_EQ(ICM_GetValue_CURING(c, &curing), kIcmErrQueryState);  // no page yet
  EXPECT_EQ(ICM_GetValue_NEXTMW_SCHEDULE(c, pair), kIcmErrQueryState);

  // Mask sets: the count must be -1, and every set found then passes it.
  std::vector<ICM_POLMASK_RECORD> entries(4);
  ICM_POLMASKSET set{3, entries.data(), 0, 0};
  EXPECT_EQ(ICM_GetValue_POLMASKSET(c, &set), 22);
  set.count = -1;
  set.entries = nullptr;
  EXPECT_EQ(ICM_GetValue_POLMASKSET(c, &set), 22);
  set.entries = entries.data();
  EXPECT_EQ(ICM_GetValue_POLMASKSET(c, &set), kIcmErrMaskCount);
  EXPECT_EQ(set.firstSet, c->pol->entries[0].index);
  EXPECT_EQ(set.firstSetComplement, static_cast<uint8_t>(~c->pol->entries[0].index));

  ASSERT_EQ(e.StartPage(), 0);
  ASSERT_EQ(ICM_GetValue_NEXTMW_SCHEDULE(c, pair), 0);
  EXPECT_EQ(pair[0], 0u);  // pass at 0, every colour at offset 0
  EXPECT_EQ(pair[1], static_cast<uint32_t>(std::min(c->bufferingEnd - 1, 39)));
  const auto image = Image(40, 9, 0.3, 37);
  ASSERT_EQ(e.DrawAll(std::vector<std::vector<uint8_t>>(image.begin(), image.begin() + 10)), 0);
  ASSERT_GT(c->passCount, 0u);
  ASSERT_EQ(ICM_GetValue_NEXTMW_SCHEDULE(c, pair), 0);
  EXPECT_EQ(pair[0], static_cast<uint32_t>(c->vpos));

  // Without mask sets both set ids are 0xFF and the count falls short.
  EngineHost host2;
  Engine f(host2, PageSetup{}, 20, 6);
  ASSERT_EQ(f.StartJob(), 0);
  ICM_POLMASKSET none{-1, entries.data(), 0, 0};
  EXPECT_EQ(ICM_GetValue_POLMASKSET(f.Icm(), &none), kIcmErrMaskFewer);
  EXPECT_EQ(none.firstSet, 0xFF);
  EXPECT_EQ(none.firstSetComplement, 0xFF);
}

TEST(IcmValueQueries, CuringOverTheScheduler) {
  // Pitch 2 and feature 0x4000; with two splits (feature 0x200) the step
  // doubles.
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "plain");
    EngineHost host;
    mletest::ModeRecipe m;
    m.heads = {8};
    m.pitch = 2;
    m.topOffset = 8;
    m.layers = {mletest::Layer(1, 0, 0, {8}, {{0, 8}}, {0}, {1})};
    qztest::PeResource r = mletest::ModeResource(m);
    if (split) {
      r.units[0].splitNum = 2;
      r.units[0].splitCodes = {1, 1};
    }
    const PageSetup setup{.rle = 1, .unitFlags = split ? 0x4200u : 0x4000u};
    Engine e(host, setup, 40, 6, &r);
    ASSERT_EQ(e.StartJob(), 0);
    ICM_CONTEXT* c = e.Icm();
    ICM_CURING curing{};
    EXPECT_EQ(ICM_GetValue_CURING(c, &curing), kIcmErrQueryState);
    ASSERT_EQ(e.StartPage(), 0);
    ASSERT_EQ(ICM_GetValue_CURING(c, &curing), 0);
    EXPECT_EQ(curing.vpos, MLE_GetVPos(c->mle) - MLE_GetHeadTopPosition(c->mle));
    EXPECT_EQ(curing.bufferingEnd, static_cast<uint32_t>(c->bufferingEnd));
    EXPECT_EQ(curing.feature, 1u);
    EXPECT_EQ(curing.step, split ? 4 : 2);
    ASSERT_EQ(e.DrawAll(Image(40, 6, 0.3, 39)), 0);
    ASSERT_GT(c->passCount, 0u);
    EXPECT_EQ(ICM_GetValue_CURING(c, &curing), kIcmErrPassStarted);
  }
}

// BRS keys 0 and 1 over the scheduler: modes without the BRS flag, units
// that refuse it (blank skip), the upper and lower layers a mode has, the
// top ignore count of paper source 2, and the two ways to the lower
// position.
TEST(IcmValueQueries, BrsKeysOverTheScheduler) {
  const std::vector<qztest::PeLayer> upper = {mletest::Layer(0, 0, 6, {1}, {{0, 7}}, {0}, {1}),
                                              mletest::Layer(1, 7, 0, {7}, {{0, 7}}, {0}, {1})};
  const std::vector<qztest::PeLayer> footer = {mletest::Layer(1, 0, -16, {8}, {{0, 8}}, {0}, {1}),
                                               mletest::Layer(2, -8, 0, {4}, {{0, 8}}, {0}, {1}),
                                               mletest::Layer(5, 0, 0, {8}, {{0, 8}}, {0}, {1})};
  struct Case {
    const char* name;
    bool upperMode;  // else the footer mode
    bool brs;
    PageSetup setup;
    int32_t method;
    int code;
    uint8_t upper, lower;
    uint32_t topIgnore;
  };
  const Case cases[] = {
      {"no BRS in the mode", false, false, {.rle = 1}, 0, kIcmErrNoBrs, 0, 0, 0},
      {"refused by blank skip", false, true, {.rle = 1, .unitFlags = 0x1}, 0, kIcmErrBrsRefused, 0, 0, 0},
      {"upper layer", true, true, {.rle = 1}, 1, 0, 1, 0, 0},
      {"footer, calculated", false, true, {.rle = 1}, 1, 0, 0, 1, 0},
      {"footer, paper source 2", false, true, {.rle = 1, .paperSource = 2, .ignoreTop = 3}, 0, 0, 0, 1, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    mletest::ModeRecipe m;
    m.heads = {k.upperMode ? uint16_t{7} : uint16_t{8}};
    m.pitch = k.upperMode ? 2 : 1;
    m.layers = k.upperMode ? upper : footer;
    qztest::PeResource r = mletest::ModeResource(m);
    if (k.brs) r.modes[0].flags2 |= 0x8000;
    r.units[0].sources[0].brsCalcMethod = k.method;
    EngineHost host;
    Engine e(host, k.setup, 60, 6, &r);
    ASSERT_EQ(e.StartJob(), 0);
    ICM_BRS_STARTJOB job{};
    job.reserved0 = job.reserved1 = 0xAAAAAAAA;
    ASSERT_EQ(IRAC_GetValue(e.Instance(), 0, &job), k.code);
    ICM_BRS_STARTPAGE page{};
    EXPECT_EQ(IRAC_GetValue(e.Instance(), 1, &page), kIcmErrQueryState);  // no page yet
    ASSERT_EQ(e.StartPage(), 0);
    EXPECT_EQ(IRAC_GetValue(e.Instance(), 1, &page), k.code);
    if (k.code != 0) continue;
    EXPECT_EQ(job.upper, k.upper);
    EXPECT_EQ(job.lower, k.lower);
    EXPECT_EQ(job.autoLower, 0);
    EXPECT_EQ(job.topIgnore, k.topIgnore);
    EXPECT_EQ(job.reserved0, 0xAAAAAAAAu);  // not written
    // Key 1 answers the scheduler's lower position (calculated) or its
    // switching position, aligned to the unit raster 4.
    ICM_CONTEXT* c = e.Icm();
    uint32_t position = 0, gap = 0;
    if (k.method == 1) {
      ASSERT_EQ(MLE_BRSCorrectLowerPosition(c->mle, &position), 0u);
      ASSERT_EQ(MLE_BRSPositioningGap(c->mle, &gap), 0u);
    } else {
      uint32_t start = 0;
      ASSERT_EQ(MLE_GetHTMaskSwitchingPosition(c->mle, &start, &position), 0u);
    }
    uint32_t unit = 4;
    ASSERT_EQ(IRAC_SetValue(e.Instance(), 0, &unit), 0);
    page.gap = 77;
    ASSERT_EQ(IRAC_GetValue(e.Instance(), 1, &page), 0);
    EXPECT_EQ(page.lower, position == 0x7FFFFFFFu ? position : (position + 2) / 4 * 4);
    EXPECT_EQ(page.gap, gap);
  }
}

// The mask value of a nozzle in another pass: the head table of that pass
// is read and the current one rebuilt; the same pass read as the current
// one gives the same values.
TEST(PolMaskValue, ReadsTheGivenPassAndKeepsTheCurrentOne) {
  mletest::ModeRecipe m;
  m.heads = {8};
  m.pitch = 1;
  m.topOffset = 4;
  m.layers = {mletest::Layer(1, 0, 0, {4}, {{0, 8}}, {0}, {1}), mletest::Layer(3, 0, 0, {4}, {{0, 4}}, {0}, {1}, {0}),
              mletest::Layer(4, 0, 0, {4}, {{4, 8}}, {0}, {1}, {0})};
  qztest::PeResource r = mletest::ModeResource(m);
  EngineHost host;
  Engine e(host, PageSetup{.pitch = 1, .rle = 1, .maskKind = 0x4}, 60, 8, &r);
  ASSERT_EQ(e.StartJob(), 0);
  ASSERT_EQ(e.StartPage(), 0);
  ICM_CONTEXT* c = e.Icm();
  MLE_CONTEXT* mle = c->mle;
  const auto states = [&]() {
    MLE_NOZZLE_INFO* b = nullptr;
    EXPECT_EQ(MLE_GetNozzleInfo(mle, 0, 0, &b), 0u);
    std::vector<int> v = {static_cast<int>(MLE_GetVPos(mle)), b->firstNozzle, b->endNozzle};
    for (int n = b->firstNozzle; n < b->endNozzle; ++n) v.push_back(b->states[n - b->firstNozzle]);
    return v;
  };
  const auto values = [&](int16_t pass) {
    std::vector<int> v;
    for (int16_t n = 0; n < 8; ++n) {
      uint8_t kind = 0xEE, value = 0xEE;
      const uint32_t rc = PMM_GetPOLMaskGrad(mle, 0, 0, c->pol, nullptr, pass, 0, n, 0, &kind, &value);
      v.push_back(rc == 0 ? kind * 256 + value : -static_cast<int>(rc));
    }
    return v;
  };
  const std::vector<int> current = states();
  const std::vector<int> ahead = values(3);
  EXPECT_EQ(states(), current);  // the current pass is rebuilt
  int masked = 0;
  for (const int v : ahead) masked += (v >> 8) == 2 || (v >> 8) == 3;
  EXPECT_GT(masked, 0);
  uint8_t kind = 0, value = 0;
  EXPECT_EQ(PMM_GetPOLMaskGrad(mle, 0, 0, c->pol, nullptr, 0, 0, 8, 0, &kind, &value), kPmmErrNozzle);
  EXPECT_EQ(PMM_GetPOLMaskGrad(mle, 0, 0, c->pol, nullptr, 30000, 0, 0, 0, &kind, &value), kPmmErrNozzle);
  EXPECT_EQ(states(), current);
  // Stepped to pass 3, the current pass gives the same answers.
  for (int k = 0; k < 3; ++k) {
    uint32_t vpos = 0;
    uint8_t end = 0;
    ASSERT_EQ(MLE_Next(mle, &vpos, &end), 0u);
  }
  ASSERT_EQ(MLE_MakeHeadTable(mle), 0u);
  EXPECT_EQ(values(3), ahead);
}

TEST_F(FakeScheduleTest, MidPageLengthChange) {
  Use(qztest::Interleave(8, 2, 20, 1));
  EngineHost host;
  Engine e(host, PageSetup{}, 20, 6);
  ASSERT_EQ(e.StartJob(), 0);
  ICM_CONTEXT* c = e.Icm();
  EXPECT_EQ(ICM_ChangePageLength(c, 0, 18), kIcmErrSpecState);
  ASSERT_EQ(e.StartPage(), 0);
  // The front end leaves the option's extra byte 0: the change is never
  // enabled for a job it starts.
  EXPECT_EQ(ICM_ChangePageLength(c, 0, 18), kIcmErrSpecDisabled);
  EXPECT_EQ(c->state, kIcmStatePage);

  // Enabled by hand, the handler's refusals and one change.
  c->option.reserved8 = 1;
  EXPECT_EQ(ICM_ChangePageLength(c, 0, 0), kIcmErrSpecRefused);  // below the minimum length
  EXPECT_EQ(c->state, kIcmStatePage);
  ASSERT_EQ(ICM_ChangePageLength(c, 0, 18), 0);
  EXPECT_EQ(c->pageLength, 18);
  EXPECT_EQ(c->specChanged, 1);
  EXPECT_EQ(c->writePosition, c->vpos);
  EXPECT_EQ(ICM_ChangePageLength(c, 0, 18), kIcmErrSpecTwice);
  EXPECT_EQ(c->state, kIcmStateDrawFailed);

  EngineHost host2;
  Engine f(host2, PageSetup{}, 20, 6);
  ASSERT_EQ(f.StartJob(), 0);
  ASSERT_EQ(f.StartPage(), 0);
  f.Icm()->option.reserved8 = 1;
  EXPECT_EQ(ICM_ChangePageLength(f.Icm(), 1, 18), kIcmErrSpecRefused);  // more passes back than stepped
  EXPECT_EQ(f.Icm()->state, kIcmStateDrawFailed);
}

}  // namespace
