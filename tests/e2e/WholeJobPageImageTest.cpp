// Whole jobs on the page-image route: the demo host's job-interface road
// on the generated model file, one case per encoder. The stream is read
// back command by command and its image objects decoded into page images,
// which are compared with the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "JpegPixels.h"
#include "JpegScanDecoder.h"
#include "PageImageDecode.h"
#include "PageImageRoute.h"
#include "JobStream.h"
#include "support/JpegTestUtil.h"
#include "support/ModelResources.h"
#include "support/PageImageModel.h"
#include "PageImageStream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qztest::PageImageEncoder;

int Capture(void* context, const void* buffer, unsigned int length)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
    return static_cast<int>(length);
}

const std::string& ModelFile()
{
    static const std::string path = qztest::WriteModelResourceFile("pageimage-model.rsc", {});
    return path;
}

// Smooth colour ramps with a white margin and a dark bar: what a JPEG
// codes well, every channel varying.
demo::Image Ramps(int width, int height)
{
    demo::Image img{width, height, Bytes(static_cast<size_t>(width) * height * 3, 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 4; x < width; ++x) {
            uint8_t* p = &img.rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(255 * x / width);
            p[1] = static_cast<uint8_t>(255 * y / height);
            p[2] = static_cast<uint8_t>(128 + (x - y) / 4);
            if (y >= height / 2 && y < height / 2 + 3) p[0] = p[1] = p[2] = 20;
        }
    return img;
}

// Every byte of every channel random: nothing for a codec to predict.
demo::Image Noise(int width, int height)
{
    demo::Image img{width, height, Bytes(static_cast<size_t>(width) * height * 3)};
    uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(width * 131 + height);
    for (uint8_t& b : img.rgb) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return img;
}

struct PageImageJob {
    Bytes stream;
    demo::PageImageJobStatus status;
    std::vector<jobstream::JobItem> items;
};

void Print(PageImageEncoder encoder, const std::vector<const demo::Image*>& pages, PageImageJob& job)
{
    job.status = demo::PrintPageImageJob(ModelFile().c_str(), pages, static_cast<uint8_t>(encoder), Capture,
                                         &job.stream);
    ASSERT_TRUE(job.status.Ok()) << job.status.initJob << " " << job.status.initPage << " " << job.status.bandOut
                                 << " " << job.status.terminatePage << " " << job.status.destroyJob;
    std::string error;
    ASSERT_TRUE(jobstream::ParseJobStream(job.stream, &job.items, &error)) << error;
}

// The decoded pages built whole, white where no object lies, for the check
// against their source.
struct WholePages : pageimage::PageImageSink {
    struct Page {
        pageimage::PageImageInfo info;
        Bytes rgb;
    };
    std::vector<Page> pages;
    bool BeginPage(const pageimage::PageImageInfo& page, std::string*) override
    {
        pages.push_back({page, Bytes(size_t{page.width} * page.height * 3, 255)});
        return true;
    }
    bool ObjectRow(uint32_t x, uint32_t y, uint32_t width, const uint8_t* samples, int channels, std::string*) override
    {
        Page& p = pages.back();
        uint8_t* to = &p.rgb[(size_t{y} * p.info.width + x) * 3];
        for (uint32_t i = 0; i < width; ++i, to += 3, samples += channels)
            for (int k = 0; k < 3; ++k) to[k] = samples[channels == 1 ? 0 : k];
        return true;
    }
    bool EndPage(const pageimage::PageImageInfo& page, std::string*) override
    {
        pages.back().info = page;
        return true;
    }
};

struct EncoderCase {
    const char* name;
    PageImageEncoder encoder;
};
const EncoderCase kEncoders[] = {
    {"jpeg12", PageImageEncoder::kJpeg12},
    {"jpeg8", PageImageEncoder::kJpeg8},
    {"rhv2", PageImageEncoder::kRhv2},
};

// Job header (language header, resets, remote block), the switch into
// the page-image mode, quality, screen table, per page `make`, image
// objects and `endp`, then the trailer (reset, remote block with the dot
// counts).
TEST(WholeJobPageImage, StreamHoldsHeaderPagesAndTrailerInOrder)
{
    const demo::Image first = Ramps(40, 20), second = Ramps(33, 9);
    for (const EncoderCase& c : kEncoders) {
        SCOPED_TRACE(c.name);
        PageImageJob job;
        Print(c.encoder, {&first, &second}, job);
        ASSERT_FALSE(HasFatalFailure());
        const std::string names = jobstream::ItemNames(job.items);
        // One page's objects: mkim proc dsnd... per object.
        const std::string head = "language header ESC @ ESC @ ESC ( R PM ESC 00 ESC @ ESC ( R slut qlty make ";
        const std::string tail = "endp ESC @ ESC ( R JX LD ESC 00";
        ASSERT_EQ(names.rfind(head, 0), 0u) << names;
        ASSERT_GE(names.size(), tail.size());
        EXPECT_EQ(names.substr(names.size() - tail.size()), tail) << names;
        auto count = [&](const char* name) {
            return std::count_if(job.items.begin(), job.items.end(),
                                 [&](const jobstream::JobItem& it) { return it.name == name; });
        };
        EXPECT_EQ(count("make"), 2);
        EXPECT_EQ(count("endp"), 2);
        EXPECT_EQ(count("proc"), count("mkim"));
        EXPECT_EQ(count("qlty"), 1);
        // The second page starts after the first one's end.
        const std::string second = "endp make mkim";
        EXPECT_NE(names.find(second), std::string::npos) << names;
    }
}

// Each page decodes to an image of the input's size at the page's origin:
// RHV2 to the input pixels exactly, JPEG within the stated PSNR (over all
// channels). Two pages of different sizes, widths off the 8-pixel grid.
TEST(WholeJobPageImage, PagesDecodeBackToTheInput)
{
    struct Case {
        const char* name;
        PageImageEncoder encoder;
        demo::Image (*image)(int, int);
        const char* encoding;
        double minPsnr;  // 0: exact
    };
    const Case cases[] = {
        {"jpeg12 ramps", PageImageEncoder::kJpeg12, Ramps, "jpeg12", 45.0},
        {"jpeg8 ramps", PageImageEncoder::kJpeg8, Ramps, "jpeg8", 45.0},
        {"rhv2 ramps", PageImageEncoder::kRhv2, Ramps, "rhv2", 0},
        {"rhv2 noise", PageImageEncoder::kRhv2, Noise, "rhv2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const demo::Image pages[] = {c.image(61, 27), c.image(33, 9)};
        PageImageJob job;
        Print(c.encoder, {&pages[0], &pages[1]}, job);
        ASSERT_FALSE(HasFatalFailure());
        WholePages decoded;
        std::string error;
        ASSERT_TRUE(pageimage::DecodePageImages(job.items, decoded, &error)) << error;
        ASSERT_EQ(decoded.pages.size(), 2u);
        for (size_t p = 0; p < 2; ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const pageimage::PageImageInfo& d = decoded.pages[p].info;
            const Bytes& rgb = decoded.pages[p].rgb;
            const demo::Image& in = pages[p];
            EXPECT_EQ(d.number, p + 1);
            EXPECT_EQ(d.encoding, c.encoding);
            EXPECT_EQ(d.areaWidth, 4820u);
            EXPECT_EQ(d.areaHeight, 6876u);
            EXPECT_FALSE(d.terminated);
            ASSERT_EQ(d.width, static_cast<uint32_t>(in.width));
            ASSERT_EQ(d.height, static_cast<uint32_t>(in.height));
            if (c.minPsnr == 0) EXPECT_EQ(rgb, in.rgb);
            else EXPECT_GE(qztest::Psnr(in.rgb, rgb, in.width, in.height, in.width, 3), c.minPsnr);
        }
    }
}

using Items = std::vector<jobstream::JobItem>;

jobstream::JobItem& Nth(Items& items, const char* name, int n)
{
    for (jobstream::JobItem& it : items)
        if (it.name == name && n-- == 0) return it;
    throw std::runtime_error(std::string("no ") + name);
}

// Gives the nth `name` command data of its own, `own`: its data changed by
// `change` (the parsed items view the stream, which stays as printed).
void Spoil(Items& items, const char* name, int n, Bytes& own, void (*change)(Bytes&))
{
    jobstream::JobItem& it = Nth(items, name, n);
    own = it.data.Copy();
    change(own);
    it.data = jobstream::ByteView(own);
}

void EraseFirst(Items& items, const char* name)
{
    items.erase(std::find_if(items.begin(), items.end(), [&](const jobstream::JobItem& it) { return it.name == name; }));
}

// The decoder places every byte or refuses: one fault per row, made in the
// items of a real job of one 8 x 8 page (a JPEG object's data: header,
// scan, end; an RHV2 object's: one strip, the closing chunk).
TEST(WholeJobPageImage, DecoderRefusesWhatItCannotPlace)
{
    struct Fault {
        const char* name;
        PageImageEncoder encoder;
        void (*spoil)(Items&, Bytes& own);
    };
    const Fault faults[] = {
        {"jpeg: sixteen zero bytes more after the end", PageImageEncoder::kJpeg8,
         [](Items& i, Bytes& own) { Spoil(i, "dsnd", 2, own, [](Bytes& d) { d.insert(d.end(), 16, 0); }); }},
        {"jpeg: fill that is not zero", PageImageEncoder::kJpeg12,
         [](Items& i, Bytes& own) { Spoil(i, "dsnd", 2, own, [](Bytes& d) { d.back() = 1; }); }},
        {"rhv2: a byte after a strip's rows", PageImageEncoder::kRhv2,
         [](Items& i, Bytes& own) { Spoil(i, "dsnd", 0, own, [](Bytes& d) { d.push_back(0); }); }},
        {"rhv2: the closing chunk with data", PageImageEncoder::kRhv2,
         [](Items& i, Bytes& own) { Spoil(i, "dsnd", 1, own, [](Bytes& d) { d.push_back(0); }); }},
        {"rhv2: a strip's rows cut", PageImageEncoder::kRhv2,
         [](Items& i, Bytes& own) { Spoil(i, "dsnd", 0, own, [](Bytes& d) { d.pop_back(); }); }},
        {"a page not ended", PageImageEncoder::kRhv2, [](Items& i, Bytes&) { EraseFirst(i, "endp"); }},
        {"an object without its data", PageImageEncoder::kJpeg8, [](Items& i, Bytes&) { EraseFirst(i, "dsnd"); }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        const demo::Image img = Ramps(8, 8);
        PageImageJob job;
        Print(f.encoder, {&img}, job);
        ASSERT_FALSE(HasFatalFailure());
        std::string error;
        WholePages whole;
        ASSERT_TRUE(pageimage::DecodePageImages(job.items, whole, &error)) << error;
        Bytes own;
        f.spoil(job.items, own);
        WholePages spoilt;
        EXPECT_FALSE(pageimage::DecodePageImages(job.items, spoilt, &error));
    }
}

// A print stream that stops taking bytes part-way: the failing call
// reports it, later pages are not started, and the job still ends and
// frees everything (the sanitizer build checks that nothing leaks).
TEST(WholeJobPageImage, PrintStreamFailingMidJobEndsTheJobCleanly)
{
    struct Limited {
        Bytes stream;
        size_t limit;
    };
    const auto spool = [](void* context, const void* buffer, unsigned int length) {
        auto* l = static_cast<Limited*>(context);
        if (l->stream.size() + length > l->limit) return 0;
        l->stream.insert(l->stream.end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
        return static_cast<int>(length);
    };
    // The whole job's length, then limits inside its header, its first
    // page's image data and its trailer.
    const demo::Image img = Ramps(64, 40);
    PageImageJob whole;
    Print(PageImageEncoder::kRhv2, {&img, &img}, whole);
    ASSERT_FALSE(HasFatalFailure());
    const size_t firstData = Nth(whole.items, "dsnd", 0).offset;
    struct Limit {
        const char* name;
        size_t bytes;
        int demo::PageImageJobStatus::*fails;  // the first call that reports it
    };
    // The document's start goes out with the first page.
    const Limit limits[] = {
        {"in the job header", 10, &demo::PageImageJobStatus::initPage},
        {"in the first image object", firstData + 4, &demo::PageImageJobStatus::bandOut},
        {"in the trailer", whole.stream.size() - 3, &demo::PageImageJobStatus::destroyJob},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.name);
        Limited sink{{}, l.bytes};
        const demo::PageImageJobStatus s =
            demo::PrintPageImageJob(ModelFile().c_str(), {&img, &img}, static_cast<uint8_t>(PageImageEncoder::kRhv2),
                                    spool, &sink);
        EXPECT_LT(s.*l.fails, 0);
        EXPECT_LT(s.destroyJob, 0);  // the job's end reports the lost bytes too
        for (int demo::PageImageJobStatus::*before :
             {&demo::PageImageJobStatus::initJob, &demo::PageImageJobStatus::initPage,
              &demo::PageImageJobStatus::bandOut, &demo::PageImageJobStatus::terminatePage}) {
            if (before == l.fails) break;
            EXPECT_EQ(s.*before, 0);
        }
        // What went out is the whole job's beginning.
        ASSERT_LE(sink.stream.size(), l.bytes);
        EXPECT_TRUE(std::equal(sink.stream.begin(), sink.stream.end(), whole.stream.begin()));
    }
}

// The 12-bit objects decode through the test-side scan decoder and its
// reference inverse transform; on the 8-bit objects of the same page that
// path agrees with libjpeg (integer transform and colour conversion, each
// exact to about one level) to within two levels per sample, and to well
// under one level on average.
TEST(WholeJobPageImage, ReferencePixelsAgreeWithLibjpeg)
{
    const demo::Image img = Ramps(61, 27);
    PageImageJob job;
    Print(PageImageEncoder::kJpeg8, {&img}, job);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<jobstream::PageImageCommand> commands;
    std::vector<jobstream::PageImageObject> objects;
    std::string error;
    ASSERT_TRUE(jobstream::PageImageCommandsOf(job.items, &commands, &error)) << error;
    ASSERT_TRUE(jobstream::PageImageObjects(commands, &objects, &error)) << error;
    ASSERT_FALSE(objects.empty());
    for (const jobstream::PageImageObject& o : objects) {
        Bytes reference, library;
        int channels = 0, w = 0, h = 0, libraryChannels = 0;
        pageimage::JpegScan scan;
        ASSERT_TRUE(pageimage::DecodeJpegScan(o.data.data(), o.data.size(), &scan, &error)) << error;
        ASSERT_TRUE(pageimage::JpegScanPixels(scan, &reference, &channels, &error)) << error;
        ASSERT_TRUE(pageimage::LibjpegDecode(o.data, &library, &w, &h, &libraryChannels, &error)) << error;
        ASSERT_EQ(reference.size(), library.size());
        int worst = 0;
        long total = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const int d = std::abs(reference[i] - library[i]);
            worst = std::max(worst, d);
            total += d;
        }
        EXPECT_LE(worst, 2) << "object at Y " << o.y;
        EXPECT_LT(static_cast<double>(total) / static_cast<double>(reference.size()), 0.5) << "object at Y " << o.y;
    }
}

}  // namespace
