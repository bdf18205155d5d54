// Monochrome-photo LUT: parameter checks, tone stages, tint, total-ink
// limit, the build from a kit LUT and the two conversion kernels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvt.h"
#include "halftone/colour/JFKColorCvtGRYX.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"

namespace {

using qztest::JfkMemory;

// Default parameter block handed to JFKAdjustColorGRYX; each test changes single words through
// their kGRYX index. Every other word is zero, which the tests below treat as a stage left unset.
struct Params {
  int32_t w[kGRYXParamWords] = {0, 0, 100, 0, 0, 0, 0, 0, 0};  // mono gamma = chunk gamma
};

// A 256-entry record of inks 1, 2, 3 (orders 0, 1, 2), value e x 100 + k,
// with a limit far above every sum.
class GRYXRecord {
 public:
  // Entry e of ink column k sits at e x inks + k, so rows stay contiguous per grid entry. The
  // order slots stand for ink codes 1, 4, 2, 5, 3, so this default maps codes 1, 2, 3 to columns
  // 0, 1, 2 and leaves codes 4 and 5 absent.
  explicit GRYXRecord(JFKMemMgr* mem, int32_t inks = 3) {
    rec.gridNum = 256;
    rec.inkNum = inks;
    rec.gamma = 100;
    rec.totalInkDuty = 255;
    // With a duty of 255 the limit is the whole of maxValue, 1000000, while the largest row sum is
    // 25500 + 25501 + 25502 = 76503, so the total-ink stage never alters these entries.
    rec.maxValue = 1000000;
    rec.incDecMode = 1;
    const int32_t order[5] = {0, -1, 1, -1, 2};
    std::memcpy(rec.order, order, sizeof(order));
    // The entries come from the test's memory manager rather than the record, so they live as long
    // as mem, not as long as the GRYXRecord.
    rec.entries = static_cast<uint32_t*>(JFKAllocMem(mem, 256 * inks * 4));
    for (int e = 0; e < 256; ++e)
      for (int k = 0; k < inks; ++k) rec.entries[e * inks + k] = static_cast<uint32_t>(e * 100 + k);
  }
  // Strides by the record's own inkNum, so it stays right for the 1-, 4- and 5-ink records built
  // below.
  uint32_t At(int e, int k) const { return rec.entries[e * rec.inkNum + k]; }
  // Value-initialised, so the tone and rate tables start all zero unless a test fills them.
  JFKGRYXAdjustData rec{};
};

// Each case pushes one word just outside its range and expects the refusal code 1.
TEST(JFKGRYX, ParameterRangesAreChecked) {
  JfkMemory mem;
  struct Case { int word; int32_t value; int32_t other; };
  // (60, 60): 7200 > 5625.
  for (const Case& c : {Case{kGRYXCircleX, 60, 60}, Case{kGRYXCircleX, 76, 0},
                        Case{kGRYXCircleY, -76, 0}, Case{kGRYXMonoGamma, -1, 0},
                        Case{kGRYXBrightness, 26, 0}, Case{kGRYXContrast, -26, 0},
                        Case{kGRYXShadow, 26, 0}, Case{kGRYXHighlight, -26, 0},
                        Case{kGRYXMaxOD, 1, 0}, Case{kGRYXMaxOD, -51, 0},
                        Case{kGRYXHighlightPoint, 2, 0}}) {
    GRYXRecord r(mem.get());
    Params p;
    p.w[c.word] = c.value;
    // Only a nonzero companion overrides CircleY, so single-word cases leave it at zero.
    if (c.other != 0) p.w[kGRYXCircleY] = c.other;
    EXPECT_EQ(JFKAdjustColorGRYX(&r.rec, p.w, mem.get()), 1u) << c.word << " " << c.value;
  }
  GRYXRecord r(mem.get());
  Params edge;
  edge.w[kGRYXCircleX] = 45;
  edge.w[kGRYXCircleY] = -60;  // 2025 + 3600 = 5625
  // Gives every record the tone span -75..75 used in the tint test, so the point exactly on the
  // circle reaches the tint stage with usable records and only the circle bound is tested.
  r.rec.incDecMode = 1;
  r.rec.tone[0][5] = r.rec.tone[1][5] = r.rec.tone[2][5] = 75;
  r.rec.tone[0][4] = r.rec.tone[1][4] = r.rec.tone[2][4] = -75;
  EXPECT_EQ(JFKAdjustColorGRYX(&r.rec, edge.w, mem.get()), 0u);
}

TEST(JFKGRYX, ZeroParametersChangeNothing) {
  JfkMemory mem;
  GRYXRecord r(mem.get());
  Params p;
  ASSERT_EQ(JFKAdjustColorGRYX(&r.rec, p.w, mem.get()), 0u);
  for (int e = 0; e < 256; ++e)
    for (int k = 0; k < 3; ++k) ASSERT_EQ(r.At(e, k), static_cast<uint32_t>(e * 100 + k));
  // A mono gamma of 0 is an unset stage too.
  p.w[kGRYXMonoGamma] = 0;
  // The record was already adjusted once; running it again with zero stages must still leave entry
  // 128 of ink 2 at 128 x 100 + 1.
  ASSERT_EQ(JFKAdjustColorGRYX(&r.rec, p.w, mem.get()), 0u);
  EXPECT_EQ(r.At(128, 1), 12801u);
}

// max_od -50: T' = T + (poly(T) - T) = poly(T), poly(0) = 0.7232, so entry 0
// reads the original at 184.416: 18400 + k + 100 x 0.416 -> 18441 + k.
// poly(1) = 1.0002 is clamped: entry 255 stays.
TEST(JFKGRYX, MaximumDensityResamplesTheEntries) {
  JfkMemory mem;
  GRYXRecord r(mem.get());
  Params p;
  p.w[kGRYXMaxOD] = -50;
  ASSERT_EQ(JFKAdjustColorGRYX(&r.rec, p.w, mem.get()), 0u);
  // 18400 + 0 + 41.6 truncates to 18441, and the same offset holds for ink 2 at 18443.
  EXPECT_EQ(r.At(0, 0), 18441u);
  EXPECT_EQ(r.At(0, 2), 18443u);
  EXPECT_EQ(r.At(255, 1), 25501u);
  // Highlight point alone: entry 255 reads 255 x 0.9608 = 245.004.
  GRYXRecord h(mem.get());
  Params hp;
  hp.w[kGRYXHighlightPoint] = 1;
  ASSERT_EQ(JFKAdjustColorGRYX(&h.rec, hp.w, mem.get()), 0u);
  // Reading 245.004 adds only 0.4 to 24500, which truncates away.
  EXPECT_EQ(h.At(255, 0), 24500u);
  // Gamma 200 over a chunk gamma of 100: entry 128 reads (128/255)^2 x 255 = 64.25.
  GRYXRecord g(mem.get());
  Params gp;
  gp.w[kGRYXMonoGamma] = 200;
  ASSERT_EQ(JFKAdjustColorGRYX(&g.rec, gp.w, mem.get()), 0u);
  // 6400 + 100 x 0.25 = 6425 for ink 1.
  EXPECT_EQ(g.At(128, 0), 6425u);
}

TEST(JFKGRYX, EveryToneStageKeepsTheCurveInRange) {
  JfkMemory mem;
  for (int word : {kGRYXBrightness, kGRYXContrast, kGRYXShadow, kGRYXHighlight}) {
    for (int32_t v : {-25, -7, 9, 25}) {
      GRYXRecord r(mem.get());
      Params p;
      p.w[word] = v;
      ASSERT_EQ(JFKAdjustColorGRYX(&r.rec, p.w, mem.get()), 0u) << word << " " << v;
      // 25502 is the largest original value in column 2 (255 x 100 + 2), so no tone stage may push
      // any entry past the original top.
      for (int e = 0; e < 256; ++e) ASSERT_LE(r.At(e, 2), 25502u) << word << " " << v;
      EXPECT_EQ(r.At(0, 0), 0u) << word << " " << v;  // black stays black
    }
  }
}

// Circle (0, -75): k0 = k1 = |0 + 75 - 150| / 2 - 75... = 37.5, k2 = -75.
// Records 0 and 1 sort to -75, 0, 0, 0, 0, 75 with rates 0, 20 x 4, 30:
// at 37.5 the rate is 25 -> factor 1.25. Record 2's tones sort to -75, -75,
// 10, 20, 30, 75: at -75 the first segment has zero width and gives its
// rate 50 directly -> factor 1.5.
TEST(JFKGRYX, TintOnTheColourCircle) {
  JfkMemory mem;
  GRYXRecord r(mem.get());
  for (int rec = 0; rec < 2; ++rec) {
    const int32_t tone[6] = {0, 0, 0, 0, -75, 75};
    const int32_t rate[6] = {20, 20, 20, 20, 0, 30};
    std::memcpy(r.rec.tone[rec], tone, sizeof(tone));
    std::memcpy(r.rec.rate[rec], rate, sizeof(rate));
  }
  const int32_t tone2[6] = {-75, 10, 20, 30, -75, 75};
  const int32_t rate2[6] = {50, 1, 2, 3, 99, 5};
  std::memcpy(r.rec.tone[2], tone2, sizeof(tone2));
  std::memcpy(r.rec.rate[2], rate2, sizeof(rate2));
  Params p;
  p.w[kGRYXCircleY] = -75;
  ASSERT_EQ(JFKAdjustColorGRYX(&r.rec, p.w, mem.get()), 0u);
  // Entry 40 of ink 1 is 4000 before the tint and is scaled by the 1.25 factor.
  EXPECT_EQ(r.At(40, 0), 5000u);  // 4000 x 1.25
  EXPECT_EQ(r.At(40, 1), 5001u);  // 4001 x 1.25
  EXPECT_EQ(r.At(40, 2), 6003u);  // 4002 x 1.5

  // An increase/decrease mode other than 1 or 2 refuses the tint.
  GRYXRecord m(mem.get());
  // Left at 0, the mode makes the same circle point fail with code 1.
  m.rec.incDecMode = 0;
  EXPECT_EQ(JFKAdjustColorGRYX(&m.rec, p.w, mem.get()), 1u);
  // Ink 4 without ink 5 refuses it too.
  GRYXRecord four(mem.get(), 4);
  // Slot 1 is ink code 4, so column 3 becomes ink 4 while slot 3, ink 5, stays -1.
  four.rec.order[1] = 3;
  EXPECT_EQ(JFKAdjustColorGRYX(&four.rec, p.w, mem.get()), 1u);
  // A negative factor as well (rate -200 at 1/100).
  GRYXRecord neg(mem.get());
  for (int rec = 0; rec < 3; ++rec) {
    const int32_t tone[6] = {0, 0, 0, 0, -75, 75};
    const int32_t rate[6] = {-200, -200, -200, -200, -200, -200};
    std::memcpy(neg.rec.tone[rec], tone, sizeof(tone));
    std::memcpy(neg.rec.rate[rec], rate, sizeof(rate));
  }
  // Every segment rate is -200, so the interpolated factor is negative whatever the circle point,
  // and the call fails.
  EXPECT_EQ(JFKAdjustColorGRYX(&neg.rec, p.w, mem.get()), 1u);
}

TEST(JFKGRYX, TotalInkLimitEndsWithEverySumBelowIt) {
  JfkMemory mem;
  for (const int32_t inks : {3, 5}) {
    GRYXRecord r(mem.get(), inks);
    if (inks == 5) {
      const int32_t order[5] = {0, 1, 2, 3, 4};  // codes 1, 4, 2, 5, 3
      std::memcpy(r.rec.order, order, sizeof(order));
    }
    r.rec.totalInkDuty = 100;
    // With 3 inks entry 255 sums to 76503, far above 25600, so most high entries must be reduced.
    r.rec.maxValue = 65280;  // L = trunc(100 / 255 x 65280) = 25600
    Params p;
    ASSERT_EQ(JFKAdjustColorGRYX(&r.rec, p.w, mem.get()), 0u);
    for (int e = 0; e < 256; ++e) {
      uint32_t sum = 0;
      for (int k = 0; k < inks; ++k) sum += r.At(e, k);
      ASSERT_LE(sum, 25600u) << inks << " " << e;
    }
    // Ink 3 takes a seventh of the excess: scaled, not cleared.
    const int ink3 = r.rec.order[4];
    EXPECT_GT(r.At(128, ink3), 0u) << inks;
    // 12800 + ink3 is the original value at entry 128, so a smaller nonzero value shows scaling,
    // not clearing.
    EXPECT_LT(r.At(128, ink3), 12800u + ink3) << inks;
  }
  // An ink outside 1..5 carries the excess: the loop stops when nothing changes.
  GRYXRecord other(mem.get(), 1);
  const int32_t none[5] = {-1, -1, -1, -1, -1};
  std::memcpy(other.rec.order, none, sizeof(none));
  // Limit trunc(1 / 255 x 255) = 1 against a sum of 25500, yet the only ink has no code, so the
  // loop must end with the entry unchanged.
  other.rec.totalInkDuty = 1;
  other.rec.maxValue = 255;
  Params p;
  ASSERT_EQ(JFKAdjustColorGRYX(&other.rec, p.w, mem.get()), 0u);
  EXPECT_EQ(other.At(255, 0), 25500u);
}

TEST(JFKGRYX, GryxSortIsStableAndCarriesCompanions) {
  int32_t v[6] = {5, -75, 5, 75, 0, -75};
  int32_t c[6] = {0, 1, 2, 3, 4, 5};
  // Equal keys keep their input order: the two -75 values carry companions 1 then 5, and the two 5
  // values carry 0 then 2.
  gryx_sort(v, c);
  const int32_t wantV[6] = {-75, -75, 0, 5, 5, 75};
  const int32_t wantC[6] = {1, 5, 4, 0, 2, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i], wantV[i]);
    EXPECT_EQ(c[i], wantC[i]);
  }
}

// The build from a kit LUT: ink set 2 (inks 1, 2, 3).
class JFKGRYXBuildTest : public ::testing::Test {
 protected:
  // Assembles a kit LUT resource from Inkd, Gryx and Ctcn chunks, parses it with the C library
  // string helpers and builds a GRYX slice for ink set 2. It returns null when the build refuses
  // the grid.
  JFKZRAS2LutSlc* Build(int16_t grid, int16_t duty = 32767) {
    qztest::LutResource r;
    qztest::GryxRecipe g;
    g.grid = grid;
    g.inkCodes = {1, 2, 3};
    g.unitSize = 3;
    r.chunks.push_back(qztest::Inkd({20}, {duty}));
    r.chunks.push_back(qztest::Gryx(g));
    r.chunks.push_back(qztest::Ctcn({}));
    // The parser reads the resource bytes in place, so each built resource is kept in bytes_ for
    // the fixture's lifetime.
    bytes_.push_back(r.Bytes());
    JFKLutResParser* p = JFKCreateLutResParser(bytes_.back().data(), static_cast<uint32_t>(bytes_.back().size()),
                                               std::strncmp, std::atoi, std::memcmp, mem_.get());
    EXPECT_NE(p, nullptr);
    _JFK_HALFTONE_INFO ht{};
    ht.ulInkSetId = 2;
    ht.ulDocType = 7;
    int32_t option[16] = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0};
    return JFKCreateZRAS2LutSlc(p, kJFKLutSlcTypeGRYX, 256, 0, &ht, option, nullptr, 0,
                                JFKCreateClrMgr(2, 2, 0, mem_.get()), mem_.get());
  }
  JfkMemory mem_;
  std::vector<qztest::Blob> bytes_;
};

TEST_F(JFKGRYXBuildTest, KitLutBuildsAndOnlyTheFullTableIsTaken) {
  JFKZRAS2LutSlc* slc = Build(256);
  ASSERT_NE(slc, nullptr);
  JFKZRAS2LutGRYXData* data = JFKGetZRAS2LutGRYX(slc);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->gridNum, 256u);
  // For e = 200 the kit value 200000 wraps to 200000 - 3 x 65536 = 3392, plus ink 2 gives 3394.
  EXPECT_EQ(data->values[200 * 3 + 2], 200u * 1000 % 65536 + 2);  // kit value e x 1000 + j, 16 bits
  // A GRYX slice carries neither a 3D colour table nor a double-gamma decode table.
  EXPECT_EQ(JFKGetZRAS2Lut3DColor(slc), nullptr);
  EXPECT_EQ(JFKGetZRAS2LutDbgDecTable(slc), nullptr);

  JFKZRAS2Data set{};
  set.lutSlc[0] = slc;
  EXPECT_EQ(JFKGetLutGRYXData(&set, 0), data);
  _JFK_IMAGE_INFO image{3, 1, 4, 0, 100};
  JFKColorCvtGRYX* cvt = JFKCreateColorCvtGRYX(&image, 1, JFKCreateClrMgr(2, 2, 0, mem_.get()), mem_.get());
  ASSERT_NE(cvt, nullptr);
  ASSERT_EQ(JFKSetColorCvtGRYXData(cvt, &set), 0u);
  EXPECT_EQ(JFKGetColorCvtGRYXLutInfo(cvt, 1), data);  // class 1 falls back to class 0
  EXPECT_EQ(JFKGetColorCvtGRYXLUTData(cvt, 0), data->values);
  EXPECT_EQ(JFKGetColorCvtGRYXLutInfo(cvt, 2), nullptr);
  EXPECT_EQ(JFKGetColorCvtGRYXLutGridNum(cvt), 256u);
  EXPECT_EQ(JFKGetColorCvtGRYXLutGridNum(nullptr), 0u);
  JFKZRAS2Data empty{};
  // A data set with no GRYX slice in class 0 is refused with code 1.
  EXPECT_EQ(JFKSetColorCvtGRYXData(cvt, &empty), 1u);

  // A grid of 255 gives a partial table, which the build refuses outright.
  EXPECT_EQ(Build(255), nullptr);
  EXPECT_EQ(JFKDeleteZRAS2LutSlc(slc, mem_.get()), 0u);
  // Deleting null GRYX data returns the error code 7401 rather than 0.
  EXPECT_EQ(JFKDeleteZRAS2LutGRYXData(nullptr, mem_.get()), 7401u);
}

// Gray input v converts to v in both kernels, 8- and 16-bit samples.
TEST(JFKGRYXConvert, GrayInputKeepsItsLevel) {
  JfkMemory mem;
  JFKClrMgr* clr = JFKCreateClrMgr(2, 2, 0, mem.get());
  JFKRandNum* rand = JFKCreateRandNum(mem.get());
  for (const uint32_t bps : {1u, 2u}) {
    for (const uint32_t scale : {1u, 2u, 4u}) {
      // Interleaved RGBX rows of 256 pixels; line 1 inverts line 0.
      std::vector<uint8_t> rows[2];
      for (int l = 0; l < 2; ++l) {
        for (int x = 0; x < 256; ++x) {
          const uint8_t v = static_cast<uint8_t>(l == 0 ? x : 255 - x);
          for (int c = 0; c < 4; ++c) {
            if (bps == 2) rows[l].push_back(0xFF);  // low byte, never read
            rows[l].push_back(v);
          }
        }
      }
      _JFK_IMAGE_INFO image{3, bps, 4, 0, 256};
      JFKColorCvtGRYX* cvt = JFKCreateColorCvtGRYX(&image, scale, clr, mem.get());
      ASSERT_NE(cvt, nullptr);
      JFKIntermediateData* interm =
          JFKCreateIntermediateData(1, static_cast<int32_t>(256 * scale), 1, 0, nullptr, -1, mem.get());
      // Offsets of b bytes pick the R, G and B samples of the first pixel in each interleaved row.
      // With 2-byte samples the high byte that the kernels read follows the unused 0xFF.
      const uint32_t b = bps;
      const uint8_t* planes[6] = {rows[0].data(), rows[0].data() + b, rows[0].data() + 2 * b,
                                  rows[1].data(), rows[1].data() + b, rows[1].data() + 2 * b};
      // Two different lines: both computed (slot 0).
      ASSERT_EQ(JFKColorConvertGRYX(cvt, interm, rand, planes, nullptr, 250, 3, 2, 6), 0u);
      const uint8_t* l0 = JFKGetInkQuantityBuf(interm, 0, 0);
      const uint8_t* l1 = JFKGetInkQuantityBuf(interm, 0, 1);
      // Only columns 3 x scale up to 253 x scale were requested. Each source pixel fills scale
      // output columns, so column x holds pixel x / scale.
      for (uint32_t x = 3 * scale; x < 253 * scale; ++x) {
        ASSERT_EQ(l0[x], x / scale) << bps << " " << scale << " " << x;
        ASSERT_EQ(l1[x], 255 - x / scale) << bps << " " << scale << " " << x;
      }
      uint32_t start = 0, width = 0;
      JFKGetWrittenArea(interm, &start, &width);
      // The written area is reported in output columns, so start and width are both scaled.
      EXPECT_EQ(start, 3 * scale);
      EXPECT_EQ(width, 250 * scale);
      // One line: repeated, so slot 1 (ExpandH2NxV2 for even scales).
      ASSERT_EQ(JFKColorConvertGRYX(cvt, interm, rand, planes, nullptr, 256, 0, 1, 6), 0u);
      EXPECT_EQ(JFKGetInkQuantityBuf(interm, 0, 1), JFKGetInkQuantityBuf(interm, 0, 0));
      // The second call covered all 256 pixels, so l0 now holds the whole ramp.
      for (uint32_t x = 0; x < 256 * scale; ++x) ASSERT_EQ(l0[x], x / scale);
    }
  }
}

TEST(JFKGRYXConvert, RefusesWhatTheKernelsCannotTake) {
  JfkMemory mem;
  JFKClrMgr* clr = JFKCreateClrMgr(2, 2, 0, mem.get());
  JFKRandNum* rand = JFKCreateRandNum(mem.get());
  _JFK_IMAGE_INFO image{3, 1, 3, 0, 100};
  // A scale of 0x20001 is refused at creation, as are a null image and a null colour manager.
  EXPECT_EQ(JFKCreateColorCvtGRYX(&image, 0x20001, clr, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateColorCvtGRYX(nullptr, 1, clr, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateColorCvtGRYX(&image, 1, nullptr, mem.get()), nullptr);
  JFKColorCvtGRYX* cvt = JFKCreateColorCvtGRYX(&image, 2, clr, mem.get());
  ASSERT_NE(cvt, nullptr);
  std::vector<uint8_t> row(300, 9);
  // The sixth pointer, the second line's third plane, is null, so any two-line call must fail.
  const uint8_t* planes[6] = {row.data(), row.data() + 1, row.data() + 2, row.data(), row.data() + 1, nullptr};
  JFKIntermediateData* small = JFKCreateIntermediateData(1, 100, 1, 0, nullptr, -1, mem.get());  // W 104
  JFKIntermediateData* big = JFKCreateIntermediateData(1, 200, 1, 0, nullptr, -1, mem.get());
  struct Case { JFKIntermediateData* interm; int32_t width, start; uint32_t lines; };
  // The cases in turn run past the 100-pixel image, start at a negative column and ask for three
  // lines. They then pass the null plane with two lines, overflow the 104-column buffer at scale 2
  // (120 columns) and give no intermediate buffer.
  for (const Case& c : {Case{big, 60, 41, 1}, Case{big, 10, -1, 1}, Case{big, 10, 0, 3},
                        Case{big, 10, 0, 2}, Case{small, 60, 0, 1}, Case{nullptr, 10, 0, 1}}) {
    EXPECT_EQ(JFKColorConvertGRYX(cvt, c.interm, rand, planes, nullptr, c.width, c.start, c.lines, 0), 1u)
        << c.width << " " << c.start << " " << c.lines;
  }
  EXPECT_EQ(JFKColorConvertGRYX(cvt, big, rand, planes, nullptr, 100, 0, 1, 0), 0u);
  // The kernels need the random-number source, so a null one is refused even for a valid span.
  EXPECT_EQ(JFKColorConvertGRYX(cvt, big, nullptr, planes, nullptr, 100, 0, 1, 0), 1u);
  // The band's conversion passes a refusal on, as the LUT modes do, so the
  // band is not binarised from the previous band's ink quantities.
  JFKColorCvtController ctrl{kJFKCvtModeGRYX, cvt};
  // The controller in GRYX mode returns the kernel's result, so a refusal reaches the band as a
  // nonzero code.
  EXPECT_EQ(JFKColorConvertInkPlanes(&ctrl, big, rand, planes, nullptr, 100, 0, 1, 0, kJFKAllInkPlanes), 0u);
  EXPECT_NE(JFKColorConvertInkPlanes(&ctrl, big, rand, planes, nullptr, 10, 0, 3, 0, kJFKAllInkPlanes), 0u);
  EXPECT_NE(JFKColorConvertInkPlanes(&ctrl, small, rand, planes, nullptr, 60, 0, 1, 0, kJFKAllInkPlanes), 0u);
}

}  // namespace
