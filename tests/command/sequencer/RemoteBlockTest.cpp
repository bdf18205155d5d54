// The remote settings block of the start of document: the full block of the
// base sequencer and the short blocks.
#include <functional>

#include "SequencerFixture.h"
#include "platform/HostClock.h"
#include "platform/ResourceFile.h"

using namespace seqtest;

namespace {

// Builds a new CMWCmd_ZRAS2 from the job's current settings and sends only the remote block of the
// start of document. Out then flushes and clears the capture, so each call returns only its own
// block. A job can therefore be changed and checked again, as the list-end and media tests do.
std::string FullBlock(Job& job)
{
    job.Make<CMWCmd_ZRAS2>()->SendStartDoc_RemoteCmd();
    return job.Out();
}

// Text of one "SN" command: length 03 00, a zero byte, then code and value as two upper-case hex
// digits each. For example, SN(130, 136) gives "\"SN\" 03 00 00 82 88". Both arguments must be
// below 256 to stay two digits.
std::string SN(int code, int value)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "\"SN\" 03 00 00 %02X %02X", code, value);
    return buf;
}

// Writes the same mode into every item mode field listed. Whichever of these fields the sequencer
// reads for an item, it then sees the case's mode.
void AllItemModes(tagPRTCMDINFO& c, uint16_t mode)
{
    c.usItemMode1 = c.usItemMode8 = c.usItemMode4 = c.usItemMode5 = c.usItemMode130 = c.usItemMode132 =
        c.usItemMode133 = c.usItemMode137 = c.usItemMode143 = mode;
}

using OptionSetup = std::function<void(Job&)>;

// Each helper returns a setup that, run on a job, sets one media option's bit and field to the
// given value.
OptionSetup Platen(uint16_t v) { return [v](Job& j) { j.Option(MEDIAOPT_PALATEN_GAP, &tagMEDIAOPT_8::platen_gap_mode, v); }; }
OptionSetup Vacuum(uint16_t v) { return [v](Job& j) { j.Option(MEDIAOPT_VACUUM, &tagMEDIAOPT_8::vacuum_intensity, v); }; }
// Always sets ulLink10005 to 1, because item 8 is sent only when it is 1 (see
// TopMarginOnlyWithTheFeedSwitch). It sets the margin option unless v is 0xFFFF, and sets the
// minimum switch and value only when minimum is not negative.
OptionSetup TopMargin(uint16_t v, int minimum = -1)
{
    return [v, minimum](Job& j) {
        j.info.ulLink10005 = 1;
        if (v != 0xFFFF) j.Option(MEDIAOPT_TOP_MARGIN, &tagMEDIAOPT_8::top_margin, v);
        if (minimum >= 0) {
            j.cmd.ulTopMarginMinSwitch = 1;
            j.cmd.lTopMarginMin = minimum;
        }
    };
}
OptionSetup FeedOffset(int16_t v) { return [v](Job& j) { j.Option(MEDIAOPT_FEED_OFFSET, &tagMEDIAOPT_8::feeding_offset, v); }; }
// Sets the PM_EX_AC flag and hands the sequencer a cut command with version 1, the given option
// and zero positions. The cases show that only options 1 and 2 reach the SN value, and option 3
// suppresses item 132.
OptionSetup Cut(uint16_t option)
{
    return [option](Job& j) {
        j.Flag(PM_EX_AC);
        j.withCut = true;
        j.cut = {1, option, 0, 0};
    };
}
OptionSetup Eject(uint16_t v) { return [v](Job& j) { j.Option(MEDIAOPT_EJECT_ROLLER, &tagMEDIAOPT_8::eject_roller, v); }; }
OptionSetup FeedRoller(uint16_t v) { return [v](Job& j) { j.Option(MEDIAOPT_FEED_ROLLER, &tagMEDIAOPT_8::feed_roller_type, v); }; }
OptionSetup Tension(uint16_t v) { return [v](Job& j) { j.Option(MEDIAOPT_ROLL_TENSION, &tagMEDIAOPT_8::roll_tension_mode, v); }; }
OptionSetup PageMargin(uint16_t v) { return [v](Job& j) { j.Option(MEDIAOPT_PAGE_MARGIN, &tagMEDIAOPT_8::page_margin, v); }; }
// Sets nothing, so the list value and the mode alone decide what is sent.
const OptionSetup kNone = [](Job&) {};

}  // namespace

TEST(SequencerRemoteBlock, MechanismListAdjustments)
{
    // A case gives one stList12200 entry (code, listValue), a media setup, the mode written to all
    // item mode fields, and the SN value expected. Worked vacuum numbers: v = 50 and o = 50 give
    // ((98 * 50 / 100) + 2) / 2 = (49 + 2) / 2 = 25. o = 200 is limited to 168 and gives (164 + 2)
    // / 2 = 83. Feed offset: 60 + 5 + 71 = 136, 60 + 20 + 71 = 151 limited to 141, and 60 - 200 +
    // 71 = -69 raised to 1.
    struct Case {
        uint16_t code, listValue;
        OptionSetup option;
        uint16_t mode;
        int expected;  // -1: not sent
    } const cases[] = {
        // Platen gap: the option below 7, else the list value.
        {1, 3, Platen(5), 1, 5}, {1, 3, Platen(5), 2, 5}, {1, 3, Platen(7), 1, 3}, {1, 3, Platen(7), 2, 3},
        {1, 3, kNone, 1, 3}, {1, 3, kNone, 2, -1},
        // Code 4 has no option: mode 2 never sends it.
        {4, 9, kNone, 1, 9}, {4, 9, kNone, 2, -1}, {4, 9, kNone, 0, -1},
        // Vacuum: ((2v - 2) * min(o, 168) / 100 + 2) / 2.
        {5, 50, Vacuum(50), 2, 25}, {5, 50, Vacuum(200), 1, 83}, {5, 50, kNone, 1, 50}, {5, 50, kNone, 2, -1},
        // Top margin, with the feed switch on.
        {8, 20, TopMargin(10), 2, 0}, {8, 20, TopMargin(300), 2, 255}, {8, 20, TopMargin(100), 1, 100},
        {8, 20, TopMargin(0xFFFF), 1, 20}, {8, 20, TopMargin(0xFFFF), 2, -1},
        {8, 20, TopMargin(100, 300), 2, 70}, {8, 20, TopMargin(20, 300), 2, 1},
        {8, 20, TopMargin(0xFFFF, 300), 2, 1},  // the minimum counts as set
        // Never from the list.
        {6, 1, kNone, 1, -1}, {7, 1, kNone, 1, -1}, {9, 1, kNone, 1, -1},
        // Feeding offset: value + option + 71 within 1..141.
        {130, 60, FeedOffset(5), 2, 136}, {130, 60, FeedOffset(20), 1, 141}, {130, 60, FeedOffset(-200), 1, 1},
        {130, 60, kNone, 2, -1},
        // Cut: 0, or the cut option 1 or 2 of an automatic cut.
        {132, 7, kNone, 1, 0}, {132, 7, kNone, 2, -1}, {132, 7, Cut(2), 2, 2}, {132, 7, Cut(1), 1, 1},
        {132, 7, Cut(3), 2, -1},
        // Eject roller, else feed roller type: below 4.
        {133, 2, Eject(3), 2, 3}, {133, 2, FeedRoller(1), 2, 1}, {133, 2, Eject(5), 2, 2},
        {137, 1, Tension(2), 2, 2}, {137, 1, Tension(4), 2, 1},
        {143, 1, PageMargin(2), 2, 2}, {143, 1, PageMargin(3), 2, 1}, {143, 1, kNone, 2, -1},
        // Codes without a mode field go as listed.
        {200, 5, kNone, 0, 5},
    };
    // Each case uses a fresh Job, so no option, flag or list entry leaks from one case into the
    // next.
    for (const Case& c : cases) {
        Job job;
        job.Remote(0x1);
        Job::Add(job.info.stList12200, c.code, c.listValue);
        AllItemModes(job.cmd, c.mode);
        c.option(job);
        // With remote word 0x1 and the older set, the block always opens with kPM. The SN line is
        // added only for a non-negative expectation.
        std::vector<Item> expected{kStartRemote, kPM};
        if (c.expected >= 0) expected.push_back(SN(c.code, c.expected));
        expected.push_back(kEndRemote);
        EXPECT_EQ(FullBlock(job), Expect(expected)) << "code " << c.code << " mode " << c.mode;
    }
}

TEST(SequencerRemoteBlock, ListEndsAtAbsentCodeOrItsCount)
{
    // A list holds 16 pairs; a count past them sends no more.
    Job job;
    job.Remote(0x1);
    // Fills all 16 slots. Add would silently drop a 17th pair.
    for (int i = 0; i < 16; ++i) Job::Add(job.info.stList12200, static_cast<uint16_t>(100 + i), 1);
    // The count claims 99 entries. The output still holds exactly 16 SN commands, so the count
    // past the array does not make the sequencer send more.
    job.info.stList12200.ulCount = 99;
    std::vector<Item> expected{kStartRemote, kPM};
    for (int i = 0; i < 16; ++i) expected.push_back(SN(100 + i, 1));
    expected.push_back(kEndRemote);
    EXPECT_EQ(FullBlock(job), Expect(expected));

    // A code of 0xFFFF in slot 2 ends the list there. Only slots 0 and 1 are sent, although the
    // count is still 99.
    job.info.stList12200.st[2].usCode = 0xFFFF;
    EXPECT_EQ(FullBlock(job), Expect({kStartRemote, kPM, SN(100, 1), SN(101, 1), kEndRemote}));
}

TEST(SequencerRemoteBlock, TopMarginOnlyWithTheFeedSwitch)
{
    // Item 8 with its option set: the feed switch decides whether it is sent
    // at all, whatever its mode field says.
    struct Case {
        // Written to ulLink10005. Only the value 1 lets item 8 through, in both modes, carrying
        // the option's 100. The values 0 and 2 send nothing.
        uint32_t feedSwitch;
        uint16_t mode;
        int expected;  // -1: not sent
    } const cases[] = {{0, 1, -1}, {0, 2, -1}, {1, 1, 100}, {1, 2, 100}, {2, 1, -1}};
    for (const Case& c : cases) {
        Job job;
        job.Remote(0x1);
        Job::Add(job.info.stList12200, 8, 20);
        AllItemModes(job.cmd, c.mode);
        job.Option(MEDIAOPT_TOP_MARGIN, &tagMEDIAOPT_8::top_margin, uint16_t{100});
        job.info.ulLink10005 = c.feedSwitch;
        std::vector<Item> expected{kStartRemote, kPM};
        if (c.expected >= 0) expected.push_back(SN(8, c.expected));
        expected.push_back(kEndRemote);
        EXPECT_EQ(FullBlock(job), Expect(expected)) << "feed switch " << c.feedSwitch << " mode " << c.mode;
    }
}

TEST(SequencerRemoteBlock, MechanismSequenceSettings)
{
    Job job;
    job.Remote(0x1);
    job.Mech(0x11000 | 0x8);
    // Appears in the "PP" command high byte first as 01 02. The same holds for 0x0304 and 0x0A0B
    // in the later tests.
    job.info.usLink12210_11 = 0x0102;
    job.info.usLink12600 = 0x33;
    // The "SN" command carrying 0x33 grows with this length. With 4 bytes it is 06 long and ends
    // in the four bytes; with 0 (the second job) it is 02 long.
    job.info.usSN04Length = 4;
    const uint8_t sn04[] = {0xAA, 0xBB, 0xCC, 0xDD};
    std::memcpy(job.info.ucSN04, sn04, sizeof sn04);
    job.info.ucLink24000 = 1;
    // The two 16-bit values appear in the "AF" command low byte first, as 03 02 and 05 04. The
    // extended form below does the same with 0x0304 and 0x0506.
    job.info.usLink24001 = 0x0203;
    job.info.usLink24002 = 0x0405;
    job.info.ucLink24003 = 2;
    job.info.usLink12602 = 1;
    // These two values appear as 05 and 07 in the "MI" command here, in ShortBlocks and in the
    // short start of document.
    job.info.lLink20000 = 5;
    job.info.usLink20003 = 7;
    job.Flag(PM_EX_T4);
    job.Flag(PM_EX_PL);
    EXPECT_EQ(FullBlock(job),
              Expect({kStartRemote, kPM, "\"PP\" 03 00 00 01 02", "\"SN\" 01 00 00",
                      "\"SN\" 06 00 00 33 AA BB CC DD", "\"AF\" 06 00 00 03 03 02 05 04",
                      "\"MI\" 04 00 00 01 05 07", "\"US\" 03 00 00 00 02", "\"US\" 03 00 00 01 00",
                      "\"US\" 03 00 00 02 01", kEndRemote}));

    // Extended feed adjustment; the user setting 2 from the mechanism word.
    Job ex;
    ex.Remote(0x1);
    ex.Mech(0x1000 | 0x40 | 0x100);
    ex.info.usLink12600 = 0x33;
    ex.info.usSN04Length = 0;
    ex.info.ucLink24100 = 1;
    ex.info.ucLink24101 = 2;
    ex.info.usLink24102 = 0x0304;
    ex.info.usLink24103 = 0x0506;
    ex.info.ucLink24104 = 3;
    ex.info.ucLink24105 = 4;
    ex.Flag(PM_EX_QZ);
    ex.cmd.lAreaSwitch = 0;
    ex.Flag(PM_EX_PL);
    ex.Option(MEDIAOPT_PALATEN_GAP, &tagMEDIAOPT_8::platen_gap_mode, uint16_t{4});
    EXPECT_EQ(FullBlock(ex), Expect({kStartRemote, kPM, "\"SN\" 01 00 00", "\"SN\" 02 00 00 33",
                                     "\"AF\" 07 00 00 04 06 04 03 06 05", "\"US\" 03 00 00 00 01",
                                     "\"US\" 03 00 00 01 04", "\"US\" 03 00 00 02 00", kEndRemote}));
}

// Items 6, 7 and 9 are sent from their switches, not from stList12200, which stays empty here.
TEST(SequencerRemoteBlock, ItemSixSevenNineWithoutSequence)
{
    Job job;
    job.Remote(0x1);
    job.RemoteCmd(0x800 | 0x400 | 0x1000);
    job.cmd.usItem6Switch = job.cmd.usItem7Switch = job.cmd.usItem9Switch = 1;
    // In this case "FP" goes out as B0 FF because the trim value is absent and PM_EX_T4 is set, as
    // BannerAndTrimDefaults also shows.
    job.prt.prt_resolution.x = 1440;
    job.Flag(PM_EX_DP);
    job.Flag(PM_EX_US);
    job.Flag(PM_EX_T4);
    EXPECT_EQ(FullBlock(job), Expect({kStartRemote, kPM, SN(6, 1), SN(7, 2), SN(9, 1), "\"FP\" 03 00 00 B0 FF",
                                      kEndRemote}));

    Job next;
    // 0x8000 selects the newer set, which drops kPM. Here switch 1 without the DP and US flags
    // gives SN values of 0, and switch 2 on item 9 gives a "US" command instead of an SN.
    next.Remote(0x8000 | 0x1);
    next.RemoteCmd(0x800 | 0x400 | 0x1000);
    next.cmd.usItem6Switch = next.cmd.usItem7Switch = 1;
    next.cmd.usItem9Switch = 2;
    next.Flag(PM_EX_T4);
    EXPECT_EQ(FullBlock(next), Expect({kStartRemote, SN(6, 0), SN(7, 0), "\"US\" 03 00 00 00 02",
                                       "\"FP\" 03 00 00 B0 FF", kEndRemote}));

    // Switch 2 without the flags sends nothing.
    Job two;
    two.Remote(0x1);
    two.RemoteCmd(0x400 | 0x1000);
    two.cmd.usItem7Switch = two.cmd.usItem9Switch = 2;
    // With no flags, "FP" falls back to 00 00.
    EXPECT_EQ(FullBlock(two), Expect({kStartRemote, kPM, "\"FP\" 03 00 00 00 00", kEndRemote}));
}

TEST(SequencerRemoteBlock, DryTimeList)
{
    // Gives both jobs the same dry modes, three delay options and six stList12250 entries, so only
    // the remote word differs between them.
    auto setup = [](Job& j, uint16_t remote) {
        j.Remote(remote);
        j.RemoteCmd(0x100);
        j.cmd.usDryMode0 = 2;
        j.cmd.usDryMode1 = 1;
        j.cmd.usDryMode40 = 1;
        j.cmd.usDryMode41 = 2;
        j.Option(MEDIAOPT_PATH_DELAY, &tagMEDIAOPT_8::path_delay_time, int16_t{2});
        j.Option(MEDIAOPT_PAGE_DELAY, &tagMEDIAOPT_8::page_delay_time, int16_t{5});
        j.Option(MEDIAOPT_AUTO_DP_DELAY, &tagMEDIAOPT_8::auto_dp_delay_time, int16_t{3});
        for (auto [code, value] : {std::pair{0, 10}, {1, 20}, {0x40, 30}, {0x41, 40}, {0x42, 50}, {0x99, 60}})
            Job::Add(j.info.stList12250, static_cast<uint16_t>(code), static_cast<uint16_t>(value));
    };
    Job old;
    setup(old, 0);
    // Old set: code 0 (10) becomes 210, code 1 (20) becomes 25, 0x40 stays 30, 0x41 is dropped,
    // 0x42 (50) becomes 53 and 0x99 passes unchanged. The newer set below keeps code 0 at 10 but
    // raises 0x40 to 230 (0xE6); the other codes match.
    EXPECT_EQ(FullBlock(old), Expect({kStartRemote, kPM, "\"DR\" 04 00 00 00 D2 00", "\"DR\" 04 00 00 01 19 00",
                                      "\"DR\" 04 00 00 40 1E 00", "\"DR\" 04 00 00 42 35 00",
                                      "\"DR\" 04 00 00 99 3C 00", kEndRemote}));
    Job next;
    setup(next, 0x8000);
    EXPECT_EQ(FullBlock(next), Expect({kStartRemote, "\"DR\" 04 00 00 00 0A 00", "\"DR\" 04 00 00 01 19 00",
                                       "\"DR\" 04 00 00 40 E6 00", "\"DR\" 04 00 00 42 35 00",
                                       "\"DR\" 04 00 00 99 3C 00", kEndRemote}));
}

TEST(SequencerRemoteBlock, PaperThicknessKinds)
{
    // kind picks the one-byte "PH" form (1) or the two-byte form (2); kind 3 sends nothing. A set
    // option replaces the link values t and h, and 0xFFFF counts as absent. For kind 1, option 120
    // gives 12 but option 200 gives 15. For kind 2, t = 30 gives 300 (2C 01), and an absent t
    // sends nothing even when h is set.
    struct Case {
        uint16_t kind;
        int option;  // 1/100 mm; -1 not set
        uint16_t t, h;
        const char* expected;
    } const cases[] = {
        {1, 120, 0xFFFF, 0xFFFF, "\"PH\" 02 00 00 0C"},
        {1, 200, 0xFFFF, 0xFFFF, "\"PH\" 02 00 00 0F"},
        {1, -1, 0x34, 0x12, "\"PH\" 02 00 00 D2"},      // (0x12 * 256 + 0x34) / 10 = 466
        {1, -1, 0x1234, 0x0102, "\"PH\" 02 00 00 38"},  // low bytes: (2 * 256 + 0x34) / 10 = 56
        {1, -1, 7, 0xFFFF, "\"PH\" 02 00 00 07"},
        {1, -1, 0xFFFF, 0xFFFF, ""},
        {2, 300, 0xFFFF, 0xFFFF, "\"PH\" 03 00 00 FA 00"},
        {2, -1, 30, 0xFFFF, "\"PH\" 03 00 00 2C 01"},
        {2, -1, 5, 6, "\"PH\" 03 00 00 05 06"},
        {2, -1, 0xFFFF, 6, ""},
        {3, 100, 7, 0xFFFF, ""},
    };
    for (const Case& c : cases) {
        Job job;
        // In the older set, "PH" is sent only with mechanism bit 23.
        job.Mech(1u << 23);
        job.cmd.usThicknessKind = c.kind;
        job.info.usLink12240 = c.t;
        job.info.usLink12241 = c.h;
        if (c.option >= 0)
            job.Option(MEDIAOPT_THICK_001, &tagMEDIAOPT_8::paper_thickness, static_cast<uint16_t>(c.option));
        std::vector<Item> expected{kStartRemote, kPM};
        if (*c.expected) expected.push_back(std::string(c.expected));
        expected.push_back(kEndRemote);
        EXPECT_EQ(FullBlock(job), Expect(expected)) << "kind " << c.kind << " option " << c.option;
    }

    // The newer set sends it without the mechanism bit, after the cut settings.
    Job next;
    // 0x20 brings the "EX" command ending 05 00, and the CL and SP flags bring the cut settings.
    // "PH" follows them here without bit 23.
    next.Remote(0x8000 | 0x20);
    next.cmd.usThicknessKind = 1;
    next.info.usLink12240 = 7;
    next.Flag(PM_EX_CL);
    next.Flag(PM_EX_SP);
    EXPECT_EQ(FullBlock(next), Expect({kStartRemote, "\"EX\" 06 00 00 00 00 00 05 00", "\"EX\" 06 00 00 00 00 00 14 01",
                                       "\"AC\" 02 00 00 02", "\"AC\" 02 00 00 41", "\"PH\" 02 00 00 07", kEndRemote}));
}

TEST(SequencerRemoteBlock, BannerAndTrimDefaults)
{
    // trim is written to lLink12101. flag is one optional flag; remote decides whether "FP" is
    // sent at all. Only 0x4020 sends it, while 0x20 alone does not. banner is the last "EX" byte,
    // which is 01 with BR and 02 with BL.
    struct Case {
        uint32_t trim;
        PrtExFlag flag;  // PM_EX_COUNT: none
        uint16_t remote;
        const char* banner;
        const char* fp;  // empty: no "FP"
    } const cases[] = {
        {0xFFFFFFFF, PM_EX_COUNT, 0x4020, "00", "00 00"},
        {0xFFFFFFFF, PM_EX_TB, 0x4020, "00", "B0 FF"},
        {0xFFFFFFFF, PM_EX_T4, 0x4020, "00", "B0 FF"},
        {0x1234, PM_EX_T4, 0x4020, "00", "12 34"},
        {0xFFFFFFFF, PM_EX_BR, 0x4020, "01", "00 00"},
        {0xFFFFFFFF, PM_EX_BL, 0x20, "02", ""},
    };
    for (const Case& c : cases) {
        Job job;
        job.Remote(c.remote);
        // 0xFFFFFFFF counts as absent. "FP" then sends 00 00, or B0 FF when TB or T4 is set. A set
        // value such as 0x1234 goes high byte first as 12 34.
        job.info.lLink12101 = static_cast<int32_t>(c.trim);
        if (c.flag != PM_EX_COUNT) job.Flag(c.flag);
        std::vector<Item> expected{kStartRemote, kPM, std::string("\"EX\" 06 00 00 00 00 00 05 ") + c.banner};
        if (*c.fp) expected.push_back(std::string("\"FP\" 03 00 00 ") + c.fp);
        expected.push_back(kEndRemote);
        EXPECT_EQ(FullBlock(job), Expect(expected)) << c.trim << " " << c.flag;
    }
}

TEST(SequencerRemoteBlock, CutPositions)
{
    // In the expected text, each "CO" command carries a mode byte and a resolution byte, then a
    // 4-byte position low byte first. Option 3 gives modes 01 and 02, option 1 gives 01 and 00,
    // and option 2 gives 00 and 00. The resolution byte is 00 at 360, 01 at 720 and 02 at 1440. A
    // resolution of 540, version 2 or option 4 send none.
    struct Case {
        int32_t resolution;
        uint16_t version, option;
        uint16_t remote;
        const char* expected;
    } const cases[] = {
        // Factor 20: top 100 -> 200, bottom 200 -> 400.
        {720, 1, 3, 0, "\"CO\" 08 00 00 00 01 01 C8 00 00 00 \"CO\" 08 00 00 00 02 01 90 01 00 00"},
        {720, 1, 1, 0, "\"CO\" 08 00 00 00 01 01 C8 00 00 00 \"CO\" 08 00 00 00 00 01 90 01 00 00"},
        {720, 1, 2, 0, "\"CO\" 08 00 00 00 00 01 C8 00 00 00 \"CO\" 08 00 00 00 00 01 90 01 00 00"},
        // Factor 40 at 1440.
        {1440, 1, 3, 0, "\"CO\" 08 00 00 00 01 02 90 01 00 00 \"CO\" 08 00 00 00 02 02 20 03 00 00"},
        {360, 1, 2, 0, "\"CO\" 08 00 00 00 00 00 64 00 00 00 \"CO\" 08 00 00 00 00 00 C8 00 00 00"},
        {540, 1, 3, 0, ""},
        {720, 2, 3, 0, ""},
        {720, 1, 4, 0, ""},
        {720, 1, 3, 0x8000, ""},  // the newer set sends no cut positions
    };
    for (const Case& c : cases) {
        Job job;
        job.Remote(c.remote);
        job.Flag(PM_EX_BR);
        job.Flag(PM_EX_AC);
        job.prt.prt_resolution.y = c.resolution;
        job.withCut = true;
        // Version, option, top 100 and bottom 200. At 1440 the factor 40 gives 100 * 40 / 10 = 400
        // (90 01) and 200 * 40 / 10 = 800 (20 03).
        job.cut = {c.version, c.option, 100, 200};
        std::vector<Item> expected{kStartRemote};
        // The newer set omits kPM, so it is added only for the older remote word.
        if (!(c.remote & 0x8000)) expected.push_back(kPM);
        if (*c.expected) expected.push_back(std::string(c.expected));
        expected.push_back(kEndRemote);
        EXPECT_EQ(FullBlock(job), Expect(expected)) << c.resolution << " " << c.option;
    }
}

TEST(SequencerRemoteBlock, MediaDuplexListsAndHostBytes)
{
    Job job;
    job.Mech(0x8000 | 0x20 | 0x200);
    job.info.usLink12602 = 1;
    job.info.lLink20000 = 5;
    job.info.usLink20003 = 7;
    // User media 9 goes out with ucUserMediaByte 0x44 in "EX ... 1C 09 44", before kPM, because
    // usUserMediaSwitch is 1.
    job.Option(0x200000u, &tagMEDIAOPT_8::user_media_number, uint32_t{9});
    job.cmd.usUserMediaSwitch = 1;
    job.cmd.ucUserMediaByte = 0x44;
    job.RemoteCmd(0x400 | 0x8);
    job.cmd.usDuplexMode = 1;
    job.Flag(PM_EX_AD);
    // The pairs (0, 5) and (128, 7) go out in order as "US" commands, 128 shown as 80.
    Job::Add(job.info.stRemoteList, 0, 5);
    Job::Add(job.info.stRemoteList, 128, 7);
    // Three custom bytes go into the "EX ... 1A" command, padded with five zeros to eight bytes,
    // making a length of 0D.
    job.info.ulCustomCount = 3;
    job.info.ucCustom[0] = 1;
    job.info.ucCustom[1] = 2;
    job.info.ucCustom[2] = 3;
    job.info.usLink12245 = 0x21;
    job.Flag(PM_EX_PC);
    job.info.usLink12210_11 = 0x0A0B;
    // The host command text is sent verbatim as the last item before kEndRemote.
    const char host[] = "xyz";
    tagREMOTECMD remote{host, 3};
    job.prt.lpRemoteCmd = &remote;
    EXPECT_EQ(FullBlock(job),
              Expect({kStartRemote, "\"MI\" 04 00 00 01 FC 07", "\"EX\" 07 00 00 00 00 00 1C 09 44", kPM,
                      "\"DP\" 02 00 00 02", "\"IR\" 02 00 00 03", "\"US\" 03 00 00 00 05", "\"US\" 03 00 00 80 07",
                      "\"EX\" 0D 00 00 00 00 00 1A 01 02 03 00 00 00 00 00", "\"IK\" 02 00 00 21",
                      "\"PC\" 02 00 00 01", "\"PP\" 03 00 00 0A 0B", "\"xyz\"", kEndRemote}));

    // A custom count of 9 is not sent; nor is the ink with mechanism bit 24.
    job.info.ulCustomCount = 9;
    // Clears the mechanism and remote-command words, the host text and the remote list, and sets
    // switch 2 for user media. Together with bit 24 and a count of 9, the block shrinks to start,
    // kPM and end.
    job.Mech(0);
    job.info.ulModeFeature = 1u << 24;
    job.RemoteCmd(0);
    job.prt.lpRemoteCmd = nullptr;
    job.cmd.usUserMediaSwitch = 2;
    job.info.stRemoteList.ulCount = 0;
    EXPECT_EQ(FullBlock(job), Expect({kStartRemote, kPM, kEndRemote}));
}

TEST(SequencerRemoteBlock, DuplexSettingAtStart)
{
    // Mode 1 sends 01 for DP, 02 for AD, and 00 for mechanism bit 0x800 with no flags, and nothing
    // otherwise. Mode 2 needs DP and TJ together to send 01.
    struct Case {
        uint16_t mode;
        bool duplex, alternate, both;
        uint32_t mech;
        const char* expected;
    } const cases[] = {
        {1, true, false, false, 0, "01"},
        {1, false, true, false, 0, "02"},
        {1, false, false, false, 0x800, "00"},
        {1, false, false, false, 0, ""},
        {2, true, false, true, 0, "01"},
        {2, true, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        Job job;
        job.RemoteCmd(0x400);
        job.Mech(c.mech);
        job.cmd.usDuplexMode = c.mode;
        if (c.duplex) job.Flag(PM_EX_DP);
        if (c.alternate) job.Flag(PM_EX_AD);
        if (c.both) job.Flag(PM_EX_TJ);
        std::vector<Item> expected{kStartRemote, kPM};
        if (*c.expected) expected.push_back(std::string("\"DP\" 02 00 00 ") + c.expected);
        expected.push_back(kEndRemote);
        EXPECT_EQ(FullBlock(job), Expect(expected)) << c.mode << " " << c.expected;
    }
}

TEST(SequencerRemoteBlock, TimeStamp)
{
    Job job;
    job.Remote(0x2);
    uint16_t t[8];
    // Read before the block is built. Only the year is compared, so the rest of the time may
    // differ.
    GetLocalTime(t);
    const std::string out = FullBlock(job);
    // "TI", length 8, 00, then the year big-endian.
    char year[32];
    // The expected prefix is "TI", length 08 00, a zero byte, then the year high byte first,
    // placed right after the start command.
    std::snprintf(year, sizeof year, "54 49 08 00 00 %02X %02X", t[0] >> 8, t[0] & 0xFF);
    EXPECT_EQ(out.find(Expect({kStartRemote}) + " " + year), 0u) << out;
}

// The time comes from the clock slot the host fills, taken when the
// sequencer is made; the sequencer's own clock input overrides it.
TEST(SequencerRemoteBlock, TimeStampFromTheHostClock)
{
    struct Clock {
        // Slot 2 is never sent. The output shows year, t[1], then t[3] to t[6]. For example, 1999
        // is 07 CF, followed by 0C 1F 17 3B 3A.
        static void Host(uint16_t t[8]) { t[0] = 2031, t[1] = 2, t[2] = 0, t[3] = 3, t[4] = 4, t[5] = 5, t[6] = 6; }
        static void Own(uint16_t t[8]) { t[0] = 1999, t[1] = 12, t[2] = 5, t[3] = 31, t[4] = 23, t[5] = 59, t[6] = 58; }
    };
    SetHostClock(&Clock::Host);
    Job job;
    job.Remote(0x2);
    auto seq = job.Make<CMWCmd_ZRAS2>();
    // The host clock is removed before the send, yet the output still shows 2031. The clock is
    // therefore taken when the sequencer is made.
    SetHostClock(nullptr);
    seq->SendStartDoc_RemoteCmd();
    // "TI" 08 00, 00, year 2031 = 07 EF high byte first, month 2, day 3,
    // 04:05:06.
    std::string out = job.Out();
    EXPECT_EQ(out.find(Expect({kStartRemote}) + " 54 49 08 00 00 07 EF 02 03 04 05 06"), 0u) << out;

    // The sequencer's own clock wins over what was taken from the host.
    seq->SetClock(&Clock::Own);
    seq->SendStartDoc_RemoteCmd();
    out = job.Out();
    EXPECT_EQ(out.find(Expect({kStartRemote}) + " 54 49 08 00 00 07 CF 0C 1F 17 3B 3A"), 0u) << out;
}

TEST(SequencerRemoteBlock, ShortBlocks)
{
    // A newer-set job with the list, dry-time, thickness, cut, trim, image-type and duplex inputs.
    // Both short sequencers then run on the same settings.
    auto setup = [](Job& j) {
        j.Remote(0x8000 | 0x1);
        j.RemoteCmd(0x100);
        j.info.lLink20000 = 5;
        j.info.usLink20003 = 7;
        Job::Add(j.info.stList12200, 1, 3);
        j.cmd.usItemMode1 = 1;
        j.Option(MEDIAOPT_PALATEN_GAP, &tagMEDIAOPT_8::platen_gap_mode, uint16_t{6});
        Job::Add(j.info.stList12250, 0x99, 60);
        j.cmd.usThicknessKind = 1;
        j.info.usLink12240 = 7;
        j.Flag(PM_EX_BR);
        j.Flag(PM_EX_CL);
        j.Flag(PM_EX_SP);
        j.info.usLink12210_11 = 0x0304;
        j.info.lLink12101 = 0x0506;
        j.cmd.usImageType = 0x0102;
        j.Flag(PM_EX_DP);
        j.Flag(PM_EX_TJ);
    };
    // Static so the text stays valid while the sequencers point at it; the length 2 covers "AB"
    // without a terminator.
    static const char host[] = "AB";
    tagREMOTECMD remote{host, 2};
    // Both short forms start with "JX". Only the first sends "DP" 01 for the DP and TJ flags, and
    // the platen value differs between them.
    auto expected = [](bool duplex, int platen) {
        std::vector<Item> e{kStartRemote, "\"JX\" 05 00 00 00 01 01 01"};
        if (duplex) e.push_back("\"DP\" 02 00 00 01");
        e.insert(e.end(), {"\"MI\" 04 00 00 01 05 07", SN(1, platen), "\"EX\" 06 00 00 00 00 00 05 01",
                           "\"FP\" 03 00 00 05 06", "\"DR\" 04 00 00 99 3C 00", "\"PH\" 02 00 00 07",
                           "\"EX\" 06 00 00 00 00 00 14 01", "\"AC\" 02 00 00 02", "\"AC\" 02 00 00 41",
                           "\"PP\" 03 00 00 03 04", "\"EX\" 07 00 00 00 00 00 4D 02 FF", "\"AB\"", kEndRemote});
        return Expect(e);
    };

    Job one;
    setup(one);
    one.prt.lpRemoteCmd = &remote;
    one.Make<CMWCmd_ZRAS2_1>()->SendStartDoc_RemoteCmd();
    EXPECT_EQ(one.Out(), expected(true, 3));  // gap 6 is not below 6

    Job two;
    setup(two);
    two.prt.lpRemoteCmd = &remote;
    // This form has no "DP" command and sends the gap option 6 in place of the list value 3.
    two.Make<CMWCmd_ZRAS2_2>()->SendStartDoc_RemoteCmd();
    EXPECT_EQ(two.Out(), expected(false, 6));
}
