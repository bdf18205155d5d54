// The two page-image template versions are described by one table each:
// the fields of every command in wire order with their tag, width and
// template value. Offsets, buffer sizes and the template bytes all follow
// from that table, so setters, getters and the fresh buffers cannot drift
// apart.
#include "command/CZRAS3V1.h"

#include <algorithm>
#include <new>
#include <span>

namespace {

constexpr std::size_t kCommands = static_cast<std::size_t>(ZRAS3Cmd::Count);
constexpr std::size_t kFields = static_cast<std::size_t>(ZRAS3Field::Count);
constexpr std::size_t kHeader = 8; // ESC, class, u16 length, four-letter name
constexpr unsigned kPhotoPoints = 16;

struct FieldDef {
    ZRAS3Field id;
    char tag; // 0: continues the block opened by the previous tag
    uint8_t width;
    uint32_t initial;
    uint8_t count = 1; // repeated elements (photo adjustments and points)
};

struct CommandDef {
    char cls = 0; // 0: the version has no such command
    const char* name = "";
    std::span<const FieldDef> fields;
};

struct Slot {
    ZRAS3Cmd cmd = ZRAS3Cmd::Count;
    uint8_t at = 0; // offset of the value; 0: the version has no such field
    uint8_t width = 0;
    uint8_t count = 0;
};

using F = ZRAS3Field;

constexpr FieldDef kQlty1_1[] = {
    {F::qltyB, 'B', 1, 0},   {F::qltyW, 'W', 1, 0},   {F::qltyD, 'D', 1, 0},
    {F::qltyZ, 'Z', 1, 0},   {F::qltyH, 'H', 2, 360}, {F::qltyV, 'V', 2, 360},
    {F::qltyF, 'F', 1, 1},   {F::qltyS, 'S', 1, 0},   {F::qltyL, 'L', 2, 0},
    {F::qltyX, 'X', 2, 360}, {F::qltyE, 'E', 2, 0},   {F::qltyJ, 'J', 1, 1},
};
// The photo count starts at 0 (not the 1 of older templates) so that a
// qlty sent before the photo block is set carries a length that matches.
constexpr FieldDef kQlty1_2[] = {
    {F::qltyB, 'B', 1, 0},
    {F::qltyW, 'W', 1, 0},
    {F::qltyD, 'D', 1, 0},
    {F::qltyZ, 'Z', 1, 0},
    {F::qltyH, 'H', 2, 360},
    {F::qltyV, 'V', 2, 360},
    {F::qltyF, 'F', 1, 1},
    {F::qltyL, 'L', 2, 0xFFFF},
    {F::qltyX, 'X', 2, 360},
    {F::qltyI, 'I', 4, 0},
    {F::qltyG, 'G', 4, 0},
    {F::qltyU, 'U', 4, 0},
    {F::qltyPhotoBase, 'P', 2, 0},
    {F::qltyPhotoAdjust, 0, 1, 0, 6},
    {F::qltyPhotoCount, 0, 2, 0},
    {F::qltyPhotoPoints, 0, 2, 1024, kPhotoPoints},
};
constexpr FieldDef kSlut[] = {{F::slutI, 'I', 2, 0}, {F::slutLength, '+', 4, 0}};
constexpr FieldDef kMake[] = {
    {F::makeD, 'D', 2, 1},          {F::makeM, 'M', 4, 0xFFFFFFFF}, {F::makeN, 'N', 4, 0xFFFFFFFF},
    {F::makeT, 'T', 4, 0},          {F::makeL, 'L', 4, 0},          {F::makeW, 'W', 4, 0xFFFFFFFF},
    {F::makeH, 'H', 4, 0xFFFFFFFF}, {F::makeA, 'A', 1, 2},
};
constexpr FieldDef kEndp[] = {{F::endpE, 'E', 1, 1}};
constexpr FieldDef kTerm[] = {{F::termE, 'E', 1, 1}};
// Version 1_1 sends the first seven fields; version 1_2 adds the format.
constexpr FieldDef kMkim[] = {
    {F::mkimNumber, '#', 2, 0}, {F::mkimD, 'D', 2, 1}, {F::mkimX, 'X', 4, 0},
    {F::mkimY, 'Y', 4, 0},      {F::mkimW, 'W', 4, 0}, {F::mkimH, 'H', 4, 0},
    {F::mkimJ, 'J', 4, 0},      {F::mkimF, 'F', 1, 1},
};
constexpr FieldDef kDsnd[] = {
    {F::dsndNumber, '#', 2, 0}, {F::dsndS, 'S', 2, 1}, {F::dsndLength, '+', 4, 0}};

using Commands = std::array<CommandDef, kCommands>;

constexpr Commands kVersion1_1 = {{
    {'m', "qlty", kQlty1_1},
    {'m', "slut", kSlut},
    {'p', "make", kMake},
    {'p', "proc", {}},
    {'p', "endp", kEndp},
    {'p', "term", kTerm},
    {'o', "mkim", std::span(kMkim).first(7)},
    {'d', "dsnd", kDsnd},
}};
constexpr Commands kVersion1_2 = {{
    {'m', "qlty", kQlty1_2},
    {},
    {'p', "make", kMake},
    {'p', "proc", {}},
    {'p', "endp", kEndp},
    {'p', "term", kTerm},
    {'o', "mkim", kMkim},
    {'d', "dsnd", kDsnd},
}};

} // namespace

struct ZRAS3Layout {
    Commands cmds;
    std::array<Slot, kFields> slots{};
    std::array<uint8_t, kCommands> size{}; // bytes allocated; 0: absent

    constexpr const Slot& operator[](ZRAS3Field f) const { return slots[static_cast<std::size_t>(f)]; }
};

namespace {

consteval ZRAS3Layout MakeLayout(const Commands& cmds) {
    ZRAS3Layout layout{cmds};
    for (std::size_t c = 0; c < kCommands; ++c) {
        if (cmds[c].cls == 0) continue;
        std::size_t at = kHeader;
        for (const FieldDef& f : cmds[c].fields) {
            if (f.tag != 0) at += 2; // tag and ':'
            layout.slots[static_cast<std::size_t>(f.id)] = {
                static_cast<ZRAS3Cmd>(c), static_cast<uint8_t>(at), f.width, f.count};
            at += std::size_t{f.width} * f.count;
        }
        layout.size[c] = static_cast<uint8_t>(at);
    }
    // Every version has a qlty, and its length field is patchable.
    layout.slots[static_cast<std::size_t>(F::qltyLength)] = {ZRAS3Cmd::qlty, 2, 2, 1};
    return layout;
}

constexpr ZRAS3Layout kLayout1_1 = MakeLayout(kVersion1_1);
constexpr ZRAS3Layout kLayout1_2 = MakeLayout(kVersion1_2);

static_assert(kLayout1_1.size[0] == 49 && kLayout1_1[F::qltyJ].at == 48);
static_assert(kLayout1_2.size[0] == 101 && kLayout1_2[F::qltyPhotoPoints].at == 69);

void PutBigEndian(uint8_t* p, unsigned width, uint32_t v) {
    for (unsigned i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}

uint32_t GetBigEndian(const uint8_t* p, unsigned width) {
    uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) v = v << 8 | p[i];
    return v;
}

std::size_t Index(ZRAS3Cmd c) { return static_cast<std::size_t>(c); }

} // namespace

CZRAS3V1Store::CZRAS3V1Store(const ZRAS3Layout& layout, tagPOINT developRes, tagPOINT printRes,
                             tagPOINT sheet, tagPOINT printArea, const tagPOINT& margin)
    : m_layout(layout) {
    // Allocated in command order; a failure leaves the owners built so far
    // to free their buffers.
    for (std::size_t c = 0; c < kCommands; ++c) {
        const CommandDef& def = layout.cmds[c];
        if (def.cls == 0) continue;
        m_cmd[c].reset(new (std::nothrow) uint8_t[layout.size[c]]());
        if (!m_cmd[c]) throw ZRAS3_ERR_MEMORY;
        uint8_t* p = m_cmd[c].get();
        p[0] = 0x1B;
        p[1] = static_cast<uint8_t>(def.cls);
        std::copy_n(def.name, 4, p + 4);
        for (const FieldDef& f : def.fields) {
            const Slot& s = layout[f.id];
            if (f.tag != 0) {
                p[s.at - 2] = static_cast<uint8_t>(f.tag);
                p[s.at - 1] = ':';
            }
            for (unsigned i = 0; i < f.count; ++i) PutBigEndian(p + s.at + i * f.width, f.width, f.initial);
        }
        PutBigEndian(p + 2, 2, uiGetLength(static_cast<ZRAS3Cmd>(c)) - kHeader);
    }

    // The job's values. The development resolution is the larger of its two
    // axes; it is both qlty X and the denominator of make and mkim.
    const uint32_t develop = static_cast<uint32_t>(std::max(developRes.x, developRes.y));
    const std::pair<ZRAS3Field, int32_t> settings[] = {
        {F::qltyH, printRes.x}, {F::qltyV, printRes.y},  {F::makeM, sheet.x},
        {F::makeN, sheet.y},    {F::makeT, margin.y},    {F::makeL, margin.x},
        {F::makeW, printArea.x}, {F::makeH, printArea.y},
    };
    for (const auto& [field, value] : settings) PutField(field, static_cast<uint32_t>(value), 0);
    PutField(F::qltyX, develop, 0);
    PutField(F::makeD, develop, 0);
    PutField(F::mkimD, static_cast<uint16_t>(develop), 0);
}

void CZRAS3V1Store::PutField(ZRAS3Field f, uint32_t v, unsigned index) {
    const Slot& s = m_layout[f];
    if (s.at == 0 || index >= s.count) return;
    PutBigEndian(m_cmd[Index(s.cmd)].get() + s.at + index * s.width, s.width, v);
}

uint32_t CZRAS3V1Store::vGetField(ZRAS3Field f) const {
    const Slot& s = m_layout[f];
    if (s.at == 0) return 0;
    return GetBigEndian(m_cmd[Index(s.cmd)].get() + s.at, s.width);
}

const void* CZRAS3V1Store::pvGet(ZRAS3Cmd c) const {
    return c < ZRAS3Cmd::Count ? m_cmd[Index(c)].get() : nullptr;
}

// A command with photo points sends only the points in use.
unsigned CZRAS3V1Store::uiGetLength(ZRAS3Cmd c) const {
    if (c >= ZRAS3Cmd::Count) return 0;
    const Slot& points = m_layout[F::qltyPhotoPoints];
    if (points.at != 0 && points.cmd == c) {
        const unsigned n = std::min<uint32_t>(vGetField(F::qltyPhotoCount), points.count);
        return points.at + n * points.width;
    }
    return m_layout.size[Index(c)];
}

CZRAS3V1_1::CZRAS3V1_1(tagPOINT developRes, tagPOINT printRes, tagPOINT sheet,
                       tagPOINT printArea, const tagPOINT& margin)
    : CZRAS3V1Store(kLayout1_1, developRes, printRes, sheet, printArea, margin) {}

bool CZRAS3V1_1::bSelectHalftone(int colourType, int halftoneType, uint8_t& out) {
    if (halftoneType == 1) {
        out = colourType == 4 ? 5 : 4;
        return true;
    }
    if (halftoneType == 3) {
        out = colourType == 4 ? 2 : 0;
        return true;
    }
    return false;
}

bool CZRAS3V1_1::bSelectBlackAndWhitePrinting(int format, int colourFlag, int monoKind,
                                              uint8_t& out) {
    out = (colourFlag == 1 || format == 0) ? 1 : monoKind != 0 ? 2 : 0;
    return true;
}

CZRAS3V1_2::CZRAS3V1_2(tagPOINT developRes, tagPOINT printRes, tagPOINT sheet,
                       tagPOINT printArea, const tagPOINT& margin)
    : CZRAS3V1Store(kLayout1_2, developRes, printRes, sheet, printArea, margin) {}

bool CZRAS3V1_2::bSelectHalftone(int, int halftoneType, uint8_t& out) {
    if (halftoneType != 3) return false;
    out = 0;
    return true;
}

bool CZRAS3V1_2::bSelectBlackAndWhitePrinting(int format, int colourFlag, int monoKind,
                                              uint8_t& out) {
    out = colourFlag == 1 ? 1 : monoKind != 0 ? 2 : format == 0 ? 3 : 0;
    return true;
}

void CZRAS3V1_2::vSetqltyPhoto(int base, int a1, int a2, int a3, int a4, int a5, int a6,
                               int count, const int* points) {
    PutField(F::qltyPhotoBase, static_cast<uint32_t>(std::clamp(base, 100, 300)), 0);
    const int adjust[] = {a1, a2, a3, a4, a5, a6};
    for (unsigned i = 0; i < 6; ++i) {
        // One signed byte each: the low byte of the clamped value.
        PutField(F::qltyPhotoAdjust, static_cast<uint32_t>(std::clamp(adjust[i], -50, 50)), i);
    }
    const int n = std::clamp(count, 0, static_cast<int>(kPhotoPoints));
    PutField(F::qltyPhotoCount, static_cast<uint32_t>(n), 0);
    for (unsigned i = 0; i < kPhotoPoints; ++i) {
        const int v = (static_cast<int>(i) < n && points != nullptr) ? std::clamp(points[i], 0, 4096)
                                                                     : 1024;
        PutField(F::qltyPhotoPoints, static_cast<uint32_t>(v), i);
    }
    PutField(F::qltyLength, uiGetLength(ZRAS3Cmd::qlty) - kHeader, 0);
}
