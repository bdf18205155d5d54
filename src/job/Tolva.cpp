// Job set-up: the job object's construction, InitJob with its three route
// tails, the command sequencer and the per-job calibration hooks.
#include "job/Tolva.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "calib/BRS.h"
#include "calib/CDG.h"
#include "calib/CalibDLL.h"
#include "calib/DVQTool.h"
#include "command/CZRAS3V1.h"
#include "command/EncodeBuffer.h"
#include "command/MWCmd.h"
#include "halftone/band/Halftone.h"
#include "halftone/engine/JFKDLL.h"
#include "job/CalibPrinter.h"
#include "passengine/frontend/IRACDLL.h"
#include "passengine/frontend/IRACInit.h"
#include "passengine/frontend/IracMissingNozzles.h"
#include "passengine/frontend/MWOutput.h"
#include "pixelformat/RGBtoRGBX.h"
#include "platform/Mem.h"
#include "printmode/LinkRscDLL.h"
#include "printmode/PrtMode.h"
#include "printstream/TolvaBuffer.h"
#include "printstream/TolvaSpooler.h"

namespace {

// Marks a link value the print mode does not define; the tables and switches below treat it as the
// default case.
constexpr uint16_t kAbsent = 0xFFFF;
// Bit 3 of link value 11006 (the top byte of the feature word): dot counting.
constexpr uint32_t kFeatureDotCount = 0x08000000u;
// Upper bound given to String_Length when CopyString measures a path.
constexpr int kPathLimit = 260;

// The sequencer classes by route and command-set number.
struct MWCmdRow {
    JobRoute route;
    uint16_t set;
    MWCmdClass cls;
};
// CreateMWCmd needs an exact match of route and set number. A set not listed for the route, such
// as set 3 on the raster route, gives TOLVA_ERR_COMMAND_SET, and the kAbsent rows serve modes that
// name no set.
constexpr MWCmdRow kMWCmdRows[] = {
    {JOB_ROUTE_PAGE_IMAGE, kAbsent, MWCMD_ZRAS3}, {JOB_ROUTE_PAGE_IMAGE, 1, MWCMD_ZRAS3_1},
    {JOB_ROUTE_PAGE_LANG, kAbsent, MWCMD_ZRPAGE},  {JOB_ROUTE_RASTER, 1, MWCMD_ZRAS2_1},
    {JOB_ROUTE_RASTER, 2, MWCMD_ZRAS2_2},          {JOB_ROUTE_RASTER, kAbsent, MWCMD_ZRAS2},
};

// Keeps a signed sum inside [0, UINT32_MAX] so the later uint32_t cast cannot wrap.
int64_t Clamp32(int64_t v)
{
    return std::clamp<int64_t>(v, 0, UINT32_MAX);
}

}  // namespace

CTolva::CTolva(int flag) : m_lSourceFlag(flag) {}

CTolva::~CTolva()
{
    FreeInstance();
}

// Page-image is checked first, and InitJobBody never sets both flags.
JobRoute CTolva::GetRoute() const
{
    if (m_ulPageImage) return JOB_ROUTE_PAGE_IMAGE;
    if (m_ulPageLang) return JOB_ROUTE_PAGE_LANG;
    return JOB_ROUTE_RASTER;
}

int CTolva::InitJob(tagPRTSTRUCT3_12* prt, tagOPTION* opt)
{
    // Null inputs and an already started job (state 1) are refused before anything is built.
    if (prt == nullptr || opt == nullptr)
        return Fail(-1);
    // A second set-up would overwrite the running job's objects.
    if (m_ulJobState == 1)
        return Fail(TOLVA_ERR_STATE);
    return Guard(TOLVA_ERR_BUILD, [&] { return InitJobBody(prt, opt); });
}

// The pointers of the working structure that the print mode and the
// sequencers keep are pointed at the job's own copies, so nothing stored
// leads into the caller's memory.
void CTolva::KeepHostRecords(tagPRTSTRUCT3_12* prt)
{
    const CalibPrinter names = GetCalibPrinter();
    m_printerName = names.PrinterName.value_or("");
    m_directoryPath = names.DirectoryPath.value_or("");
    // A block from an earlier set-up is deleted first. The name pointers lead into m_printerName
    // and m_directoryPath, so those strings must live as long as the block. prt->lpBRSData is
    // replaced whatever the host passed.
    delete m_pBRSBlock;
    m_pBRSBlock = new tagBRSDATA{3,       "dummy", nullptr, "dummy", nullptr, 0, nullptr, 0,
                                 names.PrinterName ? m_printerName.c_str() : nullptr,
                                 names.DirectoryPath ? m_directoryPath.c_str() : nullptr};
    prt->lpBRSData = m_pBRSBlock;

    m_mediaCopy = {};
    if (prt->lpMediaOpt != nullptr) {
        // The media record is copied bytewise at the size of the job's copy, and prt then points
        // at that copy.
        std::memcpy(&m_mediaCopy, prt->lpMediaOpt, sizeof m_mediaCopy);
        prt->lpMediaOpt = &m_mediaCopy;
    }
    m_remoteCmd = {};
    m_remoteBytes.clear();
    if (prt->lpRemoteCmd != nullptr) {
        const auto* host = static_cast<const tagREMOTECMD*>(prt->lpRemoteCmd);
        // Bytes are copied only when both pointer and size are set. Otherwise the kept record is
        // {null, 0}; for example, size 16 with null data becomes size 0.
        if (host->lpData != nullptr && host->dwSize > 0) {
            const auto* bytes = static_cast<const uint8_t*>(host->lpData);
            m_remoteBytes.assign(bytes, bytes + host->dwSize);
        }
        m_remoteCmd = {m_remoteBytes.empty() ? nullptr : m_remoteBytes.data(), host->dwSize};
        if (m_remoteCmd.lpData == nullptr) m_remoteCmd.dwSize = 0;
        prt->lpRemoteCmd = &m_remoteCmd;
    }
}

// A null source gives true with dst null. Otherwise the length is measured within kPathLimit and
// length plus terminator are copied into a new array, and err receives the code of the step that
// failed.
bool CTolva::CopyString(const char* src, char*& dst, int& err)
{
    dst = nullptr;
    if (src == nullptr)
        return true;
    size_t n = 0;
    if (String_Length(src, kPathLimit, &n) != 1) {
        err = TOLVA_ERR_STRING_LENGTH;
        return false;
    }
    dst = new char[n + 1];
    if (String_Copy(dst, static_cast<unsigned>(n + 1), src) != 1) {
        err = TOLVA_ERR_STRING_COPY;
        return false;
    }
    return true;
}

int CTolva::InitJobBody(tagPRTSTRUCT3_12* prt, tagOPTION* opt)
{
    // 1. The job's own calibration block and record copies.
    KeepHostRecords(prt);
    // 3. Route.
    m_ulPageImage = (prt->mw_type & MW_TYPE_P3) ? 1 : 0;
    // With both route bits set, the page-image route wins and page-language stays 0.
    m_ulPageLang = !m_ulPageImage && (prt->mw_type & MW_TYPE_QZC) ? 1 : 0;

    // 4. Engine binder and link tables.
    if (m_pJFKDLL == nullptr && m_pLinkRsc == nullptr) {
        m_htFile = opt->lpszHT_File ? opt->lpszHT_File : "";
        m_pJFKDLL = JobMakers().EngineBinder(opt->lpszHT_File ? m_htFile.c_str() : nullptr);
        m_rscFiles.clear();
        m_rscFilePtrs.clear();
        const uint32_t n = opt->lppszRsc_File ? opt->NumRsc : 0;
        for (uint32_t i = 0; i < n; ++i)
            m_rscFiles.emplace_back(opt->lppszRsc_File[i] ? opt->lppszRsc_File[i] : "");
        for (auto& f : m_rscFiles)
            m_rscFilePtrs.push_back(f.data());
        m_pLinkRsc = new CLinkRscDLL(m_rscFilePtrs.data(), static_cast<int>(m_rscFilePtrs.size()));
    }

    // 5. RGB widening.
    if (m_pRGBtoRGBX == nullptr)
        m_pRGBtoRGBX = new CRGBtoRGBX;
    // An RGB source is reported to the print mode as format 7, because Convert will hand on RGBX
    // bands.
    prt->src_format = static_cast<uint32_t>(m_pRGBtoRGBX->GetSrcFormat(static_cast<int>(prt->src_format)));

    // 6. Print mode.
    try {
        // A throwing print-mode constructor is answered here with TOLVA_ERR_BUILD.
        m_pPrtMode = new CPrtMode(prt, m_pLinkRsc);
    } catch (...) {
        return TOLVA_ERR_BUILD;
    }
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();

    // 7. Spooler.
    m_pSpooler = new CTolvaSpooler(static_cast<int>(info.ulExFlag[PM_EX_PK]), opt->lpfuncSpool, opt->hParam);

    // 8. Dot counts: both arrays, or no job. A mode that counts dots and
    // printed without them would leave the count item out of the job's
    // end, which reads as a mode that does not count.
    if (info.ulModeFeature & kFeatureDotCount) {
        // One tagSMLDATA per plane, for the whole job and for the current page.
        const int bytes = info.lNumPlane * static_cast<int>(sizeof(tagSMLDATA));
        m_pJobDots = static_cast<tagSMLDATA*>(Mem_Alloc(bytes));
        m_pPageDots = static_cast<tagSMLDATA*>(Mem_Alloc(bytes));
        if (m_pJobDots == nullptr || m_pPageDots == nullptr)
            return TOLVA_ERR_BUILD;
        m_ulDotBytes = static_cast<uint32_t>(bytes);
    }

    // 9. Geometry.
    const unsigned bits = info.usLink11015 == kAbsent ? prt->bit_p_color : (info.usLink11015 & 3u);
    // Bits per colour come from the low two bits of link value 11015 when it is present, else from
    // the record. The left margin is 0 when the print mode's left-margin switch is on.
    const unsigned left = info.ulLeftMarginSwitch ? 0u : static_cast<unsigned>(prt->src_margin.x);
    m_pTolvaBuffer = new CTolvaBuffer(info.lNumPlane, bits, left, PrintAreaWidth(), prt->src_resolution,
                                      prt->prt_resolution, 2, 1);
    m_ulEndPattern = info.ulEndPattern;

    // 10. Calibration objects.
    SetUpCalibration(prt);

    // 11. Path copies.
    int err = 0;
    // Only the first resource path is kept as m_pszRscFile.
    if (!CopyString(prt->lpszHMM_File, m_pszHMMFile, err) ||
        !CopyString(opt->lppszRsc_File && opt->NumRsc ? opt->lppszRsc_File[0] : nullptr, m_pszRscFile, err))
        return err;

    // 12. The media copy was taken with the host records (step 1).
    // 13. Job data.
    if (prt->lpJobData != nullptr && bCachesJOBDATA(prt->lpJobData) != 1)
        return m_lStatus;
    // 14. Trim copy.
    m_trimCopy = {};
    // The layout offset follows the trim copy whenever one is given. The raster tail resets it to
    // {0, 0} when trimming does not apply.
    if (prt->lpTrimInfo != nullptr) {
        std::memcpy(&m_trimCopy, prt->lpTrimInfo, sizeof m_trimCopy);
        m_ptLayoutOffset = m_trimCopy.layout_offset;
    }
    // 15. The calibration block stays with the job until FreeInstance.

    // 16. Route tail.
    if (m_ulPageImage) return InitJob_ZRAS3(prt, opt);
    if (m_ulPageLang) return InitJob_ZRPAGE(prt, opt);
    return InitJob_ZRAS2(prt, opt);
}

void CTolva::SetUpCalibration(const tagPRTSTRUCT3_12* prt)
{
    // Reads the block built in KeepHostRecords, so it must run after that call.
    const tagBRSDATA& b = *m_pBRSBlock;
    if ((prt->mw_type & MW_TYPE_BRS) && m_pBRSDLL == nullptr)
        m_pBRSDLL = new CBRSDLL(b.lpszBRS_File);
    if (m_pDVQTool == nullptr)
        m_pDVQTool = new CDVQTool;
    m_pDVQTool->CreateFilePathName(b.lpszPrinterName, b.lpszDirectoryPath);
    // The CDG objects are built once. Without a CDG file neither calibration vector is loaded.
    if (b.lpszCDG_File == nullptr || m_pCDGDLL != nullptr)
        return;
    m_pCDGDLL = new CCDGDLL(b.lpszCDG_File);
    m_pCDG = new CCDG(m_pCDGDLL, m_pLinkRsc->GetInstanceHandle(0));
    // Host data wins. Otherwise the tool's file is opened and its bytes copied, and if neither
    // gives data the vector stays empty.
    auto load = [](const void* data, uint32_t size, int (CDVQTool::*open)(), const CFILECTRL& file,
                   CDVQTool* tool, std::vector<uint8_t>& out) {
        out.clear();
        if (data != nullptr && size > 0) {
            out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        } else if ((tool->*open)() == 1 && file.m_uiSize > 0 && file.m_pData != nullptr) {
            const auto* p = static_cast<const uint8_t*>(file.m_pData);
            out.assign(p, p + file.m_uiSize);
        }
    };
    // Raster calibration is loaded only when a BRS engine exists; SetBRS reads it.
    if (m_pBRSDLL != nullptr)
        load(b.lpRasterCalibData, b.nRasterCalibDataSize, &CDVQTool::OpenRCFile, m_pDVQTool->GetRCFile(),
             m_pDVQTool, m_rasterCalib);
    load(b.lpIMSCalibData, b.nIMSCalibDataSize, &CDVQTool::OpenIMSFile, m_pDVQTool->GetIMSFile(), m_pDVQTool,
         m_imsCalib);
}

uint32_t CTolva::PrintAreaWidth() const
{
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    // With EX_OPTION_QZ the extended print area is used instead of the plain one.
    return static_cast<uint32_t>(p.ex_option & EX_OPTION_QZ ? p.src_print_area_ex.x : p.src_print_area.x);
}

// Print-area height of the same area plus the print mode's extra length.
uint32_t CTolva::PrintAreaHeight() const
{
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const int64_t h = p.ex_option & EX_OPTION_QZ ? p.src_print_area_ex.y : p.src_print_area.y;
    // For example, an area height of 1000 with an extra length of -1200 gives 0, not a wrapped
    // value.
    return static_cast<uint32_t>(Clamp32(h + m_pPrtMode->GetPrtInfo().lExtraLength));
}

bool CTolva::TrimApplies() const
{
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    // Trimming applies only when a trim record was copied (nonzero version) and the record asks
    // for T4 or TB.
    return m_trimCopy.version != 0 && (p.ex_option & (EX_OPTION_T4 | EX_OPTION_TB));
}

uint32_t CTolva::FlagB() const
{
    const tagPRTINFOSTRUCT& i = m_pPrtMode->GetPrtInfo();
    // Gives 1 only when QZ is set, BR and T4 are both clear, and FlagA is 0; every other case
    // gives 0.
    if (i.ulExFlag[PM_EX_QZ] && !i.ulExFlag[PM_EX_BR] && !i.ulExFlag[PM_EX_T4])
        return i.ulFlagA == 0 ? 1 : 0;
    return 0;
}

int CTolva::InitJob_ZRAS2(tagPRTSTRUCT3_12* prt, tagOPTION* opt)
{
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    if (m_pIRACDLL == nullptr) {
        m_mwFile = opt->lpszMW_File ? opt->lpszMW_File : "";
        m_pIRACDLL = JobMakers().PassEngineBinder(opt->lpszMW_File ? m_mwFile.c_str() : nullptr);
    }
    tagIRACINITSTRUCT init{};
    // With trimming, the width and length come from the trim record's T4-based area and its offset
    // is kept. Without it, the print area is used and the offset is cleared.
    if (TrimApplies()) {
        init.ulLineWidth = static_cast<uint32_t>(m_trimCopy.src_t4base_parea_ex.x);
        init.ulPageLength = static_cast<uint32_t>(m_trimCopy.src_t4base_parea_ex.y);
        m_ptLayoutOffset = m_trimCopy.layout_offset;
    } else {
        init.ulLineWidth = PrintAreaWidth();
        init.ulPageLength = PrintAreaHeight();
        m_ptLayoutOffset = {0, 0};
    }

    // Head information: {version, -> {switch, option value}}.
    if (prt->lpHeadInfo != nullptr) {
        const auto* head = static_cast<const tagHEADINFO*>(prt->lpHeadInfo);
        if (head->lpData != nullptr) {
            // Switch 1 takes the option value and switch 0 leaves it 0, while a higher switch
            // fails. Null data fails only for head-info version 1.
            if (head->lpData[0] == 1)
                init.cOptionValue = static_cast<int8_t>(head->lpData[1]);
            else if (head->lpData[0] > 1)
                return TOLVA_ERR_MODE;
        } else if (head->version == 1) {
            return TOLVA_ERR_MODE;
        }
    }

    // This route needs link value 11025; without it the job fails with TOLVA_ERR_MODE.
    if (info.usModeId11025 == kAbsent)
        return TOLVA_ERR_MODE;
    auto part = [](uint16_t v) { return v == kAbsent ? 0u : static_cast<uint32_t>(v & 0xFF); };
    // Each link value gives its low byte, and an absent one gives 0. For example, 0x12, absent,
    // 0x03 and 0x01 give 0x01030012.
    m_ulModeId = part(info.usModeId11025) + (part(info.usModeId11035) << 8) + (part(info.usModeId11036) << 16) +
                 (part(info.usModeId11037) << 24);

    init.pSendContext = m_pSpooler;
    init.pfnSend = &SLSpoolerSendDataIRAC;
    init.pIRACDLL = m_pIRACDLL;
    init.pRscDLL = m_pLinkRsc;
    init.pTolvaBuffer = m_pTolvaBuffer;
    init.pszPixelShift = info.ulPixelShift ? prt->lpSBString : nullptr;
    init.ptLayoutOffset = m_ptLayoutOffset;
    init.ulT4 = info.ulExFlag[PM_EX_T4];
    init.ulBanner = info.ulExFlag[PM_EX_BR];
    init.ulFlagA = info.ulFlagA;
    init.ulFlagB = FlagB();
    init.ulOptionFlag = info.ulExFlag[PM_EX_BS];
    init.ulModeId = m_ulModeId;
    init.pMWCmd = m_pMWCmd;
    init.pInkInfoTbl = prt->lpInkInfo_Tbl;
    init.ulBitLength = m_pTolvaBuffer->GetBits();
    init.ulPaperSourceSwitch = static_cast<uint32_t>(info.lPaperSource);
    init.ulDirectEngine = info.ulDirectEngine;
    init.pMissingNozzles = IRAC_GetHostMissingNozzles(&init.ulMissingNozzleCount);

    // A nonzero StartJob result is returned unchanged and the job state stays unset.
    m_pOutput = JobMakers().OutputModule(&init);
    const int r = m_pOutput->GetIRAC()->StartJob();
    if (r != 0)
        return r;
    m_ulJobState = 1;
    return 0;
}

int CTolva::InitJob_ZRAS3(tagPRTSTRUCT3_12*, tagOPTION*)
{
    // Reads the print mode's copy of the record, not the argument.
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    tagPOINT margin = p.src_margin;
    // When trimming applies, the layout offset moves the margin passed to the templates.
    if (TrimApplies()) {
        m_ptLayoutOffset = m_trimCopy.layout_offset;
        margin.x += m_ptLayoutOffset.x;
        margin.y += m_ptLayoutOffset.y;
    }
    const int32_t extra = info.lExtraLength;
    const tagPOINT sheet{p.src_paper_size.x, p.src_paper_size.y + extra};
    const tagPOINT area{p.src_print_area_ex.x, p.src_print_area_ex.y + extra};

    // Template versions 0, 1 and absent choose the first template class and 2 the second; any
    // other version fails with TOLVA_ERR_BUILD.
    switch (info.usTemplateVersion) {
    case 0:
    case 1:
    case kAbsent:
        m_pZRAS3 = new CZRAS3V1_1(p.src_resolution, p.prt_resolution, sheet, area, margin);
        break;
    case 2:
        m_pZRAS3 = new CZRAS3V1_2(p.src_resolution, p.prt_resolution, sheet, area, margin);
        break;
    default:
        return TOLVA_ERR_BUILD;
    }
    EncodeBufferKind kind;
    switch (info.usEncoderKind) {
    case 0:
    case kAbsent: kind = ENCODE_JPEG_PLUS; break;
    case 1: kind = ENCODE_RHV2; break;
    case 2: kind = ENCODE_JPEG; break;
    default: return TOLVA_ERR_BUILD;
    }
    // The height is the extended area plus the extra length, floored at 0. CreateMWCmd runs only
    // after this, so the sequencer receives both the templates and the encoder.
    m_pEncodeBuffer = JobMakers().EncodeBuffer(kind, m_pSpooler, m_pZRAS3, static_cast<uint32_t>(std::max(area.y, 0)));
    const int r = CreateMWCmd();
    if (r != 0)
        return r;
    m_ulJobState = 1;
    return 0;
}

int CTolva::InitJob_ZRPAGE(tagPRTSTRUCT3_12*, tagOPTION*)
{
    // Only the sequencer is built on this route, so its arguments carry whatever templates and
    // encoder pointers the job holds.
    const int r = CreateMWCmd();
    if (r != 0)
        return r;
    m_ulJobState = 1;
    return 0;
}

int CTolva::CreateMWCmd()
{
    if (m_pPrtMode == nullptr || m_pSpooler == nullptr)
        return Fail(TOLVA_ERR_STATE);
    return Guard(TOLVA_ERR_BUILD, [&] {
        const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
        const JobRoute route = GetRoute();
        // Each route reads its own command-set link value from the print mode.
        const uint16_t set = route == JOB_ROUTE_PAGE_IMAGE ? info.usCmdSetPageImage
                             : route == JOB_ROUTE_PAGE_LANG ? info.usCmdSetPageLang
                                                            : info.usCmdSetRaster;
        const auto row = std::find_if(std::begin(kMWCmdRows), std::end(kMWCmdRows),
                                      [&](const MWCmdRow& r) { return r.route == route && r.set == set; });
        if (row == std::end(kMWCmdRows))
            return static_cast<int>(TOLVA_ERR_COMMAND_SET);
        const tagMWCMDARGS args{&m_pPrtMode->GetPrtStruct(), &info,           m_pSpooler,
                                m_pPrtMode->GetMediaOpt(),   m_pPrtMode->GetCutCmd(), m_pPrtMode->GetTrimInfo(),
                                m_pPrtMode->GetJobData(),    m_pZRAS3,        m_pEncodeBuffer};
        // The old sequencer is freed and the pointer cleared before the maker runs, so a throwing
        // maker leaves null behind, not a freed pointer.
        delete m_pMWCmd;
        m_pMWCmd = nullptr;
        m_pMWCmd = JobMakers().Sequencer(row->cls, args);
        // Only the raster route, and only once an output module exists, passes the pass engine's
        // head lengths on as margins.
        if (route == JOB_ROUTE_RASTER && m_pOutput != nullptr) {
            const CIRAC* irac = m_pOutput->GetIRAC();
            m_pMWCmd->SetMarginValue(irac->GetHeadLengthTop(), irac->GetHeadLengthBottom());
        }
        return 0;
    });
}

int CTolva::SetCDG(int halftoneType, int colorCorrection)
{
    if (m_pCDG == nullptr || m_pPrtMode == nullptr)
        return 0;
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    _CDG_PRINT_MODE_INFO mode{};
    // When prt_format is PRT_FORMAT_PRINTER, link value 11016 is sent in its place.
    mode.prt_format = p.prt_format == PRT_FORMAT_PRINTER ? info.usLink11016 : p.prt_format;
    mode.printer_value = static_cast<uint32_t>(info.lLink10000);
    mode.color_correction = static_cast<uint32_t>(colorCorrection);
    mode.cm_sub_type = static_cast<int16_t>(info.usLink11014);
    mode.halftone_type = static_cast<uint32_t>(halftoneType);
    mode.resolution_x = static_cast<uint32_t>(p.prt_resolution.x);
    mode.resolution_y = static_cast<uint32_t>(p.prt_resolution.y);
    mode.bit_p_color = p.bit_p_color;
    // The mode id is 0 whenever link 11025 is absent, whatever m_ulModeId holds.
    mode.mode_id = info.usModeId11025 == kAbsent ? 0 : m_ulModeId;
    m_pCDG->SetPrintModeInfo(m_ulPageImage ? CDG_MODE_PAGE_IMAGE : CDG_MODE_RASTER, &mode);
    return 0;
}

int CTolva::SetBRS()
{
    // Nothing to set up: 0, and the status field is left as it is.
    if (m_pBRSDLL == nullptr || m_pBRS != nullptr || m_pPrtMode == nullptr)
        return 0;
    const tagPRTSTRUCT3_12& p = m_pPrtMode->GetPrtStruct();
    const tagPRTINFOSTRUCT& info = m_pPrtMode->GetPrtInfo();
    tagBRSINITSTRUCT init{};
    init.pBRSDLL = m_pBRSDLL;
    init.printerValue = static_cast<uint32_t>(info.lLink10000);
    init.highSpeed = (p.mw_type & MW_TYPE_HS) ? 1 : 0;
    init.banner = info.ulExFlag[PM_EX_BR];
    init.t4 = info.ulExFlag[PM_EX_T4];
    init.flagA = info.ulFlagA;
    init.flagB = FlagB();
    init.paperSourceSwitch = static_cast<uint32_t>(info.lPaperSource);
    init.pszCorrectionFile = nullptr;
    init.pCorrectionData = nullptr;
    // Correction data is used only when the CDG's raster calibration generates with result 0.
    if (m_pCDG != nullptr && !m_rasterCalib.empty() &&
        m_pCDG->GenerateRasterCalib(m_rasterCalib.data(), static_cast<int>(m_rasterCalib.size())) == 0)
        init.pCorrectionData = const_cast<void*>(m_pCDG->GetResultData(CDG_KIND_RASTER_CALIB));
    const uint32_t length = TrimApplies() ? static_cast<uint32_t>(m_trimCopy.src_t4base_parea_ex.y) : PrintAreaHeight();
    // The page length is scaled by the buffer's vertical ratio when a buffer exists.
    init.pageLength = m_pTolvaBuffer ? m_pTolvaBuffer->GetVRatioValue(length) : length;
    if (m_pOutput != nullptr) {
        init.pIracInstance = m_pOutput->GetIRAC()->GetInstance();
        init.pfnGetValue = m_pOutput->GetIRAC()->GetValueEntry();
    }
    // With no correction file or data there is nothing to start, and 0 is returned.
    if (init.pszCorrectionFile == nullptr && init.pCorrectionData == nullptr)
        return 0;
    // On success, m_lStatus is put back to its value from before the start.
    const int32_t kept = m_lStatus;
    const int r = Guard(TOLVA_ERR_BUILD, [&] {
        m_pBRS = new CBRS(&init);
        const int s = m_pBRS->StartBRS();
        // A StartBRS result of -5603 drops the BRS object and counts as success.
        if (s == -5603) {
            delete m_pBRS;
            m_pBRS = nullptr;
            return 0;
        }
        return s;
    });
    if (r == 0)
        m_lStatus = kept;
    return r;
}

int CTolva::SendStartDocCmd()
{
    if (m_pMWCmd == nullptr)
        return Fail(TOLVA_ERR_STATE);
    return Guard(TOLVA_ERR_SEND, [&] {
        m_pMWCmd->SetLinkRsc(m_pLinkRsc);
        // m_ulRebuild is passed to the sequencer as an int.
        m_pMWCmd->SendStartDocCmd(static_cast<int>(m_ulRebuild));
        return 0;
    });
}

void CTolva::SetPageStateForTest(uint32_t pageOpen, uint32_t continuous, uint32_t pages, uint32_t accumulated,
                                 uint32_t lastBandLine)
{
    // Writes the page counters directly, without any of the checks the page calls make.
    m_ulPageOpen = pageOpen;
    m_ulContinuous = continuous;
    m_ulPageCounter = pages;
    m_ulAccumLength = accumulated;
    m_ulLastBandLine = lastBandLine;
}
