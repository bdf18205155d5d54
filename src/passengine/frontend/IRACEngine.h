// The pass-engine wrapper that drives the engine: it builds the engine's
// argument records and host callback table from the job's init block,
// forwards job, page and line calls through the binder, maps engine codes
// into the driver's (v > 0 becomes -2000 - v) and serves the engine's
// resource requests, as the resource binder's registered provider.
#ifndef QZ_PASSENGINE_IRACENGINE_H
#define QZ_PASSENGINE_IRACENGINE_H

#include <cstdint>
#include <vector>

#include "passengine/complement/Ccmn.h"
#include "passengine/frontend/IRAC.h"
#include "passengine/frontend/IRACDLL.h"
#include "passengine/frontend/IRACInit.h"
#include "passengine/frontend/IracTypes.h"
#include "platform/RscDLL.h"

class CTolvaBuffer;

class CIRACEngine : public CIRAC, public CIracResourceProvider {
public:
    static constexpr uint32_t kFixedPageLength = 21543311;
    static constexpr int kPixelShiftMax = 32;

    // Throws "Illegal Parameter Exception" without a binder or geometry.
    explicit CIRACEngine(const tagIRACINITSTRUCT* init);
    // Ends the engine job and unregisters from the resource binder.
    ~CIRACEngine() override;

    int StartJob() override;
    int StartPage(CIRACPage* page) override;
    int GetUseHead(IRACS_USE_HEAD** out) override;
    int CountDroppedDots(uint64_t* counts, uint32_t colours) override;
    int EndPage(int abort) override;
    int EndJob() override;
    // A count above 0xFFFF is refused with -2014.
    int RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width) override;
    int GetSwitchingPosition(int* out) override;
    int GetMinimumLength(int* out) override;
    int SetSkipLength(uint32_t skip) override;
    void* GetInstance() const override { return m_pInstance; }
    IRACGetValueFunc GetValueEntry() const override { return m_pBinder->m_proc.GetValue; }

    void* GetIracResource(int id, void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed) override;
    void FreeIracResource(void* buffer) override;

    // v <= 0 unchanged, v > 0 becomes -2000 - v.
    static int ConvertIRACError(int v);
    // The per-colour shifts of a pixel-shift text: three characters skipped,
    // then up to 32 two-character decimal numbers.
    void SetPixelShift(const char* text);

    // The records as built, for the job's dumps and for tests.
    const IRACS_IDENTIFIER& Identifier() const { return m_identifier; }
    const IRACS_PRINTDATA_INFO& PrintData() const { return m_printData; }
    const IRACS_OPTION& Option() const { return m_option; }
    const QZF_COMMON& HostTable() const { return m_host; }
    const int8_t* InkCodes() const { return m_inkCodes; }
    uint32_t LeftOffset() const { return m_ulLeftOffset; }
    // The host's missing nozzles as the engine's query answers them.
    const CCMN_LOSS_NOZZLE_LIST& LossNozzles() const { return m_lossList; }

    // Host slot 15: the list of the job that set the complement on (null
    // when none runs); always answered. Slot 14: the complement rasters left
    // to the host are logged by count and accepted.
    static uint8_t QueryLossNozzles(int a, int b, void** list, int c, int d, int e);
    static uint8_t NotifyComplement(int code, void* record, const void* table);

private:
    // The engine's count of the page's rasters no working nozzle prints,
    // into GetUnprintedRasters (0 where the engine keeps none).
    void ReadUnprintedRasters();
    bool PageQueries() const { return (m_option.flags & kIracOptionPageQueries) != 0; }
    bool DirectEngine() const { return (m_option.flags & kIracOptionDirectEngine) != 0; }

    CIRACDLL* m_pBinder;
    CTolvaBuffer* m_pGeometry;
    CRscDLL* m_pRscDLL;
    IRAC_INSTANCE_DEF* m_pInstance = nullptr;
    uint32_t m_ulLeftOffset = 0;
    uint32_t m_ulLeftInput;
    uint32_t m_ulFixedLength;
    uint32_t m_ulRollSelector;
    uint32_t m_ulBitLength;  // bits per dot, handed to the direct engine at job start
    IRACS_IDENTIFIER m_identifier{};
    IRACS_PRINTDATA_INFO m_printData{};
    IRACS_OPTION m_option{};
    int8_t m_pixelShift[kPixelShiftMax] = {};
    IRACS_VALUE m_value{};
    QZF_COMMON m_host{};
    IRACS_USE_HEAD* m_pUseHead = nullptr;
    int8_t m_inkCodes[kPixelShiftMax] = {};
    // The page object hands one row pointer per line and colour, the colours
    // of a line lying one after the other at the line width; the engine reads
    // one pointer per line and steps through the colours itself.
    uint32_t m_rowsPerLine = 1;
    std::vector<uint8_t*> m_linePointers;
    std::vector<CCMN_LOSS_NOZZLE_ENTRY> m_lossEntries;
    CCMN_LOSS_NOZZLE_LIST m_lossList{};
    uint16_t m_lossMaxPerInk = 0;  // most entries of one ink code
};

#endif
