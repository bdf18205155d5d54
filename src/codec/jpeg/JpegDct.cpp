#include "codec/jpeg/JpegDct.h"

namespace qz::jpeg {

namespace {

// The single-precision AAN flow graph over 8 values at p[0], p[s], ..., p[7 s],
// for `lanes` independent sets spaced `l` apart: the row pass runs one row
// at a time, the column pass all 8 columns at once (each lane does exactly
// the scalar operations, so the result does not depend on the lane count).
// Outputs are scaled by 8 a[u] (a as in the quantisation multipliers).
template <int Lanes>
inline void AanFloat(float* p, int s, int l) {
    for (int i = 0; i < Lanes; ++i) {
        float* q = p + i * l;
        float tmp0 = q[0] + q[7 * s];
        float tmp7 = q[0] - q[7 * s];
        float tmp1 = q[1 * s] + q[6 * s];
        float tmp6 = q[1 * s] - q[6 * s];
        float tmp2 = q[2 * s] + q[5 * s];
        float tmp5 = q[2 * s] - q[5 * s];
        float tmp3 = q[3 * s] + q[4 * s];
        float tmp4 = q[3 * s] - q[4 * s];

        float tmp10 = tmp0 + tmp3;
        float tmp13 = tmp0 - tmp3;
        float tmp11 = tmp1 + tmp2;
        float tmp12 = tmp1 - tmp2;
        q[0] = tmp10 + tmp11;
        q[4 * s] = tmp10 - tmp11;
        float z1 = (tmp12 + tmp13) * 0.70710677f;
        q[2 * s] = tmp13 + z1;
        q[6 * s] = tmp13 - z1;

        tmp10 = tmp4 + tmp5;
        tmp11 = tmp5 + tmp6;
        tmp12 = tmp6 + tmp7;
        float z5 = (tmp10 - tmp12) * 0.38268343f;
        float z2 = 0.5411961f * tmp10 + z5;
        float z4 = 1.306563f * tmp12 + z5;
        float z3 = tmp11 * 0.70710677f;
        float z11 = tmp7 + z3;
        float z13 = tmp7 - z3;
        q[5 * s] = z13 + z2;
        q[3 * s] = z13 - z2;
        q[1 * s] = z11 + z4;
        q[7 * s] = z11 - z4;
    }
}

// Product in 1/1024 rounded back to units.
inline int Mul10(int x, int c) { return (x * c + 512) >> 10; }

// One 8-point pass of the AAN flow graph on integers (same graph as the
// float form, multipliers 724, 392, 554, 1338 in 1/1024).
inline void AanInt(int16_t* p, int s) {
    int tmp0 = p[0] + p[7 * s];
    int tmp7 = p[0] - p[7 * s];
    int tmp1 = p[1 * s] + p[6 * s];
    int tmp6 = p[1 * s] - p[6 * s];
    int tmp2 = p[2 * s] + p[5 * s];
    int tmp5 = p[2 * s] - p[5 * s];
    int tmp3 = p[3 * s] + p[4 * s];
    int tmp4 = p[3 * s] - p[4 * s];

    int tmp10 = tmp0 + tmp3;
    int tmp13 = tmp0 - tmp3;
    int tmp11 = tmp1 + tmp2;
    int tmp12 = tmp1 - tmp2;
    p[0] = static_cast<int16_t>(tmp10 + tmp11);
    p[4 * s] = static_cast<int16_t>(tmp10 - tmp11);
    int z1 = Mul10(tmp12 + tmp13, 724);
    p[2 * s] = static_cast<int16_t>(tmp13 + z1);
    p[6 * s] = static_cast<int16_t>(tmp13 - z1);

    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    int z5 = Mul10(tmp10 - tmp12, 392);
    int z2 = Mul10(tmp10, 554) + z5;
    int z4 = Mul10(tmp12, 1338) + z5;
    int z3 = Mul10(tmp11, 724);
    int z11 = tmp7 + z3;
    int z13 = tmp7 - z3;
    p[5 * s] = static_cast<int16_t>(z13 + z2);
    p[3 * s] = static_cast<int16_t>(z13 - z2);
    p[1 * s] = static_cast<int16_t>(z11 + z4);
    p[7 * s] = static_cast<int16_t>(z11 - z4);
}

template <bool Rounded>
void ChenInt(int16_t* block, const SQuantTriple* q, int dcAccuracy, int32_t* out) {
    for (int r = 0; r < 8; ++r) AanInt(block + 8 * r, 1);
    for (int c = 0; c < 8; ++c) AanInt(block + c, 8);
    for (int k = 0; k < 64; ++k) {
        int x = block[k];
        int num = Rounded ? (x >= 0 ? x + q[k].half : x + q[k].minusHalf) : x;
        if (k == 0 && dcAccuracy == 1) num *= 16;
        out[k] = num / q[k].step;
    }
}

// Direct Chen-form 8-point DCT in 1/4096: out[u] = sum x[n] sqrt2 cos((2n+1)u pi/16)
// (u > 0) and sum x[n] (u = 0), each times 4096, before the caller's shift.
constexpr int kC4 = 2896;  // cos(pi/4)
constexpr int kC1 = 5681, kC2 = 5352, kC3 = 4816, kC5 = 3218, kC6 = 2217, kC7 = 1130;

inline void ChenDirect(const int* x, int* out) {
    int a0 = x[0] + x[7], a1 = x[1] + x[6], a2 = x[2] + x[5], a3 = x[3] + x[4];
    int b0 = x[0] - x[7], b1 = x[1] - x[6], b2 = x[2] - x[5], b3 = x[3] - x[4];
    out[0] = (a0 + a1 + a2 + a3) * 4096;
    out[4] = (a0 - a1 - a2 + a3) * 4096;
    out[2] = kC2 * (a0 - a3) + kC6 * (a1 - a2);
    out[6] = kC6 * (a0 - a3) - kC2 * (a1 - a2);
    int p = (kC4 * (b1 + b2) + 2048) >> 12;
    int q = (kC4 * (b1 - b2) + 2048) >> 12;
    int r0 = b0 + p, r1 = b0 - p, r2 = b3 - q, r3 = b3 + q;
    out[1] = kC1 * r0 + kC7 * r3;
    out[7] = kC7 * r0 - kC1 * r3;
    out[5] = kC5 * r1 + kC3 * r2;
    out[3] = kC3 * r1 - kC5 * r2;
}

}  // namespace

void DctAndQtiz_Chen_Float(float* block, const float* mult, const float* half, int32_t* out) {
    AanFloat<8>(block, 1, 8);  // rows
    AanFloat<8>(block, 8, 1);  // columns
    // (x + h) m for x > 0, (x - h) m otherwise, without a branch per value.
    for (int k = 0; k < 64; ++k) {
        const float x = block[k];
        const float h = x > 0.0f ? half[k] : -half[k];
        out[k] = static_cast<int32_t>((x + h) * mult[k]);
    }
}

void DctAndQtiz_Chen(int16_t* block, const SQuantTriple* q, int dcAccuracy, int32_t* out) {
    ChenInt<true>(block, q, dcAccuracy, out);
}

void DctAndQtiz_Chen_Quick(int16_t* block, const SQuantTriple* q, int dcAccuracy, int32_t* out) {
    ChenInt<false>(block, q, dcAccuracy, out);
}

void DctAndQtiz_ESD2(int16_t* block, const int16_t* divisors, int dcAccuracy) {
    int rows[64];
    int in[8], t[8];
    for (int r = 0; r < 8; ++r) {
        for (int n = 0; n < 8; ++n) in[n] = block[8 * r + n];
        ChenDirect(in, t);
        for (int u = 0; u < 8; ++u) rows[8 * r + u] = (t[u] + 2048) >> 12;
    }
    for (int c = 0; c < 8; ++c) {
        for (int n = 0; n < 8; ++n) in[n] = rows[8 * n + c];
        ChenDirect(in, t);
        for (int v = 0; v < 8; ++v) {
            int k = 8 * v + c;
            int x = (k == 0 && dcAccuracy == 1) ? t[v] >> 11 : t[v] >> 15;
            block[k] = static_cast<int16_t>(x / divisors[k]);
        }
    }
}

}  // namespace qz::jpeg
