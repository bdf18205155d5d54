// A reference model of the UBEC tables of one colour, written from their
// description: the post-decode patterns of every (large, medium, small)
// dot count, the packed rank order of each block, and each block's step
// list (tones at which the block's dot code changes, thinned to the table
// width in the linear domain). The unit tests and the whole-job RH test
// compare the engine's tables with it.
//
//   qztest::UbecTables t = qztest::UbecReference(thresholds, ranks, 8, 32, rates, dec, enc);
#ifndef QZ_TESTS_SUPPORT_UBECREFERENCE_H
#define QZ_TESTS_SUPPORT_UBECREFERENCE_H

#include <cstdint>
#include <vector>

namespace qztest {

struct UbecTables {
    std::vector<uint8_t> pre;    // W per block
    std::vector<uint16_t> enc;   // W per block
    std::vector<uint32_t> post;  // 256 or 1024
    std::vector<uint8_t> order;  // 8 per block
};

// thresholds and ranks: per block, per element (element k is the slot of
// rank k); n = 8 or 16 pixels per block; w = table width; rates[tone][dot]
// as read (small dot first; 1 or 3 dots, at least 256 tones); dec and enc
// the double-gamma decode (256) and encode (257) tables.
UbecTables UbecReference(const std::vector<uint32_t>& thresholds, const std::vector<uint32_t>& ranks, uint32_t n,
                         uint32_t w, const std::vector<std::vector<uint32_t>>& rates, const uint32_t* dec,
                         const uint32_t* enc);

}  // namespace qztest

#endif
