/*
 * Writes the engine's resources as byte images from recipe structs. Each recipe gives a chunk
 * body, and when no entries are given its table is filled with a fixed pattern. LutResource joins
 * chunks behind a directory, and the calibration, config, correction-id and index builders each
 * write their own layout. EngineResourceSet keeps the finished images by id, either plain or
 * passed through JfkCompress. It hands out copies through a callback table that records requests
 * and outstanding blocks, or it writes the images into a resource file. MinimalEngineResources
 * puts together the small preset set.
 */
#include "support/EngineResources.h"

#include <cstring>

#include "halftone/engine/JfkFn.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"
#include "support/RdmEncoder.h"
#include "support/ResourceFileBuilder.h"

namespace qztest {

// Writes the low byte first and drops any bits above 16; for example, 0x1234 becomes 34 12.
void PutLe16(Blob& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// 0x12345678 becomes 78 56 34 12.
void PutLe32(Blob& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// Integer division spreads the positions; for example, a grid of 3 gives 0, 127, 255. A grid of 1
// avoids dividing by zero, and a grid of 0 or less gives an empty blob.
Blob EvenGrid(int grid) {
  Blob g;
  for (int i = 0; i < grid; ++i) g.push_back(static_cast<uint8_t>(grid == 1 ? 0 : i * 255 / (grid - 1)));
  return g;
}

namespace {

void Append(Blob& out, const Blob& more) { out.insert(out.end(), more.begin(), more.end()); }

Blob OrEven(const Blob& pos, int grid) { return pos.empty() ? EvenGrid(grid) : pos; }

// Computes g to the power n in 64 bits, wrapping on overflow.
uint64_t Power(uint64_t g, int n) {
  uint64_t e = 1;
  for (int i = 0; i < n; ++i) e *= g;
  return e;
}

}  // namespace

// The layout is a 2-byte signature (padded or cut), 14 head bytes, a 4-byte version, an LE32
// count, 8-byte directory entries (tag and LE32 offset), and then each chunk as its tag followed
// by its body.
Blob LutResource::Bytes() const {
  qztest::Blob out(signature.begin(), signature.end());
  out.resize(2, 0);
  out.insert(out.end(), head.begin(), head.end());
  std::string v = version;
  v.resize(4, '\0');
  out.insert(out.end(), v.begin(), v.end());
  PutLe32(out, chunkCount ? *chunkCount : static_cast<uint32_t>(chunks.size()));
  // The header is 24 bytes, so with five chunks the first body's tag lies at 24 + 40 = 64. Each
  // later offset adds 4 for the repeated tag plus the previous body's size.
  uint32_t at = static_cast<uint32_t>(out.size() + 8 * chunks.size());
  for (const LutChunk& c : chunks) {
    const std::string& t = c.dirTag.empty() ? c.tag : c.dirTag;
    // Copies exactly four characters, so a tag needs at least four. An overriding offset does not
    // move the offsets computed for the chunks after it.
    out.insert(out.end(), t.begin(), t.begin() + 4);
    PutLe32(out, c.offset ? *c.offset : at);
    at += static_cast<uint32_t>(4 + c.body.size());
  }
  for (const LutChunk& c : chunks) {
    out.insert(out.end(), c.tag.begin(), c.tag.begin() + 4);
    Append(out, c.body);
  }
  return out;
}

// The body is dimension, unit size, output type, one grid count per axis, the ink codes, the
// positions for each axis, and then the entries. A non-empty axisGrid needs dimension counts.
// Default entries use grid^dimension, so the default recipe gives 8 entries of 4 bytes, and a
// 17-node 3D grid gives 4913 entries.
LutChunk Clut(const ClutRecipe& s) {
  Blob b = {s.dimension, s.unitSize, s.outputType};
  for (int a = 0; a < s.dimension; ++a) b.push_back(s.axisGrid.empty() ? s.grid : s.axisGrid[a]);
  Append(b, s.inkCodes);
  const Blob pos = OrEven(s.gridPos, s.grid);
  // Axis 0 always takes the common positions; axes 1 and up take otherAxisPos when it is given.
  for (int a = 0; a < s.dimension; ++a) Append(b, a > 0 && !s.otherAxisPos.empty() ? s.otherAxisPos : pos);
  if (!s.entries.empty()) {
    Append(b, s.entries);
  } else {
    const uint64_t n = Power(s.grid, s.dimension);
    for (uint64_t e = 0; e < n; ++e)
      for (int j = 0; j < s.unitSize; ++j) b.push_back(ClutValue(e, j));
  }
  return {"clut", b, "", {}};
}

// There is a single position list, and the default bytes are e * 16 + j; for example, grid 2 with
// unit 1 gives 0, 16.
LutChunk Mlut(const MlutRecipe& s) {
  Blob b = {s.dimension, s.unitSize, s.outputType, s.grid};
  Append(b, OrEven(s.gridPos, s.grid));
  if (!s.entries.empty()) {
    Append(b, s.entries);
  } else {
    for (int e = 0; e < s.grid; ++e)
      for (int j = 0; j < s.unitSize; ++j) b.push_back(static_cast<uint8_t>(e * 16 + j));
  }
  return {"mlut", b, "", {}};
}

namespace {

// The shared tail of the 16-bit tables: gamma, the maximum-value index with
// the bytes around it, ink codes, grid positions and the entries (value j
// of entry e is def(e, j) when none are given).
template <typename T, typename Default>
void Table16(Blob& b, int16_t gamma, uint8_t maxIndex, const Blob& inks, const Blob& pos, int grid, int unit,
             const std::vector<T>& entries, Default def) {
  // The second of the four bytes after gamma holds maxIndex.
  PutLe16(b, static_cast<uint16_t>(gamma));
  Append(b, {0, maxIndex, 0, 0});
  Append(b, inks);
  Append(b, OrEven(pos, grid));
  // Given entries replace the default as they stand and are not checked against grid × unit.
  if (!entries.empty()) {
    for (T v : entries) PutLe16(b, static_cast<uint16_t>(v));
    return;
  }
  for (int e = 0; e < grid; ++e)
    for (int j = 0; j < unit; ++j) PutLe16(b, static_cast<uint16_t>(def(e, j)));
}

}  // namespace

// With the default pattern, entry 1 value 0 is 100, and entry 0 value 1 is -1, written as FF FF.
LutChunk Egry(const EgryRecipe& s) {
  Blob b = {s.dimension, s.unitSize, s.outputType, s.grid};
  Table16(b, s.gamma, s.maxIndex, s.inkCodes, s.gridPos, s.grid, s.unitSize, s.entries,
          [](int e, int j) { return e * 100 - j; });
  return {"egry", b, "", {}};
}

LutChunk DblGamma(const std::string& tag, int16_t at0, int16_t at255) {
  Blob b;
  PutLe16(b, static_cast<uint16_t>(at0));
  PutLe16(b, static_cast<uint16_t>(at255));
  return {tag, b, "", {}};
}

LutChunk Gama(int16_t gamma) {
  Blob b;
  PutLe16(b, static_cast<uint16_t>(gamma));
  return {"gama", b, "", {}};
}

// The count byte comes from the codes alone, and the duties are written as given.
LutChunk Inkd(const Blob& codes, const std::vector<int16_t>& duties) {
  Blob b = {0, static_cast<uint8_t>(codes.size())};
  Append(b, codes);
  for (int16_t d : duties) PutLe16(b, static_cast<uint16_t>(d));
  return {"inkd", b, "", {}};
}

// The grid is written here as an LE16 after a zero byte, unlike the one-byte grid of the other
// tables. With the default pattern, entry 1 with unit 3 gives 1000, 1001, 1002.
LutChunk Gryx(const GryxRecipe& s) {
  Blob b = {s.dimension, s.unitSize, 0};
  PutLe16(b, static_cast<uint16_t>(s.grid));
  Table16(b, s.gamma, s.maxIndex, s.inkCodes, s.gridPos, s.grid, s.unitSize, s.entries,
          [](int e, int j) { return e * 1000 + j; });
  return {"gryx", b, "", {}};
}

// The body is the header, the types, the three ranges (two LE16 each), four tone values per type
// and then six rates per type. Four tone values are written whatever valuesPerTone says. With the
// defaults, type 3 has tones 3, -3, 30, -30 and rates 300 to 305.
LutChunk Ctcn(const CtcnRecipe& s) {
  Blob b = {static_cast<uint8_t>(s.types.size()), 0, s.valuesPerTone, s.incDecMode};
  Append(b, s.types);
  for (const auto& r : s.ranges) {
    PutLe16(b, static_cast<uint16_t>(r[0]));
    PutLe16(b, static_cast<uint16_t>(r[1]));
  }
  for (size_t e = 0; e < s.types.size(); ++e) {
    const int t = s.types[e];
    for (int v = 0; v < 4; ++v) {
      const int16_t def = static_cast<int16_t>(v == 0 ? t : v == 1 ? -t : v == 2 ? 10 * t : -10 * t);
      PutLe16(b, static_cast<uint16_t>(e < s.tones.size() ? s.tones[e][v] : def));
    }
  }
  for (size_t e = 0; e < s.types.size(); ++e)
    for (int v = 0; v < 6; ++v)
      PutLe16(b, static_cast<uint16_t>(e < s.rates.size() ? s.rates[e][v] : 100 * s.types[e] + v));
  return {"ctcn", b, "", {}};
}

Blob UserColorTable(uint8_t inks, int16_t entries, const Blob& data) {
  Blob b = {inks, 0};
  PutLe16(b, static_cast<uint16_t>(entries));
  Append(b, data);
  return b;
}

// The header is 32 bytes, followed by an 8-byte directory entry per curve and 512 bytes per curve.
// The default offset for curve i is 32 + 8n + 512i. With one curve, 552 bytes are written, which
// is padded up to the minimum of 640.
Blob CalibTable::Bytes() const {
  const uint32_t n = static_cast<uint32_t>(curves.size());
  Blob b;
  PutLe32(b, 0);  // total size, written last
  PutLe32(b, 0);
  PutLe16(b, version);
  PutLe16(b, 0);
  PutLe32(b, 0);
  PutLe32(b, entries);
  PutLe32(b, twelve);
  PutLe32(b, count ? *count : n);
  PutLe32(b, 0);
  for (uint32_t i = 0; i < n; ++i) {
    PutLe32(b, static_cast<uint32_t>(i < offsets.size() ? offsets[i] : 32 + 8 * n + 512 * i));
    PutLe32(b, static_cast<uint32_t>(curves[i].id));
  }
  for (const CalibCurve& c : curves)
    for (int i = 0; i < 256; ++i)
      PutLe16(b, static_cast<uint16_t>(c.values.empty() ? i - 128 : c.values[static_cast<size_t>(i)]));
  if (b.size() < n * 512 + 128) b.resize(n * 512 + 128, 0);
  const uint32_t total = static_cast<uint32_t>(totalSize ? *totalSize : static_cast<int32_t>(b.size()));
  // The total is patched into the first four bytes only after padding, so by default it counts the
  // padding too.
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
  return b;
}

namespace {

// Writes a count byte, then for each name its length byte, its characters and its value byte.
void PutNames(Blob& b, const std::vector<CfgName>& names) {
  b.push_back(static_cast<uint8_t>(names.size()));
  for (const CfgName& n : names) {
    b.push_back(static_cast<uint8_t>(n.name.size()));
    b.insert(b.end(), n.name.begin(), n.name.end());
    b.push_back(n.value);
  }
}

// Overwrites bytes that already exist, so the caller must have sized b beforehand.
void SetLe32(Blob& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// The tag is padded or cut to the 32-byte header, the version sits at bytes 8 and 9, and LE32
// offsets to list 1, list 2 and the mode table sit at 16, 20 and 24. Each default offset is where
// that part then begins. With the defaults, list 1 starts at 32, list 2 at 39, the mode count at
// 47, the table at 48 and the block at 56.
Blob CfgResource::Bytes() const {
  Blob b(tag.begin(), tag.end());
  b.resize(32, 0);
  b[8] = static_cast<uint8_t>(version);
  b[9] = static_cast<uint8_t>(version >> 8);
  SetLe32(b, 16, static_cast<uint32_t>(list1At ? *list1At : static_cast<int32_t>(b.size())));
  PutNames(b, list1);
  SetLe32(b, 20, static_cast<uint32_t>(list2At ? *list2At : static_cast<int32_t>(b.size())));
  PutNames(b, list2);
  SetLe32(b, 24, static_cast<uint32_t>(modesAt ? *modesAt : static_cast<int32_t>(b.size())));
  b.push_back(static_cast<uint8_t>(modes.size()));
  // The mode table is reserved before the blocks and filled in after them, so that each mode can
  // point at an offset already known.
  const size_t table = b.size();
  b.resize(table + 8 * modes.size(), 0);
  std::vector<uint32_t> blockAt;
  for (const CfgBlock& k : blocks) {
    blockAt.push_back(static_cast<uint32_t>(b.size()));
    b.push_back(k.rows);
    b.push_back(k.width);
    const size_t n = static_cast<size_t>(k.rows) * k.width;
    for (size_t i = 0; i < n; ++i) {
      const uint16_t v = i < k.values.size() ? k.values[i] : static_cast<uint16_t>(i + 1);
      b.push_back(static_cast<uint8_t>(v));
      if (version != 2) b.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  for (size_t i = 0; i < modes.size(); ++i) {
    const CfgMode& m = modes[i];
    const size_t at = table + 8 * i;
    b[at] = m.key1;
    b[at + 1] = m.key2;
    b[at + 2] = m.value1;
    b[at + 3] = m.value2;
    // A block index with no block writes 0xFFFFFF.
    SetLe32(b, at + 4, m.block < blockAt.size() ? blockAt[m.block] : 0xFFFFFF);
  }
  return b;
}

// For example, form ' ' with ids {5, 6} gives ' ', 3, 0, 5, 6, while form '0' writes the count as
// LE16: '0', 3, 0, 0, 5, 6.
Blob CorrectionIds(char form, const Blob& ids, std::optional<uint16_t> stored) {
  const uint16_t count = stored ? *stored : static_cast<uint16_t>(ids.size() + 1);
  Blob b = {static_cast<uint8_t>(form), static_cast<uint8_t>(count)};
  if (form == '0') b.push_back(static_cast<uint8_t>(count >> 8));
  b.push_back(0);
  Append(b, ids);
  return b;
}

// There are 21 names, and Text() writes the header and every row in this order.
std::vector<std::string> IndexColumns() {
  return {"CMM-ID", "INK-ID",   "cSMB-ID", "mSMB-ID", "SMB-ID",  "bSMB-ID", "ubec_dither",
          "ubec_vinfo", "ink_set", "Micro", "Halftone", "media", "H-RES",   "V-RES",
          "DocType", "subType", "OUT_BIT", "cDbG0", "cDbG255",  "mDbg0",   "mDbg255"};
}

// INK-ID is not named, so its column is written as "-".
IndexMode DefaultIndexMode() {
  return {{"CMM-ID", "1"},     {"cSMB-ID", "2"},    {"mSMB-ID", "2"},   {"SMB-ID", "0"},      {"bSMB-ID", "0"},
          {"ubec_dither", "3"}, {"ubec_vinfo", "4"}, {"ink_set", "0"},  {"Micro", "M1"},      {"Halftone", "DITHER"},
          {"media", "PLAIN"},  {"H-RES", "720"},    {"V-RES", "720"},  {"DocType", "CAD"},   {"subType", "0"},
          {"OUT_BIT", "1"},    {"cDbG0", "100"},    {"cDbG255", "100"}, {"mDbg0", "100"},    {"mDbg255", "100"}};
}

// Fields are joined by single spaces, and every line ends with eol except monoDocs, which closes
// the text without one. A mode's keys that are not among the columns are not written.
std::string IndexText::Text() const {
  std::string t;
  auto line = [&](const std::string& l) { t += l + eol; };
  for (const std::string& l : before) line(l);
  line(section);
  line(ignored);
  std::string header;
  for (const std::string& c : columns) header += (header.empty() ? "" : " ") + c;
  line(header);
  for (const IndexMode& m : modes) {
    std::string r;
    for (const std::string& c : columns) {
      const auto it = m.find(c);
      r += (r.empty() ? "" : " ") + (it == m.end() ? std::string("-") : it->second);
    }
    line(r);
  }
  for (const std::string& r : rawRecords) line(r);
  line(section2);
  line(halftones);
  for (const std::string& m : media) line(m);
  line(colorDocs);
  t += monoDocs;
  return t;
}

Blob IndexText::Bytes() const {
  const std::string t = Text();
  return Blob(t.begin(), t.end());
}

_JFK_HALFTONE_INFO DefaultHalftoneInfo(uint32_t inkSetId) {
  _JFK_HALFTONE_INFO h{};
  h.ulInkSetId = inkSetId;
  h.ulMedia = 0;
  // Ink set 0 gets DocType 0; every other set gets 1.
  h.ulDocType = inkSetId == 0 ? 0 : 1;
  h.ulSubType = 0;
  h.ulHalftoneType = 3;
  h.ulHRes = 720;
  h.ulVRes = 720;
  h.ulOutputDotCode = 1;
  h.ulHScale = 0x10001;
  return h;
}

namespace {

// The "clut" table of a LUT resource rewritten plane by plane (all first
// bytes of the entries, then all second bytes, ...), the layout a planar
// container holds.
Blob PlanarLut(const LutResource& lut) {
  // The entries start after 3 header bytes, the axis counts, the unit's ink codes and the sum of
  // the axis counts in positions. For the minimal LUT that is 3 + 3 + 4 + 51 = 61, followed by
  // 4913 entries of 4 bytes. Byte j of entry i moves to j × entries + i.
  LutResource planar = lut;
  for (LutChunk& c : planar.chunks) {
    if (c.tag != "clut" || c.body.size() < 3) continue;
    const size_t dims = c.body[0];
    const size_t unit = c.body[1];
    size_t at = 3 + dims + unit;
    size_t entries = 1;
    for (size_t a = 0; a < dims && 3 + a < c.body.size(); ++a) {
      at += c.body[3 + a];
      entries *= c.body[3 + a];
    }
    // Bodies too short for their stated table, or with a unit of 0, are left as they are.
    if (unit == 0 || at + entries * unit > c.body.size()) continue;
    const Blob table(c.body.begin() + static_cast<long>(at), c.body.begin() + static_cast<long>(at + entries * unit));
    for (size_t i = 0; i < entries; ++i)
      for (size_t j = 0; j < unit; ++j) c.body[at + j * entries + i] = table[i * unit + j];
  }
  return planar.Bytes();
}

}  // namespace

// Adding an id that is already stored replaces it, and kPlanar passes the planar flag to
// JfkCompress.
EngineResourceSet& EngineResourceSet::Add(uint32_t id, const Blob& bytes, ResourceForm form) {
  stored_[id] = form == ResourceForm::kPlain ? bytes : JfkCompress(bytes, form == ResourceForm::kPlanar);
  return *this;
}

EngineResourceSet& EngineResourceSet::Add(uint32_t id, const LutResource& lut, ResourceForm form) {
  if (form == ResourceForm::kPlanar) {
    stored_[id] = JfkCompress(PlanarLut(lut), true);
    return *this;
  }
  return Add(id, lut.Bytes(), form);
}

const Blob* EngineResourceSet::Stored(uint32_t id) const {
  const auto it = stored_.find(id);
  return it == stored_.end() ? nullptr : &it->second;
}

// Every call is recorded, including the ones that fail. With failGets at 2, the first two gets are
// served and every later one answers null. The type takes no part in the lookup. The engine gets
// its own zeroed copy, which it must give back through FreeResource for outstanding to return to
// 0.
void* EngineResourceSet::GetResource(void* context, uint32_t* size, int id, int type) {
  auto* set = static_cast<EngineResourceSet*>(context);
  if (set == nullptr) return nullptr;
  set->requests.emplace_back(id, type);
  if (set->failGets == 0) return nullptr;
  if (set->failGets > 0) --set->failGets;
  const Blob* bytes = id < 0 ? nullptr : set->Stored(static_cast<uint32_t>(id));
  if (bytes == nullptr) return nullptr;
  void* block = JfkHost::Calloc(bytes->size(), 1);
  if (block == nullptr) return nullptr;
  std::memcpy(block, bytes->data(), bytes->size());
  ++set->outstanding;
  if (size != nullptr) *size = static_cast<uint32_t>(bytes->size());
  return block;
}

void EngineResourceSet::FreeResource(void* context, void* p) {
  // A null block does not lower outstanding.
  if (p != nullptr && context != nullptr) --static_cast<EngineResourceSet*>(context)->outstanding;
  JfkHost::Free(p);
}

namespace {

_JFK_CALLBACK_FUNC LibraryCallbacks() {
  _JFK_CALLBACK_FUNC cb{};
  cb.pfCalloc = JfkHost::Calloc;
  cb.pfFree = JfkHost::Free;
  cb.pfGetResource = JfkFn_GetResource;
  cb.pfFreeResource = JfkFn_FreeResource;
  cb.pfMemcpy = JfkFn_memcpy;
  cb.pfMemset = JfkFn_memset;
  cb.pfMemcmp = JfkFn_memcmp;
  cb.pfStrcpy = JfkFn_strcpy;
  cb.pfStrcmp = JfkFn_strcmp;
  cb.pfStrncmp = JfkFn_strncmp;
  cb.pfStrlen = JfkFn_strlen;
  cb.pfAtoi = JfkFn_atoi;
  return cb;
}

}  // namespace

// The context is this set, so the set must outlive every use of the table.
_JFK_CALLBACK_FUNC EngineResourceSet::Callbacks() {
  _JFK_CALLBACK_FUNC cb = LibraryCallbacks();
  cb.pfGetResource = GetResource;
  cb.pfFreeResource = FreeResource;
  cb.pvUserContext = this;
  return cb;
}

LutResource MinimalLut() {
  LutResource lut;
  ClutRecipe c;
  c.grid = 17;
  MlutRecipe m;
  m.grid = 17;
  lut.chunks = {Clut(c), Mlut(m), DblGamma("cdbg", 100, 100), DblGamma("mdbg", 100, 100), Gama(100)};
  return lut;
}

// The ink codes 1, 2, 3, 0 match the default codes of Clut.
SmlResource MinimalSml(int16_t weight10) {
  SmlResource sml;
  sml.toneCount = 256;
  sml.colours.clear();
  for (uint8_t code : {1, 2, 3, 0}) {
    SmlColour c;
    c.inkCode = code;
    c.weights10 = {weight10};
    sml.colours.push_back(c);
  }
  return sml;
}

EngineResourceSet MinimalEngineResources(ResourceForm form) {
  // Only the LUT can be stored planar; the other resources are compressed instead.
  const ResourceForm other = form == ResourceForm::kPlanar ? ResourceForm::kCompressed : form;
  EngineResourceSet set;
  set.Add(0, IndexText{}.Bytes(), other);
  set.Add(1, MinimalLut(), form);
  set.Add(2, MinimalSml().Bytes(), other);
  DitherMatrix matrix;
  matrix.width = matrix.height = 16;
  set.Add(3, matrix.Bytes(), other);
  DitherOffset offsets;
  offsets.entries.assign(12, {0, 1, 0, 0, 1, 0});
  set.Add(4, offsets.Bytes(), other);
  return set;
}

_JFK_CALLBACK_FUNC EngineResourceSet::FileCallbacks() { return LibraryCallbacks(); }

std::string EngineResourceSet::WriteFile() const {
  ResourceFileBuilder b;
  // Each id is written under key id + 100, so LUT 1 becomes 101, and the bytes are written in the
  // form they are stored in.
  for (const auto& [id, bytes] : stored_) b.Add(static_cast<uint16_t>(id + 100), 2000, bytes);
  return b.Write();
}

}  // namespace qztest
