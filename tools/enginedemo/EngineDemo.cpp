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
// and the program exits with 2; a file that cannot be read, used or written
// is named with the reason (exit 1). The stream and the RH files are
// outputs of one group (OutputFile.h): none of them is the resource file or
// the image, and they are renamed over their names only when the form
// printed, so a failed run leaves every file as it was.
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

// The first call of a form's job that failed, and its code.
struct Failure {
    const char* call = nullptr;
    int rc = 0;
};

bool Keep(Failure* failure, const char* call, int rc)
{
    if (rc != 0 && failure->call == nullptr) *failure = {call, rc};
    return rc == 0;
}

// One page of the image through qzcg* in the four-pass mode with matrix
// dither.
Failure PrintRgbPage(const char* form, const char* model, const RgbImage& img)
{
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, tools::HostAlloc, tools::HostFree, FixedTime,
                                  &marker, &marker,         &marker,        &marker};
    Failure f;
    bool ok = Keep(&f, "qzcgInitialize", qzcgInitialize("engine-demo", &callbacks)) &&
              Keep(&f, "qzcgSetResource", qzcgSetResource(QZCG_RESOURCE_FILE, model));
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"MediaType", "PP_CAD_Speed"},
                                      {"PageSize", "A4_ASF"},
                                      {"Color", "Color"},
                                      {"HighSpeed", "Off"},
                                      {"Mode", "Q-Std"}})
        ok = ok && Keep(&f, "qzcgSetPrintOption", qzcgSetPrintOption(key, value));
    if (ok && Keep(&f, "qzcgStartJob", qzcgStartJob(tools::WriteStream, form))) {
        ok = Keep(&f, "qzcgStartPage", qzcgStartPage());
        for (int y = 0; ok && y < img.height; ++y)
            ok = Keep(&f, "qzcgRasterOut",
                      qzcgRasterOut(&img.rgb[static_cast<size_t>(y) * img.width * 3], img.width * 3, img.width));
        Keep(&f, "qzcgEndPage", qzcgEndPage(ok ? 0 : 1));
        Keep(&f, "qzcgEndJob", qzcgEndJob());
    }
    qzcgRelease();
    return f;
}

// One page of the image as CMYK rows through the job interface, the same
// mode and halftone.
Failure PrintCmykPage(const char* model, const RgbImage& img)
{
    const demo::CmykImage rows = demo::CmykFromRgb(img, false);
    const demo::JobStatus s = demo::PrintCmykRasterJob(model, {&rows}, {.highSpeed = false, .hybrid = false},
                                                       tools::WriteStreamTo, nullptr);
    Failure f;
    Keep(&f, "InitJob", s.initJob) && Keep(&f, "InitPage", s.initPage) && Keep(&f, "BandOut", s.bandOut) &&
        Keep(&f, "TerminatePageEx", s.terminatePage) && Keep(&f, "DestroyJob", s.destroyJob);
    return f;
}

// The RH form's blocks, written from the first instance the job deletes
// (every instance of the job serves the same blocks).
struct RhCapture {
    std::string stem;
    bool written = false;
    // "file: reason", or "rh-data: " and what the engine did not serve.
    std::string error = "rh-data: the job deleted no engine instance with RH data";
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
    const char* model;  // the qz_resgen flag of the model the form prints on, or null for the plain one
};
constexpr Form kForms[] = {
    {"user", false, UserSetup, nullptr},
    {"pattern-dither", false, PatternDitherSetup, nullptr},
    {"white-print", false, WhitePrintSetup, "--white-ink"},
    {"under-white", true, UnderWhiteSetup, "--coat-ink"},
    {"under-white-off", true, UnderWhiteOffSetup, "--coat-ink"},
    {"rh-data", false, RhDataSetup, "--ubec-dither"},
};

constexpr const char* kUsage = "usage: qz_engine_demo -r model.rsc -i image.ppm -p out.prn -f FORM\n"
                               "       qz_engine_demo --help\n";

constexpr const char* kHelp =
    "Prints the image as one page with a halftone engine form that only a host of\n"
    "the engine interface selects (no print option of qzcg* does): the library's\n"
    "job runs with its engine binder replaced by one that sets the engine up as\n"
    "such a host does. One page, four passes, matrix dither, MediaType=PP_CAD_Speed\n"
    "on A4; the image goes as RGB rows through qzcg*, or as CMYK rows through the\n"
    "job interface. qz_streaminfo reads the stream back like any other.\n"
    "\n"
    "  -r model.rsc   the model's resource file (qz_resgen writes it; the form says\n"
    "                 which)\n"
    "  -i image.ppm   the image: a binary PPM (P6, 8 bits a sample) only, one pixel\n"
    "                 a dot at 600 dpi (qz_testimage writes one)\n"
    "  -p out.prn     the print stream to write: an existing file is replaced when\n"
    "                 the form printed, a failed run leaves it as it was; not the\n"
    "                 resource file or the image\n"
    "  -f FORM        the engine form, one of:\n"
    "     user             the user colour table: a band of the image (the second\n"
    "                      sixth of the rows, left half) is marked with host colour\n"
    "                      1, 1, 1, whose table entry prints ink 4 (light cyan) at\n"
    "                      full amount and no other ink: the band prints solid ink 4.\n"
    "                      Plain model (qz_resgen model.rsc)\n"
    "     pattern-dither   pattern-dither levels 255 for inks 1 and 2: flat 2 x 2\n"
    "                      blocks of those inks take an amount looked up again at\n"
    "                      fixed offsets; on this LUT a level or two of ink, so few\n"
    "                      dots change. Plain model\n"
    "     white-print      white ink (code 16) derived under paper: printed, alone,\n"
    "                      where no other ink prints. Model of qz_resgen --white-ink\n"
    "     under-white      the image as CMYK rows with the under-white switch on: the\n"
    "                      coat (ink code 10) is cleared where the pixel is paper\n"
    "                      (all four components 0). Model of qz_resgen --coat-ink\n"
    "     under-white-off  the same job with the switch off: the coat prints on\n"
    "                      paper too (compare the two). Model of qz_resgen --coat-ink\n"
    "     rh-data          the print as without the form, and the RH data the job's\n"
    "                      engine built beside it (the tables a printer that\n"
    "                      halftones by itself needs) written beside the stream:\n"
    "                      out-rh.txt (summary), out-rh-lut and out-rh-dither (.pgm\n"
    "                      and .png: the 64-node LUT and the dither masks) and\n"
    "                      out-rh.html (the index page's section). Model of\n"
    "                      qz_resgen --ubec-dither\n"
    "  --help         this text\n"
    "  --             ends the flags; as every file is a flag's value (-p -x.prn\n"
    "                 writes -x.prn), nothing may follow it\n"
    "\n"
    "Exit status 0 when the form printed, 1 on a usage error or a file that cannot\n"
    "be read, used or written, 2 when the library refused a call.\n"
    "\n"
    "example:\n"
    "  qz_resgen --white-ink white.rsc && qz_testimage page.ppm\n"
    "  qz_engine_demo -r white.rsc -i page.ppm -p white.prn -f white-print\n"
    "  qz_streaminfo white.prn white\n";

int Usage(const std::string& why) { return tools::UsageError("qz_engine_demo", why, kUsage); }

int FileFault(const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "qz_engine_demo: %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

// Prints the form's page into `path` with the engine binder replaced by
// the configured one; 0, or the exit status after saying what failed (the
// stream then removed).
int PrintForm(const Form& form, const char* model, const RgbImage& img, const qztest::EngineSetup& setup,
              const char* path)
{
    std::string why;
    if (!tools::OpenStream(path, &why)) return FileFault(path, why);
    qztest::SetEngineSetup(setup);
    tagJOBMAKERS makers = DefaultJobMakers();
    makers.EngineBinder = &qztest::ConfiguredEngineBinder;
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    const Failure f = form.cmyk ? PrintCmykPage(model, img) : PrintRgbPage(form.name, model, img);
    SetJobMakersForTest(previous);
    qztest::SetEngineSetup({});
    const bool closed = tools::CloseStream(&why);
    if (f.call == nullptr && closed) return 0;
    tools::DiscardStream();
    if (!closed) return FileFault(path, why);
    const std::string call = f.call;
    if (call == "qzcgStartJob" || call == "InitJob")
        return FileFault(model, "the library cannot start a job with this resource file (" + call + " returned " +
                                    std::to_string(f.rc) + "; a \"RES MGR\" line above says why)");
    std::fprintf(stderr, "qz_engine_demo: %s: %s returned %d", form.name, f.call, f.rc);
    if (form.model != nullptr) std::fprintf(stderr, " (the form prints on the model of qz_resgen %s)", form.model);
    std::fprintf(stderr, "\n");
    return 2;
}

int Main(int argc, char** argv)
{
    const char *model = nullptr, *imagePath = nullptr, *path = nullptr;
    const Form* form = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") return tools::PrintHelp(kUsage, kHelp);
        // Every name follows a flag, so nothing may follow the end of the flags.
        if (flag == "--") {
            if (i + 1 == argc) break;
            const std::string next = argv[i + 1];
            return Usage("unknown argument \"" + next + "\" after -- (every file follows its flag)");
        }
        if (flag != "-r" && flag != "-i" && flag != "-p" && flag != "-f") return Usage("unknown argument \"" + flag + "\"");
        if (i + 1 >= argc) return Usage(flag + " needs a value");
        const char* value = argv[++i];
        if (flag == "-r") model = value;
        else if (flag == "-i") imagePath = value;
        else if (flag == "-p") {
            if (const std::string bad = tools::OutputNameFault(value); !bad.empty())
                return Usage("-p \"" + std::string(value) + "\": " + bad);
            path = value;
        }
        else {
            for (const Form& f : kForms)
                if (value == std::string(f.name)) form = &f;
            if (form == nullptr) {
                std::string names;
                for (const Form& f : kForms) names += std::string(names.empty() ? "" : ", ") + f.name;
                return Usage("-f " + std::string(value) + ": not one of " + names);
            }
        }
    }
    if (model == nullptr) return Usage("no resource file: give -r model.rsc (qz_resgen writes one)");
    if (imagePath == nullptr) return Usage("no image: give -i image.ppm (qz_testimage writes one)");
    if (path == nullptr) return Usage("no output file: give -p out.prn");
    if (form == nullptr) return Usage("no form: give -f FORM");
    // The RH files' names are made from the stream's.
    if (const std::string bad = tools::DerivedNameFault(path); form->setup == RhDataSetup && !bad.empty())
        return Usage("-p \"" + std::string(path) + "\": " + bad + " (-f rh-data writes files beside it)");
    std::string why = tools::InputFault(model);
    if (!why.empty()) return FileFault(model, why);
    RgbImage img;
    if (!tools::ReadPpm(imagePath, &img, &why)) return FileFault(imagePath, why);
    // The stream and the RH files (out.prn gives out-rh.txt and so on) are
    // never written over what the run reads; dropped unless the form printed.
    tools::OutputGroup outputs;
    tools::NoteInput(model);
    tools::NoteInput(imagePath);
    const std::string stream = path;
    const size_t dot = stream.rfind('.');
    g_rh.stem = dot != std::string::npos && stream.find('/', dot) == std::string::npos ? stream.substr(0, dot) : stream;
    std::vector<std::string> names = {stream};
    if (form->setup == RhDataSetup)
        for (const std::string& file : enginedemo::RhReportFiles(g_rh.stem)) names.push_back(file);
    for (const std::string& name : names)
        if (why = tools::OutputFault(name); !why.empty()) return FileFault(name, why);
    qztest::EngineSetup setup;
    if (!form->setup(&img, &setup)) {
        std::fprintf(stderr, "qz_engine_demo: %s: the engine set-up cannot be made\n", form->name);
        return 2;
    }
    const bool rh = setup.jobModeBits & JFK_JOBMODE_RH;
    int status = PrintForm(*form, model, img, setup, path);
    if (status == 0 && rh && !g_rh.written) {
        std::fprintf(stderr, "qz_engine_demo: %s\n", g_rh.error.c_str());
        status = g_rh.error.rfind("rh-data: ", 0) == 0 ? 2 : 1;
    }
    if (status != 0) return status;
    if (!outputs.Commit(&why)) {
        std::fprintf(stderr, "qz_engine_demo: %s\n", why.c_str());  // names the file
        return 1;
    }
    FILE* report = tools::ReportFile();
    std::fprintf(report, "%s: 1 page(s), %lld bytes (engine form %s)\n", path, tools::StreamBytes(), form->name);
    if (rh)
        std::fprintf(report, "RH data: %s-rh.txt, %s-rh-lut.png, %s-rh-dither.png\n", g_rh.stem.c_str(),
                     g_rh.stem.c_str(), g_rh.stem.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::RunTool("qz_engine_demo", argc, argv, Main); }
