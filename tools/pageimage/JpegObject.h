// One page-image JPEG object decoded into rows. The encoder widens a small
// image with white columns (so that it holds more than 1440 blocks) and
// fills the object's last chunk with zero bytes after the end marker to a
// multiple of 16: both are checked and left out, so the sink sees the
// object's own width x height pixels, top row first.
//
// Both precisions take one path: the stream's segments read and checked
// (JpegHeader.h: what it refuses), then one MCU row at a time entropy-decoded
// (JpegEntropy.h), each block inverse-transformed (JpegIdct.h) and the rows
// colour-converted and handed on. The memory it takes follows the object's
// width, not its height; the white columns are entropy-decoded only. Rows
// are handed on as they are made, so a sink may have seen rows of an object
// that is refused further down.
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGOBJECT_H
#define QZ_TOOLS_PAGEIMAGE_JPEGOBJECT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace pageimage {

// Receives an object's rows in order.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Row `y` of the object: `width` pixels of `channels` (1 gray, 3 RGB)
    // 8-bit samples. False stops the decode with `error` set.
    virtual bool Row(uint32_t y, const uint8_t* samples, int channels, std::string* error) = 0;
};

// The white columns the encoder adds to a w x h image.
uint64_t JpegPadColumns(uint64_t w, uint64_t h);

// Decodes the JPEG stream of an object of `width` x `height` pixels (its
// chunks joined) into `sink`; `encoding` is set to "jpeg8" or "jpeg12".
// False with the reason in `error`.
bool DecodeJpegObject(const uint8_t* data, size_t size, uint32_t width, uint32_t height, RowSink& sink,
                      std::string* encoding, std::string* error);

}  // namespace pageimage

#endif
