// The block writers of the RH data. Each takes the buffer to write (null to
// ask the size) and what the block is made from, and returns the block's
// size in bytes: with a null buffer nothing is written; with a buffer of
// that size the block is written and the same size returned. 0 means the
// block cannot be made (absent or unfit input). Multi-byte values are
// little-endian. W (point bytes) is the output colour count rounded up to 4.
#ifndef QZ_HALFTONE_JFKRHBLOCKS_H
#define QZ_HALFTONE_JFKRHBLOCKS_H

#include <cstdint>

struct JFKColorCvtLut;
struct JFKDthSingleInfo;
struct JFKSmlTable;
struct JFKZRAS2LutGRYXData;
struct JFKZRAS2UBECColorData;

// LUT blocks of a colour LUT of lutColors inks: points of W bytes, byte k
// the ink of LUT order k (0 past the inks).
// 64^3 points from the rebuilt grid (packed four to a word at bit shifts 0,
// 16, 8, 24).
uint32_t JFKGetRHLut(uint8_t* buf, const JFKColorCvtLut* lut, uint32_t lutColors, uint32_t pointBytes);
// 17^3 points from the adjusted resource LUT; 0 unless its grid has 17 nodes.
uint32_t JFKGetRHPreLut(uint8_t* buf, const JFKColorCvtLut* lut, uint32_t lutColors, uint32_t pointBytes);
// 64 points from the gray axis; 0 without one.
uint32_t JFKGetRHGrayData(uint8_t* buf, const JFKColorCvtLut* lut, uint32_t lutColors, uint32_t pointBytes);
// The monochrome-photo ramp: gridSize LE16 values 0 .. gridSize - 1; 0
// without the GRYX table or for a monochrome ink set.
uint32_t JFKGetRHLutGRYX(uint8_t* buf, const JFKZRAS2LutGRYXData* gryx, uint32_t gridSize, bool mono);
// 256 LE16: the pre-table (grid position of each input value in 1/256).
uint32_t JFKGetRHPrePos(uint8_t* buf, const JFKColorCvtLut* lut);
// 64 LE16: each node of the 64-node grid on the resource grid, from the
// source grid index v (node x 128 + fraction) as ((v & ~127) << 1) | (v & 127).
uint32_t JFKGetRHLutGridPosTable(uint8_t* buf, const JFKColorCvtLut* lut);
// 257 LE16 / 256 LE16: the double-gamma encode and decode tables.
uint32_t JFKGetRHLutEncTable(uint8_t* buf, const JFKColorCvtLut* lut);
uint32_t JFKGetRHLutDecTable(uint8_t* buf, const JFKColorCvtLut* lut);
// The additional LUT byte for byte; 0 without one.
uint32_t JFKGetRHLutAdditionalLut(uint8_t* buf, const JFKColorCvtLut* lut);

// SML block of a record of 1 to 3 cumulative dots: per tone three LE16,
// slot k the rate of dot min(k, dots - 1) (small dot first).
uint32_t JFKGetRHSml(uint8_t* buf, const JFKSmlTable* rec);
// The same block from a monochrome-photo record.
uint32_t JFKGetRHGRYXSml(uint8_t* buf, const JFKSmlTable* rec);
// The record's class: 1 when the large slot differs from the medium one at
// some tone, else 2 when the medium differs from the small, else 3 when the
// small is non-zero somewhere, else 0.
uint32_t JFKGetRHSmlClass(const JFKSmlTable* rec);
// Calibration: 256 LE16, (index + 8) >> 4 of a 256-entry index table (tone
// positions in 1/256); the monochrome-photo identity tone x 16.
uint32_t JFKGetRHCalTable(uint8_t* buf, const uint32_t* indexTable);
uint32_t JFKGetRHGRYXCalTable(uint8_t* buf);

// width x height LE16 thresholds, row by row, of a matrix laid out in
// 16-bit rows of `stride` entries.
uint32_t JFKGetDitherMaskData(uint8_t* buf, const JFKDthSingleInfo* info);

// UBEC tables of one colour data: encode blocks x W LE16, pre-decode blocks
// x W bytes, post-decode P LE32, order 8 bytes per block.
uint32_t JFKGetUBECEncTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d);
uint32_t JFKGetUBECPreDecTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d);
uint32_t JFKGetUBECPostDecTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d);
uint32_t JFKGetUBECOrderTableData(uint8_t* buf, const JFKZRAS2UBECColorData* d);

#endif
