// The six dither kernels as instantiations of the one template, the tables
// they are chosen from, the binariser and the two wrappers.
#include "halftone/binarize/JFKBinarizeDither.h"

#include "halftone/engine/JFKMemMgr.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/binarize/JFKDitherKernel.h"
#include "halftone/binarize/JFKDitherKernelSimd.h"

namespace {

// Shared body of the six kernels. It wraps the matrix fields in a view and takes the rate table
// and last-tone index from the intent-0 record, then runs the generic line routine or, for 8-bit
// 2-bit output, a routine picked by SIMD level. Sample sets the ink width, Bits the output depth
// and SkipZero whether all-zero groups are skipped.
template <class Sample, int Bits, bool SkipZero>
void Kernel(uint8_t* out, uint32_t* counters, const Sample* ink, JFKSmlTable* const* sml,
            const JFKDthSingleInfo* info, const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line) {
  const JFKDitherMatrixView matrix{info->thresh16, info->width, info->height, info->shiftH, info->shiftV, info->stride};
  const JFKSmlTable& table = *sml[0];
  // With 256 tones the last-tone index is 255; a zero tone count gives 0, though binding already
  // requires at least 256.
  const JFKDitherTones tones{table.rate, table.toneNum != 0 ? table.toneNum - 1 : 0};
  if constexpr (sizeof(Sample) == 1 && Bits == 2) {
    // The 8-bit 2-bit lines have a fast path, chosen once per process.
    static JFKDitherLine8Out2Fn* const fast = JFKDitherLine8Out2For(Simd_Level(), SkipZero);
    fast(out, counters, ink, tones, matrix, off->x, off->y, x, w, line);
  } else {
    JFKDitherLine<Sample, Bits, SkipZero>(out, counters, ink, tones, matrix, off->x, off->y, x, w, line);
  }
}

// Checks shared by both wrappers, in their order; 0 go on, 1 fail, 2 done.
uint32_t Check(const JFKBnrzDither* dither, const void* out, const void* ink, const uint32_t* counters,
               const JFKDthSingleInfo* info, const JFKDthOffSingleInfo* off, JFKSmlTable* const* sml,
               bool haveKernel) {
  // A null binariser fails even when the lines are null.
  if (dither == nullptr) return 1;
  // Null lines are the "done" case, which the wrappers turn into success with nothing written.
  if (ink == nullptr || out == nullptr) return 2;
  if (counters == nullptr || off == nullptr || info == nullptr || sml == nullptr || sml[0] == nullptr ||
      sml[1] == nullptr) {
    return 1;
  }
  // haveKernel is false when the binariser was created for the other element size.
  if (!haveKernel || info->thresh16 == nullptr || sml[0]->rate == nullptr) return 1;
  return 0;
}

}  // namespace

void JFKBinarizeDitherIn8BitOut1Bit(uint8_t* out, uint32_t* counters, const uint8_t* ink, const uint8_t*,
                                    JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                    const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line) {
  Kernel<uint8_t, 1, true>(out, counters, ink, sml, info, off, x, w, line);
}

void JFKBinarizeDitherIn8BitOut2Bit(uint8_t* out, uint32_t* counters, const uint8_t* ink, const uint8_t*,
                                    JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                    const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line) {
  Kernel<uint8_t, 2, true>(out, counters, ink, sml, info, off, x, w, line);
}

void JFKBinarizeGRYXDitherIn8BitOut1Bit(uint8_t* out, uint32_t* counters, const uint8_t* ink, const uint8_t*,
                                        JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                        const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line) {
  Kernel<uint8_t, 1, false>(out, counters, ink, sml, info, off, x, w, line);
}

void JFKBinarizeGRYXDitherIn8BitOut2Bit(uint8_t* out, uint32_t* counters, const uint8_t* ink, const uint8_t*,
                                        JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                        const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line) {
  Kernel<uint8_t, 2, false>(out, counters, ink, sml, info, off, x, w, line);
}

void JFKBinarizeDitherIn16BitOut1Bit(uint8_t* out, uint32_t* counters, const uint16_t* ink, const uint8_t*,
                                     JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                     const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line) {
  Kernel<uint16_t, 1, true>(out, counters, ink, sml, info, off, x, w, line);
}

void JFKBinarizeDitherIn16BitOut2Bit(uint8_t* out, uint32_t* counters, const uint16_t* ink, const uint8_t*,
                                     JFKSmlTable* const* sml, const JFKDthSingleInfo* info,
                                     const JFKDthOffSingleInfo* off, int32_t x, int32_t w, uint32_t line) {
  Kernel<uint16_t, 2, true>(out, counters, ink, sml, info, off, x, w, line);
}

// Code 34 reuses the 2-bit kernels, matching the controller's 34 & 15 = 2.
const JFKDitherFuncRow DitherFuncTable[4] = {
    {1, JFKBinarizeDitherIn8BitOut1Bit, JFKBinarizeDitherIn16BitOut1Bit},
    {2, JFKBinarizeDitherIn8BitOut2Bit, JFKBinarizeDitherIn16BitOut2Bit},
    {34, JFKBinarizeDitherIn8BitOut2Bit, JFKBinarizeDitherIn16BitOut2Bit},
    {-1, nullptr, nullptr},
};

// Only the 8-bit kernels differ from the normal table: they do not skip zero groups. The 16-bit
// entries are the same.
const JFKDitherFuncRow GRYXDitherFuncTable[4] = {
    {1, JFKBinarizeGRYXDitherIn8BitOut1Bit, JFKBinarizeDitherIn16BitOut1Bit},
    {2, JFKBinarizeGRYXDitherIn8BitOut2Bit, JFKBinarizeDitherIn16BitOut2Bit},
    {34, JFKBinarizeGRYXDitherIn8BitOut2Bit, JFKBinarizeDitherIn16BitOut2Bit},
    {-1, nullptr, nullptr},
};

JFKBnrzDither* JFKCreateBinarizeDither(int32_t cnvMode, uint32_t elementSize, int32_t outBit, JFKMemMgr* mem) {
  // Colour-convert modes 4 and 6 select the GRYX table.
  const JFKDitherFuncRow* table = (cnvMode == 4 || cnvMode == 6) ? GRYXDitherFuncTable : DitherFuncTable;
  const JFKDitherFuncRow* row = table;
  while (row->outBit != -1 && row->outBit != outBit) ++row;
  JFKDitherKernel8 k8 = elementSize == 1 ? row->kernel8 : nullptr;
  JFKDitherKernel16 k16 = elementSize == 2 ? row->kernel16 : nullptr;
  // Element sizes other than 1 and 2 leave both kernels null.
  if (k8 == nullptr && k16 == nullptr) return nullptr;
  auto* dither = static_cast<JFKBnrzDither*>(JFKAllocMem(mem, sizeof(JFKBnrzDither)));
  if (dither == nullptr) return nullptr;
  dither->cnvMode = static_cast<uint32_t>(cnvMode);
  dither->elementSize = elementSize;
  dither->kernel8 = k8;
  dither->kernel16 = k16;
  return dither;
}

bool JFKBnrzDitherMatrixFits(const JFKDthSingleInfo* info) {
  // The sum is widened to 64 bits, so a width near the 32-bit limit cannot wrap the +3. For
  // example, width 8 needs a stride of at least 11.
  return info != nullptr && info->thresh16 != nullptr && info->width >= 4 && info->height >= 1 &&
         uint64_t{info->stride} >= uint64_t{info->width} + 3;
}

bool JFKBnrzDitherSmlFits(const JFKSmlTable* table, uint32_t bitsPerPixel) {
  if (table == nullptr || table->rate == nullptr || table->toneNum < 256) return false;
  // A 2-bit output needs 3 to 6 dot sizes: 4 passes and 2 fails. Any depth other than 1 or 2
  // fails.
  if (bitsPerPixel == 1) return table->dotNum == 1;
  return bitsPerPixel == 2 && table->dotNum >= 3 && table->dotNum <= 6;
}

uint32_t JFKBinarizeDither(const JFKBnrzDither* dither, uint8_t* out, uint32_t* counters, const uint8_t* ink,
                           const uint8_t* intent, int32_t x, int32_t w, const JFKDthSingleInfo* info,
                           const JFKDthOffSingleInfo* off, JFKSmlTable* const* sml, uint32_t line) {
  const uint32_t c = Check(dither, out, ink, counters, info, off, sml, dither != nullptr && dither->kernel8);
  // A check result of 2 becomes 0 and a result of 1 stays 1.
  if (c != 0) return c == 2 ? 0 : 1;
  dither->kernel8(out, counters, ink, intent, sml, info, off, x, w, line);
  return 0;
}

uint32_t JFKBinarizeDither16bit(const JFKBnrzDither* dither, uint8_t* out, uint32_t* counters, const uint16_t* ink,
                                const uint8_t* intent, int32_t x, int32_t w, const JFKDthSingleInfo* info,
                                const JFKDthOffSingleInfo* off, JFKSmlTable* const* sml, uint32_t line) {
  const uint32_t c = Check(dither, out, ink, counters, info, off, sml, dither != nullptr && dither->kernel16);
  if (c != 0) return c == 2 ? 0 : 1;
  dither->kernel16(out, counters, ink, intent, sml, info, off, x, w, line);
  return 0;
}
