// The page-image page object on the band rig: `qlty` at construction,
// `make` at page start, and what reaches a recording encode buffer for
// composite black, gray, rotation, mirrors, blank gaps, the SP strip origin
// and 16-bit bands; the stamp engine behind the dot-count pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "command/CZRAS3V1.h"
#include "command/EncodeBuffer.h"
#include "halftone/band/IntentXZRAS3.h"
#include "halftone/engine/JFKDLL.h"
#include "jfk_engine.h"
#include "job/JobMakers.h"
#include "platform/ResourceFile.h"
#include "support/BandRig.h"
#include "support/EngineResources.h"

namespace {

using qztest::BandParams;
using qztest::BandRig;
using qztest::StampEngine;
using Bytes = std::vector<uint8_t>;

// Keeps a copy of every band it is given.
class RecordingEncodeBuffer : public CEncodeBuffer {
public:
    RecordingEncodeBuffer() : CEncodeBuffer(nullptr, nullptr, 1000) {}
    struct Band {
        Bytes rows;  // the band's rows as handed over, lineBytes apart
        uint32_t lineBytes;
        tagRECT src;
        ZRAS3_tagTargetPositionForBitmap target;
        // Pixel x of row y of the source rect, bpp bytes.
        Bytes Pixel(int y, int x, int bpp) const
        {
            const size_t at = static_cast<size_t>(y) * lineBytes + static_cast<size_t>(x) * bpp;
            return Bytes(rows.begin() + static_cast<long>(at), rows.begin() + static_cast<long>(at + bpp));
        }
    };
    bool bInitEncodeBuffa(uint32_t denominator, int format, int printer, const tagPOINT&) override
    {
        init = {denominator, static_cast<uint32_t>(format), static_cast<uint32_t>(printer)};
        return acceptInit;
    }
    bool bCanInput8bitGray() const override { return canGray; }
    bool bWriteENCODEBuff(ZRAS3_tagBitmapParam* b, uint32_t lineBytes, ZRAS3_tagTargetPositionForBitmap* t,
                          bool) override
    {
        bands.push_back({Bytes(b->pbBits, b->pbBits + b->ulSize), lineBytes, {b->lLeft, b->lTop, b->lRight, b->lBottom},
                         *t});
        return true;
    }
    std::vector<uint32_t> init;
    bool acceptInit = true;
    bool canGray = false;
    std::vector<Band> bands;
};

std::vector<uint32_t> Target(const ZRAS3_tagTargetPositionForBitmap& t)
{
    return {t.ulX, t.ulY, t.ulWidth, t.ulHeight, t.ulVPosition, t.ulLineCount};
}

struct Page {
    explicit Page(BandParams p, int portrait = 0) : rig(Adjust(p))
    {
        rig.init.pZRAS3 = &templates;
        rig.init.pEncodeBuffer = &encode;
        for (int i = 0; i < 12; ++i) rig.init.ulDuty[i] = 1000 + static_cast<uint32_t>(i);
        rig.init.ulModeId = 0x01020304;
        rig.init.lLink11014 = 9;
        rig.init.lLink11030 = 0x1234;
        rig.ht.halftone_type = 3;
        rig.ht.color_correction = 2;
        rig.ht.gamma = 150;
        page = std::make_unique<CIntentX_ZRAS3>(&rig.init, portrait, 3);
    }
    static BandParams Adjust(BandParams p)
    {
        p.halftoneType = 3;
        return p;
    }
    int Band(Bytes& bytes, uint32_t stride, tagRECT clip, tagRECT band)
    {
        tagBANDBMP bmp{stride, bytes.data()};
        return page->BandOut(&clip, &bmp, nullptr, &band, nullptr);
    }
    StampEngine engine;  // before the rig: the rig binds the current engine
    CZRAS3V1_2 templates{{360, 360}, {720, 720}, {1000, 1000}, {900, 900}, tagPOINT{0, 0}};
    RecordingEncodeBuffer encode;
    BandRig rig;
    std::unique_ptr<CIntentX_ZRAS3> page;
};

// The command named `name` in the spooled stream (from its ESC).
size_t Find(const Bytes& s, const std::string& name)
{
    auto it = std::search(s.begin(), s.end(), name.begin(), name.end());
    return it == s.end() ? std::string::npos : static_cast<size_t>(it - s.begin()) - 4;
}

uint32_t Be(const Bytes& s, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | s[at + static_cast<size_t>(i)];
    return v;
}

TEST(IntentXZRAS3, QltyAtConstructionMakeAtPageStart)
{
    Page p(BandParams{});
    const Bytes& s = p.rig.spooled;
    const size_t q = Find(s, "qlty");
    ASSERT_NE(q, std::string::npos);
    // Photo block: four planes, so four points, the first four duty factors.
    EXPECT_EQ(Be(s, q + 67, 2), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Be(s, q + 69 + 2 * i, 2), 1000u + i) << i;
    EXPECT_EQ(Be(s, q + 2, 2), 69u + 8 - 8);  // the length covers the points in use
    // Selection of halftone type 3, HT sub-type the low byte of link 11030,
    // overprint, intent, unit number, CM sub-type.
    auto field = [&](char tag, int n) {
        const std::string key = {tag, ':'};
        auto it = std::search(s.begin() + static_cast<long>(q) + 8, s.end(), key.begin(), key.end());
        return Be(s, static_cast<size_t>(it - s.begin()) + 2, n);
    };
    uint8_t selected = 0;
    ASSERT_TRUE(p.templates.bSelectHalftone(7, 3, selected));
    EXPECT_EQ(field('F', 1), selected);
    EXPECT_EQ(field('I', 4), 2u);
    EXPECT_EQ(field('G', 4), 0x01020304u);
    EXPECT_EQ(field('U', 4), 9u);
    EXPECT_EQ(Be(s, q + 59, 2), 150u);  // photo base: the gamma
    EXPECT_EQ(p.encode.init, (std::vector<uint32_t>{360, 7, 1}));
    EXPECT_EQ(Find(s, "make"), std::string::npos);
    ASSERT_EQ(p.page->StartPage(), 0);
    p.rig.spooler->Flush();
    EXPECT_GT(Find(p.rig.spooled, "make"), q);
}

TEST(IntentXZRAS3, ConstructionRefusals)
{
    {
        StampEngine engine;
        BandRig rig(BandParams{});  // halftone type 5: no selection
        CZRAS3V1_2 templates({360, 360}, {720, 720}, {1000, 1000}, {900, 900}, tagPOINT{0, 0});
        RecordingEncodeBuffer encode;
        rig.init.pZRAS3 = &templates;
        rig.init.pEncodeBuffer = &encode;
        try {
            CIntentX_ZRAS3 page(&rig.init, 0, 0);
            ADD_FAILURE();
        } catch (const char* e) {
            EXPECT_STREQ(e, "HT Exception");
        }
        rig.ht.halftone_type = 3;
        encode.acceptInit = false;
        try {
            CIntentX_ZRAS3 page(&rig.init, 0, 0);
            ADD_FAILURE();
        } catch (const char* e) {
            EXPECT_STREQ(e, "Illegal Parameter Exception");
        }
    }
}

TEST(IntentXZRAS3, CompositeBlackBand)
{
    BandParams bp;
    bp.cb = 1;
    Page p(bp);
    ASSERT_EQ(p.page->StartPage(), 0);
    Bytes band(16 * 4 * 2, 0xFF);
    const uint8_t colour[4] = {200, 100, 50, 7}, black[4] = {0, 0, 0, 9};
    std::memcpy(&band[4], colour, 4);
    std::memcpy(&band[8], black, 4);
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 2}, {0, 10, 16, 12}), 0);
    ASSERT_EQ(p.encode.bands.size(), 1u);
    const auto& b = p.encode.bands[0];
    EXPECT_EQ(b.Pixel(0, 1, 4), (Bytes{124, 124, 124, 7}));
    EXPECT_EQ(b.Pixel(0, 2, 4), (Bytes{0, 0, 0, 9}));
    EXPECT_EQ(b.Pixel(0, 0, 4), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(Target(b.target), (std::vector<uint32_t>{0, 10, 16, 2, 10, 2}));
    EXPECT_EQ(b.src.left, 0);
    EXPECT_EQ(b.src.right, 16);
    EXPECT_EQ(b.src.bottom, 2);
}

TEST(IntentXZRAS3, PortraitBandIsRotatedButTheDotCountsSeeItAsItCame)
{
    Page p(BandParams{}, 1);
    ASSERT_EQ(p.page->StartPage(), 0);
    // 2 rows of 16 pixels at page lines 4-5; pixel x of row y holds (y, x).
    Bytes band(16 * 4 * 2, 0xFF);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) band[(y * 16 + x) * 4] = static_cast<uint8_t>(y * 16 + x);
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 2}, {0, 4, 16, 6}), 0);
    ASSERT_EQ(p.encode.bands.size(), 1u);
    const auto& b = p.encode.bands[0];
    // Rows of 2 pixels: row x holds column x, bottom row first.
    EXPECT_EQ(b.lineBytes, 8u);
    EXPECT_EQ(b.Pixel(5, 0, 4)[0], 16 + 5);
    EXPECT_EQ(b.Pixel(5, 1, 4)[0], 5);
    // The rotated band lies at page lines 0-15 (the band's columns), 2 wide.
    EXPECT_EQ(Target(b.target), (std::vector<uint32_t>{0, 0, 2, 16, 0, 16}));
    // The engine halftoned rows of 16 pixels: the band as it came.
    bool sawHalftone = false;
    for (const auto& c : p.engine.Calls())
        if (c.what == "Halftone") {
            sawHalftone = true;
            EXPECT_EQ(c.value, 16);
        }
    EXPECT_TRUE(sawHalftone);
}

TEST(IntentXZRAS3, VerticalFlipKeepsTheMiddleLineAndMovesTheBand)
{
    BandParams bp;
    bp.flipV = 1;
    Page p(bp);
    ASSERT_EQ(p.page->StartPage(), 0);
    Bytes band(16 * 4 * 3, 0xFF);
    for (int y = 0; y < 3; ++y) band[static_cast<size_t>(y) * 64] = static_cast<uint8_t>(y);
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 3}, {0, 10, 16, 13}), 0);
    const auto& b = p.encode.bands.at(0);
    EXPECT_EQ(b.Pixel(0, 0, 4)[0], 2);
    EXPECT_EQ(b.Pixel(1, 0, 4)[0], 1);
    EXPECT_EQ(b.Pixel(2, 0, 4)[0], 0);
    // Page length 100: lines 10-12 become 87-89.
    EXPECT_EQ(Target(b.target), (std::vector<uint32_t>{0, 87, 16, 3, 87, 3}));
}

TEST(IntentXZRAS3, DeferredBlankGapGoesOutInBlocksOfEight)
{
    BandParams bp;
    bp.deferred = 1;
    Page p(bp);
    ASSERT_EQ(p.page->StartPage(), 0);
    Bytes band(16 * 4 * 8, 0x80);
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 8}, {0, 0, 16, 8}), 0);
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 8}, {0, 27, 16, 35}), 0);
    ASSERT_EQ(p.encode.bands.size(), 5u);
    EXPECT_EQ(Target(p.encode.bands[0].target), (std::vector<uint32_t>{0, 0, 16, 8, 0, 8}));
    const uint32_t lines[3] = {8, 8, 3}, y[3] = {8, 16, 24};
    for (int i = 0; i < 3; ++i) {
        const auto& blk = p.encode.bands[1 + i];
        EXPECT_EQ(Target(blk.target), (std::vector<uint32_t>{0, y[i], 16, lines[i], y[i], lines[i]})) << i;
        EXPECT_EQ(blk.lineBytes, 17u * 4);
        EXPECT_TRUE(std::all_of(blk.rows.begin(), blk.rows.end(), [](uint8_t v) { return v == 0xFF; }));
    }
    EXPECT_EQ(Target(p.encode.bands[4].target), (std::vector<uint32_t>{0, 27, 16, 8, 27, 8}));
}

TEST(IntentXZRAS3, RestOfThePageGoesOutAtTheFlushFromTheLastBand)
{
    BandParams bp;
    bp.deferred = 1;
    Page p(bp);
    ASSERT_EQ(p.page->StartPage(), 0);
    Bytes band(16 * 4 * 8, 0x80);
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 8}, {0, 0, 16, 8}), 0);
    // 92 lines of the 100-line page are left; they wait for the flush.
    ASSERT_EQ(p.page->EmptyPageEndOut(0), 0);
    EXPECT_EQ(p.encode.bands.size(), 1u);
    EXPECT_EQ(p.page->StripLineCounter(), 8u);
    ASSERT_EQ(p.page->EmptyPageEndFlush(1), 0);
    ASSERT_EQ(p.encode.bands.size(), 1u + 12);  // 11 blocks of 8 and one of 4
    EXPECT_EQ(Target(p.encode.bands[1].target), (std::vector<uint32_t>{0, 8, 16, 8, 8, 8}));
    EXPECT_EQ(Target(p.encode.bands[12].target), (std::vector<uint32_t>{0, 96, 16, 4, 96, 4}));
    EXPECT_EQ(p.page->StripLineCounter(), 0u);
    // Nothing is left for a second flush.
    ASSERT_EQ(p.page->EmptyPageEndFlush(0), 0);
    EXPECT_EQ(p.encode.bands.size(), 13u);
}

// The band still goes to the page image, but an engine that refuses to count
// its dots makes the band fail.
TEST(IntentXZRAS3, RefusedDotCountIsTheBandResult)
{
    Page p(BandParams{});
    ASSERT_EQ(p.page->StartPage(), 0);
    Bytes band(16 * 4 * 2, 0x80);
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 2}, {0, 0, 16, 2}), 0);
    p.engine.script.failMainHalftone = true;
    EXPECT_NE(p.Band(band, 64, {0, 0, 16, 2}, {0, 2, 16, 4}), 0);
    EXPECT_EQ(p.encode.bands.size(), 2u);
}

TEST(IntentXZRAS3, SpStripOriginIsTheFirstPrintedLine)
{
    BandParams bp;
    bp.sp = 1;
    Page p(bp);
    ASSERT_EQ(p.page->StartPage(), 0);
    Bytes band(16 * 4 * 4, 0x80);
    // First printed line 22 (rows 2-3 of a band at 20): the origin.
    ASSERT_EQ(p.Band(band, 64, {0, 2, 16, 4}, {0, 20, 16, 24}), 0);
    EXPECT_EQ(p.page->StripOrigin(), 22);
    EXPECT_EQ(Target(p.encode.bands[0].target), (std::vector<uint32_t>{0, 0, 16, 2, 0, 2}));
    // A band printing from line 12 moves the origin up.
    ASSERT_EQ(p.Band(band, 64, {0, 2, 16, 4}, {0, 10, 16, 14}), 0);
    EXPECT_EQ(p.page->StripOrigin(), 12);
    // Later bands count from it.
    ASSERT_EQ(p.Band(band, 64, {0, 0, 16, 4}, {0, 30, 16, 34}), 0);
    EXPECT_EQ(Target(p.encode.bands[2].target), (std::vector<uint32_t>{0, 18, 16, 4, 18, 4}));
    ASSERT_EQ(p.page->EmptyPageEndFlush(0), 0);
    EXPECT_EQ(p.page->StripOrigin(), -1);
}

TEST(IntentXZRAS3, SixteenBitGrayBandIsReducedWithOneChannel)
{
    BandParams bp;
    bp.format = 0;
    bp.colorType = 0;
    Page p(bp);
    p.rig.init.lSourceFlag = 1;
    p.page.reset();
    p.page = std::make_unique<CIntentX_ZRAS3>(&p.rig.init, 0, 0);
    ASSERT_EQ(p.page->StartPage(), 0);
    // One row of 16 samples, 32 bytes: 0x0000 and 0xFFFF alternate.
    std::vector<uint16_t> samples(16);
    for (int x = 0; x < 16; ++x) samples[static_cast<size_t>(x)] = x % 2 == 0 ? 0x0000 : 0xFFFF;
    Bytes band(32);
    std::memcpy(band.data(), samples.data(), 32);
    ASSERT_EQ(p.Band(band, 32, {0, 0, 16, 1}, {0, 0, 16, 1}), 0);
    const auto& b = p.encode.bands.at(0);
    EXPECT_EQ(b.lineBytes, 16u);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(b.Pixel(0, x, 1)[0], x % 2 == 0 ? 0 : 255) << x;
}

// The library's own engine on a kit resource set: the page object's
// instance (job mode 3) builds the screen table, and the bytes after the
// `slut` command are the blob an instance of the same settings hands out.
TEST(IntentXZRAS3, ScreenTableOfTheLibraryEngineFollowsTheSlutCommand)
{
    qztest::IndexText index;
    index.modes[0]["DocType"] = "PHOTO";
    index.modes[0]["H-RES"] = "360";
    index.modes[0]["V-RES"] = "360";
    qztest::EngineResourceSet set = qztest::MinimalEngineResources();
    set.Add(0, index.Bytes());
    // The bound engine reads the job's resource file.
    ASSERT_EQ(qzs_resLoadFile(set.WriteFile().c_str()), 0);
    struct Unload {
        ~Unload() { qzs_resUnLoadFile(); }
    } unload;
    _JFK_CALLBACK_FUNC cb = qztest::EngineResourceSet::FileCallbacks();
    std::unique_ptr<CJFKDLL> dll(DefaultJobMakers().EngineBinder("jfk"));
    ASSERT_NE(dll, nullptr);

    BandParams bp;
    bp.halftoneType = 3;
    bp.colorCorrection = 0;
    BandRig rig(bp);
    CZRAS3V1_1 templates({360, 360}, {720, 720}, {1000, 1000}, {900, 900}, tagPOINT{0, 0});
    RecordingEncodeBuffer encode;
    rig.init.pJFKDLL = dll.get();
    rig.init.pZRAS3 = &templates;
    rig.init.pEncodeBuffer = &encode;
    rig.init.lLink11015 = 1;
    rig.ht.halftone_type = 3;
    rig.ht.color_correction = 0;
    std::unique_ptr<CIntentX_ZRAS3> page;
    try {
        page = std::make_unique<CIntentX_ZRAS3>(&rig.init, 0, 0);
    } catch (int e) {
        FAIL() << "page object refused: " << e;
    }
    void* handle = nullptr;
    _JFK_HALFTONE_INFO ht = page->HalftoneInfo();
    _JFK_IMAGE_INFO image = page->ImageInfo();
    _JFK_OPTION_INFO option = page->OptionInfo();
    ASSERT_EQ(JFK_CreateInstance(&handle, &image, &ht, &option, &cb, 3), 0u);
    unsigned char* blob = nullptr;
    int size = 0;
    ASSERT_EQ(JFK_GetSlut(handle, &blob, &size), 0u);
    ASSERT_GT(size, 8);
    const Bytes expected(blob, blob + size);
    JFK_DeleteInstance(handle);

    // The stream without the spooler's 2-byte packet headers.
    const Bytes& s = rig.spooled;
    Bytes plain;
    for (size_t p = 0; p + 2 <= s.size();) {
        const size_t n = s[p] | (s[p + 1] & 0x7F) << 8;
        plain.insert(plain.end(), s.begin() + static_cast<long>(p + 2),
                     s.begin() + static_cast<long>(std::min(s.size(), p + 2 + n)));
        p += 2 + n;
    }
    const size_t at = Find(plain, "slut");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(Be(plain, at + 14, 4), static_cast<uint32_t>(size));  // the '+' field
    ASSERT_GE(plain.size(), at + 18 + expected.size());
    EXPECT_TRUE(Bytes(plain.begin() + static_cast<long>(at + 18),
                      plain.begin() + static_cast<long>(at + 18 + expected.size())) == expected);
}

}  // namespace
