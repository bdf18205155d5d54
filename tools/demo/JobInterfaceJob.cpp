/*
 * Builds one job's description and drives the job interface through it, recording each call's
 * first failing status. The print structure describes a 600 dpi A4 job whose sizes are scaled to
 * the recipe's source resolution; it points at the local media options and job data, so those must
 * live until DestroyJob. Pages go out in bands of up to kJobBandRows rows, each copied into a
 * scratch buffer first. ReportJobStatus prints the recorded failures afterwards.
 */
#include "JobInterfaceJob.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "job_interface.h"

namespace demo {

JobStatus PrintJob(const char* resource, const JobRecipe& recipe, const std::vector<JobPage>& pages,
                   LPSPOOLFUNC spool, void* context)
{
    MEDIAOPT media{};
    media.version = MEDIAOPT_VERSION;
    media.field = MEDIAOPT_DUTY_MULTI;
    for (uint32_t& duty : media.multi_duty) duty = MEDIAOPT_DUTY_FULL;
    // The job data keeps only a pointer to this one-byte array, which stays valid because the
    // array outlives the whole call sequence below.
    const unsigned char inkSet[1] = {recipe.inkSetByte};
    JOBDATA job{};
    job.version = 1;
    job.lpInkSetData = inkSet;
    job.NumInkSetData = 1;
    // Sizes of the A4 job at 600 dpi, in source dots.
    auto x = [&](int32_t v) { return static_cast<int32_t>(int64_t{v} * recipe.srcResX / 600); };
    // The 64-bit product avoids overflow before the division; at 300 dpi, y(7016) = 7016 * 300 /
    // 600 = 3508.
    auto y = [&](int32_t v) { return static_cast<int32_t>(int64_t{v} * recipe.srcResY / 600); };
    PRTSTRUCT3 prt{};
    prt.version = PRTSTRUCT3_VERSION;
    prt.src_format = recipe.srcFormat;
    prt.prt_format = PRT_FORMAT_PRINTER;
    prt.lut_format = PRT_FORMAT_PRINTER;
    prt.src_resolution = {recipe.srcResX, recipe.srcResY};
    prt.prt_resolution = {600, 600};
    prt.src_paper_size = {x(4960), y(7016)};
    prt.src_print_area = {x(4820), y(6876)};
    prt.src_print_area_ex = prt.src_print_area;
    prt.src_margin = {0, y(70)};
    prt.media_type = 332;
    prt.bit_p_color = 2;
    prt.mw_type = recipe.mwType;
    prt.ex_option = EX_OPTION_BS | EX_OPTION_NJ | EX_OPTION_DM;
    prt.bin_ID = BIN_ID_ASF;
    prt.paper_ID = 9;
    prt.head_ID = -1;
    prt.lpMediaOpt = &media;
    prt.lpJobData = &job;
    prt.quality_type = 1;

    JobStatus s;
    std::vector<uint8_t> scratch;
    // Stores only the first nonzero status for a call, so later failures never overwrite it:
    // statuses 0, 5, 7 leave 5.
    auto keep = [](int& first, int status) {
        if (first == 0) first = status;
        return status == 0;
    };
    const char* files[] = {resource};
    TOLVAOPT opt{nullptr, nullptr, files, 1, spool, context};
    HTOLVA3 handle = nullptr;
    // If InitJob fails there is no handle, so the function returns without calling DestroyJob.
    if (!keep(s.initJob, InitJob(&handle, &prt, &opt))) return s;
    for (const JobPage& page : pages) {
        HTSTRUCT3 ht{};
        ht.version = HTSTRUCT3_VERSION;
        ht.halftone_type = 16;  // as the host interface sets it
        ht.gamma = 220;
        ht.color_correction = recipe.colorCorrection;
        if (!keep(s.initPage, InitPage(handle, &ht))) break;
        // Pages larger than the print area are cut: a 5000-dot-wide page at 600 dpi sends 4820
        // dots per row.
        const int width = std::min(page.width, prt.src_print_area.x);
        const int height = std::min(page.height, prt.src_print_area.y);
        bool ok = true;
        for (int top = 0; ok && top < height; top += kJobBandRows) {
            // The last band may be shorter: 6876 rows are 429 bands of 16 and one of 12.
            const int rows = std::min(kJobBandRows, height - top);
            // The clip is relative to the band, while the band rectangle gives its place on the
            // page.
            tagRECT clip{0, 0, width, rows};
            tagRECT band{0, top, width, top + rows};
            // The library may convert a band in place (16-bit samples to
            // 8), so it gets a copy, as a filter hands over its band buffer.
            const uint8_t* from = page.bits + static_cast<size_t>(top) * page.rowBytes;
            scratch.assign(from, from + static_cast<size_t>(rows) * page.rowBytes);
            tagBANDBMP bitmap{page.rowBytes, scratch.data()};
            ok = keep(s.bandOut, BandOut(handle, &clip, &bitmap, nullptr, &band, nullptr));
        }
        // A failed band marks the page as aborted rather than completed.
        TPINFOSTRUCT end{1, ok ? 0u : 1u};
        // A failed band or page end stops the remaining pages, but DestroyJob still runs.
        if (!keep(s.terminatePage, TerminatePageEx(handle, &end)) || !ok) break;
    }
    keep(s.destroyJob, DestroyJob(handle));
    return s;
}

bool ReportJobStatus(const JobStatus& s, const char* who)
{
    const std::pair<const char*, int> calls[] = {{"InitJob", s.initJob},
                                                 {"InitPage", s.initPage},
                                                 {"BandOut", s.bandOut},
                                                 {"TerminatePageEx", s.terminatePage},
                                                 {"DestroyJob", s.destroyJob}};
    // Calls that never ran keep status 0, so they are not reported.
    for (const auto& [call, status] : calls)
        if (status != 0) std::fprintf(stderr, "%s: %s returned %d\n", who, call, status);
    return s.Ok();
}

}  // namespace demo
