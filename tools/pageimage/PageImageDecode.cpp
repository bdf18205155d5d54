#include "PageImageDecode.h"

#include <algorithm>

#include "JpegObject.h"
#include "codec/rhv2/Rhv2.h"
#include "PageImageStream.h"

namespace pageimage {

namespace {

using Bytes = std::vector<uint8_t>;
using jobstream::PageImageCommand;
using jobstream::PageImageObject;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Where the decoded rows of the page's objects go: into the page image when
// its pixels are kept, nowhere otherwise.
struct Canvas {
    DecodedPageImage* page;
    bool keep;
    // Row y of object o: w pixels of `channels` (1 gray, 3 RGB) samples.
    void Row(const PageImageObject& o, uint32_t y, const uint8_t* samples, int channels) const
    {
        if (!keep) return;
        uint8_t* to = &page->rgb[(size_t{o.y + y} * page->width + o.x) * 3];
        for (uint32_t x = 0; x < o.w; ++x, to += 3, samples += channels)
            if (channels == 1) to[0] = to[1] = to[2] = samples[0];
            else std::copy_n(samples, 3, to);
    }
};

// Rows of a JPEG object into the canvas.
struct JpegRows : RowSink {
    const PageImageObject& o;
    const Canvas& canvas;
    JpegRows(const PageImageObject& object, const Canvas& c) : o(object), canvas(c) {}
    bool Row(uint32_t y, const uint8_t* samples, int channels, std::string*) override
    {
        canvas.Row(o, y, samples, channels);
        return true;
    }
};

bool DecodeJpegObject(const PageImageObject& o, const Canvas& canvas, std::string* encoding, std::string* error)
{
    JpegRows rows(o, canvas);
    return pageimage::DecodeJpegObject(o.data.data(), o.data.size(), o.w, o.h, rows, encoding, error);
}

// One strip's stream: header, row-length table and coded rows fill it
// exactly; its rows decode at the object's width, placed from row `top`.
bool DecodeRhv2Strip(const Bytes& s, const PageImageObject& o, uint32_t top, const Canvas& canvas, uint32_t* rows,
                     std::string* error)
{
    if (s.size() < 8 || s[0] != 0xFF || s[1] != 0x00) {
        *error = "no RHV2 header";
        return false;
    }
    const uint32_t components = s[2];
    const uint32_t mode = components == 1 ? 0 : components == 3 && s[3] == 1 ? 2 : 99;
    if (mode == 99) {
        *error = "RHV2 strip of " + std::to_string(components) + " components has no RGB form";
        return false;
    }
    *rows = Be32(&s[4]);
    const uint64_t table = uint64_t{*rows} * components * 4;
    if (*rows == 0 || *rows > 8 || s.size() - 8 < table) {
        *error = "RHV2 strip of " + std::to_string(*rows) + " rows";
        return false;
    }
    if (uint64_t{top} + *rows > o.h) {
        *error = "RHV2 strips of more rows than the object's " + std::to_string(o.h);
        return false;
    }
    uint64_t coded = 8 + table;
    for (uint64_t i = 0; i < table; i += 4) coded += Be32(&s[8 + i]);
    if (coded != s.size()) {
        *error = "RHV2 strip of " + std::to_string(s.size()) + " bytes codes " + std::to_string(coded);
        return false;
    }
    // The object's width lies inside the page's extent, which the limit
    // bounds, so the strip's buffers are bounded too.
    const uint64_t stride = uint64_t{o.w} * components;
    const uint32_t pixelBytes =
        stride > 0x7FFFFFFF ? 0 : Rhv2GetRhv2BufSize(RHV2_OP_DECOMPRESS, mode, o.w, *rows, static_cast<int>(stride));
    const uint32_t workBytes = Rhv2GetWorkBufSize(mode, o.w, *rows);
    if (pixelBytes == 0 || workBytes == 0) {
        *error = "an RHV2 object of " + std::to_string(o.w) + " pixels a row";
        return false;
    }
    Bytes pixels(pixelBytes);
    Bytes work(workBytes);
    uint32_t length = static_cast<uint32_t>(s.size());
    if (Rhv2CompDecomp(RHV2_OP_DECOMPRESS, mode, o.w, *rows, static_cast<int>(stride), s.data(), pixels.data(),
                       work.data(), &length) != RHV2_OK) {
        *error = "the RHV2 decoder refused a strip";
        return false;
    }
    for (uint32_t y = 0; y < *rows; ++y)
        canvas.Row(o, top + y, &pixels[y * stride], static_cast<int>(components));
    return true;
}

bool DecodeRhv2Object(const PageImageObject& o, const Canvas& canvas, std::string* encoding, std::string* error)
{
    if (!o.chunks.back().empty()) {
        *error = "the closing dsnd of an RHV2 object carries data";
        return false;
    }
    uint32_t total = 0;
    for (size_t i = 0; i + 1 < o.chunks.size(); ++i) {
        uint32_t rows = 0;
        if (!DecodeRhv2Strip(o.chunks[i], o, total, canvas, &rows, error)) return false;
        total += rows;
    }
    if (total != o.h) {
        *error = "RHV2 strips of " + std::to_string(total) + " rows in an object of " + std::to_string(o.h);
        return false;
    }
    *encoding = "rhv2";
    return true;
}

bool DecodeObject(const PageImageObject& o, const Canvas& canvas, std::string* encoding, std::string* error)
{
    const Bytes& first = o.chunks.front();
    if (first.size() >= 2 && first[0] == 0xFF && first[1] == 0xD8) return DecodeJpegObject(o, canvas, encoding, error);
    if (first.size() >= 2 && first[0] == 0xFF && first[1] == 0x00) return DecodeRhv2Object(o, canvas, encoding, error);
    *error = "the data is neither a JPEG image nor RHV2 strips";
    return false;
}

std::string At(const PageImageObject& o) { return "object at (" + std::to_string(o.x) + ", " + std::to_string(o.y) + ")"; }

// Marks the object's pixels in `covered` (one bit a pixel of the page's
// extent); false when another object lies there.
bool Cover(const PageImageObject& o, uint32_t width, std::vector<bool>* covered, std::string* error)
{
    for (uint32_t y = 0; y < o.h; ++y)
        for (uint32_t x = 0; x < o.w; ++x) {
            const size_t at = size_t{o.y + y} * width + o.x + x;
            if ((*covered)[at]) {
                *error = "objects overlap at (" + std::to_string(o.x + x) + ", " + std::to_string(o.y + y) + ")";
                return false;
            }
            (*covered)[at] = true;
        }
    return true;
}

bool DecodePage(const std::vector<PageImageCommand>& commands, const PageImageCommand& make,
                const PageImageLimits& limits, DecodedPageImage* page, std::string* error, bool* beyondLimit)
{
    std::vector<PageImageObject> objects;
    if (!jobstream::PageImageObjects(commands, &objects, error)) return false;
    if (!make.fields.count('W') || !make.fields.count('H')) {
        *error = "make without its print area";
        return false;
    }
    page->areaWidth = make.fields.at('W');
    page->areaHeight = make.fields.at('H');
    page->objects = static_cast<uint32_t>(objects.size());
    // Every object inside the print area, and the extent within the limit,
    // before anything is sized by them.
    uint64_t width = 0, height = 0;
    for (const PageImageObject& o : objects) {
        if (o.w == 0 || o.h == 0) {
            *error = At(o) + ": an empty object";
            return false;
        }
        if (uint64_t{o.x} + o.w > page->areaWidth || uint64_t{o.y} + o.h > page->areaHeight) {
            *error = At(o) + " of " + std::to_string(o.w) + " x " + std::to_string(o.h) +
                     " lies outside the print area of " + std::to_string(page->areaWidth) + " x " +
                     std::to_string(page->areaHeight);
            return false;
        }
        width = std::max(width, uint64_t{o.x} + o.w);
        height = std::max(height, uint64_t{o.y} + o.h);
    }
    if (width * height > limits.maxPixels) {
        *error = "objects spanning " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than this reader decodes (" + std::to_string(limits.maxPixels) + " pixels)";
        if (beyondLimit) *beyondLimit = true;
        return false;
    }
    page->width = static_cast<uint32_t>(width);
    page->height = static_cast<uint32_t>(height);
    std::vector<bool> covered(size_t{page->width} * page->height, false);
    for (const PageImageObject& o : objects)
        if (!Cover(o, page->width, &covered, error)) return false;
    covered.clear();
    covered.shrink_to_fit();
    if (limits.keepPixels) page->rgb.assign(size_t{page->width} * page->height * 3, 255);
    const Canvas canvas{page, limits.keepPixels};
    for (const PageImageObject& o : objects) {
        std::string encoding;
        if (!DecodeObject(o, canvas, &encoding, error)) {
            *error = At(o) + ": " + *error;
            return false;
        }
        if (page->encoding.empty()) page->encoding = encoding;
    }
    return true;
}

}  // namespace

bool DecodePageImages(const std::vector<jobstream::JobItem>& items, std::vector<DecodedPageImage>* pages,
                      std::string* error, const PageImageLimits& limits, bool* beyondLimit)
{
    std::vector<PageImageCommand> commands;
    if (!jobstream::PageImageCommandsOf(items, &commands, error)) return false;
    const PageImageCommand* make = nullptr;
    std::vector<PageImageCommand> page;
    for (PageImageCommand& c : commands) {
        if (c.name == "make") {
            if (make) {
                *error = "a page starts inside a page";
                return false;
            }
            make = &c;
            page.clear();
        } else if (c.name == "endp" || c.name == "term") {
            if (!make) {
                *error = c.name + " outside a page";
                return false;
            }
            DecodedPageImage decoded;
            decoded.terminated = c.name == "term";
            if (!DecodePage(page, *make, limits, &decoded, error, beyondLimit)) {
                *error = "page " + std::to_string(pages->size() + 1) + ": " + *error;
                return false;
            }
            pages->push_back(std::move(decoded));
            make = nullptr;
        } else if (!make) {
            *error = c.name + " outside a page";
            return false;
        } else {
            page.push_back(std::move(c));
        }
    }
    if (make) {
        *error = "the last page is not ended";
        return false;
    }
    return true;
}

}  // namespace pageimage
