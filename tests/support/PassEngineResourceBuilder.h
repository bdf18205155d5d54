// Writes the pass engine's resource 256 from readable structs: the model
// block and tables, the unit directory with its entries, the microweave
// directory with its modes, and the command directory. Every count and
// listed size is computed from the contents; the version decides the gated
// fields (1.2: 4-byte ids, mode variants, 4-byte ESC ( m value; 1.3: model
// flags and nozzle-line blocks, LHT stacked flag; 1.4: pattern record flags,
// complement format flag). Knobs give wrong listed sizes, raw bytes and cuts.
//
//   auto r = qztest::SmallestPageReadyResource();   // one head, colour, mode
//   r.units[0].flags |= 0x20; r.units[0].footerSplitRepeat = 3;
//   std::vector<uint8_t> plain = qztest::BuildPassEngineResource(r);
//   std::vector<uint8_t> packed = qztest::BuildPassEngineResource(r, true);
#ifndef QZ_TESTS_SUPPORT_PASSENGINERESOURCEBUILDER_H
#define QZ_TESTS_SUPPORT_PASSENGINERESOURCEBUILDER_H

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qztest {

using PeBytes = std::vector<uint8_t>;

struct PeLayer {
  int16_t kind = 1;
  int32_t start = 0;
  int32_t end = 0;
  std::vector<uint16_t> feeds;
  std::vector<std::pair<uint16_t, uint16_t>> ranges;  // one per feed: first nozzle, end nozzle
  std::vector<uint16_t> masks;
  std::vector<uint16_t> subMasks;
  bool alternate = false;
  std::vector<uint16_t> alternates;  // one per feed when alternate
};

struct PeFeedTable {
  std::vector<uint16_t> feeds, remainders, values, layers;  // MWSW uses feeds, values, layers
};

struct PeMode {
  uint32_t id = 0;
  uint32_t variant = 0;  // written from 1.2
  uint16_t pitch = 1;
  int16_t topOffset = 0;
  uint16_t flags = 0;
  uint16_t flags2 = 0;
  std::vector<std::pair<uint16_t, uint32_t>> nullPasses;  // layer kind, pass index
  std::vector<PeLayer> layers;
  uint16_t baseFeed = 0;       // written with flags & 0x40
  uint16_t ftransPasses = 0;   // written with (flags & 0x21) == 0x21 under 0x40
  std::vector<uint16_t> extents;
  PeFeedTable normal, ftrans, mwsw;
  std::optional<uint32_t> listedSize;  // directory size instead of the true one
  PeBytes trailing;                    // raw bytes at the end of the entry
};

struct PeNozzleGroup {
  int16_t flags = 0;
  int16_t n = 0;                  // written as is
  std::vector<uint16_t> values;   // written when (flags & 0x420C) == 0 and n >= 1
  uint16_t p40a = 0;
  uint8_t p40b = 0, p40c = 0;     // flags & 0x40
  uint16_t p4000[3] = {};         // flags & 0x4000
  uint16_t p200a = 0;
  uint8_t p200b = 0;              // flags & 0x200
};

// The values of one paper source (one entry of every paper-source list).
struct PeSource {
  uint32_t valueA = 0;
  int8_t valueB = 0;
  uint32_t ignoreTop = 0;
  uint32_t ignoreBottom = 0;
  uint32_t minimumLength = 1;
  int32_t preBuffer = 0;
  uint32_t unitFlags = 0;
  int32_t htMaskSwitchStart = 0;
  int32_t brsCalcMethod = 0;
  int32_t htMaskSwitchOffset = 0;
  std::vector<std::pair<uint32_t, uint32_t>> modeRefs;  // one per enabled mode kind: id, variant
};

struct PeUnit {
  uint32_t id = 1;
  uint16_t hRes = 720, vRes = 720, dotBits = 1, passCycle = 1, overlap = 1;
  uint32_t scheduleFlags = 0;
  std::vector<PeNozzleGroup> groups;
  PeBytes unitBytes;
  int16_t colors = 1;
  uint16_t sourceMask = 0x2;  // paper source 1
  uint16_t kindMask = 0x1;    // mode kind 0
  uint16_t arrayWidth = 0;
  uint32_t autoBottomOffset = 0;        // kind mask bit 3
  uint32_t kindValue1 = 0, kindValue2 = 0;  // kind mask bit 1 or 2
  std::vector<PeSource> sources;        // one per enabled paper source, in bit order
  PeBytes colorCodes;                   // NC, or NC x H head by head
  std::vector<uint16_t> colorValues;    // NC
  PeBytes bytes800;                     // 8 bytes, U & 0x800
  uint16_t r2000Value = 0;
  std::vector<uint16_t> r2000Values, r2000Overlaps;  // U & 0x2000
  uint32_t r400[3] = {};
  uint16_t r400Value4 = 0;
  PeBytes r400Bytes;                    // U & 0x400
  uint8_t splitValue = 0;
  uint16_t splitNum = 1;
  PeBytes splitCodes;                   // U & 0x200
  uint16_t r100Value = 0;
  std::vector<uint16_t> r100Values;     // U & 0x100
  uint16_t r40Value = 0;
  PeBytes r40Codes, r40Values;
  std::vector<uint16_t> r40Shifts;      // U & 0x40
  PeBytes lhtBlock, sssBlock, rlsBlock; // raw blocks (LhtBlock, SssBlock, RlsBlock)
  PeBytes pmcUnitBlock, cmsUnitBlock;   // U & 0x80000, U & 0x200000
  uint8_t footerSplitRepeat = 0;        // U & 0x20
  std::vector<uint16_t> unitArray;
  PeBytes useHead;                      // H bytes
  std::optional<uint32_t> listedSize;
  PeBytes trailing;
};

struct PeCommand {
  uint32_t id = 1;
  std::vector<uint32_t> bufferingMargins = {0};  // one per enabled paper source of the unit
  uint8_t dotSize = 0;
  uint32_t mValue = 0;
  int8_t rle = 0;
  uint16_t resolutionBase = 720, resolutionH = 720, resolutionV = 720, commandResolution = 720;
  uint16_t flags = 0;
  PeBytes fBytes;
  std::optional<uint16_t> fNum;  // written instead of fBytes.size()
  PeBytes remapCodes, remapReplacements;  // flags bit 0
  std::optional<uint32_t> listedSize;
};

struct PeResource {
  uint16_t major = 1, minor = 4;
  uint16_t modelResolution = 720;
  uint32_t autoBottomLength = 0;
  uint16_t headLengthA = 0, headLengthB = 0;
  uint16_t modelFlags = 0;  // 1.3+
  uint16_t tableFlags = 0;
  std::vector<uint16_t> headNozzles = {8};
  std::vector<uint16_t> headOverlaps;  // H - 1
  std::vector<uint16_t> lineOffsets = {0};
  uint16_t ydsResolution = 0;           // model flag bit 3
  std::vector<uint16_t> ydsHeadColumns; // bit 4
  std::vector<uint16_t> nlmHeadKinds;   // bit 5
  std::vector<uint32_t> words[3];       // table flag bits 0-2
  PeBytes bytes3, bytes4, bytes5, bytes6;
  std::vector<std::pair<std::pair<int8_t, int8_t>, PeBytes>> matrices;  // bit 8: (rows, columns), bytes
  struct Pattern {
    uint32_t flags = 0;
    int8_t planes = 0;
    int16_t n = 0;
    PeBytes bytes, extra;
  };
  std::vector<Pattern> patterns;  // bit 9
  PeBytes pmcModelBlock;          // table flag 0x400
  PeBytes changeFrom, changeTo;
  std::vector<PeUnit> units = {PeUnit{}};
  std::vector<PeMode> modes;
  std::vector<PeCommand> commands = {PeCommand{}};
  PeBytes trailing;  // raw bytes after the command directory
};

// The whole container, plain (method 0, true payload size) or compressed.
PeBytes BuildPassEngineResource(const PeResource& r, bool compressed = false);
// Only the payload's sections (from resource byte 16).
PeBytes BuildPassEngineSections(const PeResource& r);
// The plain container cut to its first n bytes, with the header's size
// field stating what is left (as the front end serves a short resource).
PeBytes CutPassEngineResource(const PeBytes& plain, size_t n);

// One head of 8 nozzles, one colour (code 1), unit and command id 1 at
// 720 dpi, one mode (kind 0) with one normal layer feeding 8 rasters and
// its normal feed table, so that the scheduler can build a page from it.
PeResource SmallestPageReadyResource();

// Every section filled, two units, two paper sources, three mode kinds,
// two modes in use and two command sections; for engine id 9 and paper
// source 2. gatedExtras adds what only 1.3 / 1.4 carry with an effect on the
// tables: the LHT stacked flag and a pattern record's extra bytes.
inline constexpr uint32_t kFullUnitFlags = 0x800 | 0x2000 | 0x400 | 0x100 | 0x40 | 0x80 | 0x20 | 0x1000 | 0x10000 |
                                           0x20000 | 0x40000 | 0x80000 | 0x200000;
PeResource FullPassEngineResource(uint16_t major, uint16_t minor, bool gatedExtras);

// A microweave layer: kind, start, end, feeds with one nozzle range each,
// mask groups, sub-masks and (when not empty) overlap masks, one per feed.
PeLayer WeaveLayer(int16_t kind, int32_t start, int32_t end, std::vector<uint16_t> feeds,
                   std::vector<std::pair<uint16_t, uint16_t>> ranges, std::vector<uint16_t> masks = {0},
                   std::vector<uint16_t> subMasks = {0}, std::vector<uint16_t> overlap = {});

// Raw blocks of the loaders, as they stand in the resource.
PeBytes LhtBlock(const std::vector<std::vector<uint16_t>>& starts, const std::vector<std::vector<uint16_t>>& halftones,
                 std::optional<uint8_t> stacked);
PeBytes SssBlock(uint16_t resolution, const std::vector<uint16_t>& shifts);
PeBytes RlsBlock(const std::vector<std::vector<uint16_t>>& areas);
PeBytes CmsUnitBlock(bool table, const PeBytes& thresholds, const PeBytes& types);
struct PeTables {
  uint16_t a = 0, b = 0;
  std::vector<std::vector<uint16_t>> tables;  // each a x b values
};
struct PePmcEntry {
  PeTables kind1, kind2;
};
PeBytes PmcModelBlock(bool formatFlag, uint32_t flags, const std::vector<PePmcEntry>& entries, int8_t width,
                      uint16_t lines, uint8_t repeat, const PeBytes& mask);
PeBytes PmcUnitBlock(bool formatFlag, uint8_t unitValue, const PeBytes& kinds);

// Resource 768 of the direct band engine (stored byte for byte): version,
// three kept bytes, band line count, RLE parameter, ink count and the ink
// and colour codes. inkNum, when set, is written instead of the count of
// inkCodes; colourCodes empty means equal to the ink codes.
struct StmResource {
  uint16_t version = 1;
  std::array<uint8_t, 3> kept = {0, 0, 0};
  uint32_t bandLines = 32;
  int8_t rle = 0;
  PeBytes inkCodes = {1};
  PeBytes colorCodes;
  std::optional<int16_t> inkNum;
};
PeBytes BuildStmResource(const StmResource& r);

// Little-endian writers.
void PutLe(PeBytes& out, uint64_t v, int bytes);

}  // namespace qztest

#endif
