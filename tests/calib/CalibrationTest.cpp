/*
 * Tests the calibration layer: the module binders and their default null cores, the generator
 * wrapper CCDG, the correction run CBRS, the tool wrapper CDVQTool and the error conversions of
 * all three. Fakes replace a binder's m_proc function pointers with static functions that count
 * calls and record what they receive. This lets a test inspect what a wrapper passes to its core
 * and what it does with the results. Fake state is static and shared across tests, so each
 * scenario calls Reset first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "calib/CDG.h"
#include "calib/CalibDLL.h"

namespace {

// A generator core that produces data, for the parts the null core cannot show.
struct FakeCdg {
    // Static counters shared by every CCDG under test; Reset must run before each scenario, or
    // counts from earlier tests leak into the checks.
    static inline int creates = 0, generates = 0, releases = 0, deletes = 0;
    static inline int generateResult = 0;
    static inline std::vector<unsigned char> output;
    static inline std::vector<uint8_t> seenFlags;
    static inline uint32_t seenKind = 0;
    static inline int token = 0;

    static void Reset()
    {
        creates = generates = releases = deletes = 0;
        generateResult = 0;
        // These 5 bytes are what GetData hands out, so results are expected to have size 5 and the
        // same contents.
        output = {1, 2, 3, 4, 5};
        seenFlags.clear();
        seenKind = 0;
    }
    // The instance is the address of token, which Delete never checks.
    static int Create(void** instance, const void*)
    {
        ++creates;
        *instance = &token;
        return 0;
    }
    static void Delete(void*) { ++deletes; }
    // Checks that the kind argument agrees with the kind inside the parameter block, and records
    // the flags exactly as the wrapper packed them.
    static int Generate(void*, int kind, const void* params)
    {
        ++generates;
        const auto* p = static_cast<const tagCDG_PARAM*>(params);
        seenKind = p->kind;
        EXPECT_EQ(static_cast<int>(p->kind), kind);
        seenFlags.assign(p->flags, p->flags + p->flagCount);
        return generateResult;
    }
    // Hands out a pointer into output without copying, so the wrapper must copy the data before
    // calling Release.
    static int GetData(void*, int, void** data, int* size)
    {
        *data = output.data();
        *size = static_cast<int>(output.size());
        return 0;
    }
    // Fails the test if the wrapper releases anything other than the buffer GetData returned.
    static void Release(void*, void* data)
    {
        EXPECT_EQ(data, output.data());
        ++releases;
    }
};

// Only these five pointers are replaced; the other entries of m_proc keep what the binder set.
void InstallFake(CCDGDLL& dll)
{
    dll.m_proc.CreateInstance = &FakeCdg::Create;
    dll.m_proc.DeleteInstance = &FakeCdg::Delete;
    dll.m_proc.GenerateData = &FakeCdg::Generate;
    dll.m_proc.GetData = &FakeCdg::GetData;
    dll.m_proc.ReleaseData = &FakeCdg::Release;
}

}  // namespace

// Each binder keeps its single path. Its null core returns 0 but leaves handles, data and ports
// null, and the size at 0.
TEST(CalibBinders, KeepTheirPathAndReachTheNullCores)
{
    CBRSDLL brs("brs.module");
    EXPECT_EQ(brs.GetLibCount(), 1u);
    EXPECT_STREQ(brs.GetLibPaths()[0], "brs.module");
    void* handle = nullptr;
    EXPECT_EQ(brs.BRSCore_Start(&handle, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(handle, nullptr);  // the null core makes no run
    EXPECT_EQ(brs.BRSCore_PageInit(nullptr), 0);

    CCDGDLL cdg("cdg.module");
    void* data = nullptr;
    int size = 0;
    EXPECT_EQ(cdg.CDG_GetData(nullptr, 1, &data, &size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);

    CDVQTOOLDLL tool("/opt/tool");
    void* port = nullptr;
    EXPECT_EQ(tool.DVQTool_OpenPort(&port, "printer", 1), 0);
    EXPECT_EQ(port, nullptr);
}

TEST(CDG, KindsOutsideTheModeAreRefusedAndChangeNothing)
{
    CCDGDLL dll("cdg");
    InstallFake(dll);
    FakeCdg::Reset();
    CCDG cdg(&dll, nullptr);
    const unsigned char in[4] = {9, 9, 9, 9};
    // With no mode set, every generate call is refused.
    EXPECT_EQ(cdg.GenerateRasterCalib(in, 4), CCDG::kWrongMode);  // no mode yet

    // The raster mode refuses both Slut kinds, and the page-image mode refuses the raster and IMS
    // calibrations, each with -600. Neither mode ever creates an instance or calls the core.
    cdg.SetPrintModeInfo(CDG_MODE_RASTER, nullptr);
    EXPECT_EQ(cdg.GenerateRasterCalibSlut(), -600);
    EXPECT_EQ(cdg.GenerateIMSCalibSlut(), -600);
    cdg.SetPrintModeInfo(CDG_MODE_PAGE_IMAGE, nullptr);
    EXPECT_EQ(cdg.GenerateRasterCalib(in, 4), -600);
    const int flags[2] = {1, 0};
    EXPECT_EQ(cdg.GenerateIMSCalib(in, 4, 2, flags), -600);
    EXPECT_EQ(FakeCdg::creates + FakeCdg::generates, 0);
    // Kinds 1 to 4 cover every result slot, and all stay empty after the refusals.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(cdg.GetResultData(static_cast<CDG_KIND>(k)), nullptr);
}

TEST(CDG, NullArgumentsHaveTheirOwnCode)
{
    CCDGDLL dll("cdg");
    InstallFake(dll);
    const unsigned char in[4] = {9, 9, 9, 9};
    const int flags[2] = {1, 0};
    struct Case {
        const char* what;
        CDG_MODE mode;
        // Captureless lambdas convert to this function pointer, and each gets the shared input and
        // flags so it can choose which argument to null.
        int (*call)(CCDG&, const unsigned char*, const int*);
        int code;
    } const cases[] = {
        {"raster data null with a size", CDG_MODE_RASTER,
         [](CCDG& c, const unsigned char*, const int*) { return c.GenerateRasterCalib(nullptr, 4); }, -602},
        {"raster size negative", CDG_MODE_RASTER,
         [](CCDG& c, const unsigned char* d, const int*) { return c.GenerateRasterCalib(d, -1); }, -602},
        {"IMS flags null with a count", CDG_MODE_RASTER,
         [](CCDG& c, const unsigned char* d, const int*) { return c.GenerateIMSCalib(d, 4, 2, nullptr); }, -602},
        {"IMS data null with a size", CDG_MODE_RASTER,
         [](CCDG& c, const unsigned char*, const int* f) { return c.GenerateIMSCalib(nullptr, 4, 2, f); }, -602},
        {"result pointer null", CDG_MODE_RASTER,
         [](CCDG& c, const unsigned char*, const int*) {
             uint32_t size = 7;
             return c.GenerateCalibData(nullptr, &size);
         },
         -602},
        {"size pointer null", CDG_MODE_RASTER,
         [](CCDG& c, const unsigned char*, const int*) {
             void* result = nullptr;
             return c.GenerateCalibData(&result, nullptr);
         },
         -602},
        // The mode is checked first: a null argument of a refused kind is still -600.
        {"null flags in the page-image mode", CDG_MODE_PAGE_IMAGE,
         [](CCDG& c, const unsigned char* d, const int*) { return c.GenerateIMSCalib(d, 4, 2, nullptr); }, -600},
        // No input at all is not a null argument.
        {"no raster data and size 0", CDG_MODE_RASTER,
         [](CCDG& c, const unsigned char*, const int*) { return c.GenerateRasterCalib(nullptr, 0); }, 0},
    };
    for (const Case& c : cases) {
        FakeCdg::Reset();
        CCDG cdg(&dll, nullptr);
        // A fresh CCDG per case keeps a cached result or a created instance from one case out of
        // the next.
        cdg.SetPrintModeInfo(c.mode, nullptr);
        EXPECT_EQ(c.call(cdg, in, flags), c.code) << c.what;
        if (c.code != 0) {
            // Argument checks run before the core is created or asked, so a refused call costs no
            // core work.
            EXPECT_EQ(FakeCdg::creates + FakeCdg::generates, 0) << c.what;
        }
    }
}

TEST(CDG, ResultsAreCopiedCachedAndDroppedOnHalftoneChange)
{
    CCDGDLL dll("cdg");
    InstallFake(dll);
    FakeCdg::Reset();
    {
        CCDG cdg(&dll, nullptr);
        _CDG_PRINT_MODE_INFO info{};
        info.prt_format = 101;
        cdg.SetPrintModeInfo(CDG_MODE_RASTER, &info);
        // The halftone values become the key for the cached results, so the same pair later reuses
        // them.
        cdg.SetHalftoneInfo(3, 1);
        const unsigned char in[2] = {7, 8};
        ASSERT_EQ(cdg.GenerateRasterCalib(in, 2), 0);
        const void* first = cdg.GetResultData(CDG_KIND_RASTER_CALIB);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, FakeCdg::output.data());  // an own copy
        EXPECT_EQ(cdg.GetResultSize(CDG_KIND_RASTER_CALIB), 5u);
        EXPECT_EQ(std::memcmp(first, FakeCdg::output.data(), 5), 0);
        // The core's buffer is released right after the copy, once per generation.
        EXPECT_EQ(FakeCdg::releases, 1);

        // Same halftone: kept, the core is not asked again.
        cdg.SetHalftoneInfo(3, 1);
        EXPECT_EQ(cdg.GenerateRasterCalib(in, 2), 0);
        EXPECT_EQ(cdg.GetResultData(CDG_KIND_RASTER_CALIB), first);
        EXPECT_EQ(FakeCdg::generates, 1);
        EXPECT_EQ(FakeCdg::creates, 1);

        // Changed halftone: dropped and made again on the existing instance.
        cdg.SetHalftoneInfo(3, 2);
        EXPECT_EQ(cdg.GetResultData(CDG_KIND_RASTER_CALIB), nullptr);
        EXPECT_EQ(cdg.GenerateRasterCalib(in, 2), 0);
        EXPECT_EQ(FakeCdg::generates, 2);
        EXPECT_EQ(FakeCdg::creates, 1);

        // IMS flags reach the core as bytes 0 or 1.
        const int flags[3] = {5, 0, -1};
        EXPECT_EQ(cdg.GenerateIMSCalib(in, 2, 3, flags), 0);
        EXPECT_EQ(FakeCdg::seenKind, 3u);
        // Any nonzero int flag becomes byte 1: 5 and -1 map to 1, and 0 stays 0.
        EXPECT_EQ(FakeCdg::seenFlags, (std::vector<uint8_t>{1, 0, 1}));

        // A failing core code is converted and leaves no result.
        FakeCdg::generateResult = 7;
        cdg.SetPrintModeInfo(CDG_MODE_PAGE_IMAGE, nullptr);
        // The core's code 7 becomes -10000 - 7; nothing is stored for that kind.
        EXPECT_EQ(cdg.GenerateRasterCalibSlut(), -10007);
        EXPECT_EQ(cdg.GetResultData(CDG_KIND_RASTER_CALIB_SLUT), nullptr);
        EXPECT_EQ(cdg.GetResultSize(CDG_KIND_RASTER_CALIB_SLUT), 0u);
    }
    // Leaving the scope destroys cdg, which deletes its instance exactly once.
    EXPECT_EQ(FakeCdg::deletes, 1);  // the destructor ends the instance
}

TEST(CDG, NullCoreGivesNoData)
{
    CCDGDLL dll("cdg");
    CCDG cdg(&dll, nullptr);
    cdg.SetPrintModeInfo(CDG_MODE_RASTER, nullptr);
    const unsigned char in[1] = {1};
    EXPECT_EQ(cdg.GenerateRasterCalib(in, 1), 0);
    EXPECT_EQ(cdg.GetResultData(CDG_KIND_RASTER_CALIB), nullptr);
    EXPECT_EQ(cdg.GetResultSize(CDG_KIND_RASTER_CALIB), 0u);
    // Without a fake, the null core reports success but yields no data, size or option.
    EXPECT_EQ(cdg.Option(), 0);

    // Zero and negative codes pass through unchanged, and a positive code e becomes -10000 - e.
    EXPECT_EQ(CCDG::ConvertCDGError(0), 0);
    EXPECT_EQ(CCDG::ConvertCDGError(-3), -3);
    EXPECT_EQ(CCDG::ConvertCDGError(1), -10001);
}

#include <fstream>

#include "calib/BRS.h"
#include "calib/DVQTool.h"
#include "printmode/DebugExport.h"
#include "support/TempDir.h"

namespace {

// The temporary stream is destroyed at the end of the statement, which closes the file before the
// path is returned.
std::string WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Only its address matters: the test expects it to reach the core in the mode block's second
// required slot.
int FakeGetValue(void*, int, void*) { return 0; }

// A correction core that opens a run and fails pages on request.
struct FakeBrs {
    static inline int token = 0;
    static inline int starts = 0, ends = 0, pageResult = 0;
    static inline uint32_t lastLength = 0;
    static inline tagBRSKIND kind{};
    static inline uint32_t initLength = 0;
    static inline const tagBRSMODE* mode = nullptr;
    static inline const QZF_COMMON* services = nullptr;

    static void Reset()
    {
        starts = ends = pageResult = 0;
        lastLength = 0;
        mode = nullptr;
        services = nullptr;
    }
    static int Start(void** handle, const void* k, const void* init, const void* m, const QZF_COMMON* s)
    {
        ++starts;
        kind = *static_cast<const tagBRSKIND*>(k);
        initLength = static_cast<const tagBRSINIT*>(init)->length;
        mode = static_cast<const tagBRSMODE*>(m);
        services = s;
        *handle = &token;
        return 0;
    }
    static void End(void* handle)
    {
        EXPECT_EQ(handle, &token);
        ++ends;
    }
    // Both page calls return pageResult, so setting it makes page starts and resets fail on
    // demand.
    static int PageInit(void*) { return pageResult; }
    static int ResetPage(void*, const void* info)
    {
        lastLength = static_cast<const tagBRSPAGEINFO*>(info)->length;
        return pageResult;
    }
};

// Records the id and size of each debug export call made through the hook.
struct Exported {
    static inline std::vector<std::pair<int, int>> calls;
    static int Hook(int id, int size, void*)
    {
        calls.emplace_back(id, size);
        return 0;
    }
};

tagBRSINITSTRUCT BrsInit(CBRSDLL* dll)
{
    // A function-local static keeps pIracInstance pointing at the same live object across every
    // BrsInit call.
    static int instance = 0;
    tagBRSINITSTRUCT init{};
    init.pBRSDLL = dll;
    init.printerValue = 5800;
    init.highSpeed = 0;
    init.pageLength = 1234;
    init.pIracInstance = &instance;
    init.pfnGetValue = &FakeGetValue;
    return init;
}

}  // namespace

TEST(BRS, StartHandsTheCoreItsBlocks)
{
    CBRSDLL dll("brs");
    dll.m_proc.Start = &FakeBrs::Start;
    dll.m_proc.End = &FakeBrs::End;
    dll.m_proc.PageInit = &FakeBrs::PageInit;
    dll.m_proc.ResetPageInfo = &FakeBrs::ResetPage;
    FakeBrs::Reset();
    Exported::calls.clear();
    _DEBUG_SET_FUNCTION(&Exported::Hook);

    unsigned char table[8] = {1};
    tagBRSINITSTRUCT init = BrsInit(&dll);
    init.pCorrectionData = table;
    // Switch 1 selects paper source 3, while switch 0, tested below, selects source 1.
    init.paperSourceSwitch = 1;
    {
        CBRS brs(&init);
        EXPECT_EQ(brs.GetPaperSource(), 3);
        ASSERT_EQ(brs.StartBRS(), 0);
        EXPECT_TRUE(brs.IsRunning());
        EXPECT_EQ(FakeBrs::kind.data, table);
        EXPECT_EQ(FakeBrs::kind.printerValue, 5800u);
        // highSpeed 0 means the not-high-speed flag is 1; later highSpeed 4 clears it.
        EXPECT_EQ(FakeBrs::kind.notHighSpeed, 1u);
        EXPECT_EQ(FakeBrs::kind.paperSource, 3u);
        // Start receives pageLength 1234 as the initial length.
        EXPECT_EQ(FakeBrs::initLength, 1234u);
        ASSERT_NE(FakeBrs::mode, nullptr);
        EXPECT_EQ(FakeBrs::mode->mode, 1u);
        EXPECT_EQ(FakeBrs::mode->required[0], init.pIracInstance);
        EXPECT_EQ(FakeBrs::mode->required[1], reinterpret_cast<void*>(&FakeGetValue));
        ASSERT_NE(FakeBrs::services, nullptr);
        EXPECT_NE(FakeBrs::services->Alloc, nullptr);
        EXPECT_NE(FakeBrs::services->Search, nullptr);
        EXPECT_EQ(FakeBrs::services->Realloc, nullptr);
        EXPECT_EQ(FakeBrs::services->Send, nullptr);
        EXPECT_EQ(Exported::calls, (std::vector<std::pair<int, int>>{{2300, 24}, {2301, 4}}));

        EXPECT_EQ(brs.ResetPageBRS(34), 0);
        // The reset length is pageLength minus the argument: 1234 - 34 = 1200.
        EXPECT_EQ(FakeBrs::lastLength, 1200u);
        // 1234 - 5000 would be negative, so the length is clamped to 0.
        EXPECT_EQ(brs.ResetPageBRS(5000), 0);  // never below 0
        EXPECT_EQ(FakeBrs::lastLength, 0u);

        FakeBrs::pageResult = 603;
        // The page code 603 becomes -5000 - 603. The run is then ended through End, and a later
        // page start finds no run and returns -104.
        EXPECT_EQ(brs.StartPageBRS(), -5603);
        EXPECT_FALSE(brs.IsRunning());  // a failing core ends the run
        EXPECT_EQ(FakeBrs::ends, 1);
        EXPECT_EQ(brs.StartPageBRS(), -104);
    }
    // The destructor does not call End again for a run that already ended.
    EXPECT_EQ(FakeBrs::ends, 1);
    _DEBUG_SET_FUNCTION(nullptr);

    // Banner pages are endless; high speed clears the flag; switch 0 is source 1.
    init.banner = 1;
    init.highSpeed = 4;
    init.paperSourceSwitch = 0;
    CBRS banner(&init);
    EXPECT_EQ(banner.GetInit().length, CBRS::kBannerLength);
    EXPECT_EQ(banner.GetKind().notHighSpeed, 0u);
    EXPECT_EQ(banner.GetPaperSource(), 1);
}

TEST(BRS, StartFailures)
{
    CBRSDLL dll("brs");
    tagBRSINITSTRUCT init = BrsInit(&dll);

    CBRS noFile(&init);
    // Correction data must come from pCorrectionData or from a readable file; without either, or
    // with a missing file, StartBRS returns -100.
    EXPECT_EQ(noFile.StartBRS(), -100);  // no data and no file
    init.pszCorrectionFile = "/nonexistent/correction.bin";
    CBRS missing(&init);
    EXPECT_EQ(missing.StartBRS(), -100);

    const std::string path = WriteFile(qztest::TempPath("brs"), "ABCD");
    init.pszCorrectionFile = path.c_str();
    init.pIracInstance = nullptr;
    CBRS noInstance(&init);
    // The file's 4 bytes are loaded before the instance check fails with -102, so the kind already
    // points at data.
    EXPECT_EQ(noInstance.StartBRS(), -102);
    EXPECT_NE(noInstance.GetKind().data, nullptr);  // the file's data was taken

    // The null core makes no run: the page start reports it.
    tagBRSINITSTRUCT ok = BrsInit(&dll);
    ok.pszCorrectionFile = path.c_str();
    CBRS nullCore(&ok);
    // With the null core, StartBRS succeeds but no run starts, so both page calls return -104.
    EXPECT_EQ(nullCore.StartBRS(), 0);
    EXPECT_FALSE(nullCore.IsRunning());
    EXPECT_EQ(nullCore.StartPageBRS(), -104);
    EXPECT_EQ(nullCore.ResetPageBRS(1), -104);

    EXPECT_EQ(CBRS::ConvertBRSError(0), 0);
    EXPECT_EQ(CBRS::ConvertBRSError(-7), -7);
    // Positive core codes become -5000 - e, and zero or negatives pass through unchanged.
    EXPECT_EQ(CBRS::ConvertBRSError(603), -5603);
}

TEST(DVQTool, ErrorMap)
{
    // 0, 8 and 14 count as success. 3 and 100 become -10000 - e, and 10000 maps to -10000.
    const std::pair<int, int> cases[] = {{0, 0}, {8, 0}, {14, 0}, {3, -10003}, {10000, -10000}, {100, -10100}};
    for (const auto& [in, out] : cases) EXPECT_EQ(CDVQTool::ConvertDVQToolError(in), out) << in;
}

TEST(CalibErrorMaps, ExtremeCoreCodesStayFailures)
{
    // A code the offset would push past the int range, or a negative tool code
    // the offset would turn into 0 or a positive value, must still read as a
    // failure of the layer.
    EXPECT_EQ(CBRS::ConvertBRSError(INT_MAX), INT_MIN);
    EXPECT_EQ(CBRS::ConvertBRSError(INT_MIN), INT_MIN);  // below 1: unchanged
    EXPECT_EQ(CCDG::ConvertCDGError(INT_MAX), INT_MIN);
    // -10000 - 2147473648 = -2147483648, which is exactly INT_MIN, so no clamping is needed.
    EXPECT_EQ(CCDG::ConvertCDGError(2147473648), INT_MIN);  // -10000 - e is INT_MIN exactly
    EXPECT_EQ(CDVQTool::ConvertDVQToolError(INT_MAX), INT_MIN);
    // Negative tool codes also go through -10000 - e, giving -1 for -9999. Results that would be 0
    // or above, as for -10000 and INT_MIN, are held at -10000.
    EXPECT_EQ(CDVQTool::ConvertDVQToolError(-9999), -1);
    EXPECT_EQ(CDVQTool::ConvertDVQToolError(-10000), -10000);
    EXPECT_EQ(CDVQTool::ConvertDVQToolError(INT_MIN), -10000);
}

TEST(DVQTool, FilePathsFitOrStayEmpty)
{
    CDVQTool tool;
    // The three paths share dir + "/" + name and differ only in the .HC1, .CA1 and .BZ1
    // extensions.
    EXPECT_EQ(tool.CreateFilePathName("P1", "/data"), 1);
    EXPECT_STREQ(tool.GetCidPath(), "/data/P1.HC1");
    EXPECT_STREQ(tool.GetIMSPath(), "/data/P1.CA1");
    EXPECT_STREQ(tool.GetRCPath(), "/data/P1.BZ1");

    // A null name or a null directory returns 0 and clears the paths.
    EXPECT_EQ(tool.CreateFilePathName(nullptr, "/data"), 0);
    EXPECT_STREQ(tool.GetCidPath(), "");
    EXPECT_EQ(tool.CreateFilePathName("P1", nullptr), 0);
    EXPECT_STREQ(tool.GetRCPath(), "");

    // 259 characters is the longest path: dir + "/" + name + ".HC1".
    const std::string dir(250, 'd');
    EXPECT_EQ(tool.CreateFilePathName("abcd", dir.c_str()), 1);  // 250 + 1 + 4 + 4 = 259
    EXPECT_EQ(std::strlen(tool.GetCidPath()), 259u);
    // One more character makes 260, so the call is refused and every path is cleared, not only the
    // one that is too long.
    EXPECT_EQ(tool.CreateFilePathName("abcde", dir.c_str()), 0);
    EXPECT_STREQ(tool.GetCidPath(), "");
    EXPECT_STREQ(tool.GetIMSPath(), "");
}

TEST(DVQTool, ConnectAskAndReadFiles)
{
    CDVQTool tool;
    // A null request is refused with -10. Before any connection, data requests return -10000
    // because no tool is bound.
    EXPECT_EQ(tool.ConnectPrinter(nullptr), -10);
    EXPECT_EQ(tool.GetCidData(), -10000);  // no tool bound yet

    const std::string dir = qztest::TempDir();
    tag_CalibDataReq_1 req{nullptr, "/opt/tools", 1, "PRN", dir.c_str()};
    // Connecting binds a tool binder whose path is the request's second field.
    EXPECT_EQ(tool.ConnectPrinter(&req), 0);
    ASSERT_NE(tool.GetDLL(), nullptr);
    EXPECT_STREQ(tool.GetDLL()->GetLibPaths()[0], "/opt/tools");
    // The null tool writes nothing, so the files are not there yet.
    EXPECT_EQ(tool.GetCidData(), 0);
    EXPECT_EQ(tool.GetImsData(), 0);
    EXPECT_EQ(tool.GetHeadData(), 0);
    // Open returns 0 while the file is absent and 1 once it is read, with m_uiSize set to the
    // file's byte count.
    EXPECT_EQ(tool.OpenCidFile(), 0);

    // The file names follow the request's name and directory, the same pattern CreateFilePathName
    // builds.
    WriteFile(dir + "/PRN.HC1", "hc");
    WriteFile(dir + "/PRN.CA1", "ca1");
    WriteFile(dir + "/PRN.BZ1", "bz1!");
    EXPECT_EQ(tool.OpenCidFile(), 1);
    EXPECT_EQ(tool.OpenIMSFile(), 1);
    EXPECT_EQ(tool.OpenRCFile(), 1);
    EXPECT_EQ(tool.GetCidFile().m_uiSize, 2u);
    EXPECT_EQ(tool.GetIMSFile().m_uiSize, 3u);
    EXPECT_EQ(tool.GetRCFile().m_uiSize, 4u);
    // Reloading replaces the data.
    WriteFile(dir + "/PRN.BZ1", "longer data");
    EXPECT_EQ(tool.OpenRCFile(), 1);
    EXPECT_EQ(tool.GetRCFile().m_uiSize, 11u);

    tag_CalibDataReq_1 bad{nullptr, "/opt/tools", 0, nullptr, dir.c_str()};
    // A request with 0 and a null name is refused with -10.
    EXPECT_EQ(tool.ConnectPrinter(&bad), -10);
}
