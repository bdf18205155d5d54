// The 2 x 2 geometry of the colour-conversion kernels. A block covers output
// columns x and x + 1 of both lines. A block whose pixels are close in colour
// (flat test) and agree in class is converted once from its mean colour
// through the dimension's flat lookup, smoothed against the previous flat
// block, and all four positions get the same inks; any other block is
// converted pixel by pixel with the block offset.
//
// At scale 1 a block reads two input columns (one for a last block at
// end - 1, which also writes column end); at scales 2, 4 and 8 every block
// reads one column, each input pixel giving scale / 2 blocks.
#ifndef QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DNORMAL_H
#define QZ_HALFTONE_KERNELS3D_JFKCOLORCONVERT3DNORMAL_H

#include <algorithm>

#include "halftone/kernels3d/JFKColorConvert3DCore.h"

namespace jfk3d {

template <class Dim, int N, class Form>
class NormalBlocks {
 public:
  NormalBlocks(JFKColorCvtLut* const* lutPair, const Form& form, const Planes<N, 2>& out, uint32_t seed)
      : lut_(lutPair), form_(form), out_(out), offset_(seed), s_(seed) {
    hasIntent_ = out_.HasIntent();
  }

  // One block at output column x from the pixels TL, TR (line 0) and BL,
  // BR (line 1); after a one-column read TR is TL and BR is BL.
  template <bool TwoColumns>
  [[gnu::always_inline]] void Block(int64_t x, const Pixel& tl, const Pixel& tr, const Pixel& bl, const Pixel& br) {
    const uint32_t d = offset_.Next((x & 2) != 0, s_);
    const bool flat = (TwoColumns ? FlatQuad<Dim>(tl, tr, bl, br) : FlatPair<Dim>(tl, bl)) &&
                      form_.MayBeFlat(tl.intent | tr.intent | bl.intent | br.intent);
    if (flat) {
      int32_t m[Dim::kComponents];
      const uint64_t packedMeans = Means<Dim>(tl, tr, bl, br, s_, m);
      const uint32_t f = ClassFlag(tl.intent);
      Entry<N> inks = smoothing_.Apply(FlatLookup(lut_, form_, m, f, d, s_), tl.c, f, s_);
      form_.AfterFlat(lut_, inks, packedMeans, f, tl);
      form_.Write(out_.ink[0], x, inks, inks);
      form_.Write(out_.ink[1], x, inks, inks);
    } else {
      Entry<N> e[4];
      e[0] = PixelLookup(lut_, form_, tl, d, s_);
      e[2] = PixelLookup(lut_, form_, bl, d, s_);
      if (TwoColumns) {
        e[1] = PixelLookup(lut_, form_, tr, d, s_);
        e[3] = PixelLookup(lut_, form_, br, d, s_);
      } else {
        e[1] = e[0];
        e[3] = e[2];
      }
      form_.AfterDetailed(e, tl, tr, bl, br);
      form_.Write(out_.ink[0], x, e[0], e[1]);
      form_.Write(out_.ink[1], x, e[2], e[3]);
      smoothing_.Invalidate();
      form_.AfterNonFlat();
    }
    if (hasIntent_) {
      out_.intent[0][x] = static_cast<uint8_t>(tl.intent);
      out_.intent[0][x + 1] = static_cast<uint8_t>(tr.intent);
      out_.intent[1][x] = static_cast<uint8_t>(bl.intent);
      out_.intent[1][x + 1] = static_cast<uint8_t>(br.intent);
    }
    s_ = NextRand(s_);
  }

 private:
  LutView<Dim, N> lut_;
  Form form_;
  Planes<N, 2> out_;
  BlockOffset offset_;
  Smoothing<Dim, N> smoothing_;
  uint32_t s_;
  bool hasIntent_;
};

}  // namespace jfk3d

template <class Dim, int N, class Form>
int JFKColorConvertNormalGeometry<Dim, N, Form>::Normal(JFKColorCvtLut* const* lutPair, const void* formBlock,
                                                        JFKIntermediateData* interm, uint32_t seed,
                                                        int32_t pixelOffset, int32_t bytesPerSample, int32_t scale,
                                                        const uint8_t* const* const* input,
                                                        const uint8_t* const* intent, int32_t intentStep,
                                                        int32_t start, int32_t end) {
  using namespace jfk3d;
  static_assert(Dim::IsInkCount(N), "not an ink count of the family");
  const Planes<N, 2> out(interm);
  const int64_t x0 = static_cast<int64_t>(start) * scale;
  const int64_t x1 = static_cast<int64_t>(end) * scale;
  JFKSetWritingArea(interm, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
  const Form form(lutPair, formBlock, interm, N);
  if (x1 <= x0) return 0;
  NormalBlocks<Dim, N, Form> blocks(lutPair, form, out, seed);
  WithBand<Dim::kComponents>(
      *input, intent, pixelOffset, bytesPerSample, intentStep, [&](const auto& band) __attribute__((always_inline)) {
        if (scale == 1) {
          int64_t x = x0;
          for (; x + 1 < x1; x += 2) {
            blocks.template Block<true>(x, band.Read(0, x), band.Read(0, x + 1), band.Read(1, x), band.Read(1, x + 1));
          }
          if (x < x1) {
            const Pixel top = band.Read(0, x), bottom = band.Read(1, x);
            blocks.template Block<false>(x, top, top, bottom, bottom);
          }
          return;
        }
        // Scales 2, 4, 8: the pixel pair of one input column serves scale / 2 blocks.
        for (int64_t i = start; i < end; ++i) {
          const Pixel top = band.Read(0, i), bottom = band.Read(1, i);
          for (int64_t x = i * scale; x < (i + 1) * scale; x += 2) {
            blocks.template Block<false>(x, top, top, bottom, bottom);
          }
        }
      });
  return 0;
}

#endif
