// The pass-engine wrapper as the job object and the band front end see it:
// job and page calls, the line sink, the page queries and the values the job
// reads back after each page. The wrapper that drives the engine derives
// from it; tests put recording fakes in its place.
#ifndef QZ_PASSENGINE_IRAC_H
#define QZ_PASSENGINE_IRAC_H

#include <atomic>
#include <cstdint>

// What the engine's page start asks of the page being started: its output
// ink codes and how many row pointers each line handed to RasterOut carries.
// The band front end's page object provides it, so the pass engine needs
// nothing of the halftone side.
class CIRACPage {
public:
    // Output ink codes of the page (at most 32).
    virtual int GetHalftoneColor(signed char* codes) = 0;
    // Row pointers per line in the arrays handed to RasterOut.
    virtual int GetRowsPerLine() const = 0;

protected:
    CIRACPage() = default;
    ~CIRACPage() = default;
    CIRACPage(const CIRACPage&) = default;
    CIRACPage& operator=(const CIRACPage&) = default;
};

// Head-use record of the engine: count signed bytes, one flag per head.
struct IRACS_USE_HEAD {
    uint32_t count;
    int8_t* flags;
};

// The engine's keyed query entry (instance, key, value out).
using IRACGetValueFunc = int (*)(void* instance, int key, void* value);

class CIRAC {
public:
    CIRAC() = default;
    virtual ~CIRAC() = default;
    CIRAC(const CIRAC&) = delete;
    CIRAC& operator=(const CIRAC&) = delete;

    // Starts the engine job; keeps the two head lengths it answers.
    // 0 or a driver code (engine code v becomes -2000 - v).
    virtual int StartJob() = 0;
    // Asks page for its output ink codes and starts the engine page.
    virtual int StartPage(CIRACPage* page) = 0;
    // 0 and the head-use record, else nonzero and nothing written.
    virtual int GetUseHead(IRACS_USE_HEAD** out) = 0;
    // A cancelled page, once its last line is in: the engine page ends
    // without printing what the engine still holds, and counts receives the
    // dots of it, 3 per colour (small, medium, large; colours in the page's
    // ink-code order, `colours` of them). 0 or a driver code; EndPage(1)
    // follows.
    virtual int CountDroppedDots(uint64_t* counts, uint32_t colours) = 0;
    // abort: the engine job is aborted and forgotten (0).
    virtual int EndPage(int abort) = 0;
    // Ends the engine job when one exists; 0.
    virtual int EndJob() = 0;
    virtual int RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width) = 0;
    // Count and positions of the dither-area switches; nothing written when
    // the engine has none.
    virtual int GetSwitchingPosition(int* out) = 0;
    // 0x7FFFFFFF first, then the lines the page must keep after an upper skip.
    virtual int GetMinimumLength(int* out) = 0;
    virtual int SetSkipLength(uint32_t skip) = 0;

    // The engine instance and its keyed query entry (for banding correction).
    virtual void* GetInstance() const = 0;
    virtual IRACGetValueFunc GetValueEntry() const = 0;

    // What the job reads back: head lengths from the job start, and after each
    // page the printed extent and the upper skip.
    uint16_t GetHeadLengthTop() const { return m_usHeadLength[0]; }
    uint16_t GetHeadLengthBottom() const { return m_usHeadLength[1]; }
    uint32_t GetFirstLine() const { return m_ulFirstLine; }
    uint32_t GetEndLine() const { return m_ulEndLine; }
    int32_t GetSkipLength() const { return m_lSkipLength; }
    // Rasters of the page (from its start) that no pass prints: with missing
    // nozzles, those the engine's complement finds no working nozzle for
    // and leaves to the host, once per ink and raster; saturates.
    uint32_t GetUnprintedRasters() const { return m_ulUnprinted.load(std::memory_order_relaxed); }

protected:
    uint16_t m_usHeadLength[2] = {0, 0};
    uint32_t m_ulFirstLine = 0xFFFFFFFFu;
    uint32_t m_ulEndLine = 0;
    int32_t m_lSkipLength = 0;
    std::atomic<uint32_t> m_ulUnprinted{0};
};

#endif
