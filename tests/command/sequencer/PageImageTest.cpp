// Page-image (ZRAS3, ZRAS3_1) and page-language (ZRPAGE) sequencers.
#include "SequencerFixture.h"
#include "command/EncodeRhv2Buffer.h"
#include "command/MWCmd_ZRAS3.h"
#include "command/MWCmd_ZRPAGE.h"

using namespace seqtest;

namespace {

// Expected wire fragments, written in the hex notation with quoted ASCII that qztest::Hex accepts.
// The tests join them in order to form whole expected outputs.
const std::string kP3Mode = "1B 28 52 03 00 00 \"P3\"";
const std::string kPageMode = "1B 28 52 05 00 00 \"PAGE\"";
const std::string kLD = "\"LD\" 00 00";
const std::string kJE = "\"JE\" 01 00 00";
const std::string kDP0 = "\"DP\" 02 00 00 00";
const std::string kJXEnd = "\"JX\" 05 00 00 00 01 01 02";
// The endp status is written as "0" followed by the decimal digit of e, so e must be 0–9 to stay
// one byte. The tests use 0 and 1.
std::string Endp(int e) { return "1B 70 00 03 \"endp\" \"E:\" 0" + std::to_string(e); }
const std::string kTerm0 = "1B 70 00 03 \"term\" \"E:\" 00";
// What the stand-in encode buffer puts on the wire when it is asked to
// flush ("F") or to close the sheet with white ("W").
const std::string kFlushed = "\"F\"";
const std::string kWhite = "\"W\"";

// Test encoder: each flush or white-object call writes its one-byte marker and returns ok. Tests
// can therefore see when, and in what order next to the sequencer's own output, these calls
// happen, and can force a failure by clearing ok. next is what ulGetNextRaster reports; the
// "without raster" cases set it to 0.
class FakeEncode : public CEncodeBuffer {
public:
    FakeEncode(CTolvaSpooler* sp, CZRAS3V1* t) : CEncodeBuffer(sp, t, 1000) {}
    uint32_t ulGetNextRaster() const override { return next; }
    bool bFlushENCODEBuff() override
    {
        m_pSpooler->SendData("F", 1);
        return ok;
    }
    bool bOutBunnerObject() override
    {
        m_pSpooler->SendData("W", 1);
        return ok;
    }
    uint32_t next = 0;
    bool ok = true;
};

// Members are initialised in declaration order. templates and sp must be declared before enc, or
// enc would be built from an unset spooler.
struct PageImageJob : Job {
    // The tests read back 8000 and 7600 as the sheet height and the print-area height, so the
    // third and fourth pairs carry those heights.
    CZRAS3V1_1 templates{{360, 720}, {720, 720}, {6000, 8000}, {5800, 7600}, tagPOINT{100, 200}};
    CTolvaSpooler* sp = AddSpooler();
    FakeEncode enc{sp, &templates};
    template <typename T>
    std::unique_ptr<T> Seq()
    {
        // Every page-image sequencer made this way shares this job's spooler, templates and test
        // encoder.
        return MakeOn<T>(sp, static_cast<CZRAS3V1*>(&templates), static_cast<CEncodeBuffer*>(&enc));
    }
};

}  // namespace

TEST(SequencerPageImage, StartDocSetsTemplateFieldsOnly)
{
    PageImageJob job;
    job.info.usLink11004_5 = 0x0203;  // micro-weave values 2 and 3
    job.info.usLink11000 = 5;         // dot size
    auto seq = job.Seq<CMWCmd_ZRAS3>();
    seq->SendStartDocCmd(0);
    // Start of document fills the template's quality and size fields from the job, while the wire
    // carries only resets, the remote PM block and P3 mode between markers 9 and 10.
    EXPECT_EQ(job.Out(), Expect({M{9}, kReset, kReset, kStartRemote, kPM, kEndRemote, kReset, kP3Mode, M{10}}));
    EXPECT_EQ(job.templates.ucGetqltyBlackAndWhitePrinting(), 0);  // colour printer, no monochrome kind
    EXPECT_EQ(job.templates.ucGetqltyPrintingDirectionControl(), 1);
    // Micro-weave 3 is the low byte of 0x0203.
    EXPECT_EQ(job.templates.ucGetqltyMicroWeave(), 3);
    EXPECT_EQ(job.templates.ucGetqltyDotSize(), 5);
    EXPECT_EQ(job.templates.ulGetmakeSheetHeight(), 8000u);
    EXPECT_EQ(job.templates.ulGetmakePrintAreaHeight(), 7600u);

    // Roll paper, bidirectional, monochrome kind; newer set with the 0x11
    // run, D4 off and no remote block.
    PageImageJob roll;
    roll.Flag(PM_EX_BR);
    roll.info.ulMwFlag[PM_MW_HS] = 1;
    roll.info.ulMwFlag[PM_MW_GRYX] = 1;
    roll.Remote(0x8000 | 0x400);
    roll.RemoteCmd(0x2);
    roll.Mech(0x1);
    roll.Seq<CMWCmd_ZRAS3>()->SendStartDocCmd(0);
    // This setup sends a run of 16384 bytes of 0x11 and D4 off before the resets, with no remote
    // block before P3 mode.
    EXPECT_EQ(roll.Out(), Expect({M{9}, Rep(0x11, 16384), kD4Off, kReset, kReset, kReset, kP3Mode, M{10}}));
    EXPECT_EQ(roll.templates.ucGetqltyBlackAndWhitePrinting(), 2);
    EXPECT_EQ(roll.templates.ucGetqltyPrintingDirectionControl(), 0);
    // With roll paper (PM_EX_BR), both heights become 0xFFFFFFFF instead of the template's 8000
    // and 7600.
    EXPECT_EQ(roll.templates.ulGetmakeSheetHeight(), 0xFFFFFFFFu);
    EXPECT_EQ(roll.templates.ulGetmakePrintAreaHeight(), 0xFFFFFFFFu);

    // The short form: D4 off and its own remote block always, no 0x11 run.
    PageImageJob shortForm;
    shortForm.Remote(0x8000 | 0x400);
    shortForm.Mech(0x1);
    // With prt_format 0 the printer counts as monochrome, read back below as 1 instead of the
    // colour default 0.
    shortForm.prt.prt_format = 0;
    shortForm.info.lLink20000 = 5;
    shortForm.info.usLink20003 = 7;
    shortForm.info.lLink12101 = 0x0506;
    shortForm.info.usLink12210_11 = 0x0304;
    shortForm.Flag(PM_EX_CL);
    shortForm.Seq<CMWCmd_ZRAS3_1>()->SendStartDocCmd(0);
    // The info values set above reappear in the blocks, high byte first: 0x0506 as 05 06 after FP
    // and 0x0304 as 03 04 after PP.
    EXPECT_EQ(shortForm.Out(),
              Expect({M{9}, kD4Off, kReset, kReset, kStartRemote, "\"JX\" 05 00 00 00 01 01 01", kDP0,
                      "\"MI\" 04 00 00 01 05 07", "\"EX\" 06 00 00 00 00 00 05 00", "\"FP\" 03 00 00 05 06",
                      "\"EX\" 06 00 00 00 00 00 14 01", "\"AC\" 02 00 00 02", "\"AC\" 02 00 00 40",
                      "\"PP\" 03 00 00 03 04", kEndRemote, kReset, kP3Mode, M{10}}));
    EXPECT_EQ(shortForm.templates.ucGetqltyBlackAndWhitePrinting(), 1);  // monochrome printer
}

TEST(SequencerPageImage, StartPageSendsNothing)
{
    PageImageJob job;
    job.Seq<CMWCmd_ZRAS3>()->SendStartPageCmd(1);
    // Start of page writes nothing at all, not even a marker pair.
    EXPECT_EQ(job.Out(), "");
}

TEST(SequencerPageImage, EndPage)
{
    struct Case {
        const char* name;
        bool roll, continuous, last, cancelled;
        uint32_t next;
        std::vector<Item> expected;
        uint32_t uncut;
    };
    // Read across: a cancelled page skips the flush and sends term and an AC block before FF,
    // while every other page flushes first. Only a roll page that is neither continuous nor last
    // gets the white object. A sheet ends with endp status 1 unless it is continuous (status 0). A
    // continuous sheet with no raster sends no endp and counts one uncut page.
    const Case cases[] = {
        {"cancelled", false, false, false, true, 500,
         {M{3}, kTerm0, kReset, kStartRemote, "\"AC\" 02 00 00 41", kEndRemote, kFF, M{4}}, 0},
        {"roll", true, false, false, false, 500, {kFlushed, M{3}, kWhite, Endp(0), M{4}}, 0},
        {"continuous roll", true, true, false, false, 500, {kFlushed, M{3}, Endp(0), M{4}}, 0},
        {"roll, last page", true, false, true, false, 500, {kFlushed, M{3}, Endp(0), M{4}}, 0},
        {"continuous sheet without raster", false, true, false, false, 0, {kFlushed, M{3}, M{4}}, 1},
        {"sheet without raster", false, false, false, false, 0, {kFlushed, M{3}, Endp(1), M{4}}, 0},
        {"continuous sheet", false, true, false, false, 500, {kFlushed, M{3}, Endp(0), M{4}}, 0},
        {"sheet", false, false, false, false, 500, {kFlushed, M{3}, Endp(1), M{4}}, 0},
    };
    for (const Case& c : cases) {
        // Each case runs on both the full and the short sequencer with the same expectation, so
        // end of page is the same for the two forms.
        for (bool shortForm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shortForm ? " short" : ""));
            PageImageJob job;
            if (c.roll) job.Flag(PM_EX_BR);
            if (c.continuous) job.Flag(PM_EX_SP);
            job.enc.next = c.next;
            std::unique_ptr<CMWCmd_ZRAS3> seq;
            if (shortForm) seq = job.Seq<CMWCmd_ZRAS3_1>();
            else seq = job.Seq<CMWCmd_ZRAS3>();
            // The cancel and last-page flags are set in PageResult before SendEndPageCmd, which
            // reads them from there.
            seq->PageResult().ulCancel = c.cancelled;
            seq->PageResult().ulLastPage = c.last;
            seq->SendEndPageCmd();
            EXPECT_EQ(job.Out(), Expect(c.expected));
            EXPECT_EQ(seq->PageResult().ulUncutPages, c.uncut);
        }
    }
}

// A failed flush or white object is the job's failure, not a silent loss.
TEST(SequencerPageImage, EncodeFailureIsThrown)
{
    // For both sheet and roll paper, the failing test encoder must make SendEndPageCmd throw a
    // const char*.
    for (bool roll : {false, true}) {
        PageImageJob job;
        if (roll) job.Flag(PM_EX_BR);
        job.enc.ok = false;
        auto seq = job.Seq<CMWCmd_ZRAS3>();
        EXPECT_THROW(seq->SendEndPageCmd(), const char*);
    }
    Job job;
    auto* sp = job.AddSpooler();
    CZRAS3V1_1 t{{360, 360}, {720, 720}, {1, 1}, {1, 1}, tagPOINT{0, 0}};
    // A null encode buffer is refused when the sequencer is made, with the same kind of throw.
    EXPECT_THROW(job.MakeOn<CMWCmd_ZRAS3>(sp, static_cast<CZRAS3V1*>(&t), static_cast<CEncodeBuffer*>(nullptr)),
                 const char*);
}

// Lines held for the next band of a cancelled page are dropped, not sent
// at the start of the next page.
TEST(SequencerPageImage, CancelledPageDropsHeldLines)
{
    Job job;
    auto* sp = job.AddSpooler();
    CZRAS3V1_1 t{{360, 360}, {720, 720}, {1, 1}, {1, 1}, tagPOINT{0, 0}};
    CEncodeRhv2Buffer enc(sp, &t, 1000);
    ASSERT_TRUE(enc.bInitEncodeBuffa(360, 0, 0, tagPOINT{0, 0}));
    std::vector<uint8_t> rows(4 * 16, 0x40);
    ZRAS3_tagBitmapParam p{rows.data(), 64, 0, 0, 16, 4};
    ZRAS3_tagTargetPositionForBitmap tp{0, 0, 16, 4, 0, 4};
    // Writing four rows to the real encoder leaves them held for a next band, as the held-row
    // check confirms before the sequencer is made.
    ASSERT_TRUE(enc.bWriteENCODEBuff(&p, 16, &tp, true));
    ASSERT_EQ(enc.sGetHeldRows(), 4);
    auto seq = job.MakeOn<CMWCmd_ZRAS3>(sp, static_cast<CZRAS3V1*>(&t), static_cast<CEncodeBuffer*>(&enc));
    seq->PageResult().ulCancel = 1;
    seq->SendEndPageCmd();
    // After the cancelled end of page, the held rows are gone and the output is only the cancel
    // sequence, with no encoded data ahead of marker 3.
    EXPECT_EQ(enc.sGetHeldRows(), 0);
    EXPECT_EQ(job.Out(), Expect({M{3}, kTerm0, kReset, kStartRemote, "\"AC\" 02 00 00 41", kEndRemote, kFF, M{4}}));
}

TEST(SequencerPageImage, EndDocDuplexAndDefault)
{
    struct Case {
        const char* name;
        bool duplex, alternate, closed, cancelled, noDefault;
        uint16_t mode;
        bool dp0, ld, ldShort;
    } const cases[] = {
        {"simplex", false, false, false, false, false, 1, false, true, true},
        {"open duplex", true, false, false, false, false, 1, false, false, false},
        {"closed duplex, mode 1", true, false, true, false, false, 1, true, true, true},
        {"cancelled duplex, mode 1", true, false, false, true, false, 1, true, true, true},
        {"cancelled duplex, mode 2", true, false, false, true, false, 2, false, true, true},
        {"closed duplex, mode 2", true, false, true, false, false, 2, true, true, true},
        {"open alternate duplex", false, true, false, false, false, 1, false, false, true},
        {"closed alternate duplex, mode 1", false, true, true, false, false, 1, true, true, true},
        {"closed alternate duplex, mode 2", false, true, true, false, false, 2, false, true, true},
        {"no default", false, false, false, false, true, 1, false, false, true},
    };
    enum Form { Full, Short, PageLanguage };
    for (const Case& c : cases) {
        for (Form form : {Full, Short, PageLanguage}) {
            SCOPED_TRACE(std::string(c.name) + " form " + std::to_string(form));
            PageImageJob job;
            job.RemoteCmd(0x400 | 0x20);
            job.cmd.usDuplexMode = c.mode;
            job.cmd.usJX01 = 1;
            if (c.duplex) job.Flag(PM_EX_DP);
            if (c.alternate) job.Flag(PM_EX_AD);
            if (c.closed) job.Flag(PM_EX_BJ);
            if (c.noDefault) job.Flag(PM_EX_NL);
            std::unique_ptr<CMWCmd> seq;
            if (form == Full) seq = job.Seq<CMWCmd_ZRAS3>();
            else if (form == Short) seq = job.Seq<CMWCmd_ZRAS3_1>();
            else seq = job.MakeOn<CMWCmd_ZRPAGE>(job.sp);
            seq->PageResult().ulCancel = c.cancelled;
            seq->SendEndDocCmd();
            // The page-language form opens with 1B 01, where both page-image forms send a reset.
            std::vector<Item> e{M{1}, form == PageLanguage ? "1B 01" : kReset, kStartRemote};
            if (form == Short) {
                if (c.ldShort) e.push_back(kLD);
                e.push_back(kJXEnd);
            } else {
                if (c.dp0) e.push_back(kDP0);
                if (c.ld) e.push_back(kLD);
                e.push_back(kJE);
            }
            e.push_back(kEndRemote);
            e.push_back(M{2});
            EXPECT_EQ(job.Out(), Expect(e));
        }
    }
}

TEST(SequencerPageImage, EndDocInkRestJXAndTrailer)
{
    PageImageJob job;
    job.RemoteCmd(0x8 | 0x2000);
    job.Mech(1u << 27);
    job.cmd.usJX29 = 0;
    job.cmd.usJX01 = 1;
    auto seq = job.Seq<CMWCmd_ZRAS3>();
    // The total length 7 shows up as 07 00, low byte first, at the end of the JX 29 block. The
    // three zero bytes after the remote block form the trailer.
    seq->SetTotalLength(7);
    seq->SendEndDocCmd();
    EXPECT_EQ(job.Out(), Expect({M{1}, kReset, kStartRemote, "\"IR\" 02 00 00 02", "\"JX\" 06 00 00 00 29 02 07 00",
                                 kLD, kJXEnd, kEndRemote, "00 00 00", M{2}}));

    PageImageJob quiet;
    quiet.RemoteCmd(0x8 | 0x20);
    quiet.Flag(PM_EX_NJ);
    quiet.Flag(PM_EX_BR);
    quiet.Seq<CMWCmd_ZRAS3>()->SendEndDocCmd();
    // This setup sends no JX blocks and no trailer, and its IR block ends in 00 instead of 02.
    EXPECT_EQ(quiet.Out(), Expect({M{1}, kReset, kStartRemote, "\"IR\" 02 00 00 00", kLD, kEndRemote, M{2}}));
}

// ---- page language ----------------------------------------------------------------

TEST(SequencerPageLanguage, StartDoc)
{
    Job job;
    job.Make<CMWCmd_ZRPAGE>()->SendStartDocCmd(0);
    // The same sequence as page-image start of document, but with PAGE mode instead of P3.
    EXPECT_EQ(job.Out(), Expect({M{9}, kReset, kReset, kStartRemote, kPM, kEndRemote, kPageMode, M{10}}));

    Job d4;
    d4.Remote(0x400);  // the remote block is sent all the same
    d4.RemoteCmd(0x2);
    d4.Make<CMWCmd_ZRPAGE>()->SendStartDocCmd(0);
    // D4 off goes first, ahead of the resets.
    EXPECT_EQ(d4.Out(), Expect({M{9}, kD4Off, kReset, kReset, kStartRemote, kPM, kEndRemote, kPageMode, M{10}}));
}

TEST(SequencerPageLanguage, StartPageOnColourChange)
{
    Job job;
    job.info.usLink11004_5 = 0x0203;
    job.info.usLink11000 = 5;
    auto seq = job.Make<CMWCmd_ZRPAGE>();
    // Builds the whole set of option commands between markers 11 and 12. duty is the four bytes
    // after the inkd command, colour the six bytes after 0A, and dir the one byte after di.
    auto full = [](const std::string& duty, const std::string& colour, int dir) {
        return Expect({M{11}, "1D \"2mw{E\" 02 03", "1D \"1di{E\" 0" + std::to_string(dir), "1D \"1ds{E\" 05",
                       "1D \"4inkd{E\" " + duty, "1D \"7;0;2;3cam{E\" 0A " + colour, M{12}});
    };
    seq->SetColorOption(1, 2, 3, 4, 5, 6, 7);  // the first option of a job is a change
    seq->SendStartPageCmd(0);
    // The first six option values become the colour bytes 01 to 06. Gamma, the seventh, is not
    // written, though a change to it still counts.
    EXPECT_EQ(job.Out(), full("00 00 04 00", "01 02 03 04 05 06", 1));
    seq->SetColorOption(1, 2, 3, 4, 5, 6, 7);
    seq->SendStartPageCmd(0);
    // An unchanged option gives only the empty marker pair.
    EXPECT_EQ(job.Out(), Expect({M{11}, M{12}}));
    seq->SetColorOption(1, 2, 3, 4, 5, 6, 8);  // gamma alone counts
    seq->SendStartPageCmd(0);
    EXPECT_EQ(job.Out(), full("00 00 04 00", "01 02 03 04 05 06", 1));
    seq->SendEndDocCmd();
    job.Out();
    seq->SetColorOption(1, 2, 3, 4, 5, 6, 8);  // after the end of document: a change again
    EXPECT_TRUE(seq->bColorOptionChanged());
    seq->SetColorOption(0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(seq->bColorOptionChanged());

    Job duty;
    // The duty 0x12345 is written as 00 01 23 45, high byte first. With PM_MW_HS set, the
    // direction byte becomes 0 instead of 1.
    duty.Option(MEDIAOPT_DUTY, &tagMEDIAOPT_8::duty, int32_t{0x12345});
    duty.info.usLink11004_5 = 0x0203;
    duty.info.usLink11000 = 5;
    duty.info.ulMwFlag[PM_MW_HS] = 1;
    auto withDuty = duty.Make<CMWCmd_ZRPAGE>();
    withDuty->SetColorOption(0, 0, 0, 0, 0, 0, 0);
    withDuty->SendStartPageCmd(0);
    EXPECT_EQ(duty.Out(), full("00 01 23 45", "00 00 00 00 00 00", 0));
}

TEST(SequencerPageLanguage, EndPage)
{
    struct Case {
        const char* name;
        bool newer, lf, continuous;
        uint16_t bin;
        uint32_t feed, endLine;
        std::vector<Item> expected;
        uint32_t uncut;
    };
    // FF is sent in every case except the empty continuous pages of the newer set, which send
    // nothing between the markers and count one uncut page. LF goes before FF only when PM_EX_BS
    // is set and the page is empty (endLine 0), and the older set ignores PM_EX_SP.
    const Case cases[] = {
        {"newer, printed", true, true, false, BIN_ID_CUT_SHEET, 0, 10, {M{3}, kFF, M{4}}, 0},
        {"newer, empty with LF", true, true, false, BIN_ID_CUT_SHEET, 0, 0, {M{3}, kLF, kFF, M{4}}, 0},
        {"newer, empty with LF, sheet feeder", true, true, false, BIN_ID_ASF, 1, 0, {M{3}, kLF, kFF, M{4}}, 0},
        {"newer, empty continuous with feed", true, true, true, BIN_ID_CUT_SHEET, 1, 0, {M{3}, M{4}}, 1},
        {"newer, empty continuous", true, false, true, BIN_ID_CUT_SHEET, 0, 0, {M{3}, M{4}}, 1},
        {"newer, empty", true, false, false, BIN_ID_CUT_SHEET, 0, 0, {M{3}, kFF, M{4}}, 0},
        {"older, empty with LF", false, true, false, BIN_ID_CUT_SHEET, 0, 0, {M{3}, kLF, kFF, M{4}}, 0},
        {"older, printed with LF", false, true, false, BIN_ID_CUT_SHEET, 0, 10, {M{3}, kFF, M{4}}, 0},
        {"older, empty", false, false, true, BIN_ID_CUT_SHEET, 0, 0, {M{3}, kFF, M{4}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        if (c.newer) job.Remote(0x8000);
        if (c.lf) job.Flag(PM_EX_BS);
        if (c.continuous) job.Flag(PM_EX_SP);
        job.prt.bin_ID = c.bin;
        job.info.ulLink10005 = c.feed;
        auto seq = job.Make<CMWCmd_ZRPAGE>();
        // endLine 0 is what makes a page count as empty in these cases.
        seq->PageResult().ulEndLine = c.endLine;
        seq->SendEndPageCmd();
        EXPECT_EQ(job.Out(), Expect(c.expected));
        EXPECT_EQ(seq->PageResult().ulUncutPages, c.uncut);
    }
}
