// Both host interfaces called in any order: each call of a sequence (qzcg*
// and the job interface alike), with its arguments, is chosen by the input
// bytes, on the generated model file, with tiny pages and a print stream
// that only counts bytes and fails when told. Whatever the order, no call
// may touch memory it does not own; after the run's clean-up (the open
// job interface job destroyed, the host interface's page, job and session
// ended) every block the host handed out must be back, and the fuzz build's
// leak detection finds anything else left behind.
#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzJob.h"
#include "FuzzTarget.h"

namespace {

using fuzzjob::Host;

constexpr const char* kOptions[] = {"MediaType", "Color", "HighSpeed", "Mode", "PageSize",
                                    "AutoCut", "BlackDensity", "ColorDensity", "Bogus"};

// The job interface's side of the run: one job at a time, its records and
// the next line of its page.
struct JobSide {
    HTOLVA3 handle = nullptr;
    std::unique_ptr<fuzzjob::JobRecords> records;
    int32_t line = 0;
};

void SetOption(FuzzInput& in)
{
    const char* option = kOptions[in.U8() % std::size(kOptions)];
    const uint8_t how = in.U8();
    if (how < 200) {
        // One of the option's own choices (the list read with room to spare).
        std::array<const char*, 128> names{};
        int count = static_cast<int>(names.size());
        if (qzcgGetChoiceList(option, &count, names.data()) == QZCG_OK && count > 0 && names[0] != nullptr) {
            const int pick = how % std::min(count, static_cast<int>(names.size()));
            if (names[static_cast<size_t>(pick)] != nullptr) qzcgSetPrintOption(option, names[static_cast<size_t>(pick)]);
        }
        return;
    }
    if (how < 230) {
        qzcgSetPrintOption("PageSize", how & 1 ? "custom.4x5in" : "custom.4x5.2in");
        return;
    }
    // Text from the input.
    const FuzzBytes text = in.Take(in.U8() % 24);
    const std::string choice(text.begin(), text.end());
    qzcgSetPrintOption(option, choice.c_str());
}

void RasterOut(FuzzInput& in)
{
    const int width = 1 + in.U8() % 48;
    const int bytes = in.U8() < 240 ? width * 3 : width * 3 - 1;
    FuzzBytes row = in.Take(static_cast<size_t>(width) * 3);
    row.resize(static_cast<size_t>(width) * 3, 0x80);
    qzcgRasterOut(row.data(), bytes, width);
}

void InitJobCall(FuzzInput& in, JobSide& job, bool reset)
{
    const uint8_t kind = in.U8();
    const int32_t width = 8 + in.U8() % 64, height = 4 + in.U8() % 48;
    auto records = std::make_unique<fuzzjob::JobRecords>(width, height, kind & 1 ? SRC_FORMAT_GRAY : SRC_FORMAT_RGB,
                                                         (kind & 2) != 0, static_cast<uint8_t>((kind >> 2) % 3), 0,
                                                         kind & 0x10 ? EX_OPTION_FH : 0u, (kind & 0x20) == 0);
    if (reset) {
        if (ResetJob(&job.handle, &records->prt, &records->opt) == 0) {
            job.records = std::move(records);
            job.line = 0;
        }
        return;
    }
    HTOLVA3 handle = nullptr;
    if (InitJob(&handle, &records->prt, &records->opt) == 0) {
        if (job.handle != nullptr) DestroyJob(job.handle);
        job.handle = handle;
        job.records = std::move(records);
        job.line = 0;
    }
}

void BandOutCall(FuzzInput& in, JobSide& job)
{
    if (job.records == nullptr) {
        BandOut(job.handle, nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    const PRTSTRUCT3& prt = job.records->prt;
    const uint32_t bpp = fuzzjob::PixelBytes(prt.src_format);
    const int32_t width = prt.src_print_area.x;
    const int32_t rows = 1 + in.U8() % 4;
    FuzzBytes pixels = in.Take(static_cast<size_t>(width) * bpp * rows);
    pixels.resize(static_cast<size_t>(width) * bpp * rows, 0xC0);
    tagRECT clip{0, 0, width, rows};
    tagRECT band{0, job.line, width, job.line + rows};
    tagBANDBMP bitmap{width * bpp, pixels.data()};
    if (BandOut(job.handle, &clip, &bitmap, nullptr, &band, nullptr) == 0) job.line += rows;
}

void Call(FuzzInput& in, JobSide& job)
{
    switch (in.U8() % 22) {
    case 0: {
        const qzcgCallbacks callbacks = Host::Callbacks();
        qzcgInitialize("fuzz", &callbacks);
        break;
    }
    case 1: {
        qzcgCallbacks callbacks = Host::Callbacks();
        callbacks.slot5 = nullptr;
        qzcgInitialize("fuzz", in.U8() & 1 ? &callbacks : nullptr);
        break;
    }
    case 2: qzcgRelease(); break;
    case 3: qzcgSetResource(in.U8() & 1 ? QZCG_RESOURCE_FILE : 2, fuzzjob::ModelFile().c_str()); break;
    case 4: qzcgSetResource(QZCG_RESOURCE_FILE, in.U8() & 1 ? "/nonexistent/model.rsc" : nullptr); break;
    case 5: SetOption(in); break;
    case 6: {
        // The count first, then the names into an array with room to spare.
        std::array<const char*, 128> names{};
        int count = 0;
        qzcgGetOptionList(&count, nullptr);
        count = in.U8() % 12;
        qzcgGetOptionList(&count, names.data());
        break;
    }
    case 7: {
        unsigned int value = 0;
        qzcgGetPageAttribute(in.U8() % 5, &value);
        int major = 0, minor = 0;
        qzcgGetVersion(&major, &minor);
        break;
    }
    case 8: {
        Host::failAfter = in.U8() < 32 ? in.U8() : -1;
        qzcgStartJob(in.U8() & 1 ? Host::Stream : nullptr, "fuzz job");
        break;
    }
    case 9: qzcgStartPage(); break;
    case 10:
    case 11: RasterOut(in); break;
    case 12: qzcgEndPage(in.U8() & 1); break;
    case 13: qzcgEndJob(); break;
    case 14: InitJobCall(in, job, false); break;
    case 15: InitJobCall(in, job, true); break;
    case 16: {
        HTSTRUCT3 ht = fuzzjob::PageRecord();
        if (InitPage(job.handle, &ht) == 0) job.line = 0;
        break;
    }
    case 17: BandOutCall(in, job); break;
    case 18: {
        TPINFOSTRUCT end{1, static_cast<uint32_t>(in.U8() & 1)};
        if (in.U8() & 1)
            TerminatePageEx(job.handle, &end);
        else
            TerminatePage(job.handle);
        break;
    }
    case 19: {
        DestroyJob(job.handle);
        job.handle = nullptr;
        job.records.reset();
        break;
    }
    case 20: {
        std::array<uint32_t, 64> amounts{};
        GetInkAmount(job.handle, amounts.data());
        break;
    }
    default: Host::failAfter = in.U8() < 64 ? in.U8() % 16 : -1; break;
    }
}

}  // namespace

QZ_FUZZ_MAKE_MODEL_FILE_FIRST

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    fuzzjob::ModelFile();
    FuzzInput in(data, size);
    JobSide job;
    Host::failAfter = -1;
    for (int calls = 0; calls < 64 && in.Left() > 0; ++calls) Call(in, job);
    if (job.handle != nullptr) DestroyJob(job.handle);
    Host::failAfter = -1;
    qzcgEndPage(1);
    qzcgEndJob();
    qzcgRelease();
    FuzzCheck(Host::live == 0, "every block the host handed out is back");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    // Calls by number (see Call) with their argument bytes.
    auto row = [](FuzzBytes& s, uint8_t width) {
        PutU8(s, 10);
        PutU8(s, static_cast<uint8_t>(width - 1));
        PutU8(s, 0);
        for (int i = 0; i < width * 3; ++i) PutU8(s, static_cast<uint8_t>(i * 7));
    };
    // A whole host interface job of one page of three rows.
    FuzzBytes host = {0, 3, 1, 5, 0, 3, 5, 4, 210, 8, 200, 1, 9};
    for (int r = 0; r < 3; ++r) row(host, 16);
    host.insert(host.end(), {12, 0, 13, 2});
    // A job interface job of one band on each route.
    FuzzBytes raster = {14, 0, 8, 4, 16, 17, 2};
    for (int i = 0; i < 16 * 3 * 3; ++i) PutU8(raster, static_cast<uint8_t>(i));
    raster.insert(raster.end(), {20, 18, 0, 1, 19});
    FuzzBytes pageImage = raster;
    pageImage[1] = 2;
    // Out of order: a page and a band before any job, a second initialise
    // during a job, the job interface started beside a host interface job.
    FuzzBytes odd = {9, 17, 12, 0, 0, 3, 1, 8, 200, 1, 14, 0x20, 8, 4, 9, 13, 2};
    row(odd, 4);
    odd.insert(odd.end(), {0, 3, 1, 8, 20, 2, 1, 9});
    row(odd, 8);
    // Page-image pages of the job interface while the host's print stream
    // fails: the page object's engine instance was made before the screen
    // table's send threw in its constructor, and nothing deleted it.
    const FuzzBytes failingSend = {0x4e, 0x02, 0x08, 0x04, 0x0e, 0x10, 0x11, 0x02, 0x0e, 0x02, 0x08,
                                   0x04, 0x10, 0x11, 0x02, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                   0x2d, 0x5f, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67};
    return {host, raster, pageImage, odd, failingSend};
}
