// The user colour table: up to 256 ink entries from the job options that
// pixels marked for it take instead of the LUT, indexed by one component.
#ifndef QZ_HALFTONE_JFKZRAS2LUTUSERDATA_H
#define QZ_HALFTONE_JFKZRAS2LUTUSERDATA_H

#include <cstdint>

struct JFKClrMgr;
struct JFKMemMgr;

constexpr uint32_t kJFKUserLutErrInkNum = 6551;

// 256 packed entries of ceil(N/4) words (entries past the table stay 0),
// with the clear ink kept or dropped as the clear-ink mode says (2: all but
// the clear ink; 4, 5: only the clear ink; others: every ink). Null for a
// LUT colour count outside 1..12, a table whose ink count differs from it
// (6551), or no memory.
uint32_t* JFKCreateZRAS2LutUserData(const uint8_t* blob, int32_t clearMode, const JFKClrMgr* clr,
                                    JFKMemMgr* mem);

#endif
