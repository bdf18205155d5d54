// The SML resource (type 2): per ink, how much of each dot size is printed
// at each tone. Little-endian, offsets from the resource start:
//
//   4 signature FB 69 F7 DC   8 version 5   12 LE32 directory offset
//   16 LE16 tone count of every colour
//
// The directory is a u8 table count and the tables one after another, each
// {u8 kind 0-5, u8 entry count, u8 entry size, entries}. Kind 0 lists the
// colours {u8 ink code, LE32 offset of the colour block}; kinds 1-3 are
// lists of items reached by an LE32 at the start of each entry. A colour
// block is {u8 kind-3 index, 255}; a kind-3 item {2: kind-1 index, 3: dot
// count, 4: kind-2 index, 6: the rates}; a kind-1 item {u8 bytes per rate
// value, LE16 maximum value, u8 dot count, per dot 6 bytes beginning with
// the LE16 dot weight x 10}; a kind-2 item {1: LE16 double gamma at 0,
// 3: at 255}. The rate of dot d at tone t is the LE16 at
// (t + tone count x d) x bytes per value from the rates.
#ifndef QZ_HALFTONE_JFKSMLRES_H
#define QZ_HALFTONE_JFKSMLRES_H

#include <cstddef>
#include <cstdint>

#include "halftone/engine/JFKHostFn.h"
#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKSmlErrNull = 4501;
constexpr uint32_t kJFKSmlErrSignature = 4551;
constexpr uint32_t kJFKSmlErrVersion = 4552;
constexpr uint32_t kJFKSmlErrBlockEnd = 4553;
constexpr uint32_t kJFKSmlErrDotNum = 4554;
constexpr uint32_t kJFKSmlErrRateItem = 4555;  // kind 3
constexpr uint32_t kJFKSmlErrDotItem = 4556;   // kind 1, or fewer than 2 bytes per value
constexpr uint32_t kJFKSmlErrGammaItem = 4557; // kind 2
constexpr uint32_t kJFKSmlErrData = 4558;      // past the end, a kind above 5, no or too many colours

constexpr uint32_t kJFKSmlMaxDot = 6;

struct JFKSmlResColor {
  const uint8_t* rate;
  uint32_t maxValue;
  uint32_t bytesPerValue;
  uint32_t toneNum;
  uint32_t dotNum;
  int32_t dotWeight[kJFKSmlMaxDot];  // stored value / 10, truncated toward zero
  int32_t dblGamma0;
  int32_t dblGamma255;
};

struct JFKSmlResParser {
  uint32_t colorNum;  // 1..12
  int32_t inkCode[12];  // -1 beyond the count
  JFKSmlResColor color[12];
};

// The parser over size bytes, or null with the cause in the error record.
JFKSmlResParser* JFKCreateSmlResParser(const void* resource, uint32_t size, JFKMemcmpFunc cmp, JFKMemMgr* mem);
// 4501 for null, else the memory manager's free result.
uint32_t JFKDeleteSmlResParser(JFKSmlResParser* p, JFKMemMgr* mem);

// The colour of an ink code (the first listed), null when none.
const JFKSmlResColor* JFKGetSmlColor(const JFKSmlResParser* p, uint32_t code);
// Per ink code; ~0 for a null parser, an unknown code, a dot or a tone out
// of range.
uint32_t JFKGetSmlGradNum(const JFKSmlResParser* p, uint32_t code);
uint32_t JFKGetSmlMaxValue(const JFKSmlResParser* p, uint32_t code);
uint32_t JFKGetSmlDotNum(const JFKSmlResParser* p, uint32_t code);
uint32_t JFKGetSmlDotWeight(const JFKSmlResParser* p, uint32_t code, uint32_t dot);
uint32_t JFKGetSmlGenerateRate(const JFKSmlResParser* p, uint32_t code, uint32_t dot, uint32_t tone);
uint32_t JFKGetSmlDoubleGamma0(const JFKSmlResParser* p, uint32_t code);
uint32_t JFKGetSmlDoubleGamma255(const JFKSmlResParser* p, uint32_t code);

#endif
