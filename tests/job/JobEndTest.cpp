/*
 * Tests how a CTolva job ends, using the JobTest fixture's fakes, which log calls and spooled
 * bytes. DestroyJob ends the document with its fed length and dot counts, then frees the job's
 * objects in a set order, even when spooling fails; a destroyed job can be initialized again.
 * ResetJob compares the new print settings with the running job's and either keeps the job,
 * exporting one record, or ends and rebuilds it under the same handle. BuildEndMark is checked on
 * its own for the pattern bytes, band and clip it yields and for refusing oversized marks.
 */
#include <algorithm>
#include <cstring>

#include "JobFixture.h"
#include "command/MWCmd.h"
#include "printmode/PrtMode.h"

namespace {
using qztest::FakeIRAC;

TEST_F(JobTest, ObjectsAreFreedInTheirOrder)
{
    StartOk();
    ASSERT_EQ(Job().CreateMWCmd(), 0);
    fakes.ClearCalls();
    ASSERT_EQ(DestroyJob(handle), 0);
    handle = nullptr;
    // The document is ended, here with a length of 0, and the IRAC job closed before any object is
    // deleted.
    EXPECT_EQ(fakes.Calls(), (std::vector<std::string>{"mwcmd.EndDoc 0", "irac.EndJob", "output.delete",
                                                       "irac.delete", "mwcmd.delete", "iracdll.delete",
                                                       "jfkdll.delete"}));
}

TEST_F(JobTest, DestroyTwiceAndTheJobCanStartAgain)
{
    StartOk();
    PRTSTRUCT3 p = prt;
    tagOPTION o = opt;
    CTolva& job = Job();
    EXPECT_EQ(job.DestroyJob(), 0);
    // A second destroy is refused with -2, and the job state stays at 0.
    EXPECT_EQ(job.DestroyJob(), -2);
    EXPECT_EQ(job.GetJobState(), 0u);
    // New binders are made for the next set-up.
    fakes.binderPaths.clear();
    EXPECT_EQ(job.InitJob(&p, &o), 0);
    EXPECT_EQ(fakes.binderPaths.size(), 2u);
}

// Length fed in millimetres: accumulated source lines x 25.4 / resolution,
// less the end-pattern lengths of a banner job, never below 0.
TEST_F(JobTest, TotalLengthAtTheEndOfTheDocument)
{
    struct Case {
        bool endPattern;
        uint32_t pages, lines;
        uint32_t mm;
    } cases[] = {
        {false, 1, 7200, 508},  // 7200 lines at 360 dpi
        {false, 5, 7199, 507},
        {true, 3, 7200, 448},   // 508 - 100 / 10 - (2 x 360 lines) = 508 - 10 - 50
        {true, 3, 100, 0},
    };
    // Worked: 7200 x 25.4 / 360 = 508, and 7199 lines give 507.9, cut to 507, with the page count
    // playing no part without the end pattern. With 100 lines, 7 mm less 10 and 50 falls below
    // zero and is held at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        if (c.endPattern) {
            // End pattern of 10 mm, 25.4 mm more per page of the banner job.
            prt.ex_option2 = 0x40;
            Format({{11006, 0x40}});
            lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {13000, 100}, {13002, 254}});
        }
        StartOk();
        ASSERT_EQ(Job().CreateMWCmd(), 0);
        if (c.endPattern) {
            // Confirms the banner flag and the 360 extra lines per page, 25.4 mm at 360 dpi, that
            // the third case subtracts twice.
            ASSERT_EQ(Job().GetPrtMode()->GetPrtInfo().ulExFlag[PM_EX_BR], 1u);
            ASSERT_EQ(Job().GetPrtMode()->GetPrtInfo().lPageExtraLength, 360);
        }
        // Sets the page count and accumulated lines directly, so the length does not depend on
        // printing anything.
        Job().SetPageStateForTest(0, 0, c.pages, c.lines, 0);
        fakes.ClearCalls();
        ASSERT_EQ(DestroyJob(handle), 0);
        handle = nullptr;
        EXPECT_EQ(fakes.CallsOf("mwcmd.EndDoc"), std::vector<std::string>{"mwcmd.EndDoc " + std::to_string(c.mm)});
    }
}

TEST_F(JobTest, JobDotCountsAreHandedOnInTenths)
{
    Format({{11006, 0x08}});
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {12800, 2}, {12801, 1}, {12802, 4}});
    StartOk();
    ASSERT_EQ(Job().GetDotCountBytes(), 48u);
    ASSERT_NE(Job().GetPageDotCounts(), nullptr);
    ASSERT_EQ(Job().CreateMWCmd(), 0);
    tagSMLDATA* dots = Job().GetJobDotCounts();
    dots[0] = {100, 205, 9};
    dots[3] = {4294967295u, 10, 19};
    ASSERT_EQ(DestroyJob(handle), 0);
    handle = nullptr;
    // Each value is divided by ten, truncating: 205 gives 20, 9 gives 0, 19 gives 1, and the
    // largest uint32 gives 429496729. The 24 bytes sent hold the two records filled in above.
    const uint32_t expect[6] = {10, 20, 0, 429496729, 1, 1};
    ASSERT_EQ(fakes.endDocDotCount.size(), 24u);
    EXPECT_EQ(std::memcmp(fakes.endDocDotCount.data(), expect, sizeof expect), 0);
}

TEST_F(JobTest, SpoolFailureAtTheEndOfTheDocument)
{
    fakes.realSequencers = true;
    StartOk();
    ASSERT_EQ(Job().CreateMWCmd(), 0);
    // A spool answer of 0 makes ending the document fail with -15, yet everything is still freed,
    // so no IRAC is left.
    spoolAnswer = 0;
    EXPECT_EQ(DestroyJob(handle), -15);
    handle = nullptr;  // freed whatever the status
    EXPECT_EQ(fakes.lastIrac, nullptr);
}

// ---- instance cache ----------------------------------------------------------

std::vector<int> g_exports;
// Check function that logs each exported record id, which is how the tests tell a kept job from a
// rebuilt one.
int Record(int id, int, void*)
{
    g_exports.push_back(id);
    return 0;
}

// Records the print settings point to; each case builds a fresh set, so one case's changes do not
// reach the next.
struct Records {
    TRIMINFO trim{1, 0, {1, 2}, {3, 4}, {5, 6}};
    MEDIAOPT media{};
    JOBDATA job{};
    CUTCMD cut{1, 1, 0, 0};
    tagREMOTECMD remote{"ab", 2};
    unsigned char ink[2] = {1, 2};
};

TEST_F(JobTest, ResetJobKeepsOrRebuildsTheJob)
{
    using Change = void (*)(PRTSTRUCT3&, Records&);
    struct Case {
        const char* what;
        Change base;    // both jobs
        Change change;  // the new job only
        bool kept;
    } cases[] = {
        {"identical", nullptr, nullptr, true},
        {"printer id (not compared)", nullptr, [](PRTSTRUCT3& p, Records&) { p.printer_ID = 9; }, true},
        {"quality", nullptr, [](PRTSTRUCT3& p, Records&) { p.quality_type = 2; }, false},
        {"paper", nullptr, [](PRTSTRUCT3& p, Records&) { p.src_paper_size.y += 1; }, false},
        {"print area", nullptr, [](PRTSTRUCT3& p, Records&) { p.src_print_area.x += 1; }, false},
        {"margin", nullptr, [](PRTSTRUCT3& p, Records&) { p.src_margin.y += 1; }, false},
        {"copies", nullptr, [](PRTSTRUCT3& p, Records&) { p.num_copy = 2; }, false},
        {"option", nullptr, [](PRTSTRUCT3& p, Records&) { p.ex_option |= EX_OPTION_FH; }, false},
        {"option 2", nullptr, [](PRTSTRUCT3& p, Records&) { p.ex_option2 |= EX_OPTION2_BORM; }, false},
        {"resolution", nullptr, [](PRTSTRUCT3& p, Records&) { p.prt_resolution.y = 1440; }, false},
        {"mw type", nullptr, [](PRTSTRUCT3& p, Records&) { p.mw_type |= MW_TYPE_HS; }, false},
        {"tray", nullptr, [](PRTSTRUCT3& p, Records&) { p.out_tray_ID = 1; }, false},
        {"remote bytes", nullptr, [](PRTSTRUCT3& p, Records& r) { p.lpRemoteCmd = &r.remote; }, false},
        {"cut", nullptr, [](PRTSTRUCT3& p, Records& r) { p.lpCutCmdData = &r.cut; }, false},
        {"trim both", [](PRTSTRUCT3& p, Records& r) { p.lpTrimInfo = &r.trim; }, nullptr, true},
        {"trim new", nullptr, [](PRTSTRUCT3& p, Records& r) { p.lpTrimInfo = &r.trim; }, false},
        {"trim gone", [](PRTSTRUCT3& p, Records& r) { p.lpTrimInfo = &r.trim; },
         [](PRTSTRUCT3& p, Records&) { p.lpTrimInfo = nullptr; }, false},
        {"trim differs", [](PRTSTRUCT3& p, Records& r) { p.lpTrimInfo = &r.trim; },
         [](PRTSTRUCT3&, Records& r) { r.trim.layout_offset.y = 7; }, false},
        {"media same", [](PRTSTRUCT3& p, Records& r) { p.lpMediaOpt = &r.media; }, nullptr, true},
        {"media differs", [](PRTSTRUCT3& p, Records& r) { p.lpMediaOpt = &r.media; },
         [](PRTSTRUCT3&, Records& r) { r.media.multi_duty[15] = 1000; }, false},
        {"job data same", [](PRTSTRUCT3& p, Records& r) { p.lpJobData = &r.job; }, nullptr, true},
        {"job data name (not compared)", [](PRTSTRUCT3& p, Records& r) { p.lpJobData = &r.job; },
         [](PRTSTRUCT3&, Records& r) { r.job.lpszOwnerName = "other"; }, true},
        {"job data ink set", [](PRTSTRUCT3& p, Records& r) { p.lpJobData = &r.job; },
         [](PRTSTRUCT3&, Records& r) { r.ink[1] = 3; }, false},
        {"job data gone", [](PRTSTRUCT3& p, Records& r) { p.lpJobData = &r.job; },
         [](PRTSTRUCT3& p, Records&) { p.lpJobData = nullptr; }, false},
        {"rgb", [](PRTSTRUCT3& p, Records&) { p.src_format = 1; }, nullptr, false},
    };
    // Turns on the check function so each exported record id reaches Record.
    prt.ex_option2 = EX_OPTION2_CHECKFUNC;
    prt.lpCheckFunc = &Record;
    // "rgb" changes only the base shared by both jobs yet is rebuilt, so a job with that source
    // format is never kept; printer id and owner name may differ without a rebuild because they
    // are not compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records r;
        r.media.version = 8;
        r.media.multi_duty[15] = 1024;
        r.job = {6, r.ink, 2, "owner", 5, nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, "media", 5, nullptr, 0, 0};
        // The base change writes into the fixture's prt, so prt is saved here and restored at the
        // end of each case.
        PRTSTRUCT3 saved = prt;
        if (c.base) c.base(prt, r);
        StartOk();
        ASSERT_EQ(Job().CreateMWCmd(), 0);
        const FakeIRAC* irac = fakes.lastIrac;
        const HTOLVA3 before = handle;
        PRTSTRUCT3 next = prt;
        // Changes made to r after the job started still count as differences, so the running job
        // must compare against its own earlier copy of those records rather than the shared ones.
        if (c.change) c.change(next, r);
        fakes.ClearCalls();
        g_exports.clear();
        spooled.clear();
        EXPECT_EQ(ResetJob(&handle, &next, &opt), 0);
        EXPECT_EQ(handle, before);
        // A kept job touches no object and exports only record 1002; a rebuilt one ends the old
        // document and starts a new IRAC job, all under the unchanged handle.
        if (c.kept) {
            EXPECT_EQ(g_exports, std::vector<int>{1002});
            EXPECT_TRUE(fakes.Calls().empty());
            EXPECT_EQ(fakes.lastIrac, irac);
        } else {
            // The rebuilt print mode exports its record again.
            EXPECT_EQ(g_exports, (std::vector<int>{1004, CPrtMode::kDebugExportId}));
            EXPECT_EQ(fakes.CallsOf("mwcmd.EndDoc").size(), 1u);
            EXPECT_EQ(fakes.CallsOf("irac.StartJob").size(), 1u);
            EXPECT_NE(fakes.lastIrac, nullptr);
        }
        // Neither path spools bytes during the reset itself.
        EXPECT_TRUE(spooled.empty());
        // The status is not checked here; the case's checks are done and the job only needs
        // freeing.
        DestroyJob(handle);
        handle = nullptr;
        prt = saved;
    }
    _DEBUG_SET_FUNCTION(nullptr);
}

// ---- end mark ------------------------------------------------------------------

TEST(EndMark, BytesByFormatSourceFlagAndResolution)
{
    struct Case {
        uint32_t format;
        int flag;
        int32_t resX;
        uint32_t prtFormat;
        uint32_t rowBytes;
        uint8_t fill;
        std::vector<uint32_t> marks;  // bytes of each row that differ from fill
    } cases[] = {
        // L = 2, w = 4: 8 pixels per row.
        {0, 0, 600, 1, 8, 0xFF, {2}},
        {0, 1, 600, 1, 8, 0xFF, {2}},
        {4, 0, 599, 1, 32, 0x00, {10}},
        {4, 0, 600, 1, 32, 0x00, {10, 14}},
        {4, 1, 599, 1, 64, 0x00, {20, 21}},
        {4, 1, 600, 1, 64, 0x00, {20, 21, 28, 29}},
        {7, 0, 599, 1, 32, 0xFF, {10}},
        {7, 0, 600, 1, 32, 0xFF, {10, 14}},
        {7, 0, 599, 0, 32, 0xFF, {8, 9, 10}},
        {7, 0, 600, 0, 32, 0xFF, {8, 9, 10, 14}},
        {7, 1, 599, 0, 64, 0xFF, {20, 21}},
        {7, 1, 600, 1, 64, 0xFF, {20, 21, 28, 29}},
    };
    // Worked: with L 2 and w 4 a row is 8 pixels, at one byte each for format 0, four for formats
    // 4 and 7, and eight with flag 1, giving rows of 8, 32 and 64 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        CTolva::EndMark m;
        // From the table, resX 600 adds a second mark past the first (byte 14 after 10, or 28 and
        // 29 after 20 and 21), and format 7 with prtFormat 0 and flag 0 also marks bytes 8 and 9.
        ASSERT_TRUE(CTolva::BuildEndMark(2, 4, c.format, c.flag, c.resX, c.prtFormat, m));
        ASSERT_EQ(m.rowBytes, c.rowBytes);
        ASSERT_EQ(m.pixels.size(), 16u * c.rowBytes);
        // All 16 rows match: the fill byte everywhere except the listed bytes, which hold its
        // complement.
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t i = 0; i < c.rowBytes; ++i) {
                const bool marked = std::find(c.marks.begin(), c.marks.end(), i) != c.marks.end();
                ASSERT_EQ(m.pixels[row * c.rowBytes + i], marked ? static_cast<uint8_t>(~c.fill) : c.fill)
                    << "row " << row << " byte " << i;
            }
        // Band and clip come out the same in every case, so they depend here only on L and w.
        EXPECT_EQ(m.band.left, 0);
        EXPECT_EQ(m.band.top, 2);
        EXPECT_EQ(m.band.right, 8);
        EXPECT_EQ(m.band.bottom, 10);
        EXPECT_EQ(m.clip.left, 2);
        EXPECT_EQ(m.clip.top, 0);
        EXPECT_EQ(m.clip.right, 6);
        EXPECT_EQ(m.clip.bottom, 8);
        EXPECT_EQ(m.osdep.ImageFrameSize, 2u);
    }
    // Past the size limit nothing is built.
    CTolva::EndMark m;
    // A width of 1 << 20 and the all-ones pair are both refused, and m is left with no pixels.
    EXPECT_FALSE(CTolva::BuildEndMark(1u << 20, 4, 7, 1, 600, 1, m));
    EXPECT_FALSE(CTolva::BuildEndMark(0xFFFFFFFFu, 0xFFFFFFFFu, 7, 1, 600, 1, m));
    EXPECT_TRUE(m.pixels.empty());
}

}  // namespace
