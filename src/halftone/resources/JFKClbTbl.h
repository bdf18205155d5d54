// The calibration table of the job options: up to 12 correction curves of
// 256 signed 16-bit values (little-endian).
//
//   0 i32 total size   8 u16 version 400   16 u32 entries per curve 256
//   20 u32 12          24 u32 curve count n (1..12)
//   32 n x {i32 offset of the curve, i32 curve id}; each curve 512 bytes
//
// The table is bounded by its own total size: every curve must lie after
// the directory and inside it.
#ifndef QZ_HALFTONE_JFKCLBTBL_H
#define QZ_HALFTONE_JFKCLBTBL_H

#include <cstdint>

constexpr uint32_t kJFKClbErrVersion = 5251;
constexpr uint32_t kJFKClbErrEntries = 5252;
constexpr uint32_t kJFKClbErrTwelve = 5253;
constexpr uint32_t kJFKClbErrCount = 5254;
constexpr uint32_t kJFKClbErrSize = 5255;

struct JFKClbTblParser {
  const uint8_t* table;
  uint32_t curveNum;
};

// The parser, or a zero parser with the cause recorded (5251-5255).
JFKClbTblParser JFKCreateClbTblParser(const uint8_t* data);
// The curve with this id, or null.
const uint8_t* JFKSearchCalibTable(const JFKClbTblParser* parser, uint32_t id);
// Value i of the curve times 16, as u32; 0xFFFFFFFF for a null curve or
// i >= 256.
uint32_t JFKGetCalibData(const uint8_t* curve, uint32_t i);

#endif
