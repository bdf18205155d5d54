// The LUT resource: colour, mono and 16-bit gray lookup tables, their
// double-gamma values and the monochrome-photo (GRYX) tables, indexed in
// place as a directory of tagged chunks (little-endian):
//
//   0 "QZ"   16 version, four ASCII digits "5100"   20 u32 chunk count K
//   24 K x {4-byte tag, u32 offset of the chunk}; each chunk repeats its tag
//
// The parser copies nothing: it keeps pointers into the resource, which
// must outlive it. Every chunk, list and table must lie inside the size the
// resource was given with, or the parse fails. The user colour table that
// comes with the job options is read here as well.
#ifndef QZ_HALFTONE_JFKLUTRES_H
#define QZ_HALFTONE_JFKLUTRES_H

#include <cstddef>
#include <cstdint>

#include "halftone/engine/JFKHostFn.h"
#include "halftone/engine/JFKMemMgr.h"

constexpr uint32_t kJFKLutErrNull = 4401;
constexpr uint32_t kJFKLutErrSignature = 4451;
constexpr uint32_t kJFKLutErrVersion = 4452;
constexpr uint32_t kJFKLutErrGammaMismatch = 4453;
constexpr uint32_t kJFKLutErrColorDimension = 4454;
constexpr uint32_t kJFKLutErrGridCounts = 4455;
constexpr uint32_t kJFKLutErrAxisPositions = 4456;
constexpr uint32_t kJFKLutErrColorGrid = 4457;
constexpr uint32_t kJFKLutErrMonoGrid = 4458;
constexpr uint32_t kJFKLutErrMaxValue = 4459;  // gray maximum-value index or GRYX dimension
constexpr uint32_t kJFKLutErrGrayGrid = 4460;
constexpr uint32_t kJFKUserLutErrCount = 5451;

// A table of G grid positions per axis and entries of unit-size slots.
struct JFKLutTableRef {
  int32_t dimension;
  int32_t unitSize;
  int32_t outputType;
  int32_t gridNum;
  const uint8_t* inkCode;  // unitSize codes, 255 = no ink in that slot
  const uint8_t* gridPos;  // gridNum positions
  const uint8_t* lut;      // entries
};

struct JFKLutResParser {
  JFKLutTableRef color;   // "clut"; every number -1 without it
  JFKLutTableRef mono;    // "mlut"; no ink-code list (its one ink is code 0)
  JFKLutTableRef gray16;  // "egry": signed 16-bit entries
  int32_t gray16Gamma;
  int32_t gray16MaxValue;
  int32_t colorDblGamma0, colorDblGamma255;  // "cdbg"
  int32_t monoDblGamma0, monoDblGamma255;    // "mdbg"
  int32_t gamma;                             // "gama"
  // Monochrome photo: read only when a "gryx" chunk exists.
  int32_t gryxTotalInkDuty;  // duty of ink code 20 in "inkd"
  JFKLutTableRef gryx;       // unsigned 16-bit entries; output type 0
  int32_t gryxGamma;
  int32_t gryxMaxValue;
  // "ctcn": per entry type 1-5 a tone record and a rate record.
  int32_t ctcnIncDecMode;
  int32_t ctcnValuesPerTone;
  int32_t ctcnRange[3][2];  // stored order: upper (75), lower (-75)
  int32_t ctcnTone[5][4];
  int32_t ctcnRate[5][6];
};


// The parser, or null (cause in the engine's error record when it has a
// code). The functions are the host's strncmp, atoi and memcmp.
JFKLutResParser* JFKCreateLutResParser(const void* resource, uint32_t size, JFKStrncmpFunc strncmpFn,
                                       JFKAtoiFunc atoiFn, JFKMemcmpFunc memcmpFn, JFKMemMgr* mem);
// 4401 for null, else the memory manager's free result.
uint32_t JFKDeleteLutResParser(JFKLutResParser* parser, JFKMemMgr* mem);

// Grid test: at least two positions, the first 0, the last 255, never
// decreasing.
bool CheckGridPos(const uint8_t* pos, int32_t n);

// Getters give -1 for a null parser or an index out of range.
int32_t JFKGetLutColorDimension(const JFKLutResParser* p);
int32_t JFKGetLutColorUnitSize(const JFKLutResParser* p);
int32_t JFKGetLutColorOutputType(const JFKLutResParser* p);
int32_t JFKGetLutColorGridNum(const JFKLutResParser* p);
int32_t JFKGetLutColorInkCode(const JFKLutResParser* p, int32_t i);
// Ink codes before the first 255.
int32_t JFKGetLutColorInkNum(const JFKLutResParser* p);
int32_t JFKGetLutColorGridPos(const JFKLutResParser* p, int32_t i);
// Entry at the grid indices into out (one byte per ink): mode 0 every ink,
// 1 all but ink k (k gets 0), 2 only ink k (the others 0). 0 or -1.
int32_t JFKGetLutColor3dLut(const JFKLutResParser* p, int32_t i0, int32_t i1, int32_t i2, int32_t mode, int32_t k,
                            uint8_t* out);
int32_t JFKGetLutColor4dLut(const JFKLutResParser* p, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t mode,
                            int32_t k, uint8_t* out);

int32_t JFKGetLutMonoDimension(const JFKLutResParser* p);
int32_t JFKGetLutMonoUnitSize(const JFKLutResParser* p);
int32_t JFKGetLutMonoOutputType(const JFKLutResParser* p);
int32_t JFKGetLutMonoGridNum(const JFKLutResParser* p);
int32_t JFKGetLutMonoInkCode(const JFKLutResParser* p, int32_t i);  // 0 below the unit size
int32_t JFKGetLutMonoInkNum(const JFKLutResParser* p);             // 1 with a unit size >= 1
int32_t JFKGetLutMonoGridPos(const JFKLutResParser* p, int32_t i);
int32_t JFKGetLutMonoLut(const JFKLutResParser* p, int32_t i, uint8_t* out);

int32_t JFKGetLut16GrayDimension(const JFKLutResParser* p);
int32_t JFKGetLut16GrayUnitSize(const JFKLutResParser* p);
int32_t JFKGetLut16GrayOutputType(const JFKLutResParser* p);
int32_t JFKGetLut16GrayGridNum(const JFKLutResParser* p);
int32_t JFKGetLut16GrayGamma(const JFKLutResParser* p);
int32_t JFKGetLut16GrayMaxValue(const JFKLutResParser* p);
int32_t JFKGetLut16GrayInkCode(const JFKLutResParser* p, int32_t i);
int32_t JFKGetLut16GrayInkNum(const JFKLutResParser* p);
int32_t JFKGetLut16GrayGridPos(const JFKLutResParser* p, int32_t i);
// Values widened with their sign; modes as for the colour LUT.
int32_t JFKGetLut16GrayLut(const JFKLutResParser* p, int32_t i, int32_t mode, int32_t k, uint32_t* out);

int32_t JFKGetLutColorDblGamma0(const JFKLutResParser* p);
int32_t JFKGetLutColorDblGamma255(const JFKLutResParser* p);
int32_t JFKGetLutMonoDblGamma0(const JFKLutResParser* p);
int32_t JFKGetLutMonoDblGamma255(const JFKLutResParser* p);
int32_t JFKGetLutGamma(const JFKLutResParser* p);
int32_t JFKGetLutGRYXGamma(const JFKLutResParser* p);

int32_t JFKGetLutGRYXDimension(const JFKLutResParser* p);
int32_t JFKGetLutGRYXUnitSize(const JFKLutResParser* p);
int32_t JFKGetLutGRYXOutputType(const JFKLutResParser* p);
int32_t JFKGetLutGRYXGridNum(const JFKLutResParser* p);
int32_t JFKGetLutGRYXInkCode(const JFKLutResParser* p, int32_t i);
int32_t JFKGetLutGRYXGridPos(const JFKLutResParser* p, int32_t i);
int32_t JFKGetLutGRYXInkNum(const JFKLutResParser* p);
int32_t JFKGetLutGRYXTotalInkDuty(const JFKLutResParser* p);  // -1 when below 1
int32_t JFKGetLutGRYXMaxValue(const JFKLutResParser* p);      // -1 when below 1
int32_t JFKGetLutGRYXCtcnNum(const JFKLutResParser* p);       // values per tone record
int32_t JFKGetLutGRYXCtcnIncAndDecRate(const JFKLutResParser* p);
int32_t JFKGetLutGRYXLut(const JFKLutResParser* p, int32_t i, uint32_t* out);
// Tone and rate parameters of the three GRYX colour controls: each tone
// output gets tone values 2, 0, 3, 1 and the type's range (lower, upper),
// each rate output rate values 4, 2, 5, 3, 1, 0. 0, or -1 when the GRYX
// inks hold exactly one of codes 4 and 5.
int32_t JFKGetLutGRYXColorControlParam(const JFKLutResParser* p, uint32_t tone[3][6], uint32_t rate[3][6]);

// User colour table: byte 0 ink count (1..12), bytes 2-3 entry count
// (1..256), then the entries of ink-count bytes.
struct JFKUserLutParser {
  uint32_t inkNum;
  int32_t entryNum;
  const uint8_t* entries;
};
// Zero parser for a null blob or an ink count outside 1..12; an entry count
// outside 1..256 also records 5451.
JFKUserLutParser JFKCreateUserLutParser(const uint8_t* blob);
// The ink count with the entry's bytes widened into out; 0 for a null
// argument or an entry outside the table.
uint32_t JFKGetUserLutData(const JFKUserLutParser* p, int32_t entry, uint32_t* out);

#endif
