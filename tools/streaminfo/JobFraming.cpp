#include "JobFraming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ModelInks.h"

namespace streaminfo {

namespace {

using jobstream::JobItem;
using jobstream::JobItemKind;

// The first byte of a run record that the library does not pad with (a CR
// or LF the parse keeps with the fill beside it), or its size when none is.
size_t ForeignFill(const JobItem& it)
{
    if (!jobstream::IsFillRun(it)) return it.params.size();
    return static_cast<size_t>(std::find_if(it.params.begin(), it.params.end(),
                                            [](uint8_t b) { return b != 0x00 && b != 0x11; }) -
                               it.params.begin());
}

// What the library pads with: runs of 0x11 (before a document) or of zero
// bytes (after a remote block).
bool Fill(const JobItem& it)
{
    return it.kind == JobItemKind::kRun && ForeignFill(it) == it.params.size();
}

// Whether `it` ends a page: a raster page's form feed, a page image's `endp`
// or `term`.
bool PageEnd(const JobItem& it)
{
    return (it.kind == JobItemKind::kControl && it.name == "FF" && it.mode == 0) ||
           (it.kind == JobItemKind::kPageImage && (it.name == "endp" || it.name == "term"));
}

bool Remote(const JobItem& it, const char* name)
{
    return it.kind == JobItemKind::kRemote && it.name == name;
}

bool Reset(const JobItem& it)
{
    return it.kind == JobItemKind::kEsc && it.name == "ESC @";
}

// The remote mode's switch (ESC ( R with its text "\0REMOTE1").
bool StartsRemote(const JobItem& it)
{
    return it.kind == JobItemKind::kEsc && it.mode == 0 && it.name == "ESC ( R" && it.params.size() == 8 &&
           std::memcmp(it.params.data(), "\0REMOTE1", 8) == 0;
}

// Where the job's last page ends (the item after it); 0 without a page.
size_t AfterLastPage(const std::vector<JobItem>& items)
{
    size_t after = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (PageEnd(items[i])) after = i + 1;
    return after;
}

// Whether `it` ends its job. A job that opens with the job header (`JS`)
// ends with the trailer's job end (`JE`): the end of its document (`JX`,
// load defaults) comes before the trailer. A job without it (the job
// interface's) ends with its document: load defaults or job end, or after
// a page the job's closing information.
bool EndsJob(const JobItem& it, bool header, bool paged)
{
    if (header) return Remote(it, "JE");
    return Remote(it, "LD") || Remote(it, "JE") || (paged && Remote(it, "JX"));
}

// The end of the remote block whose item `i` is (the item after its ESC 00,
// or items.size()).
size_t BlockEnd(const std::vector<JobItem>& items, size_t i)
{
    while (i < items.size() && items[i].mode == 1) ++i;
    return i;
}

// The first item at or after `i` that is not fill.
size_t SkipFill(const std::vector<JobItem>& items, size_t i, size_t end)
{
    while (i < end && Fill(items[i])) ++i;
    return i;
}

// Where what follows a job's end (item i on) stops belonging to it: the
// trailer (a reset, then a remote block of load defaults and job end) after
// a job without the job header, which ended with its document. A job
// without its job header that ends with the trailer is still one job: its
// framing says what it lacks.
size_t AfterJobEnd(const std::vector<JobItem>& items, size_t i, bool header)
{
    const size_t k = SkipFill(items, i, items.size());
    if (header) return i;
    if (k + 2 >= items.size() || !Reset(items[k]) || items[k].mode != 0 || !StartsRemote(items[k + 1])) return i;
    const size_t end = BlockEnd(items, k + 2);
    for (size_t e = k + 2; e < end; ++e)
        if (!Remote(items[e], "LD") && !Remote(items[e], "JE") && items[e].kind != JobItemKind::kEsc) return i;
    return std::any_of(items.begin() + static_cast<long>(k + 2), items.begin() + static_cast<long>(end),
                       [](const JobItem& it) { return Remote(it, "JE"); })
               ? end
               : i;
}

// One command of a job's frame as the reader expects it.
struct Step {
    JobItemKind kind;
    const char* name;  // null: any (the language header)
    int mode;          // -1: any
    const char* what;  // in a report
    int params = -1;   // its parameter bytes; -1: any number
    const char* text = nullptr;  // its parameters, `params` bytes, when they are fixed
    bool optional = false;
};

bool Matches(const Step& s, const JobItem& it)
{
    if (it.kind != s.kind || (s.mode >= 0 && it.mode != s.mode) || (s.name && !(it.name == s.name))) return false;
    if (s.params >= 0 && it.params.size() != static_cast<size_t>(s.params)) return false;
    return !s.text || std::memcmp(it.params.data(), s.text, static_cast<size_t>(s.params)) == 0;
}

constexpr Step kLanguage{JobItemKind::kLanguageHeader, nullptr, 0, "language header"};
constexpr Step kReset{JobItemKind::kEsc, "ESC @", 0, "reset (ESC @)", 0};
constexpr Step kRemoteMode{JobItemKind::kEsc, "ESC ( R", 0, "remote mode (ESC ( R REMOTE1)", 8, "\0REMOTE1"};
constexpr Step kRemoteEnd{JobItemKind::kEsc, "ESC 00", 1, "remote mode's end (ESC 00)", 0};

// The job header the host interface writes before the job. The job's name
// (JH) is written only when the host gives one, which nothing else in the
// stream shows: it may be missing.
constexpr Step kJobHeader[] = {
    kLanguage, kReset, kReset, kRemoteMode,
    {JobItemKind::kRemote, "TI", 1, "time (remote TI)", 8},
    {JobItemKind::kRemote, "JS", 1, "job start (remote JS)", 4},
    {JobItemKind::kRemote, "JH", 1, "job name (remote JH)", -1, nullptr, true},
    {JobItemKind::kRemote, "HD", 1, "host data (remote HD)", 3},
    kRemoteEnd,
};
// The document's start, both routes.
constexpr Step kDocumentStart[] = {
    kLanguage, kReset, kReset, kRemoteMode, {JobItemKind::kRemote, "PM", 1, "print method (remote PM)", 2}, kRemoteEnd,
};
// The raster route's settings. The colour (ESC r) is a black-only job's;
// whether the job is one its count item shows (FramingFault).
constexpr Step kRasterSettings[] = {
    {JobItemKind::kEsc, "ESC ( G", 0, "graphics mode (ESC ( G)", 1},
    {JobItemKind::kEsc, "ESC ( U", 0, "unit (ESC ( U)", 5},
    {JobItemKind::kEsc, "ESC U", 0, "print direction (ESC U)", 1},
    {JobItemKind::kEsc, "ESC ( c", 0, "page format (ESC ( c)", 8},
    {JobItemKind::kEsc, "ESC r", 0, "colour (ESC r)", 1, nullptr, true},
};
// The page-image route's: the model's page-image commands have the screen
// table, sent before the print quality.
constexpr Step kPageImageSettings[] = {
    kReset,
    {JobItemKind::kEsc, "ESC ( R", 0, "page-image mode (ESC ( R P3)", 3, "\0P3"},
    {JobItemKind::kPageImage, "slut", 2, "screen table (slut)"},
    {JobItemKind::kPageImage, "qlty", 2, "print quality (qlty)"},
};
// The document's end (backwards from its last item; the first reset is the
// raster route's, in plain mode; the page-image route's leaves its mode)
// and the job trailer.
constexpr Step kLoadDefaults{JobItemKind::kRemote, "LD", 1, "load defaults (remote LD)", 0};
constexpr Step kDocumentEnd[] = {
    kRemoteEnd,  kLoadDefaults, {JobItemKind::kRemote, "JX", 1, "dot counts (remote JX, item 21)"},
    kRemoteMode, {JobItemKind::kEsc, "ESC @", -1, "reset (ESC @)", 0},
};
constexpr Step kTrailer[] = {
    kRemoteEnd, {JobItemKind::kRemote, "JE", 1, "job end (remote JE)", 1}, kLoadDefaults, kRemoteMode, kReset,
};

// Where the command of record `it` that follows `used` of its repeats
// starts.
size_t CommandAt(const JobItem& it, uint32_t used)
{
    return it.offset + size_t{it.bytes / it.repeat} * used;
}

// Matches `steps` against the items from `*at` on (fill skipped), forward;
// on a mismatch says what is missing and where. A record of a command said
// again and again matches as many steps as it holds commands, each once.
template <size_t N>
bool MatchForward(const std::vector<JobItem>& items, size_t end, size_t* at, const Step (&steps)[N],
                  std::string* fault)
{
    size_t i = *at;
    uint32_t used = 0;  // the commands of items[i] matched
    for (const Step& s : steps) {
        if (used == 0) i = SkipFill(items, i, end);
        if (i < end && Matches(s, items[i])) {
            if (++used == items[i].repeat) {
                ++i;
                used = 0;
            }
            continue;
        }
        if (s.optional) continue;
        *fault = "its head lacks its " + std::string(s.what) + " at byte " +
                 std::to_string(i < items.size() ? CommandAt(items[i], used) : items.back().End());
        return false;
    }
    // A setting said again after the last one is left to the pages.
    *at = used == 0 ? i : i + 1;
    return true;
}

// The same backwards from the item before `*at`: *at becomes the first
// item matched, which must hold no more commands than the steps match.
template <size_t N>
bool MatchBackward(const std::vector<JobItem>& items, size_t first, size_t* at, const Step (&steps)[N],
                   std::string* fault)
{
    size_t i = *at;
    uint32_t used = 0;  // the commands of items[i - 1] matched, from its last
    for (const Step& s : steps) {
        if (used == 0)
            while (i > first && Fill(items[i - 1])) --i;
        if (i > first && Matches(s, items[i - 1])) {
            if (++used == items[i - 1].repeat) {
                *at = --i;
                used = 0;
            }
            continue;
        }
        *fault = "its end lacks its " + std::string(s.what) + " before byte " +
                 std::to_string(used != 0 ? CommandAt(items[i - 1], items[i - 1].repeat - used)
                                : *at < items.size() ? items[*at].offset
                                                     : items.back().End());
        return false;
    }
    if (used != 0) {
        *fault = "its end holds its " + std::string(steps[N - 1].what) + " more than once at byte " +
                 std::to_string(items[i - 1].offset);
        return false;
    }
    return true;
}

// The planes of the dot counts a job-information command carries (its two
// reserved bytes, then one item 21 of 12 bytes a plane and nothing else),
// 0 when it carries none.
size_t CountPlanes(const JobItem& jx)
{
    const size_t n = jx.params.size();
    if (n < 4 || jx.params[0] != 0 || jx.params[1] != 0 || jx.params[2] != 0x21) return 0;
    const size_t length = jx.params[3];
    return length + 4 == n && length % 12 == 0 ? length / 12 : 0;
}

}  // namespace

std::vector<JobRange> SplitJobs(const std::vector<JobItem>& items)
{
    std::vector<JobRange> jobs;
    JobRange job;
    bool content = false, paged = false, document = false;
    const auto close = [&](size_t end, size_t next, bool ended) {
        job.end = end;
        job.next = next;
        job.ended = ended;
        jobs.push_back(job);
        job = {next, 0, 0, false, false};
        content = paged = document = false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const JobItem& it = items[i];
        // A language header starts the next job, except the document's
        // after the job header.
        if (content && it.kind == JobItemKind::kLanguageHeader) {
            if (!job.header || document || paged) {
                close(i, i, false);
            } else {
                document = true;
            }
        }
        content = content || !Fill(it);
        if (Remote(it, "JS") && !paged) job.header = true;
        paged = paged || PageEnd(it);
        if (!EndsJob(it, job.header, paged)) continue;
        // The rest of the remote block, the trailer after a document's end,
        // then what is not a job's language header lies outside the jobs.
        const size_t end = AfterJobEnd(items, BlockEnd(items, i + 1), job.header);
        size_t next = end;
        while (next < items.size() && items[next].kind != JobItemKind::kLanguageHeader) ++next;
        close(end, next, true);
        i = next - 1;
    }
    if (job.first < items.size() || jobs.empty()) close(items.size(), items.size(), false);
    return jobs;
}

std::string Outside(const std::vector<JobItem>& items, const JobRange& job, size_t number)
{
    const size_t i = SkipFill(items, job.end, job.next);
    if (i == job.next) return {};
    const JobItem& it = items[i];
    std::string name = it.kind == JobItemKind::kRemote ? "remote " + std::string(it.name) : std::string(it.name);
    size_t byte = it.offset;
    if (it.kind == JobItemKind::kRun) {  // a CR or LF among the fill
        const size_t k = ForeignFill(it);
        byte += k;
        name = it.params[k] == 0x0D ? "CR" : it.params[k] == 0x0A ? "LF" : "FF";
    }
    return "byte " + std::to_string(byte) + " after job " + std::to_string(number) + ": " + name +
           ", which is not a job's (nothing but fill lies between jobs or after the last)";
}

std::string CutShort(const std::vector<JobItem>& items, bool header, size_t endByte)
{
    const size_t after = AfterLastPage(items);
    if (std::any_of(items.begin() + static_cast<long>(after), items.end(),
                    [after, header](const JobItem& it) { return EndsJob(it, header, after != 0); }))
        return {};
    return "cut short (it ends at byte " + std::to_string(endByte) + ", " +
           (after == 0 ? std::string("before any page")
                       : "after its last page's end at byte " + std::to_string(items[after - 1].offset)) +
           ", without the job's end)";
}

std::string FramingFault(const std::vector<JobItem>& items, bool header)
{
    std::string fault;
    if (items.empty()) return "damaged (no command in it)";
    // The end first: the trailer says whether the job had its header.
    size_t tail = items.size();
    size_t at = tail;
    MatchBackward(items, 0, &at, kTrailer, &fault);
    const bool trailer = fault.empty();
    if (trailer) tail = at;
    if (header && !trailer) return "damaged (" + fault + ")";
    fault.clear();
    const bool pageImage = std::any_of(items.begin(), items.end(), [](const JobItem& it) {
        return it.kind == JobItemKind::kPageImage;
    });
    at = tail;
    if (!MatchBackward(items, 0, &at, kDocumentEnd, &fault)) return "damaged (" + fault + ")";
    const size_t documentEnd = at;
    const JobItem& reset = items[documentEnd];
    if (reset.mode != (pageImage ? 2 : 0))
        return "damaged (its end lacks its " + std::string(pageImage ? "page-image mode's end" : "reset") +
               " (ESC @) at byte " + std::to_string(reset.offset) + ")";
    // Every print mode of the model counts dots (its format tables' feature
    // byte and the job-end item switch): the end carries them, one plane a
    // colour job's inks, or the black-only job's one.
    const JobItem& jx = *std::find_if(items.begin() + static_cast<long>(documentEnd), items.end(),
                                      [](const JobItem& it) { return Remote(it, "JX"); });
    const size_t planes = CountPlanes(jx);
    if (planes != jobstream::kModelInks.size() && planes != 1)
        return "damaged (its end lacks its dot counts (remote JX, item 21) at byte " + std::to_string(jx.offset) + ")";

    at = 0;
    if (!MatchForward(items, documentEnd, &at, kJobHeader, &fault) && trailer) {
        size_t document = 0;
        std::string none;
        if (MatchForward(items, documentEnd, &document, kDocumentStart, &none))
            fault = "its head lacks its job header (remote TI, JS, HD) at byte " +
                    std::to_string(items[SkipFill(items, 0, documentEnd)].offset) + ", though it ends with the trailer";
        return "damaged (" + fault + ")";
    }
    if (!trailer) at = 0;
    fault.clear();
    if (!MatchForward(items, documentEnd, &at, kDocumentStart, &fault)) return "damaged (" + fault + ")";
    if (pageImage) {
        if (!MatchForward(items, documentEnd, &at, kPageImageSettings, &fault)) return "damaged (" + fault + ")";
    } else {
        if (!MatchForward(items, documentEnd, &at, kRasterSettings, &fault)) return "damaged (" + fault + ")";
        const size_t last = at - 1;  // the last setting matched
        const bool colour = items[last].name == "ESC r";
        if (colour != (planes == 1))
            return colour ? "damaged (its head holds a black-only job's colour (ESC r) at byte " +
                                std::to_string(items[last].offset) + " in a job of " + std::to_string(planes) +
                                " planes)"
                          : "damaged (its head lacks a black-only job's colour (ESC r) at byte " +
                                std::to_string(items[SkipFill(items, at, documentEnd)].offset) + ")";
    }
    // The pages, and the document's end after the last one's end.
    const size_t before = documentEnd;
    size_t k = before;
    while (k > at && Fill(items[k - 1])) --k;
    if (k > at && !PageEnd(items[k - 1]))
        return "damaged (its end at byte " + std::to_string(items[before].offset) + " follows no page's end)";
    return {};
}

}  // namespace streaminfo
