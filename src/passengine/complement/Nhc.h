// NHC, the complement-raster notification: after each search it lists the
// complement rasters the host is to complement itself (all of them, or
// with CMS on those of type 2) and hands the list to the host through
// callback slot 14 with code 2. A raster is listed once for each record of
// it (each lost nozzle, head and pass that reaches it); the count of the
// rasters no working nozzle prints is the search's (LNC_GetUnprintedRasters).
#ifndef QZ_PASSENGINE_COMPLEMENT_NHC_H
#define QZ_PASSENGINE_COMPLEMENT_NHC_H

#include <cstddef>
#include <cstdint>

#include "passengine/complement/Ccmn.h"
#include "passengine/frontend/IracTypes.h"

struct NHC_COMPLEMENT_RECORD {
  CCMN_LOSS_NOZZLE* lossNozzle;  // valid until the store next changes its loss list
  uint32_t raster;
  uint8_t stackNo;
  uint8_t headTableWord;  // the record's head-table word - 1, low 8 bits
  uint8_t reserved[2];
};

struct NHC_COMPLEMENT_LIST {
  uint16_t count;
  uint8_t reserved[6];
  NHC_COMPLEMENT_RECORD* records;
};

static_assert(sizeof(NHC_COMPLEMENT_RECORD) == 16 && offsetof(NHC_COMPLEMENT_RECORD, raster) == 8 &&
                  offsetof(NHC_COMPLEMENT_RECORD, stackNo) == 12 && offsetof(NHC_COMPLEMENT_RECORD, headTableWord) == 13,
              "complement record");
static_assert(offsetof(NHC_COMPLEMENT_LIST, records) == 8, "complement list");

struct NHC_CONTEXT {
  uint8_t on;
  NHC_COMPLEMENT_RECORD* records;  // loss max records, or null
  uint16_t recordNum;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

// The host notification code of a complement list.
constexpr int kNhcNotifyComplement = 2;

constexpr uint32_t kNhcErrAllocate = 960;
constexpr uint32_t kNhcErrMemory = 961;
constexpr uint32_t kNhcErrContext = 962;
constexpr uint32_t kNhcErrRefused = 963;

// Off: 0, nothing allocated. On: loss max records (930 while they exist).
uint32_t NHC_InitWorkArea(NHC_CONTEXT* context, const CCMN_CONTEXT* store);
void NHC_ExitWorkArea(NHC_CONTEXT* context, const CCMN_CONTEXT* store);
// Sends the list (an empty one too); 963 when the host refuses it or has
// no slot 14, 962 without a record buffer.
uint32_t NHC_Proc(NHC_CONTEXT* context, const CCMN_CONTEXT* store, uint8_t cmsOn);

#endif
