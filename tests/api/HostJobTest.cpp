#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "api/PageInfo.h"
#include "api/PrintStream.h"
#include "support/HostPrintMode.h"
#include "support/JobFakes.h"
#include "support/LinkTableBuilder.h"
#include "support/ResourceFileBuilder.h"
#include "support/TempDir.h"

namespace {

using namespace hosttest;

std::vector<uint8_t> g_stream;
int g_answer = 0;  // 0: take everything; else the answer to every call

int Capture(const void* buffer, int length)
{
    if (g_answer != 0)
        return g_answer;
    const auto* p = static_cast<const uint8_t*>(buffer);
    g_stream.insert(g_stream.end(), p, p + length);
    return length;
}

const std::vector<uint8_t> kTrailer = {0x1B, 0x40, 0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R',  'E',
                                       'M',  'O',  'T',  'E',  '1',  'L',  'D',  0x00, 0x00, 'J',
                                       'E',  0x01, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00};
const std::vector<uint8_t> kHeaderStart = {0x00, 0x00, 0x00, 0x1B, 0x01, '@', 'V', 'Q', 'Z', ' ',
                                           '1',  '2',  '8',  '4',  '.',  '4', 0x0A};

bool EndsWith(const std::vector<uint8_t>& s, const std::vector<uint8_t>& tail)
{
    return s.size() >= tail.size() && std::equal(tail.begin(), tail.end(), s.end() - tail.size());
}

// A host job over the recording fakes.
class HostJobTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        g_stream.clear();
        g_answer = 0;
        qztest::AddHostPrintMode(lt);
        path = lt.WriteFile();
        ASSERT_EQ(0, Init());
        ASSERT_EQ(0, qzcgSetResource(1, path.c_str()));
        Options();
    }
    // The print options of the host print mode.
    static void Options()
    {
        ASSERT_EQ(0, qzcgSetPrintOption("MediaType", "PP_STD_SPEED"));
        ASSERT_EQ(0, qzcgSetPrintOption("PageSize", "a4_asf"));
    }
    void TearDown() override
    {
        qzcgRelease();
        HostTest::TearDown();
    }

    // Starts the job with a page of width x height pixels.
    void StartJob(int width = 4, int height = 100)
    {
        ASSERT_EQ(0, qzcgStartJob(&Capture, "job"));
        lp_info->prtStruct.src_print_area_ex = {width, height};
    }
    // One page of n rows of 3 x 4 bytes, row i filled with i + 1.
    void Rows(int n)
    {
        for (int i = 0; i < n; ++i) {
            const std::vector<uint8_t> row(12, static_cast<uint8_t>(i + 1));
            ASSERT_EQ(0, qzcgRasterOut(row.data(), 12, 4)) << i;
        }
    }
    // The bands the page object received: "top-bottom/clip bottom".
    std::vector<std::string> Bands() const
    {
        std::vector<std::string> out;
        if (fakes.lastPage == nullptr)
            return out;
        for (const auto& b : fakes.lastPage->bands)
            out.push_back(std::to_string(b.band.top) + "-" + std::to_string(b.band.bottom) + "/" +
                          std::to_string(b.clip.bottom));
        return out;
    }

    qztest::FakeJob fakes;
    qztest::LinkTableBuilder lt;
    std::string path;
};

TEST_F(HostJobTest, RowsBecomeTwoLineBands)
{
    StartJob();
    const struct {
        int rows;
        std::vector<std::string> bands;
    } cases[] = {
        {1, {"0-1/1"}},
        {2, {"0-2/2"}},
        {3, {"0-2/2", "2-3/1"}},
        {5, {"0-2/2", "2-4/2", "4-5/1"}},
        {6, {"0-2/2", "2-4/2", "4-6/2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_EQ(0, qzcgStartPage());
        if (fakes.lastPage) fakes.lastPage->bands.clear();
        Rows(c.rows);
        ASSERT_EQ(0, qzcgEndPage(0));
        EXPECT_EQ(Bands(), c.bands);
        // Each band holds its rows, widened to four bytes per pixel.
        const auto& last = fakes.lastPage->bands.back();
        EXPECT_EQ(last.widthBytes, 16u);
        EXPECT_EQ(last.bytes.at(0), static_cast<uint8_t>(last.band.top + 1));
        EXPECT_EQ(last.bytes.at(3), 0);
        EXPECT_EQ(last.clip.right, 4);
    }
    EXPECT_EQ(0, qzcgEndJob());
}

TEST_F(HostJobTest, RowLimitFirstRowAndAbort)
{
    StartJob(4, 3);
    ASSERT_EQ(0, qzcgStartPage());
    Rows(5);  // rows 3 and 4 lie past the limit
    ASSERT_EQ(0, qzcgEndPage(0));
    EXPECT_EQ(Bands(), (std::vector<std::string>{"0-2/2", "2-3/1"}));

    lp_info->prtStruct.src_print_area_ex = {4, 100};
    lp_info->pageInfo[PAGE_INFO_FIRST_ROW] = 3;  // rows 1 and 2 are dropped
    ASSERT_EQ(0, qzcgStartPage());
    fakes.lastPage->bands.clear();
    Rows(5);
    ASSERT_EQ(0, qzcgEndPage(0));
    EXPECT_EQ(Bands(), (std::vector<std::string>{"0-2/2", "2-3/1"}));
    EXPECT_EQ(fakes.lastPage->bands[0].bytes.at(0), 3);

    lp_info->pageInfo[PAGE_INFO_FIRST_ROW] = 0;
    ASSERT_EQ(0, qzcgStartPage());
    fakes.lastPage->bands.clear();
    fakes.ClearCalls();
    Rows(3);
    ASSERT_EQ(0, qzcgEndPage(1));
    EXPECT_EQ(Bands(), (std::vector<std::string>{"0-2/2"}));  // no last band
    EXPECT_EQ(fakes.CallsOf("irac.EndPage"), (std::vector<std::string>{"irac.EndPage 1"}));
}

// A row shorter than the page is white on the right, a longer one is cut at
// the page's width; the page's width is the option's, pixelWidth is not read.
TEST_F(HostJobTest, ShortRowsArePaddedLongRowsCut)
{
    StartJob(4, 10);
    const uint8_t row[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const std::vector<uint8_t> expect = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 0xFF, 0xFF, 0,
                                         1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11,   12,   0};
    for (int pixelWidth : {4, 0, -7, 1000}) {
        SCOPED_TRACE(pixelWidth);
        ASSERT_EQ(0, qzcgStartPage());
        fakes.lastPage->bands.clear();
        ASSERT_EQ(0, qzcgRasterOut(row, 10, pixelWidth));
        ASSERT_EQ(0, qzcgRasterOut(row, 20, pixelWidth));
        ASSERT_EQ(0, qzcgEndPage(0));
        ASSERT_EQ(fakes.lastPage->bands.size(), 1u);
        EXPECT_EQ(fakes.lastPage->bands[0].bytes, expect);
        EXPECT_EQ(fakes.lastPage->bands[0].clip.right, 4);
    }
}

// The Color choice sets the row format: three bytes a pixel (R, G, B) for
// colour and when no Color was chosen, one gray byte for the black ones. A
// row of exactly that many bytes fills the page's width (nothing is padded).
TEST_F(HostJobTest, RowFormatFollowsTheColourChoice)
{
    const struct {
        const char* color;  // null: not chosen
        int bytesPerPixel;
        int stride;  // bytes a pixel in the band the job receives
    } cases[] = {{nullptr, 3, 4}, {"Color", 3, 4}, {"YellowBack", 3, 4}, {"Black", 1, 1}, {"Black2", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color ? c.color : "not chosen");
        ASSERT_EQ(0, Init());
        ASSERT_EQ(0, qzcgSetResource(1, path.c_str()));
        Options();
        if (c.color != nullptr) {
            ASSERT_EQ(0, qzcgSetPrintOption("Color", c.color));
        }
        StartJob(4, 10);
        ASSERT_EQ(0, qzcgStartPage());
        fakes.lastPage->bands.clear();
        std::vector<uint8_t> row(static_cast<size_t>(4 * c.bytesPerPixel));
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i + 1);
        ASSERT_EQ(0, qzcgRasterOut(row.data(), static_cast<int>(row.size()), 4));
        ASSERT_EQ(0, qzcgEndPage(0));
        ASSERT_EQ(fakes.lastPage->bands.size(), 1u);
        const std::vector<uint8_t>& band = fakes.lastPage->bands[0].bytes;
        ASSERT_GE(band.size(), static_cast<size_t>(4 * c.stride));
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < c.bytesPerPixel; ++k)
                EXPECT_EQ(band[static_cast<size_t>(x * c.stride + k)], x * c.bytesPerPixel + k + 1) << x << "," << k;
        ASSERT_EQ(0, qzcgEndJob());
    }
}

// The printable width and height are 0 until a job starts; from then on they
// are the page's row width and row count in pixels at the medium's source
// resolution (300 dpi for PP_Std_Speed: A4 less 70/300 inch each way).
TEST_F(HostJobTest, PageAttributesGiveTheRowWidth)
{
    unsigned width = 1, height = 1;
    ASSERT_EQ(0, qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_WIDTH, &width));
    ASSERT_EQ(0, qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_HEIGHT, &height));
    EXPECT_EQ(0u, width);
    EXPECT_EQ(0u, height);
    ASSERT_EQ(0, qzcgStartJob(&Capture, "job"));
    ASSERT_EQ(0, qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_WIDTH, &width));
    ASSERT_EQ(0, qzcgGetPageAttribute(QZCG_ATTR_PRINTABLE_HEIGHT, &height));
    EXPECT_EQ(2410u, width);   // 2480 - 70
    EXPECT_EQ(3438u, height);  // 3508 - 70
    // A row of that many pixels fills the page: its last pixel arrives.
    std::vector<uint8_t> row(3 * size_t{width}, 0);
    row[row.size() - 3] = 9;
    ASSERT_EQ(0, qzcgStartPage());
    ASSERT_EQ(0, qzcgRasterOut(row.data(), static_cast<int>(row.size()), static_cast<int>(width)));
    ASSERT_EQ(0, qzcgEndPage(0));
    ASSERT_EQ(fakes.lastPage->bands.size(), 1u);
    const qztest::FakeBand& band = fakes.lastPage->bands[0];
    EXPECT_EQ(band.clip.right, static_cast<int>(width));
    EXPECT_EQ(band.bytes.at(4 * size_t{width} - 4), 9);
    ASSERT_EQ(0, qzcgEndJob());
}

// Every job needs a medium and a page size; without either the job start
// fails with -1200 and writes nothing.
TEST_F(HostJobTest, AJobNeedsItsMediumAndPageSize)
{
    const struct {
        bool media, size;
        int result;
    } cases[] = {{false, false, -1200}, {true, false, -1200}, {false, true, -1200}, {true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.media) + std::to_string(c.size));
        ASSERT_EQ(0, Init());
        ASSERT_EQ(0, qzcgSetResource(1, path.c_str()));
        if (c.media) {
            ASSERT_EQ(0, qzcgSetPrintOption("MediaType", "PP_Std_Speed"));
        }
        if (c.size) {
            ASSERT_EQ(0, qzcgSetPrintOption("PageSize", "A4_ASF"));
        }
        g_stream.clear();
        EXPECT_EQ(c.result, qzcgStartJob(&Capture, "job"));
        EXPECT_EQ(g_stream.empty(), c.result != 0);
    }
}

TEST_F(HostJobTest, TwoPageJobStream)
{
    // Each end of page spools three bytes through the job's spooler.
    fakes.sequencer.endPageSpool = {0x1B, 'P', 0x0C};
    StartJob();
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(0, qzcgStartPage());
        Rows(3);
        ASSERT_EQ(0, qzcgEndPage(0));
    }
    ASSERT_EQ(0, qzcgEndJob());

    // The whole stream, byte for byte.
    const std::vector<uint8_t> expected = {
        // Job-language header: three zeros, ESC 01, two language lines.
        0x00, 0x00, 0x00, 0x1B, 0x01, '@', 'V', 'Q', 'Z', ' ', '1', '2', '8', '4', '.', '4', 0x0A,
        '@', 'V', 'Q', 'Z', ' ', ' ', ' ', ' ', ' ', 0x0A,
        0x1B, 0x40, 0x1B, 0x40,  // reset, twice
        // Enter remote mode: ESC ( R, length 8, a zero, "REMOTE1".
        0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1',
        // TI, length 8: a zero, year 2026 high byte first, 12-12 06:19:17.
        'T', 'I', 0x08, 0x00, 0x00, 0x07, 0xEA, 0x0C, 0x0C, 0x06, 0x13, 0x11,
        'J', 'S', 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // JS, four zeros
        // JH: name length 3 + 6, a zero, six zeros, then the name "job".
        'J', 'H', 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'j', 'o', 'b',
        'H', 'D', 0x03, 0x00, 0x00, 0x03, 0x04,  // HD, length 3: 00 03 04
        0x1B, 0x00, 0x00, 0x00,                  // leave remote mode
        // What the job spooled: one block per page.
        0x1B, 'P', 0x0C,
        0x1B, 'P', 0x0C,
        // Trailer: reset, remote mode, LD, JE with a zero, leave remote mode.
        0x1B, 0x40,
        0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1',
        'L', 'D', 0x00, 0x00,
        'J', 'E', 0x01, 0x00, 0x00,
        0x1B, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(g_stream, expected);
    EXPECT_TRUE(std::equal(kHeaderStart.begin(), kHeaderStart.end(), expected.begin()));
    EXPECT_TRUE(EndsWith(expected, kTrailer));
    EXPECT_EQ(lp_info->pageInfo[PAGE_INFO_PAGE_COUNT], 3u);
    EXPECT_EQ(fakes.CallsOf("mwcmd.EndPage").size(), 2u);
    EXPECT_EQ(fakes.pagesMade, 1);
}

TEST_F(HostJobTest, CallsOutOfOrder)
{
    const uint8_t row[12] = {};
    EXPECT_EQ(-1000, qzcgStartPage());  // no job
    EXPECT_EQ(-1000, qzcgRasterOut(row, 12, 4));
    StartJob();
    const size_t written = g_stream.size();
    EXPECT_EQ(-1000, qzcgStartJob(&Capture, "again"));
    EXPECT_EQ(written, g_stream.size());
    EXPECT_EQ(-1000, qzcgRasterOut(row, 12, 4));  // no page
    ASSERT_EQ(0, qzcgStartPage());
    void* pipeline = lp_info->lpPipeline;
    EXPECT_EQ(-1000, qzcgStartPage());
    EXPECT_EQ(pipeline, lp_info->lpPipeline);
    EXPECT_EQ(-1200, qzcgRasterOut(row, -1, 4));
    // A failing last band still ends the page.
    ASSERT_EQ(0, qzcgRasterOut(row, 12, 4));
    fakes.page.bandOutResult = -3001;
    fakes.ClearCalls();
    EXPECT_EQ(-1000, qzcgEndPage(0));
    EXPECT_EQ(fakes.CallsOf("mwcmd.EndPage").size(), 1u);
    EXPECT_EQ(nullptr, lp_info->lpPipeline);
    fakes.page.bandOutResult = 0;
    // A page that cannot start leaves no pipeline.
    fakes.page.startPageResult = -3002;
    EXPECT_EQ(-1000, qzcgStartPage());
    EXPECT_EQ(nullptr, lp_info->lpPipeline);
    EXPECT_EQ(nullptr, lp_info->lpRasterContext);
    // Ending a page that is not open fails and counts no page.
    const uint32_t pages = lp_info->pageInfo[PAGE_INFO_PAGE_COUNT];
    fakes.ClearCalls();
    EXPECT_EQ(-1000, qzcgEndPage(0));
    EXPECT_EQ(pages, lp_info->pageInfo[PAGE_INFO_PAGE_COUNT]);
    EXPECT_TRUE(fakes.CallsOf("mwcmd.EndPage").empty());
    // Ending a job that is not open fails and writes nothing.
    ASSERT_EQ(0, qzcgEndJob());
    g_stream.clear();
    EXPECT_EQ(-1000, qzcgEndJob());
    EXPECT_TRUE(g_stream.empty());
}

TEST_F(HostJobTest, FailingEndOfJobWritesNoTrailer)
{
    StartJob();
    ASSERT_EQ(0, qzcgStartPage());
    Rows(2);
    ASSERT_EQ(0, qzcgEndPage(0));
    fakes.sequencer.endDocThrows = "Spooler Exception";
    g_stream.clear();
    EXPECT_EQ(-1000, qzcgEndJob());
    EXPECT_TRUE(g_stream.empty());
    EXPECT_EQ(nullptr, lp_info->hTolva);
}

TEST_F(HostJobTest, PrintStreamFailures)
{
    g_answer = -1;
    EXPECT_EQ(-1000, qzcgStartJob(&Capture, "job"));  // header
    EXPECT_EQ(nullptr, lp_info->hTolva);
    g_answer = 0;
    StartJob();
    ASSERT_EQ(0, qzcgStartPage());
    Rows(2);
    ASSERT_EQ(0, qzcgEndPage(0));
    g_answer = 0x7FFFFFFF;  // over-long answers
    EXPECT_EQ(-1000, qzcgEndJob());  // trailer
}

// Release, a second Initialize and EndJob with a page open end that page
// first as EndPage(0) does (its rows reach the page object), then the job:
// Release and Initialize without the trailer, EndJob with it.
TEST_F(HostJobTest, APageOpenAtTheEndOfTheJobOrSessionEndsFirst)
{
    enum class End { Release, Initialize, EndJob };
    for (End end : {End::Release, End::Initialize, End::EndJob}) {
        SCOPED_TRACE(static_cast<int>(end));
        if (lp_info == nullptr) {
            ASSERT_EQ(0, Init());
        }
        ASSERT_EQ(0, qzcgSetResource(1, path.c_str()));
        Options();
        StartJob();
        ASSERT_EQ(0, qzcgStartPage());
        Rows(3);
        fakes.ClearCalls();
        g_stream.clear();
        switch (end) {
        case End::Release:
            EXPECT_EQ(0, qzcgRelease());
            EXPECT_EQ(nullptr, lp_info);
            break;
        case End::Initialize:
            EXPECT_EQ(0, Init());
            EXPECT_EQ(nullptr, lp_info->hTolva);
            break;
        case End::EndJob:
            EXPECT_EQ(0, qzcgEndJob());
            EXPECT_EQ(nullptr, lp_info->hTolva);
            EXPECT_EQ(nullptr, lp_info->lpPipeline);
            break;
        }
        EXPECT_EQ(fakes.CallsOf("page.BandOut").size(), 1u);  // row 2, which the pipeline held
        EXPECT_EQ(fakes.CallsOf("mwcmd.EndPage").size(), 1u);
        EXPECT_EQ(fakes.CallsOf("irac.EndJob").size(), 1u);
        EXPECT_EQ(EndsWith(g_stream, kTrailer), end == End::EndJob);
    }
}

// A job start that fails after its header was made writes nothing, and
// leaves no job.
TEST_F(HostJobTest, AFailedJobStartWritesNothing)
{
    fakes.passEngineBinderThrows = -401;
    EXPECT_EQ(-1000, qzcgStartJob(&Capture, "job"));
    EXPECT_TRUE(g_stream.empty());
    EXPECT_EQ(nullptr, lp_info->hTolva);
    // Without a resource file: the same.
    ASSERT_EQ(0, qzcgRelease());
    ASSERT_EQ(0, Init());
    fakes.passEngineBinderThrows = 0;
    Options();
    EXPECT_EQ(-1000, qzcgStartJob(&Capture, "job"));
    EXPECT_TRUE(g_stream.empty());
    EXPECT_EQ(nullptr, lp_info->hTolva);
    // qzcgSetResource only keeps the path: a file that is missing, not a
    // file, empty, cut short or not a resource file fails the job start in
    // the same way, and the loader says why on standard error.
    const std::string missing = qztest::TempPath("missing.rsc");
    const std::string empty = qztest::TempPath("empty.rsc");
    std::ofstream{empty};
    const std::string picture = qztest::TempPath("picture.ppm");
    std::ofstream{picture} << "P6\n16 4\n255\n" << std::string(16 * 4 * 3, '\xC8');
    qztest::ResourceFileBuilder two;
    two.Add(20050, 3000, {1, 2, 3, 4}).Add(20000, 3000, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::string cut = qztest::TempPath("cut.rsc");
    two.TruncateTo(two.DataOffset(1) + 3).WriteTo(cut);
    const struct {
        std::string path;
        std::string message;
    } unreadable[] = {
        {missing, "RES MGR : Failed to open Res File " + missing + "\n"},
        {qztest::TempDir(), "RES MGR : "},
        {empty, "RES MGR : Res File " + empty + " is empty\n"},
        {picture, "RES MGR : Res File " + picture + " is not a resource file"},
        {cut, "RES MGR : Res File " + cut + " is shorter than its index: "},
    };
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.path);
        ASSERT_EQ(0, qzcgSetResource(1, u.path.c_str()));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(-1000, qzcgStartJob(&Capture, "job"));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(u.message), std::string::npos) << said;
        EXPECT_TRUE(g_stream.empty());
        EXPECT_EQ(nullptr, lp_info->hTolva);
    }
    // The job that starts afterwards writes its header once.
    ASSERT_EQ(0, qzcgSetResource(1, path.c_str()));
    StartJob();
    EXPECT_TRUE(std::equal(kHeaderStart.begin(), kHeaderStart.end(), g_stream.begin()));
    EXPECT_EQ(std::search(g_stream.begin() + 1, g_stream.end(), kHeaderStart.begin(), kHeaderStart.end()),
              g_stream.end());
}

TEST_F(HostJobTest, ReleaseWritesTheClosingJobOnWordFive)
{
    StartJob();
    ASSERT_EQ(0, qzcgEndJob());
    g_stream.clear();
    fakes.ClearCalls();
    lp_info->pageInfo[PAGE_INFO_SWITCH_CLOSE] = 1;
    EXPECT_EQ(0, qzcgRelease());
    EXPECT_TRUE(std::equal(kHeaderStart.begin(), kHeaderStart.end(), g_stream.begin()));
    EXPECT_TRUE(EndsWith(g_stream, kTrailer));
    EXPECT_EQ(fakes.CallsOf("irac.StartJob").size(), 1u);
    EXPECT_EQ(fakes.iracInits.size(), 2u);
}

}  // namespace
