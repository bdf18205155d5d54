// The direct band engine against a plain model: random pages of 1- and
// 2-bit lines (any widths, colour counts, band heights, RLE parameters,
// left offsets, header forms, skipped line numbers and one- or two-line
// calls) go through the engine; the model stacks the same lines into a
// canvas at their line numbers and the left offset. The stream decoded
// back must equal the canvas dot for dot, with every dot printed once, and
// hold one raster header per colour and band that has data.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

#include "passengine/direct/StmRig.h"
#include "RasterStream.h"

namespace {

using namespace stmtest;

struct Page {
  JobSetup setup;
  int left = 0;
  std::map<uint32_t, Line> lines;  // page line -> one row per colour
  std::vector<std::vector<uint32_t>> calls;  // line numbers of each draw call (1 or 2, consecutive)
};

Bytes RandomRow(std::mt19937& rng, uint32_t width) {
  Bytes row(width, 0);
  if (rng() % 5 < 2) return row;  // blank
  // Runs of zeros, of one repeated byte, and of random bytes.
  for (uint32_t x = 0; x < width;) {
    const uint32_t n = std::min<uint32_t>(width - x, 1 + rng() % 9);
    const uint32_t kind = rng() % 3;
    const auto fill = static_cast<uint8_t>(rng());
    for (uint32_t i = 0; i < n; ++i) row[x + i] = kind == 0 ? 0 : kind == 1 ? fill : static_cast<uint8_t>(rng());
    x += n;
  }
  return row;
}

Page RandomPage(std::mt19937& rng) {
  Page p;
  JobSetup& s = p.setup;
  s.bits = 1 + rng() % 2;
  s.width = 1 + rng() % 24;
  const uint32_t colours = rng() % 8 == 0 ? 9 : 1 + rng() % 4;
  s.inks.clear();
  Bytes codes;
  for (uint32_t c = 0; c < colours; ++c) {
    s.inks.push_back(static_cast<uint8_t>(c + 1));
    codes.push_back(static_cast<uint8_t>(0x40 + c));
  }
  static constexpr int8_t kRle[] = {0, 1, 2, -2, 3, -3, 5};
  s.resource.bandLines = 1 + rng() % 7;
  s.resource.rle = kRle[rng() % std::size(kRle)];
  s.resource.inkCodes = s.inks;
  s.resource.colorCodes = codes;
  s.form = static_cast<int8_t>(rng() % 2);
  p.left = static_cast<int>(rng() % 100);
  const uint32_t pageLines = rng() % 40;
  for (uint32_t line = 0; line < pageLines;) {
    if (rng() % 5 == 0) line += rng() % 10;  // lines never handed over
    const uint32_t n = 1 + rng() % 2;
    std::vector<uint32_t> call;
    for (uint32_t k = 0; k < n; ++k, ++line) {
      Line l;
      for (uint32_t c = 0; c < colours; ++c) l.push_back(RandomRow(rng, s.width));
      p.lines[line] = l;
      call.push_back(line);
    }
    p.calls.push_back(call);
  }
  return p;
}

uint8_t DotOf(const Bytes& row, uint32_t bits, uint32_t d) {
  const uint32_t perByte = 8 / bits;
  return static_cast<uint8_t>((row[d / perByte] >> (8 - bits * (d % perByte + 1))) & ((1u << bits) - 1));
}

TEST(StmDifferential, DecodedStreamEqualsTheStackedLines) {
  std::mt19937 rng(4301);
  int headers = 0, coded = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const Page p = RandomPage(rng);
    const JobSetup& s = p.setup;
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": bits " << s.bits << ", width " << s.width << ", colours "
                                    << s.inks.size() << ", band " << s.resource.bandLines << ", rle "
                                    << int(s.resource.rle) << ", left " << p.left << ", form " << int(s.form));
    qztest::EngineHost host;
    {
      Job job(host, s);
      ASSERT_EQ(job.Start(), 0);
      ASSERT_EQ(job.StartPage(p.left), 0);
      for (const std::vector<uint32_t>& call : p.calls) {
        std::vector<Line> lines;
        for (uint32_t line : call) lines.push_back(p.lines.at(line));
        ASSERT_EQ(job.Draw(call.front(), lines), 0);
      }
      ASSERT_EQ(job.EndPage(), 0);
    }
    EXPECT_EQ(host.Live(), 0);

    const uint32_t dotsPerLine = s.width * 8 / s.bits;
    const int32_t lines = p.lines.empty() ? 1 : static_cast<int32_t>(p.lines.rbegin()->first + 1);
    const int32_t dots = p.left + static_cast<int32_t>(dotsPerLine) + 64;
    jobstream::RasterGeometry geometry;
    geometry.bits = s.bits;
    geometry.dots = dots;
    geometry.lines = lines;
    jobstream::RasterStream stream(geometry);
    ASSERT_TRUE(stream.Decode(host.SentBytes())) << stream.Error();

    // One header per colour and band with data.
    std::map<std::pair<uint32_t, size_t>, bool> blocks;
    long wrong = 0;
    for (size_t c = 0; c < s.inks.size(); ++c) {
      const uint8_t code = s.resource.colorCodes[c];
      for (int32_t y = 0; y < lines; ++y) {
        const auto it = p.lines.find(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < dots; ++x) {
          const int32_t d = x - p.left;
          uint8_t want = 0;
          if (it != p.lines.end() && d >= 0 && static_cast<uint32_t>(d) < dotsPerLine)
            want = DotOf(it->second[c], s.bits, static_cast<uint32_t>(d));
          if (want != 0) blocks[{static_cast<uint32_t>(y) / s.resource.bandLines, c}] = true;
          wrong += stream.Dot(code, y, x) != want || stream.Hits(code, y, x) != (want != 0 ? 1 : 0);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(stream.Headers(), static_cast<int>(blocks.size()));
    headers += stream.Headers();
    coded += stream.CompressedHeaders();
  }
  // Both forms of block were exercised.
  EXPECT_GT(coded, 100);
  EXPECT_GT(headers - coded, 100);
}

TEST(StmDifferential, ACancelledPageTellsTheDotsOfItsUnfinishedBand) {
  // The same pages cancelled after their last line: value key 11 sends
  // nothing and ends the page, and per colour and dot value the dots it
  // tells and those the stream prints add up to the lines handed over.
  std::mt19937 rng(4302);
  uint64_t droppedInAll = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const Page p = RandomPage(rng);
    const JobSetup& s = p.setup;
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": bits " << s.bits << ", band " << s.resource.bandLines);
    const auto colours = static_cast<uint32_t>(s.inks.size());
    std::vector<uint64_t> dropped(3 * colours, 7);
    IRACS_DROPPED_DOTS record{colours, dropped.data()};
    qztest::EngineHost host;
    {
      Job job(host, s);
      ASSERT_EQ(job.Start(), 0);
      EXPECT_EQ(IRAC_GetValue(job.Instance(), kIracKeyDroppedDots, &record), kStmErrQueryState);  // no page
      ASSERT_EQ(job.StartPage(p.left), 0);
      for (const std::vector<uint32_t>& call : p.calls) {
        std::vector<Line> lines;
        for (uint32_t line : call) lines.push_back(p.lines.at(line));
        ASSERT_EQ(job.Draw(call.front(), lines), 0);
      }
      const size_t sent = host.SentBytes().size();
      ASSERT_EQ(IRAC_GetValue(job.Instance(), kIracKeyDroppedDots, &record), 0);
      EXPECT_EQ(host.SentBytes().size(), sent);
      EXPECT_EQ(job.Stm()->state, kStmStateJob);
      job.Abort();
    }
    EXPECT_EQ(host.Live(), 0);

    const uint32_t dotsPerLine = s.width * 8 / s.bits;
    jobstream::RasterGeometry geometry;
    geometry.bits = s.bits;
    geometry.dots = p.left + static_cast<int32_t>(dotsPerLine) + 64;
    geometry.lines = p.lines.empty() ? 1 : static_cast<int32_t>(p.lines.rbegin()->first + 1);
    jobstream::RasterStream stream(geometry);
    ASSERT_TRUE(stream.Decode(host.SentBytes())) << stream.Error();
    for (uint32_t c = 0; c < colours; ++c) {
      std::array<uint64_t, 4> handed{}, printed{};
      for (const auto& [line, l] : p.lines)
        for (uint32_t d = 0; d < dotsPerLine; ++d) ++handed[DotOf(l[c], s.bits, d)];
      for (int32_t y = 0; y < geometry.lines; ++y)
        for (int32_t x = 0; x < geometry.dots; ++x) ++printed[stream.Dot(s.resource.colorCodes[c], y, x)];
      for (uint32_t v = 1; v <= 3; ++v) {
        EXPECT_EQ(printed[v] + dropped[3 * c + v - 1], handed[v]) << "colour " << c << ", value " << v;
        droppedInAll += dropped[3 * c + v - 1];
      }
    }
  }
  EXPECT_GT(droppedInAll, 0u);
}

}  // namespace
