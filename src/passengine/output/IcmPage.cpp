// Band engine: page start, line hand-over, page end, the buffering end and
// ARC positioning.
#include <algorithm>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/output/Icm.h"
#include "passengine/output/IcmValues.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

// Marks a grid cell that holds no colour. Layered set-up fills every cell with it before placing
// colours, and the priority sort stops at the first such cell.
constexpr uint16_t kEmpty = 0xFFFF;

// The host's print stream and complement notification while a cancelled
// page drains: nothing reaches the printer or the host, and every call is
// taken as done.
int DropSend(void*, unsigned char*, uint32_t, int) { return 1; }
uint8_t DropNotify(int, void*, const void*) { return 1; }

// Linear search that returns the first index at or after `from` whose entry equals `code`, or -1
// when there is none or the list is null. For example, list {5,7,5} with code 5 and from 1 gives
// 2.
int Find(const uint8_t* list, int n, uint8_t code, int from = 0) {
  for (int j = from; j < n && list != nullptr; ++j)
    if (list[j] == code) return j;
  return -1;
}

// Colour codes of the page's inks through the change-ink table; with
// stacked halftone every ink yields two engine colours.
int MakeColorCodes(ICM_CONTEXT* c, const int8_t* inks) {
  const RSC_ICM_TABLE* t = c->table;
  const int colors = c->printData.colorNum;
  const int n = t->changeInkNum;
  const bool stacked = t->stackedHTEachNozzleLine != 0;
  // Stacked halftone needs two table entries per ink. With 3 colours, n must lie in 6..32.
  if (stacked && (2 * colors > n || n > 32)) return kIcmErrInkCode;
  int next = 0;
  for (int i = 0; i < colors; ++i) {
    const auto code = static_cast<uint8_t>(inks[i]);
    const int j = Find(t->changeInkFrom, n, code);
    if (j < 0) return kIcmErrInkCode;
    if (stacked) {
      // The second match is searched after the first, so each ink gets two distinct table entries.
      // Ink i then yields engine colours `next` and `next`+1, and both carry i in gridB.
      const int j2 = Find(t->changeInkFrom, n, code, j + 1);
      if (j2 < 0) return kIcmErrInkCode;
      for (const int at : {j, j2}) {
        c->colorCodes[next] = t->changeInkTo[at];
        c->gridA[next] = static_cast<uint16_t>(next);
        c->gridB[next] = static_cast<uint16_t>(i);
        ++next;
      }
    } else {
      // Without stacking the grids are left alone here; MakeSlots fills them as identity.
      c->colorCodes[next++] = t->changeInkTo[j];
    }
  }
  return 0;
}

// Layered colours: colours grouped into slots, each slot's layers sorted by
// priority.
int MakeLayeredSlots(ICM_CONTEXT* c) {
  const RSC_ICM_TABLE* t = c->table;
  const RSC_RECORD40* r = t->record40;
  const IRACS_ENGINE_CALLBACKS* cb = &c->callbacks;
  // A record with no codes cannot place any colour.
  if (r == nullptr || r->n < 1) return kIcmErrLayerCode;
  c->engineColorNum = c->printData.colorNum;
  c->headNum = t->headNumRef != nullptr ? t->headNumRef->headNum : 0;
  c->layerNum = r->value;
  int slots = 0;
  for (int i = 0; i < c->engineColorNum; ++i)
    if (Find(r->codes, r->n, c->colorCodes[i]) >= 0) ++slots;
  c->slotNum = slots;
  // The previous grids and codes are released because their sizes depend on this page's layer and
  // slot counts.
  EngineFree(cb, c->gridA);
  EngineFree(cb, c->gridB);
  EngineFree(cb, c->slotCodes);
  // The count is layers × slots in 64 bits, and a negative layer count counts as zero. At least
  // one cell is allocated, so zero cells still yields non-null buffers.
  const uint64_t cells = uint64_t{c->layerNum > 0 ? static_cast<uint32_t>(c->layerNum) : 0} * slots;
  c->gridA = EngineAlloc<uint16_t>(cb, std::max<uint64_t>(cells, 1));
  c->gridB = EngineAlloc<uint16_t>(cb, std::max<uint64_t>(cells, 1));
  if (c->gridA == nullptr || c->gridB == nullptr) return kIcmErrSlotGrids;
  for (uint64_t k = 0; k < cells; ++k) c->gridA[k] = c->gridB[k] = kEmpty;
  // Split heads carry one code per slot. Otherwise each head gets its own code per slot, and
  // MakeSlots fills heads 1 and up from the table.
  c->slotCodeNum = c->features.split != 0 ? slots : c->headNum * slots;
  c->slotCodes = EngineAlloc<uint8_t>(cb, static_cast<uint64_t>(std::max(c->slotCodeNum, 1)));
  if (c->slotCodes == nullptr) return kIcmErrSlotCodes;
  uint16_t priority[32] = {};
  int opened = 0;
  for (int i = 0; i < c->engineColorNum; ++i) {
    // The colour's entry is looked up in `values`; its group code and its priority shift come from
    // the same index.
    const int j = Find(r->values, r->n, c->colorCodes[i]);
    if (j < 0) return kIcmErrLayerCode;
    priority[i] = r->shifts != nullptr ? r->shifts[j] : 0;
    const uint8_t group = r->codes[j];
    int s = 0;
    while (s < opened && c->slotCodes[s] != group) ++s;
    if (s == opened) {
      // A colour that would open a slot beyond the counted ones, or finds
      // every layer of its slot full, could never be printed.
      if (opened >= slots) return kIcmErrLayerCode;
      c->slotCodes[opened++] = c->colorCodes[i];
    }
    int l = 0;
    while (l < c->layerNum && c->gridA[l * slots + s] != kEmpty) ++l;
    if (l == c->layerNum) return kIcmErrLayerCode;
    c->gridA[l * slots + s] = static_cast<uint16_t>(i);
    c->gridB[l * slots + s] = static_cast<uint16_t>(i);
  }
  for (int s = 0; s < slots; ++s) {
    // A bubble sort per slot puts layers in ascending priority, swapping gridB with gridA so the
    // pairs stay together. Layers fill from 0 without gaps, so an empty cell ends the slot.
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (int l = 0; l + 1 < c->layerNum; ++l) {
        uint16_t& a = c->gridA[l * slots + s];
        uint16_t& b = c->gridA[(l + 1) * slots + s];
        if (a == kEmpty || b == kEmpty) break;
        if (priority[b] < priority[a]) {
          std::swap(a, b);
          std::swap(c->gridB[l * slots + s], c->gridB[(l + 1) * slots + s]);
          swapped = true;
        }
      }
    }
  }
  return 0;
}

int MakeSlots(ICM_CONTEXT* c) {
  const RSC_ICM_TABLE* t = c->table;
  // Non-layered pages map slot s to engine colour s, unless stacked halftone already filled the
  // grids. Slot codes are the colour codes in order.
  if (c->features.layered == 0) {
    if (t->stackedHTEachNozzleLine == 0) {
      for (int s = 0; s < c->slotNum; ++s) c->gridA[s] = c->gridB[s] = static_cast<uint16_t>(s);
    }
    for (int s = 0; s < c->slotNum && s < c->slotCodeNum; ++s) c->slotCodes[s] = c->colorCodes[s];
  } else if (int rc = MakeLayeredSlots(c); rc != 0) {
    return rc;
  }
  // Per-head codes from the table's head-by-head colour list.
  if (c->slotCodeNum > c->slotNum) {
    for (int s = 0; s < c->slotNum; ++s) {
      const int k = Find(t->colorCodes, t->colorNum, c->slotCodes[s]);
      if (k < 0) continue;
      for (int h = 1; h < c->headNum; ++h)
        c->slotCodes[h * c->slotNum + s] = t->colorCodes[h * t->colorNum + k];
    }
  }
  // The column of each slot's code is kept for split look-ups; slots past 32 are not recorded.
  if (c->features.split != 0) {
    for (int s = 0; s < c->slotNum && s < 32; ++s) {
      const int k = Find(t->colorCodes, t->colorNum, c->slotCodes[s]);
      if (k < 0) return kIcmErrSplitCode;
      c->splitPositions[s] = static_cast<int16_t>(k);
    }
  }
  return 0;
}

}  // namespace

// The buffering end is vpos plus the largest nozzle offset (read as signed 16-bit) plus the ring
// height, clamped to int32. For example, 100+40+64 gives 204. It is cut to the page length except
// for paper source 3 outside job state, where the page can still grow.
void ICM_Updata_Bufferingarea(ICM_CONTEXT* c, MLE_CONTEXT* mle) {
  const int64_t end = int64_t{c->vpos} + static_cast<int16_t>(MLE_GetOffsetNozzleMax(mle)) + int64_t{c->ringHeight};
  c->bufferingEnd = static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
  if (c->pageLength < c->bufferingEnd && !(c->identity.paperSource == 3 && c->state != kIcmStateJob))
    c->bufferingEnd = c->pageLength;
}

// The scheduler is also told that no raster lies past the new length.
void ICM_SetPageLength(ICM_CONTEXT* c, int32_t length) {
  c->pageLength = length;
  MLE_SetNotPrintRaster(c->mle, -1, length);
}

// Position = value × rows moved since the last call / vertical resolution, rounded up on the first
// call (counter 0) and truncated after. A cyclic adjustment is added per call. With value 3,
// resolution 2 and 5 rows: first 8, later 7. A zero resolution counts as 1.
int ICM_Calc_ARC_vpos(ICM_CONTEXT* c, uint32_t vpos) {
  const RSC_RECORD100* r = c->table->record100;
  ICM_ARC* b = c->arc;
  if (r == nullptr || b == nullptr) return 0;
  const int64_t a = r->value;
  const int64_t res = c->table->verticalResolution != 0 ? c->table->verticalResolution : 1;
  const int64_t d = int64_t{static_cast<int32_t>(vpos)} - b->last;
  int64_t position = b->counter > 0 ? a * d / res : (a * d + res - 1) / res;
  if (r->n > 0 && r->values != nullptr) position += r->values[b->counter % r->n];
  b->last = static_cast<int32_t>(vpos);
  b->counter = static_cast<uint16_t>(b->counter + 1);
  QZC_Set_arc_vpos(c->qzc, static_cast<int32_t>(position));
  return 0;
}

// Only valid in job state. Failures before MLE_StartPage just mark the page failed; later ones
// also end the complement and the scheduler's page. Length drops ignored top and bottom rasters:
// 1000-10-20 gives 970.
int ICM_StartPage(ICM_CONTEXT* c, int leftOffset, const int8_t* inkCodes) {
  if (c->state != kIcmStateJob) return kIcmErrStartPageState;
  c->state = kIcmStatePage;
  const auto fail = [c](int code) {
    c->state = kIcmStatePageFailed;
    return code;
  };
  RSC_ICM_TABLE* t = c->table;
  const int64_t length = int64_t{c->printData.pageLength} - t->ignoreRasterTop - t->ignoreRasterBottom;
  if (inkCodes == nullptr || leftOffset < 0 || length < 1) return fail(kIcmErrPageArgument);
  ICM_DeriveFeatures(c);
  if (int rc = MakeColorCodes(c, inkCodes); rc != 0) return fail(rc);
  if (int rc = MakeSlots(c); rc != 0) return fail(rc);

  c->pageLength = static_cast<int32_t>(length);
  c->writePosition = 0;
  c->nextLine = 0;
  c->passCount = 0;
  c->pageGrown = 0;
  c->done = 0;
  c->specChanged = 0;
  c->switchFill = c->switchAct = 0;
  for (ICM_SWITCH_RECORD& r : c->switches) r = {0, 0x7FFFFFFF, 0, 0};

  uint32_t start = 0;
  const int16_t colors = static_cast<int16_t>(c->engineColorNum);
  if (uint32_t rc = MLE_StartPage(c->mle, static_cast<uint32_t>(c->pageLength), colors, c->colorCodes, 0, &start);
      rc != 0)
    return fail(static_cast<int>(rc));
  const auto failOpen = [c](uint32_t code) {
    ICM_EndComplement(c);
    MLE_EndPage(c->mle);
    c->state = kIcmStatePageFailed;
    return static_cast<int>(code);
  };
  uint32_t vpos = 0;
  // vpos must be set before the buffering end is computed, since that end is derived from it.
  if (uint32_t rc = ICM_Scheduler().CreateSchedulingTable(c->mle, 0, &vpos); rc != 0) return failOpen(rc);
  c->vpos = static_cast<int32_t>(vpos);
  if (uint32_t rc = PMM_ReAlloc_POLMaskPattern(c->pol, c->mle, &c->callbacks); rc != 0) return failOpen(rc);
  ICM_Updata_Bufferingarea(c, c->mle);
  // The offset list restarts at index 0, counter 0; EndOfPass advances it.
  if (c->offsetList != nullptr) *c->offsetList = {0, 0};
  if (c->features.autoBottom != 0 && c->autoBottom != nullptr) {
    c->autoBottom->present = 1;
    c->autoBottom->used = 0;
    uint32_t top = 0, bottom = 0;
    // Without a range, `present` is cleared so the pass loop never switches weave.
    if (MLE_GetAutoBottomRange(c->mle, &top, &bottom) != 0) {
      c->autoBottom->present = 0;  // no range: nothing to switch to
    }
    c->autoBottom->top = static_cast<int32_t>(top);
    c->autoBottom->bottom = static_cast<int32_t>(bottom);
  }
  uint32_t shift = 0;
  if (uint32_t rc = RBM_StartPage(c->rbm, static_cast<uint32_t>(leftOffset), 0, 0, 0, 0, &shift); rc != 0)
    return failOpen(rc);
  // A nonzero ring shift rotates the working mask pattern of kind 1.
  if (shift != 0 && c->mask.work.kind == 1)
    PMM_ShiftPOLMaskPattern(&c->mask.work, t->overlapNum, t->dotBits, static_cast<int16_t>(c->repeatNum),
                            static_cast<int16_t>(shift));
  QZC_StartPage(c->qzc, start);
  if (c->arc != nullptr) {
    *c->arc = {0, static_cast<int32_t>(start)};
    ICM_Calc_ARC_vpos(c, MLE_GetVPos(c->mle));
  }
  uint8_t tc = 0;
  // The TC command rides with the initialize command only once, for paper source 2 with the option
  // set. Otherwise it stays pending and DrawData sends it at the first non-blank row.
  if (c->features.tcPending != 0 && c->identity.paperSource == 2 && (c->option.flags & kIracOptionTcWithInit) != 0) {
    c->features.tcPending = 0;
    tc = 1;
  }
  if (uint32_t rc = QZC_SendInitializeCommand(c->qzc, static_cast<uint32_t>(c->vpos), tc); rc != 0)
    return failOpen(rc);
  if (int rc = ICM_StartComplement(c); rc != 0) return failOpen(static_cast<uint32_t>(rc));
  return 0;
}

namespace {

// Stores a blank raster at the write position, advances it, and lets the pass loop emit any passes
// now complete.
int StoreBlank(ICM_CONTEXT* c) {
  RBM_SetBlankRasterdata(c->rbm, c->writePosition);
  ++c->writePosition;
  return ICM_Draw_Rasterdata(c);
}

}  // namespace

// Takes one or two lines starting at F ≥ nextLine. Lines above the ignored top are skipped and
// lines past the page end are dropped. Paper source 3 grows the page by whole page lengths: with P
// 970 and F+K 1001, L becomes 1940. Near the int32 limit, L is capped at 0x7FFFFFFF minus the top.
int ICM_DrawData(ICM_CONTEXT* c, const IRAC_DRAWDATA* d) {
  if (c->state != kIcmStatePage) return kIcmErrDrawState;
  const auto fail = [c](int code) {
    c->state = kIcmStateDrawFailed;
    return code;
  };
  const RSC_ICM_TABLE* t = c->table;
  const int64_t T = t->ignoreRasterTop;
  const int64_t F = d->firstLine;
  const int64_t K = d->lineNum;
  if (d->rows == nullptr || K < 1 || K > 2 || F < int64_t{c->nextLine} || d->bytesPerLine < c->printData.lineWidth)
    return fail(kIcmErrDrawArgument);
  int64_t L = c->pageLength;
  if (c->identity.paperSource == 3) {
    if (F + K > L) {
      const int64_t P = int64_t{c->printData.pageLength} - T - t->ignoreRasterBottom;
      if (P < 1) return fail(kIcmErrDrawArgument);
      if (P < 0x7FFFFFFF - F - K - T) {
        L = P * ((F + K + P - 1) / P);
      } else if (0x7FFFFFFF - T - F - K >= 0) {
        L = 0x7FFFFFFF - T;
      } else {
        return fail(kIcmErrDrawArgument);
      }
      ICM_SetPageLength(c, static_cast<int32_t>(L));
      c->pageGrown = 1;
    }
  } else if (int64_t{c->nextLine} >= c->printData.pageLength) {
    return fail(kIcmErrDrawArgument);
  }
  const int64_t E = L + T;
  // Gaps are filled with blank rasters, e.g. top 10, nextLine 0 and F 15 give rasters 10..14.
  for (int64_t line = std::max<int64_t>(c->nextLine, T); line < std::min(F, E); ++line)
    if (int rc = StoreBlank(c); rc != 0) return fail(rc);
  for (int64_t k = 0; k < K; ++k) {
    const int64_t line = F + k;
    if (line < T) continue;
    if (line >= E) break;
    uint8_t nonBlank = 0;
    if (uint32_t rc = RBM_SetRasterdata(c->rbm, c->writePosition, static_cast<int32_t>(d->bytesPerLine), d->rows,
                                        static_cast<int32_t>(k), 0, &nonBlank);
        rc != 0)
      return fail(static_cast<int>(rc));
    ++c->writePosition;
    if (c->features.tcPending != 0 && nonBlank != 0) {
      if (uint32_t rc = QZC_SendTCCommand(c->qzc, static_cast<uint32_t>(c->vpos)); rc != 0)
        return fail(static_cast<int>(rc));
      c->features.tcPending = 0;
    }
    if (int rc = ICM_Draw_Rasterdata(c); rc != 0) return fail(rc);
  }
  // nextLine advances past every line given, including ones dropped above.
  c->nextLine = static_cast<uint32_t>(F + K);
  return 0;
}

int ICM_EndPage(ICM_CONTEXT* c) {
  // After a drawing failure the page is closed and 0 returned, leaving the failed state.
  if (c->state == kIcmStateDrawFailed) {
    ICM_EndComplement(c);
    MLE_EndPage(c->mle);
    c->state = kIcmStatePageFailed;
    return 0;
  }
  if (c->state != kIcmStatePage) return kIcmErrEndPageState;
  // Job state is set before padding, so for paper source 3 the buffering end below is clipped to
  // the page length and the drain reaches the page's end.
  c->state = kIcmStateJob;
  int rc = 0;
  while (rc == 0 && c->writePosition < c->pageLength) rc = StoreBlank(c);
  if (rc == 0) {
    if (c->identity.paperSource == 3) ICM_Updata_Bufferingarea(c, c->mle);
    rc = ICM_Draw_Rasterdata(c);
  }
  ICM_EndComplement(c);
  MLE_EndPage(c->mle);
  if (rc != 0) c->state = kIcmStatePageFailed;
  return rc;
}

int ICM_GetValue_DROPPED_DOTS(ICM_CONTEXT* c, IRACS_DROPPED_DOTS* r) {
  if (c->state != kIcmStatePage) return kIcmErrQueryState;
  // Three counts per colour are zeroed. The page is then ended with the print stream and
  // notification replaced, so the query leaves the page ended and back in job state. The callbacks
  // are restored afterwards, and a null notification stays null.
  if (r->counts == nullptr) return 22;
  std::fill_n(r->counts, uint64_t{r->colors} * 3, uint64_t{0});
  // The page end's own walk, so what is counted is exactly what it would
  // send: the rasters stored so far, padded to the page length, and every
  // pass that prints them.
  IRACS_ENGINE_CALLBACKS& cb = c->callbacks;
  const auto send = cb.Send;
  const auto notify = cb.ComplementNotify;
  cb.Send = DropSend;
  if (notify != nullptr) cb.ComplementNotify = DropNotify;
  c->droppedDots = r->counts;
  c->droppedColors = r->colors;
  const int rc = ICM_EndPage(c);
  c->droppedDots = nullptr;
  c->droppedColors = 0;
  cb.Send = send;
  cb.ComplementNotify = notify;
  return rc;
}
