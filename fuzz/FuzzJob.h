// What the job-level fuzz targets share: the generated model resource file
// (written once per process), host callbacks that count what they hand out
// and what they are given, and the job interface's records of the model's
// job (the host interface's MediaType=PP_CAD_Speed job at 600 dpi RGB) on
// a page of any size, on the raster or the page-image route.
#ifndef QZ_FUZZ_FUZZJOB_H
#define QZ_FUZZ_FUZZJOB_H

#include <cstdint>
#include <cstdlib>
#include <string>

#include "job_interface.h"
#include "qzcg.h"
#include "support/ModelResources.h"

namespace fuzzjob {

// The model file with the exact LUT (grid nodes of 0 and 255 only).
inline const std::string& ModelFile()
{
    static const std::string path = qztest::WriteModelResourceFile("fuzz-model.rsc", {.passResource = true, .exactLut = true, .inkOnWhite = false});
    return path;
}

}  // namespace fuzzjob

// The targets that read the model file make it before libFuzzer starts
// timing inputs: its blue-noise matrix takes longer to make than one input
// may run (libFuzzer calls this once, the replay program never).
#define QZ_FUZZ_MAKE_MODEL_FILE_FIRST                          \
    extern "C" int LLVMFuzzerInitialize(int*, char***)         \
    {                                                          \
        fuzzjob::ModelFile();                                  \
        return 0;                                              \
    }

namespace fuzzjob {

// Host memory and print stream: blocks out, bytes taken; the stream fails
// once `failAfter` calls have been taken (never while it is negative).
struct Host {
    static inline long live = 0;
    static inline uint64_t bytes = 0;
    static inline long failAfter = -1;
    static void* Alloc(size_t n)
    {
        void* p = std::malloc(n);
        if (p != nullptr) ++live;
        return p;
    }
    static void Free(void* p)
    {
        if (p != nullptr) --live;
        std::free(p);
    }
    static void Clock(qzcgLocalTime* t) { *t = {2026, 1, 2, 3, 4, 5}; }
    static bool Take(unsigned n)
    {
        if (failAfter == 0) return false;
        if (failAfter > 0) --failAfter;
        bytes += n;
        return true;
    }
    static int Stream(const void*, int length) { return length > 0 && Take(static_cast<unsigned>(length)) ? length : -1; }
    static int Spool(void*, const void*, unsigned n) { return Take(n) ? static_cast<int>(n) : -1; }
    static qzcgCallbacks Callbacks()
    {
        static int marker = 0;
        return {nullptr, Alloc, Free, Clock, &marker, &marker, &marker, &marker};
    }
};

// The records of one job interface job; they must outlive the job.
struct JobRecords {
    MEDIAOPT media{};
    unsigned char inkSet[1] = {0};
    JOBDATA job{};
    PRTSTRUCT3 prt{};
    const char* files[1] = {nullptr};
    TOLVAOPT opt{};

    // A page of width x height pixels at 600 dpi in the source format
    // (gray, RGB, or 16-bit RGBX: SRC_FORMAT_RGBX with the high-depth
    // flag), the page-image route when asked (encoder choice 0-2 of the
    // model), further print-mode and option bits (flips, BRS); with
    // `resource` false no resource file is named.
    JobRecords(int32_t width, int32_t height, uint32_t srcFormat, bool pageImage, uint8_t encoder, uint32_t mwType,
               uint32_t exOption, bool resource = true)
    {
        media.version = MEDIAOPT_VERSION;
        media.field = MEDIAOPT_DUTY_MULTI;
        for (uint32_t& duty : media.multi_duty) duty = MEDIAOPT_DUTY_FULL;
        inkSet[0] = encoder;
        job.version = 1;
        job.lpInkSetData = inkSet;
        job.NumInkSetData = 1;
        prt.version = PRTSTRUCT3_VERSION;
        prt.src_format = srcFormat;
        prt.prt_format = PRT_FORMAT_PRINTER;
        prt.lut_format = PRT_FORMAT_PRINTER;
        prt.src_resolution = {600, 600};
        prt.prt_resolution = {600, 600};
        prt.src_print_area = {width, height};
        prt.src_print_area_ex = prt.src_print_area;
        prt.src_paper_size = {width + 140, height + 140};
        prt.src_margin = {0, 70};
        prt.media_type = 332;
        prt.bit_p_color = 2;
        prt.mw_type = (pageImage ? MW_TYPE_P3 : MW_TYPE_HS) | mwType;
        prt.ex_option = EX_OPTION_BS | EX_OPTION_NJ | EX_OPTION_DM | exOption;
        prt.bin_ID = BIN_ID_ASF;
        prt.paper_ID = 9;
        prt.head_ID = -1;
        prt.lpMediaOpt = &media;
        prt.lpJobData = &job;
        prt.quality_type = 1;
        files[0] = ModelFile().c_str();
        opt = {nullptr, nullptr, files, resource ? 1u : 0u, Host::Spool, nullptr};
    }
};

// Bytes per pixel of a source format of JobRecords.
inline uint32_t PixelBytes(uint32_t srcFormat)
{
    switch (srcFormat) {
    case SRC_FORMAT_GRAY: return 1;
    case SRC_FORMAT_RGBX: return 4;
    case SRC_FORMAT_RGBX + SRC_FORMAT_HIGH_DEPTH_FLAG: return 8;
    default: return 3;
    }
}

// The page record the host interface makes (matrix dither unless told).
inline HTSTRUCT3 PageRecord(uint32_t rotation = 0)
{
    HTSTRUCT3 ht{};
    ht.version = HTSTRUCT3_VERSION;
    ht.halftone_type = 16;
    ht.gamma = 220;
    ht.doRotation = rotation;
    return ht;
}

}  // namespace fuzzjob

#endif
