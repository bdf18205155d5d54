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
// Every refusal says what to change: a malformed argument is named before
// the usage, a missing required option or a choice the library refuses
// names the option and points to -l, a file that cannot be read or written
// is named with the reason. The stream file is an output (OutputFile.h):
// never the resource file or the image, and renamed over its name only when
// the run succeeds, so a failed run leaves every file as it was.
// Exit status: 0 when every call succeeded, 1 on a usage error or a file
// that cannot be read, used or written, 2 when the library refused a call
// (the call and its code are printed).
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

constexpr const char* kUsage =
    "usage: qz_demo -r model.rsc -i image.ppm -p out.prn -o MediaType=M -o PageSize=P [-o Key=Value]...\n"
    "               [-n pages] [-j name] [-m ink:nozzle,...]\n"
    "       qz_demo -r model.rsc -i image.ppm -p out.prn --page-image jpeg12|jpeg|rhv2 [-n pages]\n"
    "       qz_demo -r model.rsc -i image.ppm -p out.prn --cmyk 1pass-dither|4pass-dither|1pass-hybrid|"
    "4pass-hybrid [-n pages]\n"
    "       qz_demo -r model.rsc -l\n"
    "       qz_demo --help\n";

constexpr const char* kHelp =
    "Prints an image into a print stream file as a host print filter does, through\n"
    "the library's public interface. The first form goes through the host interface\n"
    "(qzcg*) on the raster route; --page-image and --cmyk go through the job interface.\n"
    "\n"
    "  -r model.rsc   the model's resource file (qz_resgen writes one)\n"
    "  -i image.ppm   the image to print: a binary PPM (P6, 8 bits a sample) only;\n"
    "                 qz_testimage writes one. Each pixel is one source pixel at the\n"
    "                 medium's source resolution (PP_CAD_Speed: 600 dpi, one pixel a\n"
    "                 dot); rows wider than the printable width are cut, narrower\n"
    "                 ones padded with white\n"
    "  -p out.prn     the print stream to write: an existing file is replaced when\n"
    "                 the run succeeds, and a failed run leaves it as it was; not\n"
    "                 the resource file or the image. /dev/stdout or a FIFO is\n"
    "                 written directly\n"
    "  -o Key=Value   a print option and its choice (qzcgSetPrintOption), as often as\n"
    "                 needed; MediaType and PageSize are required, the rest default.\n"
    "                 -l lists every option and choice. Color=Black or Black2 sends\n"
    "                 the image's luminance as gray rows; HighSpeed=On prints in one\n"
    "                 pass, Off in four; with Color=Color, Mode=CAD or GIS halftones\n"
    "                 by hybrid error diffusion. PageSize also takes\n"
    "                 custom.<width>x<height> followed by in, cm or mm (none: 1/72 in)\n"
    "  -n pages       print the image on this many pages of one job (1 to 10000,\n"
    "                 default 1)\n"
    "  -j name        the job name the stream's job header carries (at most 31 bytes,\n"
    "                 default \"demo\")\n"
    "  -m ink:nozzle,...\n"
    "                 nozzles the printer has lost (qzcgSetMissingNozzles), on head 0:\n"
    "                 ink is the ink's code, the number qz_streaminfo prints as \"ink\n"
    "                 code N\", not its plane (the model's inks: 0 black, 1 cyan,\n"
    "                 2 magenta, 3 yellow, 4 light cyan, 5 light magenta, 7 blue,\n"
    "                 11 deep yellow); nozzle counts from 0 along that ink's nozzle\n"
    "                 line (the model's head has 90, 0 to 89); at most 16 an ink.\n"
    "                 Only the four-pass weave (-o HighSpeed=Off on PP_CAD_Speed and\n"
    "                 the other media without a weave of their own) prints over them;\n"
    "                 with any other print mode the job start fails\n"
    "  --page-image jpeg12|jpeg|rhv2\n"
    "                 the page-image route: each page's image compressed as a 12-bit\n"
    "                 JPEG, an 8-bit JPEG or RHV2, on a fixed A4 job at 600 dpi (the\n"
    "                 image cut to the print area); takes no -o, -m or -j\n"
    "  --cmyk 1pass-dither|4pass-dither|1pass-hybrid|4pass-hybrid\n"
    "                 the image as CMYK rows (k = the least of 255 - r, g, b) on the\n"
    "                 raster route, on the same fixed A4 job: one pass or four, matrix\n"
    "                 dither or hybrid error diffusion; takes no -o, -m or -j\n"
    "  -l             list the print options and their choices (with -r alone)\n"
    "  --help         this text\n"
    "  --             ends the flags; as every file is a flag's value (-p -x.prn\n"
    "                 writes -x.prn), nothing may follow it\n"
    "\n"
    "Exit status 0 when every call succeeded, 1 on a usage error or a file that\n"
    "cannot be read, used or written, 2 when the library refused a call. The library\n"
    "writes a \"RES MGR : \" line for each optional resource the model file lacks; that\n"
    "is by design.\n"
    "\n"
    "examples:\n"
    "  qz_resgen model.rsc && qz_testimage page.ppm 1200 800\n"
    "  qz_demo -r model.rsc -i page.ppm -p page.prn -o MediaType=PP_CAD_Speed \\\n"
    "          -o PageSize=A4_ASF -o HighSpeed=Off -m 1:3,1:60\n"
    "  qz_demo -r model.rsc -i page.ppm -p cmyk.prn --cmyk 4pass-hybrid -n 2\n"
    "  qz_streaminfo page.prn page   (reads the stream back)\n";

int Usage(const std::string& why) { return tools::UsageError("qz_demo", why, kUsage); }

// A refusal that says itself what to do.
int Refuse(const std::string& why)
{
    std::fprintf(stderr, "qz_demo: %s\n", why.c_str());
    return 1;
}

// A file that cannot be read, used or written.
int FileFault(const char* path, const std::string& why)
{
    std::fprintf(stderr, "qz_demo: %s: %s\n", path, why.c_str());
    return 1;
}

// False when the call failed, said on stderr unless the stream file is to
// blame (its own line follows).
bool Check(const char* call, int rc)
{
    if (rc == QZCG_OK) return true;
    if (tools::StreamFault().empty()) std::fprintf(stderr, "qz_demo: %s returned %d\n", call, rc);
    return false;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<const char*> OptionNames()
{
    int count = 0;
    if (qzcgGetOptionList(&count, nullptr) != QZCG_OK || count <= 0) return {};
    std::vector<const char*> names(static_cast<size_t>(count));
    qzcgGetOptionList(&count, names.data());
    names.resize(static_cast<size_t>(count));
    return names;
}

void ListOptions()
{
    for (const char* name : OptionNames()) {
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

// Why the library refused `key`=`value`: the option or its choice unknown.
std::string OptionRefusal(const std::string& key, const std::string& value, const char* resource)
{
    const std::string list = std::string("qz_demo -r ") + resource + " -l lists ";
    for (const char* name : OptionNames())
        if (Lower(name) == Lower(key))
            return "-o " + key + "=" + value + ": " + name + " has no choice \"" + value + "\" (" + list +
                   "its choices" + (Lower(key) == "pagesize" ? "; custom sizes: qz_demo --help)" : ")");
    return "-o " + key + "=" + value + ": no option \"" + key + "\" (" + list + "the options and their choices)";
}

// "1:3,1:60": nozzles 3 and 60 of ink code 1 on head 0. Empty when the text
// is such a list of entries the library takes, else why not.
std::string ParseMissingNozzles(const std::string& text, std::vector<qzcgMissingNozzle>* out)
{
    size_t at = 0;
    const auto number = [&](long* v) {
        const size_t start = at;
        *v = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && *v <= 1 << 20)
            *v = *v * 10 + (text[at++] - '0');
        return at > start && (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at])));
    };
    int perInk[256] = {};
    for (int entry = 1;; ++entry) {
        const size_t start = at;
        long ink = 0, nozzle = 0;
        const bool pair = number(&ink) && at < text.size() && text[at++] == ':' && number(&nozzle) &&
                          (at == text.size() || text[at] == ',');
        const std::string item = text.substr(start, text.find(',', start) - start);
        if (!pair) return "entry " + std::to_string(entry) + " (\"" + item + "\") is not ink:nozzle";
        if (ink > 255) return "entry " + std::to_string(entry) + ": ink code " + std::to_string(ink) + " is not 0 to 255";
        if (nozzle > 32767)
            return "entry " + std::to_string(entry) + ": nozzle " + std::to_string(nozzle) + " is not 0 to 32767";
        if (++perInk[ink] > QZCG_MISSING_NOZZLES_PER_INK)
            return "more than " + std::to_string(QZCG_MISSING_NOZZLES_PER_INK) + " nozzles of ink code " +
                   std::to_string(ink);
        out->push_back({0, static_cast<int>(ink), static_cast<int>(nozzle)});
        if (at == text.size()) return {};
        ++at;  // the comma
    }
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

// What the command line asks for.
struct Request {
    const char* resource = nullptr;
    const char* imagePath = nullptr;
    const char* outPath = nullptr;
    const char* jobName = nullptr;
    bool list = false;
    int pages = 1;
    int encoder = -1;  // page-image route: index into demo::kPageImageEncoders
    const CmykChoice* cmyk = nullptr;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<qzcgMissingNozzle> missing;
};

// Empty when the arguments form a request, else why they do not; `help`
// when --help was given.
std::string ParseArguments(int argc, char** argv, Request* r, bool* help)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            *help = true;
            return {};
        }
        if (a == "-l") {
            r->list = true;
            continue;
        }
        // Every name follows a flag, so nothing may follow the end of the flags.
        if (a == "--") {
            if (i + 1 == argc) break;
            const std::string next = argv[i + 1];
            return "unknown argument \"" + next + "\" after -- (every file follows its flag)";
        }
        const bool takesValue = a == "-r" || a == "-i" || a == "-p" || a == "-j" || a == "-n" || a == "-m" ||
                                a == "-o" || a == "--page-image" || a == "--cmyk";
        if (!takesValue) return "unknown argument \"" + a + "\"";
        if (i + 1 >= argc) return a + " needs a value";
        const std::string v = argv[++i];
        const std::string given = a + " " + v + ": ";
        if (a == "-r") r->resource = argv[i];
        else if (a == "-i") r->imagePath = argv[i];
        else if (a == "-p") {
            if (const std::string bad = tools::OutputNameFault(v); !bad.empty()) return a + " \"" + v + "\": " + bad;
            r->outPath = argv[i];
        }
        else if (a == "-j") {
            if (v.size() > 31) return given + "a job name of at most 31 bytes";
            r->jobName = argv[i];
        } else if (a == "-n") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 1 || n > 10000) return given + "not a number of pages from 1 to 10000";
            r->pages = static_cast<int>(n);
        } else if (a == "-m") {
            const std::string why = ParseMissingNozzles(v, &r->missing);
            if (!why.empty()) return given + why + " (give ink:nozzle,..., e.g. 1:3,1:60)";
        } else if (a == "--page-image") {
            for (int k = 0; k < static_cast<int>(std::size(demo::kPageImageEncoders)); ++k)
                if (v == demo::kPageImageEncoders[k]) r->encoder = k;
            if (r->encoder < 0) return given + "not one of jpeg12, jpeg, rhv2";
        } else if (a == "--cmyk") {
            for (const CmykChoice& c : kCmykChoices)
                if (v == c.name) r->cmyk = &c;
            if (r->cmyk == nullptr) return given + "not one of 1pass-dither, 4pass-dither, 1pass-hybrid, 4pass-hybrid";
        } else {
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) return given + "not Key=Value (e.g. -o MediaType=PP_CAD_Speed)";
            r->options.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        }
    }
    if (r->resource == nullptr) return "no resource file: give -r model.rsc (qz_resgen writes one)";
    if (r->list) return {};
    if (r->imagePath == nullptr) return "no image: give -i image.ppm (qz_testimage writes one)";
    if (r->outPath == nullptr) return "no output file: give -p out.prn";
    if (r->encoder >= 0 && r->cmyk != nullptr) return "--page-image and --cmyk exclude each other";
    if ((r->encoder >= 0 || r->cmyk != nullptr) && (!r->options.empty() || !r->missing.empty() || r->jobName))
        return std::string(r->cmyk ? "--cmyk" : "--page-image") +
               " prints a fixed job through the job interface: it takes no -o, -m or -j";
    return {};
}

// The job could not start although the stream took every byte: the library
// could not use the resource file, or (with -m) the print mode cannot print
// over missing nozzles.
int StartFault(const Request& r, const char* call, int rc)
{
    if (!r.missing.empty()) {
        std::fprintf(stderr,
                     "qz_demo: %s returned %d: the print mode cannot print over the missing nozzles of -m (only "
                     "the four-pass weave, HighSpeed=Off, can), or the resource file %s cannot be used (a \"RES MGR\" "
                     "line above says why)\n",
                     call, rc, r.resource);
        return 2;
    }
    std::fprintf(stderr,
                 "qz_demo: %s: the library cannot start a job with this resource file (%s returned %d; a \"RES MGR\" "
                 "line above says why)\n",
                 r.resource, call, rc);
    return 1;
}

// The job-interface routes: the page-image route or CMYK rows; the stream
// is one of `outputs`, committed when the job succeeded.
int PrintThroughJobInterface(const Request& r, const Image& img, tools::OutputGroup* outputs)
{
    demo::JobStatus s;
    std::string route;
    if (r.encoder >= 0) {
        const std::vector<const Image*> copies(static_cast<size_t>(r.pages), &img);
        s = demo::PrintPageImageJob(r.resource, copies, static_cast<uint8_t>(r.encoder), tools::WriteStreamTo, nullptr);
        route = std::string("page-image route, ") + demo::kPageImageEncoders[r.encoder];
    } else {
        const demo::CmykImage rows = demo::CmykFromRgb(img, false);
        const std::vector<const demo::CmykImage*> copies(static_cast<size_t>(r.pages), &rows);
        s = demo::PrintCmykRasterJob(r.resource, copies, r.cmyk->job, tools::WriteStreamTo, nullptr);
        route = std::string("CMYK rows, raster route, ") + r.cmyk->name;
    }
    std::string why = tools::StreamFault();
    if (!why.empty()) {
        tools::DiscardStream();
        return FileFault(r.outPath, why);
    }
    if (s.initJob != 0) {
        tools::DiscardStream();
        return StartFault(r, "InitJob", s.initJob);
    }
    const bool ok = demo::ReportJobStatus(s, "qz_demo");
    if (!tools::CloseStream(&why)) {
        tools::DiscardStream();
        return FileFault(r.outPath, why);
    }
    if (!ok) {
        tools::DiscardStream();
        return 2;
    }
    if (!outputs->Commit(&why)) return Refuse(why);  // names the file
    std::fprintf(tools::ReportFile(), "%s: %d page(s), %lld bytes (%s)\n", r.outPath, r.pages, tools::StreamBytes(),
                 route.c_str());
    return 0;
}

// The raster route through qzcg*, the library initialised with the resource
// set; the stream file is open.
int PrintThroughHostInterface(const Request& r, const Image& img)
{
    const int started = qzcgStartJob(tools::WriteStream, r.jobName ? r.jobName : "demo");
    if (started != QZCG_OK) {
        if (!tools::StreamFault().empty()) return FileFault(r.outPath, tools::StreamFault());
        if (started == QZCG_ERR_FAILURE) return StartFault(r, "qzcgStartJob", started);
        Check("qzcgStartJob", started);
        return 2;
    }
    // A black-only job (Color=Black or Black2) takes gray rows, one byte a
    // pixel: the image's luminance.
    bool gray = false;
    std::string media;
    for (const auto& [key, value] : r.options) {
        if (Lower(key) == "color") gray = Lower(value) == "black" || Lower(value) == "black2";
        if (Lower(key) == "mediatype") media = value;
    }
    std::vector<uint8_t> rows = img.rgb;
    if (gray) {
        rows.resize(img.rgb.size() / 3);
        for (size_t i = 0; i < rows.size(); ++i) {
            const uint8_t* px = &img.rgb[3 * i];
            rows[i] = static_cast<uint8_t>((299 * px[0] + 587 * px[1] + 114 * px[2] + 500) / 1000);
        }
    }
    const int rowBytes = img.width * (gray ? 1 : 3);
    bool ok = true;
    for (int page = 0; ok && page < r.pages; ++page) {
        const int rc = qzcgStartPage();
        ok = rc == QZCG_OK;
        if (!ok) {
            if (rc == QZCG_ERR_FAILURE && tools::StreamFault().empty())
                std::fprintf(stderr,
                             "qz_demo: qzcgStartPage returned %d, as it does when the resource file %s holds no print "
                             "mode for MediaType=%s\n",
                             rc, r.resource, media.c_str());
            else
                Check("qzcgStartPage", rc);
            break;
        }
        for (int y = 0; ok && y < img.height; ++y) {
            const uint8_t* row = rows.data() + static_cast<size_t>(y) * rowBytes;
            ok = Check("qzcgRasterOut", qzcgRasterOut(row, rowBytes, img.width));
        }
        // A page is ended even after a failed row, as an aborted page.
        ok = Check("qzcgEndPage", qzcgEndPage(ok ? 0 : 1)) && ok;
    }
    ok = Check("qzcgEndJob", qzcgEndJob()) && ok;
    if (!tools::StreamFault().empty()) return FileFault(r.outPath, tools::StreamFault());
    if (!ok && !r.missing.empty())
        std::fprintf(stderr,
                     "qz_demo: a page fails when -m names an ink code or nozzle its print mode does not have "
                     "(qz_demo --help lists the model's)\n");
    return ok ? 0 : 2;
}

int Main(int argc, char** argv)
{
    Request r;
    bool help = false;
    const std::string malformed = ParseArguments(argc, argv, &r, &help);
    if (help) return tools::PrintHelp(kUsage, kHelp);
    if (!malformed.empty()) return Usage(malformed);
    // The host interface refuses a job start without these two
    // (QZCG_ERR_PARAM); named here, before any file is made.
    if (!r.list && r.encoder < 0 && r.cmyk == nullptr)
        for (const char* required : {"MediaType", "PageSize"}) {
            bool given = false;
            for (const auto& option : r.options) given = given || Lower(option.first) == Lower(required);
            if (!given)
                return Refuse(std::string("no ") + required + " chosen: give -o " + required +
                              "=<choice> (qz_demo -r " + r.resource + " -l lists the choices)");
        }

    std::string why = tools::InputFault(r.resource);
    if (!why.empty()) return FileFault(r.resource, why);
    Image img;
    if (!r.list && !tools::ReadPpm(r.imagePath, &img, &why)) return FileFault(r.imagePath, why);
    // The stream is never written over what the run reads; dropped unless
    // the run succeeds.
    tools::OutputGroup outputs;
    tools::NoteInput(r.resource);
    if (!r.list) {
        tools::NoteInput(r.imagePath);
        if (why = tools::OutputFault(r.outPath); !why.empty()) return FileFault(r.outPath, why);
    }

    if (r.encoder >= 0 || r.cmyk != nullptr) {
        if (!tools::OpenStream(r.outPath, &why)) return FileFault(r.outPath, why);
        return PrintThroughJobInterface(r, img, &outputs);
    }

    static int marker = 0;  // the four slots the library only tests for null
    const qzcgCallbacks callbacks{nullptr, tools::HostAlloc, tools::HostFree, LocalTime,
                                  &marker, &marker,         &marker,        &marker};
    if (!Check("qzcgInitialize", qzcgInitialize("demo", &callbacks))) return 2;
    int status = Check("qzcgSetResource", qzcgSetResource(QZCG_RESOURCE_FILE, r.resource)) ? 0 : 2;
    if (status == 0 && r.list) ListOptions();
    for (size_t k = 0; status == 0 && !r.list && k < r.options.size(); ++k) {
        const auto& [key, value] = r.options[k];
        const int rc = qzcgSetPrintOption(key.c_str(), value.c_str());
        if (rc == QZCG_ERR_PARAM) status = Refuse(OptionRefusal(key, value, r.resource));
        else if (!Check(("qzcgSetPrintOption(" + key + ", " + value + ")").c_str(), rc)) status = 2;
    }
    if (status == 0 && !r.missing.empty() &&
        !Check("qzcgSetMissingNozzles", qzcgSetMissingNozzles(r.missing.data(), static_cast<int>(r.missing.size()))))
        status = 2;
    if (status == 0 && !r.list) {
        if (tools::OpenStream(r.outPath, &why)) status = PrintThroughHostInterface(r, img);
        else status = FileFault(r.outPath, why);
    }
    qzcgRelease();
    if (r.list) return status;
    if (status == 0 && !tools::CloseStream(&why)) status = FileFault(r.outPath, why);
    if (status != 0) {
        tools::DiscardStream();
        return status;
    }
    if (!outputs.Commit(&why)) return Refuse(why);  // names the file
    std::fprintf(tools::ReportFile(), "%s: %d page(s), %lld bytes\n", r.outPath, r.pages, tools::StreamBytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::RunTool("qz_demo", argc, argv, Main); }
