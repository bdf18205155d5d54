// Byte strings written the way command tables are read: hex pairs separated
// by blanks, with ASCII runs in double quotes, e.g. "\"JS\" 04 00 00 00".
#ifndef QZ_TEST_SUPPORT_HEX_H
#define QZ_TEST_SUPPORT_HEX_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qztest {

// Parses the notation above; a malformed text fails the calling test.
std::vector<uint8_t> Hex(std::string_view text);

// Upper-case hex pairs separated by single blanks, for failure messages.
std::string ToHex(const uint8_t* data, std::size_t n);
inline std::string ToHex(const std::vector<uint8_t>& v) { return ToHex(v.data(), v.size()); }

} // namespace qztest

#endif
