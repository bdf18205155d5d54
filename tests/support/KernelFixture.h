// Test data for the colour-conversion kernels of both families (three or
// four components): LUT objects whose entries are known (node coordinates,
// or random bytes), bands of pixels in exactly sized buffers (so
// AddressSanitizer sees any read at or past `end`), and intermediate objects
// whose lines start out filled with a known pattern.
#ifndef QZ_TESTS_SUPPORT_KERNELFIXTURE_H
#define QZ_TESTS_SUPPORT_KERNELFIXTURE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

namespace k3test {

// Nodes per axis and in all of the three-input (64^3) and four-input (32^4) grids.
constexpr int kGrid = 64;
constexpr int kNodes = kGrid * kGrid * kGrid;
constexpr int kGrid4 = 32;
constexpr int kNodes4 = kGrid4 * kGrid4 * kGrid4 * kGrid4;

// Byte shift of ink k within word k / 4 of a node entry.
constexpr int kInkShift[4] = {0, 16, 8, 24};

// A LUT object with its own grid storage.
struct TestLut {
  int words = 0;  // entry words, ceil(N / 4)
  int components = 3;
  std::vector<uint32_t> grid;
  std::unique_ptr<JFKColorCvtLut> lut;

  uint32_t Ink(uint32_t index, int k) const { return (grid[index * words + k / 4] >> kInkShift[k % 4]) & 0xFFu; }
  void SetInk(uint32_t index, int k, uint32_t v);
};

// Inks that tell which node served: with tag t (0 for element 0, 128 for
// element 1), ink 0 = q0 + t, ink 1 = q1 + t, ink 2 = q2 + t and ink k >= 3 =
// 4k + q0 + t. Every byte of every entry word is filled, also bytes past N.
// Position table P[v] = 64 v up to 16128, so q = (64 v + o) >> 8.
std::unique_ptr<TestLut> CoordLut(int n, uint32_t tag);
// The same on the four-input grid: ink k = q_k + t for k < 4, 4k + q0 + t
// above; P[v] = 32 v up to 7936, so q = (32 v + o) >> 8.
std::unique_ptr<TestLut> CoordLut4(int n, uint32_t tag);
// Random bytes in every entry; the engine's position table of the 64-node
// (components 3) or 32-node (components 4) grid; the double-gamma tables of
// one of two gamma pairs (curve 0 or 1).
std::unique_ptr<TestLut> RandomLut(int n, uint32_t seed, int curve, int components = 3);
// The 12-ink random LUT reduced to its first n inks, same tables. A
// four-input grid keeps the first ceil(n / 4) words of every entry (the
// kernels ignore the bytes past ink n - 1), so one grid serves every n of a
// word count.
std::unique_ptr<TestLut> PrefixLut(const TestLut& full12, int n);
// The engine's double-gamma tables of gamma pair 0 or 1.
void CurveTables(int curve, uint32_t* decode, uint32_t* encode);

struct PixelIn {
  int c0, c1, c2;
  uint32_t intent;  // intent byte
  int c3 = 0;       // four-input bands only

  int C(int k) const { return k == 0 ? c0 : k == 1 ? c1 : k == 2 ? c2 : c3; }
};

// Interleaved: one pointer step per component (K samples a pixel); Rgbx:
// K + 1 samples a pixel; planar: each component on its own, every sample or
// every second one.
enum class Layout { kInterleaved3, kRgbx, kPlanar, kPlanarSparse };

struct BandRecipe {
  int components = 3;  // 3, or 4 for the four-input kernels
  int end = 0;         // pixels present: 0 .. end - 1
  int bytesPerSample = 1;
  Layout layout = Layout::kRgbx;
  int intentStep = 0;      // 0: no intent input
  bool sameLine = false;   // line 1 pointers are line 0's
  uint8_t lowByte = 0xA5;  // low byte of 16-bit samples
};

// 2K component pointers, the two intent pointers and their exactly sized
// storage.
class TestBand {
 public:
  TestBand(const BandRecipe& recipe, const std::vector<PixelIn>& line0, const std::vector<PixelIn>& line1);
  const uint8_t* const* const* Input() const { return &compArray_; }
  const uint8_t* const* Intent() const { return intentPtr_; }
  int32_t PixelOffset() const { return pixelOffset_; }
  int32_t BytesPerSample() const { return recipe_.bytesPerSample; }
  int32_t IntentStep() const { return recipe_.intentStep; }
  const BandRecipe& Recipe() const { return recipe_; }

 private:
  BandRecipe recipe_;
  int32_t pixelOffset_ = 1;
  std::vector<std::unique_ptr<uint8_t[]>> storage_;
  const uint8_t* comp_[8] = {};
  const uint8_t* const* compArray_ = comp_;
  const uint8_t* intentPtr_[2] = {};
  uint8_t zero_ = 0;
};

// An intermediate object from the engine's own constructor.
class TestInterm {
 public:
  // width: input pixels times the scale (halved, rounded up, for 0x20001).
  // clearPos: the under-white ink's index (-1: none).
  TestInterm(int n, int width, bool intent, bool vexpand, uint32_t reductionMethod = 0, int32_t clearPos = -1);
  ~TestInterm();
  JFKIntermediateData* Get() const { return data_; }
  int LineSize() const;
  // Fills every plane and intent line with a pattern of `salt`.
  void Fill(uint8_t salt);
  const uint8_t* Ink(int k, int l) const;
  const uint8_t* IntentLine(int l) const;

 private:
  JFKMemMgr* mgr_ = nullptr;
  JFKIntermediateData* data_ = nullptr;
};

// The model of the intermediate object that the per-pixel models write:
// plane and intent lines (line 1 is line 0 under vertical expansion), the
// written area and the reduction method.
struct OutputModel {
  int n = 0;
  int width = 0;  // pixels per line
  bool vexpand = false;
  bool hasIntent = false;
  uint32_t method = 0;
  std::vector<uint8_t> ink[12][2];
  std::vector<uint8_t> intent[2];
  uint32_t areaStart = 0, areaWidth = 0;

  // Copies the current lines and area of an intermediate object.
  static OutputModel Of(const TestInterm& interm, int n, bool vexpand, uint32_t method);
  uint8_t& Ink(int k, int l, int64_t x);
  uint8_t& Intent(int l, int64_t x);
  void SetArea(int64_t start, int64_t end);
};

// ---- Pieces of the per-pixel models -------------------------------------

// A pixel as a model reads it: the band's components (3 or 4) and its
// intent byte.
struct ModelPixel {
  int c[4] = {};
  uint32_t intent = 0;
};

// The input as the description walks it: sample positions per component
// pointer (line x K + component) and byte positions per intent pointer.
struct BandWalk {
  const TestBand& band;
  int64_t comp[8] = {};
  int64_t intent[2] = {};

  int Sample(int pointer, int64_t extraPixels) const;  // the high byte of a 16-bit sample
  ModelPixel Read(int line, int64_t extraPixels) const;
  void Move(int64_t pixels, int lines);
};

// The block offset of the column: bit `bit` of the column set, the
// remembered offset XOR 128; else a fresh draw from s, remembered.
uint32_t ModelOffset(int64_t column, int bit, uint32_t s, uint32_t& remembered);
// Intent class 1 or not; |diff| <= limit.
inline int ModelFlag(uint32_t intent) { return (intent & 3) == 1 ? 1 : 0; }
inline bool ModelIn(int diff, int limit) { return diff >= -limit && diff <= limit; }
// The decode-average-encode mean of two ink values: decode tables of both
// pixels' LUTs, encode table of the first, in unsigned 32-bit arithmetic.
int ModelLinearMean(int a, int b, const TestLut& la, const TestLut& lb);

// Random numbers of the differential tests.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int In(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
  bool Chance(int percent) { return In(0, 99) < percent; }

 private:
  uint32_t s_;
};

// Calls one kernel on a band.
int RunKernel(JFKColorConvertKernel kernel, const TestLut& e0, const TestLut& e1, TestInterm& interm, uint32_t seed,
              const TestBand& band, int32_t scale, int32_t start, int32_t end, const void* formBlock = nullptr);

// The plain kernels of ink count n from the dispatch rows.
const JFKColorConvert3DPlainRow& PlainRow(int n);

}  // namespace k3test

#endif
