/*
 * Turns the page-image commands of a parsed job back into RGB pages for tests. DecodePageImages
 * splits the commands into pages at `make` and `endp`/`term`. DecodePage gathers each page's image
 * objects and decodes each one through DecodeObject, which picks the JPEG or RHV2 path from the
 * first chunk's first two bytes. It then pastes the objects onto a white canvas sized to their
 * extent. Every step reports failure through one shared error string, each caller prefixes its own
 * context (object Y, page number), and the first failure stops the whole job.
 */
#include "support/PageImageDecode.h"

#include <algorithm>

#include "codec/rhv2/Rhv2.h"
#include "support/JpegPixels.h"
#include "support/JpegScanDecoder.h"
#include "support/JpegTestUtil.h"
#include "support/PageImageStream.h"

namespace qztest {

namespace {

using Bytes = std::vector<uint8_t>;

// Reads four bytes big-endian; for example 00 00 01 02 gives 258.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A decoded object: w x h RGB.
struct Pixels {
    // One of "jpeg8", "jpeg12" or "rhv2"; DecodePage copies the first object's value into the
    // page.
    std::string encoding;
    // Row-major RGB, three bytes per pixel, filled for o.w x o.h pixels on success.
    Bytes rgb;
};

// The encoder widens a small image with white columns (its SOF width is
// the object's width plus a multiple of 8) and fills its last chunk with
// zero bytes after the end marker to a multiple of 16: both are placed,
// the columns cut off.
bool DecodeJpegObject(const PageImageObject& o, Pixels* out, std::string* error)
{
    JpegScan scan;
    // The scan parse supplies the coded size, the precision and the offset of the end marker,
    // which the checks below rely on.
    if (!DecodeJpegScan(o.data.data(), o.data.size(), &scan, error)) return false;
    // The end marker is two bytes long, so `end` is the first byte after the image proper.
    const size_t end = scan.eoiOffset + 2;
    const bool zeros = std::all_of(o.data.begin() + static_cast<std::ptrdiff_t>(end), o.data.end(),
                                   [](uint8_t b) { return b == 0; });
    // The fill must be all zeros, bring the total to a multiple of 16 and be shorter than 16
    // bytes. A 1000-byte image in 1008 bytes passes; in 1024 bytes the 24 zeros fail.
    if (!zeros || o.data.size() % 16 != 0 || o.data.size() - end >= 16) {
        *error = std::to_string(o.data.size() - end) + " bytes after the image's end that are not its fill";
        return false;
    }
    // The coded width may exceed o.w only by a multiple of 8: for o.w 5, widths 5, 13 and 21 pass
    // and 6 fails. The height must match exactly.
    if (scan.width < static_cast<int>(o.w) || (scan.width - o.w) % 8 != 0 || scan.height != static_cast<int>(o.h)) {
        *error = "a " + std::to_string(scan.width) + " x " + std::to_string(scan.height) + " image in the object";
        return false;
    }
    int channels = 0;
    Bytes samples;
    // 8-bit images go through libjpeg; the width and height checked above, not w and h, govern the
    // indexing below.
    if (scan.precision == 8) {
        int w = 0, h = 0;
        if (!LibjpegDecode(o.data, &samples, &w, &h, &channels, error)) return false;
    } else if (!JpegScanPixels(scan, &samples, &channels, error)) {
        return false;
    }
    out->rgb.clear();
    for (uint32_t y = 0; y < o.h; ++y)
        for (uint32_t x = 0; x < o.w; ++x) {
            // Samples are laid out at the coded width, so row y starts at y * scan.width. Columns
            // at o.w and beyond are never read, which cuts the added white columns off.
            const uint8_t* p = &samples[(size_t{y} * scan.width + x) * channels];
            // A one-channel image becomes grey RGB with equal R, G and B.
            if (channels == 1) out->rgb.insert(out->rgb.end(), {p[0], p[0], p[0]});
            else out->rgb.insert(out->rgb.end(), p, p + 3);
        }
    out->encoding = scan.precision == 8 ? "jpeg8" : "jpeg12";
    return true;
}

// One strip's stream: header, row-length table and coded rows fill it
// exactly; its rows decode at the object's width.
bool DecodeRhv2Strip(const Bytes& s, uint32_t width, Bytes* rgb, uint32_t* rows, std::string* error)
{
    // Header layout: FF 00, then the component count in byte 2, a form byte in byte 3 and the row
    // count as big-endian in bytes 4 to 7.
    if (s.size() < 8 || s[0] != 0xFF || s[1] != 0x00) {
        *error = "no RHV2 header";
        return false;
    }
    const uint32_t components = s[2];
    // One component gives mode 0 (grey) and three components with form byte 1 give mode 2 (RGB);
    // 99 only marks the rejection.
    const uint32_t mode = components == 1 ? 0 : components == 3 && s[3] == 1 ? 2 : 99;
    if (mode == 99) {
        *error = "RHV2 strip of " + std::to_string(components) + " components has no RGB form";
        return false;
    }
    *rows = Be32(&s[4]);
    // The table holds one 4-byte length per row and component, so 8 rows of 3 components take 96
    // bytes. It is computed in 64 bits so the product cannot wrap.
    const uint64_t table = uint64_t{*rows} * components * 4;
    // A strip holds 1 to 8 rows, and the table must fit after the 8-byte header.
    if (*rows == 0 || *rows > 8 || s.size() - 8 < table) {
        *error = "RHV2 strip of " + std::to_string(*rows) + " rows";
        return false;
    }
    uint64_t coded = 8 + table;
    // The strip must be exactly header, table and coded rows. One grey row coded in 20 bytes needs
    // 8 + 4 + 20 = 32 bytes.
    for (uint64_t i = 0; i < table; i += 4) coded += Be32(&s[8 + i]);
    if (coded != s.size()) {
        *error = "RHV2 strip of " + std::to_string(s.size()) + " bytes codes " + std::to_string(coded);
        return false;
    }
    // Bytes per decoded row: 3 * width for RGB, width for grey.
    const int stride = static_cast<int>(width * components);
    // The codec sizes both buffers; an empty output buffer is treated as a refusal, checked below.
    Bytes pixels(Rhv2GetRhv2BufSize(RHV2_OP_DECOMPRESS, mode, width, *rows, stride));
    Bytes work(Rhv2GetWorkBufSize(mode, width, *rows));
    uint32_t length = static_cast<uint32_t>(s.size());
    if (pixels.empty() || Rhv2CompDecomp(RHV2_OP_DECOMPRESS, mode, width, *rows, stride, s.data(), pixels.data(),
                                         work.data(), &length) != RHV2_OK) {
        *error = "the RHV2 decoder refused a strip";
        return false;
    }
    // Rows are appended without clearing `rgb`, so successive strips stack top to bottom. Grey
    // samples are widened to three equal bytes.
    for (size_t i = 0; i < size_t{width} * *rows; ++i) {
        if (mode == 0) rgb->insert(rgb->end(), {pixels[i], pixels[i], pixels[i]});
        else rgb->insert(rgb->end(), &pixels[i * 3], &pixels[i * 3] + 3);
    }
    return true;
}

// Each chunk but the last is one strip; the last chunk only closes the object.
bool DecodeRhv2Object(const PageImageObject& o, Pixels* out, std::string* error)
{
    if (!o.chunks.back().empty()) {
        *error = "the closing dsnd of an RHV2 object carries data";
        return false;
    }
    uint32_t total = 0;
    // `i + 1 < size` leaves out the closing chunk.
    for (size_t i = 0; i + 1 < o.chunks.size(); ++i) {
        uint32_t rows = 0;
        if (!DecodeRhv2Strip(o.chunks[i], o.w, &out->rgb, &rows, error)) return false;
        total += rows;
    }
    // The strips' rows must add up to the object's height; for example a height of 20 as strips of
    // 8, 8 and 4.
    if (total != o.h) {
        *error = "RHV2 strips of " + std::to_string(total) + " rows in an object of " + std::to_string(o.h);
        return false;
    }
    out->encoding = "rhv2";
    return true;
}

bool DecodeObject(const PageImageObject& o, Pixels* out, std::string* error)
{
    // Zero-sized objects are refused before any chunk is looked at.
    if (o.w == 0 || o.h == 0) {
        *error = "an empty object";
        return false;
    }
    const Bytes& first = o.chunks.front();
    // FF D8 starts a JPEG stream and FF 00 starts an RHV2 header.
    if (first.size() >= 2 && first[0] == 0xFF && first[1] == 0xD8) return DecodeJpegObject(o, out, error);
    if (first.size() >= 2 && first[0] == 0xFF && first[1] == 0x00) return DecodeRhv2Object(o, out, error);
    *error = "the data is neither a JPEG image nor RHV2 strips";
    return false;
}

// Works in two passes: the first decodes every object and grows the page extent, and the second
// paints the objects once the canvas size is known.
bool DecodePage(const std::vector<PageImageCommand>& commands, const PageImageCommand& make, DecodedPageImage* page,
                std::string* error)
{
    std::vector<PageImageObject> objects;
    if (!PageImageObjects(commands, &objects, error)) return false;
    // A `make` without W or H leaves that area value at 0.
    page->areaWidth = make.fields.count('W') ? make.fields.at('W') : 0;
    page->areaHeight = make.fields.count('H') ? make.fields.at('H') : 0;
    page->objects = static_cast<uint32_t>(objects.size());
    std::vector<Pixels> pixels(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const PageImageObject& o = objects[i];
        if (!DecodeObject(o, &pixels[i], error)) {
            *error = "object at Y " + std::to_string(o.y) + ": " + *error;
            return false;
        }
        // The page takes the encoding of its first object.
        if (page->encoding.empty()) page->encoding = pixels[i].encoding;
        // Right and bottom edges are summed in 64 bits and capped at 1 << 20 (1048576), which
        // bounds the canvas allocated below.
        if (uint64_t{o.x} + o.w > 1u << 20 || uint64_t{o.y} + o.h > 1u << 20) {
            *error = "object at Y " + std::to_string(o.y) + " lies beyond any page";
            return false;
        }
        // The page spans from (0, 0) to the farthest edge; an object at X 100 of width 50 makes
        // the page at least 150 wide.
        page->width = std::max(page->width, o.x + o.w);
        page->height = std::max(page->height, o.y + o.h);
    }
    // Pixels that no object covers stay white.
    page->rgb.assign(size_t{page->width} * page->height * 3, 255);
    // One flag per page pixel: a second object touching a marked pixel is an error, so no object
    // can hide another.
    std::vector<bool> covered(size_t{page->width} * page->height, false);
    for (size_t i = 0; i < objects.size(); ++i) {
        const PageImageObject& o = objects[i];
        for (uint32_t y = 0; y < o.h; ++y)
            for (uint32_t x = 0; x < o.w; ++x) {
                const size_t at = size_t{o.y + y} * page->width + o.x + x;
                if (covered[at]) {
                    *error = "objects overlap at (" + std::to_string(o.x + x) + ", " + std::to_string(o.y + y) + ")";
                    return false;
                }
                covered[at] = true;
                // Copies one RGB pixel from the object's row-major buffer to its page position.
                std::copy_n(&pixels[i].rgb[(size_t{y} * o.w + x) * 3], 3, &page->rgb[at * 3]);
            }
    }
    return true;
}

}  // namespace

// `make` is non-null exactly while inside a page, and `page` collects that page's other commands.
// The pointer refers into `commands`, which the loop does not change.
bool DecodePageImages(const std::vector<JobItem>& items, std::vector<DecodedPageImage>* pages, std::string* error)
{
    std::vector<PageImageCommand> commands;
    if (!PageImageCommandsOf(items, &commands, error)) return false;
    const PageImageCommand* make = nullptr;
    std::vector<PageImageCommand> page;
    for (const PageImageCommand& c : commands) {
        // A second `make` before `endp` or `term` is refused.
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
            // A page ended by `term` is still decoded in full and only flagged.
            decoded.terminated = c.name == "term";
            if (!DecodePage(page, *make, &decoded, error)) {
                *error = "page " + std::to_string(pages->size() + 1) + ": " + *error;
                return false;
            }
            pages->push_back(std::move(decoded));
            make = nullptr;
        } else if (!make) {
            *error = c.name + " outside a page";
            return false;
        } else {
            // Any other command belongs to the open page; outside a page the branch above rejects
            // it.
            page.push_back(c);
        }
    }
    // A job whose last `make` is never ended is refused even after earlier pages were decoded.
    if (make) {
        *error = "the last page is not ended";
        return false;
    }
    return true;
}

}  // namespace qztest
