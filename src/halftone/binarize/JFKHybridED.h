// Hybrid error diffusion (halftone types 5 and 6): the per-colour controller
// with its threshold tables and pair of error rows, its creation for every
// hybrid colour of the job, the per-line entry the band driver calls and the
// error-row operations (seeding, head-count hand-over, row of a head).
#ifndef QZ_HALFTONE_BINARIZE_JFKHYBRIDED_H
#define QZ_HALFTONE_BINARIZE_JFKHYBRIDED_H

#include <cstdint>

#include "halftone/binarize/JFKHybridEDKernels.h"
#include "qz_export.h"

struct JFKBnrzEvrClr;
struct JFKDthSingleInfo;
struct JFKDthOffSingleInfo;
struct JFKIntermediateData;
struct JFKMemMgr;
struct JFKRandNum;
struct JFKSmlTable;

// The two error rows of a colour; each row has 30 margin cells on either side
// of the line (entries = pixels per plane line + 60).
struct JFKHybridEDErrorBuff {
  int32_t* row[2];
  int32_t entries;
  int32_t current;    // 0 or 1
  int32_t heads;      // head count of the last line
  uint32_t colorCode;  // the colour's ink code, seeds the random pattern
};

struct JFKHybridEDCtrl {
  uint32_t cnvMode;
  uint32_t elementSize;
  JFKHybridEDErrorBuff* errBuff;
  int32_t thresh[512];  // T1[256] followed by T2[256]
  JFKHybridEDKernel kernel;
  int32_t lastLine;  // -1 at creation
  uint32_t outBits;  // 1 or 2: what the kernel reads of an SML table
};

// Fills the hybrid slot of every mode-2 colour of the every-colour
// controller (null where none can be built); 0 when at least one slot is
// set afterwards, 1 when all twelve are null.
QZ_EXPORT uint32_t JFKCreateBinarizeEveryColorHybridED(JFKBnrzEvrClr* evrClr, int32_t inkSet, int32_t hRes,
                                                       int32_t vRes, int32_t cnvMode, uint32_t elementSize,
                                                       int32_t outBit, int32_t htType, JFKIntermediateData* interm,
                                                       JFKRandNum* rand, JFKMemMgr* mem);
// One colour's controller from its four resource SML records (intent 0 set
// 0, intent 0 set 1, intent 1 set 0, intent 1 set 1); null on failure.
QZ_EXPORT JFKHybridEDCtrl* JFKCreateBinarizeHybridED(int32_t inkSet, int32_t hRes, int32_t vRes, int32_t cnvMode,
                                                     uint32_t elementSize, int32_t outBit, int32_t htType,
                                                     uint32_t colorCode, JFKSmlTable* const* sml,
                                                     JFKIntermediateData* interm, JFKRandNum* rand,
                                                     JFKMemMgr* mem);
// Per line and head: 1 for a null controller, counters, offsets, matrix,
// SML pair or either table; 0 with nothing done for a null ink line, output
// line or error row; otherwise the kernel runs and the result is 0.
QZ_EXPORT uint32_t JFKBinarizeHybridED(JFKHybridEDCtrl* ctrl, uint8_t* out, uint32_t* counters, const uint8_t* ink,
                                       const uint8_t* intent, int32_t* err, int32_t x, int32_t w,
                                       const JFKDthSingleInfo* info, const JFKDthOffSingleInfo* off,
                                       JFKSmlTable* const* sml, uint32_t line);
// Hands the error over when the line's head count (1 or 2) changes; 0 ok,
// 1 refused.
QZ_EXPORT uint32_t JFKSwitchHybridEDErrorBuff(JFKHybridEDCtrl* ctrl, int32_t heads);
// Address of column 0 of the error row of head 0 or 1 for line y, re-seeding
// the current row unless y follows the last binarised line; null otherwise.
QZ_EXPORT int32_t* JFKGetHybridEDErrorBuffer(JFKHybridEDCtrl* ctrl, JFKRandNum* rand, int32_t y, int32_t head);
// Stores y as the last binarised line; 1 for a null controller, else 0.
QZ_EXPORT uint32_t JFKSetHybridEDVPostion(JFKHybridEDCtrl* ctrl, int32_t y);
// Page start: re-seeds every hybrid colour's current row for line 0; 1 for a
// null argument or a mode-2 colour without controller, else 0.
QZ_EXPORT uint32_t JFKResetErrorBufferBinarizeEveryColor(JFKBnrzEvrClr* evrClr, JFKRandNum* rand);
// Seeds the controller's current row for line y; 1 for a null argument, else 0.
QZ_EXPORT uint32_t JFKSetHybridEDErrorBuffInitialValue(JFKHybridEDCtrl* ctrl, JFKRandNum* rand, int32_t y);
// Seeds the current row of the error rows for line y; the last random word.
QZ_EXPORT uint32_t SetHybridEDErrorBuffInitialValue(JFKHybridEDErrorBuff* buff, JFKRandNum* rand, int32_t y);
// Flips the current row when the head count rises to h (no copying) and
// stores h; the error rows.
QZ_EXPORT JFKHybridEDErrorBuff* SwitchHybridEDErrorBuff(JFKHybridEDCtrl* ctrl, int32_t heads);

#endif
