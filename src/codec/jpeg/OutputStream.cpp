#include "codec/jpeg/OutputStream.h"

#include <cstring>

namespace qz::jpeg {

void COutputStream::InitStream(uint8_t* chunk, int32_t limit) {
    m_chunk = chunk;
    m_limit = limit < 0 ? 0 : limit;
    m_position = 0;
    int32_t carried = m_carryCount;
    m_carryCount = 0;
    // Bytes that fit move to the chunk; any rest moves to the front of the
    // carry area (never overlapping its own source, since it only shifts down).
    int32_t direct = carried < m_limit ? carried : m_limit;
    if (direct > 0) std::memcpy(m_chunk, m_carry, static_cast<size_t>(direct));
    m_position = direct;
    if (carried > direct) {
        std::memmove(m_carry, m_carry + direct, static_cast<size_t>(carried - direct));
        m_carryCount = carried - direct;
    }
}

void COutputStream::SetDataAll() {
    if (m_pendingBits > 0) {
        uint32_t fill = 8 - m_pendingBits;
        PutBits((1u << fill) - 1u, fill);
    }
    PutByte(0xFF);
    PutByte(0xD9);
}

void COutputStream::CarryTail(int32_t count) {
    if (count <= 0) return;
    if (m_carryCount + count > kCarrySize) throw ERR_OVERFLOW;
    if (count > m_position) count = m_position;
    // The tail precedes anything already carried in stream order.
    std::memmove(m_carry + count, m_carry, static_cast<size_t>(m_carryCount));
    std::memcpy(m_carry, m_chunk + m_position - count, static_cast<size_t>(count));
    m_carryCount += count;
    m_position -= count;
}

}  // namespace qz::jpeg
