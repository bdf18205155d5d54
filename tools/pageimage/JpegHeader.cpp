/*
 * Validates a JPEG stream from its start marker to its scan header and fills a JpegHeader,
 * refusing by name any marker that Unread flags. Each table segment is checked as it is read, and
 * DHT tables are built into decoding form by BuildHuffman. Once the scan header is read, the code
 * confirms that every table a component uses is defined. FindScanEnd then walks the entropy-coded
 * bytes to the end marker and counts the stuffed bytes. Last come the MCU grid and each
 * component's block counts, checked against how many blocks the scan bytes can code.
 */
#include "JpegHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pageimage {

// Indexed by position in a DQT, for example the third stored quantiser (k = 2) lands at natural
// index 8, which is row 1, column 0.
const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// Two upper-case hex digits for error lines, for example 0xC2 gives "C2".
std::string Hex(uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

// What a marker the reader does not decode is, for the line that refuses
// it; empty for the markers it reads.
std::string Unread(uint8_t m)
{
    // The low nibble names SOFn, for example 0xC5 gives "5".
    const std::string n = std::to_string(m & 15);
    // SOF0, SOF1, DHT, DQT, DQT, DRI, SOS, APPn and COM are the markers parsed or skipped; every
    // other marker returns a name.
    if (m == 0xC0 || m == 0xC1 || m == 0xC4 || m == 0xDB || m == 0xDD || m == 0xDA || (m >= 0xE0 && m <= 0xEF) ||
        m == 0xFE)
        return {};
    if (m == 0xC2) return "a progressive frame (SOF2)";
    if (m == 0xC3) return "a lossless frame (SOF3)";
    if (m >= 0xC5 && m <= 0xC7) return "a differential frame (SOF" + n + ")";
    if (m >= 0xC9 && m <= 0xCF && m != 0xCC) return "an arithmetic-coded frame (SOF" + n + ")";
    if (m == 0xCC) return "arithmetic coding conditions (DAC)";
    if (m >= 0xD0 && m <= 0xD7) return "a restart marker (RST" + std::to_string(m - 0xD0) + ") before the scan";
    if (m == 0xD8) return "a second start of image (SOI)";
    if (m == 0xD9) return "the image's end (EOI) before its scan";
    if (m == 0xDC) return "a line count (DNL)";
    if (m == 0xDE || m == 0xDF) return "a hierarchical segment (" + std::string(m == 0xDE ? "DHP" : "EXP") + ")";
    // Any marker not named above, such as 0x01, is shown only by its hex digits.
    return "marker FF " + Hex(m);
}

// One DHT table from its 16 counts and its symbols: an empty string, or
// why it is refused: counts that ask for more codes than their lengths
// hold or more than 256 symbols, or a code of all 1 bits (a decoder could
// not tell it from the 1 bits that pad the scan's last byte, so no encoder
// assigns it).
std::string BuildHuffman(const uint8_t* counts, const uint8_t* symbols, JpegHuffman* h)
{
    *h = JpegHuffman{};
    // Each count is at most 255, so the sum stays under 4081; over 256 would not fit `symbols`.
    int total = 0;
    for (int len = 1; len <= 16; ++len) total += counts[len - 1];
    if (total > 256) return "DHT over-subscribed";
    h->present = true;
    h->count = total;
    // The caller has already checked that the segment holds `total` symbol bytes.
    std::copy_n(symbols, total, h->symbols);
    for (int i = 0; i < total; ++i) h->largestSymbol = std::max<int>(h->largestSymbol, symbols[i]);
    int32_t code = 0;
    int at = 0;
    for (int len = 1; len <= 16; ++len) {
        const int count = counts[len - 1];
        // `code` is the next free canonical code of this length, and codes of length len run from
        // 0 to 2^len - 1. For example, one code of length 1 gets 0, leaving `code` at 2 for length
        // 2.
        if (code + count > (1 << len)) return "DHT over-subscribed";
        // When the count exactly fills the length, its last code is all 1 bits; two codes of
        // length 1 would assign 1.
        if (count != 0 && code + count == (1 << len))
            return "a DHT that assigns the all-ones code of " + std::to_string(len) + " bits";
        // A code's symbol index is code + valueOffset[len]. For example, with 3 symbols before and
        // first code 4, the offset is -1, and code 5 maps to index 4.
        h->valueOffset[len] = at - code;
        // -1 makes every code of an unused length compare above maxCode, so the decoder moves on
        // to longer lengths.
        h->maxCode[len] = count == 0 ? -1 : code + count - 1;
        for (int i = 0; i < count && len <= JpegHuffman::kLookBits; ++i) {
            // Every kLookBits-bit value this code starts.
            const int shift = JpegHuffman::kLookBits - len;
            const uint16_t entry = static_cast<uint16_t>(len << 8 | symbols[at + i]);
            // Code c of length len fills the 2^(9 - len) entries starting at c << shift; for
            // example length 2, code 1 fills 128..255. The length in the high byte is at least 1,
            // so a 0 entry never means a code.
            std::fill_n(&h->look[(code + i) << shift], 1 << shift, entry);
        }
        at += count;
        // The first code of the next length is one past this length's last code, shifted left.
        code = (code + count) << 1;
    }
    return {};
}

// From the first entropy-coded byte to the next marker, which must be the
// image's end: its offset and the scan's bytes without their stuffing (also
// copied to `bits` when given).
bool FindScanEnd(const uint8_t* data, size_t size, JpegHeader* out, std::vector<uint8_t>* bits, std::string* error)
{
    size_t p = out->scanStart;
    uint64_t stuffed = 0;
    while (true) {
        // With no FF left, `at` becomes `size`, which reports no end marker.
        const void* ff = p < size ? std::memchr(data + p, 0xFF, size - p) : nullptr;
        const size_t at = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - data) : size;
        if (bits) bits->insert(bits->end(), data + p, data + at);
        // An FF that is the last byte, or no FF at all, leaves no marker to end the scan.
        if (at + 1 >= size) {
            *error = "no EOI after scan";
            return false;
        }
        // FF followed by a nonzero byte is a marker; FF 00 is a data FF with a stuffed zero.
        if (data[at + 1] != 0x00) {
            p = at;
            break;
        }
        // The FF is kept and its 00 dropped, counted in `stuffed`.
        if (bits) bits->push_back(0xFF);
        ++stuffed;
        p = at + 2;
    }
    const uint8_t m = data[p + 1];
    if (m >= 0xD0 && m <= 0xD7) {
        *error = "a restart marker (RST" + std::to_string(m - 0xD0) + ") in the scan, which this reader does not decode";
        return false;
    }
    if (m != 0xD9) {
        *error = "marker FF " + Hex(m) + " after the scan where the image's end (EOI) belongs: several scans or "
                 "segments after the scan are not decoded";
        return false;
    }
    out->eoiOffset = p;
    // For example, 10 raw bytes holding one FF 00 pair give 9 scan bytes.
    out->scanBytes = p - out->scanStart - stuffed;
    return true;
}

}  // namespace

bool ParseJpegHeader(const uint8_t* data, size_t size, JpegHeader* out, std::string* error, JpegFrame frame,
                     std::vector<JpegSegment>* segments, std::vector<uint8_t>* scanBits)
{
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    // The qt tables start at zero, so this records which ones a DQT actually set.
    bool qtDefined[4] = {};
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return fail("no SOI");
    size_t p = 2;
    bool sos = false;
    while (!sos) {
        // p never passes `size`, because a length is checked against the remaining bytes before p
        // advances, so `size - p` cannot wrap.
        if (size - p < 2 || data[p] != 0xFF) return fail("bad marker at " + std::to_string(p));
        const uint8_t m = data[p + 1];
        // This check runs before the length is read, so markers that have no length, such as RST
        // or a second SOI, are refused by name.
        const std::string unread = Unread(m);
        if (!unread.empty()) return fail(unread + ", which this reader does not decode");
        if (size - p < 4) return fail("bad marker at " + std::to_string(p));
        const size_t len = (static_cast<size_t>(data[p + 2]) << 8) | data[p + 3];
        // The length counts its own two bytes and must fit in what follows the marker.
        if (len < 2 || len > size - p - 2) return fail("bad length");
        const uint8_t* d = data + p + 4;
        const size_t n = len - 2;
        if (segments) segments->push_back({m, p, std::vector<uint8_t>(d, d + n)});
        p += 2 + len;
        if (m == 0xC0 || m == 0xC1) {
            // Components are filled only by an SOF, so a non-empty list means an earlier frame.
            if (!out->comps.empty()) return fail("a second SOF");
            if (n < 6) return fail("bad SOF");
            out->sofMarker = m;
            out->precision = d[0];
            out->height = d[1] << 8 | d[2];
            out->width = d[3] << 8 | d[4];
            const int count = d[5];
            if (count < 1 || count > 4 || n != static_cast<size_t>(6 + 3 * count)) return fail("bad SOF");
            if (out->width == 0 || out->height == 0) return fail("an SOF of no size");
            int mcuBlocks = 0;
            for (int i = 0; i < count; ++i) {
                JpegComponent c;
                c.id = d[6 + 3 * i];
                c.h = d[7 + 3 * i] >> 4;
                c.v = d[7 + 3 * i] & 15;
                c.tq = d[8 + 3 * i];
                // The tq check bounds the index into qt[4] and qtDefined.
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3) return fail("bad SOF component");
                for (const JpegComponent& before : out->comps)
                    if (before.id == c.id) return fail("two components with id " + std::to_string(c.id));
                mcuBlocks += c.h * c.v;
                out->comps.push_back(c);
            }
            if (out->precision != 8 && out->precision != 12)
                return fail("a precision of " + std::to_string(out->precision) + " bits, which this reader does not decode");
            if (out->precision == 12 && m == 0xC0) return fail("a baseline frame (SOF0) of 12-bit samples");
            // An interleaved MCU of more than 10 blocks is refused.
            if (count > 1 && mcuBlocks > 10) return fail("an MCU of " + std::to_string(mcuBlocks) + " blocks");
            if (frame.width != 0 && (out->width != frame.width || out->height != frame.height))
                return fail("a " + std::to_string(out->width) + " x " + std::to_string(out->height) + " frame where " +
                            std::to_string(frame.width) + " x " + std::to_string(frame.height) + " belongs");
            if (out->width > 65500 || out->height > 65500)
                return fail("a " + std::to_string(out->width) + " x " + std::to_string(out->height) +
                            " frame, more than 65500 on a side");
        } else if (m == 0xDB) {
            // Only 8-bit quantisers (high nibble 0), one table per segment: 1 byte of table index
            // plus 64 values.
            if (n != 65 || (d[0] >> 4) != 0 || (d[0] & 15) > 3) return fail("bad DQT");
            for (int k = 0; k < 64; ++k) out->qt[d[0]][kZigzag[k]] = d[1 + k];
            qtDefined[d[0]] = true;
        } else if (m == 0xC4) {
            size_t q = 0;
            // One DHT may hold several tables, each with 17 header bytes and then its symbols.
            while (q < n) {
                if (n - q < 17) return fail("short DHT");
                const int tc = d[q] >> 4, th = d[q] & 15;
                if (tc > 1 || th > 3) return fail("bad DHT table");
                size_t total = 0;
                for (int len = 1; len <= 16; ++len) total += d[q + len];
                // The symbols must lie within the segment before BuildHuffman copies them.
                if (n - q - 17 < total) return fail("short DHT");
                if (const std::string bad = BuildHuffman(d + q + 1, d + q + 17, tc ? &out->ac[th] : &out->dc[th]);
                    !bad.empty())
                    return fail(bad);
                q += 17 + total;
            }
        } else if (m == 0xDD) {
            if (n != 2) return fail("bad DRI");
            const int interval = d[0] << 8 | d[1];
            // An interval of zero means no restart markers and is accepted.
            if (interval != 0)
                return fail("a restart interval (DRI) of " + std::to_string(interval) +
                            " MCUs, which this reader does not decode");
        } else if (m == 0xDA) {
            if (n == 0) return fail("bad SOS");
            const int count = d[0];
            // Only a single scan of every frame component is decoded.
            if (count == 0 || count != static_cast<int>(out->comps.size())) return fail("scan components");
            if (n != static_cast<size_t>(1 + 2 * count + 3)) return fail("bad SOS");
            for (int i = 0; i < count; ++i) {
                // Components must appear in frame order, because td and ta are stored by frame
                // index.
                if (d[1 + 2 * i] != out->comps[i].id) return fail("scan order");
                out->comps[i].td = d[2 + 2 * i] >> 4;
                out->comps[i].ta = d[2 + 2 * i] & 15;
                if (out->comps[i].td > 3 || out->comps[i].ta > 3) return fail("scan table index");
            }
            // The spectral start must be 0 and end 63, with no successive approximation: a
            // sequential scan of whole blocks.
            if (d[1 + 2 * count] != 0 || d[2 + 2 * count] != 63 || d[3 + 2 * count] != 0) return fail("spectral");
            sos = true;
        }
    }
    // Every table the scan uses, defined.
    for (const JpegComponent& c : out->comps) {
        const std::string which = "component " + std::to_string(c.id) + " uses ";
        if (!qtDefined[c.tq])
            return fail(which + "quantisation table " + std::to_string(c.tq) + ", which no DQT defines");
        if (!out->dc[c.td].present) return fail(which + "DC table " + std::to_string(c.td) + ", which no DHT defines");
        if (!out->ac[c.ta].present) return fail(which + "AC table " + std::to_string(c.ta) + ", which no DHT defines");
        // The DC decoder can rely on sizes of at most 15 bits.
        if (out->dc[c.td].largestSymbol > 15)
            return fail("DC table " + std::to_string(c.td) + " codes a difference of " +
                        std::to_string(out->dc[c.td].largestSymbol) + " bits");
        // An AC symbol of no coefficient is the end of the block (00) or a
        // run of sixteen zeros (F0); the other runs without a size are
        // defined by no table, and a decoder would take them for the end.
        const JpegHuffman& ac = out->ac[c.ta];
        // Every symbol the AC table codes is checked, not only those with short codes.
        for (int i = 0; i < ac.count; ++i)
            if ((ac.symbols[i] & 15) == 0 && ac.symbols[i] != 0x00 && ac.symbols[i] != 0xF0) {
                char symbol[8];
                std::snprintf(symbol, sizeof symbol, "%02X", ac.symbols[i]);
                return fail("AC table " + std::to_string(c.ta) + " codes the symbol " + symbol +
                            " (a run of zeros with no coefficient), which no JPEG table defines");
            }
    }
    // p now stands just past the SOS segment, at the first entropy-coded byte.
    out->scanStart = p;
    if (!FindScanEnd(data, size, out, scanBits, error)) return false;

    int hmax = 1, vmax = 1;
    for (const JpegComponent& c : out->comps) {
        hmax = std::max(hmax, c.h);
        vmax = std::max(vmax, c.v);
    }
    // A scan of one component codes its blocks one by one, whatever its
    // sampling; an interleaved one codes each MCU's h x v blocks of each.
    const bool single = out->comps.size() == 1;
    if (single) hmax = vmax = 1;
    // This is a ceiling division; for example width 100 with hmax 2 gives (100 + 15) / 16 = 7
    // MCUs.
    out->mcusX = (out->width + 8 * hmax - 1) / (8 * hmax);
    out->mcusY = (out->height + 8 * vmax - 1) / (8 * vmax);
    uint64_t blocks = 0;
    for (JpegComponent& c : out->comps) {
        // Each MCU holds h blocks across of this component when interleaved, or one when the
        // component is alone.
        c.blocksW = out->mcusX * (single ? 1 : c.h);
        c.blocksH = out->mcusY * (single ? 1 : c.v);
        blocks += uint64_t(c.blocksW) * uint64_t(c.blocksH);
    }
    // Each block takes at least two 1-bit codes, so a byte codes at most 4 blocks; for example
    // 1000 scan bytes admit up to 4000 blocks.
    if (blocks > out->scanBytes * 4)
        return fail(std::to_string(blocks) + " blocks in " + std::to_string(out->scanBytes) + " scan bytes");
    return true;
}

}  // namespace pageimage
