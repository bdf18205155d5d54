// Decodes the page-image part of a whole job page by page: per page (`make`
// to `endp` or `term`) its image objects (`mkim`, `proc`, `dsnd`...) are
// checked against each other and the print area from their rectangles, then
// decoded one at a time, a row at a time, into a sink that sees the page
// begin, every object row placed at the object's X, Y, and the page end.
// Nothing of a page is kept once its end is handed on: the memory follows
// the rows of one object (and, for a JPEG object, its data), not the page's
// extent or the job's page count.
//
// JPEG objects (the chunks joined are one stream) go through JpegObject.h
// and reach the sink as rows of pixels; RHV2 objects (one stream per chunk,
// strips of rows, closed by an empty chunk) are read here row by row as
// runs of equal samples (Rhv2Runs.h) and reach the sink as rows of runs, so
// their work follows their bytes rather than the pixels they declare. Any byte
// it cannot place is an error: data after a JPEG's end (beyond its zero
// fill to a multiple of 16 bytes), a JPEG frame other than the object's size
// (widened by the white columns the encoder adds to small images), an RHV2
// stream longer than its header, row-length table and coded rows, an RHV2
// row longer than the object's samples (raw or coded), a closing RHV2 chunk
// with data, objects that overlap or lie outside the print area of the
// page's `make`, a `dsnd` outside an object, a page not ended.
//
//   struct Pages : pageimage::PageImageSink { ... };
//   Pages sink;
//   if (!pageimage::DecodePageImages(items, sink, &error)) ...
#ifndef QZ_TOOLS_PAGEIMAGE_PAGEIMAGEDECODE_H
#define QZ_TOOLS_PAGEIMAGE_PAGEIMAGEDECODE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "JobStream.h"

namespace pageimage {

// What a page holds, from its `make` and its objects' rectangles.
struct PageImageInfo {
    uint32_t number = 0;                     // 1 for the job's first page
    uint32_t areaWidth = 0, areaHeight = 0;  // the page's `make` W and H (print area, source pixels)
    uint32_t width = 0, height = 0;          // the extent of the page's objects from (0, 0)
    uint32_t objects = 0;
    bool terminated = false;                 // ended by `term` (a cancelled page)
    std::string encoding;                    // "jpeg8", "jpeg12" or "rhv2" of its first object; set by
                                             // EndPage, empty without objects
};

// `length` (at least 1) pixels of the same samples, the first `channels`
// of `samples` (1 gray, 3 RGB).
struct PixelRun {
    uint32_t length;
    uint8_t samples[3];
};

// Where the decoded pages go. False from any call stops the decode with
// `error` set.
class PageImageSink {
public:
    virtual ~PageImageSink() = default;
    // The page's objects checked; none decoded yet.
    virtual bool BeginPage(const PageImageInfo& page, std::string* error) = 0;
    // One row of an object: `width` pixels of `channels` (1 gray, 3 RGB)
    // 8-bit samples, its first at (x, y) of the page. Objects come one after
    // the other, each top row first; no two share a pixel.
    virtual bool ObjectRow(uint32_t x, uint32_t y, uint32_t width, const uint8_t* samples, int channels,
                           std::string* error) = 0;
    // The same row as `count` runs of pixels, left to right, their lengths
    // summing to `width` (two neighbours never equal). The default expands
    // them into ObjectRow's pixels; a sink that works by runs overrides it
    // and then costs the runs, not the pixels.
    virtual bool ObjectRuns(uint32_t x, uint32_t y, uint32_t width, const PixelRun* runs, size_t count, int channels,
                            std::string* error);
    // Every object decoded.
    virtual bool EndPage(const PageImageInfo& page, std::string* error) = 0;

private:
    std::vector<uint8_t> expanded_;  // the default ObjectRuns' pixels
};

// The most pixels a page's extent may span (the full printable A4 page of
// the model holds 33 million) and the widest object row this reader decodes
// (an RHV2 row's working rows follow its width).
constexpr uint64_t kMaxPagePixels = uint64_t{1} << 28;
constexpr uint32_t kMaxObjectWidth = uint32_t{1} << 20;

struct PageImageLimits {
    uint64_t maxPixels = kMaxPagePixels;
    uint32_t maxObjectWidth = kMaxObjectWidth;
};

// False with the reason in `error` ("page N: ..."); `beyondLimit` (when
// given) tells a page beyond the limits from a damaged stream. The pages
// before the one that fails have gone through the sink whole.
bool DecodePageImages(const std::vector<jobstream::JobItem>& items, PageImageSink& sink, std::string* error,
                      const PageImageLimits& limits = {}, bool* beyondLimit = nullptr);

}  // namespace pageimage

#endif
