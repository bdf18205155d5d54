// Writes the demo's test image as a binary PPM: a blank margin all round,
// grey and colour gradients, patches of the primaries and secondaries, and
// fine lines one and two pixels wide; beside out.ppm the same image as
// out.png. When either file cannot be written, both are left as they were.
//
//   qz_testimage [--] out.ppm [width height]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostIo.h"
#include "PngWriter.h"

namespace {

constexpr const char* kUsage = "usage: qz_testimage [--] out.ppm [width height]\n";

constexpr const char* kHelp =
    "Writes the demo's test image, the input qz_demo and qz_engine_demo print: a\n"
    "white margin all round (a sixteenth of the width), then four bands from top to\n"
    "bottom: a gray ramp, black to white; ramps of the red, the green and the blue\n"
    "channel (cyan, magenta and yellow to white); patches of red, green, blue, cyan,\n"
    "magenta and yellow; black lines one pixel wide (left half) and two pixels wide\n"
    "(right half).\n"
    "\n"
    "  out.ppm        the binary PPM (P6, 8 bits a sample) to write; the same image\n"
    "                 goes beside it as a PNG (out.png). A name without \".ppm\" gets\n"
    "                 it appended. Existing files are replaced once both new ones\n"
    "                 are written whole, and left as they were when they cannot be.\n"
    "                 Not a device or a FIFO, nor a name under /dev or /proc.\n"
    "  width height   the image's size in pixels, each 64 to 20000 (default 600 x\n"
    "                 400); at 600 dpi, 1200 x 800 is 2 x 1.33 inches\n"
    "  --help         this text\n"
    "  --             ends the flags: a name after it that begins with - is a file\n"
    "\n"
    "Exit status 0 when both files were written, 1 on a usage error or a file that\n"
    "cannot be written.\n"
    "\n"
    "example: qz_testimage page.ppm 1200 800\n";

int Usage(const std::string& why) { return tools::UsageError("qz_testimage", why, kUsage); }

// A side of the image: a whole number from 64 to 20000.
bool ParseSide(const char* text, int* side)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 64 || v > 20000) return false;
    *side = static_cast<int>(v);
    return true;
}

int Main(int argc, char** argv)
{
    std::vector<const char*> args;  // out.ppm [width height]
    bool flags = true;              // until --
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (flags && arg == "--") flags = false;
        else if (flags && arg == "--help") return tools::PrintHelp(kUsage, kHelp);
        else if (flags && arg.size() > 1 && arg[0] == '-')
            return Usage("unknown option " + arg + " (a file name that begins with -: give -- before it)");
        else args.push_back(argv[i]);
    }
    if (args.size() != 1 && args.size() != 3) return Usage("give the output file, and the width and height or neither");
    std::string stem = args[0];
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".ppm") == 0) stem.resize(stem.size() - 4);
    // The name gives two (.ppm and .png): it may not be a device's.
    if (const std::string bad = tools::DerivedNameFault(args[0]); !bad.empty())
        return Usage("output \"" + std::string(args[0]) + "\": " + bad);
    int w = 600, h = 400;
    if (args.size() == 3 && !ParseSide(args[1], &w))
        return Usage("width " + std::string(args[1]) + ": not a whole number from 64 to 20000");
    if (args.size() == 3 && !ParseSide(args[2], &h))
        return Usage("height " + std::string(args[2]) + ": not a whole number from 64 to 20000");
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
    // Both names are checked (and the two must not be one file) before
    // either is written.
    tools::OutputGroup outputs;
    std::string fault;
    for (const std::string& name : {stem + ".ppm", stem + ".png"})
        if (const std::string why = tools::OutputFault(name); !why.empty() && fault.empty()) fault = name + ": " + why;
    if (!fault.empty() || !tools::WritePnmAndPng(stem, w, h, 3, rgb, &fault) || !outputs.Commit(&fault)) {
        std::fprintf(stderr, "qz_testimage: %s\n", fault.c_str());
        return 1;
    }
    std::fprintf(tools::ReportFile(), "%s.ppm\n", stem.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::RunTool("qz_testimage", argc, argv, Main); }
