// Print options as the host sets them: records of an option byte (one of the
// eight options by number, or 0xFF for an option named by the text before
// the next NUL) and the choice text up to the next NUL. The choices are then
// applied as a job start does, and the state released.
#include <cstring>
#include <string>

#include "FuzzTarget.h"
#include "api/HostState.h"
#include "api/PrintOptions.h"
#include "qzcg.h"

namespace {

// Caps how many records are applied per input at 16; any bytes after the sixteenth record are left
// unread.
constexpr int kMaxRecords = 16;
// Count of host allocations still outstanding: Alloc raises it for each non-null block and Free
// lowers it, so it must be back at zero once qzcgRelease has run.
long g_live = 0;
int g_slot = 0;

void* Alloc(size_t size)
{
    void* p = std::malloc(size);
    if (p != nullptr) {
        ++g_live;
        std::memset(p, 0xCD, size);  // nothing may rely on zeroed memory
    }
    return p;
}

void Free(void* p)
{
    // Only non-null pointers are counted down, mirroring Alloc, which counts only blocks it
    // actually got; std::free on null does nothing.
    if (p != nullptr) --g_live;
    std::free(p);
}

// Always fills the same local time, so every run sees an identical clock whenever it is executed.
void Clock(qzcgLocalTime* t) { *t = {2026, 12, 12, 6, 19, 17}; }

// Reads bytes up to a NUL or the end of input; the NUL is consumed but not stored. For bytes
// 'A','4',0,'x' it returns "A4" and leaves 'x' for the next read; with no input left it returns an
// empty string.
std::string Text(FuzzInput& in)
{
    std::string s;
    while (in.Left() > 0) {
        const char c = static_cast<char>(in.U8());
        if (c == '\0') break;
        s.push_back(c);
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qzcgCallbacks cb{};
    cb.alloc = Alloc;
    cb.free = Free;
    cb.localTime = Clock;
    cb.slot4 = cb.slot5 = cb.slot6 = cb.slot7 = &g_slot;
    // Reset before initializing, so choices left by an earlier input cannot leak into this one.
    ww_ResetChoices();
    FuzzCheck(qzcgInitialize("model", &cb) == QZCG_OK, "host state made");
    FuzzInput in(data, size);
    for (int n = 0; n < kMaxRecords && in.Left() > 0; ++n) {
        const uint8_t which = in.U8();
        // A byte below 8 names a row of the handler table, 0xFF takes a name from the input, and
        // any other byte, say 0x10, falls back to "PageSize".
        const std::string option =
            which < 8 ? std::string(ww_KeywordHandlers[which].option) : which == 0xFF ? Text(in) : std::string("PageSize");
        const std::string choice = Text(in);
        // Snapshot of the eight dependency-order values, so a refused choice can be shown to leave
        // each one unchanged.
        const int32_t before[8] = {ww_ParamDepOrders[0].value, ww_ParamDepOrders[1].value,
                                   ww_ParamDepOrders[2].value, ww_ParamDepOrders[3].value,
                                   ww_ParamDepOrders[4].value, ww_ParamDepOrders[5].value,
                                   ww_ParamDepOrders[6].value, ww_ParamDepOrders[7].value};
        const int rc = qzcgSetPrintOption(option.c_str(), choice.c_str());
        FuzzCheck(rc == QZCG_OK || rc == QZCG_ERR_PARAM, "a choice is taken or refused");
        if (rc != QZCG_OK) {
            for (int i = 0; i < 8; ++i)
                FuzzCheck(ww_ParamDepOrders[i].value == before[i], "a refused choice changes nothing");
        }
    }
    // Checked only when a custom width is nonzero; both the width and the height must then fall
    // inside their ranges.
    if (ww_CustomPageSizeWidth != 0)
        FuzzCheck(ww_CustomPageSizeWidth >= 1261 && ww_CustomPageSizeWidth <= 12960 &&
                      ww_CustomPageSizeHeight >= 1800 && ww_CustomPageSizeHeight <= 255118,
                  "a custom size kept lies in range");
    // Conversion runs on whatever state the records left behind, as a job start would, before the
    // host state is released.
    ww_ConvertPrintParam(&lp_info->prtStruct, &lp_info->htStruct, lp_info->pageInfo);
    qzcgRelease();
    ww_ResetChoices();
    FuzzCheck(g_live == 0, "every host allocation freed");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    // Writes the option byte and then the choice with its terminating NUL, the layout that Text
    // reads back.
    auto record = [](FuzzBytes& out, uint8_t which, const char* choice) {
        out.push_back(which);
        out.insert(out.end(), choice, choice + std::strlen(choice) + 1);
    };
    std::vector<FuzzBytes> seeds;
    FuzzBytes s;
    // First seed: each of the eight options set to the last choice in its row.
    for (uint8_t i = 0; i < 8; ++i) {
        const tagKEYWORDHANDLER& row = ww_KeywordHandlers[i];
        record(s, i, row.choices[row.count - 1].keyword);
    }
    seeds.push_back(s);
    // Custom sizes go through option 4, including huge, negative and non-numeric values that
    // should be refused.
    for (const char* size : {"custom.10x20in", "custom.29.7X42cm", "custom.300x500mm", "custom.500x720",
                             "custom.1e30x5in", "custom.-3x4in", "custom.nanxinfin"}) {
        FuzzBytes t;
        record(t, 4, size);
        seeds.push_back(t);
    }
    FuzzBytes named = {0xFF};
    // sizeof counts the embedded NUL and the final one, so the record is name, NUL, choice, NUL.
    const char text[] = "mediatype\0NoSuchMedia";
    named.insert(named.end(), text, text + sizeof text);
    seeds.push_back(named);
    return seeds;
}
