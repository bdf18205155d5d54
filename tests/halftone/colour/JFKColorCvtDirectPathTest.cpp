// The direct-ink expansion against a plain per-position model of it: every
// ink sample and intent byte written one position at a time. Random planes,
// ink counts, sample widths, pixel and intent steps, scales, areas, inks
// that are off and lines with and without intent, on buffers prefilled with
// a marker so that a write outside the area shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "halftone/colour/JFKColorCvtTables.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "support/JfkMemory.h"

namespace {

struct Case {
  int inks, bytesPerSample, pixelStep, intentStep, scale, start, end;
  bool oneLine, withIntent;
  std::vector<uint32_t> off;
};

// What the expansion writes, position by position, into the model's own
// copies of the plane lines (planes[l][c], element-sized entries) and intent lines.
void Model(const Case& k, const std::vector<std::vector<uint8_t>>& in, const std::vector<std::vector<uint8_t>>& intentIn,
           std::vector<std::vector<std::vector<uint16_t>>>& planes, std::vector<std::vector<uint8_t>>& intents) {
  const int lines = k.oneLine ? 1 : 2;
  for (int l = 0; l < lines; ++l) {
    for (int c = 0; c < k.inks; ++c) {
      // Plane pointers are laid out line-major: line l, ink c is entry l * inks + c, the same
      // order the test pushes into planePtrs.
      const std::vector<uint8_t>& src = in[static_cast<size_t>(l * k.inks + c)];
      for (int x = k.start; x < k.end; ++x) {
        uint16_t v = 0;
        // An ink flagged off still writes its area, as zeros, rather than leaving the marker in
        // place.
        if (k.off[static_cast<size_t>(c)] == 0) {
          // Byte offset of pixel x is x samples of pixelStep, each bytesPerSample wide; for
          // example x = 3, step 2, two bytes gives byte 12.
          const size_t at = static_cast<size_t>(x) * k.pixelStep * k.bytesPerSample;
          // Two-byte samples are read little-endian: bytes 0x34, 0x12 give 0x1234.
          v = k.bytesPerSample == 2 ? static_cast<uint16_t>(src[at] | src[at + 1] << 8) : src[at];
        }
        // Pixel x fills the scale columns that start at x * scale; pixel 5 at scale 3 covers
        // columns 15, 16 and 17.
        for (int j = 0; j < k.scale; ++j) planes[l][c][static_cast<size_t>(x * k.scale + j)] = v;
      }
    }
    // Intent step 0 makes every pixel read byte 0 of its intent line; step 3 makes pixel 2 read
    // byte 6.
    if (k.withIntent) {
      for (int x = k.start; x < k.end; ++x)
        for (int j = 0; j < k.scale; ++j)
          intents[l][static_cast<size_t>(x * k.scale + j)] = intentIn[l][static_cast<size_t>(x) * k.intentStep];
    }
  }
}

TEST(JFKColorCvtDirectPath, ExpansionEqualsThePerPositionModel) {
  // A fixed seed makes every trial repeatable, and each failure message names its trial.
  std::mt19937 rng(20261212);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Source pixels per line; the destination width is kPixels * scale columns.
  constexpr int kPixels = 70;
  for (int trial = 0; trial < 800; ++trial) {
    Case k;
    k.inks = pick(1, 12);
    k.bytesPerSample = pick(1, 2);
    k.pixelStep = pick(1, 14);  // beyond the steps with a gather of their own too
    // Intent lines hold kPixels * 3 + 1 bytes, so step 3 at pixel 69 reads byte 207 within the
    // line.
    k.intentStep = pick(0, 3);
    // Scale 1 is weighted three in seven, so unscaled paths are hit most often.
    static const int kScales[] = {1, 1, 1, 2, 3, 4, 8};
    k.scale = kScales[pick(0, 6)];
    // start may equal kPixels and end may equal start, giving an empty area in which nothing may
    // be written.
    k.start = pick(0, kPixels);
    k.end = pick(k.start, kPixels);
    k.oneLine = pick(0, 3) == 0;
    k.withIntent = pick(0, 2) != 0;
    k.off.resize(static_cast<size_t>(k.inks));
    // About one ink in four is off (flag 1).
    for (uint32_t& f : k.off) f = pick(0, 3) == 0 ? 1 : 0;

    // Inputs for both lines are always built, so with oneLine the line-1 planes exist but must be
    // ignored.
    std::vector<std::vector<uint8_t>> in(static_cast<size_t>(2 * k.inks));
    std::vector<const uint8_t*> planePtrs;
    for (auto& p : in) {
      // Each plane holds kPixels pixels at the chosen step and width, so the read at pixel 69
      // stays inside it.
      p.resize(static_cast<size_t>(kPixels) * k.pixelStep * k.bytesPerSample);
      for (uint8_t& b : p) b = static_cast<uint8_t>(pick(0, 255));
      planePtrs.push_back(p.data());
    }
    std::vector<std::vector<uint8_t>> intentIn(2, std::vector<uint8_t>(static_cast<size_t>(kPixels) * 3 + 1));
    for (auto& line : intentIn)
      for (uint8_t& b : line) b = static_cast<uint8_t>(pick(0, 255));
    const uint8_t* intentPtrs[2] = {intentIn[0].data(), intentIn[1].data()};

    qztest::JfkMemory mem;
    const int width = kPixels * k.scale;
    JFKIntermediateData* interm =
        JFKCreateIntermediateData(k.inks, width, static_cast<uint32_t>(k.bytesPerSample), k.withIntent ? 1 : 0,
                                  k.off.data(), -1, mem.get());
    ASSERT_NE(interm, nullptr);
    // Marker fill, and the same in the model's copies.
    const uint16_t marker = 0xA55A;
    std::vector<std::vector<std::vector<uint16_t>>> planes(
        2, std::vector<std::vector<uint16_t>>(static_cast<size_t>(k.inks), std::vector<uint16_t>(width)));
    std::vector<std::vector<uint8_t>> intents(2, std::vector<uint8_t>(static_cast<size_t>(width), 0x5A));
    for (uint32_t l = 0; l < 2; ++l) {
      for (int c = 0; c < k.inks; ++c) {
        if (k.bytesPerSample == 2) {
          std::fill_n(JFKGetInkQuantityBuf16(interm, c, l), width, marker);
          std::fill(planes[l][c].begin(), planes[l][c].end(), marker);
        } else {
          std::memset(JFKGetInkQuantityBuf(interm, c, l), marker & 0xFF, static_cast<size_t>(width));
          std::fill(planes[l][c].begin(), planes[l][c].end(), marker & 0xFF);
        }
      }
      if (k.withIntent) std::memset(JFKGetIntentBuf(interm, l), 0x5A, static_cast<size_t>(width));
    }

    const uint8_t* const* input = planePtrs.data();
    // The expansion takes the address of the plane-pointer array and returns 0 on success.
    ASSERT_EQ(JFKColorConvertDirectExpand(k.inks, k.oneLine ? 1 : 0, interm, k.pixelStep, k.bytesPerSample, k.scale,
                                          &input, intentPtrs, k.intentStep, k.start, k.end),
              0);
    Model(k, in, intentIn, planes, intents);

    for (uint32_t l = 0; l < 2; ++l) {
      for (int c = 0; c < k.inks; ++c) {
        // The whole width is compared, not just the area, so a write outside start..end changes a
        // marker and fails.
        for (int x = 0; x < width; ++x) {
          const uint16_t got = k.bytesPerSample == 2 ? JFKGetInkQuantityBuf16(interm, c, l)[x]
                                                     : JFKGetInkQuantityBuf(interm, c, l)[x];
          ASSERT_EQ(got, planes[l][c][static_cast<size_t>(x)])
              << "trial " << trial << " line " << l << " ink " << c << " position " << x;
        }
      }
      if (k.withIntent) {
        ASSERT_EQ(std::memcmp(JFKGetIntentBuf(interm, l), intents[l].data(), static_cast<size_t>(width)), 0)
            << "trial " << trial << " intent line " << l;
      }
    }
  }
}

}  // namespace
