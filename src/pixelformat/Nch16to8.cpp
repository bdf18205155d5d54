#include "pixelformat/Nch16to8.h"

#include <cstdint>
#include <cstring>

unsigned int* Nch16to8(unsigned short* src, unsigned char* dst, int pixels, int rows, int channels,
                       unsigned int* state)
{
    if (src == nullptr || dst == nullptr || state == nullptr || pixels <= 0 || rows <= 0 ||
        channels <= 0)
        return state;

    // Samples are read through bytes: in place, dst aliases src, and output
    // byte k never lies past input sample k, so each sample is read before
    // its bytes can be overwritten.
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    const uint64_t count = uint64_t(pixels) * uint64_t(rows);
    const auto ch = static_cast<unsigned>(channels);
    uint32_t s = *state;
    uint64_t k = 0;
    for (uint64_t p = 0; p < count; ++p) {
        const uint32_t r = s >> 24;
        for (unsigned c = 0; c < ch; ++c, ++k) {
            uint16_t v;
            std::memcpy(&v, in + 2 * k, sizeof v);
            dst[k] = static_cast<unsigned char>((uint32_t{v} - (v >> 8) + r) >> 8);
        }
        s = s * 48828125u + 1u;
    }
    *state = s;
    return state;
}
