// Records of the complement blocks of the engine resource and their
// loaders. The resource reader does not understand these blocks: it hands
// its cursor to LNC_LoadModelResource / LNC_LoadUnitResource, which build a
// record into the holder and move the cursor past the block.
//
// CMS unit block:  u8 flags (bit 0: table follows), 3 bytes not read, then
//                  with bit 0: u8 N, N thresholds, N types (5 + 2N bytes;
//                  4 bytes without bit 0).
// PMC model block: [u32 flags, format flag set] u8 M, M entries
//                  {u16 A1, u16 B1, u8 T1, T1 tables of A1 x B1 u16, and
//                  only when T1 != 0: u16 A2, u16 B2, u8 T2, T2 tables},
//                  then with flags bit 0 (always without the format flag):
//                  u8 K, u16 L, [u8 R, format flag set], L x R rows of K bytes.
// PMC unit block:  u8 unit value, [1 byte not read, format flag clear],
//                  u16 J, J kind bytes.
#ifndef QZ_PASSENGINE_COMPLEMENT_COMPLEMENTRESOURCE_H
#define QZ_PASSENGINE_COMPLEMENT_COMPLEMENTRESOURCE_H

#include <cstdint>

#include "passengine/frontend/IracTypes.h"
#include "passengine/resources/ResourceCursor.h"

struct CMS_UNIT_RESOURCE {
  uint8_t count;
  uint8_t* thresholds;
  uint8_t* types;
};

struct PMC_MODEL_ENTRY {
  uint16_t kind1DimA;
  uint16_t kind1DimB;
  int8_t kind1Count;
  uint16_t** kind1Tables;
  uint16_t kind2DimA;
  uint16_t kind2DimB;
  int8_t kind2Count;
  uint16_t** kind2Tables;
};

struct PMC_RESOURCE {
  int8_t entryCount;
  PMC_MODEL_ENTRY* entries;
  int8_t maskWidth;
  uint16_t maskLines;
  uint16_t maskRows;
  uint8_t maskRepeat;
  uint8_t* maskTable;
  uint8_t unitValue;
  int16_t kindCount;
  uint8_t* kindTable;
};

struct LNC_RESOURCE_HOLDER {
  CMS_UNIT_RESOURCE* cms;
  PMC_RESOURCE* pmc;
};

// Module bits of the complement (kinds of the loaders and switches).
constexpr int kLncModuleLnc = 1;
constexpr int kLncModulePmc = 2;
constexpr int kLncModuleNhc = 4;
constexpr int kLncModuleCms = 8;

constexpr uint32_t kCmsErrMemory = 946;
constexpr uint32_t kPmcErrMemory = 951;

uint32_t LNC_LoadModelResource(int kind, LNC_RESOURCE_HOLDER* holder, RSC_CURSOR* cursor, int8_t formatFlag,
                               const IRACS_ENGINE_CALLBACKS* callbacks);
uint32_t LNC_LoadUnitResource(int kind, LNC_RESOURCE_HOLDER* holder, RSC_CURSOR* cursor, int8_t formatFlag,
                              const IRACS_ENGINE_CALLBACKS* callbacks);
// Releases both records; neither clears the holder's slots nor frees it.
void LNC_FreeResourceMemory(LNC_RESOURCE_HOLDER* holder, const IRACS_ENGINE_CALLBACKS* callbacks);

uint32_t CMS_LoadUnitResource(CMS_UNIT_RESOURCE** slot, RSC_CURSOR* cursor, const IRACS_ENGINE_CALLBACKS* callbacks);
void CMS_FreeResourceMemory(CMS_UNIT_RESOURCE* record, const IRACS_ENGINE_CALLBACKS* callbacks);
uint32_t PMC_LoadModelResource(PMC_RESOURCE** slot, RSC_CURSOR* cursor, int8_t formatFlag,
                               const IRACS_ENGINE_CALLBACKS* callbacks);
uint32_t PMC_LoadUnitResource(PMC_RESOURCE* record, RSC_CURSOR* cursor, int8_t formatFlag,
                              const IRACS_ENGINE_CALLBACKS* callbacks);
void PMC_FreeResourceMemory(PMC_RESOURCE* record, const IRACS_ENGINE_CALLBACKS* callbacks);

#endif
