#include "JpegIdct.h"

#include <algorithm>

namespace pageimage {

namespace {

constexpr int kConstBits = 13;

// cos and sqrt(2) factors of the transform in kConstBits fixed point.
constexpr int64_t kF0_298631336 = 2446, kF0_390180644 = 3196, kF0_541196100 = 4433, kF0_765366865 = 6270,
                  kF0_899976223 = 7373, kF1_175875602 = 9633, kF1_501321110 = 12299, kF1_847759065 = 15137,
                  kF1_961570560 = 16069, kF2_053119869 = 16819, kF2_562915447 = 20995, kF3_072711026 = 25172;

inline int64_t Descale(int64_t x, int n) { return (x + (int64_t{1} << (n - 1))) >> n; }

// The 1-D transform of eight points: the even part from points 0, 2, 4, 6,
// the odd part from 1, 3, 5, 7; the eight outputs, scaled up by
// 2^kConstBits, in `o`.
inline void Transform8(const int64_t* in, int64_t* o)
{
    int64_t z2 = in[2], z3 = in[6];
    int64_t z1 = (z2 + z3) * kF0_541196100;
    int64_t tmp2 = z1 - z3 * kF1_847759065;
    int64_t tmp3 = z1 + z2 * kF0_765366865;
    z2 = in[0];
    z3 = in[4];
    int64_t tmp0 = (z2 + z3) * (int64_t{1} << kConstBits);
    int64_t tmp1 = (z2 - z3) * (int64_t{1} << kConstBits);
    const int64_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

    tmp0 = in[7];
    tmp1 = in[5];
    tmp2 = in[3];
    tmp3 = in[1];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    int64_t z4 = tmp1 + tmp3;
    const int64_t z5 = (z3 + z4) * kF1_175875602;
    tmp0 *= kF0_298631336;
    tmp1 *= kF2_053119869;
    tmp2 *= kF3_072711026;
    tmp3 *= kF1_501321110;
    z1 *= -kF0_899976223;
    z2 *= -kF2_562915447;
    z3 = z3 * -kF1_961570560 + z5;
    z4 = z4 * -kF0_390180644 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;

    o[0] = tmp10 + tmp3;
    o[7] = tmp10 - tmp3;
    o[1] = tmp11 + tmp2;
    o[6] = tmp11 - tmp2;
    o[2] = tmp12 + tmp1;
    o[5] = tmp12 - tmp1;
    o[3] = tmp13 + tmp0;
    o[4] = tmp13 - tmp0;
}

}  // namespace

template <int Precision>
void InverseDct(const int32_t* coef, const uint16_t* qt, int16_t* out, ptrdiff_t stride)
{
    constexpr int kPass1Bits = Precision == 8 ? 2 : 1;
    constexpr int64_t kCentre = int64_t{1} << (Precision - 1), kTop = (int64_t{1} << Precision) - 1;
    // A block of DC alone (flat; most of the white columns' and of smooth
    // areas') is its DC's level everywhere: what the passes below give it.
    int32_t ac = 0;
    for (int i = 1; i < 64; ++i) ac |= coef[i];
    if (ac == 0) {
        const int64_t dc = int64_t{coef[0]} * qt[0] * (int64_t{1} << kPass1Bits);
        const auto level = static_cast<int16_t>(std::clamp(Descale(dc, kPass1Bits + 3) + kCentre, int64_t{0}, kTop));
        for (int y = 0; y < 8; ++y) std::fill_n(out + y * stride, 8, level);
        return;
    }
    int64_t ws[64];
    int64_t in[8], o[8];
    // Columns: dequantised, out scaled by 2^kPass1Bits. A column of DC
    // alone (most of them) gives its DC eight times.
    for (int x = 0; x < 8; ++x) {
        bool acZero = true;
        for (int y = 1; y < 8; ++y) acZero &= coef[y * 8 + x] == 0;
        const int64_t dc = int64_t{coef[x]} * qt[x];
        if (acZero) {
            for (int y = 0; y < 8; ++y) ws[y * 8 + x] = dc * (int64_t{1} << kPass1Bits);
            continue;
        }
        for (int y = 0; y < 8; ++y) in[y] = int64_t{coef[y * 8 + x]} * qt[y * 8 + x];
        Transform8(in, o);
        for (int y = 0; y < 8; ++y) ws[y * 8 + x] = Descale(o[y], kConstBits - kPass1Bits);
    }
    // Rows: the pass's scale and the transform's 8 taken out, level-shifted
    // and clamped.
    for (int y = 0; y < 8; ++y) {
        const int64_t* row = &ws[y * 8];
        int16_t* to = out + y * stride;
        Transform8(row, o);
        for (int x = 0; x < 8; ++x)
            to[x] = static_cast<int16_t>(std::clamp(Descale(o[x], kConstBits + kPass1Bits + 3) + kCentre, int64_t{0}, kTop));
    }
}

template void InverseDct<8>(const int32_t*, const uint16_t*, int16_t*, ptrdiff_t);
template void InverseDct<12>(const int32_t*, const uint16_t*, int16_t*, ptrdiff_t);

}  // namespace pageimage
