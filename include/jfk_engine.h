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
#endif

#endif
