/*
 * Encodes an image as JPEG in three phases. Open checks the pattern, picks quantisation tables,
 * the MCU geometry and a colour converter, then writes the header. For each row of MCUs, SetData
 * supplies the source lines and Compress codes them into chunks of the given size. Close pads the
 * output to a multiple of 16 bytes. SetData is accepted only while m_needData is set and clears
 * it. Compress sets it again once a whole MCU row is coded, returning 1; it returns 0 when a chunk
 * fills mid-row, and 3 when it needs data. m_stream carries bytes between calls so each returned
 * length is a multiple of 16. Single-colour MCUs skip the DCT.
 */
#include "codec/jpeg/JpegAPI.h"

#include <cstring>

#include "codec/jpeg/JpegErrors.h"

namespace qz::jpeg {

namespace {

// YCbCr-to-RGB matrix of the decoded image, rows R, G, B with divisors 512,
// 1024, 512. The segment holds magnitudes; signs are fixed by the format.
constexpr int32_t kDecodeMatrix[3][3] = {{512, 0, 718}, {1024, -352, -730}, {512, 907, 0}};
constexpr int32_t kDecodeDivisor[3] = {512, 1024, 512};
// A coefficient whose sign disagrees with kCoefSign is written as 0 instead of its magnitude.
constexpr int kCoefSign[3][3] = {{1, 1, 1}, {1, -1, -1}, {1, 1, 1}};

// Offset of a row: folds in the bias of 128 of Cb and Cr and the rounding.
constexpr int32_t DecodeOffset(int row) {
    const int32_t* m = kDecodeMatrix[row];
    // Row 0: -(512 + 0 + 718) * 128 + 512 * 128 + 256 = -91648, and WriteHeader stores its
    // magnitude 91648.
    return -(m[0] + m[1] + m[2]) * 128 + m[0] * 128 + kDecodeDivisor[row] / 2;
}
constexpr uint32_t Magnitude(int32_t v) { return static_cast<uint32_t>(v < 0 ? -v : v); }

const char* const kQualityText[3] = {"Q08", "Q10", "Q12"};
const char* const kSpeedText[3] = {" QUICK", "NORMAL", "QUALTY"};
// Indexed by sampling 0..4; index 4 is allowed only for mono.
const char kSamplingLetter[5] = {'1', 'H', 'W', '4', 'M'};

}  // namespace

int32_t CJpegAPI::ComputePadColumns(int32_t width, int32_t height) {
    int64_t wb = (static_cast<int64_t>(width) + 7) / 8;
    int64_t hb = (static_cast<int64_t>(height) + 7) / 8;
    // Widens small images to at least 1440 blocks of 8x8. For width 100 and height 80: wb = 13, hb
    // = 10, and 130 < 1440, so the result is 144 - 13 + 1 = 132 extra block columns, giving 145 *
    // 10 = 1450 blocks. Height is at least 1, so hb is never 0.
    if (wb * hb < 1440) return static_cast<int32_t>(1440 / hb - wb + 1);
    return 0;
}

void CJpegAPI::BuildToneTable(uint32_t colNumber, uint8_t* tone) {
    for (int k = 0; k < 256; ++k) {
        int v = k;
        // colNumber 2 halves the distance from 128 (200 gives 164), with ends 32 and 223.
        // colNumber 3 takes three quarters (200 gives 182) and keeps 0 and 255. Any other
        // colNumber leaves values unchanged.
        if (colNumber == 2)
            v = k == 0 ? 32 : k == 255 ? 223 : 128 + (k - 128) / 2;
        else if (colNumber == 3)
            v = k == 0 ? 0 : k == 255 ? 255 : 128 + (3 * k - 384) / 4;
        tone[k] = static_cast<uint8_t>(v);
    }
}

int CJpegAPI::Open(uint8_t* dst, int32_t* outLength, int32_t bufferSize, int32_t width,
                   int32_t height, SDataPattern* pattern, uint32_t lineBytes, const void* app1Data,
                   int32_t app1Length) {
    if (pattern == nullptr) throw ERR_PARAMETER;
    // Written into the caller's pattern before any check, even when Open then throws, so the copy
    // taken below always has speed 2.
    pattern->speed = 2;
    if (m_opened) throw ERR_SEQUENCE;
    if (dst == nullptr || outLength == nullptr) throw ERR_PARAMETER;
    if (bufferSize <= 3071 || width < 1 || width > 65535 || height < 1 || height > 65535 ||
        bufferSize < app1Length)
        throw ERR_PARAMETER;
    // The APP1 length field is 16 bits and counts the marker text too.
    if (app1Length < 0 || (app1Length > 0 && (app1Data == nullptr || app1Length + 17 > 0xFFFF)))
        throw ERR_PARAMETER;

    m_padColumns = ComputePadColumns(width, height);
    m_pattern = *pattern;
    m_precision12 = m_pattern.precision12 == 1;
    m_extended16 = m_pattern.extended16 == 1;
    m_precision = (m_precision12 || m_extended16) ? 12 : 8;
    m_width = width;
    m_imageWidth = width;
    m_height = height;
    m_imageHeight = height;

    const SDataPattern& p = m_pattern;
    const bool colour = p.colorOrder == 0 || p.colorOrder == 1;
    if (p.colNumber < 1 || p.colNumber > 8 || p.pixelLayout > 2 || p.colorOrder > 2 ||
        p.quality > 2 || p.sampling > (colour ? 3u : 4u))
        throw ERR_PARAMETER;
    // Layouts 1 and 2 add one byte per pixel, and layout 1 skips a leading byte. Colour with
    // layout 1 therefore uses 4 bytes per pixel, with data starting at byte 1.
    m_bytesPerPixelLess2 = p.pixelLayout == 0 ? 0 : 1;
    m_padOffset = p.pixelLayout == 1 ? 1 : 0;
    m_bytesPerPixel = (colour ? 3 : 1) + m_bytesPerPixelLess2;
    // The product is taken in 64 bits, so 4 * 65535 cannot wrap; one line must hold every pixel of
    // the row.
    if (static_cast<uint64_t>(lineBytes) < static_cast<uint64_t>(m_bytesPerPixel) * width)
        throw ERR_PARAMETER;
    m_lineBytes = lineBytes;

    static const uint16_t* const kTables[3][2] = {{kYQuantumT8, kCQuantumT8},
                                                  {kYQuantumT10, kCQuantumT10},
                                                  {kYQuantumT12, kCQuantumT12}};
    const uint16_t* yq = m_extended16 ? kYQuantumT10_16 : kTables[p.quality][0];
    const uint16_t* cq = m_extended16 ? kCQuantumT10_16 : kTables[p.quality][1];
    // Every scaled DQT entry must be a valid 8-bit quantiser.
    for (int k = 1; k < 64; ++k) {
        for (const uint16_t* q : {yq, cq}) {
            uint64_t v = static_cast<uint64_t>(q[k]) * p.dqtScale;
            if (v < 1 || v > 255) throw ERR_PARAMETER;
        }
    }
    std::memcpy(m_quant[0], yq, sizeof(m_quant[0]));
    std::memcpy(m_quant[1], cq, sizeof(m_quant[1]));

    if (colour) {
        m_componentCount = 3;
        // Bit 0 of the index sets Y's vertical factor, bit 1 its horizontal factor, bit 2 the
        // colour order and bit 3 speed 2. For sampling 3: a = b = 2, giving a 16x16 MCU, 4 Y
        // blocks and sampling byte 0x22. For sampling 1: 16 lines by 8 columns and 0x12.
        const int index = (p.speed == 2 ? 8 : 0) + (p.colorOrder == 1 ? 4 : 0) + static_cast<int>(p.sampling);
        const int a = (index & 1) + 1;         // vertical factor of Y
        const int b = ((index / 2) & 1) + 1;  // horizontal factor of Y
        m_converter = kConverters[index];
        m_mcuLines = 8 * a;
        m_mcuWidth = 8 * b;
        m_yBlocks = a * b;
        m_sampling0 = static_cast<uint8_t>(b * 16 + a);
    } else {
        m_componentCount = 1;
        m_converter = nullptr;
        m_mcuLines = 8;
        m_mcuWidth = 8;
        m_yBlocks = 1;
        m_sampling0 = 0x11;
    }
    m_sampling12 = 0x11;
    m_mcusPerRow = (width + m_mcuWidth - 1) / m_mcuWidth;
    // Padding is coded in whole MCUs so that the widened image stays decodable.
    const int32_t blocksPerMcuRow = m_mcuWidth / 8;
    // The pad count is in block columns, rounded up to whole MCUs. For example, 132 columns with
    // 16-wide MCUs gives 66 padding MCUs per row.
    m_padMcus = (m_padColumns + blocksPerMcuRow - 1) / blocksPerMcuRow;
    m_colorModeFloat = p.colorMode == 1;
    if (p.speed == 0 && m_dctForm == kDctChen) m_dctForm = kDctChenQuick;

    m_outputStart = dst;
    m_stream.InitStream(dst, bufferSize);
    WriteHeader(app1Data, app1Length);
    *outLength = m_stream.Position();
    ConvTable();
    m_opened = true;
    return 0;
}

void CJpegAPI::WriteHeader(const void* app1Data, int32_t app1Length) {
    BuildToneTable(m_pattern.colNumber, m_tone);
    const uint8_t* marker = reinterpret_cast<const uint8_t*>(kMarkerText);
    COutputStream& s = m_stream;

    s.PutWordBE(0xFFD8);

    // APP14 length 0x30 = 2 + 15 + 1 + 9 * 2 + 3 * 4 = 48.
    s.PutWordBE(0xFFEE);
    s.PutWordBE(0x0030);
    s.CopyByte(marker, 15);
    s.PutByte(0x00);
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            int32_t v = kDecodeMatrix[row][c];
            bool signAgrees = (v >= 0) == (kCoefSign[row][c] > 0) || v == 0;
            // Words in this segment are little-endian (WriteWord puts the low byte first), unlike
            // the big-endian marker fields.
            WriteWord(static_cast<uint16_t>(signAgrees ? Magnitude(v) : 0));
        }
    }
    for (int row = 0; row < 3; ++row) WriteDoubleWord(Magnitude(DecodeOffset(row)));

    s.PutWordBE(0xFFEE);
    // 0x41 = 65 is the sum of the length field, marker, id byte, 8 + 3 + 1 + 6 + 1 + 1 + 3 + 2 + 1
    // bytes of text and 11 + 1 + 9 filler bytes.
    s.PutWordBE(0x0041);
    s.CopyByte(marker, 15);
    s.PutByte(0x01);
    // Eight bytes are copied from a seven-character literal, so its terminating NUL is written
    // too.
    s.CopyByte(reinterpret_cast<const uint8_t*>("Ver3.06"), 8);
    s.CopyByte(reinterpret_cast<const uint8_t*>(kQualityText[m_pattern.quality]), 3);
    s.PutByte('/');
    s.CopyByte(reinterpret_cast<const uint8_t*>(kSpeedText[m_pattern.speed <= 2 ? m_pattern.speed : 2]), 6);
    s.PutByte(static_cast<uint8_t>(kSamplingLetter[m_pattern.sampling]));
    s.PutByte('/');
    s.CopyByte(reinterpret_cast<const uint8_t*>("Col"), 3);
    // colNumber is limited to 1..8, so it is written as two digits, for example "08".
    s.PutByte(static_cast<uint8_t>('0' + m_pattern.colNumber / 10));
    s.PutByte(static_cast<uint8_t>('0' + m_pattern.colNumber % 10));
    s.PutByte('/');
    for (int i = 0; i < 11; ++i) s.PutByte(0);
    s.PutByte('/');
    for (int i = 0; i < 9; ++i) s.PutByte(0);

    if (app1Length > 0) {
        s.PutWordBE(0xFFE1);
        s.PutWordBE(static_cast<uint32_t>(app1Length + 17));
        s.CopyByte(marker, 15);
        s.CopyByte(static_cast<const uint8_t*>(app1Data), app1Length);
    }
    WriteComment();

    const uint8_t sampling[3] = {m_sampling0, m_sampling12, m_sampling12};
    const bool extended = m_precision12 || m_extended16;
    WriteSof(extended ? 0xC1 : 0xC0,
             static_cast<uint32_t>(m_width + m_mcuWidth * m_padMcus), sampling);
    WriteDqt(0, m_quant[0], m_pattern.dqtScale);
    if (m_componentCount == 3) WriteDqt(1, m_quant[1], m_pattern.dqtScale);
    WriteDhtSet();

    // Alignment segment: the first entropy-coded byte lands on a multiple of
    // 16 from the start of the header (carried header bytes count too).
    const int32_t n = m_componentCount;
    const int32_t pos = s.Position() + s.CarryCount();
    // The SOS segment that follows takes 2 + 6 + 2n bytes, so after this padding it ends on a
    // multiple of 16. Example: pos 600 and n 3 give r = 614 % 16 = 6, so pad = 10. r = 11 would
    // give 5, which becomes 21. pad always falls between 6 and 21.
    const int32_t r = (pos + 2 * n + 8) % 16;
    int32_t pad = 16 - r;
    if (pad < 6) pad = 32 - r;
    s.PutWordBE(0xFFE1);
    s.PutWordBE(static_cast<uint32_t>(pad - 2));
    for (int32_t i = 0; i < pad - 4; ++i) s.PutByte(0);

    WriteSos();
}

void CJpegAPI::WriteWord(uint16_t v) {
    m_stream.PutByte(static_cast<uint8_t>(v));
    m_stream.PutByte(static_cast<uint8_t>(v >> 8));
}

void CJpegAPI::WriteDoubleWord(uint32_t v) {
    WriteWord(static_cast<uint16_t>(v));
    WriteWord(static_cast<uint16_t>(v >> 16));
}

void CJpegAPI::UseIntegerForm(DctForm form) {
    if (!m_opened || m_componentCount != 3) throw ERR_PARAMETER;
    // Leaves out the speed bit (+8) of Open's index, so one of the first eight converters is
    // chosen. Valid only after Open, for colour.
    const int index = (m_pattern.colorOrder == 1 ? 4 : 0) + static_cast<int>(m_pattern.sampling);
    m_converter = kConverters[index];
    m_dctForm = form;
}

int CJpegAPI::SetData(const uint8_t* lines, int32_t chunkSize) {
    // A chunk size that is not a multiple of 16 would let carried bytes and
    // the 16-byte tail of a finished row change places.
    if (lines == nullptr || chunkSize < 2048 || chunkSize % 16 != 0) throw ERR_PARAMETER;
    if (!m_opened || !m_needData) throw ERR_SEQUENCE;
    m_lines = lines;
    m_chunkSize = chunkSize;
    // Each SetData starts a new MCU row at its first MCU.
    m_mcuIndex = 0;
    m_needData = false;
    return 0;
}

int CJpegAPI::Compress(uint8_t* dst, int32_t* outLength) {
    if (outLength == nullptr) throw ERR_PARAMETER;
    if (m_needData) {
        *outLength = 0;
        return 3;
    }
    if (dst == nullptr) throw ERR_PARAMETER;
    m_stream.InitStream(dst, m_chunkSize);
    // If the stream is already full when the call starts, the whole chunk is returned as 0 without
    // coding anything.
    if (m_stream.Full()) {
        *outLength = m_chunkSize;
        return 0;
    }
    int result = CodeRow(outLength);
    if (result == 1) {
        if (m_padMcus > 0) {
            CodePadMcus();
            *outLength = m_stream.Position();
        }
        // Padding MCUs close every row. The length is then cut to a multiple of 16 and the tail is
        // carried: 2051 bytes return 2048 and carry 3.
        const int32_t m = *outLength % 16;
        if (m != 0) {
            m_stream.CarryTail(m);
            *outLength -= m;
        }
    }
    return result;
}

int CJpegAPI::CodeRow(int32_t* outLength) {
    // For height 20 and 16-line MCUs, the second row has 16 + 16 > 20, so only 4 lines are coded.
    const bool last = m_linesDone + m_mcuLines > m_height;
    int32_t lines = m_mcuLines;
    if (last) {
        lines = m_height - m_linesDone;
        if (lines < 0) lines = 0;
    }
    while (m_mcuIndex < m_mcusPerRow) {
        const int32_t x0 = m_mcuIndex * m_mcuWidth;
        const int32_t cols = m_width - x0 < m_mcuWidth ? m_width - x0 : m_mcuWidth;
        const uint8_t* src = m_lines + m_padOffset + static_cast<size_t>(x0) * m_bytesPerPixel;
        if (cols == m_mcuWidth && lines == m_mcuLines) {
            CodeMcu(src, m_lineBytes);
        } else {
            uint32_t stride = 0;
            // Partial MCUs at the right or bottom edge go through EdgeMcu, which hands back a
            // full-size MCU and its stride.
            const uint8_t* mcu = EdgeMcu(src, m_lineBytes, cols * m_bytesPerPixel - m_padOffset,
                                         lines, m_mcuWidth, m_mcuLines, &stride);
            CodeMcu(mcu, stride);
        }
        ++m_mcuIndex;
        // Also after the row's last MCU: the full chunk goes out first (0),
        // the next call finishes the row (1) with what was carried.
        if (m_stream.Full()) {
            *outLength = m_chunkSize;
            return 0;
        }
    }
    *outLength = m_stream.Position();
    m_needData = true;
    if (last) {
        const int32_t rest = m_height % m_mcuLines;
        m_linesDone += rest != 0 ? rest : 1;
    } else {
        m_linesDone += m_mcuLines;
    }
    return 1;
}

void CJpegAPI::CodeMcu(const uint8_t* src, uint32_t stride) {
    if (m_componentCount == 3)
        SelectCompressColor(src, stride);
    else
        CompressMono(src, stride);
}

// Rounds half away from zero. With value 10 and step 16: (80 + 8) / 16 = 5. The 12-bit precision
// scales the result by 16.
int32_t CJpegAPI::UniformDc(int cls, int32_t value) {
    const int32_t step = m_dcStep[cls];
    const int32_t half = step / 2;
    int32_t dc = 0;
    if (value > 0)
        dc = (8 * value + half) / step;
    else if (value < 0)
        dc = (8 * value - half) / step;
    return m_precision12 ? dc * 16 : dc;
}

void CJpegAPI::SelectCompressColor(const uint8_t* src, uint32_t stride) {
    const int32_t P = m_bytesPerPixel;
    // Only the first three bytes of each pixel are compared. Any difference sends the MCU through
    // the full converter.
    const uint8_t s0 = src[0], s1 = src[1], s2 = src[2];
    for (int32_t l = 0; l < m_mcuLines; ++l) {
        const uint8_t* p = src + static_cast<size_t>(l) * stride;
        for (int32_t x = 0; x < m_mcuWidth; ++x, p += P) {
            if (p[0] != s0 || p[1] != s1 || p[2] != s2) {
                m_converter(*this, src, stride);
                return;
            }
        }
    }
    int r, b;
    if (m_pattern.colorOrder == 0) {
        r = s0;
        b = s2;
    } else if (m_pattern.colorOrder == 1) {
        r = s2;
        b = s0;
    } else {
        throw ERR_PARAMETER;
    }
    r = m_tone[r];
    const int g = m_tone[s1];
    b = m_tone[b];
    int32_t dc[3];
    if (m_colorModeFloat) {
        const float v[3] = {0.299f * r + 0.587f * g + 0.114f * b - 128.0f,
                            -0.1687f * r - 0.3313f * g + 0.5f * b,
                            0.5f * r - 0.4187f * g - 0.0813f * b};
        for (int c = 0; c < 3; ++c) {
            const float t = 64.0f * v[c] * m_mult[c == 0 ? 0 : 1][0];
            dc[c] = static_cast<int32_t>(t > 0.0f ? t + 0.5f : t - 0.5f);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            const int32_t v =
                (m_intMatrix[c][0] * r + m_intMatrix[c][1] * g + m_intMatrix[c][2] * b + m_intOffset[c]) >> 10;
            dc[c] = UniformDc(c == 0 ? 0 : 1, v);
        }
    }
    SelectClass(0);
    // Y's DC value is repeated for each Y block, then Cb and Cr follow once each, in the MCU's
    // block order.
    for (int32_t i = 0; i < m_yBlocks; ++i) CodeHuffmanUniColor(dc[0], 0, m_dcTable, m_acTable, kEobPosIdx);
    SelectClass(1);
    CodeHuffmanUniColor(dc[1], 1, m_dcTable, m_acTable, kEobPosIdx);
    CodeHuffmanUniColor(dc[2], 2, m_dcTable, m_acTable, kEobPosIdx);
}

void CJpegAPI::CompressMono(const uint8_t* src, uint32_t stride) {
    const int32_t P = m_bytesPerPixel;
    alignas(32) float block[64];
    const uint8_t v0 = src[0];
    bool uniform = true;
    for (int l = 0; l < 8; ++l) {
        const uint8_t* p = src + static_cast<size_t>(l) * stride;
        for (int x = 0; x < 8; ++x, p += P) {
            // Mono MCUs are 8x8, and each pixel is shifted down by 128 before the DCT.
            block[8 * l + x] = static_cast<float>(static_cast<int16_t>(*p - 128));
            uniform &= *p == v0;
        }
    }
    SelectClass(0);
    if (uniform) {
        CodeHuffmanUniColor(UniformDc(0, v0 - 128), 0, m_dcTable, m_acTable, kEobPosIdx);
        return;
    }
    QuantizeFloat(block);
    FirstCodeHuffman(0);
}

void CJpegAPI::UniColor_Quick(int r, int g, int b) {
    r = m_tone[r];
    g = m_tone[g];
    b = m_tone[b];
    int32_t v[3];
    if (m_colorModeFloat) {
        v[0] = static_cast<int32_t>(0.299f * r + 0.587f * g + 0.114f * b - 127.5f);
        v[1] = static_cast<int32_t>(-0.1687f * r - 0.3313f * g + 0.5f * b + 0.5f);
        v[2] = static_cast<int32_t>(0.5f * r - 0.4187f * g - 0.0813f * b + 0.5f);
    } else {
        for (int c = 0; c < 3; ++c)
            v[c] = (m_intMatrix[c][0] * r + m_intMatrix[c][1] * g + m_intMatrix[c][2] * b + m_intOffset[c]) >> 10;
    }
    int32_t dc[3];
    for (int c = 0; c < 3; ++c) {
        // Positive values get +4, capped at 1023. Negative values, and Y even at 0, get -4,
        // floored at -1023. A chroma value of 0 stays 0.
        int32_t d = 8 * v[c] / m_dcStep[c == 0 ? 0 : 1];
        if (d > 0)
            d = d + 4 > 1023 ? 1023 : d + 4;
        else if (d < 0 || c == 0)
            d = d - 4 < -1023 ? -1023 : d - 4;
        dc[c] = m_precision12 ? d * 16 : d;
    }
    SelectClass(0);
    for (int32_t i = 0; i < m_yBlocks; ++i) CodeHuffmanUniColor(dc[0], 0, m_dcTable, m_acTable, kEobPosIdx);
    SelectClass(1);
    CodeHuffmanUniColor(dc[1], 1, m_dcTable, m_acTable, kEobPosIdx);
    CodeHuffmanUniColor(dc[2], 2, m_dcTable, m_acTable, kEobPosIdx);
}

void CJpegAPI::CodePadMcus() {
    // The first padding MCU is coded in white (255) through the quick path.
    if (m_componentCount == 3)
        UniColor_Quick(255, 255, 255);
    else
        UniColor_QuickMono(255);
    // After the first padding MCU the DC predictors already hold the padding value, so each later
    // block needs only DC difference 0 and EOB.
    if (m_padMcus < 2) return;
    // Every later padding MCU repeats the predictors' values: each block is
    // the DC code of size 0 and the EOB code, in the MCU's block order. The
    // codes are merged into pieces of at most 24 bits, put in one run (the
    // same bits in the same order as block by block, so the same bytes).
    uint32_t bits[12];  // at most 6 blocks of two codes
    uint32_t lengths[12];
    int pieces = 0;
    auto add = [&](uint32_t code, uint32_t length) {
        code &= (1u << length) - 1u;
        // Codes are joined while the piece stays within 24 bits. Lengths 2, 4, 2 and 4 become one
        // 12-bit piece.
        if (pieces > 0 && lengths[pieces - 1] + length <= 24) {
            bits[pieces - 1] = bits[pieces - 1] << length | code;
            lengths[pieces - 1] += length;
        } else {
            bits[pieces] = code;
            lengths[pieces++] = length;
        }
    };
    auto block = [&] {
        if (m_dcTable->count < 1) throw COMP_ERR_TABLE;
        add(m_dcTable->code[0], m_dcTable->size[0]);
        add(m_acTable->code[kEobPosIdx], m_acTable->size[kEobPosIdx]);
    };
    SelectClass(0);
    // Mono uses a single block per MCU whatever m_yBlocks holds.
    const int32_t yBlocks = m_componentCount == 3 ? m_yBlocks : 1;
    for (int32_t i = 0; i < yBlocks; ++i) block();
    if (m_componentCount == 3) {
        SelectClass(1);
        block();
        block();
    }
    if (m_wordWriter)
        PutRepeatedMcu<CWordBitWriter>(bits, lengths, pieces, m_padMcus - 1);
    else
        PutRepeatedMcu<CBitWriter>(bits, lengths, pieces, m_padMcus - 1);
}

template <class Writer>
void CJpegAPI::PutRepeatedMcu(const uint32_t* bits, const uint32_t* lengths, int pieces, int32_t count) {
    Writer w(m_stream);
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < pieces; ++k) w.PutClean(bits[k], lengths[k]);
    w.Flush();
}

void CJpegAPI::UniColor_QuickMono(int v) {
    // 1024 is 8 * 128, the level shift. A white pixel with the identity tone gives 8 * 255 - 1024
    // = 1016 before the division.
    int32_t d = (8 * m_tone[v] - 1024) / m_dcStep[0];
    SelectClass(0);
    CodeHuffmanUniColor(m_precision12 ? d * 16 : d, 0, m_dcTable, m_acTable, kEobPosIdx);
}

int CJpegAPI::Close(uint8_t* dst, int32_t* outLength, int32_t bufferSize) {
    if (dst == nullptr || outLength == nullptr || bufferSize < 4096) throw ERR_PARAMETER;
    // Every line must be coded and the last row finished before Close.
    if (!m_opened || !m_needData || m_linesDone != m_height) throw ERR_LINES;
    m_stream.InitStream(dst, bufferSize);
    m_stream.SetDataAll();
    while ((m_stream.Position() + m_stream.CarryCount()) % 16 != 0) m_stream.PutByte(0x00);
    // Bytes still carried would be lost with the object: refuse instead.
    if (m_stream.CarryCount() > 0) throw ERR_OVERFLOW;
    *outLength = m_stream.Position();
    return 0;
}

}  // namespace qz::jpeg
