// Encode buffers: bands of any geometry, size and line width, grouped or
// not, in any class and pixel layout, never read outside the band, and every
// image object they send reads back as whole page-image commands. The band
// memory is an allocation of exactly the size the band record states.
#include <memory>

#include "FuzzTarget.h"
#include "command/EncodeBuffer.h"
#include "command/EncodeRhv2Buffer.h"
#include "PageImageStream.h"

namespace {

constexpr int kBands = 6;

struct Sink {
    FuzzBytes bytes;
    static int Spool(void* ctx, const void* buf, unsigned n)
    {
        auto* s = static_cast<Sink*>(ctx);
        const auto* b = static_cast<const uint8_t*>(buf);
        s->bytes.insert(s->bytes.end(), b, b + n);
        return static_cast<int>(n);
    }
};

const int kFormats[] = {0, 4, 7, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int kind = in.U8() % 3;
    const int format = kFormats[in.U8() % 4];
    const int printer = in.U8() & 1;
    Sink sink;
    CTolvaSpooler spooler(0, &Sink::Spool, &sink);
    CZRAS3V1_1 templates({360, 360}, {720, 720}, {1000, 1000}, {1000, 1000}, tagPOINT{0, 0});
    std::unique_ptr<CEncodeBuffer> enc;
    if (kind == 0) enc = std::make_unique<CEncodeJpegPlusBuffer>(&spooler, &templates, 200);
    else if (kind == 1) enc = std::make_unique<CEncodeJpegBuffer>(&spooler, &templates, 200);
    else enc = std::make_unique<CEncodeRhv2Buffer>(&spooler, &templates, 200);
    if (!enc->bInitEncodeBuffa(360, format, printer, tagPOINT{0, 0})) return 0;

    for (int i = 0; i < kBands && in.Left() > 0; ++i) {
        const uint8_t op = in.U8();
        if (op % 8 == 7) {
            enc->bOutBunnerObject();
            continue;
        }
        if (op % 8 == 6) {
            enc->bFlushENCODEBuff();
            continue;
        }
        const uint32_t lineBytes = in.U8() % 97;
        const uint32_t bandSize = in.U16() % 2048;
        ZRAS3_tagBitmapParam p{};
        p.lLeft = static_cast<int8_t>(in.U8());
        p.lTop = static_cast<int8_t>(in.U8());
        p.lRight = static_cast<int8_t>(in.U8());
        p.lBottom = static_cast<int8_t>(in.U8());
        ZRAS3_tagTargetPositionForBitmap t{};
        t.ulX = in.U8();
        t.ulY = in.U8();
        t.ulWidth = in.U8();
        t.ulHeight = in.U8() % 40;
        t.ulVPosition = in.U8();
        t.ulLineCount = in.U8() % 40;
        // An exact-size copy, so a read past the band is caught.
        std::unique_ptr<uint8_t[]> mem(new uint8_t[bandSize ? bandSize : 1]);
        const FuzzBytes fill = in.Take(bandSize);
        for (uint32_t k = 0; k < bandSize; ++k) mem[k] = fill.empty() ? 0 : fill[k % fill.size()];
        p.pbBits = mem.get();
        p.ulSize = bandSize;
        try {
            enc->bWriteENCODEBuff(&p, lineBytes, &t, (op & 1) != 0);
        } catch (qz::jpeg::ERR) {
            // The coder refuses an image it cannot code; the job would end here.
            return 0;
        }
    }
    try {
        enc->bFlushENCODEBuff();
    } catch (qz::jpeg::ERR) {
        return 0;
    }
    spooler.Flush();
    std::vector<jobstream::PageImageCommand> commands;
    std::vector<jobstream::PageImageObject> objects;
    std::string error;
    FuzzCheck(jobstream::ParsePageImageStream(sink.bytes.data(), sink.bytes.size(), &commands, &error),
              "the stream is made of whole page-image commands");
    FuzzCheck(jobstream::PageImageObjects(commands, &objects, &error), "every object is proceeded and closed");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    std::vector<FuzzBytes> seeds;
    // RHV2 gray, two bands of 4 rows 16 wide that complete a group, then a
    // white object; and the same in 12-bit JPEG with 4-byte pixels.
    for (int kind : {2, 0}) {
        FuzzBytes s;
        PutU8(s, static_cast<uint8_t>(kind));
        PutU8(s, kind == 2 ? 0 : 2);  // gray, or RGBX
        PutU8(s, 1);
        const uint8_t bpp = kind == 2 ? 1 : 4;
        for (uint8_t v : {0, 4}) {
            PutU8(s, 1);                       // grouped band
            PutU8(s, static_cast<uint8_t>(16 * bpp));
            PutU16(s, static_cast<uint16_t>(64 * bpp));
            PutBytes(s, {0, 0, 16, 4});        // rectangle
            PutBytes(s, {0, v, 16, 4, v, 4});  // target
            for (int k = 0; k < 64 * bpp; ++k) PutU8(s, static_cast<uint8_t>(k * 7 + v));
        }
        PutU8(s, 7);
        seeds.push_back(s);
    }
    return seeds;
}
