/*
 * Tests the construction of CPrtMode through the PrintModeTest fixture. Each test edits the job
 * structure or the link tables, calls Build and checks either the thrown text or fields of the
 * resulting print info. Cases cover option-word consistency, required tables and values,
 * format-table choice, plane counts, feature-word tables, selection of rows by job keys, optional
 * tables, the per-table key set, per-page refresh and failed allocations. One test also captures
 * the debug export through a hook that writes into file-level globals.
 */
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Mem.h"
#include "printmode/DebugExport.h"
#include "PrintModeFixture.h"

using qztest::kAny;

namespace {

// Filled by CaptureExport while the debug hook is installed. It holds only the most recent export.
std::vector<uint8_t> g_export;
int g_exportId;
// Debug hook: records the export id and copies size bytes from data, then returns 0.
int CaptureExport(int id, int size, void* data)
{
    g_exportId = id;
    const auto* p = static_cast<const uint8_t*>(data);
    g_export.assign(p, p + size);
    return 0;
}

}  // namespace

TEST_F(PrintModeTest, SmallestModeAndItsDefaults)
{
    // The hook is installed only around this build and removed after it, so later builds don't
    // overwrite the captured export.
    _DEBUG_SET_FUNCTION(CaptureExport);
    prt.mw_type = MW_TYPE_MW | MW_TYPE_HS | MW_TYPE_MONO;
    prt.ex_option |= EX_OPTION_BR | EX_OPTION_T4;
    prt.ex_option2 = EX_OPTION2_FMAT;
    BuildOk();
    _DEBUG_SET_FUNCTION(nullptr);

    const auto& in = Info();
    // Print format 1 gives four planes.
    EXPECT_EQ(in.lNumPlane, 4);
    EXPECT_EQ(in.ulConstOne, 1u);
    EXPECT_EQ(in.ulMwFlag[PM_MW_MW], 1u);
    EXPECT_EQ(in.ulMwFlag[PM_MW_SP], 0u);
    EXPECT_EQ(in.ulMwFlag[PM_MW_HS], 1u);
    EXPECT_EQ(in.ulMwFlag[PM_MW_MONO], 1u);
    EXPECT_EQ(in.ulExFlag[PM_EX_BR], 1u);
    EXPECT_EQ(in.ulExFlag[PM_EX_T4], 1u);
    EXPECT_EQ(in.ulExFlag[PM_EX_NJ], 1u);
    EXPECT_EQ(in.ulExFlag[PM_EX_DM], 1u);
    EXPECT_EQ(in.ulExFlag[PM_EX_AC], 0u);
    EXPECT_EQ(in.ulEx2Flag[PM_EX2_FMAT], 1u);
    EXPECT_EQ(in.ulEx2Flag[PM_EX2_BORM], 0u);

    EXPECT_EQ(in.lLink10000, 3);
    EXPECT_EQ(in.lLink10001, -1);
    EXPECT_EQ(in.lLink10002, 5);
    EXPECT_EQ(in.usLink10003, 0xFFFF);
    EXPECT_EQ(in.usLink10100, 1);
    EXPECT_EQ(in.lPaperSource, 0);
    EXPECT_EQ(in.usLink11001, 0x40);
    // 11002 and 11003 are packed high and low: 1 and 2 give 0x0102.
    EXPECT_EQ(in.usLink11002_3, 0x0102);
    EXPECT_EQ(in.usLink11004_5, 0xFFFF);
    EXPECT_EQ(in.ulModeFeature, 0u);
    EXPECT_EQ(in.usLink11017, 0xFFFF);
    // 12002 = 3 and 12003 = 4 pack as 0x0304.
    EXPECT_EQ(in.usLink12002_3, 0x0304);
    EXPECT_EQ(in.ulFormatRead, 1u);
    EXPECT_EQ(in.ulMwRemoteZero, 0u);
    // The class follows the source resolution, here 600.
    EXPECT_EQ(in.lResolutionClass, 600);
    EXPECT_EQ(in.sDotScale, 1);
    // Optional tables absent: the command sets and encoder numbers stay absent.
    EXPECT_EQ(in.usCmdSetRaster, 0xFFFF);
    EXPECT_EQ(in.usCmdSetPageImage, 0xFFFF);
    EXPECT_EQ(in.usCmdSetPageLang, 0xFFFF);
    EXPECT_EQ(in.usEncoderKind, 0xFFFF);
    EXPECT_EQ(in.usTemplateVersion, 0xFFFF);
    EXPECT_EQ(in.usLink28000[0], 0xFFFF);
    EXPECT_EQ(in.usLink30000, 0xFFFF);
    for (uint8_t b : in.ucSN04) EXPECT_EQ(b, 0xFF);

    // The debug export: 1340 bytes, the whole record, zeros after it.
    EXPECT_EQ(g_exportId, 2001);
    ASSERT_EQ(g_export.size(), 1340u);
    // The print info must fit in the export, and the bytes after it must all be zero.
    ASSERT_LE(sizeof in, 1340u);
    EXPECT_EQ(std::memcmp(g_export.data(), &in, sizeof in), 0);
    for (size_t i = sizeof in; i < g_export.size(); ++i) ASSERT_EQ(g_export[i], 0) << i;
}

TEST_F(PrintModeTest, OptionWordConsistency)
{
    // The accepted combinations are: DM is required, at most one of DP, AD and FD, SI not with FA,
    // BR not with BL, CLAT and CLFL only with CL, and GRYXHPAT only with GRYX.
    struct Case {
        uint32_t mw, ex;
        bool ok;
    } cases[] = {
        {0, EX_OPTION_DM, true},
        {0, 0, false},  // no DM
        {0, EX_OPTION_DM | EX_OPTION_DP, true},
        {0, EX_OPTION_DM | EX_OPTION_AD, true},
        {0, EX_OPTION_DM | EX_OPTION_FD, true},
        {0, EX_OPTION_DM | EX_OPTION_DP | EX_OPTION_AD, false},
        {0, EX_OPTION_DM | EX_OPTION_DP | EX_OPTION_FD, false},
        {0, EX_OPTION_DM | EX_OPTION_AD | EX_OPTION_FD, false},
        {0, EX_OPTION_DM | EX_OPTION_SI, true},
        {0, EX_OPTION_DM | EX_OPTION_SI | EX_OPTION_FA, false},
        {0, EX_OPTION_DM | EX_OPTION_BR | EX_OPTION_BL, false},
        {MW_TYPE_CL | MW_TYPE_CLAT | MW_TYPE_CLFL, EX_OPTION_DM, true},
        {MW_TYPE_CLAT, EX_OPTION_DM, false},
        {MW_TYPE_CLFL, EX_OPTION_DM, false},
        {MW_TYPE_GRYX | MW_TYPE_GRYXHPAT, EX_OPTION_DM, true},
        {MW_TYPE_GRYXHPAT, EX_OPTION_DM, false},
    };
    // Added once so the GRYX cases fail only on their flags and not on a missing format table.
    lt.Table(20540, {{11001, 1}, {11002, 1}, {11003, 2}});  // the GRYX format table
    for (const auto& c : cases) {
        prt.mw_type = c.mw;
        prt.ex_option = c.ex;
        EXPECT_EQ(Build(), c.ok ? "" : kIllegal) << std::hex << "mw " << c.mw << " ex " << c.ex;
    }
}

TEST_F(PrintModeTest, RequiredTablesAndValues)
{
    struct Case {
        const char* what;
        uint16_t table;
        std::vector<qztest::LinkPair> pairs;  // empty: the table is removed
    } cases[] = {
        {"20050 missing", 20050, {}},
        {"20000 missing", 20000, {}},
        {"format table missing", 20500, {}},
        {"21000 missing", 21000, {}},
        {"10100 absent", 20050, {{10101, 0}}},
        {"10000 absent", 20000, {{10002, 5}}},
        {"11001 absent", 20500, {{11002, 1}, {11003, 2}}},
        {"11003 absent", 20500, {{11001, 1}, {11002, 1}}},
        {"11002 given as 0xFFFF", 20500, {{11001, 1}, {11002, kAny}, {11003, 2}}},
        {"12001 absent", 21000, {{12000, 1}, {12002, 3}, {12003, 4}}},
        {"12002 absent", 21000, {{12000, 1}, {12001, 2}, {12003, 4}}},
        {"11026 above 1 with 11022 set", 20500, {{11001, 1}, {11002, 1}, {11003, 2}, {11022, 1}, {11026, 2}}},
    };
    for (const auto& c : cases) {
        // Each case edits a copy and then restores it, so exactly one table differs from the base
        // mode. The final Build shows that the base mode is still valid.
        qztest::LinkTableBuilder saved = lt;
        if (c.pairs.empty()) lt.Remove(c.table);
        else lt.Table(c.table, c.pairs);
        EXPECT_EQ(Build(), kLoad) << c.what;
        lt = saved;
    }
    EXPECT_EQ(Build(), "");
}

TEST_F(PrintModeTest, FormatTableByFormatAndFlags)
{
    // 11000 in each format table records which table was read. Format 0 with GRYX and CB reads
    // 20520, format 1 with GRYX reads 20540, CB alone reads 20560 and neither reads 20500.
    lt.Table(20520, {{11000, 520}, {11001, 1}, {11002, 1}, {11003, 2}});
    lt.Table(20540, {{11000, 540}, {11001, 1}, {11002, 1}, {11003, 2}});
    lt.Table(20560, {{11000, 560}, {11001, 1}, {11002, 1}, {11003, 2}});
    lt.Table(20500, {{11000, 500}, {11001, 1}, {11002, 1}, {11003, 2}});
    struct Case {
        uint32_t format, mw, ex;
        uint16_t expect;
    } cases[] = {
        {0, MW_TYPE_GRYX, EX_OPTION_CB, 520},
        {1, MW_TYPE_GRYX, EX_OPTION_CB, 540},
        {1, 0, EX_OPTION_CB, 560},
        {1, 0, 0, 500},
    };
    for (const auto& c : cases) {
        prt.prt_format = c.format;
        prt.mw_type = c.mw;
        // DM is always added because without it the build is refused before the format table
        // matters.
        prt.ex_option = EX_OPTION_DM | c.ex;
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(Info().usLink11000, c.expect);
    }
}

TEST_F(PrintModeTest, DirectEngineByLinkValue11039)
{
    // 1 picks the direct band engine; any other value, or none, the band engine.
    for (const auto& [value, expect] : std::vector<std::pair<int, uint32_t>>{{1, 1}, {2, 0}, {0, 0}, {-1, 0}}) {
        std::vector<qztest::LinkPair> format = {{11000, 500}, {11001, 1}, {11002, 1}, {11003, 2}};
        // -1 leaves key 11039 out entirely rather than storing a value.
        if (value >= 0) format.push_back({11039, static_cast<uint16_t>(value)});
        lt.Table(20500, format);
        prt.prt_format = 1;
        prt.mw_type = 0;
        prt.ex_option = EX_OPTION_DM;
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(Info().ulDirectEngine, expect) << value;
    }
}

TEST_F(PrintModeTest, PlaneCount)
{
    // Without 11016 = 9 the format fixes the count (0 gives 1, 1 gives 4, 2 gives 3, 3 gives 6, 16
    // gives 10), and formats 5, 17 and 101 are refused. With 11016 = 9 the count is taken from
    // 11031: 8, 10 and 12 are accepted, 0 and 13 refused. 11031 without 11016 = 9 is ignored.
    struct Case {
        uint32_t format;
        uint16_t link11016, link11031;
        int planes;  // 0: refused
    } cases[] = {
        {0, kAny, kAny, 1},     {1, kAny, kAny, 4},   {2, kAny, kAny, 3},  {16, kAny, kAny, 10},
        {5, kAny, kAny, 0},     {17, kAny, kAny, 0},  {101, kAny, kAny, 0}, {101, 9, 10, 10},
        {101, 9, 12, 12},       {101, 9, 0, 0},       {101, 9, 13, 0},      {1, 9, 8, 8},
        {101, kAny, 10, 0},     {3, kAny, 10, 6},
    };
    for (const auto& c : cases) {
        prt.prt_format = c.format;
        // Format 0 reads its format table from 20520, every other format from 20500.
        lt.Table(c.format == 0 ? 20520 : 20500,
                 {{11001, 1}, {11002, 1}, {11003, 2}, {11016, c.link11016}, {11031, c.link11031}});
        const std::string err = Build();
        if (c.planes == 0) {
            EXPECT_EQ(err, kIllegal) << c.format << " " << c.link11016 << " " << c.link11031;
        } else {
            ASSERT_EQ(err, "") << c.format;
            EXPECT_EQ(Info().lNumPlane, c.planes) << c.format << " " << c.link11016 << " " << c.link11031;
        }
    }
    // GetNumPlane maps -1 to 0 and 9 to 8.
    EXPECT_EQ(CPrtMode::GetNumPlane(-1), 0);
    EXPECT_EQ(CPrtMode::GetNumPlane(9), 8);
}

// The mode-feature word: which further tables become required.
TEST_F(PrintModeTest, TablesByFeatureWord)
{
    // These keys build the feature word W: 11006 fills bits 24-31, 11007 bits 16-23, 11008 bits
    // 8-15 and 11009 bits 0-7. For example, 11008 = 0x80 gives W = 0x8000.
    auto format = [&](uint16_t b6, uint16_t b8, uint16_t b9) {
        lt.Table(20500, {{11001, 1}, {11002, 1}, {11003, 2}, {11006, b6}, {11008, b8}, {11009, b9}});
    };
    // W = 0x8000: table 25000 only.
    format(0, 0x80, 0);
    EXPECT_EQ(Build(), kLoad);
    lt.Table(25000, {{20000, 7}});
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(Info().ulModeFeature, 0x8000u);
    EXPECT_EQ(Info().lLink20000, 7);

    // W = 0x800 | 0x8: 25000 with 20000 and 10002, then 27000.
    format(0, 0x08, 0x08);
    EXPECT_EQ(Build(), kLoad);  // 27000 missing
    lt.Table(27000, {{24000, 0x1FF}, {24001, 2}, {24002, 3}, {24003, 4}});
    ASSERT_EQ(Build(), "");
    // The value 0x1FF is stored in a byte, which keeps 0xFF.
    EXPECT_EQ(Info().ucLink24000, 0xFF);
    EXPECT_EQ(Info().usLink24001, 2);
    EXPECT_EQ(Info().ucLink24003, 4);
    // 25000 without 20000 is refused; the next line restores it.
    lt.Table(25000, {{20003, 1}});  // 20000 absent
    EXPECT_EQ(Build(), kLoad);
    lt.Table(25000, {{20000, 7}});

    // W = 0x800 | 0x40: 27500 instead.
    format(0, 0x08, 0x40);
    EXPECT_EQ(Build(), kLoad);
    lt.Table(27500, {{24100, 1}, {24101, 2}, {24102, 0x1234}, {24103, 4}, {24104, 5}, {24105, 6}});
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(Info().usLink24102, 0x1234);
    EXPECT_EQ(Info().ucLink24105, 6);

    // W = 0x1000: 12600 and 12601 present, 25020, 25040, 26000, and 25060
    // only while 20003 is absent.
    format(0, 0x10, 0);
    // 21000 is restated with its fixed four plus 12600 and 12601, which are required under W bit
    // 0x1000.
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {12600, 4}, {12601, 4}});
    EXPECT_EQ(Build(), kLoad);
    lt.Table(25020, {{20001, 11}});
    lt.Table(25040, {{20002, 12}});
    lt.Table(26000, {{22000, 9}});
    EXPECT_EQ(Build(), kLoad);  // 25060 missing
    lt.Table(25060, {{20003, 13}});
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(Info().usLink20001, 11);
    EXPECT_EQ(Info().usLink20002, 12);
    EXPECT_EQ(Info().usLink20003, 13);
    // Once 25000 carries 20003, table 25060 is no longer needed and 20003 comes from 25000.
    lt.Remove(25060);
    lt.Table(25000, {{20000, 7}, {20003, 3}});
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(Info().usLink20003, 3);
    lt.Table(25020, {{20002, 1}});  // 20001 absent
    EXPECT_EQ(Build(), kLoad);
}

// Keys of the job select rows: the mode table is a multi-key table over
// media type and paper source, the paper table a leaf over the resolution.
TEST_F(PrintModeTest, TablesSelectByJobKeys)
{
    // 20000 holds 10002 directly and gets 10000 and 10001 from the multi-key table 25500.
    lt.Chain(20000, {{10002, 5}, qztest::MultiRef(25500)});
    // Rows match on job key 1 (media) and key 5 (bin), with kAny as a wildcard, and the first
    // matching row wins. Row two gives 10000 = 31 and points 10001 at leaf 25501.
    lt.MultiKey(25500, {/*media*/ 1, /*bin*/ 5}, {10000, 10001},
                {{3, 7, /**/ 30, 37}, {3, kAny, /**/ 31, 25501}, {kAny, kAny, /**/ 99, 99}});
    // The leaf is a 2 x 2 grid over print x 360 or 720 and source y 300 or 600. With x 720 and y
    // 600 it reads index 1 x 2 + 1 = 3, the value 4. A source y of 400 matches no column and gives
    // 0.
    lt.Leaf2(25501, 0, /*prt x*/ 3, {360, 720}, /*src y*/ 61, {300, 600}, {1, 2, 3, 4});
    struct Case {
        uint32_t media, bin;
        int32_t src;
        int32_t l10000, l10001;
    } cases[] = {
        {3, 7, 600, 30, 37}, {3, 530, 600, 31, 4}, {3, 530, 300, 31, 2}, {3, 530, 400, 31, 0}, {4, 530, 600, 99, 99},
    };
    for (const auto& c : cases) {
        prt.media_type = c.media;
        prt.bin_ID = c.bin;
        prt.src_resolution = {c.src, c.src};
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(Info().lLink10000, c.l10000) << c.media << " " << c.bin << " " << c.src;
        EXPECT_EQ(Info().lLink10001, c.l10001) << c.media << " " << c.bin << " " << c.src;
    }
}

TEST_F(PrintModeTest, OptionalTables)
{
    // Each 28000 key lands at usLink28000[key - 28000]. In 28500, key 28500 gives the raster
    // command set and 28502 the page-language set; 28501 is absent. 29000 gives the encoder kind
    // and the template version.
    lt.Table(28000, {{28000, 1}, {28005, 6}, {28037, 38}});
    lt.Table(28500, {{28500, 2}, {28502, 4}});
    lt.Table(29000, {{29000, 1}, {29001, 2}});
    BuildOk();
    EXPECT_EQ(Info().usLink28000[0], 1);
    EXPECT_EQ(Info().usLink28000[1], 0xFFFF);
    EXPECT_EQ(Info().usLink28000[5], 6);
    EXPECT_EQ(Info().usLink28000[37], 38);
    EXPECT_EQ(Info().usCmdSetRaster, 2);
    EXPECT_EQ(Info().usCmdSetPageImage, 0xFFFF);
    EXPECT_EQ(Info().usCmdSetPageLang, 4);
    EXPECT_EQ(Info().usEncoderKind, 1);
    EXPECT_EQ(Info().usTemplateVersion, 2);

    // A broken optional table counts as absent.
    lt.Record(28500, 0, 25000, 0xFFFF);  // multi-key table missing
    BuildOk();
    EXPECT_EQ(Info().usCmdSetRaster, 0xFFFF);
}

TEST_F(PrintModeTest, KeySetFromTheJob)
{
    std::vector<unsigned char> ink = {4, 5, 6};
    tagJOBDATA_6 job{};
    job.version = 6;
    job.lpInkSetData = ink.data();
    job.NumInkSetData = 3;
    tagMEDIAOPT_8 media{};
    media.version = 8;
    media.field = MEDIAOPT_CUT_ADJUST | MEDIAOPT_PALATEN_GAP | MEDIAOPT_PAGE_MARGIN;
    media.cutting_adjustment = -3;
    media.platen_gap_mode = 2;
    media.page_margin = 5;
    prt.lpJobData = &job;
    prt.lpMediaOpt = &media;
    prt.prt_format = 3;
    prt.paper_ID = 12000;
    prt.mw_type = MW_TYPE_GRYX | MW_TYPE_NK | MW_TYPE_P3;
    prt.ex_option |= EX_OPTION_QZ | EX_OPTION_T4 | EX_OPTION_AD | EX_OPTION_CB;
    prt.ex_option2 = EX_OPTION2_BORM | 0x10;
    prt.src_resolution = {300, 360};
    prt.lpSBString = "shift";
    lt.Table(20540, {{11001, 1}, {11002, 1}, {11003, 2}, {11018, 1}, {11020, 20}, {11038, 5}});
    BuildOk();

    CLRKeySet k;
    // An unknown table id fills nothing and returns 0.
    EXPECT_EQ(mode->SetLRKeySetValue(&k, 12345), 0);
    ASSERT_EQ(mode->SetLRKeySetValue(&k, 21000), 1);
    struct Expect {
        int16_t id;
        uint32_t value;
    } expect[] = {
        {0, 2}, {1, 3}, {2, 256}, {3, 720}, {5, 530}, {7, 0}, {10, 3}, {13, 1}, {14, 0xFFFFFFFDu},
        {15, 4}, {17, 6}, {18, 0xFFFFFFFFu}, {47, 2}, {49, 2}, {50, 1}, {52, 1}, {53, 2}, {54, 0},
        {56, 1}, {60, 300}, {61, 360}, {62, 1}, {65, 0 /* cleared without W bit 30 */}, {66, 1},
        {1000, 20540}, {2000, 20540}, {13001, 5}, {11018, 1}, {11020, 20}, {10000, 0xFFFFFFFFu /* not for 21000 */},
    };
    for (const auto& e : expect) EXPECT_EQ(k.GetLRTargetKey(e.id), e.value) << e.id;

    // The same key set is refilled for 20540: 10000 and 10101 now carry their 20000 and 20050
    // values, and 11020 reverts to absent.
    ASSERT_EQ(mode->SetLRKeySetValue(&k, 20540), 1);
    EXPECT_EQ(k.GetLRTargetKey(10000), 3u);
    EXPECT_EQ(k.GetLRTargetKey(10101), 0u);
    EXPECT_EQ(k.GetLRTargetKey(11020), 0xFFFFFFFFu);

    // Per table: the mechanism tables see 12602 as key 20004, the duty table 11038 as 2001.
    ASSERT_EQ(mode->SetLRKeySetValue(&k, 25020), 1);
    // 21000 has no 12602 here, so key 20004 reads as 0xFFFF.
    EXPECT_EQ(k.GetLRTargetKey(20004), 0xFFFFu);
    EXPECT_EQ(k.GetLRTargetKey(11018), 0xFFFFFFFFu);
    ASSERT_EQ(mode->SetLRKeySetValue(&k, 30000), 1);
    // 11038 = 5 from the format table appears as key 2001 for table 30000.
    EXPECT_EQ(k.GetLRTargetKey(2001), 5u);
    EXPECT_EQ(k.GetLRTargetKey(1001), 0xFFFFFFFFu);  // no page refreshed yet

    // The job's records are the print mode's own copies.
    ASSERT_NE(mode->GetJobData(), nullptr);
    // The print mode holds its own copy of the ink-set data, so changing the caller's array
    // afterwards doesn't reach it.
    EXPECT_NE(mode->GetJobData()->lpInkSetData, ink.data());
    ink[0] = 9;
    EXPECT_EQ(mode->GetJobData()->lpInkSetData[0], 4);
    EXPECT_EQ(mode->GetCutCmd(), nullptr);
    // The print structure the mode keeps points at that copied job.
    EXPECT_EQ(mode->GetPrtStruct().lpJobData, mode->GetJobData());
}

TEST_F(PrintModeTest, RefreshInitPage)
{
    tagMEDIAOPT_8 media{};
    media.version = 8;
    media.field = MEDIAOPT_DUTY_MULTI;
    for (auto& d : media.multi_duty) d = 1024;
    prt.lpMediaOpt = &media;
    // The format table sets every default duty factor to 900.
    lt.Table(20500, {{11001, 1}, {11002, 1}, {11003, 2}, {11023, 900}});
    // 29500 points key 30000 at leaf 29600 and gives 30001 = 5 directly.
    lt.Table(29500, {{30000, 29600}, {30001, 5}});
    // The leaf maps job key 1001 = 2 to 20 and 1001 = 7 to 70, so RefreshInitPage(7) yields 70.
    lt.Leaf(29600, 0, /*colour correction*/ 1001, {2, 7}, {20, 70});
    // Per-plane duty defaults for planes 0-3: 31001 is absent and 31002 is 0xFFFF, and both fall
    // back to 1024.
    lt.Table(30000, {{31000, 800}, {31002, 0xFFFF}, {31003, 700}});
    BuildOk();

    auto duty = [&] {
        std::vector<int32_t> out(5);
        mode->GetMediaOpt()->Get_duty_multi(5, out.data());
        return out;
    };
    // Before any refresh, every plane uses the 11023 default: 1024 x 900 / 1024 = 900.
    EXPECT_EQ(duty(), (std::vector<int32_t>{900, 900, 900, 900, 900}));
    mode->RefreshInitPage(7);
    EXPECT_EQ(Info().usLink30000, 70);
    EXPECT_EQ(Info().usLink30001, 5);
    EXPECT_EQ(Info().usLink30002, 0xFFFF);
    // Planes 0-3 from table 30000; absent (-1) gives 1024; plane 4 keeps 900.
    EXPECT_EQ(duty(), (std::vector<int32_t>{800, 1024, 1024, 700, 900}));

    // Remove returns the builder, so the calls chain. Without the page tables, page 2 leaves 30000
    // absent and every plane at 1024; the 900 from 11023 is not kept.
    lt.Remove(29500).Remove(30000);
    BuildOk();
    mode->RefreshInitPage(2);
    EXPECT_EQ(Info().usLink30000, 0xFFFF);
    EXPECT_EQ(duty(), (std::vector<int32_t>{1024, 1024, 1024, 1024, 1024}));
}

// Running out of memory in a look-up is not a missing table: wherever the
// result of a chain or of a multi-key row cannot be allocated, the print
// mode fails with the allocation text, at construction and per page, and
// never goes on with the defaults of an absent table.
TEST_F(PrintModeTest, ALookUpWithoutMemoryFailsInsteadOfTakingDefaults)
{
    constexpr const char* kNoMemory = "Memory Allocation Exception";
    // The chain and the multi-key row each need a result allocation, so both kinds are exercised.
    lt.Chain(28500, {{28500, 2}, qztest::MultiRef(25500)});
    lt.MultiKey(25500, {/*media*/ 1}, {28502}, {{3, 4}});
    lt.Table(29500, {{30000, 7}, {30001, 5}});
    BuildOk();
    ASSERT_EQ(Info().usCmdSetPageLang, 4);
    // Byte snapshots of a normal build and of a normal refresh, to compare against the runs that
    // end without a failure.
    const tagPRTINFOSTRUCT built = Info();
    mode->RefreshInitPage(2);
    ASSERT_EQ(Info().usLink30000, 7);
    const tagPRTINFOSTRUCT refreshed = Info();

    // Allocation n of the construction fails; once n passes the last one,
    // the mode is built as before.
    long n = 0;
    for (;; ++n) {
        // Arms a failure of allocation n. The disarming call with -1 returning 0 or more is taken
        // as a sign that allocation n was never reached, so that build must succeed and match the
        // snapshot.
        Mem_FailAllocationForTest(n);
        const std::string text = Build();
        if (Mem_FailAllocationForTest(-1) >= 0) {
            ASSERT_EQ(text, "");
            EXPECT_EQ(std::memcmp(&Info(), &built, sizeof built), 0);
            break;
        }
        EXPECT_EQ(text, kNoMemory) << "allocation " << n;
    }
    EXPECT_GE(n, 8) << "one result per table read";
    for (n = 0;; ++n) {
        // The mode is rebuilt before the failure is armed, so only allocations made by
        // RefreshInitPage are counted.
        BuildOk();
        Mem_FailAllocationForTest(n);
        std::string text;
        try {
            mode->RefreshInitPage(2);
        } catch (const char* thrown) {
            // RefreshInitPage reports failure by throwing the text as a const char*.
            text = thrown;
        }
        if (Mem_FailAllocationForTest(-1) >= 0) {
            ASSERT_EQ(text, "");
            EXPECT_EQ(std::memcmp(&Info(), &refreshed, sizeof refreshed), 0);
            break;
        }
        EXPECT_EQ(text, kNoMemory) << "allocation " << n;
    }
    EXPECT_GE(n, 1);
}
