/*
 * Tests for the print-option front end, run in a host session. Options are chosen by keyword
 * through qzcgSetPrintOption and stored in the ww_ParamDepOrders table. ww_ConvertPrintParam then
 * turns the stored choices into the session's printer record, halftone record and page info, which
 * is what Apply does. The fixture starts a session in SetUp. Tests that loop over cases call SetUp
 * and TearDown again for each case so that earlier choices cannot leak into later ones.
 * Free-standing tests cover the custom page-size parser and its locale independence, the option
 * and choice listing calls with their capacity rules, and the resource tables that every choice
 * looks up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "HostFixture.h"
#include "api/OptionTables.h"
#include "api/PageInfo.h"
#include "api/PrintOptions.h"
#include "support/TempDir.h"

namespace {

using hosttest::HostTest;
using Choices = std::vector<std::pair<const char*, const char*>>;

// Every test of this fixture starts in a freshly initialised session, so all options begin
// unchosen and the records hold the defaults checked in DefaultsOfTheFrontEndRecords.
class PrintOptionsTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_EQ(0, Init());
    }
    // Chooses the options and applies them as a job start does.
    int Apply(const Choices& choices)
    {
        // A refused choice is recorded as a failure, but the loop still goes on, so the later
        // choices and the conversion run anyway.
        for (const auto& [option, choice] : choices)
            EXPECT_EQ(0, qzcgSetPrintOption(option, choice));
        // The conversion's code is returned unchecked: 0 when the records were filled, and -1000
        // when no page size was ever chosen (see PageSizeWithoutChoiceFails).
        return ww_ConvertPrintParam(&prt(), &ht(), page());
    }
    PRTSTRUCT3& prt() { return lp_info->prtStruct; }
    HTSTRUCT3& ht() { return lp_info->htStruct; }
    uint32_t* page() { return lp_info->pageInfo; }
    // The per-group duty array of the media options; after Init it holds 16 entries, each 1024,
    // the full duty.
    uint32_t* duty() { return prt().lpMediaOpt->multi_duty; }
};

// Scans the order table up to the row whose option is null. The name match is exact, so callers
// must use the table's own spelling, such as "MediaType". The result -99 means the option is not
// in the table; -1 is what an option holds once it has been reset.
int32_t Chosen(const char* option)
{
    for (const tagPARAMDEPORDER* row = ww_ParamDepOrders; row->option != nullptr; ++row)
        if (std::string(row->option) == option)
            return row->value;
    return -99;
}

TEST_F(PrintOptionsTest, DefaultsOfTheFrontEndRecords)
{
    // These are the values right after Init, before any option is chosen or converted; later tests
    // rely on the duty entries starting at 1024.
    EXPECT_EQ(9, prt().version);
    EXPECT_EQ(1u, prt().src_format);
    EXPECT_EQ(101u, prt().prt_format);
    EXPECT_EQ(101u, prt().lut_format);
    EXPECT_EQ(-1, prt().head_ID);
    EXPECT_EQ(0u, prt().mw_type);
    EXPECT_EQ(0u, prt().ex_option);
    EXPECT_EQ(nullptr, prt().lpTrimInfo);
    ASSERT_NE(nullptr, prt().lpMediaOpt);
    EXPECT_EQ(8, prt().lpMediaOpt->version);
    EXPECT_EQ(0x100000u, prt().lpMediaOpt->field);
    EXPECT_EQ(0, prt().lpMediaOpt->duty);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(1024u, duty()[i]);
    EXPECT_EQ(3, ht().version);
    EXPECT_EQ(220, ht().gamma);
    EXPECT_EQ(0u, ht().color_correction);
}

TEST_F(PrintOptionsTest, KeywordsAreCaseInsensitive)
{
    // Both the option name and the choice keyword are matched regardless of case. The stored
    // value, 12 here, is the one RefusedChoicesKeepTheEarlierOne expects to survive a refused
    // medium.
    EXPECT_EQ(0, qzcgSetPrintOption("mediatype", "PP_STD_SPEED"));
    EXPECT_EQ(12, Chosen("MediaType"));
    EXPECT_EQ(0, qzcgSetPrintOption("MediaType", "bluePRINT_max"));
    EXPECT_EQ(4364, Chosen("MediaType"));
    EXPECT_EQ(0, qzcgSetPrintOption("PAGESIZE", "a4_asf"));
    EXPECT_EQ(92, Chosen("PageSize"));
    EXPECT_EQ(0, qzcgSetPrintOption("mode", "nocmm"));
    EXPECT_EQ(0, Chosen("Mode"));
}

TEST_F(PrintOptionsTest, RefusedChoicesKeepTheEarlierOne)
{
    // Each row: a valid choice, then the call under test; its code and the
    // option's value afterwards.
    struct Case {
        const char* what;
        const char* option;
        const char* first;
        const char* second;
        bool throughHandler; // the option handler itself, which takes a null choice
        int code;
        int32_t value;
    };
    // After a refused host call, value must still be the first choice's value, for example 80 for
    // BlackDensity and 90 for A4_Roll. Rows without a first choice expect -99, since the bogus
    // option is not in the table at all.
    const Case cases[] = {
        {"unknown choice after a valid one", "BlackDensity", "80", "83", false, -1200, 80},
        {"unknown medium", "MediaType", "PP_Std_Speed", "NoSuchMedium", false, -1200, 12},
        {"custom size out of range", "PageSize", "A4_Roll", "custom.3x5in", false, -1200, 90},
        {"custom size without numbers", "PageSize", "A4_Roll", "custom.wide", false, -1200, 90},
        {"unknown option", "Bogus", nullptr, "On", false, -1200, -99},
        {"null choice to the host interface", "Mode", "CAD", nullptr, false, -1200, 3},
        {"null choice resets the option", "Mode", "CAD", nullptr, true, 0, -1},
        {"unknown option to the handler", "Bogus", nullptr, "On", true, -1200, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session for each case, so a value left by an earlier row cannot satisfy a later
        // row's check; TearDown below closes it again.
        SetUp();
        if (c.first != nullptr) {
            ASSERT_EQ(0, qzcgSetPrintOption(c.option, c.first));
        }
        // Only the handler rows call ww_SetOptionChoiceByOrder directly. Given a null choice, the
        // handler succeeds and resets the option to -1, while the host interface refuses a null
        // choice with -1200.
        const int code = c.throughHandler ? ww_SetOptionChoiceByOrder(c.option, c.second)
                                          : qzcgSetPrintOption(c.option, c.second);
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.value, Chosen(c.option));
        TearDown();
    }
}

TEST_F(PrintOptionsTest, MistypedDensityPrintsAtTheEarlierDensity)
{
    ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"}, {"PageSize", "A4_Roll"}, {"Color", "Color"},
                        {"BlackDensity", "80"}}));
    // 83 is not one of the density choices, so the call is refused and the stored 80 must stay.
    EXPECT_EQ(-1200, qzcgSetPrintOption("BlackDensity", "83"));
    // A second conversion with no new choices uses the kept 80: 80 x 1024 / 100 = 819.2, truncated
    // to 819.
    ASSERT_EQ(0, ww_ConvertPrintParam(&prt(), &ht(), page()));
    EXPECT_EQ(819u, duty()[3]); // 80 / 100 x 1024, not full duty
}

TEST_F(PrintOptionsTest, PageSizeWithoutChoiceFails)
{
    // MediaType alone is accepted, so Apply's own checks pass; only the conversion fails, because
    // PageSize has no choice.
    EXPECT_EQ(-1000, Apply({{"MediaType", "PP_Std_Speed"}}));
}

TEST_F(PrintOptionsTest, Black2UsesCadRowOfThePlainMedium)
{
    ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Quality"}, {"Color", "Black2"}, {"PageSize", "A4_Roll"}}));
    // The fields below are taken from the resource row this medium and colour mode select;
    // OptionTables.EveryChoiceHasItsRow checks that row 3323 exists.
    EXPECT_EQ(332u, prt().media_type);
    // Row 3323: 600 x 600 source, 600 x 1200 printer, mw 4, 2 bits.
    EXPECT_EQ(600, prt().src_resolution.x);
    EXPECT_EQ(600, prt().src_resolution.y);
    EXPECT_EQ(600, prt().prt_resolution.x);
    EXPECT_EQ(1200, prt().prt_resolution.y);
    EXPECT_EQ(2u, prt().bit_p_color);
    EXPECT_EQ(16u, ht().halftone_type);
    EXPECT_EQ(EX_OPTION_DM | EX_OPTION_BS, prt().ex_option);
    EXPECT_EQ(0u, prt().src_format);
    EXPECT_EQ(0u, prt().prt_format);
    EXPECT_EQ(0u, prt().lut_format);
    EXPECT_EQ(13u, ht().color_correction);
    // HighSpeed never chosen clears HS.
    EXPECT_EQ(0u, prt().mw_type);
}

TEST_F(PrintOptionsTest, BlackThroughColourOnFilmRows)
{
    ASSERT_EQ(0, Apply({{"MediaType", "MatteFilm_Std_Quality"},
                        {"Color", "Black"},
                        {"PageSize", "A4_Roll"},
                        {"BlackDensity", "80"}}));
    EXPECT_EQ(281u, prt().media_type);
    // Black on this medium adds CB to the bits the medium sets. The source format becomes 0 while
    // the printer format stays 101, so the density is written to the fourth group: 80 gives 819.
    EXPECT_EQ(EX_OPTION_DM | EX_OPTION_BS | EX_OPTION_CB, prt().ex_option);
    EXPECT_EQ(0u, prt().src_format);
    EXPECT_EQ(101u, prt().prt_format);
    EXPECT_EQ(1u, prt().bit_p_color);
    EXPECT_EQ(2400, prt().prt_resolution.x);
    // Through the colour format black is the fourth group.
    EXPECT_EQ((std::vector<uint32_t>{1024, 1024, 1024, 819}),
              std::vector<uint32_t>(duty(), duty() + 4));

    // The same medium in colour clears CB again.
    ASSERT_EQ(0, Apply({{"Color", "Color"}}));
    EXPECT_EQ(EX_OPTION_DM | EX_OPTION_BS, prt().ex_option);
    EXPECT_EQ(1u, prt().src_format);
}

TEST_F(PrintOptionsTest, DensitiesPerColourMode)
{
    struct Case {
        const char* color;
        const char* black;
        const char* colour;
        std::vector<uint32_t> duty;
    };
    // Worked numbers for YellowBack: black 120 gives 1024 x 1.2 = 1228.8, truncated to 1228, and
    // colour 80 gives 819 for the first two groups, while the third group is 0. For Color, 50 and
    // 150 give 512 and 1536. Under Black2 the colour density is not applied at all.
    const Case cases[] = {
        {"YellowBack", "120", "80", {819, 819, 0, 1228}},
        {"Color", "50", "150", {1536, 1536, 1536, 512}},
        {"Color", nullptr, nullptr, {1024, 1024, 1024, 1024}},
        {"YellowBack", nullptr, nullptr, {1024, 1024, 0, 1024}},
        // Monochrome output: black is the first group, the rest full.
        {"Black", "55", "80", {563, 1024, 1024, 1024}},
        {"Black2", nullptr, "80", {1024, 1024, 1024, 1024}},
    };
    for (const Case& c : cases) {
        SetUp();
        Choices choices = {{"MediaType", "PP_Std_Speed"}, {"PageSize", "A4_Roll"}, {"Color", c.color}};
        if (c.black != nullptr)
            choices.push_back({"BlackDensity", c.black});
        if (c.colour != nullptr)
            choices.push_back({"ColorDensity", c.colour});
        ASSERT_EQ(0, Apply(choices)) << c.color;
        EXPECT_EQ(c.duty, std::vector<uint32_t>(duty(), duty() + 4)) << c.color;
        // Only the first four groups are touched by these modes; the fifth keeps its full duty.
        EXPECT_EQ(1024u, duty()[4]);
        TearDown();
    }
}

TEST_F(PrintOptionsTest, ModeSetsColourCorrection)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"NoCMM", 4}, {"Q-Std", 0}, {"r-DOC", 12}, {"CAD", 14}, {"GIS", 90}};
    for (const auto& [mode, correction] : cases) {
        // Each mode starts from 77, so a correction left over from the previous mode cannot pass
        // for the expected one.
        ht().color_correction = 77;
        ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"},
                            {"PageSize", "A4_Roll"},
                            {"Color", "Color"},
                            {"Mode", mode}}));
        EXPECT_EQ(correction, ht().color_correction) << mode;
    }
    // Colour mode never chosen: Mode changes nothing.
    ww_ResetChoices();
    ht().color_correction = 77;
    ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"}, {"PageSize", "A4_Roll"}, {"Mode", "CAD"}}));
    EXPECT_EQ(77u, ht().color_correction);
}

TEST_F(PrintOptionsTest, HighSpeedAndMediaBitsDoNotLeakBetweenJobs)
{
    // Row 3065 adds mw 7 (MW, SP, HS); HighSpeed On keeps HS.
    ASSERT_EQ(0, Apply({{"MediaType", "Glossy_Std_Max"}, {"PageSize", "A4_Roll"}, {"HighSpeed", "On"}}));
    EXPECT_EQ(7u, prt().mw_type);
    // Next job: plain paper row 12 adds only HS.
    ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"}}));
    EXPECT_EQ(4u, prt().mw_type);
    ASSERT_EQ(0, Apply({{"HighSpeed", "Off"}}));
    EXPECT_EQ(0u, prt().mw_type);
    // Bits outside the media's own are left alone.
    prt().mw_type |= MW_TYPE_P3;
    ASSERT_EQ(0, Apply({{"HighSpeed", "On"}}));
    EXPECT_EQ(MW_TYPE_P3 | MW_TYPE_HS, prt().mw_type);
}

TEST_F(PrintOptionsTest, AutoCut)
{
    ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"}, {"PageSize", "A4_Roll"}, {"AutoCut", "On"}}));
    EXPECT_TRUE(prt().ex_option & EX_OPTION_AC);
    // Off must clear the bit that the previous job's On set; the conversion does not start from a
    // cleared ex_option.
    ASSERT_EQ(0, Apply({{"AutoCut", "Off"}}));
    EXPECT_FALSE(prt().ex_option & EX_OPTION_AC);
}

TEST_F(PrintOptionsTest, A4AsfAt600Dpi)
{
    // Row 3321 has a 600-dpi source.
    ASSERT_EQ(0, Apply({{"MediaType", "PP_CAD_Speed"}, {"PageSize", "A4_ASF"}}));
    // Width and height come from the A4 paper row, 2480 x 3508 at 300 dpi (see
    // ResourceSelectFrom), less 70, then doubled for the 600-dpi source; the paper size is 2480 x
    // 2 by 3508 x 2.
    EXPECT_EQ(9u, prt().paper_ID);
    EXPECT_EQ(7u, prt().bin_ID);
    EXPECT_EQ(4820u, page()[PAGE_INFO_WIDTH]);  // (2480 - 70) x 2
    EXPECT_EQ(6876u, page()[PAGE_INFO_HEIGHT]); // (3508 - 70) x 2
    EXPECT_EQ(4820u, page()[PAGE_INFO_ATTR_WIDTH]);
    EXPECT_EQ(6876u, page()[PAGE_INFO_ATTR_HEIGHT]);
    EXPECT_EQ(0u, page()[PAGE_INFO_CUSTOM_SIZE]);
    EXPECT_EQ(4960, prt().src_paper_size.x);
    EXPECT_EQ(7016, prt().src_paper_size.y);
    EXPECT_EQ(0, prt().src_margin.x);
    EXPECT_EQ(70, prt().src_margin.y);
    EXPECT_EQ(4820, prt().src_print_area.x);
    EXPECT_EQ(6876, prt().src_print_area_ex.y);
    unsigned width = 0, height = 0;
    // Attribute 0 is the width and attribute 1 the height, read back through the host interface;
    // they match the page info entries above.
    EXPECT_EQ(0, qzcgGetPageAttribute(0, &width));
    EXPECT_EQ(0, qzcgGetPageAttribute(1, &height));
    EXPECT_EQ(4820u, width);
    EXPECT_EQ(6876u, height);
}

TEST_F(PrintOptionsTest, PaperSourceDigit)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"A3_Roll", 530}, {"A3_ASF", 7}, {"A3_Sheet", 256}};
    // All three A3 sources share paper_ID 8 and differ only in bin_ID. The paper row is keyed by
    // the choice value divided by ten (see EveryChoiceHasItsRow).
    for (const auto& [size, bin] : cases) {
        ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"}, {"PageSize", size}}));
        EXPECT_EQ(bin, prt().bin_ID) << size;
        EXPECT_EQ(8u, prt().paper_ID) << size;
    }
}

TEST_F(PrintOptionsTest, PrintAreaRoundingFollowsQzBit)
{
    // Letter at 300 dpi: 2550 - 70 by 3300 - 70. Other source resolutions
    // give fractional areas, rounded unless QZ is set.
    ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"}, {"PageSize", "Letter_Roll"}}));
    EXPECT_EQ(2480, prt().src_print_area.x);
    EXPECT_EQ(3230, prt().src_print_area.y);
    prt().src_resolution = {450, 450}; // r = 1.5: 2480 x 1.5 = 3720, 3230 x 1.5 = 4845
    // Recomputes only the page-size step, with the source resolution changed by hand, without
    // going through the option choices again.
    ASSERT_EQ(0, ww_check_and_set_PageSize(10, &prt(), &ht(), page()));
    EXPECT_EQ(4845, prt().src_print_area.y);
    prt().src_resolution = {301, 301}; // (3300-70) x 301/300 = 3240.77
    ASSERT_EQ(0, ww_check_and_set_PageSize(10, &prt(), &ht(), page()));
    // The print area is rounded, 3240.77 becoming 3241, while the page info height is truncated to
    // 3240.
    EXPECT_EQ(3241, prt().src_print_area.y);
    EXPECT_EQ(3240u, page()[PAGE_INFO_HEIGHT]);
    // With QZ set, the print area is truncated as well, so both area fields agree with the page
    // info height.
    prt().ex_option |= EX_OPTION_QZ;
    ASSERT_EQ(0, ww_check_and_set_PageSize(10, &prt(), &ht(), page()));
    EXPECT_EQ(3240, prt().src_print_area.y);
    EXPECT_EQ(3240, prt().src_print_area_ex.y);
}

TEST_F(PrintOptionsTest, CustomSizeBecomesAPageOfThatSize)
{
    // 8.5 x 11 in is 3060 x 3960 in 1/360 inch and 2550 x 3300 in 1/300
    // inch: the same page as Letter.
    ASSERT_EQ(0, Apply({{"MediaType", "PP_Std_Speed"}, {"PageSize", "Custom.8.5X11IN"}}));
    // 256 is the value the PageSize option stores for any custom size, and it is also the paper_ID
    // the conversion sets. The bin is 530, the same as for the roll sizes in PaperSourceDigit.
    EXPECT_EQ(256, Chosen("PageSize"));
    EXPECT_EQ(3060u, ww_CustomPageSizeWidth);
    EXPECT_EQ(3960u, ww_CustomPageSizeHeight);
    EXPECT_EQ(256u, prt().paper_ID);
    EXPECT_EQ(530u, prt().bin_ID);
    EXPECT_EQ(1u, page()[PAGE_INFO_CUSTOM_SIZE]);
    EXPECT_EQ(2550, prt().src_paper_size.x);
    EXPECT_EQ(3300, prt().src_paper_size.y);
    EXPECT_EQ(2480u, page()[PAGE_INFO_ATTR_WIDTH]);
    EXPECT_EQ(3230u, page()[PAGE_INFO_ATTR_HEIGHT]);
    EXPECT_EQ(3230, prt().src_print_area_ex.y);

    ASSERT_EQ(0, Apply({{"PageSize", "Letter_Roll"}}));
    // Choosing a named size again clears the custom flag that the custom size set in the page
    // info.
    EXPECT_EQ(0u, page()[PAGE_INFO_CUSTOM_SIZE]);
    EXPECT_EQ(2480u, page()[PAGE_INFO_ATTR_WIDTH]);
    EXPECT_EQ(3230u, page()[PAGE_INFO_ATTR_HEIGHT]);
}

// The parser returns 256 when it accepts a size, -1 when it reads the numbers but the size in
// 1/360 inch is out of range, and -1200 when it cannot read them. Unitless numbers are in 1/72
// inch: 612 / 72 x 360 = 3060. For centimetres, 21 x 0.3937 x 360 = 2976.4, truncated to 2976. The
// rows bracket the limits: 12960 wide is accepted and 12996 refused; 255096 high is accepted and
// 255240 refused.
TEST(CustomPageSize, UnitsAndRefusals)
{
    struct Case {
        std::string keyword;
        int32_t result;
        uint32_t width, height; // checked when accepted
    };
    const Case cases[] = {
        {"custom.8.5x11in", 256, 3060, 3960},
        {"CUSTOM.8.5x11IN", 256, 3060, 3960},
        {"custom.612x792", 256, 3060, 3960},      // 1/72 inch
        {"custom.21x29.7cm", 256, 2976, 4209},    // x 0.3937 x 360
        {"custom.210x297mm", 256, 2976, 4209},    // x 0.03937 x 360
        {"custom.36x708.6in", 256, 12960, 255096},
        {"custom.100x200", -1, 0, 0},             // 500 x 1000: too narrow
        {"custom.3x5in", -1, 0, 0},               // 1080 wide
        {"custom.36.1x11in", -1, 0, 0},           // 12996 wide
        {"custom.10x709in", -1, 0, 0},            // 255240 high
        {"custom.nanx11in", -1200, 0, 0},
        {"custom.infx11in", -1200, 0, 0},
        {"custom.-8.5x11in", -1200, 0, 0},
        {"custom.1e30x11in", -1200, 0, 0},
        {"custom.1e60x11in", -1200, 0, 0},        // beyond float
        {"custom.8.5by11in", -1200, 0, 0},
        {"custom.", -1200, 0, 0},
        {"A4_Roll", -1200, 0, 0},
        {"custom.8.5x11in" + std::string(300, ' '), -1200, 0, 0},
    };
    for (const Case& c : cases) {
        // Seeded with 7 so that a refused size which still wrote the globals would be caught.
        ww_CustomPageSizeWidth = ww_CustomPageSizeHeight = 7;
        EXPECT_EQ(c.result, convert_custom_pagesize_to_360dpi(c.keyword.c_str())) << c.keyword;
        if (c.result == 256) {
            EXPECT_EQ(c.width, ww_CustomPageSizeWidth) << c.keyword;
            EXPECT_EQ(c.height, ww_CustomPageSizeHeight) << c.keyword;
        } else {
            EXPECT_EQ(7u, ww_CustomPageSizeWidth) << "a refused size is not kept: " << c.keyword;
        }
    }
    // The longest text that fits the buffer is still read.
    const std::string longest = "custom.8.5x11in" + std::string(255 - 8, ' ');
    EXPECT_EQ(256, convert_custom_pagesize_to_360dpi(longest.c_str()));
    // ww_get_value_PageSize gives -1 for both kinds of refused custom size, including the
    // unparsable one that the parser reports as -1200. It matches named sizes regardless of case.
    EXPECT_EQ(-1, ww_get_value_PageSize("custom.100x200"));
    EXPECT_EQ(-1, ww_get_value_PageSize("custom.nanx1in"));
    EXPECT_EQ(93, ww_get_value_PageSize("a4_sheet"));
    // Clears the stored choices and the custom-size globals so that these free tests leave nothing
    // to the fixture tests.
    ww_ResetChoices();
}

// The host process's numeric locale switched to one whose decimal mark is a
// comma, as a host that calls setlocale(LC_ALL, "") in such a locale has it:
// an installed locale, or one built into the test's scratch directory.
class CommaDecimalLocale {
public:
    // The current numeric locale is recorded first so the destructor can restore it. Installed
    // locales with a decimal comma are tried first; otherwise one is built with localedef into the
    // scratch directory and LOCPATH is pointed there. If that fails too, active_ stays false.
    CommaDecimalLocale()
    {
        const char* now = std::setlocale(LC_NUMERIC, nullptr);
        // The name returned by the setlocale query is copied, because later setlocale calls may
        // overwrite it.
        previous_ = now != nullptr ? now : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (Use(name))
                return;
        const std::string dir = qztest::TempPath("locale");
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string build = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (ec || std::system(build.c_str()) != 0)
            return;
        const char* path = std::getenv("LOCPATH");
        previousPath_ = path != nullptr ? path : "";
        // The flag is set before LOCPATH changes, so the destructor restores the earlier value, or
        // unsets the variable if it was not set before.
        setPath_ = true;
        setenv("LOCPATH", dir.c_str(), 1);
        Use("de_DE.UTF-8");
    }
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        if (setPath_) {
            if (previousPath_.empty())
                unsetenv("LOCPATH");
            else
                setenv("LOCPATH", previousPath_.c_str(), 1);
        }
    }
    bool active() const { return active_; }

private:
    // A locale counts only if it loads and its decimal point is a comma; a locale that loads with
    // a point leaves active_ false, and the search goes on.
    bool Use(const char* name)
    {
        active_ = std::setlocale(LC_NUMERIC, name) != nullptr &&
                  std::string(std::localeconv()->decimal_point) == ",";
        return active_;
    }
    std::string previous_;
    std::string previousPath_;
    bool setPath_ = false;
    bool active_ = false;
};

TEST(CustomPageSize, NumbersUseAPointInAnyHostLocale)
{
    CommaDecimalLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    EXPECT_EQ(256, convert_custom_pagesize_to_360dpi("custom.8.5x11in"));
    EXPECT_EQ(3060u, ww_CustomPageSizeWidth);
    EXPECT_EQ(3960u, ww_CustomPageSizeHeight);
    EXPECT_EQ(256, convert_custom_pagesize_to_360dpi("custom.21x29.7cm"));
    EXPECT_EQ(2976u, ww_CustomPageSizeWidth);
    EXPECT_EQ(4209u, ww_CustomPageSizeHeight);
    // The parser reads numbers with a point whatever the host locale says, so a comma is refused
    // even where the locale itself uses one.
    EXPECT_EQ(-1200, convert_custom_pagesize_to_360dpi("custom.8,5x11in"));
    ww_ResetChoices();
}

TEST_F(PrintOptionsTest, OptionAndChoiceLists)
{
    int count = 0;
    // With a null array, only the total is returned in count.
    ASSERT_EQ(0, qzcgGetOptionList(&count, nullptr));
    ASSERT_EQ(8, count);
    const char* names[8] = {};
    count = 99;
    ASSERT_EQ(0, qzcgGetOptionList(&count, names));
    EXPECT_EQ(8, count) << "a larger array gets every name and the total";
    const std::vector<std::string> expected = {"MediaType", "Color",    "HighSpeed",    "Mode",
                                               "PageSize",  "AutoCut", "BlackDensity", "ColorDensity"};
    EXPECT_EQ(expected, std::vector<std::string>(names, names + 8));
    // A null count is refused even when an array is given.
    EXPECT_EQ(-1200, qzcgGetOptionList(nullptr, names));

    // Option names in any case, with their choice counts.
    const std::pair<const char*, int> counts[] = {
        {"MediaType", 59}, {"color", 4},    {"HighSpeed", 2},     {"Mode", 5},
        {"PageSize", 85},  {"AutoCut", 2}, {"BlackDensity", 21}, {"COLORDENSITY", 21}};
    // The names in counts use mixed case to exercise the case-insensitive lookup. Chosen needs the
    // table's exact spelling, so it is given the entry from expected with the same index.
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [option, n] = counts[i];
        ASSERT_EQ(0, qzcgGetChoiceList(option, &count, nullptr)) << option;
        EXPECT_EQ(n, count) << option;
        std::vector<const char*> choices(static_cast<size_t>(n));
        ASSERT_EQ(0, qzcgGetChoiceList(option, &count, choices.data()));
        // Every listed keyword selects a choice of that option.
        for (const char* keyword : choices) {
            ASSERT_NE(nullptr, keyword);
            EXPECT_EQ(0, qzcgSetPrintOption(option, keyword));
            // -1 would mean the listed keyword left the option unchosen.
            EXPECT_NE(-1, Chosen(expected[i].c_str())) << keyword;
        }
    }
    std::vector<const char*> modes(5);
    ASSERT_EQ(0, qzcgGetChoiceList("Mode", &count, modes.data()));
    EXPECT_STREQ("Q-Std", modes[0]);
    EXPECT_STREQ("NoCMM", modes[4]);
    EXPECT_EQ(-1200, qzcgGetChoiceList("Bogus", &count, nullptr));
    EXPECT_EQ(-1200, qzcgGetChoiceList("Bogus", &count, modes.data()));
    EXPECT_EQ(-1200, qzcgGetChoiceList(nullptr, &count, nullptr));
    EXPECT_EQ(-1200, qzcgGetChoiceList("Mode", nullptr, nullptr));
}

// With names given, *count is the array's capacity: at most that many
// entries are written, and *count becomes the total.
TEST_F(PrintOptionsTest, ShortNameArraysAreNotOverrun)
{
    // Entries are compared by pointer, not by text, so any pointer the call writes differs from
    // this sentinel.
    const char* const kUntouched = "untouched";
    struct Case {
        const char* option;  // null: the option list
        int capacity, total;
    };
    // Every case has a capacity below the total, so exactly the capacity is written. A zero or
    // negative capacity writes nothing, yet still returns the total.
    for (const Case& c : {Case{nullptr, 4, 8}, Case{nullptr, 0, 8}, Case{nullptr, -3, 8}, Case{"PageSize", 4, 85},
                          Case{"MediaType", 58, 59}, Case{"Mode", 1, 5}, Case{"Mode", -1, 5}}) {
        SCOPED_TRACE(std::string(c.option ? c.option : "options") + " " + std::to_string(c.capacity));
        std::vector<const char*> names(100, kUntouched);
        int count = c.capacity;
        ASSERT_EQ(0, c.option ? qzcgGetChoiceList(c.option, &count, names.data())
                              : qzcgGetOptionList(&count, names.data()));
        EXPECT_EQ(c.total, count);
        const size_t written = static_cast<size_t>(std::max(c.capacity, 0));
        for (size_t i = 0; i < names.size(); ++i) {
            if (i < written)
                EXPECT_NE(kUntouched, names[i]) << i;
            else
                EXPECT_EQ(kUntouched, names[i]) << i;
        }
    }
}

TEST(OptionTables, EveryChoiceHasItsRow)
{
    for (int i = 0; i < ww_MediaTypeChoiceCount; ++i)
        EXPECT_NE(nullptr, resource_select_from(&ww_ResourceParameterTable, ww_MediaTypeChoices[i].value))
            << ww_MediaTypeChoices[i].keyword;
    // Rows reached only through a colour mode, not as a medium's own value, such as 3323 under
    // Black2 and 3321 for PP_CAD_Speed.
    for (int key : {3321, 3323, 3324, 3341, 3342, 3344, 4231, 4232, 4234})
        EXPECT_NE(nullptr, resource_select_from(&ww_ResourceParameterTable, key)) << key;
    for (int i = 0; i < ww_PageSizeChoiceCount; ++i)
        EXPECT_NE(nullptr, resource_select_from(&ww_PaperSizeTable, ww_PageSizeChoices[i].value / 10))
            << ww_PageSizeChoices[i].keyword;
    EXPECT_NE(nullptr, resource_select_from(&ww_PaperSizeTable, 256));
}

TEST(OptionTables, ResourceSelectFrom)
{
    // A found row is returned as its int32 array, indexed by the RP_ and PS_ constants.
    const int32_t* row = resource_select_from(&ww_ResourceParameterTable, 3944);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(1200, row[RP_SRC_RES_X]);
    EXPECT_EQ(1, row[RP_BIT_P_COLOR]);
    EXPECT_EQ(nullptr, resource_select_from(&ww_ResourceParameterTable, 9999));
    const int32_t* a4 = resource_select_from(&ww_PaperSizeTable, 9);
    ASSERT_NE(nullptr, a4);
    EXPECT_EQ(2480, a4[PS_WIDTH]);
    EXPECT_EQ(3508, a4[PS_HEIGHT]);
    // A table over the real rows but with a row count of 0, so even a key that exists there, such
    // as 9, must not be found.
    const tagRESOURCE_TABLE empty = {TablePaperSize, 0, static_cast<int>(sizeof TablePaperSize[0])};
    EXPECT_EQ(nullptr, resource_select_from(&empty, 9));
    EXPECT_EQ(nullptr, resource_select_from(nullptr, 9));
}

}  // namespace
