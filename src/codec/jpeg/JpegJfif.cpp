// Stand-alone JFIF entry of the block coder: an 8-bit 4:2:0 image whose
// MCUs (16 x 16 pixels, four Y blocks, one Cb and one Cr block) are produced
// by the float 4:1:1 converter from packed RGB rows.
#include <cstring>

#include "codec/jpeg/JpegCoder.h"
#include "codec/jpeg/JpegConverters.h"
#include "codec/jpeg/JpegErrors.h"

namespace qz::jpeg {

// Writes SOI and a 16-byte APP0: the five copied bytes include the literal's terminating zero, the
// version is 1.02 and the thumbnail is 0 x 0. Then come the comment, both quantisation tables, the
// Huffman tables, a baseline SOF with Y sampled 2 x 2 against 1 x 1 chroma, and SOS.
void CJpegCoder::WriteJfifHeader() {
    COutputStream& s = m_stream;
    s.PutWordBE(0xFFD8);
    s.PutWordBE(0xFFE0);
    s.PutWordBE(0x0010);
    s.CopyByte(reinterpret_cast<const uint8_t*>("JFIF"), 5);
    s.PutByte(0x01);
    s.PutByte(0x02);
    s.PutByte(m_densityUnit);
    s.PutWordBE(m_xDensity);
    s.PutWordBE(m_yDensity);
    s.PutByte(0x00);
    s.PutByte(0x00);
    WriteComment();
    WriteDqt(0, m_quant[0], 1);
    WriteDqt(1, m_quant[1], 1);
    WriteDhtSet();
    const uint8_t sampling[3] = {0x22, 0x11, 0x11};
    WriteSof(0xC0, static_cast<uint32_t>(m_imageWidth), sampling);
    WriteSos();
}

// Dimensions are limited to 1..65535 because the frame header stores them in 16 bits. The header
// is written before ConvTable runs, and `outLength` receives the stream position after the header.
int CJpegCoder::Open(uint8_t* dst, int32_t* outLength, int32_t width, int32_t height) {
    if (dst == nullptr || outLength == nullptr || width < 1 || width > 65535 || height < 1 ||
        height > 65535)
        throw ERR_PARAMETER;
    m_comment = "this is test data";
    m_componentCount = 3;
    m_densityUnit = 1;
    m_xDensity = 72;
    m_yDensity = 72;
    m_precision = 8;
    m_precision12 = false;
    m_extended16 = false;
    m_imageWidth = width;
    m_imageHeight = height;
    m_bytesPerPixel = 3;
    m_colorModeFloat = true;
    m_stream.InitStream(dst, 1024);
    WriteJfifHeader();
    // MCU counts round up: a width of 100 gives 7 MCUs, the last covering 4 columns.
    m_jfifMcusPerRow = (width + 15) / 16;
    m_jfifMcuRows = (height + 15) / 16;
    *outLength = m_stream.Position();
    ConvTable();
    return 1;
}

int CJpegCoder::CompressRow(uint8_t* dst, int32_t* outLength, int32_t bufferSize,
                            const uint8_t* rgb, uint32_t stride, int32_t lines) {
    if (dst == nullptr || outLength == nullptr || rgb == nullptr || bufferSize < 0 || lines < 1 ||
        lines > 16 || m_jfifMcusPerRow == 0 ||
        static_cast<uint64_t>(stride) < 3ull * static_cast<uint64_t>(m_imageWidth))
        throw ERR_PARAMETER;
    m_stream.InitStream(dst, bufferSize);
    for (int32_t i = 0; i < m_jfifMcusPerRow; ++i) {
        const int32_t x0 = 16 * i;
        const int32_t cols = m_imageWidth - x0 < 16 ? m_imageWidth - x0 : 16;
        const uint8_t* src = rgb + 3 * static_cast<size_t>(x0);
        if (cols == 16 && lines == 16) {
            RgbToYuv411_Float(*this, src, stride);
        } else {
            // A right-edge MCU with fewer than 16 columns, or a band with fewer than 16 lines,
            // goes through EdgeMcu. It gets the real 3 * cols bytes and line count and yields a 16
            // x 16 source with its own stride.
            uint32_t edgeStride = 0;
            const uint8_t* mcu = EdgeMcu(src, stride, 3 * cols, lines, 16, 16, &edgeStride);
            RgbToYuv411_Float(*this, mcu, edgeStride);
        }
    }
    *outLength = m_stream.Position();
    return 1;
}

int CJpegCoder::Close(uint8_t* dst, int32_t* outLength) {
    if (dst == nullptr || outLength == nullptr) throw ERR_PARAMETER;
    m_stream.InitStream(dst, 4096);
    m_stream.SetDataAll();
    // Any bytes still carried after SetDataAll raise ERR_OVERFLOW.
    if (m_stream.CarryCount() > 0) throw ERR_OVERFLOW;
    *outLength = m_stream.Position();
    return 1;
}

}  // namespace qz::jpeg
