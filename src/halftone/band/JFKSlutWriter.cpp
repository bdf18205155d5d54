// Screen-table writer: the cursor writers, the ink-code tables and the
// record writers, run once to size the blob and once to write it.
#include <cstdint>

#include "halftone/resources/JFKCfgRes.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/resources/JFKRateRes.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/band/JFKSlut.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"

namespace {

// Record types per ink code: SML, area index of area 0 (areas 1 and 2
// follow it), dither offset.
struct SlutInkRow {
  // Rows are searched in order and the first matching code wins. Codes 12 and 0 map to the same
  // three record types (0x10004, 0x40140, 0x50004).
  int32_t code;
  uint32_t sml;
  // This is the base of three consecutive area-index types. DthIndexResIdTable adds the area 0..2
  // to it, so code 3, area 2 gives 0x40132.
  uint32_t areaIndex;
  uint32_t offset;
};
constexpr SlutInkRow kSlutInkRows[] = {
    {1, 0x10001, 0x40110, 0x50001},  {2, 0x10002, 0x40120, 0x50002},  {3, 0x10003, 0x40130, 0x50003},
    {12, 0x10004, 0x40140, 0x50004}, {4, 0x10005, 0x40150, 0x50005},  {5, 0x10006, 0x40160, 0x50006},
    {7, 0x10007, 0x40170, 0x50007},  {11, 0x10008, 0x40180, 0x50008}, {14, 0x10009, 0x40190, 0x50009},
    {15, 0x1000A, 0x401A0, 0x5000A}, {9, 0x1000B, 0x401B0, 0x5000B},  {13, 0x1000C, 0x401C0, 0x5000C},
    {0, 0x10004, 0x40140, 0x50004},  {21, 0x1000D, 0x401D0, 0x5000D},
};

// Linear search over the fourteen rows. Null for a code not in the table makes the three lookups
// below return 0, and every record writer treats that 0 as a failure of the whole blob.
const SlutInkRow* InkRow(int32_t code) {
  for (const SlutInkRow& r : kSlutInkRows)
    if (r.code == code) return &r;
  return nullptr;
}

constexpr uint32_t kRecordHead = 8;
// Fixed SML head written by WriteSmlFmt2: version 4 bytes, four single bytes 4, full scale 2, tone
// count 2, four block offsets 16, which comes to 28.
constexpr uint32_t kSmlHead = 28;
// Matches the [6] arrays of JFKSlutSmlColour; tables with more dot sizes are rejected rather than
// truncated.
constexpr uint32_t kMaxDots = 6;
constexpr uint32_t kIndexEntries = 256;

// Reserves `n` bytes: the address to write them at, or null in the sizing
// pass and when they would pass the end (the cursor is then overrun).
uint8_t* Take(JFKSlutCursor* cur, uint64_t n) {
  // A null cursor or a null `at` is the sizing pass: nothing is reserved, and the callers count
  // the bytes anyway.
  if (cur == nullptr || cur->at == nullptr) return nullptr;
  // Once overrun, every later Take fails too, because `at` is parked at `end` and the flag stays
  // set. The remaining writes of the pass then only count bytes.
  if (cur->overrun || static_cast<uint64_t>(cur->end - cur->at) < n) {
    cur->overrun = true;
    cur->at = cur->end;
    return nullptr;
  }
  uint8_t* p = cur->at;
  cur->at += n;
  return p;
}

// One record: an 8-byte header whose size is filled in when the body is
// done, the body counted as it is written, zero bytes up to a multiple of 4.
class Record {
 public:
  // The header space is reserved before any body byte, so the body follows it directly. head_
  // stays null in the sizing pass.
  Record(JFKSlutCursor* cur, uint32_t type) : cur_(cur), type_(type), head_(Take(cur, kRecordHead)) {}
  JFKSlutCursor* cur() const { return cur_; }
  // Every adder counts its bytes in both passes, so body_ and the closing size agree between the
  // sizing and the write pass.
  void Le4(uint32_t v) { body_ += JFKWriteLe4Byte(cur_, v); }
  void Le2(uint32_t v) { body_ += JFKWriteLe2Byte(cur_, v); }
  void U8(uint32_t v) { body_ += JFKWrite1Byte(cur_, v); }
  void Zero(uint32_t n) { body_ += JFKWrite0(cur_, n); }
  // n body bytes the caller fills; null in the sizing pass.
  uint8_t* Bytes(uint64_t n) {
    // The count is taken even when Take returns null, so the sizing pass still learns the length.
    // The caller fills the bytes only when the pointer is non-null.
    body_ += n;
    return Take(cur_, n);
  }
  uint64_t body() const { return body_; }
  // The whole record's byte count, 0 when it does not fit a 32-bit size.
  uint32_t Close() {
    // The fill is counted in the size: a 15-byte body gets one zero byte, the header says 16, and
    // Close returns 24.
    Zero(JFKGetBurySizeAlign4(body_));
    if (body_ > UINT32_MAX - kRecordHead) return 0;
    // The header is written last because only now is the body size known. It is skipped after an
    // overrun, since the body bytes past the end were never written.
    if (head_ != nullptr && !cur_->overrun) JFKWriteSlutHeader(head_, type_, static_cast<uint32_t>(body_));
    return static_cast<uint32_t>(body_ + kRecordHead);
  }

 private:
  JFKSlutCursor* cur_;
  uint32_t type_;
  uint8_t* head_;
  uint64_t body_ = 0;
};

// The 16-byte head shared by every LUT record.
void LutHead(Record& r, uint32_t colours, uint32_t inkSetId, uint32_t gridNum) {
  // 4 + 1 + 1 + 2 + 8 = 16 bytes. The colour count and ink-set id keep only their low byte, and
  // the grid count only its low 16 bits.
  r.Le4(1);
  r.U8(colours);
  r.U8(inkSetId);
  r.Le2(gridNum);
  r.Zero(8);
}

// No overflow check. ColourLut limits the grid count to 64 and the dimension to 3 or 4, so the
// largest result is 64^4 = 16777216.
uint64_t Power(uint64_t base, uint32_t exp) {
  uint64_t v = 1;
  for (uint32_t i = 0; i < exp; ++i) v *= base;
  return v;
}

// A colour LUT: every grid point's colours, each one byte, unpacked from the
// point's words (colour k at bit shift 0, 16, 8, 24 of word k / 4).
uint32_t ColourLut(JFKSlutCursor* cur, const JFKSlutSource& src, const JFKColorCvtLut* lut, uint32_t dim,
                   uint32_t type) {
  const uint32_t colours = JFKGetOutputColorNum(src.clr);
  const uint32_t lutColours = JFKGetLutColorNum(src.clr);
  // colours may be fewer than lutColours: each point stores lutColours values, but only the first
  // `colours` of them are written.
  if (lut == nullptr || lut->grid == nullptr || src.gridNum == 0 || src.gridNum > 64 || colours == 0 ||
      colours > lutColours || lutColours > 12)
    return 0;
  const uint32_t words = static_cast<uint32_t>(JFKGetLutUnitSizeU32(static_cast<int32_t>(lutColours)));
  const uint64_t points = Power(src.gridNum, dim);
  // The table must hold grid count^dimension points of this many words.
  if (points * words * 4 > JFKGetMemSize(src.mem, lut->grid)) return 0;
  Record r(cur, type);
  LutHead(r, colours, src.inkSetId, src.gridNum);
  // The body gets one byte per point and output colour: 4913 points × 4 colours = 19652 bytes
  // after the 16-byte head.
  uint8_t* out = r.Bytes(points * colours);
  if (out != nullptr) {
    // Colour k lies in word k/4 at shift kShift[k%4]. Colour 5 is word 1 shifted right by 16;
    // colour 2 is word 0 shifted right by 8.
    constexpr uint32_t kShift[4] = {0, 16, 8, 24};
    for (uint64_t p = 0; p < points; ++p) {
      const uint32_t* w = lut->grid + p * words;
      for (uint32_t k = 0; k < colours; ++k) *out++ = static_cast<uint8_t>(w[k >> 2] >> kShift[k & 3]);
    }
  }
  return r.Close();
}

}  // namespace

// Written as two LE16 halves, low half first. Returns 4 even when nothing is written, which is
// what makes the sizing pass count correctly.
uint32_t JFKWriteLe4Byte(JFKSlutCursor* cur, uint32_t v) {
  if (uint8_t* p = Take(cur, 4)) {
    JFKWriteLe2ByteCore(p, v);
    JFKWriteLe2ByteCore(p + 2, v >> 16);
  }
  return 4;
}

uint32_t JFKWriteLe2Byte(JFKSlutCursor* cur, uint32_t v) {
  if (uint8_t* p = Take(cur, 2)) JFKWriteLe2ByteCore(p, v);
  return 2;
}

uint32_t JFKWrite1Byte(JFKSlutCursor* cur, uint32_t v) {
  if (uint8_t* p = Take(cur, 1)) *p = static_cast<uint8_t>(v);
  return 1;
}

// Used for reserved fields and the alignment fill. n may be 0, which reserves and writes nothing.
uint32_t JFKWrite0(JFKSlutCursor* cur, uint32_t n) {
  if (uint8_t* p = Take(cur, n))
    for (uint32_t i = 0; i < n; ++i) p[i] = 0;
  return n;
}

void JFKWriteLe2ByteCore(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

// Uses its own 8-byte cursor over space reserved earlier, so the caller's cursor does not move.
// Record::Close uses it to fill a header after its body.
uint32_t JFKWriteSlutHeader(uint8_t* at, uint32_t type, uint32_t size) {
  if (at != nullptr) {
    JFKSlutCursor c{at, at + kRecordHead, false};
    JFKWriteLe4Byte(&c, type);
    JFKWriteLe4Byte(&c, size);
  }
  return kRecordHead;
}

uint32_t SmlResIdTable(int32_t inkCode) {
  const SlutInkRow* r = InkRow(inkCode);
  return r == nullptr ? 0 : r->sml;
}

uint32_t DthIndexResIdTable(int32_t inkCode, uint32_t area) {
  const SlutInkRow* r = InkRow(inkCode);
  // An area above 2 gives 0 like an unknown code, so a caller asking for area 3 fails rather than
  // reading another colour's type.
  return r == nullptr || area > 2 ? 0 : r->areaIndex + area;
}

uint32_t DthOffResIdTable(int32_t inkCode) {
  const SlutInkRow* r = InkRow(inkCode);
  return r == nullptr ? 0 : r->offset;
}

namespace {

// The monochrome-photo LUT: grid count x colours LE16 values, grid index
// major.
uint32_t GryxLut(JFKSlutCursor* cur, const JFKSlutSource& src, const JFKZRAS2LutGRYXData* lut) {
  const uint32_t colours = JFKGetOutputColorNum(src.clr);
  const uint32_t lutColours = JFKGetLutColorNum(src.clr);
  // Unlike the colour LUT, the GRYX table carries its own grid count, which must equal the job's
  // count.
  if (lut == nullptr || lut->values == nullptr || lut->gridNum == 0 || lut->gridNum != src.gridNum ||
      colours == 0 || colours > lutColours)
    return 0;
  // Sized as 4 bytes per entry, lutColours entries per grid index. Only the first `colours` of
  // each row are written as LE16. For grid 256 and one colour the record is 16 + 512 + 8 = 536
  // bytes.
  if (uint64_t{lut->gridNum} * lutColours * 4 > JFKGetMemSize(src.mem, lut->values)) return 0;
  Record r(cur, kJFKSlutLutGRYX);
  LutHead(r, colours, src.inkSetId, lut->gridNum);
  for (uint32_t e = 0; e < lut->gridNum; ++e)
    for (uint32_t k = 0; k < colours; ++k) r.Le2(lut->values[uint64_t{e} * lutColours + k]);
  return r.Close();
}

// Correction mode of the rate data: the offset block, or null when the
// config, the rate resource or the mode is missing (the rate blocks are then
// left out). False when the config's id position size is unusable.
bool RateMode(const JFKSlutSource& src, const uint8_t** block, uint32_t* posSize) {
  *block = nullptr;
  *posSize = 0;
  const JFKCfgResParser* cfg = JFKGetCfgRateParser(src.ctrl, 0);
  // A missing config or rate resource is not a failure: the SML records are then written without
  // rate blocks.
  if (cfg == nullptr || JFKGetRateParser(src.ctrl, 0) == nullptr) return true;
  *posSize = JFKGetIdPosSize(cfg);
  // Only here does RateMode fail. A null result from the search below is accepted and likewise
  // leaves the rate blocks out.
  if (*posSize != 1 && *posSize != 2) return false;
  *block = JFKSearchCorrectMode(cfg, src.inkSetId, src.outBit, JFKGetMicroStr(src.ctrl, 0),
                                JFKGetInkSetStr(src.ctrl, 0), src.ctrl->memcmpFn);
  return true;
}

// Entry i must equal i × 256 (entry 3 = 768). Any other table is written as an index block.
bool IsIdentity(const uint32_t* index) {
  for (uint32_t i = 0; i < kIndexEntries; ++i)
    if (index[i] != i * 256) return false;
  return true;
}

}  // namespace

uint32_t JFKGetSlutLut(JFKSlutCursor* cur, const JFKSlutSource& src, uint32_t intent) {
  // Only intents 0 and 1 exist. The caller loops over one or two intents.
  if (src.set == nullptr || intent > 1) return 0;
  const JFKZRAS2LutSlc* slc = src.set->lutSlc[intent];
  if (src.lutType == kJFKLutSlcType3D || src.lutType == kJFKLutSlcType4D) {
    // A 3D table takes precedence and is always typed 0x30, whatever the intent. Only the 4D
    // record carries the intent: 0x10 for intent 0, 0x11 for intent 1.
    if (const JFKColorCvtLut* lut3 = JFKGetZRAS2Lut3DColor(slc))
      return ColourLut(cur, src, lut3, 3, kJFKSlutLut3D);
    return ColourLut(cur, src, JFKGetZRAS2Lut4DColor(slc), 4, kJFKSlutLut4D + intent);
  }
  if (src.lutType == kJFKLutSlcTypeGRYX) return GryxLut(cur, src, JFKGetZRAS2LutGRYX(slc));
  // Any other LUT type yields 0, which fails the whole blob.
  return 0;
}

uint32_t JFKGetSlutGrid(JFKSlutCursor* cur, const JFKSlutSource& src) {
  if (src.set == nullptr || src.gridNum == 0) return 0;
  int32_t pos[256];
  if (src.lutType == kJFKLutSlcTypeGRYX) {
    // GRYX has a fixed identity grid of 256 positions 0..255. Other counts fail here.
    if (src.gridNum != 256) return 0;
    for (int32_t i = 0; i < 256; ++i) pos[i] = i;
  } else {
    const JFKZRAS2LutSlc* slc = src.set->lutSlc[0];
    // The dimension is taken from intent 0's tables, mirroring the choice JFKGetSlutLut makes.
    const int32_t dim = JFKGetZRAS2Lut3DColor(slc) != nullptr ? 3 : 4;
    if (src.gridNum > 64 || JFKGetRebuildGridPos(pos, static_cast<int32_t>(src.gridNum), dim) != 0) return 0;
  }
  Record r(cur, kJFKSlutGrid);
  r.Le4(1);
  r.Le2(src.gridNum);
  // One byte per position. Grid 17 gives a body of 4 + 2 + 17 = 23 bytes, padded to 24, and a
  // 32-byte record.
  for (uint32_t i = 0; i < src.gridNum; ++i) r.U8(static_cast<uint32_t>(pos[i]));
  return r.Close();
}

uint32_t WriteSmlFmt2(JFKSlutCursor* cur, const JFKSlutSmlColour& c) {
  const JFKSmlTable* t = c.table;
  if (t == nullptr || t->rate == nullptr || t->dotNum == 0 || t->dotNum > kMaxDots || t->toneNum == 0 ||
      t->toneNum > 0xFFFF || (c.idPosSize != 0 && c.idPosSize != 1 && c.idPosSize != 2))
    return 0;
  const uint32_t n = t->dotNum;
  const uint32_t levels = t->toneNum;
  const bool rate = c.idPosSize != 0;
  uint32_t m = 0;
  // m is the widest offset list of any dot size. Every dot size is written with m entries, so m
  // must fit the four-column offset array.
  for (uint32_t d = 0; rate && d < n; ++d) m = c.offsetCount[d] > m ? c.offsetCount[d] : m;
  if (m > 4) return 0;
  // Body offsets of the blocks; 0 for an absent one.
  const uint64_t smlAt = kSmlHead + 2 * n;
  const uint64_t offsetsAt = smlAt + uint64_t{2} * levels * n;
  const uint64_t offsetsSize = 2 + uint64_t{n} * m * c.idPosSize;
  const uint64_t ratesAt = offsetsAt + offsetsSize + JFKGetBurySizeAlign2(offsetsSize);
  // Without rate blocks, the index block sits right after the rate table, at offsetsAt.
  const uint64_t indexAt = rate ? ratesAt + 2 + 8 * n : offsetsAt;

  Record r(cur, c.type);
  r.Le4(2);
  r.U8(n);
  r.U8(2);
  r.U8(0);
  r.U8(0);
  r.Le2(kJFKSmlFullScale);
  r.Le2(levels);
  r.Le4(static_cast<uint32_t>(smlAt));
  // Absent blocks get offset 0. The SML table offset is always present.
  r.Le4(rate ? static_cast<uint32_t>(offsetsAt) : 0);
  r.Le4(rate ? static_cast<uint32_t>(ratesAt) : 0);
  r.Le4(c.indexTable != nullptr ? static_cast<uint32_t>(indexAt) : 0);
  // Dot weights are stored × 10 as signed values cut to 16 bits.
  for (uint32_t d = 0; d < n; ++d) r.Le2(static_cast<uint32_t>(static_cast<int32_t>(t->dotWeight[d]) * 10));
  if (uint8_t* out = r.Bytes(uint64_t{2} * levels * n))
    for (uint64_t i = 0; i < uint64_t{levels} * n; ++i, out += 2) JFKWriteLe2ByteCore(out, t->rate[i]);
  if (rate) {
    r.U8(m);
    r.U8(c.idPosSize);
    for (uint32_t d = 0; d < n; ++d)
      for (uint32_t i = 0; i < m; ++i) {
        // Short lists are filled with 0xFF or 0xFFFF, so every dot size occupies exactly m slots
        // of idPosSize bytes.
        const bool has = i < c.offsetCount[d];
        if (c.idPosSize == 1)
          r.U8(has ? c.offset[d][i] : 0xFF);
        else
          r.Le2(has ? c.offset[d][i] : 0xFFFF);
      }
    // Pads the offset block to an even length, so the rate block starts exactly at ratesAt.
    r.Zero(JFKGetBurySizeAlign2(offsetsSize));
    r.Le2(1);
    for (uint32_t d = 0; d < n; ++d)
      for (int32_t v : c.ratePoint[d]) r.Le2(static_cast<uint32_t>(v));
  }
  if (c.indexTable != nullptr) {
    // Index block: 256 entries, then bytes 16 and 0, then 256 LE16 values, 516 bytes in all.
    r.Le2(kIndexEntries);
    r.U8(16);
    r.U8(0);
    for (uint32_t i = 0; i < kIndexEntries; ++i) r.Le2(c.indexTable[i]);
  }
  // The 4-byte fill lands after the last block and is not reflected in the block offsets.
  return r.Close();
}

uint32_t JFKGetSlutSmlFmt2(JFKSlutCursor* cur, const JFKSlutSource& src) {
  if (src.set == nullptr || src.ctrl == nullptr) return 0;
  // Intent 0's manager only, and its original tables, indexed by output colour order.
  const JFKZRAS2SmlDataMgr* mgr = src.set->smlDataMgr[0];
  const JFKSmlTable* table =
      src.lutType == kJFKLutSlcTypeGRYX ? JFKGetSDMOrgGRYXSmlTable(mgr) : JFKGetSDMOrgSmlTable(mgr);
  const uint32_t colours = JFKGetOutputColorNum(src.clr);
  if (table == nullptr || colours == 0 || colours > kJFKSmlColors) return 0;
  const uint8_t* block = nullptr;
  uint32_t posSize = 0;
  if (!RateMode(src, &block, &posSize)) return 0;
  const JFKRateResParser* rates = JFKGetRateParser(src.ctrl, 0);
  uint64_t total = 0;
  for (uint32_t o = 0; o < colours; ++o) {
    const int32_t code = JFKGetOutputColorCode(src.clr, o);
    JFKSlutSmlColour c{};
    c.type = SmlResIdTable(code);
    c.table = &table[o];
    // An ink code without an SML type fails the whole blob, not only this colour.
    if (c.type == 0 || c.table->dotNum > kMaxDots) return 0;
    if (block != nullptr) {
      c.idPosSize = posSize;
      for (uint32_t d = 0; d < c.table->dotNum; ++d) {
        JFKCorrectOffset pos{};
        JFKGetCorrectOffset(&pos, block, static_cast<uint32_t>(code), static_cast<int32_t>(d), posSize, src.clr);
        c.offsetCount[d] = pos.count;
        // At most four offsets are copied, but pos.count is kept as reported. A count above 4
        // therefore makes WriteSmlFmt2 return 0.
        for (uint32_t i = 0; i < pos.count && i < 4; ++i) c.offset[d][i] = pos.value[i];
        if (JFKGetRateData2Point(rates, c.ratePoint[d], static_cast<uint32_t>(code), d) != 0) {
          // Used when the rate resource gives no two points for this code and dot size.
          const int32_t none[4] = {0, 128, 255, 128};
          for (int i = 0; i < 4; ++i) c.ratePoint[d][i] = none[i];
        }
      }
    }
    // A local array: c.indexTable points into it only until WriteSmlFmt2 returns in the same
    // iteration.
    uint32_t index[kIndexEntries];
    if (JFKGetSDMSmlIndexTable(mgr, index, static_cast<uint32_t>(code)) != 0) return 0;
    c.indexTable = IsIdentity(index) ? nullptr : index;
    const uint32_t bytes = WriteSmlFmt2(cur, c);
    if (bytes == 0) return 0;
    total += bytes;
  }
  return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

namespace {

// Returned by JFKSherchZRAS2DthSingleInfoData when no matrix matches an area and colour.
constexpr uint32_t kNotFound = 0xFFFFFFFF;
constexpr int32_t kMaxMatrices = 4;
constexpr int32_t kMaxAreas = 3;

// The dither data of intent 0 with its matrix list, when it has a form the
// records can carry: at most four matrices, at most three areas, and a
// list of exactly the manager's matrices.
struct DitherList {
  const JFKZRAS2DthDataMgr* mgr = nullptr;
  // Room for 72 pointers, though Load accepts at most four matrices.
  JFKDthSingleInfo* list[72] = {};
  int32_t count = 0;
  int32_t areas = 0;
  bool Load(const JFKSlutSource& src) {
    if (src.set == nullptr) return false;
    mgr = src.set->dthDataMgr[0];
    count = JFKGetZRAS2DthDataNum(mgr);
    areas = JFKGetZRAS2DthAreaNum(mgr);
    if (count < 1 || count > kMaxMatrices || areas < 1 || areas > kMaxAreas) return false;
    // A list length different from the reported count fails the load.
    return JFKGetZRAS2DthSingleInfoDataList(mgr, list) == count;
  }
};

// A matrix record: size, the shift as its form byte and value, the
// thresholds row by row. A matrix shifted both ways has no record form.
uint32_t MatrixRecord(JFKSlutCursor* cur, const JFKDthSingleInfo* m, uint32_t i) {
  // Width and height must fit LE16. The stride may exceed the width, and the extra row entries are
  // skipped.
  if (m == nullptr || m->thresh16 == nullptr || m->width == 0 || m->height == 0 || m->width > 0xFFFF ||
      m->height > 0xFFFF || m->stride < m->width || (m->shiftH != 0 && m->shiftV != 0))
    return 0;
  Record r(cur, kJFKSlutDitherMatrix + i);
  r.Le4(1);
  r.Le2(m->width);
  r.Le2(m->height);
  r.U8(1);
  // Form byte 2 carries the horizontal shift. Otherwise form 1 carries the vertical shift, which
  // may be 0.
  if (m->shiftH != 0) {
    r.U8(2);
    r.Le2(m->shiftH);
  } else {
    r.U8(1);
    r.Le2(m->shiftV);
  }
  r.Zero(4);
  // The head is 16 bytes, then 2 × width × height. A 32 × 32 matrix gives 2064 body bytes and a
  // 2072-byte record with no fill.
  if (uint8_t* out = r.Bytes(uint64_t{2} * m->width * m->height))
    for (uint32_t y = 0; y < m->height; ++y)
      for (uint32_t x = 0; x < m->width; ++x, out += 2)
        JFKWriteLe2ByteCore(out, m->thresh16[uint64_t{y} * m->stride + x]);
  return r.Close();
}

}  // namespace

uint32_t JFKGetSlutDither(JFKSlutCursor* cur, const JFKSlutSource& src) {
  DitherList d;
  const uint32_t colours = JFKGetOutputColorNum(src.clr);
  if (!d.Load(src) || colours == 0 || colours > 12) return 0;
  // Matrix index of each colour per area; areas past the last real one
  // repeat area 0.
  uint32_t index[kMaxAreas][12];
  // With one area, areas 1 and 2 copy area 0's matrix index for every colour. All lookups finish
  // before any record is started.
  for (int32_t a = 0; a < kMaxAreas; ++a)
    for (uint32_t k = 0; k < colours; ++k) {
      index[a][k] = a < d.areas ? JFKSherchZRAS2DthSingleInfoData(d.mgr, d.list, static_cast<uint32_t>(d.count), a, k)
                                : index[0][k];
      if (index[a][k] == kNotFound) return 0;
    }
  uint64_t total = 0;
  Record head(cur, kJFKSlutDitherHead);
  head.Le4(1);
  // The matrix count is at most 4, so one byte holds it. The head record is 16 bytes.
  head.U8(static_cast<uint32_t>(d.count));
  head.Zero(3);
  total += head.Close();
  for (int32_t i = 0; i < d.count; ++i) {
    // Record types follow the list position: 0x40010, 0x40011, and so on.
    const uint32_t bytes = MatrixRecord(cur, d.list[i], static_cast<uint32_t>(i));
    if (bytes == 0) return 0;
    total += bytes;
  }
  for (uint32_t k = 0; k < colours; ++k) {
    const int32_t code = JFKGetOutputColorCode(src.clr, k);
    // Three 16-byte records per output colour, in colour order. Four colours give 12 records, 192
    // bytes.
    for (uint32_t a = 0; a < kMaxAreas; ++a) {
      const uint32_t type = DthIndexResIdTable(code, a);
      if (type == 0) return 0;
      Record r(cur, type);
      r.Le4(1);
      r.U8(index[a][k]);
      r.Zero(3);
      total += r.Close();
    }
  }
  return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

uint32_t JFKGetSlutDitherOffset(JFKSlutCursor* cur, const JFKSlutSource& src) {
  if (src.set == nullptr) return 0;
  const JFKZRAS2DthDataMgr* mgr = src.set->dthDataMgr[0];
  const uint32_t colours = JFKGetOutputColorNum(src.clr);
  if (colours == 0 || colours > 12) return 0;
  uint32_t total = 0;
  for (uint32_t k = 0; k < colours; ++k) {
    // Offsets are taken from intent 0, area index 0. Each record is 16 bytes, so twelve colours
    // stay far below 32 bits.
    const JFKDthOffSingleInfo* off = JFKGetZRAS2DthDataMgrDthOffSingleInfo(mgr, 0, k);
    const uint32_t type = DthOffResIdTable(JFKGetOutputColorCode(src.clr, k));
    if (off == nullptr || type == 0) return 0;
    Record r(cur, type);
    r.Le4(1);
    r.Le2(off->x);
    r.Le2(off->y);
    total += r.Close();
  }
  return total;
}

uint32_t CreateSlutResource(uint8_t* buf, uint32_t size, const JFKSlutSource& src) {
  const uint32_t intents = JFKGetIntentNum(src.ctrl);
  if (src.set == nullptr || src.clr == nullptr || (intents != 1 && intents != 2)) return 0;
  // In the sizing pass both cursor ends are null. In the write pass the end is buf + size, which
  // Take checks on every write.
  JFKSlutCursor cur{buf, buf == nullptr ? nullptr : buf + size, false};
  uint64_t total = 0;
  // Adds every result. Returning false on 0 stops the && chain at the first failing writer.
  auto add = [&](uint32_t bytes) {
    total += bytes;
    return bytes != 0;
  };
  bool ok = true;
  // The order here is the blob's record order. The sizing and write passes must call the writers
  // identically.
  for (uint32_t i = 0; i < intents && ok; ++i) ok = add(JFKGetSlutLut(&cur, src, i));
  ok = ok && add(JFKGetSlutGrid(&cur, src)) && add(JFKGetSlutSmlFmt2(&cur, src)) &&
       add(JFKGetSlutDither(&cur, src)) && add(JFKGetSlutDitherOffset(&cur, src));
  if (!ok) return 0;
  // The end record is counted in both passes but written only when it fits.
  uint8_t* end = Take(&cur, kRecordHead);
  JFKWriteSlutHeader(end, kJFKSlutEnd, 0);
  total += kRecordHead;
  if (total > UINT32_MAX || cur.overrun) return 0;
  // The write pass must fill the buffer exactly. A buffer one byte larger than the sizing result
  // leaves `at` short of `end` and fails.
  if (buf != nullptr && (total != size || cur.at != cur.end)) return 0;
  return static_cast<uint32_t>(total);
}
