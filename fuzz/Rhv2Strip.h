// The strip geometry both RHV2 targets read from the front of their input
// for the strip driver: mode, width, rows and the gap after each row.
#ifndef QZ_FUZZ_RHV2STRIP_H
#define QZ_FUZZ_RHV2STRIP_H

#include "FuzzTarget.h"
#include "codec/rhv2/Rhv2.h"

struct Rhv2Strip {
    static constexpr uint32_t kMaxWidth = 1024;

    uint32_t mode = 0, width = 1, rows = 1, rowBytes = 1, stride = 1;

    static Rhv2Strip Read(FuzzInput& in, uint32_t maxRows)
    {
        Rhv2Strip s;
        s.mode = in.U8() % 3;
        s.width = 1 + in.U16() % kMaxWidth;
        s.rows = 1 + in.U8() % maxRows;
        s.rowBytes = s.width * Rhv2GetColorSize(s.mode);
        s.stride = s.rowBytes + in.U8() % 8;
        return s;
    }
    // The bytes Read takes for this geometry (mode below 3, width 1..1024, gap below 8).
    static void Put(FuzzBytes& out, uint32_t mode, uint32_t width, uint32_t rows, uint32_t gap)
    {
        PutU8(out, static_cast<uint8_t>(mode));
        PutU16(out, static_cast<uint16_t>(width - 1));
        PutU8(out, static_cast<uint8_t>(rows - 1));
        PutU8(out, static_cast<uint8_t>(gap));
    }
    int Stride() const { return static_cast<int>(stride); }
    size_t Bytes() const { return size_t{rows} * stride; }
    // Decoded rows leave the rest of each stride zero.
    void CheckGaps(const FuzzBytes& out) const
    {
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t i = rowBytes; i < stride; ++i)
                FuzzCheck(out[size_t{r} * stride + i] == 0, "the rest of each stride is zero");
    }
};

#endif
