// Page-image jobs made command by command, for the stream reader's tests
// and fuzz seeds: the job's frame, `make` with a print area, each image
// object (`mkim`, `proc`, its `dsnd` chunks), `endp` and the job's end, the
// objects coded by the library's own JPEG encoder and RHV2 codec or made by
// hand segment by segment.
//
//   const Bytes job = qztest::HandPageImageJob(4820, 6876, {qztest::Rhv2Object(0, 0, 33, 20)});
#ifndef QZ_TESTS_SUPPORT_HANDPAGEIMAGEJOB_H
#define QZ_TESTS_SUPPORT_HANDPAGEIMAGEJOB_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qztest {

// An image object: its place and size (mkim) and its dsnd chunks, the last
// one closing it (status 1).
struct ImageObjectBytes {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<std::vector<uint8_t>> chunks;
};

// The job's end as the library writes it: reset, a remote block with load
// defaults and job end (the trailer, the last bytes of a framed job).
extern const std::string kJobEnd;

// The frame the library writes around a job's pages, on the raster route
// or the page-image route: the head (the job header, the document's start
// and the route's settings: unit, page format, ...; the page-image mode, a
// screen table of 16 bytes and the print quality) and the end (the
// document's end with dot counts of eight planes, all 0, then the trailer).
std::vector<uint8_t> JobHead(bool pageImage);
std::vector<uint8_t> JobTail();  // the same on both routes
// `pages` in that frame.
std::vector<uint8_t> FramedJob(bool pageImage, const std::vector<uint8_t>& pages);

// A page-image job of one page, framed: make with the print area, every
// object, endp.
std::vector<uint8_t> HandPageImageJob(uint32_t areaWidth, uint32_t areaHeight,
                                      const std::vector<ImageObjectBytes>& objects);

// A w x h object coded by the library's JPEG encoder (8- or 12-bit), its
// stream in one closing chunk.
ImageObjectBytes JpegObject(uint32_t x, uint32_t y, int w, int h, bool twelve);

// A w x h RGB object coded by the library's RHV2 codec, strips of 8 rows
// and an empty closing chunk.
ImageObjectBytes Rhv2Object(uint32_t x, uint32_t y, uint32_t w, uint32_t h);

// A w x h object at (0, 0) of a JPEG of markers and segments alone,
// zero-filled to a multiple of 16 bytes as the encoder fills its last
// chunk, and an empty closing chunk.
ImageObjectBytes HandJpeg(uint32_t w, uint32_t h, std::vector<uint8_t> jpeg);

// The offset of the first segment with this marker in a JPEG stream; 0 when
// there is none.
size_t JpegSegmentAt(const std::vector<uint8_t>& jpeg, uint8_t marker);

}  // namespace qztest

#endif
