// The horizontal-reduction geometry of the colour-conversion kernels: every
// output column of both lines is made from two adjacent input pixels of the
// same line. A flat column pair is converted once from the mean of its four
// pixels (no smoothing); any other is looked up pixel by pixel and each line
// gets the mean of its own two inks: the plain mean, or with the reduction
// method set the mean of the two linear amounts, encoded back.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DREDUCEH_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DREDUCEH_H

#include <algorithm>

#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/kernels3d/JFKColorConvert3DCore.h"

namespace jfk3d {

// Ink-wise mean of two entries in the linear domain, with the decode
// tables of the two pixels' elements and the encode table of the left one.
template <int N>
Entry<N> DecodedMean(const Entry<N>& left, const Entry<N>& right, const JFKColorCvtLut* leftLut,
                     const JFKColorCvtLut* rightLut) {
  const uint32_t* decode[2] = {leftLut->decTable, rightLut->decTable};
  Entry<N> m{};
  for (int k = 0; k < N; ++k) {
    const uint32_t values[2] = {left.Ink(k), right.Ink(k)};
    m.SetInk(k, JFKGetMeanInkValueDecodeEncode(values, decode, leftLut->encTable));
  }
  return m;
}

}  // namespace jfk3d

template <class Dim, int N, class Form>
int JFKColorConvertReduceGeometry<Dim, N, Form>::ReduceH(JFKColorCvtLut* const* lutPair, const void* formBlock,
                                                         JFKIntermediateData* interm, uint32_t seed,
                                                         int32_t pixelOffset, int32_t bytesPerSample, int32_t scale,
                                                         const uint8_t* const* const* input,
                                                         const uint8_t* const* intent, int32_t intentStep,
                                                         int32_t start, int32_t end) {
  using namespace jfk3d;
  static_assert(Dim::IsInkCount(N), "not an ink count of the family");
  const uint32_t method = JFKGetReductionMethod(interm);
  const Planes<N, 2> out(interm);
  // The scale word is a fraction: numerator in bits 0-15, denominator above.
  const int64_t hi = scale >> 16;
  const int64_t lo = scale & 0xFFFF;
  if (hi == 0) return 0;
  const int64_t first = static_cast<int64_t>(start) * lo / hi;
  const int64_t last = static_cast<int64_t>(end) * lo / hi;
  JFKSetWritingArea(interm, static_cast<int32_t>(first), static_cast<int32_t>(last));
  if (first >= last) return 0;
  Form form(lutPair, formBlock, interm, N);
  WithBand<Dim::kComponents>(
      *input, intent, pixelOffset, bytesPerSample, intentStep, [&](const auto& band) __attribute__((always_inline)) {
        const LutView<Dim, N> lut(lutPair);
        BlockOffset offset(seed);
        const bool hasIntent = out.HasIntent();
        uint32_t s = seed;
        int64_t i = start;
        for (int64_t o = first; o < last; ++o, i += 2) {
          const uint32_t d = offset.Next((o & 1) != 0, s);
          const Pixel tl = band.Read(0, i), tr = band.Read(0, i + 1);
          const Pixel bl = band.Read(1, i), br = band.Read(1, i + 1);
          if (FlatQuad<Dim>(tl, tr, bl, br) && form.MayBeFlat(tl.intent | tr.intent | bl.intent | br.intent)) {
            int32_t m[Dim::kComponents];
            const uint64_t packedMeans = Means<Dim>(tl, tr, bl, br, s, m);
            const uint32_t f = ClassFlag(tl.intent);
            Entry<N> inks = FlatLookup(lut, form, m, f, d, s);
            // The reference of a reduced column is its mean colour, with TL's intent byte.
            form.AfterFlat(lut, inks, packedMeans, f, Pixel{packedMeans, tl.intent});
            form.WriteColumn(out.ink[0], o, inks);
            form.WriteColumn(out.ink[1], o, inks);
          } else {
            const Pixel* px[4] = {&tl, &tr, &bl, &br};
            Entry<N> e[4];
            for (int p = 0; p < 4; ++p) e[p] = PixelLookup(lut, form, *px[p], d, s);
            form.AfterDetailed(e, tl, tr, bl, br);
            if (method == 0) {
              form.WriteColumn(out.ink[0], o, EntryMean(e[0], e[1], 0));
              form.WriteColumn(out.ink[1], o, EntryMean(e[2], e[3], 0));
            } else {
              const JFKColorCvtLut* l[4];
              for (int p = 0; p < 4; ++p) l[p] = lutPair[ClassFlag(px[p]->intent)];
              form.WriteColumn(out.ink[0], o, DecodedMean(e[0], e[1], l[0], l[1]));
              form.WriteColumn(out.ink[1], o, DecodedMean(e[2], e[3], l[2], l[3]));
            }
            form.AfterNonFlat();
          }
          if (hasIntent) {
            out.intent[0][o] = static_cast<uint8_t>(tl.intent);
            out.intent[1][o] = static_cast<uint8_t>(bl.intent);
          }
          s = NextRand(s);
        }
      });
  return 0;
}

#endif
