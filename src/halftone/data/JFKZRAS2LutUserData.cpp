// User colour table: parse, keep the clear-ink mode's inks, pack.
#include "halftone/data/JFKZRAS2LutUserData.h"

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JFKMemMgr.h"

uint32_t* JFKCreateZRAS2LutUserData(const uint8_t* blob, int32_t clearMode, const JFKClrMgr* clr,
                                    JFKMemMgr* mem) {
  const int32_t n = static_cast<int32_t>(JFKGetLutColorNum(clr));
  if (n < 1 || n > 12) return nullptr;
  const JFKUserLutParser parser = JFKCreateUserLutParser(blob);
  if (static_cast<int32_t>(parser.inkNum) != n) {
    JFKSetErrorInfo(kJFKUserLutErrInkNum);
    return nullptr;
  }
  const int32_t words = JFKGetLutUnitSizeU32(n);
  auto* table = static_cast<uint32_t*>(JFKAllocMem(mem, static_cast<uint32_t>(256 * words * 4)));
  if (table == nullptr) return nullptr;
  // Order of ink code 10 among the LUT colours. A negative order means the LUT has no such ink,
  // and then every ink is kept whatever the clear-ink mode.
  const int32_t clear = JFKGetLutColorOrder(clr, 10);
  for (int32_t e = 0; e < parser.entryNum && e < 256; ++e) {
    uint32_t vals[12];
    // Reading stops after 256 entries, or earlier at the first entry that does not yield exactly n
    // values.
    if (JFKGetUserLutData(&parser, e, vals) != static_cast<uint32_t>(n)) break;
    if (clear >= 0) {
      for (int32_t k = 0; k < n; ++k) {
        const bool drop = (clearMode == 2 && k == clear) ||
                          ((clearMode == 4 || clearMode == 5) && k != clear);
        if (drop) vals[k] = 0;
      }
    }
    // Each entry is packed into its own slot of words u32 values, entry e at e x words.
    JFKRearrangeLut(table + e * words, vals, n);
  }
  return table;
}
