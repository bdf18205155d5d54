// Writes 8-bit gray or RGB images as PNG files (zlib-compressed, no
// filtering), so the demo's previews open in any browser or image viewer.
#ifndef QZ_TOOLS_COMMON_PNGWRITER_H
#define QZ_TOOLS_COMMON_PNGWRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The PNG file's bytes of a width x height image of `channels` (1 gray,
// 3 RGB) 8-bit samples per pixel, rows packed; empty when the sizes do not
// match the pixels or the image is empty.
std::vector<uint8_t> EncodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels);

// Writes EncodePng's bytes as the output `path` (OutputFile.h); false when
// nothing could be encoded or written, with the reason in `why` when given
// (nothing of it is left then).
bool WritePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels,
              std::string* why = nullptr);

// Writes the image both as a binary PGM/PPM (`stem`.pgm or .ppm by the
// channel count) and as `stem`.png, two outputs that stand or fall
// together; false when either cannot be written, with "file: reason" in
// `fault` when given, and then neither is left.
bool WritePnmAndPng(const std::string& stem, int width, int height, int channels, const std::vector<uint8_t>& pixels,
                    std::string* fault = nullptr);

}  // namespace tools

#endif
