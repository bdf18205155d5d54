/*
 * Maps link-table keys to fields of tagPRTINFOSTRUCT through one constant row table. Around that
 * table it gives the operations every such field shares: finding the row for a table and key,
 * storing a 16-bit link value at the field's width, reading it back as a 32-bit key value, and
 * presetting a table's fields to absent. A row carries the field's byte offset, so the functions
 * reach a field by address arithmetic on the record and copy bytes in and out instead of naming
 * members. CPrtMode drives these calls: it presets, stores each table's values through the rows,
 * and reads earlier values back as keys for later tables.
 */
#include "printmode/PrtInfo.h"

#include <array>
#include <cstring>

namespace {

// Builds one row. offsetof gives the field's byte offset, which FieldOf later adds to the record's
// address, so a nested member such as stCmd.usJX01 is reached the same way as a top-level one.
#define PI_ROW(table, key, field, store, from, req) \
    tagPRTINFOLINK { table, key, static_cast<uint16_t>(offsetof(tagPRTINFOSTRUCT, field)), LinkStore::store, LinkFrom::from, req }
// Keyed rows read the first pair of the key. PI_REQ marks that key as required, so StoreMappedKeys
// fails the table when it is absent. PI_ELEM rows always belong to table 21000 and are stored as
// that row's elements are walked.
#define PI_KEY(table, key, field, store) PI_ROW(table, key, field, store, Keyed, false)
#define PI_REQ(table, key, field, store) PI_ROW(table, key, field, store, Keyed, true)
#define PI_ELEM(key, field, store) PI_ROW(21000, key, field, store, Element, false)

// Link key -> field, per table, in the order the values are stored. Values
// that need more than a row (composites, conversions, lists, the SN 04
// block, media defaults) are handled by CPrtMode::SetRscValue; their fields
// that are also key values still have a row here.
constexpr tagPRTINFOLINK kPrtInfoLinks[] = {
    PI_REQ(20000, 10000, lLink10000, I32),
    PI_KEY(20000, 10001, lLink10001, I32),
    PI_KEY(20000, 10002, lLink10002, I32),
    PI_KEY(20000, 10003, usLink10003, U16),
    PI_KEY(20000, 10006, usLink10006, U16),
    PI_KEY(20000, 10004, usLink10004, U16),
    PI_KEY(20000, 12102, usLink12102, U16),
    PI_KEY(20000, 10005, ulLink10005, IsOne),

    PI_REQ(20050, 10100, usLink10100, U16),
    PI_KEY(20050, 10101, lPaperSource, I32),
    PI_KEY(20050, 10102, lLink10102, I32),
    PI_KEY(20050, 10103, ulLeftMarginSwitch, IsOne),
    PI_KEY(20050, 10104, ulLink10104, IsOne),

    PI_KEY(kFormatTableGroup, 11000, usLink11000, U16),
    PI_REQ(kFormatTableGroup, 11001, usLink11001, U16),
    PI_KEY(kFormatTableGroup, 11010, usLink11010, U16),
    PI_KEY(kFormatTableGroup, 11011, usLink11011, U16),
    PI_KEY(kFormatTableGroup, 11012, usLink11012, U16),
    PI_KEY(kFormatTableGroup, 11013, usLink11013, U16),
    PI_KEY(kFormatTableGroup, 11014, usLink11014, U16),
    PI_KEY(kFormatTableGroup, 11015, usLink11015, U16),
    PI_KEY(kFormatTableGroup, 11016, usLink11016, U16),
    PI_KEY(kFormatTableGroup, 11018, ulPixelShift, IsOne),
    PI_KEY(kFormatTableGroup, 11019, usLink11019, U16),
    PI_KEY(kFormatTableGroup, 11020, usLink11020, U16),
    PI_KEY(kFormatTableGroup, 11021, usLink11021, U16),
    PI_KEY(kFormatTableGroup, 11022, ulLink11022, IsOne),
    PI_KEY(kFormatTableGroup, 11026, usLink11026, U16),
    PI_KEY(kFormatTableGroup, 11025, usModeId11025, U16),
    PI_KEY(kFormatTableGroup, 11035, usModeId11035, U16),
    PI_KEY(kFormatTableGroup, 11036, usModeId11036, U16),
    PI_KEY(kFormatTableGroup, 11037, usModeId11037, U16),
    PI_KEY(kFormatTableGroup, 11027, usLink11027, U16),
    PI_KEY(kFormatTableGroup, 11028, usLink11028, U16),
    PI_KEY(kFormatTableGroup, 11029, usLink11029, U16),
    PI_KEY(kFormatTableGroup, 11030, usLink11030, U16),
    PI_KEY(kFormatTableGroup, 11031, usLink11031, U16),
    PI_KEY(kFormatTableGroup, 11032, usLink11032, U16),
    PI_KEY(kFormatTableGroup, 11033, usLink11033, U16),
    PI_KEY(kFormatTableGroup, 11034, usLink11034, U16),
    PI_KEY(kFormatTableGroup, 11038, lLink11038, I32),
    PI_KEY(kFormatTableGroup, 11039, ulDirectEngine, IsOne),

    PI_REQ(21000, 12000, usLink12000, U16),
    PI_REQ(21000, 12001, usLink12001, U16),
    PI_ELEM(12101, lLink12101, I32),
    PI_ELEM(12103, lLink12103, I32),
    PI_ELEM(12245, usLink12245, U16),
    PI_ELEM(12246, usLink12246, U16),
    PI_ELEM(12500, usLink12500, U16),
    PI_ELEM(12600, usLink12600, U16),
    PI_ELEM(12601, usSN04Length, U16),
    PI_ELEM(12800, lDotCountRecords, I32),
    PI_ELEM(12850, sDotScale, I16),
    PI_ELEM(13000, lEndPatternLength, I32),
    // Stored by the walk itself (conversions, checks); listed so they are
    // preset and can be read back as key values.
    PI_ELEM(12004, lLink12004, I32),
    PI_ELEM(12005, lLink12005, I32),
    PI_ELEM(12006, lLink12006, I32),
    PI_ELEM(12007, lLink12007, I32),
    PI_ELEM(12100, lLink12100, I32),
    PI_ELEM(12102, usLink12102, U16),
    PI_ELEM(12602, usLink12602, U16),
    PI_ELEM(12240, usLink12240, U16),
    PI_ELEM(12241, usLink12241, U16),
    PI_ELEM(12210, usLink12210_11, U16),
    PI_ELEM(13002, lPageExtraLength, I32),

    PI_KEY(25000, 20000, lLink20000, I32),
    PI_KEY(25000, 20003, usLink20003, U16),
    PI_REQ(25020, 20001, usLink20001, U16),
    PI_REQ(25040, 20002, usLink20002, U16),
    PI_REQ(25060, 20003, usLink20003, U16),

    PI_KEY(27000, 24000, ucLink24000, U8),
    PI_KEY(27000, 24001, usLink24001, U16),
    PI_KEY(27000, 24002, usLink24002, U16),
    PI_KEY(27000, 24003, ucLink24003, U8),
    PI_KEY(27500, 24100, ucLink24100, U8),
    PI_KEY(27500, 24101, ucLink24101, U8),
    PI_KEY(27500, 24102, usLink24102, U16),
    PI_KEY(27500, 24103, usLink24103, U16),
    PI_KEY(27500, 24104, ucLink24104, U8),
    PI_KEY(27500, 24105, ucLink24105, U8),

    // Sequencer values: table 28000 by name, table 21000 elements 12400-12403.
    PI_KEY(28000, 28000, stCmd.usJX01, U16),
    PI_KEY(28000, 28001, stCmd.usJX02, U16),
    PI_KEY(28000, 28002, stCmd.usJX0F, U16),
    PI_KEY(28000, 28003, stCmd.usJX08, U16),
    PI_KEY(28000, 28004, stCmd.usJX20, U16),
    PI_KEY(28000, 28005, stCmd.usJX0C, U16),
    PI_KEY(28000, 28006, stCmd.usJX0D, U16),
    PI_KEY(28000, 28007, stCmd.usJX18, U16),
    PI_KEY(28000, 28008, stCmd.usJX17, U16),
    PI_KEY(28000, 28009, stCmd.usJX19, U16),
    PI_KEY(28000, 28010, stCmd.usJX10, U16),
    PI_KEY(28000, 28011, stCmd.usJX21, U16),
    PI_KEY(28000, 28012, stCmd.usJX29, U16),
    PI_KEY(28000, 28013, stCmd.usJX2B, U16),
    PI_KEY(28000, 28014, stCmd.usItemMode1, U16),
    PI_KEY(28000, 28015, stCmd.usItemMode8, U16),
    PI_KEY(28000, 28016, stCmd.usItemMode4, U16),
    PI_KEY(28000, 28017, stCmd.usItemMode5, U16),
    PI_KEY(28000, 28018, stCmd.usItemMode130, U16),
    PI_KEY(28000, 28019, stCmd.usItemMode132, U16),
    PI_KEY(28000, 28020, stCmd.usItemMode133, U16),
    PI_KEY(28000, 28021, stCmd.usItemMode137, U16),
    PI_KEY(28000, 28022, stCmd.usItemMode143, U16),
    PI_KEY(28000, 28023, stCmd.usItem6Switch, U16),
    PI_KEY(28000, 28024, stCmd.usItem7Switch, U16),
    PI_KEY(28000, 28025, stCmd.usItem9Switch, U16),
    PI_KEY(28000, 28026, stCmd.usDryMode0, U16),
    PI_KEY(28000, 28027, stCmd.usDryMode1, U16),
    PI_KEY(28000, 28028, stCmd.usDryMode40, U16),
    PI_KEY(28000, 28029, stCmd.usDryMode41, U16),
    PI_KEY(28000, 28030, stCmd.usUserMediaSwitch, U16),
    PI_KEY(28000, 28031, stCmd.usDimensionSwitch, U16),
    PI_KEY(28000, 28032, stCmd.usDimensionEndSwitch, U16),
    PI_KEY(28000, 28033, stCmd.usPageLengthSwitch, U16),
    PI_KEY(28000, 28034, stCmd.usCancelPageLengthSwitch, U16),
    PI_KEY(28000, 28035, stCmd.usImageType, U16),
    PI_KEY(28000, 28036, stCmd.usThicknessKind, U16),
    PI_KEY(28000, 28037, stCmd.usDuplexMode, U16),
    PI_ELEM(12400, stCmd.lAreaSwitch, I32),
    PI_ELEM(12401, stCmd.ulTopMarginMinSwitch, IsOne),
    PI_ELEM(12402, stCmd.lTopMarginMin, I32),
    PI_ELEM(12403, stCmd.ucUserMediaByte, U8),

    PI_KEY(28500, 28500, usCmdSetRaster, U16),
    PI_KEY(28500, 28501, usCmdSetPageImage, U16),
    PI_KEY(28500, 28502, usCmdSetPageLang, U16),
    PI_KEY(29000, 29000, usEncoderKind, U16),
    PI_KEY(29000, 29001, usTemplateVersion, U16),
    PI_KEY(29500, 30000, usLink30000, U16),
    PI_KEY(29500, 30001, usLink30001, U16),
    PI_KEY(29500, 30002, usLink30002, U16),
};

#undef PI_ELEM
#undef PI_REQ
#undef PI_KEY
#undef PI_ROW

// The field of row in info: the record's first byte plus the row's stored offset.
uint8_t* FieldOf(tagPRTINFOSTRUCT& info, const tagPRTINFOLINK& row)
{
    return reinterpret_cast<uint8_t*>(&info) + row.usOffset;
}

const uint8_t* FieldOf(const tagPRTINFOSTRUCT& info, const tagPRTINFOLINK& row)
{
    return reinterpret_cast<const uint8_t*>(&info) + row.usOffset;
}

// Copies the bytes of v into the field. memcpy works at any alignment and avoids casting the byte
// pointer to T*.
template <typename T>
void Put(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Reads the field's bytes back as T, under the same memcpy rule as Put.
template <typename T>
T Get(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// Maps the four format tables (20500, 20520, 20540, 20560) to the single group id 20500 that their
// rows share. Any other id is its own group.
uint16_t PrtInfo_TableGroup(uint16_t table)
{
    switch (table) {
    case 20500: case 20520: case 20540: case 20560:
        return kFormatTableGroup;
    default:
        return table;
    }
}

std::span<const tagPRTINFOLINK> PrtInfo_Links()
{
    return kPrtInfoLinks;
}

// Linear search for the first row with the table's group, the key and the source. For example,
// table 20540 with key 11015 and Keyed finds the usLink11015 row listed under 20500. Key 12102 has
// a Keyed row under 20000 and an Element row under 21000, and from picks between them.
const tagPRTINFOLINK* PrtInfo_FindLink(uint16_t table, uint16_t key, LinkFrom from)
{
    const uint16_t group = PrtInfo_TableGroup(table);
    for (const auto& row : kPrtInfoLinks) {
        if (row.usTable == group && row.usKey == key && row.eFrom == from) return &row;
    }
    return nullptr;
}

// Returns the first row with key, whatever its table. Key 20003 finds the 25000 row before the
// 25060 one, and key 12102 finds the 20000 row before the 21000 one. In both cases the rows name
// the same field and store, so the loaded value is the same.
const tagPRTINFOLINK* PrtInfo_FindKey(uint16_t key)
{
    for (const auto& row : kPrtInfoLinks) {
        if (row.usKey == key) return &row;
    }
    return nullptr;
}

// Narrows or widens the 16-bit value to the field's store. I32 and I16 go through int16_t, so
// 0xFFFF becomes -1 and 0x8000 becomes -32768. U8 keeps the low byte (0x1234 gives 0x34, absent
// gives 0xFF). IsOne stores 1 only for exactly 1, so absent gives 0.
void PrtInfo_Store(tagPRTINFOSTRUCT& info, const tagPRTINFOLINK& row, uint16_t value)
{
    uint8_t* p = FieldOf(info, row);
    switch (row.eStore) {
    case LinkStore::I32:
        Put<int32_t>(p, static_cast<int16_t>(value));
        break;
    case LinkStore::I16:
        Put<int16_t>(p, static_cast<int16_t>(value));
        break;
    case LinkStore::U16:
        Put<uint16_t>(p, value);
        break;
    case LinkStore::U8:
        Put<uint8_t>(p, static_cast<uint8_t>(value));
        break;
    case LinkStore::IsOne:
        Put<uint32_t>(p, value == 1 ? 1u : 0u);
        break;
    }
}

// Widens the field to 32 bits. An I32 holding -1 reads as 0xFFFFFFFF, while an absent U16 reads as
// 0x0000FFFF and an absent U8 as 0xFF, so absent is not one value across stores. IsOne gives 0 or
// 1.
uint32_t PrtInfo_Load(const tagPRTINFOSTRUCT& info, const tagPRTINFOLINK& row)
{
    const uint8_t* p = FieldOf(info, row);
    switch (row.eStore) {
    case LinkStore::I32:
        return static_cast<uint32_t>(Get<int32_t>(p));
    case LinkStore::I16:
        return static_cast<uint32_t>(static_cast<int32_t>(Get<int16_t>(p)));
    case LinkStore::U16:
        return Get<uint16_t>(p);
    case LinkStore::U8:
        return Get<uint8_t>(p);
    case LinkStore::IsOne:
        return Get<uint32_t>(p);
    }
    // Reached only for an eStore outside the five enumerators.
    return 0xFFFFFFFFu;
}

// Stores 0xFFFF through PrtInfo_Store into every row of the table's group, or into all rows when
// table is 0, so each field takes its store's absent form (-1, 0xFFFF, 0xFF or 0). A field shared
// by rows of two tables, such as usLink12102, is reset by presetting either table.
void PrtInfo_PresetTable(tagPRTINFOSTRUCT& info, uint16_t table)
{
    const uint16_t group = PrtInfo_TableGroup(table);
    for (const auto& row : kPrtInfoLinks) {
        if (table == 0 || row.usTable == group) PrtInfo_Store(info, row, kLinkAbsent);
    }
}
