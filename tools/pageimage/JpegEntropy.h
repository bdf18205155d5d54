// The entropy decoder of a page-image JPEG scan (JpegHeader.h): one MCU row
// at a time, each block's quantised coefficients handed to a sink as soon
// as they are decoded. It reads the entropy-coded bytes where they lie,
// dropping each stuffed zero as it goes, through a 64-bit bit buffer and
// the Huffman tables' look-up of the next bits, so nothing of the scan or
// of its coefficients is kept.
//
//   JpegEntropyDecoder scan(header, data);
//   for (int my = 0; my < header.mcusY; ++my)
//       if (!scan.DecodeMcuRow(my, sink, &error)) ...
//   if (!scan.Finish(&error)) ...
#ifndef QZ_TOOLS_PAGEIMAGE_JPEGENTROPY_H
#define QZ_TOOLS_PAGEIMAGE_JPEGENTROPY_H

#include <cstdint>
#include <string>
#include <vector>

#include "JpegHeader.h"

namespace pageimage {

class JpegBlockSink {
public:
    virtual ~JpegBlockSink() = default;
    // Block (bx, by) of component `c`, counted in the component's blocks
    // (JpegComponent::blocksW): its 64 quantised coefficients in natural
    // order.
    virtual void Block(int c, int bx, int by, const int32_t* coef) = 0;
};

class JpegEntropyDecoder {
public:
    // `header` (read by ParseJpegHeader from `data`) outlives the decoder.
    JpegEntropyDecoder(const JpegHeader& header, const uint8_t* data);

    // Decodes MCU row `my` (rows in order from 0); false with the reason in
    // `error` on a code no table holds, a coefficient past its block, a DC
    // value out of range or a scan that ends inside the row.
    bool DecodeMcuRow(int my, JpegBlockSink& sink, std::string* error);

    // After the last row: the scan's last byte completed by 1 bits and no
    // byte after it.
    bool Finish(std::string* error) const;

private:
    void Fill();
    uint32_t Bits(int n);  // n in 1..16
    int Decode(const JpegHuffman& h);
    bool DecodeBlock(const JpegComponent& c, int64_t* pred, int32_t* coef, uint8_t* at, int* n);

    const JpegHeader& header_;
    const uint8_t* p_;    // next entropy-coded byte
    const uint8_t* end_;  // the end marker
    uint64_t buf_ = 0;    // the next bits, first at the top
    int count_ = 0;       // bits in buf_
    int fake_ = 0;        // the last of them made up past the scan's end (1 bits)
    std::vector<int64_t> pred_;
};

}  // namespace pageimage

#endif
