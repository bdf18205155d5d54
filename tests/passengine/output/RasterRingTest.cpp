// The raster ring: every supported (q, K) x bits per dot x left offset
// against a dot-by-dot expansion written here, the extents, the spare zero
// byte of each slot, blank handling, slot reuse, refusals and allocation
// failures.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "passengine/output/RasterRing.h"
#include "support/EngineHost.h"
#include "support/Hex.h"

namespace {

using qztest::EngineHost;
using qztest::Hex;
using qztest::ToHex;

struct Kind {
  uint16_t q;
  uint16_t k;
};
constexpr Kind kKinds[] = {{1, 1}, {1, 2}, {1, 4}, {2, 2}, {2, 4}, {2, 8}, {4, 4}, {8, 8}, {16, 16}};

// Sub-row j of a line, dot by dot: the page's left offset L splits into an
// aligned base, whole output bytes (start column and group phase) and r dots
// within a byte; dot d of input byte i lies in group (i + n) / q at dot
// index t x (8 / b) + d; sub-row j takes every K-th dot from p_j and puts
// its m-th dot at bit m x (K / q) x b of the group's output byte, shifted
// right by s_j dots: sub-row j prints from position + j, so its first dot
// sits ceil((r - j) / K) sub-row dots in, each K / q dots of the byte.
std::vector<uint8_t> ExpectedSubRow(const std::vector<uint8_t>& line, uint32_t q, uint32_t k, uint32_t b, uint32_t left,
                                    uint32_t j, uint32_t length) {
  const uint32_t rest = left % (8 * b * q);
  const uint32_t whole = rest * b / 8;
  const uint32_t start = whole / q, phase = whole % q;
  const uint32_t r = rest % (8 / b);
  const uint32_t p = r == 0 ? j : (k + j - r % k) % k;
  uint32_t s = 0;
  for (uint32_t x = j; x < r; x += k) s += k / q;  // sub-row dots before the offset
  s *= b;
  std::vector<uint8_t> out(length);
  for (uint32_t i = 0; i < line.size(); ++i) {
    const uint32_t group = (i + phase) / q, t = (i + phase) % q;
    for (uint32_t d = 0; d < 8 / b; ++d) {
      const uint32_t dot = t * (8 / b) + d;
      if (dot < p || (dot - p) % k != 0) continue;
      const uint32_t at = (start + group) * 8 + (dot - p) / k * (k / q) * b + s;
      for (uint32_t bit = 0; bit < b; ++bit) {
        if ((line[i] >> (7 - (d * b + bit))) & 1) {
          EXPECT_LT((at + bit) / 8, length);
          if ((at + bit) / 8 < length) out[(at + bit) / 8] |= static_cast<uint8_t>(0x80 >> ((at + bit) % 8));
        }
      }
    }
  }
  return out;
}

struct Ring {
  RSC_RBM_TABLE table{};
  RSC_CONTEXT rsc{};
  RBM_CONTEXT* rbm = nullptr;
  uint32_t length = 0;
  uint32_t status = 0;
  Ring(EngineHost& host, uint16_t q, uint16_t k, uint16_t b, uint32_t w, int16_t colors, uint32_t height,
       int8_t groups = 1) {
    table = {static_cast<uint16_t>(360 * q), b, k, 360};
    rsc.rbm = &table;
    status = RBM_Constructor(&rbm, w, colors, groups, height, &rsc, &length, &host.Engine());
  }
  ~Ring() { RBM_Destructor(rbm); }
  std::vector<uint8_t> Read(int32_t line, int16_t color, int16_t subRow, uint32_t n) const {
    uint8_t* p = nullptr;
    if (RBM_GetRasterdata(rbm, line, color, 0, subRow, &p) != 1) return {};
    return std::vector<uint8_t>(p, p + n);
  }
};

TEST(RasterRing, EveryKindBitDepthAndOffsetMatchesTheDotByDotExpansion) {
  EngineHost host;
  std::mt19937 rng(3);
  for (const Kind& kind : kKinds) {
    for (uint16_t b : {1, 2}) {
      for (uint32_t w : {1u, 7u, 40u}) {
        Ring ring(host, kind.q, kind.k, b, w, 2, 3);
        ASSERT_EQ(ring.status, 0u);
        const uint32_t s = ring.length;
        EXPECT_EQ(s, (w + b * b * kind.q + kind.q - 2) / kind.q + 2);
        for (uint32_t left = 0; left < 8u * b * kind.q + 5; ++left) {
          SCOPED_TRACE(testing::Message() << "q=" << kind.q << " K=" << kind.k << " b=" << b << " w=" << w
                                          << " L=" << left);
          uint32_t r = 99;
          ASSERT_EQ(RBM_StartPage(ring.rbm, left, 0, 0, 0, 0, &r), 0u);
          EXPECT_EQ(r, left % (8u * b * kind.q) % (8u / b));
          EXPECT_EQ(RBM_GetLeftOffset(ring.rbm), left / (8u * b * kind.q) * (8u * b * kind.q));
          // Colour 0 random, colour 1 all ones; full neighbours around slot 1.
          std::vector<uint8_t> lines(2 * w);
          for (uint32_t i = 0; i < w; ++i) lines[i] = static_cast<uint8_t>(rng());
          lines[0] |= 0x01;  // never blank
          for (uint32_t i = w; i < 2 * w; ++i) lines[i] = 0xFF;
          uint8_t* rows[1] = {lines.data()};
          uint8_t nonBlank = 0;
          std::vector<uint8_t> full(2 * w, 0xFF);
          uint8_t* fullRows[1] = {full.data()};
          ASSERT_EQ(RBM_SetRasterdata(ring.rbm, 3, static_cast<int32_t>(w), fullRows, 0, 0, &nonBlank), 0u);
          ASSERT_EQ(RBM_SetRasterdata(ring.rbm, 5, static_cast<int32_t>(w), fullRows, 0, 0, &nonBlank), 0u);
          ASSERT_EQ(RBM_SetRasterdata(ring.rbm, 4, static_cast<int32_t>(w), rows, 0, 0, &nonBlank), 0u);
          EXPECT_EQ(nonBlank, 1);
          for (int16_t c = 0; c < 2; ++c) {
            const std::vector<uint8_t> line(lines.begin() + c * w, lines.begin() + (c + 1) * w);
            for (uint16_t j = 0; j < kind.k; ++j) {
              const std::vector<uint8_t> want = ExpectedSubRow(line, kind.q, kind.k, b, left, j, s);
              const std::vector<uint8_t> got = ring.Read(4, c, static_cast<int16_t>(j), s + 1);
              ASSERT_EQ(got.size(), s + 1);
              EXPECT_EQ(ToHex(std::vector<uint8_t>(got.begin(), got.begin() + s)), ToHex(want)) << "c=" << c << " j=" << j;
              EXPECT_EQ(got[s], 0) << "spare byte";
              // Extents: first data byte from the line's first data column, trailing zeros.
              int32_t l = -1;
              uint32_t rt = 0;
              const int any = RBM_GetSpacesize(ring.rbm, 4, c, 0, static_cast<int16_t>(j), &l, &rt);
              uint32_t lead = 0;
              while (lead < s && want[lead] == 0) ++lead;
              uint32_t trail = 0;
              while (trail < s && want[s - 1 - trail] == 0) ++trail;
              EXPECT_EQ(static_cast<uint32_t>(l), lead);
              EXPECT_EQ(rt, trail);
              EXPECT_EQ(any, lead < s ? 1 : 0);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(host.Live(), 0);
}

TEST(RasterRing, HandWorkedExamples) {
  EngineHost host;
  {
    Ring ring(host, 1, 1, 1, 2, 1, 2);
    uint32_t r = 0;
    RBM_StartPage(ring.rbm, 3, 0, 0, 0, 0, &r);
    EXPECT_EQ(r, 3u);
    std::vector<uint8_t> line = Hex("FF 81");
    uint8_t* rows[1] = {line.data()};
    uint8_t nonBlank = 0;
    RBM_SetRasterdata(ring.rbm, 0, 2, rows, 0, 0, &nonBlank);
    EXPECT_EQ(ToHex(ring.Read(0, 0, 0, 3)), "1F F0 20");  // shifted right 3 bits, one extra byte
  }
  {
    Ring ring(host, 2, 2, 1, 2, 1, 2);
    uint32_t r = 0;
    RBM_StartPage(ring.rbm, 0, 0, 0, 0, 0, &r);
    std::vector<uint8_t> line = Hex("AA 55");
    uint8_t* rows[1] = {line.data()};
    uint8_t nonBlank = 0;
    RBM_SetRasterdata(ring.rbm, 0, 2, rows, 0, 0, &nonBlank);
    EXPECT_EQ(ToHex(ring.Read(0, 0, 0, 2)), "F0 00");
    EXPECT_EQ(ToHex(ring.Read(0, 0, 1, 2)), "0F 00");
  }
  {
    Ring ring(host, 1, 2, 1, 1, 1, 2);  // K = 2 keeps the line's density
    uint32_t r = 0;
    RBM_StartPage(ring.rbm, 0, 0, 0, 0, 0, &r);
    std::vector<uint8_t> line = Hex("C3");  // dots 0, 1, 6, 7
    uint8_t* rows[1] = {line.data()};
    uint8_t nonBlank = 0;
    RBM_SetRasterdata(ring.rbm, 0, 1, rows, 0, 0, &nonBlank);
    EXPECT_EQ(ToHex(ring.Read(0, 0, 0, 2)), "82 00");  // dots 0 and 6 in place
    EXPECT_EQ(ToHex(ring.Read(0, 0, 1, 2)), "82 00");  // dots 1 and 7 one dot left
  }
  EXPECT_EQ(host.Live(), 0);
}

TEST(RasterRing, BlankLinesSlotsAndReadsOutsideTheRing) {
  EngineHost host;
  Ring ring(host, 2, 4, 2, 4, 3, 2);
  ASSERT_EQ(ring.status, 0u);
  uint32_t r = 0;
  RBM_StartPage(ring.rbm, 0, 0, 0, 0, 0, &r);
  std::vector<uint8_t> lines(12, 0);
  uint8_t* rows[2] = {nullptr, lines.data()};
  uint8_t nonBlank = 7;
  EXPECT_EQ(RBM_SetRasterdata(ring.rbm, 0, 4, rows, 1, 0, &nonBlank), 0u);
  EXPECT_EQ(nonBlank, 0);
  uint8_t* p = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 0, 0, 0, 0, &p), 0);
  EXPECT_EQ(p, nullptr);
  lines[9] = 0x40;  // colour 2 only
  EXPECT_EQ(RBM_SetRasterdata(ring.rbm, 1, 4, rows, 1, 0, &nonBlank), 0u);
  EXPECT_EQ(nonBlank, 1);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 2, 0, 3, &p), 1);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 1, 0, 0, &p), 0);
  // Out of range: colour, group, sub-row, negative line -> blank.
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 3, 0, 0, &p), 0);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 2, 1, 0, &p), 0);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 2, 0, 4, &p), 0);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 2, 0, -1, &p), 0);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, -1, 2, 0, 0, &p), 0);
  int32_t left = 5;
  uint32_t right = 6;
  EXPECT_EQ(RBM_GetSpacesize(ring.rbm, 1, 1, 0, 0, &left, &right), 0);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(right, 6u);
  // Negative lines are ignored; line N + H takes the slot of line N.
  EXPECT_EQ(RBM_SetRasterdata(ring.rbm, -1, 4, rows, 1, 0, &nonBlank), 0u);
  RBM_SetBlankRasterdata(ring.rbm, -3);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 2, 0, 0, &p), 1);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 3, 2, 0, 0, &p), 1);  // same slot
  RBM_SetBlankRasterdata(ring.rbm, 3);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 2, 0, 0, &p), 0);
  // A new page empties the ring.
  RBM_SetRasterdata(ring.rbm, 1, 4, rows, 1, 0, &nonBlank);
  RBM_StartPage(ring.rbm, 0, 0, 0, 0, 0, &r);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 1, 2, 0, 0, &p), 0);
}

// A row's note lasts while the row does: storing its line again, a blank
// line in its slot or a new page forgets it; the other rows keep theirs;
// a colour without data has none.
TEST(RasterRing, RowNotesAreForgottenWithTheirRows) {
  EngineHost host;
  Ring ring(host, 1, 2, 1, 4, 2, 2);
  ASSERT_EQ(ring.status, 0u);
  uint32_t r = 0;
  RBM_StartPage(ring.rbm, 0, 0, 0, 0, 0, &r);
  std::vector<uint8_t> lines = {0xFF, 0, 0, 0, 0x0F, 0, 0, 0};  // two colours of 4 bytes
  uint8_t* rows[1] = {lines.data()};
  uint8_t nonBlank = 0;
  const auto store = [&](int32_t line) { ASSERT_EQ(RBM_SetRasterdata(ring.rbm, line, 4, rows, 0, 0, &nonBlank), 0u); };
  const auto note = [&](int32_t line, int16_t color, int16_t subRow) {
    return RBM_GetRowNote(ring.rbm, line, color, 0, subRow);
  };
  store(0);
  store(1);
  uint64_t* a = note(0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0] | a[1], 0u);
  for (int16_t color : {0, 1})
    for (int16_t sub : {0, 1})
      for (int32_t line : {0, 1}) note(line, color, sub)[0] = 100 + line * 10 + color * 2 + sub;
  EXPECT_EQ(note(0, 0, 1)[0], 101u);  // rows have notes of their own
  EXPECT_EQ(note(1, 1, 0)[0], 112u);
  store(2);  // the slot of line 0
  EXPECT_EQ(note(2, 0, 0)[0], 0u);
  EXPECT_EQ(note(2, 1, 1)[0], 0u);
  EXPECT_EQ(note(1, 1, 1)[0], 113u);
  RBM_SetBlankRasterdata(ring.rbm, 3);  // the slot of line 1
  EXPECT_EQ(note(3, 0, 0), nullptr);
  store(3);
  EXPECT_EQ(note(3, 1, 1)[0], 0u);
  note(3, 1, 1)[0] = 7;
  lines[4] = 0;  // colour 1 without data
  store(5);
  EXPECT_EQ(note(5, 1, 0), nullptr);
  EXPECT_EQ(note(5, 0, 1)[0], 0u);
  note(5, 0, 1)[0] = 9;
  RBM_StartPage(ring.rbm, 0, 0, 0, 0, 0, &r);
  store(5);
  EXPECT_EQ(note(5, 0, 1)[0], 0u);
}

TEST(RasterRing, LayeredSourcesAndGroups) {
  EngineHost host;
  Ring ring(host, 1, 1, 1, 1, 2, 2, 2);
  ASSERT_EQ(ring.status, 0u);
  uint32_t r = 0;
  RBM_StartPage(ring.rbm, 0, 0, 0, 0, 0, &r);
  EXPECT_EQ(RBM_SetOn_Rasterdata_forLayeredHT(ring.rbm), 0u);
  uint8_t a = 0x80, b = 0x40;
  // index 1: sources 4 ... 7 = (group 0: colour 0, 1), (group 1: colour 0, 1)
  uint8_t* rows[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, &a, &b, nullptr};
  uint8_t nonBlank = 0;
  RBM_SetRasterdata(ring.rbm, 0, 0, rows, 1, 0, &nonBlank);
  EXPECT_EQ(nonBlank, 1);
  uint8_t* p = nullptr;
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 0, 0, 0, 0, &p), 0);
  ASSERT_EQ(RBM_GetRasterdata(ring.rbm, 0, 1, 0, 0, &p), 1);
  EXPECT_EQ(p[0], 0x80);
  ASSERT_EQ(RBM_GetRasterdata(ring.rbm, 0, 0, 1, 0, &p), 1);
  EXPECT_EQ(p[0], 0x40);
  EXPECT_EQ(RBM_GetRasterdata(ring.rbm, 0, 1, 1, 0, &p), 0);
}

TEST(RasterRing, WidthQueriesAndInertSearches) {
  EngineHost host;
  Ring ring(host, 2, 4, 2, 10, 1, 4);
  ASSERT_EQ(ring.status, 0u);
  EXPECT_EQ(RBM_GetRepeatNum(ring.rbm), 2);
  EXPECT_EQ(RBM_CalcRasterTop(ring.rbm, 13), 24u);  // floor(2 x 13 / 8) x 8
  uint32_t r = 0;
  RBM_StartPage(ring.rbm, 1, 0, 0, 0, 0, &r);
  EXPECT_EQ(r, 1u);
  uint32_t first = 0, count = 0;
  EXPECT_EQ(RBM_CalcRasterGraphicsWidth(ring.rbm, 5, 3, &first, &count), 0u);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(count, ring.length - 2 - 3 + 1);
  EXPECT_EQ(RBM_SearchNextRaster(ring.rbm, 0, 10), -1);
  EXPECT_EQ(RBM_SearchNextColorRaster(ring.rbm), -1);
  EXPECT_EQ(RBM_SearchNextMonoRaster(ring.rbm, 0), -1);
  EXPECT_EQ(RBM_CountBlankRaster(ring.rbm), 0u);
  EXPECT_EQ(RBM_GetRasterbufferSize(ring.rbm), 0u);
  EXPECT_EQ(RBM_SumAllocateMemorySize(ring.rbm), 0u);
}

TEST(RasterRing, RefusedKindsAndAllocationFailures) {
  EngineHost host;
  struct Bad {
    uint16_t q, k, b;
    uint32_t height;
  };
  for (const Bad& bad : {Bad{4, 2, 1, 4}, Bad{1, 3, 1, 4}, Bad{2, 2, 3, 4}, Bad{2, 2, 0, 4}, Bad{1, 1, 1, 0}}) {
    Ring ring(host, bad.q, bad.k, bad.b, 8, 1, bad.height);
    EXPECT_EQ(ring.status, 406u);
    EXPECT_EQ(ring.rbm, nullptr);
  }
  {
    RSC_RBM_TABLE table{720, 1, 1, 0};  // no command resolution
    RSC_CONTEXT rsc{};
    rsc.rbm = &table;
    RBM_CONTEXT* rbm = nullptr;
    uint32_t s = 0;
    EXPECT_EQ(RBM_Constructor(&rbm, 8, 1, 1, 4, &rsc, &s, &host.Engine()), 406u);
  }
  EXPECT_EQ(host.Live(), 0);
  // context, tables, three arrays, then per colour ring and two extents, blank map.
  const uint32_t expected[] = {401, 405, 402, 404, 404, 402, 404, 404, 402, 404, 404, 403};
  for (long k = 1; k <= static_cast<long>(std::size(expected)); ++k) {
    EngineHost h;
    h.FailAllocation(k);
    Ring ring(h, 2, 2, 2, 8, 2, 4);
    EXPECT_EQ(ring.status, expected[k - 1]) << k;
    EXPECT_EQ(ring.rbm, nullptr);
    EXPECT_EQ(h.Live(), 0) << k;
  }
}

}  // namespace
