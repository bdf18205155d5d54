/*
 * Builds the test fixtures: LUT objects whose grid vector holds the entry words that the engine's
 * LUT struct points at, pixel bands in buffers that end exactly at the last sample read, and
 * intermediate objects made by the engine's own constructor. CoordLut and RandomLut fill the grid
 * first, then the position, decode and encode tables. PrefixLut copies the first n inks and the
 * tables of a 12-ink LUT. TestBand keeps every buffer in storage_ and exposes them through comp_
 * and intentPtr_, so a band must outlive any kernel call that reads it. RunKernel pairs two LUTs
 * and passes the band's layout values to one kernel.
 */
#include "Kernel3DFixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/engine/JfkFn.h"

namespace k3test {

void TestLut::SetInk(uint32_t index, int k, uint32_t v) {
  // Four inks share one word, and kInkShift fixes their byte order: ink 0 in bits 0–7, ink 1 in
  // 16–23, ink 2 in 8–15, ink 3 in 24–31. For example, k = 5 lands in word 1 at shift 16.
  uint32_t& w = grid[index * words + k / 4];
  // Only the target byte is cleared, and v is masked to 8 bits, so the other three inks in the
  // word keep their values.
  w = (w & ~(0xFFu << kInkShift[k % 4])) | ((v & 0xFFu) << kInkShift[k % 4]);
}

namespace {

std::unique_ptr<TestLut> NewLut(int n) {
  auto t = std::make_unique<TestLut>();
  // Words per node are ceil(n / 4): n = 12 gives 3, n = 5 gives 2.
  t->words = (n + 3) / 4;
  t->grid.assign(static_cast<size_t>(kNodes) * t->words, 0);
  t->lut = std::make_unique<JFKColorCvtLut>();
  // The LUT points into the vector's storage, so grid must not be resized after this.
  t->lut->grid = t->grid.data();
  return t;
}

uint32_t Lcg(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  // The state advances through the reference; the low 8 bits are dropped, so each draw is 24 bits.
  return s >> 8;
}

}  // namespace

std::unique_ptr<TestLut> CoordLut(int n, uint32_t tag) {
  auto t = NewLut(n);
  for (uint32_t q0 = 0; q0 < kGrid; ++q0) {
    for (uint32_t q1 = 0; q1 < kGrid; ++q1) {
      for (uint32_t q2 = 0; q2 < kGrid; ++q2) {
        // Each coordinate takes 6 bits, with q0 highest, so index stays below kNodes.
        const uint32_t index = q0 << 12 | q1 << 6 | q2;
        // All 4 * words bytes are filled, including bytes past n (n = 5 fills 8).
        for (int k = 0; k < 4 * t->words; ++k) {
          // Example: k = 3, q0 = 10, tag 0 gives 22.
          const uint32_t v = k == 0 ? q0 : k == 1 ? q1 : k == 2 ? q2 : 4u * k + q0;
          t->SetInk(index, k, v + tag);
        }
      }
    }
  }
  // The cap 16128 is 64 × 252, so v = 252..255 share one position.
  for (int v = 0; v < 256; ++v) t->lut->preTable[v] = std::min(64 * v, 16128);
  CurveTables(0, t->lut->decTable, t->lut->encTable);
  return t;
}

void CurveTables(int curve, uint32_t* decode, uint32_t* encode) {
  // Two gamma pairs (hundredths at 0 and at 255) the engine accepts.
  const int32_t gamma0 = curve == 0 ? 150 : 80;
  const int32_t gamma255 = curve == 0 ? 220 : 120;
  // Short-circuit evaluation means that if the decode table fails, the encode table is not built;
  // either failure throws.
  if (JFKGetDbgDecTable(decode, gamma0, gamma255) != 0 || JFKGetDbgEncTable(encode, gamma0, gamma255) != 0) {
    throw std::runtime_error("double-gamma tables not built");
  }
}

std::unique_ptr<TestLut> RandomLut(int n, uint32_t seed, int curve) {
  auto t = NewLut(n);
  uint32_t s = seed;
  // The second draw is shifted up 16 bits and XORed with the first, so their bits 16–23 overlap.
  for (auto& w : t->grid) w = Lcg(s) ^ (Lcg(s) << 16);
  JFKGetPreTable(t->lut->preTable, 64, 3);
  CurveTables(curve, t->lut->decTable, t->lut->encTable);
  return t;
}

std::unique_ptr<TestLut> PrefixLut(const TestLut& full12, int n) {
  auto t = NewLut(n);
  for (uint32_t index = 0; index < kNodes; ++index) {
    // Only inks below n are copied; every other byte stays 0 from NewLut.
    for (int k = 0; k < n; ++k) t->SetInk(index, k, full12.Ink(index, k));
  }
  std::memcpy(t->lut->preTable, full12.lut->preTable, sizeof(t->lut->preTable));
  std::memcpy(t->lut->decTable, full12.lut->decTable, sizeof(t->lut->decTable));
  std::memcpy(t->lut->encTable, full12.lut->encTable, sizeof(t->lut->encTable));
  return t;
}

TestBand::TestBand(const BandRecipe& recipe, const std::vector<PixelIn>& line0, const std::vector<PixelIn>& line1)
    : recipe_(recipe) {
  const int bps = recipe.bytesPerSample;
  const int end = recipe.end;
  auto alloc = [&](size_t size) {
    storage_.emplace_back(new uint8_t[size]);
    return storage_.back().get();
  };
  auto put = [&](uint8_t* at, int v) {
    if (bps == 2) {
      at[0] = recipe.lowByte;
      at[1] = static_cast<uint8_t>(v);
    } else {
      at[0] = static_cast<uint8_t>(v);
    }
  };
  const int lines = recipe.sameLine ? 1 : 2;
  for (int l = 0; l < lines; ++l) {
    const std::vector<PixelIn>& px = l == 0 ? line0 : line1;
    if (static_cast<int>(px.size()) < end) throw std::invalid_argument("band shorter than end");
    // Exactly as many bytes as the last pixel's last sample needs.
    if (recipe.layout == Layout::kInterleaved3 || recipe.layout == Layout::kRgbx) {
      pixelOffset_ = recipe.layout == Layout::kRgbx ? 4 : 3;
      const size_t stride = static_cast<size_t>(pixelOffset_) * bps;
      // Example: kRgbx with bps 2 and end 3 gives stride 8 and 2 × 8 + 6 = 22 bytes. The last
      // pixel's pad sample is not allocated, which is why the pad write skips i = end - 1.
      uint8_t* buf = alloc(end == 0 ? 0 : (end - 1) * stride + 3 * bps);
      for (int i = 0; i < end; ++i) {
        put(buf + i * stride, px[i].c0);
        put(buf + i * stride + bps, px[i].c1);
        put(buf + i * stride + 2 * bps, px[i].c2);
        if (recipe.layout == Layout::kRgbx && i + 1 < end) put(buf + i * stride + 3 * bps, 0x77);
      }
      // Component c of line l starts c samples into the shared buffer.
      for (int c = 0; c < 3; ++c) comp_[3 * l + c] = buf + c * bps;
    } else {
      pixelOffset_ = recipe.layout == Layout::kPlanar ? 1 : 2;
      const size_t stride = static_cast<size_t>(pixelOffset_) * bps;
      for (int c = 0; c < 3; ++c) {
        // Example: kPlanarSparse with bps 1 and end 3 gives stride 2 and 5 bytes.
        uint8_t* buf = alloc(end == 0 ? 0 : (end - 1) * stride + bps);
        for (int i = 0; i < end; ++i) {
          put(buf + i * stride, c == 0 ? px[i].c0 : c == 1 ? px[i].c1 : px[i].c2);
          if (pixelOffset_ == 2 && i + 1 < end) put(buf + i * stride + bps, 0x33);
        }
        comp_[3 * l + c] = buf;
      }
    }
    if (recipe.intentStep > 0) {
      const size_t step = static_cast<size_t>(recipe.intentStep);
      // Example: step 3 and end 4 give 10 bytes; the gaps hold 0xC3.
      const size_t size = end == 0 ? 0 : (end - 1) * step + 1;
      uint8_t* buf = alloc(size);
      std::memset(buf, 0xC3, size);
      for (int i = 0; i < end; ++i) buf[i * step] = static_cast<uint8_t>(px[i].intent);
      intentPtr_[l] = buf;
    } else {
      // With no intent input, both lines point at the single zero_ byte.
      intentPtr_[l] = &zero_;
    }
  }
  if (recipe.sameLine) {
    for (int c = 0; c < 3; ++c) comp_[3 + c] = comp_[c];
    intentPtr_[1] = intentPtr_[0];
  }
}

TestInterm::TestInterm(int n, int width, bool intent, bool vexpand, uint32_t reductionMethod) {
  // Everything created through mgr_ is released by deleting the manager in the destructor.
  mgr_ = JFKCreateMemMgr(JfkFn_calloc, JfkFn_free, nullptr);
  const uint32_t off[12] = {};
  data_ = JFKCreateIntermediateData(n, width, 1, intent ? 1 : 0, off, -1, mgr_);
  if (!data_) throw std::runtime_error("intermediate data not created");
  JFKSetVExpansion(data_, vexpand ? 1 : 0);
  JFKSetReductionMethod(data_, reductionMethod);
}

TestInterm::~TestInterm() { JFKDeleteMemMgr(mgr_); }

int TestInterm::LineSize() const { return static_cast<int>(JFKGet1Color1LinePixelSize(data_)); }

void TestInterm::Fill(uint8_t salt) {
  const int w = LineSize();
  for (int k = 0; k < 12; ++k) {
    for (int l = 0; l < 2; ++l) {
      uint8_t* p = JFKGetInkQuantityBuf(data_, k, static_cast<uint32_t>(l));
      if (!p) continue;
      // The pattern depends on column, ink and line, so any byte a kernel leaves unwritten is
      // predictable. Null buffers, for inks or lines that do not exist, are skipped.
      for (int x = 0; x < w; ++x) p[x] = static_cast<uint8_t>(salt + 7 * x + 31 * k + 101 * l);
    }
  }
  for (int l = 0; l < 2; ++l) {
    uint8_t* p = JFKGetIntentBuf(data_, static_cast<uint32_t>(l));
    if (!p) continue;
    for (int x = 0; x < w; ++x) p[x] = static_cast<uint8_t>(salt + 3 * x + 57 * l + 1);
  }
}

const uint8_t* TestInterm::Ink(int k, int l) const { return JFKGetInkQuantityBuf(data_, k, static_cast<uint32_t>(l)); }
const uint8_t* TestInterm::IntentLine(int l) const { return JFKGetIntentBuf(data_, static_cast<uint32_t>(l)); }

int RunKernel(JFKColorConvertKernel kernel, const TestLut& e0, const TestLut& e1, TestInterm& interm, uint32_t seed,
              const TestBand& band, int32_t scale, int32_t start, int32_t end, const void* formBlock) {
  JFKColorCvtLut* pair[2] = {e0.lut.get(), e1.lut.get()};
  return kernel(pair, formBlock, interm.Get(), seed, band.PixelOffset(), band.BytesPerSample(), scale, band.Input(),
                band.Intent(), band.IntentStep(), start, end);
}

const JFKColorConvert3DPlainRow& PlainRow(int n) {
  for (const auto& row : kJFKColorConvert3DPlainRows) {
    if (row.inkCount == n) return row;
  }
  // An ink count with no matching row throws.
  throw std::invalid_argument("no row for this ink count");
}

}  // namespace k3test
