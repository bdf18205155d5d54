// Document and page framing of the printer data stream: the base of every
// command sequencer. A job builds one sequencer from its print mode and calls
// the virtual operations at the start and end of the document and of each
// page. Every command is written by the encoder into the scratch buffer and
// handed to the spooler; command groups are bracketed by spooler markers.
//
// The base class holds the shared pieces: the full remote settings block
// (MWCmdRemote.cpp), the job information commands, the unit factors and the
// dot counts. Its start/end operations do nothing.
#ifndef QZ_COMMAND_MWCMD_H
#define QZ_COMMAND_MWCMD_H

#include <cstdint>

#include "command/CPCommandConv.h"
#include "job_records.h"
#include "platform/HostClock.h"
#include "printmode/MediaOpt.h"
#include "printmode/PrtInfo.h"
#include "printstream/SmlData.h"
#include "printstream/TolvaSpooler.h"

// Results of the page being ended, written by the job before each end of page.
struct tagMWPAGERESULT {
    uint32_t ulCancel;      // 1: the page was cancelled
    uint32_t ulPageNo;      // pages of the job so far, this one included
    uint32_t ulFirstLine;   // source lines
    uint32_t ulEndLine;     // source lines; 0 when nothing was printed
    uint32_t ulUpperSkip;   // source lines skipped at the top
    uint32_t ulUncutPages;  // pages finished without a cut (kept here)
    uint32_t ulLastPage;    // 1 on the last page of the job
};

class CLinkRscDLL;

class CMWCmd {
public:
    static constexpr uint16_t kUnset = 0xFFFF;

    // Copies both structures. Throws "Illegal Parameter Exception" when a source
    // or printer resolution is 0 or less, or the spooler is missing.
    CMWCmd(const tagPRTSTRUCT3_12* prt, const tagPRTINFOSTRUCT* info, CTolvaSpooler* spooler,
           CMediaOpt* media, tagCUTCMD* cut, tagTRIMINFO* trim, tagJOBDATA_6* job);

    CMWCmd(const CMWCmd&) = delete;
    CMWCmd& operator=(const CMWCmd&) = delete;

    // The remote block of the start of document.
    virtual void SendStartDoc_RemoteCmd();
    // The "JX" job information.
    virtual void SendJXStartCmd();
    // Source lines to printer units times 10, horizontally and vertically.
    virtual void GetUSFact(tagPOINT* out);
    virtual ~CMWCmd();
    virtual void SendStartDocCmd(int skipHeader);
    virtual void SendStartPageCmd(int nextPage);
    virtual void SendEndPageCmd();
    virtual void SendEndDocCmd();
    // Relative vertical move over n printer lines (blank lines skipped).
    virtual void SendVPosCmd(unsigned n);
    virtual void SetColorOption(int brightness, int contrast, int saturation, int rStrength,
                                int gStrength, int bStrength, int gamma);

    // Hands the first n bytes of the scratch buffer to the spooler.
    void SendCom(unsigned short n);
    void SetMarginValue(uint16_t top, uint16_t bottom);
    // The clock of the "TI" time stamp; taken at construction from the host
    // clock slot (the host's callback or the local clock). Null restores it.
    void SetClock(HostClockFunc clock) { m_clock = clock != nullptr ? clock : GetHostClock(); }
    // Keeps the job's dot counts for the end-of-job "JX": bytes bytes, one
    // 12-byte record per printer plane taken from counts[0..entries) through
    // the print mode's plane map and scaled by its dot scale squared. No
    // counts or no bytes keep nothing; false when the copy cannot be
    // allocated (nothing is kept then either).
    bool SetDotCount(const tagSMLDATA* counts, int entries, int bytes);
    void SetTotalLength(uint32_t length) { m_ulTotalLength = length; }
    uint32_t GetTotalLength() const { return m_ulTotalLength; }
    // The job's link tables (not owned), stored before the start of document.
    void SetLinkRsc(CLinkRscDLL* links) { m_pLinkRsc = links; }
    CLinkRscDLL* GetLinkRsc() const { return m_pLinkRsc; }
    tagMWPAGERESULT& PageResult() { return m_page; }
    const tagMWPAGERESULT& PageResult() const { return m_page; }
    uint32_t GetDotCountSize() const { return m_ulDotCountSize; }
    const uint8_t* GetDotCount() const { return m_pDotCount; }

    // ESC ( d with 32767 zero bytes.
    void SendDummyCom();
    void SendJS_JU_JH_HD_StartCmd();
    void SendJXPredictionInfoCmd();
    void SendJXEndCmd();
    void SendESCKCom();
    void SendLFOfOneHead();

protected:
    // Bits of the three flag words.
    static constexpr uint16_t kRemoteMech = 0x1;         // mechanism settings
    static constexpr uint16_t kRemoteTime = 0x2;         // "TI"
    static constexpr uint16_t kRemoteBanner = 0x20;
    static constexpr uint16_t kRemoteNoBlock = 0x400;    // start of document without remote block
    static constexpr uint16_t kRemoteDimension = 0x1000;
    static constexpr uint16_t kRemoteFeedBin = 0x4000;
    static constexpr uint16_t kRemoteNewSet = 0x8000;    // newer command set

    static constexpr uint16_t kRcD4Off = 0x2;
    static constexpr uint16_t kRcInk = 0x8;
    static constexpr uint16_t kRcJobEnd = 0x20;
    static constexpr uint16_t kRcDryTime = 0x100;
    static constexpr uint16_t kRcDuplex = 0x400;
    static constexpr uint16_t kRcItem6 = 0x800;
    static constexpr uint16_t kRcItem9 = 0x1000;
    static constexpr uint16_t kRcTrailer = 0x2000;

    static constexpr uint32_t kMechSync = 0x1;        // 0x11 run before the header
    static constexpr uint32_t kMechJobInfo = 0x2;     // "JS"/"JU"/"JH"
    static constexpr uint32_t kMechFeed = 0x8;        // "AF"
    static constexpr uint32_t kMechPaperCheck = 0x20;
    static constexpr uint32_t kMechFeedEx = 0x40;     // extended "AF"
    static constexpr uint32_t kMechUser0 = 0x100;
    static constexpr uint32_t kMechPath = 0x220;
    static constexpr uint32_t kMechSeq = 0x1800;
    static constexpr uint32_t kMechSN04 = 0x1000;
    static constexpr uint32_t kMechHostName = 0x2000;
    static constexpr uint32_t kMechMediaId = 0x8000;
    static constexpr uint32_t kMechMediaIdMask = 0x9800;
    static constexpr uint32_t kMechPathAll = 0x11000;
    static constexpr int kMechEsckAtPage = 17;
    static constexpr int kMechHD = 18;
    static constexpr int kMechBlackMode = 19;
    static constexpr int kMechUnidir = 21;
    static constexpr int kMechBidir = 22;
    static constexpr int kMechThickness = 23;
    static constexpr int kMechNoInk = 24;
    static constexpr int kMechNozzle = 25;
    static constexpr int kMechCancelFormat = 26;
    static constexpr int kMechJX = 27;
    static constexpr int kMechColourSetting = 28;
    static constexpr int kMechUser2 = 31;

    // Flags and words of the print mode.
    bool Ex(PrtExFlag f) const { return m_info.ulExFlag[f] != 0; }
    bool Mw(PrtMwFlag f) const { return m_info.ulMwFlag[f] != 0; }
    uint16_t RemoteWord() const { return m_info.usLink11001; }
    uint16_t RemoteCmdWord() const { return m_info.usLink11002_3; }
    uint32_t MechWord() const { return m_info.ulModeFeature; }
    bool Remote(uint16_t mask) const { return (RemoteWord() & mask) != 0; }
    bool RemoteCmd(uint16_t mask) const { return (RemoteCmdWord() & mask) != 0; }
    bool Mech(uint32_t mask) const { return (MechWord() & mask) != 0; }
    bool MechBit(int bit) const { return (MechWord() >> bit) & 1u; }
    bool NewSet() const { return Remote(kRemoteNewSet); }
    bool Roll() const { return Ex(PM_EX_BR); }
    bool Continuous() const { return Ex(PM_EX_SP); }
    bool NoJobInfo() const { return Ex(PM_EX_NJ); }
    static bool On(uint16_t sw) { return sw != kUnset; }
    const tagPRTCMDINFO& Cmd() const { return m_info.stCmd; }

    // Media option of the getter, or false (and 0) when it is not set.
    template <typename T>
    bool Option(int (CMediaOpt::*getter)(T*) const, T& out) const
    {
        out = 0;
        return m_pMediaOpt && (m_pMediaOpt->*getter)(&out) == 1;
    }

    // Sends the command the encoder has just written (n bytes).
    void Send(int n) { if (n > 0) SendCom(static_cast<unsigned short>(n)); }
    void Marker(uint16_t code) { m_pSpooler->SendEscape(code); }
    void SendRaw(const void* data, uint32_t n);
    // Page arithmetic runs in 128 bits: source lengths times page counts
    // times unit factors can pass 64 bits. The wire takes the low 32 bits.
    using Wide = __int128;
    // Source lines to printer units with a factor of GetUSFact.
    static uint32_t Units(Wide lines, int32_t factor) { return static_cast<uint32_t>(lines * factor / 10); }
    // A margin correction; 0 while unset.
    uint32_t TopCorrection() const { return m_usTopMargin == kUnset ? 0 : m_usTopMargin; }
    uint32_t BottomCorrection() const { return m_usBottomMargin == kUnset ? 0 : m_usBottomMargin; }
    // The trim case: a trim record with the borderless or trim flag.
    bool TrimCase() const { return m_pTrimInfo && (Ex(PM_EX_T4) || Ex(PM_EX_TB)); }
    // The feed case: not the automatic sheet feeder and the feed switch on.
    bool FeedCase() const { return m_prt.bin_ID != BIN_ID_ASF && FeedSwitch() != 0; }
    uint32_t FeedSwitch() const { return m_info.ulLink10005; }
    int64_t FeedExtra() const { return m_info.lExtraLength; }
    int64_t PageGap() const { return m_info.lPageExtraLength; }

    // Start-of-document pieces shared by the sequencers.
    void SendSyncRun();
    void SendUnit(bool scaled);
    void SendPageLength();
    void SendPageFormat(uint32_t top);
    void SendPaperDimension();
    uint32_t PageFormatTop() const;

    // Remote-block pieces (MWCmdRemote.cpp), shared with the short blocks.
    uint8_t MediaId() const;
    void SendMediaPaper();
    void SendUserMediaNumber();
    void SendMechanismList(uint16_t platenLimit);
    void SendDryTimeList();
    void SendPaperThickness();
    void SendCutSheetAndAutoCut(bool withBorderless);
    void SendTrimBanner(bool withDefault);
    void SendPaperPath();
    void SendCutPositions();
    void SendHostRemoteBytes();
    void SendUserSetting0();

    // The "JX" job information; the short form is that of CMWCmd_ZRAS2_1.
    void SendJXJobInfo(bool shortForm);
    // End of document of the page-image and page-language routes: "DP" 0
    // and "LD" by the duplex state, then the job end ("JX" or "JE") unless
    // job information is suppressed.
    void SendDuplexDefaultAndJobEnd();

    tagPRTSTRUCT3_12 m_prt;
    tagPRTINFOSTRUCT m_info;
    tagMWPAGERESULT m_page{};
    CMediaOpt* m_pMediaOpt;
    tagCUTCMD* m_pCutCmd;
    tagTRIMINFO* m_pTrimInfo;
    tagJOBDATA_6* m_pJobData;
    CPCommandConv m_conv;  // the scratch command buffer
    uint16_t m_usTopMargin = kUnset;
    uint16_t m_usBottomMargin = kUnset;
    uint8_t* m_pDotCount = nullptr;
    uint32_t m_ulDotCountSize = 0;
    uint32_t m_ulTotalLength = 0;
    CTolvaSpooler* m_pSpooler;
    HostClockFunc m_clock = GetHostClock();
    CLinkRscDLL* m_pLinkRsc = nullptr;

private:
    void FreeDotCount();
};

#endif
