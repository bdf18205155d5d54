// Job information ("JS"/"JU"/"JH"/"HD", "JX"), dot counts and the end of
// document.
#include <cstring>

#include "SequencerFixture.h"

using namespace seqtest;

namespace {

const std::string kLD = "\"LD\" 00 00";
const std::string kJE = "\"JE\" 01 00 00";

// An empty text stands for an absent one; hdd holds the raw HDD option bytes.
struct Texts {
    std::string doc, owner, host, vendor, os, media;
    std::vector<uint8_t> hdd;
};

// Fills version-6 job data; each empty text becomes a null pointer with size 0, otherwise the job
// keeps its own copy and the pointer refers to it.
void SetJob(Job& j, const Texts& t)
{
    j.withJob = true;
    j.jobData.version = 6;
    auto set = [&](const std::string& s, const char*& p, uint32_t& n) {
        p = s.empty() ? nullptr : j.texts.emplace_back(s).c_str();
        n = static_cast<uint32_t>(s.size());
    };
    set(t.doc, j.jobData.lpszDocName, j.jobData.DocNameSize);
    set(t.owner, j.jobData.lpszOwnerName, j.jobData.OwnerNameSize);
    set(t.host, j.jobData.lpszHostName, j.jobData.HostNameSize);
    set(t.vendor, j.jobData.lpszVenderInfo, j.jobData.VenderInfoSize);
    set(t.os, j.jobData.lpszOsVerInfo, j.jobData.OsVerInfoSize);
    set(t.media, j.jobData.lpszMediaInfo, j.jobData.MediaInfoSize);
    j.jobData.lpHDDOption = t.hdd.empty() ? nullptr : j.blobs.emplace_back(t.hdd).data();
    j.jobData.NumHDDOption = static_cast<int32_t>(t.hdd.size());
    // Host name type 1 and job ID 0x01020304 show up as 01 04 03 02 01 in "JH" and in JX item 20,
    // the ID little-endian.
    j.jobData.HostNameType = 1;
    j.jobData.dwJobID = 0x01020304;
}

// Sets the fourteen listed switches to 0, the setting under which the tests below get every JX
// item the job data allows.
void AllJXSwitchesOn(tagPRTCMDINFO& c)
{
    for (uint16_t tagPRTCMDINFO::*sw :
         {&tagPRTCMDINFO::usJX01, &tagPRTCMDINFO::usJX02, &tagPRTCMDINFO::usJX0F, &tagPRTCMDINFO::usJX08,
          &tagPRTCMDINFO::usJX20, &tagPRTCMDINFO::usJX0C, &tagPRTCMDINFO::usJX0D, &tagPRTCMDINFO::usJX18,
          &tagPRTCMDINFO::usJX17, &tagPRTCMDINFO::usJX19, &tagPRTCMDINFO::usJX10, &tagPRTCMDINFO::usJX21,
          &tagPRTCMDINFO::usJX29, &tagPRTCMDINFO::usJX2B})
        c.*sw = 0;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// "JX", u16 payload length + 2, 00 00, payload.
Bytes JX(const Bytes& payload)
{
    // The length counts the two zero bytes after it: a 3-byte payload is written 05 00 00 00.
    const std::size_t n = payload.size() + 2;
    return Cat({Text("JX"), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 0}, payload});
}

}  // namespace

TEST(SequencerJobInfo, JXItemsWithTheirLimits)
{
    Job job;
    // Texts longer than their items allow: document 100, host 40, vendor 50, media 12, plus three
    // HDD option bytes.
    const Texts t{std::string(100, 'D'), std::string(10, 'O'), std::string(40, 'H'),
                  std::string(50, 'V'), "OSV", std::string(12, 'M'), {0xA1, 0xA2, 0xA3}};
    SetJob(job, t);
    // DisablePrinterErrorCheck gives item 2B 01 01, and PM_EX_CP with two copies gives 0F 02 02
    // 00.
    job.jobData.DisablePrinterErrorCheck = 1;
    job.Flag(PM_EX_CP);
    job.prt.num_copy = 2;
    AllJXSwitchesOn(job.cmd);
    auto seq = job.Make<CMWCmd_ZRAS2>();
    seq->SendJXStartCmd();
    // Item 02 pads the HDD bytes with zeros to 8; item 20 holds type, ID and at most 32 host
    // bytes, so 0x25 = 32 + 5; item 0D sends the whole 40-byte host; 0x60 is 96.
    const Bytes payload = Cat({
        qztest::Hex("01 01 01"),
        qztest::Hex("02 08 A1 A2 A3 00 00 00 00 00"),
        qztest::Hex("08 60"), Rep('D', 96),                          // cut to 96
        qztest::Hex("20 25 01 04 03 02 01"), Rep('H', 32),           // cut to 32, length + 5
        qztest::Hex("0C 0A"), Rep('O', 10),
        qztest::Hex("0D 28"), Rep('H', 40),
        qztest::Hex("0F 02 02 00"),
        qztest::Hex("18 28"), Rep('V', 40),                          // cut to 40
        qztest::Hex("17 03"), Text("OSV"),
        qztest::Hex("19 0A"), Rep('M', 10),                          // cut to 10
        qztest::Hex("2B 01 01"),
    });
    EXPECT_EQ(job.Out(), Expect({JX(payload)}));
}

TEST(SequencerJobInfo, JXSuppressionSwitchesAndShortForm)
{
    // Host, vendor and OS are empty, so their items never appear.
    const Texts t{"doc", "me", "", "", "", "mm", {}};

    // Suppressed: only the media information and the error-check item remain.
    Job job;
    SetJob(job, t);
    job.jobData.DisablePrinterErrorCheck = 1;
    AllJXSwitchesOn(job.cmd);
    // PM_EX_NJ drops items 01 to 17 but keeps media item 19 and 2B.
    job.Flag(PM_EX_NJ);
    job.Make<CMWCmd_ZRAS2>()->SendJXStartCmd();
    EXPECT_EQ(job.Out(), Expect({JX(qztest::Hex("19 02 \"mm\" 2B 01 01"))}));

    // Switches off except the document name.
    Job some;
    SetJob(some, t);
    some.cmd.usJX08 = 1;
    some.Make<CMWCmd_ZRAS2>()->SendJXStartCmd();
    EXPECT_EQ(some.Out(), Expect({JX(qztest::Hex("08 03 \"doc\""))}));

    // No switch on: no command at all.
    Job none;
    SetJob(none, t);
    none.Make<CMWCmd_ZRAS2>()->SendJXStartCmd();
    EXPECT_EQ(none.Out(), "");

    // Without job data: default HDD bytes and one copy.
    Job bare;
    // No job data: item 02 is 01 01 followed by six zeros, and item 0F holds one copy.
    AllJXSwitchesOn(bare.cmd);
    bare.Make<CMWCmd_ZRAS2>()->SendJXStartCmd();
    EXPECT_EQ(bare.Out(), Expect({JX(qztest::Hex("01 01 01 02 08 01 01 00 00 00 00 00 00 0F 02 01 00"))}));

    // The short form ignores the switches.
    Job shortForm;
    SetJob(shortForm, t);
    // Items 01, 08, 0C and 19 only; the empty texts are still left out.
    shortForm.Make<CMWCmd_ZRAS2_1>()->SendJXStartCmd();
    EXPECT_EQ(shortForm.Out(), Expect({JX(qztest::Hex("01 01 01 08 03 \"doc\" 0C 02 \"me\" 19 02 \"mm\""))}));

    // But not the suppression flag: items 01 to 17 go, as in the full form
    // (and as the short end of document leaves out its "JX" 01 02).
    Job quietShort;
    SetJob(quietShort, t);
    quietShort.Flag(PM_EX_NJ);
    // CMWCmd_ZRAS2_2 is another short form, here with PM_EX_NJ.
    quietShort.Make<CMWCmd_ZRAS2_2>()->SendJXStartCmd();
    EXPECT_EQ(quietShort.Out(), Expect({JX(qztest::Hex("19 02 \"mm\""))}));

    Job quietBare;
    quietBare.Flag(PM_EX_NJ);
    // With neither job data nor media, nothing remains to send.
    quietBare.Make<CMWCmd_ZRAS2_1>()->SendJXStartCmd();
    EXPECT_EQ(quietBare.Out(), "");
}

TEST(SequencerJobInfo, JobStartUserHostAndHD)
{
    Job job;
    job.Remote(0x8000);
    job.Mech(0x2 | 0x2000 | (1u << 18) | (1u << 24) | (1u << 25));
    // Link 12245 value 9 is sent as "IK" 02 00 00 09, and PM_EX_NC adds "NC" with 01.
    job.info.usLink12245 = 9;
    job.Flag(PM_EX_NC);
    SetJob(job, {"doc", "me", "hst", "V", "OSVERSION1X", "m", {}});
    job.Make<CMWCmd_ZRAS2>()->SendJS_JU_JH_HD_StartCmd();
    // JS length is three zero bytes, the name and a terminator: 3 + 3 + 1 = 7; HD length 0x2A = 42
    // is a zero byte, type 01 and 40 padded vendor bytes; media type 04 pads to 10, giving 0x0C.
    EXPECT_EQ(job.Out(),
              Expect({"\"IK\" 02 00 00 09", "\"NC\" 02 00 00 01", "\"JS\" 07 00 00 00 00 \"doc\" 00",
                      "\"JH\" 09 00 00 01 04 03 02 01 \"hst\"", "\"JU\" 05 00 00 00 00 \"me\"",
                      "\"HD\" 2A 00 00 01 \"V\"", Rep(' ', 39),   // vendor padded to 40
                      // OS version of 11 bytes: not sent
                      "\"HD\" 0C 00 00 04 \"m\"", Rep(' ', 9)}));

    // Without job data; the older set sends no "JU".
    Job bare;
    bare.Remote(0x8000);
    bare.Mech(0x2);
    bare.Make<CMWCmd_ZRAS2>()->SendJS_JU_JH_HD_StartCmd();
    // Empty names still send JS with length 4 and JU with length 3.
    EXPECT_EQ(bare.Out(), Expect({"\"JS\" 04 00 00 00 00 00", "\"JU\" 03 00 00 00 00"}));
    bare.Remote(0);
    bare.Make<CMWCmd_ZRAS2>()->SendJS_JU_JH_HD_StartCmd();
    EXPECT_EQ(bare.Out(), Expect({"\"JS\" 04 00 00 00 00 00"}));

    // Suppressed: only the media "HD".
    Job quiet;
    quiet.Mech(0x2 | (1u << 18));
    quiet.Flag(PM_EX_NJ);
    SetJob(quiet, {"doc", "me", "hst", "V", "OS", "m", {}});
    quiet.Make<CMWCmd_ZRAS2>()->SendJS_JU_JH_HD_StartCmd();
    EXPECT_EQ(quiet.Out(), Expect({"\"HD\" 0C 00 00 04 \"m\"", Rep(' ', 9)}));
}

TEST(SequencerJobInfo, HDTextsFillTheirFieldOrAreLeftOut)
{
    // Vendor 40 bytes: sent without padding; 41 bytes: not sent (no cut).
    // OS version of exactly 10 bytes is sent as it is.
    struct Case {
        std::size_t vendor;
        bool sent;
    } const cases[] = {{40, true}, {41, false}};
    for (const Case& c : cases) {
        Job job;
        // Only JS, the vendor HD when it fits and the OS HD are expected, since the other texts
        // are empty.
        SetJob(job, {"", "", "", std::string(c.vendor, 'V'), "0123456789", "", {}});
        job.Mech(0x2 | (1u << 18));
        job.Make<CMWCmd_ZRAS2>()->SendJS_JU_JH_HD_StartCmd();
        std::vector<Item> expected{"\"JS\" 04 00 00 00 00 00"};
        if (c.sent) expected.push_back(Cat({qztest::Hex("\"HD\" 2A 00 00 01"), Rep('V', 40)}));
        expected.push_back("\"HD\" 0C 00 00 02 \"0123456789\"");
        EXPECT_EQ(job.Out(), Expect(expected)) << c.vendor;
    }
}

TEST(SequencerJobInfo, LongNamesAreBounded)
{
    Job job;
    job.Mech(0x2);
    const std::string longName(5000, 'x');
    SetJob(job, {longName, "", "", "", "", "", {}});
    job.Make<CMWCmd_ZRAS2>()->SendJS_JU_JH_HD_StartCmd();
    // 2 zero bytes + 500 name bytes: "JS" (504) 00 ... 00 = 508 bytes.
    const Bytes expected = Cat({Text("JS"), qztest::Hex("F8 01 00 00 00"), Rep('x', 500), {0}});
    EXPECT_EQ(job.Out(), Expect({expected}));
}

TEST(SequencerDotCount, ScaledPerPlaneThroughThePlaneMap)
{
    Job job;
    // Three 12-byte records are wanted; each usDotCount slot picks a source entry counting from 1,
    // with 0 meaning none.
    job.info.lDotCountRecords = 3;
    job.info.usDotCount[0] = 2;
    job.info.usDotCount[1] = 0;
    job.info.usDotCount[2] = 7;  // beyond the two source entries: zeros
    // Scale 2 multiplies each count by 4: entry 2 is {4, 5, 6}, giving 16, 20, 24.
    job.info.sDotScale = 2;
    auto seq = job.Make<CMWCmd_ZRAS2>();
    const tagSMLDATA counts[2] = {{1, 2, 3}, {4, 5, 6}};
    seq->SetDotCount(counts, 2, 36);
    ASSERT_EQ(seq->GetDotCountSize(), 36u);
    uint32_t out[9];
    std::memcpy(out, seq->GetDotCount(), sizeof out);
    const uint32_t expected[9] = {16, 20, 24, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(out, out + 9, expected));

    // The record count is capped at the 16 stored slots and the array size.
    job.info.lDotCountRecords = 40;
    // Every slot picks entry 1, {1, 2, 3}, so each filled record begins with 4.
    for (auto& i : job.info.usDotCount) i = 1;
    auto many = job.Make<CMWCmd_ZRAS2>();
    // 240 bytes make room for 20 records; only the first 16 are filled.
    many->SetDotCount(counts, 2, 12 * 20);
    uint32_t all[60];
    std::memcpy(all, many->GetDotCount(), sizeof all);
    for (int p = 0; p < 20; ++p) EXPECT_EQ(all[p * 3], p < 16 ? 4u : 0u) << p;
    many->SetDotCount(counts, 2, 20);  // one whole record only
    EXPECT_EQ(many->GetDotCountSize(), 20u);

    // A null source or a zero size leaves no dot-count array.
    many->SetDotCount(nullptr, 2, 24);
    EXPECT_EQ(many->GetDotCountSize(), 0u);
    many->SetDotCount(counts, 2, 0);
    EXPECT_EQ(many->GetDotCountSize(), 0u);
}

TEST(SequencerJobInfo, EndOfJobItems)
{
    Job job;
    AllJXSwitchesOn(job.cmd);
    // Two records: entry 2 scaled, then an all-zero one.
    job.info.lDotCountRecords = 2;
    job.info.usDotCount[0] = 2;
    job.info.usDotCount[1] = 0;
    job.info.sDotScale = 2;
    auto seq = job.Make<CMWCmd_ZRAS2>();
    const tagSMLDATA counts[2] = {{1, 2, 3}, {4, 5, 6}};
    seq->SetDotCount(counts, 2, 24);
    seq->SetTotalLength(0x1234);
    seq->PageResult().ulPageNo = 5;
    seq->PageResult().ulUncutPages = 2;
    // Item 10 is the page number less the uncut pages, 5 - 2 = 3; item 21 carries the 24-byte
    // array (16, 20, 24, then 12 zero bytes); item 29 holds the total length 0x1234 little-endian.
    seq->SendJXPredictionInfoCmd();
    EXPECT_EQ(job.Out(), Expect({JX(Cat({qztest::Hex("10 02 03 00 21 18 10 00 00 00 14 00 00 00 18 00 00 00"),
                                         Rep(0, 12), qztest::Hex("29 02 34 12")}))}));
    EXPECT_EQ(seq->PageResult().ulUncutPages, 0u);
    EXPECT_EQ(seq->GetDotCountSize(), 0u);  // freed once sent

    // On roll paper the page item is 1; an array over 255 bytes is left out.
    job.Flag(PM_EX_BR);
    job.info.lDotCountRecords = 16;
    // A new sequencer: total length 0 and the page number taken from the job.
    auto roll = job.Make<CMWCmd_ZRAS2>();
    // 264 bytes exceed the 255 an item length can hold, so item 21 is left out.
    roll->SetDotCount(counts, 2, 12 * 22);
    roll->SendJXPredictionInfoCmd();
    EXPECT_EQ(job.Out(), Expect({JX(qztest::Hex("10 02 01 00 29 02 00 00"))}));

    // The end item is 01 01 02, where the start item was 01 01 01.
    roll->SendJXEndCmd();
    EXPECT_EQ(job.Out(), Expect({JX(qztest::Hex("01 01 02"))}));
}

TEST(SequencerEndDoc, DuplexAndDefaultRules)
{
    struct Case {
        const char* name;
        bool duplex, alternate, closed, cancelled;
        uint16_t mode;
        bool dp0, ld;
    } const cases[] = {
        {"simplex", false, false, false, false, 1, false, true},
        {"open duplex keeps its settings", true, false, false, false, 1, false, false},
        {"closed duplex, mode 1", true, false, true, false, 1, true, true},
        {"cancelled duplex, mode 1", true, false, false, true, 1, true, true},
        {"cancelled duplex, mode 2 needs the closed flag", true, false, false, true, 2, false, true},
        {"closed duplex, mode 2", true, false, true, false, 2, true, true},
        {"alternate duplex", false, true, false, false, 1, true, true},
        {"alternate duplex, mode 2", false, true, false, false, 2, false, true},
    };
    for (const Case& c : cases) {
        Job job;
        job.RemoteCmd(0x400 | 0x20);
        job.cmd.usDuplexMode = c.mode;
        if (c.duplex) job.Flag(PM_EX_DP);
        if (c.alternate) job.Flag(PM_EX_AD);
        if (c.closed) job.Flag(PM_EX_BJ);
        auto seq = job.Make<CMWCmd_ZRAS2>();
        seq->PageResult().ulCancel = c.cancelled ? 1 : 0;
        seq->SendEndDocCmd();
        // Each end of document is framed by M{1}, reset and start remote, then end remote and
        // M{2}; only DP 00 and LD vary with the case.
        std::vector<Item> expected{M{1}, kReset, kStartRemote};
        if (c.dp0) expected.push_back(std::string("\"DP\" 02 00 00 00"));
        if (c.ld) expected.push_back(kLD);
        expected.push_back(kJE);
        expected.push_back(kEndRemote);
        expected.push_back(M{2});
        EXPECT_EQ(job.Out(), Expect(expected)) << c.name;
    }
}

TEST(SequencerEndDoc, InkRestJXTrailerAndSuppression)
{
    Job job;
    // With these remote and mechanism bits, "IR" carries 02, the JX total length 7 goes before LD,
    // and 00 00 00 follows end remote.
    job.RemoteCmd(0x8 | 0x20 | 0x2000);
    job.Mech(1u << 27);
    job.cmd.usJX01 = 0;
    job.cmd.usJX29 = 0;
    auto seq = job.Make<CMWCmd_ZRAS2>();
    seq->SetTotalLength(7);
    seq->SendEndDocCmd();
    EXPECT_EQ(job.Out(), Expect({M{1}, kReset, kStartRemote, "\"IR\" 02 00 00 02", JX(qztest::Hex("29 02 07 00")), kLD,
                                 JX(qztest::Hex("01 01 02")), kEndRemote, "00 00 00", M{2}}));

    Job quiet;
    quiet.RemoteCmd(0x8 | 0x20);
    // PM_EX_NJ, PM_EX_NL and PM_EX_BR together leave out both JX items and LD, and IR carries 00.
    quiet.Flag(PM_EX_NJ);
    quiet.Flag(PM_EX_NL);
    quiet.Flag(PM_EX_BR);
    quiet.Make<CMWCmd_ZRAS2>()->SendEndDocCmd();
    EXPECT_EQ(quiet.Out(), Expect({M{1}, kReset, kStartRemote, "\"IR\" 02 00 00 00", kEndRemote, M{2}}));
}

TEST(SequencerEndDoc, ShortForm)
{
    struct Case {
        bool duplex, closed, cancelled, suppressed, ld;
    } const cases[] = {
        {false, false, false, false, true},
        {true, false, false, false, false},
        {true, true, false, false, true},
        {true, false, true, true, true},
    };
    for (const Case& c : cases) {
        Job job;
        // Item 01 is switched on, so the closing JX 01 02 is sent unless PM_EX_NJ suppresses it.
        job.cmd.usJX01 = 0;
        if (c.duplex) job.Flag(PM_EX_DP);
        if (c.closed) job.Flag(PM_EX_BJ);
        if (c.suppressed) job.Flag(PM_EX_NJ);
        // In this short form DP is never sent, and LD only for simplex, closed duplex or cancelled
        // duplex.
        auto seq = job.Make<CMWCmd_ZRAS2_2>();
        seq->PageResult().ulCancel = c.cancelled;
        seq->SendEndDocCmd();
        std::vector<Item> expected{M{1}, kReset, kStartRemote};
        if (c.ld) expected.push_back(kLD);
        if (!c.suppressed) expected.push_back(JX(qztest::Hex("01 01 02")));
        expected.push_back(kEndRemote);
        expected.push_back(M{2});
        EXPECT_EQ(job.Out(), Expect(expected));
    }
}
