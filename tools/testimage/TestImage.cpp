// Writes the demo's test image as a binary PPM: a blank margin all round,
// grey and colour gradients, patches of the primaries and secondaries, and
// fine lines one and two pixels wide; beside out.ppm the same image as
// out.png.
//
//   qz_testimage out.ppm [width height]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PngWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: qz_testimage out.ppm [width height]\n");
        return 1;
    }
    const int w = argc == 4 ? std::atoi(argv[2]) : 600, h = argc == 4 ? std::atoi(argv[3]) : 400;
    if (w < 64 || h < 64 || w > 20000 || h > 20000) {
        std::fprintf(stderr, "qz_testimage: width and height must lie in 64 .. 20000\n");
        return 1;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 255);
    const int margin = w / 16, inner = w - 2 * margin, band = (h - 2 * margin) / 4;
    static const uint8_t kPatch[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                         {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
    for (int y = margin; y < h - margin; ++y)
        for (int x = margin; x < w - margin; ++x) {
            uint8_t* px = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const int t = (x - margin) * 255 / (inner - 1);
            const int b = (y - margin) / band;
            if (b == 0) {  // grey ramp
                px[0] = px[1] = px[2] = static_cast<uint8_t>(t);
            } else if (b == 1) {  // red, green and blue ramps in thirds
                const int third = (y - margin - band) * 3 / band;
                px[0] = px[1] = px[2] = 255;
                if (third < 3) px[third] = static_cast<uint8_t>(t);
            } else if (b == 2) {  // primaries and secondaries
                const int k = (x - margin) * 6 / inner;
                for (int c = 0; c < 3; ++c) px[c] = kPatch[k][c];
            } else {  // fine black lines: one pixel wide, then two, on white
                const int period = (x - margin) < inner / 2 ? 4 : 6;
                const int width = period == 4 ? 1 : 2;
                const bool line = (x - margin) % period < width;
                px[0] = px[1] = px[2] = line ? 0 : 255;
            }
        }
    std::string stem = argv[1];
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".ppm") == 0) stem.resize(stem.size() - 4);
    if (!tools::WritePnmAndPng(stem, w, h, 3, rgb)) {
        std::fprintf(stderr, "qz_testimage: cannot write %s.ppm and %s.png\n", stem.c_str(), stem.c_str());
        return 1;
    }
    std::printf("%s.ppm\n", stem.c_str());
    return 0;
}
