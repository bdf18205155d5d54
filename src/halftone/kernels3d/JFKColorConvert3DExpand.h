// The vertical-expansion geometry of the colour-conversion kernels: one
// input line (the band's two lines are the same line, and the intermediate
// data stores line 1 in line 0) widened by the scale 2, 4 or 8. Every input
// pixel is a flat colour: each pair of output columns gets the dimension's
// flat lookup of the pixel, smoothed against the pair before it.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DEXPAND_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DEXPAND_H

#include <algorithm>

#include "halftone/kernels3d/JFKColorConvert3DCore.h"

template <class Dim, int N, class Form>
int JFKColorConvertExpandGeometry<Dim, N, Form>::ExpandH2NxV2(JFKColorCvtLut* const* lutPair, const void* formBlock,
                                                              JFKIntermediateData* interm, uint32_t seed,
                                                              int32_t pixelOffset, int32_t bytesPerSample,
                                                              int32_t scale, const uint8_t* const* const* input,
                                                              const uint8_t* const* intent, int32_t intentStep,
                                                              int32_t start, int32_t end) {
  using namespace jfk3d;
  static_assert(Dim::IsInkCount(N), "not an ink count of the family");
  const Planes<N, 1> out(interm);
  const int64_t x0 = static_cast<int64_t>(start) * scale;
  const int64_t x1 = static_cast<int64_t>(end) * scale;
  JFKSetWritingArea(interm, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
  Form form(lutPair, formBlock, interm, N);
  if (end <= start) return 0;
  const LutView<Dim, N> lut(lutPair);
  WithBand<Dim::kComponents>(
      *input, intent, pixelOffset, bytesPerSample, intentStep, [&](const auto& band) __attribute__((always_inline)) {
        BlockOffset offset(seed);
        Smoothing<Dim, N> smoothing;
        uint32_t s = seed;
        for (int64_t i = start; i < end; ++i) {
          const Pixel px = band.Read(0, i);
          int32_t colour[Dim::kComponents];
          ForInks<Dim::kComponents>([&](auto k) __attribute__((always_inline)) { colour[k] = px.C(k); });
          const uint32_t f = ClassFlag(px.intent);
          for (int64_t x = i * scale; x < (i + 1) * scale; x += 2) {
            const uint32_t d = offset.Next((x & 2) != 0, s);
            Entry<N> inks = smoothing.Apply(FlatLookup(lut, form, colour, f, d, s), px.c, f, s);
            form.AfterFlat(lut, inks, px.c, f, px);
            form.Write(out.ink[0], x, inks, inks);
            if (out.intent[0]) {
              out.intent[0][x] = static_cast<uint8_t>(px.intent);
              out.intent[0][x + 1] = static_cast<uint8_t>(px.intent);
            }
            s = NextRand(s);
          }
        }
      });
  return 0;
}

#endif
