/*
 * Builds one job's print-mode record. The constructor copies the host's job structure and its
 * records, explodes and checks the option bits, presets every value to absent, then reads link
 * tables one after another and stores their values in m_info. The order is fixed because each
 * table's key set carries values stored from earlier tables through LinkKeyValue, and later checks
 * read those values too. GetLinkResource fetches and frees one table's result, and SetRscValue
 * dispatches it to a store routine. A required table that fails throws; an optional one is preset
 * back to absent.
 */
#include "printmode/PrtMode.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>

#include "printmode/DebugExport.h"

namespace {

// Errors leave the constructor as these string pointers. kIllegalParameter covers a bad job
// structure or option mix; kLoadResource covers a required table that cannot be read or lacks a
// needed value.
constexpr const char* kIllegalParameter = "Illegal Parameter Exception";
constexpr const char* kLoadResource = "Load Resource Exception";

// Link table ids.
enum : uint16_t {
    kTableMode = 20000,
    kTablePaper = 20050,
    kTableFormat = 20500,
    kTableFormatMono = 20520,
    kTableFormatGryx = 20540,
    kTableFormatCb = 20560,
    kTableRemote = 21000,
    kTableMech = 25000,
    kTableMech1 = 25020,
    kTableMech2 = 25040,
    kTableMech3 = 25060,
    kTableSN04 = 26000,
    kTableFeed = 27000,
    kTableFeedEx = 27500,
    kTable28000 = 28000,
    kTableCmdSet = 28500,
    kTableEncoder = 29000,
    kTablePage = 29500,
    kTableDuty = 30000,
};

// Mode-feature word bits (W).
constexpr uint32_t kW_Feed = 0x8;
constexpr uint32_t kW_FeedEx = 0x40;
constexpr uint32_t kW_Mech = 0x800;
constexpr uint32_t kW_SN04 = 0x1000;
// 0x1C00 = 0x400 | Mech | SN04: the bits under which StoreFormatTable gives usLink11017 a default.
constexpr uint32_t kW_PlaneDefault = 0x1C00;
constexpr uint32_t kW_Mech25000 = 0x8000;
// 0x8000 | SN04 | Mech: with any of these set, SetRscValue fails table 25000 when key 20000 is
// absent.
constexpr uint32_t kW_Mech25000Need20000 = 0x9800;
constexpr uint32_t kW_EndPattern = 0x40000000;

// These ex_option2 bits are tested directly rather than through ulEx2Flag, whose four entries
// cover only bits 0x1-0x8.
constexpr uint32_t kEx2Flag10 = 0x10;
constexpr uint32_t kEx2NoModeSwitch = 0x20;
constexpr uint32_t kEx2EndPattern = 0x40;

constexpr uint32_t kFlagABin = 279;
// Plane count by prt_format, index 0-16. Format 5 gives 0, which the constructor rejects unless
// the format table names a count.
constexpr int kPlanesByFormat[] = {1, 4, 3, 6, 7, 0, 7, 7, 6, 8, 8, 6, 7, 6, 8, 8, 10};

// Low16(-1) is 0xFFFF, so an int result of -1 truncates to the absent value.
uint16_t Low16(int v) { return static_cast<uint16_t>(v); }
bool Absent(uint16_t v) { return v == kLinkAbsent; }

// value x numerator / denominator in 64 bits, truncated toward zero and
// kept within 32 bits.
int32_t Scale(int64_t value, int64_t numerator, int64_t denominator)
{
    // Example: an end-pattern length of 100 (0.1 mm) at a source resolution of 600 gives 100 * 600
    // / 254 = 236 lines. A result beyond int32 is clamped rather than wrapped.
    const int64_t r = value * numerator / denominator;
    return static_cast<int32_t>(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A null text becomes an empty copy, and TextOrNull then turns it back into null. This keeps null
// and empty strings distinct in the copied job record. The returned pointer lives as long as the
// member string.
std::string CopyText(const char* s) { return s ? std::string(s) : std::string(); }
const char* TextOrNull(const char* original, const std::string& copy) { return original ? copy.c_str() : nullptr; }

// count bytes plus one zero byte, as the job-data copies keep them.
std::vector<unsigned char> CopyBytes(const unsigned char* p, int32_t count)
{
    // Null or a count of 0 or less gives an empty vector, which CopyJobRecords turns into a null
    // pointer and count 0. Three bytes give a vector of 4.
    if (!p || count <= 0) return {};
    std::vector<unsigned char> v(p, p + count);
    v.push_back(0);
    return v;
}

void AppendSetting(tagLINKSETTINGLIST& list, uint16_t code, uint16_t value)
{
    // ulCount never exceeds 16; further pairs are not stored.
    if (list.ulCount < static_cast<uint32_t>(kRemoteListPairs)) list.st[list.ulCount++] = {code, value};
}

void PresetList(tagLINKSETTINGLIST& list)
{
    list.ulCount = 0;
    // Count 0 with every slot absent, so a list the table never fills reads as empty.
    for (auto& e : list.st) e = {kLinkAbsent, kLinkAbsent};
}

struct ResultFree {
    // Lets unique_ptr hand each table result back to the link tables on every return path of
    // GetLinkResource, including when SetRscValue fails.
    void operator()(RscLinkResult* r) const { CLinkRscTables::FreeRscLinkTable(r); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CPrtMode::CPrtMode(const tagPRTSTRUCT3_12* prt, const CLinkRscTables* links) : m_pLinks(links)
{
    if (!prt) throw kIllegalParameter;
    // Fields that no row and no preset reaches start at 0.
    std::memset(&m_info, 0, sizeof m_info);
    m_prt = *prt;
    // A null lpMediaOpt leaves the media options absent, and the media getters used for key values
    // then give 0.
    m_media.Init(prt->lpMediaOpt);
    CopyJobRecords(*prt);

    // PresetValues runs after ExplodeFlags. Through the row for element 13002, it turns the
    // lPageExtraLength of 0 set there into -1. DeriveValues later sets it back to 0 unless BR was
    // forced and table 21000 gave a value.
    ExplodeFlags();
    CheckOptions();
    PresetValues();

    // Paper first, then mode, then format: the mode table's key set carries 10101 from the paper
    // table, and the format table's carries 10102, 10000 and 10101.
    RequireTable(kTablePaper);
    RequireTable(kTableMode);
    RequireTable(FormatTableId());
    m_info.ulFormatRead = 1;
    m_info.ulMwRemoteZero = Flag(PM_MW_MW) && m_info.usLink11001 == 0 ? 1 : 0;

    // Plane count: the format table's when it names the printer format.
    int planes = GetNumPlane(static_cast<int>(m_prt.prt_format));
    // 11031 replaces the count by format only when 11016 and 11031 are both present, and then it
    // must lie in 1..kMaxPlanes. For example, prt_format 1 with 11016 absent gives 4 planes, while
    // prt_format 5 gives 0 and throws.
    if (!Absent(m_info.usLink11016) && !Absent(m_info.usLink11031)) {
        planes = m_info.usLink11031;
        if (planes < 1 || planes > kMaxPlanes) throw kIllegalParameter;
    }
    if (planes == 0) throw kIllegalParameter;
    m_info.lNumPlane = planes;

    // Read after the format table: its key set carries format-table values such as 11000 and
    // 11025, and its 12901 element sizes the dot weights from usLink11031.
    RequireTable(kTableRemote);
    // Needs ulModeFeature from the format table and 12600, 12601 from table 21000. DeriveValues
    // then uses 13000 and 13002 from the same walk.
    ReadModeFeatureTables();
    DeriveValues();

    // Optional tables: a failure presets their fields to absent instead of throwing. Table 29500
    // starts absent here and table 30000 is not read; RefreshInitPage reads both with the colour
    // correction as a key.
    ReadOptionalTable(kTable28000);
    ReadOptionalTable(kTableCmdSet);
    ReadOptionalTable(kTableEncoder);
    PrtInfo_PresetTable(m_info, kTablePage);

    // The whole record, zero-padded to kDebugExportSize, goes to the debug export.
    uint8_t dump[kDebugExportSize];
    GetDebugExport(dump);
    _DEBUG_EXPORT(kDebugExportId, kDebugExportSize, dump);
}

CPrtMode::~CPrtMode() = default;

void CPrtMode::CopyJobRecords(const tagPRTSTRUCT3_12& prt)
{
    if (prt.lpCutCmdData) {
        m_cut = *prt.lpCutCmdData;
        m_hasCut = true;
    }
    if (prt.lpTrimInfo) {
        m_trim = *prt.lpTrimInfo;
        m_hasTrim = true;
    }
    if (prt.lpJobData) {
        const tagJOBDATA_6& j = *prt.lpJobData;
        m_job = j;
        m_hasJob = true;
        // Owned copies of the byte arrays and texts. The copied record's pointers are then pointed
        // at them, so the record stays usable after the host's data is gone, for as long as this
        // object lives.
        m_inkSet = CopyBytes(j.lpInkSetData, j.NumInkSetData);
        m_hddOption = CopyBytes(j.lpHDDOption, j.NumHDDOption);
        m_owner = CopyText(j.lpszOwnerName);
        m_doc = CopyText(j.lpszDocName);
        m_host = CopyText(j.lpszHostName);
        m_vendor = CopyText(j.lpszVenderInfo);
        m_osVer = CopyText(j.lpszOsVerInfo);
        m_mediaInfo = CopyText(j.lpszMediaInfo);
        m_job.lpInkSetData = m_inkSet.empty() ? nullptr : m_inkSet.data();
        m_job.NumInkSetData = m_inkSet.empty() ? 0 : j.NumInkSetData;
        m_job.lpHDDOption = m_hddOption.empty() ? nullptr : m_hddOption.data();
        m_job.NumHDDOption = m_hddOption.empty() ? 0 : j.NumHDDOption;
        m_job.lpszOwnerName = TextOrNull(j.lpszOwnerName, m_owner);
        m_job.lpszDocName = TextOrNull(j.lpszDocName, m_doc);
        m_job.lpszHostName = TextOrNull(j.lpszHostName, m_host);
        m_job.lpszVenderInfo = TextOrNull(j.lpszVenderInfo, m_vendor);
        m_job.lpszOsVerInfo = TextOrNull(j.lpszOsVerInfo, m_osVer);
        m_job.lpszMediaInfo = TextOrNull(j.lpszMediaInfo, m_mediaInfo);
    }
    // Readers of the copied job structure see the copies, not the host's records.
    m_prt.lpCutCmdData = GetCutCmd();
    m_prt.lpTrimInfo = GetTrimInfo();
    m_prt.lpJobData = GetJobData();
}

void CPrtMode::ExplodeFlags()
{
    m_info.ulConstOne = 1;
    // Bit i of mw_type sets ulMwFlag[i]; for example, mw_type 0x11 sets MW (0x1) and CL (0x10).
    for (int i = 0; i < PM_MW_COUNT; ++i) m_info.ulMwFlag[i] = (m_prt.mw_type >> i) & 1u;
    // CLAT (0x20) or CLFL (0x40) needs CL (0x10), and GRYXHPAT (0x200) needs GRYX (0x80). For
    // example, mw_type 0x20 alone throws.
    if ((!Flag(PM_MW_CL) && (Flag(PM_MW_CLAT) || Flag(PM_MW_CLFL))) || (!Flag(PM_MW_GRYX) && Flag(PM_MW_GRYXHPAT))) {
        throw kIllegalParameter;
    }
    for (int i = 0; i < PM_EX_COUNT; ++i) m_info.ulExFlag[i] = (m_prt.ex_option >> i) & 1u;
    for (int i = 0; i < PM_EX2_COUNT; ++i) m_info.ulEx2Flag[i] = (m_prt.ex_option2 >> i) & 1u;
    // ex_option2 0x40 gives ulEndPattern 1, while 0x50 gives 0 with ulEx2Flag10 1. DeriveValues
    // clears both unless the format table's W has 0x40000000.
    m_info.ulEndPattern = (m_prt.ex_option2 & kEx2EndPattern) && !(m_prt.ex_option2 & kEx2Flag10) ? 1 : 0;
    m_info.ulEx2Flag10 = (m_prt.ex_option2 & kEx2Flag10) ? 1 : 0;
    m_info.ulFlagA = m_prt.bin_ID == kFlagABin && !Flag(PM_EX_QZ) ? 1 : 0;
    m_info.lExtraLength = 0;
    m_info.lPageExtraLength = 0;
    m_info.ulEndMark = 0;
}

void CPrtMode::CheckOptions() const
{
    // At most one of DP, AD and FD may be set. SI excludes FA, BR excludes BL, and DM (bit
    // 0x80000000 of ex_option) is required.
    const bool dp = Flag(PM_EX_DP), ad = Flag(PM_EX_AD), fd = Flag(PM_EX_FD);
    if ((dp && (ad || fd)) || (ad && fd)) throw kIllegalParameter;
    if (Flag(PM_EX_SI) && Flag(PM_EX_FA)) throw kIllegalParameter;
    if (Flag(PM_EX_BR) && Flag(PM_EX_BL)) throw kIllegalParameter;
    if (!Flag(PM_EX_DM)) throw kIllegalParameter;
}

void CPrtMode::PresetValues()
{
    // Rows first, then the fields the rows do not cover: composites, the feature word, byte
    // blocks, lists, and usLink28000, which the table-28000 rows do not reach.
    PrtInfo_PresetTable(m_info, 0);
    m_info.usLink11002_3 = kLinkAbsent;
    m_info.usLink11004_5 = kLinkAbsent;
    m_info.ulModeFeature = 0;
    m_info.usLink11017 = kLinkAbsent;
    m_info.usLink12002_3 = kLinkAbsent;
    m_info.usLink12210_11 = kLinkAbsent;
    m_info.ulCustomCount = 0;
    std::memset(m_info.ucCustom, 0xFF, sizeof m_info.ucCustom);
    std::memset(m_info.ucDataProc, 0xFF, sizeof m_info.ucDataProc);
    std::memset(m_info.ucSN04, 0xFF, sizeof m_info.ucSN04);
    std::fill(std::begin(m_info.usDotCount), std::end(m_info.usDotCount), kLinkAbsent);
    std::fill(std::begin(m_info.usLink28000), std::end(m_info.usLink28000), kLinkAbsent);
    PresetList(m_info.stList12200);
    PresetList(m_info.stList12250);
    PresetList(m_info.stRemoteList);
    // Set to 1 after the row for 12850 has stored -1, so a table without element 12850 leaves a
    // scale of 1.
    m_info.sDotScale = 1;
    std::memset(m_info.lDotWeight, 0, sizeof m_info.lDotWeight);
    // A src_resolution.y divisible by 150 gives 600, anything else gives 360: 300 or 1200 give
    // 600, and 360 or 720 give 360.
    m_info.lResolutionClass = m_prt.src_resolution.y % 150 != 0 ? 360 : 600;
}

uint16_t CPrtMode::FormatTableId() const
{
    // prt_format 0 wins over GRYX, and GRYX over CB.
    if (m_prt.prt_format == 0) return kTableFormatMono;
    if (Flag(PM_MW_GRYX)) return kTableFormatGryx;
    if (Flag(PM_EX_CB)) return kTableFormatCb;
    return kTableFormat;
}

void CPrtMode::RequireTable(uint16_t table)
{
    // Any failure throws: no link tables, an unsupported id, no result, or a store routine that
    // rejects the values.
    if (!GetLinkResource(table)) throw kLoadResource;
}

void CPrtMode::ReadOptionalTable(uint16_t table)
{
    if (GetLinkResource(table)) return;
    // A table that failed half-way leaves nothing behind.
    PrtInfo_PresetTable(m_info, table);
    // usLink28000 has no rows, so the preset does not reach it.
    if (table == kTable28000) std::fill(std::begin(m_info.usLink28000), std::end(m_info.usLink28000), kLinkAbsent);
}

void CPrtMode::ReadModeFeatureTables()
{
    const uint32_t w = m_info.ulModeFeature;
    // The Mech or SN04 bit requires table 25000 before anything else, since the later tables' key
    // sets carry its 20000 and 20003.
    if (w & (kW_Mech | kW_SN04)) {
        RequireTable(kTableMech);
        // An absent I32 is -1, so 10002 (mode table) and 20000 (table 25000) must both be present.
        if (m_info.lLink10002 == -1 || m_info.lLink20000 == -1) throw kLoadResource;
        if (w & kW_SN04) {
            if (Absent(m_info.usLink12600) || Absent(m_info.usSN04Length)) throw kLoadResource;
            // 25060 is read only when 25000 left 20003 absent; 25060 requires 20003 and stores it
            // in the same field. Table 26000 comes last because its key set carries 20001, 20002
            // and 20003.
            if (Absent(m_info.usLink20003)) RequireTable(kTableMech3);
            RequireTable(kTableMech1);
            RequireTable(kTableMech2);
            RequireTable(kTableSN04);
        }
        // Feed (0x8) takes precedence over FeedEx (0x40), so at most one feed table is read.
        if (w & kW_Feed) RequireTable(kTableFeed);
        else if (w & kW_FeedEx) RequireTable(kTableFeedEx);
    } else if (w & kW_Mech25000) {
        // Without Mech or SN04, 0x8000 alone still requires table 25000, and SetRscValue then
        // insists on 20000.
        RequireTable(kTableMech);
    }
}

void CPrtMode::DeriveValues()
{
    const uint32_t w = m_info.ulModeFeature;
    if (!(w & kW_EndPattern)) {
        m_info.ulEndPattern = 0;
        m_info.ulEx2Flag10 = 0;
    }
    const bool e = m_info.ulEndPattern != 0;
    const bool g = Flag(PM_MW_GRYX);
    bool b = Flag(PM_EX_BR);

    // ex_option2 0x20 turns the switch off. Without BR it is on. With BR it is on only when W has
    // the end-pattern bit, GRYX is off and no end pattern is in effect.
    if (m_prt.ex_option2 & kEx2NoModeSwitch) m_info.ulPrintModeSwitch = 0;
    else if (!b) m_info.ulPrintModeSwitch = 1;
    else m_info.ulPrintModeSwitch = (w & kW_EndPattern) && !g && !e ? 1 : 0;

    if (!e) {
        m_info.lExtraLength = 0;
        m_info.lPageExtraLength = 0;
        return;
    }
    const bool ac = Flag(PM_EX_AC);
    bool forced = false;
    // With an end pattern and neither AC nor BR, BR is forced on. Unless AC is set without BR, SP
    // is then set as well, and ulEndMark records that the job had not asked for SP.
    if (!ac && !b) {
        m_info.ulExFlag[PM_EX_BR] = 1;
        b = forced = true;
    }
    if (!(ac && !b)) {
        if (!Flag(PM_EX_SP)) m_info.ulEndMark = 1;
        m_info.ulExFlag[PM_EX_SP] = 1;
    }
    // An end-pattern length the tables do not give adds nothing.
    m_info.lExtraLength = m_info.lEndPatternLength == -1 ? 0 : Scale(m_info.lEndPatternLength, m_prt.src_resolution.y, 254);
    // The page extra length from element 13002 is kept only when BR was forced; when the job
    // itself gives BR it becomes 0.
    if (!forced || m_info.lPageExtraLength == -1) m_info.lPageExtraLength = 0;
}

int CPrtMode::GetNumPlane(int prtFormat)
{
    // Negative or past-the-end formats give 0, the same as format 5.
    if (prtFormat < 0 || prtFormat >= static_cast<int>(std::size(kPlanesByFormat))) return 0;
    return kPlanesByFormat[prtFormat];
}

// The debug export hands the whole record over.
static_assert(sizeof(tagPRTINFOSTRUCT) <= CPrtMode::kDebugExportSize, "the print-mode record fits its debug export");

// Zero first, so bytes past the record in the export are 0.
void CPrtMode::GetDebugExport(uint8_t out[kDebugExportSize]) const
{
    std::memset(out, 0, kDebugExportSize);
    std::memcpy(out, &m_info, std::min<size_t>(sizeof m_info, kDebugExportSize));
}

// ---------------------------------------------------------------------------
// One table

int CPrtMode::GetLinkResource(uint16_t table)
{
    // Builds the table's key set from the job and from earlier values, asks the link tables for
    // the result and stores it. The result is freed on return whatever SetRscValue gives.
    if (!m_pLinks) return 0;
    CLRKeySet keys;
    if (!SetLRKeySetValue(&keys, table)) return 0;
    std::unique_ptr<RscLinkResult, ResultFree> result(m_pLinks->GetRscLinkTable(static_cast<int16_t>(table), &keys));
    if (!result) return 0;
    return SetRscValue(result.get(), table);
}

// Gives key values of earlier tables to later key sets, through the first row for key. A key
// without a row gives 0xFFFFFFFF, as an absent I32 field does, while an absent U16 gives 0xFFFF.
uint32_t CPrtMode::LinkKeyValue(uint16_t key) const
{
    const tagPRTINFOLINK* row = PrtInfo_FindKey(key);
    return row ? PrtInfo_Load(m_info, *row) : 0xFFFFFFFFu;
}

// Keeps the colour correction that key 1001 of tables 29500 and 30000 carries, then rereads both
// tables. A failed page table leaves its fields absent, and a failed duty table sets every duty
// default to 1024 (100 %).
void CPrtMode::RefreshInitPage(int colourCorrection)
{
    m_colourCorrection = colourCorrection;
    if (!GetLinkResource(kTablePage)) PrtInfo_PresetTable(m_info, kTablePage);
    if (!GetLinkResource(kTableDuty)) m_media.Set_duty_default(CMediaOpt::kDutyFull);
}

int CPrtMode::SetLRKeySetValue(CLRKeySet* keys, uint16_t table)
{
    if (!keys) return 0;
    // Passes stored values of earlier tables as target keys under their own key ids.
    auto addLinks = [&](std::initializer_list<uint16_t> ids) {
        for (uint16_t id : ids) keys->SetLRTargetKey(static_cast<int16_t>(id), LinkKeyValue(id));
    };
    // Unknown tables give 0 before the key set is touched.
    switch (table) {
    case kTablePaper: case kTableMech: case kTable28000: case kTableCmdSet: case kTableEncoder:
    case kTableMode: case kTableFormat: case kTableFormatMono: case kTableFormatGryx: case kTableFormatCb:
    case kTableRemote: case kTableMech1: case kTableMech2: case kTableMech3: case kTableSN04: case kTableFeed:
    case kTableFeedEx: case kTablePage: case kTableDuty:
        break;
    default:
        return 0;
    }

    keys->Init();
    const tagPRTSTRUCT3_12& p = m_prt;
    const auto& ex = m_info.ulExFlag;
    const auto& mw = m_info.ulMwFlag;
    // Fixed keys 0-66 describe the job. Key 0 is 0 for prt_format 0, 2 with GRYX and 1 otherwise;
    // key 2 maps paper IDs of 10000 and above to 256.
    auto set = [&](int16_t id, uint32_t v) { keys->SetLRTargetKey(id, v); };

    set(0, p.prt_format == 0 ? 0 : (mw[PM_MW_GRYX] ? 2 : 1));
    set(1, p.media_type);
    set(2, p.paper_ID >= 10000 ? 256 : p.paper_ID);
    set(3, static_cast<uint32_t>(p.prt_resolution.x));
    set(4, static_cast<uint32_t>(p.prt_resolution.y));
    set(5, p.bin_ID);
    set(6, p.bit_p_color);
    set(7, mw[PM_MW_MW]);
    set(8, mw[PM_MW_SP]);
    set(9, mw[PM_MW_HS]);
    set(10, p.prt_format);
    set(11, p.lut_format);
    set(12, static_cast<uint32_t>(p.trim_left_margin));
    set(13, ex[PM_EX_TB] || ex[PM_EX_T4] ? 1 : 0);
    // Key 14 is the media cutting adjustment, or 0xFFFFFFFF when the media options do not give it.
    int32_t cut = 0;
    set(14, m_media.Get_cutting_adjustment(&cut) ? static_cast<uint32_t>(cut) : 0xFFFFFFFFu);
    keys->InitInkSetData();
    // Keys 15-21 carry the ink-set bytes only when there are 1 to 7 of them. Three bytes set keys
    // 15, 16 and 17; eight or more set none.
    if (m_hasJob && m_job.NumInkSetData >= 1 && m_job.NumInkSetData <= 7) {
        for (int i = 0; i < m_job.NumInkSetData; ++i) set(static_cast<int16_t>(15 + i), m_job.lpInkSetData[i]);
    }
    set(47, ex[PM_EX_QZ] ? (ex[PM_EX_T4] ? 2 : 1) : 0);
    set(48, ex[PM_EX_SI]);
    set(49, ex[PM_EX_DP] ? 1 : ex[PM_EX_AD] ? 2 : ex[PM_EX_FD] ? 3 : 0);
    set(50, 1);
    set(51, ex[PM_EX_FA]);
    set(52, mw[PM_MW_NK]);
    // Getters that find no value leave 0, so keys 53, 54 and 13001 are 0 then. Key 49 is 1, 2 or 3
    // for DP, AD or FD, which CheckOptions keeps exclusive.
    uint16_t platen = 0, roller = 0, margin = 0;
    m_media.Get_platen_gap_mode(&platen);
    m_media.Get_feed_roller_type(&roller);
    m_media.Get_page_margin(&margin);
    set(53, platen);
    set(54, roller);
    set(55, mw[PM_MW_BRS]);
    set(56, ex[PM_EX_CB]);
    set(57, mw[PM_MW_SP2]);
    set(58, mw[PM_MW_BSM]);
    set(59, mw[PM_MW_QZC]);
    set(60, static_cast<uint32_t>(p.src_resolution.x));
    set(61, static_cast<uint32_t>(p.src_resolution.y));
    set(62, m_info.ulEx2Flag[PM_EX2_BORM]);
    set(63, m_info.ulEx2Flag[PM_EX2_FMAT]);
    set(64, mw[PM_MW_BPM]);
    set(65, m_info.ulEx2Flag10);
    set(66, mw[PM_MW_P3]);
    set(1000, FormatTableId());
    set(2000, FormatTableId());
    set(13001, margin);

    // Per-table keys taken from earlier tables.
    switch (table) {
    case kTableMode:
        addLinks({10101});
        break;
    case kTableFormat: case kTableFormatMono: case kTableFormatGryx: case kTableFormatCb:
        addLinks({10102, 10000, 10101});
        break;
    case kTableRemote:
        addLinks({11000});
        // 11018 goes to table 21000 only when the job has lpSBString.
        if (p.lpSBString) addLinks({11018});
        addLinks({11019, 11020, 11021, 11025, 11035, 11036, 11037, 12102});
        break;
    // Key 20004 carries usLink12602 as table 21000 left it, after the SL/NJ override.
    case kTableMech1: case kTableMech2: case kTableMech3: case kTableSN04: case kTableFeed: case kTableFeedEx:
        addLinks({10100, 10002, 20000, 20001, 20002, 20003, 10101, 11020});
        set(5, p.bin_ID);
        set(20004, LinkKeyValue(12602));
        break;
    case kTablePage:
        set(1001, static_cast<uint32_t>(m_colourCorrection));
        break;
    // The duty table also gets 11038 from the format table as key 2001.
    case kTableDuty:
        set(1001, static_cast<uint32_t>(m_colourCorrection));
        set(2001, LinkKeyValue(11038));
        break;
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Storing a table's values

int CPrtMode::StoreMappedKeys(const RscLinkResult& r, uint16_t table)
{
    // Stores the group's keyed rows in table order. A required key found absent returns 0 with
    // earlier rows already stored; ReadOptionalTable undoes that by presetting, and RequireTable
    // answers with a throw.
    const uint16_t group = PrtInfo_TableGroup(table);
    for (const auto& row : PrtInfo_Links()) {
        if (row.usTable != group || row.eFrom != LinkFrom::Keyed) continue;
        const uint16_t v = Low16(r.GetKeyedValue(row.usKey));
        if (row.bRequired && Absent(v)) return 0;
        PrtInfo_Store(m_info, row, v);
    }
    return 1;
}

int CPrtMode::SetRscValue(RscLinkResult* result, uint16_t table)
{
    if (!result) return 0;
    const RscLinkResult& r = *result;
    switch (table) {
    case kTableFormat: case kTableFormatMono: case kTableFormatGryx: case kTableFormatCb:
        return StoreFormatTable(r);
    case kTableRemote:
        return StoreTable21000(r);
    case kTableMode: case kTablePaper: case kTableMech1: case kTableMech2: case kTableMech3: case kTableFeed:
    case kTableFeedEx: case kTableCmdSet: case kTableEncoder: case kTablePage:
        return StoreMappedKeys(r, table);
    case kTableMech:
        if (!StoreMappedKeys(r, table)) return 0;
        // With W bit 0x8000, 0x1000 or 0x800 set, table 25000 fails when 20000 is absent.
        return (m_info.ulModeFeature & kW_Mech25000Need20000) && m_info.lLink20000 == -1 ? 0 : 1;
    case kTableSN04: {
        // Without the SN04 bit, the table succeeds and stores nothing.
        if (!(m_info.ulModeFeature & kW_SN04)) return 1;
        // The block is length bytes, 2 to 100, and its last two hold the 16-bit sum of the bytes
        // before them, low byte first. Length 4 with bytes 0x10, 0x20 gives 0x30, 0x00. Bytes the
        // table does not set keep their 0xFF preset and are summed too.
        const int length = m_info.usSN04Length;
        if (length < 2 || length > kSN04BlockSize) return 0;
        if (!SetSN04RscParam(result, m_info.ucSN04, -1)) return 0;
        uint16_t sum = 0;
        for (int i = 0; i < length - 2; ++i) sum = static_cast<uint16_t>(sum + m_info.ucSN04[i]);
        m_info.ucSN04[length - 2] = static_cast<uint8_t>(sum & 0xFF);
        m_info.ucSN04[length - 1] = static_cast<uint8_t>(sum >> 8);
        return 1;
    }
    case kTable28000:
        // Table 28000 is kept twice: by index in usLink28000 and, through the rows, by name in
        // stCmd.
        for (int i = 0; i < kTable28000Values; ++i) m_info.usLink28000[i] = Low16(r.GetKeyedValue(static_cast<uint16_t>(28000 + i)));
        return StoreMappedKeys(r, table);
    case kTableDuty: {
        int16_t duty[4];
        // Keys 31000-31003 give the four defaults. An absent key reads as -1, so its default
        // becomes 1024.
        for (int i = 0; i < 4; ++i) duty[i] = static_cast<int16_t>(Low16(r.GetKeyedValue(static_cast<uint16_t>(31000 + i))));
        m_media.Set_duty_default_multi(duty, 4);
        return 1;
    }
    default:
        return 0;
    }
}

int CPrtMode::StoreFormatTable(const RscLinkResult& r)
{
    // composite gives (high << 8) + low, so 2 and 5 give 0x0205. If either half is absent, the
    // whole is absent.
    auto value = [&](int key) { return Low16(r.GetKeyedValue(static_cast<uint16_t>(key))); };
    auto composite = [&](int high, int low) {
        const uint16_t h = value(high), l = value(low);
        return Absent(h) || Absent(l) ? kLinkAbsent : static_cast<uint16_t>((h << 8) + l);
    };
    if (!StoreMappedKeys(r, kTableFormat)) return 0;  // 11001 is required

    m_info.usLink11002_3 = composite(11002, 11003);
    m_info.usLink11004_5 = composite(11004, 11005);
    // 11002/11003 is required; 11004/11005 may stay absent.
    if (Absent(m_info.usLink11002_3)) return 0;
    // The feature word is four bytes; a byte the table does not give is 0.
    uint32_t w = 0;
    // 11006 is the high byte: 11006 = 0x40 with the rest absent gives 0x40000000, the end-pattern
    // bit.
    for (int k = 0; k < 4; ++k) {
        const uint16_t part = value(11006 + k);
        if (!Absent(part)) w += static_cast<uint32_t>(part) << (8 * (3 - k));
    }
    m_info.ulModeFeature = w;

    // 11017 is used as given when it is 0-0x7FFF. Otherwise it becomes 1 when 11005 is odd, then
    // the plane default from W (1 for prt_format 0, else 2), else absent.
    const uint16_t v11017 = value(11017);
    const uint16_t v11005 = value(11005);
    if (static_cast<int16_t>(v11017) >= 0) m_info.usLink11017 = v11017;
    else if (!Absent(v11005) && (v11005 & 1)) m_info.usLink11017 = 1;
    else if (w & kW_PlaneDefault) m_info.usLink11017 = m_prt.prt_format == 0 ? 1 : 2;
    else m_info.usLink11017 = kLinkAbsent;

    // 11026 is compared signed, so an absent 11026 (-1) passes.
    if (m_info.ulLink11022 && static_cast<int16_t>(m_info.usLink11026) > 1) return 0;
    const uint16_t duty = value(11023), feed = value(11024);
    // 11023 sets every duty default. The low byte of 11024 becomes a signed feeding-offset
    // adjustment; 0xFE gives -2.
    if (!Absent(duty)) m_media.Set_duty_default(static_cast<int16_t>(duty));
    if (!Absent(feed)) m_media.Set_feeding_offset_adjust(static_cast<int8_t>(feed & 0xFF));
    return 1;
}

int CPrtMode::StoreTable21000(const RscLinkResult& r)
{
    if (!StoreMappedKeys(r, kTableRemote)) return 0;  // 12000, 12001
    // 12002/12003 is required and is stored as (12002 << 8) + 12003.
    const uint16_t h = Low16(r.GetKeyedValue(12002)), l = Low16(r.GetKeyedValue(12003));
    if (Absent(h) || Absent(l)) return 0;
    m_info.usLink12002_3 = static_cast<uint16_t>((h << 8) + l);

    // Walks the row's elements in order. Pair and block elements consume the elements after them
    // by advancing i.
    const int16_t n = r.GetCount();
    const int32_t srcX = m_prt.src_resolution.x, srcY = m_prt.src_resolution.y, prtY = m_prt.prt_resolution.y;
    const int32_t rc = m_info.lResolutionClass;
    const bool t4 = Flag(PM_EX_T4), tb = Flag(PM_EX_TB);
    auto type = [&](int i) { return static_cast<uint16_t>(r.GetIndexedType(static_cast<int16_t>(i))); };
    auto val = [&](int i) { return static_cast<uint16_t>(r.GetIndexedValue(static_cast<int16_t>(i))); };
    // The partner element of a pair must come next.
    auto partner = [&](int i, uint16_t t) { return i + 1 < n && type(i + 1) == t; };

    for (int i = 0; i < n; ++i) {
        const uint16_t t = type(i), v = val(i);
        const int16_t sv = static_cast<int16_t>(v);
        switch (t) {
        // With T4 and a non-negative value, source lines = value * src y / class; 100 at 720 with
        // class 360 gives 200. Otherwise the result is 0.
        case 12004: case 12005:
            (t == 12004 ? m_info.lLink12004 : m_info.lLink12005) = t4 && sv >= 0 ? Scale(sv, srcY, rc) : 0;
            break;
        // Columns use src x and apply with TB or T4.
        case 12006: case 12007:
            (t == 12006 ? m_info.lLink12006 : m_info.lLink12007) = (tb || t4) && sv >= 0 ? Scale(sv, srcX, rc) : 0;
            break;
        // Unlike the lengths above, a negative 12100 is still scaled.
        case 12100:
            m_info.lLink12100 = t4 ? Scale(sv, prtY, rc) : 0;
            break;
        case 12102:
            // A negative 12102 fails the table.
            if (sv < 0) return 0;
            m_info.usLink12102 = v;
            break;
        case 12200: case 12250:
            // 12200 must be followed by 12201, and 12250 by 12251. For example, [12200=5, 12201=9]
            // appends {5, 9} and skips the 12201.
            if (!partner(i, static_cast<uint16_t>(t + 1))) return 0;
            AppendSetting(t == 12200 ? m_info.stList12200 : m_info.stList12250, v, val(i + 1));
            ++i;
            break;
        case 12210:
            if (!partner(i, 12211)) return 0;
            m_info.usLink12210_11 = static_cast<uint16_t>((v << 8) + val(i + 1));
            ++i;
            break;
        case 12240:
            if (!partner(i, 12241)) return 0;
            m_info.usLink12240 = v;
            m_info.usLink12241 = val(i + 1);
            ++i;
            break;
        case 12220:
            // n elements follow; those of types 12221-12228 fill the byte slots.
            if (i + static_cast<int>(v) >= n) return 0;
            m_info.ulCustomCount = v;
            // Example: with i 3, v 2 and n 6, the check 5 < 6 passes and elements 4 and 5 are
            // read. Types outside 12221-12228 are skipped but still consumed.
            for (int j = 1; j <= v; ++j) {
                const uint16_t st = type(i + j);
                if (st >= 12221 && st < 12221 + kCustomBytes) m_info.ucCustom[st - 12221] = static_cast<uint8_t>(val(i + j));
            }
            i += v;
            break;
        case 12300: case 12301: case 12302: case 12303: {
            // 12300-12303 map to kinds 0, 1, 2 and 128 in the remote list.
            static constexpr uint16_t kKinds[] = {0, 1, 2, 128};
            AppendSetting(m_info.stRemoteList, kKinds[t - 12300], v);
            break;
        }
        case 12602:
            // SL forces 0 and NJ forces 1 over the table's value.
            m_info.usLink12602 = Flag(PM_EX_SL) ? 0 : Flag(PM_EX_NJ) ? 1 : v;
            break;
        case 12901: {
            // This element and the ones after it: small, medium and large
            // weights per plane, for as many planes as 11031 gives.
            const int planes = Absent(m_info.usLink11031) ? 0 : m_info.usLink11031;
            const int count = 3 * planes;
            if (count == 0) break;
            // With 11031 = 4, the 12 elements starting here must exist; weights are sign-extended
            // and stored plane by plane. Planes past 16 are consumed but not stored, and an absent
            // 11031 leaves this element ignored.
            if (i + count > n) return 0;
            for (int k = 0; k < count && k / 3 < kDotWeightPlanes; ++k) {
                m_info.lDotWeight[k / 3][k % 3] = static_cast<int16_t>(val(i + k));
            }
            // count - 1, because the loop's ++i moves past the last weight.
            i += count - 1;
            break;
        }
        case 13002:
            // Converts 0.1 mm to source lines, as for the end pattern: 50 at 508 gives 100.
            m_info.lPageExtraLength = Scale(sv, srcY, 254);
            break;
        default:
            // Types 12700-12708 and 12801-12816 fill slots by offset. Any other type is stored
            // through its Element row, and a type with no row is ignored.
            if (t >= 12700 && t < 12700 + kDataProcBytes) {
                m_info.ucDataProc[t - 12700] = static_cast<uint8_t>(v);
            } else if (t >= 12801 && t < 12801 + kDotCountSlots) {
                m_info.usDotCount[t - 12801] = v;
            } else if (const tagPRTINFOLINK* row = PrtInfo_FindLink(kTableRemote, t, LinkFrom::Element)) {
                PrtInfo_Store(m_info, *row, v);
            }
            break;
        }
    }
    return 1;
}

// Places each element in the block by type range, relative to base. 21000 + k is two bytes at base
// + 1 + 2k, 22000 + k is one byte at base + 1 + k, and 23000 + k is two bytes at base + 2k, low
// byte first. With base -1, 21003 = 0x1234 puts 0x34, 0x12 at bytes 6 and 7.
int CPrtMode::SetSN04RscParam(RscLinkResult* result, uint8_t* block, int base)
{
    if (!result || !block) return 0;
    for (int16_t i = 0; i < result->GetCount(); ++i) {
        const uint16_t t = static_cast<uint16_t>(result->GetIndexedType(i));
        const uint16_t v = static_cast<uint16_t>(result->GetIndexedValue(i));
        // An absent value, a type outside the three ranges or a position outside the 100 bytes
        // fails. Bytes written before the failure stay.
        if (Absent(v)) return 0;
        int64_t pos;
        int width;
        if (t >= 21000 && t < 22000) {
            pos = int64_t{base} + 1 + 2 * int64_t{t - 21000};
            width = 2;
        } else if (t >= 22000 && t < 23000) {
            pos = int64_t{base} + 1 + (t - 22000);
            width = 1;
        } else if (t >= 23000 && t < 24000) {
            pos = int64_t{base} + 2 * int64_t{t - 23000};
            width = 2;
        } else {
            return 0;
        }
        // With base -1, type 23000 lands at -2 and fails.
        if (pos < 0 || pos + width > kSN04BlockSize) return 0;
        block[pos] = static_cast<uint8_t>(v & 0xFF);
        if (width == 2) block[pos + 1] = static_cast<uint8_t>(v >> 8);
    }
    return 1;
}
