// Writers of the halftone engine's dither, SML and rate resources, in the
// style of EngineResources.h: a struct of readable fields whose defaults
// make a valid resource, knobs to break it, and Bytes() writing it out
// (little-endian; bytes 0-3 of the dither and SML resources are zero).
//
//   qztest::DitherMatrix m;           // 2 x 2, 16-bit: 0, 1020, 2040, 3060
//   m.bits = 12;                      // packed two elements in three bytes
//   qztest::SmlResource sml;          // one colour (ink 0), 4 tones, 3 dots
//   sml.colours.push_back({.inkCode = 1});
#ifndef QZ_TESTS_SUPPORT_ENGINERESOURCESDITHER_H
#define QZ_TESTS_SUPPORT_ENGINERESOURCESDITHER_H

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/EngineResources.h"

namespace qztest {

// ---- dither switch (type 5) ------------------------------------------------
// Layout 1 writes the first area's table at 16; layout 2 an offset per area
// at 16, then the tables in order.
struct DitherSwitch {
  DitherSwitch();  // out of line: the defaults are built in one place
  Blob signature = {0xFC, 0xF9, 0x2E, 0xB8};
  uint8_t layout = 1;
  std::vector<std::vector<uint16_t>> areas = {{1}};  // matrix id per dither order
  std::optional<uint8_t> colourCount;                // default: the first area's length
  std::optional<uint8_t> areaCount;                  // default: the number of areas
  std::optional<uint32_t> areaOffset;                // written for every area when set
  Blob Bytes() const;
};

// ---- plain dither matrix (type 6) ------------------------------------------
// 28-byte header, thresholds from 28: LE16 each (16 bits) or two elements
// in three bytes (12 bits).
struct DitherMatrix {
  DitherMatrix();  // out of line: the defaults are built in one place
  uint16_t width = 2;
  uint16_t height = 2;
  int bits = 16;                     // 16 or 12
  std::vector<uint16_t> thresholds;  // row by row; empty = i * 4080 / (W * H)
  uint16_t shift = 0;
  uint8_t shiftIsH = 0;  // byte 26
  // Knobs.
  Blob signature = {0xCF, 0xF9, 0x2E, 0x47};
  uint8_t byte8 = 3;
  uint8_t byte9 = 3;
  uint32_t scale = 4080;
  std::optional<uint8_t> bytesPerThreshold;  // byte 22; default by bits
  std::optional<uint8_t> depthCode;          // byte 23; default by bits
  uint8_t byte27 = 0;
  std::optional<uint16_t> dataOffset;  // default 28
  size_t dropTail = 0;                 // bytes cut from the end
  std::vector<uint16_t> Thresholds() const;
  Blob Bytes() const;
};

// ---- UBEC dither matrix (type 6) -------------------------------------------
// 72-byte header, gap bytes, then per block and element a LE16 of
// order << 12 | threshold.
struct UbecMatrix {
  UbecMatrix();  // out of line: the defaults are built in one place
  uint32_t blockW = 4;
  uint32_t blockH = 2;
  uint32_t width = 4;
  uint32_t height = 2;
  uint32_t shiftH = 0;
  uint32_t shiftV = 0;
  // Raw LE16 element words; empty = element e of block b has threshold
  // (b * n + e) * 100 + 50 and order n - 1 - e.
  std::vector<uint16_t> elements;
  // Knobs.
  Blob signature = {0xE7, 0xCB, 0x0D, 0x1E};
  uint32_t version = 2;
  std::optional<uint32_t> elementsPerBlock;  // default blockW * blockH
  std::optional<uint32_t> blockCount;        // default (W * H) / (bw * bh)
  std::optional<uint32_t> dataOffset;        // default 72 + gap
  uint32_t gap = 0;                          // field at 68 and zero bytes after the header
  uint32_t scale = 4080;
  uint32_t field60 = 0;
  size_t dropTail = 0;
  std::vector<uint16_t> Elements() const;
  Blob Bytes() const;
};

// ---- dither offset (type 7) ------------------------------------------------
// Entry per dither order: H {multiplier, divisor, addend}, V {the same}.
struct DitherOffset {
  DitherOffset();  // out of line: the defaults are built in one place
  std::vector<std::array<uint8_t, 6>> entries = {{0, 1, 0, 0, 1, 0}};
  Blob signature = {0xE7, 0xCB, 0x0D, 0xFF};
  uint32_t version = 1;
  std::optional<uint32_t> tableOffset;  // default 20, right after the header; gaps up to 256 bytes are zero
  std::optional<uint32_t> count;        // default entries.size()
  Blob Bytes() const;
};

// ---- SML (type 2) ----------------------------------------------------------
// Header at 4 (signature, version, directory offset 20, tone count), the
// directory of four tables (kinds 0, 1, 2, 3, one entry per colour in each
// list), then per colour its block, kind-3 item, kind-1 item and kind-2 item.
struct SmlColour {
  uint8_t inkCode = 0;
  std::vector<int16_t> weights10 = {100, 300, 700};  // dot weight x 10 per dot
  // rates[dot][tone]; empty = tone t of every dot is t * 1360 / (tones - 1).
  std::vector<std::vector<uint16_t>> rates{};
  int16_t dblGamma0 = 100;
  int16_t dblGamma255 = 100;
  // Knobs.
  uint8_t bytesPerValue = 2;
  uint16_t maxValue = 4080;
  std::optional<uint8_t> itemDotCount{};  // the kind-3 item's dot count; default the weights' count
  uint8_t blockEnd = 255;               // colour block byte 1
  std::optional<uint8_t> kind1Index{}, kind2Index{}, kind3Index{};
};

struct SmlResource {
  SmlResource();  // out of line: the defaults are built in one place
  uint16_t toneCount = 4;
  std::vector<SmlColour> colours = {SmlColour{}};
  Blob signature = {0xFB, 0x69, 0xF7, 0xDC};
  uint32_t version = 5;
  std::optional<uint8_t> tableKind0;        // kind written for the colour table
  std::optional<uint16_t> headerToneCount;  // tone count written in the header
  size_t dropTail = 0;
  // Rate of dot d at tone t as written.
  uint16_t Rate(const SmlColour& c, size_t d, uint32_t t) const;
  Blob Bytes() const;
};

// The preset SML of MinimalEngineResources: 256 tones, inks 1, 2, 3, 0,
// one dot of the given weight x 10 each.
SmlResource MinimalSml(int16_t weight10 = 100);

// ---- rate (type 3) ---------------------------------------------------------
// 32-byte header, records {LE16 ink code, LE16 offset per point}, then the
// points {x0, y0, x1, y1} in record order.
struct RateRecord {
  uint16_t inkCode = 0;
  std::vector<std::array<int16_t, 4>> points = {{0, 0, 255, 0}};
};

struct RateResource {
  RateResource();  // out of line: the defaults are built in one place
  std::vector<RateRecord> records = {RateRecord{}};
  uint16_t count = 0;  // bytes 16-17, kept but not read
  Blob signature = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};
  uint16_t version = 1;
  uint8_t flag = 1;                         // byte 20
  std::optional<uint8_t> recordCount;       // default records.size()
  std::optional<uint8_t> pointsPerRecord;   // default the first record's points
  std::optional<uint16_t> pointOffset;      // written for every point when set
  Blob Bytes() const;
};

}  // namespace qztest

#endif
