/*
 * Maker functions installed by FakeJob build recording fakes of the page object, pass-engine
 * wrapper, output module, binders and sequencer. Each fake reaches the job through the static
 * s_current, takes its answers from the job's script structs and appends to its one call log. The
 * FakeJob constructor starts from the default makers, swaps in these functions and keeps the
 * previous table, which its destructor puts back. A FakeJob must therefore exist before a job
 * calls any maker, and each fake clears its lastPage, lastIrac or lastSequencer pointer on
 * deletion only while that pointer still names it.
 */
#include "support/JobFakes.h"

// GCC 12 at -O3 reports a false overlap inside std::string concatenation
// (its bug 105651); the benchmarks build this file at -O3.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <algorithm>
#include <cstring>

#include "command/MWCmd_ZRAS2.h"

namespace qztest {

// Set by the FakeJob constructor and cleared by its destructor; Job() dereferences it without a
// check.
FakeJob* FakeJob::s_current = nullptr;

namespace {

// Formats as "(left,top,right,bottom)", for example "(0,0,8,4)", for the band log lines.
std::string Rect(const tagRECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A binder that logs "<name>.delete" when it goes away.
template <typename Binder>
class FakeBinder : public Binder {
public:
    // The path goes on to the real binder base; the name is only used for the "<name>.delete"
    // entry, so tests can see when each binder is destroyed relative to the other objects.
    FakeBinder(FakeJob& job, const char* path, const char* name) : Binder(path), m_job(job), m_name(name) {}
    ~FakeBinder() override { m_job.Log(m_name + ".delete"); }

private:
    FakeJob& m_job;
    std::string m_name;
};

class FakeMWOutput : public CMWOutput {
public:
    FakeMWOutput(FakeJob& job, CIRAC* irac) : CMWOutput(irac), m_job(job) {}
    ~FakeMWOutput() override { m_job.Log("output.delete"); }

private:
    FakeJob& m_job;
};

FakeJob& Job()
{
    return *FakeJob::Current();
}

// The scripted int is thrown before the text, and both before the path is recorded, so a throwing
// maker leaves binderPaths unchanged and builds nothing. A null path is recorded as "jfk:(null)".
CJFKDLL* MakeEngineBinder(const char* path)
{
    FakeJob& job = Job();
    if (job.engineBinderThrows != 0)
        throw job.engineBinderThrows;
    if (job.engineBinderThrowsText != nullptr)
        throw job.engineBinderThrowsText;
    job.binderPaths.push_back(std::string("jfk:") + (path ? path : "(null)"));
    return new FakeBinder<CJFKDLL>(job, path, "jfkdll");
}

CIRACDLL* MakePassEngineBinder(const char* path)
{
    FakeJob& job = Job();
    if (job.passEngineBinderThrows != 0)
        throw job.passEngineBinderThrows;
    job.binderPaths.push_back(std::string("irac:") + (path ? path : "(null)"));
    return new FakeBinder<CIRACDLL>(job, path, "iracdll");
}

// The init block is copied before anything is built, and "output.new" is logged before the
// FakeIRAC exists; the FakeIRAC constructor logs nothing itself.
CMWOutput* MakeOutputModule(tagIRACINITSTRUCT* init)
{
    FakeJob& job = Job();
    job.iracInits.push_back(*init);
    job.Log("output.new");
    return new FakeMWOutput(job, new FakeIRAC(job, *init));
}

// Either scripted throw happens before pageInits, the log and pagesMade change, so pagesMade
// counts only pages actually constructed.
CHalftone* MakePageObject(tagHTINITSTRUCT* init, JobRoute route, uint32_t rotation, uint32_t overprint)
{
    FakeJob& job = Job();
    if (job.page.constructorThrowsInt != 0)
        throw job.page.constructorThrowsInt;
    if (job.page.constructorThrowsText != nullptr)
        throw job.page.constructorThrowsText;
    job.pageInits.push_back(*init);
    job.Log("page.new route=" + std::to_string(route) + " rotation=" + std::to_string(rotation) +
            " overprint=" + std::to_string(overprint));
    ++job.pagesMade;
    return new FakePage(job, *init);
}

CMWCmd* MakeSequencer(MWCmdClass cls, const tagMWCMDARGS& a)
{
    FakeJob& job = Job();
    // With realSequencers the default maker builds the route's own sequencer, and none of the
    // FakeSequencer logging happens.
    if (job.realSequencers)
        return DefaultJobMakers().Sequencer(cls, a);
    return new FakeSequencer(job, cls, a);
}

}  // namespace

// ---- FakePage --------------------------------------------------------------

FakePage::FakePage(FakeJob& job, const tagHTINITSTRUCT& i) : init(i), m_job(job)
{
    // The page length starts as the init height, while the second length field comes from the
    // script, not from init.
    m_ulPageLength = i.ulHeight;
    m_ulPageLengthV = job.page.pageLengthV;
    job.lastPage = this;
}

FakePage::~FakePage()
{
    m_job.Log("page.delete");
    // A page destroyed after a newer one was made leaves lastPage pointing at the newer page.
    if (m_job.lastPage == this)
        m_job.lastPage = nullptr;
}

int FakePage::ResetPage(tagHTINITSTRUCT* i)
{
    // The stored init is replaced by the new block; the scripted result defaults to 1.
    init = *i;
    m_job.Log("page.ResetPage");
    return m_job.page.resetPageResult;
}

int FakePage::ResetPageLength(unsigned lines)
{
    m_ulPageLength = lines;
    m_job.Log("page.ResetPageLength " + std::to_string(lines));
    return 1;
}

int FakePage::BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second, const tagRECT* band,
                      tagOSDEP3* osdep)
{
    // With recording off no band is copied and nothing is logged, which keeps the per-band cost
    // low for benchmarks.
    if (!m_job.recordCalls)
        return m_job.page.bandOutResult;
    FakeBand b{};
    b.clip = *clip;
    b.band = *band;
    b.widthBytes = bitmap ? bitmap->WidthBytes : 0;
    // Copies rows x WidthBytes bytes from Bits; for band top 0 and bottom 4 with WidthBytes 16
    // that is 64 bytes, while a zero or negative height copies nothing.
    int rows = band->bottom - band->top;
    if (bitmap && bitmap->Bits && rows > 0)
        b.bytes.assign(bitmap->Bits, bitmap->Bits + static_cast<size_t>(rows) * bitmap->WidthBytes);
    b.hasOsdep = osdep != nullptr;
    if (osdep)
        b.osdep = *osdep;
    bands.push_back(std::move(b));
    // " second" is appended only when a second bitmap was passed.
    m_job.Log("page.BandOut clip=" + Rect(*clip) + " band=" + Rect(*band) + (second ? " second" : ""));
    return m_job.page.bandOutResult;
}

int FakePage::EmptyPageEndOut(int whole)
{
    m_job.Log("page.EmptyPageEndOut " + std::to_string(whole));
    return m_job.page.emptyPageEndOutResult;
}

int FakePage::EmptyPageEndFlush(int which)
{
    m_job.Log("page.EmptyPageEndFlush " + std::to_string(which));
    return m_job.page.emptyPageEndFlushResult;
}

int FakePage::GetFlipHBand(tagBANDBMP*, tagBANDBMP*, tagRECT* in, tagRECT* out)
{
    // Only the input rectangle is logged; the output rectangle is written after the log entry.
    m_job.Log("page.GetFlipHBand " + Rect(*in));
    int width = in->right - in->left;
    *out = {width - in->right, in->top, width - in->left, in->bottom};
    return 0;
}

int FakePage::EndPage()
{
    m_job.Log("page.EndPage");
    return m_job.page.endPageResult;
}

int FakePage::StartPage()
{
    m_job.Log("page.StartPage");
    return m_job.page.startPageResult;
}

int FakePage::GetHalftoneColor(signed char* codes)
{
    const auto& ink = m_job.page.inkCodes;
    // Writes every scripted code into codes, so the caller's buffer must hold at least
    // inkCodes.size() entries; FakeIRAC::StartPage passes 32.
    std::copy(ink.begin(), ink.end(), codes);
    return m_job.page.getHalftoneColorResult;
}

int FakePage::GetDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours)
{
    m_job.Log("page.GetDotCount " + std::to_string(bytes) + " " + std::to_string(colours));
    AddDots(first, second, bytes, colours);
    return 0;
}

int FakePage::GetPrintedDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours,
                                 const uint64_t* dropped)
{
    // The dropped dots of the first colour end the line; the page's own
    // counts are added as by GetDotCount.
    m_job.Log("page.GetPrintedDotCount " + std::to_string(bytes) + " " + std::to_string(colours) + " " +
              std::to_string(dropped[0]) + " " + std::to_string(dropped[1]) + " " + std::to_string(dropped[2]));
    // The dropped counts are only logged; at least three entries are read, and they are not
    // subtracted from the totals.
    AddDots(first, second, bytes, colours);
    return 0;
}

void FakePage::AddDots(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours) const
{
    const tagSMLDATA& d = m_job.page.dotsPerCall;
    // A colour is filled only if its whole record fits in bytes: with colours 4 and bytes equal to
    // two records, only colours 0 and 1 grow.
    for (int c = 0; c < colours && static_cast<unsigned>(c + 1) * sizeof(tagSMLDATA) <= bytes; ++c) {
        // The same scripted amounts go to both the first and second arrays, skipping whichever is
        // null.
        for (tagSMLDATA* rec : {first, second}) {
            if (rec == nullptr)
                continue;
            rec[c].ulSmall += d.ulSmall;
            rec[c].ulMedium += d.ulMedium;
            rec[c].ulLarge += d.ulLarge;
        }
    }
}

// ---- FakeIRAC --------------------------------------------------------------

FakeIRAC::FakeIRAC(FakeJob& job, const tagIRACINITSTRUCT& i) : init(i), m_job(job)
{
    job.lastIrac = this;
}

FakeIRAC::~FakeIRAC()
{
    m_job.Log("irac.delete");
    if (m_job.lastIrac == this)
        m_job.lastIrac = nullptr;
}

int FakeIRAC::StartJob()
{
    m_job.Log("irac.StartJob");
    // Head lengths are copied at StartJob, so the script must be set before the job starts.
    m_usHeadLength[0] = m_job.irac.headTop;
    m_usHeadLength[1] = m_job.irac.headBottom;
    return m_job.irac.startJobResult;
}

int FakeIRAC::StartPage(CIRACPage* page)
{
    m_job.Log("irac.StartPage");
    // First and end line are reset here and only take the scripted values at EndPage.
    m_ulFirstLine = 0xFFFFFFFFu;
    m_ulEndLine = 0;
    signed char codes[32] = {};
    // A null page gives -201 without a call; a nonzero halftone-colour result is returned in place
    // of the scripted StartPage result.
    int r = page ? page->GetHalftoneColor(codes) : -201;
    if (r != 0)
        return r;
    return m_job.irac.startPageResult;
}

int FakeIRAC::GetUseHead(IRACS_USE_HEAD** out)
{
    m_job.Log("irac.GetUseHead");
    // With no scripted record it returns 1 and leaves *out untouched.
    if (!m_job.irac.useHead)
        return 1;
    // The flags are copied into a member so the pointer handed out stays valid until the next
    // GetUseHead or the wrapper's destruction.
    m_useHeadFlags = *m_job.irac.useHead;
    m_useHead.count = static_cast<uint32_t>(m_useHeadFlags.size());
    m_useHead.flags = m_useHeadFlags.data();
    *out = &m_useHead;
    return 0;
}

int FakeIRAC::CountDroppedDots(uint64_t* counts, uint32_t colours)
{
    m_job.Log("irac.CountDroppedDots " + std::to_string(colours));
    const std::vector<uint64_t>& d = m_job.irac.droppedDots;
    // Writes at most three values per colour, fewer if the script is shorter: colours 4 allows up
    // to 12, and entries past the script are left as the caller had them.
    std::copy_n(d.begin(), std::min<size_t>(d.size(), size_t{colours} * 3), counts);
    return m_job.irac.countDroppedResult;
}

int FakeIRAC::EndPage(int abort)
{
    m_job.Log("irac.EndPage " + std::to_string(abort));
    m_ulFirstLine = m_job.irac.firstLine;
    m_ulEndLine = m_job.irac.endLine;
    m_lSkipLength = m_job.irac.skipLength;
    // The line and skip values are stored even on abort, but an abort always returns 0 rather than
    // the scripted result.
    return abort ? 0 : m_job.irac.endPageResult;
}

int FakeIRAC::EndJob()
{
    m_job.Log("irac.EndJob");
    return 0;
}

int FakeIRAC::RasterOut(uint32_t count, uint32_t first, uint8_t**, uint32_t width)
{
    m_job.Log("irac.RasterOut " + std::to_string(count) + " " + std::to_string(first) + " " +
              std::to_string(width));
    return 0;
}

int FakeIRAC::GetSwitchingPosition(int*)
{
    return 0;
}

int FakeIRAC::GetMinimumLength(int* out)
{
    *out = 0x7FFFFFFF;
    return 0;
}

int FakeIRAC::SetSkipLength(uint32_t skip)
{
    m_lSkipLength = static_cast<int32_t>(skip);
    return 0;
}

void* FakeIRAC::GetInstance() const
{
    // The scripted pointer is only handed out, never dereferenced here.
    return m_job.irac.instance;
}

IRACGetValueFunc FakeIRAC::GetValueEntry() const
{
    return &FakeIracGetValue;
}

// Always returns 0 and writes nothing to value.
int FakeIracGetValue(void*, int, void*)
{
    return 0;
}

// ---- FakeSequencer ---------------------------------------------------------

FakeSequencer::FakeSequencer(FakeJob& job, MWCmdClass c, const tagMWCMDARGS& a)
    : CMWCmd(a.prt, a.info, a.spooler, a.media, a.cut, a.trim, a.job), cls(c), args(a), m_job(job)
{
    // The base receives every field of the argument block, and args keeps a copy for the spooler
    // used at end of page.
    job.lastSequencer = this;
    job.Log("mwcmd.new " + std::to_string(c));
}

FakeSequencer::~FakeSequencer()
{
    m_job.Log("mwcmd.delete");
    if (m_job.lastSequencer == this)
        m_job.lastSequencer = nullptr;
}

void FakeSequencer::SendStartDocCmd(int skipHeader)
{
    // The call is logged before a scripted throw, so the log shows the call that failed.
    m_job.Log("mwcmd.StartDoc " + std::to_string(skipHeader));
    if (m_job.sequencer.startDocThrows)
        throw m_job.sequencer.startDocThrows;
}

void FakeSequencer::SendStartPageCmd(int nextPage)
{
    m_job.Log("mwcmd.StartPage " + std::to_string(nextPage));
    if (m_job.sequencer.startPageThrows)
        throw m_job.sequencer.startPageThrows;
}

void FakeSequencer::SendEndPageCmd()
{
    // The page result is recorded before the spool and any throw, so it is kept even when the end
    // of page fails.
    pages.push_back(m_page);
    m_job.Log("mwcmd.EndPage");
    const auto& spool = m_job.sequencer.endPageSpool;
    if (!spool.empty()) {
        // The scripted bytes go through the job's own spooler and are flushed before the scripted
        // throw.
        args.spooler->SendData(reinterpret_cast<const char*>(spool.data()), static_cast<unsigned>(spool.size()));
        args.spooler->Flush();
    }
    if (m_job.sequencer.endPageThrows)
        throw m_job.sequencer.endPageThrows;
}

void FakeSequencer::SendEndDocCmd()
{
    m_job.Log("mwcmd.EndDoc " + std::to_string(m_ulTotalLength));
    // Copies m_ulDotCountSize bytes from m_pDotCount before a possible throw, so tests see the
    // counts even when the end of document fails.
    m_job.endDocDotCount.assign(m_pDotCount, m_pDotCount + m_ulDotCountSize);
    if (m_job.sequencer.endDocThrows)
        throw m_job.sequencer.endDocThrows;
}

void FakeSequencer::SetColorOption(int brightness, int contrast, int saturation, int r, int g, int b, int gamma)
{
    m_job.Log("mwcmd.SetColorOption " + std::to_string(brightness) + " " + std::to_string(contrast) + " " +
              std::to_string(saturation) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
              std::to_string(b) + " " + std::to_string(gamma));
}

// ---- FakeJob ---------------------------------------------------------------

FakeJob::FakeJob(bool real) : realSequencers(real)
{
    s_current = this;
    // Starting from the defaults keeps every maker not replaced here working, and the returned
    // table is what the destructor restores.
    tagJOBMAKERS m = DefaultJobMakers();
    m.EngineBinder = &MakeEngineBinder;
    m.PassEngineBinder = &MakePassEngineBinder;
    m.OutputModule = &MakeOutputModule;
    m.PageObject = &MakePageObject;
    m.Sequencer = &MakeSequencer;
    m_previous = SetJobMakersForTest(m);
}

FakeJob::~FakeJob()
{
    SetJobMakersForTest(m_previous);
    s_current = nullptr;
}

std::vector<std::string> FakeJob::CallsOf(const std::string& prefix) const
{
    std::vector<std::string> out;
    // An empty prefix matches every call; matching is by exact leading characters.
    for (const auto& c : m_calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

}  // namespace qztest
