// Hybrid-parallel halftoning (halftone type 6): within one band call the
// calling thread converts colour into a ring of 64 ink lines with the main
// engine instance, one worker per ink halftones its plane with its own
// instance into a ring of 64 output lines, and the calling thread sends the
// finished lines in order. Each side blocks on a condition variable of its
// own until the other side reports progress it waits for.
//
// The workers are started at the page's first hybrid band and wait between
// bands; a band start hands them the band's work, and the band ends when
// every worker is through it. They are joined at page end, at the next page
// start or reset, when the object goes, and after a failed band (so an
// abort leaves no thread behind).
//
// Ring slots count the band's output lines after its blank prefix (blank
// lines in front of the page's first produced line while the SP option
// holds, which are never sent). The calling thread writes units: a group of
// up to G ink lines converted together, or the V blank lines of one source
// line; each unit is halftoned and sent as one piece, so the output calls are
// those of the serial walk.
#include <algorithm>
#include <cstring>

#include "halftone/IntentX.h"
#include "job/TolvaBuffer.h"
#include "platform/ThreadShim.h"

namespace {

constexpr uint32_t kRing = 64;
constexpr uint32_t kGroup = 2;
constexpr size_t kWorkerStack = size_t{1} << 20;  // lines of an ink unit (the line group)
constexpr int kAbortCode = -3004;

struct Lock {
    explicit Lock(pthread_mutex_t* m) : m_(m) { ht_cs_enter(m_); }
    ~Lock() { ht_cs_leave(m_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    pthread_mutex_t* m_;
};

bool IsDirectInk(uint32_t format)
{
    return format >= 101 && format <= 112;
}

}  // namespace

// Workers start with a 1 MiB stack (the thread shim's start with a stack
// size): up to 12 of them live for the page, and they need little stack.
int CIntentX::BeginWorker(CTHREAD_STRUCT_tag* thread)
{
    if (thread == nullptr || thread->entry == nullptr) return kHtThreadError;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return kHtThreadError;
    int rc = pthread_attr_setstacksize(&attr, kWorkerStack);
    thread->status = 0;
    if (rc == 0) rc = pthread_create(&thread->thread, &attr, thread_entry_point, thread);
    pthread_attr_destroy(&attr);
    return rc == 0 ? 0 : kHtThreadError;
}

int CIntentX::ResetChannelPositions()
{
    if (!m_bWorkersRunning) return CHalftone::ResetChannelPositions();
    // Only a worker touches its instance while a band runs: the new positions
    // (complete before the mutex is taken) are picked up by each worker before
    // its next run.
    Lock lock(&m_mutex);
    ++m_resetGen;
    m_workerSkip = m_ulSkip;
    SignalWorkers();
    return 0;
}

// Called with the mutex held. The calling thread waits for the slowest
// worker, the workers' band end and the abort flag; the workers wait for the
// ring head, the blank prefix, new positions, the abort flag, a band start,
// the quit flag and (when their output slots are still unsent) the output
// position. Each side wakes only the other, and only when it waits.
void CIntentX::SignalWorkers()
{
    ++m_genWork;
    if (m_workersWaiting > 0) pthread_cond_broadcast(&m_cond);
}

void CIntentX::SignalMain()
{
    ++m_genMain;
    if (m_mainWaiting) pthread_cond_signal(&m_condMain);
}

// Called with the mutex held: waits until a worker has signalled.
void CIntentX::WaitMain()
{
    const uint64_t seen = m_genMain;
    m_mainWaiting = true;
    while (seen == m_genMain) pthread_cond_wait(&m_condMain, &m_mutex);
    m_mainWaiting = false;
}

void CIntentX::WaitWorker()
{
    const uint64_t seen = m_genWork;
    ++m_workersWaiting;
    while (seen == m_genWork) pthread_cond_wait(&m_cond, &m_mutex);
    --m_workersWaiting;
}

// Called with the mutex held.
uint32_t CIntentX::SlowestWorker() const
{
    uint32_t low = UINT32_MAX;
    for (int c = 0; c < m_nExtraHandles; ++c) low = std::min(low, m_progress[c]);
    return low;
}

// Called with the mutex held: n more slots fit behind the slowest worker and
// the output position.
bool CIntentX::HybridRoom(uint32_t n)
{
    return m_head + n <= std::min(m_outPos, SlowestWorker()) + kRing;
}

int CIntentX::StartWorkers()
{
    const int t = m_nExtraHandles;
    uint64_t band;
    {
        Lock lock(&m_mutex);
        m_quit = false;
        band = m_band;
    }
    for (int c = 0; c < t; ++c) {
        m_args[c] = {c, this, 0, 0, 0, 0, band};
        m_threads[c] = {};
        m_threads[c].entry = &ThreadFuncDoJFKHTbyEachColorChannel;
        m_threads[c].argument = &m_args[c];
        if (const int rc = BeginWorker(&m_threads[c]); rc != 0) {
            StopWorkers();
            return rc;
        }
        ++m_nWorkers;
    }
    return 0;
}

void CIntentX::StopWorkers()
{
    if (m_nWorkers == 0) return;
    {
        Lock lock(&m_mutex);
        m_quit = true;
        m_abort = true;
        SignalWorkers();
    }
    ht_wait_multi_thread(m_threads, m_nWorkers);
    ht_close_handle(m_threads, m_nWorkers);
    m_nWorkers = 0;
}

void CIntentX::ThreadFuncDoJFKHTbyEachColorChannel(void* arg)
{
    auto* a = static_cast<tagHTWORKERARG*>(arg);
    a->page->WorkerLoop(a);
}

// A worker's life: wait for a band start (or the quit flag), take the band's
// work from the argument block, halftone it.
void CIntentX::WorkerLoop(tagHTWORKERARG* a)
{
    uint64_t band = a->band;  // written before the thread was started
    for (;;) {
        tagHTWORKERARG work;
        {
            Lock lock(&m_mutex);
            while (!m_quit && m_band == band) WaitWorker();
            if (m_quit) return;
            band = m_band;
            work = *a;
        }
        const int rc = HybridWorker(work);
        if (rc != 0) {
            // The band ends here for every worker; the first failure is kept.
            Lock lock(&m_mutex);
            if (m_workerError == 0) m_workerError = rc;
            m_abort = true;
            ++m_workersDone;
            SignalMain();
            SignalWorkers();
        }
    }
}

// One band of one ink; 0 once the worker is through the band (counted in
// m_workersDone), or the engine's failure (not counted yet).
int CIntentX::HybridWorker(const tagHTWORKERARG& a)
{
    const int c = a.channel;
    const int t = m_nExtraHandles;
    const int colours = m_nOutColors;
    const bool direct = IsDirectInk(m_ulInputFormat);
    const uint32_t v = std::max(m_pBuf->GetVRatio(), 1u);
    // Row pointers of one ink unit (one line group); nothing is allocated on
    // the worker's own heap.
    uint8_t* in[kGroup * kHtMaxExtraHandles];
    uint8_t* out[kGroup * kHtMaxColors] = {};
    uint32_t p = 0;
    uint32_t resets = a.resetGen;
    uint32_t skip = a.skip;
    for (;;) {
        uint32_t unit = 0, prefix = 0;
        bool ink = false, reset = false;
        {
            Lock lock(&m_mutex);
            bool wake = false;
            if (m_progress[c] != p) {
                // The calling thread waits only on the slowest worker.
                const uint32_t before = SlowestWorker();
                m_progress[c] = p;
                wake = SlowestWorker() != before;
            }
            for (;;) {
                if (m_resetGen != resets) {
                    // The skip has ended: new positions and the final skip.
                    resets = m_resetGen;
                    skip = m_workerSkip;
                    reset = true;
                }
                prefix = m_prefix;
                if (m_abort || p + prefix >= a.lines) {
                    ++m_workersDone;
                    SignalMain();
                    return 0;
                }
                if (m_head > p) {
                    unit = m_unit[p % kRing];
                    ink = m_flag[p % kRing] != 0;
                    // A unit is written whole; the output ring must have room for it.
                    if (!ink || p + unit <= m_outPos + kRing) break;
                }
                if (wake) SignalMain();
                wake = false;
                const bool room = m_head > p;
                m_roomWaiters += room;
                WaitWorker();
                m_roomWaiters -= room;
            }
            if (wake) SignalMain();
        }
        if (reset) {
            const int code =
                static_cast<int>(m_pJFK->JFK_ResetSwitchingPos(m_hJFK[c + 1], m_switchPos.data()));
            if (code != 0) return ConvertJFKError(code);
        }
        if (ink) {
            for (uint32_t i = 0; i < unit; ++i) {
                const uint32_t s = (p + i) % kRing;
                uint8_t** pi = &in[size_t{i} * static_cast<size_t>(t)];
                if (direct) {
                    // Direct ink input: the band's own rows, channel bytes interleaved.
                    const int y = static_cast<int>((prefix + p + i) / v) * m_iDotScale;
                    uint8_t* row = RowAt(m_bmp, y);
                    for (int ch = 0; ch < t; ++ch) pi[ch] = row + ch;
                } else {
                    uint8_t* slot = m_inkRing.data() + size_t{s} * t * m_ringW;
                    for (int ch = 0; ch < t; ++ch) pi[ch] = slot + size_t(ch) * m_ringW;
                }
                out[size_t{i} * colours + c] =
                    m_outRing.data() + (size_t{s} * colours + static_cast<size_t>(c)) * m_ringS;
            }
            const int rc = CallJFKHalftoneHT(m_hJFK[c + 1], static_cast<int>(unit), in, out,
                                             static_cast<int>(a.lineBase + p), skip);
            if (rc != 0) return rc;
        }
        p += unit;
    }
}

// Called with the mutex held: the unit at the output position can be sent.
bool CIntentX::OutputReady(uint32_t limit) const
{
    const uint32_t next = m_outPos;
    if (next >= m_head || next + m_prefix >= limit) return false;
    return m_flag[next % kRing] == 0 || SlowestWorker() >= next + m_unit[next % kRing];
}

// Sends the complete units from the output position on. final: the calling
// thread has produced every line and waits only for the workers.
int CIntentX::OutputToIRAC(uint32_t limit, bool)
{
    for (;;) {
        uint32_t next, unit;
        bool ink;
        {
            Lock lock(&m_mutex);
            if (!OutputReady(limit)) return 0;
            next = m_outPos;
            unit = m_unit[next % kRing];
            ink = m_flag[next % kRing] != 0;
        }
        int rc = 0;
        if (ink) {
            const size_t colours = static_cast<size_t>(m_nOutColors);
            for (uint32_t i = 0; i < unit; ++i) {
                const uint32_t s = (next + i) % kRing;
                for (size_t c = 0; c < colours; ++c)
                    m_ringRows[i * colours + c] = m_outRing.data() + (s * colours + c) * m_ringS;
            }
            SetBufferForRasterOut(m_ringRows.data(), static_cast<int>(unit), m_nOutColors, m_ringS);
            rc = RasterOut(m_hJFK[0], unit);
        } else if (m_ulSPOption == 0 || m_bRasterSent) {
            rc = EmptyRasterOut(m_hJFK[0], unit);
        }
        Lock lock(&m_mutex);
        m_outPos = next + unit;
        if (m_roomWaiters > 0) SignalWorkers();
        if (rc != 0) return rc;
    }
}

int CIntentX::ExecBandOutHybridParallel()
{
    SetHTPosition(m_window.left, m_window.right);
    const int t = m_nExtraHandles;
    if (t < 1) return ExecBandOutNormal();
    const int k = m_iDotScale;
    const uint32_t v = std::max(m_pBuf->GetVRatio(), 1u);
    const uint32_t g = m_ulLineGroup;
    const uint32_t total = static_cast<uint32_t>((m_bandHeight + k - 1) / k) * v;
    if (total == 0) return 0;
    const bool direct = IsDirectInk(m_ulInputFormat);

    // Rings (kept for the next band when large enough); the workers, if
    // alive, wait for a band start and touch none of this.
    const uint32_t w = ScaledPixels(m_halftone.ulHScale, m_ulWidth);
    const uint32_t s = m_pBuf->GetLineBytes();
    try {
        const size_t inkBytes = direct ? 0 : size_t{kRing} * t * w;
        if (m_ringW != w || m_inkRing.size() != inkBytes) m_inkRing.assign(inkBytes, 0);
        const size_t outBytes = size_t{kRing} * m_nOutColors * s;
        if (m_ringS != s || m_outRing.size() != outBytes) m_outRing.assign(outBytes, 0);
        m_ringRows.assign(size_t{g} * m_nOutColors, nullptr);
    } catch (const std::bad_alloc&) {
        return -4;
    }
    m_ringW = w;
    m_ringS = s;

    int rc = m_nWorkers == 0 ? StartWorkers() : 0;
    if (rc != 0) return rc;

    const uint32_t resetGen = m_resetGen;
    // The band's first page line and skip: the workers count their lines from
    // them, and so does the colour conversion below (sends move m_ulCurLine
    // on while the band is produced).
    const uint32_t lineBase = m_ulCurLine;
    const uint32_t skipBase = m_ulSkip;
    {
        // The band start. No wake-up here: every band changes the head, the
        // blank prefix or the abort flag, each of which wakes the workers.
        Lock lock(&m_mutex);
        m_head = m_outPos = m_prefix = 0;
        std::fill(std::begin(m_progress), std::end(m_progress), 0u);
        std::fill(std::begin(m_flag), std::end(m_flag), uint8_t{0});
        std::fill(std::begin(m_unit), std::end(m_unit), uint8_t{0});
        m_abort = false;
        m_workerError = 0;
        m_workersDone = 0;
        for (int c = 0; c < t; ++c) {
            m_args[c].lines = total;
            m_args[c].lineBase = lineBase;
            m_args[c].skip = skipBase;
            m_args[c].resetGen = resetGen;
        }
        ++m_band;
    }
    m_bWorkersRunning = true;

    // Producing: one output line at a time in source order.
    uint8_t* rows[2] = {};
    uint8_t* intent[2] = {};
    uint8_t* ink[kGroup * kHtMaxExtraHandles] = {};
    uint32_t pending = 0;
    // Writes n slots (ink group or blank lines) once they fit in the rings.
    auto write = [&](uint32_t n, bool isInk) -> int {
        for (;;) {
            {
                Lock lock(&m_mutex);
                if (m_abort) return kAbortCode;
                if (HybridRoom(n)) break;
            }
            if (int e = OutputToIRAC(total, false); e != 0) return e;
            Lock lock(&m_mutex);
            if (m_abort) return kAbortCode;
            // Checked and waited for under one lock, so no progress is missed.
            if (!HybridRoom(n) && !OutputReady(total)) WaitMain();
        }
        const uint32_t head = m_head;  // only this thread writes it
        // The skip the workers use for this slot (this thread sets a new one).
        const uint32_t skip = m_resetGen != resetGen ? m_workerSkip : skipBase;
        if (isInk && !direct) {
            for (uint32_t i = 0; i < n; ++i) {
                uint8_t* slot = m_inkRing.data() + size_t{(head + i) % kRing} * t * w;
                for (int c = 0; c < t; ++c) ink[size_t{i} * t + c] = slot + size_t(c) * w;
            }
            const int e = CallJFKConvertColor(m_hJFK[0], static_cast<int>(n), rows,
                                              m_bIntent ? intent : nullptr, ink,
                                              static_cast<int>(lineBase + head - skip));
            if (e != 0) return e;
        }
        Lock lock(&m_mutex);
        for (uint32_t i = 0; i < n; ++i) {
            m_flag[(head + i) % kRing] = isInk ? 1 : 0;
            m_unit[(head + i) % kRing] = i == 0 ? static_cast<uint8_t>(n) : 0;
        }
        m_head = head + n;
        SignalWorkers();
        return 0;
    };
    auto flush = [&]() -> int {
        const uint32_t n = pending;
        pending = 0;
        return write(n, true);
    };

    for (int y = 0; rc == 0 && y < m_bandHeight; y += k) {
        if (y < m_window.top || y >= m_window.bottom) {
            if (pending > 0 && (rc = flush()) != 0) break;
            if (m_ulSPOption != 0 && !m_bPageProduced) {
                Lock lock(&m_mutex);
                m_prefix += v;
                SignalWorkers();
                continue;
            }
            // Blank units of at most 64 lines.
            for (uint32_t left = v; rc == 0 && left > 0;) {
                const uint32_t n = std::min(left, kRing);
                rc = write(n, false);
                left -= n;
            }
            continue;
        }
        uint8_t* row = RowAt(m_bmp, y);
        m_pFormat->Convert(row, static_cast<unsigned>(m_window.right), nullptr);
        m_bPageProduced = true;
        for (uint32_t r = 0; rc == 0 && r < v; ++r) {
            rows[pending] = row;
            intent[pending] = m_bIntent ? RowAt(m_bmp2, y) : nullptr;
            if (++pending == g) rc = flush();
        }
    }
    if (rc == 0 && pending > 0) rc = flush();
    // Drain: send what the workers finish.
    while (rc == 0) {
        if ((rc = OutputToIRAC(total, true)) != 0) break;
        Lock lock(&m_mutex);
        if (m_abort) {
            rc = kAbortCode;
            break;
        }
        if (m_prefix + m_outPos >= total) break;
        if (!OutputReady(total)) WaitMain();
    }
    {
        // The band ends when every worker is through it.
        Lock lock(&m_mutex);
        if (rc != 0) {
            m_abort = true;
            SignalWorkers();
        }
        while (m_workersDone < m_nWorkers) WaitMain();
    }
    m_bWorkersRunning = false;
    // A failed band takes the workers down with it; the next band starts
    // them again.
    if (rc != 0 || m_workerError != 0) StopWorkers();
    // New positions that a worker did not live to pick up (setting them
    // again is harmless).
    if (m_resetGen != resetGen) {
        const int r = CHalftone::ResetChannelPositions();
        if (rc == 0) rc = r;
    }
    if (m_workerError != 0 && (rc == 0 || rc == kAbortCode)) rc = m_workerError;
    return rc;
}
