// End of page: sheets, roll pages with further pages, continuous and
// cancelled pages, in both command sets and the short form.
//
// The default job has factors 20, paper 3000 x 4000, print-area height
// S = 3800, no feed extra or page gap, so the paper dimension of a printed
// length L is (6000, L * 2) and the further pages of page P are
// N = (7600 * P - L2) / 7600.
#include <functional>

#include "SequencerFixture.h"

using namespace seqtest;

namespace {

// Dimension(8000) produces these same bytes: the width 6000 and the height are each four
// little-endian bytes.
const std::string kFullDimension = "1B 28 53 08 00 70 17 00 00 40 1F 00 00";  // 6000 x 8000
const std::string kOneHead = "1B 2B 0A 0A 1B 2B 3C";                         // 10 lines

// The height follows the fixed width as four little-endian bytes, e.g. 940 = 0x3AC gives AC 03 00
// 00.
std::string Dimension(uint32_t height)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "1B 28 53 08 00 70 17 00 00 %02X %02X %02X %02X", height & 0xFF,
                  (height >> 8) & 0xFF, (height >> 16) & 0xFF, height >> 24);
    return buf;
}

// Full builds CMWCmd_ZRAS2, Short builds CMWCmd_ZRAS2_1.
enum class Form { Full, Short };

// setup edits the default job before the sequencer is built; expected is the whole output of
// SendEndPageCmd, markers included; uncut is checked on the sequencer's page result.
struct Case {
    const char* name;
    Form form;
    std::function<void(Job&)> setup;
    std::vector<Item> expected;
    uint32_t uncut;  // uncut-page count afterwards
};

// A roll page needs both the PM_EX_BR flag and the roll bin.
void Roll(Job& j)
{
    j.Flag(PM_EX_BR);
    j.prt.bin_ID = BIN_ID_ROLL;
}

// The cases named fed or counted, and the continuous ones, set this link value to 1.
void Feed(Job& j) { j.info.ulLink10005 = 1; }

}  // namespace

TEST(SequencerEndPage, Cases)
{
    // With the default page number 3, a counted roll leaves 2 uncut pages and a length of (3 - 2)
    // x 4000 = 4000, whose dimension 8000 is kFullDimension; with PM_EX_BS the two further pages
    // are fed as LF FF pairs instead, and with the dimension switch as well the length covers all
    // three pages, 12000, hence Dimension(24000).
    const Case cases[] = {
        // Newer command set, printed pages.
        {"new sheet", Form::Full, [](Job& j) { j.Remote(0x8000); }, {M{3}, kFF, M{4}}, 0},
        {"new sheet, dimension at end", Form::Full,
         [](Job& j) { j.Remote(0x8000); j.cmd.usDimensionEndSwitch = 1; },
         {M{3}, kFullDimension, kFF, M{4}}, 0},
        {"new empty sheet with LF", Form::Full,
         [](Job& j) { j.Remote(0x8000); j.Flag(PM_EX_BS); j.PageResult().ulEndLine = 0; },
         {M{3}, kLF, kFF, M{4}}, 0},
        {"new roll, 2 further pages fed", Form::Full,
         [](Job& j) { j.Remote(0x8000); Roll(j); Feed(j); j.Flag(PM_EX_BS); },
         {M{3}, kFF, kLF, kFF, kLF, kFF, M{4}}, 0},
        {"new roll, 2 further pages counted", Form::Full,
         [](Job& j) { j.Remote(0x8000); Roll(j); Feed(j); j.cmd.usDimensionEndSwitch = 1; },
         {M{3}, kFullDimension, kFF, M{4}}, 2},  // L = (3 - 2) * 4000
        {"new roll with LF, length of all pages", Form::Full,
         [](Job& j) { j.Remote(0x8000); Roll(j); Feed(j); j.Flag(PM_EX_BS); j.cmd.usDimensionEndSwitch = 1; },
         {M{3}, Dimension(24000), kFF, M{4}}, 0},  // L = 3 * 4000
        {"new roll, last page", Form::Full,
         [](Job& j) { j.Remote(0x8000); Roll(j); Feed(j); j.Flag(PM_EX_BS); j.PageResult().ulLastPage = 1; },
         {M{3}, kFF, M{4}}, 0},
        {"new roll, further pages equal to the page number", Form::Full,
         [](Job& j) {
             // With N equal to P no further page is fed, so one FF only.
             j.Remote(0x8000); Roll(j); Feed(j); j.Flag(PM_EX_BS);
             j.info.lExtraLength = 3800;  // N = (15200 - 100) / 7600 = 1 = P
             j.PageResult().ulPageNo = 1;
             j.PageResult().ulEndLine = 100;
         },
         {M{3}, kFF, M{4}}, 0},
        {"new roll, end line past the pages", Form::Full,
         [](Job& j) {
             j.Remote(0x8000); Roll(j); Feed(j); j.cmd.usDimensionEndSwitch = 1;
             j.PageResult().ulPageNo = 1;
             j.PageResult().ulEndLine = 100000;  // N negative: no further pages
         },
         {M{3}, kFullDimension, kFF, M{4}}, 0},
        {"new roll, lengths and page numbers past 64-bit products", Form::Full,
         [](Job& j) {
             j.Remote(0x8000); Roll(j); Feed(j); j.cmd.usDimensionEndSwitch = 1;
             // Print area and paper both at 2e9 push the intermediate product past the signed
             // 64-bit range, yet L = 2e9 gives a dimension of 4e9, which still fits in four bytes
             // and is the 00 28 6B EE expected below.
             j.prt.src_print_area.y = j.prt.src_paper_size.y = 2000000000;
             // N = (2e9 * 4e9 * 2 - 5) / 4e9 = 3999999999; L = (P - N) * H = 2e9
             j.PageResult() = {0, 4000000000u, 0, 5, 0, 0, 0};
         },
         {M{3}, "1B 28 53 08 00 70 17 00 00 00 28 6B EE", kFF, M{4}}, 3999999999u},
        {"new continuous roll", Form::Full,
         [](Job& j) {
             j.Remote(0x8000); Roll(j); Feed(j); j.Flag(PM_EX_SP); j.cmd.usDimensionEndSwitch = 1;
             // The second field is the page number and the fourth the end line, as in the default
             // set before each case; 470 doubled is the 940 expected.
             j.PageResult() = {0, 1, 10, 500, 40, 0, 0};
         },
         {M{3}, Dimension(940), kFF, M{4}}, 0},  // (40 + 500) * 10 / 20 + 200
        {"new continuous sheet", Form::Full,
         [](Job& j) {
             j.Remote(0x8000); Feed(j); j.Flag(PM_EX_SP); j.cmd.usDimensionEndSwitch = 1;
             // Sheet and roll differ here: (40 + 500 - 10) / 2 + 200 = 465 against 470 for the
             // roll, so 930 instead of 940.
             j.PageResult() = {0, 1, 10, 500, 40, 0, 0};
         },
         {M{3}, Dimension(930), kFF, M{4}}, 0},  // (40 + 500 - 10) / 2 + 200
        {"new continuous sheet, trimmed", Form::Full,
         [](Job& j) {
             // Trimming drops the added 200: 530 is (40 + 500 - 10) / 2 = 265 doubled.
             j.Remote(0x8000); Feed(j); j.Flag(PM_EX_SP); j.Flag(PM_EX_T4); j.withTrim = true;
             j.cmd.usDimensionEndSwitch = 1;
             j.PageResult() = {0, 1, 10, 500, 40, 0, 0};
         },
         {M{3}, Dimension(530), kFF, M{4}}, 0},
        {"new continuous, nothing printed", Form::Full,
         [](Job& j) { j.Remote(0x8000); Feed(j); j.Flag(PM_EX_SP); j.PageResult().ulEndLine = 0; },
         {M{3}, M{4}}, 1},
        // Newer command set, cancelled pages.
        {"new cancelled, formats cleared", Form::Full,
         [](Job& j) {
             // Remote bit 0x20 together with mechanism bit 26 and the cancel length switch gives
             // the three zeroed format commands; with 0x20 alone, as in the next case, only FF
             // follows.
             j.Remote(0x8000 | 0x20); j.Mech(1u << 26); j.cmd.usCancelPageLengthSwitch = 1;
             j.PageResult().ulCancel = 1;
         },
         {M{3}, "1B 28 53 08 00 00 00 00 00 00 00 00 00", "1B 28 43 04 00 00 00 00 00",
          "1B 28 63 08 00 00 00 00 00 00 00 00 00", kFF, M{4}}, 0},
        {"new cancelled with banner bit only", Form::Full,
         [](Job& j) { j.Remote(0x8000 | 0x20); j.PageResult().ulCancel = 1; },
         {M{3}, kFF, M{4}}, 0},
        {"new cancelled", Form::Full,
         [](Job& j) { j.Remote(0x8000); j.PageResult().ulCancel = 1; },
         {M{3}, kReset, kStartRemote, "\"AC\" 02 00 00 41", kEndRemote, kFF, M{4}}, 0},
        // Older command set.
        {"old sheet", Form::Full, [](Job&) {}, {M{3}, kFF, M{4}}, 0},
        {"old empty sheet with LF", Form::Full,
         [](Job& j) { j.Flag(PM_EX_BS); j.PageResult().ulEndLine = 0; },
         {M{3}, kLF, kFF, M{4}}, 0},
        {"old cancelled roll", Form::Full,
         [](Job& j) { Roll(j); j.Remote(0x4020); j.PageResult().ulCancel = 1; },
         {M{3}, kOneHead, M{4}}, 0},
        {"old roll, further page and bin", Form::Full,
         [](Job& j) {
             // PM_EX_AC and PM_EX_TO are what this case adds over a plain fed roll, and 1B 19 43
             // follows the fed further page.
             Roll(j); j.Remote(0x4020); j.Flag(PM_EX_BS); j.Flag(PM_EX_AC); j.Flag(PM_EX_TO);
             j.PageResult().ulPageNo = 2;  // N' = (15200 - 100) / 7600 = 1
         },
         {M{3}, kFF, kLF, kFF, "1B 19 43", M{4}}, 0},
        {"old roll, further pages equal to the page number", Form::Full,
         [](Job& j) {
             Roll(j); j.Remote(0x4020); j.Flag(PM_EX_BS);
             j.info.lExtraLength = 3800;  // K = 15200, N' = 15200 / 15200 = 1 = P
             j.PageResult() = {0, 1, 0, 0, 0, 0, 0};
         },
         {M{3}, kFF, M{4}}, 0},
        {"old continuous roll", Form::Full,
         [](Job& j) { Roll(j); j.Remote(0x4020); j.Flag(PM_EX_SP); },
         {M{3}, kOneHead, M{4}}, 0},
        {"old roll without printer feed", Form::Full, [](Job& j) { Roll(j); }, {M{3}, M{4}}, 0},
        // Short form.
        {"short sheet", Form::Short, [](Job&) {}, {M{3}, kFullDimension, kFF, M{4}}, 0},
        {"short empty sheet with LF", Form::Short,
         [](Job& j) { j.Flag(PM_EX_BS); j.PageResult().ulEndLine = 0; },
         {M{3}, kLF, kFullDimension, kFF, M{4}}, 0},
        {"short continuous, nothing printed", Form::Short,
         [](Job& j) { j.Flag(PM_EX_SP); j.PageResult().ulEndLine = 0; },
         {M{3}, M{4}}, 1},
        {"short roll, further pages counted", Form::Short,
         [](Job& j) { Roll(j); Feed(j); },
         {M{3}, kFullDimension, kFF, M{4}}, 2},
        {"short cancelled sheet", Form::Short,
         [](Job& j) { Feed(j); j.PageResult() = {1, 1, 10, 500, 40, 0, 0}; },
         {M{3}, Dimension(930), kFF, M{4}}, 0},
        {"short continuous roll", Form::Short,
         [](Job& j) { Roll(j); Feed(j); j.Flag(PM_EX_SP); j.PageResult() = {0, 1, 10, 500, 40, 0, 0}; },
         {M{3}, Dimension(940), kFF, M{4}}, 0},
    };
    // Each case starts from a fresh job; setup runs before Make so the sequencer is built from the
    // edited job.
    for (const Case& c : cases) {
        Job job;
        // Set before setup, so any case may still override it.
        job.info.lLink12103 = 10;
        job.PageResult() = {0, 3, 0, 200, 0, 0, 0};
        c.setup(job);
        std::unique_ptr<CMWCmd> seq;
        if (c.form == Form::Full) seq = job.Make<CMWCmd_ZRAS2>();
        else seq = job.Make<CMWCmd_ZRAS2_1>();
        // The page result setup edited lives on the job, so it is assigned to the sequencer
        // explicitly before the end of page.
        seq->PageResult() = job.PageResult();
        seq->SendEndPageCmd();
        EXPECT_EQ(job.Out(), Expect(c.expected)) << c.name;
        // Further pages that are counted rather than fed stay in ulUncutPages.
        EXPECT_EQ(seq->PageResult().ulUncutPages, c.uncut) << c.name;
    }
}

// Roll page counts at the ends of their range. The feed extra comes from a
// 16-bit link value in 0.1 mm: at most 65535 x 360 / 254 = 92884 source
// lines here; the page gap is a 16-bit link value itself. Beyond what those
// can give (a count of 2 (P + 92884) or more) the page is refused before
// anything of it is sent.
TEST(SequencerEndPage, RollPageCountsStayInTheirRange)
{
    // Each case is either refused while building, refused at the end of page, or sends expected
    // and leaves uncut.
    struct RollCase {
        const char* name;
        Form form;
        std::function<void(Job&)> setup;
        bool refusedAtBuild;
        bool refusedAtEnd;
        std::vector<Item> expected;
        uint32_t uncut;
    };
    // Newer command set, roll bin and feed link value.
    const auto newRoll = [](Job& j) { j.Remote(0x8000); Roll(j); Feed(j); };
    const RollCase cases[] = {
        {"print area 0 with a page gap of 1", Form::Full,
         [&](Job& j) { newRoll(j); j.Flag(PM_EX_BS); j.prt.src_print_area.y = 0; j.info.lPageExtraLength = 1; },
         true, false, {}, 0},
        {"print area 0, short form", Form::Short,
         [&](Job& j) { newRoll(j); j.prt.src_print_area.y = 0; j.info.lPageExtraLength = 1; }, true, false, {}, 0},
        {"negative print area", Form::Full, [&](Job& j) { newRoll(j); j.prt.src_print_area.y = -5; }, true,
         false, {}, 0},
        {"largest feed extra and page gap", Form::Full,
         [&](Job& j) {
             // Both link inputs at their largest: 92884 is 65535 x 360 / 254 = 92884.25 rounded
             // down, and 65535 is the largest 16-bit page gap.
             newRoll(j); j.Flag(PM_EX_BS);
             j.info.lExtraLength = 92884;
             j.info.lPageExtraLength = 65535;
             // N = ((11400 + 92884 + 131070) * 2 - 200) / 138670 = 470508 / 138670 = 3 = P
         },
         false, false, {M{3}, kFF, kLF, kFF, kLF, kFF, M{4}}, 0},
        {"largest feed extra over a one-line print area", Form::Full,
         [&](Job& j) {
             // The limit is 2 (P + 92884) = 185774 with P = 3; 92787 stays under it and is counted
             // into ulUncutPages.
             newRoll(j); j.Flag(PM_EX_SP); j.cmd.usDimensionEndSwitch = 1;
             j.prt.src_print_area.y = 1;
             j.info.lExtraLength = 92884;
             // N = ((3 + 92884) * 2 - 200) / 2 = 92787, the most these inputs give: counted.
             // L = 200 * 10 / 20 + 4000 - 1 = 4099; dimension (4099 + 92884) * 2.
         },
         false, false, {M{3}, Dimension(193966), kFF, M{4}}, 92787},
        {"feed extra past its link range", Form::Full,
         [&](Job& j) { newRoll(j); j.Flag(PM_EX_BS); j.prt.src_print_area.y = 1; j.info.lExtraLength = 2000000000; },
         false, true, {}, 0},
        {"negative page gap", Form::Full,
         [&](Job& j) {
             // N = 999902 is past 185774, so the page is refused at its end.
             newRoll(j); j.Flag(PM_EX_BS);
             j.prt.src_print_area.y = 1000000;
             j.info.lPageExtraLength = -999999;  // N = (2000004 - 200) / 2 = 999902
         },
         false, true, {}, 0},
        {"feed extra past its range, short form", Form::Short,
         [&](Job& j) { Roll(j); Feed(j); j.prt.src_print_area.y = 1; j.info.lExtraLength = 2000000000; },
         false, true, {}, 0},
        {"older set, feed extra below minus the print area", Form::Full,
         [](Job& j) {
             // A feed extra of -3801 makes K negative, and the quotient 2000000003 is far past the
             // range.
             Roll(j); j.Remote(0x4020); j.Flag(PM_EX_BS);
             j.info.lExtraLength = -3801;             // K = (3800 - 3801) * 2 = -2
             j.PageResult().ulEndLine = 4000000000u;  // N' = (-6 - 4e9) / -2 = 2000000003
         },
         false, true, {}, 0},
        {"older set, largest feed extra", Form::Full,
         [](Job& j) {
             // K = (3800 + 92884) x 2 = 193368; 580104 is 3 K, so N' = 2 and both further pages
             // are fed.
             Roll(j); j.Remote(0x4020); j.Flag(PM_EX_BS);
             j.info.lExtraLength = 92884;  // K = 193368, N' = (580104 - 200) / 193368 = 2
         },
         false, false, {M{3}, kFF, kLF, kFF, kLF, kFF, M{4}}, 0},
    };
    // SCOPED_TRACE names the failing case in every expectation below.
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        job.PageResult() = {0, 3, 0, 200, 0, 0, 0};
        c.setup(job);
        std::unique_ptr<CMWCmd> seq;
        // Refusal is a thrown C string; a case not marked refusedAtBuild then fails the assertion
        // after the try.
        try {
            if (c.form == Form::Full) seq = job.Make<CMWCmd_ZRAS2>();
            else seq = job.Make<CMWCmd_ZRAS2_1>();
        } catch (const char* e) {
            EXPECT_TRUE(c.refusedAtBuild);
            EXPECT_STREQ("Illegal Parameter Exception", e);
            continue;
        }
        ASSERT_FALSE(c.refusedAtBuild);
        seq->PageResult() = job.PageResult();
        if (c.refusedAtEnd) {
            try {
                seq->SendEndPageCmd();
                // Reached only if SendEndPageCmd returns instead of throwing.
                ADD_FAILURE() << "page fed";
            } catch (const char* e) {
                EXPECT_STREQ("Illegal Parameter Exception", e);
            }
            // A refused page must leave no partial output, not even the M{3} item the other cases
            // begin with.
            EXPECT_EQ(job.Out(), "") << "nothing of a refused page is sent";
            continue;
        }
        seq->SendEndPageCmd();
        EXPECT_EQ(job.Out(), Expect(c.expected));
        EXPECT_EQ(seq->PageResult().ulUncutPages, c.uncut);
    }
}
