// The halftone engine's forms that only an engine host selects, printed as
// whole jobs: the test image goes through qzcg* with the engine binder
// replaced by one that sets the engine up as an engine host does (intent
// plane, user colour table, JFK_SetValue list; tests/support's configured
// binder), so the job's own band path and pass engine print what those forms
// make. Each form writes a stream of its own that qz_streaminfo reads back
// into ink previews like every other demo stream.
//
//   qz_engine_demo -r model.rsc -i image.ppm -p out.prn -f user|pattern-dither|white-print
//
// Forms (one page in the four-pass mode with matrix dither):
//  - user: a band of the image's pixels marked for the user colour table
//    (host colour 1, 1, 1), whose entry 1 prints ink 4 at full amount;
//  - pattern-dither: levels 64 at inks 1 and 2 in both level sets (light
//    flat areas of those inks take a re-looked-up amount);
//  - white-print: on the white-ink model (qz_resgen --white-ink), white
//    derived under paper (mode 0: the white ink alone where no other ink
//    prints).
// A form whose job fails is reported with the failing call and its code,
// and the program exits with 2.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "halftone/colour/JFKDoubleGamma.h"
#include "jfk_engine.h"
#include "job/JobMakers.h"
#include "qzcg.h"
#include "support/ConfiguredEngine.h"
#include "support/EngineResources.h"
#include "support/ModelResources.h"

namespace {

FILE* g_out = nullptr;
long long g_written = 0;

int PrintStream(const void* buffer, int length)
{
    if (length <= 0) return 0;
    if (std::fwrite(buffer, 1, static_cast<size_t>(length), g_out) != static_cast<size_t>(length)) return -1;
    g_written += length;
    return length;
}
void* Alloc(size_t n) { return std::malloc(n); }
void Free(void* p) { std::free(p); }
// A fixed clock: the streams do not change from run to run.
void FixedTime(qzcgLocalTime* t)
{
    *t = qzcgLocalTime{};
    t->year = 2026;
    t->month = 1;
    t->day = 1;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

bool Number(FILE* f, int* value)
{
    int c = std::fgetc(f);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(f);
        c = std::fgetc(f);
    }
    long v = 0;
    if (c < '0' || c > '9') return false;
    for (; c >= '0' && c <= '9'; c = std::fgetc(f))
        if ((v = v * 10 + (c - '0')) > 1 << 16) return false;
    *value = static_cast<int>(v);
    return std::isspace(c);
}

bool ReadPpm(const char* path, Image* img)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char magic[2] = {};
    int maxValue = 0;
    bool ok = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && magic[1] == '6' && Number(f, &img->width) &&
              Number(f, &img->height) && Number(f, &maxValue) && maxValue == 255 && img->width > 0 && img->height > 0;
    if (ok) {
        img->rgb.resize(static_cast<size_t>(img->width) * img->height * 3);
        ok = std::fread(img->rgb.data(), 1, img->rgb.size(), f) == img->rgb.size();
    }
    std::fclose(f);
    return ok;
}

bool Check(const char* form, const char* call, int rc)
{
    if (rc == QZCG_OK) return true;
    std::fprintf(stderr, "qz_engine_demo: %s: %s returned %d\n", form, call, rc);
    return false;
}

// Prints one page of the image in the four-pass mode with matrix dither,
// the engine set up by `setup`, into `path`.
bool PrintForm(const char* form, const std::string& model, const Image& img, const qztest::EngineSetup& setup,
               const std::string& path)
{
    g_out = std::fopen(path.c_str(), "wb");
    if (g_out == nullptr) {
        std::fprintf(stderr, "qz_engine_demo: cannot write %s\n", path.c_str());
        return false;
    }
    qztest::SetEngineSetup(setup);
    tagJOBMAKERS makers = DefaultJobMakers();
    makers.EngineBinder = &qztest::ConfiguredEngineBinder;
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, Alloc, Free, FixedTime, &marker, &marker, &marker, &marker};
    bool ok = Check(form, "qzcgInitialize", qzcgInitialize("engine-demo", &callbacks)) &&
              Check(form, "qzcgSetResource", qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()));
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"MediaType", "PP_CAD_Speed"},
                                      {"PageSize", "A4_ASF"},
                                      {"Color", "Color"},
                                      {"HighSpeed", "Off"},
                                      {"Mode", "Q-Std"}})
        ok = ok && Check(form, "qzcgSetPrintOption", qzcgSetPrintOption(key, value));
    if (ok && Check(form, "qzcgStartJob", qzcgStartJob(PrintStream, form))) {
        int rc = qzcgStartPage();
        ok = Check(form, "qzcgStartPage", rc);
        for (int y = 0; y < img.height && rc == QZCG_OK; ++y)
            rc = qzcgRasterOut(&img.rgb[static_cast<size_t>(y) * img.width * 3], img.width * 3, img.width);
        ok = ok && Check(form, "qzcgRasterOut", rc);
        if (ok) ok = Check(form, "qzcgEndPage", qzcgEndPage(0));
        else qzcgEndPage(1);
        ok = Check(form, "qzcgEndJob", qzcgEndJob()) && ok;
    } else {
        ok = false;
    }
    qzcgRelease();
    SetJobMakersForTest(previous);
    ok = std::fclose(g_out) == 0 && ok;
    g_out = nullptr;
    if (ok) std::printf("%s: 1 page(s), %lld bytes (engine form %s)\n", path.c_str(), g_written, form);
    return ok;
}

// Output position of ink `code` in the model's output order.
uint32_t OutputPosition(uint8_t code)
{
    for (size_t i = 0; i < qztest::kModelOutputOrder.size(); ++i)
        if (qztest::kModelOutputOrder[i] == code) return static_cast<uint32_t>(i);
    return 0;
}

// The set-up of a form, and the image it prints (the user form marks a
// band of pixels); false for an unknown form.
bool FormSetup(const std::string& form, Image* img, qztest::EngineSetup* setup)
{
    if (form == "user") {
        // The second sixth of the rows, left half, marked for entry 1.
        for (int y = img->height / 6; y < img->height / 3; ++y)
            for (int x = 0; x < img->width / 2; ++x) {
                uint8_t* p = &img->rgb[(static_cast<size_t>(y) * img->width + x) * 3];
                p[0] = p[1] = p[2] = 1;
            }
        std::vector<uint8_t> entries(2 * qztest::kModelInks.size(), 0);
        entries[qztest::kModelInks.size() + 1] = 255;  // entry 1: ink 4 at full amount
        setup->userColor = qztest::UserColorTable(static_cast<uint8_t>(qztest::kModelInks.size()), 2, entries);
        return true;
    }
    if (form == "pattern-dither") {
        std::vector<uint32_t> levels(12, 0);
        levels[OutputPosition(1)] = 64;
        levels[OutputPosition(2)] = 64;
        setup->values = {{JFK_VALUE_PATTERN_DITHER1, levels}, {JFK_VALUE_PATTERN_DITHER2, levels}};
        return true;
    }
    if (form == "white-print") {
        // Weights 4096, caps at the maximum, the full amount as upper
        // limit, gain 1, written in output mode 0.
        uint32_t decode[256];
        if (JFKGetDbgDecTable(decode, 100, 100) != 0) return false;
        std::vector<uint32_t> ink(27, 0);
        for (int k = 0; k < 12; ++k) {
            ink[k] = 4096;
            ink[12 + k] = 0xFF000;
        }
        ink[24] = 16 * decode[255];
        ink[26] = 1;
        setup->values = {{JFK_VALUE_WPRINT_OUTPUT, {0}}, {JFK_VALUE_WPRINT_INK, ink}};
        return true;
    }
    return false;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: qz_engine_demo -r model.rsc -i image.ppm -p out.prn -f user|pattern-dither|white-print\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const char *model = nullptr, *imagePath = nullptr, *path = nullptr, *form = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "-r") model = argv[i + 1];
        else if (flag == "-i") imagePath = argv[i + 1];
        else if (flag == "-p") path = argv[i + 1];
        else if (flag == "-f") form = argv[i + 1];
        else return Usage();
    }
    if (model == nullptr || imagePath == nullptr || path == nullptr || form == nullptr || argc % 2 == 0) return Usage();
    Image img;
    if (!ReadPpm(imagePath, &img)) {
        std::fprintf(stderr, "qz_engine_demo: %s is not a binary 8-bit PPM\n", imagePath);
        return 1;
    }
    qztest::EngineSetup setup;
    if (!FormSetup(form, &img, &setup)) return Usage();
    return PrintForm(form, model, img, setup, path) ? 0 : 2;
}
