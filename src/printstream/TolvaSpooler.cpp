/*
 * Collects printer data into blocks and hands each to the caller's spool callback; a missing
 * callback or a return of 0 or less throws "Spooler Exception". In packet mode each block starts
 * with a 2-byte little-endian length word, a flushed partial block adds kFlushBit to it, and
 * SendEscape sends a zero length word followed by a code. SendDummyData sends two padding blocks
 * once after the trigger command. The plain functions at the end turn any exception into a return
 * of 0.
 */
#include "printstream/TolvaSpooler.h"

#include <cstring>
#include <memory>

#include "platform/Mem.h"

namespace {

constexpr uint32_t kPacketHeaderSize = 2;

// The command after which the printer expects the two padding blocks:
// ESC ( d with a 1-byte parameter 0.
constexpr unsigned char kDummyTrigger[6] = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x00};
// One padding block: ESC ( d with parameter length 32767, then 32767 zeros.
constexpr int kDummyBlockSize = 5 + 32767;

struct MemFreer {
    void operator()(void* p) const { Mem_Free(p); }
};

}  // namespace

// Any nonzero packet selects packet mode; the data area then starts after the 2-byte header, so a
// block holds kBlockSize - 2 data bytes.
CTolvaSpooler::CTolvaSpooler(int packet, LPSPOOLFUNC spool, void* context)
    : m_spool(spool),
      m_context(context),
      m_packet(packet != 0 ? 1u : 0u),
      m_headerSize(packet != 0 ? kPacketHeaderSize : 0u),
      m_capacity(kBlockSize - (packet != 0 ? kPacketHeaderSize : 0u))
{
    m_buffer = static_cast<unsigned char*>(Mem_Alloc(static_cast<int>(m_blockSize)));
    if (m_buffer == nullptr) throw "Memory Allocation Exception";
    m_header = m_buffer;
    m_data = m_buffer + m_headerSize;
}

CTolvaSpooler::~CTolvaSpooler()
{
    if (m_buffer != nullptr) Mem_Free(m_buffer);
}

void CTolvaSpooler::Spool(const char* buf, unsigned len)
{
    if (m_spool == nullptr || m_spool(m_context, buf, len) <= 0)
        throw "Spooler Exception";
}

void CTolvaSpooler::PutHeader(uint16_t value)
{
    m_header[0] = static_cast<unsigned char>(value & 0xFF);
    m_header[1] = static_cast<unsigned char>(value >> 8);
}

// A write that does not fit the current block (or has no data).
void CTolvaSpooler::SendDataSpill(const char* data, unsigned n)
{
    if (n == 0) return;
    if (data == nullptr) throw "Illegal Parameter Exception";

    // Example with capacity 100, 30 bytes held and a write of 250: 70 bytes complete the block,
    // sent with length 100; 100 bytes go out directly with their own header; the last 80 stay
    // held.
    if (uint64_t{m_count} + n <= m_capacity) {
        std::memcpy(m_data + m_count, data, n);
        m_count += n;
        return;
    }

    // Complete the current block and send it.
    const uint32_t r = m_capacity - m_count;
    std::memcpy(m_data + m_count, data, r);
    if (m_packet) PutHeader(static_cast<uint16_t>(m_capacity));
    Spool(reinterpret_cast<const char*>(m_buffer), m_blockSize);
    m_count = 0;

    // Whole blocks of the rest go straight from the caller's memory.
    const char* p = data + r;
    uint32_t remainder = n - r;
    // The test is strict, so a rest of exactly one capacity stays held for a later write or Flush.
    while (remainder > m_capacity) {
        if (m_packet) SendHeader(0, static_cast<uint16_t>(m_capacity));
        Spool(p, m_capacity);
        p += m_capacity;
        remainder -= m_capacity;
    }
    std::memcpy(m_data, p, remainder);
    m_count = remainder;
}

void CTolvaSpooler::Flush()
{
    if (m_buffer == nullptr || m_count == 0) return;
    // Without packet mode the header size is 0, so only the held bytes are sent.
    if (m_packet) PutHeader(static_cast<uint16_t>(m_count + kFlushBit));
    Spool(reinterpret_cast<const char*>(m_buffer), m_count + m_headerSize);
    m_count = 0;
}

void CTolvaSpooler::SendEscape(uint16_t code)
{
    // Flushing first keeps the marker after the data already written.
    Flush();
    if (!m_packet) return;
    const char marker[4] = {0, 0, static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    Spool(marker, sizeof marker);
}

void CTolvaSpooler::SendHeader(uint16_t base, uint16_t length)
{
    if (length == 0) return;
    // The sum wraps at 16 bits; a zero length sends nothing.
    const uint16_t v = static_cast<uint16_t>(base + length);
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    Spool(bytes, sizeof bytes);
}

void CTolvaSpooler::SendDummyData(const char* data, unsigned n)
{
    // Only an exact 6-byte match counts, and only once per spooler.
    if (m_dummySent || n != sizeof kDummyTrigger || data == nullptr ||
        std::memcmp(data, kDummyTrigger, sizeof kDummyTrigger) != 0)
        return;

    // MemFreer frees the block even when SendData throws.
    std::unique_ptr<unsigned char, MemFreer> block(
        static_cast<unsigned char*>(Mem_Alloc(kDummyBlockSize)));
    if (!block) throw "Memory Allocation Exception";
    const unsigned char head[5] = {0x1B, 0x28, 0x64, 0xFF, 0x7F};
    std::memcpy(block.get(), head, sizeof head);
    const char* bytes = reinterpret_cast<const char*>(block.get());
    SendData(bytes, kDummyBlockSize);
    SendData(bytes, kDummyBlockSize);
    m_dummySent = 1;
}

int SLSpoolerSendData(char* data, unsigned n, int flush, CTolvaSpooler* spooler)
{
    if (spooler == nullptr) return 0;
    // Called from plain-function engines: nothing may escape.
    try {
        spooler->SendData(data, n);
        if (flush == 1) {
            // The check sees the same bytes just written, so the padding follows the trigger and
            // comes before the flush.
            spooler->SendDummyData(data, n);
            spooler->Flush();
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

int SLSpoolerSendDataIRAC(void* context, unsigned char* data, unsigned n, int flush)
{
    return SLSpoolerSendData(reinterpret_cast<char*>(data), n, flush,
                             static_cast<CTolvaSpooler*>(context));
}
