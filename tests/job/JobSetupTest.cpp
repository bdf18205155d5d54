/*
 * Tests job start-up through the JobTest fixture: the route and sequencer class chosen from
 * mw_type and the link tables, the init block handed to the pass engine, and the head information
 * and mode id. It also covers the status of failing starts and the calibration objects. Each case
 * changes prt or the format table, calls Start, inspects what the fakes recorded and destroys the
 * handle before the next case. The last test replaces the calibration libraries' procedure
 * pointers with local functions, so SetCDG and SetBRS run against cores whose answers the test
 * chooses.
 */
#include <fstream>

#include "JobFixture.h"
#include "calib/CDG.h"
#include "job/CalibPrinter.h"
#include "printstream/TolvaSpooler.h"
#include "support/TempDir.h"

namespace {

// The sequencer class (or the status) for each route and command-set table.
TEST_F(JobTest, RoutesAndSequencerClasses)
{
    // Marks cases that expect no sequencer to be created, so the class check is skipped.
    constexpr int kNone = -100;
    struct Case {
        uint32_t mwType;
        std::vector<qztest::LinkPair> sets;  // table 28500
        std::vector<qztest::LinkPair> encoder;  // table 29000
        int status;
        int cls;
    } cases[] = {
        {0, {}, {}, 0, MWCMD_ZRAS2},
        {0, {{28500, 1}}, {}, 0, MWCMD_ZRAS2_1},
        {0, {{28500, 2}}, {}, 0, MWCMD_ZRAS2_2},
        {0, {{28500, 3}}, {}, -1, kNone},
        {MW_TYPE_P3, {}, {}, 0, MWCMD_ZRAS3},
        {MW_TYPE_P3 | MW_TYPE_QZC, {{28501, 1}}, {}, 0, MWCMD_ZRAS3_1},
        {MW_TYPE_P3, {{28501, 2}}, {}, -1, kNone},
        {MW_TYPE_P3, {}, {{29000, 1}, {29001, 2}}, 0, MWCMD_ZRAS3},
        {MW_TYPE_P3, {}, {{29000, 2}, {29001, 0}}, 0, MWCMD_ZRAS3},
        {MW_TYPE_P3, {}, {{29000, 3}}, -10, kNone},
        {MW_TYPE_P3, {}, {{29001, 3}}, -10, kNone},
        {MW_TYPE_QZC, {}, {}, 0, MWCMD_ZRPAGE},
        {MW_TYPE_QZC, {{28502, 0}}, {}, -1, kNone},
    };
    for (const Case& c : cases) {
        // The case number is the element's distance from the start of the array.
        SCOPED_TRACE(::testing::Message() << "mw_type " << c.mwType << " case " << (&c - cases));
        fakes.ClearCalls();
        // Both tables are removed on every pass so one case's tables never carry into the next.
        lt.Remove(28500).Remove(29000);
        if (!c.sets.empty()) lt.Table(28500, c.sets);
        if (!c.encoder.empty()) lt.Table(29000, c.encoder);
        prt.mw_type = c.mwType;
        // Raster set 3, P3 set 2 and QZC set 0 are refused with -1; an encoder value of 3 in
        // either encoder entry is refused with -10.
        int status = Start();
        // The raster route makes its sequencer at the first page.
        if (status == 0 && c.mwType == 0) {
            EXPECT_TRUE(fakes.CallsOf("mwcmd.new").empty());
            // Only a raster job that started is expected to make its sequencer here; it must not
            // have made one during Start.
            status = Job().CreateMWCmd();
        }
        EXPECT_EQ(status, c.status);
        if (c.cls != kNone) {
            EXPECT_EQ(fakes.CallsOf("mwcmd.new"), std::vector<std::string>{"mwcmd.new " + std::to_string(c.cls)});
        }
        // A failed start leaves handle null, so there is nothing to destroy.
        if (handle != nullptr) {
            // When both P3 and QZC are set, P3 decides: the P3|QZC case expects the page-image
            // route.
            EXPECT_EQ(Job().GetRoute(), c.mwType & MW_TYPE_P3 ? JOB_ROUTE_PAGE_IMAGE
                                        : c.mwType & MW_TYPE_QZC ? JOB_ROUTE_PAGE_LANG
                                                                 : JOB_ROUTE_RASTER);
            DestroyJob(handle);
            handle = nullptr;
        }
    }
}

TEST_F(JobTest, PassEngineInitBlock)
{
    // Any non-null address serves; prt's own address only shows that the pointer reaches the
    // engine unchanged.
    prt.lpInkInfo_Tbl = &prt;
    StartOk();
    ASSERT_EQ(fakes.iracInits.size(), 1u);
    const tagIRACINITSTRUCT& b = fakes.iracInits[0];
    EXPECT_EQ(b.ulLineWidth, 2900u);
    EXPECT_EQ(b.ulPageLength, 3900u);
    EXPECT_EQ(b.pSendContext, Job().GetSpooler());
    EXPECT_EQ(b.pfnSend, &SLSpoolerSendDataIRAC);
    EXPECT_EQ(b.pTolvaBuffer, Job().GetTolvaBuffer());
    EXPECT_EQ(b.cOptionValue, 0);
    EXPECT_EQ(b.pszPixelShift, nullptr);
    EXPECT_EQ(b.ulModeId, 0x25u);
    EXPECT_EQ(b.pMWCmd, nullptr);
    EXPECT_EQ(b.pInkInfoTbl, &prt);
    EXPECT_EQ(b.ulBitLength, 2u);
    EXPECT_EQ(b.ulPaperSourceSwitch, 1u);
    // The pass-engine binder is loaded after the jfk binder, each with its own path.
    EXPECT_EQ(fakes.binderPaths, (std::vector<std::string>{"jfk:jfk-path", "irac:mw-path"}));
    // During start the engine gets StartJob and no other call.
    EXPECT_EQ(fakes.CallsOf("irac."), std::vector<std::string>{"irac.StartJob"});
}

TEST_F(JobTest, PrintAreaWithAndWithoutTrim)
{
    // The trim's 1000 by 2000 area and 7,9 layout offset apply only when a trim is present and T4
    // or TB is set; QZ alone widens the fixture's 2900 by 3900 area to 2950 by 3950.
    TRIMINFO trim{1, 0, {100, 200}, {1000, 2000}, {7, 9}};
    struct Case {
        uint32_t exOption;
        bool withTrim;
        uint32_t width, length;
        tagPOINT layout;
    } cases[] = {
        {0, false, 2900, 3900, {0, 0}},
        {EX_OPTION_QZ, false, 2950, 3950, {0, 0}},
        {EX_OPTION_T4, true, 1000, 2000, {7, 9}},
        {EX_OPTION_TB, true, 1000, 2000, {7, 9}},
        {0, true, 2900, 3900, {0, 0}},
        {EX_OPTION_T4, false, 2900, 3900, {0, 0}},
    };
    // Each case ORs its option onto the fixture's base value, not onto the previous case's.
    const uint32_t base = prt.ex_option;
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        prt.ex_option = base | c.exOption;
        prt.lpTrimInfo = c.withTrim ? &trim : nullptr;
        fakes.iracInits.clear();
        ASSERT_EQ(Start(), 0);
        ASSERT_EQ(fakes.iracInits.size(), 1u);
        EXPECT_EQ(fakes.iracInits[0].ulLineWidth, c.width);
        EXPECT_EQ(fakes.iracInits[0].ulPageLength, c.length);
        EXPECT_EQ(fakes.iracInits[0].ptLayoutOffset.x, c.layout.x);
        EXPECT_EQ(fakes.iracInits[0].ptLayoutOffset.y, c.layout.y);
        // ulT4 follows the T4 bit alone, whether or not a trim is given.
        EXPECT_EQ(fakes.iracInits[0].ulT4, (c.exOption & EX_OPTION_T4) ? 1u : 0u);
        DestroyJob(handle);
        handle = nullptr;
    }
}

TEST_F(JobTest, HeadInformation)
{
    struct Case {
        uint32_t version;
        bool withBytes;
        uint8_t bytes[2];
        int status;
        int8_t option;
    } cases[] = {
        {0, true, {1, 0xFE}, 0, -2}, {0, true, {0, 5}, 0, 0}, {1, true, {2, 5}, -400, 0},
        {1, false, {0, 0}, -400, 0}, {0, false, {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // With version 0 and bytes, a first byte of 1 makes the option the second byte as a signed
        // value (0xFE gives -2), and a first byte of 0 gives 0. Version 1 fails with -400 with or
        // without bytes, and version 0 without bytes gives 0.
        tagHEADINFO head{c.version, c.withBytes ? c.bytes : nullptr};
        prt.lpHeadInfo = &head;
        fakes.iracInits.clear();
        EXPECT_EQ(Start(), c.status);
        if (c.status == 0) {
            ASSERT_EQ(fakes.iracInits.size(), 1u);
            EXPECT_EQ(fakes.iracInits[0].cOptionValue, c.option);
            DestroyJob(handle);
            handle = nullptr;
        } else {
            // A refused head block stops the start before the engine is initialised.
            EXPECT_TRUE(fakes.iracInits.empty());
        }
    }
}

TEST_F(JobTest, FlagsModeIdAndPixelShift)
{
    struct Case {
        uint32_t exOption;
        uint32_t binId;
        uint32_t flagA, flagB;
    } cases[] = {
        {EX_OPTION_QZ, 530, 0, 1},
        {EX_OPTION_QZ | EX_OPTION_BR, 530, 0, 0},
        {EX_OPTION_QZ | EX_OPTION_T4, 530, 0, 0},
        {0, 279, 1, 0},
        {0, 530, 0, 0},
    };
    const uint32_t base = prt.ex_option;
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // flagA is set only for bin 279. flagB is set only for QZ without BR or T4. ulBanner
        // follows BR.
        prt.ex_option = base | c.exOption;
        prt.bin_ID = c.binId;
        fakes.iracInits.clear();
        ASSERT_EQ(Start(), 0);
        EXPECT_EQ(fakes.iracInits.at(0).ulFlagA, c.flagA);
        EXPECT_EQ(fakes.iracInits.at(0).ulFlagB, c.flagB);
        EXPECT_EQ(fakes.iracInits.at(0).ulBanner, (c.exOption & EX_OPTION_BR) ? 1u : 0u);
        DestroyJob(handle);
        handle = nullptr;
    }
    // The base options and bin are restored so the mode id checks below start from the fixture's
    // values.
    prt.ex_option = base;
    prt.bin_ID = 530;

    // Mode id parts; an absent part adds nothing. The pixel-shift text goes
    // to the engine only with its switch.
    prt.lpSBString = "SB:0102";
    // Each present part adds its low byte over the base 0x25: 11036's 0x136 gives 0x36 in bits 16
    // to 23, and 11037's 0x37 gives bits 24 to 31, for 0x37360025. 11018 is the pixel-shift
    // switch.
    Format({{11035, 0xFFFF}, {11036, 0x136}, {11037, 0x37}, {11018, 1}});
    fakes.iracInits.clear();
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(fakes.iracInits.at(0).ulModeId, 0x37360025u);
    EXPECT_EQ(fakes.iracInits.at(0).pszPixelShift, prt.lpSBString);
    EXPECT_EQ(Job().GetModeId(), 0x37360025u);
    DestroyJob(handle);
    handle = nullptr;

    // With the switch off, the text is withheld even though prt still points at it.
    Format({{11018, 0}});
    fakes.iracInits.clear();
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(fakes.iracInits.at(0).pszPixelShift, nullptr);
}

TEST_F(JobTest, NoModeIdNoPassEngine)
{
    // A format with no mode id fails Start with -400 before the engine is set up or any output
    // call is made.
    Format({}, false);
    EXPECT_EQ(Start(), -400);
    EXPECT_TRUE(fakes.iracInits.empty());
    EXPECT_TRUE(fakes.CallsOf("output.").empty());
}

TEST_F(JobTest, PassEngineStartFailureIsTheJobStatus)
{
    // The engine's StartJob code becomes the job's status, and no handle is returned.
    fakes.irac.startJobResult = -2014;
    EXPECT_EQ(Start(), -2014);
    EXPECT_EQ(handle, nullptr);
    // The failed job's objects are gone with it.
    EXPECT_EQ(fakes.lastIrac, nullptr);
}

TEST_F(JobTest, SequencerGetsHeadLengthsAndLinkTables)
{
    // The engine's head lengths become the sequencer's top and bottom margins.
    fakes.irac.headTop = 120;
    fakes.irac.headBottom = 340;
    StartOk();
    ASSERT_EQ(Job().CreateMWCmd(), 0);
    ASSERT_NE(fakes.lastSequencer, nullptr);
    EXPECT_EQ(fakes.lastSequencer->topMargin(), 120);
    EXPECT_EQ(fakes.lastSequencer->bottomMargin(), 340);
    EXPECT_EQ(Job().SendStartDocCmd(), 0);
    EXPECT_NE(fakes.lastSequencer->GetLinkRsc(), nullptr);
    EXPECT_EQ(fakes.CallsOf("mwcmd.StartDoc"), std::vector<std::string>{"mwcmd.StartDoc 0"});
    // An exception thrown by the sequencer's StartDoc is caught and reported as -15.
    fakes.sequencer.startDocThrows = "Spooler Exception";
    EXPECT_EQ(Job().SendStartDocCmd(), -15);
}

TEST_F(JobTest, CalibrationObjectsAndFiles)
{
    // The calibration request's strings are copied: the caller may free them.
    const std::string dir = qztest::TempPath("calib");
    // Calibration files are named after the printer: .BZ1 holds raster data and .CA1 holds IMS
    // data.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::ofstream(dir + "/PRN.BZ1") << "raster";
    std::ofstream(dir + "/PRN.CA1") << "ims!";
    {
        std::string name = "PRN", where = dir;
        SetCalibPrinter(name.c_str(), where.c_str());
        // Overwriting the strings after the call proves the job reads its own copies.
        name.assign(3, 'x');
        where.assign(where.size(), 'x');
    }
    StartOk();
    // IMS data whenever a generator exists, raster data only with a BRS binder.
    EXPECT_EQ(Job().GetIMSCalib(), (std::vector<uint8_t>{'i', 'm', 's', '!'}));
    EXPECT_TRUE(Job().GetRasterCalib().empty());
    EXPECT_STREQ(Job().GetBRSBlock()->lpszPrinterName, "PRN");
    // For the raster route, SetCDG puts the generator in raster mode; with P3 below, the mode
    // becomes page image.
    EXPECT_EQ(Job().SetCDG(3, 2), 0);
    EXPECT_EQ(Job().GetCDG()->GetMode(), CDG_MODE_RASTER);
    DestroyJob(handle);
    handle = nullptr;

    prt.mw_type = MW_TYPE_BRS;
    StartOk();
    EXPECT_EQ(Job().GetRasterCalib(), (std::vector<uint8_t>{'r', 'a', 's', 't', 'e', 'r'}));
    // The null generator gives no correction table: no BRS object, status kept.
    EXPECT_EQ(Job().SetBRS(), 0);
    EXPECT_EQ(Job().GetBRS(), nullptr);
    DestroyJob(handle);
    handle = nullptr;
    // Clearing the calibration printer keeps it from reaching later tests.
    SetCalibPrinter(nullptr, nullptr);

    prt.mw_type = MW_TYPE_P3;
    StartOk();
    EXPECT_EQ(Job().SetCDG(3, 2), 0);
    EXPECT_EQ(Job().GetCDG()->GetMode(), CDG_MODE_PAGE_IMAGE);
}

}  // namespace

#include "calib/BRS.h"
#include "calib/CalibDLL.h"

namespace {

// Calibration cores that answer: a generator with a 4-byte table that
// records the print mode it was given, a correction core with a chosen code.
_CDG_PRINT_MODE_INFO g_cdgMode;
// BrsStart returns this code, and yields a handle only when the code is 0.
int g_brsStart = 0;
uint8_t g_table[4] = {1, 2, 3, 4};
// Only the address of g_instance is used, as the instance handle each fake core gives out.
int g_instance;

int CdgCreate(void** instance, const void*)
{
    *instance = &g_instance;
    return 0;
}
void CdgDelete(void*) {}
int CdgGenerate(void*, int, const void* params)
{
    // The print mode passed to the generator is saved so the test can check each word after
    // SetCDG.
    g_cdgMode = static_cast<const tagCDG_PARAM*>(params)->printMode;
    return 0;
}
int CdgGet(void*, int, void** data, int* size)
{
    *data = g_table;
    *size = 4;
    return 0;
}
void CdgRelease(void*, void*) {}
int BrsStart(void** handle, const void*, const void*, const void*, const QZF_COMMON*)
{
    *handle = g_brsStart == 0 ? &g_instance : nullptr;
    return g_brsStart;
}
void BrsEnd(void*) {}

TEST_F(JobTest, CalibrationWithAnsweringCores)
{
    const std::string dir = qztest::TempPath("brs");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::ofstream(dir + "/P.BZ1") << "raster";
    SetCalibPrinter("P", dir.c_str());
    prt.mw_type = MW_TYPE_BRS;
    prt.prt_format = PRT_FORMAT_PRINTER;
    prt.bit_p_color = 1;
    Format({{11016, 1}, {11031, 4}});
    const struct {
        int core;
        int status;
        bool kept;
    } cases[] = {{0, 0, true}, {603, 0, false}, {7, -5007, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.core);
        StartOk();
        CCDGDLL* cdg = Job().GetCDGDLL();
        // The pointers are swapped after StartOk and before SetCDG and SetBRS, so those calls
        // reach the local cores.
        cdg->m_proc.CreateInstance = &CdgCreate;
        cdg->m_proc.DeleteInstance = &CdgDelete;
        cdg->m_proc.GenerateData = &CdgGenerate;
        cdg->m_proc.GetData = &CdgGet;
        cdg->m_proc.ReleaseData = &CdgRelease;
        Job().GetBRSDLL()->m_proc.Start = &BrsStart;
        Job().GetBRSDLL()->m_proc.End = &BrsEnd;
        g_brsStart = c.core;
        EXPECT_EQ(Job().SetCDG(3, 2), 0);
        EXPECT_EQ(Job().SetBRS(), c.status);
        EXPECT_EQ(Job().GetBRS() != nullptr, c.kept);  // -5603 alone drops the object
        // The print-mode words the generator saw.
        EXPECT_EQ(g_cdgMode.prt_format, 1u);  // 11016 for the printer's own colour set
        EXPECT_EQ(g_cdgMode.printer_value, 3u);
        EXPECT_EQ(g_cdgMode.color_correction, 2u);
        EXPECT_EQ(g_cdgMode.cm_sub_type, -1);  // 11014 absent
        EXPECT_EQ(g_cdgMode.halftone_type, 3u);
        EXPECT_EQ(g_cdgMode.resolution_x, 720u);
        EXPECT_EQ(g_cdgMode.bit_p_color, 1u);
        EXPECT_EQ(g_cdgMode.mode_id, 0x25u);
        if (c.status == 0 && c.kept) {
            // The correction object's data is the very buffer the generator returned for raster
            // calibration.
            EXPECT_EQ(Job().GetBRS()->GetKind().data, Job().GetCDG()->GetResultData(CDG_KIND_RASTER_CALIB));
        }
        DestroyJob(handle);
        handle = nullptr;
    }
    SetCalibPrinter(nullptr, nullptr);
}

}  // namespace
