// Hybrid error-diffusion set-up: one controller per hybrid colour with its
// kernel, threshold tables and pair of error rows; seeding, head-count
// hand-over and the row of each head; the per-line entry.
#include "halftone/binarize/JFKHybridED.h"

#include <array>
#include <cstring>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "halftone/binarize/JFKHybridEDTables.h"
#include "halftone/binarize/JFKRuntimeSml.h"

namespace {

constexpr int32_t kMargin = 30;  // cells on either side of the line

static_assert(sizeof(JFKHybridEDCtrl::thresh) == sizeof(kHybridEDThresholds));

// Pixel cell shape from the resolutions: 1 1x1, 2 2x1, 3 4x1, 4 1x2, 0 none.
int32_t CellKey(int32_t h, int32_t v) {
  if (h < 1 || v < 1) return 0;
  if (h <= v) {
    const int32_t r = v / h;
    return r == 1 ? 1 : r == 2 ? 4 : 0;
  }
  const int32_t r = h / v;
  return r == 2 ? 2 : r == 4 ? 3 : 0;
}

// Smallest dot size (0..2) some tone of the record uses; -1 for none or a
// missing record. Sizes 3 and up are not considered.
int32_t SmallestDot(const JFKSmlTable* t) {
  if (t == nullptr || t->rate == nullptr) return -1;
  const uint32_t sizes = t->dotNum < 3 ? t->dotNum : 3;
  for (uint32_t d = 0; d < sizes; ++d) {
    for (uint64_t tone = 0; tone < t->toneNum; ++tone) {
      if (t->rate[tone * t->dotNum + d] != 0) return static_cast<int32_t>(d);
    }
  }
  return -1;
}

JFKHybridEDKernel ChooseKernel(int32_t outBit, int32_t htType, int32_t cellKey, int32_t dotKey) {
  const JFKHybridEDFuncRow* row;
  if (outBit == 1) {
    row = htType == 6 ? HybridEDFuncTableOut1bit : HybridEDAllEDOnlyFuncTableOut1bit;
    while (row->cellKey != 0 && row->cellKey != cellKey) ++row;
  } else if (outBit == 2) {
    row = htType == 6 ? HybridEDFuncTableOut2bit : HybridEDAllEDOnlyFuncTableOut2bit;
    while (row->cellKey != 0 && (row->cellKey != cellKey || row->dotKey != dotKey)) ++row;
  } else {
    return nullptr;
  }
  return row->kernel;
}

// Cells [0, count) of a seeded run of up to 32: +16 where bit k of the word
// w is set, else -16. A whole run takes the fixed-length loop, which the
// compiler turns into vector selects.
constexpr int32_t kSeedRun = 32;
constexpr auto kSeedBits = [] {
  std::array<uint32_t, kSeedRun> b{};
  for (int32_t k = 0; k < kSeedRun; ++k) b[static_cast<size_t>(k)] = 1u << k;
  return b;
}();

inline void SeedRun(int32_t* cells, uint32_t w, int32_t count) {
  if (count == kSeedRun) {
    for (int32_t k = 0; k < kSeedRun; ++k) cells[k] = (w & kSeedBits[static_cast<size_t>(k)]) != 0 ? 16 : -16;
    return;
  }
  for (int32_t k = 0; k < count; ++k) cells[k] = (w & kSeedBits[static_cast<size_t>(k)]) != 0 ? 16 : -16;
}

int32_t* CurrentRow(JFKHybridEDErrorBuff* b) {
  return b->current == 0 || b->current == 1 ? b->row[b->current] : nullptr;
}

}  // namespace

JFKHybridEDCtrl* JFKCreateBinarizeHybridED(int32_t, int32_t hRes, int32_t vRes, int32_t cnvMode, uint32_t elementSize,
                                           int32_t outBit, int32_t htType, uint32_t colorCode,
                                           JFKSmlTable* const* sml, JFKIntermediateData* interm, JFKRandNum* rand,
                                           JFKMemMgr* mem) {
  const int32_t cellKey = CellKey(hRes, vRes);
  int32_t dotKey = 2;
  for (int i = 0; i < 4; ++i) {
    const int32_t d = SmallestDot(sml != nullptr ? sml[i] : nullptr);
    if (d < 0) return nullptr;
    dotKey = d < dotKey ? d : dotKey;
  }
  if (cnvMode == 4 || cnvMode == 6) return nullptr;
  const JFKHybridEDKernel kernel = ChooseKernel(outBit, htType, cellKey, dotKey);
  if (kernel == nullptr || interm == nullptr || rand == nullptr || mem == nullptr) return nullptr;
  const int32_t pixels = JFKGet1Color1LinePixelSize(interm);
  const uint64_t entries = uint64_t{static_cast<uint32_t>(pixels)} + 2 * kMargin;
  if (pixels < 1 || entries * sizeof(int32_t) > UINT32_MAX) return nullptr;

  // Every check is made before the first block is taken; a failed
  // allocation gives back what this call took.
  auto* ctrl = static_cast<JFKHybridEDCtrl*>(JFKAllocMem(mem, sizeof(JFKHybridEDCtrl)));
  auto* buff = static_cast<JFKHybridEDErrorBuff*>(JFKAllocMem(mem, sizeof(JFKHybridEDErrorBuff)));
  const auto rowBytes = static_cast<uint32_t>(entries * sizeof(int32_t));
  auto* row0 = static_cast<int32_t*>(JFKAllocMem(mem, rowBytes));
  auto* row1 = static_cast<int32_t*>(JFKAllocMem(mem, rowBytes));
  if (ctrl == nullptr || buff == nullptr || row0 == nullptr || row1 == nullptr) {
    for (void* p : {static_cast<void*>(ctrl), static_cast<void*>(buff), static_cast<void*>(row0),
                    static_cast<void*>(row1)}) {
      JFKFreeMem(mem, p);
    }
    return nullptr;
  }
  buff->row[0] = row0;
  buff->row[1] = row1;
  buff->entries = static_cast<int32_t>(entries);
  buff->current = 0;
  buff->heads = 1;
  buff->colorCode = colorCode;
  SetHybridEDErrorBuffInitialValue(buff, rand, 0);

  ctrl->cnvMode = static_cast<uint32_t>(cnvMode);
  ctrl->elementSize = elementSize;
  ctrl->errBuff = buff;
  std::memcpy(ctrl->thresh, kHybridEDThresholds.data(), sizeof ctrl->thresh);
  ctrl->kernel = kernel;
  ctrl->lastLine = -1;
  ctrl->outBits = static_cast<uint32_t>(outBit);
  return ctrl;
}

uint32_t JFKCreateBinarizeEveryColorHybridED(JFKBnrzEvrClr* evrClr, int32_t inkSet, int32_t hRes, int32_t vRes,
                                             int32_t cnvMode, uint32_t elementSize, int32_t outBit, int32_t htType,
                                             JFKIntermediateData* interm, JFKRandNum* rand, JFKMemMgr* mem) {
  if (evrClr == nullptr) return 1;
  uint32_t made = 0;
  for (int i = 0; i < kJFKBnrzMaxColors; ++i) {
    evrClr->hybrid[i] = nullptr;
    if (evrClr->mode[i] != kJFKBnrzModeHybridED) continue;
    const int32_t code = JFKGetHalftoneColorCode(evrClr->clrMgr, static_cast<uint32_t>(i));
    if (code == -1) continue;
    JFKSmlTable* sml[4];
    for (int k = 0; k < 4; ++k) {
      sml[k] = JFKGetRnrzOrgSmlTable(evrClr->runtimeSml, static_cast<uint32_t>(code), k / 2, k % 2, evrClr->clrMgr);
    }
    evrClr->hybrid[i] = JFKCreateBinarizeHybridED(inkSet, hRes, vRes, cnvMode, elementSize, outBit, htType,
                                                  static_cast<uint32_t>(code), sml, interm, rand, mem);
    made += evrClr->hybrid[i] != nullptr;
  }
  return made != 0 ? 0 : 1;
}

uint32_t SetHybridEDErrorBuffInitialValue(JFKHybridEDErrorBuff* buff, JFKRandNum* rand, int32_t y) {
  if (buff == nullptr) return 0;
  int32_t* row = CurrentRow(buff);
  uint32_t s = JFKGetRandNum(rand, buff->colorCode * 1031u + static_cast<uint32_t>(y));
  if (row == nullptr) return s;
  // Cell k of each run of 32 is bit k of the run's word; the next run's word
  // is w x 69069 + 62003. Rows are seeded at every engine instance's start,
  // every page start and every line jump, some 21,000 cells each.
  int32_t n = 0;
  for (; buff->entries - n >= kSeedRun; n += kSeedRun) {
    SeedRun(row + n, s, kSeedRun);
    s = s * 69069u + 62003u;
  }
  SeedRun(row + n, s, buff->entries - n);
  return s;
}

uint32_t JFKSetHybridEDErrorBuffInitialValue(JFKHybridEDCtrl* ctrl, JFKRandNum* rand, int32_t y) {
  if (ctrl == nullptr || ctrl->errBuff == nullptr || rand == nullptr) return 1;
  SetHybridEDErrorBuffInitialValue(ctrl->errBuff, rand, y);
  return 0;
}

uint32_t JFKSwitchHybridEDErrorBuff(JFKHybridEDCtrl* ctrl, int32_t heads) {
  if (ctrl == nullptr || ctrl->errBuff == nullptr || heads > 2 || heads < 1) return 1;
  JFKHybridEDErrorBuff* b = ctrl->errBuff;
  if (b->current != 0 && b->current != 1) return 1;
  if (b->heads < heads) {
    // One head to two: the second head's row starts from the first's error
    // with each positive cell turned into a fifth of it, negated.
    const int32_t* from = b->row[b->current];
    int32_t* to = b->row[1 - b->current];
    for (int32_t n = 0; n < b->entries; ++n) to[n] = from[n] > 0 ? -(from[n] / 5) : from[n];
  } else if (b->heads > heads) {
    b->current = 1 - b->current;
  }
  b->heads = heads;
  return 0;
}

JFKHybridEDErrorBuff* SwitchHybridEDErrorBuff(JFKHybridEDCtrl* ctrl, int32_t heads) {
  if (ctrl == nullptr || ctrl->errBuff == nullptr) return nullptr;
  JFKHybridEDErrorBuff* b = ctrl->errBuff;
  if (b->heads < heads) b->current = b->current == 1 ? 0 : 1;
  b->heads = heads;
  return b;
}

int32_t* JFKGetHybridEDErrorBuffer(JFKHybridEDCtrl* ctrl, JFKRandNum* rand, int32_t y, int32_t head) {
  if (ctrl == nullptr || ctrl->errBuff == nullptr || head < 0 || head > 1) return nullptr;
  JFKHybridEDErrorBuff* b = ctrl->errBuff;
  if (b->current != 0 && b->current != 1) return nullptr;
  // Only head 0's fetch seeds: head 1's would wipe the next-line error head
  // 0 has just written into the current row.
  if (head == 0 && int64_t{y} != int64_t{ctrl->lastLine} + 1) SetHybridEDErrorBuffInitialValue(b, rand, y);
  const int32_t r = b->current == 0 ? head : 1 - head;
  return b->row[r] + kMargin;
}

uint32_t JFKSetHybridEDVPostion(JFKHybridEDCtrl* ctrl, int32_t y) {
  if (ctrl == nullptr) return 1;
  ctrl->lastLine = y;
  return 0;
}

uint32_t JFKResetErrorBufferBinarizeEveryColor(JFKBnrzEvrClr* evrClr, JFKRandNum* rand) {
  if (evrClr == nullptr || rand == nullptr) return 1;
  for (int i = 0; i < kJFKBnrzMaxColors; ++i) {
    if (evrClr->mode[i] != kJFKBnrzModeHybridED) continue;
    if (evrClr->hybrid[i] == nullptr) return 1;
    JFKSetHybridEDErrorBuffInitialValue(evrClr->hybrid[i], rand, 0);
  }
  return 0;
}

uint32_t JFKBinarizeHybridED(JFKHybridEDCtrl* ctrl, uint8_t* out, uint32_t* counters, const uint8_t* ink,
                             const uint8_t* intent, int32_t* err, int32_t x, int32_t w, const JFKDthSingleInfo* info,
                             const JFKDthOffSingleInfo* off, JFKSmlTable* const* sml, uint32_t line) {
  if (ctrl == nullptr || counters == nullptr || off == nullptr || info == nullptr || sml == nullptr ||
      sml[0] == nullptr || sml[1] == nullptr) {
    return 1;
  }
  if (ink == nullptr || out == nullptr || err == nullptr) return 0;
  // What the kernel indexes: its own row's columns, every tone of the
  // intent-0 values, a matrix with its row extension.
  const JFKHybridEDErrorBuff* b = ctrl->errBuff;
  const bool ownRow = b != nullptr && (err == b->row[0] + kMargin || err == b->row[1] + kMargin);
  const uint64_t need = ctrl->outBits == 2 ? 3 : 1;
  if (ctrl->kernel == nullptr || !ownRow || sml[0]->rate == nullptr || sml[0]->toneNum < 256 ||
      sml[0]->dotNum < need || info->thresh16 == nullptr || info->width < 4 || info->height < 1 ||
      uint64_t{info->stride} < uint64_t{info->width} + 3) {
    return 1;
  }
  const int64_t pixels = int64_t{b->entries} - 2 * kMargin;
  if (w >= 0 && (x < 0 || int64_t{x} + w > pixels)) return 1;
  // An empty area at the end of a line whose last byte is full: byte x / 8
  // (x / 4) lies past the line, so only the row is ended.
  if (w == 0 && x == pixels && static_cast<uint32_t>(x) % (8 / ctrl->outBits) == 0) {
    err[x - 3] = err[x - 2] = err[x - 1] = 0;
    return 0;
  }
  const uint32_t* rates[2] = {sml[0]->rate, sml[1]->rate};
  ctrl->kernel(out, counters, ink, intent, err, rates, info, off, ctrl->thresh, x, w, line);
  return 0;
}
