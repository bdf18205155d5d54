// The pass output loop: emits every pass whose rasters are all in the ring,
// head by head and slot by slot, as feed, position, raster header and rows
// (raw, run-length coded, or as one multi-row block), then steps the
// scheduler.
#include <algorithm>
#include <cstring>
#include <new>

#include "passengine/frontend/EngineMemory.h"
#include "passengine/output/Icm.h"
#include "passengine/output/IcmHeadPool.h"
#include "passengine/scheduler/MleQueries.h"

namespace {

constexpr uint16_t kEmpty = 0xFFFF;

int32_t RasterLine(const MLE_NOZZLE_INFO* b, int32_t row) {
  return static_cast<int32_t>(int64_t{row} * b->pitch + static_cast<int64_t>(b->headPosition));
}

uint8_t RowKind(const MLE_NOZZLE_INFO* b, int32_t row) {
  return b->states != nullptr ? b->states[row - b->firstNozzle] : 0;
}

uint16_t RowMask(const MLE_NOZZLE_INFO* b, int32_t row) {
  return b->masks != nullptr ? b->masks[row - b->firstNozzle] : kEmpty;
}

// The layers of a slot that hold a colour.
template <typename F>
int ForEachLayer(const ICM_CONTEXT* c, int32_t slot, F&& f) {
  for (int32_t l = 0; l < c->layerNum; ++l) {
    const uint16_t color = c->gridA[l * c->slotNum + slot];
    if (color == kEmpty) continue;
    if (int rc = f(static_cast<int32_t>(color), static_cast<int32_t>(c->gridB[l * c->slotNum + slot])); rc != 0)
      return rc;
  }
  return 0;
}

int NozzleInfo(ICM_CONTEXT* c, int32_t head, int32_t color, MLE_NOZZLE_INFO** b) {
  if (uint32_t rc = ICM_Scheduler().GetNozzleInfo(c->mle, head, color, b); rc != 0) return static_cast<int>(rc);
  // A shift count outside 1 .. overlapNum would index outside the ring's
  // sub-rows, the solid tables and the offset list.
  if ((*b)->subMask < 1 || (*b)->subMask > std::max<int16_t>(c->table->overlapNum, 1)) return kIcmErrUnsupported;
  return 0;
}

// What one head of one slot sends in the current pass.
struct HeadJob {
  int32_t slot;
  int32_t head;
  int32_t rows;       // nozzle rows of the head
  int32_t top;        // raster top
  uint32_t offset;    // first byte of the rows' data
  uint32_t bytes;     // bytes per row, even
  int32_t step;       // split count
  int32_t first;      // first row of this split
  uint8_t code;       // the split's code (split heads)
};

// The row of a ring line, whole: rows whose evened width reaches past the
// slot's spare byte are copied into `buffer` (a line buffer) with zeros
// behind.
const uint8_t* Source(const ICM_CONTEXT* c, const uint8_t* ring, const HeadJob& j, uint8_t* buffer) {
  const uint32_t slotBytes = c->rbm->slotStride;
  if (j.offset + j.bytes <= slotBytes) return ring + j.offset;
  const uint32_t have = j.offset < slotBytes ? slotBytes - j.offset : 0;
  std::memcpy(buffer, ring + j.offset, have);
  std::memset(buffer + have, 0, c->lineBufferSize - have);
  return buffer;
}

// The row as sent: `source` (the row as stored), through its mask into
// `buffer` when it has one.
const uint8_t* Masked(const ICM_STORED_ROW& r, const uint8_t* source, const HeadJob& j, uint8_t* buffer) {
  if (r.masker == nullptr) return source;
  r.masker(source, static_cast<int32_t>(j.bytes), &r.work, buffer);
  return buffer;
}

// The code a colour's rows carry on the head: the split's in split heads.
uint8_t RowCode(const ICM_CONTEXT* c, const HeadJob& j, int32_t color) {
  return c->features.split != 0 ? j.code : ICM_ComplementCode(c, color, j.head);
}

// Row `value` of the complement's mask table, repeated from the page's
// first byte, as the row's only mask.
int ComplementMask(ICM_CONTEXT* c, const HeadJob& j, uint32_t value, uint32_t* level) {
  const ICM_COMPLEMENT& lc = c->lnc;
  if (lc.maskTable == nullptr || lc.maskWidth == 0 || value >= lc.maskRows) return static_cast<int>(kPmcErrModel);
  PMM_MASK_WORK& w = c->mask.work;
  const int32_t repeat = c->repeatNum > 0 ? c->repeatNum : 1;
  w.mask1 = lc.maskTable + uint64_t{value} * lc.maskWidth;
  w.mask1Length = static_cast<int32_t>(lc.maskWidth);
  w.position1 = static_cast<int16_t>((j.top / repeat) % static_cast<int32_t>(lc.maskWidth));
  c->mask.masker = PMM_Masking_RasterData_pol;
  *level = 1;
  return 0;
}

// Sets up one data row (ring look-up, mask set-up) and hands it to `take`
// with the mask it gets, and the raster line, plane and sub-row it was read
// from; rows the ring cannot supply go to `emitNull`.
template <typename Take, typename EmitNull>
int SendRow(ICM_CONTEXT* c, const HeadJob& j, int32_t color, int32_t plane, MLE_NOZZLE_INFO* b, int32_t row,
            Take&& take, EmitNull&& emitNull) {
  uint8_t* ring = nullptr;
  if (RowKind(b, row) == 0 ||
      RBM_GetRasterdata(c->rbm, RasterLine(b, row), static_cast<int16_t>(plane), 0,
                        static_cast<int16_t>(b->subMask - 1), &ring) == 0 ||
      ring == nullptr) {
    return emitNull();
  }
  const bool complement = c->lnc.active != 0;
  const int32_t nozzle = row / std::max(j.step, 1);
  const uint8_t code = complement ? RowCode(c, j, color) : 0;
  // A lost nozzle prints nothing; the passes that share its rasters print
  // its dots through their complement masks.
  if (complement && ICM_ComplementLost(c, color, j.head, nozzle, code)) return emitNull();
  uint32_t level = 0;
  if (const uint32_t value = ICM_ComplementValue(c, nozzle); value != 0xFFFFFFFF) {
    if (int rc = ComplementMask(c, j, value, &level); rc != 0) return rc;
  } else {
    const uint16_t maskIndex = RowMask(b, row);
    if (maskIndex != kEmpty)
      ICM_SetReadingPositionPOLMaskInfo(&c->mask, c->pol, c->table->modelBytes6, c->table->modelBytes6Num, c->mle,
                                        j.slot, maskIndex);
    ICM_SetMaskInfo(j.top, row, color, b, c, &level);
  }
  const bool inPrev = b->prevOverlapMask != nullptr && row >= b->prevOverlapFirst && row < b->prevOverlapEnd;
  const bool inNext = b->nextOverlapMask != nullptr && row >= b->nextOverlapFirst && row < b->nextOverlapEnd;
  if (inPrev || inNext) {
    // A shared nozzle whose partner head is lost prints without the
    // connection mask. The look-up loads other nozzle blocks: this one is
    // loaded again.
    bool skip = false;
    if (c->lnc.valuesSet != 0) {
      skip = LNC_IsSkipOlMaskProc(c->complement, c->mle, static_cast<int16_t>(color), static_cast<int16_t>(j.head),
                                  static_cast<int16_t>(nozzle), static_cast<int8_t>(code)) != 0;
      if (int rc = NozzleInfo(c, j.head, color, &b); rc != 0) return rc;
    }
    uint8_t flag = 1;
    if (!skip) ICM_SetMaskInfoToHeadConnection(j.top, row, color, b, c, &flag, &level);
  }
  const ICM_STORED_ROW stored{ring, level != 0 ? c->mask.masker : nullptr, c->mask.work};
  return take(stored, RasterLine(b, row), static_cast<int16_t>(plane), static_cast<int16_t>(b->subMask - 1));
}

// Walks the rows j.first, j.first + step, ... of a head: null rows before,
// between and after the layers' blocks, data rows inside them, set up and
// handed to `take` as they are stored.
template <typename Take, typename EmitNull>
int WalkStoredRows(ICM_CONTEXT* c, const HeadJob& j, Take&& take, EmitNull&& emitNull) {
  int32_t k = j.first;
  const int rc = ForEachLayer(c, j.slot, [&](int32_t color, int32_t plane) {
    // The complement's values of this head and colour first: they load
    // other nozzle blocks.
    if (c->lnc.active != 0)
      if (int r = ICM_ComplementMasks(c, color, j.head, j.rows / std::max(j.step, 1), RowCode(c, j, color)); r != 0)
        return r;
    MLE_NOZZLE_INFO* b = nullptr;
    if (int r = NozzleInfo(c, j.head, color, &b); r != 0) return r;
    const int32_t first = std::max<int32_t>(b->firstNozzle, 0);
    const int32_t end = std::min<int32_t>(b->endNozzle, j.rows);
    for (; k < first && k < j.rows; k += j.step)
      if (int r = emitNull(); r != 0) return r;
    for (; k < end; k += j.step)
      if (int r = SendRow(c, j, color, plane, b, k, take, emitNull); r != 0) return r;
    return 0;
  });
  if (rc != 0) return rc;
  for (; k < j.rows; k += j.step)
    if (int r = emitNull(); r != 0) return r;
  return 0;
}

// The same walk with every data row read and masked on the spot, through
// the line buffer, and handed to `emit` as it is sent.
template <typename Emit, typename EmitNull>
int WalkRows(ICM_CONTEXT* c, const HeadJob& j, Emit&& emit, EmitNull&& emitNull) {
  return WalkStoredRows(
      c, j,
      [&](const ICM_STORED_ROW& r, int32_t, int16_t, int16_t) {
        return emit(Masked(r, Source(c, r.ring, j, c->lineBuffer), j, c->lineBuffer));
      },
      emitNull);
}

// The dots of a head's rows as they would be sent (each through its mask),
// added to the drained page's counts of the row's plane instead of sending
// the rows.
int CountRows(ICM_CONTEXT* c, const HeadJob& j) {
  const uint32_t bits = c->table->dotBits;
  return WalkStoredRows(
      c, j,
      [&](const ICM_STORED_ROW& r, int32_t, int16_t plane, int16_t) {
        if (plane >= 0 && static_cast<uint32_t>(plane) < c->droppedColors)
          QZC_CountRowDots(Masked(r, Source(c, r.ring, j, c->lineBuffer), j, c->lineBuffer), j.bytes, bits,
                           c->droppedDots + 3 * static_cast<uint32_t>(plane));
        return 0;
      },
      [] { return 0; });
}

// True when a head's rows are walked exactly as the run-length size estimate
// (ICM_IsRLECompress) counts them: one split, no missing-nozzle complement,
// and every layer's nozzle block inside the head, after the one before. Then
// the estimate can be added up during the walk that codes the rows.
bool WalkMatchesEstimate(ICM_CONTEXT* c, const HeadJob& j) {
  if (c->lnc.active != 0 || c->lnc.valuesSet != 0 || j.step != 1 || j.first != 0) return false;
  int32_t at = 0;
  bool match = true;
  ForEachLayer(c, j.slot, [&](int32_t color, int32_t) {
    MLE_NOZZLE_INFO* b = nullptr;
    if (NozzleInfo(c, j.head, color, &b) != 0 || b->firstNozzle < at || b->firstNozzle > j.rows ||
        b->endNozzle > j.rows) {
      match = false;
      return 1;
    }
    at = std::max(b->firstNozzle, b->endNozzle);
    return 0;
  });
  return match;
}

// A data row's count as stored (before its mask) is noted on the ring's
// row, so that the other passes printing the same raster, which mask it
// their own way, do not count it again. The note holds the row's place and
// width (key) and the coder's parameter (tag, above the count). A count
// that stopped past its budget is not noted; a noted count serves any
// budget (above it means the same to the caller).
uint64_t NoteKey(const HeadJob& j) { return uint64_t{1} << 63 | uint64_t{j.offset} << 32 | j.bytes; }
uint64_t NoteTag(const ICM_CONTEXT* c) { return uint64_t{static_cast<uint8_t>(c->qzc->table->rleParameter)} << 32; }

// Room for a head's held rows: one slot of `stride` bytes per row (the
// coder's room for the head's row width), one size and one record per row,
// kept for the job; false when they cannot be had.
bool HeldRows(ICM_CONTEXT* c, int32_t rows, uint64_t stride) {
  if (rows < 0 || stride > UINT32_MAX) return false;
  const uint64_t n = static_cast<uint32_t>(rows);
  if (c->heldCapacity >= n && c->heldBytes >= n * stride && c->heldRows != nullptr) return true;
  EngineFree(&c->callbacks, c->heldSizes);
  EngineFree(&c->callbacks, c->heldWork);
  EngineFree(&c->callbacks, c->heldRows);
  c->heldCapacity = 0;
  c->heldBytes = 0;
  const uint64_t bytes = n * std::max<uint64_t>(stride, c->qzc->rowCapacity);
  c->heldSizes = EngineAlloc<uint32_t>(&c->callbacks, n);
  c->heldWork = EngineAlloc<ICM_HELD_ROW>(&c->callbacks, n);
  c->heldRows = EngineAlloc<uint8_t>(&c->callbacks, bytes);
  if (c->heldSizes == nullptr || c->heldWork == nullptr || c->heldRows == nullptr) {
    EngineFree(&c->callbacks, c->heldSizes);
    EngineFree(&c->callbacks, c->heldWork);
    EngineFree(&c->callbacks, c->heldRows);
    return false;
  }
  c->heldCapacity = static_cast<uint32_t>(n);
  c->heldBytes = bytes;
  return true;
}

// The head workers and their line buffers, made for the first head that
// wants them. When they cannot be had the job codes on the calling thread
// alone.
IcmHeadPool* HeadPool(ICM_CONTEXT* c) {
  if (c->headPool != nullptr || c->headLanes < 2) return c->headPool;
  auto* pool = new (std::nothrow) IcmHeadPool(c->headLanes);
  if (pool != nullptr) {
    const int lanes = pool->Start();
    if (lanes > 1)
      c->laneBuffers = EngineAlloc<uint8_t>(&c->callbacks, uint64_t{static_cast<uint32_t>(lanes - 1)} * c->lineBufferSize);
    if (c->laneBuffers != nullptr) {
      c->headPool = pool;
      return pool;
    }
    delete pool;
  }
  c->headLanes = 1;
  return nullptr;
}

// What every lane coding a head's rows shares, read only.
struct HeadCoding {
  ICM_CONTEXT* c;
  const HeadJob* j;
  uint64_t stride;  // bytes of a row's slot
  uint64_t raw;     // the head's raw size: the most a count needs
};

// Reads held data row `i` whole, counts it as stored when it gets a mask
// (unless its note gave the count), masks it and codes it into its slot,
// through the line buffer of `lane`. It reads the ring, the mask rows and
// the coder's settings, and writes only the row's record and slot, so the
// rows of a head run side by side.
void CodeHeldRow(void* argument, uint32_t i, int lane) {
  const HeadCoding& h = *static_cast<const HeadCoding*>(argument);
  const ICM_CONTEXT* c = h.c;
  ICM_HELD_ROW& r = c->heldWork[i];
  if (r.row.ring == nullptr) return;
  uint8_t* buffer = lane == 0 ? c->lineBuffer : c->laneBuffers + uint64_t{static_cast<uint32_t>(lane - 1)} * c->lineBufferSize;
  const uint8_t* row = Source(c, r.row.ring, *h.j, buffer);
  if (r.row.masker != nullptr && r.noted == 0)
    r.stored = QZC_ClacRunLengthEncodingSizeWithin(c->qzc, row, h.j->bytes, h.raw);
  r.coded = QZC_EncodeRow(c->qzc, Masked(r.row, row, *h.j, buffer), h.j->bytes, c->heldRows + uint64_t{i} * h.stride,
                          h.stride);
}

// The single-row form of a head whose rows may go run-length coded, with
// every row coded once. The walk sets every row up in order (ring look-up,
// mask set-up, the note of a masked row's count) and records it; the rows
// are then counted, masked and coded into their slots of the held buffer,
// by the head workers side by side when the head is large enough. In row
// order this thread then adds up the size estimate that picks the form,
// which counts the rows as stored, before any mask (a row sent unmasked is
// its own estimate, a masked one is counted before its mask), and stops
// where the walk that codes row by row would stop. Within the raw size the
// coded header and the held rows go out (*form 1); past it *form is 0, for
// the caller to send the head raw. *form -1: the held buffer cannot be had
// or hold the head, nothing was sent, the caller estimates first. Where the
// estimate stops, the mask reading positions are left as that row's set-up
// left them, as if the walk had stopped there.
int SendCodedOnce(ICM_CONTEXT* c, const HeadJob& j, uint8_t code, int32_t rows, int* form) {
  constexpr int kPastRaw = -1;
  constexpr int kNoRoom = -2;
  *form = -1;
  const uint64_t stride = QZC_RowCapacity(j.bytes, c->qzc->table->rleParameter);
  if (!HeldRows(c, rows, stride)) return 0;
  const uint64_t raw = uint64_t{static_cast<uint32_t>(rows)} * j.bytes;
  const uint64_t key = NoteKey(j);
  const uint64_t tag = NoteTag(c);
  uint32_t count = 0;
  const auto next = [&]() -> ICM_HELD_ROW* {
    if (count >= c->heldCapacity) return nullptr;
    ICM_HELD_ROW* r = &c->heldWork[count++];
    *r = ICM_HELD_ROW{};
    return r;
  };
  const int walked = WalkStoredRows(
      c, j,
      [&](const ICM_STORED_ROW& stored, int32_t line, int16_t plane, int16_t subRow) {
        ICM_HELD_ROW* r = next();
        if (r == nullptr) return kNoRoom;
        r->row = stored;
        std::memcpy(r->reading, c->mask.reading, sizeof r->reading);
        if (stored.masker != nullptr && j.offset < (1u << 31)) {
          r->note = RBM_GetRowNote(c->rbm, line, plane, 0, subRow);
          if (r->note != nullptr && r->note[0] == key && (r->note[1] & ~uint64_t{0xFFFFFFFF}) == tag) {
            r->stored = static_cast<uint32_t>(r->note[1]);
            r->noted = 1;
          }
        }
        return 0;
      },
      [&]() {
        ICM_HELD_ROW* r = next();
        if (r == nullptr) return kNoRoom;
        std::memcpy(r->reading, c->mask.reading, sizeof r->reading);
        return 0;
      });
  HeadCoding h{c, &j, stride, raw};
  IcmHeadPool* pool = raw >= c->headPoolFrom ? HeadPool(c) : nullptr;
  if (pool != nullptr) pool->Run(count, CodeHeldRow, &h);
  uint64_t estimate = 0;
  uint64_t zero = UINT64_MAX;
  int stop = 0;
  uint32_t i = 0;
  for (; i < count; ++i) {
    ICM_HELD_ROW& r = c->heldWork[i];
    if (r.row.ring == nullptr) {
      if (zero == UINT64_MAX) zero = QZC_ClacRunLengthEncodingSize(c->qzc, c->zeroBuffer, j.bytes);
      estimate += zero;
      c->heldSizes[i] = kQzcHeldHeaderRow;
    } else {
      if (pool == nullptr) CodeHeldRow(&h, i, 0);
      if (r.row.masker != nullptr) {
        const uint64_t budget = raw >= estimate ? raw - estimate : 0;
        if (r.noted == 0 && r.note != nullptr && r.stored <= budget) {
          r.note[0] = key;
          r.note[1] = tag | r.stored;
        }
        estimate += r.stored;
        if (estimate > raw) {
          stop = kPastRaw;
          break;
        }
      }
      if (r.coded == kQzcNotEncoded) {
        stop = kNoRoom;
        break;
      }
      if (r.row.masker == nullptr) estimate += r.coded;
      c->heldSizes[i] = r.coded;
    }
    if (estimate > raw) {
      stop = kPastRaw;
      break;
    }
  }
  if (stop != 0) {
    std::memcpy(c->mask.reading, c->heldWork[i].reading, sizeof c->mask.reading);
    *form = stop == kPastRaw ? 0 : -1;
    return 0;
  }
  if (walked == kNoRoom) return 0;
  if (walked != 0) return walked;
  *form = 1;
  const int rc =
      static_cast<int>(QZC_SendRasterImage_head(c->qzc, code, static_cast<int32_t>(j.bytes), rows, 1, c->zeroBuffer));
  if (rc != 0) return rc;
  return static_cast<int>(QZC_SendHeldRows(c->qzc, c->heldRows, c->heldBytes, stride, c->heldSizes, count));
}

uint32_t SplitCount(const ICM_CONTEXT* c) {
  const RSC_SPLIT_RECORD* r = c->table->splitRecord;
  return c->features.split != 0 && r != nullptr && r->splitNum > 0 ? r->splitNum : 1;
}

// Slot code of split j of a head; 255 skips the split.
uint8_t SlotCode(const ICM_CONTEXT* c, int32_t slot, int32_t head, uint32_t j) {
  if (c->features.split == 0) return c->slotCodes[head * c->slotNum + slot];
  const RSC_SPLIT_RECORD* r = c->table->splitRecord;
  const uint32_t n = SplitCount(c);
  const uint64_t at = (uint64_t{static_cast<uint32_t>(c->table->colorNum)} * static_cast<uint32_t>(head) +
                       static_cast<uint32_t>(c->splitPositions[slot])) * n + j;
  const uint64_t size = uint64_t{static_cast<uint32_t>(std::max<int16_t>(c->table->colorNum, 0))} *
                        static_cast<uint32_t>(std::max(c->headNum, 0)) * n;
  return r != nullptr && r->codes != nullptr && at < size ? r->codes[at] : 255;
}

bool GradationPerSplit(const ICM_CONTEXT* c) {
  return c->features.split != 0 && c->table->splitRecord != nullptr && c->table->splitRecord->value == 2;
}

// Every non-blank head of every slot in the current pass, in one of the two
// raster forms.
int SendPass(ICM_CONTEXT* c, bool multiRow) {
  const RSC_ICM_TABLE* t = c->table;
  if (uint32_t rc = ICM_Scheduler().MakeHeadTable(c->mle); rc != 0) return static_cast<int>(rc);
  if (c->slotNum < 1) return 0;
  const uint32_t n = SplitCount(c);
  const uint32_t gradCount = static_cast<uint32_t>(std::max<int16_t>(t->modelBytes5Num, 0));
  bool moved = false;
  for (int32_t s = 0; s < c->slotNum; ++s) {
    ICM_SetGradDisPOLMaskInfo(&c->mask.gradationIndex, gradCount, c->mle, s, 0);
    for (int32_t h = 0; h < c->headNum; ++h) {
      uint8_t blank = 1;
      uint32_t left = 0, right = 0;
      uint16_t shift = 0;
      ICM_IsBlank(s, h, c, &blank, &left, &right, &shift);
      if (blank != 0) continue;
      if (!moved) {
        if (uint32_t rc = QZC_SendVPos(c->qzc, MLE_GetVPos(c->mle), MLE_IsLastPass(c->mle)); rc != 0)
          return static_cast<int>(rc);
        moved = true;
      }
      HeadJob j{};
      j.slot = s;
      j.head = h;
      j.rows = t->headNumRef != nullptr && t->headNumRef->headNozzles != nullptr ? t->headNumRef->headNozzles[h] : 0;
      j.top = static_cast<int32_t>(RBM_CalcRasterTop(c->rbm, left));
      const int32_t hpos = ICM_Calc_hpos(c->rbm, c, static_cast<int16_t>(shift), j.top);
      RBM_CalcRasterGraphicsWidth(c->rbm, j.top, right, &j.offset, &j.bytes);
      if ((j.bytes & 1) != 0) {
        c->lineBuffer[j.bytes] = 0;
        ++j.bytes;
      }
      j.step = static_cast<int32_t>(n);
      // Rows that may go coded in the single-row form are coded once, the
      // form picked on the way; else the estimate picks it first.
      // A drained page only counts its rows: no form to pick.
      const bool counting = c->droppedDots != nullptr;
      const bool codedOnce = !counting && !multiRow && t->multiRowRaster == 0 && t->overlapNum < 2 &&
                             QZC_CheckCompress(c->qzc) && WalkMatchesEstimate(c, j);
      const uint8_t compress = counting || multiRow || codedOnce ? 1 : ICM_IsRLECompress(c, s, h, j.top, j.bytes);
      const int32_t rows = j.rows / static_cast<int32_t>(n);
      for (uint32_t split = 0; split < n; ++split) {
        const uint8_t code = SlotCode(c, s, h, split);
        if (code == 255) continue;
        if (GradationPerSplit(c))
          ICM_SetGradDisPOLMaskInfo(&c->mask.gradationIndex, gradCount, c->mle, s, static_cast<int32_t>(n - 1 - split));
        j.first = static_cast<int32_t>(split);
        j.code = code;
        if (counting) {
          if (int rc = CountRows(c, j); rc != 0) return rc;
          continue;
        }
        if (uint32_t rc = QZC_SendHPos(c->qzc, hpos); rc != 0) return static_cast<int>(rc);
        int rc = 0;
        if (multiRow) {
          uint64_t size = 0;
          rc = WalkRows(
              c, j,
              [&](const uint8_t* row) {
                const uint32_t w = QZC_EncodeRastergraphics(c->qzc, row, j.bytes);
                if (w == kQzcNotEncoded) return static_cast<int>(kQzcErrCapacity);
                size += w;
                return 0;
              },
              [&]() {
                const uint32_t w = QZC_EncodeNullRastergraphics(c->qzc, j.bytes);
                if (w == kQzcNotEncoded) return static_cast<int>(kQzcErrCapacity);
                size += w;
                return 0;
              });
          if (rc == 0 && size > 0xFFFFFFFFull) rc = static_cast<int>(kQzcErrCapacity);
          if (rc == 0)
            rc = static_cast<int>(QZC_SendRasterImage_head_multi(c->qzc, h + 1, code, j.bytes,
                                                                 static_cast<uint32_t>(size),
                                                                 static_cast<uint32_t>(rows), 1));
          if (rc == 0) rc = static_cast<int>(QZC_SendRasterImage_data_multi(c->qzc, nullptr));
        } else {
          int form = -1;
          if (codedOnce) rc = SendCodedOnce(c, j, code, rows, &form);
          if (rc != 0 || form == 1) {
            if (rc == 0) rc = static_cast<int>(QZC_SendCR(c->qzc));
            if (rc != 0) return rc;
            continue;
          }
          const uint8_t rowForm = form == 0 ? 0 : codedOnce ? ICM_IsRLECompress(c, s, h, j.top, j.bytes) : compress;
          rc = t->multiRowRaster != 0
                   ? static_cast<int>(QZC_SendRasterImage_head_multi(c->qzc, h + 1, code, j.bytes,
                                                                     static_cast<uint32_t>(rows) * j.bytes,
                                                                     static_cast<uint32_t>(rows), 0))
                   : static_cast<int>(QZC_SendRasterImage_head(c->qzc, code, static_cast<int32_t>(j.bytes), rows,
                                                               rowForm, c->zeroBuffer));
          if (rc == 0)
            rc = WalkRows(
                c, j, [&](const uint8_t* row) { return ICM_Set_Rasterdata(t, c->qzc, row); },
                [&]() { return ICM_Set_NullRasterdata(t, c->zeroBuffer, c->qzc); });
        }
        if (rc == 0) rc = static_cast<int>(QZC_SendCR(c->qzc));
        if (rc != 0) return rc;
      }
    }
  }
  return 0;
}

int EndOfPass(ICM_CONTEXT* c) {
  uint32_t vpos = static_cast<uint32_t>(c->vpos);
  uint8_t end = 0;
  ICM_ComplementNext(c);
  if (uint32_t rc = ICM_Scheduler().Next(c->mle, &vpos, &end); rc != 0) return static_cast<int>(rc);
  c->done = end;
  c->vpos = static_cast<int32_t>(vpos);
  ++c->passCount;
  ICM_Updata_Bufferingarea(c, c->mle);
  if (c->arc != nullptr) ICM_Calc_ARC_vpos(c, MLE_GetVPos(c->mle));
  const RSC_RECORD2000* r = c->table->record2000;
  if (c->offsetList != nullptr && r != nullptr && r->n > 0 && r->values != nullptr) {
    ICM_OFFSET_LIST& o = *c->offsetList;
    ++o.counter;
    if (o.index < r->n && o.counter >= r->values[o.index]) {
      o.counter = 0;
      o.index = static_cast<uint16_t>((o.index + 1) % r->n);
    }
  }
  return 0;
}

}  // namespace

int ICM_Draw_Rasterdata(ICM_CONTEXT* c) {
  for (;;) {
    if (c->writePosition < c->bufferingEnd || c->done != 0) return 0;
    // Auto bottom: once the page is stored, a page whose last band holds no
    // data switches to the auto-bottom weave.
    ICM_AUTO_BOTTOM* ab = c->autoBottom;
    if (c->features.autoBottom != 0 && ab != nullptr && ab->present != 0 && ab->used == 0 &&
        c->writePosition >= c->pageLength) {
      ab->used = 1;
      const int32_t from = ab->top + ab->bottom;
      if (RBM_SearchNextRaster(c->rbm, from, c->writePosition - from) < 0 &&
          RBM_SearchNextRaster(c->rbm, ab->top, ab->bottom) >= 0) {
        if (c->blankSkip != nullptr) c->blankSkip->active = 0;
        uint32_t vpos = 0;
        if (uint32_t rc = ICM_Scheduler().ChangeMicroWeaveLogic(c->mle, 3, 0, &vpos); rc != 0)
          return static_cast<int>(rc);
        ICM_ResetComplement(c);
        c->vpos = static_cast<int32_t>(vpos);
        ICM_Updata_Bufferingarea(c, c->mle);
        continue;
      }
    }
    if (c->pageGrown != 0) {
      c->pageGrown = 0;
      uint32_t vpos = 0;
      if (uint32_t rc = ICM_Scheduler().ChangeMicroWeaveLogic(c->mle, -1, static_cast<uint32_t>(c->pageLength), &vpos);
          rc != 0)
        return static_cast<int>(rc);
      ICM_ResetComplement(c);
      if (uint32_t rc = PMM_ReAlloc_POLMaskPattern(c->pol, c->mle, &c->callbacks); rc != 0)
        return static_cast<int>(rc);
      if (static_cast<int32_t>(vpos) > c->vpos) {
        c->vpos = static_cast<int32_t>(vpos);
        ICM_Updata_Bufferingarea(c, c->mle);
        return 0;
      }
      if (static_cast<int32_t>(vpos) < c->vpos) return kIcmErrPageShrunk;
    }
    if (MLE_IsInsertNullPass(c->mle, c->passCount) != 0) {
      if (uint32_t rc = QZC_SendVPosZero(c->qzc); rc != 0) return static_cast<int>(rc);
      ++c->passCount;
      continue;
    }
    if (int rc = ICM_ComplementPass(c); rc != 0) return rc;
    const bool multiRow = QZC_CheckCompress(c->qzc) && c->table->multiRowRaster != 0;
    if (int rc = SendPass(c, multiRow); rc != 0) return rc;
    if (int rc = EndOfPass(c); rc != 0) return rc;
  }
}

void ICM_IsBlank(int32_t slot, int32_t head, ICM_CONTEXT* c, uint8_t* blank, uint32_t* leftSpace,
                 uint32_t* rightSpace, uint16_t* shift) {
  int32_t left = static_cast<int32_t>(c->rbm->subRowLength);
  int32_t right = left;
  *blank = 1;
  *shift = 0;
  ForEachLayer(c, slot, [&](int32_t color, int32_t plane) {
    MLE_NOZZLE_INFO* b = nullptr;
    // A block the scheduler cannot give, or with a shift count outside the
    // ring's sub-rows, prints nothing.
    if (NozzleInfo(c, head, color, &b) != 0) return 0;
    *shift = static_cast<uint16_t>(b->subMask - 1);
    for (int32_t row = b->firstNozzle; row < b->endNozzle; ++row) {
      int32_t lead = 0;
      uint32_t trail = 0;
      if (RowKind(b, row) != 0 && RBM_GetSpacesize(c->rbm, RasterLine(b, row), static_cast<int16_t>(plane), 0,
                                                   static_cast<int16_t>(*shift), &lead, &trail) != 0) {
        *blank = 0;
        left = std::min(left, lead);
        right = std::min(right, static_cast<int32_t>(trail));
      }
    }
    return 0;
  });
  *leftSpace = static_cast<uint32_t>(std::max(left, 0));
  *rightSpace = static_cast<uint32_t>(std::max(right, 0));
}

int32_t ICM_Calc_hpos(const RBM_CONTEXT* rbm, const ICM_CONTEXT* c, int32_t shift, int32_t rasterTop) {
  const RSC_ICM_TABLE* t = c->table;
  int64_t x = RBM_GetLeftOffset(rbm);
  if (rasterTop > 0 && t->dotBits != 0) x += int64_t{rasterTop} * 8 / t->dotBits;
  const RSC_RECORD2000* r = t->record2000;
  if (c->offsetList == nullptr || r == nullptr || t->horizontalResolution == 0)
    return static_cast<int32_t>(static_cast<int16_t>(shift) + x);
  const int64_t at = int64_t{t->overlapNum} * c->offsetList->index + shift;
  const int64_t size = int64_t{r->n} * std::max<int16_t>(t->overlapNum, 0);
  const int64_t offset = r->overlaps != nullptr && at >= 0 && at < size ? static_cast<int16_t>(r->overlaps[at]) : 0;
  return static_cast<int32_t>(int64_t{r->value} * x / t->horizontalResolution + offset);
}

uint8_t ICM_IsRLECompress(ICM_CONTEXT* c, int32_t slot, int32_t head, int32_t rasterTop, uint32_t bytes) {
  const RSC_ICM_TABLE* t = c->table;
  if (t->overlapNum >= 2 || t->multiRowRaster != 0) return 1;
  const int32_t rows = t->headNumRef != nullptr && t->headNumRef->headNozzles != nullptr
                           ? t->headNumRef->headNozzles[head]
                           : 0;
  const uint64_t raw = uint64_t{static_cast<uint32_t>(std::max(rows, 0))} * bytes;
  uint64_t estimate = 0;
  uint64_t zero = UINT64_MAX;
  const auto z = [&]() {
    if (zero == UINT64_MAX) zero = QZC_ClacRunLengthEncodingSize(c->qzc, c->zeroBuffer, bytes);
    return zero;
  };
  int32_t current = 0;
  bool stop = false;
  HeadJob j{};
  j.slot = slot;
  j.head = head;
  j.bytes = bytes;
  uint32_t count = 0;
  RBM_CalcRasterGraphicsWidth(c->rbm, rasterTop, 0, &j.offset, &count);
  ForEachLayer(c, slot, [&](int32_t color, int32_t plane) {
    MLE_NOZZLE_INFO* b = nullptr;
    if (NozzleInfo(c, head, color, &b) != 0) return 0;
    for (; current < b->firstNozzle; ++current) estimate += z();
    if (b->endNozzle <= b->firstNozzle) {
      current = std::max<int32_t>(current, b->firstNozzle);
      return 0;
    }
    if (estimate > raw) {
      stop = true;
      return 1;
    }
    for (int32_t row = b->firstNozzle; row < b->endNozzle; ++row) {
      uint8_t* ring = nullptr;
      if (RowKind(b, row) != 0 &&
          RBM_GetRasterdata(c->rbm, RasterLine(b, row), static_cast<int16_t>(plane), 0,
                            static_cast<int16_t>(b->subMask - 1), &ring) != 0 &&
          ring != nullptr) {
        // Counting stops once the head's raw size is passed: the answer is
        // then "raw" whatever the rest of the row holds.
        const uint64_t budget = raw >= estimate ? raw - estimate : 0;
        estimate += QZC_ClacRunLengthEncodingSizeWithin(c->qzc, Source(c, ring, j, c->lineBuffer), bytes, budget);
      } else {
        estimate += z();
      }
      if (row + 1 < b->endNozzle && estimate > raw) {
        stop = true;
        return 1;
      }
    }
    current = b->endNozzle;
    return 0;
  });
  if (stop) return 0;
  for (; current < rows; ++current) estimate += z();
  return estimate <= raw ? 1 : 0;
}

int ICM_Set_Rasterdata(const RSC_ICM_TABLE* table, QZC_CONTEXT* qzc, const uint8_t* row) {
  return static_cast<int>(table->multiRowRaster == 0 ? QZC_SendRasterImage_data(qzc, row, 0)
                                                      : QZC_SendRasterImage_data_multi(qzc, row));
}

int ICM_Set_NullRasterdata(const RSC_ICM_TABLE* table, const uint8_t* zeroRow, QZC_CONTEXT* qzc) {
  return static_cast<int>(table->multiRowRaster == 0 ? QZC_SendRasterImage_data(qzc, zeroRow, 1)
                                                      : QZC_SendRasterImage_data_multi(qzc, zeroRow));
}

void ICM_EndHeadWork(ICM_CONTEXT* c) {
  delete c->headPool;
  c->headPool = nullptr;
  EngineFree(&c->callbacks, c->laneBuffers);
  EngineFree(&c->callbacks, c->heldSizes);
  EngineFree(&c->callbacks, c->heldWork);
  EngineFree(&c->callbacks, c->heldRows);
  c->heldCapacity = 0;
  c->heldBytes = 0;
}
