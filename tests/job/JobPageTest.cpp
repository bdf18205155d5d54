#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "JobFixture.h"
#include "command/MWCmd.h"
#include "halftone/band/Halftone.h"
#include "job/CalibPrinter.h"
#include "platform/DVQLog.h"
#include "printmode/PrtMode.h"
#include "support/TempDir.h"

namespace {

class PageTest : public JobTest {
protected:
    PageTest()
    {
        ht.version = 5;
        ht.color_correction = 2;
        ht.halftone_type = 1;
        ht.gamma = 220;
    }
    int Page() { return InitPage(handle, &ht); }
    int EndPage(uint32_t abort = 0)
    {
        TPINFOSTRUCT tp{1, abort};
        return TerminatePageEx(handle, &tp);
    }
    HTSTRUCT3 ht{};
    // A highlight point without GRYXHPAT: the page's blank end is deferred.
    GRYX_PARAMS deferredBlank{1, 0, 0, 0, 0, 0, 0, 0, 0, 9};
};

TEST_F(PageTest, FirstAndSecondPageOnTheRasterRoute)
{
    EXPECT_EQ(Page(), -5);  // no job yet
    StartOk();
    EXPECT_EQ(TerminatePage(handle), -2);
    fakes.ClearCalls();
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(fakes.Calls(), (std::vector<std::string>{"mwcmd.new 0", "mwcmd.StartDoc 0", "mwcmd.StartPage 0",
                                                       "page.new route=0 rotation=0 overprint=0", "irac.StartPage",
                                                       "page.StartPage"}));
    EXPECT_EQ(Page(), -2);  // a page is open
    fakes.irac.firstLine = 3;
    fakes.irac.endLine = 900;
    fakes.irac.skipLength = 3;
    fakes.ClearCalls();
    ASSERT_EQ(EndPage(), 0);
    EXPECT_EQ(fakes.Calls(), (std::vector<std::string>{"page.EndPage", "irac.EndPage 0", "mwcmd.EndPage"}));
    const tagMWPAGERESULT& r = fakes.lastSequencer->pages.at(0);
    EXPECT_EQ(r.ulPageNo, 1u);
    EXPECT_EQ(r.ulFirstLine, 3u);
    EXPECT_EQ(r.ulEndLine, 900u);
    EXPECT_EQ(r.ulUpperSkip, 3u);
    EXPECT_EQ(r.ulCancel, 0u);
    EXPECT_EQ(Job().GetAccumulatedLength(), 4000u);  // the paper height

    fakes.ClearCalls();
    ht.page_option = HT_PAGE_REMAINING_PAGES;
    ht.remaining_pages = 7;
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(fakes.Calls(), (std::vector<std::string>{"mwcmd.StartPage 7", "page.ResetPage", "irac.StartPage",
                                                       "page.StartPage"}));
    ASSERT_EQ(EndPage(1), 0);
    EXPECT_EQ(fakes.lastSequencer->pages.at(1).ulCancel, 1u);
    EXPECT_EQ(fakes.CallsOf("irac.EndPage"), (std::vector<std::string>{"irac.EndPage 1"}));

    // A page object that refuses the reset is replaced in the same call.
    fakes.page.resetPageResult = 0;
    fakes.ClearCalls();
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(fakes.pagesMade, 2);
    EXPECT_EQ(fakes.CallsOf("page.delete").size(), 1u);
}

TEST_F(PageTest, BannerPagesShareOnePage)
{
    prt.ex_option |= EX_OPTION_BR;
    StartOk();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Page(), 0);
        ASSERT_EQ(EndPage(), 0);
    }
    EXPECT_EQ(fakes.CallsOf("mwcmd.StartPage").size(), 1u);
    EXPECT_EQ(fakes.pagesMade, 1);
    EXPECT_EQ(fakes.CallsOf("page.ResetPageLength"),
              (std::vector<std::string>{"page.ResetPageLength 3900", "page.ResetPageLength 3900"}));
    EXPECT_EQ(fakes.CallsOf("page.EmptyPageEndOut"), (std::vector<std::string>(3, "page.EmptyPageEndOut 1")));
    EXPECT_TRUE(fakes.CallsOf("mwcmd.EndPage").empty());
    EXPECT_EQ(fakes.pageInits.at(0).ulSPOption, 0u);

    // The open banner page ends with the job.
    fakes.ClearCalls();
    ASSERT_EQ(DestroyJob(handle), 0);
    handle = nullptr;
    const auto calls = fakes.Calls();
    const auto at = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
    EXPECT_LT(at("page.EndPage"), at("mwcmd.EndPage"));
    EXPECT_LT(at("mwcmd.EndPage"), at("mwcmd.EndDoc 0") + 1);
    EXPECT_NE(at("mwcmd.EndPage"), static_cast<long>(calls.size()));
}

TEST_F(PageTest, AdjustedHalftoneTypeAndColourCorrection)
{
    struct Case {
        std::vector<qztest::LinkPair> format;   // 11033, 11034
        std::vector<qztest::LinkPair> refresh;  // table 29500: 30000, 30001
        uint32_t halftone, correction;
    } cases[] = {
        {{}, {}, 1, 2},
        {{{11033, 3}}, {}, 3, 2},
        {{{11034, 6}}, {{30000, 5}, {30001, 4}}, 1, 6},
        {{}, {{30000, 5}, {30001, 4}}, 4, 5},
        {{{11033, 3}}, {{30001, 4}}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        Format(c.format);
        lt.Remove(29500);
        if (!c.refresh.empty()) lt.Table(29500, c.refresh);
        ht.halftone_type = 1;
        ht.color_correction = 2;
        StartOk();
        ASSERT_EQ(Page(), 0);
        EXPECT_EQ(ht.halftone_type, c.halftone);
        EXPECT_EQ(ht.color_correction, c.correction);
        DestroyJob(handle);
        handle = nullptr;
    }
}

TEST_F(PageTest, Rejections)
{
    prt.ex_option |= EX_OPTION_CB;
    ht.color_correction = HT_CC_AT;
    StartOk();
    EXPECT_EQ(Page(), -1);
    DestroyJob(handle);
    handle = nullptr;

    // The page-language route starts without a mode id; its pages cannot.
    prt.ex_option &= ~EX_OPTION_CB;
    prt.mw_type = MW_TYPE_QZC;
    Format({}, false);
    StartOk();
    EXPECT_EQ(Page(), -400);
    EXPECT_EQ(fakes.pagesMade, 0);
}

TEST_F(PageTest, PageInitBlock)
{
    GRYX_PARAMS gryx{1, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    ht.lpGRYX_params = &gryx;
    prt.src_resolution = {720, 720};
    prt.prt_resolution = {720, 360};  // two source lines per printer line
    prt.prt_format = PRT_FORMAT_MONO;
    prt.ex_option2 = EX_OPTION2_BINA;
    prt.mw_type = MW_TYPE_MW | MW_TYPE_SP;
    StartOk();
    ASSERT_EQ(Page(), 0);
    const tagHTINITSTRUCT& b = fakes.pageInits.at(0);
    EXPECT_EQ(b.ulInputFormat, 0u);
    EXPECT_EQ(b.ulWidth, 2900u);
    EXPECT_EQ(b.ulHeight, 3900u);
    EXPECT_EQ(b.ulMW, 1u);
    EXPECT_EQ(b.ulSP, 1u);
    EXPECT_EQ(b.ulLineGroup, 4u);
    EXPECT_EQ(b.ulLineStep, 2u);
    EXPECT_EQ(b.ulBINA, 1u);
    EXPECT_EQ(b.ulDeferredBlank, 1u);  // a highlight point without GRYXHPAT
    EXPECT_EQ(b.ulDuty[0], 1024u);
    EXPECT_EQ(b.ulDuty[11], 1024u);
    EXPECT_EQ(b.lBorderMode, 0);
    EXPECT_EQ(b.rcBorder.left, -1);
    EXPECT_EQ(b.ulModeId, 0x25u);
    EXPECT_EQ(b.pOutModule, reinterpret_cast<COutModule*>(Job().GetOutput()));
    EXPECT_EQ(b.pMWCmd, Job().GetMWCmd());
    EXPECT_EQ(b.ulColorLineMode, 1u);
    EXPECT_EQ(fakes.lastSequencer->PageResult().ulLastPage, 0u);
    ASSERT_EQ(EndPage(), 0);
    // The deferred blank lines are sent at the end of the page; the flag
    // reaches the sequencer.
    EXPECT_EQ(fakes.CallsOf("page.EmptyPage"),
              (std::vector<std::string>{"page.EmptyPageEndOut 0", "page.EmptyPageEndFlush 0"}));
    EXPECT_EQ(fakes.lastSequencer->pages.at(0).ulLastPage, 1u);
}

// A failed send of the page's blank end (the deferred blank lines, or the
// blank lines of a banner page) is the page end's status.
TEST_F(PageTest, FailedBlankEndIsThePageEndStatus)
{
    ht.lpGRYX_params = &deferredBlank;
    struct Case {
        int out, flush, expected;
    };
    for (const Case& c : {Case{-3001, 0, -3001}, Case{0, -3002, -3002}, Case{-3001, -3002, -3001}, Case{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.out) + " " + std::to_string(c.flush));
        StartOk();
        ASSERT_EQ(Page(), 0);
        fakes.page.emptyPageEndOutResult = c.out;
        fakes.page.emptyPageEndFlushResult = c.flush;
        EXPECT_EQ(EndPage(), c.expected);
        EXPECT_EQ(fakes.CallsOf("page.EndPage").size(), 1u);  // the page object still ends its page
        fakes.page.emptyPageEndOutResult = fakes.page.emptyPageEndFlushResult = 0;
        DestroyJob(handle);
        handle = nullptr;
        fakes.ClearCalls();
    }
}

TEST_F(PageTest, FailedBlankEndOfABannerPage)
{
    ht.lpGRYX_params = &deferredBlank;
    prt.ex_option |= EX_OPTION_BR;
    StartOk();
    ASSERT_EQ(Page(), 0);
    fakes.page.emptyPageEndOutResult = -3001;
    EXPECT_EQ(EndPage(), -3001);
    fakes.page.emptyPageEndOutResult = 0;
    ASSERT_EQ(Page(), 0);
    // The next band sends the blank lines held back at the page end first.
    fakes.page.emptyPageEndFlushResult = -3002;
    tagRECT clip{0, 0, 2, 2}, band{0, 0, 2, 2};
    uint8_t gray[4] = {1, 2, 3, 4};
    tagBANDBMP bmp{2, gray};
    EXPECT_EQ(BandOut(handle, &clip, &bmp, nullptr, &band, nullptr), -3002);
    EXPECT_TRUE(fakes.lastPage->bands.empty());
}

TEST_F(PageTest, BorderRectangle)
{
    // Border (12006, 12004, 12007, 12005) = (10, 20, 30, 40).
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {12004, 20}, {12005, 40}, {12006, 10},
                     {12007, 30}});
    prt.prt_resolution = {360, 360};
    struct Case {
        uint32_t ex;
        int32_t srcY;
        tagRECT out;
        int mode;
    } cases[] = {
        {0, 360, {-1, -1, -1, -1}, 0},
        // d = (2950 - 3000) / 2 = -25
        {EX_OPTION_TB, 360, {-15, -1, 5, -1}, 3},
        // k = 42: top 62; bottom 40 + 3950 - (4000 + 42) = -52
        {EX_OPTION_T4, 360, {-15, 62, 5, -52}, 15},
        {EX_OPTION_T4, 400, {-15, 20, 5, -10}, 15},  // no margin at 400 dpi
    };
    const uint32_t base = prt.ex_option;
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        prt.ex_option = base | c.ex;
        prt.src_resolution = {360, c.srcY};
        prt.prt_resolution = {360, c.srcY};
        StartOk();
        tagRECT in{10, 20, 30, 40}, out{};
        int mode = -7;
        Job().SetBorderInfo(&in, &out, &mode);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(out.left, c.out.left);
        EXPECT_EQ(out.top, c.out.top);
        EXPECT_EQ(out.right, c.out.right);
        EXPECT_EQ(out.bottom, c.out.bottom);
        tagRECT zero{};
        Job().SetBorderInfo(&zero, &out, &mode);
        EXPECT_EQ(mode, 0);
        DestroyJob(handle);
        handle = nullptr;
    }
}

TEST_F(PageTest, Bands)
{
    StartOk();
    tagRECT clip{0, 0, 4, 2}, band{0, 0, 4, 2};
    uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    tagBANDBMP bmp{4, rows};
    tagRECT empty{0, 0, 0, 0}, thin{3, 0, 3, 2};
    // No page: every band is out of order, an empty one too.
    for (const tagRECT* c : {&clip, &empty, &thin})
        EXPECT_EQ(BandOut(handle, const_cast<tagRECT*>(c), &bmp, nullptr, &band, nullptr), -2);
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(BandOut(handle, &empty, &bmp, nullptr, &band, nullptr), 0);
    EXPECT_EQ(BandOut(handle, &thin, &bmp, nullptr, &band, nullptr), 0);
    tagRECT inverted{0, 2, 4, 1};
    EXPECT_EQ(BandOut(handle, &inverted, &bmp, nullptr, &band, nullptr), -1);
    ASSERT_EQ(BandOut(handle, &clip, &bmp, nullptr, &band, nullptr), 0);
    ASSERT_EQ(fakes.lastPage->bands.size(), 1u);
    EXPECT_EQ(fakes.lastPage->bands[0].bytes, std::vector<uint8_t>(rows, rows + 8));
    fakes.page.bandOutResult = -3001;
    EXPECT_EQ(BandOut(handle, &clip, &bmp, nullptr, &band, nullptr), -3001);
}

// A ResetJob that rebuilds the job while a page is open: the page went with
// the old job's objects, so its end and bands are refused (the new job has
// no sequencer before its first page), and the new job's pages run.
TEST_F(PageTest, APageOpenWhenResetJobRebuildsTheJobGoesWithIt)
{
    StartOk();
    ASSERT_EQ(Page(), 0);
    PRTSTRUCT3 next = prt;
    next.quality_type = 2;
    ASSERT_EQ(ResetJob(&handle, &next, &opt), 0);
    ASSERT_EQ(Job().GetMWCmd(), nullptr);
    tagRECT clip{0, 0, 4, 2}, band{0, 0, 4, 2};
    uint8_t rows[8] = {};
    tagBANDBMP bmp{4, rows};
    EXPECT_EQ(BandOut(handle, &clip, &bmp, nullptr, &band, nullptr), -2);
    EXPECT_EQ(TerminatePage(handle), -2);
    EXPECT_EQ(EndPage(), -2);
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(BandOut(handle, &clip, &bmp, nullptr, &band, nullptr), 0);
    EXPECT_EQ(EndPage(), 0);
}

TEST_F(PageTest, FlippedBandsAndRgbWidening)
{
    prt.ex_option |= EX_OPTION_FH;
    prt.src_format = 1;
    StartOk();
    ASSERT_EQ(Page(), 0);
    tagRECT clip{0, 0, 2, 1}, band{0, 0, 2, 1};
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    tagBANDBMP bmp{6, rgb};
    ASSERT_EQ(BandOut(handle, &clip, &bmp, nullptr, &band, nullptr), 0);
    EXPECT_EQ(fakes.CallsOf("page.GetFlipHBand").size(), 1u);
    const qztest::FakeBand& b = fakes.lastPage->bands.at(0);
    EXPECT_EQ(b.widthBytes, 8u);
    EXPECT_EQ(b.bytes, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
}

// The printer's calibration-ID file is written by an external tool: it
// reaches the engine with its size, and only when it holds as many bytes
// as its own header says (' ': 2 + byte 1; '0': 3 + bytes 1 and 2).
TEST_F(PageTest, CalibrationIdFileReachesThePageOnlyWhenItsHeaderFits)
{
    const std::string dir = qztest::TempPath("cid");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string logs = dir + "/log";
    ASSERT_EQ(mkdir(logs.c_str(), 0700), 0);
    SetCalibPrinter("P", dir.c_str());
    CDVQLog::SetLogDirectoryForTest(logs.c_str());
    struct Case {
        std::vector<uint8_t> file;
        bool kept;
    };
    const Case cases[] = {
        {{0x30, 0xFF, 0xFF}, false},              // claims 65538 bytes
        {{0x20, 0x05, 0x41, 0x42}, false},        // claims 7 bytes
        {{0x20}, false},                          // shorter than its header
        {{0x30, 0x01}, false},                    // shorter than its header
        {{0x30, 0x01, 0x00, 0x41}, true},         // exactly 4 bytes
        {{0x20, 0x01, 0x41, 0x42, 0x43}, true},   // 3 bytes and some to spare
        {{0x58, 0x01}, true},                     // no size header: the engine refuses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        std::ofstream(dir + "/P.HC1", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        StartOk();
        ASSERT_EQ(Page(), 0);
        const tagHTINITSTRUCT& init = fakes.pageInits.back();
        if (c.kept) {
            ASSERT_NE(init.pCidData, nullptr);
            EXPECT_EQ(init.ulCidDataSize, c.file.size());
            EXPECT_EQ(0, std::memcmp(init.pCidData, c.file.data(), c.file.size()));
        } else {
            EXPECT_EQ(init.pCidData, nullptr);
            EXPECT_EQ(init.ulCidDataSize, 0u);
        }
        DestroyJob(handle);
        handle = nullptr;
    }
    CDVQLog::SetLogDirectoryForTest(nullptr);
    SetCalibPrinter(nullptr, nullptr);
    const std::string log = ReadLogs(logs);
    EXPECT_NE(log.find("P.HC1 not used: 3 bytes, its header claims 65538"), std::string::npos) << log;
    EXPECT_NE(log.find("P.HC1 not used: 1 bytes, shorter than its header"), std::string::npos) << log;
}

TEST_F(PageTest, InkAmount)
{
    Format({{11006, 0x08}, {11031, 1}});
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {12850, 2}, {12901, 1}, {12902, 2}, {12903, 4}});
    StartOk();
    // The host learns how many values it will get before it asks.
    uint32_t planes = 99;
    ASSERT_EQ(GetInkPlaneCount(handle, &planes), 0);
    EXPECT_EQ(planes, 4u);
    EXPECT_LE(planes, static_cast<uint32_t>(QZ_INK_AMOUNT_MAX_PLANES));
    EXPECT_EQ(GetInkPlaneCount(handle, nullptr), -1);
    EXPECT_EQ(GetInkPlaneCount(nullptr, &planes), -5);
    uint32_t out[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(GetInkAmount(handle, out), -2);  // no page yet
    fakes.page.dotsPerCall = {100000, 50000, 25000};
    ASSERT_EQ(Page(), 0);
    ASSERT_EQ(GetInkAmount(handle, out), 0);
    // (100000 x 1 + 50000 x 2 + 25000 x 4) x 2 x 2 / 100000
    EXPECT_EQ(out[0], 12u);
    EXPECT_EQ(out[1], 0u);  // no weights
    EXPECT_EQ(out[4], 9u);  // one value per plane, no more
}

TEST_F(PageTest, ACancelledPageCountsWithoutTheDotsTheEngineDropped)
{
    // With dot counting, a cancelled page asks the pass engine for the dots
    // it drops once every line is in, before the counts are read, and the
    // page object takes them off; a completed page does not ask, and an
    // engine that cannot tell leaves the counts of every line handed in.
    Format({{11006, 0x08}});
    StartOk();
    fakes.irac.droppedDots = {5, 6, 7};
    const std::string ask = "irac.CountDroppedDots " + std::to_string(kHtMaxColors);
    const struct {
        uint32_t abort;
        int countResult;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 0, {"page.EndPage", ask, "page.GetPrintedDotCount 48 4 5 6 7", "irac.EndPage 1", "mwcmd.EndPage"}},
        {0, 0, {"page.EndPage", "page.GetDotCount 48 4", "irac.EndPage 0", "mwcmd.EndPage"}},
        {1, -2030, {"page.EndPage", ask, "page.GetDotCount 48 4", "irac.EndPage 1", "mwcmd.EndPage"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "abort " << c.abort << ", count " << c.countResult);
        fakes.irac.countDroppedResult = c.countResult;
        ASSERT_EQ(Page(), 0);
        fakes.ClearCalls();
        ASSERT_EQ(EndPage(c.abort), 0);
        EXPECT_EQ(fakes.Calls(), c.calls);
    }
}

TEST_F(PageTest, InkPlaneCountWithoutDotCounting)
{
    StartOk();
    uint32_t planes = 99;
    ASSERT_EQ(GetInkPlaneCount(handle, &planes), 0);
    EXPECT_EQ(planes, 0u);
}

}  // namespace

namespace {

// A banner job with an end pattern: bands are shifted by the extra length,
// and a page left open at the end of the job gets its end mark.
TEST_F(PageTest, EndPatternShiftAndEndMark)
{
    prt.src_format = 1;  // RGB, widened by the job
    prt.ex_option2 = 0x40;
    Format({{11006, 0x40}});
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {13000, 100}});
    StartOk();
    const tagPRTINFOSTRUCT& info = Job().GetPrtMode()->GetPrtInfo();
    ASSERT_EQ(info.ulEndMark, 1u);
    const int32_t extra = info.lExtraLength;
    ASSERT_GT(extra, 0);
    ASSERT_EQ(Page(), 0);
    uint8_t rgb[2 * 6] = {};
    tagBANDBMP bmp{6, rgb};
    tagRECT clip{0, 0, 2, 2}, band{0, 10, 2, 12};
    tagOSDEP3 os{0, 0, 0, 5};
    ASSERT_EQ(BandOut(handle, &clip, &bmp, nullptr, &band, &os), 0);
    const qztest::FakeBand& b = fakes.lastPage->bands.at(0);
    EXPECT_EQ(b.band.top, 10 + extra);
    EXPECT_EQ(b.band.bottom, 12 + extra);
    EXPECT_EQ(b.widthBytes, 8u);

    fakes.ClearCalls();
    ASSERT_EQ(DestroyJob(handle), 0);
    handle = nullptr;
    // The end mark: already four bytes per pixel, not shifted, line 5.
    const std::vector<std::string> calls = fakes.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "page.BandOut clip=(5,0,2905,8) band=(0,5,2910,13)");
    EXPECT_EQ(fakes.CallsOf("page.EndPage").size(), 1u);
    EXPECT_EQ(fakes.CallsOf("mwcmd.EndPage").size(), 1u);
    EXPECT_EQ(fakes.CallsOf("mwcmd.EndDoc").size(), 1u);
}

TEST_F(PageTest, LengthFedPerPage)
{
    struct Case {
        uint32_t exOption;
        uint32_t endLine;  // printer lines from the pass engine
        uint32_t pageLengthV;
        uint32_t pages;
        uint32_t accumulated;
    } cases[] = {
        {0, 0, 0, 2, 8000},                 // the paper height per page
        {EX_OPTION_SP, 1440, 0, 1, 720},    // end line at 720 dpi to 360 dpi source lines
        {EX_OPTION_BR, 0, 9000, 1, 8000},   // 4500 source lines, rounded up to the paper height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        prt.ex_option = EX_OPTION_DM | EX_OPTION_NJ | c.exOption;
        fakes.irac.endLine = c.endLine;
        fakes.page.pageLengthV = c.pageLengthV;
        StartOk();
        for (uint32_t i = 0; i < c.pages; ++i) {
            ASSERT_EQ(Page(), 0);
            ASSERT_EQ(EndPage(), 0);
        }
        if (c.exOption & EX_OPTION_BR) {
            // The banner page ends with the job.
            Job().SetPageStateForTest(1, 0, 1, 0, 0);
            ASSERT_EQ(Job().TerminatePage(), 0);
        }
        EXPECT_EQ(Job().GetAccumulatedLength(), c.accumulated);
        DestroyJob(handle);
        handle = nullptr;
    }
}

}  // namespace

namespace {

TEST_F(PageTest, PageImageRoutePage)
{
    MEDIAOPT media{};
    media.version = 8;
    media.field = MEDIAOPT_OVERPRINT;
    media.num_overprint = 3;
    prt.lpMediaOpt = &media;
    prt.mw_type = MW_TYPE_P3;
    ht.doRotation = 1;
    StartOk();
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(fakes.CallsOf("page.new"), (std::vector<std::string>{"page.new route=1 rotation=1 overprint=3"}));
    const tagHTINITSTRUCT& b = fakes.pageInits.at(0);
    EXPECT_EQ(b.pOutModule, nullptr);
    EXPECT_NE(b.pZRAS3, nullptr);
    EXPECT_NE(b.pEncodeBuffer, nullptr);
    EXPECT_TRUE(fakes.CallsOf("irac.").empty());
    ASSERT_EQ(EndPage(), 0);
    EXPECT_EQ(Job().GetAccumulatedLength(), 4000u);
}

}  // namespace
