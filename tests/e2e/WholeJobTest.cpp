// Whole jobs through the host interface on the generated model resource
// file: the stream is read back command by command and its raster part
// decoded into dots, which are compared with what the input image implies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "qzcg.h"
#include "support/JobRaster.h"
#include "support/JobStream.h"
#include "support/ModelResources.h"
#include "support/RasterStream.h"
#include "support/TempDir.h"

namespace {

using qztest::JobItem;
using qztest::JobItemKind;
using Bytes = std::vector<uint8_t>;

Bytes g_stream;
bool g_refuse = false;  // the print stream fails every call

int Capture(const void* buffer, int length)
{
    if (g_refuse) return -1;
    if (length > 0) g_stream.insert(g_stream.end(), static_cast<const uint8_t*>(buffer),
                                    static_cast<const uint8_t*>(buffer) + length);
    return length;
}
void* Alloc(size_t n) { return std::malloc(n); }
void Free(void* p) { std::free(p); }
void FixedTime(qzcgLocalTime* t) { *t = {2026, 1, 2, 3, 4, 5}; }

std::string ModelFile(const qztest::ModelSpec& spec)
{
    qztest::ResourceFileBuilder file;
    qztest::AddModelResources(file, spec);
    const std::string path = qztest::TempPath("model.rsc");
    file.WriteTo(path);
    return path;
}

struct Image {
    int width = 0, height = 0;
    Bytes rgb;
    const uint8_t* Pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct JobResult {
    int startJob = 0, startPage = 0, rows = 0, endPage = 0, endJob = 0;
};

// Prints the pages of one job on the raster route; every call's code kept.
JobResult PrintJob(const std::string& resource, const std::vector<Image>& pages)
{
    JobResult r;
    g_stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, FixedTime, &marker, &marker, &marker, &marker};
    EXPECT_EQ(qzcgInitialize("e2e", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, resource.c_str()), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("MediaType", "PP_CAD_Speed"), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("PageSize", "A4_ASF"), QZCG_OK);
    r.startJob = qzcgStartJob(Capture, "e2e");
    if (r.startJob == QZCG_OK) {
        for (const Image& img : pages) {
            r.startPage = qzcgStartPage();
            if (r.startPage != QZCG_OK) break;
            for (int y = 0; y < img.height && r.rows == 0; ++y)
                r.rows = qzcgRasterOut(img.Pixel(0, y), img.width * 3, img.width);
            r.endPage = qzcgEndPage(r.rows == 0 ? 0 : 1);
        }
        r.endJob = qzcgEndJob();
    }
    qzcgRelease();
    return r;
}

// The eight grid nodes of the exact LUT as colours.
constexpr std::array<std::array<uint8_t, 3>, 8> kNodes = {{{0, 0, 0},
                                                           {0, 0, 255},
                                                           {0, 255, 0},
                                                           {0, 255, 255},
                                                           {255, 0, 0},
                                                           {255, 0, 255},
                                                           {255, 255, 0},
                                                           {255, 255, 255}}};

// Patches of the eight nodes: a white left margin, then two rows of eight
// patches in opposite orders.
Image Patches(int patch, int margin, int height)
{
    Image img;
    img.width = margin + 8 * patch;
    img.height = height;
    img.rgb.assign(static_cast<size_t>(img.width) * height * 3, 255);
    for (int y = 0; y < height; ++y)
        for (int x = margin; x < img.width; ++x) {
            const int k = (x - margin) / patch;
            const auto& node = kNodes[y < height / 2 ? k : 7 - k];
            std::copy(node.begin(), node.end(), img.rgb.begin() + static_cast<long>((static_cast<size_t>(y) * img.width + x) * 3));
        }
    return img;
}

bool Inked(uint8_t code, const uint8_t* px) { return qztest::ExactLutInks(code, px); }

// Prints the patches and decodes the stream: every call succeeds, the
// stream parses whole in the order header, remote block, document, page,
// trailer, and its raster part decodes with no dot printed twice.
struct PatchJob {
    Image img = Patches(6, 10, 24);
    std::vector<JobItem> items;
    qztest::RasterStream dots{{.bits = 2, .pitch = 1, .startLine = 0, .leftOffset = 0, .dots = 5200, .lines = 2000,
                               .headOffsets = {}, .codes = {}}};
};

void PrintPatches(PatchJob& job)
{
    const std::string model = ModelFile({.passResource = true, .exactLut = true});
    const Image& img = job.img;
    const JobResult r = PrintJob(model, {img});
    ASSERT_EQ(r.startJob, QZCG_OK);
    ASSERT_EQ(r.startPage, QZCG_OK);
    EXPECT_EQ(r.rows, QZCG_OK);
    EXPECT_EQ(r.endPage, QZCG_OK);
    EXPECT_EQ(r.endJob, QZCG_OK);

    std::vector<JobItem>& items = job.items;
    std::string error;
    qztest::PassRasterReader reader;
    ASSERT_TRUE(qztest::ParseJobStream(g_stream, &items, &error, &reader)) << error;
    const std::string names = qztest::ItemNames(items);
    // Header, remote block, document start, page, page end, trailer.
    for (const char* word : {"language header", "ESC @", "TI", "JS", "ESC ( G", "ESC i", "FF", "LD", "JE"})
        EXPECT_NE(names.find(word), std::string::npos) << word;
    EXPECT_LT(names.find("TI"), names.find("ESC i"));
    EXPECT_LT(names.rfind("ESC i"), names.find("FF"));
    EXPECT_LT(names.find("FF"), names.rfind("JE"));

    qztest::RasterStream& s = job.dots;
    ASSERT_TRUE(s.Decode(qztest::PassOutput(g_stream, items))) << s.Error();
    const int dots = 5200, lines = 2000;
    for (uint8_t code : qztest::kModelInks) {
        long printed = 0, twice = 0;
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < dots; ++x) {
                printed += s.Dot(code, y, x) != 0;
                twice += s.Hits(code, y, x) > 1;
            }
        EXPECT_GT(printed, 0) << "ink " << int(code);
        EXPECT_EQ(twice, 0) << "ink " << int(code);
    }
}

TEST(WholeJob, RasterRouteStreamParsesAndDecodes)
{
    PatchJob job;
    PrintPatches(job);
}

TEST(WholeJob, ExactPatchesDecodeDotForDot)
{
    PatchJob job;
    PrintPatches(job);
    ASSERT_FALSE(HasFatalFailure());
    const Image& img = job.img;
    const qztest::RasterStream& s = job.dots;
    const int dots = 5200, lines = 2000;
    // 600 dpi in and out: each pixel is one dot.
    constexpr int kScale = 1;

    // The page's origin: where black (code 0) begins, against where the
    // image has its first black pixel.
    int top = lines, left = dots;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < dots; ++x)
            if (s.Dot(0, y, x) != 0) {
                top = std::min(top, y);
                left = std::min(left, x);
            }
    ASSERT_LT(top, lines) << "no black dot";
    int firstX = img.width, firstY = img.height;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (Inked(0, img.Pixel(x, y))) {
                firstX = std::min(firstX, x);
                firstY = std::min(firstY, y);
            }
    const int originX = left - firstX * kScale, originY = top - firstY * kScale;

    for (uint8_t code : qztest::kModelInks) {
        long wrong = 0, inked = 0, printed = 0;
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < dots; ++x) {
                const int ix = (x - originX) / kScale, iy = (y - originY) / kScale;
                const bool inside = x >= originX && y >= originY && ix < img.width && iy < img.height;
                const bool want = inside && Inked(code, img.Pixel(ix, iy));
                const bool got = s.Dot(code, y, x) != 0;
                inked += want;
                printed += got;
                if (want != got || (got && s.Hits(code, y, x) != 1)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "ink " << int(code) << ": " << printed << " dots printed, " << inked << " expected";
        EXPECT_GT(inked, 0);
    }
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
    const std::string model = ModelFile({.passResource = true, .exactLut = true});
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
