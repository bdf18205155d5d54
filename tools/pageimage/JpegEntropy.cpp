#include "JpegEntropy.h"

#include <algorithm>

namespace pageimage {

namespace {

// The largest DC value a 12-bit frame's blocks reach is far below this;
// a scan whose differences run past it is damaged.
constexpr int64_t kMaxDc = int64_t{1} << 20;

// The value of `s` bits `v` of a difference or coefficient: the top half
// of the `s`-bit range positive, the bottom half negative.
inline int32_t Extend(uint32_t v, int s)
{
    return v < (1u << (s - 1)) ? static_cast<int32_t>(v) - (1 << s) + 1 : static_cast<int32_t>(v);
}

}  // namespace

JpegEntropyDecoder::JpegEntropyDecoder(const JpegHeader& header, const uint8_t* data)
    : header_(header), p_(data + header.scanStart), end_(data + header.eoiOffset), pred_(header.comps.size(), 0)
{
}

// Tops the buffer up to more than 56 bits. The scan's bytes hold no marker
// before end_ (ParseJpegHeader found the first one there), so every FF in
// them is followed by its stuffed zero. Past the end it adds 1 bits and
// counts them, so that a block that reads them is known to overrun.
inline void JpegEntropyDecoder::Fill()
{
    while (count_ <= 56) {
        uint64_t b = 0xFF;
        if (p_ < end_) {
            b = *p_++;
            if (b == 0xFF) ++p_;
        } else {
            fake_ += 8;
        }
        buf_ |= b << (56 - count_);
        count_ += 8;
    }
}

inline uint32_t JpegEntropyDecoder::Bits(int n)
{
    const uint32_t v = static_cast<uint32_t>(buf_ >> (64 - n));
    buf_ <<= n;
    count_ -= n;
    return v;
}

// The next symbol of table `h`; -1 when the next 16 bits start no code of it.
inline int JpegEntropyDecoder::Decode(const JpegHuffman& h)
{
    if (count_ < 32) Fill();
    const uint16_t e = h.look[buf_ >> (64 - JpegHuffman::kLookBits)];
    if (e != 0) {
        const int len = e >> 8;
        buf_ <<= len;
        count_ -= len;
        return e & 0xFF;
    }
    const uint32_t code16 = static_cast<uint32_t>(buf_ >> 48);
    for (int len = JpegHuffman::kLookBits + 1; len <= 16; ++len) {
        const int32_t code = static_cast<int32_t>(code16 >> (16 - len));
        if (code <= h.maxCode[len]) {
            buf_ <<= len;
            count_ -= len;
            return h.symbols[h.valueOffset[len] + code];
        }
    }
    return -1;
}

// One block: its DC difference, then AC run/size codes up to the
// end of block; coefficients land in natural order in `coef` (zeroed), and
// the natural index of each AC one in `at` (`*n` of them).
inline bool JpegEntropyDecoder::DecodeBlock(const JpegComponent& c, int64_t* pred, int32_t* coef, uint8_t* at, int* n)
{
    const int s = Decode(header_.dc[c.td]);  // at most 15: ParseJpegHeader checked the table
    if (s < 0) return false;
    if (s > 0) *pred += Extend(Bits(s), s);
    if (*pred > kMaxDc || *pred < -kMaxDc) return false;
    coef[0] = static_cast<int32_t>(*pred);
    const JpegHuffman& ac = header_.ac[c.ta];
    for (int k = 1; k < 64;) {
        const int rs = Decode(ac);
        if (rs < 0) return false;
        const int r = rs >> 4, size = rs & 15;
        if (size == 0) {
            if (r != 15) break;
            k += 16;
            continue;
        }
        k += r;
        if (k > 63) return false;
        const int natural = kZigzag[k++];
        coef[natural] = Extend(Bits(size), size);
        at[(*n)++] = static_cast<uint8_t>(natural);
    }
    return count_ >= fake_;
}

bool JpegEntropyDecoder::DecodeMcuRow(int my, JpegBlockSink& sink, std::string* error)
{
    const bool single = header_.comps.size() == 1;
    // Zero between blocks: each block's coefficients are cleared after the
    // sink has them (few in most blocks, a whole block's worth costs more).
    alignas(32) int32_t coef[64] = {};
    uint8_t at[63];
    for (int mx = 0; mx < header_.mcusX; ++mx) {
        for (size_t ci = 0; ci < header_.comps.size(); ++ci) {
            const JpegComponent& c = header_.comps[ci];
            const int bh = single ? 1 : c.h, bv = single ? 1 : c.v;
            for (int by = 0; by < bv; ++by)
                for (int bx = 0; bx < bh; ++bx) {
                    int n = 0;
                    if (!DecodeBlock(c, &pred_[ci], coef, at, &n)) {
                        *error = count_ < fake_ ? "scan overrun"
                                                : "a damaged block at MCU (" + std::to_string(mx) + ", " +
                                                      std::to_string(my) + ") of component " + std::to_string(c.id);
                        return false;
                    }
                    sink.Block(static_cast<int>(ci), mx * bh + bx, my * bv + by, coef);
                    for (int i = 0; i < n; ++i) coef[at[i]] = 0;
                }
        }
    }
    return true;
}

bool JpegEntropyDecoder::Finish(std::string* error) const
{
    // Bits read into the buffer from the scan and not decoded: at most the
    // rest of the last byte, all 1.
    const int left = count_ - fake_;
    if (p_ != end_ || left >= 8) {
        *error = "trailing scan bytes";
        return false;
    }
    if (left > 0 && (buf_ >> (64 - left)) != (uint64_t{1} << left) - 1) {
        *error = "padding bits not 1";
        return false;
    }
    return true;
}

}  // namespace pageimage
