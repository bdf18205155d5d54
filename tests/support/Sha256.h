// SHA-256 of a byte string, for the golden stream hashes: the whole-job
// tests pin each printer stream by its digest.
//
//   qztest::Sha256 h;
//   h.Update(bytes.data(), bytes.size());
//   std::string hex = h.HexDigest();   // 64 lower-case hex digits
#ifndef QZ_TESTS_SUPPORT_SHA256_H
#define QZ_TESTS_SUPPORT_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qztest {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t length);
    // Ends the message; the object must not be updated afterwards.
    std::array<uint8_t, 32> Digest();
    std::string HexDigest();

private:
    void Block(const uint8_t* p);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_buffer{};
    size_t m_buffered = 0;
    uint64_t m_length = 0;  // bytes
};

// The hex digest of a whole byte string.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);

}  // namespace qztest

#endif
