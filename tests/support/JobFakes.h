// Recording fakes for the objects a job gets from the makers table: the
// halftone page object, the pass-engine wrapper, the binders and the command
// sequencer. Every fake appends what happens to it to one shared call log,
// so tests can check both the calls and their order across objects.
//
//   qztest::FakeJob fakes;               // installs the fake makers
//   fakes.irac.startJobResult = -2014;   // how the next wrapper answers
//   ... run a job ...
//   EXPECT_EQ(fakes.Calls(), (std::vector<std::string>{"irac.StartJob", ...}));
//
// The previous makers come back when the FakeJob goes away.
#ifndef QZ_TESTS_SUPPORT_JOBFAKES_H
#define QZ_TESTS_SUPPORT_JOBFAKES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command/MWCmd.h"
#include "halftone/band/Halftone.h"
#include "halftone/engine/JFKDLL.h"
#include "job/JobMakers.h"
#include "passengine/frontend/IRAC.h"
#include "passengine/frontend/IRACDLL.h"
#include "passengine/frontend/IRACInit.h"
#include "passengine/frontend/MWOutput.h"

namespace qztest {

class FakeJob;

// One band as the page object received it.
struct FakeBand {
    tagRECT clip;
    tagRECT band;
    uint32_t widthBytes;
    std::vector<uint8_t> bytes;  // (band.bottom - band.top) rows of widthBytes
    bool hasOsdep;
    tagOSDEP3 osdep;
};

// How fake page objects answer (set before they are made).
struct FakePageScript {
    int constructorThrowsInt = 0;           // nonzero: the maker throws it
    const char* constructorThrowsText = nullptr;
    int resetPageResult = 1;
    int bandOutResult = 0;
    int startPageResult = 0;
    int endPageResult = 0;
    int emptyPageEndOutResult = 0;
    int emptyPageEndFlushResult = 0;
    std::vector<signed char> inkCodes = {1, 2, 3, 4};
    int getHalftoneColorResult = 0;
    // Added per plane by every GetDotCount: small, medium, large.
    tagSMLDATA dotsPerCall = {0, 0, 0};
    uint32_t pageLengthV = 0;  // second page-length field once set
};

class FakePage : public CHalftone {
public:
    FakePage(FakeJob& job, const tagHTINITSTRUCT& init);
    ~FakePage() override;

    int ResetPage(tagHTINITSTRUCT* init) override;
    int ResetPageLength(unsigned lines) override;
    int BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second, const tagRECT* band,
                tagOSDEP3* osdep) override;
    int EmptyPageEndOut(int whole) override;
    int EmptyPageEndFlush(int which) override;
    int GetFlipHBand(tagBANDBMP* bitmap, tagBANDBMP* second, tagRECT* in, tagRECT* out) override;
    int EndPage() override;
    int StartPage() override;
    int GetHalftoneColor(signed char* codes) override;
    int GetDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours) override;
    int GetPrintedDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours,
                           const uint64_t* dropped) override;

    tagHTINITSTRUCT init;  // the latest block seen
    std::vector<FakeBand> bands;

private:
    // Adds the scripted dots per call to every colour that fits.
    void AddDots(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours) const;

    FakeJob& m_job;
};

// How fake pass-engine wrappers answer.
struct FakeIracScript {
    int startJobResult = 0;
    uint16_t headTop = 0, headBottom = 0;
    int startPageResult = 0;
    int endPageResult = 0;
    // Reported after each EndPage.
    uint32_t firstLine = 0xFFFFFFFFu, endLine = 0;
    int32_t skipLength = 0;
    // What CountDroppedDots writes (3 per colour from colour 0) and returns.
    std::vector<uint64_t> droppedDots;
    int countDroppedResult = 0;
    // Head-use record; empty: GetUseHead fails.
    std::optional<std::vector<int8_t>> useHead;
    void* instance = reinterpret_cast<void*>(0x1234);
};

class FakeIRAC : public CIRAC {
public:
    FakeIRAC(FakeJob& job, const tagIRACINITSTRUCT& init);
    ~FakeIRAC() override;

    int StartJob() override;
    int StartPage(CIRACPage* page) override;
    int GetUseHead(IRACS_USE_HEAD** out) override;
    int CountDroppedDots(uint64_t* counts, uint32_t colours) override;
    int EndPage(int abort) override;
    int EndJob() override;
    int RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width) override;
    int GetSwitchingPosition(int* out) override;
    int GetMinimumLength(int* out) override;
    int SetSkipLength(uint32_t skip) override;
    void* GetInstance() const override;
    IRACGetValueFunc GetValueEntry() const override;

    tagIRACINITSTRUCT init;

private:
    FakeJob& m_job;
    IRACS_USE_HEAD m_useHead{};
    std::vector<int8_t> m_useHeadFlags;
};

// The pass engine's keyed query as the fake hands it out.
int FakeIracGetValue(void* instance, int key, void* value);

// A sequencer that records the job's calls instead of sending commands.
struct FakeSequencerScript {
    const char* startDocThrows = nullptr;
    const char* endDocThrows = nullptr;
    const char* startPageThrows = nullptr;
    const char* endPageThrows = nullptr;
    // Sent through the job's spooler, then flushed, at every end of page.
    std::vector<uint8_t> endPageSpool;
};

class FakeSequencer : public CMWCmd {
public:
    FakeSequencer(FakeJob& job, MWCmdClass cls, const tagMWCMDARGS& args);
    ~FakeSequencer() override;

    void SendStartDocCmd(int skipHeader) override;
    void SendStartPageCmd(int nextPage) override;
    void SendEndPageCmd() override;
    void SendEndDocCmd() override;
    void SetColorOption(int brightness, int contrast, int saturation, int rStrength, int gStrength,
                        int bStrength, int gamma) override;

    MWCmdClass cls;
    tagMWCMDARGS args;
    std::vector<tagMWPAGERESULT> pages;  // page results at each end of page
    uint32_t totalLength() const { return m_ulTotalLength; }
    uint16_t topMargin() const { return m_usTopMargin; }
    uint16_t bottomMargin() const { return m_usBottomMargin; }

private:
    FakeJob& m_job;
};

// Installs fake makers for the life of the object.
class FakeJob {
public:
    // realSequencers: the route's own sequencers instead of FakeSequencer.
    explicit FakeJob(bool realSequencers = false);
    ~FakeJob();
    FakeJob(const FakeJob&) = delete;
    FakeJob& operator=(const FakeJob&) = delete;

    void Log(std::string call)
    {
        if (recordCalls) m_calls.push_back(std::move(call));
    }
    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // The calls that start with prefix, in order.
    std::vector<std::string> CallsOf(const std::string& prefix) const;

    FakePageScript page;
    FakeIracScript irac;
    FakeSequencerScript sequencer;
    int engineBinderThrows = 0;      // nonzero: the maker throws it
    const char* engineBinderThrowsText = nullptr;
    int passEngineBinderThrows = 0;
    // Built objects that still exist (null once deleted).
    FakePage* lastPage = nullptr;
    FakeIRAC* lastIrac = nullptr;
    FakeSequencer* lastSequencer = nullptr;
    std::vector<tagIRACINITSTRUCT> iracInits;  // every block an output module was made from
    std::vector<tagHTINITSTRUCT> pageInits;    // every block a page object was made from
    std::vector<std::string> binderPaths;      // "jfk:<path>", "irac:<path>"
    int pagesMade = 0;
    // Off (for benchmarks): no call log and no copies of the bands.
    bool recordCalls = true;
    // What the sequencer held when the end of document was sent.
    std::vector<uint8_t> endDocDotCount;
    bool realSequencers;

    static FakeJob* Current() { return s_current; }

private:
    static FakeJob* s_current;
    tagJOBMAKERS m_previous;
    std::vector<std::string> m_calls;
};

}  // namespace qztest

#endif
