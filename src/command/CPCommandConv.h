// Printer command byte encoder. The object is the sequencer's 512-byte
// scratch command buffer: every member writes one command at its start and
// returns the byte count, which the caller then hands to the spooler.
// Nothing else is kept between calls.
//
// Multi-byte parameters go out little-endian, except the year of "TI" and
// the page-language ink duty, which are big-endian.
#ifndef QZ_COMMAND_CPCOMMANDCONV_H
#define QZ_COMMAND_CPCOMMANDCONV_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// One command parameter on the wire: value, width in bytes, byte order.
struct CommandArg {
    uint32_t value;
    uint8_t width;
    bool bigEndian;
};

class CPCommandConv {
public:
    static constexpr std::size_t kScratchSize = 512;

    // Ink plane index -> colour code of `SelectColor`.
    static constexpr std::array<uint8_t, 4> PlaneToColor{2, 1, 4, 0};
    // Ink plane index -> (density byte, colour byte) as one u16 whose
    // little-endian bytes are density then colour; goes unchanged into
    // `SelectColorLt`.
    static constexpr std::array<uint16_t, 6> PlaneToWColor{0x0200, 0x0100, 0x0400,
                                                           0x0000, 0x0201, 0x0101};

    static uint32_t EndianConvert_4byte(uint32_t v);

    const uint8_t* Data() const { return m_buf.data(); }

    // ESC commands.
    int ResetPrinter();
    int SelectUnidir(uint8_t a);
    int SetUnit(uint8_t a);
    int SetUnitEx(uint16_t a, uint16_t b);
    int SetDataProcSetting(const uint8_t* data, int n);
    int SelectBin(uint8_t a);
    int SelectPrinterMW(uint8_t a);
    int SelectPrinterMWEx(uint8_t a, uint8_t b, uint8_t c);
    int SelectDotsize(uint16_t a);
    int SelectDotsizeEx(uint16_t a);
    int SelectBlackPrintMode(uint8_t a);
    int SelectDriverColorSetting(uint8_t a);
    int SelectMonoMode(uint16_t a);
    int SetPageLength(uint16_t a);
    int SetPageLengthEx(uint32_t a);
    int SetPageFormat(uint16_t a, uint16_t b);
    int SetPageFormatEx(uint32_t a, uint32_t b);
    int SetPaperDimension(uint32_t a, uint32_t b);
    int SetRelFineHPos(uint16_t a);
    int CarriageReturn();
    int FormFeed();
    int LineFeed();
    int SetAbsHPos(uint16_t a);
    int SetRelHPos(uint16_t a);
    int SetAbsVPos(uint16_t a);
    int SetRelVPos(uint16_t a);
    int SetRelVPosV2(uint32_t a);
    int SetRelVPosV3(uint32_t a);
    int SelectColorLt(uint16_t a);
    int ForcePrint();
    int SetGraphicsMode();
    int SelectPrintSpeed(uint8_t a);
    int PrintRasterGraphics(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t e);
    int SelectColor(uint8_t a);
    int SetImageResolution(uint16_t a, uint16_t b);
    int SetNextPage(uint8_t a);
    int SetOverprint(uint8_t a);
    int SetLineAdvanceAmount(uint8_t a);
    int SendESC();

    // Fixed sequences.
    int StartRemote();
    int EndRemote();
    int SendD4OffMode();
    int StartZRAS3Mode();
    int EndZRAS3Mode();
    int StartZRPageMode();
    int EndZRPageMode();
    int SendBlank(int n);

    // Remote commands: two letters, u16 payload length, payload.
    int LoadDefault();
    int SetMechSeq(uint8_t a);
    int SetGapSeq(uint8_t a);
    int SelectMechSeq(uint8_t a, uint8_t b);
    int SelectMechSeq_04H(uint8_t a, uint16_t n, const uint8_t* data);
    int SelectMechSeq_04HVer3();
    int SetAdjustFeed(uint8_t a, uint16_t b, uint16_t c, uint8_t d);
    int SetAdjustFeedEx(uint8_t a, uint8_t b, uint16_t c, uint16_t d, uint8_t e, uint8_t f);
    int SelectZRAS2();
    int SetCompKMode(uint8_t a);
    int SetFeedMode(uint8_t a);
    int SetNoSmearMode(uint8_t a);
    int SetBannerMode(uint8_t a);
    int SetCutLineMode(uint8_t a);
    int SetOutTray(uint8_t a);
    int SetUserMediaNumber(uint8_t a, uint8_t b);
    int SetImageType(uint8_t a, uint8_t b);
    int SetPrintingModeCustom(int n, const uint8_t* data);
    int SetIracRscComHeader(uint16_t n);
    int SetTrimBannerMode(uint8_t a, uint8_t b);
    int SetAutoTearOffMode(uint8_t a);
    int SetPaperChkMode(uint8_t a);
    int SetMedia(uint8_t a);
    int SetPaperSize(uint8_t a, uint8_t b, uint16_t c, uint16_t d);
    int SetPaperPathMode(uint8_t a, uint8_t b);
    int SetSimmCopyMode();
    int EndSimmCopyMode();
    int SetCopyNum(uint16_t a);
    int SetInkRest(uint8_t a);
    int JobStart(const uint8_t* data, uint16_t n);
    int JobUserName(const uint8_t* data, uint16_t n);
    int JobHostName(const uint8_t* data, uint16_t n, uint8_t a, uint32_t b);
    int SetHDdata(const uint8_t* data, uint16_t n, uint8_t a);
    int JobEnd();
    int SetJXCommand(uint16_t n, const uint8_t* data);
    int SetParaInOut(uint8_t a);
    int SetDuplex(uint8_t a);
    int SetTimeStamp(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                     uint8_t second);
    int SetDataNum(uint16_t a, uint16_t b);
    int SetCutPos(uint8_t a, uint8_t b, uint8_t c, uint32_t d);
    int SetMediaPaperID(uint8_t a, uint8_t b);
    int SetUserSetting(uint8_t a, uint8_t b);
    int SetNozzleCheck(uint8_t a);
    int SetFineMode(uint8_t a);
    int SetInk(uint8_t a);
    int SetAutCutMode(uint8_t a);
    int SetPaperThick(uint8_t a);
    int SetPaperThick2(uint8_t a, uint8_t b);
    int SetDryTime(uint8_t a, uint16_t b);

    // Page-language commands with binary data.
    int GS_SetMW(uint8_t a, uint8_t b);
    int GS_SetPrintDir(int a);
    int GS_SetDotSize(uint8_t a);
    int GS_SetColorOption(int a, int b, int c, int d, int e, int f);
    int GS_SetInkDuty(int a);

    // Page-language commands routed through the formatter, which writes
    // nothing: each returns 0.
    int WriteZRPage(char* out, const char* format, ...);
    int GS_SetGamma(int a);
    int GS_SetLogBandMode();
    int GS_SetLogBandPrnDir();
    int GS_SetColor(int a);
    int GS_SetPaperSize(int a, int b);
    int GS_SetPrintAreaY(int a, int b);
    int GS_SetPrintAreaX(int a, int b);
    int GS_SetPrintRes(int a, int b);
    int GS_SetRenderRes(int a, int b);
    int GS_SetMinUnit(int a);
    int GS_SetMemoryMode();
    int GS_HardReset();
    int GS_SetDriverPageMode();

private:
    // Writes the fixed bytes, then the arguments in order; returns the count.
    int Emit(std::string_view fixed, std::initializer_list<CommandArg> args = {},
             std::span<const uint8_t> data = {});
    // Remote command with a data run: letters, u16 payload length, lead,
    // data, tail. The data is cut so the command fits the scratch buffer;
    // `appended` counts bytes the caller sends after the command itself.
    int Framed(std::string_view letters, std::initializer_list<CommandArg> lead,
               std::span<const uint8_t> data, std::initializer_list<CommandArg> tail = {},
               uint32_t appended = 0);
    // Base unit shared by SetUnitEx and SetImageResolution; 0 refuses.
    static uint32_t BaseUnit(uint16_t a, uint16_t b);

    char* ZRPageOut() { return reinterpret_cast<char*>(m_buf.data()); }

    std::array<uint8_t, kScratchSize> m_buf{};
};

#endif
