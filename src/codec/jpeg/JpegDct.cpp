/*
 * Forward 8 x 8 DCTs fused with quantisation, and the choice of float path. The float and integer
 * AAN forms run AanPass over rows (stride 1), then over columns, and quantise the in-place result
 * into `out`. ESD2 instead runs a direct Chen transform on each row and column and writes the
 * quotients back into the block. ChosenFloatDct picks the float path once per process.
 */
#include "codec/jpeg/JpegDct.h"

#include "codec/jpeg/JpegAan.h"
#include "platform/SimdLevel.h"

namespace qz::jpeg {

namespace {

inline float MulFloat(float x, int i) { return x * kAanFloat[i]; }

// Integers, constants in 1/1024, each product rounded back to units.
constexpr int kAanInt[4] = {724, 392, 554, 1338};
// Adding 512 before the shift rounds the product to nearest: x = 100, i = 0 gives (72400 + 512) >>
// 10 = 71.
inline int MulInt(int x, int i) { return (x * kAanInt[i] + 512) >> 10; }

template <bool Rounded>
void ChenInt(int16_t* block, const SQuantTriple* q, int dcAccuracy, int32_t* out) {
    AanPass<8, int>(block, 1, 8, MulInt);  // rows
    AanPass<8, int>(block, 8, 1, MulInt);  // columns
    for (int k = 0; k < 64; ++k) {
        int x = block[k];
        // Rounding uses half for x >= 0 and minusHalf otherwise; the division below truncates
        // toward zero, so x = 37, half = 5, step = 10 gives 42 / 10 = 4.
        int num = Rounded ? (x >= 0 ? x + q[k].half : x + q[k].minusHalf) : x;
        // Scaling the numerator by 16 before dividing keeps four more bits of the DC.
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
    // The cos(pi/4) products of the odd part are rounded back to units (+2048, >> 12), so r0..r3
    // stay in input units.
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
    AanPass<8, float>(block, 1, 8, MulFloat);  // rows
    AanPass<8, float>(block, 8, 1, MulFloat);  // columns
    // (x + h) m for x > 0, (x - h) m otherwise, without a branch per value.
    for (int k = 0; k < 64; ++k) {
        const float x = block[k];
        // A value of exactly zero takes -half, which matches the greater-than mask of the AVX
        // path.
        const float h = x > 0.0f ? half[k] : -half[k];
        out[k] = static_cast<int32_t>((x + h) * mult[k]);
    }
}

FloatDctFn FloatDctPath(SimdLevel level) {
#if defined(__x86_64__)
    if (level >= SimdLevel::Avx2) return DctAndQtiz_Chen_Float_Avx2;
#else
    (void)level;
#endif
    return DctAndQtiz_Chen_Float;
}

FloatDctFn ChosenFloatDct() {
    // This is a function-local static, so Simd_Level is read on the first call only and later
    // calls return the same pointer.
    static const FloatDctFn dct = FloatDctPath(Simd_Level());
    return dct;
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
        // Row results come back to units with rounding. The column pass's >> 15 then removes its
        // own 4096 plus a further 8 to give the standard scale, and >> 11 leaves the DC at 16
        // times that scale.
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
