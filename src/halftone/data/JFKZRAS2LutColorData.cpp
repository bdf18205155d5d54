// Colour LUT build: resource LUT -> adjusted work record -> LUT object with
// double-gamma tables, padded copy, source grid index, rebuilt grid and
// pre-table.
#include "halftone/data/JFKZRAS2LutColorData.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "halftone/colour/JFKAdjustColor.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKLutAdjustData.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/colour/JFKLutRebuild.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JFKMemMgr.h"

namespace {

// Ink code whose LUT colour order becomes the record's clearOrder, which in turn picks the ink k
// that JFKGetLutReadMode reads or skips.
constexpr int32_t kClearInkCode = 10;
// Document type for which no 16-bit gray axis is read, even when every channel strength is zero.
constexpr uint32_t kDocTypeNoGrayAxis = 4;

// Records the code in the engine's error record and returns false, so each read check can fail in
// one statement.
bool Fail(uint32_t code) {
  JFKSetErrorInfo(code);
  return false;
}

// Inclusive range 50..300, applied both to the colour LUT gamma and to the gray chunk's gamma.
bool GammaInRange(int32_t g) { return g >= 50 && g <= 300; }

// A memory-manager block freed at scope end unless released.
class Block {
 public:
  explicit Block(JFKMemMgr* mem) : mem_(mem) {}
  ~Block() {
    if (p_ != nullptr) JFKFreeMem(mem_, p_);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  // A zero size, or one past 32 bits, gives null without calling the allocator, which takes a u32.
  // Finish passes 64-bit products here, so an oversized grid fails as no memory rather than being
  // truncated.
  void* Alloc(uint64_t size) {
    if (size == 0 || size > UINT32_MAX) return nullptr;
    p_ = JFKAllocMem(mem_, static_cast<uint32_t>(size));
    return p_;
  }
  void* get() const { return p_; }
  // Hands ownership to the caller, after which the destructor frees nothing. Finish releases its
  // blocks only once every step has succeeded, so any earlier return frees all of them.
  void* release() {
    void* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  JFKMemMgr* mem_;
  void* p_ = nullptr;
};

// Whether the chunk's first n ink codes are the LUT colour codes in order.
bool InkCodesMatch(int32_t (*code)(const JFKLutResParser*, int32_t), const JFKLutResParser* p,
                   const JFKClrMgr* clr, int32_t n) {
  // Compares ink code i of the chunk with LUT colour code i and stops at the first mismatch.
  for (int32_t i = 0; i < n; ++i) {
    if (code(p, i) != JFKGetLutColorCode(clr, static_cast<uint32_t>(i))) return false;
  }
  return true;
}

// Computes g to the power dimension by repeated multiplication, giving 1 for dimension 0. For
// example, g 17 and dimension 3 give 4913 nodes.
uint64_t Power(uint64_t g, int32_t dimension) {
  uint64_t n = 1;
  for (int32_t d = 0; d < dimension; ++d) n *= g;
  return n;
}

// Work records of one build; their entry arrays are freed when it ends.
struct Records {
  explicit Records(JFKMemMgr* mem) : mem_(mem) {}
  // Both entry arrays are assigned before later checks can fail, so a read that fails part-way
  // still has its memory returned here.
  ~Records() {
    if (lut.entries != nullptr) JFKFreeMem(mem_, lut.entries);
    if (gray.entries != nullptr) JFKFreeMem(mem_, gray.entries);
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  JFKLutAdjustData lut{};
  JFKLutAdjustData gray{};
  bool hasGray = false;
  JFKMemMgr* mem_;
};

// Every grid position starts unset (-1). clearOrder starts at -1, which makes the read mode read
// every ink. The axis scale starts at the duty-factor unit.
void InitRecord(JFKLutAdjustData& r) {
  r = JFKLutAdjustData{};
  for (int32_t& p : r.gridPos) p = -1;
  r.clearOrder = -1;
  r.axisScale = static_cast<int32_t>(kJFKDutyFactorUnit);
}

// Checks run in this order: colour count of at least 1 matching the chunk, ink codes, dimension 3
// or 4, and grid 2..kJFKLutMaxGrid. Each check records its own code; only a failed allocation
// returns false with no code.
bool ReadColor(const JFKLutResParser* p, const JFKClrMgr* clr, JFKLutAdjustData& r,
               JFKMemMgr* mem) {
  const int32_t n = static_cast<int32_t>(JFKGetLutColorNum(clr));
  if (n < 1 || JFKGetLutColorInkNum(p) != n) return Fail(kJFKLutBuildErrInkNum);
  if (!InkCodesMatch(JFKGetLutColorInkCode, p, clr, n)) return Fail(kJFKLutBuildErrInkCode);
  const int32_t dim = JFKGetLutColorDimension(p);
  if (dim != 3 && dim != 4) return Fail(kJFKLutBuildErrDimension);
  const int32_t g = JFKGetLutColorGridNum(p);
  if (g < 2 || g > kJFKLutMaxGrid) return Fail(kJFKLutBuildErrGridNum);
  r.inkNum = n;
  r.dimension = dim;
  r.gridNum = g;
  r.clearOrder = JFKGetLutColorOrder(clr, kClearInkCode);
  for (int32_t i = 0; i < g; ++i) r.gridPos[i] = JFKGetLutColorGridPos(p, i);
  // One byte per ink per node. For example, g 17, dimension 4 and 6 inks give 83521 nodes and
  // 501126 bytes.
  const uint64_t count = Power(static_cast<uint64_t>(g), dim);
  r.entries = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(count * n)));
  return r.entries != nullptr;
}

// The last axis varies fastest, so node (i0,i1,i2) lands at ((i0*g+i1)*g+i2)*inkNum. Each parser
// call writes inkNum bytes at e, and any nonzero result stops the fill.
bool FillColorEntries(const JFKLutResParser* p, const JFKLutReadMode& rm, JFKLutAdjustData& r) {
  const int32_t g = r.gridNum;
  uint8_t* e = r.entries;
  if (r.dimension == 3) {
    for (int32_t i0 = 0; i0 < g; ++i0)
      for (int32_t i1 = 0; i1 < g; ++i1)
        for (int32_t i2 = 0; i2 < g; ++i2, e += r.inkNum)
          if (JFKGetLutColor3dLut(p, i0, i1, i2, rm.mode, rm.k, e) != 0) return false;
  } else {
    for (int32_t i0 = 0; i0 < g; ++i0)
      for (int32_t i1 = 0; i1 < g; ++i1)
        for (int32_t i2 = 0; i2 < g; ++i2)
          for (int32_t i3 = 0; i3 < g; ++i3, e += r.inkNum)
            if (JFKGetLutColor4dLut(p, i0, i1, i2, i3, rm.mode, rm.k, e) != 0) return false;
  }
  return true;
}

// The gray chunk must have the colour LUT's ink count and codes, be one-dimensional, have a grid
// of 2..kJFKGrayMaxGrid, a max value of 255 and a gamma of 50..300.
bool ReadGray(const JFKLutResParser* p, const JFKClrMgr* clr, const JFKLutReadMode& rm,
              int32_t n, JFKLutAdjustData& r, JFKMemMgr* mem) {
  if (JFKGetLut16GrayInkNum(p) != n) return Fail(kJFKLutBuildErrGrayInkNum);
  if (!InkCodesMatch(JFKGetLut16GrayInkCode, p, clr, n)) return Fail(kJFKLutBuildErrGrayInkCode);
  if (JFKGetLut16GrayDimension(p) != 1) return Fail(kJFKLutBuildErrGrayDimension);
  const int32_t g = JFKGetLut16GrayGridNum(p);
  if (g < 2 || g > kJFKGrayMaxGrid) return Fail(kJFKLutBuildErrGrayGridNum);
  if (JFKGetLut16GrayMaxValue(p) != 255) return Fail(kJFKLutBuildErrGrayMaxValue);
  const int32_t gamma = JFKGetLut16GrayGamma(p);
  if (!GammaInRange(gamma)) return Fail(kJFKLutBuildErrGrayGamma);
  r.inkNum = n;
  r.dimension = 1;
  r.gridNum = g;
  r.gamma = gamma;
  for (int32_t i = 0; i < g; ++i) r.gridPos[i] = JFKGetLut16GrayGridPos(p, i);
  r.entries = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(g * n)));
  if (r.entries == nullptr) return false;
  // Holds one node's 32-bit values for the inks; they are narrowed to bytes below.
  uint32_t vals[12];
  for (int32_t i = 0; i < g; ++i) {
    if (JFKGetLut16GrayLut(p, i, rm.mode, rm.k, vals) != 0) return false;
    for (int32_t k = 0; k < n; ++k) {
      // The kernels index decode tables with these as 8-bit ink values.
      const auto v = static_cast<int32_t>(vals[k]);
      if (v < 0 || v > 255) return Fail(kJFKLutBuildErrGrayMaxValue);
      r.entries[i * n + k] = static_cast<uint8_t>(v);
    }
  }
  return true;
}

bool ReadMono(const JFKLutResParser* p, const JFKClrMgr* clr, JFKLutAdjustData& r,
              JFKMemMgr* mem) {
  const int32_t n = static_cast<int32_t>(JFKGetLutColorNum(clr));
  if (n < 1 || JFKGetLutMonoInkNum(p) != n) return Fail(kJFKLutBuildErrMonoInkNum);
  if (!InkCodesMatch(JFKGetLutMonoInkCode, p, clr, n)) return Fail(kJFKLutBuildErrMonoInkCode);
  if (JFKGetLutMonoDimension(p) != 1) return Fail(kJFKLutBuildErrMonoDimension);
  const int32_t g = JFKGetLutMonoGridNum(p);
  if (g < 2 || g > kJFKLutMaxGrid) return Fail(kJFKLutBuildErrMonoGridNum);
  r.inkNum = n;
  // Recorded as three-dimensional although the chunk is one-dimensional, so the adjustment,
  // rebuild and type check treat it as a cube.
  r.dimension = 3;
  r.gridNum = g;
  for (int32_t i = 0; i < g; ++i) r.gridPos[i] = JFKGetLutMonoGridPos(p, i);
  r.entries = static_cast<uint8_t*>(JFKAllocMem(mem, static_cast<uint32_t>(g * g * g * n)));
  if (r.entries == nullptr) return false;
  // The mono entries stand on the diagonal of a G x G x G cube.
  uint8_t unit[256];
  for (int32_t i = 0; i < g; ++i) {
    if (JFKGetLutMonoLut(p, i, unit) != 0) return false;
    // Node i goes to (i,i,i), at offset ((i*g+i)*g+i)*n. For example, g 3, n 1 and i 1 give offset
    // 13, the centre of 27 nodes. Only the first n bytes of unit are copied.
    std::memcpy(r.entries + ((i * g + i) * g + i) * n, unit, static_cast<size_t>(n));
  }
  return true;
}

// A gamma of -1 on either end records its own code, and a failure of either table records the 255
// code.
bool SetDblGamma(JFKColorCvtLut* lut, int32_t g0, int32_t g255) {
  if (g0 == -1) return Fail(kJFKLutBuildErrDblGamma0);
  if (g255 == -1) return Fail(kJFKLutBuildErrDblGamma255);
  if (JFKGetDbgDecTable(lut->decTable, g0, g255) != 0 ||
      JFKGetDbgEncTable(lut->encTable, g0, g255) != 0) {
    return Fail(kJFKLutBuildErrDblGamma255);
  }
  return true;
}

// Steps after the records are read: adjust, double gamma, padded copy,
// source grid index, rebuild and pre-table.
JFKColorCvtLut* Finish(const JFKLutResParser* p, Records& rec, bool mono, int32_t targetGrid,
                       const int32_t* adjust, const uint8_t* duty, JFKMemMgr* mem) {
  JFKLutAdjustData& r = rec.lut;
  JFKLutAdjustData* gray = rec.hasGray ? &rec.gray : nullptr;
  // Colour settings and then the duty factor are applied to the work records before anything is
  // laid out for the kernels.
  if (JFKAdjustColor(&r, gray, adjust, mono ? 1 : 0, mem) != 0) return nullptr;
  if (JFKAdjustDuty(&r, gray, duty, kJFKDutyFactorMode) != 0) return nullptr;

  Block object(mem);
  auto* lut = static_cast<JFKColorCvtLut*>(object.Alloc(sizeof(JFKColorCvtLut)));
  if (lut == nullptr) return nullptr;
  std::memset(lut, 0, sizeof(JFKColorCvtLut));
  const bool dbg = mono ? SetDblGamma(lut, JFKGetLutMonoDblGamma0(p), JFKGetLutMonoDblGamma255(p))
                        : SetDblGamma(lut, JFKGetLutColorDblGamma0(p), JFKGetLutColorDblGamma255(p));
  if (!dbg) return nullptr;

  const int32_t n = r.inkNum;
  // Each node is padded to whole u32 words, so the stride in bytes is the word count times 4.
  const int32_t words = JFKGetLutUnitSizeU32(n);
  const uint64_t stride = static_cast<uint64_t>(words) * 4;
  const uint64_t srcCount = Power(static_cast<uint64_t>(r.gridNum), r.dimension);
  Block padded(mem);
  auto* pad = static_cast<uint8_t*>(padded.Alloc(srcCount * stride));
  if (pad == nullptr) return nullptr;
  // Copies node e's n ink bytes to the start of its padded slot at e*stride.
  for (uint64_t e = 0; e < srcCount; ++e) std::memcpy(pad + e * stride, r.entries + e * n, n);
  if (JFKGetSrcLutGridPosIndex(lut->srcGridIndex, r.gridPos, r.gridNum) != 0) return nullptr;

  Block gridBlock(mem);
  Block grayBlock(mem);
  // The rebuilt grid has targetGrid nodes per axis at the same padded stride, for example 32^4
  // nodes for a four-component LUT.
  auto* grid = static_cast<uint32_t*>(gridBlock.Alloc(Power(static_cast<uint64_t>(targetGrid), r.dimension) * stride));
  if (grid == nullptr) return nullptr;
  uint8_t* grayBuf = nullptr;
  if (gray != nullptr) {
    grayBuf = static_cast<uint8_t*>(grayBlock.Alloc(static_cast<uint64_t>(targetGrid) * stride));
    if (grayBuf == nullptr) return nullptr;
  }
  // Reads the decode and encode tables and the source grid index already stored in the object, so
  // SetDblGamma and JFKGetSrcLutGridPosIndex must run first.
  if (JFKRebuildLut(&r, gray, lut->decTable, lut->encTable, lut->srcGridIndex, targetGrid, grid,
                    grayBuf, mem) != 0) {
    return nullptr;
  }
  if (JFKGetPreTable(lut->preTable, targetGrid, r.dimension) != 0) return nullptr;
  // From here the object owns the grid, the gray axis (null without one) and the padded copy.
  // JFKDeleteZRAS2LutColorData frees them.
  lut->grid = static_cast<uint32_t*>(gridBlock.release());
  lut->grayAxis = static_cast<uint8_t*>(grayBlock.release());
  lut->adjustedLut = static_cast<uint8_t*>(padded.release());
  return static_cast<JFKColorCvtLut*>(object.release());
}

}  // namespace

// A negative clearOrder gives {0,0,0} whatever the mode. Otherwise, for example, mode 5 with
// clearOrder 3 gives {2,3,1}: read only ink 3 and set the clear flag. Mode 3 reads every ink but
// sets the flag, and modes 1 and 2 both skip ink clearOrder.
JFKLutReadMode JFKGetLutReadMode(int32_t clearMode, int32_t clearOrder) {
  if (clearOrder < 0) return {0, 0, 0};
  switch (clearMode) {
    case 1:
    case 2:
      return {1, clearOrder, 0};
    case 3:
      return {0, 0, 1};
    case 4:
      return {2, clearOrder, 0};
    case 5:
      return {2, clearOrder, 1};
    default:
      return {0, 0, 0};
  }
}

JFKColorCvtLut* JFKCreateZRAS2LutColorData(const JFKLutResParser* parser, uint32_t type,
                                           int32_t targetGrid, const _JFK_HALFTONE_INFO* ht,
                                           const int32_t* adjust, const uint8_t* duty,
                                           int32_t clearMode, const JFKClrMgr* clr,
                                           JFKMemMgr* mem) {
  if (parser == nullptr || ht == nullptr || adjust == nullptr || clr == nullptr) return nullptr;
  Records rec(mem);
  InitRecord(rec.lut);
  InitRecord(rec.gray);
  // Ink set 0 selects the mono chunk; any other ink set selects the colour chunk.
  const bool mono = ht->ulInkSetId == 0;
  if (mono ? !ReadMono(parser, clr, rec.lut, mem) : !ReadColor(parser, clr, rec.lut, mem)) {
    return nullptr;
  }
  // The read mode depends on the clearOrder that ReadColor or ReadMono stored, so it must follow
  // the read.
  const JFKLutReadMode rm = JFKGetLutReadMode(clearMode, rec.lut.clearOrder);
  rec.lut.clearFlag = rm.clearFlag;
  // Mono entries were already filled by ReadMono, so for them only the clear flag of the read mode
  // is kept.
  if (!mono && !FillColorEntries(parser, rm, rec.lut)) return nullptr;
  rec.lut.gamma = JFKGetLutGamma(parser);
  if (!GammaInRange(rec.lut.gamma)) {
    Fail(kJFKLutBuildErrGamma);
    return nullptr;
  }
  // The 16-bit gray axis, unless the document type or a channel strength
  // would bend the gray line away from it.
  const bool grayWanted = !mono && ht->ulDocType != kDocTypeNoGrayAxis &&
                          adjust[kJFKAdjStrength0] == 0 && adjust[kJFKAdjStrength0 + 1] == 0 &&
                          adjust[kJFKAdjStrength0 + 2] == 0;
  // A gray grid count of -1 means the resource has no gray chunk; the build then goes on without a
  // gray axis.
  if (grayWanted && JFKGetLut16GrayGridNum(parser) != -1) {
    if (!ReadGray(parser, clr, rm, rec.lut.inkNum, rec.gray, mem)) return nullptr;
    rec.hasGray = true;
  }
  // Checked after reading, on the record's dimension. A mono LUT records 3, so it needs a
  // requested type of 3.
  if (static_cast<uint32_t>(rec.lut.dimension) != type) {
    Fail(kJFKLutBuildErrType);
    return nullptr;
  }
  return Finish(parser, rec, mono, targetGrid, adjust, duty, mem);
}

// Allocates only the object and its double-gamma tables; every other pointer stays zero from the
// memset.
JFKColorCvtLut* JFKCreateZRAS2LutColorDataOnlyDbg(const JFKLutResParser* parser,
                                                  const _JFK_HALFTONE_INFO* ht, JFKMemMgr* mem) {
  if (parser == nullptr || ht == nullptr) return nullptr;
  Block object(mem);
  auto* lut = static_cast<JFKColorCvtLut*>(object.Alloc(sizeof(JFKColorCvtLut)));
  if (lut == nullptr) return nullptr;
  std::memset(lut, 0, sizeof(JFKColorCvtLut));
  const bool ok = ht->ulInkSetId != 0
                      ? SetDblGamma(lut, JFKGetLutColorDblGamma0(parser), JFKGetLutColorDblGamma255(parser))
                      : SetDblGamma(lut, JFKGetLutMonoDblGamma0(parser), JFKGetLutMonoDblGamma255(parser));
  if (!ok) return nullptr;
  return static_cast<JFKColorCvtLut*>(object.release());
}

uint32_t JFKDeleteZRAS2LutColorData(JFKColorCvtLut* lut, JFKMemMgr* mem) {
  // Frees each of the four owned blocks that is non-null, then the object, and returns the result
  // of that last free.
  if (lut == nullptr) return kJFKLutErrDeleteNull;
  // The object owns its rebuilt grid, gray axis, padded resource copy and
  // the host's additional LUT.
  for (void* p : {static_cast<void*>(lut->grid), static_cast<void*>(lut->grayAxis),
                  static_cast<void*>(lut->adjustedLut), static_cast<void*>(lut->additionalLut)}) {
    if (p != nullptr) JFKFreeMem(mem, p);
  }
  return JFKFreeMem(mem, lut);
}
