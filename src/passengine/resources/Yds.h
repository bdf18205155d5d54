// YDS, the per-nozzle-line vertical shift correction: a shift for every
// nozzle line and entry, worked out from correction ratios per head column.
#ifndef QZ_PASSENGINE_YDS_H
#define QZ_PASSENGINE_YDS_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/ResourceCursor.h"

// Filled by the YDS_ calls in order: prepare, load, set codes, set ratios, then read through
// YDS_GetShiftAmount.
struct YDS_TABLE {
  // 1 only when both the resolution and the column sections are present.
  uint8_t enable;
  int16_t lineNum;
  uint16_t resolution;  // between nozzles, as loaded
  uint8_t resolutionPresent;
  // One ratio column index per nozzle line, lineNum entries.
  uint16_t* headColumns;
  uint8_t columnsPresent;
  // One code per nozzle line, used to find a line by its code.
  uint8_t* lineCodes;
  // Set by YDS_SetCorrectionArray and required by YDS_IsValid.
  uint8_t correctionSet;
  int16_t columnNum;
  int16_t entryNum;
  int16_t** numerators;    // columnNum arrays of entryNum
  int16_t** denominators;  // columnNum arrays of entryNum
  // Always equal to entryNum after YDS_SetCorrectionArray.
  int16_t entriesPerLine;  // E
  uint16_t* shifts;        // lineNum x E
  // Starts as resolution and is multiplied by blockLength for split heads; the shift formula uses
  // this value.
  uint16_t effectiveResolution;
  // Copied at allocation, and used for every allocation made afterwards.
  IRACS_ENGINE_CALLBACKS callbacks;
};

constexpr uint32_t kYdsErrAllocate = 970;  // the object itself
constexpr uint32_t kYdsErrHeadColumns = 971;
constexpr uint32_t kYdsErrNumeratorPointers = 972;
constexpr uint32_t kYdsErrDenominatorPointers = 973;
constexpr uint32_t kYdsErrNumerators = 974;
constexpr uint32_t kYdsErrDenominators = 975;
constexpr uint32_t kYdsErrShifts = 976;
constexpr uint32_t kYdsErrLineCodes = 977;
// Codes from 1001 come from line-code setting; codes in the 970s come from allocation.
constexpr uint32_t kYdsErrTooFewCodes = 1001;
constexpr uint32_t kYdsErrSplitNoBlocks = 1002;
constexpr uint32_t kYdsErrSplitTooFew = 1003;

uint32_t YDS_Allocate(YDS_TABLE** out, const IRACS_ENGINE_CALLBACKS* callbacks);
void YDS_Free(YDS_TABLE** table, const IRACS_ENGINE_CALLBACKS* callbacks);
void YDS_FreeArrayOfInputCorrection(YDS_TABLE* table);

// Must come before the loaders, since it sets the flags they check and allocates the arrays they
// fill.
uint32_t YDS_PrepareBeforeLoadingResource(int32_t lineNum, int32_t resolutionPresent, int32_t columnsPresent,
                                          YDS_TABLE* table);
uint32_t YDS_LoadResolutionBetweenNozzles(RSC_CURSOR* cursor, YDS_TABLE* table);
uint32_t YDS_LoadHeadColumnOfNozzleLine(RSC_CURSOR* cursor, YDS_TABLE* table);
uint32_t YDS_SetZrasColorCodeInOrderOfNozzleLine(uint32_t count, const uint8_t* codes, YDS_TABLE* table);
uint32_t YDS_SetZrasColorCodeInOrderOfNozzleLineForSplit(int32_t blocks, uint32_t blockLength,
                                                        const uint8_t* codes, YDS_TABLE* table);
uint32_t YDS_SetCorrectionArray(uint32_t columns, uint32_t entries, const int16_t* const* numerators,
                                const int16_t* const* denominators, YDS_TABLE* table);
uint8_t YDS_IsValid(const YDS_TABLE* table);
uint16_t YDS_GetShiftAmount(uint32_t code, int32_t entry, const YDS_TABLE* table);

#endif
