// The AAN forward DCT flow graph, shared by the scalar transforms and the
// vector one (JpegDctAvx2.cpp). It has internal linkage in every file that
// includes it, so code compiled for a wider instruction set is never shared
// with the scalar files.
#ifndef QZ_CODEC_JPEG_JPEGAAN_H
#define QZ_CODEC_JPEG_JPEGAAN_H

namespace qz::jpeg {

// Single precision, constants of the published flow graph.
constexpr float kAanFloat[4] = {0.70710677f, 0.38268343f, 0.5411961f, 1.306563f};

// The AAN flow graph over 8 values at p[0], p[s], ..., p[7 s], for `Lanes`
// independent sets spaced `l` apart (the row pass runs one row at a time,
// the column pass all 8 columns at once; each lane does exactly the scalar
// operations). Outputs are scaled by 8 a[u] (a as in the quantisation
// multipliers). `Acc` is the arithmetic type, `mul`(x, i) the product with
// the i-th constant: cos(pi/4), the rotation term, and the two odd-part gains.
template <int Lanes, typename Acc, typename Sample, typename Mul>
static inline void AanPass(Sample* p, int s, int l, Mul mul) {
    for (int i = 0; i < Lanes; ++i) {
        Sample* q = p + i * l;
        Acc tmp0 = q[0] + q[7 * s];
        Acc tmp7 = q[0] - q[7 * s];
        Acc tmp1 = q[1 * s] + q[6 * s];
        Acc tmp6 = q[1 * s] - q[6 * s];
        Acc tmp2 = q[2 * s] + q[5 * s];
        Acc tmp5 = q[2 * s] - q[5 * s];
        Acc tmp3 = q[3 * s] + q[4 * s];
        Acc tmp4 = q[3 * s] - q[4 * s];

        Acc tmp10 = tmp0 + tmp3;
        Acc tmp13 = tmp0 - tmp3;
        Acc tmp11 = tmp1 + tmp2;
        Acc tmp12 = tmp1 - tmp2;
        q[0] = static_cast<Sample>(tmp10 + tmp11);
        q[4 * s] = static_cast<Sample>(tmp10 - tmp11);
        Acc z1 = mul(tmp12 + tmp13, 0);
        q[2 * s] = static_cast<Sample>(tmp13 + z1);
        q[6 * s] = static_cast<Sample>(tmp13 - z1);

        tmp10 = tmp4 + tmp5;
        tmp11 = tmp5 + tmp6;
        tmp12 = tmp6 + tmp7;
        Acc z5 = mul(tmp10 - tmp12, 1);
        Acc z2 = mul(tmp10, 2) + z5;
        Acc z4 = mul(tmp12, 3) + z5;
        Acc z3 = mul(tmp11, 0);
        Acc z11 = tmp7 + z3;
        Acc z13 = tmp7 - z3;
        q[5 * s] = static_cast<Sample>(z13 + z2);
        q[3 * s] = static_cast<Sample>(z13 - z2);
        q[1 * s] = static_cast<Sample>(z11 + z4);
        q[7 * s] = static_cast<Sample>(z11 - z4);
    }
}

}  // namespace qz::jpeg

#endif
