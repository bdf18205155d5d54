// RGB-to-YCbCr converters: one MCU of source pixels through the tone table
// into Y, Cb and Cr blocks, then coded by the coder. Members differ in sample
// order (RGB / BGR), sampling (1:1:1, H2:1:1 = two lines per chroma sample,
// W2:1:1 = two pixels, 4:1:1 = 2 x 2) and arithmetic (float or integer).
#ifndef QZ_CODEC_JPEG_JPEGCONVERTERS_H
#define QZ_CODEC_JPEG_JPEGCONVERTERS_H

#include <cstdint>

namespace qz::jpeg {

class CJpegCoder;

using ConvertFn = void (*)(CJpegCoder& coder, const uint8_t* src, uint32_t stride);

// Indexed by (float ? 8 : 0) + (BGR ? 4 : 0) + sampling.
extern const ConvertFn kConverters[16];

// Float coefficient tables (R, G, B products for Y, Cb, Cr), one set for the
// float colour mode and one for the integer matrix in 1/1024; built once.
struct SFloatColorTables {
    float y[3][256];
    float cb[3][256];
    float cr[3][256];
};
const SFloatColorTables& FloatColorTables(bool floatColorMode);

// The float 1:1:1 conversion of one 8 x 8 block on AVX lanes
// (JpegConvertersAvx2.cpp): the same Y (level-shifted), Cb and Cr values as
// the scalar converter, which uses it when the coder's lane paths are on
// (never below AVX2).
void ConvertBlock111FloatAvx2(const uint8_t* src, uint32_t stride, int32_t bytesPerPixel, bool bgr,
                              const uint8_t* tone, const SFloatColorTables& t, float* y, float* cb, float* cr);
// Whether coders start with the lane paths (decided once per process from
// Simd_Level()).
bool JpegConverters_LaneColor();

void RgbToYuv111(CJpegCoder&, const uint8_t*, uint32_t);
void RgbToYuvH211(CJpegCoder&, const uint8_t*, uint32_t);
void RgbToYuvW211(CJpegCoder&, const uint8_t*, uint32_t);
void RgbToYuv411(CJpegCoder&, const uint8_t*, uint32_t);
void BgrToYuv111(CJpegCoder&, const uint8_t*, uint32_t);
void BrgToYuvH211(CJpegCoder&, const uint8_t*, uint32_t);
void BgrToYuvW211(CJpegCoder&, const uint8_t*, uint32_t);
void BgrToYuv411(CJpegCoder&, const uint8_t*, uint32_t);
void RgbToYuv111_Float(CJpegCoder&, const uint8_t*, uint32_t);
void RgbToYuvH211_Float(CJpegCoder&, const uint8_t*, uint32_t);
void RgbToYuvW211_Float(CJpegCoder&, const uint8_t*, uint32_t);
void RgbToYuv411_Float(CJpegCoder&, const uint8_t*, uint32_t);
void BgrToYuv111_Float(CJpegCoder&, const uint8_t*, uint32_t);
void BrgToYuvH211_Float(CJpegCoder&, const uint8_t*, uint32_t);
void BgrToYuvW211_Float(CJpegCoder&, const uint8_t*, uint32_t);
void BgrToYuv411_Float(CJpegCoder&, const uint8_t*, uint32_t);

}  // namespace qz::jpeg

#endif
