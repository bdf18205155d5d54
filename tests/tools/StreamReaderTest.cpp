// The stream reader of qz_streaminfo on what the library writes: a page of
// every MediaType read back with nothing given but the frame, its previews
// equal cell for cell to the rows the halftone engine handed the pass
// engine and its dot counts agreeing; a given reading that does not fit is
// reported with the one that does; the bits a dot come from each raster
// command's header; a file that is not a whole print stream is refused; a
// job that starts with its job header is whole only with its trailer; the
// jobs of a stream of several are each read and checked on their own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "JobRaster.h"
#include "StreamReader.h"
#include "api/OptionTables.h"
#include "support/HandPageImageJob.h"
#include "support/HostCallbacks.h"
#include "support/ModelResources.h"
#include "support/PageRecorder.h"
#include "support/RecordedJob.h"
#include "support/TempDir.h"

namespace {

using streaminfo::ReadStatus;

// The preview's gray of a dot value: white for none, black for the largest
// dot of the depth, the sizes between in even steps (255 - v x 255 / 3).
constexpr std::array<uint8_t, 4> kGray2 = {255, 170, 85, 0};
constexpr std::array<uint8_t, 2> kGray1 = {255, 0};

struct Pgm {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A binary PGM file; empty when it is missing or not one.
Pgm ReadPgm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    Pgm pgm;
    std::string magic;
    int depth = 0;
    if (!(in >> magic >> pgm.width >> pgm.height >> depth) || magic != "P5" || depth != 255) return {};
    in.get();
    pgm.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (pgm.pixels.size() != static_cast<size_t>(pgm.width) * pgm.height) return {};
    return pgm;
}

// One page read back from the captured stream.
struct ReadBack {
    ReadStatus status = streaminfo::kReadFailed;
    streaminfo::StreamReport report;
    std::string text;
};

ReadBack Read(const std::vector<uint8_t>& stream, const streaminfo::ReadRequest& request = {},
              const streaminfo::Frame& frame = {}, const std::string& prefix = {})
{
    streaminfo::ReadOptions options;
    options.request = request;
    options.pageSize = frame;
    options.prefix = prefix;
    ReadBack r;
    r.status = streaminfo::Inspect("job.prn", stream, options, &r.text, &r.report);
    return r;
}

// Every ink's preview holds, at each line and dot of the frame, the gray of
// the dot the halftone engine handed on for that line and dot; no dot was
// handed on outside the frame. The page object hands on lines from the
// first one that is not white: line 0 of its rows is line `top` of the page.
void ExpectPreviewsMatch(const qztest::CapturedPage& page, int bits, const streaminfo::Frame& frame, int32_t top,
                         const std::string& prefix)
{
    const uint32_t dots = page.width * 8 / static_cast<uint32_t>(bits);
    for (size_t c = 0; c < page.codes.size(); ++c) {
        const uint8_t code = page.codes[c];
        long inside = 0, outside = 0;
        for (const auto& [line, rows] : page.lines)
            for (uint32_t x = 0; x < dots; ++x)
                if (qztest::CapturedDot(rows[c], x, bits) != 0)
                    ++(top + static_cast<int64_t>(line) < frame.height && x < static_cast<uint32_t>(frame.width)
                           ? inside
                           : outside);
        EXPECT_EQ(outside, 0) << "ink " << int(code) << " outside the frame";
        const Pgm pgm = ReadPgm(prefix + "-p1-ink" + std::to_string(code) + ".pgm");
        if (inside == 0) {
            EXPECT_TRUE(pgm.pixels.empty()) << "ink " << int(code) << " has a preview but no dot";
            continue;
        }
        ASSERT_EQ(pgm.width, frame.width) << "ink " << int(code);
        ASSERT_EQ(pgm.height, frame.height) << "ink " << int(code);
        long wrong = 0;
        for (int32_t y = 0; y < frame.height; ++y) {
            const auto at = y < top ? page.lines.end() : page.lines.find(static_cast<uint32_t>(y - top));
            for (int32_t x = 0; x < frame.width; ++x) {
                const uint8_t v =
                    at == page.lines.end() ? 0 : qztest::CapturedDot(at->second[c], static_cast<uint32_t>(x), bits);
                wrong += pgm.pixels[static_cast<size_t>(y) * frame.width + x] != (bits == 1 ? kGray1[v] : kGray2[v]);
            }
        }
        EXPECT_EQ(wrong, 0) << "ink " << int(code) << ": " << inside << " dots halftoned";
    }
}

// Each MediaType with the PageSize at its place in the list and HighSpeed
// On and Off in turn (so every weave of the model carries some medium),
// read back with the frame alone: bits a dot, pitch and layered colours are
// found from the stream.
TEST(StreamReader, EveryMediumReadsBackFromTheStreamAlone)
{
    const std::string model = qztest::WriteModelResourceFile("reader.rsc", {});
    const qztest::RgbPage img{96, 40, qztest::GradientRows(96, 40)};
    std::set<uint16_t> weaves;
    for (int i = 0; i < ww_MediaTypeChoiceCount; ++i) {
        const char* media = ww_MediaTypeChoices[i].keyword;
        const char* highSpeed = i % 2 == 0 ? "On" : "Off";
        SCOPED_TRACE(std::string(media) + ", HighSpeed=" + highSpeed);
        qztest::ModelMedium m;
        ASSERT_TRUE(qztest::ModelMediumOf(media, highSpeed, &m));
        weaves.insert(m.weave->modeId);
        const std::vector<qztest::CapturedPage> pages = qztest::PrintRecorded(
            model, {{"MediaType", media}, {"PageSize", ww_PageSizeChoices[i].keyword}, {"HighSpeed", highSpeed}}, {img},
            "reader");
        ASSERT_EQ(pages.size(), 1u);
        const qztest::CapturedPage& page = pages[0];
        ASSERT_FALSE(page.lines.empty());
        const std::string prefix = qztest::TempPath(media);
        // The image's frame at the print resolution.
        const streaminfo::Frame frame{img.width * m.prtResX / m.srcResX, img.height * m.prtResY / m.srcResY};
        ASSERT_LE(std::max(frame.width, frame.height), streaminfo::kMaxPreviewSide) << "the previews are shrunk";
        const ReadBack r = Read(qztest::host::Stream(), {}, frame, prefix);
        ASSERT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
        ASSERT_EQ(r.report.pages.size(), 1u);
        // The weave's own pitch (the direct engine's bands one raster apart)
        // and its layered colours.
        const std::string& summary = r.report.pages[0].summary;
        const int pitch = m.direct ? 1 : m.weave->pitch;
        EXPECT_NE(summary.find("; rows of a raster command " + std::to_string(pitch) + " line(s) apart (found"),
                  std::string::npos)
            << summary;
        EXPECT_EQ(summary.find("layered colours, found") != std::string::npos, !m.direct && m.weave->layered)
            << summary;
        EXPECT_NE(summary.find(m.bits == 1 ? "; 1 bit a dot;" : "; 2 bits a dot;"), std::string::npos) << summary;
        ASSERT_TRUE(r.report.jobs.at(0).hasCounts);
        for (const streaminfo::PlaneCount& plane : r.report.jobs.at(0).counts) EXPECT_TRUE(plane.compared && plane.agree);
        // The image's white lines on top (GradientRows) are not handed on.
        ASSERT_EQ(page.lines.begin()->first, 0u);
        ExpectPreviewsMatch(page, m.bits, frame, 6 * m.prtResY / m.srcResY, prefix);
    }
    EXPECT_EQ(weaves.size(), qztest::kModelWeaves.size() + qztest::kModelOneBitWeaves.size());
}

// A reading given by hand is kept; one that does not fit the rows is a
// problem that names what is wrong and the reading that fits.
TEST(StreamReader, GivenReadingThatDoesNotFitIsReported)
{
    const std::string model = qztest::WriteModelResourceFile("reader-given.rsc", {});
    const qztest::RgbPage img{96, 120, qztest::GradientRows(96, 120)};
    struct Case {
        const char* media;
        const char* highSpeed;
        streaminfo::ReadRequest request;
        ReadStatus status;
        std::vector<const char*> problem;  // parts of the page's problem, in order
    } cases[] = {
        // One pass: 99 lines apart spreads its rows with gaps nothing
        // fills and runs the ink far below the page.
        {"PP_CAD_Speed", "On", {99, false}, streaminfo::kReadProblems,
         {"rows 99 line(s) apart do not fit: ", "% of the lines between a command's rows get no row of their ink",
          "past the page's", "the stream fits 1 line(s) apart"}},
        // Four passes two lines apart: four parts each line's rows between
        // two lines (fewer inked rows a line).
        {"PP_CAD_Speed", "Off", {4, false}, streaminfo::kReadProblems,
         {"rows 4 line(s) apart fit worse than another reading; the stream fits 2 line(s) apart"}},
        {"PP_CAD_Speed", "Off", {2, false}, streaminfo::kReadClean, {}},
        // The widest pitch the flag takes spreads each command's rows over
        // hundreds of thousands of lines: read all the same, and a misfit.
        {"PP_CAD_Speed", "Off", {4096, false}, streaminfo::kReadProblems,
         {"rows 4096 line(s) apart do not fit: ", "past the page's", "the stream fits 2 line(s) apart"}},
        // ... and one lays each pass's rows on half the lines, the first
        // passes' above the page.
        {"PP_CAD_Speed", "Off", {1, false}, streaminfo::kReadProblems,
         {"rows 1 line(s) apart do not fit: the ink starts ", " line(s) above the page",
          "the stream fits 2 line(s) apart"}},
        // One pass read two lines apart: every other line is left empty.
        {"PP_CAD_Speed", "On", {2, false}, streaminfo::kReadProblems,
         {"rows 2 line(s) apart do not fit: 50 % of the lines between a command's rows get no row of their ink",
          "the stream fits 1 line(s) apart"}},
        // Layered colours asked of a plain weave.
        {"PP_CAD_Speed", "On", {0, true}, streaminfo::kReadProblems,
         {"two inks on each command's rows (layered colours) do not fit: ", "carry no layered colours",
          "the stream fits 1 line(s) apart"}},
        // The layered weave: its colours are found beside a given pitch, and
        // when given they fit.
        {"LightCoated_CAD_Speed", "Off", {1, false}, streaminfo::kReadClean, {}},
        {"LightCoated_CAD_Speed", "Off", {0, true}, streaminfo::kReadClean, {}},
        {"LightCoated_CAD_Speed", "Off", {3, false}, streaminfo::kReadProblems,
         {"rows 3 line(s) apart, two inks", "do not fit", "the stream fits 1 line(s) apart, two inks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.media) + ", HighSpeed=" + c.highSpeed + ", pitch " +
                     std::to_string(c.request.pitch) + (c.request.layered ? ", layered" : ""));
        qztest::PrintRecorded(model, {{"MediaType", c.media}, {"HighSpeed", c.highSpeed}}, {img}, "given");
        const ReadBack r = Read(qztest::host::Stream(), c.request);
        EXPECT_EQ(r.status, c.status) << r.text;
        if (c.problem.empty()) {
            EXPECT_TRUE(r.report.problems.empty()) << r.text;
            continue;
        }
        ASSERT_EQ(r.report.problems.size(), 1u) << r.text;
        const std::string& problem = r.report.problems[0];
        size_t at = 0;
        for (const char* part : c.problem) {
            at = problem.find(part, at);
            ASSERT_NE(at, std::string::npos) << "\"" << part << "\" in " << problem;
        }
    }
}

// A hand-made job: one raster command a colour, one row each, at the
// page's corner, then the page's end, in the frame the library writes
// (its dot counts all 0: the few dots are none in tens of thousands).
std::vector<uint8_t> HandPage(const std::vector<std::array<uint8_t, 3>>& commands)
{
    std::vector<uint8_t> s;
    for (const auto& [code, bits, row] : commands) {
        const std::vector<uint8_t> c = {0x1B, 0x69, code, 0, bits, 1, 0, 1, 0, row, 0x0D};
        s.insert(s.end(), c.begin(), c.end());
    }
    s.push_back(0x0C);
    return qztest::FramedJob(false, s);
}

// Bits a dot come from each command's bits byte; a remapped colour's (3)
// takes the bits of the job's other commands, or 2 when none tells.
TEST(StreamReader, BitsADotFromEachCommandsHeader)
{
    struct Case {
        const char* what;
        std::vector<std::array<uint8_t, 3>> commands;  // code, bits byte, the row's one byte
        std::vector<std::pair<uint8_t, streaminfo::DotCounts>> dots;  // per ink: dots by value 0-3
        bool told;
    } cases[] = {
        // 0xB4 = 10 11 01 00: two bits a dot give a large, a medium and a
        // small dot; one bit a dot gives four.
        {"two bits", {{1, 2, 0xB4}}, {{1, {0, 1, 1, 1}}}, true},
        {"one bit", {{1, 1, 0xB4}}, {{1, {0, 4, 0, 0}}}, true},
        {"a remapped colour beside one-bit commands", {{1, 1, 0x80}, {7, 3, 0xB4}}, {{1, {0, 1, 0, 0}}, {7, {0, 4, 0, 0}}},
         true},
        {"only remapped colours", {{7, 3, 0xB4}}, {{7, {0, 1, 1, 1}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadBack r = Read(HandPage(c.commands));
        ASSERT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
        ASSERT_EQ(r.report.jobs.at(0).dots.size(), c.dots.size());
        for (const auto& [code, dots] : c.dots) {
            ASSERT_EQ(r.report.jobs.at(0).dots.count(code), 1u) << int(code);
            const streaminfo::DotCounts got = r.report.jobs.at(0).dots.at(code);
            EXPECT_EQ((std::array<long, 3>{got[1], got[2], got[3]}), (std::array<long, 3>{dots[1], dots[2], dots[3]}))
                << "ink " << int(code);
        }
        EXPECT_EQ(r.report.pages[0].notes.empty(), c.told);
    }
    // A bits byte the encoder never writes cannot be read.
    const ReadBack r = Read(HandPage({{1, 5, 0xB4}}));
    EXPECT_EQ(r.status, streaminfo::kReadFailed);
    EXPECT_EQ(r.report.failure, "job.prn: page 1 not decoded: raster command with bits byte 5");
}

// What is not a whole print stream is refused with the reason, and nothing
// is reported or written.
TEST(StreamReader, RefusesWhatIsNotAWholePrintStream)
{
    const std::string model = qztest::WriteModelResourceFile("reader-cut.rsc", {});
    const qztest::RgbPage img{64, 40, qztest::GradientRows(64, 40)};
    qztest::PrintRecorded(model, {{"HighSpeed", "On"}}, {img}, "cut");
    const std::vector<uint8_t> whole = qztest::host::Stream();
    ASSERT_EQ(Read(whole).status, streaminfo::kReadClean);
    // Where the first raster command's rows start, and the page's form feed.
    std::vector<jobstream::JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    ASSERT_TRUE(jobstream::ParseJobStream(whole, &items, &error, &reader)) << error;
    size_t raster = 0, formFeed = 0;
    for (const jobstream::JobItem& it : items) {
        if (it.kind == jobstream::JobItemKind::kRaster && raster == 0) raster = it.offset;
        if (it.name == "FF" && it.mode == 0) formFeed = it.offset;
    }
    ASSERT_NE(raster, 0u);
    ASSERT_NE(formFeed, 0u);
    const std::string ppm = "P6\n2 1\n255\n\xff\xff\xff\x00\x00\x00";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* failure;  // the start of the reason
    } cases[] = {
        {"empty", {}, "job.prn: empty file, not a print stream"},
        {"an image", {ppm.begin(), ppm.end()}, "job.prn: not a print stream (unknown byte at byte 0)"},
        {"zero bytes only", std::vector<uint8_t>(64, 0), "job.prn: not a print stream (no command in it)"},
        {"cut inside a raster command", {whole.begin(), whole.begin() + static_cast<long>(raster) + 20},
         "job.prn: cut short or damaged ("},
        {"cut before the page's form feed", {whole.begin(), whole.begin() + static_cast<long>(formFeed)},
         "job.prn: cut short (it ends inside a page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = qztest::TempPath("refused");
        const ReadBack r = Read(c.bytes, {}, {}, prefix);
        EXPECT_EQ(r.status, streaminfo::kReadFailed);
        EXPECT_EQ(r.report.failure.rfind(c.failure, 0), 0u) << r.report.failure;
        EXPECT_TRUE(r.text.empty()) << r.text;
        EXPECT_TRUE(r.report.files.empty());
    }
}

// Streams joined: each job read on its own, its pages and its dots against
// its own counts, a line per job, previews named by job; a job cut short
// anywhere fails the read and names the job. The raster jobs are printed
// by the library or made by hand, the page-image jobs made by hand. A job
// the host interface writes starts with the job header (remote JS) and is
// whole only with the trailer qzcgEndJob writes (a reset, a remote block of
// load defaults and job end, exit remote: 28 bytes); its document's end
// (JX, LD) before the trailer does not end it.
TEST(StreamReader, SeveralJobsInOneStreamAreEachReadOnTheirOwn)
{
    using Bytes = std::vector<uint8_t>;
    const std::string model = qztest::WriteModelResourceFile("reader-jobs.rsc", {});
    const qztest::RgbPage img{64, 40, qztest::GradientRows(64, 40)};
    qztest::PrintRecorded(model, {{"HighSpeed", "On"}}, {img}, "jobs");
    const Bytes raster = qztest::host::Stream();
    const std::string trailer("\x1B@\x1B(R\x08\x00\x00REMOTE1LD\x00\x00JE\x01\x00\x00\x1B\x00\x00\x00", 28);
    ASSERT_GT(raster.size(), trailer.size());
    ASSERT_TRUE(std::equal(trailer.begin(), trailer.end(), raster.end() - 28));
    const Bytes cut(raster.begin(), raster.end() - 28);  // without its trailer
    const Bytes rhv2 = qztest::HandPageImageJob(4820, 6876, {qztest::Rhv2Object(0, 0, 33, 20)});
    const Bytes jpeg = qztest::HandPageImageJob(4820, 6876, {qztest::JpegObject(8, 4, 24, 9, true)});
    const Bytes hand = HandPage({{1, 2, 0xB4}});
    const auto join = [](std::initializer_list<const Bytes*> parts) {
        Bytes s;
        for (const Bytes* p : parts) s.insert(s.end(), p->begin(), p->end());
        return s;
    };
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<size_t> starts;   // each job's first byte
        std::vector<size_t> pages;    // each job's pages
        std::vector<bool> pageImage;  // each job's route
        std::string failure;          // empty: read clean
    } cases[] = {
        {"raster + raster", join({&raster, &raster}), {0, raster.size()}, {1, 1}, {false, false}, {}},
        {"page image + page image", join({&rhv2, &jpeg}), {0, rhv2.size()}, {1, 1}, {true, true}, {}},
        {"raster + page image", join({&raster, &jpeg}), {0, raster.size()}, {1, 1}, {false, true}, {}},
        {"page image + raster", join({&rhv2, &raster}), {0, rhv2.size()}, {1, 1}, {true, false}, {}},
        // Neither opens with the job-language header: each ends with its
        // own end (load defaults, job end).
        {"hand-made raster + page image + raster", join({&hand, &rhv2, &hand}),
         {0, hand.size(), hand.size() + rhv2.size()}, {1, 1, 1}, {false, true, false}, {}},
        {"one job without its trailer", cut, {}, {}, {},
         "job.prn: cut short (it ends at byte " + std::to_string(cut.size()) + ", after its last page's end at byte "},
        {"a cut job, then a whole one", join({&cut, &raster}), {}, {}, {},
         "job.prn: job 1: cut short (it ends at byte " + std::to_string(cut.size()) + ", after its last page's end"},
        {"a whole job, then a cut one", join({&jpeg, &cut}), {}, {}, {},
         "job.prn: job 2: cut short (it ends at byte " + std::to_string(jpeg.size() + cut.size()) +
             ", after its last page's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = qztest::TempPath("jobs");
        const ReadBack r = Read(c.stream, {}, {}, c.failure.empty() ? prefix : std::string());
        if (!c.failure.empty()) {
            EXPECT_EQ(r.status, streaminfo::kReadFailed) << r.text;
            EXPECT_EQ(r.report.failure.rfind(c.failure, 0), 0u) << r.report.failure;
            EXPECT_NE(r.report.failure.find(", without the job's end)"), std::string::npos) << r.report.failure;
            continue;
        }
        ASSERT_EQ(r.status, streaminfo::kReadClean) << r.report.failure << r.text;
        ASSERT_EQ(r.report.jobs.size(), c.starts.size()) << r.text;
        EXPECT_EQ(r.text.rfind("job.prn: " + std::to_string(c.stream.size()) + " bytes, " +
                                   std::to_string(r.report.commands) + " commands, " +
                                   std::to_string(c.starts.size()) + " jobs\n",
                               0),
                  0u)
            << r.text;
        size_t firstPage = 0;
        for (size_t j = 0; j < c.starts.size(); ++j) {
            const streaminfo::JobReport& job = r.report.jobs[j];
            const size_t end = j + 1 < c.starts.size() ? c.starts[j + 1] : c.stream.size();
            EXPECT_EQ(job.firstByte, c.starts[j]) << "job " << j + 1;
            EXPECT_EQ(job.endByte, end) << "job " << j + 1;
            EXPECT_EQ(job.firstPage, firstPage) << "job " << j + 1;
            EXPECT_EQ(job.pages, c.pages[j]) << "job " << j + 1;
            EXPECT_EQ(job.pageImage, c.pageImage[j]) << "job " << j + 1;
            firstPage += job.pages;
            const std::string line = "job " + std::to_string(j + 1) + ": " + std::to_string(end - c.starts[j]) +
                                     " bytes from byte " + std::to_string(c.starts[j]) + ", ";
            EXPECT_NE(r.text.find("\n" + line), std::string::npos) << line << "\n" << r.text;
            // Every job carries its counts; each raster job's dots are held
            // against its own.
            EXPECT_TRUE(job.hasCounts) << "job " << j + 1;
            for (const streaminfo::PlaneCount& plane : job.counts) {
                EXPECT_TRUE(plane.compared == !job.pageImage && plane.agree == !job.pageImage) << "job " << j + 1;
            }
            // Its previews are its own.
            const std::string own = prefix + "-j" + std::to_string(j + 1) + "-p1-";
            EXPECT_TRUE(std::any_of(r.report.files.begin(), r.report.files.end(),
                                    [&own](const std::string& f) { return f.rfind(own, 0) == 0; }))
                << own;
        }
        EXPECT_EQ(r.report.pages.size(), firstPage);
        EXPECT_EQ(std::set<std::string>(r.report.files.begin(), r.report.files.end()).size(), r.report.files.size());
    }
    // A second trailer after a job's end is no job's.
    const Bytes end(qztest::kJobEnd.begin(), qztest::kJobEnd.end());
    const ReadBack twice = Read(join({&hand, &end}));
    EXPECT_EQ(twice.status, streaminfo::kReadFailed) << twice.text;
    EXPECT_EQ(twice.report.failure.rfind("job.prn: byte " + std::to_string(hand.size()) + " after job 1: ESC @, ", 0), 0u)
        << twice.report.failure;
}

// Inputs kept in the fuzz target's corpus (its first byte the target's
// options), each read with its status: a one-pass job cut after its
// document's end, before its trailer; two whole jobs joined, each with its
// own counts.
TEST(StreamReader, KeptInputsOfCutAndJoinedJobs)
{
    const struct {
        const char* file;
        ReadStatus status;
        size_t jobs;
        const char* failure;
    } cases[] = {
        {"raster-cut-before-trailer-f2613a3a", streaminfo::kReadFailed, 1,
         "job.prn: cut short (it ends at byte 16611, after its last page's end at byte 16483, without the job's end)"},
        {"two-raster-jobs-2543bd53", streaminfo::kReadClean, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(QZ_STREAM_CORPUS) + "/" + c.file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(bytes.size(), 1u);
        bytes.erase(bytes.begin());
        const ReadBack r = Read(bytes);
        EXPECT_EQ(r.status, c.status) << r.text;
        EXPECT_EQ(r.report.failure, c.failure);
        if (c.status == streaminfo::kReadFailed) continue;
        EXPECT_EQ(r.report.jobs.size(), c.jobs);
        for (const streaminfo::JobReport& job : r.report.jobs) {
            ASSERT_TRUE(job.hasCounts);
            for (const streaminfo::PlaneCount& plane : job.counts) EXPECT_TRUE(plane.compared && plane.agree);
        }
    }
}

}  // namespace
