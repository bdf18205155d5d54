// Front of the JPEG encoder for one band: Open writes the header, SetData
// hands in each group of raster lines (one MCU row), Compress codes it into
// output chunks, Close ends the scan. The entropy-coded data starts on a
// 16-byte boundary and every chunk but the last is a multiple of 16 bytes.
#ifndef QZ_CODEC_JPEG_JPEGAPI_H
#define QZ_CODEC_JPEG_JPEGAPI_H

#include <cstdint>

#include "codec/jpeg/JpegCoder.h"
#include "codec/jpeg/JpegConverters.h"

namespace qz::jpeg {

// Band description given to Open.
struct SDataPattern {
    uint32_t colorOrder;   // 0 RGB, 1 BGR, 2 gray
    uint32_t pixelLayout;  // 0 packed, 1 pad byte before the samples, 2 pad byte after
    uint32_t sampling;     // 0 1:1:1, 1 H2:1:1, 2 W2:1:1, 3 4:1:1 (4 gray "M")
    uint32_t quality;      // 0..2: tables T8, T10, T12
    uint32_t speed;        // Open always stores 2 (quality) here
    uint32_t colNumber;    // 1..8: tone table
    uint32_t precision12;  // 1: 12-bit, 16-category DC tables
    uint32_t colorMode;    // 1: float colour coefficients
    uint32_t extended16;   // 1: 12-bit, 242-symbol AC tables and the _16 quantisation tables
    uint32_t dqtScale;     // multiplier of the 63 AC entries of each DQT
};

// "TAVIR K2LD519 " and its NUL: the marker text of this system's segments.
inline constexpr char kMarkerText[15] = "TAVIR K2LD519 ";

class CJpegAPI : public CJpegCoder {
public:
    CJpegAPI() = default;
    ~CJpegAPI() override = default;

    int Open(uint8_t* dst, int32_t* outLength, int32_t bufferSize, int32_t width, int32_t height,
             SDataPattern* pattern, uint32_t lineBytes, const void* app1Data, int32_t app1Length);
    int SetData(const uint8_t* lines, int32_t chunkSize);
    int Compress(uint8_t* dst, int32_t* outLength);
    int Close(uint8_t* dst, int32_t* outLength, int32_t bufferSize);

    // Direct-call selection of the integer converter of the band's colour
    // order and sampling, with the given integer transform (Open always
    // picks the float converter). Colour bands only, after Open.
    void UseIntegerForm(DctForm form);

    // Geometry chosen by Open.
    int32_t PadColumns() const { return m_padColumns; }
    int32_t PadMcus() const { return m_padMcus; }
    int32_t McusPerRow() const { return m_mcusPerRow; }
    int32_t McuLines() const { return m_mcuLines; }
    int32_t McuWidth() const { return m_mcuWidth; }

    // padColumns of Open for a width x height image.
    static int32_t ComputePadColumns(int32_t width, int32_t height);
    // Tone table of a colNumber.
    static void BuildToneTable(uint32_t colNumber, uint8_t* tone);

private:
    void WriteHeader(const void* app1Data, int32_t app1Length);
    // Little-endian writers of the matrix segment.
    void WriteWord(uint16_t v);
    void WriteDoubleWord(uint32_t v);
    // Codes the current group's MCU row from the saved MCU index; returns 0
    // when the chunk filled first, 1 when the row is done.
    int CodeRow(int32_t* outLength);
    void CodeMcu(const uint8_t* src, uint32_t stride);
    void SelectCompressColor(const uint8_t* src, uint32_t stride);
    void CompressMono(const uint8_t* src, uint32_t stride);
    int32_t UniformDc(int cls, int32_t value);
    void UniColor_Quick(int r, int g, int b);
    void UniColor_QuickMono(int v);
    // The white padding MCUs at the end of a row: the first coded as usual,
    // the rest (DC difference 0 in every block) as their repeated bits.
    void CodePadMcus();
    template <class Writer>
    void PutRepeatedMcu(const uint32_t* bits, const uint32_t* lengths, int pieces, int32_t count);

    bool m_opened = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_padColumns = 0;
    int32_t m_padMcus = 0;
    int32_t m_mcusPerRow = 0;
    int32_t m_mcuLines = 8;
    int32_t m_mcuWidth = 8;
    int32_t m_yBlocks = 1;
    uint8_t m_sampling0 = 0x11;
    uint8_t m_sampling12 = 0x11;
    SDataPattern m_pattern{};
    int32_t m_bytesPerPixelLess2 = 0;
    int32_t m_padOffset = 0;  // 1 when the pad byte precedes the samples
    uint32_t m_lineBytes = 0;
    const uint8_t* m_lines = nullptr;
    int32_t m_chunkSize = 0;
    int32_t m_mcuIndex = 0;
    int32_t m_linesDone = 0;
    bool m_needData = true;
    ConvertFn m_converter = nullptr;
    uint8_t* m_outputStart = nullptr;
};

}  // namespace qz::jpeg

#endif
