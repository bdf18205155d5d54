// The raster ring: construction, page start with its lookup tables, storing
// and reading lines. The nine expansion routines are one template,
// instantiated per supported (q, K) from one table.
#include "passengine/output/RasterRing.h"

#include <cstddef>
#include <cstring>

#include "passengine/frontend/EngineMemory.h"

namespace {

// Sub-row j of one group of Q input bytes is the OR of table (j, t) over the
// group's bytes; its high byte joins the current output byte, its low byte
// starts the next one. A partial group at the start (group phase n) uses
// positions n ... Q - 1, a partial group at the end positions 0, 1, ...
template <uint32_t Q, uint32_t K>
void Expand(const RBM_CONTEXT* c, const uint8_t* src, uint8_t* dst) {
  // Each source byte is read once per sub-row; the K sub-rows of one slot lie subRowDistance bytes
  // apart, because each sub-row plane of a ring holds all H slots.
  const uint32_t w = c->lineBytes;
  // For (1, 1) with no sub-byte shift, BuildTables would give tab[v] = v << 8, so each output byte
  // equals its source byte and the tables can be skipped.
  if constexpr (Q == 1 && K == 1) {
    // Whole bytes and no dot shift: the sub-row is the line itself, with
    // the zero byte the shifted form would carry behind it.
    if (c->subByte == 0) {
      std::memcpy(dst, src, w);
      dst[w] = 0;
      return;
    }
  }
  for (uint32_t j = 0; j < K; ++j) {
    const uint16_t* tab = c->tables + std::size_t{j} * Q * 256;
    uint8_t* out = dst + std::size_t{j} * c->subRowDistance;
    // emit ORs into out[0] and overwrites out[1], so only the first byte needs clearing here; each
    // group's low byte becomes the next group's starting byte, and the last group writes one byte
    // past its own.
    out[0] = 0;
    uint32_t i = 0;
    const auto emit = [&out](uint32_t v) {
      out[0] = static_cast<uint8_t>(out[0] | (v >> 8));
      out[1] = static_cast<uint8_t>(v);
      ++out;
    };
    // Worked case Q = 2, groupPhase 1, w = 5: src[0] goes through position 1 alone, then src[1..2]
    // and src[3..4] form full groups, no tail remains, and three bytes are emitted.
    if (c->groupPhase != 0) {
      uint32_t v = 0;
      for (uint32_t t = c->groupPhase; t < Q && i < w; ++t, ++i) v |= tab[t * 256 + src[i]];
      emit(v);
    }
    for (; i + Q <= w; i += Q) {
      uint32_t v = 0;
      for (uint32_t t = 0; t < Q; ++t) v |= tab[t * 256 + src[i + t]];
      emit(v);
    }
    // A tail shorter than Q uses positions from 0; the loop stops at w, so t stays below Q.
    if (i < w) {
      uint32_t v = 0;
      for (uint32_t t = 0; i < w; ++t, ++i) v |= tab[t * 256 + src[i]];
      emit(v);
    }
  }
}

struct Expansion {
  uint32_t q;
  uint32_t k;
  RBM_EXPAND_FUNC routine;
};

// Searched by RBM_ExpansionFor; a (q, K) pair not listed here makes the constructor fail with
// kRbmErrKind.
constexpr Expansion kExpansions[] = {
    {1, 1, Expand<1, 1>}, {1, 2, Expand<1, 2>}, {1, 4, Expand<1, 4>}, {2, 2, Expand<2, 2>},    {2, 4, Expand<2, 4>},
    {2, 8, Expand<2, 8>}, {4, 4, Expand<4, 4>}, {8, 8, Expand<8, 8>}, {16, 16, Expand<16, 16>},
};

// Blank bits are packed eight colours to a byte per group: colorNum 9 takes 2 bytes.
uint32_t ColorBytes(const RBM_CONTEXT* c) { return (static_cast<uint32_t>(c->colorNum) + 7) / 8; }

// Blank map layout: one row of blankStride bytes per slot, ColorBytes bytes per group within it,
// and bit color % 8 within the byte.
uint8_t* BlankByte(const RBM_CONTEXT* c, uint32_t slot, uint32_t group, uint32_t color) {
  return c->blankMap + std::size_t{slot} * c->blankStride + group * ColorBytes(c) + color / 8;
}

// Slot of a stored line, when the line, colour, group and sub-row are in
// range and the line holds data of that colour; else -1.
int64_t DataSlot(const RBM_CONTEXT* c, int32_t line, int16_t color, int16_t group, int16_t subRow) {
  if (line < 0 || color < 0 || color >= c->colorNum || group < 0 || group >= c->planeGroups || subRow < 0 ||
      subRow >= c->subRows) {
    return -1;
  }
  // The line number itself is not kept, so line and line + H address the same slot and read
  // whichever of them was stored last.
  const uint32_t slot = static_cast<uint32_t>(line) % c->ringHeight;
  const uint8_t bit = static_cast<uint8_t>(1u << (color % 8));
  return (*BlankByte(c, slot, static_cast<uint32_t>(group), static_cast<uint32_t>(color)) & bit) != 0 ? static_cast<int64_t>(slot) : -1;
}

// Words of the notes: two per ring, sub-row and slot.
uint64_t NoteWords(const RBM_CONTEXT* c) {
  // Sized like the rings: colorNum × planeGroups rings, K sub-rows each, H slots each, two words
  // per slot.
  return 2 * static_cast<uint64_t>(c->colorNum) * static_cast<uint64_t>(c->planeGroups) * c->subRows * c->ringHeight;
}

// Forgets the notes of every sub-row stored in a slot.
void ForgetNotes(RBM_CONTEXT* c, uint32_t slot) {
  if (c->notes == nullptr) return;
  // The note of row r at a slot lies at word 2 × (r × H + slot), with r = ring × K + sub-row, the
  // same index RBM_GetRowNote uses.
  const uint64_t rows = static_cast<uint64_t>(c->colorNum) * static_cast<uint64_t>(c->planeGroups) * c->subRows;
  for (uint64_t r = 0; r < rows; ++r) {
    uint64_t* note = c->notes + 2 * (r * c->ringHeight + slot);
    note[0] = note[1] = 0;
  }
}

std::size_t RingIndex(const RBM_CONTEXT* c, int16_t group, int16_t color) {
  return static_cast<std::size_t>(group) * static_cast<std::size_t>(c->colorNum) + static_cast<std::size_t>(color);
}

// Tables for the remainder r (dots within a byte): sub-row j takes the dots
// p_j, p_j + K, ... of a group of q bytes; the m-th of them goes to bit
// position m x (K / q) x b of the sub-row's byte, and the assembled byte is
// shifted right by s_j bits over a 16-bit value.
void BuildTables(RBM_CONTEXT* c, uint32_t r) {
  // Example q = 1, K = 2, b = 1, r = 0, j = 1: p = 1, so dots 1, 3, 5, 7 land at bit positions 0,
  // 2, 4, 6 from the top, byte 0xFF assembles to 0xAA, and with shift 0 the entry is 0xAA00.
  const uint32_t q = c->repeat, k = c->subRows, b = c->bits;
  const uint32_t dotsPerByte = 8 / b;
  const uint32_t dotMask = (1u << b) - 1;
  for (uint32_t j = 0; j < k; ++j) {
    // p is the first dot of the group that this sub-row prints; a remainder r rotates which
    // sub-row starts at dot 0 by r % K.
    const uint32_t p = r == 0 ? j : (k + j - (r % k)) % k;
    const uint32_t s = RBM_SubRowShiftDots(r, j, q, k) * b;
    for (uint32_t t = 0; t < q; ++t) {
      uint16_t* tab = c->tables + (std::size_t{j} * q + t) * 256;
      for (uint32_t v = 0; v < 256; ++v) {
        uint32_t assembled = 0;
        for (uint32_t d = 0; d < dotsPerByte; ++d) {
          const uint32_t dot = t * dotsPerByte + d;
          // Dots before p or off the K-step belong to other sub-rows.
          if (dot < p || (dot - p) % k != 0) continue;
          const uint32_t position = (dot - p) / k * (k / q) * b;
          // Dots are taken from the source byte's most significant bits first.
          const uint32_t value = (v >> (8 - (d + 1) * b)) & dotMask;
          assembled |= value << (8 - position - b);
        }
        // Shifting the 8-bit result left by 8 - s leaves it in the high byte moved right by s
        // bits; the bits pushed out fall in the low byte, which Expand writes as the next output
        // byte.
        tab[v] = static_cast<uint16_t>(assembled << (8 - s));
      }
    }
  }
}

}  // namespace

const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat1 = Expand<1, 1>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat1_ol2 = Expand<1, 2>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat1_ol4 = Expand<1, 4>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat2 = Expand<2, 2>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat2_ol4 = Expand<2, 4>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat2_ol8 = Expand<2, 8>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat4 = Expand<4, 4>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat8 = Expand<8, 8>;
const RBM_EXPAND_FUNC RBM_Masking_RasterData_repeat16 = Expand<16, 16>;

// Linear search over the nine entries; null for any pair not listed.
RBM_EXPAND_FUNC RBM_ExpansionFor(uint32_t q, uint32_t k) {
  for (const Expansion& e : kExpansions) {
    if (e.q == q && e.k == k) return e.routine;
  }
  return nullptr;
}

uint32_t RBM_Constructor(RBM_CONTEXT** out, uint32_t lineBytes, int16_t colorNum, int8_t planeGroups,
                         uint32_t ringHeight, RSC_CONTEXT* rsc, uint32_t* subRowLength,
                         const IRACS_ENGINE_CALLBACKS* callbacks) {
  *out = nullptr;
  // Every failure after this point goes through RBM_Destructor before returning, and *out stays
  // null.
  auto* c = EngineAlloc<RBM_CONTEXT>(callbacks);
  if (c == nullptr) return kRbmErrContext;
  c->callbacks = callbacks;
  c->lineBytes = lineBytes;
  c->colorNum = colorNum;
  c->planeGroups = planeGroups;
  c->ringHeight = ringHeight;
  RSC_RBM_TABLE* table = nullptr;
  const uint32_t status = RSC_GetRBMResourceData(rsc, &table);
  if (status != 0) {
    RBM_Destructor(c);
    return status;
  }
  c->table = table;
  // The kind is checked before any size is worked out from it.
  const uint32_t q = table == nullptr || table->commandResolution == 0
                         ? 0
                         : table->horizontalResolution / table->commandResolution;
  c->expand = table == nullptr ? nullptr : RBM_ExpansionFor(q, table->overlapNum);
  // expand is tested first, so a null table (expand null) or a zero commandResolution (q = 0,
  // which matches no entry) fails here before table is read again.
  if (c->expand == nullptr || (table->dotBits != 1 && table->dotBits != 2) || ringHeight < 1 || colorNum < 1 ||
      planeGroups < 1) {
    RBM_Destructor(c);
    return kRbmErrKind;
  }
  c->repeat = static_cast<uint16_t>(q);
  c->subRows = table->overlapNum;
  c->bits = table->dotBits;
  // Example colorNum 4, planeGroups 2: 1 × 2 = 2 blank bytes per slot.
  c->blankStride = ColorBytes(c) * static_cast<uint32_t>(planeGroups);
  c->unit = c->bits * c->bits * q;
  // Example W = 100, q = 2, b = 2: U = 8, S = (100 + 8 + 0) / 2 + 2 = 56, slotStride 57, D = 57 ×
  // H; the checks keep S + 1 within int32, since RBM_SetRasterdata handles S as int, and D within
  // uint32.
  const uint64_t s = (uint64_t{lineBytes} + c->unit + q - 2) / q + 2;
  const uint64_t d = (s + 1) * ringHeight;
  if (s + 1 > INT32_MAX || d > UINT32_MAX) {
    RBM_Destructor(c);
    return kRbmErrRing;
  }
  c->subRowLength = static_cast<uint32_t>(s);
  c->slotStride = static_cast<uint32_t>(s + 1);
  c->subRowDistance = static_cast<uint32_t>(d);

  // One table of 256 u16 entries per (sub-row, group position) pair, refilled by BuildTables at
  // each page start.
  c->tables = EngineAlloc<uint16_t>(callbacks, uint64_t{256} * q * c->subRows);
  if (c->tables == nullptr) {
    RBM_Destructor(c);
    return kRbmErrTables;
  }
  const uint64_t rings = static_cast<uint64_t>(colorNum) * static_cast<uint64_t>(planeGroups);
  uint32_t failure = 0;
  c->rings = EngineAlloc<uint8_t*>(callbacks, rings);
  c->leftExtents = EngineAlloc<int32_t*>(callbacks, rings);
  c->rightExtents = EngineAlloc<int32_t*>(callbacks, rings);
  // A missing pointer array stops the loop before any ring is made; the code returned names the
  // first kind of allocation that failed.
  if (c->rings == nullptr) failure = kRbmErrRing;
  else if (c->leftExtents == nullptr || c->rightExtents == nullptr) failure = kRbmErrExtents;
  for (uint64_t i = 0; failure == 0 && i < rings; ++i) {
    // Each ring holds K planes of D bytes, one per sub-row; each extent array holds H × K entries
    // indexed sub-row × H + slot.
    c->rings[i] = EngineAlloc<uint8_t>(callbacks, d * c->subRows);
    if (c->rings[i] == nullptr) {
      failure = kRbmErrRing;
      break;
    }
    c->leftExtents[i] = EngineAlloc<int32_t>(callbacks, uint64_t{ringHeight} * c->subRows);
    c->rightExtents[i] = EngineAlloc<int32_t>(callbacks, uint64_t{ringHeight} * c->subRows);
    // The loop condition sees the failure, so no further ring is allocated.
    if (c->leftExtents[i] == nullptr || c->rightExtents[i] == nullptr) failure = kRbmErrExtents;
  }
  if (failure == 0) {
    c->blankMap = EngineAlloc<uint8_t>(callbacks, uint64_t{ringHeight} * c->blankStride);
    if (c->blankMap == nullptr) failure = kRbmErrBlankMap;
  }
  if (failure != 0) {
    RBM_Destructor(c);
    return failure;
  }
  *subRowLength = c->subRowLength;
  *out = c;
  // Notes are not made here; RBM_GetRowNote allocates them on first use.
  return 0;
}

void RBM_Destructor(RBM_CONTEXT* context) {
  if (context == nullptr) return;
  const IRACS_ENGINE_CALLBACKS* cb = context->callbacks;
  // Negative counts are taken as zero, so no per-ring entry is freed for them.
  const std::size_t n =
      static_cast<std::size_t>(context->colorNum > 0 ? context->colorNum : 0) *
      static_cast<std::size_t>(context->planeGroups > 0 ? context->planeGroups : 0);
  for (std::size_t i = 0; i < n; ++i) {
    // Per-ring arrays are freed only where their pointer array exists; the pointer arrays
    // themselves are freed after this loop.
    if (context->rings != nullptr) EngineFree(cb, context->rings[i]);
    if (context->leftExtents != nullptr) EngineFree(cb, context->leftExtents[i]);
    if (context->rightExtents != nullptr) EngineFree(cb, context->rightExtents[i]);
  }
  EngineFree(cb, context->rings);
  EngineFree(cb, context->leftExtents);
  EngineFree(cb, context->rightExtents);
  EngineFree(cb, context->blankMap);
  EngineFree(cb, context->tables);
  EngineFree(cb, context->notes);
  EngineFree(cb, context);
}

uint16_t RBM_GetRepeatNum(const RBM_CONTEXT* context) { return context->repeat; }

uint32_t RBM_GetLeftOffset(const RBM_CONTEXT* context) { return context->leftOffsetBase; }

uint32_t RBM_StartPage(RBM_CONTEXT* c, uint32_t leftOffset, uint8_t, uint8_t, uint8_t, uint32_t,
                       uint32_t* remainder) {
  const uint32_t b = c->bits, q = c->repeat;
  // The offset is cut to a whole period of 8 × b × q dots, which is U source bytes. Example b = 2,
  // q = 2, leftOffset 45: period 32, base 32, rest 13 dots, whole = 3 bytes, startColumn 1,
  // groupPhase 1, r = 13 % 4 = 1, subByte 1.
  const uint32_t period = 8 * b * q;
  c->leftOffsetBase = leftOffset / period * period;
  const uint32_t rest = leftOffset - c->leftOffsetBase;
  const uint32_t whole = rest * b / 8;
  c->startColumn = whole / q;
  c->groupPhase = whole % q;
  const uint32_t r = rest % (8 / b);
  // subByte adds one byte to the width in RBM_CalcRasterGraphicsWidth.
  c->subByte = r != 0 ? 1 : 0;
  BuildTables(c, r);
  const std::size_t n = static_cast<std::size_t>(c->colorNum) * static_cast<std::size_t>(c->planeGroups);
  for (std::size_t i = 0; i < n; ++i) {
    // Expand writes from startColumn on, so the bytes before it keep the zero set here for the
    // whole page.
    c->callbacks->Fill(c->rings[i], 0, c->subRowDistance * c->subRows);
  }
  // The rings are empty now, so no slot may claim data of the last page.
  c->callbacks->Fill(c->blankMap, 0, c->ringHeight * c->blankStride);
  // NoteWords × 8 was checked against UINT32_MAX when the notes were made, so this byte count
  // fits.
  if (c->notes != nullptr) c->callbacks->Fill(c->notes, 0, static_cast<uint32_t>(NoteWords(c) * sizeof(uint64_t)));
  *remainder = r;
  return 0;
}

uint32_t RBM_SetRasterdata(RBM_CONTEXT* c, int32_t line, int32_t colorStride, uint8_t* const* rows, int32_t index,
                           int32_t, uint8_t* nonBlank) {
  // A negative line stores nothing and leaves *nonBlank unwritten.
  if (line < 0) return 0;
  const IRACS_ENGINE_CALLBACKS* cb = c->callbacks;
  const uint32_t slot = static_cast<uint32_t>(line) % c->ringHeight;
  uint8_t* blank = c->blankMap + std::size_t{slot} * c->blankStride;
  // The slot's blank bits and notes are cleared first, so a colour with no data in this line reads
  // back as blank even if the slot held data before.
  cb->Fill(blank, 0, c->blankStride);
  ForgetNotes(c, slot);
  // Layered rows give one pointer per (index, group, colour) at index × G × CC + group × CC +
  // colour; otherwise rows[index] holds all colours colorStride bytes apart, and only group 0 is
  // stored.
  const int16_t groups = c->layered != 0 ? c->planeGroups : 1;
  const int w = static_cast<int>(c->lineBytes);
  const int s = static_cast<int>(c->subRowLength);
  for (int16_t g = 0; g < groups; ++g) {
    for (int16_t color = 0; color < c->colorNum; ++color) {
      const uint8_t* src;
      if (c->layered != 0) {
        src = rows[static_cast<std::ptrdiff_t>(index) * groups * c->colorNum + RingIndex(c, g, color)];
      } else {
        src = rows[index] == nullptr ? nullptr : rows[index] + static_cast<std::ptrdiff_t>(color) * colorStride;
      }
      if (src == nullptr) continue;
      const int first = cb->Search(src, w);
      // A search result at or past w counts as a line with no data: its blank bit stays clear and
      // nothing is expanded.
      if (first >= w) continue;
      *BlankByte(c, slot, static_cast<uint32_t>(g), static_cast<uint32_t>(color)) |=
          static_cast<uint8_t>(1u << (color % 8));
      const std::size_t ring = RingIndex(c, g, color);
      uint8_t* base = c->rings[ring] + std::size_t{slot} * c->slotStride;
      c->expand(c, src, base + c->startColumn);
      // The sub-row byte holding the first non-zero source byte, clamped to S, so the left-extent
      // search starts there rather than at 0; example q = 2, first 9, startColumn 1 gives start 5.
      int start = first / c->repeat + static_cast<int>(c->startColumn);
      if (start > s) start = s;
      for (uint32_t k = 0; k < c->subRows; ++k) {
        const uint8_t* sub = base + std::size_t{k} * c->subRowDistance;
        const std::size_t at = std::size_t{k} * c->ringHeight + slot;
        c->leftExtents[ring][at] = start + cb->Search(sub + start, s - start);
        // Extents are kept per sub-row, because each sub-row takes different dots of the line.
        c->rightExtents[ring][at] = cb->ReverseSearch(sub, s);
      }
    }
  }
  // nonBlank is 1 when any colour of any group stored data in this slot.
  uint8_t any = 0;
  for (uint32_t i = 0; i < c->blankStride; ++i) any |= blank[i];
  *nonBlank = any != 0 ? 1 : 0;
  return 0;
}

void RBM_SetBlankRasterdata(RBM_CONTEXT* c, int32_t line) {
  // Only the blank bits and notes are cleared; the ring bytes stay, but DataSlot no longer returns
  // this slot.
  if (line < 0) return;
  const uint32_t slot = static_cast<uint32_t>(line) % c->ringHeight;
  c->callbacks->Fill(c->blankMap + std::size_t{slot} * c->blankStride, 0, c->blankStride);
  ForgetNotes(c, slot);
}

uint32_t RBM_SetOn_Rasterdata_forLayeredHT(RBM_CONTEXT* context) {
  // Once set, layered input stays on for the context; nothing shown clears it.
  context->layered = 1;
  return 0;
}

int RBM_GetRasterdata(const RBM_CONTEXT* c, int32_t line, int16_t color, int16_t group, int16_t subRow, uint8_t** out) {
  const int64_t slot = DataSlot(c, line, color, group, subRow);
  if (slot < 0) {
    *out = nullptr;
    return 0;
  }
  *out = c->rings[RingIndex(c, group, color)] + std::size_t(subRow) * c->subRowDistance +
         static_cast<std::size_t>(slot) * c->slotStride;
  return 1;
}

uint64_t* RBM_GetRowNote(RBM_CONTEXT* c, int32_t line, int16_t color, int16_t group, int16_t subRow) {
  const int64_t slot = DataSlot(c, line, color, group, subRow);
  if (slot < 0) return nullptr;
  if (c->notes == nullptr) {
    // Made on first use; without them the caller works without notes.
    const uint64_t words = NoteWords(c);
    // The byte count must fit the 32-bit size that RBM_StartPage passes to Fill when it clears the
    // notes.
    if (words * sizeof(uint64_t) > UINT32_MAX) return nullptr;
    c->notes = EngineAlloc<uint64_t>(c->callbacks, words);
    if (c->notes == nullptr) return nullptr;
  }
  // Row r = ring × K + sub-row, and the note sits at word 2 × (r × H + slot), matching
  // ForgetNotes.
  const uint64_t row = RingIndex(c, group, color) * c->subRows + static_cast<uint64_t>(subRow);
  return c->notes + 2 * (row * c->ringHeight + static_cast<uint64_t>(slot));
}

int RBM_GetSpacesize(const RBM_CONTEXT* c, int32_t line, int16_t color, int16_t group, int16_t subRow, int32_t* left,
                     uint32_t* right) {
  const int64_t slot = DataSlot(c, line, color, group, subRow);
  if (slot < 0) return 0;
  const std::size_t at = static_cast<std::size_t>(subRow) * c->ringHeight + static_cast<std::size_t>(slot);
  const std::size_t ring = RingIndex(c, group, color);
  *left = c->leftExtents[ring][at];
  *right = static_cast<uint32_t>(c->rightExtents[ring][at]);
  // Returns 1 only when the left extent falls inside the sub-row; a left extent at or past S gives
  // 0.
  return *left < static_cast<int32_t>(c->subRowLength) ? 1 : 0;
}

uint32_t RBM_CalcRasterTop(const RBM_CONTEXT* c, uint32_t x) {
  // q × x rounded down to a multiple of U: q = 2, U = 8, x = 13 gives 26, then 24.
  return static_cast<uint32_t>(uint64_t{c->repeat} * x / c->unit * c->unit);
}

uint32_t RBM_CalcRasterGraphicsWidth(const RBM_CONTEXT* c, int32_t top, uint32_t rightBlank, uint32_t* first,
                                     uint32_t* count) {
  const int32_t q = c->repeat;
  // Floor division also for negative top: top -3, q 2 gives -2, not -1. count is S - first -
  // rightBlank, plus one when the page has a sub-byte offset.
  const int32_t f = top >= 0 ? top / q : -((-top + q - 1) / q);
  *first = static_cast<uint32_t>(f);
  *count = c->subRowLength - static_cast<uint32_t>(f) - rightBlank + c->subByte;
  return 0;
}

// These return fixed values and do not read their arguments.
int32_t RBM_SearchNextRaster(RBM_CONTEXT*, int32_t, int32_t) { return -1; }
int32_t RBM_SearchNextColorRaster(RBM_CONTEXT*) { return -1; }
int32_t RBM_SearchNextMonoRaster(RBM_CONTEXT*, int32_t) { return -1; }
uint32_t RBM_CountBlankRaster(RBM_CONTEXT*) { return 0; }
uint32_t RBM_GetRasterbufferSize(RBM_CONTEXT*) { return 0; }
uint32_t RBM_SumAllocateMemorySize(RBM_CONTEXT*) { return 0; }
