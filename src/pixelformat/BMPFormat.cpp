/*
 * Converts one host row in place. The base Convert first reduces 16-bit samples to 8 bits through
 * Nch16to8, with rows set to 1 and the object's channel count. It advances m_random once per
 * pixel, so rounding carries on from row to row of the same object. Each subclass then reorders
 * bytes within every pixel or collapses each pixel to one gray byte. Every step reads a pixel
 * before it writes output that never lies past it, so one buffer serves as both source and
 * destination.
 */
#include "pixelformat/BMPFormat.h"

#include <cstddef>
#include <cstring>

#include "pixelformat/Nch16to8.h"

namespace {

// Reorders every C-byte pixel in place: output byte i is input byte Order[i].
template <unsigned C, unsigned... Order>
unsigned char* Permute(unsigned char* row, unsigned pixels)
{
    static_assert(sizeof...(Order) == C);
    constexpr unsigned kOrder[C] = {Order...};
    unsigned char* px = row;
    for (unsigned p = 0; p < pixels; ++p, px += C) {
        // The copy is needed because the output bytes overwrite the pixel's own input; for (b0,
        // b1, b2) -> (b2, b1, b0), byte 2 would otherwise read the already overwritten byte 0.
        unsigned char in[C];
        std::memcpy(in, px, C);
        for (unsigned i = 0; i < C; ++i) px[i] = in[kOrder[i]];
    }
    return row;
}

// Gray = (R x 30 + G x 59 + B x 11) / 100 from the bytes at R, G, B of every
// C-byte pixel. Gray byte p is written after pixel p was read and never lies
// past it, so the conversion works in place.
template <unsigned C, unsigned R, unsigned G, unsigned B, bool CopyX>
unsigned char* WeightedGray(unsigned char* row, unsigned pixels, unsigned char* extra)
{
    const unsigned char* px = row;
    for (unsigned p = 0; p < pixels; ++p, px += C) {
        // Example: R 200, G 100, B 50 gives (6000 + 5900 + 550) / 100 = 124; the weights sum to
        // 100, so the result never exceeds 255.
        const unsigned gray = (px[R] * 30u + px[G] * 59u + px[B] * 11u) / 100u;
        if constexpr (CopyX) {
            // px[3] is the fourth byte, so only the 4-byte instantiations set CopyX.
            if (extra != nullptr) extra[p] = px[3];
        }
        row[p] = static_cast<unsigned char>(gray);
    }
    row[pixels] = 255;
    return row + pixels;
}

// Gray = byte K of every C-byte pixel.
template <unsigned C, unsigned K>
unsigned char* ChannelGray(unsigned char* row, unsigned pixels)
{
    // p x C + K is never below p, so the source byte is still unwritten; for example, p 1, C 4, K
    // 3 reads byte 7 and writes byte 1.
    for (unsigned p = 0; p < pixels; ++p) row[p] = row[size_t{p} * C + K];
    row[pixels] = 0;
    return row + pixels;
}

}  // namespace

CBMPFormat::CBMPFormat(int channels, int sixteenBit)
    : m_sixteenBit(static_cast<unsigned>(sixteenBit)), m_channels(static_cast<unsigned>(channels))
{
}

unsigned char* CBMPFormat::Convert(unsigned char* row, unsigned int pixels, unsigned char* /*extra*/)
{
    // A null row, a clear flag or zero pixels leave both the row and m_random unchanged.
    if (row != nullptr && m_sixteenBit != 0 && pixels != 0)
        Nch16to8(reinterpret_cast<unsigned short*>(row), row, static_cast<int>(pixels), 1,
                 static_cast<int>(m_channels), &m_random);
    return row;
}

unsigned char* CBGRtoRGB::Convert(unsigned char* row, unsigned int pixels, unsigned char* extra)
{
    // The base step returns null only for a null row, so that is the one case that skips the
    // reordering.
    if (CBMPFormat::Convert(row, pixels, extra) == nullptr) return nullptr;
    return Permute<3, 2, 1, 0>(row, pixels);
}

unsigned char* CBGRto8BITGRAY::Convert(unsigned char* row, unsigned int pixels, unsigned char* extra)
{
    if (CBMPFormat::Convert(row, pixels, extra) == nullptr) return nullptr;
    return WeightedGray<3, 2, 1, 0, false>(row, pixels, extra);
}

unsigned char* CRGBXto8BITGRAY::Convert(unsigned char* row, unsigned int pixels, unsigned char* extra)
{
    if (CBMPFormat::Convert(row, pixels, extra) == nullptr) return nullptr;
    return WeightedGray<4, 0, 1, 2, true>(row, pixels, extra);
}

unsigned char* CBGRXto8BITGRAY::Convert(unsigned char* row, unsigned int pixels, unsigned char* extra)
{
    if (CBMPFormat::Convert(row, pixels, extra) == nullptr) return nullptr;
    return WeightedGray<4, 2, 1, 0, true>(row, pixels, extra);
}

unsigned char* CRGBXtoXRGB::Convert(unsigned char* row, unsigned int pixels, unsigned char* extra)
{
    if (CBMPFormat::Convert(row, pixels, extra) == nullptr) return nullptr;
    return Permute<4, 3, 0, 1, 2>(row, pixels);
}

unsigned char* CBGRXtoXRGB::Convert(unsigned char* row, unsigned int pixels, unsigned char* extra)
{
    if (CBMPFormat::Convert(row, pixels, extra) == nullptr) return nullptr;
    return Permute<4, 3, 2, 1, 0>(row, pixels);
}

unsigned char* CCMYKto8BITGRAY::Convert(unsigned char* row, unsigned int pixels, unsigned char* extra)
{
    if (CBMPFormat::Convert(row, pixels, extra) == nullptr) return nullptr;
    return ChannelGray<4, 3>(row, pixels);
}
