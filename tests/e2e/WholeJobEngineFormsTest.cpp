// Whole jobs through the host interface with the halftone engine set up as
// an engine host sets it up (tests/support/ConfiguredEngine: intent plane,
// user colour table, white-print values), on the exact-LUT model with matrix
// dither in the four-pass mode. No print option selects these forms; the
// job's own band path reaches them once the engine has them. Each case
// decodes the stream dot for dot to the rows the page object handed on
// (recorded in front of the pass engine), its dot counts agree with the
// decoded dots, and the rows show the form:
//  - user table (entry 1: ink 4 at 255; two rows), rectangles of host
//    colour (1, 1, 1) and (1, 1, 5): the first prints ink 4 at every dot and
//    nothing else, the second (past the table's rows) no dot, every other
//    row as the job without the engine set-up;
//  - white-ink model, white print mode 1 without flags: every ink but 16 as
//    the plain white-ink job, no ink 16;
//  - white-ink model, mode 0 with the derivation (weights 4096, caps at the
//    maximum, U the full amount, L 0, gain 1): white paper gets ink 16 at
//    every dot, black none, and no other ink prints;
//  - pattern-dither levels at inks 1 and 2 (the model's LUT, its linear
//    dot rate making each upper value the level): every other ink prints
//    as the job without levels, inks 1 and 2 too wherever black prints (the
//    stripes, above the level), and differ on the light patch; with a user
//    table a marked rectangle prints its entry exactly and every other line
//    as the job with levels alone.
//  - RH data (job-mode bit 2) on the UBEC model: the stream is the plain
//    job's byte for byte, and every instance serves its RH blocks until it
//    is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "job/JobMakers.h"
#include "jfk_engine.h"
#include "qzcg.h"
#include "support/ConfiguredEngine.h"
#include "support/EngineResources.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "support/PageRecorder.h"
#include "RasterStream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qztest::CapturedPage;

constexpr int kBits = 2;
constexpr int kPitch = 2;  // the four-pass mode interleaves two rasters
constexpr int kWidth = 128, kHeight = 48;

struct Rgb {
    uint8_t r, g, b;
};

class Page {
public:
    explicit Page(Rgb fill) : rgb_(static_cast<size_t>(kWidth) * kHeight * 3)
    {
        Fill(0, 0, kWidth, kHeight, fill);
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = &rgb_[(static_cast<size_t>(y) * kWidth + x) * 3];
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            }
    }
    // Stripes of 16 pixels of the eight corner colours: every ink prints.
    void Stripes(int y0, int y1)
    {
        for (int x = 0; x < kWidth; x += 16) {
            const int k = x / 16;
            Fill(x, y0, x + 16, y1,
                 Rgb{static_cast<uint8_t>(k & 1 ? 255 : 0), static_cast<uint8_t>(k & 2 ? 255 : 0),
                     static_cast<uint8_t>(k & 4 ? 255 : 0)});
        }
    }
    const Bytes& Rows() const { return rgb_; }

private:
    Bytes rgb_;
};

struct Job {
    CapturedPage page;
    std::vector<jobstream::JobItem> items;
    Bytes stream;
};

// Prints one page; with a setup the engine binder is the configured one.
Job Print(const std::string& model, const Page& page, const qztest::EngineSetup* setup,
          const char* mediaType = "PP_CAD_Speed", const char* mode = "Q-Std")
{
    Bytes& stream = qztest::host::Stream();
    stream.clear();
    qztest::CapturedPages().clear();
    tagJOBMAKERS makers = DefaultJobMakers();
    makers.OutputModule = &qztest::RecordingOutputModule;
    if (setup != nullptr) {
        qztest::SetEngineSetup(*setup);
        makers.EngineBinder = &qztest::ConfiguredEngineBinder;
    }
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                  &marker,  &marker,            &marker,           &marker};
    EXPECT_EQ(qzcgInitialize("e2e", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"MediaType", mediaType},
                                      {"PageSize", "A4_ASF"},
                                      {"Color", "Color"},
                                      {"HighSpeed", "Off"},
                                      {"Mode", mode}})
        EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
    if (qzcgStartJob(qztest::host::Capture, "forms") == QZCG_OK) {
        int rc = qzcgStartPage();
        EXPECT_EQ(rc, QZCG_OK);
        for (int y = 0; y < kHeight && rc == QZCG_OK; ++y)
            rc = qzcgRasterOut(const_cast<uint8_t*>(&page.Rows()[static_cast<size_t>(y) * kWidth * 3]), kWidth * 3,
                               kWidth);
        EXPECT_EQ(rc, QZCG_OK);
        EXPECT_EQ(qzcgEndPage(rc == QZCG_OK ? 0 : 1), QZCG_OK);
        EXPECT_EQ(qzcgEndJob(), QZCG_OK);
    } else {
        ADD_FAILURE() << "the job did not start";
    }
    qzcgRelease();
    SetJobMakersForTest(previous);
    Job job;
    job.stream = stream;
    if (qztest::CapturedPages().size() == 1) job.page = qztest::CapturedPages()[0];
    else ADD_FAILURE() << qztest::CapturedPages().size() << " pages recorded";
    std::string error;
    jobstream::PassRasterReader reader;
    EXPECT_TRUE(jobstream::ParseJobStream(job.stream, &job.items, &error, &reader)) << error;
    return job;
}

// The stream decodes to the recorded rows dot for dot (inks in `empty`
// without a dot), and its dot counts are the decoded dots: per plane in the
// model's ink order, large dots only, thousands per page summed, a tenth.
void ExpectStreamIsThePage(const Job& job, const std::array<uint8_t, 8>& inks, const std::vector<uint8_t>& empty)
{
    const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(job.items);
    ASSERT_EQ(spans.size(), 1u);
    const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(job.items, spans[0], kPitch);
    ASSERT_FALSE(e.Empty());
    const std::vector<jobstream::JobItem> pageItems(job.items.begin() + static_cast<long>(spans[0].first),
                                                 job.items.begin() + static_cast<long>(spans[0].end));
    jobstream::RasterStream s({.bits = kBits, .pitch = kPitch, .startLine = -e.firstLine, .leftOffset = e.firstDot,
                            .dots = e.endDot - e.firstDot, .lines = e.endLine - e.firstLine, .headOffsets = {},
                            .codes = {}, .layers = {}});
    ASSERT_TRUE(s.Decode(jobstream::PassOutput(job.stream, pageItems))) << s.Error();
    qztest::ExpectPageMatches(job.page, s, e, kBits, empty);
    std::vector<std::array<uint32_t, 3>> counted;
    ASSERT_TRUE(jobstream::StreamDotCounts(job.items, &counted));
    ASSERT_EQ(counted.size(), inks.size());
    for (size_t i = 0; i < inks.size(); ++i) {
        long dots = 0;
        for (int y = 0; y < e.endLine - e.firstLine; ++y)
            for (int x = 0; x < e.endDot - e.firstDot; ++x) dots += s.Dot(inks[i], y, x) != 0;
        const std::array<uint32_t, 3> want = {0, 0, static_cast<uint32_t>(dots / 1000 / 10)};
        EXPECT_EQ(counted[i], want) << "ink " << int(inks[i]);
    }
}

// Index of ink `code` among a page's rows, and its dots on one line.
size_t Row(const CapturedPage& p, uint8_t code)
{
    return static_cast<size_t>(std::find(p.codes.begin(), p.codes.end(), code) - p.codes.begin());
}
std::vector<uint32_t> DotsOn(const CapturedPage& p, uint32_t line, uint8_t code)
{
    std::vector<uint32_t> xs;
    const auto it = p.lines.find(line);
    if (it == p.lines.end()) return xs;
    const std::vector<uint8_t>& row = it->second[Row(p, code)];
    for (uint32_t x = 0; x < p.width * (8 / kBits); ++x)
        if (qztest::CapturedDot(row, x, kBits) != 0) xs.push_back(x);
    return xs;
}

TEST(WholeJobEngineForms, UserTablePrintsItsEntryExactly)
{
    const std::string model = qztest::WriteModelResourceFile("forms-user.rsc", {.passResource = true, .exactLut = true});
    // White paper; rows 8-15 the two marked rectangles (even-aligned, so
    // they fill whole bands and blocks), rows 24-39 stripes of every ink.
    Page page(Rgb{255, 255, 255});
    page.Fill(16, 8, 48, 16, Rgb{1, 1, 1});
    page.Fill(64, 8, 96, 16, Rgb{1, 1, 5});
    page.Stripes(24, 40);
    qztest::EngineSetup setup;
    Bytes entries(2 * qztest::kModelInks.size(), 0);
    entries[qztest::kModelInks.size() + 1] = 255;  // entry 1: ink 4 (LUT order 1) at 255
    setup.userColor = qztest::UserColorTable(8, 2, entries);

    const Job user = Print(model, page, &setup);
    ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(user, qztest::kModelInks, {}));
    const Job plain = Print(model, page, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(plain, qztest::kModelInks, {}));

    // The lines that differ from the job without the set-up (which prints
    // the near-black rectangles through the LUT) are the rectangles' eight;
    // there ink 4 prints the first rectangle's 32 dots, side by side, and
    // nothing else prints: the second rectangle's entry lies past the table.
    std::vector<uint32_t> differ;
    for (const auto& [line, rows] : user.page.lines) {
        const auto it = plain.page.lines.find(line);
        if (it == plain.page.lines.end() || it->second != rows) differ.push_back(line);
    }
    ASSERT_EQ(differ.size(), 8u);
    EXPECT_EQ(differ.back() - differ.front(), 7u);
    for (uint32_t line : differ) {
        SCOPED_TRACE(line);
        const std::vector<uint32_t> ink4 = DotsOn(user.page, line, 4);
        ASSERT_EQ(ink4.size(), 32u);
        EXPECT_EQ(ink4.back() - ink4.front(), 31u);
        for (uint8_t code : qztest::kModelInks) {
            if (code == 4) continue;
            EXPECT_TRUE(DotsOn(user.page, line, code).empty()) << "ink " << int(code);
        }
    }
}

TEST(WholeJobEngineForms, WhitePrintWithoutFlagsDropsTheWhiteInk)
{
    const std::string model = qztest::WriteModelResourceFile(
        "forms-white.rsc", {.passResource = true, .exactLut = true, .whiteInk = true});
    Page page(Rgb{255, 255, 255});
    page.Stripes(4, 20);
    page.Stripes(28, 44);
    qztest::EngineSetup setup;
    setup.values = {{JFK_VALUE_WPRINT_OUTPUT, {1}}};
    const Job white = Print(model, page, &setup);
    ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(white, qztest::kWhiteModelInks, {qztest::kWhiteInk}));
    const Job plain = Print(model, page, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(plain, qztest::kWhiteModelInks, {}));
    ASSERT_EQ(white.page.lines.size(), plain.page.lines.size());
    for (const auto& [line, rows] : plain.page.lines) {
        const auto it = white.page.lines.find(line);
        ASSERT_NE(it, white.page.lines.end()) << line;
        for (size_t c = 0; c < rows.size(); ++c) {
            if (plain.page.codes[c] == qztest::kWhiteInk) continue;
            EXPECT_EQ(it->second[c], rows[c]) << "line " << line << " ink " << int(plain.page.codes[c]);
        }
    }
}

TEST(WholeJobEngineForms, WhitePrintModeZeroPrintsWhiteUnderPaperOnly)
{
    const std::string model = qztest::WriteModelResourceFile(
        "forms-white0.rsc", {.passResource = true, .exactLut = true, .whiteInk = true});
    // Left half white paper, right half black.
    Page page(Rgb{255, 255, 255});
    page.Fill(kWidth / 2, 0, kWidth, kHeight, Rgb{0, 0, 0});
    const std::vector<uint32_t> ink = qztest::WhiteUnderPaperInk();
    ASSERT_EQ(ink.size(), 27u);
    qztest::EngineSetup setup;
    setup.values = {{JFK_VALUE_WPRINT_OUTPUT, {0}}, {JFK_VALUE_WPRINT_INK, ink}};
    const Job job = Print(model, page, &setup);
    std::vector<uint8_t> others(qztest::kWhiteModelInks.begin(), qztest::kWhiteModelInks.end() - 1);
    ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(job, qztest::kWhiteModelInks, others));
    // The job pads every row with white paper to the printable width: ink 16
    // covers each line but the image's black half, 64 dots side by side.
    long blackLines = 0;
    for (const auto& [line, rows] : job.page.lines) {
        const std::vector<uint32_t> w = DotsOn(job.page, line, qztest::kWhiteInk);
        if (w.empty()) continue;
        const uint32_t gap = w.back() - w.front() + 1 - static_cast<uint32_t>(w.size());
        if (gap == 0) continue;
        ++blackLines;
        EXPECT_EQ(gap, static_cast<uint32_t>(kWidth / 2)) << line;
        size_t holes = 0;  // runs of missing dots
        for (size_t i = 1; i < w.size(); ++i) holes += w[i] != w[i - 1] + 1;
        EXPECT_EQ(holes, 1u) << line;
    }
    EXPECT_EQ(blackLines, kHeight);
}

// Levels of 48 at inks 1 and 2 (the first two positions of the model's
// output order), for both intents.
qztest::EngineSetup PdSetup()
{
    std::vector<uint32_t> levels(12, 0);
    levels[0] = levels[1] = 48;
    qztest::EngineSetup setup;
    setup.values = {{JFK_VALUE_PATTERN_DITHER1, levels}, {JFK_VALUE_PATTERN_DITHER2, levels}};
    return setup;
}

// White paper; rows 4-19 stripes of every ink (inks 1 and 2 at 0 or far
// above the level), rows 24-39 light cyan beside light magenta, neither
// with black, whose inks 1 and 2 the job gives in 1 .. 48 and the
// re-lookup changes.
Page PdPage()
{
    Page page(Rgb{255, 255, 255});
    page.Stripes(4, 20);
    page.Fill(0, 24, kWidth / 2, 40, Rgb{200, 255, 255});
    page.Fill(kWidth / 2, 24, kWidth, 40, Rgb{255, 200, 255});
    return page;
}

bool HasDots(const std::vector<uint8_t>& row)
{
    return std::any_of(row.begin(), row.end(), [](uint8_t b) { return b != 0; });
}

// The job with levels against the one without: the same lines, every ink
// but 1 and 2 equal; inks 1 and 2 equal on every line with black, and
// each different on some light-patch line.
void ExpectOnlyLightInks12Differ(const Job& pd, const Job& plain)
{
    ASSERT_EQ(pd.page.codes, plain.page.codes);
    ASSERT_EQ(pd.page.lines.size(), plain.page.lines.size());
    const size_t ink0 = Row(plain.page, 0), ink1 = Row(plain.page, 1), ink2 = Row(plain.page, 2);
    int differ1 = 0, differ2 = 0, dark = 0;
    for (const auto& [line, rows] : plain.page.lines) {
        const auto it = pd.page.lines.find(line);
        ASSERT_NE(it, pd.page.lines.end()) << line;
        for (size_t c = 0; c < rows.size(); ++c) {
            if (c == ink1 || c == ink2) continue;
            EXPECT_EQ(it->second[c], rows[c]) << "line " << line << " ink " << int(plain.page.codes[c]);
        }
        if (HasDots(rows[ink0])) {
            ++dark;
            EXPECT_EQ(it->second[ink1], rows[ink1]) << "line " << line;
            EXPECT_EQ(it->second[ink2], rows[ink2]) << "line " << line;
        } else {
            differ1 += it->second[ink1] != rows[ink1];
            differ2 += it->second[ink2] != rows[ink2];
        }
    }
    EXPECT_GT(dark, 0);
    EXPECT_GT(differ1, 0);
    EXPECT_GT(differ2, 0);
}

// Matrix dither at 600 dpi (pattern-dither Normal), at 300 dpi (every row
// reaches the engine twice at scale 2: pattern-dither expansion) and
// hybrid error diffusion (conversion by JFK_ConvertColor).
TEST(WholeJobEngineForms, PatternDitherChangesOnlyLightInks12)
{
    const std::string model = qztest::WriteModelResourceFile("forms-pd.rsc", {.passResource = true});
    const Page page = PdPage();
    const qztest::EngineSetup setup = PdSetup();
    for (const auto& [media, mode] : {std::pair<const char*, const char*>{"PP_CAD_Speed", "Q-Std"},
                                      {"PP_Std_Speed", "Q-Std"},
                                      {"PP_CAD_Speed", "CAD"}}) {
        SCOPED_TRACE(std::string(media) + " " + mode);
        const Job pd = Print(model, page, &setup, media, mode);
        ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(pd, qztest::kModelInks, {}));
        const Job plain = Print(model, page, nullptr, media, mode);
        ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(plain, qztest::kModelInks, {}));
        ExpectOnlyLightInks12Differ(pd, plain);
    }
}

// Levels and a user table: the marked rectangle (rows 42-45) prints entry
// 1 (ink 4 at 255) and nothing else; every other line is the levels-only
// job's.
TEST(WholeJobEngineForms, PatternDitherWithUserTablePrintsItsEntryExactly)
{
    const std::string model = qztest::WriteModelResourceFile("forms-pd-user.rsc", {.passResource = true});
    Page page = PdPage();
    page.Fill(16, 42, 48, 46, Rgb{1, 1, 1});
    qztest::EngineSetup setup = PdSetup();
    const Job levels = Print(model, page, &setup);
    ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(levels, qztest::kModelInks, {}));
    Bytes entries(2 * qztest::kModelInks.size(), 0);
    entries[qztest::kModelInks.size() + 1] = 255;
    setup.userColor = qztest::UserColorTable(8, 2, entries);
    const Job user = Print(model, page, &setup);
    ASSERT_NO_FATAL_FAILURE(ExpectStreamIsThePage(user, qztest::kModelInks, {}));

    std::vector<uint32_t> differ;
    for (const auto& [line, rows] : user.page.lines) {
        const auto it = levels.page.lines.find(line);
        if (it == levels.page.lines.end() || it->second != rows) differ.push_back(line);
    }
    ASSERT_EQ(differ.size(), 4u);
    EXPECT_EQ(differ.back() - differ.front(), 3u);
    for (uint32_t line : differ) {
        SCOPED_TRACE(line);
        const std::vector<uint32_t> ink4 = DotsOn(user.page, line, 4);
        ASSERT_EQ(ink4.size(), 32u);
        EXPECT_EQ(ink4.back() - ink4.front(), 31u);
        for (uint8_t code : qztest::kModelInks) {
            if (code == 4) continue;
            EXPECT_TRUE(DotsOn(user.page, line, code).empty()) << "ink " << int(code);
        }
    }
}

// RH data asked for by the engine host: the print is the job's without it
// byte for byte; each of the job's instances serves, before it is deleted,
// the index of the model's eight colours, the 16 x 16 UBEC matrix with its
// one table set; without the bit they serve none.
TEST(WholeJobEngineForms, RhDataLeavesThePrintAsItIs)
{
    const std::string model =
        qztest::WriteModelResourceFile("forms-rh.rsc", {.passResource = true, .exactLut = true, .ubecDither = true});
    Page page(Rgb{255, 255, 255});
    page.Stripes(4, 20);
    page.Stripes(28, 44);
    struct Served {
        int instances = 0, withData = 0, refused = 0;
        std::vector<std::string> wrong;
    } served;
    qztest::EngineSetup setup;
    setup.beforeDelete = [&served](void* handle) {
        ++served.instances;
        unsigned char* data = nullptr;
        int size = 0;
        const uint32_t rc = JFK_GetRHData(handle, &data, &size);
        if (rc == 1702) {
            ++served.refused;  // no RH data asked for
            return;
        }
        if (rc != 0) return served.wrong.push_back("JFK_GetRHData " + std::to_string(rc));
        ++served.withData;
        const auto* index = reinterpret_cast<const _JFK_RH_INDEX*>(data);
        if (index->common.ucColorNum != 8)
            served.wrong.push_back("colours " + std::to_string(index->common.ucColorNum));
        const auto* d = reinterpret_cast<const _JFK_RH_DITHER*>(
            JFK_GetRHDitherData(handle, &data, &size, 0) == 0 ? data : nullptr);
        if (d == nullptr || d->ucDitherNum != 1 || d->ausWidth[0] != 16 || d->ausHeight[0] != 16)
            served.wrong.push_back("dither");
        const auto* u =
            reinterpret_cast<const _JFK_RH_UBEC*>(JFK_GetRHUBECData(handle, &data, &size, 0) == 0 ? data : nullptr);
        if (u == nullptr || u->ulUbecNum != 1) served.wrong.push_back("UBEC");
    };
    const Job plain = Print(model, page, &setup);
    EXPECT_GT(served.instances, 0);
    EXPECT_EQ(served.refused, served.instances);
    served = Served{};
    setup.jobModeBits = JFK_JOBMODE_RH;
    const Job rh = Print(model, page, &setup);
    EXPECT_GT(served.instances, 0);
    EXPECT_EQ(served.withData, served.instances);
    EXPECT_TRUE(served.wrong.empty()) << served.wrong.front();
    EXPECT_EQ(rh.stream, plain.stream);
    EXPECT_GT(rh.page.lines.size(), 0u);
}

}  // namespace
