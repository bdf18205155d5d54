/*
 * Builds the chain that carries each page row from the host to the band output. The two converter
 * functions fill the info words from the print parameters and the page information.
 * raster_helper_create_pipeline adds the stages whose info words are nonzero, and qzcg_raster_init
 * links them so that each forwards to the next and the last forwards to output_to_printer. Without
 * stages, qzcg_raster_print skips leading rows itself and calls the sink directly. pipeRasterOut
 * is a sink that collects rows two at a time and sends each pair with BandOut.
 */
#include "api/RasterPipeline.h"

#include <algorithm>
#include <cstring>

#include "api/HostState.h"
#include "api/RasterStages.h"
#include "job_interface.h"
#include "qzcg.h"

void converter_set_rasterinfo_from_parameter_1(const PRTSTRUCT3* prt, uint32_t* info)
{
    info[RI_SIZE] = kRasterInfoSize;
    info[RI_RES_X] = static_cast<uint32_t>(prt->src_resolution.x);
    info[RI_RES_Y] = static_cast<uint32_t>(prt->src_resolution.y);
    // An RGB source gives 3 bytes per pixel and any other format gives 1; qzcg_raster_init
    // multiplies the width by this value.
    info[RI_CHANNELS] = prt->src_format == SRC_FORMAT_RGB ? 3 : 1;
    int32_t w = prt->src_print_area_ex.x, h = prt->src_print_area_ex.y;
    // Only with this bit set do the listed bin and paper ids change the size; an id not listed
    // adds nothing.
    if (prt->ex_option & EX_OPTION_TB) {
        // The borderless sizes of the paper sources that print past the edge.
        struct Add {
            int32_t w, h;
        };
        Add add{0, 0};
        switch (prt->bin_ID) {
        case 257: case 531: case 534: case 535: case 538: case 539:
            add = prt->paper_ID == 652 ? Add{-24, 58} : prt->paper_ID == 604 ? Add{28, 150} : Add{28, 126};
            break;
        case 264:
            add = prt->paper_ID == 652 ? Add{0, 0} : prt->paper_ID == 604 ? Add{0, 63} : Add{28, 60};
            break;
        default:
            break;
        }
        w += add.w;
        h += add.h;
    }
    // A negative result is clamped to 0, and a width of 0 then makes qzcg_raster_init fail.
    info[RI_WIDTH] = static_cast<uint32_t>(std::max(w, 0));
    info[RI_HEIGHT] = static_cast<uint32_t>(std::max(h, 0));
}

void converter_set_rasterinfo_from_parameter_2(const uint32_t* pageInfo, uint32_t* info)
{
    // In the path without stages, rows counted from 1 below this value are dropped; for example, a
    // value of 3 drops the first two rows.
    info[RI_FIRST_ROW] = pageInfo[4];
}

RasterPipeline* raster_helper_create_pipeline(const uint32_t* info)
{
    auto* p = static_cast<RasterPipeline*>(qzcg_malloc(sizeof(RasterPipeline)));
    if (p == nullptr)
        return nullptr;
    std::memcpy(p->info, info, sizeof p->info);
    p->stages = static_cast<RasterStage**>(qzcg_malloc(2 * sizeof(RasterStage*)));
    p->count = 0;
    if (p->stages == nullptr) {
        qzcg_free(p);
        return nullptr;
    }
    const struct {
        uint32_t word;
        RasterStage* (*make)();
    } kinds[] = {{RI_OFFSET_STAGE, &MakeOffsetStage}, {RI_CDDVD_STAGE, &MakeCdDvdStage}};
    for (const auto& k : kinds) {
        if (info[k.word] == 0)
            continue;
        RasterStage* s = k.make();
        if (s == nullptr) {
            // The stages made so far are freed together with the pipeline, so a failure returns no
            // partly built pipeline.
            raster_helper_destroy_pipeline(p);
            return nullptr;
        }
        p->stages[p->count++] = s;
    }
    return p;
}

void raster_helper_destroy_pipeline(RasterPipeline* p)
{
    if (p == nullptr)
        return;
    for (int i = 0; i < p->count; ++i)
        if (p->stages[i] != nullptr) {
            if (p->stages[i]->free) p->stages[i]->free(p->stages[i]);
            qzcg_free(p->stages[i]);
        }
    qzcg_free(p->stages);
    qzcg_free(p);
}

int qzcg_raster_init(RasterContext** out, RasterSink sink, RasterPipeline* p)
{
    *out = nullptr;
    if (p == nullptr)
        return 1;
    auto* c = static_cast<RasterContext*>(qzcg_malloc(sizeof(RasterContext)));
    if (c == nullptr)
        return 1;
    c->sink = sink;
    c->pipeline = p;
    // The row size in bytes; for example, a width of 4960 with 3 channels gives 14880. Zero, or a
    // size larger than INT32_MAX, fails because rows are passed with int lengths.
    const uint64_t bytes = uint64_t{p->info[RI_WIDTH]} * p->info[RI_CHANNELS];
    int failed = bytes == 0 || bytes > INT32_MAX;
    for (int i = 0; i < p->count && !failed; ++i)
        failed = p->stages[i]->init(p->stages[i], p->info) != 0;
    for (int i = 0; i < p->count; ++i) {
        // The last stage forwards to output_to_printer, using the context itself, so the chain
        // ends at the sink.
        p->stages[i]->next = i + 1 < p->count ? p->stages[i + 1]->process : &output_to_printer;
        p->stages[i]->nextContext = i + 1 < p->count ? p->stages[i + 1]->context : c;
    }
    if (!failed) {
        c->rowBytes = static_cast<uint32_t>(bytes);
        // rows[0] pads short input rows in qzcg_raster_print; rows[1] pads short stage output in
        // output_to_printer.
        c->rows[0] = static_cast<uint8_t*>(qzcg_malloc(bytes));
        c->rows[1] = static_cast<uint8_t*>(qzcg_malloc(bytes));
        failed = c->rows[0] == nullptr || c->rows[1] == nullptr;
    }
    if (failed) {
        qzcg_raster_free(c);
        return 1;
    }
    *out = c;
    return 0;
}

void qzcg_raster_free(RasterContext* c)
{
    if (c == nullptr)
        return;
    if (RasterPipeline* p = c->pipeline)
        for (int i = 0; i < p->count; ++i) {
            if (p->stages[i] == nullptr) continue;
            if (p->stages[i]->free) p->stages[i]->free(p->stages[i]);
            qzcg_free(p->stages[i]);
            p->stages[i] = nullptr;
        }
    qzcg_free(c->rows[0]);
    qzcg_free(c->rows[1]);
    qzcg_free(c);
}

int qzcg_raster_print(RasterContext* c, const uint8_t* row, int byteCount, int pixelWidth, int* done)
{
    if (c == nullptr)
        return QZCG_ERR_FAILURE;
    const RasterPipeline& p = *c->pipeline;
    const int full = static_cast<int>(c->rowBytes);
    // For example, a 10000-byte row for a 14880-byte row size is copied into rows[0], leaving 4880
    // bytes of 0xFF.
    if (row != nullptr && byteCount < full) {
        // The missing right part of a short row is white.
        std::memset(c->rows[0], 0xFF, c->rowBytes);
        if (byteCount > 0) std::memcpy(c->rows[0], row, static_cast<size_t>(byteCount));
        row = c->rows[0];
    }
    if (p.count > 0) {
        (void)pixelWidth;
        // A null row is passed on with length 0; this path neither counts nor skips rows.
        return p.stages[0]->process(p.stages[0]->context, row, row ? full : 0,
                                    static_cast<int>(p.info[RI_WIDTH]), done);
    }
    // A null row resets the count, so the leading rows are skipped again from the start.
    if (row == nullptr) {
        c->rowsIn = 0;
        return 0;
    }
    ++c->rowsIn;
    if (c->rowsIn < p.info[RI_FIRST_ROW])
        return 0;
    return c->sink.func(c->sink.context, row, full, static_cast<int>(p.info[RI_WIDTH]));
}

int output_to_printer(void* context, const uint8_t* row, int byteCount, int pixels, int*)
{
    auto* c = static_cast<RasterContext*>(context);
    if (row == nullptr)
        return 0;
    // Once RI_HEIGHT rows have been sent, further rows are dropped with result 0.
    if (c->rowsOut >= c->pipeline->info[RI_HEIGHT])
        return 0;
    ++c->rowsOut;
    const int full = static_cast<int>(c->rowBytes);
    if (byteCount < full) {
        std::memset(c->rows[1], 0xFF, c->rowBytes);
        if (byteCount > 0) std::memcpy(c->rows[1], row, static_cast<size_t>(byteCount));
        row = c->rows[1];
    }
    (void)pixels;
    return c->sink.func(c->sink.context, row, full, static_cast<int>(c->pipeline->info[RI_WIDTH]));
}

int pipeRasterOut(void*, const uint8_t* row, int byteCount, int pixelWidth)
{
    tagQZCGINFO* info = lp_info;
    if (info == nullptr || row == nullptr || byteCount < 0)
        return QZCG_ERR_FAILURE;
    // The width is rounded up to a multiple of four; for example, 14881 bytes become 14884.
    const uint64_t w = (uint64_t{static_cast<uint32_t>(byteCount)} + 3) & ~uint64_t{3};
    if (w > info->bandBmp.WidthBytes) {
        // The buffer holds two rows, so 2 * w must fit an int32.
        if (w > INT32_MAX / 2)
            return QZCG_ERR_NOMEMORY;
        auto* buffer = static_cast<unsigned char*>(qzsMemAlloc(static_cast<size_t>(2 * w)));
        if (buffer == nullptr)
            return QZCG_ERR_NOMEMORY;
        // The old buffer is freed only after the new one exists, so a failed grow leaves the
        // bitmap as it was.
        if (info->bandBmp.Bits != nullptr)
            qzsMemFree(info->bandBmp.Bits);
        info->bandBmp.Bits = buffer;
        info->bandBmp.WidthBytes = static_cast<uint32_t>(w);
        std::memset(buffer, 0xFF, static_cast<size_t>(2 * w));
    }
    // Rows stored so far on this band output; the count picks the slot and triggers each flush.
    const int32_t n = info->bandRect.bottom;
    if (n >= info->rowLimit)
        return 0;
    int result = 0;
    // Before storing row n at an even count of 2 or more, the two buffered rows are sent as band
    // rows n-2 to n. A failed BandOut is reported, but the row is still stored.
    if (n >= 2 && n % 2 == 0) {
        tagRECT clip{0, 0, pixelWidth, 2};
        tagRECT band{0, n - 2, pixelWidth, n};
        if (BandOut(info->hTolva, &clip, &info->bandBmp, nullptr, &band, nullptr) != 0)
            result = QZCG_ERR_FAILURE;
        info->bandRect.top = n;
    }
    // Even rows go to the first slot and odd rows go to the second.
    unsigned char* slot = info->bandBmp.Bits + static_cast<size_t>(n % 2) * info->bandBmp.WidthBytes;
    // The row, then white up to the slot's end.
    std::memcpy(slot, row, static_cast<size_t>(byteCount));
    std::memset(slot + byteCount, 0xFF, info->bandBmp.WidthBytes - static_cast<uint32_t>(byteCount));
    info->bandRect.bottom = n + 1;
    info->bandRect.right = pixelWidth;
    return result;
}
