/* The halftone engine's description records and host callback table. The
   caller fills them; the engine copies them into its instance. Every word
   is an unsigned 32-bit value; -1 is written as 0xFFFFFFFF. The layouts are
   part of the interface, so their offsets are pinned below. */
#ifndef QZ_JFK_ENGINE_H
#define QZ_JFK_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Host services, 13 pointer slots in this order. The engine needs slots
   0, 1 and 5-12; slot 2 fetches resource id + 100 of the resource file. */
typedef struct _JFK_CALLBACK_FUNC {
    void* (*pfCalloc)(size_t count, size_t size);                       /* 0 */
    void (*pfFree)(void* p);                                            /* 1 */
    void* (*pfGetResource)(void* context, uint32_t* size, int id, int type); /* 2 */
    void (*pfFreeResource)(void* context, void* p);                     /* 3 */
    void* pvUserContext;                                                /* 4 */
    void* (*pfMemcpy)(void* dst, const void* src, size_t n);            /* 5 */
    void* (*pfMemset)(void* dst, int value, size_t n);                  /* 6 */
    int (*pfMemcmp)(const void* a, const void* b, size_t n);            /* 7 */
    char* (*pfStrcpy)(char* dst, const char* src);                      /* 8 */
    int (*pfStrcmp)(const char* a, const char* b);                      /* 9 */
    int (*pfStrncmp)(const char* a, const char* b, size_t n);           /* 10 */
    size_t (*pfStrlen)(const char* s);                                  /* 11 */
    int (*pfAtoi)(const char* s);                                       /* 12 */
} _JFK_CALLBACK_FUNC;

/* The input image: colour type (3, 4, or 101..112 for n-channel input),
   bytes per sample (1 or 2), pixel step, intent step (0 = no intent
   plane), pixels per line. */
typedef struct _JFK_IMAGE_INFO {
    uint32_t ulInputColorType;
    uint32_t ulBytesPerSample;
    uint32_t ulPixelStep;
    uint32_t ulIntentStep;
    uint32_t ulPixelsPerLine;
} _JFK_IMAGE_INFO;

/* The halftone settings; words 0-7 are the print-mode key. */
typedef struct _JFK_HALFTONE_INFO {
    uint32_t ulInkSetId;       /* 0 = monochrome */
    uint32_t ulMedia;
    uint32_t ulDocType;
    uint32_t ulSubType;
    uint32_t ulHalftoneType;   /* 3 dither, 5 and 6 hybrid error diffusion */
    uint32_t ulHRes;
    uint32_t ulVRes;
    uint32_t ulOutputDotCode;  /* bits per dot in the low four bits; 34 = special layout */
    uint32_t ulWord8;
    uint32_t ulHScale;         /* high 16 bits denominator, low 16 numerator; 0x20001 halves */
    uint32_t ulWord10;
} _JFK_HALFTONE_INFO;

/* The job's colour options and blobs. */
typedef struct _JFK_OPTION_INFO {
    uint32_t ulGamma;               /* word 0 */
    uint32_t ulBrightness;          /* words 1-6 */
    uint32_t ulContrast;
    uint32_t ulSaturation;
    uint32_t ulRedStrength;
    uint32_t ulGreenStrength;
    uint32_t ulBlueStrength;
    uint32_t ulCircleX;             /* words 7-15: monochrome photo */
    uint32_t ulCircleY;
    uint32_t ulMonoGamma;
    uint32_t ulMonoBrightness;
    uint32_t ulMonoContrast;
    uint32_t ulShadowTonality;
    uint32_t ulHighlightTonality;
    uint32_t ulMaxOpticalDensity;
    uint32_t ulHighlightPoint;
    uint8_t* pucPrinterId;          /* blobs, null = none */
    uint8_t* pucCalibTable;
    uint8_t aucDutyFactor[48];      /* "DUTY_FACTOR_MODE", factor, seven words of -1 */
    uint8_t* pucUserColor;
    uint32_t ulInkFlagSelector;
    uint32_t ulSecondDocType;       /* word 35; 0xFFFFFFFF = none */
    uint32_t ulLast;
} _JFK_OPTION_INFO;

/* Banding-correction hand-over: the host's correction function and its
   context. The binariser accepts only a block whose first word is null
   (correction stays off). */
typedef struct _JFK_BRS_FUNC {
    void* pfBrsCorrection;
    void* pvContext;
} _JFK_BRS_FUNC;

/* Data-shift hand-over: the host's function and its context. A block with
   both words set is refused; any other block keeps the built-in table. */
typedef struct _JFK_DATASHIFT_FUNC {
    void* pfDataShift;
    void* pvContext;
} _JFK_DATASHIFT_FUNC;

/* Job-mode bits of an instance. */
#define JFK_JOBMODE_ZRAS2 1u /* host-side halftoning data */
#define JFK_JOBMODE_ZRAS3 2u /* printer-side screen table */
#define JFK_JOBMODE_RH 4u    /* RH data */

/* JFK_SetValue ids. */
#define JFK_VALUE_HALVING 16u
#define JFK_VALUE_TEXT_ENHANCE 17u
#define JFK_VALUE_PATTERN_DITHER1 256u
#define JFK_VALUE_PATTERN_DITHER2 257u
#define JFK_VALUE_UNDER_WHITE 258u
#define JFK_VALUE_DUTY_FACTOR1 768u
#define JFK_VALUE_DUTY_FACTOR2 769u
#define JFK_VALUE_WPRINT_OUTPUT 1024u
#define JFK_VALUE_WPRINT_INK 1025u
#define JFK_VALUE_WPRINT_REDUCTION 1026u
#define JFK_VALUE_ADDITIONAL_LUT1 1280u
#define JFK_VALUE_ADDITIONAL_LUT2 1281u

/* The value block of ids 1280 and 1281: byte count and bytes. */
typedef struct _JFK_ADDITIONAL_LUT {
    int32_t lSize;
    uint8_t* pucData;
} _JFK_ADDITIONAL_LUT;

/* RH data: the halftoning resources a printer that halftones by itself
   needs, as blocks of little-endian bytes that the records below point at.
   Every pointer is one of the engine instance's own blocks, valid until the
   instance is deleted; null where a block is absent. W is the output colour
   count rounded up to a multiple of 4 (bytes of one LUT point). Arrays "per
   colour" run over the output colours (dither offsets and numbers,
   calibration tables) or the halftone colours (dot-size classes, SML and
   UBEC numbers); entries past the count hold 0xFF (0xFFFFFFFF for UBEC
   numbers). */

/* The index's first three fields (JFK_GetRHCommonData). */
typedef struct _JFK_RH_COMMON {
    uint8_t ucColorNum;            /* output colours, 1..8 */
    uint16_t ausDitherOffsetX[8];  /* per output colour */
    uint8_t aucDotClass[8];        /* per halftone colour: 0 for matrix dither; with
                                      error diffusion the smaller SML class of the
                                      two intents, 1 three dot sizes, 2 large and
                                      small, 3 one size, 0 none */
} _JFK_RH_COMMON;

/* One intent's LUT blocks. */
typedef struct _JFK_RH_LUT_BLOCKS {
    uint8_t* pucPreLut;         /* 17^3 points of W bytes, for a 17-node resource LUT */
    uint8_t* pucAdditionalLut;  /* the host's additional LUT, duty-scaled, byte for byte */
    uint8_t* pucGray;           /* 64 points of W bytes: the gray axis */
    uint8_t* pucEncode;         /* 257 LE16: double-gamma encode table */
    uint8_t* pucDecode;         /* 256 LE16: double-gamma decode table */
    uint8_t* pucGridPos;        /* 64 LE16: the 64 nodes on the resource grid, node << 8 | fraction in 1/128 */
    uint8_t* pucLut;            /* 64^3 points of W bytes, ink by LUT order */
    uint8_t* pucGRYXLut;        /* monochrome photo: grid size LE16, 0 .. n - 1 */
} _JFK_RH_LUT_BLOCKS;

/* Dither matrices and SML tables (JFK_GetRHDitherData). */
typedef struct _JFK_RH_DITHER {
    uint8_t ucDitherNum;     /* 0..4 */
    uint8_t aucDitherNo[8];  /* per output colour */
    uint16_t ausWidth[4];
    uint16_t ausHeight[4];
    uint16_t ausShiftH[4];
    uint8_t* apucMask[4];    /* width x height LE16 thresholds, row by row */
    uint8_t ucSmlNum;        /* 1..8 */
    uint8_t aucSmlNo[2][8];  /* per halftone colour, for intent 1 and 2 */
    uint8_t* apucSml[8];     /* per tone 3 LE16: cumulative rates of the small, medium and large dot */
} _JFK_RH_DITHER;

/* UBEC tables (JFK_GetRHUBECData). */
typedef struct _JFK_RH_UBEC {
    uint32_t ulUbecNum;         /* 0..4 */
    uint16_t ausMatrixW[4];
    uint16_t ausMatrixH[4];
    uint8_t aucBlockW[4];
    uint8_t aucBlockH[4];
    uint16_t ausTableW[4];      /* 32 or 64 */
    uint32_t aulUbecNo[8];      /* per halftone colour */
    uint8_t* apucEncode[4];     /* blocks x table width LE16 */
    uint8_t* apucPreDecode[4];  /* blocks x table width bytes */
    uint8_t* apucPostDecode[4]; /* 256 or 1024 LE32 */
    uint8_t* apucOrder[4];      /* 8 bytes per block */
} _JFK_RH_UBEC;

/* The 600-byte index (JFK_GetRHData). */
typedef struct _JFK_RH_INDEX {
    _JFK_RH_COMMON common;
    uint8_t ucLutNum;              /* intents, 1 or 2 */
    uint8_t* pucPrePos;            /* 256 LE16: input value to grid position in 1/256 */
    uint8_t* apucCalib[8];         /* per output colour, 256 LE16 in 1/16 tone steps */
    uint16_t usGridSize;           /* 64, or 256 for monochrome photo */
    _JFK_RH_LUT_BLOCKS lut[2];
    _JFK_RH_DITHER dither;
    _JFK_RH_UBEC ubec;
} _JFK_RH_INDEX;

/* One LUT set (JFK_GetRHLutData): kind 0 the 17-node tables, 1 the 64-node
   tables, 2 the monochrome-photo tables; per intent the chosen table and
   the blocks that go with it. */
typedef struct _JFK_RH_LUT_DATA {
    uint8_t ucLutNum;
    uint8_t ucKind;
    uint16_t usGridSize;
    uint32_t ulPointBytes;       /* W */
    uint8_t* pucPrePos;
    uint8_t* apucCalib[8];
    struct {
        uint8_t* pucTable;       /* pre-LUT, LUT or GRYX LUT by kind */
        uint8_t* pucAdditionalLut;
        uint8_t* pucGray;
        uint8_t* pucEncode;
        uint8_t* pucDecode;
        uint8_t* pucGridPos;
    } intent[2];
    uint32_t aulTableBytes[2];
} _JFK_RH_LUT_DATA;

/* The engine interface. Every function returns 0 for success or its own
   block of codes: the first for a null handle or argument, the second for
   an inner failure, the third for a wrong state. */
#pragma GCC visibility push(default)
uint32_t JFK_GetDefaultValue(_JFK_OPTION_INFO* option);
int32_t JFK_GetOutputColorOrderRough(uint32_t inkSetId, signed char* codes, const _JFK_CALLBACK_FUNC* callbacks);
uint32_t JFK_CreateInstanceEx(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                              const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks, uint32_t jobMode);
uint32_t JFK_StartJob(void* handle);
uint32_t JFK_CreateInstance(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                            const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks, uint32_t jobMode);
uint32_t JFK_EndJob(void* handle);
void JFK_DeleteInstance(void* handle);
uint32_t JFK_SetBRSFunc(void* handle, const _JFK_BRS_FUNC* brs);
uint32_t JFK_SetDataShiftFunc(void* handle, const _JFK_DATASHIFT_FUNC* shift);
uint32_t JFK_SetABRFunc(void* handle);
/* positions: {n, position 0 .. n-1} (raster lines), or null. */
uint32_t JFK_ResetSwitchingPos(void* handle, int* positions);
uint32_t JFK_StartPage(void* handle, int* positions);
/* in: three component rows per line (line 0's, then line 1's); out: the
   halftone planes of line 0, then of line 1, packed 1 or 2 bits per dot. */
uint32_t JFK_Halftone(void* handle, unsigned char** out, int* anyDot, unsigned char** in, unsigned char** intent,
                      int pixels, int left, int lines, int lineNumber);
/* ink: one row per line and LUT ink; left and width of what was written
   (bytes) come back. */
uint32_t JFK_ConvertColor(void* handle, unsigned char** ink, int* leftOut, int* widthOut, unsigned char** in,
                          unsigned char** intent, int pixels, int left, int lines, int lineNumber);
uint32_t JFK_EndPage(void* handle);
int32_t JFK_GetOutputColorOrder(void* handle, signed char* codes);
uint32_t JFK_GetOutputBufferSize(void* handle, int* sizes);
uint32_t JFK_GetInkBufferSize(void* handle, int* size);
uint32_t JFK_GetDotCount(void* handle, unsigned int* counts, int scale);
uint32_t JFK_GetDotCount64(void* handle, uint64_t* counts);
uint32_t JFK_GetSlut(void* handle, unsigned char** data, int* size);
uint32_t JFK_GetDoubleGamma(void* handle, uint32_t* gamma0, uint32_t* gamma255, uint32_t* colorGamma0,
                            uint32_t* colorGamma255);
uint32_t JFK_GetRHData(void* handle, unsigned char** data, int* size);
uint32_t JFK_GetRHCommonData(void* handle, unsigned char** data, int* size);
uint32_t JFK_GetRHLutData(void* handle, unsigned char** data, int* size, int kind);
uint32_t JFK_GetRHDitherData(void* handle, unsigned char** data, int* size, int kind);
uint32_t JFK_GetRHUBECData(void* handle, unsigned char** data, int* size, int kind);
uint32_t JFK_GetColorConvertData(void* handle, void* data);
uint32_t JFK_GetErrorInfo(char** text);
uint32_t JFK_SetValue(void* handle, uint32_t id, const void* value);
uint32_t JFK_SetDutyFactorValue(_JFK_OPTION_INFO* option, uint32_t factor);

/* The entry points the engine binding binds; each forwards to the JFK_
   function of the same name. */
uint32_t A_QzhtJFK_GetDefaultValue(_JFK_OPTION_INFO* option);
int32_t A_QzhtJFK_GetOutputColorOrderRough(uint32_t inkSetId, signed char* codes,
                                           const _JFK_CALLBACK_FUNC* callbacks);
uint32_t A_QzhtJFK_CreateInstance(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                  const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks,
                                  uint32_t jobMode);
void A_QzhtJFK_DeleteInstance(void* handle);
uint32_t A_QzhtJFK_SetBRSFunc(void* handle, const _JFK_BRS_FUNC* brs);
uint32_t A_QzhtJFK_ResetSwitchingPos(void* handle, int* positions);
uint32_t A_QzhtJFK_StartPage(void* handle, int* positions);
uint32_t A_QzhtJFK_Halftone(void* handle, unsigned char** out, int* anyDot, unsigned char** in,
                            unsigned char** intent, int pixels, int left, int lines, int lineNumber);
uint32_t A_QzhtJFK_ConvertColor(void* handle, unsigned char** ink, int* leftOut, int* widthOut, unsigned char** in,
                                unsigned char** intent, int pixels, int left, int lines, int lineNumber);
uint32_t A_QzhtJFK_EndPage(void* handle);
int32_t A_QzhtJFK_GetOutputColorOrder(void* handle, signed char* codes);
uint32_t A_QzhtJFK_GetOutputBufferSize(void* handle, int* sizes);
uint32_t A_QzhtJFK_GetDotCount(void* handle, unsigned int* counts, int scale);
uint32_t A_QzhtJFK_GetSlut(void* handle, unsigned char** data, int* size);
#pragma GCC visibility pop

#ifdef __cplusplus
}

static_assert(sizeof(_JFK_CALLBACK_FUNC) == 13 * sizeof(void*), "13 pointer slots");
static_assert(offsetof(_JFK_CALLBACK_FUNC, pfGetResource) == 2 * sizeof(void*), "slot 2");
static_assert(offsetof(_JFK_CALLBACK_FUNC, pvUserContext) == 4 * sizeof(void*), "slot 4");
static_assert(offsetof(_JFK_CALLBACK_FUNC, pfAtoi) == 12 * sizeof(void*), "slot 12");
static_assert(sizeof(_JFK_IMAGE_INFO) == 5 * 4, "5 words");
static_assert(sizeof(_JFK_HALFTONE_INFO) == 11 * 4, "11 words");
static_assert(offsetof(_JFK_HALFTONE_INFO, ulOutputDotCode) == 7 * 4, "key ends at word 7");
static_assert(offsetof(_JFK_HALFTONE_INFO, ulHScale) == 9 * 4, "scale at word 9");
static_assert(offsetof(_JFK_OPTION_INFO, ulHighlightPoint) == 15 * 4, "word 15");
static_assert(offsetof(_JFK_OPTION_INFO, pucPrinterId) == 64, "first blob");
static_assert(offsetof(_JFK_OPTION_INFO, aucDutyFactor) == 80, "duty-factor block");
static_assert(offsetof(_JFK_OPTION_INFO, pucUserColor) == 128, "user colour blob");
static_assert(offsetof(_JFK_OPTION_INFO, ulSecondDocType) == 35 * 4, "second DocType at word 35");
static_assert(offsetof(_JFK_OPTION_INFO, ulLast) == 36 * 4, "last word");
static_assert(sizeof(_JFK_BRS_FUNC) == 2 * sizeof(void*), "two words");
static_assert(sizeof(_JFK_RH_COMMON) == 26, "RH common data");
static_assert(sizeof(_JFK_RH_DITHER) == 160, "RH dither record");
static_assert(sizeof(_JFK_RH_UBEC) == 200, "RH UBEC record");
static_assert(sizeof(_JFK_RH_LUT_DATA) == 184, "RH LUT record");
static_assert(sizeof(_JFK_RH_INDEX) == 600, "RH index");
static_assert(offsetof(_JFK_RH_INDEX, pucPrePos) == 32, "pre-position pointer");
static_assert(offsetof(_JFK_RH_INDEX, usGridSize) == 104, "grid size");
static_assert(offsetof(_JFK_RH_INDEX, dither) == 240, "dither part");
static_assert(offsetof(_JFK_RH_INDEX, ubec) == 400, "UBEC part");
static_assert(offsetof(_JFK_RH_DITHER, apucSml) == 96, "SML blocks");
static_assert(offsetof(_JFK_RH_UBEC, apucEncode) == 72, "UBEC blocks");
static_assert(sizeof(_JFK_DATASHIFT_FUNC) == 2 * sizeof(void*), "two words");
#endif

#endif
