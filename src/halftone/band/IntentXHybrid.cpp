// Hybrid-parallel halftoning (halftone type 6): colour is converted into a
// ring of 64 ink lines, one worker per ink halftones its plane with its own
// instance into a ring of 64 output lines, and the calling thread sends the
// finished lines in order. Each side blocks on a condition variable of its
// own until another side reports progress it waits for.
//
// Before the upper skip has ended the calling thread converts with the main
// instance. After it, the calling thread only copies each ink unit's rows
// into a conversion slot (16 units) and queues it; conversion threads, each
// with an instance of its own started like the main one, fill the unit's
// ink lines, and a unit becomes visible to the workers only when every unit
// in front of it is (so they see the page in order, as before). A failed
// conversion stops the conversion threads taking units behind it; the units
// in front of it are halftoned and sent, and its code comes back from the
// call that finds it.
//
// The workers are started at the page's first hybrid band and live for the
// page; they know nothing of bands: each ring slot carries what its band
// gives the worker (page line, window, skip). The calling thread writes
// units: a group of up to G ink lines converted together, or the V blank
// lines of one source line; each unit is halftoned and sent as one piece, so
// the output calls are those of the serial walk. Blank lines in front of the
// page's first produced line while the SP option holds are never sent and
// take no slot.
//
// Once the upper skip has ended (and, with SP, something was sent), every
// unit moves the page line by its length when it is sent, so the page line
// of a band's first slot is known before the lines in front of it are sent:
// such a band returns once its units are written, and the later calls send
// them. Everything that sends lines of its own or reads the instances sends
// the queued lines first (blank gaps, the page's blank end, dot counts, page
// end and start, the object's end). Before that (and with direct ink input,
// whose workers read the band itself) a band ends when its lines are sent
// and every worker is through them. The workers are joined at page end, at
// the next page start or reset, when the object goes, and after any failure
// (the next band starts them again); queued lines behind a failure are
// dropped, and the failure comes back from the call that finds it.
#include <algorithm>
#include <cstring>
#include <utility>

#include "halftone/band/IntentX.h"
#include "halftone/band/IntentXMatrix.h"
#include "platform/ThreadShim.h"
#include "printstream/TolvaBuffer.h"

namespace {

constexpr uint32_t kRing = kHtRingSlots;
constexpr uint32_t kGroup = 2;
constexpr size_t kWorkerStack = size_t{1} << 20;
constexpr int kAbortCode = -3004;
// The calling thread's wait ended by a failed conversion (never returned:
// the units in front of the failure are sent first, then its code).
constexpr int kConvStopped = 1;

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
uint64_t CIntentX::SlowestWorker() const
{
    uint64_t low = UINT64_MAX;
    for (int c = 0; c < m_nExtraHandles; ++c) low = std::min(low, m_progress[c]);
    return low;
}

// Called with the mutex held: n more slots fit behind the slowest worker and
// the output position.
bool CIntentX::HybridRoom(uint32_t n)
{
    return m_queued + n <= std::min(m_outPos, SlowestWorker()) + kRing;
}

int CIntentX::HybridStopped() const
{
    if (m_abort) return kAbortCode;
    return m_convError != 0 ? kConvStopped : 0;
}

void CIntentX::PublishUnits()
{
    const uint64_t before = m_head;
    while (m_head < m_queued && m_slots[m_head % kRing].ready != 0) m_head += m_slots[m_head % kRing].unit;
    if (m_head == before) return;
    SignalWorkers();
    SignalMain();
}

// The rings start empty with the workers.
int CIntentX::StartWorkers()
{
    const int t = m_nExtraHandles;
    {
        Lock lock(&m_mutex);
        m_quit = false;
        m_abort = false;
        m_workerError = 0;
        m_convError = 0;
        m_head = m_queued = m_outPos = 0;
        m_convHead = m_convTake = 0;
        for (tagHTCONVUNIT& u : m_conv) u.busy = false;
        std::fill(std::begin(m_progress), std::end(m_progress), uint64_t{0});
    }
    for (int c = 0; c < t; ++c) {
        m_args[c] = {c, this};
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
    StopConverters();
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
    m_bWorkersRunning = false;
}

void CIntentX::ThreadFuncDoJFKHTbyEachColorChannel(void* arg)
{
    auto* a = static_cast<tagHTWORKERARG*>(arg);
    a->page->WorkerLoop(a);
}

// A worker's life: take the next unit once it is written and its output
// slots are free, halftone its own plane of it, report the progress; until
// the quit flag. After a failure (its own or another's) it takes no more
// units.
void CIntentX::WorkerLoop(tagHTWORKERARG* a)
{
    const int c = a->channel;
    const int t = m_nExtraHandles;
    const int colours = m_nOutColors;
    const bool direct = IsDirectInk(m_ulInputFormat);
    // Row pointers of one ink unit (one line group); nothing is allocated on
    // the worker's own heap.
    uint8_t* in[kGroup * kHtMaxExtraHandles];
    uint8_t* out[kGroup * kHtMaxColors] = {};
    uint8_t* rows[kGroup] = {};
    uint64_t p = 0;      // the rings start empty with the workers
    uint64_t band = 0;   // bands are numbered from 1
    uint32_t resets = 0, skip = 0;
    for (;;) {
        tagHTRINGSLOT slot{};
        bool reset = false;
        {
            Lock lock(&m_mutex);
            bool wake = false;
            if (m_progress[c] != p) {
                // The calling thread waits only on the slowest worker.
                const uint64_t before = SlowestWorker();
                m_progress[c] = p;
                wake = SlowestWorker() != before;
            }
            for (;;) {
                if (m_quit) {
                    if (wake) SignalMain();
                    return;
                }
                const bool written = !m_abort && m_head > p;
                if (written && m_slots[p % kRing].band != band) {
                    // A new band: its skip and positions as they were at its start.
                    const tagHTRINGSLOT& first = m_slots[p % kRing];
                    band = first.band;
                    skip = first.skip;
                    resets = first.resetGen;
                    reset = false;
                }
                if (m_resetGen != resets) {
                    // The skip has ended: new positions and the final skip
                    // (a band that began before it stays blank to its end).
                    resets = m_resetGen;
                    if (skip != kHtSkipNotEnded) skip = m_workerSkip;
                    reset = true;
                }
                if (written) {
                    slot = m_slots[p % kRing];
                    // A unit is written whole; the output ring must have room for it.
                    if (!slot.ink || p + slot.unit <= m_outPos + kRing) {
                        if (direct)
                            for (uint32_t i = 0; i < slot.unit && slot.ink; ++i)
                                rows[i] = m_slots[(p + i) % kRing].row;
                        break;
                    }
                }
                if (wake) SignalMain();
                wake = false;
                m_roomWaiters += written;
                WaitWorker();
                m_roomWaiters -= written;
            }
            if (wake) SignalMain();
        }
        int rc = 0;
        if (reset) {
            const int code =
                static_cast<int>(m_pJFK->JFK_ResetSwitchingPos(m_hJFK[c + 1], m_switchPos.data()));
            if (code != 0) rc = ConvertJFKError(code);
        }
        if (rc == 0 && slot.ink) {
            for (uint32_t i = 0; i < slot.unit; ++i) {
                const uint64_t s = (p + i) % kRing;
                uint8_t** pi = &in[size_t{i} * static_cast<size_t>(t)];
                if (direct) {
                    // Direct ink input: the band's own rows, channel bytes interleaved.
                    for (int ch = 0; ch < t; ++ch) pi[ch] = rows[i] + ch;
                } else {
                    uint8_t* ring = m_inkRing.data() + s * t * m_ringW;
                    for (int ch = 0; ch < t; ++ch) pi[ch] = ring + size_t(ch) * m_ringW;
                }
                out[size_t{i} * colours + c] =
                    m_outRing.data() + (s * colours + static_cast<size_t>(c)) * m_ringS;
            }
            rc = CallJFKHalftoneHT(m_hJFK[c + 1], static_cast<int>(slot.unit), in, out,
                                   static_cast<int>(slot.line), skip, slot.left, slot.right);
        }
        if (rc != 0) {
            // The first failure is kept; nobody takes another unit.
            Lock lock(&m_mutex);
            if (m_workerError == 0) m_workerError = rc;
            m_abort = true;
            SignalMain();
            SignalWorkers();
            continue;
        }
        p += slot.unit;
    }
}

// Called with the mutex held: the unit at the output position can be sent.
bool CIntentX::OutputReady() const
{
    const uint64_t next = m_outPos;
    if (next >= m_head) return false;
    const tagHTRINGSLOT& slot = m_slots[next % kRing];
    return slot.ink == 0 || SlowestWorker() >= next + slot.unit;
}

// Sends the complete units from the output position on.
int CIntentX::OutputToIRAC()
{
    for (;;) {
        uint64_t next;
        uint32_t unit;
        bool ink;
        {
            Lock lock(&m_mutex);
            if (!OutputReady()) return 0;
            next = m_outPos;
            unit = m_slots[next % kRing].unit;
            ink = m_slots[next % kRing].ink != 0;
        }
        int rc = 0;
        if (ink) {
            const size_t colours = static_cast<size_t>(m_nOutColors);
            for (uint32_t i = 0; i < unit; ++i) {
                const uint64_t s = (next + i) % kRing;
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

int CIntentX::FinishHybridLines(int rc)
{
    // A failed conversion: the units in front of it still go out.
    if (rc == kConvStopped) rc = 0;
    // Drain: send what the workers finish, until they are through every slot.
    while (rc == 0) {
        if ((rc = OutputToIRAC()) != 0) break;
        Lock lock(&m_mutex);
        if (m_abort) {
            rc = kAbortCode;
            break;
        }
        const uint64_t end = m_convError != 0 ? m_convFailPos : m_queued;
        if (m_outPos >= end && SlowestWorker() >= end) break;
        if (!OutputReady()) WaitMain();
    }
    m_bWorkersRunning = false;
    // A failure takes the workers down with it (what they had not sent is
    // dropped); the next band starts them again.
    if (rc != 0 || m_workerError != 0 || m_convError != 0) StopWorkers();
    // New positions that a worker did not pick up (setting them again is
    // harmless).
    if (m_resetGen != m_queuedResetGen) {
        const int r = CHalftone::ResetChannelPositions();
        if (rc == 0) rc = r;
    }
    if (m_workerError != 0 && (rc == 0 || rc == kAbortCode)) rc = m_workerError;
    if (m_convError != 0 && rc == 0) rc = m_convError;
    return rc;
}

// A send that throws leaves no worker behind and no queue to go on with;
// the exception goes on to the caller's interface as before.
int CIntentX::SendQueuedLines()
{
    if (MatrixQueued()) {
        int rc;
        try {
            rc = SendMatrixUnits(m_pool->head);
        } catch (...) {
            DropMatrixUnits();
            StopMatrixWorkers();
            throw;
        }
        // Behind a failure nothing more goes out.
        if (rc != 0) DropMatrixUnits();
        return rc;
    }
    if (!m_bWorkersRunning) return 0;
    try {
        return FinishHybridLines(0);
    } catch (...) {
        StopWorkers();
        throw;
    }
}

void CIntentX::KeepError(int rc)
{
    if (m_keptError == 0) m_keptError = rc;
}

int CIntentX::TakeKeptError()
{
    return std::exchange(m_keptError, 0);
}

int CIntentX::ExecBandOutHybridParallel()
{
    try {
        return HybridBand();
    } catch (...) {
        StopWorkers();
        throw;
    }
}

int CIntentX::HybridBand()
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

    // Rings (kept for the next band when large enough).
    const uint32_t w = ScaledPixels(m_halftone.ulHScale, m_ulWidth);
    const uint32_t s = m_pBuf->GetLineBytes();
    const size_t inkBytes = direct ? 0 : size_t{kRing} * t * w;
    const size_t outBytes = size_t{kRing} * m_nOutColors * s;
    int rc = 0;
    if (m_ringW != w || m_inkRing.size() != inkBytes || m_ringS != s || m_outRing.size() != outBytes) {
        // Queued lines live in the rings.
        if ((rc = SendQueuedLines()) != 0) return rc;
        try {
            m_inkRing.assign(inkBytes, 0);
            m_outRing.assign(outBytes, 0);
        } catch (const std::bad_alloc&) {
            return -4;
        }
        m_ringW = w;
        m_ringS = s;
    }
    try {
        m_ringRows.assign(size_t{g} * m_nOutColors, nullptr);
    } catch (const std::bad_alloc&) {
        return -4;
    }

    if (m_nWorkers == 0 && (rc = StartWorkers()) != 0) return rc;
    // Colour goes to the conversion threads once the upper skip has ended
    // (the switching positions they start with stay the page's from then on).
    if (!direct && m_bSkipDone && m_converters > 0 && m_pZRAS3 == nullptr) {
        if (m_nConverters == 0 && (rc = StartConverters()) != 0) return rc;
        if (m_nConverters > 0 && (rc = SizeConverterRows()) != 0) return rc;
    }
    const bool queue = m_nConverters > 0;

    // The band's first page line and skip: the workers count their lines from
    // them, and so does the colour conversion below (sends move m_ulCurLine
    // on while the band is produced). With lines of earlier bands queued, the
    // page line is where their sends will leave it.
    const uint32_t lineBase = m_bWorkersRunning ? m_lineNext : m_ulCurLine;
    const uint32_t skipBase = m_ulSkip;
    // A band that starts before the upper skip has ended is blank in its
    // window (SkipUpperMT found no ink there): its lines are dropped into
    // the skip, or go out blank when the minimum length ends the skip. The
    // workers leave them blank and count no dot for them (a LUT that gives
    // white paper ink would otherwise count dots that are never printed).
    // This holds to the band's end even when the skip ends inside it, so
    // which of its lines go out blank does not depend on when a worker
    // sees the new skip (the serial walk does the same).
    const uint32_t workerSkip = HybridBandSkip();
    const uint32_t resetGen = m_resetGen;
    if (!m_bWorkersRunning) m_queuedResetGen = resetGen;
    m_bWorkersRunning = true;
    uint64_t band;
    uint64_t bandStart;
    {
        Lock lock(&m_mutex);
        band = ++m_band;
        bandStart = m_queued;  // only this thread writes it
    }

    // Producing: one output line at a time in source order.
    uint8_t* rows[2] = {};
    uint8_t* intent[2] = {};
    uint8_t* ink[kGroup * kHtMaxExtraHandles] = {};
    uint32_t pending = 0;
    // Writes n slots (ink group or blank lines) once they fit in the rings
    // (and, for ink the conversion threads convert, in the conversion slots).
    auto write = [&](uint32_t n, bool isInk) -> int {
        const bool queued = queue && isInk;
        const auto fits = [&] { return HybridRoom(n) && (!queued || !m_conv[m_convHead % kHtConvUnits].busy); };
        for (;;) {
            {
                Lock lock(&m_mutex);
                if (const int e = HybridStopped(); e != 0) return e;
                if (fits()) break;
            }
            if (int e = OutputToIRAC(); e != 0) return e;
            Lock lock(&m_mutex);
            if (const int e = HybridStopped(); e != 0) return e;
            // Checked and waited for under one lock, so no progress is missed.
            if (!fits() && !OutputReady()) WaitMain();
        }
        const uint64_t head = m_queued;
        const uint32_t line = lineBase + static_cast<uint32_t>(head - bandStart);
        // The skip the workers use for this slot (this thread sets a new one).
        const uint32_t skip = m_resetGen != resetGen ? m_workerSkip : skipBase;
        // A unit in front of the skip's end (the skip ended further down this
        // band) goes out blank from the workers: nothing to convert.
        const bool convert = isInk && !direct && line >= skip;
        if (convert && queued) {
            QueueConversion(head, n, rows, m_bIntent ? intent : nullptr, static_cast<int>(line - skip));
        } else if (convert) {
            for (uint32_t i = 0; i < n; ++i) {
                uint8_t* slot = m_inkRing.data() + size_t{(head + i) % kRing} * t * w;
                for (int c = 0; c < t; ++c) ink[size_t{i} * t + c] = slot + size_t(c) * w;
            }
            const int e = ConvertColorGroup(m_hJFK[0], static_cast<int>(n), rows, m_bIntent ? intent : nullptr,
                                            m_left, m_right, ink, static_cast<int>(line - skip));
            if (e != 0) {
                Lock lock(&m_mutex);
                NoteConversionFailure(head, e);
                return kConvStopped;
            }
        }
        Lock lock(&m_mutex);
        for (uint32_t i = 0; i < n; ++i) {
            tagHTRINGSLOT& slot = m_slots[(head + i) % kRing];
            slot.band = band;
            slot.line = line + i;
            slot.skip = workerSkip;
            slot.resetGen = resetGen;
            slot.left = m_left;
            slot.right = m_right;
            slot.row = isInk ? rows[i] : nullptr;
            slot.ink = isInk ? 1 : 0;
            slot.unit = i == 0 ? static_cast<uint8_t>(n) : 0;
            slot.ready = convert && queued ? 0 : 1;
        }
        m_queued = head + n;
        if (convert && queued) {
            ++m_convHead;
            SignalConverters(false);
        } else {
            PublishUnits();
        }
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
            // Blank lines in front of the page's first sent line with SP take
            // no slot (the serial walk does not count them). Above the window
            // that is known now: nothing of this band is written yet, and
            // lines of earlier bands are queued only once something was
            // sent. Below it, this band's lines may still be on their way:
            // a blank slot behind produced lines is sent only if something
            // was sent by then, and nothing of the band follows it.
            if (m_ulSPOption != 0 && !(y < m_window.top ? m_bRasterSent : m_bPageProduced)) continue;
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
    if (rc == 0) rc = OutputToIRAC();
    // The band may return with its lines queued when every unit moves the
    // page line by its length once sent: the skip has ended, and with SP
    // something was sent (so blank units are sent too). Direct ink rows are
    // the band's own and must be read before the call returns.
    if (rc == 0 && !direct && m_bSkipDone && (m_ulSPOption == 0 || m_bRasterSent)) {
        Lock lock(&m_mutex);
        if (HybridStopped() == 0) {
            m_lineNext = lineBase + static_cast<uint32_t>(m_queued - bandStart);
            return 0;
        }
    }
    return FinishHybridLines(rc);
}
