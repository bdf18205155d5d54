/*
 * Tests the C job interface over the recording fakes of JobFixture: live-handle checks, refusal of
 * missing records and unreadable resource files, one-time setup, errors thrown by the maker
 * functions, allocation failures, band clipping and the debug log. Most tests call StartOk, which
 * writes the link tables to a resource file and calls InitJob. TearDown destroys whatever is left
 * in handle, so a test that destroys the job itself must set handle to nullptr. The statuses
 * checked are -5 for a pointer that is not a live job, -1 for a missing record, -2 for a call in
 * the wrong state and -10 for a failed allocation.
 */
#include "JobFixture.h"
#include "platform/DVQLog.h"
#include "platform/Mem.h"
#include "platform/ResourceFile.h"
#include "support/TempDir.h"

namespace {

TEST_F(JobTest, HandlesThatAreNotLiveJobsAreRefused)
{
    StartOk();
    int foreign = 0;
    uint32_t amounts[4];
    tagRECT r{0, 0, 1, 1};
    tagBANDBMP bmp{4, nullptr};
    TPINFOSTRUCT tp{1, 0};
    // The local int's address is a pointer InitJob never returned, so every entry point must tell
    // it apart from a live job, just as it does null.
    for (HTOLVA3 h : {static_cast<HTOLVA3>(nullptr), static_cast<HTOLVA3>(&foreign)}) {
        EXPECT_EQ(InitPage(h, nullptr), -5);
        EXPECT_EQ(BandOut(h, &r, &bmp, nullptr, &r, nullptr), -5);
        EXPECT_EQ(TerminatePage(h), -5);
        EXPECT_EQ(TerminatePageEx(h, &tp), -5);
        EXPECT_EQ(GetInkAmount(h, amounts), -5);
        EXPECT_EQ(DestroyJob(h), -5);
        EXPECT_EQ(ResetJob(&h, &prt, &opt), -5);
    }
    EXPECT_EQ(ResetJob(nullptr, &prt, &opt), -5);
    EXPECT_EQ(InitJob(nullptr, &prt, &opt), -5);
    // A destroyed job is no longer a handle.
    HTOLVA3 old = handle;
    // Destroying through a copy and clearing handle keeps TearDown from destroying it again; the
    // stale pointer must then be refused like any foreign one.
    ASSERT_EQ(DestroyJob(old), 0);
    handle = nullptr;
    EXPECT_EQ(DestroyJob(old), -5);
    EXPECT_EQ(TerminatePage(old), -5);
}

TEST_F(JobTest, MissingOrVersionZeroRecordsGiveNoJob)
{
    MEDIAOPT media{};
    JOBDATA job{};
    struct Case {
        const char* what;
        void (*prepare)(PRTSTRUCT3&, MEDIAOPT&, JOBDATA&);
    } cases[] = {
        {"PRTSTRUCT3", [](PRTSTRUCT3& p, MEDIAOPT&, JOBDATA&) { p.version = 0; }},
        {"MEDIAOPT", [](PRTSTRUCT3& p, MEDIAOPT& m, JOBDATA&) { p.lpMediaOpt = &m; }},
        {"JOBDATA", [](PRTSTRUCT3& p, MEDIAOPT&, JOBDATA& j) { p.lpJobData = &j; }},
    };
    for (const Case& c : cases) {
        // Each case changes one thing from the fixture's defaults: PRTSTRUCT3's version becomes 0,
        // or a zero-initialised MEDIAOPT or JOBDATA, whose version is 0, is attached. Restoring
        // saved keeps the cases independent.
        PRTSTRUCT3 saved = prt;
        c.prepare(prt, media, job);
        // A non-null preset proves a refused start writes nullptr back instead of leaving the
        // caller's old value.
        handle = reinterpret_cast<HTOLVA3>(1);
        EXPECT_EQ(Start(), -1) << c.what;
        EXPECT_EQ(handle, nullptr) << c.what;
        prt = saved;
    }
    EXPECT_EQ(InitJob(&handle, nullptr, &opt), -1);
    EXPECT_EQ(InitJob(&handle, &prt, nullptr), -1);
    // No binder path was recorded, so every refusal came before any engine binder was made.
    EXPECT_TRUE(fakes.binderPaths.empty());  // nothing was built
}

// A second job without a resource file, or with one that cannot be opened,
// is refused and leaves the running job's resource index alone.
TEST_F(JobTest, NoResourceFileGivesNoJobAndKeepsTheRunningJobsIndex)
{
    StartOk();  // a resource index is loaded
    const char* nameless[1] = {nullptr};
    const std::string dir = qztest::TempDir();
    // Both names can be passed to the loader, but neither is a readable file: one does not exist
    // and the other is a directory.
    const char* unopenable[2][1] = {{"/nonexistent/model.rsc"}, {dir.c_str()}};
    struct Case {
        const char* what;
        const char** names;
        uint32_t count;
    } cases[] = {{"no names", nullptr, 1},
                 {"count 0", rsc, 0},
                 {"null name", nameless, 1},
                 {"missing file", unopenable[0], 1},
                 {"a directory", unopenable[1], 1}};
    for (const Case& c : cases) {
        TOLVAOPT none = opt;
        none.lppszRsc_File = c.names;
        none.NumRsc = c.count;
        HTOLVA3 second = reinterpret_cast<HTOLVA3>(1);
        // The capture keeps the loader's diagnostics out of the test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitJob(&second, &prt, &none), -1) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(second, nullptr) << c.what;
        // After each refused second start the first job's table 20500 must still be found, so a
        // failed load does not replace the loaded index.
        void* table = qzs_FindResource(20500, 3000);
        EXPECT_NE(table, nullptr) << c.what;
        qzs_FreeResource(table);
    }
}

TEST_F(JobTest, AJobIsSetUpOnce)
{
    StartOk();
    tagOPTION o = opt;
    PRTSTRUCT3 p = prt;
    // Calling setup again on the running CTolva returns -2 and also leaves -2 as the job's status.
    EXPECT_EQ(Job().InitJob(&p, &o), -2);
    EXPECT_EQ(Job().GetStatus(), -2);
}

TEST_F(JobTest, ThrownTextsAndIntsFromMakers)
{
    // A text thrown while the engine binder is made becomes -10, while an int thrown by the
    // pass-engine binder is returned unchanged as the status.
    fakes.engineBinderThrowsText = "Memory Allocation Exception";
    EXPECT_EQ(Start(), -10);
    EXPECT_EQ(handle, nullptr);
    fakes.engineBinderThrowsText = nullptr;
    fakes.passEngineBinderThrows = -401;
    EXPECT_EQ(Start(), -401);
    EXPECT_EQ(handle, nullptr);
}

// Every allocation of the job start, of the first page start and of the job
// end that fails fails that step with -10 (the print mode's look-ups, the
// dot-count arrays and their copy for the job's end): no job runs on, no
// page is printed with the defaults of a table it could not read, and no job
// of a mode that counts dots ends without its counts.
TEST_F(JobTest, AnAllocationFailureFailsTheJobStartPageStartOrJobEnd)
{
    Format({{11006, 0x08}});  // counts dots: two records at the job's end
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {12800, 2}, {12801, 1}, {12802, 4}});
    long n = 0;
    for (;; ++n) {
        // Allocation n of the step is made to fail. Disarming with -1 and getting a result of 0 or
        // more is taken to mean that allocation was never reached, so the step ran clean and the
        // loop ends.
        Mem_FailAllocationForTest(n);
        const int status = Start();
        if (Mem_FailAllocationForTest(-1) >= 0) {
            ASSERT_EQ(status, 0);
            break;
        }
        EXPECT_EQ(status, -10) << "allocation " << n;
        EXPECT_EQ(handle, nullptr) << "allocation " << n;
    }
    // Here n counts the allocations the job start made before the loop ended.
    EXPECT_GE(n, 6) << "one result per required table and the two dot-count arrays";
    DestroyJob(handle);
    handle = nullptr;

    HTSTRUCT3 ht{};
    ht.version = 5;
    for (n = 0;; ++n) {
        StartOk();
        Mem_FailAllocationForTest(n);
        const int status = InitPage(handle, &ht);
        if (Mem_FailAllocationForTest(-1) >= 0) {
            EXPECT_EQ(status, 0);
            break;
        }
        EXPECT_EQ(status, -10) << "allocation " << n;
        EXPECT_EQ(Job().GetPageObject(), nullptr) << "allocation " << n;
        DestroyJob(handle);
        handle = nullptr;
    }
    EXPECT_GE(n, 2) << "the two page tables";
    DestroyJob(handle);
    handle = nullptr;

    // The job's end: no end-of-document commands go without the counts.
    for (n = 0;; ++n) {
        StartOk();
        // The command object must exist before destroying, or the job end would send no
        // end-of-document commands to check. Clearing the calls leaves only the destroy's own
        // calls.
        ASSERT_EQ(Job().CreateMWCmd(), 0);
        fakes.ClearCalls();
        Mem_FailAllocationForTest(n);
        const int status = DestroyJob(handle);
        handle = nullptr;
        if (Mem_FailAllocationForTest(-1) >= 0) {
            EXPECT_EQ(status, 0);
            // On a clean end the fake sees all 24 counts handed to EndDoc.
            EXPECT_EQ(fakes.endDocDotCount.size(), 24u);
            break;
        }
        EXPECT_EQ(status, -10) << "allocation " << n;
        EXPECT_TRUE(fakes.CallsOf("mwcmd.EndDoc").empty()) << "allocation " << n;
    }
    EXPECT_GE(n, 1) << "the copy of the counts";
}

// A resource file that cannot be opened is a missing record: no job.
TEST(JobInterface, AResourceFileThatCannotBeOpenedGivesNoJob)
{
    PRTSTRUCT3 prt{};
    prt.version = 12;
    const char* rsc[1] = {"/nonexistent"};
    TOLVAOPT opt{"a", "b", rsc, 1, nullptr, nullptr};
    HTOLVA3 handle = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitJob(&handle, &prt, &opt), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle, nullptr);
}

TEST(JobInterface, OptimizeParamsBandOutClampsToTheBand)
{
    // The clip is relative to the band, which is 4000 wide and 2 high. Left -3 becomes 0, right
    // 5000 becomes 4000, and the result 1 reports the change.
    tagRECT clip{-3, 0, 5000, 2};
    const tagRECT band{0, 10, 4000, 12};
    EXPECT_EQ(OptimizeParamsBandOut(&clip, &band), 1);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(clip.right, 4000);
    EXPECT_EQ(clip.bottom, 2);
    tagRECT tall{0, 0, 10, 5};
    EXPECT_EQ(OptimizeParamsBandOut(&tall, &band), 1);
    EXPECT_EQ(tall.bottom, 2);
    tagRECT inside{1, 0, 10, 2};
    // A clip already inside the band is left alone and returns 0.
    EXPECT_EQ(OptimizeParamsBandOut(&inside, &band), 0);
}

TEST_F(JobTest, TheJobLogHoldsTheCallsAndTheRecords)
{
    const std::string dir = qztest::TempPath("log");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    CDVQLog::SetLogDirectoryForTest(dir.c_str());
    // This value is logged as 0x00000005, the two flags shown as MW and HS.
    prt.mw_type = MW_TYPE_MW | MW_TYPE_HS;
    StartOk();
    tagRECT clip{-3, 0, 5000, 2};
    tagRECT band{0, 10, 4000, 12};
    tagBANDBMP bmp{4, nullptr};
    // No page is open, so the call fails with -2 after its clip is clamped, and the log gets both
    // the warning and the failure.
    BandOut(handle, &clip, &bmp, nullptr, &band, nullptr);
    // Logging to the temporary directory stops before its files are read.
    CDVQLog::SetLogDirectoryForTest(nullptr);
    const std::string log = ReadLogs(dir);
    EXPECT_NE(log.find("<< ORNUAPI2::InitJob() >>"), std::string::npos);
    EXPECT_NE(log.find("[PRTSTRUCT3]"), std::string::npos);
    EXPECT_NE(log.find("[TOLVAOPT]"), std::string::npos);
    EXPECT_NE(log.find("mw_type = 0x00000005 : MW __ HS __ __ ____"), std::string::npos);
    EXPECT_NE(log.find("src_resolution = (360, 360)"), std::string::npos);
    EXPECT_NE(log.find("End   ErrorCode=0"), std::string::npos);
    EXPECT_NE(log.find("Warning: Optimized Parameters"), std::string::npos);
    EXPECT_NE(log.find("failed to CTolva::BandOut()   ErrorCode=-2"), std::string::npos);
}

}  // namespace
