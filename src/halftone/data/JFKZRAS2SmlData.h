// The SML data set of one intent and set: per output colour order the
// checked dot-rate table that binarisation turns into dots, and the record
// operations on those tables.
#ifndef QZ_HALFTONE_JFKZRAS2SMLDATA_H
#define QZ_HALFTONE_JFKZRAS2SMLDATA_H

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKSmlRes.h"

constexpr uint32_t kJFKSmlDataErrNull = 6701;
constexpr uint32_t kJFKSmlDataErrNoTone = 6751;
constexpr uint32_t kJFKSmlDataErrToneNum = 6752;
constexpr uint32_t kJFKSmlDataErrMaxValue = 6753;
constexpr uint32_t kJFKSmlDataErrDotNum = 6754;
constexpr uint32_t kJFKSmlDataErrWeightOrder = 6755;
constexpr uint32_t kJFKSmlDataErrZeroWeight = 6756;
constexpr uint32_t kJFKSmlDataErrRateSum = 6757;  // a tone's rates above 4080
constexpr uint32_t kJFKSmlDataErrDblGamma = 6758;

constexpr uint32_t kJFKSmlFullScale = 4080;
constexpr uint32_t kJFKSmlColors = 12;

// One colour's dot rates: rate of tone t and dot d at rate[t x dotNum + d],
// full scale 4080.
struct JFKSmlTable {
  uint32_t toneNum;
  uint32_t dotNum;
  uint32_t dotWeight[6];  // 0 beyond the dot count
  uint32_t* rate;
};

// The set: 12 records by output colour order (records beyond the colour
// count are empty). toneNum 0 accepts the resource's tone count; any other
// must match it. Null on failure with the cause recorded.
JFKSmlTable* JFKCreateZRAS2SmlData(const JFKSmlResParser* parser, uint32_t toneNum, const JFKClrMgr* clrMgr,
                                   JFKMemMgr* mem);
// 6701 for null; frees each record's rates and the set.
uint32_t JFKDeleteZRAS2SmlData(JFKSmlTable* set, JFKMemMgr* mem);

// A zeroed block of n u32 values; null when it would not fit 32 bits.
uint32_t* JFKAllocSmlRates(JFKMemMgr* mem, uint64_t n);

// Record operations: 0, or 1 for a bad argument.
// Deep copy of src (counts, weights, a new block of rates) into dst.
uint32_t JFKCopyZRAS2SmlDataEveryColor(const JFKSmlTable* src, JFKSmlTable* dst, JFKMemMgr* mem);
// Cuts a 4-6 dot record to 3 dots: flag 0 keeps the rates of dots 3 and up
// (zero-padded) and the weights of dots 0-2; flag 1 keeps the rates of dots
// 0-2 and moves the weights of dots 3-5 to 0-2. Fewer than 4 dots stay.
uint32_t JFKSplitZRAS2SmlDataEveryColor(JFKSmlTable* t, uint32_t upper);
// Each tone's rates made cumulative from the largest dot down.
uint32_t JFKAddRateZRAS2SmlDataEveryColor(JFKSmlTable* t);
// 0 when both have the same dot count, weights, tone count and rates; 1
// otherwise.
uint32_t JFKCheckSameZRAS2SmlDataEveryColor(const JFKSmlTable* a, const JFKSmlTable* b);
// Copies the rates of src into dst; both must have the same shape.
uint32_t JFKCopyZRAS2SmlDotRate(const JFKSmlTable* src, JFKSmlTable* dst);
// Copies the dot count and weights of src into dst.
uint32_t JFKResetZRAS2SmlDot(const JFKSmlTable* src, JFKSmlTable* dst);

#endif
