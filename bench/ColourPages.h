// The pages of the colour-conversion benchmarks: RGBX rows of a
// 25,920-pixel-wide page. "mixed": smooth gradients with +-12 per-pixel
// noise, dark lines and flat areas, like a printed drawing; "flat": one
// colour; "noise": independent random pixels, so no block is flat; "light"
// one dark-grey colour and "light noise" the same with +-6 per-pixel noise
// (flat blocks whose means vary), the little ink the pattern-dither
// benchmarks trigger on.
#ifndef QZ_BENCH_COLOURPAGES_H
#define QZ_BENCH_COLOURPAGES_H

#include <cstdint>
#include <vector>

namespace colourpages {

constexpr int kWidth = 25920;
constexpr int kLines = 64;  // 32 bands, used in turn

enum Page { kMixed, kFlat, kNoise, kLight, kLightNoise };

inline uint32_t Lcg(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

inline std::vector<uint8_t> MakePage(Page page) {
  std::vector<uint8_t> rgbx(static_cast<size_t>(kWidth) * kLines * 4);
  uint32_t s = 12345;
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int c[3];
      if (page == kFlat) {
        c[0] = 180, c[1] = 120, c[2] = 60;
      } else if (page == kLight || page == kLightNoise) {
        c[0] = c[1] = 32, c[2] = 24;
        for (int& v : c) v += page == kLightNoise ? static_cast<int>(Lcg(s) % 13) - 6 : 0;
      } else if (page == kNoise) {
        for (int& v : c) v = static_cast<int>(Lcg(s) & 255);
      } else {
        const int band = x % 6480;
        if (band < 1200) {
          c[0] = 235, c[1] = 240, c[2] = 250;  // flat paper-like area
        } else if (x % 401 < 3 || y % 29 == 0) {
          c[0] = c[1] = c[2] = 20;  // dark lines
        } else {
          c[0] = (x / 25) % 256;
          c[1] = (y * 4 + x / 101) % 256;
          c[2] = 255 - (x / 50) % 256;
          for (int& v : c) {
            v += static_cast<int>(Lcg(s) % 25) - 12;
            v = v < 0 ? 0 : v > 255 ? 255 : v;
          }
        }
      }
      uint8_t* p = &rgbx[(static_cast<size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<uint8_t>(c[0]);
      p[1] = static_cast<uint8_t>(c[1]);
      p[2] = static_cast<uint8_t>(c[2]);
      p[3] = 0;
    }
  }
  return rgbx;
}

// The page as CMYK (four bytes a pixel, as the RGBX page): k = min(255 - r,
// 255 - g, 255 - b), the others 255 - their component, less k.
inline std::vector<uint8_t> ToCmyk(const std::vector<uint8_t>& rgbx) {
  std::vector<uint8_t> cmyk(rgbx.size());
  for (size_t i = 0; i + 3 < rgbx.size(); i += 4) {
    const int c = 255 - rgbx[i], m = 255 - rgbx[i + 1], y = 255 - rgbx[i + 2];
    const int k = c < m ? (c < y ? c : y) : (m < y ? m : y);
    cmyk[i] = static_cast<uint8_t>(c - k);
    cmyk[i + 1] = static_cast<uint8_t>(m - k);
    cmyk[i + 2] = static_cast<uint8_t>(y - k);
    cmyk[i + 3] = static_cast<uint8_t>(k);
  }
  return cmyk;
}

}  // namespace colourpages

#endif
