// Blue-noise threshold ranks by the void-and-cluster method: every pixel of
// a W x H torus gets a distinct rank 0 .. W x H - 1 such that the pixels of
// rank below n, for every n, are spread as evenly as possible (each new
// pixel fills the largest void of the ones before it). A threshold matrix
// made of the ranks dithers a flat tone into evenly spread dots with no
// pattern of its own.
//
//   std::vector<uint32_t> ranks = qztest::VoidAndClusterRanks(128, 128, 1);
//   threshold of (x, y) = ranks[y * 128 + x] * 4080 / (128 * 128)
#ifndef QZ_TESTS_SUPPORT_BLUENOISE_H
#define QZ_TESTS_SUPPORT_BLUENOISE_H

#include <cstdint>
#include <vector>

namespace qztest {

// Ranks row by row; the same for the same arguments. Sizes from 8 x 8 up;
// 128 x 128 takes a few tens of milliseconds in an optimised build.
std::vector<uint32_t> VoidAndClusterRanks(int width, int height, uint32_t seed);

}  // namespace qztest

#endif
