// The direct band engine's states and result codes: job start checks and
// allocation failures, page start, drawing and page end in and out of
// their states, the value keys, and release in every state.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "passengine/direct/StmRig.h"
#include "passengine/output/IcmValues.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

using namespace stmtest;
using qztest::EngineHost;

// A job with the page queries: resource 256 for the resource module and the
// scheduler (one head, colour code 1, mode 7), paper source 1.
JobSetup WithQueries() {
  // The plain setup plus the page-queries flag and paper source 1; StmJob.ArgumentChecks shows
  // paper source 1 is refused with 603 when that flag is missing.
  JobSetup s;
  // With kIracOptionPageQueries the job builds a scheduler, so Stm()->mle is non-null only for
  // this setup (checked in StartsThroughTheEntriesAsModeOne).
  s.flags = kIracOptionDirectEngine | kIracOptionPageQueries;
  s.paperSource = 1;
  return s;
}

// Puts resource 256 on the host for jobs with the page queries; flags2 of mode 0 is the switch
// QueriesAnswerTheScheduler turns for the BRS answers.
void AddResource256(EngineHost& host, uint16_t flags2 = 0) {
  qztest::PeResource r = qztest::SmallestPageReadyResource();
  r.modes[0].flags2 = flags2;
  // Value key 6 reads this back as the page minimum (40), and setting a page length of 39 is then
  // refused with 82 while 40 is taken.
  r.units[0].sources[0].minimumLength = 40;
  r.units[0].sources[0].brsCalcMethod = -1;  // no halftone-mask switching
  host.SetResource(256, qztest::BuildPassEngineResource(r));
}

TEST(StmJob, StartsThroughTheEntriesAsModeOne) {
  // Both setups must start the same way; resource 256 is added even for the plain one, where it is
  // not needed.
  for (const JobSetup& s : {JobSetup{}, WithQueries()}) {
    EngineHost host;
    AddResource256(host);
    {
      Job job(host, s);
      ASSERT_EQ(job.Start(), 0);
      EXPECT_EQ(job.Instance()->mode, kIracModeDirect);
      // The value block goes in as 0xFFFF, 0xFFFF and must come back zeroed.
      EXPECT_EQ(job.Value().value1, 0);
      EXPECT_EQ(job.Value().value2, 0);
      EXPECT_EQ(job.Stm()->state, kStmStateJob);
      // multiRow is 1 under the default form 1; SettingsAndTheirStates shows form 0 turns it to 0.
      EXPECT_EQ(job.Stm()->multiRow, 1);
      EXPECT_EQ(job.Stm()->mle != nullptr, (s.flags & kIracOptionPageQueries) != 0);
    }
    // The Job destructor has ended the job, so every allocation must be back.
    EXPECT_EQ(host.Live(), 0);
  }
}

// Calls STM_Constructor directly, so each refusal is seen without the entry layer; a null required
// pointer gives 602 and a bad value inside a record gives 603.
TEST(StmJob, ArgumentChecks) {
  EngineHost host;
  host.SetResource(768, qztest::BuildStmResource({}));
  int8_t shifts[32] = {};
  const IRAC_JOB_IDENTITY identity = {1, 0};
  const IRAC_PRINTDATA printData = {4, 100, 1, 1};
  const IRAC_OPTION_COPY option = {0, shifts, 0, kIracOptionDirectEngine, 0};
  IRAC_VALUE_BLOCK value{};
  IRAC_INSTANCE_DEF* out = nullptr;
  IRAC_OPTION_COPY noShifts = option;
  noShifts.pixelShift = nullptr;
  EXPECT_EQ(STM_Constructor(&out, nullptr, &printData, &option, &value, &host.Engine()), 602);
  EXPECT_EQ(STM_Constructor(&out, &identity, nullptr, &option, &value, &host.Engine()), 602);
  EXPECT_EQ(STM_Constructor(&out, &identity, &printData, &noShifts, &value, &host.Engine()), 602);
  struct Case {
    const char* what;
    std::function<void(IRAC_JOB_IDENTITY&, IRAC_PRINTDATA&, IRAC_OPTION_COPY&)> change;
  };
  // Each case changes one field of fresh copies; the rest stay valid, so 603 can only come from
  // that field.
  const Case cases[] = {
      {"width 0", [](auto&, auto& p, auto&) { p.lineWidth = 0; }},
      {"width beyond INT32_MAX", [](auto&, auto& p, auto&) { p.lineWidth = 0x80000000u; }},
      {"page length 0", [](auto&, auto& p, auto&) { p.pageLength = 0; }},
      {"no colour", [](auto&, auto& p, auto&) { p.colorNum = 0; }},
      {"33 colours", [](auto&, auto& p, auto&) { p.colorNum = 33; }},
      {"option value 1", [](auto&, auto&, auto& o) { o.value = 1; }},
      {"a pixel shift", [&shifts](auto&, auto&, auto&) { shifts[0] = 1; }},
      {"paper source 1 without the page queries", [](auto& i, auto&, auto&) { i.paperSource = 1; }},
      {"paper source 5 with them",
       [](auto& i, auto&, auto& o) {
         // Paper source 5 is refused even with the page queries, while 1 is accepted with them.
         i.paperSource = 5;
         o.flags |= kIracOptionPageQueries;
       }},
  };
  for (const Case& c : cases) {
    IRAC_JOB_IDENTITY i = identity;
    IRAC_PRINTDATA p = printData;
    IRAC_OPTION_COPY o = option;
    // The pixel-shift case edits the shared shifts array rather than the copy o, which is why
    // shifts[0] is reset after each call.
    c.change(i, p, o);
    EXPECT_EQ(STM_Constructor(&out, &i, &p, &o, &value, &host.Engine()), 603) << c.what;
    shifts[0] = 0;
  }
  // Every refusal comes before the instance is set or any memory is asked for.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(host.AllocCalls(), 0);
}

// Walks every allocation of a start with the page queries: allocation k fails, and k grows until
// Start succeeds, so each step's failure path is run once.
TEST(StmJob, EveryFailedAllocationReleasesWhatWasBuilt) {
  // Allocation k of a job start with the page queries fails: the code of
  // that step comes back and nothing stays allocated; the count runs until
  // a start succeeds.
  std::set<int> codes;
  for (long k = 1;; ++k) {
    EngineHost host;
    AddResource256(host);
    Job job(host, WithQueries());
    host.FailAllocation(k);
    const int rc = job.Start();
    if (rc == 0) break;
    codes.insert(rc);
    // Ending after a failed start must leave nothing behind, which Live() then checks.
    job.End();
    EXPECT_EQ(host.Live(), 0) << "allocation " << k << " code " << rc;
    // Stops the loop if Start never succeeds, rather than spinning forever.
    ASSERT_LT(k, 2000);
  }
  // Each listed code must have come back for some k; 701 is the resource-768 reader's allocation
  // failure and 301 the encoder's.
  for (int code : {601, 604, 605, 606, 701, 301}) EXPECT_EQ(codes.count(code), 1u) << code;
}

TEST(StmPage, StartChecksAndStates) {
  EngineHost host;
  JobSetup s;
  // With bits 0, Start skips BITLEN, so the page start finds no bits per dot and fails with 609.
  s.bits = 0;  // not set
  Job job(host, s);
  ASSERT_EQ(job.Start(), 0);
  EXPECT_EQ(job.StartPage(0), 609);
  // A refused page start ends the job: a second start gives 621 and a page end gives 623.
  EXPECT_EQ(job.Stm()->state, kStmStateEnded);
  EXPECT_EQ(job.StartPage(0), 621);
  EXPECT_EQ(job.EndPage(), 623);

  struct Case {
    const char* what;
    Bytes inks;          // the page's
    Bytes resourceInks;  // resource 768's
    int left;
    bool nullInks;
    int code;
  };
  // Each failing start also leaves the state Ended; colour counts past the resource's inks, even
  // as repeats of one ink, give 611.
  const Case cases[] = {
      {"null ink codes", {1}, {1}, 0, true, 609},
      {"left offset at 2^31", {1}, {1}, INT_MIN, false, 609},
      {"ink not in resource 768", {1, 2}, {1, 3}, 0, false, 611},
      {"more colours than resource inks", {1, 1}, {1}, 0, false, 611},
  };
  for (const Case& c : cases) {
    EngineHost h;
    JobSetup k;
    k.inks = c.inks;
    k.resource.inkCodes = c.resourceInks;
    Job j(h, k);
    ASSERT_EQ(j.Start(), 0) << c.what;
    // Job::StartPage always passes a buffer, so the null case goes through IRAC_StartPage itself.
    const int rc = c.nullInks ? IRAC_StartPage(j.Instance(), c.left, nullptr) : j.StartPage(c.left);
    EXPECT_EQ(rc, c.code) << c.what;
    EXPECT_EQ(j.Stm()->state, kStmStateEnded) << c.what;
  }
}

TEST(StmPage, BandBuffersBeyondTheAllocatorAreRefused) {
  EngineHost host;
  JobSetup s;
  // 32 × (2^26 + 2) = 2^31 + 64, which is past INT32_MAX, so the size is refused before it is
  // asked for.
  s.width = 1u << 26;  // 32 lines of T = 2^26 + 2 bytes pass INT32_MAX
  Job job(host, s);
  ASSERT_EQ(job.Start(), 0);
  EXPECT_EQ(job.StartPage(0), 625);
  // The refusal must come before any huge request reaches the allocator.
  EXPECT_LT(host.LargestRequest(), 1u << 20);
  // A failed allocation of a band buffer, of the blank line, of the
  // encoder's block: 625, 625, 301.
  for (const auto& [k, code] : std::vector<std::pair<long, int>>{{1, 625}, {2, 625}, {3, 301}}) {
    EngineHost h;
    JobSetup t;
    t.inks = {1, 2};
    t.resource.inkCodes = {1, 2};
    Job j(h, t);
    ASSERT_EQ(j.Start(), 0);
    // Counting starts at this call; the + 1 lets the first colour's band buffer succeed before the
    // failure.
    h.FailAllocation(k + 1);  // the second colour's band, the blank line, the encoder's row buffer
    EXPECT_EQ(j.StartPage(0), code) << k;
    // A failed page start still leaves built buffers that End must release.
    j.End();
    EXPECT_EQ(h.Live(), 0) << k;
  }
}

// A draw record of line 0 over an 8-byte line (or no line pointers).
int Record(Job& j, bool withRows, uint32_t stride, uint16_t lines) {
  Bytes line(8, 1);
  uint8_t* rows[1] = {line.data()};
  IRACS_RASTERDATA d = {withRows ? rows : nullptr, stride, lines, 0};
  return IRAC_DrawData(j.Instance(), &d);
}

// Every refused record gives 615 or 616, puts the page in DrawFailed, and the page can still be
// ended with 0.
TEST(StmDraw, RefusedRecordsFailThePage) {
  const Bytes row = {0, 1, 0, 0};
  struct Case {
    const char* what;
    std::function<int(Job&)> draw;
    int code;
  };
  const Case cases[] = {
      {"null record", [](Job& j) { return STM_DrawRasterData(j.Stm(), nullptr); }, 615},
      {"null line pointers", [](Job& j) { return Record(j, false, 4, 1); }, 616},
      {"negative colour stride", [](Job& j) { return Record(j, true, 0x80000000u, 1); }, 616},
      {"colour stride below the line width", [](Job& j) { return Record(j, true, 3, 1); }, 616},
      {"no line", [](Job& j) { return Record(j, true, 4, 0); }, 616},
      {"three lines", [&](Job& j) { return j.Draw(0, {Line{row, row}, Line{row, row}, Line{row, row}}); }, 616},
      {"negative line number", [&](Job& j) { return j.Draw(0x80000000u, {Line{row, row}}); }, 616},
      {"a line number already passed",
       [&](Job& j) {
         EXPECT_EQ(j.Draw(0, {Line{row, row}, Line{row, row}}), 0);
         return j.Draw(1, {Line{row, row}});
       },
       616},
  };
  for (const Case& c : cases) {
    EngineHost host;
    JobSetup s;
    s.inks = {1, 2};
    s.resource.inkCodes = {1, 2};
    Job job(host, s);
    ASSERT_EQ(job.Start(), 0);
    ASSERT_EQ(job.StartPage(0), 0);
    EXPECT_EQ(c.draw(job), c.code) << c.what;
    // A refused draw does not end the page; EndPage still answers 0 and then moves the state to
    // Ended.
    EXPECT_EQ(job.Stm()->state, kStmStateDrawFailed) << c.what;
    EXPECT_EQ(job.EndPage(), 0) << c.what;
    EXPECT_EQ(job.Stm()->state, kStmStateEnded) << c.what;
  }
  // Outside a page a draw is refused and changes nothing.
  EngineHost host;
  Job job(host, JobSetup{});
  ASSERT_EQ(job.Start(), 0);
  // Before StartPage a draw answers 618 and leaves the state at Job.
  EXPECT_EQ(job.Draw(0, {One(row)}), 618);
  EXPECT_EQ(job.Stm()->state, kStmStateJob);
  ASSERT_EQ(job.StartPage(0), 0);
  EXPECT_EQ(job.EndPage(), 0);
  // A second EndPage without a new page is out of state.
  EXPECT_EQ(job.EndPage(), 623);
}

TEST(StmDraw, AFailedSendThenAbortOrEndReleasesEverything) {
  // The band's sends fail one after the other (feed, position, header,
  // rows, CR); the draw fails with the encoder's code, the page is failed,
  // and ending or aborting the job leaves nothing allocated.
  for (int abort = 0; abort < 2; ++abort)
    for (long k = 1; k <= 5; ++k) {
      EngineHost host;
      AddResource256(host);
      {
        JobSetup s = WithQueries();
        s.resource.bandLines = 2;
        Job job(host, s);
        ASSERT_EQ(job.Start(), 0);
        ASSERT_EQ(job.StartPage(8), 0);
        ASSERT_EQ(job.Draw(0, {One({0, 0, 0, 0}), One({0, 0, 0, 0})}), 0);
        host.FailSend(k);
        const int rc = job.Draw(2, {One({0, 7, 0, 0}), One({0, 0, 0, 0})});
        // Whichever send fails, the code comes from the encoder's range 335–345.
        EXPECT_GE(rc, 335) << k;
        EXPECT_LE(rc, 345) << k;
        EXPECT_EQ(job.Stm()->state, kStmStateDrawFailed);
        if (abort != 0) job.Abort();
      }
      EXPECT_EQ(host.Live(), 0) << k << " abort " << abort;
    }
}

// Builds each state from Job to Ended and releases it by End or Abort, needing nothing allocated
// afterwards.
TEST(StmJob, ReleasedInEveryState) {
  for (int state = kStmStateJob; state <= kStmStateEnded; ++state)
    for (int abort = 0; abort < 2; ++abort) {
      EngineHost host;
      AddResource256(host);
      {
        Job job(host, WithQueries());
        ASSERT_EQ(job.Start(), 0);
        if (state >= kStmStatePage) {
          ASSERT_EQ(job.StartPage(0), 0);
        }
        if (state == kStmStateDrawFailed) {
          EXPECT_EQ(STM_DrawRasterData(job.Stm(), nullptr), 615);
        }
        if (state == kStmStateEnded) {
          // A second page start while a page is open answers 621 and ends the job, giving the
          // Ended state.
          EXPECT_EQ(job.StartPage(0), 621);
        }
        EXPECT_EQ(job.Stm()->state, state);
        if (abort != 0) job.Abort();
      }
      EXPECT_EQ(host.Live(), 0) << state << " abort " << abort;
    }
}

// Bits 0 leaves BITLEN unset so its own checks can be driven here: key 2 takes only 1 or 2, key
// 100 takes only 0 or 1, and unknown keys or a null value give 20.
TEST(StmValues, SettingsAndTheirStates) {
  EngineHost host;
  JobSetup s;
  s.bits = 0;
  s.resource.bandLines = 2;
  Job job(host, s);
  ASSERT_EQ(job.Start(), 0);
  void* i = job.Instance();
  uint32_t v = 3;
  EXPECT_EQ(IRAC_SetValue(i, 2, &v), 610);
  v = 0;
  EXPECT_EQ(IRAC_SetValue(i, 2, &v), 610);
  int8_t form = 2;
  EXPECT_EQ(IRAC_SetValue(i, 100, &form), 636);
  form = -1;
  EXPECT_EQ(IRAC_SetValue(i, 100, &form), 636);
  form = 0;
  EXPECT_EQ(IRAC_SetValue(i, 100, &form), 0);
  EXPECT_EQ(job.Stm()->multiRow, 0);
  // Key 0 (unit raster) before a page gives 81, while key 1 (page length) gives 59.
  EXPECT_EQ(IRAC_SetValue(i, 0, &v), 81);
  EXPECT_EQ(IRAC_SetValue(i, 3, &v), 20);
  EXPECT_EQ(IRAC_SetValue(i, 2, nullptr), 20);
  EXPECT_EQ(IRAC_SetValue(i, 1, &v), 59);  // no page
  v = 2;
  ASSERT_EQ(IRAC_SetValue(i, 2, &v), 0);
  ASSERT_EQ(job.StartPage(0), 0);
  // Inside a page, BITLEN and the form are locked.
  EXPECT_EQ(IRAC_SetValue(i, 2, &v), 59);
  EXPECT_EQ(IRAC_SetValue(i, 100, &form), 59);
  v = 4;
  EXPECT_EQ(IRAC_SetValue(i, 0, &v), 0);
  EXPECT_EQ(job.Stm()->unitRaster, 4u);
  int32_t length = 500;
  EXPECT_EQ(IRAC_SetValue(i, 1, &length), 0);  // no scheduler: nothing to rebuild
  ASSERT_EQ(job.Draw(0, {One({0, 0, 0, 0}), One({0, 0, 0, 0})}), 0);
  EXPECT_EQ(IRAC_SetValue(i, 1, &length), 59);  // a band was emitted
  ASSERT_EQ(job.EndPage(), 0);
  // Bits per dot stay those of the first page's band buffers.
  v = 1;
  EXPECT_EQ(IRAC_SetValue(i, 2, &v), 59);
  v = 2;
  EXPECT_EQ(IRAC_SetValue(i, 2, &v), 0);
}

// The plain setup has no page queries: the BRS and page keys answer 631, key 8 answers 630, and
// keys 1 and 6 ask for a page first (55).
TEST(StmValues, QueriesNeedThePageQueries) {
  EngineHost host;
  Job job(host, JobSetup{});
  ASSERT_EQ(job.Start(), 0);
  void* i = job.Instance();
  ICM_BRS_STARTJOB brsJob{};
  ICM_BRS_STARTPAGE brsPage{};
  uint32_t minimum = 0;
  ICM_SWITCHING sw{};
  void* useHead = nullptr;
  EXPECT_EQ(IRAC_GetValue(i, 0, &brsJob), 631);
  EXPECT_EQ(IRAC_GetValue(i, 1, &brsPage), 55);  // page queries need a page
  EXPECT_EQ(IRAC_GetValue(i, 6, &minimum), 55);
  EXPECT_EQ(IRAC_GetValue(i, 8, &useHead), 630);
  // Key 9 and a null value give 22, before any state or flag check.
  EXPECT_EQ(IRAC_GetValue(i, 9, &minimum), 22);
  EXPECT_EQ(IRAC_GetValue(i, 6, nullptr), 22);
  ASSERT_EQ(job.StartPage(0), 0);
  EXPECT_EQ(IRAC_GetValue(i, 1, &brsPage), 631);
  EXPECT_EQ(IRAC_GetValue(i, 6, &minimum), 631);
  EXPECT_EQ(IRAC_GetValue(i, 7, &sw), 631);
}

TEST(StmValues, QueriesAnswerTheScheduler) {
  // flags2 0x8000 in mode 0 turns the BRS answers on; with 0 they answer 61.
  for (uint16_t flags2 : {uint16_t{0}, uint16_t{0x8000}}) {
    EngineHost host;
    AddResource256(host, flags2);
    Job job(host, WithQueries());
    ASSERT_EQ(job.Start(), 0);
    void* i = job.Instance();
    STM_CONTEXT* c = job.Stm();
    void* useHead = nullptr;
    // Key 8 hands back a block inside the engine: one head with flag 1, the single head of
    // resource 256.
    ASSERT_EQ(IRAC_GetValue(i, 8, &useHead), 0);
    const auto* block = static_cast<IRACS_USE_HEAD*>(useHead);
    EXPECT_EQ(block->count, 1u);
    EXPECT_EQ(block->flags[0], 1);
    ICM_BRS_STARTJOB brsJob{};
    const bool brs = flags2 != 0;
    ASSERT_EQ(IRAC_GetValue(i, 0, &brsJob), brs ? 0 : 61);
    if (brs) {
      EXPECT_EQ(brsJob.upper, MLE_BRSUpper(c->mle));
      EXPECT_EQ(brsJob.topIgnore, 0u);
    }
    ASSERT_EQ(job.StartPage(0), 0);
    uint32_t minimum = 0;
    ASSERT_EQ(IRAC_GetValue(i, 6, &minimum), 0);
    EXPECT_EQ(minimum, 40u);
    uint32_t unit = 4;
    ASSERT_EQ(IRAC_SetValue(i, 0, &unit), 0);
    uint32_t start = 0, position = 0;
    // After unit raster 4, key 7 must give the scheduler's switching positions aligned to 4; only
    // the second one's third argument follows the BRS flag.
    ASSERT_EQ(MLE_GetHTMaskSwitchingPosition(c->mle, &start, &position), 0u);
    ICM_SWITCHING sw{};
    ASSERT_EQ(IRAC_GetValue(i, 7, &sw), 0);
    ASSERT_EQ(sw.count, 2u);
    EXPECT_EQ(sw.pair[0], ICM_AlignToUnitRaster(start, 4, false));
    EXPECT_EQ(sw.pair[1], ICM_AlignToUnitRaster(position, 4, brs));
    ICM_BRS_STARTPAGE brsPage{};
    EXPECT_EQ(IRAC_GetValue(i, 1, &brsPage), brs ? 0 : 61);
    int32_t length = 39;
    // 39 is below the minimum 40 set in AddResource256.
    EXPECT_EQ(IRAC_SetValue(i, 1, &length), 82);
    length = 40;
    EXPECT_EQ(IRAC_SetValue(i, 1, &length), 0);
    EXPECT_EQ(job.EndPage(), 0);
  }
}

// Key 100 expands each ink over the layers: 2 layers of 0x01 and 0x02 give 0x01, 0x02 and then
// 0x81, 0x82, all of which must be ink codes of resource 768.
TEST(StmValues, LayersInkCode) {
  EngineHost host;
  JobSetup s;
  s.resource.inkCodes = {0x01, 0x02, 0x81, 0x82};
  Job job(host, s);
  ASSERT_EQ(job.Start(), 0);
  const uint8_t inks[2] = {0x01, 0x02};
  uint8_t out[4] = {};
  STM_LAYERS_INKCODE r = {2, 2, inks, 4, out};
  ASSERT_EQ(IRAC_GetValue(job.Instance(), 100, &r), 0);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x01, 0x02, 0x81, 0x82}));
  struct Case {
    const char* what;
    STM_LAYERS_INKCODE r;
    int code;
  };
  const uint8_t bad[1] = {0x21};
  // Layers must be 1 to 4 and inks 1 to 32, with total equal to layers × inks and at most 32; 4 ×
  // 9 = 36 fails.
  const Case cases[] = {
      {"no layer", {0, 2, inks, 0, out}, 632},
      {"five layers", {5, 1, inks, 5, out}, 632},
      {"no ink", {1, 0, inks, 0, out}, 633},
      {"33 inks", {1, 33, inks, 33, out}, 633},
      {"total not layers x inks", {2, 2, inks, 3, out}, 633},
      {"total above 32", {4, 9, inks, 36, out}, 633},
      {"null inks", {1, 2, nullptr, 2, out}, 634},
      {"null output", {1, 2, inks, 2, nullptr}, 634},
      {"ink code with bits 0xE0", {1, 1, bad, 1, out}, 635},
      {"layer 2's codes (0x41) not in resource 768", {3, 1, inks, 3, out}, 705},
  };
  for (const Case& c : cases) {
    STM_LAYERS_INKCODE k = c.r;
    EXPECT_EQ(IRAC_GetValue(job.Instance(), 100, &k), c.code) << c.what;
  }
}

}  // namespace
