// A host print filter in miniature: drives the shared library through its
// public headers only, the way a real filter would. Reads a binary PPM (P6,
// 8 bits per sample), prints it and writes the printer stream to a file.
// The raster route goes through the host interface (qzcg*) with its print
// options (with Color=Black or Black2 the image goes as gray rows) and,
// with -m, the head's missing nozzles (ink code : nozzle); the
// page-image route (--page-image) through the job interface,
// whose print-mode word carries the page-image bit, on a fixed A4 job
// (PageImageRoute.cpp) with the chosen encoder; a CMYK job (--cmyk) through
// the job interface too, the image as CMYK rows (CmykRasterJob.cpp), in the
// one- or four-pass mode with matrix dither or hybrid error diffusion.
//
//   qz_demo -r model.rsc -i page.ppm -o Key=Value ... -p out.prn [-n pages] [-m ink:nozzle,...]
//   qz_demo -r model.rsc -i page.ppm --page-image jpeg12|jpeg|rhv2 -p out.prn [-n pages]
//   qz_demo -r model.rsc -i page.ppm --cmyk 1pass-dither|4pass-dither|1pass-hybrid|4pass-hybrid -p out.prn [-n pages]
//   qz_demo -r model.rsc -l        (lists the options and their choices)
//
// Exit status: 0 when every call succeeded, 1 on a usage or input error,
// 2 when the library refused a call (the call and its code are printed).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "CmykRasterJob.h"
#include "HostIo.h"
#include "PageImageRoute.h"
#include "qzcg.h"

namespace {

void LocalTime(qzcgLocalTime* t)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    t->year = static_cast<uint16_t>(tm.tm_year + 1900);
    t->month = static_cast<uint8_t>(tm.tm_mon + 1);
    t->day = static_cast<uint8_t>(tm.tm_mday);
    t->hour = static_cast<uint8_t>(tm.tm_hour);
    t->minute = static_cast<uint8_t>(tm.tm_min);
    t->second = static_cast<uint8_t>(tm.tm_sec);
}

using demo::Image;

int Usage()
{
    std::fprintf(stderr,
                 "usage: qz_demo -r resource -i image.ppm -p out.prn [-o Key=Value]... [-n pages] [-j name]\n"
                 "               [-m ink:nozzle,...]\n"
                 "       qz_demo -r resource -i image.ppm -p out.prn --page-image jpeg12|jpeg|rhv2 [-n pages]\n"
                 "       qz_demo -r resource -i image.ppm -p out.prn --cmyk 1pass-dither|4pass-dither|1pass-hybrid|"
                 "4pass-hybrid [-n pages]\n"
                 "       qz_demo -r resource -l\n");
    return 1;
}

bool Check(const char* call, int rc)
{
    if (rc == QZCG_OK) return true;
    std::fprintf(stderr, "qz_demo: %s returned %d\n", call, rc);
    return false;
}

void ListOptions()
{
    int count = 0;
    if (qzcgGetOptionList(&count, nullptr) != QZCG_OK || count <= 0) return;
    std::vector<const char*> names(static_cast<size_t>(count));
    qzcgGetOptionList(&count, names.data());
    for (const char* name : names) {
        int n = 0;
        std::printf("%s:", name);
        if (qzcgGetChoiceList(name, &n, nullptr) == QZCG_OK && n > 0) {
            std::vector<const char*> choices(static_cast<size_t>(n));
            qzcgGetChoiceList(name, &n, choices.data());
            for (const char* c : choices) std::printf(" %s", c);
        }
        std::printf("\n");
    }
}

// "1:3,1:60": nozzles 3 and 60 of ink code 1 on the (first) head. False
// for anything else than such pairs of decimal numbers.
bool ParseMissingNozzles(const std::string& text, std::vector<qzcgMissingNozzle>* out)
{
    size_t at = 0;
    const auto number = [&](int* v) {
        const size_t start = at;
        long n = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && n <= 1 << 20)
            n = n * 10 + (text[at++] - '0');
        *v = static_cast<int>(n);
        return at > start && n <= 1 << 20;
    };
    do {
        qzcgMissingNozzle m{0, 0, 0};
        if (!number(&m.inkCode) || at >= text.size() || text[at++] != ':' || !number(&m.nozzle)) return false;
        out->push_back(m);
    } while (at < text.size() && text[at++] == ',');
    return at == text.size() && !out->empty();
}

// The CMYK job's choices: mode and halftone.
struct CmykChoice {
    const char* name;
    demo::CmykJob job;
};
constexpr CmykChoice kCmykChoices[] = {
    {"1pass-dither", {.highSpeed = true, .hybrid = false}},
    {"4pass-dither", {.highSpeed = false, .hybrid = false}},
    {"1pass-hybrid", {.highSpeed = true, .hybrid = true}},
    {"4pass-hybrid", {.highSpeed = false, .hybrid = true}},
};

}  // namespace

int main(int argc, char** argv)
{
    const char* resource = nullptr;
    const char* imagePath = nullptr;
    const char* outPath = nullptr;
    const char* jobName = "demo";
    bool list = false;
    int pages = 1;
    int encoder = -1;  // page-image route: index into demo::kPageImageEncoders
    const CmykChoice* cmyk = nullptr;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<qzcgMissingNozzle> missing;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-l") list = true;
        else if (a == "-r" && hasValue) resource = argv[++i];
        else if (a == "-i" && hasValue) imagePath = argv[++i];
        else if (a == "-p" && hasValue) outPath = argv[++i];
        else if (a == "-j" && hasValue) jobName = argv[++i];
        else if (a == "-n" && hasValue) pages = std::atoi(argv[++i]);
        else if (a == "-m" && hasValue) {
            if (!ParseMissingNozzles(argv[++i], &missing)) return Usage();
        }
        else if (a == "--page-image" && hasValue) {
            const std::string name = argv[++i];
            for (int k = 0; k < static_cast<int>(std::size(demo::kPageImageEncoders)); ++k)
                if (name == demo::kPageImageEncoders[k]) encoder = k;
            if (encoder < 0) return Usage();
        }
        else if (a == "--cmyk" && hasValue) {
            const std::string name = argv[++i];
            for (const CmykChoice& c : kCmykChoices)
                if (name == c.name) cmyk = &c;
            if (cmyk == nullptr) return Usage();
        }
        else if (a == "-o" && hasValue) {
            const std::string kv = argv[++i];
            const size_t eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) return Usage();
            options.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else return Usage();
    }
    if (!resource || (!list && (!imagePath || !outPath)) || pages < 1) return Usage();
    // The job interface takes no host-interface options.
    if ((encoder >= 0 || cmyk != nullptr) && (list || !options.empty() || !missing.empty())) return Usage();
    if (encoder >= 0 && cmyk != nullptr) return Usage();

    Image img;
    std::string error;
    if (!list && !tools::ReadPpm(imagePath, &img, &error)) {
        std::fprintf(stderr, "qz_demo: %s\n", error.c_str());
        return 1;
    }

    if (encoder >= 0 || cmyk != nullptr) {
        if (!tools::OpenStream(outPath)) {
            std::fprintf(stderr, "qz_demo: cannot write %s\n", outPath);
            return 1;
        }
        demo::JobStatus s;
        std::string route;
        if (encoder >= 0) {
            const std::vector<const Image*> copies(static_cast<size_t>(pages), &img);
            s = demo::PrintPageImageJob(resource, copies, static_cast<uint8_t>(encoder), tools::WriteStreamTo, nullptr);
            route = std::string("page-image route, ") + demo::kPageImageEncoders[encoder];
        } else {
            const demo::CmykImage rows = demo::CmykFromRgb(img, false);
            const std::vector<const demo::CmykImage*> copies(static_cast<size_t>(pages), &rows);
            s = demo::PrintCmykRasterJob(resource, copies, cmyk->job, tools::WriteStreamTo, nullptr);
            route = std::string("CMYK rows, raster route, ") + cmyk->name;
        }
        bool ok = demo::ReportJobStatus(s, "qz_demo");
        ok = tools::CloseStream() && ok;
        if (ok) std::printf("%s: %d page(s), %lld bytes (%s)\n", outPath, pages, tools::StreamBytes(), route.c_str());
        return ok ? 0 : 2;
    }

    static int marker = 0;  // the four slots the library only tests for null
    const qzcgCallbacks callbacks{nullptr, tools::HostAlloc, tools::HostFree, LocalTime,
                                  &marker, &marker,         &marker,        &marker};
    if (!Check("qzcgInitialize", qzcgInitialize("demo", &callbacks))) return 2;
    bool ok = Check("qzcgSetResource", qzcgSetResource(QZCG_RESOURCE_FILE, resource));
    if (ok && list) {
        ListOptions();
        qzcgRelease();
        return 0;
    }
    for (const auto& [key, value] : options) {
        const std::string call = "qzcgSetPrintOption(" + key + ", " + value + ")";
        ok = ok && Check(call.c_str(), qzcgSetPrintOption(key.c_str(), value.c_str()));
    }
    if (!missing.empty())
        ok = ok && Check("qzcgSetMissingNozzles", qzcgSetMissingNozzles(missing.data(), static_cast<int>(missing.size())));
    const bool open = ok && tools::OpenStream(outPath);
    if (ok && !open) {
        std::fprintf(stderr, "qz_demo: cannot write %s\n", outPath);
        ok = false;
    }
    bool started = ok && Check("qzcgStartJob", qzcgStartJob(tools::WriteStream, jobName));
    ok = started;
    // A black-only job (Color=Black or Black2) takes gray rows, one byte a
    // pixel: the image's luminance.
    bool gray = false;
    for (const auto& [key, value] : options) gray = key == "Color" ? value == "Black" || value == "Black2" : gray;
    std::vector<uint8_t> rows = img.rgb;
    if (gray) {
        rows.resize(img.rgb.size() / 3);
        for (size_t i = 0; i < rows.size(); ++i) {
            const uint8_t* px = &img.rgb[3 * i];
            rows[i] = static_cast<uint8_t>((299 * px[0] + 587 * px[1] + 114 * px[2] + 500) / 1000);
        }
    }
    const int rowBytes = img.width * (gray ? 1 : 3);
    for (int page = 0; ok && page < pages; ++page) {
        ok = Check("qzcgStartPage", qzcgStartPage());
        for (int y = 0; ok && y < img.height; ++y) {
            const uint8_t* row = rows.data() + static_cast<size_t>(y) * rowBytes;
            ok = Check("qzcgRasterOut", qzcgRasterOut(row, rowBytes, img.width));
        }
        // A page is ended even after a failed row, as an aborted page.
        ok = Check("qzcgEndPage", qzcgEndPage(ok ? 0 : 1)) && ok;
    }
    if (started) ok = Check("qzcgEndJob", qzcgEndJob()) && ok;
    qzcgRelease();
    if (open) ok = tools::CloseStream() && ok;
    if (ok) std::printf("%s: %d page(s), %lld bytes\n", outPath, pages, tools::StreamBytes());
    return ok ? 0 : 2;
}
