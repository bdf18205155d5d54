// The colour-conversion settings of an engine instance and the white-print
// (W-print) parameter block inside them: defaults, the three setters the
// value interface calls, the reduction curves and the job-start check.
#ifndef QZ_HALFTONE_JFKCOLORCVTSETTINGS_H
#define QZ_HALFTONE_JFKCOLORCVTSETTINGS_H

#include <cstddef>
#include <cstdint>

struct JFKMemMgr;

// 46 words; -1 in a word means "not set".
struct JFKWPrintParam {
  int32_t outputMode;     // -1 off, 0 only the W ink, 1 every ink but W, 2 all inks
  uint32_t flags;         // bit 0 W information set, bit 1 reduction information set
  int32_t wInkIndex;      // LUT colour order of the W ink, filled by the conversion object
  uint32_t weight[12];    // per LUT colour, 0..32768
  uint32_t cap[12];       // per LUT colour, stored << 8
  uint32_t upper;         // stored << 8
  uint32_t lower;         // stored << 8
  uint32_t upperScaled;   // min(upper x multiplier, 0xFF00000)
  uint32_t lowerScaled;   // min(lower x multiplier, 0xFF00000)
  uint32_t multiplier;    // 0..16
  uint32_t threshold[3];  // 0..255
  uint32_t thresholdEnd;  // 0 once reduction information is set
  uint32_t value[3];      // 0..255
  uint32_t valueEnd;      // 0 once reduction information is set
  uint32_t maxValue;      // largest of value[]
  uint32_t reserved;
  uint32_t* curve[2];     // 256 words each, from the memory manager
};
static_assert(sizeof(JFKWPrintParam) == 46 * 4);
static_assert(offsetof(JFKWPrintParam, upper) == 27 * 4);
static_assert(offsetof(JFKWPrintParam, multiplier) == 31 * 4);
static_assert(offsetof(JFKWPrintParam, maxValue) == 40 * 4);
static_assert(offsetof(JFKWPrintParam, curve) == 42 * 4);

// 106 words inside the engine instance.
struct JFKColorCvtSettings {
  uint32_t dutyFactor[2][12];        // duty-factor block per intent class
  JFKWPrintParam wprint;             // words 24-69
  uint32_t patternDither[2][12];     // level 0..255 per output colour and intent class
  uint32_t underWhite;               // 0/1; 1 needs four-component input
  uint32_t unused[9];
  uint32_t reductionMethod;          // 0 plain mean, 1 mean in the linear domain (halving only)
  uint32_t textEnhance;              // 0 off, 3 on
};
static_assert(sizeof(JFKColorCvtSettings) == 106 * 4);
static_assert(offsetof(JFKColorCvtSettings, wprint) == 24 * 4);
static_assert(offsetof(JFKColorCvtSettings, patternDither) == 70 * 4);
static_assert(offsetof(JFKColorCvtSettings, underWhite) == 94 * 4);
static_assert(offsetof(JFKColorCvtSettings, reductionMethod) == 104 * 4);

// Writes the defaults of every word (white print off, nothing set).
void JFKSetJFKColorCvtWPrintParamDefaultValue(JFKWPrintParam* param);

// The setters take the value's input words and return 1, or 0 when the
// block is null or any value is out of range; a refused value changes
// nothing, as every word is checked before the first is stored.
// Input word 0: the output mode, -1..2.
uint32_t JFKSetColorCvtWPrintOutputInfo(JFKWPrintParam* param, const uint32_t* in);
// 27 words: weights 0-11 (0..32768), caps 12-23 (0..0xFF000), upper limit 24
// (0..0xFF000), lower limit 25 (<= upper), multiplier 26 (0..16). Sets flag bit 0.
uint32_t JFKSetColorCvtWPrintWInfo(JFKWPrintParam* param, const uint32_t* in);
// 14 words: word 0 = 3, thresholds 1-3 and values 5-7 (0..255), curve
// numbers 9 and 10, words 12-13 the address of the curve blob (count byte,
// 256 as u16 little-endian, 2, 12, then count curves of 256 u16). The
// previous curves go back to the memory manager. Sets flag bit 1.
uint32_t JFKSetColorCvtWPrintReductionInfo(JFKWPrintParam* param, const uint32_t* in, JFKMemMgr* mem);

// Curve n of the blob as 256 words from the memory manager: the u16
// little-endian values from byte 5 + n x 512. Null for n >= count, a shape
// other than 256 entries of 2 bytes, or no memory.
uint32_t* GetReductionCurve(const uint8_t* blob, uint32_t count, uint32_t entries, uint32_t bytesPerEntry,
                            uint32_t n, JFKMemMgr* mem);

// Whether the output mode and the flags agree, at job start: 0 valid (a
// mode-1 block may have its flags reduced), 1 invalid.
uint32_t JFKCheckColorCvtWPrintParam(JFKWPrintParam* param);

#endif
