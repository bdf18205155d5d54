// The page object of the raster-command route: places each band on the
// page, skips blank rows, groups lines for the engine, converts rows and
// halftones them through the band front end into the output module. For
// halftone type 6 one worker thread per ink halftones its plane with its own
// engine instance while the calling thread converts colour and sends lines;
// the workers are started at the page's first hybrid band and live until the
// page ends (or a band fails, or the object goes). Once the upper skip has
// ended, a small pool of conversion threads (each with an engine instance of
// its own) converts the queued lines' colour for them, so the calling thread
// only walks the bands, copies rows and sends. Once the page's upper
// skip has ended, a band call returns as soon as its lines are queued: the
// workers go on with them, and the finished lines are sent in order by the
// later calls (at the latest at the page end or before anything that reads
// the engine instances or sends lines of its own). For matrix dither (type
// 3) a fixed pool of band workers, each with an engine instance of its own,
// converts and halftones whole line groups the same way once the upper skip
// has ended (IntentXMatrix.cpp).
#ifndef QZ_HALFTONE_INTENTX_H
#define QZ_HALFTONE_INTENTX_H

#include <cstdint>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

#include "halftone/band/Halftone.h"
#include "platform/ThreadShim.h"

class CIntentX;
struct tagHTMATRIXPOOL;

// The hybrid path's skip for a band that starts before the page's upper skip
// has ended: every line lies above it.
constexpr uint32_t kHtSkipNotEnded = UINT32_MAX;

// Slots of the hybrid path's ink and output rings (units in flight).
constexpr uint32_t kHtRingSlots = 64;

// Conversion threads of the hybrid path, and the ink units queued for them.
constexpr int kHtMaxConverters = 2;
constexpr uint32_t kHtConvUnits = 16;

// Band workers of the matrix path (and whether the hybrid path starts its
// per-ink workers): QZ_THREADS=<n> in the environment, else one per
// processor (at least 2, at most 16); 1 runs every band on the calling thread.
int HtBandWorkerCount();

// What the serial line walk does with each group of lines inside the window
// and with the blank output lines of each source line outside it.
class CHtLineSink {
public:
    virtual int Group(int lines, uint8_t** rows, uint8_t** intent) = 0;
    virtual int Blank(uint32_t lines) = 0;

protected:
    ~CHtLineSink() = default;
};

// What one hybrid worker is given: who it is.
struct tagHTWORKERARG {
    int channel;
    CIntentX* page;
};

// One line slot of the hybrid rings, written by the calling thread with the
// ring head: everything a worker needs of the band the line belongs to, so
// the calling thread can go on with the next band meanwhile.
struct tagHTRINGSLOT {
    uint64_t band;       // band sequence number
    uint32_t line;       // page line of the slot
    uint32_t skip;       // the band's upper skip at its start
    uint32_t resetGen;   // the band's switching-position generation at its start
    int left, right;     // the band's window (engine pixels of the source row)
    uint8_t* row;        // direct ink input: the band's own row of this line
    uint8_t ink;         // 1 ink, 0 blank
    uint8_t unit;        // length of the unit that starts here (0 inside a unit)
    uint8_t ready;       // the unit's ink lines are in the ink ring (or it needs none)
};

// One ink unit queued for the conversion threads: its source rows are in
// the conversion slot of the same index (sequence mod kHtConvUnits).
struct tagHTCONVUNIT {
    uint64_t pos;        // ring position of the unit's first line
    int lines;
    int line;            // the engine's line of the first line
    int left, right;     // the band's window
    bool sameRow;        // line 1 is line 0's row again (the kernels see one row twice)
    bool intent;         // the unit has intent rows
    bool sameIntent;
    bool busy;           // queued or being converted: the slot's rows are in use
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
    // Matrix dither on the band workers; the serial walk where they cannot
    // take the band (upper skip still running, SP before the first raster,
    // one worker, no worker instance).
    virtual int ExecBandOutMatrixParallel();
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
    int GetPrintedDotCount(tagSMLDATA* first, tagSMLDATA* second, unsigned bytes, int colours,
                           const uint64_t* dropped) override;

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
    // The band's lines in source order through the sink (the serial walk).
    int WalkBand(CHtLineSink& sink);
    // Hybrid error diffusion, at a band's start: the page line from which
    // its units are halftoned (kHtSkipNotEnded: none of them).
    uint32_t HybridBandSkip() const;

    // While the workers run, each worker resets its own instance.
    int ResetChannelPositions() override;
    // Starts one hybrid worker (the thread shim's start).
    virtual int BeginWorker(CTHREAD_STRUCT_tag* thread);

    // An engine instance made from the records the main instance was made
    // from (its DocType already the one that worked), reading the main
    // instance's colour LUTs where the engine can share them, with the
    // banding hook; null when none can be had.
    void* MakeWorkerInstance();
    // Starts n instances for the page as the main instance has it: its start
    // positions, then the positions the end of the upper skip brought.
    int StartWorkerInstances(void* const* handles, int n);

    // Matrix path (IntentXMatrix.cpp).
    bool MatrixWorkersCanTake() const;
    // Worker instances made and started for the page, threads running.
    int StartMatrixWorkers();
    int AddMatrixWorker();
    void StopMatrixWorkers();
    void DeleteMatrixInstances();
    void MatrixWorkerLoop(int worker);
    int QueueMatrixGroup(int lines, uint8_t** rows, uint8_t** intent);
    int QueueMatrixBlank(uint32_t lines);
    // Room for one more unit (sending finished ones, waiting when none is).
    int MatrixRoom();
    // Sends the finished units in page order, waiting for those in front
    // of unit waitUntil; 0 or the first failure (of a send or a worker).
    int SendMatrixUnits(uint64_t waitUntil);
    // Queued units are dropped (workers finish what they hold first).
    void DropMatrixUnits();
    bool MatrixQueued() const;

    // Hybrid path (IntentXHybrid.cpp).
    int StartWorkers();
    // Tells the workers to quit and joins them; they are idle or stopping
    // (the abort flag is set). Queued lines that were not sent are dropped.
    void StopWorkers();
    void WorkerLoop(tagHTWORKERARG* a);
    int HybridBand();  // ExecBandOutHybridParallel without its exception guard
    int OutputToIRAC();
    // Sends every queued line and waits until the workers are through them;
    // rc: a failure the calling thread already has (nothing more is sent).
    // A failure stops the workers. Returns the first failure.
    int FinishHybridLines(int rc);
    // FinishHybridLines(0) when lines are queued, else 0.
    int SendQueuedLines();
    // A failure found where the caller does not look at the result comes
    // back from the page's next band call or its end.
    void KeepError(int rc);
    int TakeKeptError();
    bool HybridRoom(uint32_t n);
    // Called with the mutex held: what ends the calling thread's wait for
    // room (a failure of either side), else 0.
    int HybridStopped() const;
    // Called with the mutex held: the written units whose ink lines are
    // ready become visible to the workers, in page order.
    void PublishUnits();

    // Conversion threads (IntentXHybridConvert.cpp). Started for a band
    // that begins after the upper skip has ended; 0, or a failure of the
    // instances' page start. Without instances or threads the calling
    // thread converts (m_nConverters stays 0).
    int StartConverters();
    void StopConverters();
    void DeleteConverterInstances();
    void ConverterLoop(int k);
    // Room in the conversion rows for the band's rows (the queued lines are
    // sent first when they must grow).
    int SizeConverterRows();
    // Copies a unit's rows into its conversion slot and queues it.
    void QueueConversion(uint64_t pos, uint32_t n, uint8_t* const* rows, uint8_t* const* intent, int line);
    // Called with the mutex held: a failed conversion of the unit at pos.
    void NoteConversionFailure(uint64_t pos, int rc);
    void SignalConverters(bool all);
    bool OutputReady() const;
    uint64_t SlowestWorker() const;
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
    // guarded by it while workers live. Ring positions count slots from the
    // workers' start (64 bits: they never wrap).
    std::vector<uint8_t> m_inkRing;     // 64 slots x T channels x W
    std::vector<uint8_t> m_outRing;     // 64 slots x colours x S
    uint32_t m_ringW = 0, m_ringS = 0;
    bool m_bPageProduced = false;       // an in-window line of the page was produced
    // Lines are queued (from this or earlier bands) or a band is being
    // produced; the calling thread's own flag.
    bool m_bWorkersRunning = false;
    uint32_t m_lineNext = 0;            // page line after the queued lines (when queued)
    uint32_t m_queuedResetGen = 0;      // m_resetGen when the queued lines' first band started
    int m_keptError = 0;                // a failure found where it could not be returned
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
    uint32_t m_resetGen = 0;            // bumped when new switching positions wait for the workers
    uint32_t m_workerSkip = 0;          // the skip that goes with them
    uint64_t m_queued = 0;              // slots written by the calling thread
    uint64_t m_head = 0;                // slots the workers may take (ready, in page order)
    uint64_t m_progress[kHtMaxExtraHandles] = {};
    uint64_t m_outPos = 0;              // slots sent
    bool m_abort = false;
    int m_workerError = 0;
    tagHTRINGSLOT m_slots[kHtRingSlots] = {};
    // Conversion threads: the count wanted (0: the calling thread converts),
    // their instances (made once, started per page) and threads; the queue
    // below is guarded by m_mutex. A failed conversion stops the threads
    // taking units behind it; the units in front of it are sent.
    int m_converters = 0;
    void* m_convHandles[kHtMaxConverters] = {};
    bool m_convStarted = false;
    std::vector<std::thread> m_convThreads;
    int m_nConverters = 0;              // running (the calling thread's own count)
    std::vector<uint8_t> m_convRows;    // kHtConvUnits x (2 rows + 2 intent rows)
    size_t m_convRowBytes = 0, m_convIntentBytes = 0;
    tagHTCONVUNIT m_conv[kHtConvUnits] = {};
    uint64_t m_convHead = 0, m_convTake = 0;  // units queued, taken
    bool m_convQuit = false;
    int m_convError = 0;                // the first failed conversion in page order
    uint64_t m_convFailPos = 0;         // ... and its ring position
    pthread_cond_t m_condConv = PTHREAD_COND_INITIALIZER;  // the conversion threads wait here
    int m_convWaiting = 0;
    uint64_t m_genConv = 0;
    std::vector<uint8_t*> m_ringRows;   // output-ring rows of one unit for SetBufferForRasterOut

    // Matrix band workers: the count chosen at construction, and the pool
    // (instances kept for the object's life, threads for a page).
    int m_bandWorkers = 1;
    std::unique_ptr<tagHTMATRIXPOOL> m_pool;
};

#endif
