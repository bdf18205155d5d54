/*
 * Checks the CZRAS3V1_1 and CZRAS3V1_2 command templates byte for byte. It covers the fresh
 * buffers built from the constructor's resolutions and page geometry, each setter's big-endian
 * write and its getter, the version 1_2 photo block, the halftone and black-and-white selectors,
 * the do-nothing base class, and cleanup when an allocation fails. View maps the eight command
 * indices to each template's address and sent length. Sent copies only what a command would send,
 * while Held copies each whole buffer at its kHeld size, so bytes outside the sent part are
 * compared too. A replaced nothrow array new counts its calls and can make a chosen one fail.
 */
#include "command/CZRAS3V1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "support/Hex.h"

using qztest::Hex;
using qztest::ToHex;

// Allocation failure injection for the constructor: the template buffers are
// the only nothrow array allocations of this program.
namespace {
int g_failAt = -1; // index of the nothrow new[] that fails; -1: none
// Counts nothrow new[] calls; the failure test zeroes it before each construction, so call k is
// the k-th buffer that construction allocates.
int g_calls = 0;
} // namespace

// Replaces the global nothrow array new for the whole test binary. Each call passes through to the
// throwing form, and any exception becomes null, since a nothrow new must not throw.
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    // g_calls only advances while injection is armed (g_failAt >= 0), because && short-circuits.
    // The counting check arms it with 1000 so every call is counted but none fails.
    if (g_failAt >= 0 && g_calls++ == g_failAt) return nullptr;
    try {
        return ::operator new[](n);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Development resolution 600 x 360, print resolution 720 x 1440, sheet
// 14400 x 20000, print area 14000 x 19000, margin left 200, top 100.
std::unique_ptr<CZRAS3V1> Make(int version) {
    // tagPOINT takes x then y, so the larger development axis here is x = 600, which the templates
    // carry as 02 58.
    const tagPOINT develop{600, 360}, print{720, 1440}, sheet{14400, 20000}, area{14000, 19000},
        margin{200, 100};
    // Any version other than 1 builds CZRAS3V1_2.
    if (version == 1) return std::make_unique<CZRAS3V1_1>(develop, print, sheet, area, margin);
    return std::make_unique<CZRAS3V1_2>(develop, print, sheet, area, margin);
}

// Command indices in the order View, kHeld and every expected table use; kDsnd is the last of the
// eight.
enum { kQlty, kSlut, kMake, kProc, kEndp, kTerm, kMkim, kDsnd };

struct CommandView {
    const void* address;
    unsigned length;
};
// Returns a command's template address and sent length by index; any index past kMkim falls to the
// SendData pair.
CommandView View(const CZRAS3V1& t, int cmd) {
    switch (cmd) {
    case kQlty: return {t.pvGet_SetPrintingQuality(), t.uiGetLength_SetPrintingQuality()};
    case kSlut: return {t.pvGet_SetUserDefinedLUT(), t.uiGetLength_SetUserDefinedLUT()};
    case kMake: return {t.pvGet_MakePage(), t.uiGetLength_MakePage()};
    case kProc: return {t.pvGet_Proceed(), t.uiGetLength_Proceed()};
    case kEndp: return {t.pvGet_EndOfPage(), t.uiGetLength_EndOfPage()};
    case kTerm: return {t.pvGet_TerminatePage(), t.uiGetLength_TerminatePage()};
    case kMkim: return {t.pvGet_MakeImageObject(), t.uiGetLength_MakeImageObject()};
    default: return {t.pvGet_SendData(), t.uiGetLength_SendData()};
    }
}

// Whole buffers, including the photo points a version 1_2 qlty holds but
// does not send.
const unsigned kHeld[2][8] = {{49, 18, 51, 8, 11, 11, 46, 22}, {101, 0, 51, 8, 11, 11, 49, 22}};

// Copies exactly the sent length; a null address, as for the base class or the version 1_2 slut,
// yields an empty vector.
std::vector<uint8_t> Sent(const CZRAS3V1& t, int cmd) {
    const CommandView v = View(t, cmd);
    const auto* p = static_cast<const uint8_t*>(v.address);
    const unsigned n = v.length;
    return p == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(p, p + n);
}

// Uses the full held size from kHeld instead of the sent length. The fresh version 1_2 qlty sends
// 69 bytes but holds 101, so the 16 unsent two-byte photo points are checked as well.
std::vector<std::vector<uint8_t>> Held(const CZRAS3V1& t, int version) {
    std::vector<std::vector<uint8_t>> all;
    for (int c = 0; c < 8; ++c) {
        const auto* p = static_cast<const uint8_t*>(View(t, c).address);
        const unsigned n = kHeld[version - 1][c];
        all.push_back(p == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(p, p + n));
    }
    return all;
}

} // namespace

// Fresh buffers of both versions, worked out field by field from the
// command layouts and the constructor's settings.
TEST(CZRAS3V1Test, FreshBuffersOfBothVersions) {
    // Shared by both versions. D is the development resolution 600 (02 58), M and N the sheet
    // 14400 x 20000, T and L the margins 100 and 200, and W and H the print area 14000 x 19000.
    // The length 0x2B = 43 counts the bytes after the 8-byte header, giving the 51 held bytes.
    const char* const kMakeBytes =
        "1B 70 00 2B \"make\" \"D:\" 02 58 \"M:\" 00 00 38 40 \"N:\" 00 00 4E 20"
        " \"T:\" 00 00 00 64 \"L:\" 00 00 00 C8 \"W:\" 00 00 36 B0 \"H:\" 00 00 4A 38 \"A:\" 02";
    // Version 1_1 mkim; the version 1_2 one appends F: 01, which raises the length from 0x26 to
    // 0x29 (46 and 49 bytes held).
    const char* const kMkimBytes =
        "1B 6F 00 26 \"mkim\" \"#:\" 00 00 \"D:\" 02 58 \"X:\" 00 00 00 00 \"Y:\" 00 00 00 00"
        " \"W:\" 00 00 00 00 \"H:\" 00 00 00 00 \"J:\" 00 00 00 00";
    const char* const kCommon[] = {
        "1B 70 00 00 \"proc\"",
        "1B 70 00 03 \"endp\" \"E:\" 01",
        "1B 70 00 03 \"term\" \"E:\" 01",
        "1B 64 00 0E \"dsnd\" \"#:\" 00 00 \"S:\" 00 01 \"+:\" 00 00 00 00",
    };
    // H and V carry the print resolution 720 x 1440 (02 D0, 05 A0) and X the development
    // resolution 600. The slut template is sent with a zero id and a zero data length.
    const std::vector<std::string> v1_1 = {
        "1B 6D 00 29 \"qlty\" \"B:\" 00 \"W:\" 00 \"D:\" 00 \"Z:\" 00 \"H:\" 02 D0 \"V:\" 05 A0"
        " \"F:\" 01 \"S:\" 00 \"L:\" 00 00 \"X:\" 02 58 \"E:\" 00 00 \"J:\" 01",
        "1B 6D 00 0A \"slut\" \"I:\" 00 00 \"+:\" 00 00 00 00",
        kMakeBytes, kCommon[0], kCommon[1], kCommon[2], kMkimBytes, kCommon[3],
    };
    // Version 1_2 has no S, E or J, starts L at FF FF, adds I, G and U, and ends with a 10-byte P
    // block. Its slut entry is empty because View returns a null address for it.
    const std::vector<std::string> v1_2 = {
        "1B 6D 00 3D \"qlty\" \"B:\" 00 \"W:\" 00 \"D:\" 00 \"Z:\" 00 \"H:\" 02 D0 \"V:\" 05 A0"
        " \"F:\" 01 \"L:\" FF FF \"X:\" 02 58 \"I:\" 00 00 00 00 \"G:\" 00 00 00 00"
        " \"U:\" 00 00 00 00 \"P:\" 00 00 00 00 00 00 00 00 00 00",
        "",
        kMakeBytes, kCommon[0], kCommon[1], kCommon[2],
        "1B 6F 00 29 \"mkim\" \"#:\" 00 00 \"D:\" 02 58 \"X:\" 00 00 00 00 \"Y:\" 00 00 00 00"
        " \"W:\" 00 00 00 00 \"H:\" 00 00 00 00 \"J:\" 00 00 00 00 \"F:\" 01",
        kCommon[3],
    };
    for (int version : {1, 2}) {
        const auto t = Make(version);
        const auto& expected = version == 1 ? v1_1 : v1_2;
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(testing::Message() << "version " << version << " command " << c);
            EXPECT_EQ(ToHex(Sent(*t, c)), ToHex(Hex(expected[c])));
        }
        // A fresh object reports its offset as not set.
        EXPECT_FALSE(t->bGetOffsetSetted());
    }
    const auto v2 = Make(2);
    EXPECT_EQ(v2->pvGet_SetUserDefinedLUT(), nullptr);
    // The unsent photo points wait at their template value 1024.
    const auto held = Held(*v2, 2)[kQlty];
    // The 16 points start right after the 69 sent bytes, two bytes each, high byte first, so i
    // runs 69, 71, ... 99.
    for (unsigned i = 69; i < 101; i += 2) EXPECT_EQ(held[i] << 8 | held[i + 1], 1024) << i;
}

// The development resolution is the larger of its two axes, whichever that
// is; the print resolution is cut to 16 bits.
TEST(CZRAS3V1Test, ConstructorTakesTheLargerDevelopmentAxis) {
    // Here develop's y exceeds its x, and print's x is 0x10000 + 720, whose low 16 bits are 720.
    // So every resolution field should read 02 D0.
    const tagPOINT develop{360, 720}, print{0x10000 + 720, 720}, sheet{1, 2}, area{3, 4}, margin{5, 6};
    const CZRAS3V1_1 v1(develop, print, sheet, area, margin);
    const CZRAS3V1_2 v2(develop, print, sheet, area, margin);
    for (const CZRAS3V1* t : {static_cast<const CZRAS3V1*>(&v1), static_cast<const CZRAS3V1*>(&v2)}) {
        const auto qlty = Sent(*t, kQlty);
        // Bytes 20 to 27 of qlty are the H and V fields in both versions.
        EXPECT_EQ(ToHex(qlty.data() + 20, 8), ToHex(Hex("\"H:\" 02 D0 \"V:\" 02 D0")));
        EXPECT_EQ(t->usGetqltyHorizontalResolution(), 720);
        EXPECT_EQ(t->usGetqltyDevelopmentResolution(), 720);
        EXPECT_EQ(t->usGetmakeDenominator(), 720);
        EXPECT_EQ(t->usGetmkimDenominator(), 720);
        EXPECT_EQ(ToHex(Sent(*t, kMake).data() + 8, 4), ToHex(Hex("\"D:\" 02 D0")));
        EXPECT_EQ(ToHex(Sent(*t, kMkim).data() + 12, 4), ToHex(Hex("\"D:\" 02 D0")));
    }
    // X sits at byte 38 in version 1_1 but at 35 in version 1_2, because 1_2 lacks the 3-byte S
    // field before it.
    EXPECT_EQ(ToHex(Sent(v1, kQlty).data() + 38, 4), ToHex(Hex("\"X:\" 02 D0")));
    EXPECT_EQ(ToHex(Sent(v2, kQlty).data() + 35, 4), ToHex(Hex("\"X:\" 02 D0")));
}

namespace {

// Recovers the parameter type of a one-argument CZRAS3V1 setter, so Set narrows the 32-bit test
// value to that type as an ordinary call would.
template <class T>
struct ArgOf;
template <class A>
struct ArgOf<void (CZRAS3V1::*)(A)> {
    using type = A;
};
// Wraps a member setter as a plain function, so each SetterRow can hold it as a pointer.
template <auto Setter>
void Set(CZRAS3V1& t, uint32_t v) {
    (t.*Setter)(static_cast<typename ArgOf<decltype(Setter)>::type>(v));
}
// Widens any getter's result to uint32_t so one comparison serves all field widths.
template <auto Getter>
uint32_t Get(const CZRAS3V1& t) {
    return (t.*Getter)();
}

// One setter under test: the command it writes, where its value starts in each version's buffer,
// its width in bytes, and the getter that reads it back.
struct SetterRow {
    const char* name;
    int cmd;
    unsigned at[2]; // value offset in version 1_1, 1_2; 0: the version ignores it
    unsigned width;
    void (*set)(CZRAS3V1&, uint32_t);
    uint32_t (*get)(const CZRAS3V1&); // null: no getter
    // Bits the getter is expected to return; only the length row narrows this.
    uint32_t getMask = 0xFFFFFFFF;
};

// Every setter with the offset of its value in each version, from the
// command layouts.
const SetterRow kSetters[] = {
    {"qlty B", kQlty, {10, 10}, 1, Set<&CZRAS3V1::vSetqltyBlackAndWhitePrinting>,
     Get<&CZRAS3V1::ucGetqltyBlackAndWhitePrinting>},
    {"qlty W", kQlty, {13, 13}, 1, Set<&CZRAS3V1::vSetqltyMicroWeave>, Get<&CZRAS3V1::ucGetqltyMicroWeave>},
    {"qlty D", kQlty, {16, 16}, 1, Set<&CZRAS3V1::vSetqltyPrintingDirectionControl>,
     Get<&CZRAS3V1::ucGetqltyPrintingDirectionControl>},
    {"qlty Z", kQlty, {19, 19}, 1, Set<&CZRAS3V1::vSetqltyDotSize>, Get<&CZRAS3V1::ucGetqltyDotSize>},
    {"qlty H", kQlty, {22, 22}, 2, Set<&CZRAS3V1::vSetqltyHorizontalResolution>,
     Get<&CZRAS3V1::usGetqltyHorizontalResolution>},
    {"qlty V", kQlty, {26, 26}, 2, Set<&CZRAS3V1::vSetqltyVerticalResolution>,
     Get<&CZRAS3V1::usGetqltyVerticalResolution>},
    {"qlty F", kQlty, {30, 30}, 1, Set<&CZRAS3V1::vSetqltyHalftone>, Get<&CZRAS3V1::ucGetqltyHalftone>},
    {"qlty S", kQlty, {33, 0}, 1, Set<&CZRAS3V1::vSetqltyHtSubType>, Get<&CZRAS3V1::ucGetqltyHtSubType>},
    {"qlty L", kQlty, {36, 33}, 2, Set<&CZRAS3V1::vSetqltyIdOfUserDefinedLUT>,
     Get<&CZRAS3V1::usGetqltyIdOfUserDefinedLUT>},
    {"qlty X", kQlty, {40, 37}, 2, Set<&CZRAS3V1::vSetqltyHorizontalDevelopmentResolution>,
     Get<&CZRAS3V1::usGetqltyDevelopmentResolution>},
    {"qlty E", kQlty, {44, 0}, 2, Set<&CZRAS3V1::vSetqltyOverprint>, Get<&CZRAS3V1::usGetqltyOverprint>},
    {"qlty J", kQlty, {48, 0}, 1, Set<&CZRAS3V1::vSetqltyUpperSkip>, Get<&CZRAS3V1::ucGetqltyUpperSkip>},
    {"qlty I", kQlty, {0, 41}, 4, Set<&CZRAS3V1::vSetqltyIntent>, nullptr},
    {"qlty G", kQlty, {0, 47}, 4, Set<&CZRAS3V1::vSetqltyUnitNumber>, nullptr},
    {"qlty U", kQlty, {0, 53}, 4, Set<&CZRAS3V1::vSetqltyCmSubType>, nullptr},
    {"slut I", kSlut, {10, 0}, 2, Set<&CZRAS3V1::vSetslutId>, Get<&CZRAS3V1::usGetslutId>},
    {"slut +", kSlut, {14, 0}, 4, Set<&CZRAS3V1::vSetslutDataLength>, Get<&CZRAS3V1::ulGetslutDataLength>},
    {"make D", kMake, {10, 10}, 2, Set<&CZRAS3V1::vSetmakeDenominator>, Get<&CZRAS3V1::usGetmakeDenominator>},
    {"make M", kMake, {14, 14}, 4, Set<&CZRAS3V1::vSetmakeSheetWidth>, Get<&CZRAS3V1::ulGetmakeSheetWidth>},
    {"make N", kMake, {20, 20}, 4, Set<&CZRAS3V1::vSetmakeSheetHeight>, Get<&CZRAS3V1::ulGetmakeSheetHeight>},
    {"make T", kMake, {26, 26}, 4, Set<&CZRAS3V1::vSetmakeTopMargin>, Get<&CZRAS3V1::ulGetmakeTopMargin>},
    {"make L", kMake, {32, 32}, 4, Set<&CZRAS3V1::vSetmakeLeftMargin>, Get<&CZRAS3V1::ulGetmakeLeftMargin>},
    {"make W", kMake, {38, 38}, 4, Set<&CZRAS3V1::vSetmakePrintAreaWidth>,
     Get<&CZRAS3V1::ulGetmakePrintAreaWidth>},
    {"make H", kMake, {44, 44}, 4, Set<&CZRAS3V1::vSetmakePrintAreaHeight>,
     Get<&CZRAS3V1::ulGetmakePrintAreaHeight>},
    {"make A", kMake, {50, 50}, 1, Set<&CZRAS3V1::vSetmakeArrangement>, Get<&CZRAS3V1::ucGetmakeArrangement>},
    {"endp E", kEndp, {10, 10}, 1, Set<&CZRAS3V1::vSetendpEject>, Get<&CZRAS3V1::ucGetendpEject>},
    {"term E", kTerm, {10, 10}, 1, Set<&CZRAS3V1::vSettermEject>, Get<&CZRAS3V1::ucGettermEject>},
    {"mkim #", kMkim, {10, 10}, 2, Set<&CZRAS3V1::vSetmkimObjectNumber>, Get<&CZRAS3V1::usGetmkimObjectNumber>},
    {"mkim D", kMkim, {14, 14}, 2, Set<&CZRAS3V1::vSetmkimDenominator>, Get<&CZRAS3V1::usGetmkimDenominator>},
    {"mkim X", kMkim, {18, 18}, 4, Set<&CZRAS3V1::vSetmkimHorizontalPosition>,
     Get<&CZRAS3V1::ulGetmkimHorizontalPosition>},
    {"mkim Y", kMkim, {24, 24}, 4, Set<&CZRAS3V1::vSetmkimVerticalPosition>,
     Get<&CZRAS3V1::ulGetmkimVerticalPosition>},
    {"mkim W", kMkim, {30, 30}, 4, Set<&CZRAS3V1::vSetmkimPrintingAreaWidth>,
     Get<&CZRAS3V1::ulGetmkimPrintingAreaWidth>},
    {"mkim H", kMkim, {36, 36}, 4, Set<&CZRAS3V1::vSetmkimPrintingAreaHeight>,
     Get<&CZRAS3V1::ulGetmkimPrintingAreaHeight>},
    {"mkim J", kMkim, {42, 42}, 4, Set<&CZRAS3V1::vSetmkimVerticalJpegPosition>,
     Get<&CZRAS3V1::ulGetmkimVerticalJpegPosition>},
    {"mkim F", kMkim, {0, 48}, 1, Set<&CZRAS3V1::vSetmkimFormat>, nullptr},
    {"dsnd #", kDsnd, {10, 10}, 2, Set<&CZRAS3V1::vSetdsndObjectNumber>, Get<&CZRAS3V1::usGetdsndObjectNumber>},
    {"dsnd S", kDsnd, {14, 14}, 2, Set<&CZRAS3V1::vSetdsndStatus>, Get<&CZRAS3V1::usGetdsndStatus>},
    {"dsnd +", kDsnd, {18, 18}, 4, Set<&CZRAS3V1::vSetdsndDataLength>, Get<&CZRAS3V1::ulGetdsndDataLength>},
    // The length field itself; its getter reads it back 8 bits wide.
    {"qlty length", kQlty, {2, 2}, 2, Set<&CZRAS3V1::vSetqltyCommandHeaderSize>,
     Get<&CZRAS3V1::ucGetqltyCommandHeaderSize>, 0xFF},
};

} // namespace

// Each setter writes its value big-endian at its offset and nowhere else;
// the getter returns it. A field the version lacks changes nothing and
// reads as 0.
TEST(CZRAS3V1Test, SettersWriteBigEndianAtTheirOffsets) {
    // Every byte differs and the top bit is set, so truncation, byte order and sign extension all
    // show up.
    const uint32_t value = 0x8A3C5E71;
    for (int version : {1, 2}) {
        for (const SetterRow& row : kSetters) {
            SCOPED_TRACE(testing::Message() << "version " << version << " " << row.name);
            // A fresh object per row keeps one setter's write out of the next row's check.
            const auto t = Make(version);
            auto expected = Held(*t, version);
            row.set(*t, value);
            const unsigned at = row.at[version - 1];
            // Narrow fields keep only their low bytes: width 2 stores 0x5E71 and width 1 stores
            // 0x71. The width 4 case is taken apart so that 1u is never shifted by 32.
            const uint32_t stored = row.width == 4 ? value : value & ((1u << 8 * row.width) - 1);
            // An offset of 0 marks a field the version lacks, so the expected buffers stay as they
            // were.
            for (unsigned i = 0; at != 0 && i < row.width; ++i) {
                // Most significant byte first: for qlty H at 22, byte 22 gets 0x5E and byte 23
                // gets 0x71.
                expected[row.cmd][at + i] = static_cast<uint8_t>(stored >> 8 * (row.width - 1 - i));
            }
            const auto after = Held(*t, version);
            for (int c = 0; c < 8; ++c) EXPECT_EQ(ToHex(after[c]), ToHex(expected[c])) << "command " << c;
            if (row.get != nullptr) {
                // For the length row the getter reads 8 bits, so the stored 0x5E71 comes back as
                // 0x71.
                EXPECT_EQ(row.get(*t), at == 0 ? 0u : stored & row.getMask);
            }
        }
        const auto t = Make(version);
        t->vSetOffsetSetted(true);
        EXPECT_TRUE(t->bGetOffsetSetted());
    }
}

// Version 1_2 photo block: every value clamped to its range, the point
// count deciding both what is sent and the qlty length field.
TEST(CZRAS3V1Test, PhotoBlockClamps) {
    // 5000 lies above the point range and -3 below it. The array offers 20 values, more than the
    // 16 slots.
    const int points[20] = {5000, -3, 4096, 0, 77, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    struct Case {
        int base, a1, a2, count;
        const char* block; // "P:" and what follows it, as sent
    };
    // Traced from the blocks: base 50 rises to 100 (00 64) and 400 falls to 300 (01 2C). a1 and a2
    // stay within -50..50 (CE, 32). Count 20 becomes 16 (00 10) and -4 becomes 0. Points stay
    // within 0..4096, so 5000 is sent as 10 00 and -3 as 00 00.
    const Case cases[] = {
        {50, -80, 80, 20,
         "\"P:\" 00 64 CE 32 00 00 00 00 00 10 10 00 00 00 10 00 00 00 00 4D"
         " 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B"},
        {400, -50, 50, 2, "\"P:\" 01 2C CE 32 00 00 00 00 00 02 10 00 00 00"},
        {200, 3, -3, 0, "\"P:\" 00 C8 03 FD 00 00 00 00 00 00"},
        {200, 0, 0, -4, "\"P:\" 00 C8 00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const auto t = Make(2);
        t->vSetqltyPhoto(c.base, c.a1, c.a2, 0, 0, 0, 0, c.count, points);
        const auto sent = Sent(*t, kQlty);
        const auto block = Hex(c.block);
        // 57 bytes of qlty come before P:, so the sent size grows by the block alone: 12 bytes
        // with no points and 44 with 16.
        ASSERT_EQ(sent.size(), 57 + block.size());
        EXPECT_EQ(ToHex(std::vector<uint8_t>(sent.begin() + 57, sent.end())), ToHex(block));
        // The length field counts everything after the 8-byte header, whatever the point count.
        EXPECT_EQ(sent[2] << 8 | sent[3], static_cast<int>(sent.size()) - 8);
    }
    // A shorter second block puts the dropped points back to 1024.
    const auto t = Make(2);
    // Sixteen points, then one point with a null array. Afterwards the sent length is 57 + 12 + 2
    // = 71, and all 16 held slots, the one still counted included, read 1024.
    t->vSetqltyPhoto(100, 0, 0, 0, 0, 0, 0, 16, points);
    t->vSetqltyPhoto(100, 0, 0, 0, 0, 0, 0, 1, nullptr);
    EXPECT_EQ(t->uiGetLength_SetPrintingQuality(), 71u);
    const auto held = Held(*t, 2)[kQlty];
    for (unsigned i = 69; i < 101; i += 2) EXPECT_EQ(held[i] << 8 | held[i + 1], 1024) << i;
    // Version 1_1 has no photo block.
    const auto v1 = Make(1);
    const auto before = Held(*v1, 1);
    v1->vSetqltyPhoto(200, 1, 1, 1, 1, 1, 1, 4, points);
    // Comparing the whole held buffers shows that the call changed no byte in version 1_1.
    EXPECT_EQ(Held(*v1, 1), before);
}

// In version 1_1 the result depends on both inputs: colour type 4 with halftone 1 gives 5, but
// colour type 2 with halftone 1 gives 4. In version 1_2 both accepted cases give 0, and halftone
// types 1 and 2 are refused. A refusal leaves out at its starting 0x77.
TEST(CZRAS3V1Test, HalftoneSelection) {
    struct Case {
        int version, colourType, halftoneType;
        bool result;
        uint8_t out; // 0x77: left unchanged
    };
    const Case cases[] = {
        {1, 4, 1, true, 5},   {1, 4, 3, true, 2},     {1, 2, 1, true, 4},    {1, 7, 3, true, 0},
        {1, 4, 2, false, 0x77}, {1, 1, 6, false, 0x77}, {2, 4, 3, true, 0},  {2, 1, 3, true, 0},
        {2, 4, 1, false, 0x77}, {2, 4, 2, false, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.colourType << " " << c.halftoneType);
        const auto t = Make(c.version);
        uint8_t out = 0x77;
        EXPECT_EQ(t->bSelectHalftone(c.colourType, c.halftoneType, out), c.result);
        EXPECT_EQ(out, c.out);
    }
}

// Every listed case succeeds, but the same inputs can give different codes per version. Format 0,
// colour flag 0 and mono kind 1 gives 1 in version 1_1 and 2 in version 1_2.
TEST(CZRAS3V1Test, BlackAndWhiteSelection) {
    struct Case {
        int version, format, colourFlag, monoKind;
        uint8_t out;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 1}, {1, 0, 0, 1, 1}, {1, 1, 0, 1, 2}, {1, 1, 0, 0, 0},
        {2, 0, 1, 1, 1}, {2, 0, 0, 1, 2}, {2, 0, 0, 0, 3}, {2, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.format << " " << c.colourFlag << " "
                                        << c.monoKind);
        const auto t = Make(c.version);
        uint8_t out = 0x77;
        EXPECT_TRUE(t->bSelectBlackAndWhitePrinting(c.format, c.colourFlag, c.monoKind, out));
        EXPECT_EQ(out, c.out);
    }
}

// The interface class does nothing and reports nothing.
TEST(CZRAS3V1Test, InterfaceIsANoOp) {
    // The base class can be built directly; it exposes no buffer, so every address is null and
    // every length 0.
    CZRAS3V1 none;
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(View(none, c).address, nullptr);
        EXPECT_EQ(View(none, c).length, 0u);
    }
    none.vSetmakeSheetWidth(5);
    EXPECT_EQ(none.ulGetmakeSheetWidth(), 0u);
    none.vSetOffsetSetted(true);
    EXPECT_FALSE(none.bGetOffsetSetted());
    // Unlike the versioned classes, which leave out unchanged on refusal, both base selectors
    // report failure and still set out to 0.
    uint8_t out = 0x77;
    EXPECT_FALSE(none.bSelectHalftone(4, 1, out));
    EXPECT_EQ(out, 0);
    out = 0x77;
    EXPECT_FALSE(none.bSelectBlackAndWhitePrinting(0, 1, 0, out));
    EXPECT_EQ(out, 0);
}

// Whichever buffer cannot be allocated, construction throws the error code
// 0 and frees what it had (the sanitizer build checks for leaks).
TEST(CZRAS3V1Test, FailedAllocationThrowsAndLeaksNothing) {
    for (int version : {1, 2}) {
        // Version 1_2 makes one allocation fewer, matching its null slut buffer.
        const int buffers = version == 1 ? 8 : 7;
        for (int k = 0; k < buffers; ++k) {
            SCOPED_TRACE(testing::Message() << "version " << version << " buffer " << k);
            // Reset for each attempt, so the failing call is the k-th allocation of this
            // construction.
            g_calls = 0;
            g_failAt = k;
            bool thrown = false;
            try {
                Make(version);
            } catch (ZRAS3_ERR_CODE code) {
                thrown = code == 0;
            }
            // Disarmed right after the attempt, so later allocations in this loop and in other
            // tests go through normally.
            g_failAt = -1;
            EXPECT_TRUE(thrown);
        }
        // One allocation per command buffer, all of them counted above.
        g_calls = 0;
        // An index that is never reached keeps injection armed, and so keeps counting, without
        // failing any call.
        g_failAt = 1000;
        Make(version);
        g_failAt = -1;
        EXPECT_EQ(g_calls, buffers);
    }
}
