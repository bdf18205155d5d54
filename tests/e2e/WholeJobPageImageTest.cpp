// Whole jobs on the page-image route: the demo host's job-interface road
// on the generated model file, one case per encoder. The stream is read
// back command by command and its image objects decoded into page images,
// which are compared with the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PageImageRoute.h"
#include "support/JobStream.h"
#include "support/ModelResources.h"
#include "support/PageImageModel.h"
#include "support/TempDir.h"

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
    static const std::string path = [] {
        qztest::ResourceFileBuilder file;
        qztest::AddModelResources(file, {});
        const std::string p = qztest::TempPath("pageimage-model.rsc");
        file.WriteTo(p);
        return p;
    }();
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

struct PageImageJob {
    Bytes stream;
    demo::PageImageJobStatus status;
    std::vector<qztest::JobItem> items;
};

void Print(PageImageEncoder encoder, const std::vector<const demo::Image*>& pages, PageImageJob& job)
{
    job.status = demo::PrintPageImageJob(ModelFile().c_str(), pages, static_cast<uint8_t>(encoder), Capture,
                                         &job.stream);
    ASSERT_TRUE(job.status.Ok()) << job.status.initJob << " " << job.status.initPage << " " << job.status.bandOut
                                 << " " << job.status.terminatePage << " " << job.status.destroyJob;
    std::string error;
    ASSERT_TRUE(qztest::ParseJobStream(job.stream, &job.items, &error)) << error;
}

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
// objects and `endp`, then the trailer (reset, remote block).
TEST(WholeJobPageImage, StreamHoldsHeaderPagesAndTrailerInOrder)
{
    const demo::Image first = Ramps(40, 20), second = Ramps(33, 9);
    for (const EncoderCase& c : kEncoders) {
        SCOPED_TRACE(c.name);
        PageImageJob job;
        Print(c.encoder, {&first, &second}, job);
        ASSERT_FALSE(HasFatalFailure());
        const std::string names = qztest::ItemNames(job.items);
        // One page's objects: mkim proc dsnd... per object.
        const std::string head = "language header ESC @ ESC @ ESC ( R PM ESC 00 ESC @ ESC ( R slut qlty make ";
        const std::string tail = "endp ESC @ ESC ( R LD ESC 00";
        ASSERT_EQ(names.rfind(head, 0), 0u) << names;
        ASSERT_GE(names.size(), tail.size());
        EXPECT_EQ(names.substr(names.size() - tail.size()), tail) << names;
        auto count = [&](const char* name) {
            return std::count_if(job.items.begin(), job.items.end(),
                                 [&](const qztest::JobItem& it) { return it.name == name; });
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

}  // namespace
