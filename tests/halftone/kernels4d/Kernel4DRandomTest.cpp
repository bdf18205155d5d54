// Random bands within each four-input kernel's contract, checked against the
// per-pixel model of Kernel4DReference (every plane line in full, the column
// past the end included, the intent lines and the written area) for all 56
// kernels, and the identities between forms: under-white with no clear
// position is the plain form, the user form without marked pixels is
// Normal, and plane k is the same for every ink count when the N-ink LUTs
// are the first N inks of one 12-ink LUT. The pattern-dither forms run on
// bands with uniform runs too, with upper values 0, 255 or in range per
// LUT element; with upper values 0 each writes what its form without
// pattern dither writes.
// Input buffers are sized to the last sample read, so AddressSanitizer
// reports any read at or past `end`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kernel4DReference.h"
#include "halftone/colour/JFKColorCvtTables.h"
#include "halftone/kernels4dpd/JFKColorConvert4DPdKernels.h"
#include "support/KernelFixture.h"

using namespace k3test;
using k4ref::Geometry;

namespace {

// The forms of the family with the geometries their rows hold.
struct FormKind {
  uint32_t bits;
  bool expand, reduce;
};
constexpr FormKind kForms[] = {{kJFKCvtFormPlain, true, true},
                               {kJFKCvtFormUser, false, false},
                               {kJFKCvtFormUnderWhite, true, false},
                               {kJFKCvtFormUser | kJFKCvtFormUnderWhite, false, false}};

struct Case {
  uint32_t form = 0;
  Geometry geo = Geometry::kNormal;
  int32_t scale = 1;
  int start = 0, count = 0;
  int widthSlack = 0;
  uint32_t seed = 0;
  uint32_t method = 0;
  int32_t clearPos = -1;
  BandRecipe recipe;
  std::vector<PixelIn> line0, line1;

  int End() const { return start + count; }
  int Width() const {
    const int maxWidth = std::max(End() + widthSlack, 1);
    return geo == Geometry::kReduceH ? (maxWidth + 1) / 2 : maxWidth * scale;
  }
};

int Clamp(int v) { return std::clamp(v, 0, 255); }

Case MakeCase(Rng& rng, const FormKind& kind, int n, bool pd = false) {
  Case c;
  c.form = kind.bits | (pd ? kJFKCvtFormPd : 0u);
  const int geometries = kind.reduce ? 2 : kind.expand ? 1 : 0;
  c.geo = static_cast<Geometry>(rng.In(0, geometries));
  const int32_t scales[] = {1, 2, 4, 8};
  switch (c.geo) {
    case Geometry::kNormal:
      c.scale = scales[rng.In(0, 3)];
      c.recipe.sameLine = rng.Chance(25);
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
  c.start = rng.In(0, 9);
  c.count = rng.Chance(5) ? 0 : rng.In(1, 67);
  if (c.geo == Geometry::kReduceH) {
    c.start &= ~1;
    c.count &= ~1;
  }
  c.widthSlack = rng.In(0, 2);
  c.seed = rng.Next();
  c.method = rng.In(0, 1);
  c.clearPos = rng.Chance(25) ? -1 : rng.In(0, n - 1);
  c.recipe.components = 4;
  c.recipe.end = c.End();
  c.recipe.bytesPerSample = rng.In(1, 2);
  c.recipe.lowByte = static_cast<uint8_t>(rng.Next());
  c.recipe.layout = static_cast<Layout>(rng.In(0, 3));
  const int steps[] = {0, 0, 1, 3};
  c.recipe.intentStep = (kind.bits & kJFKCvtFormUser) != 0 ? rng.In(1, 2) : steps[rng.In(0, 3)];

  // Line 0 wanders through colour space with jumps and stretches of
  // nothing (blank pixels for the under-white rule); line 1 follows it with
  // noise, so blocks come out flat and not flat, smoothed and not.
  int colour[4] = {rng.In(0, 255), rng.In(0, 255), rng.In(0, 255), rng.In(0, 255)};
  uint32_t cls = 0;
  const int marked = rng.In(0, 3) * 10;
  // Pattern dither wants uniform runs too: both lines one colour for a while.
  const bool runs = pd && rng.Chance(50);
  int runLeft = 0;
  for (int i = 0; i < c.End(); ++i) {
    const bool jump = rng.Chance(12);
    if (runs && runLeft > 0) {
      --runLeft;
    } else {
      for (int& v : colour) v = jump ? (rng.Chance(40) ? rng.In(0, 1) : rng.In(0, 255)) : Clamp(v + rng.In(-7, 7));
      if (runs) runLeft = rng.In(0, 12);
    }
    if (rng.Chance(15)) cls = static_cast<uint32_t>(rng.In(0, 3));
    const uint32_t bits = (rng.Chance(marked) ? 0x04u : 0u) | (rng.Chance(10) ? 0x10u : 0u);
    c.line0.push_back(PixelIn{colour[0], colour[1], colour[2], cls | bits, colour[3]});
    const int spread = runs && runLeft > 0 ? 0 : rng.Chance(70) ? 13 : 40;
    const uint32_t cls1 = rng.Chance(85) ? cls : static_cast<uint32_t>(rng.In(0, 3));
    const uint32_t bits1 = rng.Chance(80) ? bits : (rng.Chance(marked) ? 0x04u : 0u);
    if (rng.Chance(10)) {
      c.line1.push_back(c.line0.back());
    } else {
      int v[4];
      for (int k = 0; k < 4; ++k) v[k] = colour[k] < 2 && rng.Chance(50) ? colour[k] : Clamp(colour[k] + rng.In(-spread, spread));
      c.line1.push_back(PixelIn{v[0], v[1], v[2], cls1 | bits1, v[3]});
    }
  }
  return c;
}

JFKColorConvertKernel KernelOf(uint32_t form, Geometry g, int n) {
  const JFKColorCvtFuncRow* row = nullptr;
  const auto pick = [&](const auto& table) {
    for (const auto& r : table) {
      if (r.inkCount == n) row = &r;
    }
  };
  if (form == kJFKCvtFormPlain) pick(Color4DFuncTable);
  if (form == kJFKCvtFormUser) pick(Color4DUserSpecFuncTable);
  if (form == kJFKCvtFormUnderWhite) pick(Color4DUnderWhiteFuncTable);
  if (form == (kJFKCvtFormUser | kJFKCvtFormUnderWhite)) pick(Color4DUserSpecUnderWhiteFuncTable);
  if (form == kJFKCvtFormPd) pick(Color4DPatternDFuncTable);
  if (form == (kJFKCvtFormUser | kJFKCvtFormPd)) pick(Color4DUserSpecPatternDFuncTable);
  if (form == (kJFKCvtFormUnderWhite | kJFKCvtFormPd)) pick(Color4DUnderWhitePatternDFuncTable);
  if (form == (kJFKCvtFormUser | kJFKCvtFormUnderWhite | kJFKCvtFormPd)) pick(Color4DUserSpecUnderWhitePatternDFuncTable);
  return g == Geometry::kNormal ? row->normal : g == Geometry::kExpand ? row->expandH2NxV2 : row->reduceH;
}

// One 12-ink random LUT pair (different grids, curves and position tables
// per element) with its prefixes by word count, and a random user table.
struct LutSet {
  std::map<int, std::unique_ptr<TestLut>> e0, e1;
  std::vector<uint32_t> user;
  LutSet() {
    auto full0 = RandomLut(12, 0x1234567u, 0, 4);
    auto full1 = RandomLut(12, 0x89ABCDEu, 1, 4);
    // Element 1's own position table must not be used.
    for (int32_t& p : full1->lut->preTable) p = 7936 - p;
    e0[4] = PrefixLut(*full0, 4);
    e1[4] = PrefixLut(*full1, 4);
    e0[8] = PrefixLut(*full0, 8);
    e1[8] = PrefixLut(*full1, 8);
    e0[12] = std::move(full0);
    e1[12] = std::move(full1);
    uint32_t s = 99;
    user.resize(256 * 3);
    for (uint32_t& w : user) {
      s = s * 1664525u + 1013904223u;
      w = s;
    }
  }
  // The LUT of n inks: the grid of its word count.
  const TestLut& E0(int n) const { return *e0.at(4 * ((n + 3) / 4)); }
  const TestLut& E1(int n) const { return *e1.at(4 * ((n + 3) / 4)); }
  // The user table of n inks: entries of ceil(n / 4) words.
  std::vector<uint32_t> User(int n) const {
    const int words = (n + 3) / 4;
    std::vector<uint32_t> t(256 * words);
    for (int e = 0; e < 256; ++e) {
      for (int w = 0; w < words; ++w) t[e * words + w] = user[e * 3 + w];
    }
    return t;
  }
  static const LutSet& Get() {
    static const LutSet set;
    return set;
  }
  // Upper values of LUT colour orders 0 and 2 of both elements (shared by
  // the ink counts of one word count).
  void SetUpper(int n, const uint32_t (&u)[4]) const {
    E0(n).lut->patternDitherUpper[0] = u[0];
    E0(n).lut->patternDitherUpper[2] = u[1];
    E1(n).lut->patternDitherUpper[0] = u[2];
    E1(n).lut->patternDitherUpper[2] = u[3];
  }
};

// Upper values 0, 255 or in range, each on its own.
void RandomUpper(Rng& rng, int n) {
  uint32_t u[4];
  for (uint32_t& v : u) {
    const uint32_t picks[] = {0, 255, static_cast<uint32_t>(rng.In(1, 254)), static_cast<uint32_t>(rng.In(1, 80))};
    v = picks[rng.In(0, 3)];
  }
  LutSet::Get().SetUpper(n, u);
}

struct Result {
  std::unique_ptr<TestInterm> interm;
  OutputModel model;
};

Result RunCase(const Case& c, int n, uint32_t form, bool withModel) {
  const LutSet& luts = LutSet::Get();
  const TestBand band(c.recipe, c.line0, c.recipe.sameLine ? c.line0 : c.line1);
  const std::vector<uint32_t> user = luts.User(n);
  Result r;
  r.interm = std::make_unique<TestInterm>(n, c.Width(), c.recipe.intentStep != 0, c.recipe.sameLine, c.method,
                                          c.clearPos < n ? c.clearPos : -1);
  JFKSetWritingArea(r.interm->Get(), 1, 3);
  r.interm->Fill(static_cast<uint8_t>(c.seed));
  r.model = OutputModel::Of(*r.interm, n, c.recipe.sameLine, c.method);
  const bool isUser = (form & kJFKCvtFormUser) != 0;
  EXPECT_EQ(0, RunKernel(KernelOf(form, c.geo, n), luts.E0(n), luts.E1(n), *r.interm, c.seed, band, c.scale, c.start,
                         c.End(), isUser ? user.data() : nullptr));
  if (withModel) {
    k4ref::Form f;
    f.userTable = isUser ? user.data() : nullptr;
    f.underWhite = (form & kJFKCvtFormUnderWhite) != 0;
    f.clearPos = c.clearPos;
    f.patternDither = (form & kJFKCvtFormPd) != 0;
    k4ref::Convert(c.geo, f, luts.E0(n), luts.E1(n), r.model, c.seed, band, c.scale, c.start, c.End());
  }
  return r;
}

std::string Describe(const Case& c, int n) {
  const LutSet& luts = LutSet::Get();
  const auto* u0 = luts.E0(n).lut->patternDitherUpper;
  const auto* u1 = luts.E1(n).lut->patternDitherUpper;
  return "upper " + std::to_string(u0[0]) + "/" + std::to_string(u0[2]) + " " + std::to_string(u1[0]) + "/" +
         std::to_string(u1[2]) + " form " + std::to_string(c.form) + " geometry " + std::to_string(static_cast<int>(c.geo)) + " N " +
         std::to_string(n) + " scale " + std::to_string(c.scale) + " start " + std::to_string(c.start) + " count " +
         std::to_string(c.count) + " bps " + std::to_string(c.recipe.bytesPerSample) + " layout " +
         std::to_string(static_cast<int>(c.recipe.layout)) + " intent step " + std::to_string(c.recipe.intentStep) +
         " same line " + std::to_string(c.recipe.sameLine) + " method " + std::to_string(c.method) + " clear " +
         std::to_string(c.clearPos) + " seed " + std::to_string(c.seed);
}

// Every plane line in full, the intent lines and the written area.
void ExpectSame(const TestInterm& got, const OutputModel& want, int n, bool sameLine) {
  const int w = want.width;
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l < 2; ++l) {
      ASSERT_EQ(0, std::memcmp(got.Ink(k, l), want.ink[k][sameLine ? 0 : l].data(), w)) << "plane " << k << " line " << l;
    }
  }
  if (want.hasIntent) {
    for (int l = 0; l < 2; ++l) {
      ASSERT_EQ(0, std::memcmp(got.IntentLine(l), want.intent[sameLine ? 0 : l].data(), w)) << "intent line " << l;
    }
  }
  uint32_t start = 0, width = 0;
  JFKGetWrittenArea(got.Get(), &start, &width);
  ASSERT_EQ(start, want.areaStart);
  ASSERT_EQ(width, want.areaWidth);
}

}  // namespace

TEST(Kernel4DRandom, MatchesPerPixelModel) {
  Rng rng(20261213);
  for (const FormKind& kind : kForms) {
    for (int n : kJFKColorConvert4DInkCounts) {
      for (int i = 0; i < 60; ++i) {
        const Case c = MakeCase(rng, kind, n);
        SCOPED_TRACE(Describe(c, n));
        const Result r = RunCase(c, n, c.form, true);
        ExpectSame(*r.interm, r.model, n, c.recipe.sameLine);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Under-white with no clear position writes what the plain form writes;
// the user form on a band without marked pixels writes what Normal writes.
TEST(Kernel4DRandom, FormsReduceToTheirCounterparts) {
  Rng rng(4242);
  for (int n : kJFKColorConvert4DInkCounts) {
    for (int i = 0; i < 40; ++i) {
      const FormKind& kind = kForms[rng.In(1, 3)];
      Case c = MakeCase(rng, kind, n);
      c.clearPos = -1;
      for (auto* line : {&c.line0, &c.line1}) {
        for (PixelIn& p : *line) p.intent &= ~0x04u;
      }
      SCOPED_TRACE(Describe(c, n));
      const Result form = RunCase(c, n, c.form, false);
      const Result plain = RunCase(c, n, kJFKCvtFormPlain, true);
      ExpectSame(*form.interm, plain.model, n, c.recipe.sameLine);
      if (HasFatalFailure()) return;
    }
  }
}

// Every ink count's planes equal the first planes of the 12-ink run.
static void ExpectPlanesAgreeAcrossInkCounts(const Case& c) {
  const Result full = RunCase(c, 12, c.form, false);
  const int w = full.interm->LineSize();
  for (int n : kJFKColorConvert4DInkCounts) {
    const Result part = RunCase(c, n, c.form, false);
    for (int k = 0; k < n; ++k) {
      for (int l = 0; l < 2; ++l) {
        ASSERT_EQ(0, std::memcmp(part.interm->Ink(k, l), full.interm->Ink(k, l), w))
            << "N " << n << " plane " << k << " line " << l;
      }
    }
  }
}

TEST(Kernel4DRandom, PlanesAgreeAcrossInkCounts) {
  Rng rng(777);
  for (int i = 0; i < 40; ++i) {
    const FormKind& kind = kForms[rng.In(0, 3)];
    Case c = MakeCase(rng, kind, 4);
    SCOPED_TRACE(Describe(c, 12));
    ExpectPlanesAgreeAcrossInkCounts(c);
    if (HasFatalFailure()) return;
  }
}

TEST(Kernel4DRandom, PatternDitherMatchesPerPixelModel) {
  Rng rng(20261214);
  for (const FormKind& kind : kForms) {
    for (int n : kJFKColorConvert4DInkCounts) {
      for (int i = 0; i < 40; ++i) {
        const Case c = MakeCase(rng, kind, n, true);
        RandomUpper(rng, n);
        SCOPED_TRACE(Describe(c, n));
        const Result r = RunCase(c, n, c.form, true);
        ExpectSame(*r.interm, r.model, n, c.recipe.sameLine);
        if (HasFatalFailure()) return;
      }
    }
  }
  const uint32_t none[4] = {0, 0, 0, 0};
  for (int n : {4, 8, 12}) LutSet::Get().SetUpper(n, none);
}

// With upper values 0 every pattern-dither kernel writes what its form
// without pattern dither writes; without marked pixels and without a clear
// position the pattern-dither forms reduce to the plain one with pattern
// dither (upper values in range).
TEST(Kernel4DRandom, PatternDitherFormsReduceToTheirCounterparts) {
  Rng rng(4343);
  const uint32_t none[4] = {0, 0, 0, 0};
  for (int n : kJFKColorConvert4DInkCounts) {
    for (int i = 0; i < 30; ++i) {
      const FormKind& kind = kForms[rng.In(0, 3)];
      Case c = MakeCase(rng, kind, n, true);
      LutSet::Get().SetUpper(n, none);
      SCOPED_TRACE(Describe(c, n));
      const Result pd = RunCase(c, n, c.form, false);
      const Result counterpart = RunCase(c, n, kind.bits, true);
      ExpectSame(*pd.interm, counterpart.model, n, c.recipe.sameLine);
      if (HasFatalFailure()) return;

      if (kind.bits == kJFKCvtFormPlain) continue;
      const uint32_t some[4] = {255, static_cast<uint32_t>(rng.In(1, 200)), 255, 255};
      LutSet::Get().SetUpper(n, some);
      c.clearPos = -1;
      for (auto* line : {&c.line0, &c.line1}) {
        for (PixelIn& p : *line) p.intent &= ~0x04u;
      }
      const Result form = RunCase(c, n, c.form, false);
      const Result plain = RunCase(c, n, kJFKCvtFormPd, true);
      ExpectSame(*form.interm, plain.model, n, c.recipe.sameLine);
      if (HasFatalFailure()) return;
    }
  }
  for (int n : {4, 8, 12}) LutSet::Get().SetUpper(n, none);
}

TEST(Kernel4DRandom, PatternDitherPlanesAgreeAcrossInkCounts) {
  Rng rng(778);
  for (int i = 0; i < 30; ++i) {
    const FormKind& kind = kForms[rng.In(0, 3)];
    Case c = MakeCase(rng, kind, 4, true);
    uint32_t u[4];
    for (uint32_t& v : u) v = static_cast<uint32_t>(rng.In(0, 300));
    for (int n : {4, 8, 12}) LutSet::Get().SetUpper(n, u);
    SCOPED_TRACE(Describe(c, 12));
    ExpectPlanesAgreeAcrossInkCounts(c);
    if (HasFatalFailure()) return;
  }
  const uint32_t none[4] = {0, 0, 0, 0};
  for (int n : {4, 8, 12}) LutSet::Get().SetUpper(n, none);
}
