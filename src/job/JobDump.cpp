/*
 * Formats the job interface's records as text blocks: a label line, then one "name = value" line
 * per entry of the record's constant field table, in table order. Each entry pairs a member's
 * stringized name with its offsetof place and a kind. The kind alone decides how many bytes are
 * copied from that place and how they are printed. Bit-set kinds also carry one mnemonic per bit,
 * printed when the bit is set and replaced by underscores when it is clear. Members absent from a
 * table never appear in the output.
 */
#include "job/JobDump.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

// Each kind fixes the width read: 2 bytes for U16 and I16, 4 for U32, I32 and Bits, a tagPOINT for
// Point and a pointer for Ptr.
enum class Kind : uint8_t { U16, I16, U32, I32, Point, Ptr, Bits };

struct Field {
    // The member name exactly as written in the record, produced by the macros' stringizing.
    const char* name;
    // Byte distance of the member from the start of the record, as offsetof gives it.
    size_t offset;
    Kind kind;
    std::span<const char* const> bits;  // Kind::Bits: mnemonic of bit 0 upward (null: no name)
};

// Nineteen names cover bits 0 to 18; set bits from 19 up show only in the hex value.
constexpr const char* kMwType[] = {"MW", "SP", "HS", "NK", "CL", "CLAT", "CLFL", "GRYX", "BRS ", "GRYXHPAT",
                                   "SP2", "P3", "BPM", "BSM", "QZC", "PR12", "PR13", "CRDI", "MONO"};
// Thirty-two names, so every bit of the word read gets a place in the line.
constexpr const char* kExOption[] = {"BR", "PK", "CP", "PC", "QZ", "AC", "CL", "FH", "FV", "BS", "TB",
                                     "SP", "DP", "US", "TJ", "BJ", "T4", "ST", "CB", "TO", "SL", "SI",
                                     "AD", "NJ", "FA", "PL", "BL", "NP", "FD", "NL", "NC", "DM"};
// Four names, for bits 0 to 3.
constexpr const char* kExOption2[] = {"BORM", "FMAT", "PHOF", "BINA"};
// Twenty-one entries cover bits 0 to 20. The three null entries leave bits 13 to 15 unnamed and
// absent from the line.
constexpr const char* kMediaField[] = {"DUTY",        "FEED_OFFSET", "PATH_DELAY",   "THICK_01",    "VACUUM",
                                       "CUT_ADJUST",  "PAGE_DELAY",  "PALATEN_GAP",  "FEED_ROLLER", "AUTO_DP_DELAY",
                                       "ROLL_TENSION", "OVERPRINT",  "AUTO_DP_DOC",  nullptr,       nullptr,
                                       nullptr,       "PAGE_MARGIN", "TOP_MARGIN",   "EJECT_ROLLER", "THICK_001",
                                       "DUTY_MULTI"};
// Two names, for bits 0 and 1.
constexpr const char* kPageOption[] = {"NEXTPAGE", "REMAINING_PAGES"};

// F stringizes the member name and takes its offset. The kind must match the member's real size,
// because Read copies the kind's width whatever the member is.
#define F(T, f, k) Field{#f, offsetof(T, f), Kind::k, {}}
// B is F for a 32-bit flag word, with its mnemonic table attached.
#define B(T, f, names) Field{#f, offsetof(T, f), Kind::Bits, names}

// Table order is print order; a member left out of the table is never printed.
constexpr Field kPrt[] = {
    F(tagPRTSTRUCT3_12, version, U16),          F(tagPRTSTRUCT3_12, src_format, U32),
    F(tagPRTSTRUCT3_12, prt_format, U32),       F(tagPRTSTRUCT3_12, src_resolution, Point),
    F(tagPRTSTRUCT3_12, prt_resolution, Point), F(tagPRTSTRUCT3_12, src_paper_size, Point),
    F(tagPRTSTRUCT3_12, src_print_area, Point), F(tagPRTSTRUCT3_12, src_print_area_ex, Point),
    F(tagPRTSTRUCT3_12, src_margin, Point),     F(tagPRTSTRUCT3_12, media_type, U32),
    F(tagPRTSTRUCT3_12, bit_p_color, U32),      F(tagPRTSTRUCT3_12, num_copy, U32),
    B(tagPRTSTRUCT3_12, mw_type, kMwType),      B(tagPRTSTRUCT3_12, ex_option, kExOption),
    F(tagPRTSTRUCT3_12, printer_ID, U32),       F(tagPRTSTRUCT3_12, bin_ID, U32),
    F(tagPRTSTRUCT3_12, paper_ID, U32),         F(tagPRTSTRUCT3_12, head_ID, I16),
    F(tagPRTSTRUCT3_12, lpRemoteCmd, Ptr),      F(tagPRTSTRUCT3_12, lut_format, U32),
    F(tagPRTSTRUCT3_12, lpCutCmdData, Ptr),     F(tagPRTSTRUCT3_12, trim_left_margin, I32),
    F(tagPRTSTRUCT3_12, lpSBString, Ptr),       F(tagPRTSTRUCT3_12, lpMediaOpt, Ptr),
    F(tagPRTSTRUCT3_12, lpJobData, Ptr),        F(tagPRTSTRUCT3_12, lpTrimInfo, Ptr),
    F(tagPRTSTRUCT3_12, out_tray_ID, U32),      F(tagPRTSTRUCT3_12, lpHeadInfo, Ptr),
    B(tagPRTSTRUCT3_12, ex_option2, kExOption2), F(tagPRTSTRUCT3_12, lpszHMM_File, Ptr),
    F(tagPRTSTRUCT3_12, lpBRSData, Ptr),        F(tagPRTSTRUCT3_12, lpInkInfo_Tbl, Ptr),
    F(tagPRTSTRUCT3_12, lpCheckFunc, Ptr),      F(tagPRTSTRUCT3_12, lpDvq, Ptr),
    F(tagPRTSTRUCT3_12, quality_type, U32),
};

// lppszRsc_File prints only as a pointer; DumpTOLVAOPT adds its first entry.
constexpr Field kOpt[] = {
    F(TOLVAOPT, lpszHT_File, Ptr), F(TOLVAOPT, lpszMW_File, Ptr), F(TOLVAOPT, lppszRsc_File, Ptr),
    F(TOLVAOPT, NumRsc, U32),      F(TOLVAOPT, lpfuncSpool, Ptr), F(TOLVAOPT, hParam, Ptr),
};

constexpr Field kCut[] = {F(CUTCMD, version, U16), F(CUTCMD, cut_option, U16), F(CUTCMD, top, I32),
                          F(CUTCMD, bottom, I32)};

constexpr Field kMedia[] = {
    F(tagMEDIAOPT_8, version, U16),           B(tagMEDIAOPT_8, field, kMediaField),
    F(tagMEDIAOPT_8, duty, I32),              F(tagMEDIAOPT_8, feeding_offset, I16),
    F(tagMEDIAOPT_8, path_delay_time, I16),   F(tagMEDIAOPT_8, paper_thickness, U16),
    F(tagMEDIAOPT_8, vacuum_intensity, U16),  F(tagMEDIAOPT_8, cutting_adjustment, I32),
    F(tagMEDIAOPT_8, page_delay_time, I16),   F(tagMEDIAOPT_8, platen_gap_mode, U16),
    F(tagMEDIAOPT_8, feed_roller_type, U16),  F(tagMEDIAOPT_8, auto_dp_delay_time, I16),
    F(tagMEDIAOPT_8, roll_tension_mode, U16), F(tagMEDIAOPT_8, num_overprint, U16),
    F(tagMEDIAOPT_8, auto_dp_doc_type, U32),  F(tagMEDIAOPT_8, page_margin, U16),
    F(tagMEDIAOPT_8, top_margin, U16),        F(tagMEDIAOPT_8, eject_roller, U16),
    F(tagMEDIAOPT_8, user_media_number, U32),
};

constexpr Field kJob[] = {
    F(tagJOBDATA_6, version, U16),         F(tagJOBDATA_6, lpInkSetData, Ptr),
    F(tagJOBDATA_6, NumInkSetData, I32),   F(tagJOBDATA_6, lpszOwnerName, Ptr),
    F(tagJOBDATA_6, OwnerNameSize, U32),   F(tagJOBDATA_6, lpszDocName, Ptr),
    F(tagJOBDATA_6, DocNameSize, U32),     F(tagJOBDATA_6, lpszHostName, Ptr),
    F(tagJOBDATA_6, HostNameSize, U32),    F(tagJOBDATA_6, HostNameType, I32),
    F(tagJOBDATA_6, dwJobID, U32),         F(tagJOBDATA_6, lpszVenderInfo, Ptr),
    F(tagJOBDATA_6, VenderInfoSize, U32),  F(tagJOBDATA_6, lpszOsVerInfo, Ptr),
    F(tagJOBDATA_6, OsVerInfoSize, U32),   F(tagJOBDATA_6, lpszMediaInfo, Ptr),
    F(tagJOBDATA_6, MediaInfoSize, U32),   F(tagJOBDATA_6, lpHDDOption, Ptr),
    F(tagJOBDATA_6, NumHDDOption, I32),    F(tagJOBDATA_6, DisablePrinterErrorCheck, I32),
};

constexpr Field kTrim[] = {F(TRIMINFO, version, U16), F(TRIMINFO, src_t4base_parea, Point),
                           F(TRIMINFO, src_t4base_parea_ex, Point), F(TRIMINFO, layout_offset, Point)};

// File names, paths and data blocks print as their pointer values, never as text.
constexpr Field kBrs[] = {
    F(BRSDATA, version, U32),           F(BRSDATA, lpszBRS_File, Ptr),         F(BRSDATA, lpszCalibFile, Ptr),
    F(BRSDATA, lpszCDG_File, Ptr),      F(BRSDATA, lpRasterCalibData, Ptr),    F(BRSDATA, nRasterCalibDataSize, U32),
    F(BRSDATA, lpIMSCalibData, Ptr),    F(BRSDATA, nIMSCalibDataSize, U32),    F(BRSDATA, lpszPrinterName, Ptr),
    F(BRSDATA, lpszDirectoryPath, Ptr),
};

constexpr Field kHt[] = {
    F(tagHTSTRUCT3_5, version, U16),         F(tagHTSTRUCT3_5, color_correction, U32),
    F(tagHTSTRUCT3_5, doRotation, U32),      F(tagHTSTRUCT3_5, halftone_type, U32),
    F(tagHTSTRUCT3_5, brightness, I32),      F(tagHTSTRUCT3_5, contrast, I32),
    F(tagHTSTRUCT3_5, saturation, I32),      F(tagHTSTRUCT3_5, r_strength, I32),
    F(tagHTSTRUCT3_5, g_strength, I32),      F(tagHTSTRUCT3_5, b_strength, I32),
    F(tagHTSTRUCT3_5, gamma, I32),           F(tagHTSTRUCT3_5, OsCMM, I32),
    F(tagHTSTRUCT3_5, lpID_Tbl, Ptr),        F(tagHTSTRUCT3_5, lpCalibratePro, Ptr),
    F(tagHTSTRUCT3_5, lpIwf_Tbl, Ptr),       F(tagHTSTRUCT3_5, lpSMBidx_Tbl, Ptr),
    F(tagHTSTRUCT3_5, lpSMBCalibrate_Tbl, Ptr), F(tagHTSTRUCT3_5, lpGRYX_params, Ptr),
    B(tagHTSTRUCT3_5, page_option, kPageOption), F(tagHTSTRUCT3_5, remaining_pages, U32),
};

// Every member is read and printed as a signed 32-bit value.
constexpr Field kGryx[] = {
    F(GRYX_PARAMS, version, I32),          F(GRYX_PARAMS, circle_x, I32),          F(GRYX_PARAMS, circle_y, I32),
    F(GRYX_PARAMS, mono_gamma, I32),       F(GRYX_PARAMS, mono_brightness, I32),   F(GRYX_PARAMS, mono_contrast, I32),
    F(GRYX_PARAMS, shadow_tonality, I32),  F(GRYX_PARAMS, highlight_tonality, I32), F(GRYX_PARAMS, max_od, I32),
    F(GRYX_PARAMS, highlight_point, I32),
};

constexpr Field kTp[] = {F(TPINFOSTRUCT, version, U32), F(TPINFOSTRUCT, bAbort, U32)};

#undef F
#undef B

template <typename T>
T Read(const void* rec, size_t offset)
{
    // memcpy reads a member at any alignment without an aliasing cast. T must be trivially
    // copyable, and the record must hold sizeof(T) bytes at offset.
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(rec) + offset, sizeof v);
    return v;
}

std::string Dump(const char* label, const void* rec, std::span<const Field> fields)
{
    // The label line comes first, even for an empty table.
    std::string out = std::string(label) + "\n";
    // snprintf cuts a longer line to 511 bytes plus the terminator, so an overlong mnemonic list
    // is truncated and loses its newline.
    char line[512];
    for (const Field& f : fields) {
        switch (f.kind) {
        case Kind::U16: std::snprintf(line, sizeof line, "%s = %u\n", f.name, Read<uint16_t>(rec, f.offset)); break;
        case Kind::I16: std::snprintf(line, sizeof line, "%s = %d\n", f.name, Read<int16_t>(rec, f.offset)); break;
        case Kind::U32: std::snprintf(line, sizeof line, "%s = %u\n", f.name, Read<uint32_t>(rec, f.offset)); break;
        case Kind::I32: std::snprintf(line, sizeof line, "%s = %d\n", f.name, Read<int32_t>(rec, f.offset)); break;
        case Kind::Point: {
            const tagPOINT p = Read<tagPOINT>(rec, f.offset);
            std::snprintf(line, sizeof line, "%s = (%d, %d)\n", f.name, p.x, p.y);
            break;
        }
        // Prints the pointer value stored in the record; the memory it points to is never read.
        case Kind::Ptr: std::snprintf(line, sizeof line, "%s = 0x%p\n", f.name, Read<void*>(rec, f.offset)); break;
        case Kind::Bits: {
            const uint32_t v = Read<uint32_t>(rec, f.offset);
            std::string names;
            // Example: mw_type 0x00000005 gives "mw_type = 0x00000005 : MW __ HS __ ____" and so
            // on. Each clear bit shows an underscore run of its mnemonic's length, keeping columns
            // aligned between dumps.
            for (size_t bit = 0; bit < f.bits.size(); ++bit) {
                const char* m = f.bits[bit];
                // A null mnemonic adds nothing, not even the separating blank.
                if (m == nullptr) continue;
                names += ' ';
                names += (v >> bit) & 1u ? std::string(m) : std::string(std::strlen(m), '_');
            }
            std::snprintf(line, sizeof line, "%s = 0x%08X :%s\n", f.name, v, names.c_str());
            break;
        }
        }
        // Every line ends in a newline, so the block is one string of lines.
        out += line;
    }
    return out;
}

}  // namespace

// Each public routine only pairs a record with its label and its table.
std::string DumpPRTSTRUCT3(const tagPRTSTRUCT3_12& r) { return Dump("[PRTSTRUCT3]", &r, kPrt); }
std::string DumpTOLVAOPT(const TOLVAOPT& r)
{
    std::string s = Dump("[TOLVAOPT]", &r, kOpt);
    char line[128];
    // The first resource file pointer is read only when the array exists and NumRsc is nonzero;
    // otherwise a null pointer is printed.
    std::snprintf(line, sizeof line, "lppszRsc_File[0] = 0x%p\n",
                  r.lppszRsc_File && r.NumRsc ? static_cast<const void*>(r.lppszRsc_File[0]) : nullptr);
    return s + line;
}
std::string DumpCUTCMD(const CUTCMD& r) { return Dump("[CUTCMD]", &r, kCut); }
std::string DumpMEDIAOPT(const tagMEDIAOPT_8& r) { return Dump("[MEDIAOPT]", &r, kMedia); }
std::string DumpJOBDATA(const tagJOBDATA_6& r) { return Dump("[JOBDATA]", &r, kJob); }
std::string DumpTRIMINFO(const TRIMINFO& r) { return Dump("[TRIMINFO]", &r, kTrim); }
std::string DumpBRSDATA(const BRSDATA& r) { return Dump("[BRSDATA]", &r, kBrs); }
std::string DumpHTSTRUCT3(const tagHTSTRUCT3_5& r) { return Dump("[HTSTRUCT3]", &r, kHt); }
std::string DumpGRYX_PARAMS(const GRYX_PARAMS& r) { return Dump("[GRYX_PARAMS]", &r, kGryx); }
std::string DumpTPINFOSTRUCT(const TPINFOSTRUCT& r) { return Dump("[TPINFOSTRUCT]", &r, kTp); }
