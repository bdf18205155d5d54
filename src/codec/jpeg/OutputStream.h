// Byte sink of the JPEG encoder. Bytes go into the caller's chunk up to its
// limit; what does not fit is kept in a carry area and put first into the
// next chunk, so no byte is lost when a chunk fills in the middle of an MCU.
// Also the bit writer of the entropy-coded scan (0xFF bytes are stuffed).
#ifndef QZ_CODEC_JPEG_OUTPUTSTREAM_H
#define QZ_CODEC_JPEG_OUTPUTSTREAM_H

#include <cstdint>

#include "codec/jpeg/JpegErrors.h"

namespace qz::jpeg {

class COutputStream {
public:
    static constexpr int32_t kCarrySize = 9216;

    // Starts a new chunk: position 0, then the carried bytes in order.
    void InitStream(uint8_t* chunk, int32_t limit);

    void PutByte(uint8_t b) {
        if (m_position < m_limit) {
            m_chunk[m_position++] = b;
            return;
        }
        Carry(b);
    }
    void CopyByte(const uint8_t* bytes, int32_t count) {
        for (int32_t i = 0; i < count; ++i) PutByte(bytes[i]);
    }
    void PutWordBE(uint32_t v) {
        PutByte(static_cast<uint8_t>(v >> 8));
        PutByte(static_cast<uint8_t>(v));
    }

    // Appends `length` bits (at most 25) of `code`, most significant first.
    inline void PutBits(uint32_t code, uint32_t length);

    // Completes the pending bits with 1 bits and writes EOI.
    void SetDataAll();

    // Moves the last `count` bytes of the chunk to the (empty) carry area so
    // that they open the next chunk.
    void CarryTail(int32_t count);

    int32_t Position() const { return m_position; }
    int32_t Limit() const { return m_limit; }
    int32_t CarryCount() const { return m_carryCount; }
    bool Full() const { return m_position >= m_limit; }

private:
    template <bool>
    friend class CBitWriterT;
    void Carry(uint8_t b) {
        if (m_carryCount > kCarrySize - 1) throw ERR_OVERFLOW;
        m_carry[m_carryCount++] = b;
    }

    uint8_t* m_chunk = nullptr;
    int32_t m_position = 0;
    uint32_t m_bitAccumulator = 0;
    uint32_t m_pendingBits = 0;
    int32_t m_limit = 0;
    int32_t m_carryCount = 0;
    uint8_t m_carry[kCarrySize];
};

// Bit writer of the scan. It holds the stream's chunk position and bit state
// in locals while a block is coded (stores into the chunk would otherwise
// force them to be reloaded for every byte). Flush puts the completed bytes,
// leaving at most 7 bits pending; the state goes back to the stream when the
// writer goes out of scope. Putting a byte may throw (carry area full), so
// the destructor only stores the state and never puts anything itself.
// kWords: the bits go out 32 at a time, with one test for a 0xFF byte among
// them and one 4-byte store while the chunk has room; anything else (a 0xFF
// to stuff, the chunk's end) goes byte by byte. Both forms put the same bytes
// at the same points (the block coder flushes after every block).
template <bool kWords>
class CBitWriterT {
public:
    explicit CBitWriterT(COutputStream& s)
        : m_s(s), m_chunk(s.m_chunk), m_pos(s.m_position), m_limit(s.m_limit),
          m_acc(s.m_bitAccumulator), m_pending(s.m_pendingBits) {}
    ~CBitWriterT() {
        m_s.m_position = m_pos;
        m_s.m_bitAccumulator = static_cast<uint32_t>(m_acc & ((uint64_t{1} << m_pending) - 1u));
        m_s.m_pendingBits = m_pending;
    }
    CBitWriterT(const CBitWriterT&) = delete;
    CBitWriterT& operator=(const CBitWriterT&) = delete;

    // Appends `length` bits (at most 25) of `code`, most significant first;
    // a completed 0xFF byte is followed by 0x00.
    void Put(uint32_t code, uint32_t length) { PutClean(code & ((1u << length) - 1u), length); }
    // Put for a code with no bits set at or above `length`.
    void PutClean(uint32_t code, uint32_t length) {
        m_acc = (m_acc << length) | code;
        m_pending += length;
        if (m_pending < 32) return;
        if constexpr (kWords)
            EmitWord();
        else
            Flush();
    }
    void Flush() {
        while (m_pending >= 8) EmitByte();
    }

private:
    void EmitWord() {
        const uint32_t w = static_cast<uint32_t>(m_acc >> (m_pending - 32));
        // A byte of w is 0xFF exactly when the same byte of ~w is zero.
        const uint32_t inverted = ~w;
        const bool hasFF = ((inverted - 0x01010101u) & ~inverted & 0x80808080u) != 0;
        if (!hasFF && m_limit - m_pos >= 4) {
            const uint32_t be = __builtin_bswap32(w);
            __builtin_memcpy(m_chunk + m_pos, &be, 4);
            m_pos += 4;
            m_pending -= 32;
            return;
        }
        for (int i = 0; i < 4; ++i) EmitByte();
    }
    void EmitByte() {
        m_pending -= 8;
        const uint8_t b = static_cast<uint8_t>(m_acc >> m_pending);
        Byte(b);
        if (b == 0xFF) Byte(0x00);
    }
    void Byte(uint8_t b) {
        if (m_pos < m_limit) {
            m_chunk[m_pos++] = b;
            return;
        }
        m_s.m_position = m_pos;
        m_s.Carry(b);
    }

    COutputStream& m_s;
    uint8_t* const m_chunk;
    int32_t m_pos;
    const int32_t m_limit;
    uint64_t m_acc;
    uint32_t m_pending;
};
using CBitWriter = CBitWriterT<false>;
using CWordBitWriter = CBitWriterT<true>;

inline void COutputStream::PutBits(uint32_t code, uint32_t length) {
    CBitWriter w(*this);
    w.Put(code, length);
    w.Flush();
}

}  // namespace qz::jpeg

#endif
