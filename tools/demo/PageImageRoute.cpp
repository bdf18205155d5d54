#include "PageImageRoute.h"

#include <algorithm>

#include "job_interface.h"

namespace demo {

PageImageJobStatus PrintPageImageJob(const char* resource, const std::vector<const Image*>& pages,
                                     uint8_t encoderChoice, LPSPOOLFUNC spool, void* context)
{
    // The job the host interface makes of the model's medium
    // (MediaType=PP_CAD_Speed, PageSize=A4_ASF), with the page-image bit;
    // the job data's ink-set byte picks the encoder in the model's table.
    MEDIAOPT media{};
    media.version = MEDIAOPT_VERSION;
    media.field = MEDIAOPT_DUTY_MULTI;
    for (uint32_t& duty : media.multi_duty) duty = MEDIAOPT_DUTY_FULL;
    const unsigned char inkSet[1] = {encoderChoice};
    JOBDATA job{};
    job.version = 1;
    job.lpInkSetData = inkSet;
    job.NumInkSetData = 1;
    PRTSTRUCT3 prt{};
    prt.version = PRTSTRUCT3_VERSION;
    prt.src_format = SRC_FORMAT_RGB;
    prt.prt_format = PRT_FORMAT_PRINTER;
    prt.lut_format = PRT_FORMAT_PRINTER;
    prt.src_resolution = {600, 600};
    prt.prt_resolution = {600, 600};
    prt.src_paper_size = {4960, 7016};
    prt.src_print_area = {4820, 6876};
    prt.src_print_area_ex = prt.src_print_area;
    prt.src_margin = {0, 70};
    prt.media_type = 332;
    prt.bit_p_color = 2;
    prt.mw_type = MW_TYPE_P3;
    prt.ex_option = EX_OPTION_BS | EX_OPTION_NJ | EX_OPTION_DM;
    prt.bin_ID = BIN_ID_ASF;
    prt.paper_ID = 9;
    prt.head_ID = -1;
    prt.lpMediaOpt = &media;
    prt.lpJobData = &job;
    prt.quality_type = 1;

    PageImageJobStatus s;
    auto keep = [](int& first, int status) {
        if (first == 0) first = status;
        return status == 0;
    };
    const char* files[] = {resource};
    TOLVAOPT opt{nullptr, nullptr, files, 1, spool, context};
    HTOLVA3 handle = nullptr;
    if (!keep(s.initJob, InitJob(&handle, &prt, &opt))) return s;
    for (const Image* img : pages) {
        HTSTRUCT3 ht{};
        ht.version = HTSTRUCT3_VERSION;
        ht.halftone_type = 16;  // as the host interface sets it
        ht.gamma = 220;
        if (!keep(s.initPage, InitPage(handle, &ht))) break;
        const int width = std::min(img->width, prt.src_print_area.x);
        const int height = std::min(img->height, prt.src_print_area.y);
        bool ok = true;
        for (int top = 0; ok && top < height; top += kPageImageBandRows) {
            const int rows = std::min(kPageImageBandRows, height - top);
            tagRECT clip{0, 0, width, rows};
            tagRECT band{0, top, width, top + rows};
            tagBANDBMP bitmap{static_cast<uint32_t>(img->width) * 3,
                              const_cast<unsigned char*>(img->rgb.data()) + static_cast<size_t>(top) * img->width * 3};
            ok = keep(s.bandOut, BandOut(handle, &clip, &bitmap, nullptr, &band, nullptr));
        }
        TPINFOSTRUCT end{1, ok ? 0u : 1u};
        if (!keep(s.terminatePage, TerminatePageEx(handle, &end)) || !ok) break;
    }
    keep(s.destroyJob, DestroyJob(handle));
    return s;
}

}  // namespace demo
