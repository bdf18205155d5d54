// Reads a print stream back: parses it command by command, decodes its
// raster part into dots and prints a summary (bytes, commands, pages, dots
// per ink code). Optionally writes the decoded dots of each ink as a quarter-size PGM.
//
//   qz_streaminfo job.prn [preview-prefix]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/JobRaster.h"
#include "support/JobStream.h"
#include "support/RasterStream.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: qz_streaminfo job.prn [preview-prefix]\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const qztest::StreamBytes stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<qztest::JobItem> items;
    std::string error;
    qztest::PassRasterReader reader;
    if (!qztest::ParseJobStream(stream, &items, &error, &reader)) {
        std::fprintf(stderr, "qz_streaminfo: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    int pages = 0, rasters = 0;
    for (const qztest::JobItem& it : items) {
        pages += it.name == "FF";
        rasters += it.kind == qztest::JobItemKind::kRaster;
    }
    // The canvas: the widest page of the model (600 dpi) and the stream's
    // feeds; the pages of a job follow one another down it.
    constexpr int kDots = 5200, kLines = 16000;
    qztest::RasterStream dots({.bits = 2, .pitch = 1, .startLine = 0, .leftOffset = 0, .dots = kDots,
                               .lines = kLines, .headOffsets = {}, .codes = {}});
    const bool decoded = dots.Decode(qztest::PassOutput(stream, items));
    std::printf("%s: %zu bytes, %zu commands, %d page(s), %d raster commands\n", argv[1], stream.size(),
                items.size(), pages, rasters);
    if (!decoded) {
        std::printf("  raster part not decoded: %s\n", dots.Error().c_str());
        return 2;
    }
    for (uint8_t code : dots.Codes()) {
        long count = 0;
        for (int y = 0; y < kLines; ++y)
            for (int x = 0; x < kDots; ++x) count += dots.Dot(code, y, x) != 0;
        std::printf("  ink code %d: %ld dots\n", code, count);
        if (argc == 3) {
            // A quarter-size preview: each pixel the share of printed dots
            // in its 4 x 4 block.
            constexpr int kStep = 4;
            const std::string path = std::string(argv[2]) + "-ink" + std::to_string(code) + ".pgm";
            std::ofstream out(path, std::ios::binary);
            out << "P5\n" << kDots / kStep << " " << kLines / kStep << "\n255\n";
            for (int y = 0; y < kLines; y += kStep)
                for (int x = 0; x < kDots; x += kStep) {
                    int on = 0;
                    for (int dy = 0; dy < kStep; ++dy)
                        for (int dx = 0; dx < kStep; ++dx) on += dots.Dot(code, y + dy, x + dx) != 0;
                    out.put(static_cast<char>(255 - on * 255 / (kStep * kStep)));
                }
        }
    }
    return 0;
}
