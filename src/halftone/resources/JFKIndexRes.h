// The index text: the table of print modes of the halftone engine. One
// text line per mode names the mode's resources, texts and double-gamma
// values, keyed by media, document type, sub-type, halftone type,
// resolutions and output dot code; name lines after the table give the
// codes of the halftone types, media and document types.
//
//   ... ignored lines
//   //<digits>            section line (fewer than 16 digits)
//   <ignored line>
//   CMM-ID INK-ID ...     header: column names
//   <one line per mode>
//   //                    second section line
//   <halftone-type names>
//   <media names>         continued by a trailing "@"; a leading number B
//                         numbers the names from B
//   <colour document types>
//   <monochrome document types>
//
// Lines end with CR LF; the text ends at a NUL byte or at its size. Lines
// are normalised (blanks and tabs collapse to single blanks) and split at
// blanks.
#ifndef QZ_HALFTONE_JFKINDEXRES_H
#define QZ_HALFTONE_JFKINDEXRES_H

#include <cstddef>
#include <cstdint>

#include "halftone/engine/JFKHostFn.h"
#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKIndexErrNull = 4201;
constexpr uint32_t kJFKIndexInfoErrNull = 4301;
constexpr uint32_t kJFKIndexErrLines = 4251;
constexpr uint32_t kJFKIndexErrFields = 4252;
constexpr uint32_t kJFKIndexErrMedia = 4253;
constexpr uint32_t kJFKIndexErrDocTypes = 4254;

constexpr uint32_t kJFKIndexMaxLineStarts = 2049;
constexpr uint32_t kJFKIndexLineBuffer = 1024;    // a line and its CR LF
constexpr uint32_t kJFKIndexMediaBuffer = 20480;  // the joined media names, NULs included
constexpr uint32_t kJFKIndexMaxFields = 63;
constexpr uint32_t kJFKIndexMaxMedia = 255;
constexpr uint32_t kJFKIndexMaxDocTypes = 35;

// One mode line (36 words); -1 for a missing column, a number that is not
// plain digits (or has more than 9) and a name that is not in its list.
struct JFKIndexRecord {
  int32_t cmmId;       // 0 LUT id
  int32_t inkId;       // 1 rate id
  int32_t cSmbId;      // 2 SML id of colour ink sets
  int32_t mSmbId;      // 3 SML id of the monochrome ink set
  int32_t smbId;       // 4 SML id of all ink sets, used when above 0
  int32_t bSmbId;      // 5 second SML id, used when above 0
  int32_t ubecDither;  // 6 dither switch id
  int32_t ubecVinfo;   // 7 dither offset id
  char inkSet[32];     // 8-15, empty when longer than 31 characters
  char micro[32];      // 16-23
  int32_t halftone;    // 24
  int32_t media;       // 25
  int32_t hRes;        // 26
  int32_t vRes;        // 27
  int32_t docTypeColor;  // 28
  int32_t docTypeMono;   // 29
  int32_t subType;       // 30
  int32_t outBit;        // 31
  int32_t cDbG0, cDbG255, mDbg0, mDbg255;  // 32-35
};
static_assert(sizeof(JFKIndexRecord) == 36 * 4, "36 words");

struct JFKIndexResParser {
  JFKIndexRecord* records;
  uint32_t count;
};

// The print-mode record of the mode chosen (25 words).
struct JFKIndexInfo {
  uint32_t lutId;
  uint32_t rateId;     // 0xFFFFFFFF = none
  uint32_t smlId;
  uint32_t sml2Id;     // 0xFFFFFFFF = none
  uint32_t switchId;
  uint32_t offsetId;
  char inkSet[32];
  char micro[32];
  uint32_t blackInkCode;  // the "ink_set" text's value; 0xFFFFFFFF when it does not fit an int
  uint32_t dblGamma0;
  uint32_t dblGamma255;
};
static_assert(sizeof(JFKIndexInfo) == 25 * 4, "25 words");

// The print-mode key of 8 words: ink-set id, media, DocType, subType,
// halftone type, H-RES, V-RES, output dot code.

// The parser, or null for a malformed text (limits record 4251-4254).
JFKIndexResParser* JFKCreateIndexResParser(const void* text, uint32_t size, JFKMemMgr* mem, JFKStrcmpFunc strcmpFn,
                                           JFKStrcpyFunc strcpyFn, JFKAtoiFunc atoiFn, JFKStrlenFunc strlenFn);
uint32_t JFKDeleteIndexResParser(JFKIndexResParser* parser, JFKMemMgr* mem);  // 4201 for null

// Number of records matching the key.
uint32_t JFKCountMatchedMode(const JFKIndexResParser* parser, const uint32_t key[8]);
uint32_t JFKGetMatchedPrintMode(const JFKIndexResParser* parser, const uint32_t key[8]);
// The n-th matching record (n from 1), or null.
const JFKIndexRecord* JFKSearchPrintMode(const JFKIndexResParser* parser, const uint32_t key[8], uint32_t n);
// The print-mode record of the n-th match, or null.
JFKIndexInfo* JFKCreateIndexInfo(const JFKIndexResParser* parser, const uint32_t key[8], uint32_t n,
                                 JFKMemMgr* mem, JFKStrcpyFunc strcpyFn, JFKAtoiFunc atoiFn);
uint32_t JFKDeleteIndexInfo(JFKIndexInfo* info, JFKMemMgr* mem);  // 4301 for null

// 1 when resources of the type may differ between two intents (1 LUT,
// 2 SML), 0 for types 3-7, 0xFFFFFFFF for any other type.
uint32_t JFKCheckSwitchResource(uint32_t type);

#endif
