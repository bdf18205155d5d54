// The stream reader on page-image jobs made here command by command (the
// objects coded by the library's own JPEG and RHV2 encoders) and on raster
// jobs the library prints: good objects read clean; damaged or oversized
// objects are refused before anything is sized by them, which a counting
// allocator checks; a stream without its job's end, an ink the job does not
// use and two jobs in one stream are not read as clean.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "StreamReader.h"
#include "codec/rhv2/Rhv2.h"
#include "support/HostCallbacks.h"
#include "support/JobRaster.h"
#include "support/JobStream.h"
#include "support/JpegTestUtil.h"
#include "support/ModelResources.h"
#include "support/RecordedJob.h"
#include "support/Rhv2Streams.h"

// Every allocation of the test program through new is counted: the bytes
// held now and the most held since the last reset.
namespace {
std::atomic<size_t> gHeld{0}, gPeak{0};

void* Counted(size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    const size_t held = gHeld += malloc_usable_size(p);
    for (size_t peak = gPeak; held > peak && !gPeak.compare_exchange_weak(peak, held);) {
    }
    return p;
}

void Uncounted(void* p)
{
    if (p == nullptr) return;
    gHeld -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(size_t n) { return Counted(n); }
void* operator new[](size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }

namespace {

using Bytes = std::vector<uint8_t>;
using streaminfo::ReadStatus;

// A page-image command: ESC, class, big-endian length of the fields, name,
// tagged big-endian fields {tag, ':', value}; a dsnd's data after it.
struct Field {
    char tag;
    uint32_t value;
    int width;
};

Bytes Command(char cls, const char* name, const std::vector<Field>& fields, const Bytes& data = {})
{
    Bytes f;
    for (const Field& field : fields) {
        f.push_back(static_cast<uint8_t>(field.tag));
        f.push_back(':');
        for (int i = field.width - 1; i >= 0; --i) f.push_back(static_cast<uint8_t>(field.value >> (8 * i)));
    }
    Bytes c = {0x1B, static_cast<uint8_t>(cls), static_cast<uint8_t>(f.size() >> 8), static_cast<uint8_t>(f.size())};
    c.insert(c.end(), name, name + 4);
    c.insert(c.end(), f.begin(), f.end());
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// An image object: its place and size (mkim) and its dsnd chunks, the last
// one closing it (status 1).
struct Object {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<Bytes> chunks;
};

// The job's end as the library writes it: reset, a remote block with load
// defaults and job end.
const std::string kJobEnd("\x1B@\x1B(R\x08\x00\x00REMOTE1LD\x00\x00JE\x01\x00\x00\x1B\x00\x00\x00", 28);

// A page-image job of one page: the mode switch, make with the print area,
// every object, endp, the job's end.
Bytes PageImageJob(uint32_t areaWidth, uint32_t areaHeight, const std::vector<Object>& objects)
{
    Bytes s = {0x1B, '(', 'R', 3, 0, 0, 'P', '3'};
    const auto put = [&s](const Bytes& b) { s.insert(s.end(), b.begin(), b.end()); };
    put(Command('p', "make", {{'W', areaWidth, 4}, {'H', areaHeight, 4}}));
    for (const Object& o : objects) {
        put(Command('o', "mkim", {{'X', o.x, 4}, {'Y', o.y, 4}, {'W', o.w, 4}, {'H', o.h, 4}, {'J', o.y, 4}}));
        put(Command('p', "proc", {}));
        for (size_t i = 0; i < o.chunks.size(); ++i)
            put(Command('d', "dsnd",
                        {{'#', 0, 2},
                         {'S', i + 1 == o.chunks.size() ? 1u : 0u, 2},
                         {'+', static_cast<uint32_t>(o.chunks[i].size()), 4}},
                        o.chunks[i]));
    }
    put(Command('p', "endp", {{'E', 0, 1}}));
    s.insert(s.end(), {0x1B, '@'});
    s.insert(s.end(), kJobEnd.begin(), kJobEnd.end());
    return s;
}

// A w x h object coded by the library's JPEG encoder (8- or 12-bit), its
// stream in one closing chunk.
Object JpegObject(uint32_t x, uint32_t y, int w, int h, bool twelve)
{
    const qztest::SDataPattern pattern = twelve ? qztest::Pattern12() : qztest::Pattern8();
    const Bytes samples = qztest::LayOut(qztest::SmoothImage(w, h, 3), w, h, pattern, static_cast<uint32_t>(w) * 4);
    return {x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
            {qztest::EncodeBand(samples, w, h, pattern, static_cast<uint32_t>(w) * 4).stream}};
}

// A w x h RGB object coded by the library's RHV2 codec, strips of 8 rows
// and an empty closing chunk.
Object Rhv2Object(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    Object o{x, y, w, h, {}};
    for (uint32_t top = 0; top < h; top += 8) {
        const uint32_t rows = std::min(8u, h - top);
        o.chunks.push_back(qztest::Rhv2Compress(2, w, rows, w * 3,
                                                qztest::MakeStrip(qztest::StripKind::kLineArt, w * 3, rows, top)));
    }
    o.chunks.emplace_back();
    return o;
}

// A JPEG of markers and segments alone, zero-filled to a multiple of 16
// bytes as the encoder fills its last chunk.
Object HandJpeg(uint32_t w, uint32_t h, Bytes jpeg)
{
    jpeg.resize((jpeg.size() + 15) / 16 * 16, 0);
    return {0, 0, w, h, {jpeg, {}}};
}

// The offset of the first segment with this marker in a JPEG stream.
size_t Segment(const Bytes& jpeg, uint8_t marker)
{
    for (size_t p = 2; p + 4 <= jpeg.size(); p += 2 + (size_t{jpeg[p + 2]} << 8 | jpeg[p + 3]))
        if (jpeg[p + 1] == marker) return p;
    ADD_FAILURE() << "no segment " << int(marker);
    return 0;
}

struct Read {
    ReadStatus status = streaminfo::kReadFailed;
    streaminfo::StreamReport report;
    std::string text;
    size_t peak = 0;  // the most bytes held through new while it read
};

Read ReadStream(const Bytes& stream, const std::string& prefix = {})
{
    streaminfo::ReadOptions options;
    options.prefix = prefix;
    Read r;
    const size_t before = gHeld;
    gPeak = before;
    r.status = streaminfo::Inspect("job.prn", stream, options, &r.text, &r.report);
    r.peak = gPeak - before;
    return r;
}

constexpr size_t kSmall = size_t{16} << 20;

// Objects the library's encoders code read clean, each page's line as the
// reader prints it.
TEST(PageImageRead, ObjectsOfEveryEncodingReadClean)
{
    const struct {
        const char* what;
        Object object;
        const char* line;
    } cases[] = {
        {"8-bit JPEG", JpegObject(8, 4, 40, 16, false),
         "  page 1: jpeg8, 1 object(s), 48 x 20 pixels decoded in a print area of 4820 x 6876\n"},
        {"12-bit JPEG", JpegObject(0, 0, 24, 9, true),
         "  page 1: jpeg12, 1 object(s), 24 x 9 pixels decoded in a print area of 4820 x 6876\n"},
        {"RHV2", Rhv2Object(100, 30, 33, 20),
         "  page 1: rhv2, 1 object(s), 133 x 50 pixels decoded in a print area of 4820 x 6876\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(PageImageJob(4820, 6876, {c.object}));
        ASSERT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
        EXPECT_NE(r.text.find(c.line), std::string::npos) << r.text;
        EXPECT_LT(r.peak, kSmall);
    }
}

// Each damaged or oversized object is refused: a damaged one as cut short
// or damaged (exit 1), a page larger than the reader decodes as a problem
// (exit 2); nothing large is allocated on the way.
TEST(PageImageRead, DamagedOrOversizedObjectsAreRefusedBeforeAnythingIsSized)
{
    const Bytes good = JpegObject(0, 0, 40, 16, false).chunks[0];
    Bytes tableIndex = good;  // the SOS's first component takes DC table 15
    tableIndex[Segment(good, 0xDA) + 6] = 0xF0;
    Bytes dhtCut = good;  // the first DHT ends inside its 16 counts
    dhtCut[Segment(good, 0xC4) + 2] = 0;
    dhtCut[Segment(good, 0xC4) + 3] = 2 + 10;
    // 16 x 16 gets 1440 / 2 - 2 + 1 = 719 white block columns: a frame 16 +
    // 8 x 719 = 5768 wide.
    const Bytes sof16000 = {0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x11, 12,   0x3E, 0x80, 0x3E, 0x80, 3,    1,
                            0x11, 0,    2,    0x11, 0,    3,    0x11, 0,    0xFF, 0xDA, 0x00, 0x0C, 3,
                            1,    0,    2,    0,    3,    0,    0,    63,   0,    0xFF, 0xD9};
    const Object wide = Rhv2Object(0, 0, 8, 8);
    Object wider = wide;
    wider.w = 1u << 27;
    struct Case {
        const char* what;
        Bytes stream;
        ReadStatus status;
        const char* why;
    } cases[] = {
        {"an empty SOF", PageImageJob(16, 16, {HandJpeg(16, 16, {0xFF, 0xD8, 0xFF, 0xC1, 0, 2, 0xFF, 0xD9})}),
         streaminfo::kReadFailed, "object at (0, 0): bad SOF)"},
        {"an empty SOS", PageImageJob(16, 16, {HandJpeg(16, 16, {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9})}),
         streaminfo::kReadFailed, "object at (0, 0): bad SOS)"},
        {"a 16000 x 16000 frame in a 16 x 16 object", PageImageJob(16, 16, {HandJpeg(16, 16, sof16000)}),
         streaminfo::kReadFailed, "object at (0, 0): a 16000 x 16000 frame where 5768 x 16 belongs)"},
        {"a scan table index of 15", PageImageJob(4820, 6876, {{0, 0, 40, 16, {tableIndex}}}),
         streaminfo::kReadFailed, "object at (0, 0): scan table index)"},
        {"a DHT cut short", PageImageJob(4820, 6876, {{0, 0, 40, 16, {dhtCut}}}), streaminfo::kReadFailed,
         "object at (0, 0): short DHT)"},
        {"an object across the print area's right edge", PageImageJob(4820, 6876, {JpegObject(4800, 0, 40, 16, false)}),
         streaminfo::kReadFailed,
         "object at (4800, 0) of 40 x 16 lies outside the print area of 4820 x 6876)"},
        {"two objects 28,800 lines apart", PageImageJob(4820, 6876, {Rhv2Object(0, 0, 8, 8), Rhv2Object(0, 28800, 8, 8)}),
         streaminfo::kReadFailed, "object at (0, 28800) of 8 x 8 lies outside the print area of 4820 x 6876)"},
        {"an RHV2 object 2^27 wide", PageImageJob(4820, 6876, {wider}), streaminfo::kReadFailed,
         "object at (0, 0) of 134217728 x 8 lies outside the print area of 4820 x 6876)"},
        // A roll's print area has no end: the reader's limit bounds the page.
        {"an RHV2 object 2^27 wide on a roll", PageImageJob(0xFFFFFFFF, 0xFFFFFFFF, {wider}),
         streaminfo::kReadProblems,
         "page images not decoded: page 1: objects spanning 134217728 x 8 pixels, more than this reader decodes"},
        {"two objects 2^16 lines apart on a roll",
         PageImageJob(0xFFFFFFFF, 0xFFFFFFFF, {Rhv2Object(0, 0, 4820, 8), Rhv2Object(0, 65536, 8, 8)}),
         streaminfo::kReadProblems, "objects spanning 4820 x 65544 pixels, more than this reader decodes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(c.stream);
        EXPECT_EQ(r.status, c.status) << r.text;
        const std::string why = c.status == streaminfo::kReadFailed ? r.report.failure
                                : r.report.problems.empty()        ? std::string()
                                                                   : r.report.problems[0];
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (c.status == streaminfo::kReadFailed) {
            EXPECT_EQ(why.rfind("job.prn: cut short or damaged (", 0), 0u) << why;
        }
        EXPECT_LT(r.peak, kSmall);
    }
}

// Where the job's stream is cut, a colour byte the model has no ink for,
// and a raster job with a page-image job behind it, in a four-pass job the
// library prints.
TEST(PageImageRead, CutStreamsUnknownInksAndTwoJobsAreNotClean)
{
    const std::string model = qztest::WriteModelResourceFile("pageimage-read.rsc", {});
    const qztest::RgbPage img{64, 40, qztest::GradientRows(64, 40)};
    qztest::PrintRecorded(model, {{"HighSpeed", "Off"}}, {img}, "cut");
    const Bytes whole = qztest::host::Stream();
    std::vector<qztest::JobItem> items;
    std::string error;
    qztest::PassRasterReader reader;
    ASSERT_TRUE(qztest::ParseJobStream(whole, &items, &error, &reader)) << error;
    size_t firstRaster = 0, formFeed = 0;
    for (const qztest::JobItem& it : items) {
        if (it.kind == qztest::JobItemKind::kRaster && firstRaster == 0) firstRaster = it.offset;
        if (it.name == "FF" && it.mode == 0) formFeed = it.offset;
    }
    ASSERT_NE(firstRaster, 0u);
    ASSERT_NE(formFeed, 0u);
    const Read clean = ReadStream(whole);
    ASSERT_EQ(clean.status, streaminfo::kReadClean) << clean.report.failure << clean.text;
    Bytes ink255 = whole;  // the first raster command's colour byte: ESC i, then the colour
    ink255[firstRaster + 2] = 255;
    Bytes two = whole;
    const Bytes pageImage = PageImageJob(4820, 6876, {Rhv2Object(0, 0, 8, 8)});
    two.insert(two.end(), pageImage.begin(), pageImage.end());
    const std::string end = std::to_string(formFeed);
    struct Case {
        const char* what;
        Bytes stream;
        ReadStatus status;
        std::string why;  // the failure, or the start of the problem
    } cases[] = {
        {"cut after the page's form feed", {whole.begin(), whole.begin() + static_cast<long>(formFeed) + 1},
         streaminfo::kReadFailed,
         "job.prn: cut short (it ends at byte " + std::to_string(formFeed + 1) + ", after its last page's end at byte " +
             end + ", without the job's end)"},
        {"cut after the job's header", {whole.begin(), whole.begin() + static_cast<long>(firstRaster)},
         streaminfo::kReadFailed,
         "job.prn: cut short (it ends at byte " + std::to_string(firstRaster) + ", before any page, without the job's end)"},
        {"ink code 255", ink255, streaminfo::kReadProblems, "ink code 255: "},
        {"a raster job and a page-image job", two, streaminfo::kReadProblems,
         "the stream holds two jobs, one of raster commands and one of page images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadStream(c.stream);
        EXPECT_EQ(r.status, c.status) << r.text;
        if (c.status == streaminfo::kReadFailed) {
            EXPECT_EQ(r.report.failure, c.why);
            continue;
        }
        EXPECT_TRUE(std::any_of(r.report.problems.begin(), r.report.problems.end(),
                                [&c](const std::string& p) { return p.rfind(c.why, 0) == 0; }))
            << r.text;
    }
    // A page-image job alone, with its end, reads clean; the same cut after
    // its endp does not.
    ASSERT_EQ(ReadStream(pageImage).status, streaminfo::kReadClean);
    const Read cut = ReadStream({pageImage.begin(), pageImage.end() - static_cast<long>(kJobEnd.size())});
    EXPECT_EQ(cut.status, streaminfo::kReadFailed);
    EXPECT_NE(cut.report.failure.find("without the job's end"), std::string::npos) << cut.report.failure;
}

}  // namespace
