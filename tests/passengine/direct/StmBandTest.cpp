// Band emission of the direct band engine, byte for byte. Every expected
// stream below was worked out by hand from the layout of a band line (T =
// bits^2 + W + 1 bytes; a line from its first data byte at that byte plus
// the left offset's byte offset, shifted by its bit shift) and the block
// rules (x = bits^2 x floor(l / bits^2), w = T - x - r, w2 = w evened, coded
// when the coded rows take no more than n x w2 bytes).
//   VPos    1B 28 76 04 00 <feed u32>     HPos 1B 28 24 04 00 <dot u32>
//   header  1B 69 <colour> <form: raw 04 / coded 05, short 00 / 01> <bits>
//           <w u16> <rows u16> [00 <data size u32>]            CR 0D
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "passengine/direct/StmRig.h"
#include "passengine/frontend/IRACInit.h"
#include "support/Hex.h"

namespace {

using namespace stmtest;
using qztest::Hex;

struct Draw {
  uint32_t first;
  std::vector<Line> lines;
};

struct Case {
  const char* what;
  JobSetup setup;
  int left;
  std::vector<Draw> draws;
  const char* expected;
};

qztest::StmResource Resource(uint32_t bandLines, int8_t rle, Bytes inks, Bytes colours) {
  qztest::StmResource r;
  r.bandLines = bandLines;
  r.rle = rle;
  r.inkCodes = std::move(inks);
  r.colorCodes = std::move(colours);
  return r;
}

JobSetup Plain(uint32_t bits, uint32_t width, uint32_t bandLines, int8_t rle = 0) {
  JobSetup s;
  s.bits = bits;
  s.width = width;
  s.resource = Resource(bandLines, rle, {1}, {0x21});
  return s;
}

JobSetup TwoColours() {
  JobSetup s = Plain(1, 4, 2);
  s.inks = {1, 2};
  s.resource = Resource(2, 0, {1, 2}, {0x21, 0x22});
  return s;
}

JobSetup NineColours() {
  JobSetup s = Plain(1, 1, 1);
  s.inks = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  s.resource = Resource(1, 0, s.inks, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49});
  s.form = 0;  // the short header
  return s;
}

const Bytes kZero4 = {0, 0, 0, 0};

const Case kCases[] = {
    {"two lines in a band of two: one block, nothing more at the page end",
     Plain(1, 4, 2),
     0,
     {{0, {One({0x00, 0xF0, 0x00, 0x00}), One({0x00, 0x00, 0x0F, 0x00})}}},
     // l 1, r min(4, 3) = 3, x 1 (dot 8), w 6 - 1 - 3 = 2.
     "1B 28 24 04 00 08 00 00 00  1B 69 21 04 01 02 00 02 00 00 04 00 00 00  F0 00  00 0F  0D"},
    {"bands without data send nothing; the next feed covers them",
     Plain(1, 4, 2),
     0,
     {{0, {One(kZero4)}}, {1, {One(kZero4)}}, {2, {One(kZero4)}}, {3, {One(kZero4)}},
      {4, {One({0x80, 0x00, 0x00, 0x00}), One(kZero4)}}},
     // Band of lines 4-5: feed 4, x 0 (no position sent), w 6 - 0 - 5 = 1.
     "1B 28 76 04 00 04 00 00 00  1B 69 21 04 01 01 00 02 00 00 02 00 00 00  80  00  0D"},
    {"a colour without data in a band sends no block",
     TwoColours(),
     0,
     {{0, {Line{{0x00, 0xF0, 0x00, 0x00}, kZero4}, Line{{0x00, 0x00, 0x0F, 0x00}, kZero4}}},
      {2, {Line{kZero4, {0x00, 0x00, 0x00, 0x01}}, Line{kZero4, kZero4}}}},
     "1B 28 24 04 00 08 00 00 00  1B 69 21 04 01 02 00 02 00 00 04 00 00 00  F0 00  00 0F  0D"
     // Colour 1 in the second band: l 3 (dot 24), r 2, w 1.
     "1B 28 76 04 00 02 00 00 00  1B 28 24 04 00 18 00 00 00"
     "1B 69 22 04 01 01 00 02 00 00 02 00 00 00  01  00  0D"},
    {"coded rows larger than n x w2: raw with the odd width w",
     Plain(1, 4, 2, 2),
     0,
     {{0, {One({0x12, 0x34, 0x56, 0x00})}}},
     // The page ends after one line: n 1. w 3, w2 4; 12 34 56 00 codes as
     // one literal of 4 (5 bytes) > 1 x 4.
     "1B 69 21 04 01 03 00 01 00 00 03 00 00 00  12 34 56  0D"},
    {"coded rows of the evened width, padded with the band line's zero byte",
     Plain(1, 4, 2, 2),
     0,
     {{0, {One({0xAA, 0xAA, 0xAA, 0x00}), One(kZero4)}}},
     // w 3, w2 4: AA AA AA 00 -> FE AA 00 00, the blank row 00 x 4 -> FD 00;
     // 6 <= 2 x 4.
     "1B 69 21 05 01 04 00 02 00 00 06 00 00 00  FE AA 00 00  FD 00  0D"},
    {"1 bit, left offset 16: base 16, no shift",
     Plain(1, 4, 1),
     16,
     {{0, {One({0x00, 0xF0, 0x00, 0x00})}}},
     "1B 28 24 04 00 18 00 00 00  1B 69 21 04 01 01 00 01 00 00 01 00 00 00  F0  0D"},
    {"1 bit, left offset 3: shifted 3 bits",
     Plain(1, 4, 1),
     3,
     {{0, {One({0x00, 0xF0, 0x0F, 0x00})}}},
     // Band line 00 1E 01 E0 00 00: l 1 (dot 8), r 2, w 3.
     "1B 28 24 04 00 08 00 00 00  1B 69 21 04 01 03 00 01 00 00 03 00 00 00  1E 01 E0  0D"},
    {"2 bits, left offset 21: base 16, byte offset 1, shifted 2 bits",
     Plain(2, 4, 1),
     21,
     {{0, {One({0xC0, 0x00, 0x00, 0x03})}}},
     // T 9; band line 00 30 00 00 00 C0 00 00 00: l 1, x 0, r 3, w 6.
     "1B 28 24 04 00 10 00 00 00  1B 69 21 04 02 06 00 01 00 00 06 00 00 00  00 30 00 00 00 C0  0D"},
    {"2 bits, left offset 4: byte offset 1, no shift; x on 4 bytes",
     Plain(2, 8, 1),
     4,
     {{0, {One({0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00})}}},
     // T 13; 0C at byte 6: l 6, x 4 (dot 16), r 6, w 3.
     "1B 28 24 04 00 10 00 00 00  1B 69 21 04 02 03 00 01 00 00 03 00 00 00  00 00 0C  0D"},
    {"skipped line numbers are empty lines; whole empty bands are passed over",
     Plain(1, 4, 2),
     0,
     {{0, {One({0x80, 0x00, 0x00, 0x00})}}, {3, {One({0x00, 0x00, 0x00, 0x01})}},
      {9, {One({0x80, 0x00, 0x00, 0x00})}}},
     "1B 69 21 04 01 01 00 02 00 00 02 00 00 00  80  00  0D"
     "1B 28 76 04 00 02 00 00 00  1B 28 24 04 00 18 00 00 00"
     "1B 69 21 04 01 01 00 02 00 00 02 00 00 00  00  01  0D"
     // Lines 4-7 are empty bands; the band of lines 8-9 is fed from 2.
     "1B 28 76 04 00 06 00 00 00  1B 69 21 04 01 01 00 02 00 00 02 00 00 00  00  80  0D"},
    {"nine colours: colour 8 prints (short header form)",
     NineColours(),
     0,
     {{0, {Line{{0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}, {0x01}}}}},
     "1B 69 49 00 01 01 00 01 00  01  0D"},
};

TEST(StmBand, EmissionByteForByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    qztest::EngineHost host;
    {
      Job job(host, c.setup);
      ASSERT_EQ(job.Start(), 0);
      ASSERT_EQ(job.StartPage(c.left), 0);
      for (const Draw& d : c.draws) ASSERT_EQ(job.Draw(d.first, d.lines), 0) << "line " << d.first;
      ASSERT_EQ(job.EndPage(), 0);
      const Bytes sent = host.SentBytes();
      EXPECT_EQ(qztest::ToHex(sent), qztest::ToHex(Hex(c.expected)));
      // Only the carriage returns flush.
      for (const qztest::SentChunk& chunk : host.Sent()) EXPECT_EQ(chunk.flush, chunk.bytes == Bytes{0x0D});
    }
    EXPECT_EQ(host.Live(), 0);
  }
}

// The band holds at most the resource's line count and at most the page's
// lines; a band taller than the page never fills, and the page's lines go
// out as one band at its end, as they would under any taller band. So a
// band line count beyond a short page sizes nothing by itself, and one at
// the limit sizes the same band under a 120-inch page (720 lines an inch)
// as under a banner page, whose length the front end sets to the most a
// page can have. T 6; line 0 l 0, r 5; line 1 l 3, r 2: x 0, w 4.
TEST(StmBand, TheBandFollowsTheResourceUpToItsLimitNeverThePage) {
  struct Case {
    uint32_t bandLines;
    int32_t pageLength;
    uint64_t peakAtMost;
  };
  constexpr auto kBanner = static_cast<int32_t>(kIracBannerPageLength);
  const Case cases[] = {
      {3, 2, 8u << 10},
      {kStrMaxLineNum, 2, 8u << 10},
      // A band line of T = 6 bytes: its band byte, three u32 entries and
      // the encoder's block row, well below 64 bytes.
      {kStrMaxLineNum, 86400, uint64_t{kStrMaxLineNum} * 64},
      {kStrMaxLineNum, kBanner, uint64_t{kStrMaxLineNum} * 64},
  };
  std::map<uint32_t, uint64_t> tallPagePeaks;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bandLines << " band lines, page of " << c.pageLength);
    JobSetup setup = Plain(1, 4, c.bandLines);
    setup.pageLength = c.pageLength;
    qztest::EngineHost host;
    {
      Job job(host, setup);
      ASSERT_EQ(job.Start(), 0);
      ASSERT_EQ(job.StartPage(0), 0);
      ASSERT_EQ(job.Draw(0, {One({0x80, 0x00, 0x00, 0x00}), One({0x00, 0x00, 0x00, 0x01})}), 0);
      ASSERT_EQ(job.EndPage(), 0);
      EXPECT_EQ(qztest::ToHex(host.SentBytes()),
                qztest::ToHex(Hex("1B 69 21 04 01 04 00 02 00 00 08 00 00 00  80 00 00 00  00 00 00 01  0D")));
    }
    EXPECT_EQ(host.Live(), 0);
    EXPECT_LE(host.PeakBytes(), c.peakAtMost);
    if (c.pageLength > static_cast<int32_t>(c.bandLines)) {
      EXPECT_EQ(tallPagePeaks.emplace(c.bandLines, host.PeakBytes()).first->second, host.PeakBytes());
    }
  }
}

// A band line count above the limit (one flipped byte of resource 768) is
// refused when the job starts, with the resource reader's code, whatever
// the page: a short one, a 120-inch one, a banner page. Nothing is sized
// by it, and nothing stays allocated.
TEST(StmBand, BandLineCountAboveTheLimitIsRefusedAtJobStart) {
  for (const uint32_t bandLines : {kStrMaxLineNum + 1, 65568u, 1048576u, UINT32_MAX})
    for (const int32_t pageLength : {2, 86400, static_cast<int32_t>(kIracBannerPageLength)}) {
      SCOPED_TRACE(testing::Message() << bandLines << " band lines, page of " << pageLength);
      JobSetup setup = Plain(1, 4, bandLines);
      setup.pageLength = pageLength;
      qztest::EngineHost host;
      Job job(host, setup);
      EXPECT_EQ(job.Start(), static_cast<int>(kStrErrLineNum));
      EXPECT_EQ(host.Live(), 0);
      EXPECT_LE(host.PeakBytes(), 4u << 10);
      EXPECT_TRUE(host.SentBytes().empty());
    }
}

}  // namespace
