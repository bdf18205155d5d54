// Writers of the halftone engine's resources, one per format: a struct of
// readable fields whose defaults make a valid resource, with knobs to break
// it, and Bytes() writing it out (all numbers little-endian). A resource
// set serves them to the engine from memory through its callback table or
// from a resource file.
//
//   qztest::LutResource lut;                        // "QZ", version "5100"
//   lut.chunks.push_back(qztest::Clut({}));         // 3D, 2 nodes, 4 inks
//   lut.chunks.push_back(qztest::DblGamma("cdbg", 100, 100));
//   std::vector<uint8_t> bytes = lut.Bytes();
#ifndef QZ_TESTS_SUPPORT_ENGINERESOURCES_H
#define QZ_TESTS_SUPPORT_ENGINERESOURCES_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qztest {

using Blob = std::vector<uint8_t>;

void PutLe16(Blob& out, uint32_t v);
void PutLe32(Blob& out, uint32_t v);

// G grid positions spread from 0 to 255: i * 255 / (G - 1); {0} for G = 1.
Blob EvenGrid(int grid);

// ---- LUT resource ------------------------------------------------------
// A chunk: its tag, its body (the bytes after the tag), and knobs: the tag
// written in the directory (empty = the same) and a directory offset that
// overrides where it lies.
struct LutChunk {
  std::string tag;
  Blob body;
  std::string dirTag;
  std::optional<uint32_t> offset;
};

struct LutResource {
  // Blob 2-15 (not read by the engine); byte 15 = '5' lets a planar
  // container of the resource find its "clut" chunk.
  std::array<uint8_t, 14> head{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '5'};
  std::string signature = "QZ";
  std::string version = "5100";
  std::vector<LutChunk> chunks;        // written in order after the directory
  std::optional<uint32_t> chunkCount;  // count field that disagrees with the directory
  Blob Bytes() const;
};

// Byte j of colour entry e when no entries are given.
inline uint8_t ClutValue(uint64_t e, int j) { return static_cast<uint8_t>(e * 7 + j * 31); }

struct ClutSpec {
  uint8_t dimension = 3;
  uint8_t unitSize = 4;
  uint8_t outputType = 0;
  uint8_t grid = 2;
  Blob axisGrid;                  // per-axis counts written; empty = grid on every axis
  Blob inkCodes = {1, 2, 3, 0};   // unitSize codes
  Blob gridPos;                   // empty = EvenGrid(grid)
  Blob otherAxisPos;              // positions of axes 1.. when they differ from axis 0
  Blob entries;                   // empty = ClutValue for grid^dimension entries
};
struct MlutSpec {
  uint8_t dimension = 1;
  uint8_t unitSize = 1;
  uint8_t outputType = 0;
  uint8_t grid = 2;
  Blob gridPos;  // empty = EvenGrid(grid)
  Blob entries;  // empty = byte j of entry e is e * 16 + j
};
struct EgrySpec {
  uint8_t dimension = 1;
  uint8_t unitSize = 1;
  uint8_t outputType = 0;
  uint8_t grid = 2;
  int16_t gamma = 100;
  uint8_t maxIndex = 1;
  Blob inkCodes = {0};
  Blob gridPos;
  std::vector<int16_t> entries;  // empty = value j of entry e is e * 100 - j
};
struct GryxSpec {
  uint8_t dimension = 1;
  uint8_t unitSize = 3;
  int16_t grid = 2;
  int16_t gamma = 100;
  uint8_t maxIndex = 3;
  Blob inkCodes = {0, 1, 2};
  Blob gridPos;
  std::vector<uint16_t> entries;  // empty = value j of entry e is e * 1000 + j
};
struct CtcnSpec {
  uint8_t incDecMode = 0;
  uint8_t valuesPerTone = 4;
  Blob types = {1, 2, 3, 4, 5};
  std::array<std::array<int16_t, 2>, 3> ranges{{{75, -75}, {75, -75}, {75, -75}}};
  std::vector<std::array<int16_t, 4>> tones;  // empty = type t: t, -t, 10 t, -10 t
  std::vector<std::array<int16_t, 6>> rates;  // empty = type t: 100 t + v
};

LutChunk Clut(const ClutSpec& spec);
LutChunk Mlut(const MlutSpec& spec);
LutChunk Egry(const EgrySpec& spec);
LutChunk DblGamma(const std::string& tag, int16_t at0, int16_t at255);  // "cdbg" or "mdbg"
LutChunk Gama(int16_t gamma);
LutChunk Inkd(const Blob& codes, const std::vector<int16_t>& duties);
LutChunk Gryx(const GryxSpec& spec);
LutChunk Ctcn(const CtcnSpec& spec);

// User colour table of the job options: ink count, entry count, entries.
Blob UserColorTable(uint8_t inks, int16_t entries, const Blob& data);

}  // namespace qztest

#endif
