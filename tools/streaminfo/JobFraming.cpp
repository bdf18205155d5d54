#include "JobFraming.h"

#include <algorithm>

namespace streaminfo {

namespace {

// Whether `it` ends a page: a raster page's form feed, a page image's `endp`
// or `term`.
bool PageEnd(const jobstream::JobItem& it)
{
    return (it.kind == jobstream::JobItemKind::kControl && it.name == "FF" && it.mode == 0) ||
           (it.kind == jobstream::JobItemKind::kPageImage && (it.name == "endp" || it.name == "term"));
}

bool Remote(const jobstream::JobItem& it, const char* name)
{
    return it.kind == jobstream::JobItemKind::kRemote && it.name == name;
}

// Where the job's last page ends (the item after it); 0 without a page.
size_t AfterLastPage(const std::vector<jobstream::JobItem>& items)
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
bool EndsJob(const jobstream::JobItem& it, bool header, bool paged)
{
    if (header) return Remote(it, "JE");
    return Remote(it, "LD") || Remote(it, "JE") || (paged && Remote(it, "JX"));
}

// Whether the job-language header at `i` opens a job: a job header (`JS`)
// follows it before a page ends or another language header comes.
bool HeaderFollows(const std::vector<jobstream::JobItem>& items, size_t i)
{
    for (size_t k = i + 1; k < items.size(); ++k) {
        if (PageEnd(items[k]) || items[k].kind == jobstream::JobItemKind::kLanguageHeader) return false;
        if (Remote(items[k], "JS")) return true;
    }
    return false;
}

// Where what follows a job's end stops belonging to it: remote blocks of
// nothing but ends (a document's end and the trailer both, whichever ended
// the job) stay with the job, with the resets and fill before them; the
// first other item starts the next job, with the resets and fill before
// it. items.size() when nothing else follows.
size_t AfterJobEnd(const std::vector<jobstream::JobItem>& items, size_t i)
{
    const auto ending = [](const jobstream::JobItem& it) {
        return it.kind == jobstream::JobItemKind::kEsc || Remote(it, "LD") || Remote(it, "JE") || Remote(it, "JX");
    };
    size_t next = i;
    for (size_t k = i; k < items.size();) {
        const jobstream::JobItem& it = items[k];
        if (it.kind == jobstream::JobItemKind::kRun || (it.mode == 0 && it.name == "ESC @")) {
            ++k;
            continue;
        }
        if (it.mode != 0 || it.name != "ESC ( R" || k + 1 == items.size() || items[k + 1].mode != 1) return next;
        size_t e = k + 1;  // the block's items run while the mode is remote (ESC 00 its last)
        while (e < items.size() && items[e].mode == 1 && ending(items[e])) ++e;
        if (e < items.size() && items[e].mode == 1) return next;
        next = k = e;
    }
    return items.size();
}

}  // namespace

// The stream's jobs, one after another: each job ends as EndsJob says (what
// follows its end and starts no job staying with it), or where the
// job-language header of another starts (a job that opens with the job
// header takes one more, its document's, before its first page).
std::vector<JobRange> SplitJobs(const std::vector<jobstream::JobItem>& items)
{
    std::vector<JobRange> jobs;
    JobRange job;
    bool content = false, paged = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const jobstream::JobItem& it = items[i];
        if (content && it.kind == jobstream::JobItemKind::kLanguageHeader &&
            (!job.header || paged || HeaderFollows(items, i))) {
            job.end = i;
            jobs.push_back(job);
            job = {i, 0, false};
            paged = false;
        }
        content = content || it.kind != jobstream::JobItemKind::kRun;
        if (Remote(it, "JS") && !paged) job.header = true;
        paged = paged || PageEnd(it);
        if (!EndsJob(it, job.header, paged)) continue;
        // The rest of the remote block and what starts no job stay.
        size_t end = i + 1;
        while (end < items.size() && items[end].mode == 1) ++end;
        end = AfterJobEnd(items, end);
        job.end = end;
        jobs.push_back(job);
        job = {end, 0, false};
        content = paged = false;
        i = end - 1;
    }
    if (job.first < items.size() || jobs.empty()) {
        job.end = items.size();
        jobs.push_back(job);
    }
    return jobs;
}

// Why the job is cut short when its end does not follow its last page;
// empty when it does. `endByte`: where the job's bytes end.
std::string CutShort(const std::vector<jobstream::JobItem>& items, bool header, size_t endByte)
{
    const size_t after = AfterLastPage(items);
    if (std::any_of(items.begin() + static_cast<long>(after), items.end(),
                    [after, header](const jobstream::JobItem& it) { return EndsJob(it, header, after != 0); }))
        return {};
    return "cut short (it ends at byte " + std::to_string(endByte) + ", " +
           (after == 0 ? std::string("before any page")
                       : "after its last page's end at byte " + std::to_string(items[after - 1].offset)) +
           ", without the job's end)";
}

}  // namespace streaminfo
