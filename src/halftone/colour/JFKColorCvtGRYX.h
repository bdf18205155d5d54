// Monochrome-photo colour conversion: every pixel becomes one gray level
// (30 R + 59 G + 11 B) / 100 in ink plane 0 of the intermediate data; the
// GRYX LUT turns gray levels into ink amounts later, in binarisation.
#ifndef QZ_HALFTONE_JFKCOLORCVTGRYX_H
#define QZ_HALFTONE_JFKCOLORCVTGRYX_H

#include <cstdint>

#include "jfk_engine.h"

struct JFKClrMgr;
struct JFKIntermediateData;
struct JFKMemMgr;
struct JFKRandNum;
struct JFKZRAS2Data;
struct JFKZRAS2LutGRYXData;

// Kernel arguments: intermediate data, pixel step (samples), bytes per sample
// (1 or 2; the high byte of a 16-bit sample is used), scale, the six plane
// pointers (line 0 components 0-2, then line 1), the two intent pointers,
// start and end column of the source.
using JFKGRYXKernel = void (*)(JFKIntermediateData* interm, uint32_t pixelStep,
                               uint32_t bytesPerSample, uint32_t scale,
                               const uint8_t* const* planes, const uint8_t* const* intent,
                               int32_t start, int32_t end);

// Both lines, each source pixel written to scale positions of its line.
void JFKGRYXConvertNormal(JFKIntermediateData* interm, uint32_t pixelStep, uint32_t bytesPerSample,
                          uint32_t scale, const uint8_t* const* planes,
                          const uint8_t* const* intent, int32_t start, int32_t end);
// Line 0 only (line 1 is its copy), each source pixel written to scale
// consecutive positions.
void JFKGRYXConvertExpandH2NxV2(JFKIntermediateData* interm, uint32_t pixelStep,
                                uint32_t bytesPerSample, uint32_t scale,
                                const uint8_t* const* planes, const uint8_t* const* intent,
                                int32_t start, int32_t end);

struct JFKColorCvtGRYX {
  JFKGRYXKernel kernel[2];         // two computed lines; the repeated-line case
  JFKZRAS2LutGRYXData* lut[2];     // intent classes 0 and 1
  uint32_t pixelStep;
  uint32_t bytesPerSample;
  uint32_t intentStep;
  uint32_t pixelsPerLine;
  uint32_t scale;
};
static_assert(sizeof(JFKColorCvtGRYX) == 56);

// Null for a null image record, no output colours or a scale above 0x10000
// (halving has no monochrome-photo form).
JFKColorCvtGRYX* JFKCreateColorCvtGRYX(const _JFK_IMAGE_INFO* image, uint32_t scale,
                                       const JFKClrMgr* clr, JFKMemMgr* mem);
// Takes the GRYX LUTs of the data set: 0, or 1 when intent 0 has none
// (intent 1 falls back to intent 0's).
uint32_t JFKSetColorCvtGRYXData(JFKColorCvtGRYX* cvt, const JFKZRAS2Data* set);
uint32_t JFKGetColorCvtGRYXLutGridNum(const JFKColorCvtGRYX* cvt);  // 256, 0 for null
JFKZRAS2LutGRYXData* JFKGetColorCvtGRYXLutInfo(const JFKColorCvtGRYX* cvt, uint32_t intentClass);
uint32_t* JFKGetColorCvtGRYXLUTData(const JFKColorCvtGRYX* cvt, uint32_t intentClass);

// Converts one band of 1 or 2 lines: 0, or 1 (nothing written) for a null
// object, start + width past the pixels per line, another line count, a
// missing plane or (with an intent plane) intent pointer, or an
// intermediate buffer that cannot take the scaled columns.
uint32_t JFKColorConvertGRYX(JFKColorCvtGRYX* cvt, JFKIntermediateData* interm, JFKRandNum* rand,
                             const uint8_t* const* planes, const uint8_t* const* intent,
                             int32_t width, int32_t start, uint32_t lines, uint32_t lineNumber);

#endif
