// The values of table 21000 (remote settings), the SN 04 block and the
// derived page values.
#include <vector>

#include "PrintModeFixture.h"
#include "command/MWCmd.h"
#include "support/Hex.h"

using qztest::kAny;
using qztest::LinkPair;

namespace {

// The four values 21000 needs. With21000 appends to them so each test's table stays valid.
const std::vector<LinkPair> kFixed21000 = {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}};

std::vector<LinkPair> With21000(std::vector<LinkPair> elements)
{
    std::vector<LinkPair> all = kFixed21000;
    all.insert(all.end(), elements.begin(), elements.end());
    return all;
}

}  // namespace

TEST_F(PrintModeTest, Table21000Elements)
{
    prt.ex_option |= EX_OPTION_T4 | EX_OPTION_TB;
    prt.src_resolution = {300, 600};  // resolution class 600
    prt.prt_resolution = {720, 720};
    lt.Table(20500, {{11001, 1}, {11002, 1}, {11003, 2}, {11031, 2}});
    lt.Table(21000, With21000({
                        {12004, 100}, {12005, kAny}, {12006, 254}, {12100, 50},
                        {12101, 7}, {12103, kAny}, {12102, 9}, {12245, 45}, {12246, 46},
                        {12200, 1}, {12201, 2}, {12250, 3}, {12251, 4}, {12200, 5}, {12201, 6},
                        {12210, 0x12}, {12211, 0x34}, {12240, 7}, {12241, 8},
                        {12220, 3}, {12221, 0xA1}, {12228, 0x1B2}, {12500, 77},  // 12500 is one of the three
                        {12300, 10}, {12303, 13}, {12301, 11},
                        {12602, 4}, {12700, 0x1FF}, {12708, 9},
                        {12800, 2}, {12801, 3}, {12816, 4}, {12817, 5},
                        {12850, 3}, {12901, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                        {13000, 100}, {13002, 254}, {12999, 1}, {12201, 9},
                    }));
    BuildOk();
    const auto& in = Info();
    EXPECT_EQ(in.lNumPlane, 4);  // 11031 alone does not set the plane count
    EXPECT_EQ(in.lLink12004, 100);  // 100 x 600 / 600
    EXPECT_EQ(in.lLink12005, 0);
    EXPECT_EQ(in.lLink12006, 127);  // 254 x 300 / 600
    EXPECT_EQ(in.lLink12007, -1);   // not in the row: stays absent
    EXPECT_EQ(in.lLink12100, 60);   // 50 x 720 / 600
    EXPECT_EQ(in.lLink12101, 7);
    EXPECT_EQ(in.lLink12103, -1);
    EXPECT_EQ(in.usLink12102, 9);
    EXPECT_EQ(in.usLink12245, 45);
    EXPECT_EQ(in.usLink12246, 46);
    ASSERT_EQ(in.stList12200.ulCount, 2u);
    EXPECT_EQ(in.stList12200.st[0].usCode, 1);
    EXPECT_EQ(in.stList12200.st[0].usValue, 2);
    EXPECT_EQ(in.stList12200.st[1].usCode, 5);
    EXPECT_EQ(in.stList12200.st[1].usValue, 6);
    // Unused list entries keep code 0xFFFF.
    EXPECT_EQ(in.stList12200.st[2].usCode, 0xFFFF);
    ASSERT_EQ(in.stList12250.ulCount, 1u);
    EXPECT_EQ(in.stList12250.st[0].usCode, 3);
    EXPECT_EQ(in.stList12250.st[0].usValue, 4);
    EXPECT_EQ(in.usLink12210_11, 0x1234);
    EXPECT_EQ(in.usLink12240, 7);
    EXPECT_EQ(in.usLink12241, 8);
    // 12220 announced three custom elements: 12221 and 12228 fill bytes 0 and 7 (low byte of
    // 0x1B2), and 12500 is counted as the third, so its own field stays absent.
    EXPECT_EQ(in.ulCustomCount, 3u);
    EXPECT_EQ(in.ucCustom[0], 0xA1);
    EXPECT_EQ(in.ucCustom[1], 0xFF);
    EXPECT_EQ(in.ucCustom[7], 0xB2);
    EXPECT_EQ(in.usLink12500, 0xFFFF);
    // The remote list keeps the row order 12300, 12303, 12301, and 12303 appears with code 128.
    ASSERT_EQ(in.stRemoteList.ulCount, 3u);
    EXPECT_EQ(in.stRemoteList.st[0].usCode, 0);
    EXPECT_EQ(in.stRemoteList.st[0].usValue, 10);
    EXPECT_EQ(in.stRemoteList.st[1].usCode, 128);
    EXPECT_EQ(in.stRemoteList.st[1].usValue, 13);
    EXPECT_EQ(in.stRemoteList.st[2].usCode, 1);
    EXPECT_EQ(in.usLink12602, 1);  // NJ is set
    EXPECT_EQ(in.ucDataProc[0], 0xFF);
    // 12708 lands at index 8; bytes never given stay 0xFF.
    EXPECT_EQ(in.ucDataProc[8], 9);
    EXPECT_EQ(in.ucDataProc[1], 0xFF);
    EXPECT_EQ(in.lDotCountRecords, 2);
    EXPECT_EQ(in.usDotCount[0], 3);
    EXPECT_EQ(in.usDotCount[15], 4);
    EXPECT_EQ(in.usDotCount[1], 0xFFFF);
    EXPECT_EQ(in.sDotScale, 3);
    // The value of 12901 is the first weight and the following type-1 elements continue it, three
    // per plane: {1, 2, 3} and {4, 5, 6}. Plane 2 is beyond the two planes from 11031 and stays 0.
    EXPECT_EQ(in.lDotWeight[0][0], 1);
    EXPECT_EQ(in.lDotWeight[0][2], 3);
    EXPECT_EQ(in.lDotWeight[1][0], 4);
    EXPECT_EQ(in.lDotWeight[1][2], 6);
    EXPECT_EQ(in.lDotWeight[2][0], 0);
    EXPECT_EQ(in.lEndPatternLength, 100);
    EXPECT_EQ(in.lPageExtraLength, 0);  // kept only with the end pattern
}

TEST_F(PrintModeTest, Table21000ConversionsDependOnTrimFlags)
{
    struct Case {
        uint32_t ex;
        int32_t srcY;
        int32_t l12004, l12006, l12100;
        uint16_t l12602;
    } cases[] = {
        {0, 600, 0, 0, 0, 4},
        {EX_OPTION_TB, 600, 0, 200, 0, 4},
        {EX_OPTION_T4 | EX_OPTION_SL | EX_OPTION_NJ, 600, 100, 200, 60, 0},
        {EX_OPTION_T4 | EX_OPTION_NJ, 720, 200, 333, 100, 1},  // class 360: 100 x 720 / 360, 600 x 200 / 360
    };
    lt.Table(21000, With21000({{12004, 100}, {12006, 200}, {12100, 50}, {12602, 4}}));
    for (const auto& c : cases) {
        prt.ex_option = EX_OPTION_DM | c.ex;
        prt.src_resolution = {600, c.srcY};
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(Info().lLink12004, c.l12004) << std::hex << c.ex;
        EXPECT_EQ(Info().lLink12006, c.l12006) << std::hex << c.ex;
        EXPECT_EQ(Info().lLink12100, c.l12100) << std::hex << c.ex;
        EXPECT_EQ(Info().usLink12602, c.l12602) << std::hex << c.ex;
    }
}

TEST_F(PrintModeTest, Table21000Malformed)
{
    lt.Table(20500, {{11001, 1}, {11002, 1}, {11003, 2}, {11031, 2}});
    const std::vector<std::vector<LinkPair>> bad = {
        {{12200, 1}},                                  // partner missing at the end
        {{12200, 1}, {12251, 2}},                      // wrong partner
        {{12250, 1}, {12201, 2}},
        {{12210, 1}, {12241, 2}},
        {{12240, 1}, {1, 2}},
        {{12220, 3}, {12221, 1}, {12222, 2}},          // three announced, two follow
        {{12102, kAny}},                               // negative
        {{12901, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}},  // two planes need six
    };
    for (const auto& elements : bad) {
        lt.Table(21000, With21000(elements));
        // The first element's type identifies the failing case in the output.
        EXPECT_EQ(Build(), kLoad) << "first element " << elements[0].type;
    }
}

TEST_F(PrintModeTest, DotWeightsClampedToSixteenPlanes)
{
    std::vector<LinkPair> elements;
    // 17 planes x 3 = 51 weights, valued 0 to 50: the first element is 12901 and the rest are type
    // 1.
    for (int k = 0; k < 17 * 3; ++k) elements.push_back({static_cast<uint16_t>(k == 0 ? 12901 : 1), static_cast<uint16_t>(k)});
    lt.Table(20500, {{11001, 1}, {11002, 1}, {11003, 2}, {11031, 17}});
    lt.Table(21000, With21000(elements));
    BuildOk();
    EXPECT_EQ(Info().lDotWeight[0][1], 1);
    // Only sixteen planes are kept: weight [15][2] is element 15 x 3 + 2 = 47.
    EXPECT_EQ(Info().lDotWeight[15][2], 47);
}

// SN 04 block with its checksum: the block is 8 bytes long (12601); the
// last two hold the 16-bit sum of the six before them.
TEST_F(PrintModeTest, SN04BlockAndChecksum)
{
    // 11008 = 0x10 gives W bit 0x1000, which requires 25020, 25040 and 26000. 25000 carries 20003,
    // so 25060 is not needed.
    lt.Table(20500, {{11001, 1}, {11002, 1}, {11003, 2}, {11008, 0x10}});
    lt.Table(25000, {{20000, 7}, {20003, 3}});
    lt.Table(25020, {{20001, 1}});
    lt.Table(25040, {{20002, 2}});
    // Sets the block length through 12601 and the parameters through 26000, then builds.
    auto sn04 = [&](uint16_t length, std::vector<LinkPair> params) {
        lt.Table(21000, With21000({{12600, 4}, {12601, length}}));
        lt.Table(26000, params);
        return Build();
    };
    ASSERT_EQ(sn04(8, {{22000, 0x05}, {23001, 0x1234}, {21002, 0x3456}, {22099, 0x77}}), "");
    // byte 0 <- 22000; bytes 1-2 <- 23001 (2k - 1); bytes 4-5 <- 21002 (2k);
    // byte 3 keeps its preset; checksum 05+34+12+FF+56+34 = 0x01D4.
    const std::vector<uint8_t> head = {0x05, 0x34, 0x12, 0xFF, 0x56, 0x34, 0xD4, 0x01};
    const auto& block = Info().ucSN04;
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), head);
    // Bytes never written keep the preset 0xFF.
    EXPECT_EQ(block[98], 0xFF);
    EXPECT_EQ(block[99], 0x77);  // k = 99 is the last byte

    // Shortest and longest blocks: just the checksum.
    ASSERT_EQ(sn04(2, {{22000, 0x05}}), "");
    // A block of length 2 holds only the checksum of zero bytes, so the 22000 value at byte 0 is
    // overwritten with 0.
    EXPECT_EQ(Info().ucSN04[0], 0x00);
    EXPECT_EQ(Info().ucSN04[1], 0x00);
    ASSERT_EQ(sn04(100, {{22000, 0x05}}), "");
    // Byte 0 holds 0x05 and bytes 1-97 keep 0xFF, so the sum is 0x05 + 97 x 0xFF = 0x60A4, with
    // 0xA4 in byte 98 and 0x60 in byte 99.
    EXPECT_EQ(Info().ucSN04[98], (0x05 + 97 * 0xFF) & 0xFF);
    EXPECT_EQ(Info().ucSN04[99], (0x05 + 97 * 0xFF) >> 8);

    struct Bad {
        const char* what;
        uint16_t length;
        std::vector<LinkPair> params;
    } bad[] = {
        {"length 1", 1, {{22000, 1}}},
        {"length 101", 101, {{22000, 1}}},
        {"position -1", 8, {{23000, 1}}},
        {"past the block, u16", 8, {{23050, 1}}},
        {"past the block, 21000 family", 8, {{21050, 1}}},
        {"absent value", 8, {{22000, kAny}}},
        {"unknown type", 8, {{24000, 1}}},
    };
    for (const auto& b : bad) EXPECT_EQ(sn04(b.length, b.params), kLoad) << b.what;
}

TEST_F(PrintModeTest, SetSN04RscParamPositions)
{
    BuildOk();
    struct Case {
        uint16_t type, value;
        // The cases need, with base b: 21000 + k starts at 2k + 1 + b, 22000 + k at k + 1 + b and
        // 23000 + k at 2k + b. For example, 22003 with base 0 lands at 4. A value that would start
        // below 0 or run past byte 99 is refused.
        int base;
        int pos;  // first byte written; -1: refused
        int width;
    } cases[] = {
        {21000, 0x0102, 0, 1, 2}, {21000, 0x0102, -1, 0, 2}, {22003, 0x1AB, 0, 4, 1}, {23000, 0x0102, 0, 0, 2},
        {23000, 0x0102, -1, -1, 0}, {22000, 1, 99, 100, 0},  {21049, 1, -1, 98, 2}, {23050, 1, -1, -1, 0},
    };
    for (const auto& c : cases) {
        uint8_t block[100];
        std::fill(std::begin(block), std::end(block), 0xEE);
        RscLinkResult r(1);
        r.Append(c.type, c.value);
        const int ok = mode->SetSN04RscParam(&r, block, c.base);
        // A result is expected only where the first byte falls inside the 100-byte block.
        EXPECT_EQ(ok, c.pos >= 0 && c.pos < 100 ? 1 : 0) << c.type << " base " << c.base;
        if (!ok) continue;
        EXPECT_EQ(block[c.pos], c.value & 0xFF);
        if (c.width == 2) {
            EXPECT_EQ(block[c.pos + 1], c.value >> 8);
        }
        int touched = 0;
        for (uint8_t b : block) touched += b != 0xEE;
        // Only the value's own bytes may change, with the low byte first.
        EXPECT_LE(touched, c.width);
    }
}

TEST_F(PrintModeTest, EndPatternAndDerivedValues)
{
    struct Case {
        const char* what;
        uint32_t ex, ex2;
        bool wBit30, gryx, endLength;
        uint32_t endPattern, flag10, modeSwitch, banner, sp, endMark;
        int32_t extra, pageExtra;
    } cases[] = {
        {"no end pattern", 0, 0, true, false, true, 0, 0, 1, 0, 0, 0, 0, 0},
        {"end pattern without W bit", 0, 0x40, false, false, true, 0, 0, 1, 0, 0, 0, 0, 0},
        {"banner forced", 0, 0x40, true, false, true, 1, 0, 1, 1, 1, 1, 600, 300},
        {"auto cut, no banner", EX_OPTION_AC, 0x40, true, false, true, 1, 0, 1, 0, 0, 0, 600, 0},
        {"auto cut with banner", EX_OPTION_AC | EX_OPTION_BR, 0x40, true, false, true, 1, 0, 0, 1, 1, 1, 600, 0},
        {"continuous already", EX_OPTION_SP, 0x40, true, false, true, 1, 0, 1, 1, 1, 0, 600, 300},
        {"0x10 cancels the pattern", 0, 0x50, true, false, true, 0, 1, 1, 0, 0, 0, 0, 0},
        {"0x10 without W bit", 0, 0x10, false, false, true, 0, 0, 1, 0, 0, 0, 0, 0},
        {"no mode switch", 0, 0x20, true, false, true, 0, 0, 0, 0, 0, 0, 0, 0},
        {"banner, W bit", EX_OPTION_BR, 0, true, false, true, 0, 0, 1, 1, 0, 0, 0, 0},
        {"banner, W bit, gryx", EX_OPTION_BR, 0, true, true, true, 0, 0, 0, 1, 0, 0, 0, 0},
        {"banner, no W bit", EX_OPTION_BR, 0, false, false, true, 0, 0, 0, 1, 0, 0, 0, 0},
        {"no end-pattern length", 0, 0x40, true, false, false, 1, 0, 1, 1, 1, 1, 0, 300},
    };
    for (const auto& c : cases) {
        prt.ex_option = EX_OPTION_DM | c.ex;
        prt.ex_option2 = c.ex2;
        prt.mw_type = c.gryx ? MW_TYPE_GRYX : 0;
        const uint16_t table = c.gryx ? 20540 : 20500;
        lt.Table(table, {{11001, 1}, {11002, 1}, {11003, 2}, {11006, static_cast<uint16_t>(c.wBit30 ? 0x40 : 0)}});
        // 13002 = 127 gives 127 x 600 / 254 = 300 as the page extra. 13000 = 254 gives 600 as the
        // extra length.
        std::vector<LinkPair> elements = {{13002, 127}};
        if (c.endLength) elements.push_back({13000, 254});
        lt.Table(21000, With21000(elements));
        ASSERT_EQ(Build(), "") << c.what;
        const auto& in = Info();
        EXPECT_EQ(in.ulEndPattern, c.endPattern) << c.what;
        EXPECT_EQ(in.ulEx2Flag10, c.flag10) << c.what;
        EXPECT_EQ(in.ulPrintModeSwitch, c.modeSwitch) << c.what;
        EXPECT_EQ(in.ulExFlag[PM_EX_BR], c.banner) << c.what;
        EXPECT_EQ(in.ulExFlag[PM_EX_SP], c.sp) << c.what;
        EXPECT_EQ(in.ulEndMark, c.endMark) << c.what;
        EXPECT_EQ(in.lExtraLength, c.extra) << c.what;  // 254 x 600 / 254
        EXPECT_EQ(in.lPageExtraLength, c.pageExtra) << c.what;  // 127 x 600 / 254
    }
}

TEST_F(PrintModeTest, FormatTableDerivedValues)
{
    struct Case {
        uint16_t v11017, v11005, feature8;
        uint32_t format;
        uint16_t expect;
    } cases[] = {
        {3, kAny, 0, 1, 3},  {kAny, 1, 0, 1, 1},     {kAny, 2, 0x04, 1, 2},
        {kAny, 2, 0x04, 0, 1}, {kAny, kAny, 0, 1, 0xFFFF},
    };
    for (const auto& c : cases) {
        prt.prt_format = c.format;
        lt.Table(c.format == 0 ? 20520 : 20500,
                 {{11001, 0}, {11002, 1}, {11003, 2}, {11004, 5}, {11005, c.v11005}, {11008, c.feature8}, {11017, c.v11017}});
        ASSERT_EQ(Build(), "");
        EXPECT_EQ(Info().usLink11017, c.expect) << c.v11017 << " " << c.v11005 << " " << c.format;
    }
    prt.mw_type = MW_TYPE_MW;
    lt.Table(20500, {{11001, 0}, {11002, 1}, {11003, 2}, {11004, 5}, {11005, 6}, {11006, 1}, {11007, 2}, {11009, 4},
                     {11024, 0x1FE}});
    prt.prt_format = 1;
    tagMEDIAOPT_8 media{};
    media.version = 8;
    media.field = MEDIAOPT_FEED_OFFSET;
    media.feeding_offset = 10;
    prt.lpMediaOpt = &media;
    BuildOk();
    EXPECT_EQ(Info().usLink11004_5, 0x0506);
    // W = 11006 << 24 | 11007 << 16 | 11009, that is 1, 2 and 4.
    EXPECT_EQ(Info().ulModeFeature, 0x01020004u);
    EXPECT_EQ(Info().ulMwRemoteZero, 1u);
    int16_t feed = 0;
    mode->GetMediaOpt()->Get_feeding_offset(&feed);
    // The low byte of 11024, 0xFE, is a signed adjustment of -2: 10 - 2 = 8.
    EXPECT_EQ(feed, 10 - 2);  // adjustment byte 0xFE
}

namespace {

// Spool sink: appends every chunk to the vector passed as ctx and reports the whole length as
// written.
int CollectSpool(void* ctx, const void* data, unsigned length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    const auto* b = static_cast<const uint8_t*>(data);
    out->insert(out->end(), b, b + length);
    return static_cast<int>(length);
}

}  // namespace

TEST_F(PrintModeTest, RemoteListsKeepAndSendTheirFirstSixteenPairs)
{
    // Remote word: mechanism settings; remote-command word 0x100: dry times.
    lt.Table(20500, {{11001, 1}, {11002, 1}, {11003, 0}});
    std::vector<LinkPair> elements;
    // 20 user settings, 17 mechanism and 17 dry-time pairs: 92 link pairs
    // with the fixed four, within what one result holds.
    for (uint16_t i = 0; i < 20; ++i) {
        if (i < 17) {
            elements.push_back({12200, static_cast<uint16_t>(100 + i)});
            elements.push_back({12201, i});
            elements.push_back({12250, static_cast<uint16_t>(0x50 + i)});
            elements.push_back({12251, static_cast<uint16_t>(0x100 + i)});
        }
        elements.push_back({12300, static_cast<uint16_t>(i + 1)});
    }
    lt.Table(21000, With21000(elements));
    BuildOk();
    for (const tagLINKSETTINGLIST* list : {&Info().stList12200, &Info().stList12250, &Info().stRemoteList}) {
        // Every list keeps exactly sixteen entries and the array holds no more.
        ASSERT_EQ(list->ulCount, 16u);
        ASSERT_EQ(std::size(list->st), 16u);
    }
    EXPECT_EQ(Info().stList12200.st[15].usCode, 115);
    EXPECT_EQ(Info().stList12250.st[15].usValue, 0x10F);
    EXPECT_EQ(Info().stRemoteList.st[15].usValue, 16);

    std::vector<uint8_t> sent;
    CTolvaSpooler spooler(0, &CollectSpool, &sent);
    // Builds the remote-command sequence from the built print info and writes it into sent through
    // the spooler.
    CMWCmd seq(&prt, &Info(), &spooler, nullptr, nullptr, nullptr, nullptr);
    seq.SendStartDoc_RemoteCmd();
    spooler.Flush();

    std::vector<uint8_t> expected = qztest::Hex("1B 28 52 08 00 00 \"REMOTE1\" \"PM\" 02 00 00 00");
    auto add = [&](const std::vector<uint8_t>& b) { expected.insert(expected.end(), b.begin(), b.end()); };
    // Only the first sixteen pairs of each list are sent: SN entries carry the 12200 code and
    // value, US the 12300 values, DR the 12250 codes with their values.
    for (uint8_t i = 0; i < 16; ++i) add({'S', 'N', 3, 0, 0, static_cast<uint8_t>(100 + i), i});
    for (uint8_t i = 0; i < 16; ++i) add({'U', 'S', 3, 0, 0, 0, static_cast<uint8_t>(i + 1)});
    for (uint8_t i = 0; i < 16; ++i) add({'D', 'R', 4, 0, 0, static_cast<uint8_t>(0x50 + i), i, 1});
    // The sequence ends with ESC followed by three zero bytes.
    add({0x1B, 0, 0, 0});
    EXPECT_EQ(qztest::ToHex(sent), qztest::ToHex(expected));
}
