/*
 * Serializes PeResource descriptions into the little-endian byte layout of a pass-engine resource,
 * for tests. BuildPassEngineSections writes numbered sections in a fixed order: model block, head
 * arrays, optional tables chosen by flag bits, and the change-ink table. Three directories follow
 * (units, microweave modes, commands), each with a count, ids, sizes and entries from UnitEntry,
 * ModeEntry and CommandEntry. Gates derived from major and minor decide which fields appear and
 * how wide they are. BuildPassEngineResource adds a fixed prefix and wraps the result; the other
 * helpers build standalone sub-blocks and ready-made resources.
 */
#include "support/PassEngineResourceBuilder.h"

#include <bit>

#include "support/RdmEncoder.h"

namespace qztest {

// Least significant byte first, with higher bytes dropped: 0x1234 in 2 bytes gives 34 12.
void PutLe(PeBytes& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

namespace {

void U8(PeBytes& o, uint64_t v) { PutLe(o, v, 1); }
void U16(PeBytes& o, uint64_t v) { PutLe(o, v, 2); }
void U32(PeBytes& o, uint64_t v) { PutLe(o, v, 4); }
void Raw(PeBytes& o, const PeBytes& b) { o.insert(o.end(), b.begin(), b.end()); }
template <typename T>
void U16s(PeBytes& o, const std::vector<T>& v) {
  for (T x : v) U16(o, static_cast<uint64_t>(x));
}

struct Gates {
  bool v12, v13, v14;
};

Gates GatesOf(const PeResource& r) {
  // A gate opens at version 1.minor and for any major of 2 or more; version 1.3 gives v12 and v13
  // true and v14 false.
  auto at = [&](int minor) { return r.major >= 2 || (r.major == 1 && r.minor >= minor); };
  return {at(2), at(3), at(4)};
}

// A directory: count (i16 or u16), ids, listed sizes, entries.
void Directory(PeBytes& o, const std::vector<std::pair<uint32_t, uint32_t>>& ids, bool wideIds,
               bool variants, const std::vector<PeBytes>& entries, const std::vector<std::optional<uint32_t>>& listed) {
  U16(o, ids.size());
  for (const auto& [id, variant] : ids) {
    // Ids take 4 bytes when wide and 1 byte otherwise; a 32-bit variant follows each id only when
    // `variants`.
    PutLe(o, id, wideIds ? 4 : 1);
    if (variants) U32(o, variant);
  }
  // A listed size lets a test write a size that differs from the entry; otherwise the real size is
  // written. `listed` needs one element per entry.
  for (size_t i = 0; i < entries.size(); ++i) U32(o, listed[i].value_or(static_cast<uint32_t>(entries[i].size())));
  for (const PeBytes& e : entries) Raw(o, e);
}

PeBytes UnitEntry(const PeResource& r, const PeUnit& u, Gates g) {
  PeBytes o;
  U16(o, u.hRes);
  U16(o, u.vRes);
  U16(o, u.dotBits);
  U16(o, u.passCycle);
  U16(o, u.overlap);
  U32(o, u.scheduleFlags);
  U16(o, u.groups.size());
  U16(o, u.unitBytes.size());
  U16(o, static_cast<uint16_t>(u.colors));
  U16(o, u.sourceMask);
  U16(o, u.kindMask);
  U16(o, u.arrayWidth);
  for (const PeNozzleGroup& n : u.groups) {
    U16(o, static_cast<uint16_t>(n.flags));
    U16(o, static_cast<uint16_t>(n.n));
    const auto f = static_cast<uint16_t>(n.flags);
    // Values are written only when none of bits 0x4, 0x8, 0x200 and 0x4000 (together 0x420C) is
    // set and n is at least 1.
    if ((f & 0x420C) == 0 && n.n >= 1) U16s(o, n.values);
    // Each flag bit appends its parameters in the fixed order 0x40, 0x4000, 0x200.
    if (f & 0x40) U16(o, n.p40a), U8(o, n.p40b), U8(o, n.p40c);
    if (f & 0x4000) U16(o, n.p4000[0]), U16(o, n.p4000[1]), U16(o, n.p4000[2]);
    if (f & 0x200) U16(o, n.p200a), U8(o, n.p200b);
  }
  Raw(o, u.unitBytes);
  if (u.kindMask & 0x8) U32(o, u.autoBottomOffset);
  if (u.kindMask & 0x6) U32(o, u.kindValue1), U32(o, u.kindValue2);
  // Source fields are written field by field across all sources, not source by source.
  for (const PeSource& s : u.sources) U32(o, s.valueA);
  for (const PeSource& s : u.sources) U8(o, static_cast<uint8_t>(s.valueB));
  for (const PeSource& s : u.sources) U32(o, s.ignoreTop);
  for (const PeSource& s : u.sources) U32(o, s.ignoreBottom);
  for (const PeSource& s : u.sources) U32(o, s.minimumLength);
  for (const PeSource& s : u.sources) U32(o, static_cast<uint32_t>(s.preBuffer));
  for (const PeSource& s : u.sources) U32(o, s.unitFlags);
  // The unit flags of the first listed source decide the optional items,
  // as every source of a built unit carries the same flags.
  const uint32_t f = u.sources.empty() ? 0 : u.sources[0].unitFlags;
  Raw(o, u.colorCodes);
  U16s(o, u.colorValues);
  if (f & 0x800) Raw(o, u.bytes800);
  if (f & 0x2000) U16(o, u.r2000Value), U16(o, u.r2000Values.size()), U16s(o, u.r2000Values), U16s(o, u.r2000Overlaps);
  if (f & 0x400) {
    U32(o, u.r400[0]), U32(o, u.r400[1]), U32(o, u.r400[2]), U16(o, u.r400Value4);
    U16(o, u.r400Bytes.size());
    Raw(o, u.r400Bytes);
  }
  if (f & 0x200) U8(o, u.splitValue), U16(o, u.splitNum), Raw(o, u.splitCodes);
  if (f & 0x100) U16(o, u.r100Value), U16(o, u.r100Values.size()), U16s(o, u.r100Values);
  if (f & 0x40) {
    U16(o, u.r40Value);
    U16(o, u.r40Codes.size());
    Raw(o, u.r40Codes);
    Raw(o, u.r40Values);
    U16s(o, u.r40Shifts);
  }
  if (f & 0x10000) Raw(o, u.lhtBlock);
  if (f & 0x20000) Raw(o, u.sssBlock);
  if (f & 0x40000) Raw(o, u.rlsBlock);
  if (f & 0x80000) Raw(o, u.pmcUnitBlock);
  if (f & 0x200000) Raw(o, u.cmsUnitBlock);
  if (f & 0x20) U8(o, u.footerSplitRepeat);
  U16s(o, u.unitArray);
  for (const PeSource& s : u.sources) U32(o, static_cast<uint32_t>(s.htMaskSwitchStart));
  for (const PeSource& s : u.sources) U32(o, static_cast<uint32_t>(s.brsCalcMethod));
  for (const PeSource& s : u.sources) U32(o, static_cast<uint32_t>(s.htMaskSwitchOffset));
  Raw(o, u.useHead);
  for (const PeSource& s : u.sources)
    for (const auto& [id, variant] : s.modeRefs) {
      U32(o, id);
      if (g.v12) U32(o, variant);
    }
  Raw(o, u.trailing);
  (void)r;
  return o;
}

PeBytes ModeEntry(const PeMode& m) {
  PeBytes o;
  U16(o, m.pitch);
  U16(o, static_cast<uint16_t>(m.topOffset));
  // The layer count and null-pass count are 32-bit; the other counts are 16-bit.
  U32(o, m.layers.size());
  U16(o, m.extents.size());
  U16(o, m.flags);
  U16(o, m.flags2);
  U32(o, m.nullPasses.size());
  // Null passes are written as all the firsts, then all the seconds.
  for (const auto& n : m.nullPasses) U16(o, n.first);
  for (const auto& n : m.nullPasses) U32(o, n.second);
  // The three feed-table counts precede the layers; the tables themselves come last.
  U16(o, m.normal.feeds.size());
  U16(o, m.ftrans.feeds.size());
  U16(o, m.mwsw.feeds.size());
  for (const PeLayer& l : m.layers) {
    U16(o, static_cast<uint16_t>(l.kind));
    U32(o, static_cast<uint32_t>(l.start));
    U32(o, static_cast<uint32_t>(l.end));
    U16(o, l.feeds.size());
    U16(o, l.masks.size());
    U16(o, l.subMasks.size());
    U16(o, l.alternate ? 1 : 0);
    U16s(o, l.feeds);
    // Each range is written as first, then end, with no count of its own.
    for (const auto& [first, end] : l.ranges) U16(o, first), U16(o, end);
    U16s(o, l.masks);
    U16s(o, l.subMasks);
    if (l.alternate) U16s(o, l.alternates);
  }
  // baseFeed follows flag 0x40, and ftransPasses also needs bits 0x1 and 0x20 both set.
  if (m.flags & 0x40) {
    U16(o, m.baseFeed);
    if ((m.flags & 0x21) == 0x21) U16(o, m.ftransPasses);
  }
  U16s(o, m.extents);
  U16s(o, m.normal.feeds), U16s(o, m.normal.remainders), U16s(o, m.normal.values), U16s(o, m.normal.layers);
  U16s(o, m.ftrans.feeds), U16s(o, m.ftrans.remainders), U16s(o, m.ftrans.values), U16s(o, m.ftrans.layers);
  // The mwsw table has no remainders.
  U16s(o, m.mwsw.feeds), U16s(o, m.mwsw.values), U16s(o, m.mwsw.layers);
  Raw(o, m.trailing);
  return o;
}

PeBytes CommandEntry(const PeCommand& c, Gates g) {
  PeBytes o;
  for (uint32_t margin : c.bufferingMargins) U32(o, margin);
  U8(o, c.dotSize);
  // mValue takes 4 bytes from version 1.2 on and 1 byte before that.
  PutLe(o, c.mValue, g.v12 ? 4 : 1);
  U8(o, static_cast<uint8_t>(c.rle));
  // fNum lets a test write a count that differs from fBytes' real size.
  U16(o, c.fNum.value_or(static_cast<uint16_t>(c.fBytes.size())));
  U16(o, c.resolutionBase), U16(o, c.resolutionH), U16(o, c.resolutionV), U16(o, c.commandResolution);
  U16(o, c.flags);
  Raw(o, c.fBytes);
  // Flag bit 1 adds the remap table: a count, then the codes, then the replacements.
  if (c.flags & 1) {
    U16(o, c.remapCodes.size());
    Raw(o, c.remapCodes);
    Raw(o, c.remapReplacements);
  }
  return o;
}

}  // namespace

PeBytes BuildPassEngineSections(const PeResource& r) {
  const Gates g = GatesOf(r);
  PeBytes o;
  // 1 model block
  U16(o, r.modelResolution);
  U32(o, r.autoBottomLength);
  U16(o, r.headNozzles.size());
  U16(o, r.lineOffsets.size());
  U16(o, r.headLengthA), U16(o, r.headLengthB);
  // modelFlags is written only from version 1.3 on.
  if (g.v13) U16(o, r.modelFlags);
  // 2 model extension
  U16(o, r.tableFlags);
  // Twelve zero bytes follow the table flags.
  o.insert(o.end(), 12, 0);
  // 3 head arrays
  U16s(o, r.headNozzles);
  U16s(o, r.headOverlaps);
  U16s(o, r.lineOffsets);
  // 4 nozzle-line blocks
  const uint16_t mf = g.v13 ? r.modelFlags : 0;
  if (mf & 0x08) U16(o, r.ydsResolution);
  if (mf & 0x10) U16s(o, r.ydsHeadColumns);
  if (mf & 0x20) U16s(o, r.nlmHeadKinds);
  // 5 optional model tables: counts, then tables
  const uint16_t f = r.tableFlags;
  // Bit 0x8000 drops both the counts and the data of bytes3, bytes4 and bytes6.
  const bool b15 = (f & 0x8000) != 0;
  if (f & 0x1) U16(o, r.words[0].size());
  if (f & 0x2) U16(o, r.words[1].size());
  if (f & 0x4) U16(o, r.words[2].size());
  if ((f & 0x8) && !b15) U16(o, r.bytes3.size());
  if ((f & 0x10) && !b15) U16(o, r.bytes4.size());
  if (f & 0x100) U16(o, r.matrices.size());
  if (f & 0x200) U16(o, r.patterns.size());
  if (f & 0x20) U16(o, r.bytes5.size());
  if ((f & 0x40) && !b15) U16(o, r.bytes6.size());
  // Each words table's values are 32-bit, while its count above is 16-bit.
  for (int i = 0; i < 3; ++i)
    if (f & (1u << i))
      for (uint32_t w : r.words[i]) U32(o, w);
  if ((f & 0x8) && !b15) Raw(o, r.bytes3);
  if ((f & 0x10) && !b15) Raw(o, r.bytes4);
  if (f & 0x100)
    for (const auto& [dims, bytes] : r.matrices) {
      U8(o, static_cast<uint8_t>(dims.first));
      U8(o, static_cast<uint8_t>(dims.second));
      Raw(o, bytes);
    }
  if (f & 0x200)
    for (const auto& p : r.patterns) {
      // From version 1.4 each pattern carries flags, and `extra` follows only when flag bit 1 is
      // set.
      if (g.v14) U32(o, p.flags);
      U8(o, static_cast<uint8_t>(p.planes));
      U16(o, static_cast<uint16_t>(p.n));
      Raw(o, p.bytes);
      if (g.v14 && (p.flags & 1)) Raw(o, p.extra);
    }
  if (f & 0x20) Raw(o, r.bytes5);
  if ((f & 0x40) && !b15) Raw(o, r.bytes6);
  // 6 complement model block
  if (f & 0x400) Raw(o, r.pmcModelBlock);
  // 7 change-ink table
  U16(o, r.changeFrom.size());
  Raw(o, r.changeFrom);
  Raw(o, r.changeTo);
  // 8, 9 unit directory and entries
  o.insert(o.end(), 4, 0);
  std::vector<std::pair<uint32_t, uint32_t>> ids;
  std::vector<PeBytes> entries;
  std::vector<std::optional<uint32_t>> listed;
  for (const PeUnit& u : r.units) {
    ids.push_back({u.id, 0});
    entries.push_back(UnitEntry(r, u, g));
    listed.push_back(u.listedSize);
  }
  // Unit ids are wide only from version 1.2 on; mode ids are always wide and carry variants from
  // 1.2 on; command ids follow the unit rule.
  Directory(o, ids, g.v12, false, entries, listed);
  // 10 microweave directory
  ids.clear(), entries.clear(), listed.clear();
  for (const PeMode& m : r.modes) {
    ids.push_back({m.id, m.variant});
    entries.push_back(ModeEntry(m));
    listed.push_back(m.listedSize);
  }
  Directory(o, ids, true, g.v12, entries, listed);
  // 11 command directory
  ids.clear(), entries.clear(), listed.clear();
  for (const PeCommand& c : r.commands) {
    ids.push_back({c.id, 0});
    entries.push_back(CommandEntry(c, g));
    listed.push_back(c.listedSize);
  }
  Directory(o, ids, g.v12, false, entries, listed);
  Raw(o, r.trailing);
  return o;
}

PeBytes BuildPassEngineResource(const PeResource& r, bool compressed) {
  // The sections follow a fixed seven-byte prefix.
  PeBytes payload = {0xAB, 0xB0, 0xA0, 0, 0, 0, 0};
  Raw(payload, BuildPassEngineSections(r));
  if (compressed) {
    PeBytes c = IracCompress(payload);
    // The version overwrites the first four bytes of the compressed output, as two little-endian
    // 16-bit values.
    c[0] = static_cast<uint8_t>(r.major), c[1] = static_cast<uint8_t>(r.major >> 8);
    c[2] = static_cast<uint8_t>(r.minor), c[3] = static_cast<uint8_t>(r.minor >> 8);
    return c;
  }
  return IracContainer(payload, static_cast<uint32_t>(payload.size()), 0, r.major, r.minor);
}

PeBytes CutPassEngineResource(const PeBytes& plain, size_t n) {
  // n must not exceed plain.size().
  PeBytes out(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
  if (n >= 9) {
    // n - 9 is written into bytes 5 to 8 out of order. For n = 300, s = 0x123, so out[8] = 0x01,
    // out[6] = 0x23 and out[5] = out[7] = 0.
    const auto s = static_cast<uint32_t>(n - 9);
    out[7] = static_cast<uint8_t>(s >> 24), out[5] = static_cast<uint8_t>(s >> 16);
    out[8] = static_cast<uint8_t>(s >> 8), out[6] = static_cast<uint8_t>(s);
  }
  return out;
}

// Fills units[0] with one colour and one source referring to mode 7 variant 0; mode 7 has a single
// layer feeding 8 rows over range 0 to 8.
PeResource SmallestPageReadyResource() {
  PeResource r;
  PeUnit& u = r.units[0];
  u.colorCodes = {1};
  u.colorValues = {0};
  u.useHead = {1};
  PeSource s;
  s.modeRefs = {{7, 0}};
  u.sources = {s};
  PeMode m;
  m.id = 7;
  PeLayer l;
  l.kind = 1;
  l.feeds = {8};
  l.ranges = {{0, 8}};
  l.masks = {0};
  l.subMasks = {1};  // the head prints sub-row 0 of the ring (shift count 1)
  m.layers = {l};
  m.normal = {{8}, {0}, {0}, {0}};  // the weave's feed table: one feed of 8
  r.modes = {m};
  return r;
}

PeLayer WeaveLayer(int16_t kind, int32_t start, int32_t end, std::vector<uint16_t> feeds,
                   std::vector<std::pair<uint16_t, uint16_t>> ranges, std::vector<uint16_t> masks,
                   std::vector<uint16_t> subMasks, std::vector<uint16_t> overlap) {
  PeLayer l;
  l.kind = kind;
  l.start = start;
  l.end = end;
  l.feeds = std::move(feeds);
  l.ranges = std::move(ranges);
  l.masks = std::move(masks);
  l.subMasks = std::move(subMasks);
  // A layer carries alternates exactly when an overlap list is given.
  l.alternate = !overlap.empty();
  l.alternates = std::move(overlap);
  return l;
}

PeResource FullPassEngineResource(uint16_t major, uint16_t minor, bool gatedExtras) {
  // `format` is true for versions above 1.3 and selects the newer layout of the complement blocks.
  const bool format = major > 1 || (major == 1 && minor > 3);
  PeResource r;
  r.major = major;
  r.minor = minor;
  r.modelResolution = 720;
  r.autoBottomLength = 1000;
  r.headLengthA = 500;
  r.headLengthB = 501;
  r.headNozzles = {180, 180};
  r.headOverlaps = {20};
  r.lineOffsets = {0, 3};
  // 0x38 sets 0x08, 0x10 and 0x20, so all three nozzle-line blocks are written (from version 1.3
  // on).
  r.modelFlags = 0x38;
  r.ydsResolution = 360;
  r.ydsHeadColumns = {0, 1};
  r.nlmHeadKinds = {1, 2};
  // 0x77F sets bits 0 to 6 and 8 to 10, so every optional table and the complement block appear;
  // 0x8000 is clear.
  r.tableFlags = 0x77F;
  r.words[0] = {1, 2};
  r.words[1] = {3};
  r.words[2] = {4, 5, 6};
  r.bytes3 = {7};
  r.bytes4 = {8, 9};
  r.bytes5 = {10};
  r.bytes6 = {11, 12};
  r.matrices = {{{2, 3}, {1, 2, 3, 4, 5, 6}}, {{0, 5}, {}}};
  PeResource::Pattern p0{gatedExtras ? 1u : 0u, 2, 2, {1, 2, 3, 4}, {}};
  if (gatedExtras) p0.extra = {5, 6};
  r.patterns = {p0, {0, 1, 3, {7, 8, 9}, {}}};
  r.pmcModelBlock = PmcModelBlock(format, 1, {{{2, 1, {{1, 2}}}, {1, 1, {{3}}}}, {{0, 0, {}}, {}}}, 2, 2, 1,
                                  {1, 2, 3, 4});
  r.changeFrom = {1, 2};
  r.changeTo = {3, 4};

  PeUnit other;
  other.id = 5;
  other.trailing = {0xEE, 0xEE, 0xEE};
  PeUnit u;
  u.id = 9;
  u.hRes = 720;
  u.vRes = 1440;
  u.dotBits = 2;
  u.passCycle = 4;
  u.overlap = 2;
  u.scheduleFlags = 0x55;
  PeNozzleGroup g0;
  g0.n = 2;
  g0.values = {10, 11};
  PeNozzleGroup g1;
  // 0x4240 is 0x4000, 0x200 and 0x40, so g1's values are skipped and all three parameter sets are
  // written.
  g1.flags = 0x4240;
  g1.n = 3;
  g1.p40a = 1, g1.p40b = 2, g1.p40c = 3;
  g1.p4000[0] = 4, g1.p4000[1] = 5, g1.p4000[2] = 6;
  g1.p200a = 7, g1.p200b = 8;
  u.groups = {g0, g1};
  u.unitBytes = {1, 2, 3};
  u.colors = 2;
  u.sourceMask = 0x6;
  // 0xB includes 0x8 and 0x2, so autoBottomOffset and both kind values are written.
  u.kindMask = 0xB;
  u.arrayWidth = 3;
  u.autoBottomOffset = 77;
  u.kindValue1 = 5;
  u.kindValue2 = 6;
  PeSource s1{1, 1, 1, 1, 1, 1, kFullUnitFlags, 1, 1, 1, {{8, 0}, {8, 0}, {8, 0}}};
  PeSource s2{100, -3, 4, 5, 600, -1, kFullUnitFlags, 10, 1, -2, {{7, 0}, {8, 0}, {7, 0}}};
  u.sources = {s1, s2};
  u.colorCodes = {1, 2, 3, 4};
  u.colorValues = {21, 22};
  u.bytes800 = {1, 2, 3, 4, 5, 6, 7, 8};
  u.r2000Value = 9;
  u.r2000Values = {1, 2};
  u.r2000Overlaps = {5, 6, 7, 8};
  u.r400[0] = 1, u.r400[1] = 2, u.r400[2] = 3;
  u.r400Value4 = 4;
  u.r400Bytes = {9, 8, 7};
  u.r100Value = 3;
  u.r100Values = {4, 5};
  u.r40Value = 1;
  u.r40Codes = {1, 2};
  u.r40Values = {3, 4};
  u.r40Shifts = {5, 6};
  std::optional<uint8_t> stacked;
  // The stacked byte exists only for versions above 1.2; gatedExtras chooses its value.
  if (major > 1 || (major == 1 && minor > 2)) stacked = gatedExtras ? 1 : 0;
  u.lhtBlock = LhtBlock({{0, 90}, {0, 100}}, {{1, 2}, {3, 4}}, stacked);
  u.sssBlock = SssBlock(600, {1, 2, 3});
  u.rlsBlock = RlsBlock({{1, 2}, {3}});
  u.pmcUnitBlock = PmcUnitBlock(format, 1, {4, 5, 6});
  u.cmsUnitBlock = CmsUnitBlock(true, {10, 20}, {1, 2});
  u.footerSplitRepeat = 3;
  u.unitArray = {1, 2, 3, 4, 5, 6};
  u.useHead = {1, 0};
  // Unit 5 comes first, with three trailing bytes after its entry.
  r.units = {other, u};

  PeMode m7;
  m7.id = 7;
  m7.pitch = 2;
  m7.topOffset = -4;
  // 0x61 contains 0x40 and 0x21, so both baseFeed and ftransPasses are written.
  m7.flags = 0x61;
  m7.flags2 = 0x5;
  m7.nullPasses = {{10, 3}, {1, 5}, {10, 8}};
  PeLayer l0;
  l0.kind = 1;
  l0.start = -5;
  l0.end = 1000;
  l0.feeds = {3, 5};
  l0.ranges = {{0, 10}, {1, 11}};
  l0.masks = {1, 2, 3};
  l0.subMasks = {4};
  l0.alternate = true;
  l0.alternates = {6, 7};
  PeLayer l1;
  l1.kind = 22;
  l1.feeds = {1};
  l1.ranges = {{2, 3}};
  m7.layers = {l0, l1};
  m7.baseFeed = 12;
  m7.ftransPasses = 13;
  m7.extents = {1, 2};
  m7.normal = {{1, 2}, {0, 1}, {3, 4}, {0, 1}};
  m7.ftrans = {{5}, {0}, {6}, {1}};
  m7.mwsw = {{7}, {}, {8}, {0}};
  PeMode m8;
  m8.id = 8;
  PeLayer l8;
  l8.feeds = {4};
  l8.ranges = {{0, 4}};
  m8.layers = {l8};
  PeMode m9;
  m9.id = 9;
  m9.trailing = {0xEE};
  // Modes are listed as 9, 7, 8, not in id order.
  r.modes = {m9, m7, m8};

  PeCommand c4;
  c4.id = 4;
  c4.bufferingMargins = {0, 0};
  PeCommand c9;
  c9.id = 9;
  c9.bufferingMargins = {99, 33};
  c9.dotSize = 3;
  c9.mValue = 0x34;
  c9.rle = -1;
  c9.fBytes = {0x1B, 0x28};
  c9.resolutionBase = 1440;
  c9.resolutionH = 720;
  c9.resolutionV = 1440;
  c9.commandResolution = 360;
  // 0x5 includes bit 1, so c9 writes its remap table.
  c9.flags = 0x5;
  c9.remapCodes = {1};
  c9.remapReplacements = {2};
  r.commands = {c4, c9};
  return r;
}

PeBytes BuildStmResource(const StmResource& r) {
  PeBytes o;
  U16(o, r.version);
  o.insert(o.end(), r.kept.begin(), r.kept.end());
  U32(o, r.bandLines);
  U8(o, static_cast<uint8_t>(r.rle));
  // inkNum lets a test write a count that differs from inkCodes' real size.
  U16(o, static_cast<uint16_t>(r.inkNum.value_or(static_cast<int16_t>(r.inkCodes.size()))));
  Raw(o, r.inkCodes);
  // An empty colorCodes repeats inkCodes.
  Raw(o, r.colorCodes.empty() ? r.inkCodes : r.colorCodes);
  return o;
}

PeBytes LhtBlock(const std::vector<std::vector<uint16_t>>& starts, const std::vector<std::vector<uint16_t>>& halftones,
                 std::optional<uint8_t> stacked) {
  PeBytes o;
  // The count comes from the first start array; every array is then written without a count of its
  // own.
  U16(o, starts.empty() ? 0 : starts[0].size());
  for (const auto& a : starts) U16s(o, a);
  for (const auto& a : halftones) U16s(o, a);
  if (stacked) U8(o, *stacked);
  return o;
}

PeBytes SssBlock(uint16_t resolution, const std::vector<uint16_t>& shifts) {
  PeBytes o;
  U16(o, resolution);
  U16(o, shifts.size());
  U16s(o, shifts);
  return o;
}

PeBytes RlsBlock(const std::vector<std::vector<uint16_t>>& areas) {
  PeBytes o;
  U16(o, areas.size());
  for (const auto& a : areas) U16(o, a.size()), U16s(o, a);
  return o;
}

PeBytes CmsUnitBlock(bool table, const PeBytes& thresholds, const PeBytes& types) {
  // The block opens with four bytes whose first byte is the table flag; without a table nothing
  // follows.
  PeBytes o = {static_cast<uint8_t>(table ? 1 : 0), 0, 0, 0};
  if (!table) return o;
  U8(o, thresholds.size());
  Raw(o, thresholds);
  Raw(o, types);
  return o;
}

PeBytes PmcModelBlock(bool formatFlag, uint32_t flags, const std::vector<PePmcEntry>& entries, int8_t width,
                      uint16_t lines, uint8_t repeat, const PeBytes& mask) {
  PeBytes o;
  // Flags appear only in the new format; the entry count is a single byte.
  if (formatFlag) U32(o, flags);
  U8(o, entries.size());
  auto tables = [&](const PeTables& t) {
    U16(o, t.a), U16(o, t.b), U8(o, t.tables.size());
    for (const auto& v : t.tables) U16s(o, v);
  };
  for (const PePmcEntry& e : entries) {
    tables(e.kind1);
    // A kind2 table set follows only when kind1 has tables.
    if (!e.kind1.tables.empty()) tables(e.kind2);
  }
  // The trailing group is always present in the old format and, in the new one, only with flag bit
  // 1; the repeat byte exists only in the new format.
  if (!formatFlag || (flags & 1)) {
    U8(o, static_cast<uint8_t>(width));
    U16(o, lines);
    if (formatFlag) U8(o, repeat);
    Raw(o, mask);
  }
  return o;
}

PeBytes PmcUnitBlock(bool formatFlag, uint8_t unitValue, const PeBytes& kinds) {
  PeBytes o = {unitValue};
  // The old format pads the unit value with one zero byte.
  if (!formatFlag) U8(o, 0);
  U16(o, kinds.size());
  Raw(o, kinds);
  return o;
}

}  // namespace qztest
