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
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "jfk_engine.h"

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

struct ClutRecipe {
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
struct MlutRecipe {
  uint8_t dimension = 1;
  uint8_t unitSize = 1;
  uint8_t outputType = 0;
  uint8_t grid = 2;
  Blob gridPos;  // empty = EvenGrid(grid)
  Blob entries;  // empty = byte j of entry e is e * 16 + j
};
struct EgryRecipe {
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
struct GryxRecipe {
  uint8_t dimension = 1;
  uint8_t unitSize = 3;
  int16_t grid = 2;
  int16_t gamma = 100;
  uint8_t maxIndex = 3;
  Blob inkCodes = {0, 1, 2};
  Blob gridPos;
  std::vector<uint16_t> entries;  // empty = value j of entry e is e * 1000 + j
};
struct CtcnRecipe {
  uint8_t incDecMode = 0;
  uint8_t valuesPerTone = 4;
  Blob types = {1, 2, 3, 4, 5};
  std::array<std::array<int16_t, 2>, 3> ranges{{{75, -75}, {75, -75}, {75, -75}}};
  std::vector<std::array<int16_t, 4>> tones;  // empty = type t: t, -t, 10 t, -10 t
  std::vector<std::array<int16_t, 6>> rates;  // empty = type t: 100 t + v
};

LutChunk Clut(const ClutRecipe& recipe);
LutChunk Mlut(const MlutRecipe& recipe);
LutChunk Egry(const EgryRecipe& recipe);
LutChunk DblGamma(const std::string& tag, int16_t at0, int16_t at255);  // "cdbg" or "mdbg"
LutChunk Gama(int16_t gamma);
LutChunk Inkd(const Blob& codes, const std::vector<int16_t>& duties);
LutChunk Gryx(const GryxRecipe& recipe);
LutChunk Ctcn(const CtcnRecipe& recipe);

// User colour table of the job options: ink count, entry count, entries.
Blob UserColorTable(uint8_t inks, int16_t entries, const Blob& data);

// ---- Calibration table, correction config, correction ids -------------
struct CalibCurve {
  int32_t id = 0;
  std::vector<int16_t> values;  // 256 values; empty = value i is i - 128
};
struct CalibTable {
  std::vector<CalibCurve> curves = {CalibCurve{}};
  uint16_t version = 400;
  uint32_t entries = 256;
  uint32_t twelve = 12;
  std::optional<uint32_t> count;        // curve count field; default the curves
  std::optional<int32_t> totalSize;     // default: the bytes written, at least n x 512 + 128
  std::vector<int32_t> offsets;         // directory offsets that override the layout
  Blob Bytes() const;
};

struct CfgName {
  std::string name;
  uint8_t value = 0;
};
struct CfgMode {
  uint8_t key1 = 0, key2 = 0, value1 = 255, value2 = 255;
  size_t block = 0;  // index into the offset blocks
};
struct CfgBlock {
  uint8_t rows = 1;
  uint8_t width = 1;
  std::vector<uint16_t> values;  // rows x width; empty = value k is k + 1
};
struct CfgResource {
  std::string tag = "HL<c";
  uint16_t version = 2;  // 2: 1-byte values, 3: 2-byte values
  std::vector<CfgName> list1 = {{"NAME", 0}};
  std::vector<CfgName> list2 = {{"PAPER", 0}};
  std::vector<CfgMode> modes = {CfgMode{}};
  std::vector<CfgBlock> blocks = {CfgBlock{}};
  std::optional<int32_t> list1At, list2At, modesAt;  // offsets that override the layout
  Blob Bytes() const;
};

// The correction-id blob: form ' ' (u8 count + 1) or '0' (LE16 count + 1);
// stored overrides the count field.
Blob CorrectionIds(char form, const Blob& ids, std::optional<uint16_t> stored = std::nullopt);

// ---- Index text ----------------------------------------------------------
// One mode: column name -> field text. A column the mode does not name is
// written as "-" (which reads as -1).
using IndexMode = std::map<std::string, std::string>;

// The columns in the order of the engine's record.
std::vector<std::string> IndexColumns();

// A mode of ink set 1 (colour) and 0 (mono) alike: LUT 1, no rate, SML 2,
// switch 3, offset 4, ink_set "0", Micro "M1", DITHER (type 3), PLAIN
// (media 0), 720 x 720, CAD (colour DocType 1, mono DocType 0), subType 0,
// OUT_BIT 1, double gammas 100.
IndexMode DefaultIndexMode();

struct IndexText {
  std::vector<std::string> before = {"print mode index"};  // lines before the section line
  std::string section = "//0001";
  std::string ignored = "comment line";
  std::vector<std::string> columns = IndexColumns();
  std::vector<IndexMode> modes = {DefaultIndexMode()};
  std::vector<std::string> rawRecords;  // record lines written after the modes, as they stand
  std::string section2 = "//";
  // Halftone types by position: 3 is DITHER, 5 and 6 the diffusion types.
  std::string halftones = "HT0 HT1 HT2 DITHER HT4 HED5 HED6";
  std::vector<std::string> media = {"PLAIN COATED FILM"};  // one line each ("@" to continue)
  std::string colorDocs = "PHOTO CAD GIS";
  std::string monoDocs = "CAD MPHOTO";
  std::string eol = "\r\n";
  std::string Text() const;
  Blob Bytes() const;  // the text, no NUL
};

// The key that DefaultIndexMode() matches for an ink set: media 0, DocType
// CAD, subType 0, DITHER, 720 x 720, dot code 1.
_JFK_HALFTONE_INFO DefaultHalftoneInfo(uint32_t inkSetId = 1);

// ---- Resource sets -------------------------------------------------------
enum class ResourceForm { kPlain, kCompressed, kPlanar };

// Engine resources by id, served from memory through a callback table or
// written into a resource file (key id + 100, type 2000).
class EngineResourceSet {
 public:
  // Stores the bytes as the host will hand them out: plain, in a
  // compressed container, or (for a LUT resource) planar and compressed.
  EngineResourceSet& Add(uint32_t id, const Blob& bytes, ResourceForm form = ResourceForm::kPlain);
  EngineResourceSet& Add(uint32_t id, const LutResource& lut, ResourceForm form = ResourceForm::kPlain);
  // The stored bytes of id, or null.
  const Blob* Stored(uint32_t id) const;

  // The engine's callback table: slots 0/1 the counting test host, slot 2
  // served from this set (a fresh host block of exactly the resource's
  // size), slot 3 its free, slot 4 this set, 5-12 the library's functions.
  _JFK_CALLBACK_FUNC Callbacks();
  // The same table with slots 2 and 3 reading the job's resource file.
  static _JFK_CALLBACK_FUNC FileCallbacks();
  // Writes the set as a resource file; returns its path.
  std::string WriteFile() const;

  std::vector<std::pair<int, int>> requests;  // (id, type) the host was asked for
  long failGets = -1;                         // gets left before one fails; -1 never
  long outstanding = 0;                       // host blocks handed out and not yet freed

 private:
  static void* GetResource(void* context, uint32_t* size, int id, int type);
  static void FreeResource(void* context, void* p);
  std::map<uint32_t, Blob> stored_;
};

// The preset resources of the later engine tests: index (id 0, one mode as
// DefaultIndexMode), LUT 1 (3D 17 nodes, codes 1, 2, 3, 0; mono 17 nodes;
// double gammas and gamma 100), SML 2 (256 tones, inks 1, 2, 3, 0, one dot
// of weight 10), plain 16 x 16 matrix 3 named as the switch id, offsets 4
// (12 entries, all 0 with divisor 1). Non-LUT resources are compressed
// plainly when a planar form is asked for.
EngineResourceSet MinimalEngineResources(ResourceForm form = ResourceForm::kPlain);
LutResource MinimalLut();

}  // namespace qztest

#endif
