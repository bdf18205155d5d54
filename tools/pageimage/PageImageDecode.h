// Decodes the page-image part of a whole job back into page images: per
// page (`make` to `endp` or `term`) every image object (`mkim`, `proc`,
// `dsnd`...) is decoded and placed at its X, Y. JPEG objects (the chunks
// joined are one stream) go through libjpeg when 8-bit and through the
// scan decoder and JpegScanPixels when 12-bit; RHV2 objects (one stream per
// chunk, strips of rows, closed by an empty chunk) through the codec's own
// decoder, strip by strip. Any byte it cannot place is an error: data after
// a JPEG's end (beyond its zero fill to a multiple of 16 bytes), a JPEG
// frame other than the object's size (widened by the white columns the
// encoder adds to small images), an RHV2 stream longer than its header,
// row-length table and coded rows, a closing RHV2 chunk with data, objects
// that overlap or lie outside the print area of the page's `make`, a
// `dsnd` outside an object, a page not ended.
//
// Every object is checked against the print area and the page's extent
// against the limit before anything is sized by it, so the memory follows
// the page's extent (one bit a pixel, three bytes a pixel more when the
// pixels are kept) and one object's data.
//
//   std::vector<jobstream::JobItem> items;     // ParseJobStream
//   std::vector<pageimage::DecodedPageImage> pages;
//   if (!pageimage::DecodePageImages(items, &pages, &error)) ...
#ifndef QZ_TOOLS_PAGEIMAGE_PAGEIMAGEDECODE_H
#define QZ_TOOLS_PAGEIMAGE_PAGEIMAGEDECODE_H

#include <cstdint>
#include <string>
#include <vector>

#include "JobStream.h"

namespace pageimage {

struct DecodedPageImage {
    uint32_t areaWidth = 0, areaHeight = 0;  // the page's `make` W and H (print area, source pixels)
    uint32_t width = 0, height = 0;          // the extent of the page's objects from (0, 0)
    std::vector<uint8_t> rgb;                // width x height RGB; white (255) where no object lies; empty
                                             // when the pixels are not kept
    std::string encoding;                    // "jpeg8", "jpeg12" or "rhv2"; empty without objects
    uint32_t objects = 0;
    bool terminated = false;                 // ended by `term` (a cancelled page)
    const uint8_t* Pixel(uint32_t x, uint32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The most pixels a page's extent may span (the full printable A4 page of
// the model holds 33 million).
constexpr uint64_t kMaxPagePixels = uint64_t{1} << 28;

struct PageImageLimits {
    uint64_t maxPixels = kMaxPagePixels;
    bool keepPixels = true;  // false: every object decoded and checked, no page image kept
};

// False with the reason in `error`; `beyondLimit` (when given) tells a page
// larger than the limit from a damaged stream.
bool DecodePageImages(const std::vector<jobstream::JobItem>& items, std::vector<DecodedPageImage>* pages,
                      std::string* error, const PageImageLimits& limits = {}, bool* beyondLimit = nullptr);

}  // namespace pageimage

#endif
