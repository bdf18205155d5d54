#include "support/HandPageImageJob.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/JpegTestUtil.h"
#include "support/Rhv2Streams.h"

namespace qztest {

namespace {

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
    Bytes c(8 + f.size() + data.size());
    c[0] = 0x1B;
    c[1] = static_cast<uint8_t>(cls);
    c[2] = static_cast<uint8_t>(f.size() >> 8);
    c[3] = static_cast<uint8_t>(f.size());
    std::copy_n(name, 4, &c[4]);
    std::copy(f.begin(), f.end(), c.begin() + 8);
    std::copy(data.begin(), data.end(), c.begin() + 8 + static_cast<long>(f.size()));
    return c;
}

}  // namespace

const std::string kJobEnd("\x1B@\x1B(R\x08\x00\x00REMOTE1LD\x00\x00JE\x01\x00\x00\x1B\x00\x00\x00", 28);

namespace {

// The language header, two resets and the remote mode's switch, which
// both the job header and the document's start begin with; the remote
// mode's end.
const std::string kOpening = std::string("\0\0\0\x1B\x01@VQZ 1284.4\n@VQZ     \n\x1B@\x1B@", 31) +
                             std::string("\x1B(R\x08\x00\x00REMOTE1", 13);
const std::string kRemoteEnd("\x1B\x00\x00\x00", 4);

}  // namespace

Bytes JobHead(bool pageImage)
{
    // The job header: time (00, the year high byte first, month, day, hour,
    // minute, second), job start, host data.
    std::string s = kOpening + std::string("TI\x08\x00\x00\x07\xEA\x01\x01\x00\x00\x00", 12) +
                    std::string("JS\x04\x00\x00\x00\x00\x00", 8) + std::string("HD\x03\x00\x00\x03\x04", 7) +
                    kRemoteEnd;
    // The document's start: the print method, then the route's settings.
    s += kOpening + std::string("PM\x02\x00\x00\x00", 6) + kRemoteEnd;
    Bytes b(s.begin(), s.end());
    const auto put = [&b](const Bytes& c) { b.insert(b.end(), c.begin(), c.end()); };
    if (!pageImage) {
        // Graphics mode; unit; print direction; page format.
        put({0x1B, '(', 'G', 1, 0, 1});
        put({0x1B, '(', 'U', 5, 0, 1, 1, 1, 0x58, 0x02});
        put({0x1B, 'U', 0});
        put({0x1B, '(', 'c', 8, 0, 0x46, 0, 0, 0, 0x22, 0x1B, 0, 0});
        return b;
    }
    // Reset, the page-image mode, the screen table (id 0, 16 bytes), the
    // print quality.
    put({0x1B, '@', 0x1B, '(', 'R', 3, 0, 0, 'P', '3'});
    put(Command('m', "slut", {{'I', 0, 2}, {'+', 16, 4}}, Bytes(16, 0)));
    put(Command('m', "qlty", {{'B', 0, 1}, {'W', 0xFF, 1}, {'D', 1, 1}, {'Z', 0xFF, 1}, {'H', 600, 2}, {'V', 600, 2},
                              {'F', 0, 1}, {'S', 0, 1}, {'L', 0, 2}, {'X', 600, 2}, {'E', 0, 2}, {'J', 1, 1}}));
    return b;
}

Bytes JobTail()
{
    // A reset (on the page-image route it leaves the mode), then the
    // document's end: job information with item 21, 12 bytes a plane;
    // load defaults; then the trailer.
    Bytes b = {0x1B, '@'};
    const std::string remote = std::string("\x1B(R\x08\x00\x00REMOTE1", 13) + "JX" + std::string("\x64\x00\x00\x00\x21\x60", 6);
    b.insert(b.end(), remote.begin(), remote.end());
    b.insert(b.end(), 96, 0);
    const std::string end = std::string("LD\x00\x00", 4) + kRemoteEnd + kJobEnd;
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

Bytes FramedJob(bool pageImage, const Bytes& pages)
{
    Bytes s = JobHead(pageImage);
    s.insert(s.end(), pages.begin(), pages.end());
    const Bytes tail = JobTail();
    s.insert(s.end(), tail.begin(), tail.end());
    return s;
}

Bytes HandPageImageJob(uint32_t areaWidth, uint32_t areaHeight, const std::vector<ImageObjectBytes>& objects)
{
    Bytes s;
    const auto put = [&s](const Bytes& b) { s.insert(s.end(), b.begin(), b.end()); };
    put(Command('p', "make", {{'W', areaWidth, 4}, {'H', areaHeight, 4}}));
    for (const ImageObjectBytes& o : objects) {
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
    return FramedJob(true, s);
}

ImageObjectBytes JpegObject(uint32_t x, uint32_t y, int w, int h, bool twelve)
{
    const SDataPattern pattern = twelve ? Pattern12() : Pattern8();
    const Bytes samples = LayOut(SmoothImage(w, h, 3), w, h, pattern, static_cast<uint32_t>(w) * 4);
    return {x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
            {EncodeBand(samples, w, h, pattern, static_cast<uint32_t>(w) * 4).stream}};
}

ImageObjectBytes Rhv2Object(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    ImageObjectBytes o{x, y, w, h, {}};
    for (uint32_t top = 0; top < h; top += 8) {
        const uint32_t rows = std::min(8u, h - top);
        o.chunks.push_back(Rhv2Compress(2, w, rows, w * 3,
                                                MakeStrip(StripKind::kLineArt, w * 3, rows, top)));
    }
    o.chunks.emplace_back();
    return o;
}

ImageObjectBytes HandJpeg(uint32_t w, uint32_t h, Bytes jpeg)
{
    jpeg.resize((jpeg.size() + 15) / 16 * 16, 0);
    return {0, 0, w, h, {jpeg, {}}};
}

size_t JpegSegmentAt(const Bytes& jpeg, uint8_t marker)
{
    for (size_t p = 2; p + 4 <= jpeg.size(); p += 2 + (size_t{jpeg[p + 2]} << 8 | jpeg[p + 3]))
        if (jpeg[p + 1] == marker) return p;
    return 0;
}

}  // namespace qztest
