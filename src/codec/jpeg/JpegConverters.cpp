/*
 * Converts one MCU of 8-bit RGB or BGR pixels, passed first through the coder's tone table, into
 * level-shifted Y, Cb and Cr blocks, then hands them to the coder's YuvToHuffman to quantise and
 * code. One template covers colour order, H x V luminance blocks and float or 16-bit samples, and
 * kConverters holds its sixteen instances. Float samples come from per-channel lookup tables built
 * once per matrix. Integer samples come from the coder's 1/1024 matrix or, in float colour mode,
 * from the same tables rounded.
 */
#include "codec/jpeg/JpegConverters.h"

#include <cstddef>
#include <type_traits>

#include "codec/jpeg/JpegCoder.h"
#include "platform/SimdLevel.h"

namespace qz::jpeg {

namespace {

// Each table holds a value times one coefficient, so a component costs three lookups and two adds:
// y[c][v] = v k[0][c].
SFloatColorTables MakeTables(const float (&k)[3][3]) {
    SFloatColorTables t{};
    for (int v = 0; v < 256; ++v) {
        for (int c = 0; c < 3; ++c) {
            t.y[c][v] = static_cast<float>(v) * k[0][c];
            t.cb[c][v] = static_cast<float>(v) * k[1][c];
            t.cr[c][v] = static_cast<float>(v) * k[2][c];
        }
    }
    return t;
}

// H x V Y blocks per MCU (8H pixels wide, 8V lines); Cb and Cr are taken from
// the first pixel of each H x V group, without averaging. Every form yields
// level-shifted values at the sample scale (Y - 128, Cb, Cr), float or i16.
template <bool Bgr, int H, int V, bool Float>
void ConvertMcu(CJpegCoder& coder, const uint8_t* src, uint32_t stride) {
    using Sample = std::conditional_t<Float, float, int16_t>;
    alignas(32) Sample y[H * V][64];
    alignas(32) Sample cb[64];
    alignas(32) Sample cr[64];
    const uint8_t* tone = coder.Tone();
    const int32_t P = coder.BytesPerPixel();
    constexpr int ri = Bgr ? 2 : 0;
    constexpr int bi = Bgr ? 0 : 2;
    const bool floatMode = coder.FloatColorMode();
    const SFloatColorTables& t = FloatColorTables(floatMode);
    const int16_t (*m)[3] = coder.IntMatrix();
    const int32_t* off = coder.IntOffset();
#if defined(__x86_64__)
    // The lane path covers only float 1:1:1 and codes the MCU itself.
    if constexpr (Float && H == 1 && V == 1) {
        if (coder.Lanes()) {
            ConvertBlock111FloatAvx2(src, stride, P, Bgr, tone, t, y[0], cb, cr);
            coder.YuvToHuffman_Float(y, 1, cb, cr);
            return;
        }
    }
#endif

    for (int l = 0; l < 8 * V; ++l) {
        const uint8_t* p = src + static_cast<std::size_t>(l) * stride;
        // Y blocks are laid out row-major in the MCU: line l falls in block row l / 8, and x / 8
        // below picks the block within that row.
        Sample* yRow = y[(l / 8) * H] + (l % 8) * 8;
        const bool chromaLine = l % V == 0;
        for (int x = 0; x < 8 * H; ++x, p += P) {
            const int r = tone[p[ri]], g = tone[p[1]], b = tone[p[bi]];
            const bool chroma = chromaLine && x % H == 0;
            const int ci = (l / V) * 8 + x / H;
            Sample* yOut = yRow + (x / 8) * 64 + (x % 8);
            if constexpr (Float) {
                // Both colour modes run at the sample scale; the integer
                // matrix enters through its tables in 1/1024.
                *yOut = t.y[0][r] + t.y[1][g] + t.y[2][b] - 128.0f;
                // Cb and Cr need no offset: each chroma row of both matrices sums to 0, so a grey
                // pixel gives 0.
                if (chroma) {
                    cb[ci] = t.cb[0][r] + t.cb[1][g] + t.cb[2][b];
                    cr[ci] = t.cr[0][r] + t.cr[1][g] + t.cr[2][b];
                }
            } else if (floatMode) {
                *yOut = static_cast<int16_t>(t.y[0][r] + t.y[1][g] + t.y[2][b] - 127.5f);
                if (chroma) {
                    cb[ci] = static_cast<int16_t>(t.cb[0][r] + t.cb[1][g] + t.cb[2][b] + 0.5f);
                    cr[ci] = static_cast<int16_t>(t.cr[0][r] + t.cr[1][g] + t.cr[2][b] + 0.5f);
                }
            } else {
                *yOut = static_cast<int16_t>((m[0][0] * r + m[0][1] * g + m[0][2] * b + off[0]) >> 10);
                if (chroma) {
                    // The chroma offset 512 is only the rounding half, since these rows sum to 0.
                    cb[ci] = static_cast<int16_t>((m[1][0] * r + m[1][1] * g + m[1][2] * b + off[1]) >> 10);
                    cr[ci] = static_cast<int16_t>((m[2][0] * r + m[2][1] * g + m[2][2] * b + off[2]) >> 10);
                }
            }
        }
    }
    if constexpr (Float)
        coder.YuvToHuffman_Float(y, H * V, cb, cr);
    else
        coder.YuvToHuffman(y, H * V, cb, cr);
}

}  // namespace

// Fixed once per process from the runtime SIMD level; always false off x86-64.
bool JpegConverters_LaneColor() {
#if defined(__x86_64__)
    static const bool lanes = Simd_Level() >= SimdLevel::Avx2;
    return lanes;
#else
    return false;
#endif
}

// The second set holds the integer matrix as floats, so with float colour mode off the float
// converters still run at the sample scale through the same tables.
const SFloatColorTables& FloatColorTables(bool floatColorMode) {
    static const float kFloat[3][3] = {
        {0.299f, 0.587f, 0.114f}, {-0.1687f, -0.3313f, 0.5f}, {0.5f, -0.4187f, -0.0813f}};
    static const float kInt[3][3] = {{306 / 1024.0f, 601 / 1024.0f, 117 / 1024.0f},
                                     {-173 / 1024.0f, -339 / 1024.0f, 512 / 1024.0f},
                                     {512 / 1024.0f, -429 / 1024.0f, -83 / 1024.0f}};
    static const SFloatColorTables floatTables = MakeTables(kFloat);
    static const SFloatColorTables intTables = MakeTables(kInt);
    return floatColorMode ? floatTables : intTables;
}

// The H211 forms run with H = 1, V = 2 (two blocks down); the W211 forms run with H = 2, V = 1
// (two across).
void RgbToYuv111(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 1, 1, false>(c, s, st); }
void RgbToYuvH211(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 1, 2, false>(c, s, st); }
void RgbToYuvW211(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 2, 1, false>(c, s, st); }
void RgbToYuv411(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 2, 2, false>(c, s, st); }
void BgrToYuv111(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 1, 1, false>(c, s, st); }
void BrgToYuvH211(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 1, 2, false>(c, s, st); }
void BgrToYuvW211(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 2, 1, false>(c, s, st); }
void BgrToYuv411(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 2, 2, false>(c, s, st); }
void RgbToYuv111_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 1, 1, true>(c, s, st); }
void RgbToYuvH211_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 1, 2, true>(c, s, st); }
void RgbToYuvW211_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 2, 1, true>(c, s, st); }
void RgbToYuv411_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<false, 2, 2, true>(c, s, st); }
void BgrToYuv111_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 1, 1, true>(c, s, st); }
void BrgToYuvH211_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 1, 2, true>(c, s, st); }
void BgrToYuvW211_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 2, 1, true>(c, s, st); }
void BgrToYuv411_Float(CJpegCoder& c, const uint8_t* s, uint32_t st) { ConvertMcu<true, 2, 2, true>(c, s, st); }

// Index = 8 x float + 4 x BGR + sampling (0 1:1:1, 1 H211, 2 W211, 3 411).
const ConvertFn kConverters[16] = {
    RgbToYuv111,       RgbToYuvH211,       RgbToYuvW211,       RgbToYuv411,
    BgrToYuv111,       BrgToYuvH211,       BgrToYuvW211,       BgrToYuv411,
    RgbToYuv111_Float, RgbToYuvH211_Float, RgbToYuvW211_Float, RgbToYuv411_Float,
    BgrToYuv111_Float, BrgToYuvH211_Float, BgrToYuvW211_Float, BgrToYuv411_Float};

}  // namespace qz::jpeg
