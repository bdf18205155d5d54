// Matrix-dither band workers: with threshold-matrix dither every line group
// is halftoned from its own pixels and its page line alone, so whole groups
// can be converted and halftoned side by side. The calling thread walks the
// band as the serial walk does, copies each group's rows into a ring slot
// and queues it; a fixed pool of workers (one engine instance each, made
// like the page's main instance, reading its colour LUTs, and started with
// the page's switching positions) takes the queued groups in order; the
// calling thread sends the finished ones to the pass engine in page order,
// so the output calls are those of the serial walk, and the dots counted by
// all instances are added before they are scaled.
//
// The workers take bands only once the page's upper skip has ended (and,
// with SP, something was sent): from then on every unit moves the page line
// by its length, so each group's line is known when it is queued. A band call
// returns once its groups are queued; the later calls send them, and
// everything that sends lines of its own or reads the instances sends the
// queued ones first. At most four units per worker are in flight, so memory
// does not grow with the page. A worker's failure stops the others taking
// units and comes back from the call that finds it, after the units in front
// of the failed one are sent; the units behind it are dropped. A cancelled
// page sends its queued units at its end, as the serial walk has sent its
// lines by then. Threads live for a page, the instances for the page
// object.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "halftone/band/IntentX.h"
#include "halftone/band/IntentXMatrix.h"
#include "platform/WorkerCount.h"
#include "printstream/TolvaBuffer.h"

namespace {

constexpr uint32_t kUnitsPerWorker = 4;
// Another worker starts for every this many pixels (window width x lines)
// of ink units the page has queued: each start makes an engine instance
// (its resources read and tables set up, the colour LUTs read from the main
// instance), worth it only for about as much halftoning. Counted from the queue, not from the workers' pace, so
// a page makes the same instances on every run.
constexpr uint64_t kPixelsPerWorker = uint64_t{1} << 18;

}  // namespace

int HtBandWorkerCount()
{
    return WorkerCount(kHtMaxBandWorkers);
}

bool CIntentX::MatrixWorkersCanTake() const
{
    return m_bandWorkers > 1 && m_pOut != nullptr && m_pZRAS3 == nullptr && m_hJFK[0] != nullptr &&
           m_bSkipDone && (m_ulSPOption == 0 || m_bRasterSent) && InputComponents() != 0 &&
           InputComponents() <= kHtMaxExtraHandles && m_nOutColors <= m_pBuf->GetPlanes();
}

bool CIntentX::MatrixQueued() const
{
    return m_pool != nullptr && m_pool->head != m_pool->sent;
}

int CIntentX::ExecBandOutMatrixParallel()
{
    if (!MatrixWorkersCanTake()) return ExecBandOutNormal();
    try {
        int rc = StartMatrixWorkers();
        if (rc > 0) return ExecBandOutNormal();
        if (rc != 0) return rc;
        SetHTPosition(m_window.left, m_window.right);
        struct Queue final : CHtLineSink {
            CIntentX* page;
            explicit Queue(CIntentX* p) : page(p) {}
            int Group(int lines, uint8_t** rows, uint8_t** intent) override
            {
                return page->QueueMatrixGroup(lines, rows, intent);
            }
            int Blank(uint32_t lines) override { return page->QueueMatrixBlank(lines); }
        } sink(this);
        rc = WalkBand(sink);
        // What is finished goes out now; the rest with later calls.
        if (rc == 0) rc = SendMatrixUnits(0);
        if (rc != 0) DropMatrixUnits();
        return rc;
    } catch (...) {
        DropMatrixUnits();
        StopMatrixWorkers();
        throw;
    }
}

// 0 when the workers can take bands, 1 when the page goes on the serial walk
// (no instance or thread could be had), or a failure of the page's engine
// calls.
int CIntentX::StartMatrixWorkers()
{
    if (m_pool == nullptr) {
        try {
            m_pool = std::make_unique<tagHTMATRIXPOOL>();
        } catch (const std::bad_alloc&) {
            m_bandWorkers = 1;
            return 1;
        }
        m_pool->workers = std::min(m_bandWorkers, kHtMaxBandWorkers);
    }
    tagHTMATRIXPOOL& p = *m_pool;
    // Bands after the page's end: its instances start again.
    if (p.pageEnded) {
        p.pageInstances = 0;
        p.pageEnded = false;
    }
    if (p.handles[0] == nullptr && !p.grow) return 1;

    // Rings for the band's geometry (kept while it stays the same).
    const size_t rowBytes = m_bmp.WidthBytes;
    const size_t intentBytes = m_bIntent ? m_bmp2.WidthBytes : 0;
    const size_t spareBytes = m_cbSpare.empty() ? 0 : m_rowSpare.size();
    const size_t outRowBytes = m_pBuf->GetLineBytes();
    const int colours = m_nOutColors;
    const uint32_t slots = kUnitsPerWorker * static_cast<uint32_t>(p.workers);
    const size_t lineSlots = std::max<size_t>(m_ulLineStep, 2);
    if (p.rowBytes != rowBytes || p.intentBytes != intentBytes || p.spareBytes != spareBytes ||
        p.outRowBytes != outRowBytes || p.colours != colours || p.slots != slots || p.lineSlots != lineSlots) {
        // The workers know the rings by their sizes: they start again.
        if (const int rc = SendQueuedLines(); rc != 0) return rc;
        StopMatrixWorkers();
        try {
            p.in.assign(size_t{slots} * 2 * rowBytes, 0);
            p.intent.assign(size_t{slots} * 2 * intentBytes, 0);
            p.spare.assign(size_t{slots} * 2 * spareBytes, 0);
            p.out.assign(size_t{slots} * lineSlots * static_cast<size_t>(colours) * outRowBytes, 0);
            p.units.assign(slots, tagHTMATRIXUNIT{});
            p.expand.assign(static_cast<size_t>(p.workers), {});
            if (m_ulCB == 1)
                for (auto& e : p.expand) e.assign(2 * m_cbExpand[0].size(), 0);
        } catch (const std::bad_alloc&) {
            p.slots = 0;
            return kHtErrMemory;
        }
        p.rowBytes = rowBytes;
        p.intentBytes = intentBytes;
        p.spareBytes = spareBytes;
        p.outRowBytes = outRowBytes;
        p.colours = colours;
        p.slots = slots;
        p.lineSlots = lineSlots;
    }

    if (p.threads.empty()) {
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            p.quit = false;
            p.error = 0;
            p.busy = 0;
            p.head = p.take = p.sent = 0;
        }
        p.queuedPixels = 0;
        // One worker to begin with; more as the queue grows.
        if (const int rc = AddMatrixWorker(); rc != 0) {
            // Without the first instance the object stays serial.
            if (p.handles[0] == nullptr) m_bandWorkers = 1;
            return rc;
        }
    }
    return 0;
}

// Starts the next worker: its instance made when it has none and started for
// the page when it was not. 0, 1 when it could not be started (no instance
// or thread: the running workers go on alone, or with none the band takes
// the serial walk), or a failure of the page's engine calls.
int CIntentX::AddMatrixWorker()
{
    tagHTMATRIXPOOL& p = *m_pool;
    const int w = static_cast<int>(p.threads.size());
    if (w >= p.workers) return 1;
    if (p.handles[w] == nullptr && (!p.grow || (p.handles[w] = MakeWorkerInstance()) == nullptr)) {
        p.grow = false;
        return 1;
    }
    if (w >= p.pageInstances) {
        if (const int rc = StartWorkerInstances(&p.handles[w], 1); rc != 0) return rc;
        p.pageInstances = w + 1;
    }
    try {
        p.threads.emplace_back([this, w] { MatrixWorkerLoop(w); });
    } catch (const std::system_error&) {
        p.grow = false;
        return 1;
    }
    return 0;
}

void CIntentX::StopMatrixWorkers()
{
    if (m_pool == nullptr || m_pool->threads.empty()) return;
    tagHTMATRIXPOOL& p = *m_pool;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.quit = true;
    }
    p.work.notify_all();
    for (std::thread& t : p.threads) t.join();
    p.threads.clear();
    // Nothing queued survives the workers.
    std::fill(p.units.begin(), p.units.end(), tagHTMATRIXUNIT{});
    p.take = p.sent = p.head;
    p.busy = 0;
    p.error = 0;
}

void CIntentX::DeleteMatrixInstances()
{
    if (m_pool == nullptr) return;
    for (void*& h : m_pool->handles)
        if (h != nullptr) DeleteJFKHandle(h), h = nullptr;
    m_pool->pageInstances = 0;
}

void CIntentX::DropMatrixUnits()
{
    if (m_pool == nullptr) return;
    tagHTMATRIXPOOL& p = *m_pool;
    std::unique_lock<std::mutex> lock(p.mutex);
    // Workers finish the units they hold (their slots are written until then).
    p.take = p.head;
    while (p.busy > 0) {
        p.mainWaiting = true;
        p.done.wait(lock);
        p.mainWaiting = false;
    }
    for (uint64_t s = p.sent; s < p.head; ++s) p.units[s % p.slots] = tagHTMATRIXUNIT{};
    p.sent = p.head;
    p.error = 0;
}

void CIntentX::MatrixWorkerLoop(int w)
{
    tagHTMATRIXPOOL& p = *m_pool;
    void* handle = p.handles[w];
    uint8_t* expand[2] = {};
    if (!p.expand[static_cast<size_t>(w)].empty()) {
        expand[0] = p.expand[static_cast<size_t>(w)].data();
        expand[1] = expand[0] + p.expand[static_cast<size_t>(w)].size() / 2;
    }
    const size_t lineSlots = p.lineSlots;
    std::unique_lock<std::mutex> lock(p.mutex);
    for (;;) {
        // Blank units are done as they are queued.
        while (p.take < p.head && p.units[p.take % p.slots].state != tagHTMATRIXUNIT::kQueued) ++p.take;
        if (p.quit) return;
        if (p.error != 0 || p.take == p.head) {
            p.work.wait(lock);
            continue;
        }
        const uint64_t seq = p.take++;
        const size_t slot = seq % p.slots;
        tagHTMATRIXUNIT& unit = p.units[slot];
        unit.state = tagHTMATRIXUNIT::kTaken;
        ++p.busy;
        const tagHTMATRIXUNIT u = unit;
        lock.unlock();

        uint8_t* rows[2] = {p.in.data() + slot * 2 * p.rowBytes, nullptr};
        rows[1] = u.sameRow ? rows[0] : rows[0] + p.rowBytes;
        uint8_t* intent[2] = {};
        if (u.intent) {
            intent[0] = p.intent.data() + slot * 2 * p.intentBytes;
            intent[1] = u.sameIntent ? intent[0] : intent[0] + p.intentBytes;
        }
        const uint8_t* spare[2] = {};
        if (p.spareBytes != 0)
            for (int i = 0; i < 2; ++i) spare[i] = p.spare.data() + (slot * 2 + static_cast<size_t>(i)) * p.spareBytes;
        // Every output row of the slot starts clear, as the band buffer does.
        uint8_t* out[2 * kHtMaxColors * 2] = {};
        const size_t outRows = lineSlots * static_cast<size_t>(p.colours);
        uint8_t* base = p.out.data() + slot * outRows * p.outRowBytes;
        std::memset(base, 0, outRows * p.outRowBytes);
        for (size_t r = 0; r < outRows && r < std::size(out); ++r) out[r] = base + r * p.outRowBytes;
        int anyDot = 0;
        const int rc = HalftoneGroup(handle, static_cast<int>(u.lines), rows, u.intent ? intent : nullptr, spare,
                                     expand, u.left, u.right, out, u.lineNumber, &anyDot);

        lock.lock();
        unit.state = rc == 0 ? tagHTMATRIXUNIT::kDone : tagHTMATRIXUNIT::kFailed;
        unit.rc = rc;
        --p.busy;
        if (rc != 0 && p.error == 0) p.error = rc;
        if (p.mainWaiting) p.done.notify_one();
    }
}

int CIntentX::MatrixRoom()
{
    tagHTMATRIXPOOL& p = *m_pool;
    if (p.head - p.sent < p.slots) return 0;
    return SendMatrixUnits(p.head - p.slots + 1);
}

int CIntentX::QueueMatrixGroup(int lines, uint8_t** rows, uint8_t** intent)
{
    if (const int rc = MatrixRoom(); rc != 0) return rc;
    tagHTMATRIXPOOL& p = *m_pool;
    if (p.head == p.sent) p.lineNext = m_ulCurLine;
    const size_t slot = p.head % p.slots;
    tagHTMATRIXUNIT u;
    u.state = tagHTMATRIXUNIT::kQueued;
    u.ink = true;
    u.lines = static_cast<uint32_t>(lines);
    u.lineNumber = static_cast<int>(p.lineNext - m_ulSkip);
    u.left = m_left;
    u.right = m_right;
    // The slot is the calling thread's until the unit is queued.
    uint8_t* in = p.in.data() + slot * 2 * p.rowBytes;
    std::memcpy(in, rows[0], p.rowBytes);
    u.sameRow = lines == 2 && rows[1] == rows[0];
    if (lines == 2 && !u.sameRow) std::memcpy(in + p.rowBytes, rows[1], p.rowBytes);
    if (intent != nullptr && p.intentBytes != 0) {
        u.intent = true;
        uint8_t* to = p.intent.data() + slot * 2 * p.intentBytes;
        std::memcpy(to, intent[0], p.intentBytes);
        u.sameIntent = lines == 2 && intent[1] == intent[0];
        if (lines == 2 && !u.sameIntent) std::memcpy(to + p.intentBytes, intent[1], p.intentBytes);
    }
    for (int i = 0; i < lines && p.spareBytes != 0; ++i)
        std::memcpy(p.spare.data() + (slot * 2 + static_cast<size_t>(i)) * p.spareBytes,
                    m_cbSpare[static_cast<size_t>(i)].data(), p.spareBytes);
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.units[slot] = u;
        ++p.head;
    }
    p.work.notify_one();
    p.lineNext += static_cast<uint32_t>(lines);
    // Work enough for one more worker (a failure to start it leaves the
    // running ones).
    p.queuedPixels += static_cast<uint64_t>(lines) * static_cast<uint64_t>(std::max(u.right - u.left, 0));
    if (static_cast<int>(p.threads.size()) < p.workers && p.queuedPixels > kPixelsPerWorker * p.threads.size())
        if (const int rc = AddMatrixWorker(); rc < 0) return rc;
    return 0;
}

int CIntentX::QueueMatrixBlank(uint32_t lines)
{
    if (const int rc = MatrixRoom(); rc != 0) return rc;
    tagHTMATRIXPOOL& p = *m_pool;
    if (p.head == p.sent) p.lineNext = m_ulCurLine;
    tagHTMATRIXUNIT u;
    u.state = tagHTMATRIXUNIT::kDone;
    u.lines = lines;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.units[p.head % p.slots] = u;
        ++p.head;
    }
    p.lineNext += lines;
    return 0;
}

int CIntentX::SendMatrixUnits(uint64_t waitUntil)
{
    tagHTMATRIXPOOL& p = *m_pool;
    const size_t lineSlots = p.lineSlots;
    for (;;) {
        uint64_t seq;
        tagHTMATRIXUNIT u;
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            for (;;) {
                if (p.sent == p.head) return 0;
                const tagHTMATRIXUNIT& next = p.units[p.sent % p.slots];
                if (next.state == tagHTMATRIXUNIT::kDone) break;
                if (next.state == tagHTMATRIXUNIT::kFailed) return next.rc;
                // Not taken and never to be: a later unit failed.
                if (p.error != 0 && next.state == tagHTMATRIXUNIT::kQueued) return p.error;
                if (p.sent >= waitUntil) return 0;
                p.mainWaiting = true;
                p.done.wait(lock);
                p.mainWaiting = false;
            }
            seq = p.sent;
            u = p.units[seq % p.slots];
        }
        int rc;
        if (u.ink) {
            const size_t outRows = lineSlots * static_cast<size_t>(p.colours);
            uint8_t* base = p.out.data() + (seq % p.slots) * outRows * p.outRowBytes;
            uint8_t* rows[2 * kHtMaxColors * 2] = {};
            for (size_t r = 0; r < outRows && r < std::size(rows); ++r) rows[r] = base + r * p.outRowBytes;
            rc = RasterOut(m_hJFK[0], u.lines, rows);
        } else {
            rc = EmptyRasterOut(m_hJFK[0], u.lines);
        }
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            p.units[seq % p.slots].state = tagHTMATRIXUNIT::kFree;
            p.sent = seq + 1;
        }
        if (rc != 0) return rc;
    }
}
