#include "JpegObject.h"

#include <algorithm>
#include <vector>

#include "JpegPixels.h"
#include "JpegScanDecoder.h"

namespace pageimage {

uint64_t JpegPadColumns(uint64_t w, uint64_t h)
{
    const uint64_t wb = (w + 7) / 8, hb = (h + 7) / 8;
    return wb * hb < 1440 ? 1440 / hb - wb + 1 : 0;
}

bool DecodeJpegObject(const uint8_t* data, size_t size, uint32_t width, uint32_t height, RowSink& sink,
                      std::string* encoding, std::string* error)
{
    const uint64_t frameWidth = width + 8 * JpegPadColumns(width, height);
    if (frameWidth > 0xFFFF || height > 0xFFFF) {
        *error = "a JPEG object of " + std::to_string(width) + " x " + std::to_string(height) + ", larger than a frame";
        return false;
    }
    JpegScan scan;
    if (!DecodeJpegScan(data, size, &scan, error, {static_cast<int>(frameWidth), static_cast<int>(height)}))
        return false;
    const size_t end = scan.eoiOffset + 2;
    const bool zeros = std::all_of(data + end, data + size, [](uint8_t b) { return b == 0; });
    if (!zeros || size % 16 != 0 || size - end >= 16) {
        *error = std::to_string(size - end) + " bytes after the image's end that are not its fill";
        return false;
    }
    int channels = 0;
    std::vector<uint8_t> samples;
    if (scan.precision == 8) {
        int w = 0, h = 0;
        if (!LibjpegDecode(std::vector<uint8_t>(data, data + size), &samples, &w, &h, &channels, error)) return false;
        if (w != scan.width || h != scan.height || (channels != 1 && channels != 3)) {
            *error = "libjpeg decoded a " + std::to_string(w) + " x " + std::to_string(h) + " image";
            return false;
        }
    } else if (!JpegScanPixels(scan, &samples, &channels, error)) {
        return false;
    }
    for (uint32_t y = 0; y < height; ++y)
        if (!sink.Row(y, &samples[size_t{y} * scan.width * channels], channels, error)) return false;
    *encoding = scan.precision == 8 ? "jpeg8" : "jpeg12";
    return true;
}

}  // namespace pageimage
