// Records of the band engine's value queries (the caller owns them) and
// the handlers, also those that no key reaches.
#ifndef QZ_PASSENGINE_ICMVALUES_H
#define QZ_PASSENGINE_ICMVALUES_H

#include <cstdint>

#include "passengine/output/Icm.h"

struct ICM_BRS_STARTJOB {  // key 0
  uint32_t reserved0;
  uint32_t topIgnore;
  uint32_t reserved1;
  uint8_t upper;
  uint8_t lower;
  uint8_t autoLower;
};

struct ICM_BRS_STARTPAGE {  // key 1
  uint32_t lower;
  uint32_t reserved;
  uint32_t gap;
};

struct ICM_SWITCHING {  // key 7
  uint32_t count;
  uint32_t* pair;  // start, switching position
};

struct ICM_SSS_ENABLE {  // key 508
  uint8_t enable;
  uint16_t reserved;
  uint16_t shiftNum;
};

struct ICM_SSS_TABLE {  // key 509
  uint8_t reserved;
  uint16_t resolution;
  uint16_t shiftNum;
  uint16_t* shifts;
};

struct ICM_COLORCODE {
  int32_t count;
  uint8_t* from;
  uint8_t* to;
};

struct ICM_POLMASK_RECORD {
  uint8_t id;
  uint32_t v3;
  uint32_t v1;
  uint32_t v2;
  const uint8_t* p1;
  const uint8_t* p2;
};

struct ICM_POLMASKSET {
  int8_t count;
  ICM_POLMASK_RECORD* entries;
  uint8_t firstSet;
  uint8_t firstSetComplement;
};

struct ICM_CURING {
  uint32_t vpos;
  uint32_t bufferingEnd;
  uint32_t feature;
  uint16_t step;
};

// A position aligned to the unit raster (keys 1 and 7 of both engines): a
// position of 0x7FFFFFFF (no switching) stays; with a unit U the nearest
// multiple of U, ties upward; without one an odd position is raised to the
// next even one when `evenWithoutUnit`.
uint32_t ICM_AlignToUnitRaster(uint32_t p, uint32_t unit, bool evenWithoutUnit);

// The scheduler's answers of keys 0, 1 and 7, for the handlers of both
// engines once their state and availability checks have passed: BRS
// layers (lower 1 with auto-lower alone) and the given top ignore count;
// the lower position and gap (calculated, or the switching position with
// gap 0) aligned; the switching pair aligned into `pair`, which the record
// then points at.
void ICM_AnswerBrsStartJob(const MLE_CONTEXT* mle, uint32_t topIgnore, ICM_BRS_STARTJOB* r);
int ICM_AnswerBrsStartPage(MLE_CONTEXT* mle, uint32_t unitRaster, ICM_BRS_STARTPAGE* r);
int ICM_AnswerSwitchingPosition(MLE_CONTEXT* mle, uint32_t unitRaster, uint32_t* pair, ICM_SWITCHING* r);

int ICM_GetValue_BRS_STARTJOB(ICM_CONTEXT* c, ICM_BRS_STARTJOB* r);
int ICM_GetValue_BRS_STARTPAGE(ICM_CONTEXT* c, ICM_BRS_STARTPAGE* r);
int ICM_GetValue_MINIMUM_LENGTH(ICM_CONTEXT* c, uint32_t* r);
int ICM_GetValue_SWITCHING_POSITION(ICM_CONTEXT* c, ICM_SWITCHING* r);
int ICM_GetValue_USE_HEAD(ICM_CONTEXT* c, void** r);
int ICM_GetValue_PREBUFF_RASTER(ICM_CONTEXT* c, uint32_t* r);
int ICM_GetValue_SSS_Enable(ICM_CONTEXT* c, uint8_t* out);
int ICM_GetValue_SSS_ShiftNum(ICM_CONTEXT* c, uint16_t* out);
int ICM_GetValue_SSS_ShiftResolution(ICM_CONTEXT* c, uint16_t* out);
int ICM_GetValue_SSS_Shift(int32_t index, ICM_CONTEXT* c, uint16_t* out);
int ICM_GetValue_MIR(ICM_CONTEXT* c, MLE_MIR** out);
int ICM_GetValue_LOSS_NOZZLE_COMPLEMENT(ICM_CONTEXT* c);
int ICM_GetValue_DOTSIZE(ICM_CONTEXT* c, uint8_t* out);
int ICM_GetValue_COLORCODE(ICM_CONTEXT* c, ICM_COLORCODE* r);
int ICM_GetValue_OFFAREA(ICM_CONTEXT* c, uint16_t* pair);
int ICM_GetValue_POLMASKNUM(ICM_CONTEXT* c, uint8_t* out);
int ICM_GetValue_POLMASKSET(ICM_CONTEXT* c, ICM_POLMASKSET* r);
int ICM_GetValue_IGNORERASTER(ICM_CONTEXT* c, uint32_t* pair);
int ICM_GetValue_CURING(ICM_CONTEXT* c, ICM_CURING* r);
int ICM_GetValue_VERTICAL_DENOMI(ICM_CONTEXT* c, uint16_t* out);
int ICM_GetValue_NEXTMW_SCHEDULE(ICM_CONTEXT* c, uint32_t* pair);
int ICM_SetValue_PMC_PARAM(ICM_CONTEXT* c, const uint16_t* value);

// Value key 10 (set before the first page): the most lost nozzles in all
// and the complement modules to switch on (bits 2 PMC, 4 NHC, 8 CMS).
struct ICM_PMC_PARAM {
  uint16_t lossNozzleMax;
  uint8_t modules;
};
// 20 without the host's loss-nozzle query; 954 for PMC without a model
// whose tables hold every index it can form; 942 when a nozzle's raster
// offset cannot be kept in 16 bits or for a negative maximum. CMS stays
// off without a CMS unit table, NHC without the host's notification.
int ICM_SetValue_COMPLEMENT(ICM_CONTEXT* c, const ICM_PMC_PARAM* value);
// Value key 11 (a cancelled page, state 2, else 55): the page end's drain
// with every row counted instead of sent (IRACS_DROPPED_DOTS); the page
// ends as ICM_EndPage ends it, and its code is returned.
int ICM_GetValue_DROPPED_DOTS(ICM_CONTEXT* c, IRACS_DROPPED_DOTS* r);
int ICM_SetOn_Rasterdata_forLayeredHT(ICM_CONTEXT* c);
bool ICM_IsStatusBeforeStartPage(const ICM_CONTEXT* c);
int ICM_SetValue_UNITRASTER(ICM_CONTEXT* c, uint32_t value);
int ICM_SetValue_LENGTH(ICM_CONTEXT* c, int32_t length);
// The within-page change of the page length (the band engine's own entry
// forwards here): keeps the passes stepped, `passesBack` passes earlier.
int ICM_ChangePageLength(ICM_CONTEXT* c, uint32_t passesBack, int32_t length);

#endif
