// CMS, the complement-method selection: for each complement raster the
// search records, the pass-overlap mask at the lost nozzle tells whether
// the raster is shared with overlapping passes; for shared rasters the
// mask's gradation picks a complement type from the CMS unit table.
// Types: 0 none, 1 pass-mask complement (PMC), 2 host notification (NHC).
#ifndef QZ_PASSENGINE_COMPLEMENT_CMS_H
#define QZ_PASSENGINE_COMPLEMENT_CMS_H

#include <cstdint>

#include "passengine/complement/Ccmn.h"
#include "passengine/frontend/IracTypes.h"

struct CMS_UNIT_RESOURCE;

struct CMS_CONTEXT {
  uint8_t on;
  uint8_t workArea;
  const IRACS_ENGINE_CALLBACKS* callbacks;
};

constexpr uint32_t kCmsErrAllocate = 945;

constexpr uint8_t kCmsTypeNone = 0;
constexpr uint8_t kCmsTypePmc = 1;
constexpr uint8_t kCmsTypeHost = 2;

// Nothing to set up (930 while set up already).
uint32_t CMS_InitWorkArea(CMS_CONTEXT* context);
void CMS_ExitWorkArea(CMS_CONTEXT* context);
// The type of complement record (ink, index) from the POL mask at the
// lost nozzle (head, nozzle within the head) in the pass the raster was
// found in (absolute pass number). The lookup's code (92: the nozzle lies
// outside the pass's nozzle range) is returned and the record keeps its
// type. Without a unit table a shared raster gets type 0.
uint32_t CMS_Proc(const CMS_CONTEXT* context, const CMS_UNIT_RESOURCE* unit, CCMN_CONTEXT* store, MLE_CONTEXT* mle,
                  int16_t ink, int16_t index, int16_t head, int16_t nozzle, int32_t pass);
// The type of a mask kind and gradation under the unit table.
uint8_t CMS_TypeOf(const CMS_UNIT_RESOURCE* unit, uint8_t kind, uint8_t gradation);

#endif
