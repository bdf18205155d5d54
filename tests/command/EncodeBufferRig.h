// A page-image encode buffer on a capturing spooler (plain mode, so the
// captured bytes are the page-image stream itself), with bands cut from a
// page image into allocations of exactly the size the band record gives.
#ifndef QZ_TESTS_COMMAND_ENCODEBUFFERRIG_H
#define QZ_TESTS_COMMAND_ENCODEBUFFERRIG_H

#include <cstdint>
#include <memory>
#include <vector>

#include "command/EncodeBuffer.h"
#include "command/EncodeRhv2Buffer.h"
#include "support/PageImageStreamExpect.h"

namespace enctest {

using Bytes = std::vector<uint8_t>;

struct Sink {
    Bytes bytes;
    int failFrom = -1;  // spool calls from this one on fail
    int calls = 0;
    static int Spool(void* ctx, const void* buf, unsigned len)
    {
        auto* s = static_cast<Sink*>(ctx);
        if (s->failFrom >= 0 && s->calls++ >= s->failFrom) return 0;
        const auto* b = static_cast<const uint8_t*>(buf);
        s->bytes.insert(s->bytes.end(), b, b + len);
        return static_cast<int>(len);
    }
};

inline std::unique_ptr<CEncodeBuffer> MakeEncoder(EncodeClass c, CTolvaSpooler* sp, CZRAS3V1* t,
                                                  uint32_t pageHeight)
{
    switch (c) {
    case EncodeClass::JpegPlus: return std::make_unique<CEncodeJpegPlusBuffer>(sp, t, pageHeight);
    case EncodeClass::Jpeg: return std::make_unique<CEncodeJpegBuffer>(sp, t, pageHeight);
    case EncodeClass::Rhv2: return std::make_unique<CEncodeRhv2Buffer>(sp, t, pageHeight);
    }
    return nullptr;
}

struct Rig {
    Sink sink;
    CTolvaSpooler spooler{0, &Sink::Spool, &sink};
    CZRAS3V1_1 templates{{360, 360}, {720, 720}, {6000, 8000}, {5800, 7600}, tagPOINT{100, 200}};
    std::unique_ptr<CEncodeBuffer> enc;

    Rig(EncodeClass c, int format, int printer, uint32_t pageHeight = 1000000)
        : enc(MakeEncoder(c, &spooler, &templates, pageHeight))
    {
        EXPECT_TRUE(enc->bInitEncodeBuffa(360, format, printer, tagPOINT{720, 720}));
    }
    std::vector<jobstream::PageImageObject> Objects()
    {
        spooler.Flush();
        return qztest::ReadPageImageObjects(sink.bytes);
    }
};

// One band of `rows` page lines from line v, `pixels` wide, in memory of
// exactly (rows - 1) x line bytes + pixels x bytes per pixel.
struct Band {
    Bytes mem;
    ZRAS3_tagBitmapParam p{};
    ZRAS3_tagTargetPositionForBitmap t{};
};

inline Band CutBand(const Bytes& page, uint32_t lineBytes, int bpp, uint32_t pixels, uint32_t v,
                    uint32_t rows)
{
    Band b;
    const std::size_t size = rows ? std::size_t{rows - 1} * lineBytes + std::size_t{pixels} * bpp : 0;
    const std::size_t from = std::size_t{v} * lineBytes;
    b.mem.assign(page.begin() + static_cast<std::ptrdiff_t>(from),
                 page.begin() + static_cast<std::ptrdiff_t>(from + size));
    b.p = {b.mem.data(), static_cast<uint32_t>(size), 0, 0, static_cast<int32_t>(pixels),
           static_cast<int32_t>(rows)};
    b.t = {0, v, pixels, rows, v, rows};
    return b;
}

}  // namespace enctest

#endif
