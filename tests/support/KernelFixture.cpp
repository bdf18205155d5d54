/*
 * Builds the fixtures of the colour-kernel tests: LUT objects whose grids hold either node
 * coordinates or pseudo-random words, bands of samples in buffers that end exactly at the last
 * sample, and intermediate objects made by the engine's own constructor. RunKernel hands a LUT
 * pair, the intermediate object, a seed and the band's pointer arrays to one kernel. OutputModel
 * copies the object's lines and written area so a per-pixel model can write its expected result,
 * and BandWalk, ModelOffset and ModelLinearMean are what such a model reads the band and tables
 * with. Each TestLut owns its grid vector and points its JFKColorCvtLut at that vector's data, so
 * the vector must not be resized afterwards.
 */
#include "support/KernelFixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/engine/JfkFn.h"

namespace k3test {

// Clears the byte lane of ink k in word k / 4 and writes the low byte of v there, leaving the
// other three inks of the word alone; for example k = 5 lands in word 1 at shift kInkShift[1] =
// 16.
void TestLut::SetInk(uint32_t index, int k, uint32_t v) {
  uint32_t& w = grid[index * words + k / 4];
  w = (w & ~(0xFFu << kInkShift[k % 4])) | ((v & 0xFFu) << kInkShift[k % 4]);
}

namespace {

// words is ceil(n / 4), so n = 5 gives 2 words per node; the grid is zeroed and sized for 64^3 or
// 32^4 nodes before lut->grid is pointed at it.
std::unique_ptr<TestLut> NewLut(int n, int components = 3) {
  auto t = std::make_unique<TestLut>();
  t->words = (n + 3) / 4;
  t->components = components;
  t->grid.assign(static_cast<size_t>(components == 4 ? kNodes4 : kNodes) * t->words, 0);
  t->lut = std::make_unique<JFKColorCvtLut>();
  t->lut->grid = t->grid.data();
  return t;
}

// Advances the 32-bit state (wrapping) and returns its top 24 bits, so every draw is below 2^24.
uint32_t Lcg(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

}  // namespace

std::unique_ptr<TestLut> CoordLut(int n, uint32_t tag) {
  auto t = NewLut(n);
  for (uint32_t q0 = 0; q0 < kGrid; ++q0) {
    for (uint32_t q1 = 0; q1 < kGrid; ++q1) {
      for (uint32_t q2 = 0; q2 < kGrid; ++q2) {
        // Packs the three coordinates as 6-bit fields with q0 highest: (1, 2, 3) gives 4096 + 128
        // + 3 = 4227.
        const uint32_t index = q0 << 12 | q1 << 6 | q2;
        // Runs over all 4 * words byte lanes, not just n, so padding bytes of the last word also
        // carry known values; with tag 128 the largest value, 4 * 11 + 63 + 128 = 235, still fits
        // a byte.
        for (int k = 0; k < 4 * t->words; ++k) {
          const uint32_t v = k == 0 ? q0 : k == 1 ? q1 : k == 2 ? q2 : 4u * k + q0;
          t->SetInk(index, k, v + tag);
        }
      }
    }
  }
  // The cap 16128 is 63 * 256, reached at v = 252, so (P[v] + o) >> 8 stays at most 63 for any
  // offset below 256; v = 10 gives 640, node 2 at offset 0.
  for (int v = 0; v < 256; ++v) t->lut->preTable[v] = std::min(64 * v, 16128);
  CurveTables(0, t->lut->decTable, t->lut->encTable);
  return t;
}

std::unique_ptr<TestLut> CoordLut4(int n, uint32_t tag) {
  auto t = NewLut(n, 4);
  for (uint32_t index = 0; index < kNodes4; ++index) {
    // Splits the index into four 5-bit coordinates, q0 in the highest field.
    const uint32_t q[4] = {index >> 15, (index >> 10) & 31, (index >> 5) & 31, index & 31};
    for (int k = 0; k < 4 * t->words; ++k) t->SetInk(index, k, (k < 4 ? q[k] : 4u * k + q[0]) + tag);
  }
  // The cap 7936 is 31 * 256, reached at v = 248, keeping the node at most 31 for offsets below
  // 256.
  for (int v = 0; v < 256; ++v) t->lut->preTable[v] = std::min(32 * v, 7936);
  CurveTables(0, t->lut->decTable, t->lut->encTable);
  return t;
}

void CurveTables(int curve, uint32_t* decode, uint32_t* encode) {
  // Two gamma pairs (hundredths at 0 and at 255) the engine accepts.
  const int32_t gamma0 = curve == 0 ? 150 : 80;
  const int32_t gamma255 = curve == 0 ? 220 : 120;
  // A nonzero return from either table builder throws, so no test runs on tables left unfilled.
  if (JFKGetDbgDecTable(decode, gamma0, gamma255) != 0 || JFKGetDbgEncTable(encode, gamma0, gamma255) != 0) {
    throw std::runtime_error("double-gamma tables not built");
  }
}

std::unique_ptr<TestLut> RandomLut(int n, uint32_t seed, int curve, int components) {
  auto t = NewLut(n, components);
  uint32_t s = seed;
  // Two draws per word: the first supplies the low 24 bits, the second shifted by 16 reaches the
  // top byte, so every bit of the word can be set.
  for (auto& w : t->grid) w = Lcg(s) ^ (Lcg(s) << 16);
  JFKGetPreTable(t->lut->preTable, components == 4 ? kGrid4 : kGrid, components);
  CurveTables(curve, t->lut->decTable, t->lut->encTable);
  return t;
}

std::unique_ptr<TestLut> PrefixLut(const TestLut& full12, int n) {
  auto t = NewLut(n, full12.components);
  // Four-input grids copy whole words, so bytes past ink n - 1 keep full12's random values; the
  // three-input path copies ink by ink and leaves those bytes zero.
  if (full12.components == 4) {
    for (uint32_t index = 0; index < kNodes4; ++index) {
      for (int w = 0; w < t->words; ++w) t->grid[index * t->words + w] = full12.grid[index * full12.words + w];
    }
  } else {
    for (uint32_t index = 0; index < kNodes; ++index) {
      for (int k = 0; k < n; ++k) t->SetInk(index, k, full12.Ink(index, k));
    }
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
  const int comps = recipe.components;
  // Every buffer stays owned by storage_ for the band's lifetime; comp_ and intentPtr_ only point
  // into them.
  auto alloc = [&](size_t size) {
    storage_.emplace_back(new uint8_t[size]);
    return storage_.back().get();
  };
  // A 16-bit sample stores the recipe's low byte first and the value in the second byte, the byte
  // BandWalk::Sample reads.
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
    // Fewer than end pixels on a line throws instead of reading past the vector.
    if (static_cast<int>(px.size()) < end) throw std::invalid_argument("band shorter than end");
    // Exactly as many bytes as the last pixel's last sample needs.
    if (recipe.layout == Layout::kInterleaved3 || recipe.layout == Layout::kRgbx) {
      pixelOffset_ = recipe.layout == Layout::kRgbx ? comps + 1 : comps;
      const size_t stride = static_cast<size_t>(pixelOffset_) * bps;
      // Interleaved RGBX with 3 components, 1 byte and end 4 allocates 3 * 4 + 3 = 15 bytes: the
      // pad after the last pixel is left out so any read past it overruns.
      uint8_t* buf = alloc(end == 0 ? 0 : (end - 1) * stride + comps * bps);
      for (int i = 0; i < end; ++i) {
        for (int c = 0; c < comps; ++c) put(buf + i * stride + c * bps, px[i].C(c));
        if (recipe.layout == Layout::kRgbx && i + 1 < end) put(buf + i * stride + comps * bps, 0x77);
      }
      // Component c of line l sits at comp_[comps * l + c], each offset c * bps into the shared
      // buffer.
      for (int c = 0; c < comps; ++c) comp_[comps * l + c] = buf + c * bps;
    } else {
      // Planar steps one sample a pixel; sparse steps two, with 0x33 filler between pixels but
      // none after the last.
      pixelOffset_ = recipe.layout == Layout::kPlanar ? 1 : 2;
      const size_t stride = static_cast<size_t>(pixelOffset_) * bps;
      for (int c = 0; c < comps; ++c) {
        uint8_t* buf = alloc(end == 0 ? 0 : (end - 1) * stride + bps);
        for (int i = 0; i < end; ++i) {
          put(buf + i * stride, px[i].C(c));
          if (pixelOffset_ == 2 && i + 1 < end) put(buf + i * stride + bps, 0x33);
        }
        comp_[comps * l + c] = buf;
      }
    }
    if (recipe.intentStep > 0) {
      const size_t step = static_cast<size_t>(recipe.intentStep);
      const size_t size = end == 0 ? 0 : (end - 1) * step + 1;
      uint8_t* buf = alloc(size);
      // Fills the gaps between intent bytes with 0xC3 so a kernel that reads them gets a visible
      // value; the size again ends at the last pixel's byte.
      std::memset(buf, 0xC3, size);
      for (int i = 0; i < end; ++i) buf[i * step] = static_cast<uint8_t>(px[i].intent);
      intentPtr_[l] = buf;
    } else {
      // Without intent input both lines point at the single zero byte of this object; like
      // compArray_ pointing at comp_, this ties the pointers to this object, so a copied band
      // would point into the original.
      intentPtr_[l] = &zero_;
    }
  }
  if (recipe.sameLine) {
    for (int c = 0; c < comps; ++c) comp_[comps + c] = comp_[c];
    intentPtr_[1] = intentPtr_[0];
  }
}

TestInterm::TestInterm(int n, int width, bool intent, bool vexpand, uint32_t reductionMethod, int32_t clearPos) {
  mgr_ = JFKCreateMemMgr(JfkFn_calloc, JfkFn_free, nullptr);
  // Zero offsets for all twelve inks.
  const uint32_t off[12] = {};
  // The engine returns null on failure, turned into an exception on the next line.
  data_ = JFKCreateIntermediateData(n, width, 1, intent ? 1 : 0, off, clearPos, mgr_);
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
  // Element 0 of the pair is e0 and element 1 is e1.
  return kernel(pair, formBlock, interm.Get(), seed, band.PixelOffset(), band.BytesPerSample(), scale, band.Input(),
                band.Intent(), band.IntentStep(), start, end);
}

OutputModel OutputModel::Of(const TestInterm& interm, int n, bool vexpand, uint32_t method) {
  OutputModel m;
  m.n = n;
  m.width = interm.LineSize();
  m.vexpand = vexpand;
  m.method = method;
  for (int k = 0; k < n; ++k) {
    // Copies both lines of each of the first n inks, LineSize bytes each.
    for (int l = 0; l < 2; ++l) m.ink[k][l].assign(interm.Ink(k, l), interm.Ink(k, l) + m.width);
  }
  m.hasIntent = interm.IntentLine(0) != nullptr;
  if (m.hasIntent) {
    for (int l = 0; l < 2; ++l) m.intent[l].assign(interm.IntentLine(l), interm.IntentLine(l) + m.width);
  }
  JFKGetWrittenArea(interm.Get(), &m.areaStart, &m.areaWidth);
  return m;
}

uint8_t& OutputModel::Ink(int k, int l, int64_t x) {
  if (k < 0 || k >= n || x < 0 || x >= width) throw std::out_of_range("ink write outside the line");
  return ink[k][vexpand ? 0 : l][static_cast<size_t>(x)];
}

uint8_t& OutputModel::Intent(int l, int64_t x) {
  if (!hasIntent || x < 0 || x >= width) throw std::out_of_range("intent write outside the line");
  return intent[vexpand ? 0 : l][static_cast<size_t>(x)];
}

void OutputModel::SetArea(int64_t start, int64_t end) {
  // The written area keeps its old value when refused.
  if (start < 0 || start > end || end > width) return;
  areaStart = static_cast<uint32_t>(start);
  areaWidth = static_cast<uint32_t>(end - start);
}

int BandWalk::Sample(int pointer, int64_t extraPixels) const {
  const uint8_t* base = (*band.Input())[pointer];
  const int bps = band.BytesPerSample();
  // The pointer index is line * K + component; the position is counted in samples and moved by the
  // band's pixel offset per extra pixel.
  const int64_t sample = comp[pointer] + extraPixels * band.PixelOffset();
  // Reads byte bps - 1 of the sample, the high byte of a 16-bit sample: sample 3 at 2 bytes reads
  // byte 7.
  return base[sample * bps + (bps - 1)];
}

ModelPixel BandWalk::Read(int line, int64_t extraPixels) const {
  const int k = band.Recipe().components;
  ModelPixel p;
  for (int c = 0; c < k; ++c) p.c[c] = Sample(k * line + c, extraPixels);
  // With no intent input the step is 0 and the pointer is the zero byte, so every read gives 0.
  p.intent = band.Intent()[line][intent[line] + extraPixels * band.IntentStep()];
  return p;
}

void BandWalk::Move(int64_t pixels, int lines) {
  const int k = band.Recipe().components;
  for (int i = 0; i < k * lines; ++i) comp[i] += pixels * band.PixelOffset();
  for (int l = 0; l < lines; ++l) intent[l] += pixels * band.IntentStep();
}

uint32_t ModelOffset(int64_t column, int bit, uint32_t s, uint32_t& remembered) {
  // With the bit set the last drawn offset is reused with bit 7 flipped; otherwise a fresh even
  // offset 0..254 is drawn from the top byte of s: s = 0x85000000 gives 0x84 (132), and a
  // following column with the bit set gives 4.
  if ((column >> bit) & 1) return remembered ^ 128;
  remembered = (s >> 24) & 0xFE;
  return remembered;
}

int ModelLinearMean(int a, int b, const TestLut& la, const TestLut& lb) {
  const uint32_t sum = la.lut->decTable[a] + lb.lut->decTable[b];
  // i is the integer part of sum / 2 divided by 256 and f the fractional byte of sum / 2: sum 1000
  // gives i = 1, f = 500 & 255 = 244.
  const uint32_t i = sum >> 9, f = (sum >> 1) & 255;
  const uint32_t* enc = la.lut->encTable;
  // Interpolates between encode entries i and i + 1 by f / 256, then adds 16 and shifts by 5,
  // dividing by 32 with rounding.
  return static_cast<int>((enc[i] + (((enc[i + 1] - enc[i]) * f) >> 8) + 16) >> 5);
}

const JFKColorConvert3DPlainRow& PlainRow(int n) {
  for (const auto& row : kJFKColorConvert3DPlainRows) {
    if (row.inkCount == n) return row;
  }
  // The first row whose ink count is n is returned; none throws.
  throw std::invalid_argument("no row for this ink count");
}

}  // namespace k3test
