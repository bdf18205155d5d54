// Test data for the three-input kernels: LUT objects whose entries are
// known (node coordinates, or random bytes), bands of pixels in exactly
// sized buffers (so AddressSanitizer sees any read at or past `end`), and
// intermediate objects whose lines start out filled with a known pattern.
#ifndef QZ_TESTS_HALFTONE_KERNELS3D_KERNEL3DFIXTURE_H
#define QZ_TESTS_HALFTONE_KERNELS3D_KERNEL3DFIXTURE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/kernels3d/JFKColorConvert3DKernels.h"

namespace k3test {

constexpr int kGrid = 64;
constexpr int kNodes = kGrid * kGrid * kGrid;

// Byte shift of ink k within word k / 4 of a node entry.
constexpr int kInkShift[4] = {0, 16, 8, 24};

// A LUT object with its own grid storage.
struct TestLut {
  int words = 0;  // entry words, ceil(N / 4)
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
// Random bytes in every entry; the engine's position table of the 64-node
// grid; the double-gamma tables of one of two gamma pairs (curve 0 or 1).
std::unique_ptr<TestLut> RandomLut(int n, uint32_t seed, int curve);
// The 12-ink random LUT reduced to its first n inks, same tables.
std::unique_ptr<TestLut> PrefixLut(const TestLut& full12, int n);
// The engine's double-gamma tables of gamma pair 0 or 1.
void CurveTables(int curve, uint32_t* decode, uint32_t* encode);

struct PixelIn {
  int c0, c1, c2;
  uint32_t intent;  // intent byte
};

enum class Layout { kInterleaved3, kRgbx, kPlanar, kPlanarSparse };

struct BandRecipe {
  int end = 0;  // pixels present: 0 .. end - 1
  int bytesPerSample = 1;
  Layout layout = Layout::kRgbx;
  int intentStep = 0;      // 0: no intent input
  bool sameLine = false;   // line 1 pointers are line 0's
  uint8_t lowByte = 0xA5;  // low byte of 16-bit samples
};

// Six component pointers, the two intent pointers and their exactly sized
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
  const uint8_t* comp_[6] = {};
  const uint8_t* const* compArray_ = comp_;
  const uint8_t* intentPtr_[2] = {};
  uint8_t zero_ = 0;
};

// An intermediate object from the engine's own constructor.
class TestInterm {
 public:
  // width: input pixels times the scale (halved, rounded up, for 0x20001).
  TestInterm(int n, int width, bool intent, bool vexpand, uint32_t reductionMethod = 0);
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

// Calls one kernel on a band, with the form block of its form.
int RunKernel(JFKColorConvertKernel kernel, const TestLut& e0, const TestLut& e1, TestInterm& interm, uint32_t seed,
              const TestBand& band, int32_t scale, int32_t start, int32_t end, const void* formBlock = nullptr);

// The plain kernels of ink count n from the dispatch rows.
const JFKColorConvert3DPlainRow& PlainRow(int n);

}  // namespace k3test

#endif
