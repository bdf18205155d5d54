// The line coder over whole strips: rows are unpacked into planes by the
// format table, each component-row is coded by its plane coder, and the
// lengths go to the RAT.
#include <cstring>

#include "codec/rhv2/Rhv2.h"
#include "codec/rhv2/Rhv2Formats.h"
#include "codec/rhv2/Rhv2LineCoder.h"

namespace rhv2 {
namespace {

constexpr uint8_t kRawMarker = 0x7F;

// What both directions derive from the parameter record.
struct Plan {
    const FormatInfo* format = nullptr;
    uint32_t components = 0;
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t bitDepth = 0;
    uint64_t rowBytes = 0;  // input (or output) bytes of one row
    uint64_t stride = 0;
    bool alignedRows = false;  // row mode 1: each row 8-byte aligned from the start
    bool useAbove = false;
    bool rawFallback = false;
    bool alignOutput = false;
    uint64_t limit = UINT64_MAX;  // data bytes the output may take

    size_t PlaneBytes() const { return static_cast<size_t>(components) * width; }
    uint64_t NextRow(uint64_t offset) const
    {
        return alignedRows ? (offset + rowBytes + 7) & ~uint64_t{7} : offset + stride;
    }
};

bool MakePlan(const tagRHV2PARAM* param, Plan& plan)
{
    if (!param || param->ulFormat >= kFormatCount || param->ulWidth == 0) return false;
    const FormatInfo& f = kFormats[param->ulFormat];
    if (f.evenWidth && (param->ulWidth & 1)) return false;
    if (UsesBitDepth(f) && (param->ulBitDepth < 1 || param->ulBitDepth > 8)) return false;
    plan.format = &f;
    plan.components = f.components;
    plan.width = param->ulWidth;
    plan.rows = param->ulRows;
    plan.bitDepth = param->ulBitDepth;
    plan.rowBytes = uint64_t{param->ulWidth} * f.components;
    plan.stride = param->ulStride;
    if (param->ulInputRowMode == 1) plan.alignedRows = true;
    else if (param->ulInputRowMode != 2 || plan.stride < plan.rowBytes) return false;
    plan.useAbove = param->ulRowAbove != 0;
    plan.rawFallback = param->ulRawFallback != 0;
    plan.alignOutput = param->ulOutputAlign == 1;
    if (param->ulBoundMode != 2) plan.limit = param->ulBoundMode == 0 ? param->ulLimit0 : param->ulLimit1;
    return true;
}

inline void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline uint32_t GetBe32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline size_t BitPackedBytes(uint32_t width)
{
    return (static_cast<size_t>(width) + 7) / 8;
}

// Codes one component-row at out (room bytes free); SIZE_MAX when it does not fit.
size_t CodePlane(PlaneCoder coder, const uint8_t* p, const RowContext& ctx, CoderState& st, bool rawFallback,
                 uint8_t* out, size_t room)
{
    const uint32_t w = ctx.width;
    switch (coder) {
    case PlaneCoder::kRunResidual: {
        const CoderState before = st;
        const size_t maxBits = rawFallback ? size_t{8} * w : SIZE_MAX;
        const size_t n = EncodeRow(p, ctx, st, out, room, maxBits);
        if (n != SIZE_MAX) return n;
        // The code is longer than the row (or does not fit): send the row raw
        // and code the next row from the state this one started with.
        st = before;
        if (!rawFallback || room < size_t{w} + 1) return SIZE_MAX;
        out[0] = kRawMarker;
        std::memcpy(out + 1, p, w);
        return size_t{w} + 1;
    }
    case PlaneCoder::kRaw:
        if (room < w) return SIZE_MAX;
        std::memcpy(out, p, w);
        return w;
    case PlaneCoder::kBitPack: {
        const size_t n = BitPackedBytes(w);
        if (room < n) return SIZE_MAX;
        std::memset(out, 0, n);
        for (uint32_t i = 0; i < w; ++i) out[i / 8] |= static_cast<uint8_t>((p[i] & 1) << (7 - i % 8));
        return n;
    }
    }
    return SIZE_MAX;
}

DecodeRowFn ChosenDecodeRow()
{
    static const DecodeRowFn decode = DecodeRowPath(Simd_Level());
    return decode;
}

// Rebuilds one component-row from in[0..len).
bool DecodePlane(PlaneCoder coder, const uint8_t* in, size_t len, uint8_t* p, const RowContext& ctx, CoderState& st)
{
    const uint32_t w = ctx.width;
    switch (coder) {
    case PlaneCoder::kRunResidual:
        if (len > 0 && in[0] == kRawMarker) {
            if (len < size_t{w} + 1) return false;
            std::memcpy(p, in + 1, w);
            return true;
        }
        return ChosenDecodeRow()(in, len, p, ctx, st);
    case PlaneCoder::kRaw:
        if (len < w) return false;
        std::memcpy(p, in, w);
        return true;
    case PlaneCoder::kBitPack:
        if (len < BitPackedBytes(w)) return false;
        for (uint32_t i = 0; i < w; ++i) p[i] = static_cast<uint8_t>(in[i / 8] >> (7 - i % 8) & 1);
        return true;
    }
    return false;
}

// The two row images: the one before the first row is all zero; rows take
// turns so that the previous row stays available as the row above.
struct RowImages {
    RowImages(uint8_t* work, size_t planeBytes) : base{work, work + planeBytes} { std::memset(work, 0, planeBytes); }
    uint8_t* Current(uint32_t row) const { return base[(row + 1) & 1]; }
    const uint8_t* Above(uint32_t row) const { return base[row & 1]; }
    uint8_t* base[2];
};

RowContext ContextFor(const Plan& plan, const uint8_t* above, uint32_t row)
{
    return RowContext{above, plan.width, plan.useAbove, plan.useAbove && row > 0};
}

// Walks a strip row by row, component by component, with the two row images
// and each component's coder state: rowStart(offset, image) before a row's
// components, component(entry, c, samples, context, state) for each
// component-row (entry = its RAT index), rowEnd(offset, image) after them.
// Stops with false as soon as a component-row fails.
template <class RowStart, class Component, class RowEnd>
bool WalkStrip(const Plan& plan, uint8_t* work, RowStart rowStart, Component component, RowEnd rowEnd)
{
    RowImages images(work, plan.PlaneBytes());
    CoderState state[kMaxComponents];
    for (CoderState& s : state) s = kInitialState;
    uint64_t offset = 0;
    for (uint32_t r = 0; r < plan.rows; ++r, offset = plan.NextRow(offset)) {
        uint8_t* cur = images.Current(r);
        const uint8_t* above = images.Above(r);
        rowStart(offset, cur);
        for (uint32_t c = 0; c < plan.components; ++c) {
            const size_t plane = static_cast<size_t>(c) * plan.width;
            if (!plan.useAbove) state[c] = kInitialState;
            const size_t entry = static_cast<size_t>(r) * plan.components + c;
            if (!component(entry, c, cur + plane, ContextFor(plan, above + plane, r), state[c])) return false;
        }
        rowEnd(offset, cur);
    }
    return true;
}

}  // namespace
}  // namespace rhv2

using namespace rhv2;

uint32_t Vip2Rhv2Compress(const uint8_t* rows, uint8_t* data, uint8_t* rat, uint8_t* work,
                          const tagRHV2PARAM* param, uint32_t* length)
{
    Plan plan;
    if (!rows || !data || !rat || !work || !length || !MakePlan(param, plan)) return RHV2_FAIL;
    const UnpackFn unpack = UnpackerOf(param->ulFormat);
    uint64_t pos = 0;
    const bool ok = WalkStrip(
        plan, work, [&](uint64_t offset, uint8_t* image) { unpack(rows + offset, plan.width, plan.bitDepth, image); },
        [&](size_t entry, uint32_t c, const uint8_t* samples, const RowContext& ctx, CoderState& st) {
            const uint64_t room = plan.limit - pos;
            const size_t n = CodePlane(plan.format->coder[c], samples, ctx, st, plan.rawFallback, data + pos,
                                       room > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(room));
            if (n == SIZE_MAX) return false;
            uint64_t size = n;
            if (plan.alignOutput) {
                const uint64_t pad = (8 - (pos + n) % 8) % 8;
                if (room - n < pad) return false;
                std::memset(data + pos + n, 0, pad);
                size += pad;
            }
            if (pos + size > UINT32_MAX) return false;
            PutBe32(rat + 4 * entry, static_cast<uint32_t>(size));
            pos += size;
            return true;
        },
        [](uint64_t, const uint8_t*) {});
    if (!ok) return RHV2_FAIL;
    *length = static_cast<uint32_t>(pos);
    return RHV2_OK;
}

uint32_t Vip2Rhv2Decompress(const uint8_t* data, uint8_t* rows, const uint8_t* rat, uint8_t* work,
                            const tagRHV2PARAM* param, uint32_t dataLength)
{
    Plan plan;
    if (!data || !rows || !rat || !work || !MakePlan(param, plan)) return RHV2_FAIL;
    const uint64_t entries = uint64_t{plan.rows} * plan.components;
    uint64_t total = 0;
    for (uint64_t i = 0; i < entries; ++i) total += GetBe32(rat + 4 * i);
    if (total > dataLength) return RHV2_FAIL;

    const PackFn pack = PackerOf(param->ulFormat);
    uint64_t pos = 0;
    const bool ok = WalkStrip(
        plan, work, [](uint64_t, uint8_t*) {},
        [&](size_t entry, uint32_t c, uint8_t* samples, const RowContext& ctx, CoderState& st) {
            const uint32_t len = GetBe32(rat + 4 * entry);
            if (!DecodePlane(plan.format->coder[c], data + pos, len, samples, ctx, st)) return false;
            pos += len;
            return true;
        },
        [&](uint64_t offset, const uint8_t* image) {
            pack(image, plan.width, plan.bitDepth, rows + offset);
            if (!plan.alignedRows) std::memset(rows + offset + plan.rowBytes, 0, plan.stride - plan.rowBytes);
        });
    return ok ? RHV2_OK : RHV2_FAIL;
}
