// Block coder of the JPEG encoder: tables, quantisation set-up, Huffman
// coding of one block with DC prediction, the segment writers shared by
// the header forms, and a stand-alone JFIF entry (4:2:0, 8-bit).
#ifndef QZ_CODEC_JPEG_JPEGCODER_H
#define QZ_CODEC_JPEG_JPEGCODER_H

#include <cstdint>

#include "codec/jpeg/JpegDct.h"
#include "codec/jpeg/JpegTables.h"
#include "codec/jpeg/OutputStream.h"

namespace qz::jpeg {

// Combined AC entries: for set, class, run and value -256..255 the Huffman
// code of (run, size) followed by the value bits, as (bits << 5) | length.
struct SCombinedCodes {
    uint32_t entry[2][2][16][512];
};
// Built once per process from the constant tables.
const SCombinedCodes& CombinedCodes();
// Builds the combined entries of one set; throws COMP_ERR_TABLE on a gap.
void HuffmanInit(int set, SCombinedCodes& out);

// The mask of the non-zero AC coefficients of coef[0..63] (natural order)
// in zig-zag order: bit k for coef[kZigzag[k]], k = 1 ... 63. The scalar
// form and the one on AVX2 lanes (JpegCoderAvx2.cpp, only called where the
// processor has them).
uint64_t ZigzagNonZero(const int32_t* coef);
uint64_t ZigzagNonZeroAvx2(const int32_t* coef);

// Number of significant bits of |v|.
inline uint32_t BitSize(int32_t v) {
    uint32_t a = static_cast<uint32_t>(v < 0 ? -static_cast<int64_t>(v) : v);
    return a == 0 ? 0 : 32u - static_cast<uint32_t>(__builtin_clz(a));
}

class CJpegCoder {
public:
    enum DctForm { kDctChen = 0, kDctChenQuick = 1, kDctESD2 = 2 };

    CJpegCoder();
    virtual ~CJpegCoder();
    CJpegCoder(const CJpegCoder&) = delete;
    CJpegCoder& operator=(const CJpegCoder&) = delete;

    // Copies both quantisation tables (entries must be 1..255: ERR 1).
    void SetJpegQuality(const int16_t* luminance, const int16_t* chrominance);
    // Builds the float multipliers and half steps (and the integer triples
    // when an integer AAN form is selected) from the current tables.
    void ConvTable();

    // Codes coef[0..63] (natural order) for component 0, 1 or 2 with the
    // current class and tables.
    void FirstCodeHuffman(int component);
    // The block coder's bit writer and zig-zag gather, the float transform
    // and the float 1:1:1 colour conversion: the fast ones unless the scalar reference paths are
    // selected (QZ_SIMD=scalar). Tests switch an encoder to either (fast: the
    // best the processor has); the output is the same.
    void UseFastPaths(bool fast) {
        m_wordWriter = fast;
        m_lanes = fast && Simd_ProcessorLevel() >= SimdLevel::Avx2;
        m_floatDct = FloatDctPath(fast ? Simd_ProcessorLevel() : SimdLevel::Scalar);
    }
    // Codes a block whose AC coefficients are all 0: DC difference, then the
    // AC code at position index `acPos` (EOB for 0).
    void CodeHuffmanUniColor(int32_t dc, int component, const SHuffmanCodeTable* dcTable,
                             const SHuffmanCodeTable* acTable, int acPos);

    // Selects class 0 (luminance) or 1 (chrominance) with the tables of the
    // current precision flags.
    void SelectClass(int cls);

    // Quantises the 64 float samples of `block` (DCT in place) for the
    // current class into the coefficient block.
    void QuantizeFloat(float* block) {
        m_floatDct(block, m_mult[m_class], m_half[m_class], m_coef);
    }
    // The integer form selected by the DCT selector.
    void QuantizeInt(int16_t* block);

    // Stand-alone JFIF entry: 8-bit, 4:2:0 (16 x 16 MCUs of four Y blocks).
    // Open writes the header into dst (limit 1024) and returns 1.
    int Open(uint8_t* dst, int32_t* outLength, int32_t width, int32_t height);
    // Codes one row of MCUs (16 lines, fewer in the last row) from packed RGB
    // into dst; bytes past bufferSize are carried into the next call.
    int CompressRow(uint8_t* dst, int32_t* outLength, int32_t bufferSize, const uint8_t* rgb,
                    uint32_t stride, int32_t lines);
    // Pending bits, EOI; returns 1.
    int Close(uint8_t* dst, int32_t* outLength);

    // Codes one MCU from its converted blocks: every Y block, then Cb and Cr.
    void YuvToHuffman_Float(float (*y)[64], int yBlocks, float* cb, float* cr);
    void YuvToHuffman(int16_t (*y)[64], int yBlocks, int16_t* cb, int16_t* cr);

    COutputStream& Stream() { return m_stream; }
    int32_t BytesPerPixel() const { return m_bytesPerPixel; }
    bool FloatColorMode() const { return m_colorModeFloat; }
    // Whether the vector-lane paths run: the float 1:1:1 converter and the
    // block coder's zig-zag gather.
    bool Lanes() const { return m_lanes; }
    // Integer RGB-to-YCbCr matrix in 1/1024: row k = {R, G, B} coefficients.
    const int16_t (*IntMatrix() const)[3] { return m_intMatrix; }
    const int32_t* IntOffset() const { return m_intOffset; }
    const uint8_t* Tone() const { return m_tone; }
    int32_t* Coefficients() { return m_coef; }
    DctForm SelectedDct() const { return m_dctForm; }
    void SelectDct(DctForm form) { m_dctForm = form; }

    // Returns an MCU of mcuWidth x mcuLines pixels for coding: the source
    // itself when whole, else a zeroed copy holding the `cols` x `lines`
    // pixels that exist (copyBytes bytes of each line); *outStride is set.
    const uint8_t* EdgeMcu(const uint8_t* src, uint32_t stride, int32_t copyBytes, int32_t lines,
                           int32_t mcuWidth, int32_t mcuLines, uint32_t* outStride);

protected:
    template <class Writer>
    void CodeBlock(int component);

    // Segment writers shared by both header forms.
    void WriteDqt(int id, const uint16_t* table, uint32_t dqtScale);
    void WriteDhtSet();
    void WriteSof(uint8_t marker, uint32_t width, const uint8_t* samplingBytes);
    void WriteSos();
    void WriteComment();
    void WriteJfifHeader();

    DctForm m_dctForm = kDctChen;
    int m_class = 0;
    const SHuffmanCodeTable* m_dcTable = nullptr;
    const SHuffmanCodeTable* m_acTable = nullptr;
    const uint32_t* m_combined = nullptr;  // [16][512] of the current set and class
    uint8_t m_tone[256];
    uint16_t m_quant[2][64];
    SQuantTriple m_triple[2][64];
    float m_mult[2][64];
    float m_half[2][64];
    int16_t m_dcStep[2] = {1, 1};
    int32_t m_coef[65];
    int32_t m_predictor[3] = {0, 0, 0};
    // Precision flags: DC of the 16-category set and the 12-bit DC scale;
    // AC of the 242-symbol set and the 12-bit AC scale.
    bool m_precision12 = false;
    bool m_extended16 = false;
    int32_t m_componentCount = 3;
    int32_t m_precision = 8;
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    const char* m_comment = nullptr;
    // Converter inputs: bytes per source pixel, float or integer matrix.
    int32_t m_bytesPerPixel = 3;
    bool m_colorModeFloat = true;
    int16_t m_intMatrix[3][3] = {{306, 601, 117}, {-173, -339, 512}, {512, -429, -83}};
    int32_t m_intOffset[3] = {-131072 + 512, 512, 512};
    // JFIF entry only.
    uint8_t m_densityUnit = 0;
    uint16_t m_xDensity = 0;
    uint16_t m_yDensity = 0;
    int32_t m_jfifMcusPerRow = 0;
    int32_t m_jfifMcuRows = 0;
    const SCombinedCodes* m_codes = nullptr;
    uint8_t m_edge[16 * 16 * 4];
    COutputStream m_stream;
    bool m_wordWriter;
    bool m_lanes;
    FloatDctFn m_floatDct = ChosenFloatDct();
};

// Whether block coders start with the word bit writer (decided once per
// process from Simd_Level()).
bool JpegCoder_WordWriter();

}  // namespace qz::jpeg

#endif
