// The RH index builder: the colour checks, then the LUT, dither, SML and
// UBEC blocks of the work set, each made through its writer (size, block,
// write) and entered in the index.
#include <cstring>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKRHBlocks.h"
#include "halftone/data/JFKRHData.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/data/JFKZRAS2UBECData.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKClrMgr.h"

namespace {

// Upper bound for the output and halftone colour counts, and the length of every per-colour array
// the builder fills.
constexpr uint32_t kMaxColours = 8;
constexpr uint32_t kMaxDithers = 4;
constexpr uint32_t kMaxSml = 8;
// When a second SML part is read, the first part may have used at most four of the eight table
// numbers, so at least four remain for the second part.
constexpr uint32_t kMaxSmlOneIntent = 4;  // with a second intent or a second SML
constexpr uint32_t kMaxUbec = 4;
constexpr uint32_t kGRYXGrid = 256;
constexpr uint32_t kGrid = 64;
// Calibration needs intent 0's SML table of each output colour to have exactly this many tones.
constexpr uint32_t kTones = 256;
// Colour counts the printer has LUT forms for (besides one ink).
constexpr uint32_t kInkCounts[] = {4, 5, 6, 7, 8};
// Accepted dither matrix widths: powers of two from 16 to 1024.
constexpr uint16_t kDitherWidths[] = {16, 32, 64, 128, 256, 512, 1024};
constexpr uint32_t kMaxDitherHeight = 1024;
constexpr uint32_t kMaxUbecWidth = 256;

// Used once per index. Build runs the steps in a fixed order because Colours sets the counts and
// point width that later steps read, and sum_, failed_ and the SML table list are never reset.
// Every block made is counted in sum_ and left in the index; a failing step stops the chain
// without freeing earlier blocks.
class IndexBuilder {
 public:
  IndexBuilder(_JFK_RH_INDEX* index, const JFKRHSource& src) : x_(*index), s_(src), w_(*src.work) {}

  uint32_t Build() {
    // Zero first, then all-ones in the dither, SML and UBEC number arrays, so that unassigned
    // slots never read as the valid number 0.
    std::memset(&x_, 0, sizeof(x_));
    std::memset(x_.dither.aucDitherNo, 0xFF, sizeof(x_.dither.aucDitherNo));
    std::memset(x_.dither.aucSmlNo, 0xFF, sizeof(x_.dither.aucSmlNo));
    std::memset(x_.ubec.aulUbecNo, 0xFF, sizeof(x_.ubec.aulUbecNo));
    // The && chain stops at the first failing step; monochrome photo takes the GRYX LUT branch
    // instead of the 3D LUT one.
    const bool ok = Colours() && (s_.gryx ? GRYXLuts() : Luts()) && Dither() && Sml() && Ubec();
    // sum_ is 64-bit, so a total that no longer fits 32 bits once the index record is added is
    // caught and reported as 0 rather than wrapping.
    if (!ok || sum_ + sizeof(_JFK_RH_INDEX) > 0xFFFFFFFFu) return 0;
    return static_cast<uint32_t>(sum_);
  }

 private:
  // Code 0 records nothing; it is for failures whose cause the callee records or that have no
  // code. Returning false lets a step write return Fail(...).
  bool Fail(uint32_t code = 0) {
    if (code != 0) JFKSetErrorInfo(code);
    return false;
  }

  // One block through its writer: null when the writer cannot make it (the
  // block is absent), null and failed_ when it cannot be kept.
  template <typename F>
  uint8_t* Make(F write) {
    // The writer is called twice: with null it returns the block size, and with a buffer it writes
    // and must return the same size. A 0 from the first call means the block does not exist.
    const uint32_t size = write(nullptr);
    if (size == 0) return nullptr;
    auto* b = static_cast<uint8_t*>(JFKAllocMem(s_.mem, size));
    if (b == nullptr || write(b) != size) {
      JFKFreeMem(s_.mem, b);
      // Marks a failed allocation or write, which a caller accepting absent blocks cannot tell
      // from absence by the null result alone.
      failed_ = true;
      return nullptr;
    }
    sum_ += size;
    return b;
  }
  // A block that must exist.
  template <typename F>
  bool Need(uint8_t** slot, F write) {
    *slot = Make(write);
    // A writer that reports size 0 counts as a failure here, unlike in Make.
    return *slot != nullptr;
  }

  // Checks the colour set before any block is made: 1 to 8 output and halftone colours, each
  // output ink code placed inside the LUT order, an output count of 1 or 4 to 8, and 1 or 2
  // intents.
  bool Colours() {
    colours_ = JFKGetOutputColorNum(s_.clr);
    halftones_ = JFKGetHalftoneColorNum(s_.clr);
    if (colours_ < 1 || colours_ > kMaxColours || halftones_ < 1 || halftones_ > kMaxColours)
      return Fail(kJFKRHErrColours);
    for (uint32_t c = 0; c < colours_; ++c) {
      const int32_t order = JFKGetLutColorOrder(s_.clr, static_cast<uint32_t>(JFKGetOutputColorCode(s_.clr, c)));
      if (order < 0 || static_cast<uint32_t>(order) >= colours_) return Fail(kJFKRHErrColours);
    }
    bool known = colours_ == 1;
    for (uint32_t n : kInkCounts) known = known || n == colours_;
    if (!known) return Fail(kJFKRHErrInkCount);
    if (s_.intents < 1 || s_.intents > 2) return Fail(kJFKRHErrIntents);
    // The output colour count rounded up to a multiple of four bytes per LUT point: 6 colours give
    // 8, 4 give 4, 1 gives 4.
    pointBytes_ = (colours_ + 3) & ~3u;
    lutColours_ = JFKGetLutColorNum(s_.clr);
    x_.common.ucColorNum = static_cast<uint8_t>(colours_);
    x_.ucLutNum = static_cast<uint8_t>(s_.intents);
    return true;
  }

  bool GRYXLuts() {
    if (colours_ != 6 && colours_ != 8) return Fail(kJFKRHErrGRYXColours);
    x_.usGridSize = kGRYXGrid;
    const bool mono = colours_ == 1;
    for (uint32_t i = 0; i < s_.intents; ++i) {
      const JFKZRAS2LutGRYXData* g = JFKGetZRAS2LutGRYX(w_.lutSlc[i]);
      if (g == nullptr) return Fail(kJFKRHErrNoGRYXLut);
      if (!Need(&x_.lut[i].pucGRYXLut, [&](uint8_t* b) { return JFKGetRHLutGRYX(b, g, kGRYXGrid, mono); }))
        return Fail();
    }
    return true;
  }

  // For each intent, the pre-LUT, additional and gray blocks may be absent, while encode, decode,
  // grid position and the LUT itself must exist. failed_ then catches an optional block that
  // existed but could not be kept.
  bool Luts() {
    x_.usGridSize = kGrid;
    // Kept past the loop for the pre-position block and for comparing the two intents.
    const JFKColorCvtLut* luts[2] = {};
    for (uint32_t i = 0; i < s_.intents; ++i) {
      const JFKColorCvtLut* lut = luts[i] = JFKGetZRAS2Lut3DColor(w_.lutSlc[i]);
      if (lut == nullptr) return Fail(kJFKRHErrNoLut);
      _JFK_RH_LUT_BLOCKS& b = x_.lut[i];
      const uint32_t n = lutColours_, w = pointBytes_;
      b.pucPreLut = Make([&](uint8_t* o) { return JFKGetRHPreLut(o, lut, n, w); });
      b.pucAdditionalLut = Make([&](uint8_t* o) { return JFKGetRHLutAdditionalLut(o, lut); });
      b.pucGray = Make([&](uint8_t* o) { return JFKGetRHGrayData(o, lut, n, w); });
      const bool ok = Need(&b.pucEncode, [&](uint8_t* o) { return JFKGetRHLutEncTable(o, lut); }) &&
                      Need(&b.pucDecode, [&](uint8_t* o) { return JFKGetRHLutDecTable(o, lut); }) &&
                      Need(&b.pucGridPos, [&](uint8_t* o) { return JFKGetRHLutGridPosTable(o, lut); }) &&
                      Need(&b.pucLut, [&](uint8_t* o) { return JFKGetRHLut(o, lut, n, w); });
      if (!ok || failed_) return Fail();
    }
    // The pre-position table comes from intent 0's LUT only.
    if (!Need(&x_.pucPrePos, [&](uint8_t* o) { return JFKGetRHPrePos(o, luts[0]); })) return Fail();
    // The printer keeps one decode table and one grid for both intents.
    if (s_.intents == 2 &&
        (std::memcmp(luts[0]->decTable, luts[1]->decTable, sizeof(luts[0]->decTable)) != 0 ||
         std::memcmp(luts[0]->srcGridIndex, luts[1]->srcGridIndex, sizeof(luts[0]->srcGridIndex)) != 0))
      return Fail();
    return true;
  }

  // Numbers each output colour's matrix from area 0's dither manager, merging colours whose info
  // is the same object. Infos A, B, A, C for four colours give numbers 0, 1, 0, 2 and a dither
  // count of 3; a fifth distinct matrix fails.
  bool Dither() {
    const JFKZRAS2DthDataMgr* dth = w_.dthDataMgr[0];
    const JFKDthSingleInfo* list[kMaxDithers] = {};
    uint32_t n = 0;
    bool missing = false;
    _JFK_RH_DITHER& d = x_.dither;
    for (uint32_t c = 0; c < colours_; ++c) {
      const JFKDthOffSingleInfo* off = JFKGetZRAS2DthDataMgrDthOffSingleInfo(dth, 0, c);
      if (off == nullptr) return Fail();
      // The index keeps only a 16-bit horizontal offset per colour, so any vertical offset, or an
      // x above 0xFFFF, is refused.
      if (off->y != 0 || off->x > 0xFFFF) return Fail(kJFKRHErrDitherOffset);
      x_.common.ausDitherOffsetX[c] = static_cast<uint16_t>(off->x);
      const JFKDthSingleInfo* info = JFKGetZRAS2DthDataMgrDthSingleInfo(dth, 0, c);
      // A colour without a matrix keeps the number 0xFF set by Build.
      if (info == nullptr) {
        missing = true;
        continue;
      }
      uint32_t k = 0;
      while (k < n && list[k] != info) ++k;
      if (k == n) {
        if (n == kMaxDithers) {
          // Both codes are recorded, the matrix count first.
          JFKSetErrorInfo(kJFKRHErrDitherMatrices);
          return Fail(kJFKRHErrDitherNum);
        }
        // The first matrix is compared with itself, so only the shape limits apply to it; later
        // matrices must also match it.
        if (!DitherShape(*info, n == 0 ? *info : *list[0])) return false;
        list[n++] = info;
      }
      d.aucDitherNo[c] = static_cast<uint8_t>(k);
    }
    // Either every colour has its matrix or none has (UBEC only).
    if (missing && n > 0) return Fail();
    d.ucDitherNum = static_cast<uint8_t>(n);
    // Width, height and horizontal shift go into the record, and each distinct matrix must get its
    // mask block.
    for (uint32_t k = 0; k < n; ++k) {
      d.ausWidth[k] = static_cast<uint16_t>(list[k]->width);
      d.ausHeight[k] = static_cast<uint16_t>(list[k]->height);
      d.ausShiftH[k] = static_cast<uint16_t>(list[k]->shiftH);
      const JFKDthSingleInfo* info = list[k];
      if (!Need(&d.apucMask[k], [info](uint8_t* o) { return JFKGetDitherMaskData(o, info); })) return Fail();
    }
    return true;
  }

  // Each check records its own code; the last one ties every matrix to the first matrix's width,
  // height and horizontal shift.
  bool DitherShape(const JFKDthSingleInfo& m, const JFKDthSingleInfo& first) {
    bool width = false;
    for (uint16_t v : kDitherWidths) width = width || v == m.width;
    if (!width) return Fail(kJFKRHErrDitherWidth);
    if (m.height < 1 || m.height > kMaxDitherHeight) return Fail(kJFKRHErrDitherHeight);
    if (m.shiftV != 0) return Fail(kJFKRHErrDitherShiftV);
    if (m.width != first.width || m.height != first.height || m.shiftH != first.shiftH)
      return Fail(kJFKRHErrDitherShape);
    return true;
  }

  // Halftone colour j's record from the manager: the read rates, or with
  // GRYX the rates through the monochrome-photo LUT; made cumulative from
  // the largest dot down and cut to the colour's part.
  bool Record(JFKZRAS2SmlDataMgr* m, uint32_t j, JFKSmlTable* rec) {
    // j indexes halftone colours, and out is the output order whose SML data is copied. A failure
    // records nothing, so the caller fails without a code.
    const int32_t out = JFKGetOutputColorOrderByHalftoneIndex(s_.clr, j);
    const int32_t code = JFKGetHalftoneColorCode(s_.clr, j);
    const int32_t upper = JFKIsV6UpperColor(s_.clr, static_cast<uint32_t>(code));
    if (out < 0 || upper < 0 || JFKCopySDMSmlDataEveryColor(m, rec, static_cast<uint32_t>(out), s_.mem) != 0)
      return false;
    if (s_.gryx) {
      // The LUT order is looked up by the low byte of the ink code.
      const int32_t order = JFKGetLutColorOrder(s_.clr, static_cast<uint32_t>(code & 0xFF));
      const JFKZRAS2LutGRYXData* lut = JFKGetZRAS2LutGRYX(w_.lutSlc[0]);
      const bool merged = order >= 0 && JFKMergeLutInSml(m, rec, lut, static_cast<uint32_t>(out), lutColours_,
                                                         static_cast<uint32_t>(order)) == 0;
      // The first copy's rates are freed whether or not the merge worked, and the GRYX copy
      // replaces them. Clearing the pointer keeps Sml's cleanup from freeing them again.
      JFKFreeMem(s_.mem, rec->rate);
      rec->rate = nullptr;
      if (!merged || JFKCopySDMSmlGRYXDataEveryColor(m, rec, static_cast<uint32_t>(out), s_.mem) != 0) return false;
    }
    // After the rates are made cumulative and split, a table with no dots or with more than three
    // fails.
    return JFKAddRateZRAS2SmlDataEveryColor(rec) == 0 &&
           JFKSplitZRAS2SmlDataEveryColor(rec, static_cast<uint32_t>(upper)) == 0 && rec->dotNum >= 1 &&
           rec->dotNum <= 3;
  }

  bool Sml() {
    // Tables for intent 1 from intent 0's SML; for intent 2 from intent 1's
    // or, with one intent, the second SML. Monochrome photo shares intent
    // 0's numbers.
    JFKZRAS2SmlDataMgr* a = w_.smlDataMgr[0];
    // Monochrome photo reads no second part, so its part 1 numbers are copied from part 0.
    JFKZRAS2SmlDataMgr* b = s_.gryx ? nullptr : s_.intents == 2 ? w_.smlDataMgr[1] : w_.smlDataMgr2[0];
    JFKSmlTable recs[2][kMaxColours] = {};
    // The blocks must be written before the records' rates are freed, since tables_ points into
    // recs; Calibration then reads only the manager.
    const bool ok = SmlNumbers(a, b, recs) && SmlBlocks();
    for (auto& part : recs)
      for (JFKSmlTable& r : part) JFKFreeMem(s_.mem, r.rate);
    return ok && Calibration(a);
  }

  // Gives each halftone colour of each part a table number. A number is reused, across both parts,
  // when an earlier table compares equal (the check returns 0). With 6 colours and 3 distinct
  // tables in part 0, part 1 may add up to 5 more; 5 distinct tables in part 0 make part 1 fail
  // with 7901.
  bool SmlNumbers(JFKZRAS2SmlDataMgr* a, JFKZRAS2SmlDataMgr* b, JFKSmlTable (&recs)[2][kMaxColours]) {
    _JFK_RH_DITHER& d = x_.dither;
    for (uint32_t part = 0; part < 2; ++part) {
      JFKZRAS2SmlDataMgr* m = part == 0 ? a : b;
      if (m == nullptr) continue;
      if (part == 1 && tableNum_ > kMaxSmlOneIntent) return Fail(kJFKRHErrSmlNum);
      for (uint32_t j = 0; j < halftones_; ++j) {
        if (!Record(m, j, &recs[part][j])) return Fail();
        uint32_t k = 0;
        while (k < tableNum_ && JFKCheckSameZRAS2SmlDataEveryColor(tables_[k], &recs[part][j]) != 0) ++k;
        if (k == tableNum_) {
          if (tableNum_ == kMaxSml) return Fail(kJFKRHErrSmlNum);
          tables_[tableNum_++] = &recs[part][j];
        }
        d.aucSmlNo[part][j] = static_cast<uint8_t>(k);
      }
    }
    // Without intent 0's manager nothing was numbered: a failure without a code.
    if (a == nullptr || tableNum_ == 0) return Fail();
    if (b == nullptr) std::memcpy(d.aucSmlNo[1], d.aucSmlNo[0], sizeof(d.aucSmlNo[0]));
    return true;
  }

  bool SmlBlocks() {
    _JFK_RH_DITHER& d = x_.dither;
    d.ucSmlNum = static_cast<uint8_t>(tableNum_);
    uint32_t cls[kMaxSml] = {};
    for (uint32_t k = 0; k < tableNum_; ++k) {
      const JFKSmlTable* t = tables_[k];
      const bool made = s_.gryx ? Need(&d.apucSml[k], [t](uint8_t* o) { return JFKGetRHGRYXSml(o, t); })
                                : Need(&d.apucSml[k], [t](uint8_t* o) { return JFKGetRHSml(o, t); });
      if (!made) return Fail();
      cls[k] = JFKGetRHSmlClass(t);
    }
    // For halftone types 5 and 6, each colour's dot class is the smaller class of its two tables
    // (classes 2 and 1 give 1); other types get 0.
    const bool diffusion = s_.halftoneType == 5 || s_.halftoneType == 6;
    for (uint32_t j = 0; j < halftones_; ++j) {
      // Both lookups are in range because SmlNumbers set both parts' numbers for every halftone
      // colour.
      const uint32_t c0 = cls[d.aucSmlNo[0][j]], c1 = cls[d.aucSmlNo[1][j]];
      x_.common.aucDotClass[j] = static_cast<uint8_t>(diffusion ? (c0 < c1 ? c0 : c1) : 0);
    }
    return true;
  }

  // One table per output colour: the SML index table of intent 0 (256
  // tones), or the identity for monochrome photo.
  bool Calibration(const JFKZRAS2SmlDataMgr* a) {
    const JFKSmlTable* sml = JFKGetSDMOrgSmlTable(a);
    for (uint32_t c = 0; c < colours_; ++c) {
      if (s_.gryx) {
        if (!Need(&x_.apucCalib[c], [](uint8_t* o) { return JFKGetRHGRYXCalTable(o); })) return Fail();
        continue;
      }
      uint32_t index[kTones] = {};
      const auto code = static_cast<uint32_t>(JFKGetOutputColorCode(s_.clr, c));
      // Fails without a code when the original table is missing, its tone count is not 256, or the
      // manager cannot give the index table for the colour's ink code.
      if (sml == nullptr || sml[c].toneNum != kTones || JFKGetSDMSmlIndexTable(a, index, code) != 0) return Fail();
      if (!Need(&x_.apucCalib[c], [&index](uint8_t* o) { return JFKGetRHCalTable(o, index); })) return Fail();
    }
    return true;
  }

  // Without a UBEC manager in area 0, the step succeeds with a UBEC count of 0. Otherwise every
  // halftone colour needs UBEC data, and distinct objects, at most four, are numbered as the
  // dither matrices are.
  bool Ubec() {
    const JFKZRAS2UBECDataMgr* mgr = w_.ubecDataMgr[0];
    if (mgr == nullptr) return true;
    const JFKZRAS2UBECColorData* list[kMaxUbec] = {};
    uint32_t n = 0;
    _JFK_RH_UBEC& u = x_.ubec;
    for (uint32_t j = 0; j < halftones_; ++j) {
      const JFKZRAS2UBECColorData* data = JFKGetZRAS2UBECDataMgrDblDecSingleInfo(mgr, 0, j);
      if (data == nullptr) return Fail();
      uint32_t k = 0;
      while (k < n && list[k] != data) ++k;
      if (k == n) {
        if (n == kMaxUbec) return Fail(kJFKRHErrUbecNum);
        const uint32_t cell = data->blockW * data->blockH;
        // The block area must be a power of two from 8 to 512: 4 by 4 gives 16 and passes, 4 by 3
        // gives 12 and fails with 8502.
        if (cell < 8 || cell > 512 || (cell & (cell - 1)) != 0) return Fail(kJFKRHErrUbecBlock);
        if (data->tableW > kMaxUbecWidth) return Fail(kJFKRHErrUbecWidth);
        list[n++] = data;
      }
      u.aulUbecNo[j] = k;
    }
    u.ulUbecNum = n;
    for (uint32_t k = 0; k < n; ++k) {
      const JFKZRAS2UBECColorData* d = list[k];
      // Matrix size is block size times block count in that direction: 8-wide blocks, 4 across,
      // give 32.
      u.ausMatrixW[k] = static_cast<uint16_t>(d->blockW * d->blocksH);
      u.ausMatrixH[k] = static_cast<uint16_t>(d->blockH * d->blocksV);
      u.aucBlockW[k] = static_cast<uint8_t>(d->blockW);
      u.aucBlockH[k] = static_cast<uint8_t>(d->blockH);
      u.ausTableW[k] = static_cast<uint16_t>(d->tableW);
      const bool ok = Need(&u.apucEncode[k], [d](uint8_t* o) { return JFKGetUBECEncTableData(o, d); }) &&
                      Need(&u.apucPreDecode[k], [d](uint8_t* o) { return JFKGetUBECPreDecTableData(o, d); }) &&
                      Need(&u.apucPostDecode[k], [d](uint8_t* o) { return JFKGetUBECPostDecTableData(o, d); }) &&
                      Need(&u.apucOrder[k], [d](uint8_t* o) { return JFKGetUBECOrderTableData(o, d); });
      if (!ok) return Fail();
    }
    return true;
  }

  // x_ and s_ are references, so the index and source must outlive the builder; CreateRHResource
  // uses it only as a temporary.
  _JFK_RH_INDEX& x_;
  const JFKRHSource& s_;
  const JFKZRAS2Data& w_;
  uint64_t sum_ = 0;
  bool failed_ = false;
  uint32_t colours_ = 0;
  uint32_t halftones_ = 0;
  uint32_t lutColours_ = 0;
  uint32_t pointBytes_ = 0;
  // Points into the records local to Sml, so it is valid only while Sml runs.
  const JFKSmlTable* tables_[kMaxSml] = {};
  uint32_t tableNum_ = 0;
};

}  // namespace

uint32_t CreateRHResource(_JFK_RH_INDEX* index, const JFKRHSource& src) {
  // Null arguments record 7201, the code also used for colour errors, and give size 0.
  if (index == nullptr || src.work == nullptr || src.clr == nullptr) {
    JFKSetErrorInfo(kJFKRHErrColours);
    return 0;
  }
  return IndexBuilder(index, src).Build();
}
