// Duty factor: one factor in 1/1024 that scales every ink amount of a LUT
// (and of the host's additional LUT). A duty-factor block is 48 bytes: the
// 16 bytes "DUTY_FACTOR_MODE" (no terminator), a u32 factor (128..8192) and
// seven u32 that must each be 0xFFFFFFFF; anything else is not a block and
// leaves the LUT unchanged.
#ifndef QZ_HALFTONE_JFKDUTYFACTOR_H
#define QZ_HALFTONE_JFKDUTYFACTOR_H

#include <cstdint>

struct JFKAdditionalLut;
struct JFKClrMgr;
struct JFKLutAdjustData;
struct JFKMemMgr;

constexpr char kJFKDutyFactorMode[] = "DUTY_FACTOR_MODE";
constexpr uint32_t kJFKDutyFactorUnit = 1024;
constexpr uint32_t kJFKErrAdditionalLutSize = 20403;

// 0 an active, valid block; 1 not a block (text differs, a trailing word is
// not 0xFFFFFFFF, no block or no mode text); 2 a factor outside 128..8192.
uint32_t JFKCheckDutyFactorParam(const uint8_t* block, const char* mode);
uint32_t JFKCheckZRAS2LutColorDataDutyFactorParam(const uint8_t* block, const char* mode);
uint32_t JFKCheckZRAS2LutSlcDutyFactorParam(const uint8_t* block, const char* mode);
// The factor of an active block (the caller has checked it).
uint32_t JFKGetDutyFactor(const uint8_t* block);

// Applies the block to a LUT record (and its gray axis): 0 unchanged for no
// block or factor 1024; a four-component LUT takes the factor as its axis
// scale (applied in the rebuild); a three-component LUT has every byte b
// replaced by min((b f + 512) / 1024, 255). 1 for a null record or a factor
// out of range.
uint32_t JFKAdjustDuty(JFKLutAdjustData* lut, JFKLutAdjustData* gray, const uint8_t* block,
                       const char* mode);

// Scales the bytes of an additional LUT in place like a three-component LUT:
// 0 (also unchanged without a block or with factor 1024), 1 for a factor out
// of range or a null LUT.
uint32_t JFKAdjsutDutyAdditionalLUT(JFKAdditionalLut* lut, const uint8_t* block,
                                    const char* mode);

// A duty-scaled copy of an additional LUT of entryCount entries, one block
// from the memory manager, or null: the byte count must be entryCount x the
// LUT colour count (>= 1), else 20403 is recorded.
JFKAdditionalLut* JFK8SetZRAS2LutColorCopyAdditionalLUT(const JFKAdditionalLut* lut,
                                                        int32_t entryCount, const uint8_t* block,
                                                        const char* mode, const JFKClrMgr* clr,
                                                        JFKMemMgr* mem);

#endif
