// The band engine with the missing-nozzle complement over the scheduler's
// own overlap weaves: pages with scripted lost nozzles, decoded from the
// stream and held against the schedule. No lost nozzle prints, and every
// input dot is printed exactly once, except on the rasters that only lost
// nozzles print.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "IcmRig.h"
#include "passengine/complement/ComplementRig.h"
#include "passengine/output/IcmValues.h"

namespace {

using icmtest::Engine;
using qztest::EngineHost;
using icmtest::PageSetup;
using lnctest::ScriptedHost;

qztest::PeLayer Layer(int16_t kind, int32_t start, int32_t end, std::vector<uint16_t> feeds,
                      std::vector<std::pair<uint16_t, uint16_t>> ranges, std::vector<uint16_t> overlap = {}) {
  return mletest::Layer(kind, start, end, std::move(feeds), std::move(ranges), {0}, {1}, std::move(overlap));
}

mletest::ModeRecipe Mode(std::vector<uint16_t> heads, uint16_t pitch, int16_t top, std::vector<qztest::PeLayer> layers) {
  mletest::ModeRecipe m;
  m.heads = std::move(heads);
  m.pitch = pitch;
  m.topOffset = top;
  m.layers = std::move(layers);
  return m;
}

// Two passes over every raster: the lower half of each pass shares its
// rasters with the upper half of the next under the overlap mask.
mletest::ModeRecipe TwoPass(uint16_t nozzles, uint16_t pitch, int16_t top) {
  const uint16_t half = nozzles / 2;
  return Mode({nozzles}, pitch, top,
              {Layer(1, 0, 0, {half}, {{0, nozzles}}), Layer(3, 0, 0, {half}, {{0, half}}, {0}),
               Layer(4, 0, 0, {half}, {{half, nozzles}}, {0})});
}

// The complement's blocks: a model of one- and two-pass stacks (the only
// lost pass of a raster gets mask row 0 or 1, which print nothing; of two
// passes the one not lost gets row 2 or 3, which print everything), a kind
// table of PMC kind 1 for every nozzle and a CMS table giving every shared
// raster to the pass-mask complement. The unit reads its blocks under the
// unit flags kUnitBlocks.
constexpr uint32_t kUnitBlocks = 0x80000 | 0x200000;
qztest::PeResource WithComplement(qztest::PeResource r) {
  r.tableFlags |= 0x400;
  qztest::PeBytes mask(16, 0x00);
  std::fill(mask.begin() + 8, mask.end(), 0xFF);
  r.pmcModelBlock = qztest::PmcModelBlock(true, 1, {{{2, 1, {{0, 0}}}, {}}, {{8, 1, {{1, 1, 1, 0, 0, 1, 0, 0}}}, {}}},
                                          4, 2, 2, mask);
  qztest::PeUnit& u = r.units[0];
  u.pmcUnitBlock = qztest::PmcUnitBlock(true, 0, qztest::PeBytes(64, 1));
  u.cmsUnitBlock = qztest::CmsUnitBlock(true, {0}, {1});
  return r;
}

struct LostNozzle {
  int colour;
  int head;
  int nozzle;
};

struct Case {
  const char* name;
  mletest::ModeRecipe mode;
  PageSetup setup;
  std::vector<LostNozzle> lost;
  std::vector<uint8_t> codes;  // per head and colour (empty: colour c + 1 on every head)
  std::map<uint8_t, std::pair<uint8_t, int32_t>> codeMap;
  int lines = 90;
  uint32_t width = 6;
  // With CMS the rasters a nozzle prints alone, and those of head
  // connections, go to the host; without it the pass-mask complement takes
  // every raster.
  uint8_t modules = kLncModulePmc | kLncModuleNhc | kLncModuleCms;
};

// What the schedule prints: per colour and raster, the (head, nozzle) of
// every print.
using Coverage = std::map<std::pair<int, int64_t>, std::vector<std::pair<int, int>>>;

Coverage Schedule(const qztest::PeResource& r, int lines, int colours) {
  mletest::Scheduler s(r);
  std::vector<uint8_t> codes;
  for (int c = 0; c < colours; ++c) codes.push_back(static_cast<uint8_t>(c + 1));
  uint32_t top = 0, vpos = 0;
  EXPECT_EQ(MLE_StartPage(s.mle, static_cast<uint32_t>(lines), static_cast<int16_t>(colours), codes.data(), 0, &top), 0u);
  EXPECT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), 0u);
  Coverage out;
  for (uint8_t end = 0; end == 0;) {
    EXPECT_EQ(MLE_MakeHeadTable(s.mle), 0u);
    for (int c = 0; c < colours; ++c)
      for (int h = 0; h < s.mle->table->headNum; ++h) {
        MLE_NOZZLE_INFO* b = nullptr;
        MLE_GetNozzleInfo(s.mle, h, c, &b);
        for (int k = b->firstNozzle; k < b->endNozzle; ++k)
          if (b->states[k - b->firstNozzle] != 0)
            out[{c, int64_t{static_cast<int32_t>(b->headPosition)} + int64_t{k} * b->pitch}].push_back({h, k});
      }
    EXPECT_EQ(MLE_Next(s.mle, &vpos, &end), 0u);
  }
  MLE_EndPage(s.mle);
  return out;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  mletest::ModeRecipe twoColours = TwoPass(8, 1, 4);
  twoColours.colorOffsets = {0, 0};
  cases.push_back({"POL, pitch 1, two colours", twoColours, {.rle = 1, .colors = 2, .maskKind = 0x4},
                   // Colour 1: nozzles 6 and 2 print both passes of some rasters.
                   {{0, 0, 1}, {0, 0, 6}, {1, 0, 6}, {1, 0, 2}}, {}, {}});
  cases.push_back({"POL, pitch 2, shifted", TwoPass(10, 2, 20), {.rle = 2, .maskKind = 0x8}, {{0, 0, 3}, {0, 0, 9}}, {}, {}});
  cases.push_back({"POL through a pattern table, 2-bit", TwoPass(8, 1, 4),
                   {.dotBits = 2, .rle = 1, .maskKind = 0x200}, {{0, 0, 5}}, {}, {}});
  cases.push_back({"POL in multi-row blocks", TwoPass(8, 1, 4), {.rle = 1, .multiRow = 1, .maskKind = 0x4},
                   {{0, 0, 0}, {0, 0, 7}}, {}, {}});
  {
    mletest::ModeRecipe m = Mode({5, 5}, 1, 0, {Layer(1, 0, 0, {9}, {{0, 9}}), Layer(36, 0, 0, {9}, {{4, 5}})});
    m.overlaps = {1};
    // The shared nozzle prints through the head-connection masks; lost on
    // one head, the other prints it whole. Head 1's nozzle 2 prints alone.
    for (const LostNozzle& l : {LostNozzle{0, 0, 4}, LostNozzle{0, 1, 0}, LostNozzle{0, 1, 2}})
      cases.push_back({"two heads sharing a nozzle", m, {.rle = 1, .maskKind = 0x4}, {l}, {1, 11}, {{11, {1, 4}}}, 40, 6,
                       kLncModulePmc | kLncModuleNhc});
  }
  // The model's four-pass weave on 10 nozzles: nozzles two rasters apart,
  // an odd feed of half the head (two passes interleave), and footer passes
  // a raster apart that take over the dummy layer's nozzles. Nozzles 1 and
  // 6 print both passes of some rasters.
  cases.push_back({"four passes with a footer",
                   Mode({10}, 2, 20,
                        {Layer(1, 0, -40, {5}, {{0, 10}}), Layer(3, 0, -40, {5}, {{0, 5}}, {0}),
                         Layer(2, -35, 0, {1}, {{0, 10}}), Layer(4, 0, -40, {5}, {{5, 10}}, {0}),
                         Layer(5, 0, 0, {5}, {{0, 5}})}),
                   {.rle = 1, .maskKind = 0x4}, {{0, 0, 1}, {0, 0, 6}, {0, 0, 8}}, {}, {}, 90});
  return cases;
}

TEST(IcmComplement, LostNozzlesPrintNothingAndTheirPartnersPrintTheirDots) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name + std::string(" lost ") + std::to_string(k.lost[0].head) + ":" + std::to_string(k.lost[0].nozzle));
    EngineHost host;
    ScriptedHost::Reset();
    host.Common().LossNozzleQuery = ScriptedHost::Query;
    host.Common().ComplementNotify = ScriptedHost::Notify;
    qztest::PeResource r = WithComplement(mletest::ModeResource(k.mode));
    if (!k.codes.empty()) r.units[0].colorCodes = k.codes;
    const int colours = k.setup.colors;
    const size_t heads = k.mode.heads.size();
    // The colour code of (colour, head).
    const auto code = [&](int c, int h) {
      return k.codes.empty() ? static_cast<uint8_t>(c + 1) : k.codes[static_cast<size_t>(h * colours + c)];
    };
    std::set<std::tuple<int, int, int>> lost;
    for (const LostNozzle& l : k.lost) {
      ScriptedHost::entries.push_back(lnctest::Lost(l.head, code(l.colour, l.head), l.nozzle));
      lost.insert({l.colour, l.head, l.nozzle});
    }
    PageSetup setup = k.setup;
    setup.unitFlags = k.mode.unitFlags | kUnitBlocks;
    Engine e(host, setup, k.lines, k.width, &r);
    ASSERT_EQ(e.StartJob(), 0);
    const ICM_PMC_PARAM param = {static_cast<uint16_t>(colours * 32 * 2), k.modules};
    ASSERT_EQ(IRAC_SetValue(e.Instance(), 10, const_cast<ICM_PMC_PARAM*>(&param)), 0);
    ASSERT_EQ(e.StartPage(), 0);
    const auto image = icmtest::Image(k.lines, k.width * static_cast<uint32_t>(colours), 0.5, 7);
    ASSERT_EQ(e.DrawAll(image), 0);
    ASSERT_EQ(e.EndPage(), 0);
    EXPECT_GT(ScriptedHost::queries, 0);
    EXPECT_FALSE(ScriptedHost::notified.empty());

    jobstream::RasterGeometry g = icmtest::Geometry(k.setup.dotBits, k.mode.pitch, e.Start(), 0,
                                                 static_cast<int32_t>(k.width * 8 / k.setup.dotBits), k.lines);
    g.codes = k.codeMap;
    jobstream::RasterStream s(g);
    ASSERT_TRUE(s.Decode(host.SentBytes())) << s.Error();
    // No row of a lost nozzle carries a dot.
    long lostRows = 0;
    for (const jobstream::RasterStream::HeaderRow& row : s.HeaderRows())
      for (int c = 0; c < colours; ++c)
        for (size_t h = 0; h < heads; ++h)
          if (row.code == code(c, static_cast<int>(h)) && lost.count({c, static_cast<int>(h), static_cast<int>(row.row)})) {
            ++lostRows;
            EXPECT_EQ(row.dots, 0u) << "colour " << c << " head " << h << " nozzle " << row.row << " at "
                                    << row.position;
          }
    EXPECT_GT(lostRows, 0);
    // Every dot once, none on the rasters only lost nozzles print.
    const Coverage cover = Schedule(icmtest::Adapt(r, setup), k.lines, colours);
    const uint32_t perByte = 8 / k.setup.dotBits;
    int wrong = 0, lostOnly = 0;
    for (int c = 0; c < colours; ++c)
      for (int line = 0; line < k.lines; ++line) {
        const auto it = cover.find({c, line});
        bool onlyLost = it != cover.end();
        for (size_t p = 0; it != cover.end() && p < it->second.size(); ++p)
          onlyLost = onlyLost && lost.count({c, it->second[p].first, it->second[p].second}) != 0;
        lostOnly += onlyLost;
        for (uint32_t x = 0; x < k.width * perByte; ++x) {
          const uint8_t byte = image[static_cast<size_t>(line)][c * k.width + x / perByte];
          const auto want = static_cast<uint8_t>((byte >> (8 - k.setup.dotBits * (x % perByte + 1))) &
                                                 ((1u << k.setup.dotBits) - 1));
          const uint8_t got = s.Dot(static_cast<uint8_t>(c + 1), line, static_cast<int32_t>(x));
          const uint16_t hits = s.Hits(static_cast<uint8_t>(c + 1), line, static_cast<int32_t>(x));
          const bool ok = onlyLost ? hits == 0 : got == want && hits == (want != 0 ? 1 : 0);
          if (!ok && ++wrong < 6)
            ADD_FAILURE() << "colour " << c << " line " << line << " dot " << x << (onlyLost ? " (lost only)" : "")
                          << ": want " << int(want) << ", got " << int(got) << " x" << hits;
        }
      }
    EXPECT_EQ(wrong, 0);
    if (k.lost.size() > 1 && colours > 1) {
      EXPECT_GT(lostOnly, 0);
    }
  }
}

TEST(IcmComplement, SwitchRefusals) {
  EngineHost host;
  host.Common().LossNozzleQuery = ScriptedHost::Query;
  const PageSetup setup{.rle = 1, .unitFlags = kUnitBlocks, .maskKind = 0x4};
  PageSetup noUnit = setup;
  noUnit.unitFlags = 0x200000;
  PageSetup noCms = setup;
  noCms.unitFlags = 0x80000;
  const ICM_PMC_PARAM on = {64, kLncModulePmc | kLncModuleNhc | kLncModuleCms};
  struct Refusal {
    const char* what;
    qztest::PeResource resource;
    ICM_PMC_PARAM param;
    int code;
    PageSetup setup;
  };
  qztest::PeResource full = WithComplement(mletest::ModeResource(TwoPass(8, 1, 4)));
  qztest::PeResource shortKinds = full;
  shortKinds.units[0].pmcUnitBlock = qztest::PmcUnitBlock(true, 0, qztest::PeBytes(7, 1));
  qztest::PeResource smallTable = full;
  smallTable.pmcModelBlock =
      qztest::PmcModelBlock(true, 1, {{{2, 1, {{0, 0}}}, {}}, {{4, 1, {{1, 1, 1, 0}}}, {}}}, 4, 2, 2, qztest::PeBytes(16));
  qztest::PeResource tall = full;
  tall.headNozzles = {200};
  tall.modes[0].pitch = 200;
  const Refusal refusals[] = {
      {"no PMC unit block", full, on, static_cast<int>(kPmcErrModel), noUnit},
      {"a kind table shorter than the virtual nozzles", shortKinds, on, static_cast<int>(kPmcErrModel), setup},
      {"a two-pass table of fewer than 8 values", smallTable, on, static_cast<int>(kPmcErrModel), setup},
      {"raster offsets beyond 16 bits", tall, {64, kLncModuleNhc}, static_cast<int>(kCcmnErrLossNozzleMax), setup},
      {"a negative maximum", full, {0x8000, kLncModuleNhc}, static_cast<int>(kCcmnErrLossNozzleMax), setup},
  };
  for (const Refusal& k : refusals) {
    Engine e(host, k.setup, 40, 4, &k.resource);
    ASSERT_EQ(e.StartJob(), 0) << k.what;
    EXPECT_EQ(IRAC_SetValue(e.Instance(), 10, const_cast<ICM_PMC_PARAM*>(&k.param)), k.code) << k.what;
    EXPECT_EQ(LNC_GetOnOff(kLncModuleLnc, e.Icm()->complement), 0) << k.what;
  }
  // CMS needs its unit table, NHC the host's notification; the query is
  // required.
  {
    Engine e(host, noCms, 40, 4, &full);
    ASSERT_EQ(e.StartJob(), 0);
    EXPECT_EQ(IRAC_SetValue(e.Instance(), 10, const_cast<ICM_PMC_PARAM*>(&on)), 0);
    EXPECT_EQ(LNC_GetOnOff(kLncModulePmc, e.Icm()->complement), 1);
    EXPECT_EQ(LNC_GetOnOff(kLncModuleCms, e.Icm()->complement), 0);
    EXPECT_EQ(LNC_GetOnOff(kLncModuleNhc, e.Icm()->complement), 0);
    ASSERT_EQ(e.StartPage(), 0);
    EXPECT_EQ(IRAC_SetValue(e.Instance(), 10, const_cast<ICM_PMC_PARAM*>(&on)), kIcmErrQueryState);  // a page runs
  }
  host.Common().LossNozzleQuery = nullptr;
  Engine e(host, setup, 40, 4, &full);
  ASSERT_EQ(e.StartJob(), 0);
  EXPECT_EQ(IRAC_SetValue(e.Instance(), 10, const_cast<ICM_PMC_PARAM*>(&on)), 20);
}

}  // namespace
