#include "passengine/resources/Nlm.h"

#include "passengine/frontend/EngineMemory.h"
#include "passengine/resources/NozzleLineCodes.h"

namespace {

// Clamps into 0 .. INT16_MAX, so -5 becomes 0 and 40000 becomes 32767.
int16_t ClampI16(int32_t v) { return static_cast<int16_t>(v < 0 ? 0 : (v > INT16_MAX ? INT16_MAX : v)); }

// Kind 2 selects the second record; every other kind counts as kind 1.
int KindIndex(int32_t kind) { return kind == 2 ? 1 : 0; }

// The code's line, or line 0 when the code is absent.
int LineOrFirst(const NLM_MAP* map, uint32_t code) {
  const int line = FindLineOfCode(map->lineCodes, map->lineNum, code);
  return line < 0 ? 0 : line;
}

uint16_t ShiftOfLine(const NLM_MAP* map, int line) {
  // A map before any NLM_SetChipUsed call, or a line outside 0 .. lineNum - 1, reads as shift 0.
  if (map->lineShifts == nullptr || line < 0 || line >= map->lineNum) return 0;
  return map->lineShifts[line];
}

}  // namespace

// *out receives the object even when allocation fails, and then it is null. The callbacks are
// copied in, and every later array of the map is allocated through that copy.
uint32_t NLM_Allocate(NLM_MAP** out, const IRACS_ENGINE_CALLBACKS* callbacks) {
  NLM_MAP* m = EngineAlloc<NLM_MAP>(callbacks);
  *out = m;
  if (m == nullptr) return kNlmErrAllocate;
  m->callbacks = *callbacks;
  return 0;
}

// Releases every array and then the object through the callbacks passed here, not through the
// map's stored copy.
void NLM_Free(NLM_MAP** map, const IRACS_ENGINE_CALLBACKS* callbacks) {
  if (map == nullptr || *map == nullptr) return;
  NLM_MAP* m = *map;
  EngineFree(callbacks, m->headKinds);
  EngineFree(callbacks, m->lineCodes);
  EngineFree(callbacks, m->used[0].heads);
  EngineFree(callbacks, m->used[1].heads);
  EngineFree(callbacks, m->lineShifts);
  EngineFree(callbacks, *map);
}

void NLM_SetArrayOfHeadKindOfNozzleLineExistence(int32_t present, NLM_MAP* map) {
  map->kindsPresent = present != 0 ? 1 : 0;
}

// headNum and enable are refreshed on every call, but lineNum and the two line arrays are set only
// on the first; a later call with another lineNum keeps the old arrays and count.
uint32_t NLM_PrepareBeforeLoadingResource(int32_t headNum, int32_t lineNum, int32_t kindsPresent, NLM_MAP* map) {
  map->headNum = ClampI16(headNum);
  NLM_SetArrayOfHeadKindOfNozzleLineExistence(kindsPresent, map);
  map->enable = map->kindsPresent;
  if (map->headKinds != nullptr || map->lineCodes != nullptr) return 0;  // prepared once per job
  map->lineNum = ClampI16(lineNum);
  // With zero lines no arrays exist, and the head-kind load and the colour-code setters then
  // return 0 without doing anything.
  if (map->lineNum > 0) {
    map->headKinds = EngineAlloc<uint16_t>(&map->callbacks, static_cast<uint64_t>(map->lineNum));
    if (map->headKinds == nullptr) return kNlmErrHeadKinds;
    map->lineCodes = EngineAlloc<uint8_t>(&map->callbacks, static_cast<uint64_t>(map->lineNum));
    if (map->lineCodes == nullptr) return kNlmErrLineCodes;
  }
  return 0;
}

uint32_t NLM_LoadHeadKindOfNozzleLine(RSC_CURSOR* cursor, NLM_MAP* map) {
  // Reads nothing when kinds are absent or there are no lines; otherwise it makes one bounded read
  // of lineNum u16 values, so a short resource fails before any value is stored.
  if (map->kindsPresent == 0 || map->lineNum < 1 || map->headKinds == nullptr) return 0;
  if (!cursor->U16s(map->headKinds, static_cast<uint64_t>(map->lineNum))) return kRscErrFormat;
  for (int k = 0; k < map->lineNum; ++k)
    if (map->headKinds[k] == 2) map->hasKind2 = 1;
  return 0;
}

// Returns the map's own array; the count and presence flag are written only through non-null out
// pointers.
uint16_t* NLM_GetHeadKindOfNozzleLinePointer(uint16_t* lineNum, uint8_t* present, NLM_MAP* map) {
  if (lineNum != nullptr) *lineNum = static_cast<uint16_t>(map->lineNum);
  if (present != nullptr) *present = map->kindsPresent;
  return map->headKinds;
}

uint32_t NLM_SetZrasColorCodeInOrderOfNozzleLine(uint32_t count, const uint8_t* codes, NLM_MAP* map) {
  return LineCodeStatus(SetLineCodesPlain(map->lineCodes, map->lineNum, count, codes), kNlmErrTooFewCodes);
}

uint32_t NLM_SetZrasColorCodeInOrderOfNozzleLineForSplit(int32_t blocks, uint32_t blockLength,
                                                        const uint8_t* codes, NLM_MAP* map) {
  return LineCodeStatus(SetLineCodesSplit(map->lineCodes, map->lineNum, blocks, blockLength, codes), kNlmErrSplitTooFew, kNlmErrSplitNoBlocks);
}

uint32_t NLM_SetChipUsed(int32_t kind, uint32_t count, const uint16_t* usedHeads, NLM_MAP* map) {
  const IRACS_ENGINE_CALLBACKS* cb = &map->callbacks;
  // The per-line shift array is made once, on the first call, and is shared by both kinds.
  if (map->chipsSet == 0 && map->lineShifts == nullptr && map->lineNum > 0) {
    map->lineShifts = EngineAlloc<uint16_t>(cb, static_cast<uint64_t>(map->lineNum));
    if (map->lineShifts == nullptr) return kNlmErrLineShifts;
  }
  const int k = KindIndex(kind);
  NLM_USED_HEADS& rec = map->used[k];
  // A count negative as a signed value counts as 0.
  const int32_t n = static_cast<int32_t>(count) < 0 ? 0 : ClampI16(static_cast<int32_t>(count));
  // The kind's previous list is dropped first, so a repeated call for a kind replaces it, and a
  // zero count leaves the kind empty with shift 0.
  EngineFree(cb, rec.heads);
  rec.count = 0;
  int shift = 0;
  if (n > 0) {
    rec.heads = EngineAlloc<uint16_t>(cb, static_cast<uint64_t>(n));
    if (rec.heads == nullptr) return kNlmErrUsedHeads;
    int largest = 0;
    for (int i = 0; i < n; ++i) {
      rec.heads[i] = usedHeads[i];
      if (usedHeads[i] > largest) largest = usedHeads[i];
    }
    rec.count = static_cast<int16_t>(n);
    // Shift is the number of heads above the highest used one: headNum 8 with used heads {2, 5, 3}
    // gives largest 5 and shift 8 - 1 - 5 = 2.
    shift = map->headNum - 1 - largest;
  }
  map->kindShift[k] = static_cast<int16_t>(shift);
  for (int line = 0; line < map->lineNum; ++line) {
    const bool ofKind = KindIndex(map->headKinds != nullptr ? map->headKinds[line] : 1) == k;
    if (!ofKind) continue;
    if (map->lineShifts != nullptr) map->lineShifts[line] = static_cast<uint16_t>(shift);
    // The base line ends as the last line of kind 1 when no line is kind 2, and otherwise as the
    // last line of kind 2; a call for the other kind never moves it.
    if ((k == 0 && map->hasKind2 == 0) || (k == 1 && map->hasKind2 != 0)) map->baseLine = static_cast<int16_t>(line);
  }
  map->chipsSet = 1;
  return 0;
}

// Valid only when kinds were present at prepare time and at least one NLM_SetChipUsed call has
// been made.
uint8_t NLM_IsValid(const NLM_MAP* map) { return map->enable != 0 && map->chipsSet != 0 ? 1 : 0; }

void NLM_GetUseHeadRange(uint32_t code, uint16_t* first, uint16_t* last, const NLM_MAP* map) {
  int kind = 1;
  if (map->lineNum > 0 && map->headKinds != nullptr) kind = map->headKinds[LineOrFirst(map, code)];
  const NLM_USED_HEADS& rec = map->used[KindIndex(kind)];
  // first and last are the list's first and last entries in the order NLM_SetChipUsed received
  // them, not its minimum and maximum; both are 0 for an empty kind.
  const bool any = rec.count > 0 && rec.heads != nullptr;
  *first = any ? rec.heads[0] : 0;
  *last = any ? rec.heads[rec.count - 1] : 0;
}

uint16_t NLM_GetHeadVerticalShiftAmount(uint32_t code, const NLM_MAP* map) {
  if (map->lineNum < 1) return 0;
  return ShiftOfLine(map, LineOrFirst(map, code));
}

uint16_t NLM_GetBaseHeadVerticalShiftAmount(const NLM_MAP* map) { return ShiftOfLine(map, map->baseLine); }

int16_t NLM_GetHeadTopShiftAmount(uint32_t code, const NLM_MAP* map) {
  return static_cast<int16_t>(NLM_GetBaseHeadVerticalShiftAmount(map) - NLM_GetHeadVerticalShiftAmount(code, map));
}
