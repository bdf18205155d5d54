// Golden stream hashes: whole jobs on every route the library prints, each
// pinned by the SHA-256 of its whole printer stream (host clock fixed) in
// tests/e2e/golden.txt. Any change of output bytes shows here; a deliberate
// one rewrites the file in the same commit:
//
//   QZ_GOLDEN_UPDATE=$PWD/tests/e2e/golden.txt build/bin/test_e2e --gtest_filter='GoldenStreams.*'
//
// ctest runs these cases once per instruction-set level (QZ_SIMD), all
// against the same file: every fast path must print the same bytes. With
// QZ_GOLDEN_DUMP=<folder> every case's stream is also written there as
// <case>.prn, for qz_streaminfo to show what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CmykRasterJob.h"
#include "PageImageRoute.h"
#include "halftone/band/IntentX.h"
#include "job/JobMakers.h"
#include "platform/HostClock.h"
#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "support/ModelResources.h"
#include "support/PageImageModel.h"
#include "support/Sha256.h"

#ifndef QZ_GOLDEN_FILE
#error "QZ_GOLDEN_FILE names tests/e2e/golden.txt"
#endif

namespace {

using Bytes = std::vector<uint8_t>;
using Options = std::vector<std::pair<const char*, const char*>>;

TEST(Sha256, StandardTestVectors)
{
    struct Vector {
        std::string message;
        const char* digest;
    };
    const Vector vectors[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.message.substr(0, 16));
        EXPECT_EQ(qztest::Sha256Hex(Bytes(v.message.begin(), v.message.end())), v.digest);
        // The same message fed in pieces of 1, 63 and 64 bytes.
        for (size_t step : {size_t{1}, size_t{63}, size_t{64}}) {
            if (v.message.size() > 100000 && step == 1) continue;
            qztest::Sha256 h;
            for (size_t at = 0; at < v.message.size(); at += step)
                h.Update(v.message.data() + at, std::min(step, v.message.size() - at));
            EXPECT_EQ(h.HexDigest(), v.digest) << "pieces of " << step;
        }
    }
}

// A small page with every kind of content: grey and colour ramps, the
// primaries and secondaries, fine lines and a blank margin; `shift` moves
// the content so that the pages of one job differ.
demo::Image TestPage(int width, int height, int shift)
{
    demo::Image img{width, height, Bytes(static_cast<size_t>(width) * height * 3, 255)};
    static const uint8_t kPatch[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
    const int margin = 12, inner = width - 2 * margin, band = (height - 2 * margin) / 4;
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x) {
            uint8_t* px = &img.rgb[(static_cast<size_t>(y) * width + x) * 3];
            const int t = ((x - margin + shift) % inner) * 255 / (inner - 1);
            const int b = (y - margin) / band;
            if (b == 0) {
                px[0] = px[1] = px[2] = static_cast<uint8_t>(t);
            } else if (b == 1) {
                const int third = std::min((y - margin - band) * 3 / band, 2);
                px[third] = static_cast<uint8_t>(t);
                px[(third + 1) % 3] = static_cast<uint8_t>(255 - t);
            } else if (b == 2) {
                const uint8_t* c = kPatch[std::min((x - margin) * 6 / inner, 5)];
                px[0] = c[0];
                px[1] = c[1];
                px[2] = c[2];
            } else {
                const int period = (x - margin) < inner / 2 ? 4 : 6;
                const bool line = (x - margin) % period < (period == 4 ? 1 : 2);
                px[0] = px[1] = px[2] = line ? 0 : 255;
            }
        }
    return img;
}

// The generated model file (its LUT prints white paper blank).
const std::string& ModelFile()
{
    static const std::string path = qztest::WriteModelResourceFile("golden-model.rsc", {});
    return path;
}

// The raster page object with every band on the serial walk: the calling
// thread halftones every ink with the page's main engine instance (for
// hybrid error diffusion as in composite-black mode) instead of the per-ink
// workers or the matrix dither's band workers: both print the same stream.
class SerialPage : public CIntentX {
public:
    using CIntentX::CIntentX;
    int ExecBandOutHybridParallel() override { return ExecBandOutNormal(); }
    int ExecBandOutMatrixParallel() override { return ExecBandOutNormal(); }
};

CHalftone* SerialPageObject(tagHTINITSTRUCT* init, JobRoute route, uint32_t rotation, uint32_t overprint)
{
    if (route != JOB_ROUTE_RASTER) return DefaultJobMakers().PageObject(init, route, rotation, overprint);
    return new SerialPage(init);
}

// One job through the host interface on the raster route: the model's
// medium at 600 dpi in and out, a page per image.
struct RasterJob {
    std::vector<demo::Image> pages;
    Options options;
    bool serial = false;        // every band on the serial walk
    bool gray = false;          // a black-only job (Color=Black): gray rows, the pages' luminance
    std::vector<qzcgMissingNozzle> missing = {};  // the printer's missing nozzles
};

// One gray byte a pixel, as a black-only job takes its rows.
Bytes GrayRows(const demo::Image& img)
{
    Bytes gray(img.rgb.size() / 3);
    for (size_t i = 0; i < gray.size(); ++i) {
        const uint8_t* px = &img.rgb[3 * i];
        gray[i] = static_cast<uint8_t>((299 * px[0] + 587 * px[1] + 114 * px[2] + 500) / 1000);
    }
    return gray;
}

// The stream as written.
Bytes PrintRaster(const RasterJob& job)
{
    tagJOBMAKERS makers = DefaultJobMakers();
    if (job.serial) makers.PageObject = &SerialPageObject;
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    Bytes& stream = qztest::host::Stream();
    stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr,  qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                  &marker, &marker,             &marker,            &marker};
    EXPECT_EQ(qzcgInitialize("golden", &callbacks), QZCG_OK);
    EXPECT_EQ(qzcgSetResource(QZCG_RESOURCE_FILE, ModelFile().c_str()), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("MediaType", "PP_CAD_Speed"), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("PageSize", "A4_ASF"), QZCG_OK);
    EXPECT_EQ(qzcgSetPrintOption("Color", job.gray ? "Black" : "Color"), QZCG_OK);
    for (const auto& [key, value] : job.options) EXPECT_EQ(qzcgSetPrintOption(key, value), QZCG_OK) << key;
    if (!job.missing.empty()) {
        EXPECT_EQ(qzcgSetMissingNozzles(job.missing.data(), static_cast<int>(job.missing.size())), QZCG_OK);
    }
    EXPECT_EQ(qzcgStartJob(qztest::host::Capture, "golden"), QZCG_OK);
    const int channels = job.gray ? 1 : 3;
    for (const demo::Image& img : job.pages) {
        const Bytes rows = job.gray ? GrayRows(img) : img.rgb;
        EXPECT_EQ(qzcgStartPage(), QZCG_OK);
        for (int y = 0; y < img.height; ++y)
            EXPECT_EQ(qzcgRasterOut(&rows[static_cast<size_t>(y) * img.width * channels], img.width * channels, img.width),
                      QZCG_OK);
        EXPECT_EQ(qzcgEndPage(0), QZCG_OK);
    }
    EXPECT_EQ(qzcgEndJob(), QZCG_OK);
    EXPECT_EQ(qzcgRelease(), QZCG_OK);
    SetJobMakersForTest(previous);
    return stream;
}

void FixedClock(uint16_t out[8])
{
    const uint16_t t[8] = {2026, 1, 5, 2, 3, 4, 5, 0};
    std::copy(t, t + 8, out);
}

int Append(void* context, const void* buffer, unsigned int length)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
    return static_cast<int>(length);
}

// One job on the page-image route: the demo host's job-interface road.
Bytes PrintPageImage(const std::vector<demo::Image>& pages, qztest::PageImageEncoder encoder)
{
    Bytes stream;
    std::vector<const demo::Image*> list;
    for (const demo::Image& img : pages) list.push_back(&img);
    SetHostClock(&FixedClock);
    const demo::PageImageJobStatus s =
        demo::PrintPageImageJob(ModelFile().c_str(), list, static_cast<uint8_t>(encoder), Append, &stream);
    SetHostClock(nullptr);
    EXPECT_TRUE(s.Ok()) << s.initJob << " " << s.initPage << " " << s.bandOut << " " << s.terminatePage << " "
                        << s.destroyJob;
    return stream;
}

// One CMYK job (the job interface, `src_format` 4 or 132): the pages as
// CMYK rows, the demo host's road; serial: every band on the serial walk.
Bytes PrintCmyk(const std::vector<demo::Image>& pages, const demo::CmykJob& job, bool deep, bool serial = false)
{
    tagJOBMAKERS makers = DefaultJobMakers();
    if (serial) makers.PageObject = &SerialPageObject;
    const tagJOBMAKERS previous = SetJobMakersForTest(makers);
    Bytes stream;
    std::vector<demo::CmykImage> rows;
    for (const demo::Image& img : pages) rows.push_back(demo::CmykFromRgb(img, deep));
    std::vector<const demo::CmykImage*> list;
    for (const demo::CmykImage& img : rows) list.push_back(&img);
    SetHostClock(&FixedClock);
    const demo::JobStatus s = demo::PrintCmykRasterJob(ModelFile().c_str(), list, job, Append, &stream);
    SetHostClock(nullptr);
    SetJobMakersForTest(previous);
    EXPECT_TRUE(s.Ok()) << s.initJob << " " << s.initPage << " " << s.bandOut << " " << s.terminatePage << " "
                        << s.destroyJob;
    return stream;
}

struct GoldenCase {
    const char* name;
    const char* note;  // what the case covers, one line
    std::function<Bytes()> print;
    const char* sameAs = nullptr;  // a case that must print the same stream (another path to it)
};

std::vector<GoldenCase> Cases()
{
    const demo::Image page = TestPage(320, 240, 0);
    const demo::Image second = TestPage(288, 160, 40);
    auto raster = [](RasterJob job) { return [job] { return PrintRaster(job); }; };
    auto image = [page, second](qztest::PageImageEncoder e, int pages) {
        return [page, second, e, pages] {
            return PrintPageImage(pages == 1 ? std::vector<demo::Image>{page} : std::vector<demo::Image>{page, second}, e);
        };
    };
    using E = qztest::PageImageEncoder;
    const Options onePass = {{"HighSpeed", "On"}}, fourPass = {{"HighSpeed", "Off"}};
    auto with = [](Options o, const char* mode) {
        o.emplace_back("Mode", mode);
        return o;
    };
    return {
        {"raster-1pass-dither", "raster route, one pass, threshold-matrix dither",
         raster({{page}, with(onePass, "Q-Std")})},
        {"raster-4pass-dither", "raster route, four passes with overlap masks and a footer, threshold-matrix dither",
         raster({{page}, with(fourPass, "Q-Std")})},
        {"raster-1pass-hybrid", "raster route, one pass, hybrid error diffusion", raster({{page}, with(onePass, "CAD")})},
        {"raster-4pass-hybrid", "raster route, four passes, hybrid error diffusion",
         raster({{page}, with(fourPass, "CAD")})},
        {"raster-1pass-hybrid5", "raster route, one pass, hybrid error diffusion with the second filter set",
         raster({{page}, with(onePass, "GIS")})},
        {"raster-4pass-hybrid5", "raster route, four passes, hybrid error diffusion with the second filter set",
         raster({{page}, with(fourPass, "GIS")})},
        {"raster-4pass-dither-2pages", "raster route, four passes, matrix dither, a job of two pages of different length",
         raster({{page, second}, with(fourPass, "Q-Std")})},
        {"raster-4pass-dither-missing", "raster route, four passes, matrix dither, missing nozzles of two inks printed "
         "by the overlapping passes",
         raster({{page}, with(fourPass, "Q-Std"), false, false, {{0, 1, 3}, {0, 1, 60}, {0, 5, 44}, {0, 5, 45}}})},
        {"raster-1pass-hybrid-2pages", "raster route, one pass, hybrid error diffusion, a job of two pages",
         raster({{page, second}, with(onePass, "CAD")})},
        // The hybrid path's per-ink workers against the serial walk.
        {"raster-1pass-hybrid-serial", "the one-pass hybrid job with the hybrid bands on the serial walk",
         raster({{page}, with(onePass, "CAD"), true}), "raster-1pass-hybrid"},
        {"raster-4pass-hybrid-serial", "the four-pass hybrid job with the hybrid bands on the serial walk",
         raster({{page}, with(fourPass, "CAD"), true}), "raster-4pass-hybrid"},
        {"raster-1pass-hybrid-2pages-serial", "the two-page hybrid job with the hybrid bands on the serial walk",
         raster({{page, second}, with(onePass, "CAD"), true}), "raster-1pass-hybrid-2pages"},
        // The matrix dither's band workers against the serial walk.
        {"raster-1pass-dither-serial", "the one-pass matrix-dither job with its bands on the serial walk",
         raster({{page}, with(onePass, "Q-Std"), true}), "raster-1pass-dither"},
        {"raster-4pass-dither-serial", "the four-pass matrix-dither job with its bands on the serial walk",
         raster({{page}, with(fourPass, "Q-Std"), true}), "raster-4pass-dither"},
        {"raster-4pass-dither-2pages-serial", "the two-page matrix-dither job with its bands on the serial walk",
         raster({{page, second}, with(fourPass, "Q-Std"), true}), "raster-4pass-dither-2pages"},
        {"raster-4pass-gray-dither-2pages-serial", "the two-page black-only job with its bands on the serial walk",
         raster({{page, second}, with(fourPass, "Q-Std"), true, true}), "raster-4pass-gray-dither-2pages"},
        {"raster-splitfooter-dither", "raster route, two passes with overlap masks and a split footer, matrix dither",
         raster({{page}, with({{"MediaType", "Coated_CAD_Speed"}, {"HighSpeed", "Off"}}, "Q-Std")})},
        {"raster-ftrans-dither", "raster route, one pass with FTrans passes before the footer, matrix dither",
         raster({{page}, with({{"MediaType", "Recycled_CAD_Speed"}, {"HighSpeed", "Off"}}, "Q-Std")})},
        {"raster-mwsw-dither", "raster route, one pass switching to the MWSW weave, matrix dither",
         raster({{page}, with({{"MediaType", "Economy_CAD_Speed"}, {"HighSpeed", "Off"}}, "Q-Std")})},
        {"raster-layered-dither", "raster route, layered colours (two inks a nozzle line), matrix dither",
         raster({{page}, with({{"MediaType", "LightCoated_CAD_Speed"}, {"HighSpeed", "Off"}}, "Q-Std")})},
        // White lines on top and rows past the end of a 4 x 5 inch page:
        // the pass engine gets the page from the upper skip on, and its last
        // pass prints nothing past the page length.
        {"raster-1pass-dither-upperskip", "raster route, one pass, matrix dither, white top lines (the upper skip) "
         "and rows past the end of a 4 x 5 inch page",
         raster({{TestPage(96, 3000, 20)}, with({{"HighSpeed", "On"}, {"PageSize", "custom.4x5in"}}, "Q-Std")})},
        {"raster-1pass-gray-dither", "raster route, a black-only job of gray rows (Color=Black), one pass, matrix dither",
         raster({{page}, with(onePass, "Q-Std"), false, true})},
        {"raster-4pass-gray-dither-2pages", "raster route, a black-only job of gray rows, four passes, matrix dither, "
         "two pages", raster({{page, second}, with(fourPass, "Q-Std"), false, true})},
        {"raster-direct-dither", "raster route, direct band engine (bands of 32 lines, no weave), matrix dither",
         raster({{page}, with({{"MediaType", qztest::kModelDirectMediaType}, {"HighSpeed", "Off"}}, "Q-Std")})},
        {"raster-direct-hybrid-2pages", "raster route, direct band engine, hybrid error diffusion, a job of two pages",
         raster({{page, second}, with({{"MediaType", qztest::kModelDirectMediaType}, {"HighSpeed", "Off"}}, "CAD")})},
        // Media of other print resolutions and one bit a dot.
        {"raster-1200x1200-4pass-dither", "raster route, 1200 dpi in and out (PP_CAD_Max), four passes, matrix dither",
         raster({{page}, with({{"MediaType", "PP_CAD_Max"}, {"HighSpeed", "Off"}}, "Q-Std")})},
        {"raster-600x1200-1pass-hybrid", "raster route, 300 dpi in, 600 x 1200 out (Coated_Std_Speed), one pass, "
         "hybrid error diffusion on cells twice as high as wide",
         raster({{page}, with({{"MediaType", "Coated_Std_Speed"}, {"HighSpeed", "On"}}, "CAD")})},
        {"raster-1200x600-4pass-hybrid5", "raster route, 300 dpi in, 1200 x 600 out (Coated_Std_Quality), four passes, "
         "hybrid error diffusion of type 5 on cells twice as wide as high",
         raster({{page}, with({{"MediaType", "Coated_Std_Quality"}, {"HighSpeed", "Off"}}, "GIS")})},
        {"raster-1bit-2400x1200-4pass-dither", "raster route, one bit a dot, 300 dpi in, 2400 x 1200 out "
         "(Tracing_Std_Quality), four passes, matrix dither",
         raster({{page}, with({{"MediaType", "Tracing_Std_Quality"}, {"HighSpeed", "Off"}}, "Q-Std")})},
        {"raster-1bit-1200x1200-1pass-hybrid", "raster route, one bit a dot, 1200 dpi in and out (Economy_CAD_Max), "
         "one pass, hybrid error diffusion",
         raster({{page}, with({{"MediaType", "Economy_CAD_Max"}, {"HighSpeed", "On"}}, "CAD")})},
        {"cmyk-1pass-dither", "CMYK rows (job interface), one pass, matrix dither, the four-input LUT",
         [page] { return PrintCmyk({page}, {.highSpeed = true, .hybrid = false}, false); }},
        {"cmyk-4pass-dither-16bit-2pages", "CMYK rows of 16-bit samples (job interface), four passes, matrix dither, "
         "a job of two pages",
         [page, second] { return PrintCmyk({page, second}, {.highSpeed = false, .hybrid = false}, true); }},
        // CMYK hybrid jobs: the page's top margin ends inside the first band
        // the job hands over, where the upper skip ends; the per-ink workers
        // against the serial walk.
        {"cmyk-1pass-hybrid", "CMYK rows (job interface), one pass, hybrid error diffusion, the four-input LUT",
         [page] { return PrintCmyk({page}, {.highSpeed = true, .hybrid = true}, false); }},
        {"cmyk-4pass-hybrid-2pages", "CMYK rows (job interface), four passes, hybrid error diffusion, a job of two pages",
         [page, second] { return PrintCmyk({page, second}, {.highSpeed = false, .hybrid = true}, false); }},
        {"cmyk-1pass-hybrid-serial", "the one-pass CMYK hybrid job with the hybrid bands on the serial walk",
         [page] { return PrintCmyk({page}, {.highSpeed = true, .hybrid = true}, false, true); }, "cmyk-1pass-hybrid"},
        {"cmyk-4pass-hybrid-2pages-serial", "the two-page CMYK hybrid job with the hybrid bands on the serial walk",
         [page, second] { return PrintCmyk({page, second}, {.highSpeed = false, .hybrid = true}, false, true); },
         "cmyk-4pass-hybrid-2pages"},
        {"pageimage-jpeg12", "page-image route (job interface), 12-bit JPEG", image(E::kJpeg12, 1)},
        {"pageimage-jpeg8", "page-image route (job interface), 8-bit JPEG", image(E::kJpeg8, 1)},
        {"pageimage-rhv2-2pages", "page-image route (job interface), RHV2, a job of two pages", image(E::kRhv2, 2)},
    };
}

struct GoldenLine {
    std::string hash, note;
};

// The file's cases by name; lines starting with '#' and blank lines are
// comments.
std::map<std::string, GoldenLine> ReadGolden(const std::string& path, std::string* error)
{
    std::map<std::string, GoldenLine> lines;
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return lines;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hash, note;
        fields >> name >> hash;
        std::getline(fields >> std::ws, note);
        if (hash.size() != 64 || !lines.emplace(name, GoldenLine{hash, note}).second) {
            *error = "bad or repeated line: " + line;
            return {};
        }
    }
    return lines;
}

constexpr const char* kHeader =
    "# Golden stream hashes: SHA-256 of each whole printer stream the whole-job cases print\n"
    "# (host clock fixed; tests/e2e/GoldenStreamTest.cpp), the same on every QZ_SIMD level.\n"
    "# One line per case: <case> <sha256> <what it covers>.\n"
    "# A change that alters output bytes on purpose rewrites this file in the same commit\n"
    "# (say why in the commit message):\n"
    "#   QZ_GOLDEN_UPDATE=$PWD/tests/e2e/golden.txt build/bin/test_e2e --gtest_filter='GoldenStreams.*'\n";

TEST(GoldenStreams, EveryCasePrintsItsGoldenStream)
{
    const std::vector<GoldenCase> cases = Cases();
    std::vector<std::string> hashes;
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = c.print();
        EXPECT_GT(stream.size(), 1000u);
        hashes.push_back(qztest::Sha256Hex(stream));
        if (const char* dump = std::getenv("QZ_GOLDEN_DUMP"); dump != nullptr && *dump != '\0') {
            std::ofstream out(std::string(dump) + "/" + c.name + ".prn", std::ios::binary);
            out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
            EXPECT_TRUE(out.good()) << "cannot write into " << dump;
        }
    }
    // Two paths to the same stream print the same bytes.
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].sameAs == nullptr) continue;
        const auto twin = std::find_if(cases.begin(), cases.end(),
                                       [&](const GoldenCase& c) { return std::string(c.name) == cases[i].sameAs; });
        ASSERT_NE(twin, cases.end()) << cases[i].sameAs;
        EXPECT_EQ(hashes[i], hashes[static_cast<size_t>(twin - cases.begin())])
            << cases[i].name << " differs from " << cases[i].sameAs;
    }
    if (const char* update = std::getenv("QZ_GOLDEN_UPDATE"); update != nullptr && *update != '\0') {
        std::ofstream out(update, std::ios::trunc);
        out << kHeader;
        for (size_t i = 0; i < cases.size(); ++i) out << cases[i].name << ' ' << hashes[i] << ' ' << cases[i].note << '\n';
        ASSERT_TRUE(out.flush()) << "cannot write " << update;
        std::printf("wrote %zu golden hashes to %s\n", cases.size(), update);
        return;
    }
    std::string error;
    const std::map<std::string, GoldenLine> golden = ReadGolden(QZ_GOLDEN_FILE, &error);
    ASSERT_TRUE(error.empty()) << error;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto it = golden.find(cases[i].name);
        if (it == golden.end()) {
            ADD_FAILURE() << cases[i].name << ": no line in " << QZ_GOLDEN_FILE;
            continue;
        }
        EXPECT_EQ(hashes[i], it->second.hash) << cases[i].name << " (" << cases[i].note << ") prints another stream";
    }
    // No line for a case that is gone.
    for (const auto& entry : golden) {
        const auto& name = entry.first;
        const bool known = std::any_of(cases.begin(), cases.end(), [&](const GoldenCase& c) { return name == c.name; });
        EXPECT_TRUE(known) << name << " in " << QZ_GOLDEN_FILE << " names no case";
    }
}

// A few pages of each halftone on its workers, page after page on the same
// page object, print what the serial walk prints; ctest also runs this in a
// ThreadSanitizer build with the other threaded tests.
TEST(ThreadedJobs, FewPagesOfEachHalftoneAsTheSerialWalk)
{
    const std::vector<demo::Image> pages = {TestPage(160, 96, 0), TestPage(144, 80, 30), TestPage(160, 64, 70)};
    for (const char* mode : {"Q-Std", "CAD"}) {
        const Options options = {{"HighSpeed", "Off"}, {"Mode", mode}};
        const Bytes threaded = PrintRaster({pages, options});
        EXPECT_GT(threaded.size(), 1000u) << mode;
        EXPECT_TRUE(threaded == PrintRaster({pages, options, true})) << mode;
    }
}

}  // namespace
