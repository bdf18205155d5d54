// Print-mode information: what one job's print mode derives from its job
// structure and its link tables, kept by CPrtMode and copied by the command
// sequencers.
//
// Link values are 16 bits wide in the tables; 0xFFFF (or -1 once widened to
// a signed 32-bit field) means absent. Most values go through one table,
// kPrtInfoLinks (PrtInfo.cpp): a row names the link table, the link key, the
// field and how the value is stored. A new field read from a link key is one
// member here and one row there; presetting to absent, storing and reading
// back as a key value all follow from the row.
#ifndef QZ_PRINTMODE_PRTINFO_H
#define QZ_PRINTMODE_PRTINFO_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "printmode/LinkRsc.h"
#include "printmode/PrtCmdInfo.h"

// Exploded mw_type bits, bit 0x1 upward.
enum PrtMwFlag {
    PM_MW_MW, PM_MW_SP, PM_MW_HS, PM_MW_NK, PM_MW_CL, PM_MW_CLAT, PM_MW_CLFL, PM_MW_GRYX, PM_MW_BRS,
    PM_MW_GRYXHPAT, PM_MW_SP2, PM_MW_P3, PM_MW_BPM, PM_MW_BSM, PM_MW_QZC, PM_MW_PR12, PM_MW_PR13,
    PM_MW_CRDI, PM_MW_MONO,
    PM_MW_COUNT
};

// Exploded ex_option bits, bit 0x1 upward (BR is the banner flag).
enum PrtExFlag {
    PM_EX_BR, PM_EX_PK, PM_EX_CP, PM_EX_PC, PM_EX_QZ, PM_EX_AC, PM_EX_CL, PM_EX_FH, PM_EX_FV, PM_EX_BS,
    PM_EX_TB, PM_EX_SP, PM_EX_DP, PM_EX_US, PM_EX_TJ, PM_EX_BJ, PM_EX_T4, PM_EX_ST, PM_EX_CB, PM_EX_TO,
    PM_EX_SL, PM_EX_SI, PM_EX_AD, PM_EX_NJ, PM_EX_FA, PM_EX_PL, PM_EX_BL, PM_EX_NP, PM_EX_FD, PM_EX_NL,
    PM_EX_NC, PM_EX_DM,
    PM_EX_COUNT
};

// Exploded ex_option2 bits, bit 0x1 upward.
enum PrtEx2Flag { PM_EX2_BORM, PM_EX2_FMAT, PM_EX2_PHOF, PM_EX2_BINA, PM_EX2_COUNT };

// One entry of a remote-setting list: a setting code (or kind) and its value.
struct tagLINKSETTING {
    uint16_t usCode;
    uint16_t usValue;
};

// A remote-setting list of table 21000: the printer takes at most 16 pairs
// per list, so a resource that gives more keeps its first 16. Unused entries
// keep code 0xFFFF.
constexpr int kRemoteListPairs = 16;
struct tagLINKSETTINGLIST {
    uint32_t ulCount;
    tagLINKSETTING st[kRemoteListPairs];
};

constexpr int kSN04BlockSize = 100;
constexpr int kDotCountSlots = 16;
constexpr int kDotWeightPlanes = 16;
constexpr int kCustomBytes = 8;       // elements 12221-12228
constexpr int kDataProcBytes = 9;     // elements 12700-12708
constexpr int kTable28000Values = 38; // keys 28000-28037

struct tagPRTINFOSTRUCT {
    int32_t lNumPlane;
    uint32_t ulConstOne;
    uint32_t ulMwFlag[PM_MW_COUNT];
    uint32_t ulExFlag[PM_EX_COUNT];
    uint32_t ulEx2Flag[PM_EX2_COUNT];
    uint32_t ulFlagA;  // bin_ID 279 without QZ

    // Table 20000.
    int32_t lLink10000;
    int32_t lLink10001;
    int32_t lLink10002;
    uint16_t usLink10003;
    uint16_t usLink10006;
    uint16_t usLink10004;
    uint16_t usLink12102;
    uint32_t ulLink10005;  // 10005 == 1

    // Table 20050.
    uint16_t usLink10100;
    int32_t lPaperSource;        // 10101: 1 = the page grows
    int32_t lLink10102;
    uint32_t ulLeftMarginSwitch; // 10103 == 1: left margin 0
    uint32_t ulLink10104;        // 10104 == 1

    // The format table (20500, 20520, 20540 or 20560).
    uint16_t usLink11000;
    uint16_t usLink11001;
    uint16_t usLink11002_3;     // (11002 << 8) + 11003
    uint16_t usLink11004_5;     // (11004 << 8) + 11005
    uint32_t ulModeFeature;     // W = 11006..11009, one byte each
    uint16_t usLink11010;
    uint16_t usLink11011;
    uint16_t usLink11012;
    uint16_t usLink11013;
    uint16_t usLink11014;
    uint16_t usLink11015;       // bits per dot (& 3)
    uint16_t usLink11016;       // printer format for prt_format 101
    uint16_t usLink11017;
    uint32_t ulPixelShift;      // 11018 == 1
    uint16_t usLink11019;
    uint16_t usLink11020;
    uint16_t usLink11021;
    uint32_t ulLink11022;       // 11022 == 1
    uint16_t usLink11026;
    uint16_t usModeId11025;     // mode id, bits 0-7
    uint16_t usModeId11035;     // bits 8-15
    uint16_t usModeId11036;     // bits 16-23
    uint16_t usModeId11037;     // bits 24-31
    uint16_t usLink11027;
    uint16_t usLink11028;
    uint16_t usLink11029;
    uint16_t usLink11030;
    uint16_t usLink11031;       // plane count (with 11016)
    uint16_t usLink11032;
    uint16_t usLink11033;
    uint16_t usLink11034;
    int32_t lLink11038;
    uint32_t ulDirectEngine;    // 11039 == 1: the direct band engine prints the mode
    uint32_t ulFormatRead;
    uint32_t ulMwRemoteZero;    // MW set and 11001 == 0

    // Table 21000: fixed keys, then the elements of the row.
    uint16_t usLink12000;
    uint16_t usLink12001;
    uint16_t usLink12002_3;     // (12002 << 8) + 12003
    int32_t lLink12004;         // lengths in source lines (T4)
    int32_t lLink12005;
    int32_t lLink12006;         // lengths in source columns (TB or T4)
    int32_t lLink12007;
    int32_t lLink12100;         // printer lines (T4)
    int32_t lLink12101;
    int32_t lLink12103;
    uint16_t usLink12245;
    uint16_t usLink12246;
    uint16_t usLink12210_11;    // (12210 << 8) + 12211
    uint16_t usLink12240;
    uint16_t usLink12241;
    uint32_t ulCustomCount;     // 12220
    uint8_t ucCustom[kCustomBytes];
    uint16_t usLink12500;
    uint16_t usLink12600;
    uint16_t usSN04Length;      // 12601
    uint16_t usLink12602;       // 0 with SL, 1 with NJ
    uint8_t ucDataProc[kDataProcBytes];
    int32_t lDotCountRecords;   // 12800
    uint16_t usDotCount[kDotCountSlots];  // 12801...
    int16_t sDotScale;          // 12850, default 1
    int32_t lDotWeight[kDotWeightPlanes][3];  // 12901...: small, medium, large per plane
    int32_t lEndPatternLength;  // 13000, 0.1 mm

    // Tables 25000-26000.
    int32_t lLink20000;
    uint16_t usLink20001;
    uint16_t usLink20002;
    uint16_t usLink20003;
    uint8_t ucSN04[kSN04BlockSize];

    // Tables 27000 and 27500.
    uint8_t ucLink24000;
    uint16_t usLink24001;
    uint16_t usLink24002;
    uint8_t ucLink24003;
    uint8_t ucLink24100;
    uint8_t ucLink24101;
    uint16_t usLink24102;
    uint16_t usLink24103;
    uint8_t ucLink24104;
    uint8_t ucLink24105;

    // Table 28000, keys 28000 + i (also stored by name in stCmd).
    uint16_t usLink28000[kTable28000Values];

    // Command-set numbers.
    uint16_t usCmdSetRaster;     // 28500: raster-route sequencer
    uint16_t usCmdSetPageImage;  // 28501: page-image sequencer
    uint16_t usCmdSetPageLang;   // 28502: page-language sequencer
    uint16_t usEncoderKind;      // 29000
    uint16_t usTemplateVersion;  // 29001
    uint16_t usLink30000;        // table 29500
    uint16_t usLink30001;
    uint16_t usLink30002;

    // Derived values.
    int32_t lExtraLength;        // source lines added to the page
    int32_t lPageExtraLength;    // 13002, source lines per page
    uint32_t ulEndMark;
    uint32_t ulEndPattern;       // ex_option2 0x40 without 0x10, with W bit 0x40000000
    uint32_t ulEx2Flag10;        // ex_option2 0x10, with W bit 0x40000000
    uint32_t ulPrintModeSwitch;  // for the page-init block
    int32_t lResolutionClass;    // 360 or 600

    // Remote-setting lists of table 21000 (at the end: the debug export
    // carries the leading 1340 bytes).
    tagLINKSETTINGLIST stList12200;    // 12200/12201 pairs
    tagLINKSETTINGLIST stList12250;    // 12250/12251 pairs
    tagLINKSETTINGLIST stRemoteList;   // 12300-12303: kind 0, 1, 2, 128 and the value

    // Values read only by the command sequencers: table 28000 by name and
    // table 21000 elements 12400-12403.
    tagPRTCMDINFO stCmd;
};

// How a link value is kept in its field.
enum class LinkStore : uint8_t {
    I32,   // sign-extended 16-bit value; absent -1
    I16,   // absent -1
    U16,   // absent 0xFFFF
    U8,    // low byte; absent 0xFF
    IsOne  // u32 flag: value == 1; absent 0
};

// Where the value comes from in the table's result.
enum class LinkFrom : uint8_t {
    Keyed,   // the first pair of the key's type
    Element  // each element of that type as the 21000 row is walked
};

struct tagPRTINFOLINK {
    uint16_t usTable;   // the table id; 20500 stands for all four format tables
    uint16_t usKey;
    uint16_t usOffset;  // of the field in tagPRTINFOSTRUCT
    LinkStore eStore;
    LinkFrom eFrom;
    bool bRequired;     // absent makes the table fail
};

// The four format tables share one group of rows.
constexpr uint16_t kFormatTableGroup = 20500;
uint16_t PrtInfo_TableGroup(uint16_t table);

std::span<const tagPRTINFOLINK> PrtInfo_Links();
// The row that stores key, or null.
const tagPRTINFOLINK* PrtInfo_FindLink(uint16_t table, uint16_t key, LinkFrom from);
const tagPRTINFOLINK* PrtInfo_FindKey(uint16_t key);

// Stores value (0xFFFF = absent) in the row's field.
void PrtInfo_Store(tagPRTINFOSTRUCT& info, const tagPRTINFOLINK& row, uint16_t value);
// The field as a key value: signed fields sign-extended, the others zero-extended.
uint32_t PrtInfo_Load(const tagPRTINFOSTRUCT& info, const tagPRTINFOLINK& row);
// Presets every field of the rows of table (0: of every table) to absent.
void PrtInfo_PresetTable(tagPRTINFOSTRUCT& info, uint16_t table);

#endif
