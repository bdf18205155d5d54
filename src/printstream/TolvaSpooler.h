// The job's only byte sink after the job header. Bytes are gathered in one
// 32767-byte block and handed to the host's spool function. In packet mode
// every block carries a 2-byte little-endian length header (bit 15 set on the
// block that closes a run of data) and command groups are delimited by 4-byte
// marker records {u16 0, u16 code}.
#ifndef QZ_PRINTSTREAM_TOLVASPOOLER_H
#define QZ_PRINTSTREAM_TOLVASPOOLER_H

#include <cstdint>
#include <cstring>

#include "job_records.h"

class CTolvaSpooler {
public:
    static constexpr uint32_t kBlockSize = 32767;
    static constexpr uint16_t kFlushBit = 0x8000;

    // Marker codes of SendEscape.
    enum : uint16_t {
        ESC_END_DOC_START = 1,
        ESC_END_DOC_END = 2,
        ESC_END_PAGE_START = 3,
        ESC_END_PAGE_END = 4,
        ESC_START_DOC_START = 9,
        ESC_START_DOC_END = 10,
        ESC_PAGE_LANG_START = 11,
        ESC_PAGE_LANG_END = 12,
        ESC_NEXT_PAGE_START = 13,
        ESC_NEXT_PAGE_END = 14,
    };

    // Throws "Memory Allocation Exception" when the block cannot be allocated.
    CTolvaSpooler(int packet, LPSPOOLFUNC spool, void* context);
    virtual ~CTolvaSpooler();

    CTolvaSpooler(const CTolvaSpooler&) = delete;
    CTolvaSpooler& operator=(const CTolvaSpooler&) = delete;

    // Each of these throws "Spooler Exception" when the spool function fails
    // (returns 0 or less). Every block is handed over in one call.
    // A write that fits the current block is copied inline; the rest (full
    // blocks, null data) takes the out-of-line path.
    void SendData(const char* data, unsigned n)
    {
        const uint32_t count = m_count;
        if (n <= m_capacity - count && data != nullptr) {
            m_count = count + n;
            CopyInto(m_data + count, data, n);
            return;
        }
        SendDataSpill(data, n);
    }
    void Flush();
    void SendEscape(uint16_t code);
    void SendHeader(uint16_t base, uint16_t length);
    // Sends the two padding blocks once per spooler, after the first
    // ESC ( d with a zero 1-byte parameter.
    void SendDummyData(const char* data, unsigned n);

    uint32_t GetCount() const { return m_count; }
    bool IsPacketMode() const { return m_packet != 0; }
    bool DummySent() const { return m_dummySent != 0; }

private:
    void SendDataSpill(const char* data, unsigned n);
    // Command-sized copies (up to 64 bytes) as two overlapping fixed-size
    // moves; longer ones through memcpy, which moves them in the widest
    // registers the processor has. The long case is tested first: a chain of
    // size tests in front of the call made a 256-byte write about a fifth
    // slower than the call alone.
    static void CopyInto(unsigned char* dst, const char* src, unsigned n)
    {
        if (n > 64) {
            std::memcpy(dst, src, n);
        } else if (n > 32) {
            CopyPair<32>(dst, src, n);
        } else if (n > 16) {
            CopyPair<16>(dst, src, n);
        } else if (n >= 8) {
            CopyPair<8>(dst, src, n);
        } else if (n >= 4) {
            CopyPair<4>(dst, src, n);
        } else {
            for (unsigned i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(src[i]);
        }
    }
    // The first and the last W bytes of n (W <= n <= 2W).
    template <unsigned W>
    static void CopyPair(unsigned char* dst, const char* src, unsigned n)
    {
        unsigned char head[W], tail[W];
        std::memcpy(head, src, W);
        std::memcpy(tail, src + n - W, W);
        std::memcpy(dst, head, W);
        std::memcpy(dst + n - W, tail, W);
    }
    void Spool(const char* buf, unsigned len);
    void PutHeader(uint16_t value);

    LPSPOOLFUNC m_spool;
    void* m_context;
    uint32_t m_count = 0;
    uint32_t m_packet;
    uint32_t m_headerSize;
    uint32_t m_capacity;
    uint32_t m_blockSize = kBlockSize;
    unsigned char* m_buffer = nullptr;
    unsigned char* m_header = nullptr;
    unsigned char* m_data = nullptr;
    uint32_t m_dummySent = 0;
};

// Plain-function front of the spooler for code that must not see exceptions.
// Returns 1 on success, 0 on any failure (nothing is thrown).
int SLSpoolerSendData(char* data, unsigned n, int flush, CTolvaSpooler* spooler);
// The pass engine's send-callback shape: the spooler is the context.
int SLSpoolerSendDataIRAC(void* context, unsigned char* data, unsigned n, int flush);

#endif
