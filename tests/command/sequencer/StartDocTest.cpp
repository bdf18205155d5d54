// Start of document and start of page of the raster-command sequencers.
#include "SequencerFixture.h"

using namespace seqtest;

namespace {

// Page format of the default job at 720 dpi: top 720*35/300 = 84,
// bottom (3800 + 0 + 100) * 20 / 10 = 7800.
const std::string kPageFormat720 = "1B 28 63 08 00 54 00 00 00 78 1E 00 00";
// SetUnitEx(720, 720): base 1440.
const std::string kUnit720 = "1B 28 55 05 00 02 02 02 A0 05";
// The last byte 01 means unidirectional; UnidirectionalChoice expects 00 for bidirectional.
const std::string kUnidir1 = "1B 55 01";

}  // namespace

// One sequencer, two sends. Out clears the capture in between.
TEST(SequencerStartDoc, OlderSetWithAndWithoutHeader)
{
    Job job;
    auto seq = job.Make<CMWCmd_ZRAS2>();
    // Argument 0 sends the whole header: two resets, the remote block and the graphics command,
    // all between markers 9 and 10.
    seq->SendStartDocCmd(0);
    EXPECT_EQ(job.Out(), Expect({M{9}, kReset, kReset, kStartRemote, kPM, kEndRemote, kGraphics, kUnit720,
                                 kUnidir1, kPageFormat720, M{10}}));

    // Argument 1 keeps only unit, direction and page format inside the markers.
    seq->SendStartDocCmd(1);
    EXPECT_EQ(job.Out(), Expect({M{9}, kUnit720, kUnidir1, kPageFormat720, M{10}}));
}

TEST(SequencerStartDoc, At540UnitsAre5760AndFactorsRoundUp)
{
    Job job;
    job.prt.prt_resolution = {720, 540};
    auto seq = job.Make<CMWCmd_ZRAS2>();
    tagPOINT f{};
    // 57600 / 360 is exactly 160, so rounding up changes nothing here. 57600 / 700 rounds 82.3 up
    // to 83.
    seq->GetUSFact(&f);
    EXPECT_EQ(f.x, 160);  // ceil(57600 / 360)
    EXPECT_EQ(f.y, 160);

    job.prt.src_resolution = {360, 700};
    auto odd = job.Make<CMWCmd_ZRAS2>();
    odd->GetUSFact(&f);
    EXPECT_EQ(f.y, 83);  // ceil(57600 / 700) = ceil(82.3)

    seq->SendStartDocCmd(1);
    // SetUnitEx(5760, 720): base 5760 -> 01 01 08 80 16. Top 540*35/300 = 63,
    // bottom 3900 * 160 / 10 = 62400.
    EXPECT_EQ(job.Out(), Expect({M{9}, "1B 28 55 05 00 01 01 08 80 16", kUnidir1,
                                 "1B 28 63 08 00 3F 00 00 00 C0 F3 00 00", M{10}}));
}

TEST(SequencerStartDoc, NewerSetWithEveryOptionalStep)
{
    Job job;
    // 0x400 suppresses the remote block, so no "REMOTE1" command appears between the resets and
    // the data-processing command.
    job.Remote(0x8000 | 0x400 | 0x1000);  // newer set, no remote block, paper dimension
    job.RemoteCmd(0x2);                   // D4 off
    job.Mech(0x1 | (1u << 28));           // 0x11 run, driver colour setting
    // Bytes 1 to kDataProcBytes; they appear in order after the 09 00 length.
    for (int i = 0; i < kDataProcBytes; ++i) job.info.ucDataProc[i] = static_cast<uint8_t>(i + 1);
    job.info.ulLink11022 = 1;  // doubled horizontal unit
    job.info.usLink11017 = 5;  // mono value
    job.Flag(PM_EX_CB);
    job.cmd.usPageLengthSwitch = 1;
    job.cmd.usDimensionSwitch = 1;
    job.Option(MEDIAOPT_OVERPRINT, &tagMEDIAOPT_8::num_overprint, uint16_t{3});
    auto seq = job.Make<CMWCmd_ZRAS2>();
    // Moves the page-format top up by 10 (84 to 74, 4A) and the bottom down by 20 (7800 to 7820,
    // 8C 1E).
    seq->SetMarginValue(10, 20);
    seq->SendStartDocCmd(0);
    EXPECT_EQ(job.Out(),
              Expect({M{9}, Rep(0x11, 16384), kD4Off, kReset, kReset, "1B 28 41 09 00 01 02 03 04 05 06 07 08 09",
                      kGraphics,
                      "1B 28 55 05 00 02 02 01 A0 05",                // SetUnitEx(720, 1440)
                      kUnidir1,
                      "1B 28 43 04 00 40 1F 00 00",                   // 4000 * 20 / 10
                      "1B 28 63 08 00 4A 00 00 00 8C 1E 00 00",       // 84 - 10, 7800 + 20
                      "1B 28 53 08 00 70 17 00 00 40 1F 00 00",       // 6000 x 8000
                      "1B 28 4B 02 00 00 05",                         // mono mode 5
                      "1B 28 4B 02 00 02 01",                         // colour flag
                      "1B 28 45 02 00 00 03",                         // overprint 3
                      M{10}}));
}

TEST(SequencerStartDoc, SyncRunOnlyWithoutSuppression)
{
    Job job;
    job.Remote(0x8000 | 0x400);
    job.Mech(0x1);
    // PM_EX_NJ suppresses the 16384-byte 0x11 run, although the newer set and mechanism bit 1 are
    // present.
    job.Flag(PM_EX_NJ);
    auto seq = job.Make<CMWCmd_ZRAS2>();
    seq->SendStartDocCmd(0);
    EXPECT_EQ(job.Out(), Expect({M{9}, kReset, kReset, kGraphics, kUnit720, kUnidir1, kPageFormat720, M{10}}));

    // The run needs the newer set and mechanism bit 1 as well.
    struct Case {
        uint16_t remote;
        uint32_t mech;
    } const without[] = {{0x400, 0x1}, {0x8000 | 0x400, 0x2}};
    for (const Case& c : without) {
        Job other;
        other.Remote(c.remote);
        other.Mech(c.mech);
        other.Make<CMWCmd_ZRAS2>()->SendStartDocCmd(0);
        EXPECT_EQ(other.Out(), Expect({M{9}, kReset, kReset, kGraphics, kUnit720, kUnidir1, kPageFormat720, M{10}}))
            << c.remote << " " << c.mech;
    }
}

TEST(SequencerStartDoc, UnidirectionalChoice)
{
    struct Case {
        uint32_t mech;
        bool highSpeed;
        uint16_t remote;
        int platenGap;  // -1: option not set
        int expected;
    } const cases[] = {
        {1u << 21, true, 0, -1, 1},   // forced unidirectional
        {1u << 22, false, 0, -1, 0},  // forced bidirectional
        {0, true, 0, -1, 0},          // high speed: bidirectional
        {0, true, 0, 2, 1},           // older set with a platen gap: unidirectional
        {0, true, 0, 0, 0},           // a zero gap changes nothing
        {0, true, 0x8000 | 0x400, 2, 0},  // newer set ignores the gap
    };
    for (const Case& c : cases) {
        Job job;
        job.Mech(c.mech);
        job.Remote(c.remote);
        if (c.highSpeed) job.info.ulMwFlag[PM_MW_HS] = 1;
        if (c.platenGap >= 0)
            job.Option(MEDIAOPT_PALATEN_GAP, &tagMEDIAOPT_8::platen_gap_mode, static_cast<uint16_t>(c.platenGap));
        auto seq = job.Make<CMWCmd_ZRAS2>();
        seq->SendStartDocCmd(1);
        const std::string out = job.Out();
        // Converts the expected command to hex and back, so it matches the decoded text's spacing
        // and case, then searches for it anywhere in the output.
        EXPECT_NE(out.find(qztest::ToHex(qztest::Hex("1B 55 0" + std::to_string(c.expected)))),
                  std::string::npos)
            << "mech " << c.mech << " gap " << c.platenGap << ": " << out;
    }
}

TEST(SequencerStartDoc, ExtendedAreaAndTrimHeights)
{
    Job job;
    // PM_EX_QZ takes the bottom from the paper height 4000 plus the 100 margin, not from the print
    // area 3800.
    job.Flag(PM_EX_QZ);
    auto seq = job.Make<CMWCmd_ZRAS2>();
    seq->SendStartDocCmd(1);
    // (4000 + 100) * 2 = 8200 = 0x2008
    EXPECT_EQ(job.Out(), Expect({M{9}, kUnit720, kUnidir1, "1B 28 63 08 00 54 00 00 00 08 20 00 00", M{10}}));

    // The same job still has QZ set. With T4 and a trim record, the trim area height 4100 and
    // lExtraLength 50 are used instead.
    job.Flag(PM_EX_T4);
    job.withTrim = true;
    job.trim.src_t4base_parea_ex = {3100, 4100};
    job.info.lExtraLength = 50;
    auto trimmed = job.Make<CMWCmd_ZRAS2>();
    trimmed->SendStartDocCmd(1);
    // (4100 + 50 + 100) * 2 = 8500 = 0x2134
    EXPECT_EQ(job.Out(), Expect({M{9}, kUnit720, kUnidir1, "1B 28 63 08 00 54 00 00 00 34 21 00 00", M{10}}));
}

TEST(SequencerStartDoc, MonoAndBlackModeCommands)
{
    Job job;
    // Format 0 with no mono value selects colour 0 through "1B 72 00". Mechanism bit 19 with the
    // BPM flag adds the "K" command ending 01 01.
    job.prt.prt_format = 0;
    job.Mech(1u << 19);
    job.info.ulMwFlag[PM_MW_BPM] = 1;
    auto seq = job.Make<CMWCmd_ZRAS2>();
    seq->SendESCKCom();
    // No mono value on a mono format: SelectColor(PlaneToColor(3) = 0).
    EXPECT_EQ(job.Out(), Expect({"1B 72 00", "1B 28 4B 02 00 01 01"}));
}

TEST(SequencerStartDoc, ShortFormStartOfDocument)
{
    Job job;
    job.info.lLink20000 = 5;
    job.info.usLink20003 = 7;
    job.info.ulLink11022 = 1;  // not applied in the short form
    auto seq = job.Make<CMWCmd_ZRAS2_1>();
    seq->SendStartDocCmd(0);
    // In the short form, absent link values go out as FF FF in "FP" and "PP". Unlike the full
    // form, the page length command is always sent.
    EXPECT_EQ(job.Out(),
              Expect({M{9}, kD4Off, kReset, kReset, kStartRemote, "\"JX\" 05 00 00 00 01 01 01",
                      "\"DP\" 02 00 00 00", "\"MI\" 04 00 00 01 05 07", "\"EX\" 06 00 00 00 00 00 05 00",
                      "\"FP\" 03 00 00 FF FF", "\"EX\" 06 00 00 00 00 00 14 00", "\"AC\" 02 00 00 00",
                      "\"AC\" 02 00 00 40", "\"PP\" 03 00 00 FF FF", "\"EX\" 07 00 00 00 00 00 4D 00 FF",
                      kEndRemote, kGraphics, kUnit720, kUnidir1,
                      "1B 28 43 04 00 40 1F 00 00",  // page length always
                      // top max(100 * 20 / 10, 84) = 200
                      "1B 28 63 08 00 C8 00 00 00 78 1E 00 00", M{10}}));
}

TEST(SequencerStartPage, NextPageCommand)
{
    struct Case {
        bool forced;
        // The value 300 is sent as FF, 3 as 03, and 0 sends nothing unless PM_EX_PK forces 01.
        int nextPage;
        const char* expected;  // empty: no next-page group
    } const cases[] = {
        {false, 0, ""},
        {false, 3, "03"},
        {false, 300, "FF"},
        {true, 0, "01"},
    };
    for (const Case& c : cases) {
        Job job;
        job.Remote(0x8000);
        job.Flag(PM_EX_NP);
        if (c.forced) job.Flag(PM_EX_PK);
        auto seq = job.Make<CMWCmd_ZRAS2>();
        seq->SendStartPageCmd(c.nextPage);
        // Markers 13 and 14 bracket the group; with no group the whole output is empty.
        const std::string expected =
            *c.expected ? Expect({M{13}, std::string("1B 28 6A 01 00 ") + c.expected, M{14}}) : "";
        EXPECT_EQ(job.Out(), expected) << c.nextPage;
    }

    // The older set needs the LF flag for it.
    Job old;
    old.Flag(PM_EX_NP);
    auto seq = old.Make<CMWCmd_ZRAS2>();
    seq->SendStartPageCmd(2);
    EXPECT_EQ(old.Out(), "");
}

TEST(SequencerStartPage, PaperDimensionPerPage)
{
    Job job;
    job.Remote(0x1000);
    // Dimension switch 2 sends 3000 x 4000 doubled to 6000 x 8000 at each page. Mechanism bit 17
    // with mono value 1 adds the "K" command.
    job.cmd.usDimensionSwitch = 2;
    job.Mech(1u << 17);
    job.info.usLink11017 = 1;
    auto seq = job.Make<CMWCmd_ZRAS2>();
    seq->SendStartPageCmd(0);
    EXPECT_EQ(job.Out(), Expect({"1B 28 53 08 00 70 17 00 00 40 1F 00 00", "1B 28 4B 02 00 00 01"}));

    // The short form sends only the dimension, without the "K" command.
    auto shortForm = job.Make<CMWCmd_ZRAS2_1>();
    shortForm->SendStartPageCmd(5);
    EXPECT_EQ(job.Out(), Expect({"1B 28 53 08 00 70 17 00 00 40 1F 00 00"}));
}

TEST(SequencerBase, RefusesZeroResolutions)
{
    for (int which = 0; which < 4; ++which) {
        Job job;
        int32_t* fields[] = {&job.prt.src_resolution.x, &job.prt.src_resolution.y, &job.prt.prt_resolution.x,
                             &job.prt.prt_resolution.y};
        *fields[which] = 0;
        try {
            job.Make<CMWCmd_ZRAS2>();
            ADD_FAILURE() << "resolution " << which << " accepted";
        } catch (const char* text) {
            EXPECT_STREQ(text, "Illegal Parameter Exception");
        }
    }
}

TEST(SequencerBase, VerticalMoveAndLineFeedsOfOneHead)
{
    Job job;
    auto full = job.Make<CMWCmd_ZRAS2>();
    // 0x10203 goes low byte first as 03 02 01 00. The full form adds a fifth byte 01 with length
    // 05, while the short form sends length 04.
    full->SendVPosCmd(0x10203);
    EXPECT_EQ(job.Out(), Expect({"1B 28 76 05 00 03 02 01 00 01"}));
    auto shortForm = job.Make<CMWCmd_ZRAS2_1>();
    shortForm->SendVPosCmd(0x10203);
    EXPECT_EQ(job.Out(), Expect({"1B 28 76 04 00 03 02 01 00"}));

    struct Case {
        // Written to lLink12103. Each 255-line chunk is "1B 2B FF" then LFs, the remainder gets
        // its own step, and "1B 2B 3C" closes. The absent value -1 gives six plain LFs.
        int32_t lines;
        const char* expected;
    } const cases[] = {
        {10, "1B 2B 0A 0A 1B 2B 3C"},
        {255, "1B 2B FF 0A 1B 2B 3C"},
        {510, "1B 2B FF 0A 0A 1B 2B 3C"},
        {600, "1B 2B FF 0A 0A 1B 2B 5A 0A 1B 2B 3C"},  // 600 = 2 * 255 + 90
        {-1, "0A 0A 0A 0A 0A 0A"},
    };
    for (const Case& c : cases) {
        job.info.lLink12103 = c.lines;
        auto seq = job.Make<CMWCmd_ZRAS2>();
        seq->SendLFOfOneHead();
        EXPECT_EQ(job.Out(), Expect({c.expected})) << c.lines;
    }
}

TEST(SequencerBase, DummyCommand)
{
    Job job;
    job.Make<CMWCmd_ZRAS2>()->SendDummyCom();
    // Length 0x7FFF = 32767, low byte first, followed by that many zero bytes.
    EXPECT_EQ(job.Out(), Expect({"1B 28 64 FF 7F", Rep(0, 32767)}));
}
