/*
 * Converts between byte vectors and a readable hex notation for tests. Hex() scans the text once,
 * skipping blanks, copying quoted runs verbatim and reading hex pairs, and ToHex() writes bytes
 * back as upper-case pairs.
 */
#include "support/Hex.h"

#include <gtest/gtest.h>

namespace qztest {

namespace {
int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\t') {
            ++i;
        } else if (c == '"') {
            // The quote characters themselves are not copied, and an empty pair adds nothing.
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) {
                ADD_FAILURE() << "unterminated text in: " << text;
                return out;
            }
            out.insert(out.end(), text.begin() + i + 1, text.begin() + end);
            i = end + 1;
        } else if (i + 1 < text.size() && Nibble(c) >= 0 && Nibble(text[i + 1]) >= 0) {
            out.push_back(static_cast<uint8_t>(Nibble(c) * 16 + Nibble(text[i + 1])));
            i += 2;
        } else {
            ADD_FAILURE() << "bad hex at " << i << " in: " << text;
            return out;
        }
    }
    return out;
}

std::string ToHex(const uint8_t* data, std::size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0) s += ' ';
        s += kDigits[data[i] >> 4];
        s += kDigits[data[i] & 15];
    }
    return s;
}

} // namespace qztest
