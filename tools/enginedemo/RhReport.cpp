/*
 * Fetches the halftoning blocks an engine instance serves through the JFK_GetRH* getters and
 * writes them out as a text summary, two grayscale images and an HTML section. Fetch collects the
 * blocks' pointers into an RhBlocks, and every later step reads only from that struct. Summary
 * samples the tables at a few tone levels, WriteDitherImage draws the threshold masks,
 * WriteLutImage draws slices of the 64-node LUT, and Html wraps the summary and both images into
 * one section. WriteRhReport runs these in that order, and each write happens only when the one
 * before it returned no fault.
 */
#include "RhReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "HostIo.h"
#include "IndexPage.h"
#include "PngWriter.h"
#include "jfk_engine.h"

namespace enginedemo {

namespace {

// The tone levels the summary samples the 256-level tables at.
constexpr int kTones[] = {0, 32, 64, 128, 192, 255};
// Slices of the LUT image: values of input component 2 (node index).
constexpr int kSlices[] = {0, 9, 18, 27, 36, 45, 54, 63};
constexpr int kGrid = 64;
constexpr int kGap = 2;  // white pixels between the image's tiles

// Reads entry i of a table of little-endian 16-bit values, so i counts entries and not bytes.
// Bytes 0x34, 0x12 at 2i and 2i + 1 give 0x1234.
uint32_t Le16(const uint8_t* block, size_t i) { return block[2 * i] | block[2 * i + 1] << 8; }

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 512-byte stack buffer and appends it to out. vsnprintf cuts a longer line to 511
// characters.
void Append(std::string* out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *out += line;
}

using tools::BaseName;

// The blocks as the getters serve them.
struct RhBlocks {
    // Points into the buffer JFK_GetRHData returned, and totalBytes holds that call's size.
    const _JFK_RH_INDEX* index = nullptr;
    int totalBytes = 0;
    const _JFK_RH_DITHER* dither = nullptr;
    const _JFK_RH_UBEC* ubec = nullptr;  // null when the matrix is not a UBEC one
    // Filled by JFK_GetOutputColorOrder; only the first `colours` codes are read.
    signed char outputCodes[12] = {};
    // The RH index's colour count clamped to 0..8, so the per-colour loops stay within eight
    // entries.
    int colours = 0;
};

// Fills `rh` from the getters in order: index, then dither, then the optional UBEC block, then the
// output colour order. It returns false with `error` naming the refusing getter. The colour order
// must report the same count as the index, so every per-colour array is read over one agreed
// range.
bool Fetch(void* handle, RhBlocks* rh, std::string* error)
{
    unsigned char* data = nullptr;
    int size = 0;
    uint32_t rc = JFK_GetRHData(handle, &data, &size);
    if (rc != 0 || data == nullptr) {
        *error = "JFK_GetRHData returned " + std::to_string(rc);
        return false;
    }
    rh->index = reinterpret_cast<const _JFK_RH_INDEX*>(data);
    rh->totalBytes = size;
    rc = JFK_GetRHDitherData(handle, &data, &size, 0);
    if (rc != 0 || data == nullptr) {
        *error = "JFK_GetRHDitherData returned " + std::to_string(rc);
        return false;
    }
    rh->dither = reinterpret_cast<const _JFK_RH_DITHER*>(data);
    // A matrix without UBEC tables is refused here; the summary says so.
    if (JFK_GetRHUBECData(handle, &data, &size, 0) == 0 && data != nullptr)
        rh->ubec = reinterpret_cast<const _JFK_RH_UBEC*>(data);
    rh->colours = std::clamp<int>(rh->index->common.ucColorNum, 0, 8);
    const int32_t n = JFK_GetOutputColorOrder(handle, rh->outputCodes);
    if (n != rh->colours) {
        *error = "JFK_GetOutputColorOrder gave " + std::to_string(n) + " colours, the RH index " +
                 std::to_string(rh->colours);
        return false;
    }
    return true;
}

std::string Summary(const RhBlocks& rh)
{
    const _JFK_RH_INDEX& x = *rh.index;
    const _JFK_RH_DITHER& d = *rh.dither;
    // Bytes a LUT point takes: the colour count rounded up to a multiple of four. With 6 colours,
    // w = (6 + 3) / 4 * 4 = 8.
    const int w = (rh.colours + 3) / 4 * 4;
    std::string s;
    Append(&s, "RH data served by the job's engine instance (job mode with bit 2)\n");
    Append(&s, "index and blocks: %d bytes; %d output colours, %d bytes a LUT point\n\n", rh.totalBytes, rh.colours, w);

    Append(&s, "per output colour: ink code, dither x offset, dot-size class, dither matrix,\n"
               "SML table (intent 1 / 2), UBEC number, calibration table (16-bit tone steps) at tones");
    for (int t : kTones) Append(&s, " %d", t);
    Append(&s, "\n");
    for (int c = 0; c < rh.colours; ++c) {
        Append(&s, "  colour %d: ink %2d  x %3u  class %u  matrix %u  SML %u / %u  UBEC ", c, rh.outputCodes[c],
               x.common.ausDitherOffsetX[c], x.common.aucDotClass[c], d.aucDitherNo[c], d.aucSmlNo[0][c],
               d.aucSmlNo[1][c]);
        if (rh.ubec != nullptr) Append(&s, "%u ", rh.ubec->aulUbecNo[c]);
        else Append(&s, "- ");
        Append(&s, " calibration");
        // Each calibration table is read at entry t for each sampled tone. A colour with no table
        // gets no numbers on its line.
        for (int t : kTones)
            if (x.apucCalib[c] != nullptr) Append(&s, " %u", Le16(x.apucCalib[c], static_cast<size_t>(t)));
        Append(&s, "\n");
    }

    Append(&s, "\nLUTs: %u intent(s), grid %u nodes an axis\n", x.ucLutNum, x.usGridSize);
    // Lists at most the first two intents, whatever ucLutNum says.
    for (int i = 0; i < std::min<int>(x.ucLutNum, 2); ++i) {
        const _JFK_RH_LUT_BLOCKS& l = x.lut[i];
        Append(&s, "  intent %d blocks:", i + 1);
        const std::pair<const char*, const uint8_t*> blocks[] = {
            {"17-node LUT", l.pucPreLut}, {"additional LUT", l.pucAdditionalLut}, {"gray axis", l.pucGray},
            {"encode table", l.pucEncode}, {"decode table", l.pucDecode}, {"grid positions", l.pucGridPos},
            {"64-node LUT", l.pucLut},     {"monochrome-photo LUT", l.pucGRYXLut}};
        const char* sep = " ";
        // Names only the blocks the engine filled, comma-separated after the first.
        for (const auto& [name, block] : blocks)
            if (block != nullptr) {
                Append(&s, "%s%s", sep, name);
                sep = ", ";
            }
        Append(&s, "\n");
        if (l.pucDecode != nullptr) {
            Append(&s, "    decode table at levels");
            for (int t : kTones) Append(&s, " %d: %u", t, Le16(l.pucDecode, static_cast<size_t>(t)));
            Append(&s, "\n");
        }
        if (l.pucGridPos != nullptr) {
            Append(&s, "    grid positions (node << 8 | 1/128 fraction) of nodes 0, 1, 2, 31, 62, 63:");
            for (int n : {0, 1, 2, 31, 62, 63}) Append(&s, " 0x%04X", Le16(l.pucGridPos, static_cast<size_t>(n)));
            Append(&s, "\n");
        }
    }
    if (x.pucPrePos != nullptr) {
        Append(&s, "  input value to grid position (1/256) at");
        for (int t : kTones) Append(&s, " %d: %u", t, Le16(x.pucPrePos, static_cast<size_t>(t)));
        Append(&s, "\n");
    }

    Append(&s, "\ndither: %u matri%s\n", d.ucDitherNum, d.ucDitherNum == 1 ? "x" : "ces");
    // At most four matrices, eight SML tables and four UBEC sets are listed, whatever the counts
    // in the blocks say.
    for (int m = 0; m < std::min<int>(d.ucDitherNum, 4); ++m)
        Append(&s, "  matrix %d: %u x %u thresholds, third parameter %u\n", m, d.ausWidth[m], d.ausHeight[m],
               d.ausShiftH[m]);
    Append(&s, "SML: %u table(s) of cumulative small / medium / large rates (of 4080) per tone\n", d.ucSmlNum);
    for (int t = 0; t < std::min<int>(d.ucSmlNum, 8); ++t) {
        if (d.apucSml[t] == nullptr) continue;
        Append(&s, "  table %d:", t);
        // An SML table holds three entries per tone (small, medium, large), so tone 128 reads
        // entries 384, 385 and 386.
        for (int tone : kTones)
            Append(&s, "  %d: %u/%u/%u", tone, Le16(d.apucSml[t], 3 * static_cast<size_t>(tone)),
                   Le16(d.apucSml[t], 3 * static_cast<size_t>(tone) + 1),
                   Le16(d.apucSml[t], 3 * static_cast<size_t>(tone) + 2));
        Append(&s, "\n");
    }
    if (rh.ubec == nullptr) {
        Append(&s, "UBEC: none (the dither matrix has no UBEC tables)\n");
    } else {
        const _JFK_RH_UBEC& u = *rh.ubec;
        Append(&s, "UBEC: %u table set(s)\n", u.ulUbecNum);
        for (uint32_t n = 0; n < std::min<uint32_t>(u.ulUbecNum, 4); ++n)
            Append(&s, "  set %u: matrix %u x %u in blocks of %u x %u, table width %u\n", n, u.ausMatrixW[n],
                   u.ausMatrixH[n], u.aucBlockW[n], u.aucBlockH[n], u.ausTableW[n]);
    }
    return s;
}

// How the dither masks are drawn: side by side, each threshold a square of
// zoom x zoom pixels, so that a 16-wide mask is 128 pixels wide.
struct DitherView {
    int masks = 0, width = 0, height = 0, zoom = 1;
};

// Takes the sides from matrix 0 and a zoom that scales the mask to about 128 pixels wide. A
// 16-wide mask gets zoom 8. A mask wider than 128 gets 128 / width = 0, which is raised to 1.
DitherView DitherViewOf(const _JFK_RH_DITHER& d)
{
    DitherView v;
    v.masks = std::min<int>(d.ucDitherNum, 4);
    v.width = d.ausWidth[0];  // every matrix has the same sides
    v.height = d.ausHeight[0];
    if (v.width != 0) v.zoom = std::max(1, 128 / v.width);
    return v;
}

// An image written: its size in pixels.
struct Size {
    int width = 0, height = 0;
};

// The dither masks, each threshold a gray level (black 0, white the
// largest threshold), its size in `size`; empty, or why not.
std::string WriteDitherImage(const RhBlocks& rh, const std::string& stem, Size* size)
{
    const _JFK_RH_DITHER& d = *rh.dither;
    const DitherView v = DitherViewOf(d);
    if (v.masks == 0 || v.width == 0 || v.height == 0) return "rh-data: the engine served no dither mask";
    const int mw = v.width, mh = v.height, zoom = v.zoom;
    // Masks side by side with kGap white columns between them. Four 16 x 16 masks at zoom 8 give 4
    // * 128 + 3 * 2 = 518 x 128 pixels.
    const int width = v.masks * mw * zoom + (v.masks - 1) * kGap, height = mh * zoom;
    std::vector<uint8_t> px(static_cast<size_t>(width) * height, 255);
    for (int m = 0; m < v.masks; ++m) {
        const uint8_t* mask = d.apucMask[m];
        if (mask == nullptr) continue;
        // The largest threshold of this mask sets the white level. Starting at 1 keeps an all-zero
        // mask from dividing by zero.
        uint32_t top = 1;
        for (size_t i = 0; i < static_cast<size_t>(mw) * mh; ++i) top = std::max(top, Le16(mask, i));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < mw * zoom; ++x) {
                // Each output pixel maps back to threshold (y / zoom, x / zoom), so every
                // threshold fills a zoom x zoom square in its mask's column.
                const uint32_t t = Le16(mask, static_cast<size_t>(y / zoom) * mw + static_cast<size_t>(x / zoom));
                px[static_cast<size_t>(y) * width + m * (mw * zoom + kGap) + x] = static_cast<uint8_t>(t * 255 / top);
            }
    }
    std::string fault;
    tools::WritePnmAndPng(stem + "-rh-dither", width, height, 1, px, &fault);
    *size = {width, height};
    return fault;
}

// The 64-node LUT: a row of tiles per ink (LUT order), one tile per slice
// of input component 2; in a tile component 0 runs down and component 1
// across. A tile pixel is dark where the ink is much (255 - amount).
// Its size in `size`; empty, or why not.
std::string WriteLutImage(const RhBlocks& rh, const std::string& stem, Size* size)
{
    // Only the first intent's LUT is drawn, and only when its grid is kGrid nodes an axis, since
    // the addressing below assumes 64.
    const uint8_t* lut = rh.index->lut[0].pucLut;
    if (lut == nullptr || rh.index->usGridSize != kGrid) return "rh-data: the engine served no 64-node LUT";
    const int inks = rh.colours, w = (inks + 3) / 4 * 4, slices = static_cast<int>(std::size(kSlices));
    // Eight slices and six inks give (8 * 64 + 7 * 2) x (6 * 64 + 5 * 2) = 526 x 394 pixels.
    const int width = slices * kGrid + (slices - 1) * kGap, height = inks * kGrid + (inks - 1) * kGap;
    std::vector<uint8_t> px(static_cast<size_t>(width) * height, 255);
    for (int k = 0; k < inks; ++k)
        for (int s = 0; s < slices; ++s)
            for (int a = 0; a < kGrid; ++a)
                for (int b = 0; b < kGrid; ++b) {
                    // Component 2 varies fastest in the LUT, so point = (a * 64 + b) * 64 + slice.
                    // For a = 1, b = 0, slice 9 that is 4105, and the ink byte sits at 4105 * w +
                    // k.
                    const size_t point = (static_cast<size_t>(a) * kGrid + b) * kGrid + kSlices[s];
                    const size_t at = static_cast<size_t>(k * (kGrid + kGap) + a) * width + s * (kGrid + kGap) + b;
                    px[at] = static_cast<uint8_t>(255 - lut[point * w + k]);
                }
    std::string fault;
    tools::WritePnmAndPng(stem + "-rh-lut", width, height, 1, px, &fault);
    *size = {width, height};
    return fault;
}

// Empty, or "path: reason".
std::string WriteText(const std::string& path, const std::string& text)
{
    std::string why;
    // Copies the text into a byte vector for WriteFile. The result is empty on success, otherwise
    // the path and WriteFile's reason.
    return tools::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()), &why) ? std::string()
                                                                                       : path + ": " + why;
}

std::string Figure(const std::string& stem, const char* suffix, Size size, const std::string& caption)
{
    // Uses the stem's base name, so the figure links to an image beside the HTML file.
    return tools::HtmlFigure(BaseName(stem) + suffix, size.width, size.height, caption);
}

// Builds the section: a link to the summary file, the summary in a pre block, then the two figures
// in one row. The dither caption is worded from the mask count and zoom: one mask versus several,
// and zoom 1 versus an enlargement.
std::string Html(const std::string& stem, const std::string& summary, const DitherView& dither, Size lut,
                 Size masks)
{
    const std::string name = BaseName(stem);
    using tools::HtmlEscape;
    std::string h = tools::SectionStart({tools::SectionId(name + "-rh"), "RH data served by the engine (job mode bit 2)", {}});
    h += "<p>The blocks the job's engine instance built for a printer that halftones by itself, read back through "
         "JFK_GetRH* after the page: <a href=\"" + HtmlEscape(name) + "-rh.txt\">" + HtmlEscape(name) + "-rh.txt</a></p>\n";
    h += "<pre>" + HtmlEscape(summary) + "</pre>\n<div class=\"row\">\n";
    h += Figure(stem, "-rh-lut.png", lut,
                "the 64-node LUT: a row per ink in LUT order, a tile per blue node 0, 9, ..., 63 (red down, green "
                "across; dark = much ink)");
    const std::string side = std::to_string(dither.width) + " x " + std::to_string(dither.height);
    const std::string each = dither.masks == 1 ? "the dither mask: a " : "the " + std::to_string(dither.masks) +
                                                                          " dither masks side by side, each a ";
    const std::string zoom = std::to_string(dither.zoom);
    h += Figure(stem, "-rh-dither.png", masks,
                each + side + " threshold matrix " +
                    (dither.zoom == 1 ? std::string("at one pixel a threshold")
                                      : "enlarged " + zoom + " times (" + zoom + " x " + zoom + " pixels a threshold)") +
                    "; thresholds as gray levels, black 0, white the largest");
    h += "</div>\n</section>\n";
    return h;
}

}  // namespace

// Stops at the first fault and keeps its text in `error`, prefixing getter faults with "rh-data:
// ". The dither view is computed again for the HTML so the caption matches the image just drawn.
bool WriteRhReport(void* handle, const std::string& stem, std::string* error)
{
    RhBlocks rh;
    if (!Fetch(handle, &rh, error)) {
        *error = "rh-data: " + *error;
        return false;
    }
    const std::string summary = Summary(rh);
    // The files stand or fall together.
    tools::OutputGroup files;
    Size lut, masks;
    *error = WriteText(stem + "-rh.txt", summary);
    if (error->empty()) *error = WriteDitherImage(rh, stem, &masks);
    if (error->empty()) *error = WriteLutImage(rh, stem, &lut);
    if (error->empty())
        *error = WriteText(stem + "-rh.html", Html(stem, summary, DitherViewOf(*rh.dither), lut, masks));
    return error->empty() && files.Commit(error);
}

// The six paths in the order the report's writes produce them: the summary, the PGM and PNG of
// each image, then the section.
std::vector<std::string> RhReportFiles(const std::string& stem)
{
    std::vector<std::string> files;
    for (const char* suffix : {"-rh.txt", "-rh-dither.pgm", "-rh-dither.png", "-rh-lut.pgm", "-rh-lut.png", "-rh.html"})
        files.push_back(stem + suffix);
    return files;
}

}  // namespace enginedemo
