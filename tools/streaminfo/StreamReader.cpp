#include "StreamReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "PageImageDecode.h"
#include "PageImagePreview.h"
#include "PngWriter.h"
#include "JobRaster.h"
#include "JobFraming.h"
#include "ModelInks.h"

namespace streaminfo {

namespace {

// printf into the report's text.
[[gnu::format(printf, 2, 3)]] void Say(std::string* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::string line(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, again);
        line.resize(static_cast<size_t>(n));
        *text += line;
    }
    va_end(again);
}

// The job's own counts: per plane, dots in tens of thousands (the engine
// reads its counts out in thousands, rounded, at each page's end; the job
// divides their sum by ten at its end). The demo model sends its planes in
// the page's ink order (a gray job's one plane is its black), so with
// `thousands` (per ink code, the decoded dots of each page in thousands,
// summed) each plane is held against its ink of `inks` (the job's).
bool StreamCountsAgree(const std::vector<jobstream::JobItem>& items, const std::map<uint8_t, DotCounts>* thousands,
                       const std::array<uint8_t, 8>& inks, std::string* text, JobReport* job)
{
    std::vector<std::array<uint32_t, 3>> counted;
    if (!jobstream::StreamDotCounts(items, &counted)) {
        Say(text, "  the stream carries no dot counts\n");
        return true;
    }
    Say(text, "  the stream's dot counts (tens of thousands; small / medium / large)%s:\n",
        thousands ? " beside the decoded dots'" : "");
    int differ = 0;
    job->hasCounts = true;
    for (size_t k = 0; k < counted.size(); ++k) {
        PlaneCount plane;
        plane.own = counted[k];
        const std::string own = std::to_string(counted[k][0]) + " / " + std::to_string(counted[k][1]) + " / " +
                                std::to_string(counted[k][2]);
        Say(text, thousands ? "    plane %zu: %-18s" : "    plane %zu: %s", k, own.c_str());
        const bool mono = counted.size() == 1;
        if (thousands && k < inks.size()) {
            const uint8_t code = mono ? uint8_t{0} : inks[k];
            const auto it = thousands->find(code);
            const DotCounts t = it == thousands->end() ? DotCounts{} : it->second;
            const bool same = t[1] / 10 == counted[k][0] && t[2] / 10 == counted[k][1] && t[3] / 10 == counted[k][2];
            Say(text, "ink code %2d decoded: %ld / %ld / %ld  %s", code, t[1] / 10, t[2] / 10, t[3] / 10,
                same ? "agree" : "DIFFER");
            differ += !same;
            plane.inkCode = code;
            plane.compared = true;
            plane.agree = same;
            plane.decoded = {t[1] / 10, t[2] / 10, t[3] / 10};
        }
        Say(text, "\n");
        job->counts.push_back(plane);
    }
    return differ == 0;
}

// The job's inks: those of the model whose ink set holds the most of the
// inks decoded (every one, in a good stream; the white-ink model has ink 16
// where the demo model has 11).
const std::array<uint8_t, 8>& JobInks(const std::map<uint8_t, DotCounts>& decoded)
{
    const std::array<uint8_t, 8>* found = &jobstream::kModelInks;
    long most = -1;
    for (const jobstream::ModelInkSet& set : jobstream::kModelInkSets) {
        const long held = std::count_if(decoded.begin(), decoded.end(), [&set](const auto& ink) {
            return std::find(set.inks.begin(), set.inks.end(), ink.first) != set.inks.end();
        });
        if (held > most) {
            most = held;
            found = &set.inks;
        }
    }
    return *found;
}

// The page-image route: each page's objects decoded and reported, one page
// at a time; `cut` says why the stream is cut short when it is.
ReadStatus PageImages(const std::vector<jobstream::JobItem>& items, const ReadOptions& o, const std::string& cut,
                      std::string* text, StreamReport* report)
{
    PageImageReport pages(o, text, report);
    std::string error;
    bool beyondLimit = false;
    const bool decoded = pageimage::DecodePageImages(items, pages, &error, {}, &beyondLimit);
    if (pages.Failed()) return kReadFailed;
    if (!decoded && !beyondLimit) {
        report->failure = report->path + ": cut short or damaged (page images not decoded: " + error + ")";
        return kReadFailed;
    }
    if (!cut.empty()) {
        report->failure = report->path + ": " + cut;
        return kReadFailed;
    }
    if (!decoded) {
        const std::string why = "page images not decoded: " + error;
        Say(text, "  %s\n", why.c_str());
        report->problems.push_back(why);
        return kReadProblems;
    }
    report->pixelsOf = "pixels the page images code (their objects' extent, not the whole print area)";
    for (const jobstream::JobItem& it : items)
        if (it.kind == jobstream::JobItemKind::kPageImage && it.name == "slut") report->screenTableBytes += it.data.size();
    return kReadClean;
}

// The rows of the model's layered-colour mode: two inks on each nozzle line.
RowLayers LayeredRows()
{
    return jobstream::ModelLayeredRows();
}

std::string BitsText(const RasterPage& rp)
{
    uint32_t least = 8, most = 0;
    for (const auto& [code, ink] : rp.inks) {
        least = std::min(least, ink.bits);
        most = std::max(most, ink.bits);
    }
    if (most == 0) return "no dots";
    if (least == most) return std::to_string(most) + (most == 1 ? " bit a dot" : " bits a dot");
    return std::to_string(least) + " to " + std::to_string(most) + " bits a dot by ink";
}

// One raster page decoded, reported and previewed: kReadProblems when its
// reading does not fit or its ink lies beyond what the reader places (the
// page not decoded, counted in job->undecoded), kReadFailed when it cannot
// be decoded or its previews cannot be written.
ReadStatus RasterPageReport(jobstream::ByteView stream, const std::vector<jobstream::JobItem>& items,
                            jobstream::PageSpan span, const PageFacts& facts, size_t number, const ReadOptions& o,
                            std::map<uint8_t, DotCounts>* thousands, std::string* text, JobReport* job,
                            StreamReport* report)
{
    report->pages.emplace_back();
    PageReport& page = report->pages.back();
    const std::string which = "page " + std::to_string(number);
    const RasterPage rp = DecodeRasterPage(stream, items, span, o.request, facts, LayeredRows());
    if (rp.beyondLimit) {
        page.summary = "not decoded: " + rp.error;
        Say(text, "  %s: %s\n", which.c_str(), page.summary.c_str());
        report->problems.push_back(which + " not decoded: " + rp.error);
        ++job->undecoded;
        return kReadProblems;
    }
    if (!rp.error.empty()) {
        report->failure = report->path + ": " + which + " not decoded: " + rp.error;
        return kReadFailed;
    }
    if (rp.extent.Empty()) {
        page.summary = "no raster data";
        Say(text, "  %s: %s\n", which.c_str(), page.summary.c_str());
        return kReadClean;
    }
    ReadStatus status = kReadClean;
    const Frame frame = !o.pageSize.Empty() ? o.pageSize : Frame{std::max(0, rp.ink.endDot), std::max(0, rp.ink.endLine)};
    page.summary = std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                   " dots from the page's top-left corner; ";
    page.summary += rp.ink.Empty() ? std::string("no dots printed")
                                   : "ink on lines " + std::to_string(rp.ink.firstLine) + " to " +
                                         std::to_string(rp.ink.endLine - 1) + ", dots " +
                                         std::to_string(rp.ink.firstDot) + " to " + std::to_string(rp.ink.endDot - 1);
    page.summary += "; " + BitsText(rp);
    char share[64];
    std::snprintf(share, sizeof share, "%.2f inked rows an inked line", rp.rowsPerLine);
    page.summary += "; rows of a raster command " + std::to_string(rp.reading.pitch) + " line(s) apart (" +
                    (rp.pitchFound ? "found" : "given") + ", " + share + ")";
    if (rp.reading.layered)
        page.summary += std::string("; two inks on each command's rows (layered colours, ") +
                        (rp.layeredFound ? "found" : "given") + ")";
    if (!o.prefix.empty() && !frame.Empty()) {
        const int32_t step = PreviewStep(frame);
        const int32_t w = (frame.width + step - 1) / step, h = (frame.height + step - 1) / step;
        page.summary += "; previews " + std::to_string(w) + " x " + std::to_string(h) + " pixels, " +
                        (step == 1 ? std::string("one pixel a dot")
                                   : "shrunk " + std::to_string(step) + " x " + std::to_string(step) + " dots a pixel");
    }
    Say(text, "  %s: %s\n", which.c_str(), page.summary.c_str());
    if (!facts.remappedTold) {
        page.notes.push_back("no raster command tells its bits a dot (every colour is remapped): read as 2");
        Say(text, "    %s\n", page.notes.back().c_str());
    }
    if (!rp.misfit.empty() || rp.fits.pitch != 0) {
        std::string why = which + ": rows " + Describe(rp.reading);
        why += rp.misfit.empty() ? " fit worse than another reading" : " do not fit: " + rp.misfit;
        why += rp.fits.pitch != 0 ? "; the stream fits " + Describe(rp.fits)
                                  : std::string("; no reading up to ") + std::to_string(kMaxPitch) +
                                        " line(s) apart fits";
        Say(text, "  %s\n", why.c_str());
        report->problems.push_back(why);
        status = kReadProblems;
    }
    if (!o.pageSize.Empty())
        if (const long outside = DotsOutside(rp, frame); outside != 0) {
            page.notes.push_back(std::to_string(outside) + " dots lie outside the " + std::to_string(frame.width) +
                                 " x " + std::to_string(frame.height) + " frame (counted, not drawn)");
            Say(text, "    %s\n", page.notes.back().c_str());
        }
    report->pixels += static_cast<long long>(frame.width) * frame.height;

    for (const auto& [code, ink] : rp.inks) {
        const DotCounts& dotsOfPage = ink.dots;
        for (int size = 1; size < 4; ++size) {
            job->dots[code][size] += dotsOfPage[size];
            // rounded half up, as the engine reads out
            (*thousands)[code][size] += (dotsOfPage[size] + 500) / 1000;
        }
    }
    if (!o.prefix.empty() && !frame.Empty()) {
        std::vector<Written> written;
        errno = 0;
        const size_t before = report->files.size();
        if (!WritePreviews(o.prefix + "-p" + std::to_string(number), rp, frame, &written, &report->files)) {
            report->failure = CannotWrite(report->files.size() > before ? report->files[report->files.size() - 2]
                                                                        : o.prefix);
            return kReadFailed;
        }
        for (size_t k = 0; k < written.size(); ++k)
            page.previews.push_back({written[k].file, written[k].caption, written[k].width, written[k].height, k == 0});
    }
    return status;
}

// The job's raster pages, each decoded and reported (RasterPageReport); a
// run of blank pages (a record of form feeds) said on one line, one entry
// of the report's pages: their text and records follow the stream's
// records, not the form feeds in a row.
ReadStatus RasterPages(jobstream::ByteView stream, const std::vector<jobstream::JobItem>& items,
                       const std::vector<jobstream::PageSpan>& pages, const ReadOptions& o,
                       std::map<uint8_t, DotCounts>* thousands, std::string* text, JobReport* job,
                       StreamReport* report)
{
    ReadStatus status = kReadClean;
    size_t number = 0;
    PageFactsWalk facts(items);
    for (const jobstream::PageSpan& span : pages) {
        const ReadStatus page =
            RasterPageReport(stream, items, span, facts.Next(span), ++number, o, thousands, text, job, report);
        if (page == kReadFailed) return page;
        if (page != kReadClean) status = page;
        if (span.blanks == 0) continue;
        PageReport blank;
        blank.summary = "no raster data";
        blank.count = span.blanks;
        if (span.blanks == 1) Say(text, "  page %zu: %s\n", number + 1, blank.summary.c_str());
        else
            Say(text, "  pages %zu to %zu: %s (nothing but form feeds and fill)\n", number + 1, number + span.blanks,
                blank.summary.c_str());
        report->pages.push_back(std::move(blank));
        number += span.blanks;
    }
    job->pages = report->pages.size() - job->firstPage;
    return status;
}

// Whether the parse error lies at the start of the file or the file starts
// with nothing a print stream starts with: then it is another kind of file.
bool Foreign(const std::vector<jobstream::JobItem>& items)
{
    return std::none_of(items.begin(), items.end(), [](const jobstream::JobItem& it) {
        return it.kind != jobstream::JobItemKind::kRun;
    });
}

// Reads one job of the stream (`number` 0: the stream's only job, whose
// line is the stream's), its items `items`, ending at byte `endByte`.
ReadStatus ReadJob(jobstream::ByteView stream, const std::vector<jobstream::JobItem>& items, bool header,
                   size_t endByte, size_t number, const ReadOptions& o, std::string* text, StreamReport* report)
{
    const std::string& path = report->path;
    report->jobs.emplace_back();
    JobReport& job = report->jobs.back();
    job.firstByte = number == 0 ? 0 : items.front().offset;
    job.endByte = endByte;
    job.firstPage = report->pages.size();
    // The job's line: the stream's when it is the only job.
    const std::string lead = number == 0 ? path + ": " + std::to_string(stream.size()) + " bytes"
                                         : "job " + std::to_string(number) + ": " +
                                               std::to_string(endByte - job.firstByte) + " bytes from byte " +
                                               std::to_string(job.firstByte);
    int rasters = 0, pageImage = 0;
    for (const jobstream::JobItem& it : items) {
        rasters += it.kind == jobstream::JobItemKind::kRaster;
        pageImage += it.kind == jobstream::JobItemKind::kPageImage ? static_cast<int>(it.repeat) : 0;
    }
    const size_t commands = jobstream::CommandCount(items);
    const std::vector<jobstream::PageSpan> pages = jobstream::PageSpans(items);
    // A raster command after the last page's form feed: the job ends
    // inside a page.
    const size_t ended = pages.empty() ? 0 : pages.back().end;
    if (std::any_of(items.begin() + static_cast<long>(ended), items.end(),
                    [](const jobstream::JobItem& it) { return it.kind == jobstream::JobItemKind::kRaster; })) {
        report->failure = path + ": cut short (it ends inside a page: raster data without the page's form feed)";
        return kReadFailed;
    }
    // A page image is decoded before the job's end is looked for: a damaged
    // object says more than the missing end. A job that reaches its end is
    // whole only with its head and its end as the library writes them.
    std::string cut = CutShort(items, header, endByte);
    if (cut.empty()) cut = FramingFault(items, header);
    if (!cut.empty() && (pageImage == 0 || rasters != 0)) {
        report->failure = path + ": " + cut;
        return kReadFailed;
    }
    if (pageImage != 0 && rasters != 0) {
        Say(text, "%s, %zu commands, %d raster commands, %d page-image commands\n", lead.c_str(), commands, rasters,
            pageImage);
        const std::string why = "the job holds raster commands and page images both (each route's job sends only "
                                "its own): not read";
        Say(text, "  %s\n", why.c_str());
        report->problems.push_back(why);
        return kReadProblems;
    }
    if (pageImage != 0) {
        job.pageImage = true;
        Say(text, "%s, %zu commands, %d page-image commands\n", lead.c_str(), commands, pageImage);
        const ReadStatus status = PageImages(items, o, cut, text, report);
        job.pages = report->pages.size() - job.firstPage;
        if (status != kReadFailed) StreamCountsAgree(items, nullptr, jobstream::kModelInks, text, &job);
        return status;
    }
    Say(text, "%s, %zu commands, %zu page(s), %d raster commands\n", lead.c_str(), commands,
        jobstream::PageCount(pages), rasters);
    std::map<uint8_t, DotCounts> thousands;
    ReadStatus status = RasterPages(stream, items, pages, o, &thousands, text, &job, report);
    if (status == kReadFailed) return status;
    report->pixelsOf = o.pageSize.Empty() ? "dots of the pages down to their last inked line and dot"
                                          : "dots of the pages' frames (--page-size)";

    Say(text, "  decoded dots per ink (small / medium / large):\n");
    for (const auto& [code, c] : job.dots)
        Say(text, "    ink code %2d: %9ld dots (%ld / %ld / %ld) %s\n", code, c[1] + c[2] + c[3], c[1], c[2], c[3],
            LookOf(code).name.c_str());
    const std::array<uint8_t, 8>& inks = JobInks(job.dots);
    for (const auto& [code, c] : job.dots)
        if (std::find(inks.begin(), inks.end(), code) == inks.end()) {
            const std::string why = "ink code " + std::to_string(code) + ": " + std::to_string(c[1] + c[2] + c[3]) +
                                    " dots of an ink the job does not use";
            Say(text, "  %s\n", why.c_str());
            report->problems.push_back(why);
            status = kReadProblems;
        }
    // A page not decoded leaves the job's counts nothing to be held against.
    if (job.undecoded != 0)
        Say(text, "  %zu page(s) not decoded: the stream's dot counts are not compared\n", job.undecoded);
    if (!StreamCountsAgree(items, job.undecoded == 0 ? &thousands : nullptr, inks, text, &job)) status = kReadProblems;
    return status;
}

}  // namespace

ReadStatus Inspect(const std::string& path, jobstream::ByteView stream, const ReadOptions& o,
                   std::string* text, StreamReport* report)
{
    report->path = path;
    report->bytes = stream.size();
    if (stream.empty()) {
        report->failure = path + ": empty file, not a print stream";
        return kReadFailed;
    }
    std::vector<jobstream::JobItem> items;
    std::string error;
    jobstream::PassRasterReader reader;
    if (!jobstream::ParseJobStream(stream.data(), stream.size(), &items, &error, &reader)) {
        report->failure = path + (Foreign(items) ? ": not a print stream (" : ": cut short or damaged (") + error + ")";
        // A byte no command starts with after a job's end lies outside the
        // jobs, as anything else there does.
        const std::vector<JobRange> jobs = SplitJobs(items);
        const size_t at = error.rfind(" at byte ");
        const size_t byte = at == std::string::npos ? stream.size() : std::strtoull(error.c_str() + at + 9, nullptr, 10);
        if (!Foreign(items) && jobs.back().ended && byte < stream.size()) {
            char what[64];
            std::snprintf(what, sizeof what, "byte %zu after job %zu: %s 0x%02X", byte, jobs.size(),
                          error.substr(0, at).c_str(), stream[byte]);
            report->failure = path + ": " + what + ", which is not a job's (nothing but fill lies between jobs or "
                                                   "after the last)";
        }
        return kReadFailed;
    }
    if (Foreign(items)) {
        report->failure = path + ": not a print stream (no command in it)";
        return kReadFailed;
    }
    report->commands = jobstream::CommandCount(items);
    const std::vector<JobRange> jobs = SplitJobs(items);
    for (size_t j = 0; j < jobs.size(); ++j)
        if (const std::string outside = Outside(items, jobs[j], j + 1); !outside.empty()) {
            report->failure = path + ": " + outside;
            return kReadFailed;
        }
    if (jobs.size() == 1) return ReadJob(stream, items, jobs[0].header, stream.size(), 0, o, text, report);

    // Several jobs: each read on its own from its own items (moved out of
    // the stream's), its pages numbered from 1 and its previews named
    // PREFIX-jJOB-pPAGE; each problem and failure names its job.
    Say(text, "%s: %zu bytes, %zu commands, %zu jobs\n", path.c_str(), stream.size(), report->commands, jobs.size());
    ReadStatus status = kReadClean;
    bool raster = false, pageImage = false;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const std::vector<jobstream::JobItem> own(std::make_move_iterator(items.begin() + static_cast<long>(jobs[j].first)),
                                               std::make_move_iterator(items.begin() + static_cast<long>(jobs[j].end)));
        const size_t endByte = jobs[j].end < items.size() ? items[jobs[j].end].offset : stream.size();
        ReadOptions jo = o;
        if (!o.prefix.empty()) jo.prefix += "-j" + std::to_string(j + 1);
        const size_t problems = report->problems.size();
        const ReadStatus read = ReadJob(stream, own, jobs[j].header, endByte, j + 1, jo, text, report);
        const std::string job = "job " + std::to_string(j + 1) + ": ";
        for (size_t k = problems; k < report->problems.size(); ++k) report->problems[k].insert(0, job);
        if (read == kReadFailed) {
            if (report->failure.rfind(path + ": ", 0) == 0) report->failure.insert(path.size() + 2, job);
            return read;
        }
        if (read != kReadClean) status = read;
        (report->jobs.back().pageImage ? pageImage : raster) = true;
    }
    if (raster && pageImage) report->pixelsOf = "dots of the raster pages and pixels of the page images";
    return status;
}

}  // namespace streaminfo
