// LUT slice: typed access to the LUT of one intent.
#include "halftone/data/JFKZRAS2LutSlc.h"

#include "halftone/colour/JFKAdjustColor.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/data/JFKZRAS2LutColorData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"

namespace {

// Narrows a slice to its colour LUT. Only types 3 and 4 pass, so the table getters, the
// pattern-dither setter, sharing and the additional-LUT copy all refuse a null or GRYX slice
// through this one check.
JFKColorCvtLut* ColorLut(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr) return nullptr;
  if (slc->type != kJFKLutSlcType3D && slc->type != kJFKLutSlcType4D) return nullptr;
  return static_cast<JFKColorCvtLut*>(slc->lut);
}

}  // namespace

JFKColorCvtLut* JFKGetZRAS2Lut3DColor(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr || slc->type != kJFKLutSlcType3D) return nullptr;
  return static_cast<JFKColorCvtLut*>(slc->lut);
}

JFKColorCvtLut* JFKGetZRAS2Lut4DColor(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr || slc->type != kJFKLutSlcType4D) return nullptr;
  return static_cast<JFKColorCvtLut*>(slc->lut);
}

JFKZRAS2LutGRYXData* JFKGetZRAS2LutGRYX(const JFKZRAS2LutSlc* slc) {
  if (slc == nullptr || slc->type != kJFKLutSlcTypeGRYX) return nullptr;
  return static_cast<JFKZRAS2LutGRYXData*>(slc->lut);
}

// For a shared slice the pointer returned is the owner's table, since sharing copies the LUT
// pointer.
uint32_t* JFKGetZRAS2LutDbgDecTable(const JFKZRAS2LutSlc* slc) {
  JFKColorCvtLut* lut = ColorLut(slc);
  return lut == nullptr ? nullptr : lut->decTable;
}

uint32_t* JFKGetZRAS2LutDbgEncTable(const JFKZRAS2LutSlc* slc) {
  JFKColorCvtLut* lut = ColorLut(slc);
  return lut == nullptr ? nullptr : lut->encTable;
}

uint32_t* JFKGetZRAS2LutGridPosTable(const JFKZRAS2LutSlc* slc) {
  JFKColorCvtLut* lut = ColorLut(slc);
  return lut == nullptr ? nullptr : lut->srcGridIndex;
}

uint32_t JFKSetZRAS2LUTSlcPatternDitherUpperValue(JFKZRAS2LutSlc* slc, uint32_t value,
                                                  int32_t order) {
  JFKColorCvtLut* lut = ColorLut(slc);
  // Orders outside 0..11 are refused before the array is indexed.
  if (lut == nullptr || order < 0 || order >= 12) return 0;
  // A shared slice never writes the owner's LUT; it only reports whether the owner already holds
  // the value. Setting the same value through owner and sharer succeeds on both, while a differing
  // value gives 0.
  if (slc->shared != 0) return lut->patternDitherUpper[order] == value ? 1 : 0;
  lut->patternDitherUpper[order] = value;
  return 1;
}

namespace {

// Takes ownership of a freshly built LUT. A null LUT, from a failed build, passes through as null;
// when the slice itself cannot be allocated, the LUT is freed by its type so it is not lost.
JFKZRAS2LutSlc* Wrap(void* lut, uint32_t type, JFKMemMgr* mem) {
  if (lut == nullptr) return nullptr;
  auto* slc = static_cast<JFKZRAS2LutSlc*>(JFKAllocMem(mem, sizeof(JFKZRAS2LutSlc)));
  if (slc == nullptr) {
    if (type == kJFKLutSlcTypeGRYX) {
      JFKDeleteZRAS2LutGRYXData(static_cast<JFKZRAS2LutGRYXData*>(lut), mem);
    } else {
      JFKDeleteZRAS2LutColorData(static_cast<JFKColorCvtLut*>(lut), mem);
    }
    return nullptr;
  }
  // The block is raw memory, so the struct's default initialiser does not run and every field is
  // set here.
  slc->lut = lut;
  slc->type = type;
  slc->shared = 0;
  return slc;
}

}  // namespace

JFKZRAS2LutSlc* JFKShareZRAS2LutSlc(const JFKZRAS2LutSlc* from, JFKMemMgr* mem) {
  // ColorLut refuses a null or GRYX source, so only colour LUTs are ever shared.
  if (ColorLut(from) == nullptr) return nullptr;
  auto* slc = static_cast<JFKZRAS2LutSlc*>(JFKAllocMem(mem, sizeof(JFKZRAS2LutSlc)));
  if (slc == nullptr) return nullptr;
  slc->lut = from->lut;
  slc->type = from->type;
  slc->shared = 1;
  return slc;
}

JFKZRAS2LutSlc* JFKCreateZRAS2LutSlc(const JFKLutResParser* parser, uint32_t type,
                                     int32_t targetGrid, uint32_t /*gridInfoType*/,
                                     const _JFK_HALFTONE_INFO* ht, const int32_t* option,
                                     const uint8_t* duty, int32_t clearMode,
                                     const JFKClrMgr* clr, JFKMemMgr* mem) {
  if (type == kJFKLutSlcType3D || type == kJFKLutSlcType4D) {
    return Wrap(JFKCreateZRAS2LutColorData(parser, type, targetGrid, ht, option, duty, clearMode,
                                           clr, mem),
                type, mem);
  }
  if (type == kJFKLutSlcTypeGRYX) {
    // The GRYX LUT needs the document type from ht and the monochrome-photo parameter words that
    // follow the colour-adjustment words of option; its dimension is fixed at 1.
    if (ht == nullptr || option == nullptr) return nullptr;
    return Wrap(JFKCreateZRAS2LutGRYXData(parser, 1, targetGrid, ht->ulDocType,
                                          option + kJFKAdjustWords, clr, mem),
                type, mem);
  }
  return nullptr;
}

JFKZRAS2LutSlc* JFKCreateZRAS2LutSlcOnlyDbg(const JFKLutResParser* parser, uint32_t ccMode,
                                            const _JFK_HALFTONE_INFO* ht, JFKMemMgr* mem) {
  if (ccMode != 1 && ccMode != 2 && ccMode != 5) return nullptr;
  return Wrap(JFKCreateZRAS2LutColorDataOnlyDbg(parser, ht, mem), kJFKLutSlcType3D, mem);
}

uint32_t JFKDeleteZRAS2LutSlc(JFKZRAS2LutSlc* slc, JFKMemMgr* mem) {
  if (slc == nullptr) return kJFKLutSlcErrNull;
  if (slc->type == kJFKLutSlcType3D || slc->type == kJFKLutSlcType4D) {
    // A shared LUT is its owner's to free.
    if (slc->shared == 0) JFKDeleteZRAS2LutColorData(static_cast<JFKColorCvtLut*>(slc->lut), mem);
  } else if (slc->type == kJFKLutSlcTypeGRYX) {
    // Sharing refuses GRYX slices, so a GRYX LUT always belongs to its slice and is freed with it.
    JFKDeleteZRAS2LutGRYXData(static_cast<JFKZRAS2LutGRYXData*>(slc->lut), mem);
  } else {
    return kJFKLutSlcErrType;
  }
  return JFKFreeMem(mem, slc);
}

uint32_t JFK8SetZRAS2LutSlcCopyAdditionalLUT(JFKZRAS2LutSlc* slc, const JFKAdditionalLut* add,
                                             int32_t entryCount, const uint8_t* duty,
                                             const char* mode, const JFKClrMgr* clr,
                                             JFKMemMgr* mem) {
  JFKColorCvtLut* lut = ColorLut(slc);
  // A shared slice is refused because storing the copy would change the owner's LUT.
  if (lut == nullptr || slc->shared != 0) return 1;
  JFKAdditionalLut* copy = JFK8SetZRAS2LutColorCopyAdditionalLUT(add, entryCount, duty, mode, clr, mem);
  // On a refused copy the LUT keeps whatever additional LUT it had.
  if (copy == nullptr) return 1;
  // A second copy replaces the first.
  if (lut->additionalLut != nullptr) JFKFreeMem(mem, lut->additionalLut);
  lut->additionalLut = copy;
  return 0;
}
