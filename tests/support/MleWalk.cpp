/*
 * Builds pass-engine resources from a ModeRecipe and walks a scheduler across a whole page,
 * recording which nozzles print in each pass. ModeResource starts from the smallest page-ready
 * resource and overwrites unit 0 and mode 0; WithSplit and SplitPolWeave prepare recipes for it,
 * and PageCodes gives the colour codes that WalkPage hands to MLE_StartPage. WalkPage calls
 * StartPage and CreateSchedulingTable, then for each pass MakeHeadTable, GetNozzleInfo per head
 * and colour, and Next until the end flag is set, and finally EndPage. Any non-zero return stops
 * the walk with rc set and skips EndPage.
 */
#include "MleWalk.h"

namespace mletest {

qztest::PeResource ModeResource(const ModeRecipe& m) {
  qztest::PeResource r = qztest::SmallestPageReadyResource();
  r.headNozzles = m.heads;
  r.headOverlaps = m.overlaps;
  qztest::PeUnit& u = r.units[0];
  // Every head is used, and the codes 1..n repeat once per head: 2 heads and 3 colours give 1, 2,
  // 3, 1, 2, 3.
  u.useHead.assign(m.heads.size(), 1);
  u.passCycle = m.passCycle;
  const auto colours = static_cast<int16_t>(m.colorOffsets.size());
  u.colors = colours;
  u.colorCodes.clear();
  for (size_t h = 0; h < m.heads.size(); ++h)
    for (int c = 0; c < colours; ++c) u.colorCodes.push_back(static_cast<uint8_t>(c + 1));
  u.colorValues = m.colorOffsets;
  qztest::PeMode& mode = r.modes[0];
  mode.pitch = m.pitch;
  mode.topOffset = m.topOffset;
  mode.flags = m.flags;
  mode.layers = m.layers;
  mode.nullPasses = m.nullPasses;
  mode.baseFeed = m.baseFeed;
  u.sources[0].unitFlags = m.unitFlags;
  u.footerSplitRepeat = m.splitRepeat;
  if (!m.layered.empty()) {
    // A layered table adds unit flag 0x40 and replaces the r40 lists with one entry per logical
    // code.
    u.sources[0].unitFlags |= 0x40;
    u.r40Codes.clear(), u.r40Values.clear(), u.r40Shifts.clear();
    for (const auto& [logical, physical] : m.layered) {
      u.r40Values.push_back(logical);
      u.r40Codes.push_back(physical.first);
      u.r40Shifts.push_back(physical.second);
    }
  }
  // With an FTrans or MWSW layer, its feed table: one normal cycle.
  for (const qztest::PeLayer& l : m.layers)
    if (l.kind == 1) {
      // cycle is the sum of the normal layer's feeds, so feeds {4} give 4. The FTrans (kind 10) or
      // MWSW (kind 6) table holds that single entry.
      uint16_t cycle = 0;
      for (uint16_t f : l.feeds) cycle = static_cast<uint16_t>(cycle + f);
      for (const qztest::PeLayer& t : m.layers)
        if (t.kind == 10) mode.ftrans = {{cycle}, {0}, {0}, {0}};
        else if (t.kind == 6) mode.mwsw = {{cycle}, {}, {0}, {0}};
    }
  for (const qztest::PeLayer& l : m.layers)
    if (l.kind == 1) {
      // Remainders, values and layers are zero-filled to the feeds' length; a later kind-1 layer
      // would overwrite an earlier one.
      mode.normal.feeds = l.feeds;
      mode.normal.remainders.assign(l.feeds.size(), 0);
      mode.normal.values.assign(l.feeds.size(), 0);
      mode.normal.layers.assign(l.feeds.size(), 0);
    }
  return r;
}

ModeRecipe WithSplit(ModeRecipe m, uint8_t repeat, uint16_t passCycle) {
  // This assignment replaces unitFlags entirely, so any flags the recipe already had are dropped.
  m.unitFlags = 0x20;
  m.splitRepeat = repeat;
  m.passCycle = passCycle;
  return m;
}

ModeRecipe SplitPolWeave(uint8_t repeat, int32_t footer) {
  ModeRecipe m;
  m.topOffset = 16;
  m.layers = {WeaveLayer(1, 0, footer, {4}, {{0, 8}}, {1}), WeaveLayer(3, 0, footer, {4}, {{0, 4}}, {1}, {0}, {5}),
              WeaveLayer(2, footer, 0, {4}, {{0, 8}}), WeaveLayer(4, 0, footer, {4}, {{4, 8}}, {1}, {0}, {5}),
              WeaveLayer(5, 0, 0, {4}, {{0, 4}}, {1})};
  return WithSplit(m, repeat, 2);
}

std::vector<uint8_t> PageCodes(const ModeRecipe& m) {
  std::vector<uint8_t> codes;
  for (const auto& [logical, physical] : m.layered) codes.push_back(logical);
  // Codes 1..n are used only when there is no layered table.
  for (size_t c = 0; m.layered.empty() && c < m.colorOffsets.size(); ++c) codes.push_back(static_cast<uint8_t>(c + 1));
  return codes;
}

PageWalk WalkPage(Scheduler& s, uint32_t length, const std::vector<uint8_t>& codes) {
  PageWalk w;
  const int colours = static_cast<int>(codes.size());
  w.rc = MLE_StartPage(s.mle, length, static_cast<int16_t>(colours), codes.data(), 0, &w.headTop);
  if (w.rc != 0) return w;
  uint32_t vpos = 0;
  w.rc = MLE_CreateSchedulingTable(s.mle, 0, &vpos);
  if (w.rc != 0) return w;
  for (int k = 0; k < kMlePhaseNum; ++k) {
    w.phases[k] = s.mle->schedule.phaseCount[k];
    w.phaseTotal += w.phases[k];
  }
  if (const MLE_SPLIT_RECORD* split = s.mle->schedule.split; split != nullptr && split->passFlags != nullptr)
    for (int k = 0; k < w.phases[5]; ++k) w.splitFlags += split->passFlags[k];
  const int heads = s.mle->table->headNum;
  const int16_t* offsets = s.mle->head.offsets;
  // The loop runs until MLE_Next sets end to non-zero.
  for (uint8_t end = 0; end == 0;) {
    if ((w.rc = MLE_MakeHeadTable(s.mle)) != 0) return w;
    PassRecord pass{MLE_GetVPos(s.mle), {}};
    // Each pass must sit at the position reported by CreateSchedulingTable or by the previous
    // Next.
    EXPECT_EQ(pass.vpos, vpos);
    for (int c = 0; c < colours; ++c) {
      std::vector<bool> seen;
      for (int h = 0; h < heads; ++h) {
        MLE_NOZZLE_INFO* info = nullptr;
        if ((w.rc = MLE_GetNozzleInfo(s.mle, h, c, &info)) != 0) return w;
        // The head's offset turns head nozzles into virtual nozzles. For one colour, seen keeps a
        // virtual nozzle that an earlier head already recorded from being recorded twice.
        const int base = offsets != nullptr ? offsets[h] : 0;
        for (int i = 0; i < info->endNozzle - info->firstNozzle; ++i) {
          if (info->states[i] == 0) continue;
          const int v = base + info->firstNozzle + i;
          if (static_cast<int>(seen.size()) <= v) seen.resize(v + 1);
          if (seen[v]) continue;  // the shared nozzle of two overlapping heads
          seen[v] = true;
          // raster = signed head position + nozzle × pitch: position 16, nozzle 3 and pitch 2 give
          // 22. The sum is taken in 64 bits.
          const int64_t raster = int64_t{static_cast<int32_t>(info->headPosition)} + int64_t{info->firstNozzle + i} * info->pitch;
          pass.prints.push_back({c, h, v, raster, info->states[i], info->masks[i], info->subMask});
        }
      }
    }
    w.passes.push_back(std::move(pass));
    if ((w.rc = MLE_Next(s.mle, &vpos, &end)) != 0) return w;
    // The 4,000,000-pass cap ends a schedule that never sets end, and EndPage is still called
    // afterwards.
    if (w.passes.size() > 4'000'000) break;
  }
  MLE_EndPage(s.mle);
  return w;
}

}  // namespace mletest
