// RSC, the engine resource module: fetches resource 256 once per job,
// parses it into the four engine tables and the nozzle-line attribute
// objects, and releases the resource. The tables stay owned by RSC and are
// read in place; the attribute objects change owner through the transfers.
//
// Resource 256 (offsets from the start of the served container):
//   0  9  container header: u16 major, u16 minor, u8 method (0), 4 size bytes
//   9  3  AB B0 A0;  12  4  reserved
//   16 .. sections, little-endian, no gaps:
//     1  model block      u16 model resolution, u32 auto-bottom length,
//                         u16 heads H, u16 lines L, u16 head lengths A, B,
//                         [1.3+] u16 model flags
//     2  u16 table flags F, 12 reserved bytes
//     3  u16[H] head nozzles, [H > 1] u16[H - 1] overlaps, u16[L] line offsets
//     4  [1.3+] nozzle-line blocks of YDS and NLM (model flag bits 3, 4, 5)
//     5  optional model tables: counts, then tables, by F
//     6  [F & 0x400] complement model block
//     7  change-ink table: i16 n, n codes, n codes
//     8  unit directory: 4 reserved, i16 N, N ids (u32 from 1.2, else u8),
//        N u32 sizes, entries; the entry of the engine id is read
//     9  the selected unit entry (see RscReader.cpp)
//     10 microweave directory and the modes the unit refers to (RscModes.cpp)
//     11 command directory: i16 Z, ids, sizes, sections; the section of the
//        engine id is read
#ifndef QZ_PASSENGINE_RSC_H
#define QZ_PASSENGINE_RSC_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/Lht.h"
#include "passengine/resources/Nlm.h"
#include "passengine/resources/ResourceCursor.h"
#include "passengine/resources/Rls.h"
#include "passengine/resources/RscTables.h"
#include "passengine/resources/Sss.h"
#include "passengine/resources/Yds.h"

constexpr int kRscResourceId = 256;

struct RSC_CONTEXT {
  IRACS_ENGINE_CALLBACKS callbacks;
  const IRAC_JOB_IDENTITY* owner;  // engine id, paper source
  RSC_ICM_TABLE* icm;
  RSC_MLE_TABLE* mle;
  RSC_ZRAS_TABLE* zras;
  RSC_RBM_TABLE* rbm;
  uint32_t unitFlags;
  LHT_TABLE* lht;
  SSS_TABLE* sss;
  YDS_TABLE* yds;
  NLM_MAP* nlm;
  RLS_TABLE* rls;
};

// A mode reference of the selected unit: id and variant (0 before 1.2).
struct RSC_MODE_REF {
  uint32_t id;
  uint32_t variant;
};

constexpr uint32_t kRscErrContext = 101;
constexpr uint32_t kRscErrTables = 102;
constexpr uint32_t kRscErrMissing = 103;
// 104: kRscErrFormat (ResourceCursor.h)
constexpr uint32_t kRscErrMethod = 105;
constexpr uint32_t kRscErrLineOffsets = 112;
constexpr uint32_t kRscErrModelTable = 115;
constexpr uint32_t kRscErrHeadNozzles = 116;
constexpr uint32_t kRscErrHeadOverlaps = 117;
constexpr uint32_t kRscErrHolder = 118;
constexpr uint32_t kRscErrChangeInk = 122;
constexpr uint32_t kRscErrRecord2000 = 135;
constexpr uint32_t kRscErrColorCodes = 136;
constexpr uint32_t kRscErrColorValues = 137;
constexpr uint32_t kRscErrModeRefs = 140;
constexpr uint32_t kRscErrUnitBytes800 = 141;
constexpr uint32_t kRscErrUnitBytes = 150;
constexpr uint32_t kRscErrNozzleGroups = 151;
constexpr uint32_t kRscErrRecord40 = 152;
constexpr uint32_t kRscErrUnitArray = 153;
constexpr uint32_t kRscErrGroupPart200 = 154;
constexpr uint32_t kRscErrUseHead = 159;
constexpr uint32_t kRscErrNoRecord40 = 161;
constexpr uint32_t kRscErrSplitRecord = 162;
constexpr uint32_t kRscErrRecord400 = 163;
constexpr uint32_t kRscErrRecord100 = 164;
constexpr uint32_t kRscErrUnit = 165;
constexpr uint32_t kRscErrPaperSource = 166;
constexpr uint32_t kRscErrModes = 172;
constexpr uint32_t kRscErrLayers = 173;
constexpr uint32_t kRscErrModeArrays = 174;
constexpr uint32_t kRscErrLayerArrays = 175;
constexpr uint32_t kRscErrModeRef = 176;
constexpr uint32_t kRscErrNullPasses = 177;
constexpr uint32_t kRscErrColorRemap = 183;
constexpr uint32_t kRscErrCommand = 184;
constexpr uint32_t kRscErrVersion = 190;

uint32_t RSC_Constructor(RSC_CONTEXT** out, const IRAC_JOB_IDENTITY* owner, const IRACS_ENGINE_CALLBACKS* callbacks);
void RSC_Destructor(RSC_CONTEXT* context);

uint32_t RSC_GetICMResourceData(RSC_CONTEXT* context, RSC_ICM_TABLE** out);
uint32_t RSC_GetMLEResourceData(RSC_CONTEXT* context, RSC_MLE_TABLE** out);
uint32_t RSC_GetESCResourceData(RSC_CONTEXT* context, RSC_ZRAS_TABLE** out);
uint32_t RSC_GetRBMResourceData(RSC_CONTEXT* context, RSC_RBM_TABLE** out);
uint32_t RSC_TransferLht(LHT_TABLE** out, RSC_CONTEXT* context);
uint32_t RSC_TransferSss(SSS_TABLE** out, RSC_CONTEXT* context);
uint32_t RSC_TransferYds(YDS_TABLE** out, RSC_CONTEXT* context);
uint32_t RSC_TransferNlm(NLM_MAP** out, RSC_CONTEXT* context);
uint32_t RSC_TransferRls(RLS_TABLE** out, RSC_CONTEXT* context);

// Sections 1-11 from the cursor at resource byte 16 into the context's
// tables and attribute objects.
uint32_t RSC_GetResourceData(RSC_CONTEXT* context, RSC_CURSOR* cursor, int16_t major, int16_t minor);
// Section 7.
uint32_t RSC_GetChangeInkResource(const IRACS_ENGINE_CALLBACKS* callbacks, RSC_ICM_TABLE* icm, RSC_CURSOR* cursor);
// Section 10: builds mle->modeNum modes from the directory entries that
// refs[0 .. modeNum - 1] name, and moves the cursor past the last entry.
uint32_t RSC_GetMWUnitResource(const IRACS_ENGINE_CALLBACKS* callbacks, RSC_MLE_TABLE* mle, const RSC_MODE_REF* refs,
                               RSC_CURSOR* cursor, int16_t major, int16_t minor);

#endif
