// Colour codes in nozzle-line order, the rule NLM, RLS and YDS share: the
// resource lists colour codes from the last nozzle line to the first.
#ifndef QZ_PASSENGINE_NOZZLELINECODES_H
#define QZ_PASSENGINE_NOZZLELINECODES_H

#include <cstdint>

enum class LineCodeResult { Ok, TooFew, TooFewNoBlocks };

// Plain form: line k of lineNum gets codes[n - 1 - k]. Nothing happens for
// no lines or no code array; TooFew when lineNum > n.
LineCodeResult SetLineCodesPlain(uint8_t* lineCodes, int lineNum, uint32_t n, const uint8_t* codes);

// Split form, blocks of blockLength codes: line i x c + k gets
// codes[c x (blocks - 1 - i) + k] (blocks reversed, codes within a block in
// order); only the first lineNum lines are stored. TooFewNoBlocks when
// blocks is 0 and there are too few codes, TooFew otherwise.
LineCodeResult SetLineCodesSplit(uint8_t* lineCodes, int lineNum, int32_t blocks, uint32_t blockLength,
                                 const uint8_t* codes);

// A module's code for a result: 0, its too-few code, or its code for too few
// codes in zero blocks.
constexpr uint32_t LineCodeStatus(LineCodeResult r, uint32_t tooFew, uint32_t noBlocks = 0) {
  return r == LineCodeResult::Ok ? 0 : (r == LineCodeResult::TooFew ? tooFew : noBlocks);
}

// The first line whose code is code, or -1.
int FindLineOfCode(const uint8_t* lineCodes, int lineNum, uint32_t code);

#endif
