// The hybrid path's conversion threads: once the page's upper skip has
// ended, the calling thread copies each ink unit's rows (already through
// the row converter) into one of 16 conversion slots and queues the unit;
// a small pool of threads, each with an engine instance of its own, takes
// the queued units in order and converts their colour into the unit's ink
// lines. Units finish in any order; a finished unit is handed to the per-ink
// workers only when every unit in front of it is (PublishUnits), so the
// workers see the page in order. The slots' rows stay the calling thread's
// copy, so a band call may return while its units are still converted.
//
// A failed conversion is kept with its ring position (the first in page
// order wins); no thread takes a unit behind it, the units in front of it
// are halftoned and sent, and its code comes back from the call that finds
// it. The threads live with the per-ink workers: they are joined whenever
// the workers are (page end, failure, the object's end); the page end and
// the object's end first send what is queued, a failure drops what lies
// behind it.
#include <algorithm>
#include <cstring>
#include <system_error>

#include "halftone/band/IntentX.h"
#include "platform/ThreadShim.h"
#include "printstream/TolvaBuffer.h"

namespace {

constexpr uint32_t kRing = kHtRingSlots;

}  // namespace

// Called with the mutex held.
void CIntentX::SignalConverters(bool all)
{
    ++m_genConv;
    if (m_convWaiting == 0) return;
    if (all)
        pthread_cond_broadcast(&m_condConv);
    else
        pthread_cond_signal(&m_condConv);
}

int CIntentX::StartConverters()
{
    for (int k = 0; k < m_converters; ++k) {
        if (m_convHandles[k] != nullptr) continue;
        if ((m_convHandles[k] = MakeWorkerInstance()) == nullptr) {
            // Without instances the calling thread converts, for the
            // object's life.
            DeleteConverterInstances();
            m_converters = 0;
            return 0;
        }
    }
    if (!m_convStarted) {
        if (const int rc = StartWorkerInstances(m_convHandles, m_converters); rc != 0) return rc;
        m_convStarted = true;
    }
    // Nothing is queued for conversion while no thread runs.
    ht_cs_enter(&m_mutex);
    m_convQuit = false;
    ht_cs_leave(&m_mutex);
    try {
        for (int k = 0; k < m_converters; ++k) m_convThreads.emplace_back([this, k] { ConverterLoop(k); });
    } catch (const std::system_error&) {
        // A thread that cannot be had: the calling thread converts this page.
        StopConverters();
        return 0;
    }
    m_nConverters = static_cast<int>(m_convThreads.size());
    return 0;
}

void CIntentX::StopConverters()
{
    if (m_convThreads.empty()) return;
    ht_cs_enter(&m_mutex);
    m_convQuit = true;
    SignalConverters(true);
    ht_cs_leave(&m_mutex);
    for (std::thread& t : m_convThreads) t.join();
    m_convThreads.clear();
    m_nConverters = 0;
    // The queued conversions go with the threads.
    for (tagHTCONVUNIT& u : m_conv) u.busy = false;
    m_convTake = m_convHead;
}

void CIntentX::DeleteConverterInstances()
{
    for (void*& h : m_convHandles)
        if (h != nullptr) DeleteJFKHandle(h), h = nullptr;
    m_convStarted = false;
}

int CIntentX::SizeConverterRows()
{
    const size_t rowBytes = m_bmp.WidthBytes;
    const size_t intentBytes = m_bIntent ? m_bmp2.WidthBytes : 0;
    if (rowBytes <= m_convRowBytes && intentBytes <= m_convIntentBytes && !m_convRows.empty()) return 0;
    // Queued units' rows live in the slots.
    if (const int rc = SendQueuedLines(); rc != 0) return rc;
    const size_t rows = std::max(rowBytes, m_convRowBytes), intent = std::max(intentBytes, m_convIntentBytes);
    try {
        m_convRows.assign(size_t{kHtConvUnits} * 2 * (rows + intent), 0);
    } catch (const std::bad_alloc&) {
        m_convRows.clear();
        m_convRowBytes = m_convIntentBytes = 0;
        return kHtErrMemory;
    }
    m_convRowBytes = rows;
    m_convIntentBytes = intent;
    return 0;
}

// The unit's slot is free (checked by the caller under the mutex) and only
// this thread writes it until the unit is queued.
void CIntentX::QueueConversion(uint64_t pos, uint32_t n, uint8_t* const* rows, uint8_t* const* intent, int line)
{
    const size_t index = m_convHead % kHtConvUnits;
    uint8_t* to = m_convRows.data() + index * 2 * (m_convRowBytes + m_convIntentBytes);
    tagHTCONVUNIT& u = m_conv[index];
    u.pos = pos;
    u.lines = static_cast<int>(n);
    u.line = line;
    u.left = m_left;
    u.right = m_right;
    const size_t rowBytes = m_bmp.WidthBytes;
    std::memcpy(to, rows[0], rowBytes);
    u.sameRow = n == 2 && rows[1] == rows[0];
    if (n == 2 && !u.sameRow) std::memcpy(to + m_convRowBytes, rows[1], rowBytes);
    u.intent = intent != nullptr && m_convIntentBytes != 0;
    u.sameIntent = false;
    if (u.intent) {
        const size_t intentBytes = m_bmp2.WidthBytes;
        uint8_t* i0 = to + 2 * m_convRowBytes;
        std::memcpy(i0, intent[0], intentBytes);
        u.sameIntent = n == 2 && intent[1] == intent[0];
        if (n == 2 && !u.sameIntent) std::memcpy(i0 + m_convIntentBytes, intent[1], intentBytes);
    }
    u.busy = true;
}

void CIntentX::NoteConversionFailure(uint64_t pos, int rc)
{
    if (m_convError == 0 || pos < m_convFailPos) {
        m_convError = rc;
        m_convFailPos = pos;
    }
    SignalMain();
}

// A conversion thread's life: take the next queued unit (none behind a
// failed one, none after the workers failed), convert it with the thread's
// own instance, mark it ready and hand what is ready in order to the
// workers; until told to quit.
void CIntentX::ConverterLoop(int k)
{
    void* handle = m_convHandles[k];
    const int t = m_nExtraHandles;
    ht_cs_enter(&m_mutex);
    for (;;) {
        if (m_convQuit) break;
        const bool queued = m_convTake < m_convHead;
        if (!queued || m_abort ||
            (m_convError != 0 && m_conv[m_convTake % kHtConvUnits].pos >= m_convFailPos)) {
            const uint64_t seen = m_genConv;
            ++m_convWaiting;
            while (seen == m_genConv) pthread_cond_wait(&m_condConv, &m_mutex);
            --m_convWaiting;
            continue;
        }
        const size_t index = m_convTake++ % kHtConvUnits;
        const tagHTCONVUNIT u = m_conv[index];
        const size_t w = m_ringW;
        ht_cs_leave(&m_mutex);

        uint8_t* from = m_convRows.data() + index * 2 * (m_convRowBytes + m_convIntentBytes);
        uint8_t* rows[2] = {from, u.sameRow ? from : from + m_convRowBytes};
        uint8_t* intent[2] = {};
        if (u.intent) {
            intent[0] = from + 2 * m_convRowBytes;
            intent[1] = u.sameIntent ? intent[0] : intent[0] + m_convIntentBytes;
        }
        uint8_t* ink[2 * kHtMaxExtraHandles] = {};
        for (int i = 0; i < u.lines && i < 2; ++i) {
            uint8_t* slot = m_inkRing.data() + size_t{(u.pos + static_cast<uint64_t>(i)) % kRing} * t * w;
            for (int c = 0; c < t; ++c) ink[static_cast<size_t>(i) * t + c] = slot + size_t(c) * w;
        }
        const int rc =
            ConvertColorGroup(handle, u.lines, rows, u.intent ? intent : nullptr, u.left, u.right, ink, u.line);

        ht_cs_enter(&m_mutex);
        m_conv[index].busy = false;
        if (rc != 0) {
            NoteConversionFailure(u.pos, rc);
            SignalConverters(true);
        } else {
            m_slots[u.pos % kRing].ready = 1;
            PublishUnits();
        }
        // Its slot is free for the calling thread.
        SignalMain();
    }
    ht_cs_leave(&m_mutex);
}
