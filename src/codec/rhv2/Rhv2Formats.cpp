/*
 * Builds, at compile time, one unpack function and one pack function for each entry of kFormats
 * and looks them up by format number. Convert is instantiated per format and direction. Ordered
 * formats copy bytes or apply a whole-pixel transform, either the chroma difference or the paired
 * YUV conversion. Split formats scatter each pixel's bytes into planes, or gather them back,
 * applying each plane's sample op. Rhv2YuvConv and Rhv2YuvDeconv are the YUV transform and its
 * rebuild; rounding and pair-averaged chroma can make the rebuilt pixels differ from the input.
 */
#include "codec/rhv2/Rhv2Formats.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codec/rhv2/Rhv2.h"

namespace rhv2 {
namespace {

// In: input row -> row image (compression). Out: row image -> output row.
enum class Direction { kIn, kOut };

template <SampleOp Op, Direction D>
inline uint8_t MapSample(uint8_t v, uint32_t shift)
{
    // kShift drops the low bits on the way in and shifts back on the way out, so those bits return
    // as zero: with bit depth 5 (shift 3), 0xAD becomes 0x15, then 0xA8. kBit0 masks only on the
    // way in; packing returns the 0/1 sample unchanged.
    if constexpr (Op == SampleOp::kShift) return static_cast<uint8_t>(D == Direction::kIn ? v >> shift : v << shift);
    else if constexpr (Op == SampleOp::kBit0 && D == Direction::kIn) return static_cast<uint8_t>(v & 1);
    else return v;
}

template <uint32_t F, Direction D>
void Convert(const uint8_t* from, uint32_t width, uint32_t bitDepth, uint8_t* to)
{
    // Because f is constexpr, every branch below is chosen at compile time, so each table entry is
    // a straight-line function with no format checks.
    constexpr FormatInfo f = kFormats[F];
    constexpr uint32_t n = f.components;
    if constexpr (f.layout == Layout::kOrdered) {
        if constexpr (f.pixelOp == PixelOp::kYuv) {
            (D == Direction::kIn ? Rhv2YuvConv : Rhv2YuvDeconv)(from, width, to);
        } else if constexpr (f.pixelOp == PixelOp::kChromaDiff) {
            // (s0 - s1 - 128, s1, s2 - s1 - 128, s3) mod 256, and back.
            constexpr int sign = D == Direction::kIn ? -1 : 1;
            for (uint32_t i = 0; i < width; ++i) {
                const uint8_t* s = from + 4 * static_cast<size_t>(i);
                uint8_t* d = to + 4 * static_cast<size_t>(i);
                // Since s[1] passes through unchanged, the two directions undo each other exactly
                // mod 256: s0 = 10, s1 = 20 gives 10 - 148 = 118 mod 256, and 118 + 148 = 10 mod
                // 256.
                d[0] = static_cast<uint8_t>(s[0] + sign * (s[1] + 128));
                d[1] = s[1];
                d[2] = static_cast<uint8_t>(s[2] + sign * (s[1] + 128));
                d[3] = s[3];
            }
        } else {
            std::memcpy(to, from, static_cast<size_t>(n) * width);
        }
    } else {
        // One pass over the pixels, every plane written per pixel.
        const uint32_t shift = 8 - bitDepth;
        // The fold gives every plane C its own compile-time sample op; plane C starts at C ×
        // width, so with width 3, byte 2 of pixel 1 lands at to[7].
        [&]<size_t... C>(std::index_sequence<C...>) {
            for (uint32_t i = 0; i < width; ++i) {
                const size_t pixel = static_cast<size_t>(i) * n;
                if constexpr (D == Direction::kIn)
                    ((to[C * static_cast<size_t>(width) + i] = MapSample<f.sample[C], D>(from[pixel + C], shift)), ...);
                else
                    ((to[pixel + C] = MapSample<f.sample[C], D>(from[C * static_cast<size_t>(width) + i], shift)), ...);
            }
        }(std::make_index_sequence<n>{});
    }
}

template <size_t... F>
constexpr std::array<UnpackFn, sizeof...(F)> Unpackers(std::index_sequence<F...>)
{
    return {&Convert<F, Direction::kIn>...};
}
template <size_t... F>
constexpr std::array<PackFn, sizeof...(F)> Packers(std::index_sequence<F...>)
{
    return {&Convert<F, Direction::kOut>...};
}
// Index i of each array is the function for format number i.
constexpr auto kUnpackers = Unpackers(std::make_index_sequence<kFormatCount>{});
constexpr auto kPackers = Packers(std::make_index_sequence<kFormatCount>{});

inline int Luma(const uint8_t* s)
{
    // The weights 1, 2, 1 sum to 4, so the result stays within 0..255.
    return (s[0] + 2 * s[1] + s[2]) >> 2;
}
// Differences halved with the floor (arithmetic shift), centred on 128.
inline int ChromaU(const uint8_t* s)
{
    // The difference lies in -255..255, its floor half in -128..127, so adding 128 fits a byte; -3
    // >> 1 gives -2.
    return ((s[0] - s[1]) >> 1) + 128;
}
inline int ChromaV(const uint8_t* s)
{
    return ((s[2] - s[1]) >> 1) + 128;
}

}  // namespace

UnpackFn UnpackerOf(uint32_t format)
{
    return format < kFormatCount ? kUnpackers[format] : nullptr;
}

PackFn PackerOf(uint32_t format)
{
    return format < kFormatCount ? kPackers[format] : nullptr;
}

}  // namespace rhv2

void Rhv2YuvConv(const uint8_t* source, uint32_t pixels, uint8_t* destination)
{
    using namespace rhv2;
    for (uint32_t i = 0; i < pixels; i += 2) {
        const uint8_t* s = source + 4 * static_cast<size_t>(i);
        // A lone last pixel is paired with itself.
        const uint8_t* t = i + 1 < pixels ? s + 4 : s;
        uint8_t* d = destination + 4 * static_cast<size_t>(i);
        // Both pixels of a pair share the averaged chroma: V values 133 and 126 give (133 + 126)
        // >> 1 = 129.
        const auto v = static_cast<uint8_t>((ChromaV(s) + ChromaV(t)) >> 1);
        const auto u = static_cast<uint8_t>((ChromaU(s) + ChromaU(t)) >> 1);
        d[0] = static_cast<uint8_t>(Luma(s));
        d[1] = v;
        d[2] = u;
        d[3] = s[3];
        // For an odd count the last pixel writes only 4 bytes, so both buffers need exactly 4 ×
        // pixels bytes.
        if (i + 1 < pixels) {
            d[4] = static_cast<uint8_t>(Luma(t));
            d[5] = v;
            d[6] = u;
            d[7] = t[3];
        }
    }
}

void Rhv2YuvDeconv(const uint8_t* source, uint32_t pixels, uint8_t* destination)
{
    // Rebuilt values can leave 0..255 because chroma was halved and averaged.
    auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    for (uint32_t i = 0; i < pixels; ++i) {
        const uint8_t* s = source + 4 * static_cast<size_t>(i);
        uint8_t* d = destination + 4 * static_cast<size_t>(i);
        const int y = s[0];
        const int dv = s[1] - 128;
        const int du = s[2] - 128;
        // Every half is taken with the floor: (3 du) / 2, dv / 2, ...
        d[0] = clamp(y - (dv >> 1) + ((3 * du) >> 1));
        d[1] = clamp(y - (dv >> 1) - (du >> 1));
        d[2] = clamp(y + ((3 * dv) >> 1) - (du >> 1));
        d[3] = s[3];
    }
}
