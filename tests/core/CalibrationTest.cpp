/*
 * Tests the calibration binders and CCDG, first against the null cores the binders reach when
 * nothing is loaded, then against FakeCdg. FakeCdg keeps static counters and buffers. InstallFake
 * points a CCDGDLL's proc table at FakeCdg, so the CCDG built on that binder drives the fake. The
 * statics outlive each test, so every test that uses the fake calls Reset before it checks any
 * counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CDG.h"
#include "core/CalibDLL.h"

namespace {

// A generator core that produces data, for the parts the null core cannot show.
struct FakeCdg {
    // These counters are shared by every test in the process: only Reset puts them back to zero.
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
        // Five bytes, so a result copied from the fake has size 5.
        output = {1, 2, 3, 4, 5};
        seenFlags.clear();
        seenKind = 0;
    }
    static int Create(void** instance, const void*)
    {
        ++creates;
        *instance = &token;
        return 0;
    }
    static void Delete(void*) { ++deletes; }
    static int Generate(void*, int kind, const void* params)
    {
        ++generates;
        const auto* p = static_cast<const tagCDG_PARAM*>(params);
        seenKind = p->kind;
        // The kind given as an argument must match the kind inside the parameter block.
        EXPECT_EQ(static_cast<int>(p->kind), kind);
        // The flags are copied here so the test can read the bytes after the call returns.
        seenFlags.assign(p->flags, p->flags + p->flagCount);
        return generateResult;
    }
    static int GetData(void*, int, void** data, int* size)
    {
        *data = output.data();
        *size = static_cast<int>(output.size());
        return 0;
    }
    static void Release(void*, void* data)
    {
        // CCDG must release the core's own buffer, not its copy of it.
        EXPECT_EQ(data, output.data());
        ++releases;
    }
};

void InstallFake(CCDGDLL& dll)
{
    // The fake replaces the binder's entries before the CCDG is built on it.
    dll.m_proc.CreateInstance = &FakeCdg::Create;
    dll.m_proc.DeleteInstance = &FakeCdg::Delete;
    dll.m_proc.GenerateData = &FakeCdg::Generate;
    dll.m_proc.GetData = &FakeCdg::GetData;
    dll.m_proc.ReleaseData = &FakeCdg::Release;
}

}  // namespace

TEST(CalibBinders, KeepTheirPathAndReachTheNullCores)
{
    CBRSDLL brs("brs.module");
    EXPECT_EQ(brs.GetLibCount(), 1u);
    EXPECT_STREQ(brs.GetLibPaths()[0], "brs.module");
    void* handle = nullptr;
    EXPECT_EQ(brs.BRSCore_Start(&handle, nullptr, nullptr, nullptr, nullptr), 0);
    // The null core returns 0 but makes no run, so the handle stays null.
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
    // No mode has been set yet, so every kind is refused.
    EXPECT_EQ(cdg.GenerateRasterCalib(in, 4), CCDG::kWrongMode);  // no mode yet

    cdg.SetPrintModeInfo(CDG_MODE_RASTER, nullptr);
    EXPECT_EQ(cdg.GenerateRasterCalibSlut(), -600);
    EXPECT_EQ(cdg.GenerateIMSCalibSlut(), -600);
    cdg.SetPrintModeInfo(CDG_MODE_PAGE_IMAGE, nullptr);
    EXPECT_EQ(cdg.GenerateRasterCalib(in, 4), -600);
    const int flags[2] = {1, 0};
    EXPECT_EQ(cdg.GenerateIMSCalib(in, 4, 2, flags), -600);
    // None of the refused calls reached the core: no instance was created and nothing was
    // generated.
    EXPECT_EQ(FakeCdg::creates + FakeCdg::generates, 0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(cdg.GetResultData(static_cast<CDG_KIND>(k)), nullptr);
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
        cdg.SetHalftoneInfo(3, 1);
        const unsigned char in[2] = {7, 8};
        ASSERT_EQ(cdg.GenerateRasterCalib(in, 2), 0);
        const void* first = cdg.GetResultData(CDG_KIND_RASTER_CALIB);
        ASSERT_NE(first, nullptr);
        // The result lives in CCDG's own buffer, and the core's buffer was released once after the
        // copy.
        EXPECT_NE(first, FakeCdg::output.data());  // an own copy
        EXPECT_EQ(cdg.GetResultSize(CDG_KIND_RASTER_CALIB), 5u);
        EXPECT_EQ(std::memcmp(first, FakeCdg::output.data(), 5), 0);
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
        // The IMS calibration reaches the core as kind 3.
        EXPECT_EQ(FakeCdg::seenKind, 3u);
        // Each nonzero flag becomes 1, negative ones included: 5, 0 and -1 arrive as 1, 0 and 1.
        EXPECT_EQ(FakeCdg::seenFlags, (std::vector<uint8_t>{1, 0, 1}));

        // A failing core code is converted and leaves no result.
        FakeCdg::generateResult = 7;
        cdg.SetPrintModeInfo(CDG_MODE_PAGE_IMAGE, nullptr);
        EXPECT_EQ(cdg.GenerateRasterCalibSlut(), -10007);
        EXPECT_EQ(cdg.GetResultData(CDG_KIND_RASTER_CALIB_SLUT), nullptr);
        EXPECT_EQ(cdg.GetResultSize(CDG_KIND_RASTER_CALIB_SLUT), 0u);
    }
    // One instance was created for all the generations, and the destructor deleted it once.
    EXPECT_EQ(FakeCdg::deletes, 1);  // the destructor ends the instance
}

TEST(CDG, NullCoreGivesNoData)
{
    CCDGDLL dll("cdg");
    CCDG cdg(&dll, nullptr);
    cdg.SetPrintModeInfo(CDG_MODE_RASTER, nullptr);
    const unsigned char in[1] = {1};
    // The null core reports success but gives no data, so size 0 and a null pointer are a success
    // here, not a failure.
    EXPECT_EQ(cdg.GenerateRasterCalib(in, 1), 0);
    EXPECT_EQ(cdg.GetResultData(CDG_KIND_RASTER_CALIB), nullptr);
    EXPECT_EQ(cdg.GetResultSize(CDG_KIND_RASTER_CALIB), 0u);
    EXPECT_EQ(cdg.Option(), 0);

    EXPECT_EQ(CCDG::ConvertCDGError(0), 0);
    // A zero or negative code passes through unchanged.
    EXPECT_EQ(CCDG::ConvertCDGError(-3), -3);
    EXPECT_EQ(CCDG::ConvertCDGError(1), -10001);
}
