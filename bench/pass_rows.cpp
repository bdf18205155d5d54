// The pass engine's per-row work on its own. The Minus run-length writer and
// count (t = 3, the four-pass mode's form) on the reference walk (path 0)
// and the fast path (path 1), over rows like a halftoned photo's: 2-bit dots
// of a smooth gradient with +-12 noise and flat dark and white patches
// through a 16 x 16 threshold matrix, 5,400 bytes a row (36 inches at 600
// dpi), alone and ANDed with a pass-overlap mask; beside them sparse dot
// rows and random bytes; QZ_SIMD=sse2 runs the fast path's scans on 16-byte
// registers. The maskers on such rows at every level (0 scalar reference,
// 1 SSE2, 3 AVX2): a 64-byte pattern mask, a one-word solid mask, and both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "passengine/output/PassMasks.h"
#include "passengine/output/QzcEncoder.h"
#include "passengine/output/QzcRunLength.h"
#include "platform/Mem.h"
#include "platform/SimdLevel.h"

namespace {

constexpr uint32_t kRowBytes = 5400;
constexpr uint32_t kRows = 256;

enum Content { kPhoto = 0, kPhotoMasked = 1, kSparse = 2, kNoise = 3 };

std::vector<uint8_t> Rows(int content) {
  std::vector<uint8_t> rows(size_t{kRows} * kRowBytes);
  std::mt19937 rng(11);
  if (content == kSparse || content == kNoise) {
    for (auto& b : rows) b = content == kNoise ? static_cast<uint8_t>(rng()) : rng() % 48 == 0 ? static_cast<uint8_t>(rng()) : 0;
    return rows;
  }
  std::vector<uint8_t> matrix(256);
  std::iota(matrix.begin(), matrix.end(), 0);
  std::shuffle(matrix.begin(), matrix.end(), rng);
  std::vector<uint8_t> mask(64);
  for (auto& b : mask) b = static_cast<uint8_t>(rng());
  for (uint32_t r = 0; r < kRows; ++r) {
    uint8_t* row = rows.data() + size_t{r} * kRowBytes;
    for (uint32_t x = 0; x < kRowBytes * 4; ++x) {
      double level = 128 + 110 * std::sin(x / 900.0 + r / 70.0) * std::cos(x / 2300.0);
      if (x % 5000 < 600) level = 0;              // white patch
      else if (x % 7000 < 400) level = 255;       // saturated patch
      else level += static_cast<int>(rng() % 25) - 12;
      const int l = std::clamp(static_cast<int>(level), 0, 255);
      const int m = matrix[(r % 16) * 16 + x % 16];
      // Three thresholds give dot sizes 0 .. 3.
      const int dot = (l > m) + (l > (m + 85) % 256 && l > 85) + (l > (m + 170) % 256 && l > 170);
      row[x / 4] = static_cast<uint8_t>(row[x / 4] << 2 | dot);
    }
    if (content == kPhotoMasked) {
      for (uint32_t i = 0; i < kRowBytes; ++i) row[i] &= mask[(i + r * 4) % 64];
    }
  }
  return rows;
}

QzcPath Path(int64_t p) { return p != 0 ? QzcPath::Fast : QzcPath::Reference; }

void BM_MinusWrite(benchmark::State& state) {
  const auto rows = Rows(static_cast<int>(state.range(0)));
  const QzcPath path = Path(state.range(1));
  IRACS_ENGINE_CALLBACKS callbacks{};
  callbacks.Copy = Mem_Copy2;
  std::vector<uint8_t> out(QZC_RowCapacity(kRowBytes, -3));
  uint64_t coded = 0;
  uint32_t row = 0;
  for (auto _ : state) {
    uint32_t written = 0;
    QzcRunLengthEncode(false, path, &callbacks, rows.data() + size_t{row} * kRowBytes, out.data(), kRowBytes, -3,
                       out.size(), &written);
    coded += written;
    benchmark::DoNotOptimize(out.data());
    row = (row + 1) % kRows;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes);
  state.counters["coded_per_byte"] = static_cast<double>(coded) / (static_cast<double>(state.iterations()) * kRowBytes);
}
BENCHMARK(BM_MinusWrite)->ArgNames({"content", "path"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

void BM_MinusCount(benchmark::State& state) {
  const auto rows = Rows(static_cast<int>(state.range(0)));
  const QzcPath path = Path(state.range(1));
  uint64_t total = 0;
  uint32_t row = 0;
  for (auto _ : state) {
    total += QzcRunLengthSize(rows.data() + size_t{row} * kRowBytes, kRowBytes, -3, UINT64_MAX, path);
    row = (row + 1) % kRows;
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes);
}
BENCHMARK(BM_MinusCount)->ArgNames({"content", "path"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

// mask: 0 a 64-byte pattern, 1 a solid word, 2 both (the second masker).
void BM_Mask(benchmark::State& state) {
  const auto rows = Rows(kPhoto);
  const int kind = static_cast<int>(state.range(0));
  const auto level = static_cast<SimdLevel>(state.range(1));
  if (level > Simd_ProcessorLevel()) {
    state.SkipWithError("level not on this processor");
    return;
  }
  std::vector<uint8_t> pattern(64), solid = {0xCC, 0x33, 0xCC, 0x33}, out(kRowBytes);
  std::mt19937 rng(3);
  for (auto& b : pattern) b = static_cast<uint8_t>(rng());
  PMM_MASK_WORK work{};
  work.mask1 = kind == 1 ? solid.data() : pattern.data();
  work.mask1Length = kind == 1 ? 4 : 64;
  work.mask2 = solid.data();
  work.mask2Length = 4;
  uint32_t row = 0;
  for (auto _ : state) {
    work.position1 = static_cast<int16_t>(row % 64 % work.mask1Length);
    PMM_MaskingAtLevel(level, kind == 2, rows.data() + size_t{row} * kRowBytes, kRowBytes, &work, out.data());
    benchmark::DoNotOptimize(out.data());
    row = (row + 1) % kRows;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes);
}
BENCHMARK(BM_Mask)->ArgNames({"mask", "level"})->ArgsProduct({{0, 1, 2}, {0, 1, 3}});

}  // namespace
