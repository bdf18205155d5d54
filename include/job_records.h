/* Job records: how a host describes a job and its pages to the job
   interface, and the geometry records that carry bands between layers.

   Every versioned record grows only at its end: a record of version v is
   the leading part of the newest layout, ending with the last field whose
   first version is at most v. The host therefore fills a record of the
   newest layout (PRTSTRUCT3, HTSTRUCT3, MEDIAOPT, JOBDATA), sets the
   version it means, and the job interface reads only the fields that
   version carries while up-converting to the internal version
   (tagPRTSTRUCT3_12, tagHTSTRUCT3_5, tagMEDIAOPT_8, tagJOBDATA_6).

   Layout is the natural C layout of x86-64 Linux (LP64); the static
   assertions at the end pin every offset. */
#ifndef QZ_JOB_RECORDS_H
#define QZ_JOB_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- geometry ---------------------------------------------------------- */

typedef struct tagPOINT {
    int32_t x;
    int32_t y;
} tagPOINT;

typedef struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} tagRECT;

/* One band of host pixels: bytes per row and the first row. */
typedef struct tagBANDBMP {
    uint32_t WidthBytes;
    unsigned char* Bits;
} tagBANDBMP;

/* Per-band data a host may pass to BandOut. */
typedef struct tagOSDEP3 {
    uint16_t wBandNum;
    uint16_t wCMD;
    uint32_t dwSize;
    uint32_t ImageFrameSize;
} tagOSDEP3;

/* End-of-page record of TerminatePageEx. */
typedef struct tagTPINFOSTRUCT {
    uint32_t version; /* 1 */
    uint32_t bAbort;
} tagTPINFOSTRUCT;
typedef tagTPINFOSTRUCT TPINFOSTRUCT;

/* ---- small records, read as the host gives them ------------------------ */

typedef struct tagTRIMINFO {
    uint16_t version;
    uint16_t reserved;
    tagPOINT src_t4base_parea;
    tagPOINT src_t4base_parea_ex;
    tagPOINT layout_offset;
} tagTRIMINFO;
typedef tagTRIMINFO TRIMINFO;

enum {
    CUTCMD_ONECUT = 1,
    CUTCMD_TWOCUT = 2,
    CUTCMD_PANORAMA = 3
};

typedef struct tagCUTCMD {
    uint16_t version;
    uint16_t cut_option; /* CUTCMD_ONECUT, CUTCMD_TWOCUT, CUTCMD_PANORAMA */
    int32_t top;
    int32_t bottom;
} tagCUTCMD;
typedef tagCUTCMD CUTCMD;

typedef struct tagBRSDATA {
    uint32_t version;
    const char* lpszBRS_File;
    const char* lpszCalibFile;
    const char* lpszCDG_File;
    void* lpRasterCalibData;
    uint32_t nRasterCalibDataSize;
    void* lpIMSCalibData;
    uint32_t nIMSCalibDataSize;
    const char* lpszPrinterName;   /* read only when version > 2 */
    const char* lpszDirectoryPath; /* read only when version > 2 */
} tagBRSDATA;
typedef tagBRSDATA BRSDATA;

typedef struct tagGRYX_PARAMS {
    int32_t version;
    int32_t circle_x;
    int32_t circle_y;
    int32_t mono_gamma;
    int32_t mono_brightness;
    int32_t mono_contrast;
    int32_t shadow_tonality;
    int32_t highlight_tonality;
    int32_t max_od;
    int32_t highlight_point;
} tagGRYX_PARAMS;
typedef tagGRYX_PARAMS GRYX_PARAMS;

/* What PRTSTRUCT3.lpRemoteCmd points to: bytes the host appends to the
   remote block of the start of document. */
typedef struct tagREMOTECMD {
    const void* lpData;
    uint32_t dwSize;
} tagREMOTECMD;

/* What PRTSTRUCT3.lpHeadInfo points to: a version word and the head-info
   byte pair {switch, option value}. */
typedef struct tagHEADINFO {
    uint32_t version;
    const unsigned char* lpData;
} tagHEADINFO;

/* Spool function of the job: returns the number of bytes taken; 0 or a
   negative value is a failure. */
typedef int (*LPSPOOLFUNC)(void* context, const void* buffer, unsigned int length);

/* Debug-export callback of the job interface: (id, size, data). */
typedef int (*LPCHECKFUNC)(int id, int size, void* data);

typedef struct tagOPTION {
    const char* lpszHT_File;
    const char* lpszMW_File;
    const char** lppszRsc_File; /* array of NumRsc resource-file names */
    uint32_t NumRsc;
    LPSPOOLFUNC lpfuncSpool;
    void* hParam;
} tagOPTION;
typedef tagOPTION TOLVAOPT;

/* Job handle of the job interface: the job object itself. */
typedef void* HTOLVA3;

/* ---- MEDIAOPT ---------------------------------------------------------- */

/* Bits of MEDIAOPT.field: which values are valid. */
enum {
    MEDIAOPT_DUTY = 0x1,
    MEDIAOPT_FEED_OFFSET = 0x2,
    MEDIAOPT_PATH_DELAY = 0x4,
    MEDIAOPT_THICK_01 = 0x8,
    MEDIAOPT_VACUUM = 0x10,
    MEDIAOPT_CUT_ADJUST = 0x20,
    MEDIAOPT_PAGE_DELAY = 0x40,
    MEDIAOPT_PALATEN_GAP = 0x80,
    MEDIAOPT_FEED_ROLLER = 0x100,
    MEDIAOPT_AUTO_DP_DELAY = 0x200,
    MEDIAOPT_ROLL_TENSION = 0x400,
    MEDIAOPT_OVERPRINT = 0x800,
    MEDIAOPT_AUTO_DP_DOC = 0x1000,
    MEDIAOPT_PAGE_MARGIN = 0x10000,
    MEDIAOPT_TOP_MARGIN = 0x20000,
    MEDIAOPT_EJECT_ROLLER = 0x40000,
    MEDIAOPT_THICK_001 = 0x80000,
    MEDIAOPT_DUTY_MULTI = 0x100000
};

#define MEDIAOPT_MULTI_DUTY_COUNT 16
/* multi_duty is in 1/1024; this is 100 %. */
#define MEDIAOPT_DUTY_FULL 1024

typedef struct tagMEDIAOPT_8 {
    uint16_t version;              /* v1; 8 after up-conversion */
    uint16_t reserved0;
    uint32_t field;                /* v1 */
    int32_t duty;                  /* v1 */
    int16_t feeding_offset;        /* v1 */
    int16_t path_delay_time;       /* v1 */
    uint16_t paper_thickness;      /* v1 */
    uint16_t vacuum_intensity;     /* v1 */
    int32_t cutting_adjustment;    /* v1 */
    int16_t page_delay_time;       /* v1 */
    uint16_t platen_gap_mode;      /* v2 */
    uint16_t feed_roller_type;     /* v2 */
    int16_t auto_dp_delay_time;    /* v2 */
    uint16_t roll_tension_mode;    /* v3 */
    uint16_t num_overprint;        /* v4 */
    uint32_t auto_dp_doc_type;     /* v5 */
    uint8_t reserved[6];           /* v5, zero after up-conversion */
    uint16_t page_margin;          /* v7 */
    uint16_t top_margin;           /* v7 */
    uint16_t eject_roller;         /* v7 */
    uint32_t multi_duty[MEDIAOPT_MULTI_DUTY_COUNT]; /* v8 */
    uint32_t user_media_number;    /* v8 */
} tagMEDIAOPT_8;
typedef tagMEDIAOPT_8 MEDIAOPT;

/* ---- JOBDATA ----------------------------------------------------------- */

typedef struct tagJOBDATA_6 {
    uint16_t version;                 /* 6 after up-conversion */
    const unsigned char* lpInkSetData;/* v1 */
    int32_t NumInkSetData;            /* v1 */
    const char* lpszOwnerName;        /* v1 */
    uint32_t OwnerNameSize;           /* v1 */
    const char* lpszDocName;          /* v1 */
    uint32_t DocNameSize;             /* v1 */
    const char* lpszHostName;         /* v2 */
    uint32_t HostNameSize;            /* v2 */
    int32_t HostNameType;             /* v2; -1 for a version 1 record */
    uint32_t dwJobID;                 /* v2 */
    const char* lpszVenderInfo;       /* v3 */
    uint32_t VenderInfoSize;          /* v3 */
    const char* lpszOsVerInfo;        /* v3 */
    uint32_t OsVerInfoSize;           /* v3 */
    const char* lpszMediaInfo;        /* v4 */
    uint32_t MediaInfoSize;           /* v4 */
    const unsigned char* lpHDDOption; /* v5 */
    int32_t NumHDDOption;             /* v5 */
    int32_t DisablePrinterErrorCheck; /* v6 */
} tagJOBDATA_6;
typedef tagJOBDATA_6 JOBDATA;

/* ---- HTSTRUCT3 --------------------------------------------------------- */

/* HTSTRUCT3.color_correction */
enum {
    HT_CC_P = 0,
    HT_CC_G = 2,
    HT_CC_NONE = 4,
    HT_CC_Q_P = 5,
    HT_CC_QRGB = 6,
    HT_CC_GRYX = 7,
    HT_CC_AT = 10,
    HT_CC_AT2 = 11
};

/* HTSTRUCT3.halftone_type */
enum {
    HT_TYPE_NONE = 0,
    HT_TYPE_DIFF = 1,
    HT_TYPE_CLUST = 2,
    HT_TYPE_DISPERS = 3
};

/* HTSTRUCT3.page_option */
enum {
    HT_PAGE_NEXTPAGE = 0x1,
    HT_PAGE_REMAINING_PAGES = 0x2
};

typedef struct tagHTSTRUCT3_5 {
    uint16_t version;            /* v1; 5 after up-conversion */
    uint16_t reserved0;
    uint32_t color_correction;   /* v1 */
    uint32_t doRotation;         /* v1 */
    uint32_t halftone_type;      /* v1 */
    int32_t brightness;          /* v1 */
    int32_t contrast;            /* v1 */
    int32_t saturation;          /* v1 */
    int32_t r_strength;          /* v1 */
    int32_t g_strength;          /* v1 */
    int32_t b_strength;          /* v1 */
    int32_t gamma;               /* v1; 220 by default */
    int32_t OsCMM;               /* v1 */
    void* lpID_Tbl;              /* v1 */
    void* lpCalibratePro;        /* v1 */
    void* lpIwf_Tbl;             /* v2 */
    void* lpSMBidx_Tbl;          /* v3 */
    void* lpSMBCalibrate_Tbl;    /* v3 */
    GRYX_PARAMS* lpGRYX_params;  /* v3 */
    uint32_t page_option;        /* v4 */
    uint32_t remaining_pages;    /* v5 */
} tagHTSTRUCT3_5;
typedef tagHTSTRUCT3_5 HTSTRUCT3;

/* ---- PRTSTRUCT3 -------------------------------------------------------- */

/* PRTSTRUCT3.src_format */
enum {
    SRC_FORMAT_GRAY = 0,
    SRC_FORMAT_RGB = 1,
    SRC_FORMAT_BGR = 2,
    SRC_FORMAT_XRGB = 3,
    SRC_FORMAT_RGBX = 7,
    /* formats 4, 7 and 10 with the high-depth flag */
    SRC_FORMAT_HIGH_DEPTH_FLAG = 0x80
};

/* PRTSTRUCT3.prt_format */
enum {
    PRT_FORMAT_MONO = 0,
    PRT_FORMAT_CMYK = 1,
    PRT_FORMAT_CMYKcm = 3,
    PRT_FORMAT_CMYKcmDY = 4,
    PRT_FORMAT_CMYKcmLk = 6,
    PRT_FORMAT_CMYKRVCl = 7,
    PRT_FORMAT_CMYKRV = 8,
    PRT_FORMAT_CMYKcmLkLLk = 9,
    PRT_FORMAT_CMYmkRVClpk = 10,
    PRT_FORMAT_CMYKC2M2 = 11,
    PRT_FORMAT_CMYKROrCl = 12,
    PRT_FORMAT_CMYKROr = 13,
    PRT_FORMAT_CMYmkROrClpk = 14,
    PRT_FORMAT_CMYKcmOrGr = 15,
    PRT_FORMAT_CMYKcmLkLLkOrGr = 16,
    /* this printer's colour set, written by the option layer */
    PRT_FORMAT_PRINTER = 101
};

/* PRTSTRUCT3.bin_ID */
enum {
    BIN_ID_ASF = 7,
    BIN_ID_CUT_SHEET = 256,
    BIN_ID_ROLL = 530
};

/* PRTSTRUCT3.mw_type */
enum {
    MW_TYPE_MW = 0x1,
    MW_TYPE_SP = 0x2,
    MW_TYPE_HS = 0x4,
    MW_TYPE_NK = 0x8,
    MW_TYPE_CL = 0x10,
    MW_TYPE_CLAT = 0x20,
    MW_TYPE_CLFL = 0x40,
    MW_TYPE_GRYX = 0x80,
    MW_TYPE_BRS = 0x100,
    MW_TYPE_GRYXHPAT = 0x200,
    MW_TYPE_SP2 = 0x400,
    MW_TYPE_P3 = 0x800,
    MW_TYPE_BPM = 0x1000,
    MW_TYPE_BSM = 0x2000,
    MW_TYPE_QZC = 0x4000,
    MW_TYPE_PR12 = 0x8000,
    MW_TYPE_PR13 = 0x10000,
    MW_TYPE_CRDI = 0x20000,
    MW_TYPE_MONO = 0x40000
};

/* PRTSTRUCT3.ex_option, bit 0 upward */
#define EX_OPTION_BR 0x00000001u
#define EX_OPTION_PK 0x00000002u
#define EX_OPTION_CP 0x00000004u
#define EX_OPTION_PC 0x00000008u
#define EX_OPTION_QZ 0x00000010u
#define EX_OPTION_AC 0x00000020u
#define EX_OPTION_CL 0x00000040u
#define EX_OPTION_FH 0x00000080u
#define EX_OPTION_FV 0x00000100u
#define EX_OPTION_BS 0x00000200u
#define EX_OPTION_TB 0x00000400u
#define EX_OPTION_SP 0x00000800u
#define EX_OPTION_DP 0x00001000u
#define EX_OPTION_US 0x00002000u
#define EX_OPTION_TJ 0x00004000u
#define EX_OPTION_BJ 0x00008000u
#define EX_OPTION_T4 0x00010000u
#define EX_OPTION_ST 0x00020000u
#define EX_OPTION_CB 0x00040000u
#define EX_OPTION_TO 0x00080000u
#define EX_OPTION_SL 0x00100000u
#define EX_OPTION_SI 0x00200000u
#define EX_OPTION_AD 0x00400000u
#define EX_OPTION_NJ 0x00800000u
#define EX_OPTION_FA 0x01000000u
#define EX_OPTION_PL 0x02000000u
#define EX_OPTION_BL 0x04000000u
#define EX_OPTION_NP 0x08000000u
#define EX_OPTION_FD 0x10000000u
#define EX_OPTION_NL 0x20000000u
#define EX_OPTION_NC 0x40000000u
#define EX_OPTION_DM 0x80000000u

/* PRTSTRUCT3.ex_option2 */
#define EX_OPTION2_BORM 0x00000001u
#define EX_OPTION2_FMAT 0x00000002u
#define EX_OPTION2_PHOF 0x00000004u
#define EX_OPTION2_BINA 0x00000008u
#define EX_OPTION2_CHECKFUNC 0x80000000u /* lpCheckFunc is valid */

typedef struct tagPRTSTRUCT3_12 {
    uint16_t version;            /* v1; 12 after up-conversion */
    uint16_t reserved0;
    uint32_t src_format;         /* v1 */
    uint32_t prt_format;         /* v1 */
    tagPOINT src_resolution;     /* v1, dpi */
    tagPOINT prt_resolution;     /* v1, dpi */
    tagPOINT src_paper_size;     /* v1, source dots */
    tagPOINT src_print_area;     /* v1 */
    tagPOINT src_print_area_ex;  /* v1; y is the page's row limit */
    tagPOINT src_margin;         /* v1 */
    uint32_t media_type;         /* v1 */
    uint32_t bit_p_color;        /* v1 */
    uint32_t num_copy;           /* v1 */
    uint32_t mw_type;            /* v1, MW_TYPE_* */
    uint32_t ex_option;          /* v1, EX_OPTION_* */
    uint32_t printer_ID;         /* v1 */
    uint32_t bin_ID;             /* v1, BIN_ID_* */
    uint32_t paper_ID;           /* v1; 256 = custom */
    int16_t head_ID;             /* v1; -1 by default */
    uint16_t reserved1;
    void* lpRemoteCmd;           /* v2 */
    uint32_t lut_format;         /* v3 */
    CUTCMD* lpCutCmdData;        /* v3 */
    int32_t trim_left_margin;    /* v4 */
    const char* lpSBString;      /* v4 */
    MEDIAOPT* lpMediaOpt;        /* v4 */
    JOBDATA* lpJobData;          /* v4 */
    TRIMINFO* lpTrimInfo;        /* v5 */
    uint32_t out_tray_ID;        /* v6 */
    void* lpHeadInfo;            /* v7 */
    uint32_t ex_option2;         /* v7, EX_OPTION2_* */
    const char* lpszHMM_File;    /* v8 */
    BRSDATA* lpBRSData;          /* v9 */
    void* lpInkInfo_Tbl;         /* v10 */
    LPCHECKFUNC lpCheckFunc;     /* v11; kept only with EX_OPTION2_CHECKFUNC */
    void* lpDvq;                 /* v11 */
    uint32_t quality_type;       /* v12; 1 for older records */
} tagPRTSTRUCT3_12;
typedef tagPRTSTRUCT3_12 PRTSTRUCT3;

/* Newest versions of the versioned records. */
#define PRTSTRUCT3_VERSION 12
#define HTSTRUCT3_VERSION 5
#define MEDIAOPT_VERSION 8
#define JOBDATA_VERSION 6

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- layout checks ------------------------------------------------------ */
#if defined(__x86_64__) || defined(_LP64)
#include <stddef.h>
#ifdef __cplusplus
#define QZ_LAYOUT_ASSERT(c, m) static_assert(c, m)
#else
#define QZ_LAYOUT_ASSERT(c, m) _Static_assert(c, m)
#endif
QZ_LAYOUT_ASSERT(sizeof(tagPOINT) == 8, "tagPOINT");
QZ_LAYOUT_ASSERT(sizeof(tagRECT) == 16, "tagRECT");
QZ_LAYOUT_ASSERT(sizeof(tagBANDBMP) == 16 && offsetof(tagBANDBMP, Bits) == 8, "tagBANDBMP");
QZ_LAYOUT_ASSERT(sizeof(tagOSDEP3) == 12, "tagOSDEP3");
QZ_LAYOUT_ASSERT(sizeof(TPINFOSTRUCT) == 8, "TPINFOSTRUCT");
QZ_LAYOUT_ASSERT(sizeof(TRIMINFO) == 28 && offsetof(TRIMINFO, layout_offset) == 20, "TRIMINFO");
QZ_LAYOUT_ASSERT(sizeof(CUTCMD) == 12 && offsetof(CUTCMD, bottom) == 8, "CUTCMD");
QZ_LAYOUT_ASSERT(sizeof(GRYX_PARAMS) == 40, "GRYX_PARAMS");
QZ_LAYOUT_ASSERT(sizeof(tagREMOTECMD) == 16 && offsetof(tagREMOTECMD, dwSize) == 8, "tagREMOTECMD");
QZ_LAYOUT_ASSERT(sizeof(tagHEADINFO) == 16 && offsetof(tagHEADINFO, lpData) == 8, "tagHEADINFO");
QZ_LAYOUT_ASSERT(offsetof(BRSDATA, nIMSCalibDataSize) == 56 && sizeof(BRSDATA) == 80, "BRSDATA");
QZ_LAYOUT_ASSERT(offsetof(TOLVAOPT, NumRsc) == 24 && sizeof(TOLVAOPT) == 48, "TOLVAOPT");

QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, field) == 4, "MEDIAOPT.field");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, duty) == 8, "MEDIAOPT.duty");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, feeding_offset) == 12, "MEDIAOPT.feeding_offset");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, cutting_adjustment) == 20, "MEDIAOPT.cutting_adjustment");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, page_delay_time) == 24, "MEDIAOPT.page_delay_time");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, platen_gap_mode) == 26, "MEDIAOPT.platen_gap_mode");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, roll_tension_mode) == 32, "MEDIAOPT.roll_tension_mode");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, num_overprint) == 34, "MEDIAOPT.num_overprint");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, auto_dp_doc_type) == 36, "MEDIAOPT.auto_dp_doc_type");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, reserved) == 40, "MEDIAOPT.reserved");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, page_margin) == 46, "MEDIAOPT.page_margin");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, multi_duty) == 52, "MEDIAOPT.multi_duty");
QZ_LAYOUT_ASSERT(offsetof(MEDIAOPT, user_media_number) == 116, "MEDIAOPT.user_media_number");
QZ_LAYOUT_ASSERT(sizeof(MEDIAOPT) == 120, "MEDIAOPT");

QZ_LAYOUT_ASSERT(offsetof(JOBDATA, lpInkSetData) == 8, "JOBDATA.lpInkSetData");
QZ_LAYOUT_ASSERT(offsetof(JOBDATA, lpszHostName) == 56, "JOBDATA.lpszHostName");
QZ_LAYOUT_ASSERT(offsetof(JOBDATA, dwJobID) == 72, "JOBDATA.dwJobID");
QZ_LAYOUT_ASSERT(offsetof(JOBDATA, lpszMediaInfo) == 112, "JOBDATA.lpszMediaInfo");
QZ_LAYOUT_ASSERT(offsetof(JOBDATA, lpHDDOption) == 128, "JOBDATA.lpHDDOption");
QZ_LAYOUT_ASSERT(offsetof(JOBDATA, DisablePrinterErrorCheck) == 140, "JOBDATA.DisablePrinterErrorCheck");
QZ_LAYOUT_ASSERT(sizeof(JOBDATA) == 144, "JOBDATA");

QZ_LAYOUT_ASSERT(offsetof(HTSTRUCT3, color_correction) == 4, "HTSTRUCT3.color_correction");
QZ_LAYOUT_ASSERT(offsetof(HTSTRUCT3, gamma) == 40, "HTSTRUCT3.gamma");
QZ_LAYOUT_ASSERT(offsetof(HTSTRUCT3, lpID_Tbl) == 48, "HTSTRUCT3.lpID_Tbl");
QZ_LAYOUT_ASSERT(offsetof(HTSTRUCT3, lpIwf_Tbl) == 64, "HTSTRUCT3.lpIwf_Tbl");
QZ_LAYOUT_ASSERT(offsetof(HTSTRUCT3, lpGRYX_params) == 88, "HTSTRUCT3.lpGRYX_params");
QZ_LAYOUT_ASSERT(offsetof(HTSTRUCT3, page_option) == 96, "HTSTRUCT3.page_option");
QZ_LAYOUT_ASSERT(sizeof(HTSTRUCT3) == 104, "HTSTRUCT3");

QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, src_format) == 4, "PRTSTRUCT3.src_format");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, src_resolution) == 12, "PRTSTRUCT3.src_resolution");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, src_margin) == 52, "PRTSTRUCT3.src_margin");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, media_type) == 60, "PRTSTRUCT3.media_type");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, mw_type) == 72, "PRTSTRUCT3.mw_type");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, ex_option) == 76, "PRTSTRUCT3.ex_option");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, paper_ID) == 88, "PRTSTRUCT3.paper_ID");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, head_ID) == 92, "PRTSTRUCT3.head_ID");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpRemoteCmd) == 96, "PRTSTRUCT3.lpRemoteCmd");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lut_format) == 104, "PRTSTRUCT3.lut_format");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpCutCmdData) == 112, "PRTSTRUCT3.lpCutCmdData");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, trim_left_margin) == 120, "PRTSTRUCT3.trim_left_margin");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpSBString) == 128, "PRTSTRUCT3.lpSBString");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpMediaOpt) == 136, "PRTSTRUCT3.lpMediaOpt");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpJobData) == 144, "PRTSTRUCT3.lpJobData");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpTrimInfo) == 152, "PRTSTRUCT3.lpTrimInfo");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, out_tray_ID) == 160, "PRTSTRUCT3.out_tray_ID");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpHeadInfo) == 168, "PRTSTRUCT3.lpHeadInfo");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, ex_option2) == 176, "PRTSTRUCT3.ex_option2");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpszHMM_File) == 184, "PRTSTRUCT3.lpszHMM_File");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpBRSData) == 192, "PRTSTRUCT3.lpBRSData");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpInkInfo_Tbl) == 200, "PRTSTRUCT3.lpInkInfo_Tbl");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpCheckFunc) == 208, "PRTSTRUCT3.lpCheckFunc");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, lpDvq) == 216, "PRTSTRUCT3.lpDvq");
QZ_LAYOUT_ASSERT(offsetof(PRTSTRUCT3, quality_type) == 224, "PRTSTRUCT3.quality_type");
QZ_LAYOUT_ASSERT(sizeof(PRTSTRUCT3) == 232, "PRTSTRUCT3");
#undef QZ_LAYOUT_ASSERT
#endif

#endif
