/*
 * Fills a nozzle-line code array from a code list given last line first, in plain or block-split
 * form, and finds the line that carries a given code.
 */
#include "passengine/resources/NozzleLineCodes.h"

LineCodeResult SetLineCodesPlain(uint8_t* lineCodes, int lineNum, uint32_t n, const uint8_t* codes) {
  if (lineNum < 1 || lineCodes == nullptr) return LineCodeResult::Ok;
  if (static_cast<uint32_t>(lineNum) > n) return LineCodeResult::TooFew;
  for (int k = 0; k < lineNum; ++k) lineCodes[k] = codes[n - 1 - static_cast<uint32_t>(k)];
  return LineCodeResult::Ok;
}

LineCodeResult SetLineCodesSplit(uint8_t* lineCodes, int lineNum, int32_t blocks, uint32_t blockLength,
                                 const uint8_t* codes) {
  if (lineNum < 1 || lineCodes == nullptr) return LineCodeResult::Ok;
  // The product is taken in 64 bits, so a large blockLength cannot overflow, and a negative blocks
  // count always counts as too few.
  if (int64_t{blockLength} * blocks < lineNum)
    return blocks != 0 ? LineCodeResult::TooFew : LineCodeResult::TooFewNoBlocks;
  const int64_t c = blockLength;
  for (int j = 0; j < lineNum; ++j) {
    // c is nonzero here because the check above needs blocks x c >= 1. With c 2, blocks 3 and 5
    // lines, the lines get codes 4, 5, 2, 3 and 0.
    const int64_t i = j / c;
    const int64_t k = j % c;
    lineCodes[j] = codes[c * (blocks - 1 - i) + k];
  }
  return LineCodeResult::Ok;
}

int FindLineOfCode(const uint8_t* lineCodes, int lineNum, uint32_t code) {
  if (lineCodes == nullptr) return -1;
  // The stored codes are bytes, so a code above 255 never matches.
  for (int k = 0; k < lineNum; ++k)
    if (lineCodes[k] == code) return k;
  return -1;
}
