// The page-image route's band path (CIntentX_ZRAS3::BandOut and what it
// calls: 16-to-8-bit reduction, portrait rotation, composite black, flips,
// blank gaps, the encode buffer) driven through the job interface on the
// model file: the input's first bytes choose the job (source format, the
// 16-bit form, flips, rotation, encoder, page size), then each band its
// rectangles (data window, place on the page, stride, band offset) and its
// pixels. Whatever the rectangles say, a band is taken or refused with a
// code, nothing outside the band's bytes is read, and the job's end gives
// everything back.
#include <algorithm>
#include <vector>

#include "FuzzJob.h"
#include "FuzzTarget.h"

namespace {

using fuzzjob::Host;

constexpr uint32_t kFormats[] = {SRC_FORMAT_RGB, SRC_FORMAT_GRAY, SRC_FORMAT_RGBX + SRC_FORMAT_HIGH_DEPTH_FLAG};

int32_t Signed(FuzzInput& in, int32_t range)
{
    // Mostly small and inside; now and then negative or past the end.
    const uint8_t b = in.U8();
    return b < 224 ? b % range : static_cast<int32_t>(static_cast<int8_t>(in.U8())) * (b & 7 ? 1 : 1000);
}

void Band(FuzzInput& in, HTOLVA3 job, int32_t width, int32_t height, uint32_t bpp, int32_t& top)
{
    const int32_t rows = 1 + in.U8() % 12;
    const uint32_t stride = width * bpp + (in.U8() % 4) * bpp;
    tagRECT clip{Signed(in, width), Signed(in, rows), 0, 0};
    clip.right = clip.left + Signed(in, width + 1);
    clip.bottom = clip.top + Signed(in, rows + 1);
    if (in.U8() < 200) clip = {0, 0, width, rows};
    tagRECT band{0, top + Signed(in, 4), width, 0};
    band.bottom = band.top + rows;
    tagOSDEP3 osdep{0, 0, static_cast<uint32_t>(in.U8() < 230 ? 0 : in.U8() % 8), 0};
    std::vector<uint8_t> pixels = in.Take(static_cast<size_t>(stride) * rows);
    pixels.resize(static_cast<size_t>(stride) * rows, 0x40);
    tagBANDBMP bitmap{stride, pixels.data()};
    if (BandOut(job, &clip, &bitmap, nullptr, &band, &osdep) == 0) top = band.bottom;
    (void)height;
}

void Run(FuzzInput& in)
{
    const uint8_t job = in.U8();
    const uint32_t format = kFormats[job % 3];
    const uint32_t flips = (job & 0x4 ? EX_OPTION_FH : 0u) | (job & 0x8 ? EX_OPTION_FV : 0u);
    const uint32_t rotation = (job >> 4) & 1;
    const uint8_t encoder = static_cast<uint8_t>(((job >> 5) & 3) % 3);
    // Each page start builds the page's halftone instance, colour table and
    // all, which is most of an input's time; a second page (what the job
    // carries from one page to the next) only when the job byte asks.
    const int pages = job & 0x80 ? 2 : 1;
    const int32_t width = 1 + in.U8() % 96, height = 1 + in.U8() % 64;
    fuzzjob::JobRecords records(width, height, format, true, encoder, 0, flips);
    HTOLVA3 handle = nullptr;
    if (InitJob(&handle, &records.prt, &records.opt) != 0) return;
    const uint32_t bpp = fuzzjob::PixelBytes(format);
    for (int page = 0; page < pages && in.Left() > 0; ++page) {
        HTSTRUCT3 ht = fuzzjob::PageRecord(rotation);
        if (InitPage(handle, &ht) != 0) break;
        int32_t top = 0;
        const int bands = 1 + in.U8() % 6;
        for (int b = 0; b < bands && in.Left() > 0; ++b) Band(in, handle, width, height, bpp, top);
        TPINFOSTRUCT end{1, 0};
        if (TerminatePageEx(handle, &end) != 0) break;
    }
    DestroyJob(handle);
}

}  // namespace

QZ_FUZZ_MAKE_MODEL_FILE_FIRST

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    fuzzjob::ModelFile();
    FuzzInput in(data, size);
    Run(in);
    FuzzCheck(Host::live == 0, "every block the host handed out is back");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    // Job byte: format (0 RGB, 1 gray, 2 16-bit RGBX), 0x4 / 0x8 flips,
    // 0x10 rotation, encoder in bits 5-6, 0x80 two pages; width - 1,
    // height - 1; then per
    // page the band count - 1 and per band: rows - 1, stride extra, clip
    // (left, top, width, height; taken whole below 200), band offset,
    // osdep, pixels.
    auto seed = [](uint8_t job, uint8_t width, uint8_t height, int bands, uint8_t rows) {
        FuzzBytes s = {job, static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
        for (int page = 0; page < (job & 0x80 ? 2 : 1); ++page) {
            PutU8(s, static_cast<uint8_t>(bands - 1));
            for (int b = 0; b < bands; ++b) {
                for (uint8_t v : {static_cast<uint8_t>(rows - 1), uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0},
                                  uint8_t{0}, b == 1 ? uint8_t{2} : uint8_t{0}, uint8_t{0}})
                    PutU8(s, v);
                const uint32_t bpp = job % 3 == 0 ? 3 : (job % 3 == 1 ? 1 : 8);
                for (uint32_t i = 0; i < width * bpp * rows; ++i) PutU8(s, static_cast<uint8_t>(i * 13 + b));
            }
        }
        return s;
    };
    // RGB, gray and 16-bit RGBX sources; flips and rotation; each encoder.
    // A rotated, flipped 16-bit band whose data ends left of the band's
    // right edge: the rotated band must hold a row for every band column,
    // or the vertical flip reads past it. Band of 8 rows; data window
    // (0, 0)-(4, 8) of the 9 columns; the pixels are the filler's.
    const FuzzBytes narrowRotatedFlip = {0x5C, 8, 15, 0, 7, 0, 0, 0, 4, 8, 200, 0, 0};
    return {seed(0x80, 24, 20, 3, 4), seed(0x22, 17, 12, 2, 5), seed(0xDC, 9, 16, 2, 3), seed(0x0C, 20, 18, 3, 4), seed(0x90, 16, 12, 2, 4),
            narrowRotatedFlip};
}
