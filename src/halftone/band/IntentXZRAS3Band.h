// Band preparation of the page-image route: the page front end hands the
// printer contone bands, so each band is normalised before it goes into the
// band encode buffer: 16-bit samples reduced to 8, rotated for portrait
// output, mirrored, monochrome pixels turned into composite black; blank
// gaps become white blocks of at most 8 lines.
//
// Rectangles are (left, top, right, bottom), right and bottom exclusive.
// A band's data rect addresses its bitmap (rows from the bitmap's first
// row, pixels from its first byte); its page rect places it on the page.
#ifndef QZ_HALFTONE_INTENTXZRAS3BAND_H
#define QZ_HALFTONE_INTENTXZRAS3BAND_H

#include <cstdint>
#include <memory>

#include "job_records.h"

class CEncodeBuffer;

// A work buffer kept across bands and grown when a band needs more.
class ZRAS3Scratch {
public:
    // size bytes all set to fill, or null when they cannot be had.
    uint8_t* Get(uint64_t size, uint8_t fill);
    void Release();
    uint64_t Size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint64_t m_size = 0;
};

// Composite black on 4-byte pixels (R first, or B first): a pixel that is
// pure black or pure white stays; any other gets (30 R + 59 G + 11 B) / 100
// in its three colour bytes; the fourth byte is untouched. Rows and pixels
// of the rect; false for a rect outside the stride.
bool ConvertRGBXtoCompositBK(tagBANDBMP* bitmap, const tagRECT& rect);
bool ConvertBGRXtoCompositBK(tagBANDBMP* bitmap, const tagRECT& rect);
// Each gray byte g of the rect's rows becomes the pixel (g, g, g, 0) in the
// buffer (white elsewhere); the bitmap then points to it with 4 x the
// stride. False when the buffer cannot be had or the stride would not fit.
bool Convert8BITGRAYtoCompositBK(tagBANDBMP* bitmap, const tagRECT& rect, ZRAS3Scratch& buffer);
// 4-byte pixels (R first) of the rect to one gray byte each, by the same
// rule, into the buffer: rows of the rect's right edge rounded up to 8
// pixels, padded with 255; out gets the buffer and that stride.
bool ConvertRGBXto8BITGRAY(const tagBANDBMP& bitmap, const tagRECT& rect, ZRAS3Scratch& buffer,
                           tagBANDBMP* out);

// 16-bit samples of `height` rows of `width` pixels (channels each) to 8 bits
// in the scratch, row by row with the bitmap's stride; the bitmap then
// points to the scratch with half the stride. The noise state carries from
// band to band. False when a row does not fit its stride or the scratch
// cannot be had.
bool ReduceBand16to8(tagBANDBMP* bitmap, int32_t width, int32_t height, int32_t channels,
                     unsigned int* state, ZRAS3Scratch& scratch);

// Portrait rotation: output row x (data left <= x < data right) holds input
// column x read from the bottom row upwards, so the band of H rows becomes
// rows H pixels long. The page rect becomes (0, page left, H, page right) and
// the data rect (H - data bottom, data left, H - data top, data right); the
// bitmap points to the buffer. False for a rect outside the band or no
// buffer.
bool GetPortraitBand(tagBANDBMP* bitmap, tagRECT* data, tagRECT* page, int32_t bytesPerPixel,
                     ZRAS3Scratch& buffer);

// Mirrors in place. h: each row's pixels in [left, right) swap end for end
// (the data rect stays, its pixels are the mirrored ones). v: the band's
// rows swap end for end over [left, right); the page rect becomes
// (page length - bottom, that + height) and the data rows (H - bottom,
// H - top). False for a rect outside the band.
bool GetFlipHVBand(int h, int v, tagBANDBMP* bitmap, tagRECT* data, tagRECT* page,
                   int32_t bytesPerPixel, uint32_t pageLength);

// Writes n blank lines into the encode buffer from blank rows (8 rows of
// (line width + 1) pixels): blocks of 8 lines while 8 or more remain, then
// one with the rest, each targeted at line *counter - offset; the counter
// advances by the lines written. False when the encode buffer refuses a
// block (the counter then stands after the last block taken).
bool ExecZRAS3BlankBlocks(CEncodeBuffer* encode, uint8_t* blankRows, uint32_t lineWidth,
                          int16_t bytesPerPixel, uint32_t* counter, uint32_t n, uint32_t offset);

#endif
