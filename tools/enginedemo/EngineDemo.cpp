// The halftone engine's forms that only an engine host selects, printed as
// whole jobs: the test image goes through the job with the engine binder
// replaced by one that sets the engine up as an engine host does (intent
// plane, user colour table, JFK_SetValue list, job-mode bits;
// tests/support's configured binder), so the job's own band path and pass
// engine print what those forms make. Each form writes a stream of its own
// that qz_streaminfo reads back into ink previews like every other demo
// stream.
//
//   qz_engine_demo -r model.rsc -i image.ppm -p out.prn -f FORM
//
// Forms (one page in the four-pass mode with matrix dither; the RGB image
// through qzcg*, the CMYK forms as CMYK rows through the job interface):
//  - user: a band of the image's pixels marked for the user colour table
//    (host colour 1, 1, 1, a value the rest of the image is kept from),
//    whose entry 1 prints ink 4 at full amount;
//  - pattern-dither: levels 255 at inks 1 and 2 in both level sets: every
//    flat 2 x 2 block with any amount of those inks takes a re-looked-up
//    amount (a level or two of ink on this LUT, so few dots change);
//  - white-print: on the white-ink model (qz_resgen --white-ink), white
//    derived under paper (mode 0: the white ink alone where no other ink
//    prints);
//  - under-white: on the coat-ink model (qz_resgen --coat-ink), CMYK rows
//    through four-input instances with the under-white switch on: the
//    coat ink (10) is cleared where all four components are 0 (paper);
//    under-white-off: the same job with the switch off (the coat prints on
//    paper too);
//  - rh-data: on the UBEC model (qz_resgen --ubec-dither), instances that
//    also build RH data (job-mode bit 2); the print is the plain job's, and
//    the blocks the first instance serves are written beside the stream
//    (out-rh.txt, out-rh-lut and out-rh-dither as PGM and PNG, out-rh.html).
// A form whose job fails is reported with the failing call and its code,
// and the program exits with 2.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CmykRasterJob.h"
#include "HostIo.h"
#include "RhReport.h"
#include "jfk_engine.h"
#include "job/JobMakers.h"
#include "qzcg.h"
#include "support/ConfiguredEngine.h"
#include "support/EngineResources.h"
#include "support/ModelResources.h"

namespace {

// A fixed clock: the streams do not change from run to run.
void FixedTime(qzcgLocalTime* t)
{
    *t = qzcgLocalTime{};
    t->year = 2026;
    t->month = 1;
    t->day = 1;
}

using tools::RgbImage;

bool Check(const char* form, const char* call, int rc)
{
    if (rc == QZCG_OK) return true;
    std::fprintf(stderr, "qz_engine_demo: %s: %s returned %d\n", form, call, rc);
    return false;
}

// One page of the image through qzcg* in the four-pass mode with matrix
// dither.
bool PrintRgbPage(const char* form, const char* model, const RgbImage& img)
{
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, tools::HostAlloc, tools::HostFree, FixedTime,
                                  &marker, &marker,         &marker,        &marker};
    bool ok = Check(form, "qzcgInitialize", qzcgInitialize("engine-demo", &callbacks)) &&
              Check(form, "qzcgSetResource", qzcgSetResource(QZCG_RESOURCE_FILE, model));
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"MediaType", "PP_CAD_Speed"},
                                      {"PageSize", "A4_ASF"},
                                      {"Color", "Color"},
                                      {"HighSpeed", "Off"},
                                      {"Mode", "Q-Std"}})
        ok = ok && Check(form, "qzcgSetPrintOption", qzcgSetPrintOption(key, value));
    if (ok && Check(form, "qzcgStartJob", qzcgStartJob(tools::WriteStream, form))) {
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
    return ok;
}

// One page of the image as CMYK rows through the job interface, the same
// mode and halftone.
bool PrintCmykPage(const char* form, const char* model, const RgbImage& img)
{
    const demo::CmykImage rows = demo::CmykFromRgb(img, false);
    const demo::JobStatus s = demo::PrintCmykRasterJob(model, {&rows}, {.highSpeed = false, .hybrid = false},
                                                       tools::WriteStreamTo, nullptr);
    return demo::ReportJobStatus(s, (std::string("qz_engine_demo: ") + form).c_str());
}

// The RH form's blocks, written from the first instance the job deletes
// (every instance of the job serves the same blocks).
struct RhCapture {
    std::string stem;
    bool written = false;
    std::string error = "the job deleted no engine instance with RH data";
};
RhCapture g_rh;

// Output position of ink `code` in the model's output order.
uint32_t OutputPosition(uint8_t code)
{
    for (size_t i = 0; i < qztest::kModelOutputOrder.size(); ++i)
        if (qztest::kModelOutputOrder[i] == code) return static_cast<uint32_t>(i);
    return 0;
}

// The engine set-ups of the forms; the user form also marks a band of the
// image's pixels. False when a set-up cannot be made.
bool UserSetup(RgbImage* img, qztest::EngineSetup* setup)
{
    // The binder marks every pixel whose first two components are 1, so the
    // image must hold that value nowhere but in the band: elsewhere such
    // pixels (the dark end of a grey ramp holds 1, 1, 1) go one level down
    // in those components, which no print shows.
    for (size_t i = 0; i + 2 < img->rgb.size(); i += 3)
        if (img->rgb[i] == 1 && img->rgb[i + 1] == 1) img->rgb[i] = img->rgb[i + 1] = 0;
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

bool PatternDitherSetup(RgbImage*, qztest::EngineSetup* setup)
{
    std::vector<uint32_t> levels(12, 0);
    levels[OutputPosition(1)] = 255;
    levels[OutputPosition(2)] = 255;
    setup->values = {{JFK_VALUE_PATTERN_DITHER1, levels}, {JFK_VALUE_PATTERN_DITHER2, levels}};
    return true;
}

bool WhitePrintSetup(RgbImage*, qztest::EngineSetup* setup)
{
    // White derived under paper, written in output mode 0.
    const std::vector<uint32_t> ink = qztest::WhiteUnderPaperInk();
    if (ink.empty()) return false;
    setup->values = {{JFK_VALUE_WPRINT_OUTPUT, {0}}, {JFK_VALUE_WPRINT_INK, ink}};
    return true;
}

bool UnderWhiteSetup(RgbImage*, qztest::EngineSetup* setup)
{
    setup->colourType = 4;
    setup->values = {{JFK_VALUE_UNDER_WHITE, {1}}};
    return true;
}

bool UnderWhiteOffSetup(RgbImage*, qztest::EngineSetup* setup)
{
    setup->colourType = 4;
    setup->values = {{JFK_VALUE_UNDER_WHITE, {0}}};
    return true;
}

bool RhDataSetup(RgbImage*, qztest::EngineSetup* setup)
{
    setup->jobModeBits = JFK_JOBMODE_RH;
    setup->beforeDelete = [](void* handle) {
        if (!g_rh.written) g_rh.written = enginedemo::WriteRhReport(handle, g_rh.stem, &g_rh.error);
    };
    return true;
}

struct Form {
    const char* name;
    bool cmyk;  // CMYK rows through the job interface, else the RGB image through qzcg*
    bool (*setup)(RgbImage* img, qztest::EngineSetup* setup);
};
constexpr Form kForms[] = {
    {"user", false, UserSetup},
    {"pattern-dither", false, PatternDitherSetup},
    {"white-print", false, WhitePrintSetup},
    {"under-white", true, UnderWhiteSetup},
    {"under-white-off", true, UnderWhiteOffSetup},
    {"rh-data", false, RhDataSetup},
};

// Prints the form's page into `path` with the engine binder replaced by
// the configured one.
bool PrintForm(const Form& form, const char* model, const RgbImage& img, const qztest::EngineSetup& setup,
               const char* path)
{
    if (!tools::OpenStream(path)) {
        std::fprintf(stderr, "qz_engine_demo: cannot write %s\n", path);
        return false;
    }
    qztest::SetEngineSetup(setup);
    tagJOBMAKERS makers = DefaultJobMakers();
    makers.EngineBinder = &qztest::ConfiguredEngineBinder;
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    bool ok = form.cmyk ? PrintCmykPage(form.name, model, img) : PrintRgbPage(form.name, model, img);
    SetJobMakersForTest(previous);
    qztest::SetEngineSetup({});
    ok = tools::CloseStream() && ok;
    if (ok) std::printf("%s: 1 page(s), %lld bytes (engine form %s)\n", path, tools::StreamBytes(), form.name);
    return ok;
}

int Usage()
{
    std::fprintf(stderr, "usage: qz_engine_demo -r model.rsc -i image.ppm -p out.prn -f FORM\n  FORM:");
    for (const Form& f : kForms) std::fprintf(stderr, " %s", f.name);
    std::fprintf(stderr, "\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const char *model = nullptr, *imagePath = nullptr, *path = nullptr, *formName = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "-r") model = argv[i + 1];
        else if (flag == "-i") imagePath = argv[i + 1];
        else if (flag == "-p") path = argv[i + 1];
        else if (flag == "-f") formName = argv[i + 1];
        else return Usage();
    }
    if (model == nullptr || imagePath == nullptr || path == nullptr || formName == nullptr || argc % 2 == 0)
        return Usage();
    const Form* form = nullptr;
    for (const Form& f : kForms)
        if (formName == std::string(f.name)) form = &f;
    if (form == nullptr) return Usage();
    RgbImage img;
    std::string error;
    if (!tools::ReadPpm(imagePath, &img, &error)) {
        std::fprintf(stderr, "qz_engine_demo: %s\n", error.c_str());
        return 1;
    }
    qztest::EngineSetup setup;
    if (!form->setup(&img, &setup)) {
        std::fprintf(stderr, "qz_engine_demo: %s: the engine set-up cannot be made\n", form->name);
        return 2;
    }
    // The RH blocks go beside the stream: out.prn gives out-rh.txt and so on.
    const std::string stream = path;
    const size_t dot = stream.rfind('.');
    g_rh.stem = dot != std::string::npos && stream.find('/', dot) == std::string::npos ? stream.substr(0, dot) : stream;
    if (!PrintForm(*form, model, img, setup, path)) return 2;
    if (setup.jobModeBits & JFK_JOBMODE_RH) {
        if (!g_rh.written) {
            std::fprintf(stderr, "qz_engine_demo: rh-data: %s\n", g_rh.error.c_str());
            return 2;
        }
        std::printf("RH data: %s-rh.txt, %s-rh-lut.png, %s-rh-dither.png\n", g_rh.stem.c_str(), g_rh.stem.c_str(),
                    g_rh.stem.c_str());
    }
    return 0;
}
