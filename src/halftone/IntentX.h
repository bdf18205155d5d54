// The page object of the raster-command route: places each band on the
// page, skips blank rows, groups lines for the engine, converts rows and
// halftones them through the band front end into the output module. For
// halftone type 6 one worker thread per ink halftones its plane with its own
// engine instance while the calling thread converts colour and sends lines;
// the workers are started at the page's first hybrid band and live until the
// page ends (or a band fails, or the object goes).
#ifndef QZ_HALFTONE_INTENTX_H
#define QZ_HALFTONE_INTENTX_H

#include <cstdint>
#include <pthread.h>
#include <vector>

#include "halftone/Halftone.h"
#include "platform/ThreadShim.h"

class CIntentX;

// What one hybrid worker is given: who it is, and (written by the calling
// thread under the page's mutex at each band start) the band's work.
struct tagHTWORKERARG {
    int channel;
    CIntentX* page;
    uint32_t lines;  // output lines of the band
    uint32_t lineBase;  // page line of the band's first ring slot
    uint32_t skip;      // upper skip at band start
    uint32_t resetGen;  // switching-position generation at band start
    uint64_t band;      // the band sequence number the worker saw last
};

class CIntentX : public CHalftone {
public:
    // Throws int: the instance-creation code, -204, -205.
    explicit CIntentX(tagHTINITSTRUCT* init);
    ~CIntentX() override;

    int ResetPage(tagHTINITSTRUCT* init) override;
    virtual int ExecBandOut();
    virtual int ExecBandOutNormal();
    virtual int ExecBandOutHybridParallel();
    virtual int ExecEmptyBandOut(uint32_t lines);
    int BandOut(const tagRECT* clip, tagBANDBMP* bitmap, tagBANDBMP* second, const tagRECT* band,
                tagOSDEP3* osdep) override;
    int EmptyPageEndOut(int whole) override;
    int EmptyPageEndFlush(int which) override;
    int GetFlipHBand(tagBANDBMP* bitmap, tagBANDBMP* second, tagRECT* in, tagRECT* out) override;
    int EndPage() override;
    int StartPage() override;
    int GetHalftoneColor(signed char* codes) override;
    int GetDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours) override;

    // Blank tests over pixels [left, right) of a row.
    static bool IsBlankRGBXRaster(const uint8_t* row, int left, int right);
    static bool IsBlankCMYKRaster(const uint8_t* row, int left, int right, int bytesPerPixel);

    int GetExtraHandleCount() const { return m_nExtraHandles; }
    bool IsTwoIntent() const { return m_bTwoIntent; }
    bool IsHybrid() const { return GetJFKHtType() == 6 && m_ulCB != 1; }
    const tagRECT& Window() const { return m_window; }

    // Worker body of the hybrid path (argument: tagHTWORKERARG*).
    static void ThreadFuncDoJFKHTbyEachColorChannel(void* arg);

protected:
    void SetRectPos(const tagRECT* clip, const tagRECT* band);
    int CheckEmptyBand(const tagRECT* band);
    int EmptyBandOut(uint32_t lines);
    int SkipUpperMT();
    uint8_t* RowAt(const tagBANDBMP& bmp, int y) const;
    bool IsBlankRow(const uint8_t* row) const;

    // While the workers run, each worker resets its own instance.
    int ResetChannelPositions() override;
    // Starts one hybrid worker (the thread shim's start).
    virtual int BeginWorker(CTHREAD_STRUCT_tag* thread);

    // Hybrid path (IntentXHybrid.cpp).
    int StartWorkers();
    // Tells the workers to quit and joins them; they are idle (between bands)
    // or stopping (the band's abort flag is set).
    void StopWorkers();
    void WorkerLoop(tagHTWORKERARG* a);
    int HybridWorker(const tagHTWORKERARG& a);
    int OutputToIRAC(uint32_t limit, bool final);
    bool HybridRoom(uint32_t n);
    bool OutputReady(uint32_t limit) const;
    uint32_t SlowestWorker() const;
    void WaitMain();
    void WaitWorker();
    void SignalMain();
    void SignalWorkers();

    void* m_hJFK[1 + kHtMaxExtraHandles] = {};
    int m_nExtraHandles = 0;
    int m_bpp = 1;
    int m_bpp2 = 0;
    bool m_bTwoIntent = false;

    // The current band.
    tagBANDBMP m_bmp{};
    tagBANDBMP m_bmp2{};
    bool m_bIntent = false;
    tagRECT m_window{};  // left, first line, right, last line (band-relative)
    int m_bandHeight = 0;
    int m_hOffset = 0, m_vOffset = 0;
    int64_t m_prevBottom = 0;
    bool m_bBandSeen = false;

    // Deferred-blank mode.
    std::vector<uint8_t> m_blankRow;  // converted once
    std::vector<uint8_t> m_blankIntent;
    uint32_t m_ulDeferred = 0;
    uint32_t m_ulDeferredAfter = 0;
    std::vector<uint8_t> m_rowSpare;  // the converter's spare bytes of one row

    // Hybrid state: rings kept across bands; everything below m_mutex is
    // guarded by it while workers live.
    std::vector<uint8_t> m_inkRing;     // 64 slots x T channels x W
    std::vector<uint8_t> m_outRing;     // 64 slots x colours x S
    uint32_t m_ringW = 0, m_ringS = 0;
    bool m_bPageProduced = false;       // an in-window line of the page was produced
    bool m_bWorkersRunning = false;     // inside a hybrid band (the calling thread's own flag)
    CTHREAD_STRUCT_tag m_threads[kHtMaxExtraHandles] = {};
    tagHTWORKERARG m_args[kHtMaxExtraHandles] = {};
    int m_nWorkers = 0;                 // workers alive (the calling thread's own count)
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_cond = PTHREAD_COND_INITIALIZER;      // the workers wait here
    pthread_cond_t m_condMain = PTHREAD_COND_INITIALIZER;  // the calling thread waits here
    bool m_mainWaiting = false;
    int m_workersWaiting = 0;
    int m_roomWaiters = 0;              // workers waiting for the output position
    uint64_t m_genMain = 0;             // bumped on every change the calling thread waits for
    uint64_t m_genWork = 0;             // bumped on every change the workers wait for
    uint64_t m_band = 0;                // bumped at each band start
    bool m_quit = false;
    int m_workersDone = 0;              // workers through the current band
    uint32_t m_resetGen = 0;            // bumped when new switching positions wait for the workers
    uint32_t m_workerSkip = 0;          // the skip that goes with them
    uint32_t m_head = 0;                // slots written
    uint32_t m_progress[kHtMaxExtraHandles] = {};
    uint32_t m_outPos = 0;              // slots sent
    uint32_t m_prefix = 0;              // blank lines in front of the first slot
    bool m_abort = false;
    int m_workerError = 0;
    uint8_t m_flag[64] = {};            // 1 ink, 0 blank
    uint8_t m_unit[64] = {};            // length of the unit that starts at a slot
    std::vector<uint8_t*> m_ringRows;   // output-ring rows of one unit for SetBufferForRasterOut
};

#endif
