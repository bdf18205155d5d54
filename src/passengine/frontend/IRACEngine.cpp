#include "passengine/frontend/IRACEngine.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "passengine/complement/ComplementResource.h"
#include "passengine/complement/Nhc.h"
#include "passengine/frontend/IracResourceServe.h"
#include "passengine/output/IcmValues.h"
#include "platform/Mem.h"
#include "platform/QzfDefaults.h"
#include "platform/ZeroScan.h"
#include "printmode/DebugExport.h"
#include "printstream/TolvaBuffer.h"

namespace {

// Debug-export ids of the three records handed to the engine at job start.
constexpr int kExportIdentifier = 2201;
constexpr int kExportPrintData = 2202;
constexpr int kExportOption = 2203;

// Value keys of the engine.
constexpr int kKeyPageLength = 1;
constexpr int kKeyBitLength = 2;
constexpr int kKeyMinimumLength = 6;
constexpr int kKeySwitchingPosition = 7;
constexpr int kKeyUseHead = 8;
constexpr int kKeyComplement = 10;

// Pass offsets the complement searches ahead: the per-ink list capacity is
// this many times the ink's most missing nozzles.
constexpr int kComplementPasses = 32;
constexpr int kLossNozzleMaxLimit = 0x7FFF;
constexpr int kNotifyComplementRasters = 2;

// The list the engine's slot-15 query answers from: one job runs at a time,
// and the slot carries no context of its own.
std::atomic<const CCMN_LOSS_NOZZLE_LIST*> g_lossList{nullptr};

constexpr int kErrCountTooLarge = 14;  // reported as -2014

// A two-character number read the way atoi reads it: leading blanks, a
// sign, then digits up to the first non-digit.
int TwoCharNumber(const char* p)
{
    int i = 0;
    while (i < 2 && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < 2 && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int v = 0;
    for (; i < 2 && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    return negative ? -v : v;
}

struct SwitchingPositions {
    uint32_t count;
    uint32_t* positions;
};

}  // namespace

CIRACEngine::CIRACEngine(const tagIRACINITSTRUCT* init)
    : m_pBinder(init ? init->pIRACDLL : nullptr),
      m_pGeometry(init ? init->pTolvaBuffer : nullptr),
      m_pRscDLL(init ? init->pRscDLL : nullptr),
      m_ulLeftInput(init ? static_cast<uint32_t>(init->ptLayoutOffset.x) : 0),
      m_ulFixedLength(init ? init->ulBanner : 0),
      m_ulRollSelector(init ? init->ulPaperSourceSwitch : 0),
      m_ulBitLength(init ? init->ulBitLength : 0)
{
    if (init == nullptr || m_pBinder == nullptr || m_pGeometry == nullptr) throw "Illegal Parameter Exception";

    m_option.flags = kIracOptionPageQueries | (init->ulOptionFlag != 0 ? kIracOptionTcWithInit : 0);
    // The print mode picks the direct band engine (link value 11039).
    if (init->ulDirectEngine != 0) m_option.flags |= kIracOptionDirectEngine;

    m_identifier.id = init->ulModeId & 0xFFu;
    m_identifier.paperSource = m_ulRollSelector == 1 ? 3 : 1;
    m_identifier.kind = 1;
    m_identifier.subVersion = 4;
    m_identifier.secondId = init->ulModeId;

    m_printData.lineWidth = m_pGeometry->GetLineBytes();
    m_printData.pageLength = static_cast<int32_t>(m_ulFixedLength != 0 ? kFixedPageLength
                                                                        : m_pGeometry->GetVRatioValue(init->ulPageLength));
    m_printData.colorNum = static_cast<uint16_t>(m_pGeometry->GetPlanes());

    m_option.value = static_cast<int16_t>(init->cOptionValue);
    SetPixelShift(init->pszPixelShift);
    m_option.pixelShift = m_pixelShift;

    m_host.Alloc = Mem_Alloc;
    m_host.Realloc = Mem_Realloc;
    m_host.Free = Mem_Free;
    m_host.Copy = Mem_Copy2;
    m_host.Move = Mem_Move;
    m_host.Fill = Mem_Set;
    m_host.Search = QZF_memsearch;
    m_host.ReverseSearch = QZF_memrsearch;
    m_host.Send = init->pfnSend;
    m_host.SendContext = init->pSendContext;
    m_host.GetResource = IRAC_QZF_GetResource;
    m_host.ResourceContext = m_pRscDLL;
    m_host.FreeResource = QZF_FreeResource;
    m_host.DebugLog = QZF_DebugLog;
    m_host.ComplementNotify = NotifyComplement;
    m_host.LossNozzleQuery = QueryLossNozzles;
    m_host.ResourceContext2 = m_pRscDLL;

    if (init->pMissingNozzles != nullptr && init->ulMissingNozzleCount != 0) {
        // The engine's list counts its entries in 16 bits.
        const uint32_t count = std::min<uint32_t>(init->ulMissingNozzleCount, 0xFFFF);
        uint16_t perInk[256] = {};
        m_lossEntries.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const qzcgMissingNozzle& n = init->pMissingNozzles[i];
            const auto code = static_cast<uint8_t>(n.inkCode);
            m_lossEntries.push_back({static_cast<int16_t>(n.head), code, 0, static_cast<int16_t>(n.nozzle), 1, 0});
            m_lossMaxPerInk = std::max<uint16_t>(m_lossMaxPerInk, ++perInk[code]);
        }
        m_lossList = {static_cast<uint16_t>(m_lossEntries.size()), m_lossEntries.data()};
    }

    if (m_pRscDLL != nullptr) m_pRscDLL->SetIRAC(this);

    m_ulLeftOffset = m_pGeometry->GetHConversionValue(m_pGeometry->GetLeftMargin() + m_ulLeftInput, 0);
}

CIRACEngine::~CIRACEngine()
{
    EndJob();
    const CCMN_LOSS_NOZZLE_LIST* mine = &m_lossList;
    g_lossList.compare_exchange_strong(mine, nullptr);
    if (m_pRscDLL != nullptr && m_pRscDLL->GetIRAC() == this) m_pRscDLL->SetIRAC(nullptr);
}

int CIRACEngine::ConvertIRACError(int v)
{
    return v <= 0 ? v : -2000 - v;
}

void CIRACEngine::SetPixelShift(const char* text)
{
    std::memset(m_pixelShift, 0, sizeof m_pixelShift);
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    if (length <= 3) return;
    size_t n = (length - 3) / 2;
    if (n > kPixelShiftMax) n = kPixelShiftMax;
    for (size_t i = 0; i < n; ++i)
        m_pixelShift[i] = static_cast<int8_t>(static_cast<uint8_t>(TwoCharNumber(text + 3 + 2 * i)));
}

int CIRACEngine::StartJob()
{
    _DEBUG_EXPORT(kExportIdentifier, sizeof m_identifier, &m_identifier);
    _DEBUG_EXPORT(kExportPrintData, sizeof m_printData, &m_printData);
    _DEBUG_EXPORT(kExportOption, sizeof m_option, &m_option);
    int rc = m_pBinder->IRAC_StartJob(&m_pInstance, &m_identifier, &m_printData, &m_option, &m_value, &m_host);
    if (rc != 0) return ConvertIRACError(rc);
    m_usHeadLength[0] = m_value.value1;
    m_usHeadLength[1] = m_value.value2;
    // The direct engine lays out its bands by the bits per dot, which it
    // needs before its first page.
    if (DirectEngine()) {
        uint32_t bits = m_ulBitLength;
        rc = m_pBinder->IRAC_SetValue(m_pInstance, kKeyBitLength, &bits);
        if (rc != 0) return ConvertIRACError(rc);
    }
    if (PageQueries()) rc = m_pBinder->IRAC_GetValue(m_pInstance, kKeyUseHead, &m_pUseHead);
    if (rc != 0 || m_lossList.count == 0) return ConvertIRACError(rc);
    // Missing nozzles: the complement goes on with room for 32 pass offsets
    // of the ink with the most of them, in every colour.
    g_lossList.store(&m_lossList);
    ICM_PMC_PARAM complement = {
        static_cast<uint16_t>(std::min<int64_t>(kLossNozzleMaxLimit, int64_t{m_printData.colorNum} * kComplementPasses *
                                                                         m_lossMaxPerInk)),
        static_cast<uint8_t>(kLncModulePmc | kLncModuleCms | kLncModuleNhc)};
    return ConvertIRACError(m_pBinder->IRAC_SetValue(m_pInstance, kKeyComplement, &complement));
}

uint8_t CIRACEngine::QueryLossNozzles(int, int, void** list, int, int, int)
{
    if (list != nullptr) *list = const_cast<CCMN_LOSS_NOZZLE_LIST*>(g_lossList.load());
    return 1;
}

uint8_t CIRACEngine::NotifyComplement(int code, void* record, const void*)
{
    if (code != kNotifyComplementRasters || record == nullptr)
        return 1;
    // Nothing here prints them for the engine; the page's count of rasters
    // no pass prints is the engine's own (value key 12, read at page end).
    QZF_DebugLog("complement rasters left to the host: %u\n",
                 unsigned{static_cast<const NHC_COMPLEMENT_LIST*>(record)->count});
    return 1;
}

void CIRACEngine::ReadUnprintedRasters()
{
    // Engines that keep no such count (the direct engine) answer with a code.
    uint32_t count = 0;
    if (m_pInstance == nullptr || m_pBinder->IRAC_GetValue(m_pInstance, kIracKeyUnprintedRasters, &count) != 0)
        count = 0;
    m_ulUnprinted.store(count, std::memory_order_relaxed);
}

int CIRACEngine::StartPage(CIRACPage* page)
{
    m_ulFirstLine = 0xFFFFFFFFu;
    m_ulEndLine = 0;
    m_ulUnprinted.store(0, std::memory_order_relaxed);
    if (page == nullptr) return ConvertIRACError(kIracErrNullStartPage);
    const int rc = page->GetHalftoneColor(reinterpret_cast<signed char*>(m_inkCodes));
    if (rc != 0) return rc;
    m_rowsPerLine = page->GetRowsPerLine() > 1 ? static_cast<uint32_t>(page->GetRowsPerLine()) : 1u;
    return ConvertIRACError(m_pBinder->IRAC_StartPage(m_pInstance, static_cast<int>(m_ulLeftOffset), m_inkCodes));
}

int CIRACEngine::GetUseHead(IRACS_USE_HEAD** out)
{
    return ConvertIRACError(m_pBinder->IRAC_GetValue(m_pInstance, kKeyUseHead, out));
}

int CIRACEngine::CountDroppedDots(uint64_t* counts, uint32_t colours)
{
    if (m_pInstance == nullptr) return ConvertIRACError(kIracErrNullEndPage);
    IRACS_DROPPED_DOTS record = {colours, counts};
    return ConvertIRACError(m_pBinder->IRAC_GetValue(m_pInstance, kIracKeyDroppedDots, &record));
}

int CIRACEngine::EndPage(int abort)
{
    if (abort != 0) {
        // The count stops where the page stopped. An aborted page ends the
        // engine job; its own answer does not matter.
        ReadUnprintedRasters();
        m_pBinder->IRAC_AbortJob(m_pInstance);
        m_pInstance = nullptr;
        return 0;
    }
    const int rc = m_pBinder->IRAC_EndPage(m_pInstance);
    ReadUnprintedRasters();
    return ConvertIRACError(rc);
}

int CIRACEngine::EndJob()
{
    if (m_pInstance != nullptr) {
        m_pBinder->IRAC_EndJob(m_pInstance);
        m_pInstance = nullptr;
    }
    return 0;
}

int CIRACEngine::RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width)
{
    // The engine's record counts lines in 16 bits; a larger count is refused
    // rather than cut.
    if (count > 0xFFFFu) return ConvertIRACError(kErrCountTooLarge);
    if (m_rowsPerLine > 1 && rows != nullptr) {
        // First colour of each line: the engine finds the others at + c x width.
        m_linePointers.resize(count);
        for (uint32_t k = 0; k < count; ++k) m_linePointers[k] = rows[size_t{k} * m_rowsPerLine];
        rows = m_linePointers.data();
    }
    IRACS_RASTERDATA data = {rows, width, static_cast<uint16_t>(count), first};
    const int rc = m_pBinder->IRAC_DrawData(m_pInstance, &data);
    if (rc != 0) return ConvertIRACError(rc);
    m_ulEndLine = first + count;
    if (first < m_ulFirstLine) m_ulFirstLine = first;
    return 0;
}

int CIRACEngine::GetSwitchingPosition(int* out)
{
    if (!PageQueries()) return 0;
    SwitchingPositions answer = {0, nullptr};
    const int rc = m_pBinder->IRAC_GetValue(m_pInstance, kKeySwitchingPosition, &answer);
    if (rc != 0) return ConvertIRACError(rc);
    if (answer.positions != nullptr) {
        out[0] = static_cast<int>(answer.count);
        for (uint32_t i = 0; i < answer.count; ++i) out[1 + i] = static_cast<int>(answer.positions[i]);
    }
    return 0;
}

int CIRACEngine::GetMinimumLength(int* out)
{
    *out = 0x7FFFFFFF;
    if (!PageQueries()) return 0;
    return ConvertIRACError(m_pBinder->IRAC_GetValue(m_pInstance, kKeyMinimumLength, out));
}

int CIRACEngine::SetSkipLength(uint32_t skip)
{
    if (!PageQueries()) return 0;
    int length = static_cast<int>(int64_t{m_printData.pageLength} - int64_t{skip});
    const int rc = m_pBinder->IRAC_SetValue(m_pInstance, kKeyPageLength, &length);
    if (rc != 0) return ConvertIRACError(rc);
    m_lSkipLength = static_cast<int32_t>(skip);
    return 0;
}

void* CIRACEngine::GetIracResource(int id, void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed)
{
    return IRAC_ServeResourceOfId(id, bytes, size, outSize, mayBeCompressed, &m_host);
}

void CIRACEngine::FreeIracResource(void* buffer)
{
    Mem_Free(buffer);
}
