// The page object's serial band path with the stamp engine: which lines
// reach the output module, in which calls, and with which rows.
#include <gtest/gtest.h>

#include "halftone/band/IntentX.h"
#include "support/BandRig.h"

using namespace qztest;

namespace {

struct Page {
    explicit Page(const BandParams& p) : rig(p), page(&rig.init) {}
    StampEngine engine;
    BandRig rig;
    CIntentX page;
    int Band(TestBand& b, int top, tagRECT clip = {-1, -1, -1, -1})
    {
        tagBANDBMP bmp = b.Bmp();
        const tagRECT band = {0, top, static_cast<int>(b.width), top + b.h};
        if (clip.left < 0) clip = {0, 0, static_cast<int>(b.width), b.h};
        return page.BandOut(&clip, &bmp, nullptr, &band, nullptr);
    }
    std::string Seq() const { return rig.out->Sequence(); }
};

}  // namespace

TEST(IntentXSerial, LineGroupsAndRepeats)
{
    // Band of 3 source lines (lines 0 and 2 inked, line 1 blank but inside
    // the window): groups close at the band's end only.
    struct Case {
        int v;
        const char* seq;
    } const cases[] = {
        {1, "R2@0 R1@2"},
        {2, "R2@0 R2@2 R2@4"},
        // V = 3: the leftover line of one source line pairs with the next.
        {3, "R2@0 R2@2 R2@4 R2@6 R1@8"},
    };
    for (const Case& c : cases) {
        BandParams p;
        p.vRepeat = c.v;
        Page pg(p);
        ASSERT_EQ(pg.page.StartPage(), 0);
        TestBand b(16, 3);
        b.Ink(0);
        b.Ink(2);
        EXPECT_EQ(pg.Band(b, 0), 0);
        EXPECT_EQ(pg.Seq(), c.seq) << "V=" << c.v;
    }
}

TEST(IntentXSerial, WindowBlankLinesAndSP)
{
    // A 5-line band whose window holds rows 1 and 2.
    struct Case {
        int v, k;
        uint32_t sp;
        const char* seq;
    } const cases[] = {
        {1, 1, 0, "E1@0 R2@1 E1@3 E1@4"},
        {2, 1, 0, "E2@0 R2@2 R2@4 E2@6 E2@8"},
        // SP: nothing goes out (and no line is counted) before the first raster.
        {1, 1, 1, "R2@0 E1@2 E1@3"},
        // Every second source line: rows 0 (blank), 2 (window), 4 (blank).
        {1, 2, 0, "E1@0 R1@1 E1@2"},
    };
    for (const Case& c : cases) {
        BandParams p;
        p.vRepeat = c.v;
        p.dotScale = c.k;
        p.sp = c.sp;
        Page pg(p);
        ASSERT_EQ(pg.page.StartPage(), 0);
        TestBand b(16, 5);
        for (int y = 0; y < 5; ++y) b.Ink(y);
        EXPECT_EQ(pg.Band(b, 0, {0, 1, 16, 3}), 0);
        EXPECT_EQ(pg.Seq(), c.seq) << "V=" << c.v << " k=" << c.k << " SP=" << c.sp;
    }
}

TEST(IntentXSerial, RowsCarryPixelsLineAndColour)
{
    BandParams p;
    p.planes = 2;
    p.width = 8;
    Page pg(p);
    ASSERT_EQ(pg.page.StartPage(), 0);
    TestBand b(8, 2);
    b.Ink(0);
    b.Ink(1);
    ASSERT_EQ(pg.Band(b, 0), 0);
    ASSERT_EQ(pg.rig.out->calls.size(), 1u);
    const SinkCall& c = pg.rig.out->calls[0];
    ASSERT_EQ(c.rows.size(), 4u);  // 2 lines x 2 colours, 2 bytes each (8 pixels of 2 bits)
    // Line 1, colour 1: sample of channel 1 of pixel j, XOR 37, plus 7.
    for (int j = 0; j < 2; ++j) {
        const uint8_t sample = static_cast<uint8_t>(1 + (13 + j * 3 + 5) % 120);
        EXPECT_EQ(c.rows[3][j], static_cast<uint8_t>((sample ^ 37) + 7)) << j;
    }
}

TEST(IntentXSerial, FlipVWalksBottomUp)
{
    BandParams p;
    p.flipV = 1;
    p.planes = 1;
    Page pg(p);
    ASSERT_EQ(pg.page.StartPage(), 0);
    TestBand b(16, 3);
    b.Ink(2);  // the last row comes first
    ASSERT_EQ(pg.Band(b, 0), 0);
    ASSERT_EQ(pg.Seq(), "R2@0 R1@2");
    const uint8_t first = static_cast<uint8_t>(1 + (2 * 13) % 120);
    EXPECT_EQ(pg.rig.out->calls[0].rows[0][0], first);
    EXPECT_EQ(pg.rig.out->calls[0].rows[1][0], static_cast<uint8_t>(0xFF + 7));
}

TEST(IntentXSerial, GapsAndPageEnd)
{
    struct Case {
        uint32_t deferred;
        int whole;
        bool band;
        const char* seq;
    } const cases[] = {
        // Bands at 0 and 5 of a 10-line page: the gap, then the rest of the page.
        {0, 0, true, "R2@0 E3@2 R2@5 E3@7"},
        {0, 1, false, "E10@0"},
        {0, 0, false, ""},
        // Deferred-blank mode halftones blank lines; the page end waits for the flush.
        {1, 0, true, "R2@0 R2@2 R1@4 R2@5 | R2@7 R1@9"},
        {1, 1, false, " | R2@0 R2@2 R2@4 R2@6 R2@8"},
    };
    for (const Case& c : cases) {
        BandParams p;
        p.height = 10;
        p.deferred = c.deferred;
        Page pg(p);
        ASSERT_EQ(pg.page.StartPage(), 0);
        if (c.band) {
            TestBand b(16, 2);
            b.Ink(0);
            ASSERT_EQ(pg.Band(b, 0), 0);
            ASSERT_EQ(pg.Band(b, 5), 0);
        }
        ASSERT_EQ(pg.page.EmptyPageEndOut(c.whole), 0);
        std::string seq = pg.Seq();
        if (c.deferred) {
            const size_t before = pg.rig.out->calls.size();
            ASSERT_EQ(pg.page.EmptyPageEndFlush(0), 0);
            std::string after;
            for (size_t i = before; i < pg.rig.out->calls.size(); ++i) {
                const SinkCall& k = pg.rig.out->calls[i];
                after += std::string{' ', k.kind} + std::to_string(k.count) + '@' + std::to_string(k.first);
            }
            seq += " |" + after;
        }
        EXPECT_EQ(seq, c.seq) << c.deferred << c.whole << c.band;
    }
}

// A failed send of the deferred blank lines is the flush's result.
TEST(IntentXSerial, FailedDeferredBlankLinesAreTheFlushResult)
{
    BandParams p;
    p.height = 10;
    p.deferred = 1;
    Page pg(p);
    ASSERT_EQ(pg.page.StartPage(), 0);
    TestBand b(16, 2);
    b.Ink(0);
    ASSERT_EQ(pg.Band(b, 0), 0);
    ASSERT_EQ(pg.page.EmptyPageEndOut(0), 0);
    pg.rig.out->failRasterAfter = static_cast<int>(pg.rig.out->calls.size());
    EXPECT_EQ(pg.page.EmptyPageEndFlush(0), -2100);
}

TEST(IntentXSerial, UpperSkip)
{
    struct Case {
        const char* what;
        int inkFrom;         // first inked line, -1 none
        bool minimum;        // the pass engine asks for 400 lines
        uint32_t sp;
        uint32_t skip;       // handed to the pass engine (0: nothing handed)
        size_t rasters;      // RasterOut calls
    } const cases[] = {
        {"ink at 500", 500, true, 0, 500, 250},
        {"ink at 500, SP", 500, true, 1, 500, 250},
        {"no ink", -1, true, 0, 600, 200},
        {"no minimum", 500, false, 0, 0, 500},
    };
    // The hybrid path (type 6) ends the skip before its band as the serial walk does.
    for (uint32_t type : {5u, 6u})
    for (const Case& c : cases) {
        BandParams p;
        p.height = 1000;
        p.upperSkip = 1;
        p.sp = c.sp;
        p.halftoneType = type;
        Page pg(p);
        RecordingIRAC& irac = pg.rig.out->Irac();
        irac.offersMinimum = c.minimum;
        irac.minimum = 400;
        irac.positions = {7, 9};
        ASSERT_EQ(pg.page.StartPage(), 0);
        TestBand blank(16, 2), ink(16, 2);
        ink.Ink(0);
        ink.Ink(1);
        for (int top = 0; top < 1000; top += 2)
            ASSERT_EQ(pg.Band(c.inkFrom >= 0 && top >= c.inkFrom ? ink : blank, top), 0) << top;
        ASSERT_EQ(pg.page.EndPage(), 0);
        const auto& calls = pg.rig.out->calls;
        ASSERT_EQ(calls.size(), c.rasters) << c.what << " type " << type;
        EXPECT_EQ(calls.front().first, 0u) << c.what;
        EXPECT_EQ(calls.back().first, 998u - c.skip) << c.what;
        EXPECT_EQ(pg.page.GetSkipLength(), c.skip) << c.what;
        const std::vector<uint32_t> skips = c.skip ? std::vector<uint32_t>{c.skip} : std::vector<uint32_t>{};
        EXPECT_EQ(irac.skips, skips) << c.what;
        // Without SP the sequencer moves down; with it the skip is stored for the page end.
        const std::vector<unsigned> moves = c.skip && !c.sp ? std::vector<unsigned>{c.skip} : std::vector<unsigned>{};
        EXPECT_EQ(pg.rig.cmd->moves, moves) << c.what;
        EXPECT_EQ(pg.rig.cmd->PageResult().ulUpperSkip, c.sp ? c.skip : 0u) << c.what;
        // The engine gets fresh switching positions when the skip ends.
        int resets = 0;
        for (const StampCall& s : pg.engine.Calls()) resets += s.what == "Reset" && s.value == 2;
        // (every instance of the page: the main one and one per ink on the hybrid path).
        EXPECT_EQ(resets, c.skip ? (type == 6 ? 1 + p.planes : 1) : 0) << c.what;
    }
}

TEST(IntentXSerial, BandInfoOffsetsAndRefusedBands)
{
    BandParams p;
    p.height = 10;
    Page pg(p);
    ASSERT_EQ(pg.page.StartPage(), 0);
    TestBand b(16, 3);
    b.Ink(1);
    b.Ink(2);
    tagBANDBMP bmp = b.Bmp();
    // One size word of 1: one column and one row of offset. At the page top the
    // first row is cut, the window loses a column on each side.
    tagOSDEP3 info = {0, 0, 1, 0};
    const tagRECT band = {0, 0, 16, 3};
    const tagRECT clip = {0, 0, 16, 3};
    ASSERT_EQ(pg.page.BandOut(&clip, &bmp, nullptr, &band, &info), 0);
    EXPECT_EQ(pg.Seq(), "R2@0");
    int pixels = -1;
    for (const StampCall& c : pg.engine.Calls())
        if (c.what == "Halftone") pixels = c.value;
    EXPECT_EQ(pixels, 14);
    EXPECT_EQ(pg.rig.out->calls[0].rows[0][0], static_cast<uint8_t>(1 + 13 % 120));  // row 1
    // Command 64: offsets from words 1 + 2 (horizontal) and 1 + 3 (vertical);
    // a band starting past the page after the offset is refused.
    tagOSDEP3 far = {0, 64, 1 | (2u << 16), 3};
    const tagRECT late = {0, 15, 16, 18};
    EXPECT_EQ(pg.page.BandOut(&clip, &bmp, nullptr, &late, &far), -203);
    const tagRECT ok = {0, 14, 16, 17};
    EXPECT_EQ(pg.page.BandOut(&clip, &bmp, nullptr, &ok, &far), 0);
    EXPECT_EQ(pg.page.BandOut(&clip, nullptr, nullptr, &ok, nullptr), -203);
}

TEST(IntentXSerial, HorizontalMirror)
{
    BandParams p;
    Page pg(p);
    // Two rows of 5 pixels; the band rect covers pixels 1..4 of the bitmap.
    std::vector<uint8_t> bytes(2 * 5 * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / 4);
    tagBANDBMP bmp = {20, bytes.data()};
    tagRECT in = {1, 0, 5, 2};
    tagRECT out = {1, 0, 2, 2};
    ASSERT_EQ(pg.page.GetFlipHBand(&bmp, nullptr, &in, &out), 0);
    const std::vector<uint8_t> row0 = {0, 4, 3, 2, 1};
    const std::vector<uint8_t> row1 = {5, 9, 8, 7, 6};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(bytes[static_cast<size_t>(x) * 4], row0[static_cast<size_t>(x)]) << x;
        EXPECT_EQ(bytes[20 + static_cast<size_t>(x) * 4 + 3], row1[static_cast<size_t>(x)]) << x;
    }
    // The window mirrored inside the band rect.
    EXPECT_EQ(out.left, 4);
    EXPECT_EQ(out.right, 5);
}
