// The hybrid error-diffusion kernels (halftone types 5 and 6) by name and the
// four tables the set-up chooses them from. The names are instantiations of
// the one template of JFKHybridEDKernel.h: the type-5 and type-6 kernels of
// the cells 2x1, 4x1 and 1x2 are the same instantiation, so 32 names stand
// for 20 kernels. Reached only through the tables.
#ifndef QZ_HALFTONE_BINARIZE_JFKHYBRIDEDKERNELS_H
#define QZ_HALFTONE_BINARIZE_JFKHYBRIDEDKERNELS_H

#include <cstdint>

struct JFKDthSingleInfo;
struct JFKDthOffSingleInfo;

// Kernel call: (output line, six dot counters, ink line, intent line (not
// read), error row at column 0, value arrays of the SML pair (intent 0,
// intent 1; only intent 0 is read), matrix, offsets, T1 (T2 follows), x, w,
// nozzle number).
using JFKHybridEDKernelFn = void(uint8_t* out, uint32_t* counters, const uint8_t* ink, const uint8_t* intent,
                                 int32_t* err, const uint32_t* const* smlRates, const JFKDthSingleInfo* info,
                                 const JFKDthOffSingleInfo* off, const int32_t* thresh, int32_t x, int32_t w,
                                 uint32_t line);
using JFKHybridEDKernel = JFKHybridEDKernelFn*;

// Table row; searched from the top, a row with cell key 0 ends a table. The
// one-bit tables hold dot key 0 in every row and are searched by cell key
// alone.
struct JFKHybridEDFuncRow {
  int32_t dotKey;   // 0 SML, 1 ML, 2 L
  int32_t cellKey;  // 1 1x1, 2 2x1, 3 4x1, 4 1x2
  JFKHybridEDKernel kernel;
};
extern const JFKHybridEDFuncRow HybridEDFuncTableOut1bit[5];             // halftone type 6
extern const JFKHybridEDFuncRow HybridEDAllEDOnlyFuncTableOut1bit[5];    // type 5
extern const JFKHybridEDFuncRow HybridEDFuncTableOut2bit[13];            // type 6
extern const JFKHybridEDFuncRow HybridEDAllEDOnlyFuncTableOut2bit[13];   // type 5

extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_1x1;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_2x1;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_4x1;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_1x2;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x1;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_2x1;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_4x1;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x2;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_2x1_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_4x1_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x2_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x1_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_2x1_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_4x1_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x2_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x1_L;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_2x1_L;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_4x1_L;
extern const JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x2_L;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_SML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_ML;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_L;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_L;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_L;
extern const JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_L;

#endif
