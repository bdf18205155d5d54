#include "JpegScanDecoder.h"

#include <algorithm>

namespace pageimage {

const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// A Huffman table in canonical form: the codes of each length run from
// first[len] up to last[len] (none when last is -1) and stand for the
// symbols from symbols[at[len]] on, in order.
struct Huff {
    bool present = false;
    int32_t first[17] = {}, last[17] = {}, at[17] = {};
    std::vector<uint8_t> symbols;
};

struct BitReader {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    int bit = 0;
    bool overrun = false;
    int Get() {
        if (pos >= bytes.size()) {
            overrun = true;
            return 1;
        }
        int b = (bytes[pos] >> (7 - bit)) & 1;
        if (++bit == 8) {
            bit = 0;
            ++pos;
        }
        return b;
    }
    uint32_t Get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | static_cast<uint32_t>(Get());
        return v;
    }
};

bool DecodeSymbol(BitReader& br, const Huff& h, int* sym) {
    int32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code << 1) | br.Get();
        if (code >= h.first[len] && code <= h.last[len]) {
            *sym = h.symbols[static_cast<size_t>(h.at[len] + code - h.first[len])];
            return !br.overrun;
        }
    }
    return false;
}

int32_t Extend(uint32_t v, int s) {
    if (s == 0) return 0;
    return v < (1u << (s - 1)) ? static_cast<int32_t>(v) - (1 << s) + 1 : static_cast<int32_t>(v);
}

}  // namespace

// The largest DC value a 12-bit frame's blocks reach is far below this;
// a scan whose differences run past it is damaged (and would overflow).
constexpr int64_t kMaxDc = int64_t{1} << 20;

bool DecodeJpegScan(const uint8_t* data, size_t size, JpegScan* out, std::string* error, JpegFrame frame) {
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    Huff dc[4], ac[4];
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return fail("no SOI");
    size_t p = 2;
    bool sos = false;
    while (!sos) {
        if (size - p < 4 || data[p] != 0xFF) return fail("bad marker at " + std::to_string(p));
        uint8_t m = data[p + 1];
        size_t len = (static_cast<size_t>(data[p + 2]) << 8) | data[p + 3];
        if (len < 2 || len > size - p - 2) return fail("bad length");
        JpegSegment seg{m, p, std::vector<uint8_t>(data + p + 4, data + p + 2 + len)};
        const std::vector<uint8_t>& d = seg.payload;
        if (m == 0xC0 || m == 0xC1) {
            if (!out->comps.empty()) return fail("a second SOF");
            if (d.size() < 6) return fail("bad SOF");
            out->sofMarker = m;
            out->precision = d[0];
            out->height = d[1] << 8 | d[2];
            out->width = d[3] << 8 | d[4];
            const int n = d[5];
            if (n < 1 || n > 4 || d.size() != static_cast<size_t>(6 + 3 * n)) return fail("bad SOF");
            if (out->width == 0 || out->height == 0) return fail("an SOF of no size");
            for (int i = 0; i < n; ++i) {
                JpegComponent c;
                c.id = d[6 + 3 * i];
                c.h = d[7 + 3 * i] >> 4;
                c.v = d[7 + 3 * i] & 15;
                c.tq = d[8 + 3 * i];
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3) return fail("bad SOF component");
                out->comps.push_back(c);
            }
        } else if (m == 0xDB) {
            if (d.size() != 65 || (d[0] >> 4) != 0 || (d[0] & 15) > 3) return fail("bad DQT");
            for (int k = 0; k < 64; ++k) out->qt[d[0]][kZigzag[k]] = d[1 + k];
        } else if (m == 0xC4) {
            size_t q = 0;
            while (q < d.size()) {
                if (d.size() - q < 17) return fail("short DHT");
                const int tc = d[q] >> 4, th = d[q] & 15;
                if (tc > 1 || th > 3) return fail("bad DHT table");
                Huff& h = tc ? ac[th] : dc[th];
                h = Huff{};
                h.present = true;
                size_t vals = q + 17;
                int32_t code = 0;
                for (int len = 1; len <= 16; ++len) {
                    const int count = d[q + len];
                    if (d.size() - vals < static_cast<size_t>(count)) return fail("short DHT");
                    h.first[len] = code;
                    h.last[len] = count == 0 ? -1 : code + count - 1;
                    h.at[len] = static_cast<int32_t>(h.symbols.size());
                    h.symbols.insert(h.symbols.end(), d.begin() + static_cast<long>(vals),
                                     d.begin() + static_cast<long>(vals + count));
                    vals += count;
                    code += count;
                    if (code > (1 << len)) return fail("DHT over-subscribed");
                    code <<= 1;
                }
                q = vals;
            }
        } else if (m == 0xDA) {
            if (d.empty()) return fail("bad SOS");
            const int n = d[0];
            if (n == 0 || n != static_cast<int>(out->comps.size())) return fail("scan components");
            if (d.size() != static_cast<size_t>(1 + 2 * n + 3)) return fail("bad SOS");
            for (int i = 0; i < n; ++i) {
                if (d[1 + 2 * i] != out->comps[i].id) return fail("scan order");
                out->comps[i].td = d[2 + 2 * i] >> 4;
                out->comps[i].ta = d[2 + 2 * i] & 15;
                if (out->comps[i].td > 3 || out->comps[i].ta > 3) return fail("scan table index");
            }
            if (d[1 + 2 * n] != 0 || d[2 + 2 * n] != 63 || d[3 + 2 * n] != 0) return fail("spectral");
            sos = true;
        }
        out->segments.push_back(std::move(seg));
        p += 2 + len;
    }
    out->scanStart = p;
    // Unstuff up to the next marker, which must be EOI.
    while (p + 1 < size) {
        if (data[p] == 0xFF) {
            if (data[p + 1] == 0x00) {
                out->scanBits.push_back(0xFF);
                p += 2;
                continue;
            }
            break;
        }
        out->scanBits.push_back(data[p++]);
    }
    if (p + 1 >= size || data[p + 1] != 0xD9) return fail("no EOI after scan");
    out->eoiOffset = p;

    if (frame.width != 0 && (out->width != frame.width || out->height != frame.height))
        return fail("a " + std::to_string(out->width) + " x " + std::to_string(out->height) + " frame where " +
                    std::to_string(frame.width) + " x " + std::to_string(frame.height) + " belongs");
    int hmax = 1, vmax = 1;
    for (auto& c : out->comps) {
        hmax = std::max(hmax, c.h);
        vmax = std::max(vmax, c.v);
        if (!dc[c.td].present || !ac[c.ta].present) return fail("missing table");
    }
    const int mcusX = (out->width + 8 * hmax - 1) / (8 * hmax);
    const int mcusY = (out->height + 8 * vmax - 1) / (8 * vmax);
    uint64_t blocks = 0;
    for (auto& c : out->comps) blocks += uint64_t(mcusX) * c.h * mcusY * c.v;
    if (blocks > uint64_t{out->scanBits.size()} * 4)
        return fail(std::to_string(blocks) + " blocks in " + std::to_string(out->scanBits.size()) + " scan bytes");
    for (auto& c : out->comps) {
        c.blocksW = mcusX * c.h;
        c.blocksH = mcusY * c.v;
        c.coef.assign(static_cast<size_t>(c.blocksW) * c.blocksH * 64, 0);
    }
    BitReader br{out->scanBits};
    std::vector<int64_t> pred(out->comps.size(), 0);
    for (int my = 0; my < mcusY; ++my) {
        for (int mx = 0; mx < mcusX; ++mx) {
            for (size_t ci = 0; ci < out->comps.size(); ++ci) {
                JpegComponent& c = out->comps[ci];
                for (int by = 0; by < c.v; ++by) {
                    for (int bx = 0; bx < c.h; ++bx) {
                        int32_t* blk = &c.coef[(static_cast<size_t>(my * c.v + by) * c.blocksW + mx * c.h + bx) * 64];
                        int s = 0;
                        if (!DecodeSymbol(br, dc[c.td], &s) || s > 16) return fail("DC symbol");
                        pred[ci] += Extend(br.Get(s), s);
                        if (pred[ci] > kMaxDc || pred[ci] < -kMaxDc) return fail("DC out of range");
                        blk[0] = static_cast<int32_t>(pred[ci]);
                        for (int k = 1; k < 64;) {
                            int rs = 0;
                            if (!DecodeSymbol(br, ac[c.ta], &rs)) return fail("AC symbol");
                            int r = rs >> 4, sz = rs & 15;
                            if (sz == 0) {
                                if (r != 15) break;
                                k += 16;
                                continue;
                            }
                            k += r;
                            if (k > 63) return fail("AC run past block");
                            blk[kZigzag[k]] = Extend(br.Get(sz), sz);
                            ++k;
                        }
                        if (br.overrun) return fail("scan overrun");
                    }
                }
            }
        }
    }
    // The scan ends with its last byte completed by 1 bits.
    if (br.bit != 0) {
        for (int b = br.bit; b < 8; ++b)
            if (br.Get() != 1) return fail("padding bits not 1");
    }
    if (br.pos != out->scanBits.size()) return fail("trailing scan bytes");
    return true;
}

}  // namespace pageimage
