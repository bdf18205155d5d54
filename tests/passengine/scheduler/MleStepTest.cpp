// The scheduler stepping through whole pages: single-normal-layer modes
// against a brute-force model, the coverage invariant over a table of
// synthetic modes, the end of stepping and the schedule's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "support/MleWalk.h"
#include "passengine/scheduler/Mle.h"
#include "passengine/scheduler/MleLayer.h"

namespace {

using namespace mletest;
using qztest::PeResource;

// Brute force: pass k stands at start - top + the first k feeds; nozzle n
// of its range prints raster P + n x pitch; passes run while P <= L - 1.
struct RefMode {
  const char* what;
  uint16_t pitch, nozzles;
  int16_t top;
  int32_t start;
  std::vector<uint16_t> feeds;
  std::vector<std::pair<uint16_t, uint16_t>> ranges;
};

TEST(MleStep, SingleNormalLayerMatchesTheBruteForceModel) {
  const RefMode modes[] = {
      {"pitch 1, one pass per raster", 1, 8, 0, 0, {8}, {{0, 8}}},
      {"pitch 2 interleave", 2, 7, 7, 0, {7}, {{0, 7}}},
      {"pitch 4 interleave", 4, 9, 27, 0, {9}, {{0, 9}}},
      {"uneven feeds", 2, 8, 5, 0, {7, 9}, {{0, 8}, {0, 8}}},
      {"partial ranges", 3, 10, 4, 0, {3, 5, 4}, {{1, 4}, {0, 6}, {2, 10}}},
  };
  for (const RefMode& m : modes) {
    ModeRecipe mode;
    mode.heads = {m.nozzles};
    mode.pitch = m.pitch;
    mode.topOffset = m.top;
    mode.layers = {WeaveLayer(1, m.start, 0, m.feeds, m.ranges)};
    for (uint32_t length : {1u, 7u, 50u, 333u, 100000u}) {
      if (length == 100000u && m.pitch != 2) continue;
      Scheduler s(ModeResource(mode));
      ASSERT_EQ(s.rc, 0u);
      const PageWalk w = WalkPage(s, length, {1});
      ASSERT_EQ(w.rc, 0u) << m.what << " " << length;
      std::vector<std::set<std::pair<int, int64_t>>> model;
      std::vector<int64_t> positions;
      int64_t p = int64_t{m.start} - m.top;
      for (size_t k = 0; p <= int64_t{length} - 1; ++k) {
        std::set<std::pair<int, int64_t>> set;
        const auto& r = m.ranges[k % m.ranges.size()];
        for (int n = r.first; n < r.second; ++n)
          if (p + int64_t{n} * m.pitch >= 0 && p + int64_t{n} * m.pitch < length) set.insert({n, p + n * m.pitch});
        model.push_back(std::move(set));
        positions.push_back(p);
        p += m.feeds[k % m.feeds.size()];
      }
      const size_t passes = std::max(model.size(), w.passes.size());
      for (size_t k = 0; k < passes; ++k) {
        std::set<std::pair<int, int64_t>> got;
        if (k < w.passes.size())
          for (const PassPrint& q : w.passes[k].prints) {
            EXPECT_EQ(q.state, 1);
            got.insert({q.virtualNozzle, q.raster});
          }
        const std::set<std::pair<int, int64_t>> want = k < model.size() ? model[k] : decltype(got){};
        ASSERT_EQ(got, want) << m.what << " length " << length << " pass " << k;
        if (k < w.passes.size() && k < positions.size()) {
          ASSERT_EQ(static_cast<int32_t>(w.passes[k].vpos), positions[k]) << m.what << " pass " << k;
        }
      }
    }
  }
}

// What every raster of every colour must get.
enum class Expect { Once, Pair };

struct Row {
  const char* what;
  ModeRecipe mode;
  std::vector<uint32_t> lengths;
  int phase = 2;  // a phase whose passes every page of the row must have
  std::vector<int> states = {};  // states that some page of the row must show
  bool splitFlagged = false;  // some page's split must flag a footer pass
  size_t subMasks = 1;  // sub-masks that print every raster (outside switch pairs)
  bool mayRefuse = false;  // a page may be refused (249) when its schedule is built
};

// What the pages of a row showed.
struct Seen {
  std::set<int> states;
  int splitFlags = 0;
  int refused = 0;
  int accepted = 0;
};

// Checks one page: per colour, raster and sub-mask one print (state 1 or 5)
// or one complementary pair (2 and 3) with equal masks, every raster in the
// row's number of sub-masks, or per colour and raster one switch pair (6
// and 7) with equal masks; nothing outside the page; VPos never
// decreasing; passes = the phase counts' sum. A page of a row that may be
// refused is either refused before any pass or checked in full.
void CheckCoverage(const Row& row, uint32_t length, Seen& seen) {
  Scheduler s(ModeResource(row.mode));
  ASSERT_EQ(s.rc, 0u) << row.what;
  const std::vector<uint8_t> codes = PageCodes(row.mode);
  const int colours = static_cast<int>(codes.size());
  const PageWalk w = WalkPage(s, length, codes);
  if (row.mayRefuse && w.rc == kMleErrMode && w.passes.empty()) {
    ++seen.refused;
    return;
  }
  ASSERT_EQ(w.rc, 0u) << row.what << " length " << length;
  ++seen.accepted;
  EXPECT_EQ(static_cast<int64_t>(w.passes.size()), w.phaseTotal) << row.what;
  EXPECT_GT(w.phases[row.phase], 0) << row.what << " length " << length;
  seen.splitFlags += w.splitFlags;
  std::set<int>& states = seen.states;
  std::map<std::pair<int, int64_t>, std::vector<const PassPrint*>> byRaster;
  for (size_t k = 0; k < w.passes.size(); ++k) {
    if (k > 0) {
      ASSERT_GE(static_cast<int32_t>(w.passes[k].vpos), static_cast<int32_t>(w.passes[k - 1].vpos)) << k;
    }
    for (const PassPrint& q : w.passes[k].prints) {
      ASSERT_GE(q.raster, 0) << row.what << " pass " << k;
      ASSERT_LT(q.raster, length) << row.what << " pass " << k;
      byRaster[{q.colour, q.raster}].push_back(&q);
      states.insert(q.state);
    }
  }
  auto pair = [](const std::vector<const PassPrint*>& v, int low, int high) {
    return v.size() == 2 && std::min(v[0]->state, v[1]->state) == low && std::max(v[0]->state, v[1]->state) == high &&
           v[0]->mask == v[1]->mask;
  };
  for (int c = 0; c < colours; ++c)
    for (int64_t r = 0; r < length; ++r) {
      const std::string where = std::string(row.what) + " length " + std::to_string(length) + " colour " +
                                std::to_string(c) + " raster " + std::to_string(r);
      const auto it = byRaster.find({c, r});
      ASSERT_TRUE(it != byRaster.end()) << where << " not printed";
      const auto& all = it->second;
      // The two passes of a weave switch print the raster through
      // complementary masks (6 and 7) in place of their sub-masks.
      if (std::any_of(all.begin(), all.end(), [](const PassPrint* q) { return q->state == 6 || q->state == 7; })) {
        ASSERT_TRUE(pair(all, 6, 7)) << where << ": a switch pair and nothing else";
        continue;
      }
      std::map<int, std::vector<const PassPrint*>> bySubMask;
      for (const PassPrint* q : all) bySubMask[q->subMask].push_back(q);
      ASSERT_EQ(bySubMask.size(), row.subMasks) << where << ": printed in too few or too many sub-masks";
      for (const auto& [sub, v] : bySubMask) {
        if (v.size() == 1) {
          ASSERT_TRUE(v[0]->state == 1 || v[0]->state == 5) << where << " sub-mask " << sub << " state " << v[0]->state;
        } else {
          ASSERT_TRUE(pair(v, 2, 3)) << where << " sub-mask " << sub << ": " << v.size() << " prints";
        }
      }
    }
}

ModeRecipe Recipe(std::vector<uint16_t> heads, uint16_t pitch, int16_t top, std::vector<qztest::PeLayer> layers) {
  ModeRecipe m;
  m.heads = std::move(heads);
  m.pitch = pitch;
  m.topOffset = top;
  m.layers = std::move(layers);
  return m;
}

std::vector<Row> CoverageRows() {
  std::vector<Row> rows;
  rows.push_back({"pitch 1", Recipe({8}, 1, 0, {WeaveLayer(1, 0, 0, {8}, {{0, 8}})}), {1, 8, 9, 37, 100000}});
  rows.push_back({"pitch 2", Recipe({7}, 2, 7, {WeaveLayer(1, 0, 0, {7}, {{0, 7}})}), {1, 5, 14, 15, 200}});
  rows.push_back({"pitch 4", Recipe({9}, 4, 27, {WeaveLayer(1, 0, 0, {9}, {{0, 9}})}), {1, 36, 37, 300}});
  {
    // Heads of 5 nozzles sharing one: virtual nozzles 0..8; head 1's
    // overlap window is the shared nozzle 4.
    ModeRecipe m = Recipe({5, 5}, 1, 0, {WeaveLayer(1, 0, 0, {9}, {{0, 9}}), WeaveLayer(36, 0, 0, {9}, {{4, 5}})});
    m.overlaps = {1};
    rows.push_back({"two heads with an overlap", m, {1, 9, 10, 100}});
  }
  // Seven upper passes one raster apart; what later passes print is cleared.
  rows.push_back({"upper layer", Recipe({7}, 2, 0, {WeaveLayer(0, 0, 6, {1}, {{0, 7}}), WeaveLayer(1, 7, 0, {7}, {{0, 7}})}),
                  {8, 19, 20, 150},
                  0});
  {
    ModeRecipe m = Recipe({7}, 2, 7, {WeaveLayer(1, 0, 0, {7}, {{0, 7}})});
    m.colorOffsets = {0, 4, 9};
    rows.push_back({"colours with different offsets", m, {1, 13, 60}});
  }
  // Two passes per raster: the lower half of each pass shares its rasters
  // with the upper half of the next under POL mask 5.
  rows.push_back({"POL, pitch 1",
                  Recipe({8}, 1, 4,
                       {WeaveLayer(1, 0, 0, {4}, {{0, 8}}), WeaveLayer(3, 0, 0, {4}, {{0, 4}}, {0}, {0}, {5}),
                        WeaveLayer(4, 0, 0, {4}, {{4, 8}}, {0}, {0}, {5})}),
                  {1, 4, 5, 77},
                  2,
                  {2, 3}});
  rows.push_back({"POL, pitch 2",
                  Recipe({10}, 2, 20,
                       {WeaveLayer(1, 0, 0, {5}, {{0, 10}}), WeaveLayer(3, 0, 0, {5}, {{0, 5}}, {0}, {0}, {6}),
                        WeaveLayer(4, 0, 0, {5}, {{5, 10}}, {0}, {0}, {6})}),
                  {1, 10, 11, 120},
                  2,
                  {2, 3}});
  // Footer passes at the bottom take over the nozzles of the dummy layer,
  // which continues the normal weave beyond its phase.
  rows.push_back({"footer, pitch 1",
                  Recipe({8}, 1, 0,
                       {WeaveLayer(1, 0, -16, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}), WeaveLayer(5, 0, 0, {8}, {{0, 8}})}),
                  {17, 24, 40, 45, 1001},
                  5});
  // A normal phase that reaches the page end (pages of a multiple of 8
  // rasters): the dummy layer has no pass left, the footer prints nothing.
  rows.push_back({"footer after a normal phase to the page end",
                  Recipe({8}, 1, 0,
                       {WeaveLayer(1, 0, 0, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}), WeaveLayer(5, 0, 0, {8}, {{0, 8}})}),
                  {8, 40, 1000},
                  5});
  rows.push_back({"footer, pitch 2",
                  Recipe({7}, 2, 7,
                       {WeaveLayer(1, 0, -28, {7}, {{0, 7}}), WeaveLayer(2, -21, 0, {1}, {{0, 7}}), WeaveLayer(5, 0, 0, {7}, {{0, 7}})}),
                  {21, 30, 100, 500},
                  5});
  // One upper pass: its lower half shares the first normal pass's rasters
  // under the POL mask (upper POL, side 3), its upper half prints alone.
  rows.push_back({"upper layer with POL",
                  Recipe({8}, 1, 0,
                       {WeaveLayer(1, 4, 0, {4}, {{0, 8}}), WeaveLayer(0, 0, 1, {4}, {{0, 8}}),
                        WeaveLayer(3, 4, 0, {4}, {{0, 4}}, {0}, {0}, {5}),
                        WeaveLayer(4, 4, 0, {4}, {{4, 8}}, {0}, {0}, {5})}),
                  {5, 9, 50},
                  0,
                  {2, 3}});
  // FTrans passes between the normal and the footer phase, each taking
  // over the dummy nozzles of its rasters.
  rows.push_back({"FTrans",
                  Recipe({8}, 1, 0,
                       {WeaveLayer(1, 0, -24, {8}, {{0, 8}}), WeaveLayer(10, -16, -12, {4}, {{0, 8}}),
                        WeaveLayer(2, -8, 0, {2}, {{0, 8}}), WeaveLayer(5, 0, 0, {8}, {{0, 8}})}),
                  {24, 30, 64, 333},
                  4});
  // The MWSW phase continues the weave after the normal phase.
  rows.push_back({"MWSW",
                  Recipe({8}, 1, 0, {WeaveLayer(1, 0, -16, {8}, {{0, 8}}), WeaveLayer(6, -8, 0, {8}, {{0, 8}})}),
                  {16, 40, 333},
                  3});
  {
    // Modulated feeds: the normal feed 8 is 2 above the base feed 6, so the
    // footer's feed 4 becomes 6; the footer still takes over the dummies.
    ModeRecipe m = Recipe({8}, 1, 0,
                      {WeaveLayer(1, 0, -16, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}),
                       WeaveLayer(5, 0, 0, {8}, {{0, 8}})});
    m.flags = 0x0040;
    m.baseFeed = 6;
    m.nullPasses = {{2, 1}};  // null passes leave the scheduler's passes alone
    rows.push_back({"modulated feeds", m, {17, 40, 333}, 5});
  }
  {
    // Folded: the passes after the normal phase repeat its cycle at the
    // footer layer's positions, which continue the weave.
    ModeRecipe m = Recipe({7}, 2, 7, {WeaveLayer(1, 0, -14, {7}, {{0, 7}}), WeaveLayer(2, -7, 0, {7}, {{0, 7}})});
    m.flags = 0x0100;
    rows.push_back({"folded", m, {7, 30, 200}, 5});
  }
  {
    // Two heads of 5 sharing a nozzle, the overlap window given in the
    // normal phase (kind 36) and in the footer phase (kind 37).
    ModeRecipe m = Recipe({5, 5}, 1, 0,
                      {WeaveLayer(1, 0, -18, {9}, {{0, 9}}), WeaveLayer(36, 0, 0, {9}, {{4, 5}}),
                       WeaveLayer(2, -9, 0, {3}, {{0, 9}}), WeaveLayer(37, 0, 0, {3}, {{4, 5}}),
                       WeaveLayer(5, 0, 0, {9}, {{0, 9}})});
    m.overlaps = {1};
    rows.push_back({"two heads with a footer", m, {18, 40, 100}, 5});
  }
  {
    // Logical colours 11 and 12 on physical colour 1, colour 12 two
    // nozzles lower: it prints every raster 4 rasters below colour 11.
    ModeRecipe m = Recipe({9}, 2, 14, {WeaveLayer(1, 0, 0, {7}, {{0, 7}})});
    m.layered = {{11, {1, 0}}, {12, {1, 2}}};
    rows.push_back({"layered colour table", m, {1, 15, 90}});
  }
  // The upper POL append layer (type 11): the upper-transition pass prints
  // its range under the mask (state 2), the upper pass above it the same
  // rasters (state 3).
  rows.push_back({"upper POL append layer",
                  Recipe({8}, 1, 0,
                       {WeaveLayer(0, 0, 1, {4}, {{0, 8}}), WeaveLayer(11, 4, 4, {4}, {{0, 4}}, {0}, {0}, {5}),
                        WeaveLayer(9, 4, 4, {4}, {{4, 8}}), WeaveLayer(1, 12, 0, {8}, {{0, 8}})}),
                  {13, 14, 40, 1000},
                  1,
                  {2, 3}});
  // A POL priority layer (type 13) over the first normal pass: the upper
  // pass's lower half is shared with the normal pass's upper half under its
  // mask, although the normal layer's update cleared it there.
  rows.push_back({"POL priority layer at the top",
                  Recipe({8}, 1, 0,
                       {WeaveLayer(0, 0, 1, {4}, {{0, 8}}), WeaveLayer(1, 4, 0, {8}, {{0, 8}}),
                        WeaveLayer(13, 4, 4, {8}, {{0, 4}}, {0}, {0}, {5})}),
                  {5, 9, 40, 1000},
                  0,
                  {2, 3}});
  // POL weave with a footer: the dummy layer continues the weave's upper
  // halves, so the first footer pass (4 rasters below the last normal pass)
  // takes over the last normal pass's lower half, which the kind-4 layer
  // pairs under its mask; with a priority layer (kind 14) on the last
  // normal pass, only [6, 8) stays shared, under its own mask.
  for (const bool priority : {false, true}) {
    std::vector<qztest::PeLayer> layers = {
        WeaveLayer(1, 0, -12, {4}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}),
        WeaveLayer(3, 0, -12, {4}, {{0, 4}}, {0}, {0}, {5}), WeaveLayer(4, 0, -12, {4}, {{4, 8}}, {0}, {0}, {5}),
        WeaveLayer(5, 0, 0, {4}, {{0, 4}})};
    if (priority) layers.push_back(WeaveLayer(14, 1, 1, {4}, {{6, 8}}, {0}, {0}, {7}));
    rows.push_back({priority ? "POL with a footer and a priority layer" : "POL with a footer",
                    Recipe({8}, 1, 4, layers), {12, 13, 15, 40, 1001, 100001}, 5, {2, 3}});
  }
  // A two-pass weave whose passes alternate sub-masks switches to the MWSW
  // weave; the MWSW POL layer (kind 7 or 8) puts every raster that a pass
  // shares with the next one across the switch under its mask as a switch
  // pair (6 and 7) instead.
  for (const int16_t kind : {7, 8}) {
    rows.push_back({kind == 7 ? "MWSW POL layer 7" : "MWSW POL layer 8",
                    Recipe({8}, 1, 4,
                         {WeaveLayer(1, 0, -16, {4}, {{0, 8}}, {1}, {0, 1}), WeaveLayer(6, -12, 0, {4}, {{0, 8}}, {1}, {0, 1}),
                          WeaveLayer(kind, -12, 0, {4}, {{0, 4}}, {1}, {0, 1}, {9})}),
                    {16, 17, 40, 203, 100002},
                    3,
                    {6, 7},
                    false,
                    2});
  }
  // MWSW followed by footer passes, which take over the nozzles of the
  // dummy layer; with an MWSW layer the dummy layer continues the MWSW
  // weave (its passes are counted from the MWSW count on). On pages of a
  // multiple of 8 rasters the last MWSW pass ends at the page end: no dummy
  // pass is left, and the one footer pass prints nothing.
  rows.push_back({"MWSW with a footer",
                  Recipe({8}, 1, 0,
                       {WeaveLayer(1, 0, -24, {8}, {{0, 8}}), WeaveLayer(6, -16, -8, {8}, {{0, 8}}),
                        WeaveLayer(2, -8, 0, {4}, {{0, 8}}), WeaveLayer(5, -16, 0, {8}, {{0, 8}})}),
                  {24, 25, 30, 32, 40, 41, 333, 1000},
                  5});
  // The same switch followed by footer passes, which take the sub-masks of
  // the dummy passes that continue the MWSW weave.
  rows.push_back({"MWSW POL layer 7 with a footer",
                  Recipe({8}, 1, 4,
                       {WeaveLayer(1, 0, -24, {4}, {{0, 8}}, {1}, {0, 1}), WeaveLayer(6, -20, -8, {4}, {{0, 8}}, {1}, {0, 1}),
                        WeaveLayer(7, -20, -8, {4}, {{0, 4}}, {1}, {0, 1}, {9}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}),
                        WeaveLayer(5, -20, 0, {4}, {{0, 8}}, {1}, {0, 1})}),
                  {25, 30, 41, 333},
                  5,
                  {6, 7},
                  false,
                  2});
  {
    // Head 1's normal layer (kind 21) next to head 0's, and head 1's
    // overlap window given in the upper (35), upper-transition (38) and
    // normal (36) phases.
    ModeRecipe m = Recipe({5, 5}, 1, 0,
                      {WeaveLayer(0, 0, 1, {9}, {{0, 9}}), WeaveLayer(35, 0, 1, {9}, {{4, 5}}),
                       WeaveLayer(9, 9, 9, {9}, {{0, 9}}), WeaveLayer(38, 9, 9, {9}, {{4, 5}}),
                       WeaveLayer(1, 18, 0, {9}, {{0, 5}}), WeaveLayer(21, 18, 0, {9}, {{4, 9}}),
                       WeaveLayer(36, 18, 0, {9}, {{4, 5}})});
    m.overlaps = {1};
    rows.push_back({"head 1's normal layer, windows in the upper phases", m, {19, 20, 100}, 1});
  }
  // FTrans passes with an overlap part (kind 12: none in the first pass, 4
  // nozzles in the second) that the footer pass below prints under the
  // mask (the footer layer comes first: its pass's nozzles must stand
  // before the FTrans layer marks them); under each FTrans flag.
  for (const auto& [what, flags] : std::initializer_list<std::pair<const char*, uint16_t>>{
           {"FTrans with an overlap", 0},
           {"FTrans with an overlap, 0x0002", 0x0002},
           {"FTrans with an overlap, 0x0010", 0x0010},
           {"FTrans with an overlap, 0x0020", 0x0020},
           {"FTrans with an overlap, 0x0022", 0x0022},
           {"FTrans with an overlap, 0x0030", 0x0030}}) {
    ModeRecipe m = Recipe({8}, 1, 0,
                      {WeaveLayer(1, 0, -24, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {2}, {{0, 8}}),
                       WeaveLayer(10, -16, -12, {4}, {{0, 8}}),
                       WeaveLayer(12, -16, -12, {4, 4}, {{0, 0}, {4, 8}}, {0}, {0}, {9, 9}),
                       WeaveLayer(5, 0, 0, {8}, {{0, 8}})});
    m.flags = flags;
    rows.push_back({what, m, {24, 30, 64, 333}, 4, flags == 0 || flags == 0x0002 || flags == 0x0020 ? std::vector<int>{2, 3} : std::vector<int>{}});
  }
  {
    // Two heads through an FTrans phase: head 1's window in the FTrans
    // passes from kind 39, in the footer passes from kind 37.
    ModeRecipe m = Recipe({5, 5}, 1, 0,
                      {WeaveLayer(1, 0, -27, {9}, {{0, 9}}), WeaveLayer(36, 0, 0, {9}, {{4, 5}}),
                       WeaveLayer(10, -18, -14, {4}, {{0, 9}}), WeaveLayer(39, -18, -14, {4}, {{4, 5}}),
                       WeaveLayer(2, -9, 0, {3}, {{0, 9}}), WeaveLayer(37, 0, 0, {3}, {{4, 5}}),
                       WeaveLayer(5, 0, 0, {9}, {{0, 9}})});
    m.overlaps = {1};
    rows.push_back({"two heads with FTrans", m, {27, 40, 100}, 4});
  }
  {
    // Footer split: the footer passes of the split form.
    ModeRecipe m = Recipe({8}, 1, 0,
                      {WeaveLayer(1, 0, -16, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}), WeaveLayer(5, 0, 0, {8}, {{0, 8}})});
    m.unitFlags = 0x20;
    m.splitRepeat = 2;
    rows.push_back({"split footer", m, {17, 24, 40, 1001}, 5});
  }
  {
    // The split footer of a two-pass POL weave (mask group 1) with repeat
    // count 3: the dummy passes beyond the first two are emptied; the first
    // footer pass is flagged (counter 1) and prints only its split POL
    // part, the lower side of the last normal pass's overlap, which ends
    // at the pass's end; a later footer pass prints on its own (state 1).
    rows.push_back({"split footer, flagged, split POL", SplitPolWeave(3, -8), {20, 33, 40, 41, 43, 1001, 100000}, 5, {1, 2, 3}, true});
  }
  return rows;
}

TEST(MleStep, EveryRasterIsPrintedExactlyAsTheModeIntends) {
  for (const Row& row : CoverageRows()) {
    Seen seen;
    for (uint32_t length : row.lengths) CheckCoverage(row, length, seen);
    for (int state : row.states) EXPECT_TRUE(seen.states.count(state)) << row.what << ": no nozzle in state " << state;
    if (row.splitFlagged) {
      EXPECT_GT(seen.splitFlags, 0) << row.what << ": no footer pass flagged";
    }
  }
}

TEST(MleStep, SteppingEndsOnePastTheLastPass) {
  // The smallest resource: 8 nozzles, pitch 1, feed 8.
  Scheduler s(qztest::SmallestPageReadyResource());
  const uint8_t colour[] = {1};
  ASSERT_EQ(MLE_StartPage(s.mle, 20, 1, colour, 0, nullptr), 0u);
  uint32_t vpos = 99;
  ASSERT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), 0u);
  EXPECT_EQ(vpos, 0u);
  EXPECT_EQ(s.mle->schedule.phaseCount[2], 3);  // 0, 8, 16
  uint8_t end = 9;
  ASSERT_EQ(MLE_Next(s.mle, &vpos, &end), 0u);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(vpos, 8u);
  ASSERT_EQ(MLE_Next(s.mle, &vpos, &end), 0u);
  EXPECT_EQ(vpos, 16u);
  EXPECT_EQ(MLE_IsLastPass(s.mle), 1);
  vpos = 1234;
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(MLE_Next(s.mle, &vpos, &end), 0u);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(vpos, 1234u);
    EXPECT_EQ(s.mle->passIndex, 3u);
    EXPECT_EQ(MLE_IsLastPass(s.mle), 1);
  }
  // The pass count itself has no head table.
  EXPECT_EQ(MLE_MakeHeadTable(s.mle), kMleErrMakeHeadTable);
  MLE_EndPage(s.mle);
}

TEST(MleStep, ScheduleFailures) {
  struct Case {
    const char* what;
    ModeRecipe mode;
    bool dropFeedTable;
    uint32_t length, code;
  };
  const Case cases[] = {
      {"end before start", Recipe({8}, 1, 0, {WeaveLayer(1, 10, 5, {8}, {{0, 8}})}), false, 100, kMleErrPageOffset},
      {"negative page offset", Recipe({8}, 1, 0, {WeaveLayer(1, 50, 0, {8}, {{0, 8}})}), false, 20, kMleErrPageOffset},
      {"no normal feed table", Recipe({8}, 1, 0, {WeaveLayer(1, 0, 0, {8}, {{0, 8}})}), true, 100, kMleErrFeedTable},
      {"start equal to end: one pass", Recipe({8}, 1, 0, {WeaveLayer(1, 5, 5, {8}, {{0, 8}})}), false, 100, 0},
  };
  for (const Case& k : cases) {
    PeResource r = ModeResource(k.mode);
    if (k.dropFeedTable) r.modes[0].normal = {};
    Scheduler s(r);
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, k.length, 1, colour, 0, nullptr), 0u);
    // Positions and pass counts only, before the end fit.
    ASSERT_EQ(GetResouceData(s.mle, &s.host.Engine(), 0), 0u);
    EXPECT_EQ(CreateSchedule(s.mle, &s.host.Engine(), static_cast<int32_t>(k.length), 0), k.code) << k.what;
    if (k.code == 0) {
      EXPECT_EQ(s.mle->schedule.phaseCount[2], 1) << k.what;
    }
    MLE_EndPage(s.mle);
  }
}

// A layer whose rasters lie far outside the page would need more passes
// than the page can use: the schedule refuses it (246) before anything is
// sized by its pass count.
TEST(MleStep, LayersFarBeyondThePageAreRefusedBeforeAllocation) {
  struct Case {
    const char* what;
    ModeRecipe mode;
  };
  const Case cases[] = {
      {"dummy layer starting far above the page",
       Recipe({8}, 1, 0,
              {WeaveLayer(1, 0, -16, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}),
               WeaveLayer(5, -2000000, 0, {1}, {{0, 8}})})},
      {"normal layer ending far below the page", Recipe({8}, 1, 0, {WeaveLayer(1, 0, 2000000, {1}, {{0, 8}})})},
      // The page-offset sum of this layer once overflowed 32 bits first.
      {"normal layer starting at the lowest raster",
       Recipe({8}, 1, 9, {WeaveLayer(1, INT32_MIN, 0, {8}, {{0, 8}})})},
      {"POL layer ending far below the page",
       Recipe({8}, 1, 4,
              {WeaveLayer(1, 0, 0, {4}, {{0, 8}}), WeaveLayer(3, 0, 2000000, {1}, {{0, 4}}, {0, 1}, {0}, {5}),
               WeaveLayer(4, 0, 0, {4}, {{4, 8}}, {0}, {0}, {5})})},
  };
  for (const Case& k : cases) {
    Scheduler s(ModeResource(k.mode));
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 200, 1, colour, 0, nullptr), 0u) << k.what;
    uint32_t vpos = 0;
    EXPECT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), kMleErrPageOffset) << k.what;
    EXPECT_LE(s.host.LargestRequest(), 1u << 16) << k.what;
    MLE_EndPage(s.mle);
  }
}

// A weave whose head tables would each walk tens of thousands of passes
// over a short page (a head of 32,000 nozzles fed one raster at a time, at
// pitch 1 and at a pitch of over 2,000 rasters) is refused (249) before its
// first pass; it kept a 200-line page busy for minutes. The budget is the
// page's alone: a taller head raises it no more than a longer layer does,
// so the same weave on a 928-line page, once allowed by its nozzle count
// and busy for seconds, is refused too. The same weaves on a head of 64
// nozzles at pitch 1 print, and so does a tall head fed a real weave's
// feed on a page of one line.
TEST(MleStep, WeavesWalkingMoreThanThePageCanUseAreRefused) {
  auto upper = [](uint16_t nozzles, uint16_t pitch, uint16_t feed = 1) {
    return Recipe({nozzles}, pitch, 0,
                  {WeaveLayer(0, -int32_t{nozzles} * pitch, -1, {feed}, {{0, nozzles}}),
                   WeaveLayer(1, 0, 0, {feed}, {{0, nozzles}})});
  };
  auto pol = [](uint16_t nozzles, int16_t firstKind = 0, int32_t end = 0) {
    return Recipe({nozzles}, 1, 0,
                  {WeaveLayer(firstKind, 0, 100, {1}, {{0, nozzles}}), WeaveLayer(1, 0, end, {1}, {{0, nozzles}}),
                   WeaveLayer(3, 0, end, {1}, {{0, static_cast<uint16_t>(nozzles / 2)}}, {0}, {0}, {5})});
  };
  struct Case {
    const char* what;
    ModeRecipe mode;
    uint32_t length;
    uint32_t rc;
  };
  const Case cases[] = {
      {"upper layer over 32,000 nozzles", upper(32000, 1), 200, kMleErrMode},
      {"upper layer over 32,000 nozzles at pitch 2049", upper(32000, 2049), 200, kMleErrMode},
      {"upper and POL layers over 32,000 nozzles", pol(32000), 200, kMleErrMode},
      {"normal and POL layers over 32,000 nozzles, 928 lines", pol(32000, 1, 927), 928, kMleErrMode},
      {"upper layer over 64 nozzles", upper(64, 1), 200, 0},
      // 131,000 passes fed a raster apart, each walking all the others.
      {"upper layer over 64 nozzles at pitch 2049", upper(64, 2049), 200, kMleErrMode},
      {"upper and POL layers over 64 nozzles", pol(64), 200, 0},
      // 11,520 rasters tall, 64 passes over each raster.
      {"upper layer over 1,440 nozzles at pitch 8 fed 180, one line", upper(1440, 8, 180), 1, 0},
  };
  std::map<uint32_t, double> budgets;
  for (const Case& k : cases) {
    Scheduler s(ModeResource(k.mode));
    ASSERT_EQ(s.rc, 0u) << k.what;
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, k.length, 1, colour, 0, nullptr), 0u) << k.what;
    uint32_t vpos = 0;
    EXPECT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), k.rc) << k.what;
    const double budget = MleScheduleStepBudget(s.mle);
    EXPECT_EQ(budgets.emplace(k.length, budget).first->second, budget) << k.what;
    MLE_EndPage(s.mle);
  }
}

// A schedule without footer passes ends with the last pass that still
// prints inside the page, however far below the page its layer may run: a
// head of 32,000 nozzles at pitch 65535 lets a normal layer fed a raster
// at a time run two billion rasters below a 100-line page, and it ends where
// one ending with the page does, without searching back pass by pass from
// the layer's end (seconds before, a fuzz timeout under the sanitizers).
// (Each pass of such a head resets its 32,000 nozzles, which the step
// budget allows on a page of this length.)
TEST(MleStep, ALayerRunningFarBelowThePageEndsWithThePage) {
  auto passes = [](int32_t end) {
    // The kind-12 layer only widens the head (it acts beside an FTrans
    // layer, and there is none).
    Scheduler s(ModeResource(Recipe({8}, 65535, 0, {WeaveLayer(1, 0, end, {1}, {{0, 8}}), WeaveLayer(12, 0, 0, {8}, {{0, 32000}})})));
    EXPECT_EQ(s.rc, 0u);
    const uint8_t colour[] = {1};
    EXPECT_EQ(MLE_StartPage(s.mle, 100, 1, colour, 0, nullptr), 0u);
    uint32_t vpos = 0;
    EXPECT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), 0u) << end;
    const int64_t total = MleTotalPasses(s.mle);
    MLE_EndPage(s.mle);
    return total;
  };
  const int64_t withThePage = passes(0);
  EXPECT_GE(withThePage, 100);
  EXPECT_EQ(passes(2000000000), withThePage);
}

// The dummy head table holds the dummy passes that can print a raster of
// the page: a dummy layer running 60,000 rasters below a 40-line page (a
// layer's range of 32,000 nozzles lets its passes reach that far) sizes a
// table of a few rows, and the footer takes over the same nozzles as from
// a dummy layer ending with the page.
TEST(MleStep, DummyHeadTableEndsWithThePage) {
  const qztest::PeLayer normal = WeaveLayer(1, 0, -24, {8}, {{0, 8}}), footer = WeaveLayer(2, -16, 0, {4}, {{0, 8}});
  // Widens the per-nozzle arrays, and so the reach of every layer, without
  // printing (a kind-12 layer acts only beside an FTrans layer).
  const qztest::PeLayer wide = WeaveLayer(12, 0, 0, {8}, {{0, 32000}});
  std::vector<MLE_NOZZLE_RANGE> footers[2];
  uint64_t largest[2] = {};
  const int32_t ends[2] = {0, 60000};
  for (int k = 0; k < 2; ++k) {
    Scheduler s(ModeResource(Recipe({8}, 1, 0, {normal, footer, wide, WeaveLayer(5, 0, ends[k], {1}, {{0, 8}})})));
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 40, 1, colour, 0, nullptr), 0u);
    uint32_t vpos = 0;
    ASSERT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), 0u) << ends[k];
    const MLE_SCHEDULE& sc = s.mle->schedule;
    if (k == 1) {
      EXPECT_GT(sc.dummyPassNum, 50000);
    }
    footers[k].assign(sc.footer, sc.footer + sc.phaseCount[5]);
    largest[k] = s.host.LargestRequest();
    MLE_EndPage(s.mle);
  }
  ASSERT_EQ(footers[0].size(), footers[1].size());
  ASSERT_FALSE(footers[0].empty());
  for (size_t i = 0; i < footers[0].size(); ++i) {
    EXPECT_EQ(footers[0][i].first, footers[1][i].first) << i;
    EXPECT_EQ(footers[0][i].end, footers[1][i].end) << i;
    EXPECT_EQ(footers[0][i].maskGroup, footers[1][i].maskGroup) << i;
  }
  // The largest block is the per-nozzle offsets (4 bytes a nozzle), not
  // the dummy table (6 bytes a row).
  EXPECT_EQ(largest[1], largest[0]);
  EXPECT_EQ(largest[1], 32000u * 4);
}

// A footer split empties the dummy passes of each mask group beyond the
// first (repeat count - 1) x pitch and switches off, in the footer passes
// its counters flag, the nozzles beyond the split point. Where that would
// leave a raster of the page unprinted the page is refused when its
// schedule is built (249); every other page prints as the mode intends.
// Swept over page lengths from 1 to several head heights past the footer.
TEST(MleStep, SplitFooterPagesPrintEveryRasterOrAreRefused) {
  enum class Refused { None, Some, All };
  // A one-pass weave whose passes alternate mask groups 1 and 2.
  auto single = [](uint8_t repeat, std::vector<uint16_t> dummyGroups, uint16_t flags) {
    ModeRecipe m = Recipe({8}, 1, 0,
                      {WeaveLayer(1, 0, -16, {8}, {{0, 8}}, {1, 2}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}),
                       WeaveLayer(5, 0, 0, {8}, {{0, 8}}, std::move(dummyGroups))});
    m.flags = flags;
    return WithSplit(m, repeat, 2);
  };
  const ModeRecipe pitch2 =
      WithSplit(Recipe({10}, 2, 20,
                     {WeaveLayer(1, 0, -10, {5}, {{0, 10}}, {1}), WeaveLayer(3, 0, -10, {5}, {{0, 5}}, {1}, {0}, {6}),
                      WeaveLayer(2, -10, 0, {5}, {{0, 10}}), WeaveLayer(4, 0, -10, {5}, {{5, 10}}, {1}, {0}, {6}),
                      WeaveLayer(5, 0, 0, {5}, {{0, 5}}, {1})}),
                2, 4);
  // Two POL weaves interleaved: passes 2 rasters apart alternate mask
  // groups 1 and 2 with sub-masks 0 and 1, so every raster is printed by a
  // POL pair of each sub-mask.
  const ModeRecipe twoGroups =
      WithSplit(Recipe({8}, 1, 16,
                     {WeaveLayer(1, 0, -8, {2}, {{0, 8}}, {1, 2}, {0, 1}),
                      WeaveLayer(3, 0, -8, {2}, {{0, 4}}, {1, 2}, {0}, {5}), WeaveLayer(2, -8, 0, {2}, {{0, 8}}),
                      WeaveLayer(4, 0, -8, {2}, {{4, 8}}, {1, 2}, {0}, {5}),
                      WeaveLayer(5, 0, 0, {2}, {{0, 4}}, {1, 2}, {0, 1})}),
                2, 4);
  // A mode of the coverage table with a footer split of repeat count 2.
  auto split = [](const char* what) {
    for (const Row& r : CoverageRows())
      if (std::string(r.what) == what) return WithSplit(r.mode, 2, r.mode.passCycle);
    ADD_FAILURE() << "no row " << what;
    return ModeRecipe{};
  };
  struct Case {
    const char* what;
    ModeRecipe mode;
    Refused refused;
    size_t subMasks = 1;
    uint32_t shortest = 1;  // shorter pages end the normal layer before its start (246)
    bool flagged = false;   // some printed page has a flagged footer pass
  };
  const Case cases[] = {
      // Every grouped dummy pass is emptied: the footer passes print nothing.
      {"POL weave, repeat 1", SplitPolWeave(1, -8), Refused::All},
      // One dummy pass per group is kept: a page whose bottom needs the
      // second footer pass would lose it.
      {"POL weave, repeat 2", SplitPolWeave(2, -8), Refused::Some},
      // The first two footer passes are flagged; the second one's split
      // point lies before its rasters inside the page. The pages that the
      // first pass ends print, its split point being its end.
      {"POL weave, repeat 4", SplitPolWeave(4, -8), Refused::Some, 1, 1, true},
      // Four footer passes take over more dummy passes than the two kept.
      {"POL weave, longer footer", SplitPolWeave(3, -16), Refused::All},
      {"POL weave, pitch 2", pitch2, Refused::None},
      {"two mask groups with their sub-masks", twoGroups, Refused::Some, 2},
      // One dummy pass per group is all that the footer passes take, and
      // none of them is flagged.
      {"one-pass weave, grouped dummies, repeat 2", single(2, {1, 2}, 0), Refused::None, 1, 16},
      // The first footer pass is flagged, and without a lower POL layer its
      // split point stays at its first nozzle: it would print nothing.
      {"one-pass weave, grouped dummies, repeat 3", single(3, {1, 2}, 0), Refused::All, 1, 16},
      // Without grouped dummies nothing is emptied or flagged, also where
      // the normal layer's groups would be pre-assigned to footer passes.
      {"one-pass weave, ungrouped dummies, pre-assignment flag", single(3, {0}, 0x4000), Refused::None, 1, 16},
      // The split's footer sweep leaves out the builders that pair the
      // footer passes with the FTrans overlap parts, with the POL priority
      // layer and across the MWSW switch.
      {"FTrans with an overlap", split("FTrans with an overlap"), Refused::All, 1, 24},
      {"POL with a footer and a priority layer", split("POL with a footer and a priority layer"), Refused::All, 1, 12},
      {"MWSW POL layer 7 with a footer", split("MWSW POL layer 7 with a footer"), Refused::Some, 2, 25},
      // Where those builders change nothing in the footer passes, the
      // pages print.
      {"FTrans", split("FTrans"), Refused::None, 1, 24},
      // Also where no dummy pass is left and the footer prints nothing.
      {"MWSW with a footer", split("MWSW with a footer"), Refused::None, 1, 24},
  };
  for (const Case& k : cases) {
    Row row{k.what, k.mode, {}, 5};
    row.subMasks = k.subMasks;
    row.mayRefuse = true;
    for (uint32_t length = k.shortest; length <= 64; ++length) row.lengths.push_back(length);
    row.lengths.push_back(1001);
    Seen seen;
    for (uint32_t length : row.lengths) CheckCoverage(row, length, seen);
    EXPECT_EQ(seen.refused > 0, k.refused != Refused::None) << k.what;
    EXPECT_EQ(seen.accepted > 0, k.refused != Refused::All) << k.what;
    EXPECT_EQ(seen.splitFlags > 0, k.flagged) << k.what;
  }
}

// The dummy passes of a 40-raster page with a footer (feed 4). Normal
// passes at 0, 8 and 16 and footer passes from 24: the page is refused
// (244) when nothing continues the weave below the normal phase: no dummy
// layer, or one whose passes (0 and 8) stop above the normal phase's end.
// Normal passes up to 32 (end 0) and footer passes from 32: the dummy
// layer has no pass left, and the one footer pass prints nothing.
TEST(MleStep, FooterDummyPasses) {
  struct Case {
    const char* what;
    std::vector<qztest::PeLayer> layers;
    uint32_t rc;
  };
  const qztest::PeLayer normal = WeaveLayer(1, 0, -24, {8}, {{0, 8}}), footer = WeaveLayer(2, -16, 0, {4}, {{0, 8}});
  const Case cases[] = {
      {"no dummy layer", {normal, footer}, kMleErrDummyPasses},
      {"dummy layer ending above the normal phase", {normal, footer, WeaveLayer(5, 0, 8, {8}, {{0, 8}})}, kMleErrDummyPasses},
      {"no dummy pass left", {WeaveLayer(1, 0, 0, {8}, {{0, 8}}), WeaveLayer(2, -8, 0, {4}, {{0, 8}}), WeaveLayer(5, 0, 0, {8}, {{0, 8}})}, 0},
  };
  for (const Case& k : cases) {
    Scheduler s(ModeResource(Recipe({8}, 1, 0, k.layers)));
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 40, 1, colour, 0, nullptr), 0u);
    uint32_t vpos = 0;
    ASSERT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), k.rc) << k.what;
    if (k.rc == 0) {
      const MLE_SCHEDULE& sc = s.mle->schedule;
      EXPECT_EQ(sc.phaseCount[2], 5);
      EXPECT_EQ(sc.dummyPassNum, 0);
      ASSERT_EQ(sc.phaseCount[5], 1);
      EXPECT_EQ(sc.layerStart[4], 32);
      EXPECT_GE(sc.footer[0].first, sc.footer[0].end);
    }
    MLE_EndPage(s.mle);
  }
}

TEST(MleStep, EveryFailedScheduleAllocationLeaksNothing) {
  ModeRecipe m = Recipe({5, 5}, 1, 0,
                    {WeaveLayer(1, 0, -16, {9}, {{0, 9}}), WeaveLayer(36, 0, 0, {9}, {{4, 5}}), WeaveLayer(2, -8, 0, {4}, {{0, 9}}),
                     WeaveLayer(5, 0, 0, {9}, {{0, 9}})});
  m.overlaps = {1};
  PeResource r = ModeResource(m);
  r.units[0].sources[0].unitFlags = 0x20;  // footer split
  r.units[0].footerSplitRepeat = 2;
  bool succeeded = false;
  for (long k = 1; !succeeded && k < 40; ++k) {
    Scheduler s(r);
    const uint8_t colour[] = {1};
    ASSERT_EQ(MLE_StartPage(s.mle, 50, 1, colour, 0, nullptr), 0u);
    s.host.FailAllocation(k);
    uint32_t vpos = 0;
    const uint32_t rc = MLE_CreateSchedulingTable(s.mle, 0, &vpos);
    succeeded = rc == 0;
    if (!succeeded) {
      // The layer copy, the schedule's arrays, or LHT's per-nozzle arrays.
      EXPECT_TRUE(rc == kMleErrLayerCopy || rc == kMleErrScheduleAlloc || (rc >= 902 && rc <= 905)) << k << " " << rc;
    }
    // The destructor frees what the failed build left.
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace

namespace {

// A POL priority layer at the end of the normal phase (kind 14) with two
// feeds: ranges [6, 8) under mask 5 and [4, 8) under mask 6, moved onto
// the last two normal passes (16 and 24 at 40 rasters). The first footer
// pass stands at 24, so its walk starts past the normal pass at 16; the
// pass at 24 is still the priority layer's second pass: nozzles 4..7 go
// under mask 6. (The footer layer stands first: the priority layer acts on
// the footer pass's used nozzles.)
TEST(MleStep, PriorityLayerCountsItsPassesFromItsStart) {
  ModeRecipe m = Recipe({8}, 1, 0,
                    {WeaveLayer(1, 0, -16, {8}, {{0, 8}}), WeaveLayer(2, -16, 0, {4}, {{0, 8}}),
                     WeaveLayer(14, 0, 8, {8, 8}, {{6, 8}, {4, 8}}, {0}, {0}, {5, 6}), WeaveLayer(5, 0, 0, {4}, {{0, 8}})});
  Scheduler s(ModeResource(m));
  const uint8_t colour[] = {1};
  ASSERT_EQ(MLE_StartPage(s.mle, 40, 1, colour, 0, nullptr), 0u);
  uint32_t vpos = 0;
  ASSERT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), 0u);
  ASSERT_EQ(s.mle->schedule.phaseCount[2], 4);
  ASSERT_EQ(MakeHeadTable(s.mle, 4), 1);
  const MLE_HEAD_TABLE& h = s.mle->head;
  EXPECT_EQ(h.position, 24);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(h.nozzleStates[n], n < 4 ? 1 : 2) << n;
    EXPECT_EQ(h.nozzleMasks[n], n < 4 ? 0xFFFF : 6) << n;
  }
  MLE_EndPage(s.mle);
}

}  // namespace
