// The line-coder formats: how an input row becomes component planes, and how
// each plane is coded. One table drives the unpacking of the compressor, the
// packing of the decompressor and the tests.
#ifndef QZ_CODEC_RHV2_RHV2FORMATS_H
#define QZ_CODEC_RHV2_RHV2FORMATS_H

#include <array>
#include <cstdint>

namespace rhv2 {

// Ordered: the row's bytes go to the row image in input order (after the
// whole-pixel transform, if any). Split: byte k of each pixel goes to plane k.
enum class Layout : uint8_t { kOrdered, kSplit };
// Whole-pixel transforms of 4-byte pixels.
enum class PixelOp : uint8_t { kNone, kChromaDiff, kYuv };
// Per-sample reduction of a plane: kept, shifted right by 8 - bit depth, or bit 0.
enum class SampleOp : uint8_t { kKeep, kShift, kBit0 };
// How a component-row is coded: run/residual code, raw bytes, or bit 0 of
// each sample packed eight to a byte (first sample in the top bit).
enum class PlaneCoder : uint8_t { kRunResidual, kRaw, kBitPack };

constexpr uint32_t kMaxComponents = 5;

struct FormatInfo {
    uint8_t components;  // also the input bytes per pixel
    Layout layout;
    PixelOp pixelOp;
    bool evenWidth;  // the pixel transform works on pairs
    SampleOp sample[kMaxComponents];
    PlaneCoder coder[kMaxComponents];
};

// The formats, by number. Formats 4, 14 and 15 are the ones the driver uses
// (modes 0, 1 and 2); the others are built to the same rules.
constexpr std::array<FormatInfo, 16> MakeFormats()
{
    constexpr SampleOp K = SampleOp::kKeep, S = SampleOp::kShift, B = SampleOp::kBit0;
    constexpr PlaneCoder R = PlaneCoder::kRunResidual, W = PlaneCoder::kRaw, P = PlaneCoder::kBitPack;
    constexpr Layout O = Layout::kOrdered, X = Layout::kSplit;
    constexpr PixelOp N = PixelOp::kNone, C = PixelOp::kChromaDiff, Y = PixelOp::kYuv;
    return {{
        // comps, layout, pixel op, pairs, sample ops, plane coders
        /*  0 */ {4, O, N, false, {K, K, K, K}, {R, R, R, R}},
        /*  1 */ {4, O, C, false, {K, K, K, K}, {R, R, R, R}},
        /*  2 */ {4, O, Y, true, {K, K, K, K}, {R, R, R, R}},
        /*  3 */ {4, O, N, false, {K, K, K, K}, {W, W, W, W}},
        /*  4 */ {1, X, N, false, {K}, {R}},
        /*  5 */ {1, X, N, false, {S}, {R}},
        /*  6 */ {1, X, N, false, {K}, {W}},
        /*  7 */ {1, X, N, false, {S}, {W}},
        /*  8 */ {1, X, N, false, {B}, {R}},
        /*  9 */ {1, X, N, false, {K}, {P}},
        /* 10 */ {5, X, N, false, {K, K, K, K, B}, {R, R, R, R, R}},
        /* 11 */ {5, X, N, false, {S, S, S, S, B}, {R, R, R, R, R}},
        /* 12 */ {5, O, N, false, {K, K, K, K, K}, {W, W, W, W, P}},
        /* 13 */ {5, X, N, false, {S, S, S, S, K}, {W, W, W, W, P}},
        /* 14 */ {4, X, N, false, {K, K, K, K}, {R, R, R, R}},
        /* 15 */ {3, X, N, false, {K, K, K}, {R, R, R}},
    }};
}
inline constexpr std::array<FormatInfo, 16> kFormats = MakeFormats();
inline constexpr uint32_t kFormatCount = kFormats.size();

constexpr bool UsesBitDepth(const FormatInfo& f)
{
    for (uint32_t c = 0; c < f.components; ++c)
        if (f.sample[c] == SampleOp::kShift) return true;
    return false;
}

constexpr bool OrderedFormatsKeepSamples()
{
    for (const FormatInfo& f : kFormats)
        if (f.layout == Layout::kOrdered)
            for (uint32_t c = 0; c < f.components; ++c)
                if (f.sample[c] != SampleOp::kKeep) return false;
    return true;
}
static_assert(OrderedFormatsKeepSamples(), "ordered rows are taken byte for byte");

// Input row -> row image: planes of `width` samples, plane c at c x width.
using UnpackFn = void (*)(const uint8_t* row, uint32_t width, uint32_t bitDepth, uint8_t* image);
// Row image -> output row: the inverse (shifted planes come back shifted up).
using PackFn = void (*)(const uint8_t* image, uint32_t width, uint32_t bitDepth, uint8_t* row);

UnpackFn UnpackerOf(uint32_t format);
PackFn PackerOf(uint32_t format);

}  // namespace rhv2

#endif
