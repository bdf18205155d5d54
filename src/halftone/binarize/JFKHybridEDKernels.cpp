// The 32 kernel names as instantiations of the one template, and the four
// tables the set-up chooses them from.
#include "halftone/binarize/JFKHybridEDKernels.h"

#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/binarize/JFKHybridEDKernel.h"

namespace {

// Fits the common kernel signature to JFKHybridEDLine. Bit depth, dot key and filter set are fixed
// per instantiation. The intent line and smlRates[1] are never read.
template <int Bits, int DotKey, JFKHybridEDFilter F>
void Kernel(uint8_t* out, uint32_t* counters, const uint8_t* ink, const uint8_t*, int32_t* err,
            const uint32_t* const* smlRates, const JFKDthSingleInfo* info, const JFKDthOffSingleInfo* off,
            const int32_t* thresh, int32_t x, int32_t w, uint32_t line) {
  // Rebuilt from info on every call, so info must not be null. The matrix for a line is chosen by
  // the caller.
  const JFKDitherMatrixView matrix{info->thresh16, info->width, info->height, info->shiftH, info->shiftV, info->stride};
  // thresh points at T1, and the line code relies on T2 following it.
  const JFKHybridEDLineArgs in{ink, err, smlRates[0], thresh};
  // The offsets of the current dither area shift where the matrix is sampled.
  JFKHybridEDLine<Bits, DotKey, F>(out, counters, in, matrix, off->x, off->y, x, w, line);
}

}  // namespace

// One bit: type 6 and type 5 differ only at cell 1x1.
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_1x1 = Kernel<1, 0, kHybridED1x1A>;
// From 2x1 on, the type-6 and type-5 names share one instantiation, so their pointers compare
// equal.
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_2x1 = Kernel<1, 0, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_4x1 = Kernel<1, 0, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut1Bit_1x2 = Kernel<1, 0, kHybridED1x2>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x1 = Kernel<1, 0, kHybridED1x1B>;
// Same instantiation as the type-6 2x1 kernel.
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_2x1 = Kernel<1, 0, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_4x1 = Kernel<1, 0, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x2 = Kernel<1, 0, kHybridED1x2>;

// Two bits, by dot key (0 SML, 1 ML, 2 L).
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML = Kernel<2, 0, kHybridED1x1A>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_2x1_SML = Kernel<2, 0, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_4x1_SML = Kernel<2, 0, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x2_SML = Kernel<2, 0, kHybridED1x2>;
// Dot key 1 selects the ML group.
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x1_ML = Kernel<2, 1, kHybridED1x1A>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_2x1_ML = Kernel<2, 1, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_4x1_ML = Kernel<2, 1, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x2_ML = Kernel<2, 1, kHybridED1x2>;
// Dot key 2 selects the L group.
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x1_L = Kernel<2, 2, kHybridED1x1A>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_2x1_L = Kernel<2, 2, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_4x1_L = Kernel<2, 2, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDIn8BitOut2Bit_1x2_L = Kernel<2, 2, kHybridED1x2>;
// Type 5 differs only here, using filter set 1x1-B.
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_SML = Kernel<2, 0, kHybridED1x1B>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_SML = Kernel<2, 0, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_SML = Kernel<2, 0, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_SML = Kernel<2, 0, kHybridED1x2>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_ML = Kernel<2, 1, kHybridED1x1B>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_ML = Kernel<2, 1, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_ML = Kernel<2, 1, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_ML = Kernel<2, 1, kHybridED1x2>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_L = Kernel<2, 2, kHybridED1x1B>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_L = Kernel<2, 2, kHybridED2x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_L = Kernel<2, 2, kHybridED4x1>;
constexpr JFKHybridEDKernel JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_L = Kernel<2, 2, kHybridED1x2>;

// Searched from the top and stopped by the cell-key-0 row. For example, cell key 3 stops at the
// third row, the 4x1 kernel.
const JFKHybridEDFuncRow HybridEDFuncTableOut1bit[5] = {
    {0, 1, JFKBinarizeHybridEDIn8BitOut1Bit_1x1},
    {0, 2, JFKBinarizeHybridEDIn8BitOut1Bit_2x1},
    {0, 3, JFKBinarizeHybridEDIn8BitOut1Bit_4x1},
    {0, 4, JFKBinarizeHybridEDIn8BitOut1Bit_1x2},
    {0, 0, nullptr},
};

const JFKHybridEDFuncRow HybridEDAllEDOnlyFuncTableOut1bit[5] = {
    {0, 1, JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x1},
    {0, 2, JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_2x1},
    {0, 3, JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_4x1},
    {0, 4, JFKBinarizeHybridEDAllEDOnlyIn8BitOut1Bit_1x2},
    {0, 0, nullptr},
};

// Four rows per dot key, ordered by cell key 1 to 4. For example, dot key 1 with cell key 2 is the
// sixth row, 2x1_ML. The last row's kernel is null.
const JFKHybridEDFuncRow HybridEDFuncTableOut2bit[13] = {
    {0, 1, JFKBinarizeHybridEDIn8BitOut2Bit_1x1_SML},
    {0, 2, JFKBinarizeHybridEDIn8BitOut2Bit_2x1_SML},
    {0, 3, JFKBinarizeHybridEDIn8BitOut2Bit_4x1_SML},
    {0, 4, JFKBinarizeHybridEDIn8BitOut2Bit_1x2_SML},
    {1, 1, JFKBinarizeHybridEDIn8BitOut2Bit_1x1_ML},
    {1, 2, JFKBinarizeHybridEDIn8BitOut2Bit_2x1_ML},
    {1, 3, JFKBinarizeHybridEDIn8BitOut2Bit_4x1_ML},
    {1, 4, JFKBinarizeHybridEDIn8BitOut2Bit_1x2_ML},
    {2, 1, JFKBinarizeHybridEDIn8BitOut2Bit_1x1_L},
    {2, 2, JFKBinarizeHybridEDIn8BitOut2Bit_2x1_L},
    {2, 3, JFKBinarizeHybridEDIn8BitOut2Bit_4x1_L},
    {2, 4, JFKBinarizeHybridEDIn8BitOut2Bit_1x2_L},
    {2, 0, nullptr},
};

// Same layout and keys as the type-6 two-bit table. Only the kernels behind the cell-key-1 rows
// use a different filter set.
const JFKHybridEDFuncRow HybridEDAllEDOnlyFuncTableOut2bit[13] = {
    {0, 1, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_SML},
    {0, 2, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_SML},
    {0, 3, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_SML},
    {0, 4, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_SML},
    {1, 1, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_ML},
    {1, 2, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_ML},
    {1, 3, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_ML},
    {1, 4, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_ML},
    {2, 1, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x1_L},
    {2, 2, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_2x1_L},
    {2, 3, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_4x1_L},
    {2, 4, JFKBinarizeHybridEDAllEDOnlyIn8BitOut2Bit_1x2_L},
    {2, 0, nullptr},
};
