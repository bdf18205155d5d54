// The band front end: engine records and instances, page start and end, the
// line sink with the upper skip, and the engine calls of one line group.
#include "halftone/band/Halftone.h"

#include <algorithm>
#include <cstring>

#include "calib/BRS.h"
#include "command/CZRAS3V1.h"
#include "command/MWCmd.h"
#include "halftone/engine/JFKCountDot.h"
#include "job_interface.h"
#include "passengine/frontend/IRAC.h"
#include "passengine/frontend/MWOutput.h"
#include "printstream/TolvaBuffer.h"
#include "printstream/TolvaSpooler.h"

namespace {

constexpr int kDebugResetPage = 2103;
// Returned by SendHJFKLUTData when there is no blob, or no ZRAS3 command object or spooler.
constexpr int kNoScreenTable = -3004;
// DocTypes tried in this order when an instance cannot be made with its own.
constexpr int kDocTypeFallback[] = {5, 0, 6, 2, 12, 13, 14, 4};
// Room for the pass engine's switching positions: count, then positions.
constexpr size_t kSwitchPositions = 1 + 4096;

// N-channel formats are 101, 104 to 110 and 112; their channel count is the format minus 100.
bool IsNChannel(uint32_t format)
{
    return format == 101 || (format >= 104 && format <= 110) || format == 112;
}

// Covers the whole 101 to 112 range, including 102, 103 and 111, which IsNChannel excludes.
bool IsDirectInk(uint32_t format)
{
    return format >= 101 && format <= 112;
}

// Little-endian 32-bit read.
uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Returns null when the blob is acceptable, or a short fault text. A first byte of ' ' means a
// 2-byte header with a 1-byte length; '0' means a 3-byte header with a 2-byte little-endian
// length. Any other first byte is accepted with claimed 0. For example, '0', 0x10, 0x01 claims 16
// + 256 + 3 = 275 bytes, so a 200-byte blob faults.
const char* PrinterIdBlobFault(const void* blob, uint64_t size, uint64_t* claimed)
{
    *claimed = 0;
    const auto* b = static_cast<const uint8_t*>(blob);
    if (b == nullptr || size == 0)
        return "empty";
    uint64_t header;
    if (b[0] == ' ')
        header = 2;
    else if (b[0] == '0')
        header = 3;
    else
        return nullptr;
    // The header's length bytes are read only after the size covers them.
    if (size < header)
        return "shorter than its header";
    *claimed = b[0] == ' ' ? uint64_t{b[1]} + 2 : uint64_t{b[1]} + 256 * uint64_t{b[2]} + 3;
    return *claimed > size ? "its header claims" : nullptr;
}

CHalftone::CHalftone() = default;

// Checks the init block, then builds the image, halftone and option records the engine instances
// are created from. It also builds the pixel converter, the composite-black buffers and the output
// row table. Every failure throws an int error code.
CHalftone::CHalftone(tagHTINITSTRUCT* init)
{
    if (init == nullptr || init->pTolvaBuffer == nullptr || init->pHtStruct == nullptr)
        throw kHtErrParameter;
    const tagHTSTRUCT3_5& ht = *init->pHtStruct;
    if (ht.OsCMM != 0) throw kHtErrParameter;
    // The engine takes groups of 1 or 2 lines and the band buffer holds the
    // line slots of one group.
    if (init->ulLineGroup != 2) throw kHtErrParameter;
    m_pBuf = init->pTolvaBuffer;
    // The line step must cover a whole group and fit the band buffer's lines.
    if (m_pBuf->GetBuffer() == nullptr || init->ulLineStep < init->ulLineGroup ||
        init->ulLineStep > m_pBuf->GetLines())
        throw kHtErrParameter;
    if (init->lDotScale != 1 && init->lDotScale != 2) throw kHtErrParameter;

    m_pJFK = init->pJFKDLL;
    if (m_pJFK == nullptr) throw kHtErrParameter;
    m_pOut = init->pOutModule;
    // Only an MW output module supplies an IRAC. Without one, switching positions stay zero and no
    // minimum length is asked for.
    if (auto* mw = dynamic_cast<CMWOutput*>(m_pOut)) m_pIRAC = mw->GetIRAC();
    m_pMWCmd = init->pMWCmd;
    m_pBRS = init->pBRS;
    m_pSpooler = init->pSpooler;
    m_pZRAS3 = init->pZRAS3;
    m_pUser = init->pInstanceHandle;
    m_ulInputFormat = init->ulInputFormat;
    m_ulWidth = init->ulWidth;
    m_ulFlipH = init->ulFlipH;
    m_ulFlipV = init->ulFlipV;
    m_ulCB = init->ulCB;
    m_ulBINA = init->ulBINA;
    m_ulSPOption = init->ulSPOption;
    m_ulLineGroup = init->ulLineGroup;
    m_ulLineStep = init->ulLineStep;
    m_ulDeferredBlank = init->ulDeferredBlank;
    m_ulColorLineKind = init->ulColorLineKind;
    // Colour-line mode needs link 12001 equal to 2 together with bit 1 of the link 12002 pair.
    m_bColorLineMode = init->ulLink12001 == 2 && (init->usLink12002_3 & 2) != 0;
    m_iDotScale = init->lDotScale;
    m_iSourceFlag = init->lSourceFlag;
    m_pIMSTable = init->pIMSTable;
    m_ulIMSTableSize = init->ulIMSTableSize;
    m_pIMSTable2 = init->pIMSTable2;
    m_ulIMSTable2Size = init->ulIMSTable2Size;
    m_bUpperSkip = init->ulPrintModeSwitch != 0;
    m_ulPageLength = init->ulHeight;
    m_ulPageLengthV = m_pBuf->GetVRatioValue(init->ulHeight);
    m_switchPos.assign(kSwitchPositions, 0);

    // Colour type and the image record.
    if (init->ulPrinterFormat == 0) {
        m_colorType = 0;
    } else if (init->ulInputFormat == 10 || IsNChannel(init->ulInputFormat)) {
        m_colorType = static_cast<int>(init->ulInputFormat);
    } else {
        m_colorType = static_cast<int>(init->ulLink12000);
    }
    const uint32_t k = static_cast<uint32_t>(m_iDotScale);
    uint32_t word0 = 3;
    // This sets the channel count and image word 0. For example, type 105 gives 5 channels and
    // word 105, and type 10 gives 10 channels and word 110.
    switch (m_colorType) {
    case 0: m_channels = 1; break;
    case 1: case 2: m_channels = 3; break;
    case 3: case 7: m_channels = 4; break;
    case 4: m_channels = 4; word0 = 4; break;
    case 10: m_channels = 10; word0 = 110; break;
    default:
        if (!IsNChannel(static_cast<uint32_t>(m_colorType))) throw kHtErrParameter;
        m_channels = m_colorType - 100;
        word0 = static_cast<uint32_t>(m_colorType);
        break;
    }
    // The engine steps the colour type's pixel over the rows as the host's
    // pixel format brings them (composite black widens gray rows first):
    // a type whose pixel is wider than the format's would read past every
    // row, so the resource's colour type must fit the host's format.
    const int typeBytes = m_colorType == 0 ? 1 : (m_colorType <= 2 ? 3 : (m_colorType <= 7 ? 4 : 0));
    // For example, type 3, which needs 4 bytes, on input format 2, which gives 3 bytes, throws
    // unless composite black is on. Types 10 and up count 0 here and never throw.
    if (m_ulCB != 1 && typeBytes > HtInputBytesPerPixel(init->ulInputFormat)) throw kHtErrParameter;
    const bool nch = m_colorType >= 10;
    // Word 2 is the channel count for types 10 and up; otherwise it is the channel count times the
    // dot scale. For example, type 3 at dot scale 2 gives 8.
    m_image = {word0, 1, nch ? static_cast<uint32_t>(m_channels) : m_channels * k, 0, init->ulWidth};

    // Halftone record; word 9 in the engine's scale form.
    const int hcode = m_pBuf->GetHConversionCode();
    uint32_t scale;
    // The scale packs a denominator in the high 16 bits and a numerator in the low ones, as
    // ScaledPixels reads it. Code 0x0302 gives denominator 2 over numerator 3. A code from 0 to
    // 255 takes the plain factor, and a negative code gives one over the factor.
    if (hcode > 255)
        scale = (static_cast<uint32_t>(hcode & 0xFF) << 16) | ((hcode >> 8) & 0xFF);
    else if (hcode >= 0)
        scale = m_pBuf->GetHFactor();
    else
        scale = (m_pBuf->GetHFactor() << 16) | 1;
    // Links set to -1 become 0, except that 11015 falls back to the buffer's bit depth. The
    // DocType word starts at 0 and is set in GetJFKHandle.
    m_halftone = {init->ulPrinterFormat,
                  init->ulLink10000,
                  0,
                  init->lLink11014 == -1 ? 0u : static_cast<uint32_t>(init->lLink11014),
                  ht.halftone_type,
                  static_cast<uint32_t>(init->ptPrtResolution.x),
                  static_cast<uint32_t>(init->ptPrtResolution.y),
                  init->lLink11015 == -1 ? m_pBuf->GetBits() : static_cast<uint32_t>(init->lLink11015),
                  init->lLink11030 == -1 ? 0u : static_cast<uint32_t>(init->lLink11030),
                  scale,
                  1};

    // Option record.
    m_pJFK->JFK_GetDefaultValue(&m_option);
    m_option.ulGamma = static_cast<uint32_t>(ht.gamma);
    m_option.ulBrightness = static_cast<uint32_t>(ht.brightness);
    m_option.ulContrast = static_cast<uint32_t>(ht.contrast);
    m_option.ulSaturation = static_cast<uint32_t>(ht.saturation);
    m_option.ulRedStrength = static_cast<uint32_t>(ht.r_strength);
    m_option.ulGreenStrength = static_cast<uint32_t>(ht.g_strength);
    m_option.ulBlueStrength = static_cast<uint32_t>(ht.b_strength);
    // The GRYX parameters apply only when present with a positive version.
    if (const GRYX_PARAMS* g = ht.lpGRYX_params; g != nullptr && g->version > 0) {
        m_option.ulCircleX = static_cast<uint32_t>(g->circle_x);
        m_option.ulCircleY = static_cast<uint32_t>(g->circle_y);
        m_option.ulMonoGamma = static_cast<uint32_t>(g->mono_gamma);
        m_option.ulMonoBrightness = static_cast<uint32_t>(g->mono_brightness);
        m_option.ulMonoContrast = static_cast<uint32_t>(g->mono_contrast);
        m_option.ulShadowTonality = static_cast<uint32_t>(g->shadow_tonality);
        m_option.ulHighlightTonality = static_cast<uint32_t>(g->highlight_tonality);
        m_option.ulMaxOpticalDensity = static_cast<uint32_t>(g->max_od);
        m_option.ulHighlightPoint = static_cast<uint32_t>(g->highlight_point);
    }
    // The host's table is taken as it is; the calibration-ID file only when
    // it holds what its header claims (the engine copies that many bytes).
    uint64_t claimed = 0;
    // The host's table wins. A calibration-ID blob is used only when PrinterIdBlobFault finds no
    // fault.
    if (ht.lpSMBidx_Tbl != nullptr)
        m_option.pucPrinterId = static_cast<uint8_t*>(ht.lpSMBidx_Tbl);
    else if (init->pCidData != nullptr && PrinterIdBlobFault(init->pCidData, init->ulCidDataSize, &claimed) == nullptr)
        m_option.pucPrinterId = static_cast<uint8_t*>(init->pCidData);
    // The host's raster calibration wins. Otherwise the named file is opened and kept in m_file,
    // which the destructor closes, so the pointer stays valid for the object's lifetime.
    if (init->pRasterCalib != nullptr) {
        m_option.pucCalibTable = static_cast<uint8_t*>(init->pRasterCalib);
    } else if (ht.lpSMBCalibrate_Tbl != nullptr &&
               m_file.Open(static_cast<const char*>(ht.lpSMBCalibrate_Tbl)) == 1) {
        // The engine copies as many bytes as the table's own size word says.
        const auto* data = static_cast<uint8_t*>(m_file.m_pData);
        // The size word is read only when 4 bytes exist, and it must not exceed the file's size.
        if (m_file.m_uiSize >= 4 && Le32(data) <= m_file.m_uiSize)
            m_option.pucCalibTable = static_cast<uint8_t*>(m_file.m_pData);
    }
    // The duty factors are copied only when the host reports a duty result.
    if (init->ulDutyResult != 0) std::memcpy(m_option.aucDutyFactor, init->ulDuty, sizeof init->ulDuty);

    m_pFormat.reset(CreateCBMPFormat(init->ulInputFormat, m_colorType, m_ulCB));

    // Composite black needs an RGB or 4-byte colour type. Each line of the group gets width + 1
    // pixels of expand room. Types 3 and 7 with line kind 1 also get one spare byte per pixel.
    if (m_ulCB == 1) {
        uint32_t bpp;
        switch (m_colorType) {
        case 1: case 2: bpp = 3; break;
        case 3: case 4: case 7: bpp = 4; break;
        default: throw kHtErrParameter;
        }
        try {
            m_cbExpand.assign(m_ulLineGroup, std::vector<uint8_t>((size_t{m_ulWidth} + 1) * bpp));
            if ((m_colorType == 3 || m_colorType == 7) && m_ulColorLineKind == 1)
                m_cbSpare.assign(m_ulLineGroup, std::vector<uint8_t>(size_t{m_ulWidth} + 1));
        } catch (const std::bad_alloc&) {
            throw kHtErrMemory;
        }
    }
    // The buffer's plane count serves until GetJFKHandle learns the engine's colour count.
    // SetHTPosition then builds the row table for it.
    m_nOutColors = m_pBuf->GetPlanes();
    SetHTPosition(0, 0);
}

CHalftone::~CHalftone()
{
    m_file.Close();
}

int CHalftone::ResetPage(tagHTINITSTRUCT*)
{
    // Only the raster-sent flag is reset; the records and instances stay.
    m_bRasterSent = false;
    _DEBUG_EXPORT(kDebugResetPage, 0, nullptr);
    return 1;
}

int CHalftone::ResetPageLength(unsigned lines)
{
    m_ulPageLength = lines;
    // Without a buffer, the vertical length equals the line count.
    m_ulPageLengthV = m_pBuf != nullptr ? m_pBuf->GetVRatioValue(lines) : lines;
    return 1;
}

int CHalftone::GetDocType(int d)
{
    // Supported DocTypes pass through, 90 maps to 11, and all others become 0. For example, 3 and
    // 91 both give 0.
    if (d < 2 || d > 90) return 0;
    switch (d) {
    case 2: case 4: case 5: case 6: case 7: case 9: case 12: case 13: case 14: case 18:
        return d;
    case 90:
        return 11;
    default:
        return 0;
    }
}

int CHalftone::GetJFKHtType() const
{
    // Host halftone types 1 to 6 map to engine types 1, 0, 3, 4, 5 and 6; anything else gives 0.
    // Engine type 6 is the one that gets per-channel instances.
    static constexpr int kMap[] = {1, 0, 3, 4, 5, 6};
    const uint32_t t = m_halftone.ulHalftoneType;
    return t >= 1 && t <= 6 ? kMap[t - 1] : 0;
}

int CHalftone::ConvertJFKError(int code)
{
    // Zero and negative codes pass through. Positive engine codes fall into ranges, for example
    // 5500 gives -3002 and 9000 gives -3004.
    if (code <= 0) return code;
    if (code < 5000) return -3001;
    if (code < 6000) return -3002;
    if (code < 8000) return -3003;
    return -3004;
}

uint32_t CHalftone::ScaledPixels(uint32_t scale, uint32_t pixels)
{
    // Multiplies by the numerator and divides by the denominator, rounding up. For example, scale
    // 0x00020003 on 101 pixels gives ceil(303/2) = 152. A zero denominator multiplies by the whole
    // scale. The result is capped at 32 bits.
    const uint64_t d = scale >> 16, n = scale & 0xFFFF;
    const uint64_t v = d != 0 ? (d + n * pixels - 1) / d : uint64_t{scale} * pixels;
    return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu));
}

// Bytes per host pixel for each input format; an unknown format throws.
int HtInputBytesPerPixel(uint32_t format)
{
    switch (format) {
    case 0: return 1;
    case 1: case 2: return 3;
    case 3: case 4: case 7: case 8: return 4;
    case 10: return 10;
    default:
        if (format == 101 || (format >= 104 && format <= 110) || format == 112)
            return static_cast<int>(format) - 100;
        throw kHtErrParameter;
    }
}

CBMPFormat* CHalftone::CreateCBMPFormat(uint32_t format, int colorType, uint32_t cb)
{
    const int s = m_iSourceFlag;
    // Only these pairs of colour type and input format get a dedicated converter; any other pair
    // gets the generic one with m_channels. The constructor owns the result through m_pFormat.
    switch (colorType) {
    case 0:
        if (format == 7) return new CRGBXto8BITGRAY(s);
        if (format == 8) return new CBGRXto8BITGRAY(s);
        if (format == 4) return new CCMYKto8BITGRAY(s);
        if (format == 2) return new CBGRto8BITGRAY(s);
        break;
    case 1:
        if (format == 2) return new CBGRtoRGB(s);
        break;
    case 2:
        if (format == 2 && cb == 1) return new CBGRto8BITGRAY(s);
        break;
    case 3:
        if (format == 7) return new CRGBXtoXRGB(s);
        if (format == 8) return new CBGRXtoXRGB(s);
        break;
    case 4:
        if (format == 4 && cb == 1) return new CCMYKto8BITGRAY(s);
        break;
    case 7:
        if (cb == 1 && format == 7) return new CRGBXto8BITGRAY(s);
        if (cb == 1 && format == 8) return new CBGRXto8BITGRAY(s);
        break;
    default:
        break;
    }
    return new CBMPFormat(m_channels, s);
}

int CHalftone::ClearRasterBuf(uint8_t* row, uint8_t* spare, uint32_t pixels, uint32_t format)
{
    // Returns 1 only for a null row. Gray and 3-byte formats blank to 0xFF and clear the spare
    // bytes. Format 3 blanks to 00 FF FF FF and formats 7 and 8 to FF FF FF 00.
    if (row == nullptr) return 1;
    static constexpr uint8_t kXrgb[4] = {0x00, 0xFF, 0xFF, 0xFF};
    static constexpr uint8_t kRgbx[4] = {0xFF, 0xFF, 0xFF, 0x00};
    switch (format) {
    case 0:
        std::memset(row, 0xFF, pixels);
        break;
    case 1:
    case 2:
        std::memset(row, 0xFF, size_t{pixels} * 3);
        if (spare != nullptr) std::memset(spare, 0, pixels);
        break;
    case 3:
    case 7:
    case 8:
        for (uint32_t i = 0; i < pixels; ++i) std::memcpy(row + size_t{i} * 4, format == 3 ? kXrgb : kRgbx, 4);
        break;
    default:
        break;  // no blank pixel of its own: left as it is
    }
    return 0;
}

// ---- engine instances --------------------------------------------------

int CHalftone::GetJFKHandle(void** handles, int n, const int docTypes[2])
{
    // handles[0] receives the main instance, and handles[1..n] receive per-channel instances only
    // for engine halftone type 6. A DocType of -1 keeps the current one. A second intent with
    // ZRAS3 is refused, but only after the option record has taken it.
    if (handles == nullptr) return kHtErrNullArray;
    if (n > kHtMaxExtraHandles) return kHtErrParameter;
    m_ppHandles = handles;
    m_nExtra = n;
    if (docTypes[0] != -1) m_halftone.ulDocType = static_cast<uint32_t>(GetDocType(docTypes[0]));
    if (docTypes[1] != -1) {
        m_option.ulSecondDocType = static_cast<uint32_t>(GetDocType(docTypes[1]));
        if (m_pZRAS3 != nullptr) return kHtErrTwoIntents;
    }
    int rc = HalftoneInit(&handles[0]);
    if (rc != 0) return rc;
    if (GetJFKHtType() == 6) {
        for (int i = 0; i < n; ++i) {
            rc = HalftoneInitInputInkEachChannel(&handles[i + 1], n, i);
            if (rc != 0) return rc;
        }
    }
    const int colours = static_cast<int>(m_pJFK->JFK_GetOutputColorOrder(handles[0], nullptr));
    // A non-positive count from the engine falls back to the buffer's planes, and the result is
    // clamped to 1..kHtMaxColors.
    m_nOutColors = std::clamp(colours > 0 ? colours : m_pBuf->GetPlanes(), 1, kHtMaxColors);
    // The row table is rebuilt for the new colour count at the same positions.
    SetHTPosition(m_left, m_right);
    if (m_pZRAS3 != nullptr) {
        rc = OutputZRAS3SLUT(handles);
        if (rc != 0) return rc;
    }
    // The correction object is handed over only after the instances and the SLUT are in place.
    if (m_pBRS != nullptr) {
        // The engine's banding hook is handed the correction object; its
        // answer does not decide the page.
        _JFK_BRS_FUNC brs = {nullptr, m_pBRS};
        m_pJFK->JFK_SetBRSFunc(handles[0], &brs);
    }
    return 0;
}

int CHalftone::HalftoneInit(void** slot)
{
    // Mode 3 is used with ZRAS3 and mode 1 otherwise.
    const uint32_t mode = m_pZRAS3 != nullptr ? 3 : 1;
    const uint32_t first = m_halftone.ulDocType;
    const uint32_t second = m_option.ulSecondDocType;
    // Only a job with a second intent keeps its second DocType beside the
    // candidate; a one-intent job stays one-intent.
    const bool twoIntents = second != 0xFFFFFFFFu && second != 0;
    *slot = nullptr;
    int code = static_cast<int>(
        m_pJFK->JFK_CreateInstance(slot, &m_image, &m_halftone, &m_option, m_pUser, mode));
    if (code == 0) return 0;
    // Tries each fallback DocType after the instance's own. A successful DocType stays in the
    // records; after total failure the records keep the last candidate tried.
    for (int cand : kDocTypeFallback) {
        const auto c = static_cast<uint32_t>(cand);
        if (c == first && c == second) continue;
        m_halftone.ulDocType = c;
        if (twoIntents) m_option.ulSecondDocType = c;
        *slot = nullptr;
        code = static_cast<int>(
            m_pJFK->JFK_CreateInstance(slot, &m_image, &m_halftone, &m_option, m_pUser, mode));
        if (code == 0) return 0;
    }
    *slot = nullptr;
    return ConvertJFKError(code);
}

// Each channel instance copies the records and takes input type 100 + n. For other than direct-ink
// input, the horizontal scale is applied to the pixel count here, so the instance gets pixel step
// 1 and scale 1. These instances always use mode 1.
int CHalftone::HalftoneInitInputInkEachChannel(void** slot, int n, int)
{
    _JFK_IMAGE_INFO image = m_image;
    _JFK_HALFTONE_INFO halftone = m_halftone;
    _JFK_OPTION_INFO option = m_option;
    image.ulInputColorType = static_cast<uint32_t>(n + 100);
    if (!IsDirectInk(m_ulInputFormat)) {
        image.ulPixelStep = 1;
        image.ulPixelsPerLine = ScaledPixels(m_halftone.ulHScale, m_image.ulPixelsPerLine);
        halftone.ulHScale = 1;
    }
    *slot = nullptr;
    const int code =
        static_cast<int>(m_pJFK->JFK_CreateInstance(slot, &image, &halftone, &option, m_pUser, 1));
    if (code != 0) *slot = nullptr;
    return ConvertJFKError(code);
}

int CHalftone::DeleteJFKHandle(void* handle)
{
    if (handle == nullptr) return kHtErrNullHandle;
    m_pJFK->JFK_DeleteInstance(handle);
    return 0;
}

int CHalftone::QuerySwitchingPositions()
{
    // The count is reset first. Without an IRAC it stays 0, and 0 is returned.
    m_switchPos[0] = 0;
    return m_pIRAC != nullptr ? m_pIRAC->GetSwitchingPosition(m_switchPos.data()) : 0;
}

int CHalftone::StartPage(void** handles, int n)
{
    if (handles == nullptr) return kHtErrNullArray;
    // The upper skip is pending only when print-mode switching is on.
    m_bSkipDone = !m_bUpperSkip;
    m_llSmallest = -1;
    m_ulLargest = 0;
    m_ulCurLine = 0;
    m_ulSkip = 0;
    m_bRasterSent = false;
    m_llMinLength = 0x7fffffff;
    int rc = QuerySwitchingPositions();
    if (rc != 0) return rc;
    if (m_pIRAC != nullptr) {
        int minimum = 0x7fffffff;
        rc = m_pIRAC->GetMinimumLength(&minimum);
        if (rc != 0) return rc;
        m_llMinLength = minimum;
    }
    // handles[0] is always started, and handles[1..n] only when non-null. Each start gets the same
    // switching positions.
    for (int i = 0; i <= std::max(n, 0); ++i) {
        if (i > 0 && handles[i] == nullptr) continue;
        const int code = static_cast<int>(m_pJFK->JFK_StartPage(handles[i], m_switchPos.data()));
        if (code != 0) return ConvertJFKError(code);
    }
    // A copy of the positions the page started with.
    m_startSwitchPos = m_switchPos;
    // Emits the top blank lines, converted to vertical-ratio lines.
    return EmptyRasterOut(handles[0], m_pBuf->GetVRatioValue(m_ulTopBlank));
}

int CHalftone::EndPage(void** handles, int n)
{
    if (handles == nullptr) return kHtErrNullArray;
    int first = 0;
    // Every non-null instance is ended even after a failure. The first nonzero code is converted
    // and returned.
    for (int i = 0; i <= std::max(n, 0); ++i) {
        if (handles[i] == nullptr) continue;
        const int code = static_cast<int>(m_pJFK->JFK_EndPage(handles[i]));
        if (first == 0) first = code;
    }
    return ConvertJFKError(first);
}

int CHalftone::GetHalftoneColor(void* handle, signed char* codes)
{
    if (handle == nullptr) return kHtErrNullArray;
    // The engine fills codes; a non-positive colour count is an error.
    return m_pJFK->JFK_GetOutputColorOrder(handle, codes) <= 0 ? kHtErrNoColors : 0;
}

int CHalftone::GetDotCount(void* handle, tagSMLDATA* first, tagSMLDATA* second, unsigned bytes,
                           int colours)
{
    if (handle == nullptr || first == nullptr) return kHtErrNullArray;
    unsigned counts[3 * kHtMaxExtraHandles] = {};
    // The engine gives three counts per colour, small, medium and large. Colours are limited by
    // the caller, the engine, the maximum and the number of records that fit in bytes.
    const int code = static_cast<int>(m_pJFK->JFK_GetDotCount(handle, counts, 3));
    if (code != 0) return ConvertJFKError(code);
    const int engine = static_cast<int>(m_pJFK->JFK_GetOutputColorOrder(handle, nullptr));
    AddDotCounts(counts, std::min({colours, engine, kHtMaxExtraHandles, static_cast<int>(bytes / sizeof(tagSMLDATA))}),
                 first, second);
    return 0;
}

int CHalftone::GetDotCount(void* const* handles, int n, tagSMLDATA* first, tagSMLDATA* second, unsigned bytes,
                           int colours, const uint64_t* dropped)
{
    // One instance with nothing dropped uses the single-handle path, which scales in the engine.
    if (n == 1 && dropped == nullptr) return GetDotCount(handles[0], first, second, bytes, colours);
    if (handles == nullptr || n < 1 || handles[0] == nullptr || first == nullptr) return kHtErrNullArray;
    uint64_t raw[3 * kHtMaxExtraHandles] = {};
    for (int h = 0; h < n; ++h) {
        unsigned counts[3 * kHtMaxExtraHandles] = {};
        const int code = static_cast<int>(m_pJFK->JFK_GetDotCount(handles[h], counts, 0));
        if (code != 0) return ConvertJFKError(code);
        // Unscaled counts of every instance are summed in 64 bits. The dropped counts are then
        // subtracted, stopping at 0.
        for (size_t i = 0; i < std::size(raw); ++i) raw[i] += counts[i];
    }
    if (dropped != nullptr)
        for (size_t i = 0; i < std::size(raw); ++i) raw[i] -= std::min(raw[i], dropped[i]);
    // Scaled as one instance scales its own counts (thousands, rounded).
    unsigned counts[3 * kHtMaxExtraHandles] = {};
    for (size_t i = 0; i < std::size(raw); ++i)
        if (!JFKScaleDotCount(raw[i], 3, &counts[i])) return ConvertJFKError(1204);
    const int engine = static_cast<int>(m_pJFK->JFK_GetOutputColorOrder(handles[0], nullptr));
    AddDotCounts(counts, std::min({colours, engine, kHtMaxExtraHandles, static_cast<int>(bytes / sizeof(tagSMLDATA))}),
                 first, second);
    return 0;
}

void CHalftone::AddDotCounts(const unsigned* counts, int n, tagSMLDATA* first, tagSMLDATA* second)
{
    for (int c = 0; c < n; ++c) {
        // Each count is added into both records, and either record may be null.
        for (tagSMLDATA* r : {first, second}) {
            if (r == nullptr) continue;
            r[c].ulSmall += counts[3 * c];
            r[c].ulMedium += counts[3 * c + 1];
            r[c].ulLarge += counts[3 * c + 2];
        }
    }
}

int CHalftone::SendHJFKLUTData(const uint8_t* blob, int size)
{
    if (blob == nullptr || size < 1) return kNoScreenTable;
    if (m_pZRAS3 == nullptr || m_pSpooler == nullptr) return kNoScreenTable;
    // The announced length covers the blob plus both IMS tables. The header is sent first, then
    // the tables, then the blob. A zero-length header sends nothing, but the spooler is still
    // flushed.
    uint32_t length = static_cast<uint32_t>(size);
    if (m_pIMSTable != nullptr && m_ulIMSTableSize > 0) length += m_ulIMSTableSize;
    if (m_pIMSTable2 != nullptr && m_ulIMSTable2Size > 0) length += m_ulIMSTable2Size;
    m_pZRAS3->vSetslutId(0);
    m_pZRAS3->vSetslutDataLength(length);
    if (const unsigned header = m_pZRAS3->uiGetLength_SetUserDefinedLUT(); header != 0) {
        m_pSpooler->SendData(static_cast<const char*>(m_pZRAS3->pvGet_SetUserDefinedLUT()), header);
        if (m_pIMSTable != nullptr && m_ulIMSTableSize > 0)
            m_pSpooler->SendData(static_cast<const char*>(m_pIMSTable), m_ulIMSTableSize);
        if (m_pIMSTable2 != nullptr && m_ulIMSTable2Size > 0)
            m_pSpooler->SendData(static_cast<const char*>(m_pIMSTable2), m_ulIMSTable2Size);
        m_pSpooler->SendData(reinterpret_cast<const char*>(blob), static_cast<unsigned>(size));
    }
    m_pSpooler->Flush();
    return 0;
}

int CHalftone::OutputZRAS3SLUT(void** handles)
{
    if (handles == nullptr) return kHtErrNullArray;
    unsigned char* data = nullptr;
    int size = 0;
    int code = static_cast<int>(m_pJFK->JFK_GetSlut(handles[0], &data, &size));
    // Each retry first writes the next fallback DocType into the halftone record; the first
    // success is sent.
    for (size_t i = 0; code != 0 && i < std::size(kDocTypeFallback); ++i) {
        m_halftone.ulDocType = static_cast<uint32_t>(kDocTypeFallback[i]);
        code = static_cast<int>(m_pJFK->JFK_GetSlut(handles[0], &data, &size));
    }
    if (code != 0) return ConvertJFKError(code);
    return SendHJFKLUTData(data, size);
}

// ---- output rows -------------------------------------------------------

void CHalftone::SetHTPosition(int left, int right)
{
    m_left = left;
    m_right = right;
    if (m_pBuf == nullptr) return;
    const unsigned bits = m_pBuf->GetBits();
    // Finds the sub-byte pixel offset of the left edge from its converted bit position plus the
    // leading bits, modulo 8. For example, 2 bits per pixel, converted left 5 and no leading bits
    // give (10 & 7)/2 = 1.
    m_subByte = bits == 0 ? 0
                          : static_cast<int>(((m_pBuf->GetHConversionValue(static_cast<unsigned>(left), 0) *
                                                   bits + m_pBuf->GetLeadingBits()) & 7) / bits);
    const int planes = m_pBuf->GetPlanes();
    // Row pointers are stored line-major at index line*colours + colour. Colours past the buffer's
    // planes all point at one scratch row, so their output is not kept.
    const size_t rows = size_t{m_ulLineStep} * static_cast<size_t>(m_nOutColors);
    if (m_outRows.size() != rows) m_outRows.assign(rows, nullptr);
    if (m_nOutColors > planes && m_scratchRow.size() < m_pBuf->GetLineBytes())
        m_scratchRow.assign(m_pBuf->GetLineBytes(), 0);
    for (uint32_t i = 0; i < m_ulLineStep; ++i) {
        uint8_t* base = m_pBuf->GetBuffer() + size_t{i} * m_pBuf->GetBandLineBytes();
        for (int c = 0; c < m_nOutColors; ++c)
            m_outRows[i * m_nOutColors + c] =
                c < planes ? base + size_t(c) * m_pBuf->GetLineBytes() : m_scratchRow.data();
    }
}

void CHalftone::SetBufferForRasterOut(uint8_t** rows, int lines, int colours, uint32_t bytes)
{
    // The caller's rows are laid out with its own colour count as stride. Copies are clipped to
    // the line step, the output colours and the line bytes, and null rows are skipped.
    const int stride = colours;
    lines = std::min(lines, static_cast<int>(m_ulLineStep));
    colours = std::min(colours, m_nOutColors);
    bytes = std::min(bytes, m_pBuf->GetLineBytes());
    for (int i = 0; i < lines; ++i)
        for (int c = 0; c < colours; ++c)
            if (rows[i * stride + c] != nullptr)
                std::memcpy(m_outRows[i * m_nOutColors + c], rows[i * stride + c], bytes);
}

void CHalftone::InitOutBuffer()
{
    m_pBuf->ClearBuffer();
}
