// Whole jobs through the host interface on the generated model resource
// file: the stream is read back command by command and its raster part
// decoded into dots, which are compared with what the input image implies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using jobstream::JobItem;
using jobstream::JobItemKind;
using Bytes = std::vector<uint8_t>;

using qztest::host::Alloc;
using qztest::host::Capture;
using qztest::host::FixedTime;
using qztest::host::Free;
Bytes& g_stream = qztest::host::Stream();
bool& g_refuse = qztest::host::RefuseStream();  // the print stream fails every call

std::string ModelFile(const qztest::ModelRecipe& recipe)
{
    return qztest::WriteModelResourceFile("model.rsc", recipe);
}

struct Image {
    int width = 0, height = 0;
    Bytes rgb;
    const uint8_t* Pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct JobResult {
    int startJob = 0, startPage = 0, rows = 0, endPage = 0, endJob = 0;
};

using Options = std::vector<std::pair<const char*, const char*>>;

// Prints the pages of one job on the raster route with the options beside
// the medium (600 dpi in and out) and the page size; every call's code kept.
JobResult PrintJob(const std::string& resource, const std::vector<Image>& pages, const Options& options = {})
{
    JobResult r;
    g_stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, FixedTime, &marker, &marker, &marker, &marker};
    EXPECT_EQ(qzcgInitialize("e2e", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, resource.c_str()), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("MediaType", "PP_CAD_Speed"), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("PageSize", "A4_ASF"), QZCG_OK);
    for (const auto& [key, value] : options) EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
    r.startJob = qzcgStartJob(Capture, "e2e");
    if (r.startJob == QZCG_OK) {
        for (const Image& img : pages) {
            r.startPage = qzcgStartPage();
            if (r.startPage != QZCG_OK) break;
            for (int y = 0; y < img.height && r.rows == 0; ++y)
                r.rows = qzcgRasterOut(img.Pixel(0, y), img.width * 3, img.width);
            r.endPage = qzcgEndPage(r.rows == 0 ? 0 : 1);
            if (r.rows != QZCG_OK || r.endPage != QZCG_OK) break;
        }
        r.endJob = qzcgEndJob();
    }
    qzcgRelease();
    return r;
}

// The captured stream as job items, raster commands read by the pass-raster
// reader; a failure carries the parser's message.
::testing::AssertionResult ParseStream(std::vector<JobItem>* items)
{
    std::string error;
    jobstream::PassRasterReader reader;
    if (jobstream::ParseJobStream(g_stream, items, &error, &reader)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
}

// Patches of the exact LUT's eight grid nodes right of a white margin.
Image Patches(int patch, int margin, int height)
{
    qztest::RgbPage p = qztest::ExactPatches(patch, margin, height);
    return {p.width, p.height, std::move(p.rgb)};
}

bool Inked(uint8_t code, const uint8_t* px) { return qztest::ExactLutInks(code, px); }

// The stream's items page by page: each page's items run from its first
// raster command after the previous form feed up to its own form feed.
std::vector<std::vector<JobItem>> Pages(const std::vector<JobItem>& items)
{
    std::vector<std::vector<JobItem>> pages(1);
    for (const JobItem& item : items) {
        pages.back().push_back(item);
        if (item.name == "FF") pages.emplace_back();
    }
    pages.pop_back();
    return pages;
}

// Room around the image on the decoded canvas (the four-pass mode's head
// starts above the page).
constexpr int kRoom = 64;
// A page of 4 x 5 inches: 1500 lines of 1/300 inch less 70 for the
// margins, at 600 dpi.
constexpr const char* kPageSize = "custom.4x5in";
constexpr int kPageLines = (1500 - 70) * 2;

// One print mode chosen by the host's options: a weave of the model (its
// medium and speed) and a halftone (Mode).
struct ModeCase {
    std::string name;
    const qztest::ModelWeave* weave;
    const char* mode;
    Options Host() const
    {
        return {{"PageSize", kPageSize}, {"Color", "Color"}, {"MediaType", weave->mediaType},
                {"HighSpeed", weave->highSpeed}, {"Mode", mode}};
    }
};

// Every weave with matrix dither; the one- and the four-pass weave with
// both hybrid error diffusion types too.
std::vector<ModeCase> ModeCases()
{
    std::vector<ModeCase> cases;
    for (const qztest::ModelWeave& w : qztest::kModelWeaves) cases.push_back({std::string(w.name) + ", matrix dither", &w, "Q-Std"});
    for (const qztest::ModelWeave* w : {&qztest::kModelWeaves[0], &qztest::kModelWeaves[1]})
        cases.push_back({std::string(w->name) + ", hybrid error diffusion", w, "CAD"});
    cases.push_back({std::string(qztest::kModelWeaves[0].name) + ", hybrid error diffusion of type 5", &qztest::kModelWeaves[0], "GIS"});
    return cases;
}

jobstream::RasterGeometry Geometry(const qztest::ModelWeave& w, int32_t startLine, int32_t leftOffset, int32_t dots,
                                int32_t lines)
{
    return {.bits = 2, .pitch = w.pitch, .startLine = startLine, .leftOffset = leftOffset, .dots = dots,
            .lines = lines, .headOffsets = {}, .codes = {}, .layers = qztest::ModelRowLayers(w)};
}

// Where the image's pixel (0, 0) lies on the canvas: where black (ink 0,
// full only at the black node) begins, against the image's first black
// pixel.
std::pair<int, int> Origin(const jobstream::RasterStream& s, const Image& img, int dots, int lines)
{
    int top = lines, left = dots;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < dots; ++x)
            if (s.Dot(0, y, x) != 0) {
                top = std::min(top, y);
                left = std::min(left, x);
            }
    int firstX = img.width, firstY = img.height;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (Inked(0, img.Pixel(x, y))) {
                firstX = std::min(firstX, x);
                firstY = std::min(firstY, y);
            }
    return {left - firstX, top - firstY};
}

struct PageCheck {
    long wrong = 0, inked = 0, printed = 0;
};

// Compares one ink's decoded canvas with the patches: every dot must be on
// exactly where the exact LUT gives the ink, printed once, and off
// everywhere else.
PageCheck CheckInk(const jobstream::RasterStream& s, const Image& img, uint8_t code, std::pair<int, int> origin, int dots,
                   int lines)
{
    PageCheck c;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < dots; ++x) {
            const int ix = x - origin.first, iy = y - origin.second;
            const bool inside = ix >= 0 && iy >= 0 && ix < img.width && iy < img.height;
            const bool want = inside && Inked(code, img.Pixel(ix, iy));
            const bool got = s.Dot(code, y, x) != 0;
            c.inked += want;
            c.printed += got;
            if (want != got || (got && s.Hits(code, y, x) != 1)) ++c.wrong;
        }
    return c;
}

TEST(WholeJob, ExactPatchesDecodeDotForDotInEveryModeAndHalftone)
{
    const std::string model = ModelFile({.passResource = true, .exactLut = true, .inkOnWhite = false});
    // Two pages of different length, the patches right of a white margin:
    // a short one, and one that fills the page's whole printable length, so
    // that the last passes of the page print its last rasters.
    const std::vector<Image> pages = {Patches(8, 10, 37), Patches(8, 10, kPageLines)};
    for (const ModeCase& k : ModeCases()) {
        SCOPED_TRACE(k.name);
        const JobResult r = PrintJob(model, pages, k.Host());
        ASSERT_EQ(r.startJob, QZCG_OK);
        ASSERT_EQ(r.startPage, QZCG_OK);
        ASSERT_EQ(r.rows, QZCG_OK);
        ASSERT_EQ(r.endPage, QZCG_OK);
        ASSERT_EQ(r.endJob, QZCG_OK);
        std::vector<JobItem> items;
        ASSERT_TRUE(ParseStream(&items));
        // Header, remote block, document start, pages, page ends, trailer.
        const std::string names = jobstream::ItemNames(items);
        for (const char* word : {"language header", "ESC @", "TI", "JS", "ESC ( G", "ESC i", "FF", "LD", "JE"})
            EXPECT_NE(names.find(word), std::string::npos) << word;
        EXPECT_LT(names.find("TI"), names.find("ESC i"));
        EXPECT_LT(names.rfind("ESC i"), names.rfind("FF"));
        EXPECT_LT(names.rfind("FF"), names.rfind("JE"));
        const std::vector<std::vector<JobItem>> printed = Pages(items);
        ASSERT_EQ(printed.size(), pages.size());
        std::array<std::vector<long>, qztest::kModelInks.size()> pageDots;
        for (size_t p = 0; p < pages.size(); ++p) {
            const Image& img = pages[p];
            const int dots = img.width + kRoom, lines = img.height + 2 * kRoom;
            jobstream::RasterStream s(Geometry(*k.weave, kRoom, 0, dots, lines));
            ASSERT_TRUE(s.Decode(jobstream::PassOutput(g_stream, printed[p]))) << "page " << p << ": " << s.Error();
            // Rows go out run-length coded in the modes that code them.
            EXPECT_EQ(s.CompressedHeaders() > 0, k.weave->compressed) << "page " << p;
            const std::pair<int, int> origin = Origin(s, img, dots, lines);
            for (size_t i = 0; i < qztest::kModelInks.size(); ++i) {
                const uint8_t code = qztest::kModelInks[i];
                const PageCheck c = CheckInk(s, img, code, origin, dots, lines);
                pageDots[i].push_back(c.printed);
                EXPECT_EQ(c.wrong, 0) << "page " << p << " ink " << int(code) << ": " << c.printed
                                      << " dots printed, " << c.inked << " expected";
                EXPECT_GT(c.inked, 0);
            }
        }
        // The job's own dot counts: per plane (in ink order) small, medium
        // and large dots of the whole job; the engine counts thousands of
        // dots per page, the job end sends a tenth of their sum. Only large
        // dots print here.
        std::vector<std::array<uint32_t, 3>> counted;
        ASSERT_TRUE(jobstream::StreamDotCounts(items, &counted));
        ASSERT_EQ(counted.size(), pageDots.size());
        for (size_t i = 0; i < counted.size(); ++i) {
            long thousands = 0;
            for (long d : pageDots[i]) thousands += d / 1000;
            const std::array<uint32_t, 3> want = {0, 0, static_cast<uint32_t>(thousands / 10)};
            EXPECT_EQ(counted[i], want) << "ink " << int(qztest::kModelInks[i]);
        }
    }
}

// Full tone prints every dot under matrix dither, whatever the model's
// matrix: each patch covers every pixel of each ink it lays (1.000), on the
// blue-noise matrix and on the 16 x 16 UBEC matrix, whose highest threshold
// once lay at full tone and left a pinhole every 16 dots across and down.
TEST(WholeJob, SolidPatchesPrintEveryDotOnEachMatrix)
{
    const std::vector<std::pair<const char*, qztest::ModelRecipe>> models = {
        {"blue noise", {.passResource = true, .exactLut = true}},
        {"UBEC", {.passResource = true, .exactLut = true, .ubecDither = true}},
    };
    const Image img = Patches(16, 10, 48);  // every patch covers the 16 x 16 matrix three times over
    const ModeCase k{"one pass", &qztest::kModelWeaves[0], "Q-Std"};
    for (const auto& [name, recipe] : models) {
        SCOPED_TRACE(name);
        const JobResult r = PrintJob(ModelFile(recipe), {img}, k.Host());
        ASSERT_EQ(r.endJob, QZCG_OK);
        std::vector<JobItem> items;
        ASSERT_TRUE(ParseStream(&items));
        const int dots = img.width + kRoom, lines = img.height + 2 * kRoom;
        jobstream::RasterStream s(Geometry(*k.weave, kRoom, 0, dots, lines));
        ASSERT_TRUE(s.Decode(jobstream::PassOutput(g_stream, items))) << s.Error();
        const std::pair<int, int> origin = Origin(s, img, dots, lines);
        for (uint8_t code : qztest::kModelInks) {
            const PageCheck c = CheckInk(s, img, code, origin, dots, lines);
            EXPECT_GT(c.inked, 0);
            EXPECT_EQ(c.printed, c.inked) << "ink " << int(code) << " covers " << double(c.printed) / double(c.inked);
            EXPECT_EQ(c.wrong, 0) << "ink " << int(code);
        }
    }
}

// A white top margin above a smooth mid grey, on two pages whose lengths end
// inside a band, printed with the test kit's LUT that gives white paper ink:
// the halftones put dots everywhere, and error diffusion carries its error
// to each line's right end. Whatever of it is printed, the job's own dot
// counts must be the dots decoded from the stream (per page the engine
// reads thousands, rounded half up; the job end sends a tenth of their sum).
// On the hybrid path the white top lines are the page's upper skip and are
// never printed, so they must not be counted either.
TEST(WholeJob, DotCountsAreTheDotsPrinted)
{
    const std::string model = ModelFile({.passResource = true, .exactLut = false, .inkOnWhite = true});
    auto page = [](int height) {
        Image img;
        img.width = 300;
        img.height = height;
        img.rgb.assign(static_cast<size_t>(img.width) * height * 3, 255);
        std::fill(img.rgb.begin() + static_cast<long>(img.width) * 3 * 150, img.rgb.end(), uint8_t{128});
        return img;
    };
    const std::vector<Image> pages = {page(301), page(223)};
    for (const ModeCase& k : ModeCases()) {
        SCOPED_TRACE(k.name);
        const JobResult r = PrintJob(model, pages, k.Host());
        ASSERT_EQ(r.endJob, QZCG_OK);
        std::vector<JobItem> items;
        ASSERT_TRUE(ParseStream(&items));
        const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
        ASSERT_EQ(spans.size(), pages.size());
        // Per ink (in plane order) and dot size 1..3: thousands of dots summed over the pages.
        std::vector<std::array<long, 3>> thousands;
        for (const jobstream::PageSpan& span : spans) {
            const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(items, span, k.weave->pitch);
            ASSERT_FALSE(e.Empty());
            const std::vector<JobItem> pageItems(items.begin() + static_cast<long>(span.first),
                                                 items.begin() + static_cast<long>(span.end));
            jobstream::RasterStream s(Geometry(*k.weave, -e.firstLine, e.firstDot, e.endDot - e.firstDot, e.endLine - e.firstLine));
            ASSERT_TRUE(s.Decode(jobstream::PassOutput(g_stream, pageItems))) << s.Error();
            const std::vector<std::array<long, 4>> dots = qztest::DotsBySize(s, e);
            for (size_t i = 0; i < dots.size(); ++i)
                EXPECT_GT(dots[i][1] + dots[i][2] + dots[i][3], 5000) << "ink " << int(qztest::kModelInks[i]);
            qztest::AddThousands(dots, &thousands);
        }
        qztest::ExpectStreamDotCounts(items, thousands);
    }
}

// The model prints as a person would: a flat mid grey comes out mainly in
// black (the LUT puts neutrals on black, not on five inks at once) and,
// under both halftones, with its dots spread evenly over the rows (the
// blue-noise matrix has no rows of its own, and hybrid error diffusion
// follows the matrix).
TEST(WholeJob, FlatGreyPrintsEvenlyAndMainlyInBlack)
{
    const std::string model = ModelFile({.passResource = true, .exactLut = false, .inkOnWhite = false});
    Image grey;
    grey.width = 256;
    grey.height = 96;
    grey.rgb.assign(static_cast<size_t>(grey.width) * grey.height * 3, 160);
    for (const char* mode : {"Q-Std", "CAD"}) {
        SCOPED_TRACE(mode);
        const JobResult r = PrintJob(model, {grey}, {{"Color", "Color"}, {"HighSpeed", "On"}, {"Mode", mode}});
        ASSERT_EQ(r.endJob, QZCG_OK);
        std::vector<JobItem> items;
        ASSERT_TRUE(ParseStream(&items));
        const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
        ASSERT_EQ(spans.size(), 1u);
        const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(items, spans[0], 1);
        ASSERT_FALSE(e.Empty());
        const int dots = e.endDot - e.firstDot, lines = e.endLine - e.firstLine;
        jobstream::RasterStream s(Geometry(qztest::kModelWeaves[0], -e.firstLine, e.firstDot, dots, lines));
        ASSERT_TRUE(s.Decode(jobstream::PassOutput(g_stream, items))) << s.Error();
        long black = 0, colour = 0;
        std::vector<long> blackRows(static_cast<size_t>(lines), 0);
        for (uint8_t code : qztest::kModelInks)
            for (int y = 0; y < lines; ++y)
                for (int x = 0; x < dots; ++x) {
                    if (s.Dot(code, y, x) == 0) continue;
                    if (code == 0) {
                        ++black;
                        ++blackRows[static_cast<size_t>(y)];
                    } else {
                        ++colour;
                    }
                }
        EXPECT_GT(black, 10 * colour) << black << " black dots, " << colour << " of the other inks";
        for (int y = grey.height; y < lines; ++y) EXPECT_EQ(blackRows[static_cast<size_t>(y)], 0) << "row " << y;
        // The page's rows lie at the top of the extent (the pass prints
        // further blank rows below them). Grey 160 is black at about 64 % of
        // the pixels (the host's gamma of 2.2); each row (the first and
        // last two aside) within a quarter of the mean.
        ASSERT_GE(lines, grey.height);
        double mean = 0;
        for (int y = 2; y + 2 < grey.height; ++y)
            mean += static_cast<double>(blackRows[static_cast<size_t>(y)]) / (grey.height - 4);
        EXPECT_GT(mean, 0.5 * grey.width);
        EXPECT_LT(mean, 0.8 * grey.width);
        for (int y = 2; y + 2 < grey.height; ++y) {
            EXPECT_GT(blackRows[static_cast<size_t>(y)], mean * 3 / 4) << "row " << y;
            EXPECT_LT(blackRows[static_cast<size_t>(y)], mean * 5 / 4) << "row " << y;
        }
    }
}

TEST(WholeJob, ModeOptionChoosesTheHalftone)
{
    // Patches of 0 and 255 print alike whatever the halftone; a grey ramp
    // does not: each Mode must give its own dots (matrix dither, and the
    // two hybrid error diffusion types), and the same Mode the same dots.
    const std::string model = ModelFile({.passResource = true, .exactLut = false, .inkOnWhite = false});
    Image ramp;
    ramp.width = 256;
    ramp.height = 24;
    for (int y = 0; y < ramp.height; ++y)
        for (int x = 0; x < ramp.width; ++x) ramp.rgb.insert(ramp.rgb.end(), 3, static_cast<uint8_t>(x));
    std::map<std::string, jobstream::StreamBytes> dots;
    for (const char* mode : {"Q-Std", "CAD", "GIS", "NoCMM"}) {
        SCOPED_TRACE(mode);
        const JobResult r = PrintJob(model, {ramp}, {{"Color", "Color"}, {"HighSpeed", "On"}, {"Mode", mode}});
        ASSERT_EQ(r.endJob, QZCG_OK);
        std::vector<JobItem> items;
        ASSERT_TRUE(ParseStream(&items));
        dots[mode] = jobstream::PassOutput(g_stream, items);
        EXPECT_FALSE(dots[mode].empty());
    }
    EXPECT_NE(dots["Q-Std"], dots["CAD"]);
    EXPECT_NE(dots["Q-Std"], dots["GIS"]);
    EXPECT_NE(dots["CAD"], dots["GIS"]);
    for (const char* mode : {"CAD", "GIS"}) {
        SCOPED_TRACE(mode);
        std::vector<JobItem> items;
        g_stream.clear();
        const JobResult r = PrintJob(model, {ramp}, {{"Color", "Color"}, {"HighSpeed", "On"}, {"Mode", mode}});
        ASSERT_EQ(r.endJob, QZCG_OK);
        ASSERT_TRUE(ParseStream(&items));
        const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(items, jobstream::PageSpans(items)[0], 1);
        // Moved, not copied: the items view its bytes.
        const jobstream::StreamBytes hybridStream = std::move(g_stream);
        g_stream.clear();
        PrintJob(model, {ramp}, {{"Color", "Color"}, {"HighSpeed", "On"}, {"Mode", "Q-Std"}});
        std::vector<JobItem> matrixItems;
        ASSERT_TRUE(ParseStream(&matrixItems));
        // The hybrid modes' matrix has eight levels: it places the dots of
        // the level below each tone, error diffusion the rest, so the ramp
        // keeps its tone (every ink's dots within 2 % of the matrix page's)
        // while a tenth of the dots or more lie elsewhere.
        const int dots = e.endDot - e.firstDot, lines = e.endLine - e.firstLine;
        jobstream::RasterStream hybrid(Geometry(qztest::kModelWeaves[0], -e.firstLine, e.firstDot, dots, lines));
        jobstream::RasterStream matrix(Geometry(qztest::kModelWeaves[0], -e.firstLine, e.firstDot, dots, lines));
        ASSERT_TRUE(hybrid.Decode(jobstream::PassOutput(hybridStream, items))) << hybrid.Error();
        ASSERT_TRUE(matrix.Decode(jobstream::PassOutput(g_stream, matrixItems))) << matrix.Error();
        const std::vector<std::array<long, 4>> h = qztest::DotsBySize(hybrid, e), m = qztest::DotsBySize(matrix, e);
        long differ = 0, all = 0;
        for (size_t i = 0; i < qztest::kModelInks.size(); ++i) {
            const uint8_t code = qztest::kModelInks[i];
            EXPECT_NEAR(double(h[i][3]), double(m[i][3]), 0.02 * double(m[i][3])) << "ink " << int(code);
            for (int y = 0; y < lines; ++y)
                for (int x = 0; x < dots; ++x) {
                    differ += (hybrid.Dot(code, y, x) != 0) != (matrix.Dot(code, y, x) != 0);
                    all += matrix.Dot(code, y, x) != 0;
                }
        }
        EXPECT_GT(differ, all / 10) << differ << " of " << all << " dots differ";
    }
    // Any other Mode prints with the matrix.
    EXPECT_EQ(dots["Q-Std"], dots["NoCMM"]);
}

TEST(WholeJob, ResourceFileWithoutPassResourceFailsJobStart)
{
    const std::string model = ModelFile({.passResource = false});
    const JobResult r = PrintJob(model, {Patches(4, 0, 4)});
    EXPECT_EQ(r.startJob, QZCG_ERR_FAILURE);
}

TEST(WholeJob, PrintStreamFailingMidPageEndsTheJobCleanly)
{
    // The stream takes the job header, then fails: the page's data cannot
    // leave, the host sees -1000, and the job still ends and releases
    // everything (the sanitizer build checks that nothing leaks).
    const std::string model = ModelFile({.passResource = true, .exactLut = true, .inkOnWhite = false});
    const Image img = Patches(8, 4, 64);
    g_stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, FixedTime, &marker, &marker, &marker, &marker};
    ASSERT_EQ(qzcgInitialize("e2e", &callbacks), QZCG_OK);
    ASSERT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()), QZCG_OK);
    ASSERT_EQ(qzcgSetPrintOption("MediaType", "PP_CAD_Speed"), QZCG_OK);
    ASSERT_EQ(qzcgSetPrintOption("PageSize", "A4_ASF"), QZCG_OK);
    ASSERT_EQ(qzcgStartJob(Capture, "e2e"), QZCG_OK);
    const size_t header = g_stream.size();
    g_refuse = true;
    int page = qzcgStartPage();
    for (int y = 0; y < img.height && page == QZCG_OK; ++y) page = qzcgRasterOut(img.Pixel(0, y), img.width * 3, img.width);
    const int end = qzcgEndPage(page == QZCG_OK ? 0 : 1);
    EXPECT_TRUE(page == QZCG_ERR_FAILURE || end == QZCG_ERR_FAILURE) << page << " " << end;
    EXPECT_EQ(qzcgEndJob(), QZCG_ERR_FAILURE);  // no trailer can be written
    EXPECT_EQ(qzcgRelease(), QZCG_OK);
    g_refuse = false;
    EXPECT_EQ(g_stream.size(), header);
}

}  // namespace
