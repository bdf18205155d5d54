// Pixel layouts chosen by bInitEncodeBuffa and the JPEG band descriptions.
#include <gtest/gtest.h>

#include <string>

#include "EncodeBufferRig.h"
#include "codec/rhv2/Rhv2.h"

using namespace enctest;

namespace {

// The three encoder classes that the layout tests walk through.
const EncodeClass kClasses[] = {EncodeClass::JpegPlus, EncodeClass::Jpeg, EncodeClass::Rhv2};

std::string Name(EncodeClass c, int format, int printer)
{
    return std::to_string(static_cast<int>(c)) + " format " + std::to_string(format) + " printer " +
           std::to_string(printer);
}

}  // namespace

// Every listed layout is what the buffer takes; everything else is refused.
TEST(EncodeBufferLayout, TableDrivesInit)
{
    for (EncodeClass c : kClasses) {
        // Formats -1 and 0xFF and printer 3 lie outside the table, so the test checks that they
        // are refused too.
        for (int format : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFF}) {
            for (int printer : {0, 1, 3}) {
                SCOPED_TRACE(Name(c, format, printer));
                Sink sink;
                CTolvaSpooler sp(0, &Sink::Spool, &sink);
                CZRAS3V1_1 t{{360, 360}, {720, 720}, {100, 100}, {100, 100}, tagPOINT{0, 0}};
                auto enc = MakeEncoder(c, &sp, &t, 100);
                const auto l = FindEncodeLayout(c, format, printer);
                // bInitEncodeBuffa succeeds exactly when FindEncodeLayout lists the class, format
                // and printer.
                EXPECT_EQ(enc->bInitEncodeBuffa(600, format, printer, tagPOINT{0, 0}), l.has_value());
                if (!l) continue;
                EXPECT_EQ(enc->sGetBytesPerPixel(), l->sBytesPerPixel);
                // For RHV2 the table's last column is the mode; for the JPEG classes it is the
                // colour order of the data pattern.
                if (c == EncodeClass::Rhv2)
                    EXPECT_EQ(static_cast<CEncodeRhv2Buffer*>(enc.get())->ulGetRhv2Mode(), l->ulOrderOrMode);
                else
                    EXPECT_EQ(enc->GetDataPattern().colorOrder, l->ulOrderOrMode);
            }
        }
    }
}

// The table itself, row by row as the page-image route needs it.
TEST(EncodeBufferLayout, TableRows)
{
    struct Row {
        EncodeClass c;
        int format, printer;
        bool ok;
        int16_t bpp;
        uint32_t orderOrMode;
    };
    // The same format can map differently per printer. RHV2 format 7 gives 2 with printer 1 but 0
    // with printer 0, and format 4 takes 4 bytes per pixel with printer 1 but 1 byte with printer
    // 0.
    const Row rows[] = {
        {EncodeClass::JpegPlus, 0, 1, true, 4, 0}, {EncodeClass::JpegPlus, 7, 0, true, 4, 0},
        {EncodeClass::JpegPlus, 8, 1, true, 4, 1}, {EncodeClass::JpegPlus, 4, 1, false, 0, 0},
        {EncodeClass::Jpeg, 0, 0, true, 4, 0},     {EncodeClass::Jpeg, 8, 0, true, 4, 1},
        {EncodeClass::Jpeg, 4, 1, false, 0, 0},    {EncodeClass::Jpeg, 1, 1, false, 0, 0},
        {EncodeClass::Rhv2, 0, 1, true, 1, 0},     {EncodeClass::Rhv2, 4, 1, true, 4, 1},
        {EncodeClass::Rhv2, 4, 0, true, 1, 0},     {EncodeClass::Rhv2, 7, 1, true, 4, 2},
        {EncodeClass::Rhv2, 7, 0, true, 4, 0},     {EncodeClass::Rhv2, 8, 2, true, 4, 2},
        {EncodeClass::Rhv2, 8, 0, true, 4, 0},     {EncodeClass::Rhv2, 9, 1, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.c, r.format, r.printer));
        const auto l = FindEncodeLayout(r.c, r.format, r.printer);
        ASSERT_EQ(l.has_value(), r.ok);
        if (!l) continue;
        EXPECT_EQ(l->sBytesPerPixel, r.bpp);
        EXPECT_EQ(l->ulOrderOrMode, r.orderOrMode);
    }
}

TEST(EncodeBufferLayout, DataPatternPerClass)
{
    Sink sink;
    CTolvaSpooler sp(0, &Sink::Spool, &sink);
    CZRAS3V1_1 t{{360, 360}, {720, 720}, {100, 100}, {100, 100}, tagPOINT{0, 0}};
    auto fields = [](const qz::jpeg::SDataPattern& p) {
        return std::vector<uint32_t>{p.colorOrder, p.pixelLayout, p.sampling,   p.quality,    p.speed,
                                     p.colNumber,  p.precision12, p.colorMode, p.extended16, p.dqtScale};
    };
    // The base and JPEG-plus buffers share one pattern. The JPEG buffer differs only in
    // precision12 (0) and dqtScale (1).
    const std::vector<uint32_t> plus{0, 2, 0, 1, 2, 1, 1, 1, 0, 16};
    const std::vector<uint32_t> eight{0, 2, 0, 1, 2, 1, 0, 1, 0, 1};
    EXPECT_EQ(fields(CEncodeBuffer(&sp, &t, 10).GetDataPattern()), plus);
    EXPECT_EQ(fields(CEncodeJpegPlusBuffer(&sp, &t, 10).GetDataPattern()), plus);
    EXPECT_EQ(fields(CEncodeJpegBuffer(&sp, &t, 10).GetDataPattern()), eight);
    // Of the three buffers checked, only the RHV2 one accepts 8-bit gray input.
    EXPECT_FALSE(CEncodeJpegBuffer(&sp, &t, 10).bCanInput8bitGray());
    EXPECT_FALSE(CEncodeBuffer(&sp, &t, 10).bCanInput8bitGray());
    EXPECT_TRUE(CEncodeRhv2Buffer(&sp, &t, 10).bCanInput8bitGray());
}
