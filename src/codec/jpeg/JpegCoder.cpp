/*
 * Builds the Huffman lookup data once per process, derives the quantisation multipliers from two
 * 8-bit tables, and codes each quantised block into the output stream with DC prediction and
 * run-length AC codes. It also writes the marker segments that both header forms share. The
 * multipliers change only when ConvTable runs, so a SetJpegQuality call takes effect after it. For
 * each MCU, a Quantize call fills m_coef and the matching FirstCodeHuffman call consumes it under
 * the class chosen by SelectClass. m_predictor keeps each component's last DC from block to block,
 * so blocks must be coded in stream order.
 */
#include "codec/jpeg/JpegCoder.h"

#include <bit>
#include <cstring>

#include "codec/jpeg/JpegConverters.h"
#include "codec/jpeg/JpegErrors.h"
#include "platform/SimdLevel.h"

namespace qz::jpeg {

namespace {

// Indexed [set][class]: set 1 holds the _16 tables, picked by m_extended16 for AC and
// m_precision12 for DC; class 0 is luminance, 1 chrominance.
const SHuffmanCodeTable* const kAcTables[2][2] = {{&kYAcHuffmanT, &kCAcHuffmanT},
                                                  {&kYAcHuffmanT16, &kCAcHuffmanT16}};
const SHuffmanCodeTable* const kDcTables[2][2] = {{&kYDcHuffmanT, &kCDcHuffmanT},
                                                  {&kYDcHuffmanT16, &kCDcHuffmanT16}};

// JPEG value bits: a negative v is sent as v - 1 cut to its low `size` bits. For example, v = -3
// with size 2 gives -4 & 3 = 00, and v = 3 gives 11, so the top bit shows the sign.
inline uint32_t ValueBits(int32_t v, uint32_t size) {
    uint32_t bits = static_cast<uint32_t>(v < 0 ? v - 1 : v);
    return size == 0 ? 0 : bits & ((1u << size) - 1u);
}

}  // namespace

// For each class, each run 0..15 and each value in [-kCoeffRange, kCoeffRange), the (run, size)
// code is joined to the value bits. Run-15 codes sit one index further on, the same offset
// CodeBlock's fallback uses. A missing code, an index past the table or a joined length over
// kMaxBitLen throws, so a gap surfaces once here rather than while coding.
void HuffmanInit(int set, SCombinedCodes& out) {
    const int w = kColumNum[set];
    for (int cls = 0; cls < 2; ++cls) {
        const SHuffmanCodeTable& t = *kAcTables[set][cls];
        for (int run = 0; run < 16; ++run) {
            for (int v = -kCoeffRange[set]; v < kCoeffRange[set]; ++v) {
                uint32_t size = BitSize(v);
                int idx = run * w + static_cast<int>(size) + (run == 15 ? 1 : 0);
                if (idx >= t.count) throw COMP_ERR_TABLE;
                uint32_t length = t.size[idx] + size;
                if (t.size[idx] == 0 || length > static_cast<uint32_t>(kMaxBitLen[set]))
                    throw COMP_ERR_TABLE;
                // Only the low `length` bits go out, so the entry keeps only
                // those and the coder can put it without a mask.
                const uint32_t bits = ((t.code[idx] << size) | ValueBits(v, size)) & ((1u << length) - 1u);
                // The length has five bits, so it must stay below 32. For example, a 4-bit code
                // 1010 with v = 3 (size 2) stores (101011 << 5) | 6.
                out.entry[set][cls][run][v + 256] = (bits << 5) | length;
            }
        }
    }
}

const SCombinedCodes& CombinedCodes() {
    // Both sets are built on the first call, so every caller sees complete tables.
    static SCombinedCodes codes;
    // The guard's initialisation is thread-safe; the tables are read-only after it.
    static const bool built = [] {
        HuffmanInit(0, codes);
        HuffmanInit(1, codes);
        return true;
    }();
    (void)built;
    return codes;
}

CJpegCoder::CJpegCoder() : m_wordWriter(JpegCoder_WordWriter()), m_lanes(JpegConverters_LaneColor()) {
    for (int k = 0; k < 256; ++k) m_tone[k] = static_cast<uint8_t>(k);
    for (int k = 0; k < 64; ++k) {
        m_quant[0][k] = kYQuantumT[k];
        m_quant[1][k] = kCQuantumT[k];
    }
    std::memset(m_coef, 0, sizeof(m_coef));
    m_coef[64] = -12345;  // ends every zero-run search
    // Set before SelectClass, which points m_combined into these tables.
    m_codes = &CombinedCodes();
    SelectClass(0);
    // Derives the multipliers from the default tables just copied; later table or flag changes
    // need another call.
    ConvTable();
}

CJpegCoder::~CJpegCoder() = default;

// Every entry of both tables is checked before any is copied, so a rejected call leaves the old
// tables in place.
void CJpegCoder::SetJpegQuality(const int16_t* luminance, const int16_t* chrominance) {
    if (luminance == nullptr || chrominance == nullptr) throw ERR_PARAMETER;
    for (int k = 0; k < 64; ++k) {
        if (luminance[k] < 1 || luminance[k] > 255 || chrominance[k] < 1 || chrominance[k] > 255)
            throw ERR_PARAMETER;
    }
    for (int k = 0; k < 64; ++k) {
        m_quant[0][k] = static_cast<uint16_t>(luminance[k]);
        m_quant[1][k] = static_cast<uint16_t>(chrominance[k]);
    }
}

void CJpegCoder::ConvTable() {
    for (int cls = 0; cls < 2; ++cls) {
        const uint16_t* q = m_quant[cls];
        m_dcStep[cls] = static_cast<int16_t>(q[0]);
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                int k = 8 * i + j;
                // Scale 16 keeps four extra fraction bits: for DC when m_precision12 is set, for
                // AC when m_extended16 is set.
                bool scaled = k == 0 ? m_precision12 : m_extended16;
                double n = scaled ? 16.0 : 1.0;
                // The flow graph leaves coefficient (i, j) scaled by 8 kAanFactor[i]
                // kAanFactor[j], so this one multiplier both undoes that scale and divides by the
                // quantiser.
                float m = static_cast<float>(n / (q[k] * kAanFactor[i] * kAanFactor[j] * 8.0));
                m_mult[cls][k] = m;
                // One quantised unit equals 1/m of transform output, so this is half a step before
                // scaling.
                m_half[cls][k] = 0.5f / m;
                // Adding 1024 before the shift by 11 rounds to nearest. The triple holds half the
                // step, its negation and the step, for the Chen forms.
                int16_t step = static_cast<int16_t>((q[k] * aanscales[k] + 1024) >> 11);
                m_triple[cls][k] = {static_cast<int16_t>(step / 2),
                                    static_cast<int16_t>(-(step / 2)), step};
            }
        }
    }
}

// The bools index set 0 or 1, so call this again after changing either precision flag. m_combined
// points at the [16][512] block of that set and class.
void CJpegCoder::SelectClass(int cls) {
    m_class = cls;
    m_dcTable = kDcTables[m_precision12][cls];
    m_acTable = kAcTables[m_extended16][cls];
    m_combined = &m_codes->entry[m_extended16][cls][0][0];
}

void CJpegCoder::QuantizeInt(int16_t* block) {
    switch (m_dctForm) {
        case kDctChen:
            DctAndQtiz_Chen(block, m_triple[m_class], m_precision12, m_coef);
            break;
        case kDctChenQuick:
            DctAndQtiz_Chen_Quick(block, m_triple[m_class], m_precision12, m_coef);
            break;
        // This form quantises the block in place with the raw table entries as divisors; the
        // result is then copied into m_coef, leaving the sentinel at 64 untouched.
        case kDctESD2: {
            int16_t divisors[64];
            for (int k = 0; k < 64; ++k) divisors[k] = static_cast<int16_t>(m_quant[m_class][k]);
            DctAndQtiz_ESD2(block, divisors, m_precision12);
            for (int k = 0; k < 64; ++k) m_coef[k] = block[k];
            break;
        }
    }
}

bool JpegCoder_WordWriter() {
    static const bool word = Simd_Level() != SimdLevel::Scalar;
    return word;
}

uint64_t ZigzagNonZero(const int32_t* coef) {
    // Eight flags packed per multiply.
    uint8_t nonZero[64];
    // Position 0 is the DC term, coded apart, so its bit stays clear.
    nonZero[0] = 0;
    for (int k = 1; k < 64; ++k) nonZero[k] = coef[kZigzag[k]] != 0;
    static_assert(std::endian::native == std::endian::little, "flag packing reads bytes low first");
    uint64_t mask = 0;
    for (int g = 0; g < 8; ++g) {
        uint64_t flags;
        std::memcpy(&flags, nonZero + 8 * g, 8);
        // Byte j (0 or 1) meets constant byte 7 - j at bit 56 + j, and every other partial product
        // lands on a different bit with no carry. The top byte therefore reads the eight flags in
        // order; for example, bytes 1,0,1,0,0,0,0,0 give 0b101 at bit 8g.
        mask |= ((flags * 0x0102040810204080ull) >> 56) << (8 * g);
    }
    return mask;
}

// Both writers emit the same bits; which one runs is fixed once per process or by UseFastPaths.
void CJpegCoder::FirstCodeHuffman(int component) {
    if (m_wordWriter)
        CodeBlock<CWordBitWriter>(component);
    else
        CodeBlock<CBitWriter>(component);
}

template <class Writer>
void CJpegCoder::CodeBlock(int component) {
    const int32_t* coef = m_coef;
    Writer bits(m_stream);
    // The predictor holds this component's previous DC across blocks in the scan.
    const int32_t diff = coef[0] - m_predictor[component];
    m_predictor[component] = coef[0];
    const uint32_t size = BitSize(diff);
    // The size indexes the DC table directly. For example, diff -5 has size 3 and sends DC code 3,
    // then bits 010.
    if (static_cast<int32_t>(size) >= m_dcTable->count) throw COMP_ERR_TABLE;
    bits.Put(m_dcTable->code[size], m_dcTable->size[size]);
    if (size > 0) bits.Put(ValueBits(diff, size), size);

    const SHuffmanCodeTable& ac = *m_acTable;
    const int w = kColumNum[m_extended16];
    const int zrl = kZrlPosIdx[m_extended16];
    // Zigzag order and a mask of the non-zero AC positions: each step jumps
    // to the next non-zero coefficient.
    uint64_t mask = m_lanes ? ZigzagNonZeroAvx2(coef) : ZigzagNonZero(coef);
    // A local copy: stores into the chunk would otherwise reload it per code.
    const uint32_t* const combined = m_combined;
    int last = 0;
    while (mask != 0) {
        const int k = __builtin_ctzll(mask);
        mask &= mask - 1;
        // run counts the zeros between consecutive non-zero positions; for example, non-zeros at
        // zig-zag 1 and 5 give runs 0 and 3.
        int run = k - last - 1;
        last = k;
        // Each full 16 zeros costs one ZRL code, which leaves a run of 0..15 for the code that
        // follows.
        while (run >= 16) {
            bits.Put(ac.code[zrl], ac.size[zrl]);
            run -= 16;
        }
        const int32_t v = coef[kZigzag[k]];
        // Values in -256..255 take one pre-joined entry whose bits HuffmanInit already masked,
        // hence PutClean. Larger values fall back to the code plus the value bits, with the same
        // run-15 index offset.
        if (v >= -256 && v < 256) {
            const uint32_t e = combined[run * 512 + v + 256];
            bits.PutClean(e >> 5, e & 31u);
        } else {
            const uint32_t vs = BitSize(v);
            const int idx = run * w + static_cast<int>(vs) + (run == 15 ? 1 : 0);
            if (idx >= ac.count || ac.size[idx] == 0) throw COMP_ERR_TABLE;
            bits.Put(ac.code[idx], ac.size[idx]);
            bits.Put(ValueBits(v, vs), vs);
        }
    }
    // A block whose last coefficient is non-zero ends without EOB.
    if (last != 63) bits.Put(ac.code[kEobPosIdx], ac.size[kEobPosIdx]);
    // Hands the bits gathered by this local writer back to m_stream.
    bits.Flush();
}

// Unlike CodeBlock, this writes straight to m_stream with tables the caller gives, and it updates
// the same predictor as the coded blocks.
void CJpegCoder::CodeHuffmanUniColor(int32_t dc, int component, const SHuffmanCodeTable* dcTable,
                                     const SHuffmanCodeTable* acTable, int acPos) {
    int32_t diff = dc - m_predictor[component];
    m_predictor[component] = dc;
    uint32_t size = BitSize(diff);
    if (static_cast<int32_t>(size) >= dcTable->count) throw COMP_ERR_TABLE;
    m_stream.PutBits(dcTable->code[size], dcTable->size[size]);
    if (size > 0) m_stream.PutBits(ValueBits(diff, size), size);
    m_stream.PutBits(acTable->code[acPos], acTable->size[acPos]);
}

// Y blocks use component 0 under class 0; Cb and Cr follow as components 1 and 2 under class 1.
// Each quantise call overwrites m_coef, so the block is coded before the next one is quantised.
void CJpegCoder::YuvToHuffman_Float(float (*y)[64], int yBlocks, float* cb, float* cr) {
    SelectClass(0);
    for (int b = 0; b < yBlocks; ++b) {
        QuantizeFloat(y[b]);
        FirstCodeHuffman(0);
    }
    SelectClass(1);
    QuantizeFloat(cb);
    FirstCodeHuffman(1);
    QuantizeFloat(cr);
    FirstCodeHuffman(2);
}

void CJpegCoder::YuvToHuffman(int16_t (*y)[64], int yBlocks, int16_t* cb, int16_t* cr) {
    SelectClass(0);
    for (int b = 0; b < yBlocks; ++b) {
        QuantizeInt(y[b]);
        FirstCodeHuffman(0);
    }
    SelectClass(1);
    QuantizeInt(cb);
    FirstCodeHuffman(1);
    QuantizeInt(cr);
    FirstCodeHuffman(2);
}

// m_edge holds 1024 bytes, so mcuWidth x mcuLines x bytes per pixel must fit it; for example, 16 x
// 16 at 4 bytes fills it exactly. Lines past `lines` and bytes past copyBytes stay zero.
const uint8_t* CJpegCoder::EdgeMcu(const uint8_t* src, uint32_t stride, int32_t copyBytes,
                                   int32_t lines, int32_t mcuWidth, int32_t mcuLines,
                                   uint32_t* outStride) {
    const uint32_t edgeStride = static_cast<uint32_t>(mcuWidth * m_bytesPerPixel);
    std::memset(m_edge, 0, edgeStride * static_cast<uint32_t>(mcuLines));
    for (int32_t l = 0; l < lines; ++l)
        std::memcpy(m_edge + l * edgeStride, src + l * static_cast<size_t>(stride),
                    static_cast<size_t>(copyBytes));
    *outStride = edgeStride;
    return m_edge;
}

// The length 0x43 = 67 counts two length bytes, the id byte and 64 one-byte entries. DC goes out
// unscaled; AC entries go in zig-zag order times dqtScale, and the cast keeps only the product's
// low byte.
void CJpegCoder::WriteDqt(int id, const uint16_t* table, uint32_t dqtScale) {
    m_stream.PutWordBE(0xFFDB);
    m_stream.PutWordBE(0x0043);
    m_stream.PutByte(static_cast<uint8_t>(id));
    m_stream.PutByte(static_cast<uint8_t>(table[0]));
    for (int k = 1; k < 64; ++k)
        m_stream.PutByte(static_cast<uint8_t>(table[kZigzag[k]] * dqtScale));
}

void CJpegCoder::WriteDhtSet() {
    const bool colour = m_componentCount == 3;
    // Per the flags, DC segments are 33 or 37 bytes and AC segments 183 or 263; the chroma pair is
    // written only for three components.
    const uint8_t* yDc = m_precision12 ? kYDcDht16 : kYDcDht;
    const uint8_t* cDc = m_precision12 ? kCDcDht16 : kCDcDht;
    const int dcLen = m_precision12 ? 37 : 33;
    const uint8_t* yAc = m_extended16 ? kYAcDht16.data() : kYAcDht;
    const uint8_t* cAc = m_extended16 ? kCAcDht16.data() : kCAcDht;
    const int acLen = m_extended16 ? 263 : 183;
    m_stream.CopyByte(yDc, dcLen);
    if (colour) m_stream.CopyByte(cDc, dcLen);
    m_stream.CopyByte(yAc, acLen);
    if (colour) m_stream.CopyByte(cAc, acLen);
}

// The length is 3n + 8, for example 17 for three components. Component ids count from 0; component
// 0 takes quantisation table 0 and the others table 1.
void CJpegCoder::WriteSof(uint8_t marker, uint32_t width, const uint8_t* samplingBytes) {
    const int n = m_componentCount;
    m_stream.PutByte(0xFF);
    m_stream.PutByte(marker);
    m_stream.PutWordBE(static_cast<uint32_t>(3 * n + 8));
    m_stream.PutByte(static_cast<uint8_t>(m_precision));
    m_stream.PutWordBE(static_cast<uint32_t>(m_imageHeight));
    m_stream.PutWordBE(width);
    m_stream.PutByte(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        m_stream.PutByte(static_cast<uint8_t>(i));
        m_stream.PutByte(samplingBytes[i]);
        m_stream.PutByte(i == 0 ? 0 : 1);
    }
}

// The length is 2n + 6 (12 for three components). Component 0 uses DC and AC tables 0, the others
// 0x11 (tables 1 and 1); the full spectral range 0..63 is sent with no successive approximation.
void CJpegCoder::WriteSos() {
    const int n = m_componentCount;
    m_stream.PutWordBE(0xFFDA);
    m_stream.PutWordBE(static_cast<uint32_t>(2 * n + 6));
    m_stream.PutByte(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        m_stream.PutByte(static_cast<uint8_t>(i));
        m_stream.PutByte(i == 0 ? 0x00 : 0x11);
    }
    m_stream.PutByte(0x00);
    m_stream.PutByte(0x3F);
    m_stream.PutByte(0x00);
}

// A null comment writes nothing. The length counts its own two bytes, the text and its NUL (len +
// 1 bytes copied), hence len + 3; a length over 0xFFFF throws.
void CJpegCoder::WriteComment() {
    if (m_comment == nullptr) return;
    size_t len = std::strlen(m_comment);
    if (len + 3 > 0xFFFF) throw ERR_PARAMETER;
    m_stream.PutWordBE(0xFFFE);
    m_stream.PutWordBE(static_cast<uint32_t>(len + 3));
    m_stream.CopyByte(reinterpret_cast<const uint8_t*>(m_comment), static_cast<int32_t>(len + 1));
}

}  // namespace qz::jpeg
