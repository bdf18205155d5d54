/*
 * Tests a command encoder that writes one printer command at a time into its own scratch buffer,
 * which Data() exposes. Each call returns the number of bytes it wrote. A table of cases runs
 * every encoder member on a fresh, pre-filled converter and compares the bytes with hex taken from
 * the command tables. It also checks that nothing past the returned count changed. Further tests
 * cover the plane tables, clamping of long data to the buffer, and framing a payload that already
 * sits in the buffer. The last test rebuilds a job header and trailer item by item, then compares
 * them with what StartJob and EndJob send through the swapped-in output and clock hooks.
 */
#include "command/CPCommandConv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/HostState.h"
#include "api/PrintStream.h"
#include "support/Hex.h"

using qztest::Hex;
using qztest::ToHex;

namespace {

// Three bytes of text, used wherever a command copies caller data verbatim; it is passed with
// counts of 2 and 3 to show that only n bytes are taken.
const uint8_t kDoc[] = {'d', 'o', 'c'};
// Shorter than the fixed 8- and 9-byte fields, so the cases show the zero padding that follows the
// copied bytes.
const uint8_t kSeq[] = {0x0A, 0x0B, 0x0C};
// Longer than those fixed fields, so the cases show the count being clamped: only the first 9 or 8
// bytes appear.
const uint8_t kTwelve[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// One row of the encoder table: a name shown through SCOPED_TRACE, a call made on a fresh
// converter that returns the byte count, and the expected bytes.
struct EncoderCase {
    const char* name;
    std::function<int(CPCommandConv&)> call;
    // Parsed by Hex, where quoted text stands for its ASCII bytes. An empty string means the call
    // must return 0 and leave the buffer unchanged.
    const char* expected; // bytes written, as read off the command tables
};

// Every member with arguments and the bytes worked out from the command tables.
const EncoderCase kCases[] = {
    // ESC commands.
    {"ResetPrinter", [](CPCommandConv& c) { return c.ResetPrinter(); }, "1B 40"},
    {"SelectUnidir", [](CPCommandConv& c) { return c.SelectUnidir(1); }, "1B 55 01"},
    {"SetUnit", [](CPCommandConv& c) { return c.SetUnit(10); }, "1B 28 55 01 00 0A"},
    {"SetUnitEx base 1440", [](CPCommandConv& c) { return c.SetUnitEx(360, 720); },
     "1B 28 55 05 00 04 04 02 A0 05"},
    {"SetUnitEx multiple of 150", [](CPCommandConv& c) { return c.SetUnitEx(300, 600); },
     "1B 28 55 05 00 02 02 01 58 02"},
    {"SetUnitEx only b multiple of 150", [](CPCommandConv& c) { return c.SetUnitEx(360, 300); },
     "1B 28 55 05 00 01 01 01 68 01"},
    {"SetUnitEx b above 1440", [](CPCommandConv& c) { return c.SetUnitEx(720, 2880); },
     "1B 28 55 05 00 04 04 01 40 0B"},
    {"SetUnitEx a above 1440", [](CPCommandConv& c) { return c.SetUnitEx(2880, 720); },
     "1B 28 55 05 00 01 01 04 40 0B"},
    {"SetUnitEx quotient cut to a byte", [](CPCommandConv& c) { return c.SetUnitEx(2000, 7); },
     "1B 28 55 05 00 01 01 1D D0 07"}, // 2000 / 7 = 285 = 0x11D
    {"SetUnitEx zero refused", [](CPCommandConv& c) { return c.SetUnitEx(360, 0); }, ""},
    {"SetUnitEx zero a refused", [](CPCommandConv& c) { return c.SetUnitEx(0, 720); }, ""},
    {"SetDataProcSetting", [](CPCommandConv& c) { return c.SetDataProcSetting(kSeq, 3); },
     "1B 28 41 09 00 0A 0B 0C 00 00 00 00 00 00"},
    {"SetDataProcSetting n above 9", [](CPCommandConv& c) { return c.SetDataProcSetting(kTwelve, 12); },
     "1B 28 41 09 00 01 02 03 04 05 06 07 08 09"},
    {"SetDataProcSetting negative n", [](CPCommandConv& c) { return c.SetDataProcSetting(kTwelve, -1); },
     "1B 28 41 09 00 00 00 00 00 00 00 00 00 00"},
    {"SelectBin", [](CPCommandConv& c) { return c.SelectBin(67); }, "1B 19 43"},
    {"SelectPrinterMW", [](CPCommandConv& c) { return c.SelectPrinterMW(2); }, "1B 28 69 01 00 02"},
    {"SelectPrinterMWEx", [](CPCommandConv& c) { return c.SelectPrinterMWEx(1, 2, 3); },
     "1B 28 69 03 00 01 02 03"},
    {"SelectDotsize", [](CPCommandConv& c) { return c.SelectDotsize(0x1234); },
     "1B 28 65 02 00 00 34"},
    {"SelectDotsizeEx", [](CPCommandConv& c) { return c.SelectDotsizeEx(0x0111); },
     "1B 28 65 02 00 00 11"},
    {"SelectBlackPrintMode", [](CPCommandConv& c) { return c.SelectBlackPrintMode(1); },
     "1B 28 4B 02 00 01 01"},
    {"SelectDriverColorSetting", [](CPCommandConv& c) { return c.SelectDriverColorSetting(3); },
     "1B 28 4B 02 00 02 03"},
    {"SelectMonoMode", [](CPCommandConv& c) { return c.SelectMonoMode(0x0105); },
     "1B 28 4B 02 00 00 05"},
    {"SetPageLength", [](CPCommandConv& c) { return c.SetPageLength(0x1234); },
     "1B 28 43 02 00 34 12"},
    {"SetPageLengthEx", [](CPCommandConv& c) { return c.SetPageLengthEx(0x12345678); },
     "1B 28 43 04 00 78 56 34 12"},
    {"SetPageFormat", [](CPCommandConv& c) { return c.SetPageFormat(0x0102, 0x0304); },
     "1B 28 63 04 00 02 01 04 03"},
    {"SetPageFormatEx", [](CPCommandConv& c) { return c.SetPageFormatEx(0x01020304, 0x05060708); },
     "1B 28 63 08 00 04 03 02 01 08 07 06 05"},
    {"SetPaperDimension", [](CPCommandConv& c) { return c.SetPaperDimension(0x11223344, 0x55667788); },
     "1B 28 53 08 00 44 33 22 11 88 77 66 55"},
    {"SetRelFineHPos", [](CPCommandConv& c) { return c.SetRelFineHPos(0x0102); },
     "1B 28 5C 04 00 A0 05 02 01"},
    {"CarriageReturn", [](CPCommandConv& c) { return c.CarriageReturn(); }, "0D"},
    {"FormFeed", [](CPCommandConv& c) { return c.FormFeed(); }, "0C"},
    {"LineFeed", [](CPCommandConv& c) { return c.LineFeed(); }, "0A"},
    {"SetAbsHPos", [](CPCommandConv& c) { return c.SetAbsHPos(0x0102); }, "1B 24 02 01"},
    {"SetRelHPos", [](CPCommandConv& c) { return c.SetRelHPos(0x0304); }, "1B 5C 04 03"},
    {"SetAbsVPos", [](CPCommandConv& c) { return c.SetAbsVPos(0x0506); }, "1B 28 56 02 00 06 05"},
    {"SetRelVPos", [](CPCommandConv& c) { return c.SetRelVPos(0x0708); }, "1B 28 76 02 00 08 07"},
    {"SetRelVPosV2", [](CPCommandConv& c) { return c.SetRelVPosV2(0x01020304); },
     "1B 28 76 04 00 04 03 02 01"},
    {"SetRelVPosV3", [](CPCommandConv& c) { return c.SetRelVPosV3(0x01020304); },
     "1B 28 76 05 00 04 03 02 01 01"},
    {"SelectColorLt plane 4",
     [](CPCommandConv& c) { return c.SelectColorLt(CPCommandConv::PlaneToWColor.at(4)); },
     "1B 28 72 02 00 01 02"},
    {"SelectColorLt plane 2",
     [](CPCommandConv& c) { return c.SelectColorLt(CPCommandConv::PlaneToWColor.at(2)); },
     "1B 28 72 02 00 00 04"},
    {"ForcePrint", [](CPCommandConv& c) { return c.ForcePrint(); }, "1B 06"},
    {"SetGraphicsMode", [](CPCommandConv& c) { return c.SetGraphicsMode(); }, "1B 28 47 01 00 01"},
    {"SelectPrintSpeed", [](CPCommandConv& c) { return c.SelectPrintSpeed(2); }, "1B 28 73 01 00 02"},
    {"PrintRasterGraphics", [](CPCommandConv& c) { return c.PrintRasterGraphics(1, 2, 3, 4, 0x0506); },
     "1B 2E 01 02 03 04 06 05"},
    {"SelectColor plane 3",
     [](CPCommandConv& c) { return c.SelectColor(CPCommandConv::PlaneToColor.at(3)); }, "1B 72 00"},
    {"SelectColor plane 0",
     [](CPCommandConv& c) { return c.SelectColor(CPCommandConv::PlaneToColor.at(0)); }, "1B 72 02"},
    {"SetImageResolution", [](CPCommandConv& c) { return c.SetImageResolution(360, 720); },
     "1B 28 44 04 00 A0 05 04 02"},
    {"SetImageResolution multiple of 150", [](CPCommandConv& c) { return c.SetImageResolution(600, 300); },
     "1B 28 44 04 00 58 02 01 02"},
    {"SetImageResolution zero refused", [](CPCommandConv& c) { return c.SetImageResolution(0, 720); }, ""},
    {"SetNextPage", [](CPCommandConv& c) { return c.SetNextPage(1); }, "1B 28 6A 01 00 01"},
    {"SetOverprint", [](CPCommandConv& c) { return c.SetOverprint(2); }, "1B 28 45 02 00 00 02"},
    {"SetLineAdvanceAmount", [](CPCommandConv& c) { return c.SetLineAdvanceAmount(60); }, "1B 2B 3C"},
    {"SendESC", [](CPCommandConv& c) { return c.SendESC(); }, "1B"},
    // Fixed sequences.
    {"StartRemote", [](CPCommandConv& c) { return c.StartRemote(); }, "1B 28 52 08 00 00 \"REMOTE1\""},
    {"EndRemote", [](CPCommandConv& c) { return c.EndRemote(); }, "1B 00 00 00"},
    {"SendD4OffMode", [](CPCommandConv& c) { return c.SendD4OffMode(); },
     "00 00 00 1B 01 \"@VQZ 1284.4\" 0A \"@VQZ\" 20 20 20 20 20 0A"},
    {"StartZRAS3Mode", [](CPCommandConv& c) { return c.StartZRAS3Mode(); }, "1B 28 52 03 00 00 \"P3\""},
    {"EndZRAS3Mode", [](CPCommandConv& c) { return c.EndZRAS3Mode(); }, "1B 40"},
    {"StartZRPageMode", [](CPCommandConv& c) { return c.StartZRPageMode(); },
     "1B 28 52 05 00 00 \"PAGE\""},
    {"EndZRPageMode", [](CPCommandConv& c) { return c.EndZRPageMode(); }, "1B 01"},
    {"SendBlank 3", [](CPCommandConv& c) { return c.SendBlank(3); }, "00 00 00"},
    {"SendBlank 0", [](CPCommandConv& c) { return c.SendBlank(0); }, ""},
    {"SendBlank negative", [](CPCommandConv& c) { return c.SendBlank(-5); }, ""},
    // Remote commands.
    {"LoadDefault", [](CPCommandConv& c) { return c.LoadDefault(); }, "\"LD\" 00 00"},
    {"SetMechSeq", [](CPCommandConv& c) { return c.SetMechSeq(5); }, "\"SN\" 03 00 00 00 05"},
    {"SetGapSeq", [](CPCommandConv& c) { return c.SetGapSeq(6); }, "\"SN\" 03 00 00 01 06"},
    {"SelectMechSeq", [](CPCommandConv& c) { return c.SelectMechSeq(7, 8); }, "\"SN\" 03 00 00 07 08"},
    {"SelectMechSeq_04H", [](CPCommandConv& c) { return c.SelectMechSeq_04H(4, 3, kSeq); },
     "\"SN\" 05 00 00 04 0A 0B 0C"},
    {"SelectMechSeq_04HVer3", [](CPCommandConv& c) { return c.SelectMechSeq_04HVer3(); },
     "\"SN\" 01 00 00"},
    {"SetAdjustFeed sum mod 256", [](CPCommandConv& c) { return c.SetAdjustFeed(0xF0, 0x0102, 0x0304, 0x20); },
     "\"AF\" 06 00 00 10 02 01 04 03"},
    {"SetAdjustFeedEx", [](CPCommandConv& c) { return c.SetAdjustFeedEx(1, 0xFF, 0x0102, 0x0304, 2, 2); },
     "\"AF\" 07 00 00 03 01 02 01 04 03"},
    {"SelectZRAS2", [](CPCommandConv& c) { return c.SelectZRAS2(); }, "\"PM\" 02 00 00 00"},
    {"SetCompKMode", [](CPCommandConv& c) { return c.SetCompKMode(1); }, "\"CB\" 02 00 00 01"},
    {"SetFeedMode", [](CPCommandConv& c) { return c.SetFeedMode(2); }, "\"PI\" 02 00 00 02"},
    {"SetNoSmearMode", [](CPCommandConv& c) { return c.SetNoSmearMode(3); }, "\"NS\" 02 00 00 03"},
    {"SetBannerMode", [](CPCommandConv& c) { return c.SetBannerMode(2); },
     "\"EX\" 06 00 00 00 00 00 05 02"},
    {"SetCutLineMode", [](CPCommandConv& c) { return c.SetCutLineMode(1); },
     "\"EX\" 06 00 00 00 00 00 14 01"},
    {"SetOutTray", [](CPCommandConv& c) { return c.SetOutTray(3); }, "\"EX\" 06 00 00 00 00 00 17 03"},
    {"SetUserMediaNumber", [](CPCommandConv& c) { return c.SetUserMediaNumber(9, 1); },
     "\"EX\" 07 00 00 00 00 00 1C 09 01"},
    {"SetImageType", [](CPCommandConv& c) { return c.SetImageType(1, 255); },
     "\"EX\" 07 00 00 00 00 00 4D 01 FF"},
    {"SetPrintingModeCustom", [](CPCommandConv& c) { return c.SetPrintingModeCustom(2, kSeq); },
     "\"EX\" 0D 00 00 00 00 00 1A 0A 0B 00 00 00 00 00 00"},
    {"SetPrintingModeCustom n above 8", [](CPCommandConv& c) { return c.SetPrintingModeCustom(12, kTwelve); },
     "\"EX\" 0D 00 00 00 00 00 1A 01 02 03 04 05 06 07 08"},
    {"SetIracRscComHeader", [](CPCommandConv& c) { return c.SetIracRscComHeader(0x100); },
     "\"EX\" 06 01 00 00 00 00 37 00"},
    {"SetIracRscComHeader length would wrap", [](CPCommandConv& c) { return c.SetIracRscComHeader(0xFFFA); },
     ""},
    {"SetTrimBannerMode", [](CPCommandConv& c) { return c.SetTrimBannerMode(0xB0, 0xFF); },
     "\"FP\" 03 00 00 B0 FF"},
    {"SetAutoTearOffMode", [](CPCommandConv& c) { return c.SetAutoTearOffMode(1); }, "\"TO\" 02 00 00 01"},
    {"SetPaperChkMode", [](CPCommandConv& c) { return c.SetPaperChkMode(1); }, "\"PC\" 02 00 00 01"},
    {"SetMedia", [](CPCommandConv& c) { return c.SetMedia(12); }, "\"MT\" 03 00 00 00 0C"},
    {"SetPaperSize", [](CPCommandConv& c) { return c.SetPaperSize(1, 2, 0x0304, 0x0506); },
     "\"MS\" 08 00 00 00 01 02 04 03 06 05"},
    {"SetPaperPathMode", [](CPCommandConv& c) { return c.SetPaperPathMode(1, 2); }, "\"PP\" 03 00 00 01 02"},
    {"SetSimmCopyMode", [](CPCommandConv& c) { return c.SetSimmCopyMode(); }, "\"CS\" 02 00 00 00"},
    {"EndSimmCopyMode", [](CPCommandConv& c) { return c.EndSimmCopyMode(); }, "\"CE\" 01 00 00"},
    {"SetCopyNum", [](CPCommandConv& c) { return c.SetCopyNum(0x0102); }, "\"CG\" 03 00 00 02 01"},
    {"SetInkRest", [](CPCommandConv& c) { return c.SetInkRest(2); }, "\"IR\" 02 00 00 02"},
    {"JobStart n+6", [](CPCommandConv& c) { return c.JobStart(kDoc, 3); }, "\"JS\" 05 00 00 \"doc\" 00"},
    {"JobStart null data", [](CPCommandConv& c) { return c.JobStart(nullptr, 3); }, "\"JS\" 02 00 00 00"},
    {"JobUserName n+5", [](CPCommandConv& c) { return c.JobUserName(kDoc, 2); }, "\"JU\" 03 00 00 \"do\""},
    {"JobHostName n+10", [](CPCommandConv& c) { return c.JobHostName(kDoc, 3, 1, 0x01020304); },
     "\"JH\" 09 00 00 01 04 03 02 01 \"doc\""},
    {"SetHDdata", [](CPCommandConv& c) { return c.SetHDdata(kDoc, 2, 4); }, "\"HD\" 04 00 00 04 \"do\""},
    {"JobEnd", [](CPCommandConv& c) { return c.JobEnd(); }, "\"JE\" 01 00 00"},
    {"SetJXCommand", [](CPCommandConv& c) { return c.SetJXCommand(3, kSeq); },
     "\"JX\" 05 00 00 00 0A 0B 0C"},
    {"SetParaInOut", [](CPCommandConv& c) { return c.SetParaInOut(1); }, "\"PN\" 02 00 00 01"},
    {"SetDuplex", [](CPCommandConv& c) { return c.SetDuplex(2); }, "\"DP\" 02 00 00 02"},
    {"SetTimeStamp year big-endian", [](CPCommandConv& c) { return c.SetTimeStamp(2026, 3, 4, 5, 6, 7); },
     "\"TI\" 08 00 00 07 EA 03 04 05 06 07"},
    {"SetDataNum", [](CPCommandConv& c) { return c.SetDataNum(0x0102, 0x0304); },
     "\"DN\" 05 00 00 02 01 04 03"},
    {"SetCutPos", [](CPCommandConv& c) { return c.SetCutPos(0, 1, 1, 0x01020304); },
     "\"CO\" 08 00 00 00 01 01 04 03 02 01"},
    {"SetMediaPaperID", [](CPCommandConv& c) { return c.SetMediaPaperID(3, 4); },
     "\"MI\" 04 00 00 01 03 04"},
    {"SetUserSetting", [](CPCommandConv& c) { return c.SetUserSetting(0, 2); }, "\"US\" 03 00 00 00 02"},
    {"SetNozzleCheck", [](CPCommandConv& c) { return c.SetNozzleCheck(1); }, "\"NC\" 02 00 00 01"},
    {"SetFineMode", [](CPCommandConv& c) { return c.SetFineMode(1); }, "\"FM\" 02 00 00 01"},
    {"SetInk", [](CPCommandConv& c) { return c.SetInk(5); }, "\"IK\" 02 00 00 05"},
    {"SetAutCutMode", [](CPCommandConv& c) { return c.SetAutCutMode(0x41); }, "\"AC\" 02 00 00 41"},
    {"SetPaperThick", [](CPCommandConv& c) { return c.SetPaperThick(15); }, "\"PH\" 02 00 00 0F"},
    {"SetPaperThick2", [](CPCommandConv& c) { return c.SetPaperThick2(0xFA, 0); }, "\"PH\" 03 00 00 FA 00"},
    {"SetDryTime", [](CPCommandConv& c) { return c.SetDryTime(1, 0x0102); }, "\"DR\" 04 00 00 01 02 01"},
    // Page-language commands with binary data.
    {"GS_SetMW", [](CPCommandConv& c) { return c.GS_SetMW(1, 2); }, "1D \"2mw{E\" 01 02"},
    {"GS_SetPrintDir 0", [](CPCommandConv& c) { return c.GS_SetPrintDir(0); }, "1D \"1di{E\" 01"},
    {"GS_SetPrintDir other", [](CPCommandConv& c) { return c.GS_SetPrintDir(5); }, "1D \"1di{E\" 00"},
    {"GS_SetDotSize", [](CPCommandConv& c) { return c.GS_SetDotSize(3); }, "1D \"1ds{E\" 03"},
    {"GS_SetColorOption", [](CPCommandConv& c) { return c.GS_SetColorOption(1, 2, 3, 4, 5, 0x106); },
     "1D \"7;0;2;3cam{E\" 0A 01 02 03 04 05 06"},
    {"GS_SetInkDuty big-endian", [](CPCommandConv& c) { return c.GS_SetInkDuty(0x01020304); },
     "1D \"4inkd{E\" 01 02 03 04"},
    // Formatter-built page-language commands send nothing.
    {"GS_SetGamma 150", [](CPCommandConv& c) { return c.GS_SetGamma(150); }, ""},
    {"GS_SetGamma 200", [](CPCommandConv& c) { return c.GS_SetGamma(200); }, ""},
    {"GS_SetLogBandMode", [](CPCommandConv& c) { return c.GS_SetLogBandMode(); }, ""},
    {"GS_SetLogBandPrnDir", [](CPCommandConv& c) { return c.GS_SetLogBandPrnDir(); }, ""},
    {"GS_SetColor", [](CPCommandConv& c) { return c.GS_SetColor(0); }, ""},
    {"GS_SetPaperSize", [](CPCommandConv& c) { return c.GS_SetPaperSize(100, 200); }, ""},
    {"GS_SetPrintAreaY", [](CPCommandConv& c) { return c.GS_SetPrintAreaY(1, 2); }, ""},
    {"GS_SetPrintAreaX", [](CPCommandConv& c) { return c.GS_SetPrintAreaX(1, 2); }, ""},
    {"GS_SetPrintRes", [](CPCommandConv& c) { return c.GS_SetPrintRes(720, 720); }, ""},
    {"GS_SetRenderRes", [](CPCommandConv& c) { return c.GS_SetRenderRes(360, 360); }, ""},
    {"GS_SetMinUnit 720", [](CPCommandConv& c) { return c.GS_SetMinUnit(720); }, ""},
    {"GS_SetMinUnit 600", [](CPCommandConv& c) { return c.GS_SetMinUnit(600); }, ""},
    {"GS_SetMemoryMode", [](CPCommandConv& c) { return c.GS_SetMemoryMode(); }, ""},
    {"GS_HardReset", [](CPCommandConv& c) { return c.GS_HardReset(); }, ""},
    {"GS_SetDriverPageMode", [](CPCommandConv& c) { return c.GS_SetDriverPageMode(); }, ""},
};

// Fills the whole scratch buffer with a byte no command writes by itself.
void Poison(CPCommandConv& conv) {
    // 0xEE stands out against the zeros and small values that commands write, so a stray write
    // shows up as a changed byte.
    const std::vector<uint8_t> fill(CPCommandConv::kScratchSize, 0xEE);
    // The fill is as long as the whole buffer, so SetJXCommand must cut it. A return equal to
    // kScratchSize proves that every byte of the buffer was just written, leaving no leftover
    // contents from construction.
    ASSERT_EQ(conv.SetJXCommand(static_cast<uint16_t>(fill.size()), fill.data()),
              static_cast<int>(CPCommandConv::kScratchSize));
}

} // namespace

// Each member writes exactly its bytes, reports their count, and leaves the
// rest of the scratch buffer as it was.
TEST(CPCommandConvTest, EveryMemberWritesItsBytes) {
    // Every row runs on its own converter, so no state or leftover bytes carry from one case to
    // the next.
    for (const EncoderCase& row : kCases) {
        SCOPED_TRACE(row.name);
        CPCommandConv conv;
        Poison(conv);
        // Snapshot taken after poisoning; it is the reference for the bytes the command must not
        // touch.
        const std::vector<uint8_t> before(conv.Data(), conv.Data() + CPCommandConv::kScratchSize);
        const std::vector<uint8_t> expected = Hex(row.expected);
        const int n = row.call(conv);
        // ASSERT stops this row when the count is wrong, so the byte comparisons below never read
        // with a mismatched length.
        ASSERT_EQ(n, static_cast<int>(expected.size()));
        // Compared as hex text so that a failure prints readable byte lists instead of vector
        // dumps.
        EXPECT_EQ(ToHex(conv.Data(), n), ToHex(expected));
        // Everything from offset n to the end must match the snapshot. This catches a command that
        // writes padding or a header past the count it reports.
        EXPECT_TRUE(std::equal(before.begin() + n, before.end(), conv.Data() + n))
            << "bytes changed past the command";
    }
}

TEST(CPCommandConvTest, PlaneTablesAndByteSwap) {
    // Plane index to colour byte. It matches the "SelectColor" cases: plane 3 gives 1B 72 00 and
    // plane 0 gives 1B 72 02.
    EXPECT_EQ(CPCommandConv::PlaneToColor, (std::array<uint8_t, 4>{2, 1, 4, 0}));
    // (density, colour) pairs as they reach the wire through SelectColorLt.
    const std::pair<uint8_t, uint8_t> wcolor[6] = {{0, 2}, {0, 1}, {0, 4}, {0, 0}, {1, 2}, {1, 1}};
    // SelectColorLt writes 1B 28 72 02 00 and then two bytes, so offsets 5 and 6 carry the pair
    // from PlaneToWColor. For example, plane 4 gives density 1 and colour 2.
    for (std::size_t p = 0; p < 6; ++p) {
        CPCommandConv conv;
        ASSERT_EQ(conv.SelectColorLt(CPCommandConv::PlaneToWColor.at(p)), 7);
        EXPECT_EQ(conv.Data()[5], wcolor[p].first) << p;
        EXPECT_EQ(conv.Data()[6], wcolor[p].second) << p;
    }
    // Reverses the four bytes of a 32-bit value.
    EXPECT_EQ(CPCommandConv::EndianConvert_4byte(0x11223344u), 0x44332211u);
}

// Host names longer than the scratch buffer are cut so the command fills it
// exactly, with a length field that matches what follows it.
TEST(CPCommandConvTest, LongHostDataIsCutToTheScratchBuffer) {
    // 70000 bytes is more than both a uint16_t count and the scratch buffer, so the data can
    // supply whatever count is asked for.
    const std::vector<uint8_t> name(70000, 'n');
    // 0xFFFF is the largest count the uint16_t parameters accept, far past what fits.
    const uint16_t n = 0xFFFF;
    struct Row {
        const char* cmd;
        std::function<int(CPCommandConv&)> call;
        // JS writes a zero byte after the name (see the "JS n+6" case); the other commands end
        // with the data.
        std::size_t trailing; // bytes after the data
    };
    const Row rows[] = {
        {"JS", [&](CPCommandConv& c) { return c.JobStart(name.data(), n); }, 1},
        {"JU", [&](CPCommandConv& c) { return c.JobUserName(name.data(), n); }, 0},
        {"JH", [&](CPCommandConv& c) { return c.JobHostName(name.data(), n, 1, 2); }, 0},
        {"HD", [&](CPCommandConv& c) { return c.SetHDdata(name.data(), n, 1); }, 0},
        {"JX", [&](CPCommandConv& c) { return c.SetJXCommand(n, name.data()); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cmd);
        CPCommandConv conv;
        // However much is asked for, each command is cut to a 512-byte total.
        ASSERT_EQ(row.call(conv), 512);
        const uint8_t* b = conv.Data();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 2), row.cmd);
        // The little-endian length field counts every byte after the first four (the two letters
        // and the field itself). For example, "JS" 05 00 00 "doc" 00 is 9 bytes with a length of
        // 5. Here it must be 508, showing the field was worked out after the cut.
        EXPECT_EQ(b[2] | b[3] << 8, 512 - 4);
        // The data runs right up to the last byte, or up to the byte before JS's trailing zero, so
        // the cut drops only data and never the trailer.
        EXPECT_EQ(b[511 - row.trailing], 'n');
        if (row.trailing != 0) {
            EXPECT_EQ(b[511], 0);
        }
    }
    // A blank run is cut to the buffer as well.
    CPCommandConv conv;
    // A blank run writes only zeros, and its count is clamped the same way: 100000 becomes 512.
    EXPECT_EQ(conv.SendBlank(100000), 512);
}

// The "SN" 04 sequence comes from a 100-byte block: longer counts are clamped.
TEST(CPCommandConvTest, SequenceBlockClampedTo100Bytes) {
    // 300 bytes, three times the 100-byte block the test name gives for this sequence.
    const std::vector<uint8_t> seq(300, 0x5A);
    CPCommandConv conv;
    // 106 is a 6-byte header ("SN", length, 00, 04) plus the 100 clamped bytes.
    ASSERT_EQ(conv.SelectMechSeq_04H(4, 300, seq.data()), 106);
    // The length byte 0x66 = 102 = 106 - 4, which matches the clamped size rather than the
    // requested 300.
    EXPECT_EQ(ToHex(conv.Data(), 6), "53 4E 66 00 00 04");
}

// Data already in the scratch buffer (a payload built in place) survives
// being framed.
TEST(CPCommandConvTest, DataInsideTheBufferIsFramedIntact) {
    // 27 bytes: three zeros, 1B 01, the 11-character tag, 0A, four letters, five spaces and 0A.
    CPCommandConv conv;
    ASSERT_EQ(conv.SendD4OffMode(), 27);
    const std::vector<uint8_t> payload(conv.Data(), conv.Data() + 27);
    // The source pointer is inside the buffer the command writes to, and the data has to end up 6
    // bytes further on. A copy that ran forward from the start would overwrite payload bytes
    // before reading them.
    ASSERT_EQ(conv.SetJXCommand(27, conv.Data()), 33);
    // The payload must appear unchanged right after the 6-byte JX header.
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), conv.Data() + 6));
}

namespace {

// Capture has no context argument, so it appends to this file-level buffer. The job test clears it
// before use.
std::vector<uint8_t> g_stream;

// Returns the full length, reporting every block as written.
int Capture(const void* buffer, int length) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    g_stream.insert(g_stream.end(), p, p + length);
    return length;
}

// Pins the clock so the TI item is fixed and matches the SetTimeStamp item in the rebuilt list
// below.
void LastDayOfYear(qzcgLocalTime* t) { *t = {2026, 12, 31, 23, 59, 58}; }

} // namespace

// The job header and trailer that the host interface writes, rebuilt item
// by item from the encoder, are the same bytes.
TEST(CPCommandConvTest, JobHeaderAndTrailerItemsFromTheEncoder) {
    // Five letters: the same text StartJob receives, used as JobHostName data.
    const uint8_t job[] = {'r', 'e', 'p', 'o', 'r'};
    const uint8_t media[] = {0x04};
    // Two zero bytes for JobStart. With its trailing zero this gives "JS" 04 00 00 00 00 00.
    const uint8_t none[] = {0x00, 0x00};
    // Listed in the order the interface writes them; the items up to the first EndRemote are the
    // header, and the rest are the trailer.
    const std::vector<std::function<int(CPCommandConv&)>> items = {
        [](CPCommandConv& c) { return c.SendD4OffMode(); },
        [](CPCommandConv& c) { return c.ResetPrinter(); },
        [](CPCommandConv& c) { return c.ResetPrinter(); },
        [](CPCommandConv& c) { return c.StartRemote(); },
        [](CPCommandConv& c) { return c.SetTimeStamp(2026, 12, 31, 23, 59, 58); },
        [&](CPCommandConv& c) { return c.JobStart(none, 2); },
        [&](CPCommandConv& c) { return c.JobHostName(job, 5, 0, 0); },
        [&](CPCommandConv& c) { return c.SetHDdata(media, 1, 3); },
        [](CPCommandConv& c) { return c.EndRemote(); },
        // Trailer.
        [](CPCommandConv& c) { return c.ResetPrinter(); },
        [](CPCommandConv& c) { return c.StartRemote(); },
        [](CPCommandConv& c) { return c.LoadDefault(); },
        [](CPCommandConv& c) { return c.JobEnd(); },
        [](CPCommandConv& c) { return c.EndRemote(); },
    };
    // Each item uses a fresh converter, and only its first n bytes are appended, so what each item
    // leaves in its buffer cannot leak into the stream.
    std::vector<uint8_t> rebuilt;
    for (const auto& item : items) {
        CPCommandConv conv;
        const int n = item(conv);
        rebuilt.insert(rebuilt.end(), conv.Data(), conv.Data() + n);
    }

    // Both the capture buffer and the print-stream error are reset here, before StartJob writes
    // anything.
    g_stream.clear();
    ClearPrintStreamError();
    // The hooks are saved and then restored. StartJob and EndJob are checked with EXPECT, not
    // ASSERT, so the restore always runs and later tests get the original output and clock.
    const qzcgPrintStreamFunc savedStream = qzsPrintStream;
    const qzcgLocalTimeFunc savedTime = qzsGetLocalTime;
    qzsPrintStream = Capture;
    qzsGetLocalTime = LastDayOfYear;
    EXPECT_EQ(StartJob("repor"), 0);
    EXPECT_EQ(EndJob(), 0);
    qzsPrintStream = savedStream;
    qzsGetLocalTime = savedTime;
    // Hex text makes the first differing item easy to spot in a failure message.
    EXPECT_EQ(ToHex(rebuilt), ToHex(g_stream));

    // And both are the bytes of the header and trailer layout.
    const std::vector<uint8_t> expected = Hex(
        "00 00 00 1B 01 \"@VQZ 1284.4\" 0A \"@VQZ\" 20 20 20 20 20 0A"
        " 1B 40 1B 40"
        " 1B 28 52 08 00 00 \"REMOTE1\""
        " \"TI\" 08 00 00 07 EA 0C 1F 17 3B 3A"
        " \"JS\" 04 00 00 00 00 00"
        " 4A 48 0B 00 00 00 00 00 00 00 \"repor\""
        " \"HD\" 03 00 00 03 04"
        " 1B 00 00 00"
        " 1B 40 1B 28 52 08 00 00 \"REMOTE1\" \"LD\" 00 00 \"JE\" 01 00 00 1B 00 00 00");
    // This pins both streams to the layout itself, not only to each other. For example, the JH
    // item's length 0x0B = 11 is its 15 bytes (JH, length, 00, flag, four zero bytes, five
    // letters) minus 4.
    EXPECT_EQ(ToHex(rebuilt), ToHex(expected));
}
