// Ink-weight correction of an SML data set. Each colour's ink weight per
// tone, W(t) = sum over dots of weight x rate, is kept in three tables:
// table 0 the default weights, table 1 the corrected weights (calibration
// curve or rate correction), table 2 the adjusted weights (duty factor,
// banding). A colour's final table is the one its corrected SML table
// follows: each tone t takes the rates at the position where table 0
// reaches final[t].
//
// Tone positions are fixed point: with n tones, s = 16 - (bit length of
// n - 1) fractional bits (8 for 256 tones).
#ifndef QZ_HALFTONE_JFKSMLCORRECT_H
#define QZ_HALFTONE_JFKSMLCORRECT_H

#include <cstdint>

#include "halftone/resources/JFKCfgRes.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKRateRes.h"
#include "halftone/data/JFKZRAS2SmlData.h"

constexpr uint32_t kJFKSmlCrctErrNull = 6801;
constexpr uint32_t kJFKSmlCrctErrUnknownId = 6851;
constexpr uint32_t kJFKSmlCrctErrWeight = 6852;  // table 0 falling or not below 0x400000
constexpr uint32_t kJFKSmlCrctErrIdCount = 6857;

// Selectors of a colour's final and next table.
constexpr uint32_t kJFKSmlTable1 = 2;
constexpr uint32_t kJFKSmlTable2 = 3;

struct JFKSmlCorrectData {
  uint32_t* table[kJFKSmlColors][3];
  uint32_t finalSel[kJFKSmlColors];
  uint32_t nextSel[kJFKSmlColors];
  uint32_t toneNum;
  uint32_t monotony;
  JFKSmlTable* sml;
  const JFKClrMgr* clrMgr;
};

// Where table 1 comes from: a calibration table (the job option's blob),
// else the rate correction of the config, the rate resource and the
// printer's correction ids; with neither, table 1 is table 0.
struct JFKSmlCorrectSource {
  const uint8_t* calib;        // calibration-table blob or null
  const JFKCfgResParser* cfg;  // correction config or null
  const JFKRateResParser* rate;
  const uint8_t* printerIds;  // correction-id blob or null
  uint32_t inkSetId;
  uint32_t dotCode;
  const char* inkSet;  // the mode's "ink_set" and "Micro" texts
  const char* micro;
  JFKMemcmpFunc cmp;
};

// Fractional bits of an n-tone table.
uint32_t JFKSmlShift(uint32_t n);
// The value of T at fixed-point position v (s fractional bits); the line
// through the end of the table beyond it.
int64_t JFKSmlInterp(const uint32_t* t, uint32_t n, int64_t v, uint32_t s);
// The fixed-point position where T reaches v, searching from hint.
int64_t JFKSmlIndex(const uint32_t* t, uint32_t n, int64_t v, int64_t hint, uint32_t s);

// Null on failure (codes 6851, 6852, 6857 recorded).
JFKSmlCorrectData* JFKCreateZRAS2SmlCorrectData(JFKSmlTable* sml, const JFKSmlCorrectSource& src,
                                                const JFKClrMgr* clrMgr, JFKMemMgr* mem);
uint32_t JFKDeleteZRAS2SmlCorrectData(JFKSmlCorrectData* c, JFKMemMgr* mem);  // 6801 for null

// The colour order's corrected rates (tone x dot) into out; 0, or 1.
uint32_t JFKGetSmlTable(const JFKSmlCorrectData* c, uint32_t order, uint32_t* out);
// 256 positions of the final weights on table 0; an integer part above
// 254 becomes 255 x 2^s.
uint32_t JFKGetSmlIndexTable(const JFKSmlCorrectData* c, uint32_t order, uint32_t* out);
// next = final scaled by each colour's factor (1024 = 1.0), then final =
// next.
uint32_t JFKControlInkWeightZRAS2SmlByRate(JFKSmlCorrectData* c, const uint32_t factors[12]);
// next[t] = table 0 at the curve's value of final[t]'s position; only when
// final is table 1 and next table 2.
uint32_t JFKControlInkWeightZRAS2SmlByIndex(JFKSmlCorrectData* c, uint32_t order, const uint32_t curve[256]);
// 0 when every factor is at most 4096, else 1.
uint32_t JFKCheckMDFParam(const uint32_t factors[12]);
// Every colour back to final table 1, next table 2.
uint32_t JFKResetSmlCorrection(JFKSmlCorrectData* c);

#endif
