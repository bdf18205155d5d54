// The record behind a halftone-engine handle. It lives in its own memory
// manager, so deleting the manager frees the instance with every block the
// engine took for it.
#ifndef QZ_HALFTONE_JFKINSTANCE_H
#define QZ_HALFTONE_JFKINSTANCE_H

#include <cstdint>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKColorCvtSettings.h"
#include "jfk_engine.h"

struct JFKClrMgr;
struct JFKHtController;
struct JFKMemMgr;
struct JFKRHData;
struct JFKZRAS2Data;
struct JFKZRAS3Data;

// State bits.
constexpr uint32_t kJFKStateByCreateInstance = 1;  // started through JFK_CreateInstance
constexpr uint32_t kJFKStateCreated = 2;
constexpr uint32_t kJFKStateValueSet = 4;
constexpr uint32_t kJFKStateStarted = 8;

constexpr uint32_t kJFKInvalidGamma = 0xFFFFFFFF;

struct JFKInstance {
  JFKMemMgr* mem;
  JFKClrMgr* clr;
  JFKHtController* ht;
  JFKZRAS3Data* slut;
  JFKRHData* rh;
  uint32_t dblGamma0;
  uint32_t dblGamma255;
  uint32_t smlDblGamma[12][2];  // per output colour: at 0, at 255
  JFKZRAS2Data* zras2;
  _JFK_IMAGE_INFO image;
  _JFK_HALFTONE_INFO halftone;
  _JFK_OPTION_INFO option;  // blob pointers are the engine's copies until the job starts
  _JFK_CALLBACK_FUNC callbacks;
  uint32_t jobMode;
  // Duty-factor blocks, white print, pattern-dither levels, under-white,
  // the halving switch (its reduction method, -1 unset) and text enhancement.
  JFKColorCvtSettings settings;
  JFKAdditionalLut additionalLut[2];  // host copies of values 1280 and 1281
  uint32_t state;
  // The records as handed to the creation (the option's blob pointers the
  // host's), from which JFKCreateInstanceReadingLuts makes another instance.
  _JFK_IMAGE_INFO givenImage;
  _JFK_HALFTONE_INFO givenHalftone;
  _JFK_OPTION_INFO givenOption;
  // The instance whose colour LUTs this one reads (null: its own), and how
  // many instances read this one's. An instance deleted while read is freed
  // with its last reader.
  JFKInstance* lutOwner;
  uint32_t lutReaders;
  uint32_t deletedWhileRead;
};

// Makes an instance as JFK_CreateInstance makes one from the records the
// source instance was made with, except that it reads the source's colour
// LUTs (or those the source reads) instead of rebuilding them: the LUTs are
// not changed after the start, so instances that halftone side by side can
// share them. The source must be started and made by JFK_CreateInstance,
// and the option blobs it was given must still be readable. The owner of the
// LUTs stays in memory until its last reader is deleted, whatever the order
// of the deletions; instances are made and deleted on one thread. 0, or
// JFK_CreateInstance's codes (201 also for an unusable source).
uint32_t JFKCreateInstanceReadingLuts(void** handle, void* source);

// The handle as an instance; null for null.
inline JFKInstance* JFKInstanceOf(void* handle) { return static_cast<JFKInstance*>(handle); }
inline bool JFKIsStarted(const JFKInstance* inst) { return (inst->state & kJFKStateStarted) != 0; }

// Copies of the three option blobs (printer id, calibration table, user
// colour) made with the host's copy function; false with every copy taken
// back when one cannot be sized or made.
bool JFKCopyOptionBlobs(_JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks, JFKMemMgr* mem);
// Bytes of each blob by its header; 0 when the header is not understood.
uint64_t JFKPrinterIdBlobSize(const uint8_t* blob);
uint64_t JFKCalibTableBlobSize(const uint8_t* blob);
uint64_t JFKUserColorBlobSize(const uint8_t* blob);

// The additional-LUT copy of a value 1280/1281: 0, or 1 (nothing changed)
// when the job mode lacks RH data (20401 recorded), when duty-factor block 2
// is in duty-factor mode (20402 recorded), for an empty value, or when no
// block can be had.
uint32_t SetCopyAdditionalLUT(const JFKColorCvtSettings* settings, const _JFK_ADDITIONAL_LUT* value, uint32_t index,
                              uint32_t jobMode, JFKAdditionalLut* copies, JFKMemMgr* mem);

#endif
