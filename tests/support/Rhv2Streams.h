// Test helpers for RHV2 streams: expected streams written out field by field,
// the codec driven through its strip interface with buffers of exactly the
// sizes it asks for, and the strip images the tests code.
#ifndef QZ_TESTS_SUPPORT_RHV2STREAMS_H
#define QZ_TESTS_SUPPORT_RHV2STREAMS_H

#include <cstdint>
#include <optional>
#include <vector>

namespace qztest {

using Bytes = std::vector<uint8_t>;

// A whole stream: header (0xFF, 0x00, components, mode-2 flag, u32 rows),
// RAT of the lengths of `coded` (component-rows in row order), then the coded
// component-rows themselves.
Bytes Rhv2Stream(uint32_t mode, const std::vector<Bytes>& coded);

// Rhv2CompDecomp op 0 on rows `stride` bytes apart; the destination and
// work area are exactly the sizes the size functions give. Fails the test
// and returns nothing when the codec fails.
Bytes Rhv2Compress(uint32_t mode, uint32_t width, uint32_t rows, uint32_t stride, const Bytes& pixels);
// Rhv2CompDecomp op 1; nothing when the codec reports failure.
std::optional<Bytes> Rhv2Decompress(uint32_t mode, uint32_t width, uint32_t rows, uint32_t stride,
                                    const Bytes& stream);

// Strip images of `rows` rows of rowBytes bytes each, packed (stride = rowBytes).
enum class StripKind { kFlat, kLineArt, kNoise };
Bytes MakeStrip(StripKind kind, uint32_t rowBytes, uint32_t rows, uint32_t seed);
const char* StripName(StripKind kind);

// Rows of rowBytes bytes spread to `stride` bytes apart (the gap filled with fill).
Bytes Spread(const Bytes& packed, uint32_t rowBytes, uint32_t rows, uint32_t stride, uint8_t fill);

}  // namespace qztest

#endif
