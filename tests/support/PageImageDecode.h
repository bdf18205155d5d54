// Decodes the page-image part of a whole job back into page images: per
// page (`make` to `endp` or `term`) every image object (`mkim`, `proc`,
// `dsnd`...) is decoded and placed at its X, Y. JPEG objects (the chunks
// joined are one stream) go through libjpeg when 8-bit and through the
// test-side scan decoder and JpegScanPixels when 12-bit; RHV2 objects
// (one stream per chunk, strips of rows, closed by an empty chunk) through
// the codec's own decoder. Any byte it cannot place is an error: data after
// a JPEG's end (beyond its zero fill to a multiple of 16 bytes), an image
// whose size is not the object's (beyond the white columns the encoder adds
// to small images), an RHV2 stream longer than its header, row-length table
// and coded rows, a closing RHV2 chunk with data, objects that overlap, a
// `dsnd` outside an object, a page not ended.
//
//   std::vector<qztest::JobItem> items;     // ParseJobStream
//   std::vector<qztest::DecodedPageImage> pages;
//   if (!qztest::DecodePageImages(items, &pages, &error)) ...
#ifndef QZ_TESTS_SUPPORT_PAGEIMAGEDECODE_H
#define QZ_TESTS_SUPPORT_PAGEIMAGEDECODE_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/JobStream.h"

namespace qztest {

struct DecodedPageImage {
    uint32_t areaWidth = 0, areaHeight = 0;  // the page's `make` W and H (print area, source pixels)
    uint32_t width = 0, height = 0;          // the extent of the page's objects from (0, 0)
    std::vector<uint8_t> rgb;                // width x height RGB; white (255) where no object lies
    std::string encoding;                    // "jpeg8", "jpeg12" or "rhv2"; empty without objects
    uint32_t objects = 0;
    bool terminated = false;                 // ended by `term` (a cancelled page)
    const uint8_t* Pixel(uint32_t x, uint32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool DecodePageImages(const std::vector<JobItem>& items, std::vector<DecodedPageImage>* pages, std::string* error);

}  // namespace qztest

#endif
