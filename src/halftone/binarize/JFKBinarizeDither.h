// Threshold-matrix dither (halftone type 3): the dither binariser with its
// kernel, the tables it is chosen from, the two call wrappers, the six
// kernels and the edge fix-up functions every kernel ends with. The kernels
// are one template (JFKDitherKernel.h) instantiated per variant.
#ifndef QZ_HALFTONE_BINARIZE_JFKBINARIZEDITHER_H
#define QZ_HALFTONE_BINARIZE_JFKBINARIZEDITHER_H

#include <cstdint>

#include "qz_export.h"

struct JFKDthSingleInfo;
struct JFKDthOffSingleInfo;
struct JFKSmlTable;
struct JFKMemMgr;

// Kernel call: (output line, counters by code, ink line, intent line (not
// read), SML record pair (intent 0, intent 1; only intent 0 is read), matrix,
// offsets, x, w, line). The record pair carries the tone count, so 16-bit
// samples are clamped to the last tone. The wrappers check the arguments;
// the kernels rely on them and on the data binding's matrix checks.
using JFKDitherKernel8Fn = void(uint8_t* out, uint32_t* counters, const uint8_t* ink, const uint8_t* intent,
                                 JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                 const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line);
using JFKDitherKernel16Fn = void(uint8_t* out, uint32_t* counters, const uint16_t* ink, const uint8_t* intent,
                                  JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                  const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line);
using JFKDitherKernel8 = JFKDitherKernel8Fn*;
using JFKDitherKernel16 = JFKDitherKernel16Fn*;

// The dither binariser: exactly one kernel is set in a created one.
struct JFKBnrzDither {
  uint32_t cnvMode;      // colour-convert mode given at creation
  uint32_t elementSize;  // 1 or 2
  JFKDitherKernel8 kernel8;
  JFKDitherKernel16 kernel16;
};

// Kernel table row; a table ends with the row of code -1.
struct JFKDitherFuncRow {
  int32_t outBit;
  JFKDitherKernel8 kernel8;
  JFKDitherKernel16 kernel16;
};
extern const JFKDitherFuncRow DitherFuncTable[4];      // colour-convert modes other than 4 and 6
extern const JFKDitherFuncRow GRYXDitherFuncTable[4];  // modes 4 and 6 (monochrome photo)

// New binariser for the mode's table row of outBit and the element size; null
// when no row matches, the size is not 1 or 2, or the allocation fails.
QZ_EXPORT JFKBnrzDither* JFKCreateBinarizeDither(int32_t cnvMode, uint32_t elementSize, int32_t outBit,
                                                 JFKMemMgr* mem);

// Wrappers: 1 for a null binariser; 0 with nothing done for a null ink or
// output line (plane switched off); 1 for null counters, offsets, matrix,
// record pair or either record; 1 when the binariser has no kernel for this
// sample width, the matrix has no thresholds or the intent-0 record no
// values; otherwise the kernel runs and the result is 0.
QZ_EXPORT uint32_t JFKBinarizeDither(const JFKBnrzDither* dither, uint8_t* out, uint32_t* counters,
                                     const uint8_t* ink, const uint8_t* intent, int32_t x, int32_t w,
                                     const JFKDthSingleInfo* info, const JFKDthOffSingleInfo* off,
                                     JFKSmlTable* const* sml, uint32_t line);
QZ_EXPORT uint32_t JFKBinarizeDither16bit(const JFKBnrzDither* dither, uint8_t* out, uint32_t* counters,
                                          const uint16_t* ink, const uint8_t* intent, int32_t x, int32_t w,
                                          const JFKDthSingleInfo* info, const JFKDthOffSingleInfo* off,
                                          JFKSmlTable* const* sml, uint32_t line);

// The six kernels (skipping all-zero groups unless GRYX).
QZ_EXPORT JFKDitherKernel8Fn JFKBinarizeDitherIn8BitOut1Bit;
QZ_EXPORT JFKDitherKernel8Fn JFKBinarizeDitherIn8BitOut2Bit;
QZ_EXPORT JFKDitherKernel8Fn JFKBinarizeGRYXDitherIn8BitOut1Bit;
QZ_EXPORT JFKDitherKernel8Fn JFKBinarizeGRYXDitherIn8BitOut2Bit;
QZ_EXPORT JFKDitherKernel16Fn JFKBinarizeDitherIn16BitOut1Bit;
QZ_EXPORT JFKDitherKernel16Fn JFKBinarizeDitherIn16BitOut2Bit;

// What the kernels index, checked once when the job's data are bound (the
// kernels test nothing per pixel): a matrix with thresholds, W >= 4 (the row
// extension covers one repetition), H >= 1 and stride >= W + 3; an SML
// record with values, at least 256 tones and a dot-size count the output
// depth reads (1 for 1 bit, 3 to 6 for 2 bits). Internal, not exported.
bool JFKBnrzDitherMatrixFits(const JFKDthSingleInfo* info);
bool JFKBnrzDitherSmlFits(const JFKSmlTable* table, uint32_t bitsPerPixel);

// Repair the partial first and last bytes of an area [x, x + w) of a 2-bit
// (4 pixels per byte) or 1-bit (8 pixels per byte) line after the kernel
// wrote its whole bytes: pixels before x take their bits from saved (the
// byte holding pixel x before the kernel ran), pixels from x + w on in the
// last byte become 0, and the codes those pixels had are taken off the
// counters. w = 0 changes nothing.
QZ_EXPORT void JFKBinarizeFraction2Bit(uint8_t* out, uint32_t* counters, uint8_t saved, int32_t x, uint32_t w);
QZ_EXPORT void JFKBinarizeFraction1Bit(uint8_t* out, uint32_t* counters, uint8_t saved, int32_t x, uint32_t w);

#endif
