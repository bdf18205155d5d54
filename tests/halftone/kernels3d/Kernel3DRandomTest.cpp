// Random bands within each kernel's contract, checked two ways:
//  - against the per-pixel model of Kernel3DReference (every plane line in
//    full, the column past the end included, the intent lines and the
//    written area);
//  - across ink counts: with the N-ink LUTs made of the first N inks of one
//    12-ink LUT, plane k is the same for every N.
// Input buffers are sized to the last sample read, so AddressSanitizer
// reports any read at or past `end`; the line comparison in full shows any
// write outside the room the intermediate object keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Kernel3DFixture.h"
#include "Kernel3DReference.h"

using namespace k3test;
using k3ref::Geometry;

namespace {

class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int In(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
  bool Chance(int percent) { return In(0, 99) < percent; }

 private:
  uint32_t s_;
};

struct Case {
  Geometry geo = Geometry::kNormal;
  int32_t scale = 1;
  int start = 0, count = 0;
  int widthSlack = 0;
  uint32_t seed = 0;
  uint32_t method = 0;
  BandRecipe recipe;
  std::vector<PixelIn> line0, line1;

  int End() const { return start + count; }
  int Width() const {
    const int maxWidth = std::max(End() + widthSlack, 1);
    return geo == Geometry::kReduceH ? (maxWidth + 1) / 2 : maxWidth * scale;
  }
};

int Clamp(int v) { return std::clamp(v, 0, 255); }

Case MakeCase(Rng& rng) {
  Case c;
  c.geo = static_cast<Geometry>(rng.In(0, 2));
  const int32_t scales[] = {1, 2, 4, 8};
  switch (c.geo) {
    case Geometry::kNormal:
      c.scale = scales[rng.In(0, 3)];
      c.recipe.sameLine = c.scale == 1 && rng.Chance(25);
      break;
    case Geometry::kExpand:
      c.scale = scales[rng.In(1, 3)];
      c.recipe.sameLine = true;
      break;
    case Geometry::kReduceH:
      c.scale = 0x20001;
      c.recipe.sameLine = rng.Chance(25);
      break;
  }
  const bool even = c.geo == Geometry::kReduceH;
  c.start = rng.In(0, 9);
  c.count = rng.Chance(5) ? 0 : rng.In(1, 67);
  if (even) {
    c.start &= ~1;
    c.count &= ~1;
  }
  c.widthSlack = rng.In(0, 2);
  c.seed = rng.Next();
  c.method = rng.In(0, 1);
  c.recipe.end = c.End();
  c.recipe.bytesPerSample = rng.In(1, 2);
  c.recipe.lowByte = static_cast<uint8_t>(rng.Next());
  c.recipe.layout = static_cast<Layout>(rng.In(0, 3));
  const int steps[] = {0, 0, 1, 3};
  c.recipe.intentStep = steps[rng.In(0, 3)];

  // Line 0 wanders through colour space with jumps; line 1 follows it with
  // noise, so blocks come out flat and not flat, smoothed and not.
  int colour[3] = {rng.In(0, 255), rng.In(0, 255), rng.In(0, 255)};
  uint32_t cls = 0;
  for (int i = 0; i < c.End(); ++i) {
    const bool jump = rng.Chance(12);
    for (int& v : colour) v = jump ? rng.In(0, 255) : Clamp(v + rng.In(-7, 7));
    if (rng.Chance(15)) cls = static_cast<uint32_t>(rng.In(0, 3));
    const uint32_t upper = rng.Chance(20) ? (rng.Next() & 0xFCu) : 0;
    c.line0.push_back(PixelIn{colour[0], colour[1], colour[2], cls | upper});
    const int spread = rng.Chance(70) ? 13 : 40;
    uint32_t cls1 = rng.Chance(85) ? cls : static_cast<uint32_t>(rng.In(0, 3));
    if (rng.Chance(10)) {
      c.line1.push_back(c.line0.back());
    } else {
      c.line1.push_back(PixelIn{Clamp(colour[0] + rng.In(-spread, spread)), Clamp(colour[1] + rng.In(-spread, spread)),
                                Clamp(colour[2] + rng.In(-spread, spread)), cls1 | upper});
    }
  }
  return c;
}

JFKColorConvertKernel KernelOf(Geometry g, int n) {
  const JFKColorConvert3DPlainRow& row = PlainRow(n);
  return g == Geometry::kNormal ? row.normal : g == Geometry::kExpand ? row.expandH2NxV2 : row.reduceH;
}

// One 12-ink random LUT pair (different grids and curves per element) and
// its prefixes for every ink count of the family.
struct LutSet {
  std::map<int, std::unique_ptr<TestLut>> e0, e1;
  LutSet() {
    auto full0 = RandomLut(12, 0x1234567u, 0);
    auto full1 = RandomLut(12, 0x89ABCDEu, 1);
    // Element 1's own position table must not be used.
    for (int32_t& p : full1->lut->preTable) p = 16128 - p;
    for (int n : kJFKColorConvert3DInkCounts) {
      e0[n] = n == 12 ? nullptr : PrefixLut(*full0, n);
      e1[n] = n == 12 ? nullptr : PrefixLut(*full1, n);
    }
    e0[12] = std::move(full0);
    e1[12] = std::move(full1);
  }
  static const LutSet& Get() {
    static const LutSet set;
    return set;
  }
};

struct Result {
  std::unique_ptr<TestInterm> interm;
  k3ref::Model model;
};

Result RunCase(const Case& c, int n) {
  const LutSet& luts = LutSet::Get();
  const TestBand band(c.recipe, c.line0, c.recipe.sameLine ? c.line0 : c.line1);
  Result r;
  r.interm = std::make_unique<TestInterm>(n, c.Width(), c.recipe.intentStep != 0, c.recipe.sameLine, c.method);
  JFKSetWritingArea(r.interm->Get(), 1, 3);
  r.interm->Fill(static_cast<uint8_t>(c.seed));
  r.model = k3ref::Model::Of(*r.interm, n, c.recipe.sameLine, c.method);
  RunKernel(KernelOf(c.geo, n), *luts.e0.at(n), *luts.e1.at(n), *r.interm, c.seed, band, c.scale, c.start, c.End());
  k3ref::Convert(c.geo, *luts.e0.at(n), *luts.e1.at(n), r.model, c.seed, band, c.scale, c.start, c.End());
  return r;
}

std::string Describe(const Case& c, int n) {
  return "geometry " + std::to_string(static_cast<int>(c.geo)) + " N " + std::to_string(n) + " scale " +
         std::to_string(c.scale) + " start " + std::to_string(c.start) + " count " + std::to_string(c.count) + " bps " +
         std::to_string(c.recipe.bytesPerSample) + " layout " + std::to_string(static_cast<int>(c.recipe.layout)) +
         " intent step " + std::to_string(c.recipe.intentStep) + " same line " + std::to_string(c.recipe.sameLine) +
         " method " + std::to_string(c.method) + " seed " + std::to_string(c.seed);
}

}  // namespace

TEST(Kernel3DRandom, MatchesPerPixelModel) {
  Rng rng(20261212);
  for (int n : kJFKColorConvert3DInkCounts) {
    for (int i = 0; i < 250; ++i) {
      const Case c = MakeCase(rng);
      SCOPED_TRACE(Describe(c, n));
      const Result r = RunCase(c, n);
      const int w = r.model.width;
      for (int k = 0; k < n; ++k) {
        for (int l = 0; l < 2; ++l) {
          ASSERT_EQ(0, std::memcmp(r.interm->Ink(k, l), r.model.ink[k][c.recipe.sameLine ? 0 : l].data(), w))
              << "plane " << k << " line " << l;
        }
      }
      if (r.model.hasIntent) {
        for (int l = 0; l < 2; ++l) {
          ASSERT_EQ(0, std::memcmp(r.interm->IntentLine(l), r.model.intent[c.recipe.sameLine ? 0 : l].data(), w))
              << "intent line " << l;
        }
      }
      uint32_t start = 0, width = 0;
      JFKGetWrittenArea(r.interm->Get(), &start, &width);
      ASSERT_EQ(start, r.model.areaStart);
      ASSERT_EQ(width, r.model.areaWidth);
    }
  }
}

TEST(Kernel3DRandom, PlanesAgreeAcrossInkCounts) {
  Rng rng(777);
  for (int i = 0; i < 120; ++i) {
    const Case c = MakeCase(rng);
    SCOPED_TRACE(Describe(c, 12));
    const Result full = RunCase(c, 12);
    const int w = full.model.width;
    for (int n : kJFKColorConvert3DInkCounts) {
      const Result part = RunCase(c, n);
      for (int k = 0; k < n; ++k) {
        for (int l = 0; l < 2; ++l) {
          ASSERT_EQ(0, std::memcmp(part.interm->Ink(k, l), full.interm->Ink(k, l), w))
              << "N " << n << " plane " << k << " line " << l;
        }
      }
      if (full.model.hasIntent) {
        ASSERT_EQ(0, std::memcmp(part.interm->IntentLine(0), full.interm->IntentLine(0), w)) << "N " << n;
        ASSERT_EQ(0, std::memcmp(part.interm->IntentLine(1), full.interm->IntentLine(1), w)) << "N " << n;
      }
    }
  }
}
