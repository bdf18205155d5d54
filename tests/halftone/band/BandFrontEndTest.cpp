// The band front end with the stamp engine: description records, instance
// creation with the DocType fallback, the screen table, blank pixels,
// composite black, dot counts and page end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "command/CZRAS3V1.h"
#include "halftone/band/IntentX.h"
#include "support/BandRig.h"

using namespace qztest;

TEST(BandFrontEnd, RecordsFromThePageBlock)
{
    StampEngine engine;
    BandParams p;
    p.format = 7;
    p.colorType = 7;
    p.dotScale = 2;
    p.halftoneType = 6;
    BandRig rig(p);
    GRYX_PARAMS gryx{1, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    rig.ht.lpGRYX_params = &gryx;
    rig.ht.brightness = -3;
    rig.init.ulDutyResult = 1;
    rig.init.ulDuty[2] = 512;
    rig.init.lLink11014 = 9;
    CIntentX page(&rig.init);
    const _JFK_IMAGE_INFO& im = page.ImageInfo();
    EXPECT_EQ(im.ulInputColorType, 3u);
    EXPECT_EQ(im.ulPixelStep, 8u);  // 4 bytes x dot scale 2
    EXPECT_EQ(im.ulPixelsPerLine, 16u);
    const _JFK_HALFTONE_INFO& ht = page.HalftoneInfo();
    EXPECT_EQ(ht.ulDocType, 2u);
    EXPECT_EQ(ht.ulSubType, 9u);
    EXPECT_EQ(ht.ulHalftoneType, 6u);
    EXPECT_EQ(ht.ulOutputDotCode, 2u);  // the geometry's bits
    EXPECT_EQ(ht.ulHScale, 1u);
    const _JFK_OPTION_INFO& op = page.OptionInfo();
    EXPECT_EQ(op.ulGamma, 220u);
    EXPECT_EQ(op.ulBrightness, static_cast<uint32_t>(-3));
    EXPECT_EQ(op.ulCircleX, 11u);
    EXPECT_EQ(op.ulHighlightPoint, 19u);
    uint32_t duty[12];
    std::memcpy(duty, op.aucDutyFactor, sizeof duty);
    EXPECT_EQ(duty[2], 512u);
    EXPECT_EQ(op.ulSecondDocType, 0xFFFFFFFFu);
    // Type 6: a main instance and one per ink, each of n + 100 direct input.
    auto inst = engine.Instances();
    ASSERT_EQ(inst.size(), 5u);
    EXPECT_EQ(inst[1]->image.ulInputColorType, 104u);
    EXPECT_EQ(inst[1]->image.ulPixelStep, 1u);
    EXPECT_EQ(inst[1]->halftone.ulHScale, 1u);
    EXPECT_EQ(inst[0]->jobMode, 1u);
}

// The calibration-ID data goes to the engine (which copies as many bytes as
// its header claims) only when it holds that many; the host's own table is
// taken as it is.
TEST(BandFrontEnd, PrinterIdBlobOnlyWhenItHoldsWhatItsHeaderClaims)
{
    StampEngine engine;
    struct Case {
        std::vector<uint8_t> blob;
        bool taken;
    };
    for (const Case& c : {Case{{0x30, 0xFF, 0xFF}, false}, Case{{0x20, 0x03, 1, 2}, false}, Case{{0x30}, false},
                          Case{{0x30, 0x01, 0x00, 7}, true}, Case{{0x20, 0x00}, true}}) {
        SCOPED_TRACE(testing::PrintToString(c.blob));
        BandRig rig(BandParams{});
        std::vector<uint8_t> cid = c.blob;  // exactly its size, so a read past it is seen
        rig.init.pCidData = cid.data();
        rig.init.ulCidDataSize = static_cast<uint32_t>(cid.size());
        CIntentX page(&rig.init);
        EXPECT_EQ(page.OptionInfo().pucPrinterId, c.taken ? cid.data() : nullptr);
    }
    BandRig rig(BandParams{});
    uint8_t host[2] = {0x20, 0x00};
    uint8_t cid[3] = {0x30, 0xFF, 0xFF};
    rig.ht.lpSMBidx_Tbl = host;
    rig.init.pCidData = cid;
    rig.init.ulCidDataSize = 3;
    CIntentX page(&rig.init);
    EXPECT_EQ(page.OptionInfo().pucPrinterId, host);
}

TEST(BandFrontEnd, RefusedBlocks)
{
    StampEngine engine;
    struct Case {
        const char* what;
        void (*edit)(BandRig&);
    } const cases[] = {
        {"OsCMM", [](BandRig& r) { r.ht.OsCMM = 1; }},
        {"line group 4", [](BandRig& r) { r.init.ulLineGroup = 4; }},
        {"colour type 5", [](BandRig& r) { r.init.ulLink12000 = 5; }},
        {"dot scale 3", [](BandRig& r) { r.init.lDotScale = 3; }},
        {"pixel format 9", [](BandRig& r) { r.init.ulInputFormat = 9; }},
        {"composite black gray", [](BandRig& r) { r.init.ulCB = 1; r.init.ulLink12000 = 0; }},
        // A colour type whose pixel is wider than the host's rows (no
        // composite black to widen them) would be read past every row.
        {"gray rows, RGBX colour type", [](BandRig& r) { r.init.ulInputFormat = 0; }},
        {"BGR rows, RGBX colour type", [](BandRig& r) { r.init.ulInputFormat = 2; }},
    };
    for (const Case& c : cases) {
        BandRig rig(BandParams{});
        c.edit(rig);
        try {
            CIntentX page(&rig.init);
            ADD_FAILURE() << c.what;
        } catch (int e) {
            EXPECT_EQ(e, -204) << c.what;
        }
    }
    BandParams many;
    many.planes = 13;
    BandRig rig(many);
    EXPECT_THROW(CIntentX page(&rig.init), int);
    EXPECT_EQ(engine.Instances().size(), 0u);
}

TEST(BandFrontEnd, DocTypeFallback)
{
    struct Case {
        uint32_t colorCorrection;
        std::vector<uint32_t> fail;
        uint32_t docType, second;
        int thrown;
    } const cases[] = {
        {2, {}, 2, 0xFFFFFFFF, 0},
        // Own DocType refused: the list is walked; a one-intent job stays one-intent.
        {2, {2, 5}, 0, 0xFFFFFFFF, 0},
        // AT (0 and 2): the candidate goes into both words; 0 is tried again
        // because the second DocType differs.
        {10, {0, 5}, 6, 6, 0},
        {90, {11, 5, 0, 6, 2, 12, 13, 14, 4}, 0, 0, -3001},
    };
    for (const Case& c : cases) {
        StampEngine engine;
        engine.script.failDocTypes = c.fail;
        BandParams p;
        p.colorCorrection = c.colorCorrection;
        BandRig rig(p);
        try {
            CIntentX page(&rig.init);
            EXPECT_EQ(c.thrown, 0);
            EXPECT_EQ(page.HalftoneInfo().ulDocType, c.docType) << c.colorCorrection;
            EXPECT_EQ(page.OptionInfo().ulSecondDocType, c.second) << c.colorCorrection;
        } catch (int e) {
            EXPECT_EQ(e, c.thrown) << c.colorCorrection;
            EXPECT_EQ(engine.Instances().size(), 0u);
        }
    }
    // The AT case tries 0/2, then 5, 0 and 6.
    StampEngine engine;
    engine.script.failDocTypes = {0, 5};
    BandParams p;
    p.colorCorrection = 10;
    BandRig rig(p);
    CIntentX page(&rig.init);
    std::vector<int> tried;
    for (const StampCall& c : engine.Calls())
        if (c.what.rfind("Create", 0) == 0 && c.instance <= 0) tried.push_back(c.value);
    EXPECT_EQ(tried, (std::vector<int>{0, 5, 0, 6}));
}

TEST(BandFrontEnd, DocTypeAndErrorMaps)
{
    const int docs[][2] = {{1, 0}, {2, 2}, {3, 0}, {4, 4}, {14, 14}, {18, 18}, {19, 0}, {90, 11}, {91, 0}};
    for (const auto& d : docs) EXPECT_EQ(CHalftone::GetDocType(d[0]), d[1]) << d[0];
    const int codes[][2] = {{0, 0}, {-7, -7}, {1, -3001}, {4999, -3001}, {5000, -3002},
                            {6000, -3003}, {7999, -3003}, {8000, -3004}};
    for (const auto& c : codes) EXPECT_EQ(CHalftone::ConvertJFKError(c[0]), c[1]) << c[0];
    EXPECT_EQ(CHalftone::ScaledPixels(0x20001, 1000), 500u);
    EXPECT_EQ(CHalftone::ScaledPixels(0x30002, 1000), 667u);
    EXPECT_EQ(CHalftone::ScaledPixels(2, 1000), 2000u);
}

TEST(BandFrontEnd, TwoIntentsRefusedOnThePageImageRoute)
{
    StampEngine engine;
    BandParams p;
    p.colorCorrection = 11;
    BandRig rig(p);
    CZRAS3V1 templates;
    rig.init.pZRAS3 = &templates;
    try {
        CIntentX page(&rig.init);
        ADD_FAILURE();
    } catch (int e) {
        EXPECT_EQ(e, -207);
    }
}

TEST(BandFrontEnd, ScreenTableThroughPacketSpooler)
{
    CZRAS3V1_1 templates({360, 360}, {720, 720}, {1000, 1000}, {900, 900}, tagPOINT{0, 0});
    {
    StampEngine engine;
    engine.script.getSlutFailures = 2;  // found with the third DocType tried
    engine.script.slutCode = 1402;
    BandRig rig(BandParams{});
    uint8_t ims[] = {0x11, 0x12};
    uint8_t ims2[] = {0x21};
    rig.init.pZRAS3 = &templates;
    rig.init.pIMSTable = ims;
    rig.init.ulIMSTableSize = 2;
    rig.init.pIMSTable2 = ims2;
    rig.init.ulIMSTable2Size = 1;
    CIntentX page(&rig.init);
    // "slut" with id 0 and the length of the two tables and the 3-byte blob.
    const std::vector<uint8_t> payload = {0x1B, 0x6D, 0x00, 0x0A, 's', 'l', 'u', 't', 'I', ':', 0, 0,
                                          '+', ':', 0, 0, 0, 6, 0x11, 0x12, 0x21, 0xA1, 0xA2, 0xA3};
    std::vector<uint8_t> expected = {static_cast<uint8_t>(payload.size()), 0x80};
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(rig.spooled, expected);
    EXPECT_EQ(engine.Instances()[0]->jobMode, 3u);
    }

    // No table at all: the last code converted.
    StampEngine none;
    none.script.getSlutFailures = 100;
    none.script.slutCode = 1402;
    BandRig rig2(BandParams{});
    rig2.init.pZRAS3 = &templates;
    EXPECT_THROW(
        {
            try {
                CIntentX p2(&rig2.init);
            } catch (int e) {
                EXPECT_EQ(e, -3001);
                throw;
            }
        },
        int);
}

TEST(BandFrontEnd, BlankPixelsByFormat)
{
    struct Case {
        uint32_t format;
        std::vector<uint8_t> pixel;  // the first pixel after clearing
        uint8_t spare;
    } const cases[] = {
        {0, {0xFF, 0xEE}, 0xEE},
        {1, {0xFF, 0xFF, 0xFF, 0xEE}, 0},
        {2, {0xFF, 0xFF, 0xFF, 0xEE}, 0},
        {3, {0x00, 0xFF, 0xFF, 0xFF, 0xEE}, 0xEE},
        {7, {0xFF, 0xFF, 0xFF, 0x00, 0xEE}, 0xEE},
        {8, {0xFF, 0xFF, 0xFF, 0x00, 0xEE}, 0xEE},
        {4, {0xEE, 0xEE}, 0xEE},  // not cleared
    };
    for (const Case& c : cases) {
        // One pixel cleared; the byte behind it stays.
        std::vector<uint8_t> row(16, 0xEE), spare(4, 0xEE);
        EXPECT_EQ(CHalftone::ClearRasterBuf(row.data(), spare.data(), 1, c.format), 0);
        EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + c.pixel.size()), c.pixel) << c.format;
        EXPECT_EQ(spare[0], c.spare) << c.format;
    }
    EXPECT_EQ(CHalftone::ClearRasterBuf(nullptr, nullptr, 1, 0), 1);
}

TEST(BandFrontEnd, DotCountsOfEveryInstanceAndPageEnd)
{
    StampEngine engine;
    BandParams p;
    p.planes = 2;
    p.halftoneType = 6;
    BandRig rig(p);
    CIntentX page(&rig.init);
    ASSERT_EQ(page.StartPage(), 0);
    tagSMLDATA first[2] = {}, second[2] = {};
    ASSERT_EQ(page.GetDotCount(first, second, sizeof first, 4), 0);
    // Instances 0, 1, 2: small = colour + 1 + 1000 x id; medium, large fixed.
    EXPECT_EQ(first[0].ulSmall, 3u + 3000u);
    EXPECT_EQ(first[1].ulLarge, 600u);
    EXPECT_EQ(second[1].ulMedium, 60u);
    EXPECT_EQ(page.EndPage(), 0);
    int ends = 0;
    for (const StampCall& c : engine.Calls()) ends += c.what == "EndPage";
    EXPECT_EQ(ends, 3);
}

// What the engine reads for pixel 0 of each colour, recovered from the stamp.
static std::vector<int> EngineSamples(uint32_t format, uint32_t colorType, uint32_t cb, uint32_t bina,
                                      std::vector<uint8_t> pixel, uint32_t printerFormat = 1)
{
    StampEngine engine;
    BandParams p;
    p.format = format;
    p.colorType = colorType;
    p.cb = cb;
    p.width = 4;
    BandRig rig(p);
    rig.init.ulBINA = bina;
    rig.init.ulPrinterFormat = printerFormat;
    CIntentX page(&rig.init);
    EXPECT_EQ(page.StartPage(), 0);
    const int bpp = static_cast<int>(pixel.size());
    TestBand b(4, 1, bpp);
    std::copy(pixel.begin(), pixel.end(), b.bytes.begin());
    tagBANDBMP bmp = b.Bmp();
    const tagRECT band = {0, 0, 4, 1};
    EXPECT_EQ(page.BandOut(&band, &bmp, nullptr, &band, nullptr), 0);
    std::vector<int> v;
    if (rig.out->calls.size() != 1) return v;
    for (int c = 0; c < 4; ++c) v.push_back(rig.out->calls[0].rows[static_cast<size_t>(c)][0] ^ (37 * c));
    return v;
}

TEST(BandFrontEnd, CompositeBlackSpreadsAndBinarisedGray)
{
    // Composite black: the converter's gray byte spread into the pixel layout.
    EXPECT_EQ(EngineSamples(2, 2, 1, 0, {0, 0, 0}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(EngineSamples(4, 4, 1, 0, {1, 2, 3, 77}), (std::vector<int>{77, 77, 77, 0}));
    EXPECT_EQ(EngineSamples(7, 7, 1, 1, {255, 255, 255, 0}), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(EngineSamples(7, 7, 1, 1, {0, 0, 0, 0}), (std::vector<int>{0, 0, 0, 0}));
    // Gray rows with BINA: anything below 255 becomes 0.
    EXPECT_EQ(EngineSamples(0, 0, 0, 1, {100}, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(EngineSamples(0, 0, 0, 0, {100}, 0), (std::vector<int>{100, 100, 100, 100}));
    // BGRX rows: the engine reads red first.
    EXPECT_EQ(EngineSamples(8, 7, 0, 0, {10, 20, 30, 0}), (std::vector<int>{30, 20, 10, 30}));
}
