// Random bands within each kernel's contract, checked two ways:
//  - against the per-pixel model of Kernel3DReference (every plane line in
//    full, the column past the end included, the intent lines and the
//    written area);
//  - across ink counts: with the N-ink LUTs made of the first N inks of one
//    12-ink LUT, plane k is the same for every N.
// The plain kernels run in every geometry; the user-table form (random
// tables, 0 to 100 % of the pixels marked) in its Normal geometry; the
// white-print form (random blocks over the setters' ranges in every mode
// and flags pair the job start accepts) in Normal and ExpandH2NxV2.
// Input buffers are sized to the last sample read, so AddressSanitizer
// reports any read at or past `end`; the line comparison in full shows any
// write outside the room the intermediate object keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "support/KernelFixture.h"
#include "Kernel3DReference.h"
#include "halftone/colour/JFKColorCvtTables.h"
#include "halftone/kernels3d/JFKColorConvert3DForms.h"

using namespace k3test;
using k3ref::Geometry;

namespace {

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

enum class FormKind { kPlain, kUser, kWprint, kPd, kUserPd };

Case MakeCase(Rng& rng, FormKind form = FormKind::kPlain) {
  Case c;
  // The user-table kernel serves both slots of its row; white print has no
  // reduction kernel.
  const bool user = form == FormKind::kUser || form == FormKind::kUserPd;
  c.geo = user                        ? Geometry::kNormal
          : form == FormKind::kWprint ? static_cast<Geometry>(rng.In(0, 1))
                                      : static_cast<Geometry>(rng.In(0, 2));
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
  // The user pair runs only with an intent plane.
  c.recipe.intentStep = user ? steps[rng.In(2, 3)] : steps[rng.In(0, 3)];
  // The share of user-marked pixels: none, some, all, or any.
  const int marks[] = {0, 10, 50, 100, rng.In(0, 100)};
  const int markPercent = marks[rng.In(0, 4)];

  // Line 0 wanders through colour space with jumps; line 1 follows it with
  // noise, so blocks come out flat and not flat, smoothed and not.
  int colour[3] = {rng.In(0, 255), rng.In(0, 255), rng.In(0, 255)};
  // Pattern dither wants uniform runs too: both lines one colour for a while.
  const bool runs = (form == FormKind::kPd || form == FormKind::kUserPd) && rng.Chance(50);
  int runLeft = 0;
  uint32_t cls = 0;
  for (int i = 0; i < c.End(); ++i) {
    const bool jump = rng.Chance(12);
    if (runs && runLeft > 0) {
      --runLeft;
    } else {
      for (int& v : colour) v = jump ? rng.In(0, 255) : Clamp(v + rng.In(-7, 7));
      if (runs) runLeft = rng.In(0, 12);
    }
    if (rng.Chance(15)) cls = static_cast<uint32_t>(rng.In(0, 3));
    // Intent bits the kernels carry but do not read (the user mark is read
    // by the user-table form alone, which gets its marks below).
    const uint32_t upper = rng.Chance(20) ? (rng.Next() & (user ? 0xF8u : 0xFCu)) : 0;
    const auto mark = [&] { return user && rng.Chance(markPercent) ? 4u : 0u; };
    c.line0.push_back(PixelIn{colour[0], colour[1], colour[2], cls | upper | mark()});
    const int spread = runs && runLeft > 0 ? 0 : rng.Chance(70) ? 13 : 40;
    uint32_t cls1 = rng.Chance(85) ? cls : static_cast<uint32_t>(rng.In(0, 3));
    if (rng.Chance(10)) {
      c.line1.push_back(c.line0.back());
      c.line1.back().intent = (c.line1.back().intent & ~4u) | mark();
    } else {
      c.line1.push_back(PixelIn{Clamp(colour[0] + rng.In(-spread, spread)), Clamp(colour[1] + rng.In(-spread, spread)),
                                Clamp(colour[2] + rng.In(-spread, spread)), cls1 | upper | mark()});
    }
  }
  return c;
}

const JFKColorCvtFuncRow& TableRow(const JFKColorCvtFuncRow* table, int n) {
  while (table->inkCount != n) ++table;
  return *table;
}

JFKColorConvertKernel KernelOf(Geometry g, int n, FormKind form) {
  const JFKColorCvtFuncRow& row =
      TableRow(form == FormKind::kUser       ? Color3DUserSpecFuncTable.data()
               : form == FormKind::kWprint   ? Color3DWprintFuncTable.data()
               : form == FormKind::kPd       ? Color3DPatternDFuncTable.data()
               : form == FormKind::kUserPd   ? Color3DUserSpecPatternDFuncTable.data()
                                             : Color3DFuncTable.data(),
               n);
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

// A random user table of 12 inks, rows past a random row count 0 (as the
// engine leaves them), and its first n inks in the node-entry layout.
struct UserTables {
  std::vector<uint8_t> inks;  // 256 x 12
  explicit UserTables(Rng& rng) : inks(256 * 12, 0) {
    const int rows = rng.In(1, 256);
    for (int j = 0; j < rows; ++j) {
      for (int k = 0; k < 12; ++k) inks[j * 12 + k] = static_cast<uint8_t>(rng.Next());
    }
  }
  std::vector<uint32_t> For(int n) const {
    const int words = (n + 3) / 4;
    std::vector<uint32_t> t(static_cast<size_t>(256) * words, 0);
    for (int j = 0; j < 256; ++j) {
      for (int k = 0; k < n; ++k) t[j * words + k / 4] |= uint32_t{inks[j * 12 + k]} << kInkShift[k % 4];
    }
    return t;
  }
};

// A white-print block over the setters' ranges, after the job start's
// check and the conversion object's W entries: (mode, flags) one of the
// accepted pairs, W at a random position with weight and cap 0.
struct WprintBlock {
  JFKWPrintParam p{};
  std::vector<uint32_t> curves[2];
  WprintBlock(Rng& rng, int n) {
    JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
    const int32_t pairs[][2] = {{0, 1}, {0, 3}, {1, 0}, {1, 2}, {2, 1}, {2, 3}};
    const auto& pair = pairs[rng.In(0, 5)];
    p.outputMode = pair[0];
    p.flags = static_cast<uint32_t>(pair[1]);
    p.wInkIndex = rng.In(0, n - 1);
    auto limit = [&](uint32_t max) {
      const int pick = rng.In(0, 9);
      return pick == 0 ? 0 : pick == 1 ? max : static_cast<uint32_t>(rng.Next() % (max + 1));
    };
    if (p.flags & 1) {
      for (int k = 0; k < 12; ++k) {
        p.weight[k] = rng.Chance(30) ? 4096 : limit(32768);
        p.cap[k] = limit(0xFF000) << 8;
      }
      p.upper = limit(0xFF000) << 8;
      p.lower = static_cast<uint32_t>(rng.Next() % (p.upper / 256 + 1)) << 8;
      p.multiplier = limit(16);
      p.upperScaled = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{p.upper} * p.multiplier, 0xFF00000));
      p.lowerScaled = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{p.lower} * p.multiplier, 0xFF00000));
      p.weight[p.wInkIndex] = p.cap[p.wInkIndex] = 0;
    }
    if (p.flags & 2) {
      const int pick = rng.In(0, 3);
      p.maxValue = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint32_t>(rng.In(0, 255));
      for (auto& curve : curves) {
        curve.resize(256);
        for (uint32_t& f : curve) f = rng.Chance(50) ? static_cast<uint32_t>(rng.In(0, 8192)) : limit(65535);
      }
      p.curve[0] = curves[0].data();
      p.curve[1] = curves[1].data();
    }
  }
};

struct Result {
  std::unique_ptr<TestInterm> interm;
  k3ref::Model model;
};

Result RunCase(const Case& c, int n, FormKind form = FormKind::kPlain, const void* block = nullptr) {
  const LutSet& luts = LutSet::Get();
  const TestBand band(c.recipe, c.line0, c.recipe.sameLine ? c.line0 : c.line1);
  Result r;
  r.interm = std::make_unique<TestInterm>(n, c.Width(), c.recipe.intentStep != 0, c.recipe.sameLine, c.method);
  JFKSetWritingArea(r.interm->Get(), 1, 3);
  r.interm->Fill(static_cast<uint8_t>(c.seed));
  r.model = k3ref::Model::Of(*r.interm, n, c.recipe.sameLine, c.method);
  RunKernel(KernelOf(c.geo, n, form), *luts.e0.at(n), *luts.e1.at(n), *r.interm, c.seed, band, c.scale, c.start,
            c.End(), block);
  k3ref::Form model;
  if (form == FormKind::kUser || form == FormKind::kUserPd) model.userTable = static_cast<const uint32_t*>(block);
  model.patternDither = form == FormKind::kPd || form == FormKind::kUserPd;
  if (form == FormKind::kWprint) model.wprint = static_cast<const JFKWPrintParam*>(block);
  k3ref::Convert(c.geo, *luts.e0.at(n), *luts.e1.at(n), r.model, c.seed, band, c.scale, c.start, c.End(), model);
  return r;
}

// Every plane line in full, the intent lines and the written area.
void ExpectModel(const Case& c, int n, const Result& r) {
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

// Planes 0 .. n - 1 and the intent lines of two runs are the same.
void ExpectSamePlanes(const Result& part, const Result& full, int n) {
  const int w = full.model.width;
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
      ExpectModel(c, n, RunCase(c, n));
    }
  }
}

TEST(Kernel3DRandom, PlanesAgreeAcrossInkCounts) {
  Rng rng(777);
  for (int i = 0; i < 120; ++i) {
    const Case c = MakeCase(rng);
    SCOPED_TRACE(Describe(c, 12));
    const Result full = RunCase(c, 12);
    for (int n : kJFKColorConvert3DInkCounts) ExpectSamePlanes(RunCase(c, n), full, n);
  }
}

TEST(Kernel3DRandom, UserFormMatchesPerPixelModel) {
  Rng rng(391);
  for (int n : kJFKColorConvert3DInkCounts) {
    for (int i = 0; i < 120; ++i) {
      const Case c = MakeCase(rng, FormKind::kUser);
      const std::vector<uint32_t> table = UserTables(rng).For(n);
      SCOPED_TRACE(Describe(c, n));
      ExpectModel(c, n, RunCase(c, n, FormKind::kUser, table.data()));
    }
  }
}

TEST(Kernel3DRandom, UserPlanesAgreeAcrossInkCounts) {
  Rng rng(392);
  for (int i = 0; i < 60; ++i) {
    const Case c = MakeCase(rng, FormKind::kUser);
    const UserTables tables(rng);
    SCOPED_TRACE(Describe(c, 12));
    const std::vector<uint32_t> full12 = tables.For(12);
    const Result full = RunCase(c, 12, FormKind::kUser, full12.data());
    for (int n : kJFKColorConvert3DInkCounts) {
      const std::vector<uint32_t> table = tables.For(n);
      ExpectSamePlanes(RunCase(c, n, FormKind::kUser, table.data()), full, n);
    }
  }
}

TEST(Kernel3DRandom, WprintFormMatchesPerPixelModel) {
  Rng rng(393);
  for (int n : kJFKColorConvert3DInkCounts) {
    for (int i = 0; i < 120; ++i) {
      const Case c = MakeCase(rng, FormKind::kWprint);
      const WprintBlock block(rng, n);
      SCOPED_TRACE(Describe(c, n) + " mode " + std::to_string(block.p.outputMode) + " flags " +
                   std::to_string(block.p.flags) + " W " + std::to_string(block.p.wInkIndex));
      ExpectModel(c, n, RunCase(c, n, FormKind::kWprint, &block.p));
    }
  }
}

// Mode 1 without flags is the plain kernel with the W plane 0 over the
// columns the kernel writes.
TEST(Kernel3DRandom, WprintModeOneWithoutFlagsIsPlainWithoutW) {
  Rng rng(394);
  for (int n : kJFKColorConvert3DInkCounts) {
    for (int i = 0; i < 30; ++i) {
      const Case c = MakeCase(rng, FormKind::kWprint);
      JFKWPrintParam p{};
      JFKSetJFKColorCvtWPrintParamDefaultValue(&p);
      p.outputMode = 1;
      p.flags = 0;
      p.wInkIndex = rng.In(0, n - 1);
      SCOPED_TRACE(Describe(c, n) + " W " + std::to_string(p.wInkIndex));
      const Result wp = RunCase(c, n, FormKind::kWprint, &p);
      const Result plain = RunCase(c, n);
      // Written columns: the area, and the column past it after an odd count.
      const int64_t x0 = static_cast<int64_t>(c.start) * c.scale, x1 = static_cast<int64_t>(c.End()) * c.scale;
      const int64_t past = x1 > x0 && (x1 - x0) % 2 != 0 ? x1 + 1 : x1;
      for (int k = 0; k < n; ++k) {
        for (int l = 0; l < 2; ++l) {
          std::vector<uint8_t> want(plain.interm->Ink(k, l), plain.interm->Ink(k, l) + plain.model.width);
          if (k == p.wInkIndex) std::fill(want.begin() + x0, want.begin() + std::max(x0, past), 0);
          ASSERT_EQ(0, std::memcmp(wp.interm->Ink(k, l), want.data(), want.size())) << "plane " << k << " line " << l;
        }
      }
    }
  }
}

// Upper values of LUT colour orders 0 and 2 of both elements: 0, 1, 255,
// 300 or random, each on its own.
void SetUpper(Rng& rng, int n) {
  const LutSet& luts = LutSet::Get();
  for (TestLut* lut : {luts.e0.at(n).get(), luts.e1.at(n).get()}) {
    for (int order : {0, 2}) {
      const uint32_t picks[] = {0, 1, 255, 300, static_cast<uint32_t>(rng.In(0, 255)), static_cast<uint32_t>(rng.In(0, 64))};
      lut->lut->patternDitherUpper[order] = picks[rng.In(0, 5)];
    }
  }
}

TEST(Kernel3DRandom, PatternDitherMatchesPerPixelModel) {
  Rng rng(4010);
  for (int n : kJFKColorConvert3DPdInkCounts) {
    for (int i = 0; i < 150; ++i) {
      const FormKind form = i % 3 == 2 ? FormKind::kUserPd : FormKind::kPd;
      const Case c = MakeCase(rng, form);
      SetUpper(rng, n);
      const std::vector<uint32_t> table = UserTables(rng).For(n);
      SCOPED_TRACE(Describe(c, n) + (form == FormKind::kUserPd ? " user" : ""));
      ExpectModel(c, n, RunCase(c, n, form, form == FormKind::kUserPd ? table.data() : nullptr));
    }
  }
}

TEST(Kernel3DRandom, PatternDitherPlanesAgreeAcrossInkCounts) {
  Rng rng(4011);
  for (int i = 0; i < 60; ++i) {
    const FormKind form = i % 2 == 1 ? FormKind::kUserPd : FormKind::kPd;
    const Case c = MakeCase(rng, form);
    // The same upper values at every ink count.
    const uint32_t u[4] = {static_cast<uint32_t>(rng.In(0, 300)), static_cast<uint32_t>(rng.In(0, 300)),
                           static_cast<uint32_t>(rng.In(0, 300)), static_cast<uint32_t>(rng.In(0, 300))};
    for (int n : kJFKColorConvert3DPdInkCounts) {
      const LutSet& luts = LutSet::Get();
      luts.e0.at(n)->lut->patternDitherUpper[0] = u[0];
      luts.e0.at(n)->lut->patternDitherUpper[2] = u[1];
      luts.e1.at(n)->lut->patternDitherUpper[0] = u[2];
      luts.e1.at(n)->lut->patternDitherUpper[2] = u[3];
    }
    const UserTables tables(rng);
    SCOPED_TRACE(Describe(c, 12));
    const std::vector<uint32_t> full12 = tables.For(12);
    const Result full = RunCase(c, 12, form, full12.data());
    for (int n : kJFKColorConvert3DPdInkCounts) {
      const std::vector<uint32_t> table = tables.For(n);
      ExpectSamePlanes(RunCase(c, n, form, table.data()), full, n);
    }
  }
}
