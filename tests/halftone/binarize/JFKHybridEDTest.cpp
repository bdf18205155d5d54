// Hybrid error-diffusion set-up: kernel choice by cell, dot key, output depth
// and halftone type; the seeded rows, the head-count hand-over and the row of
// each head; the per-line entry's argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HybridEDModel.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/binarize/JFKHybridED.h"
#include "halftone/binarize/JFKHybridEDTables.h"
#include "support/JfkMemory.h"

namespace {

// A resource SML record of 256 tones and three dot sizes whose tone 128
// uses the sizes given (the others are 0).
struct Record {
  // Rates are laid out tone by tone, with dots entries per tone, so size d of tone t sits at t x
  // dots + d. table.rate points into this vector, so the table is usable only while the Record
  // lives and the vector is not resized.
  std::vector<uint32_t> rate;
  JFKSmlTable table{};
  // With three sizes, tone 128 fills entries 384, 385 and 386 with 100 or 0. Every other tone
  // stays 0, so the record uses exactly the sizes asked for.
  Record(bool s, bool m, bool l, uint32_t dots = 3) : rate(256 * dots, 0) {
    table.toneNum = 256;
    table.dotNum = dots;
    table.rate = rate.data();
    rate[128 * dots] = s ? 100 : 0;
    rate[128 * dots + 1] = m ? 100 : 0;
    rate[128 * dots + 2] = l ? 100 : 0;
  }
};

// Each test gets a fresh fixture, so the SML slots a test rewrites and the controllers it creates
// do not carry over to the next test.
class HybridEDSetUp : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 40;  // pixels per plane line 48
  qztest::JfkMemory mem;
  JFKIntermediateData* interm = JFKCreateIntermediateData(1, kWidth, 1, 0, nullptr, -1, mem.get());
  JFKRandNum* rand = JFKCreateRandNum(mem.get());
  Record smlRec{true, true, true};
  // All four slots share one record that uses every size, so by default no dot key is refused and
  // the set-up succeeds.
  JFKSmlTable* sml[4] = {&smlRec.table, &smlRec.table, &smlRec.table, &smlRec.table};

  // The defaults give a 720 x 720 cell, 1-bit output, type 6, mode 1 and code 3. A refused set-up
  // comes back as nullptr, which the tests compare against.
  JFKHybridEDCtrl* Create(int32_t h = 720, int32_t v = 720, int32_t outBit = 1, int32_t type = 6,
                          int32_t mode = 1, uint32_t code = 3) {
    return JFKCreateBinarizeHybridED(0, h, v, mode, 1, outBit, type, code, sml, interm, rand, mem.get());
  }
  // Reads a row from its first cell, the start of the left margin; the per-line entry hands out
  // row + 30 instead.
  static const int32_t* Row(const JFKHybridEDCtrl* c, int r) { return c->errBuff->row[r]; }
};

TEST_F(HybridEDSetUp, KernelByCellShapeAndType) {
  struct Case {
    int32_t h, v, type;
    JFKHybridEDKernel want;
  } cases[] = {
      {720, 720, 6, JFKBinarizeHybridEDIn8BitOut1Bit_1x1},
      {1440, 720, 6, JFKBinarizeHybridEDIn8BitOut1Bit_2x1},
      {2880, 720, 6, JFKBinarizeHybridEDIn8BitOut1Bit_4x1},
      {720, 1440, 6, JFKBinarizeHybridEDIn8BitOut1Bit_1x2},
      {720, 720, 5, JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x1},
      {2160, 720, 6, nullptr},
      {720, 2160, 6, nullptr},
      {0, 720, 6, nullptr},
  };
  // Only horizontal-to-vertical ratios of 1, 2 and 4, and a vertical ratio of 2, have kernels.
  // 2160 x 720 (ratio 3), 720 x 2160 and a zero width are refused.
  for (const Case& c : cases) {
    const JFKHybridEDCtrl* ctrl = Create(c.h, c.v, 1, c.type);
    if (c.want == nullptr) {
      EXPECT_EQ(ctrl, nullptr) << c.h << " x " << c.v;
      continue;
    }
    ASSERT_NE(ctrl, nullptr) << c.h << " x " << c.v;
    EXPECT_EQ(ctrl->kernel, c.want) << c.h << " x " << c.v;
    EXPECT_EQ(ctrl->lastLine, -1);
    // 108 cells: the 48-cell line plus a margin of 30 on each side, the same span the last test
    // walks from -30 to 78.
    EXPECT_EQ(ctrl->errBuff->entries, 48 + 60);
    EXPECT_EQ(ctrl->errBuff->heads, 1);
    EXPECT_EQ(ctrl->errBuff->current, 0);
    // The 512 thresholds must already equal the shared table right after creation.
    EXPECT_EQ(std::vector<int32_t>(ctrl->thresh, ctrl->thresh + 512),
              std::vector<int32_t>(kHybridEDThresholds.begin(), kHybridEDThresholds.end()));
  }
}

TEST_F(HybridEDSetUp, DotKeyFromTheSmallestSizeUsed) {
  // No record uses small dots, every one medium: dot key 1 (ML).
  Record ml(false, true, true), l(false, false, true), sOnly(true, false, false), none(false, false, false);
  // Six sizes per tone, with none of sizes 0..2 used at tone 128.
  Record sixDots(false, false, false, 6);
  // Index 128 x 6 + 4 = 772 is size 4 of tone 128.
  sixDots.rate[128 * 6 + 4] = 7;  // a size past 2 does not count
  struct Case {
    const char* what;
    Record* recs[4];
    JFKHybridEDKernel want;
  } cases[] = {
      {"medium in every record", {&ml, &ml, &ml, &ml}, JFKBinarizeHybridEDIn8BitOut2Bit_1x1_ML},
      {"large only", {&l, &l, &l, &l}, JFKBinarizeHybridEDIn8BitOut2Bit_1x1_L},
      {"smallest over the four", {&l, &ml, &l, &sOnly}, JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML},
      {"a record using no size 0..2", {&ml, &none, &ml, &ml}, nullptr},
      {"sizes 3 and up only", {&ml, &ml, &sixDots, &ml}, nullptr},
  };
  for (const Case& c : cases) {
    // Create reads the fixture's slots each time, so rewriting them per case changes the dot key.
    // Output depth 2 selects the 2-bit kernels, which carry a key.
    for (int i = 0; i < 4; ++i) sml[i] = &c.recs[i]->table;
    const JFKHybridEDCtrl* ctrl = Create(720, 720, 2, 6);
    EXPECT_EQ(ctrl != nullptr ? ctrl->kernel : nullptr, c.want) << c.what;
  }
  // Even at the 1-bit default, one null slot refuses the whole set-up.
  sml[2] = nullptr;
  EXPECT_EQ(Create(), nullptr) << "a missing record";
}

TEST_F(HybridEDSetUp, RefusedSetUps) {
  EXPECT_EQ(Create(720, 720, 34), nullptr) << "output dot code 34";
  EXPECT_EQ(Create(720, 720, 1, 6, 6), nullptr) << "colour-convert mode 6";
  EXPECT_EQ(Create(720, 720, 1, 6, 4), nullptr) << "colour-convert mode 4";
  EXPECT_EQ(JFKCreateBinarizeHybridED(0, 720, 720, 1, 1, 1, 6, 3, sml, nullptr, rand, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateBinarizeHybridED(0, 720, 720, 1, 1, 1, 6, 3, sml, interm, nullptr, mem.get()), nullptr);
  // Type 5 with mode 5 and 2-bit output is accepted, so among the modes tried only 4 and 6 are
  // refused.
  EXPECT_NE(Create(720, 720, 2, 5, 5), nullptr) << "mode 5 is not refused";
}

TEST_F(HybridEDSetUp, SeedingFollowsTheRandomWords) {
  JFKHybridEDCtrl* a = Create(720, 720, 1, 6, 1, 5);
  JFKHybridEDCtrl* b = Create(720, 720, 1, 6, 1, 5);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(JFKSetHybridEDErrorBuffInitialValue(a, rand, 9), 0u);
  EXPECT_EQ(JFKSetHybridEDErrorBuffInitialValue(b, rand, 9), 0u);
  const int32_t n = a->errBuff->entries;
  EXPECT_EQ(std::vector<int32_t>(Row(a, 0), Row(a, 0) + n), std::vector<int32_t>(Row(b, 0), Row(b, 0) + n));
  // Cell k of each run of 32 is bit k of the run's word: w0 = the random
  // word of 5 x 1031 + 9, then w = w x 69069 + 62003.
  uint32_t w = JFKGetRandNum(rand, 5 * 1031 + 9);
  for (int32_t i = 0; i < n; ++i) {
    // The word advances at cells 32, 64 and 96. Each cell is +16 where its bit is 1 and -16 where
    // it is 0.
    if (i > 0 && i % 32 == 0) w = w * 69069u + 62003u;
    ASSERT_EQ(Row(a, 0)[i], ((w >> (i % 32)) & 1u) != 0 ? 16 : -16) << "cell " << i;
  }
  // The word returned is the last run's: advanced once per whole run of 32
  // (108 cells: three whole runs and twelve cells).
  ASSERT_EQ(n % 32, 12);
  // The variant without the JFK prefix takes the error buffer directly. It re-seeds row 0 with the
  // same values and returns the fourth run's word.
  EXPECT_EQ(SetHybridEDErrorBuffInitialValue(a->errBuff, rand, 9), w);
  // Only the current row is seeded.
  EXPECT_EQ(std::count(Row(a, 1), Row(a, 1) + n, 0), n);
}

TEST_F(HybridEDSetUp, HeadCountHandOver) {
  JFKHybridEDCtrl* c = Create();
  ASSERT_NE(c, nullptr);
  int32_t* cur = c->errBuff->row[0];
  cur[0] = 10;
  cur[1] = -10;
  cur[2] = 0;
  cur[3] = 4;
  // Going from one head to two hands row 0's error to row 1 in altered form (10 becomes -2, 4
  // becomes 0, while -10 and 0 pass through), and current stays 0.
  EXPECT_EQ(JFKSwitchHybridEDErrorBuff(c, 2), 0u);
  EXPECT_EQ(c->errBuff->current, 0);
  EXPECT_EQ(Row(c, 1)[0], -2);
  EXPECT_EQ(Row(c, 1)[1], -10);
  EXPECT_EQ(Row(c, 1)[2], 0);
  EXPECT_EQ(Row(c, 1)[3], 0);
  EXPECT_EQ(Row(c, 0)[0], 10) << "the current row is kept";
  EXPECT_EQ(JFKSwitchHybridEDErrorBuff(c, 2), 0u) << "same count: nothing changes";
  EXPECT_EQ(c->errBuff->current, 0);
  EXPECT_EQ(JFKSwitchHybridEDErrorBuff(c, 1), 0u);
  EXPECT_EQ(c->errBuff->current, 1) << "back to one head: the second row goes on";
  EXPECT_EQ(c->errBuff->heads, 1);
  // Counts 3 and 0 and a null controller return 1 and leave current at 1.
  EXPECT_EQ(JFKSwitchHybridEDErrorBuff(c, 3), 1u);
  EXPECT_EQ(JFKSwitchHybridEDErrorBuff(c, 0), 1u);
  EXPECT_EQ(JFKSwitchHybridEDErrorBuff(nullptr, 1), 1u);
  EXPECT_EQ(c->errBuff->current, 1);
  // The exported variant only flips the index when the count rises.
  EXPECT_EQ(SwitchHybridEDErrorBuff(c, 2), c->errBuff);
  EXPECT_EQ(c->errBuff->current, 0);
  EXPECT_EQ(c->errBuff->heads, 2);
}

TEST_F(HybridEDSetUp, RowOfAHeadAndReSeeding) {
  JFKHybridEDCtrl* c = Create();
  ASSERT_NE(c, nullptr);
  int32_t* row0 = c->errBuff->row[0];
  // Line 0 follows the last line -1: the row seeded at creation is kept.
  row0[40] = 777;
  // Head 0 with current 0 gets row 0, offset past the 30-cell margin.
  EXPECT_EQ(JFKGetHybridEDErrorBuffer(c, rand, 0, 0), row0 + 30);
  EXPECT_EQ(row0[40], 777);
  JFKSetHybridEDVPostion(c, 0);
  EXPECT_EQ(JFKGetHybridEDErrorBuffer(c, rand, 1, 0), row0 + 30);
  EXPECT_EQ(row0[40], 777) << "line 1 inherits line 0's error";
  JFKSetHybridEDVPostion(c, 1);
  // Line 3 after line 1: re-seeded as for line 3; head 1 gets the other row
  // and does not seed again.
  EXPECT_EQ(JFKGetHybridEDErrorBuffer(c, rand, 3, 0), row0 + 30);
  std::vector<int32_t> seeded(row0, row0 + c->errBuff->entries);
  EXPECT_NE(row0[40], 777);
  row0[40] = 555;
  // Head 1 takes row 1 on the same line, and row 0, marked 555, is not seeded a second time.
  EXPECT_EQ(JFKGetHybridEDErrorBuffer(c, rand, 3, 1), c->errBuff->row[1] + 30);
  EXPECT_EQ(row0[40], 555);
  JFKHybridEDCtrl* d = Create();
  JFKSetHybridEDErrorBuffInitialValue(d, rand, 3);
  EXPECT_EQ(seeded, std::vector<int32_t>(Row(d, 0), Row(d, 0) + d->errBuff->entries));
  // Current 1: head 0 gets row 1.
  c->errBuff->current = 1;
  EXPECT_EQ(JFKGetHybridEDErrorBuffer(c, rand, 4, 0), c->errBuff->row[1] + 30);
  EXPECT_EQ(JFKGetHybridEDErrorBuffer(c, rand, 4, 1), row0 + 30);
  // Only heads 0 and 1 exist, so head 2 gets null.
  EXPECT_EQ(JFKGetHybridEDErrorBuffer(c, rand, 4, 2), nullptr);
  EXPECT_EQ(JFKSetHybridEDVPostion(nullptr, 4), 1u);
}

TEST_F(HybridEDSetUp, PageStartReSeedsEveryHybridColour) {
  JFKBnrzEvrClr e{};
  // Dither colours are skipped; only colours in hybrid mode are re-seeded.
  e.mode[0] = kJFKBnrzModeDither;
  e.mode[2] = kJFKBnrzModeHybridED;
  e.hybrid[2] = Create();
  ASSERT_NE(e.hybrid[2], nullptr);
  e.hybrid[2]->errBuff->row[0][0] = 999;
  EXPECT_EQ(JFKResetErrorBufferBinarizeEveryColor(&e, rand), 0u);
  EXPECT_NE(e.hybrid[2]->errBuff->row[0][0], 999);
  e.mode[5] = kJFKBnrzModeHybridED;  // a hybrid colour without controller
  // A hybrid colour with a null controller makes the call return 1.
  EXPECT_EQ(JFKResetErrorBufferBinarizeEveryColor(&e, rand), 1u);
  EXPECT_EQ(JFKResetErrorBufferBinarizeEveryColor(nullptr, rand), 1u);
}

TEST_F(HybridEDSetUp, LineEntryChecksItsArguments) {
  JFKHybridEDCtrl* c = Create();
  ASSERT_NE(c, nullptr);
  // A 4 x 1 matrix with 4095 at every cell.
  const dithertest::Matrix m(4, 1, 0, 0, {4095, 4095, 4095, 4095});
  const JFKDthSingleInfo info = hybridtest::InfoOf(m);
  const JFKDthOffSingleInfo off{0, 0};
  Record full(true, false, false, 1);
  // One dot size with rate 4080 at every tone, so every pixel of full ink is meant to get a dot.
  std::fill(full.rate.begin(), full.rate.end(), 4080u);
  JFKSmlTable* pair[2] = {&full.table, &full.table};
  // The pair holds one table per intent; here index 1 is left null.
  JFKSmlTable* half[2] = {&full.table, nullptr};
  // Byte 6 lies past the line of 48 pixels: no call may write it.
  std::vector<uint8_t> ink(48, 255), out{0, 0, 0, 0, 0, 0, 0xAA};
  uint32_t counters[6] = {};
  int32_t* err = JFKGetHybridEDErrorBuffer(c, rand, 0, 0);
  // Same shape as a real row but not owned by the controller, so it exercises the ownership check.
  std::vector<int32_t> foreign(200, 0);
  struct Case {
    const char* what;
    JFKHybridEDCtrl* ctrl;
    uint32_t* counters;
    const uint8_t* ink;
    uint8_t* out;
    int32_t* err;
    int32_t x, w;
    const JFKDthSingleInfo* info;
    const JFKDthOffSingleInfo* off;
    JFKSmlTable* const* sml;
    uint32_t result;
  } cases[] = {
      {"null controller", nullptr, counters, ink.data(), out.data(), err, 0, 8, &info, &off, pair, 1},
      {"null counters", c, nullptr, ink.data(), out.data(), err, 0, 8, &info, &off, pair, 1},
      {"null offsets", c, counters, ink.data(), out.data(), err, 0, 8, &info, nullptr, pair, 1},
      {"null matrix", c, counters, ink.data(), out.data(), err, 0, 8, nullptr, &off, pair, 1},
      {"null SML pair", c, counters, ink.data(), out.data(), err, 0, 8, &info, &off, nullptr, 1},
      {"null intent-1 table", c, counters, ink.data(), out.data(), err, 0, 8, &info, &off, half, 1},
      {"area past the row", c, counters, ink.data(), out.data(), err, 41, 8, &info, &off, pair, 1},
      {"empty area past the row", c, counters, ink.data(), out.data(), err, 49, 0, &info, &off, pair, 1},
      {"negative x", c, counters, ink.data(), out.data(), err, -1, 8, &info, &off, pair, 1},
      {"a row not the controller's", c, counters, ink.data(), out.data(), foreign.data() + 30, 0, 8, &info, &off,
       pair, 1},
      {"null ink line: nothing done", c, counters, nullptr, out.data(), err, 0, 8, &info, &off, pair, 0},
      {"null output line: nothing done", c, counters, ink.data(), nullptr, err, 0, 8, &info, &off, pair, 0},
      {"null error row: nothing done", c, counters, ink.data(), out.data(), nullptr, 0, 8, &info, &off, pair, 0},
  };
  // Refused calls return 1, and calls missing a line or row return 0 after doing nothing. Neither
  // kind may touch out or counters, as checked below.
  for (const Case& k : cases) {
    EXPECT_EQ(JFKBinarizeHybridED(k.ctrl, k.out, k.counters, k.ink, nullptr, k.err, k.x, k.w, k.info, k.off, k.sml, 0),
              k.result)
        << k.what;
  }
  // Bytes 0..5 are still 0 and byte 6 still holds 0xAA, so no refused or empty call wrote
  // anything.
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), 6);
  EXPECT_EQ(counters[1], 0u);
  // Full ink over the last 8 pixels of the line: every pixel gets a dot.
  EXPECT_EQ(JFKBinarizeHybridED(c, out.data(), counters, ink.data(), nullptr, err, 40, 8, &info, &off, pair, 0), 0u);
  EXPECT_EQ(out[5], 0xFF);
  EXPECT_EQ(counters[1], 8u);
  // An empty area at the line's end: its byte would lie past the line, so
  // only the row's cells before it end (45 .. 47).
  std::fill(err - 30, err + 48 + 30, 7);
  EXPECT_EQ(JFKBinarizeHybridED(c, out.data(), counters, ink.data(), nullptr, err, 48, 0, &info, &off, pair, 0), 0u);
  EXPECT_EQ(out[5], 0xFF);
  EXPECT_EQ(out[6], 0xAA);
  EXPECT_EQ(counters[1], 8u);
  // Cells 45..47 are cleared to 0, while the margins and cells 0..44 keep 7.
  for (int32_t col = -30; col < 48 + 30; ++col) EXPECT_EQ(err[col], col >= 45 && col < 48 ? 0 : 7) << col;
}

}  // namespace
