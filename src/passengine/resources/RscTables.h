// The engine resource tables: what the engine keeps of resource 256, filled
// once per job by the resource reader and read in place by the band engine,
// the scheduler, the command encoder and the raster ring. Fields of absent
// sections stay 0 (null for pointers); empty arrays are null with count 0.
#ifndef QZ_PASSENGINE_RSCTABLES_H
#define QZ_PASSENGINE_RSCTABLES_H

#include <cstdint>

struct LNC_RESOURCE_HOLDER;

struct RSC_GROUP_PART40 {
  uint16_t a;
  uint8_t b;
  uint8_t c;
};

struct RSC_GROUP_PART4000 {
  uint16_t a;
  uint16_t b;
  uint16_t c;
};

struct RSC_GROUP_PART200 {
  uint16_t a;
  uint8_t b;
};

struct RSC_NOZZLE_GROUP {
  int16_t groupFlags;
  int16_t valueNum;
  uint16_t* values;  // only when (groupFlags & 0x420C) == 0
  RSC_GROUP_PART40* part40;
  RSC_GROUP_PART4000* part4000;
  RSC_GROUP_PART200* part200;
};

struct RSC_MODEL_MATRIX {
  int8_t rows;
  int8_t columns;
  uint8_t* bytes;  // rows x columns
};

struct RSC_MODEL_PATTERN {
  int8_t planes;
  int16_t n;
  uint8_t* bytes;  // planes x n
  uint8_t* extra;  // n bytes with record flag bit 0, else null
};

struct RSC_RECORD2000 {
  uint16_t value;
  uint16_t n;
  uint16_t* values;    // n
  uint16_t* overlaps;  // n x overlapNum
};

struct RSC_RECORD400 {
  uint32_t value1;
  uint32_t value2;
  uint32_t value3;
  uint16_t value4;
  uint16_t n;
  uint8_t* bytes;
};

struct RSC_SPLIT_RECORD {
  uint8_t value;
  uint16_t splitNum;  // S
  uint8_t* codes;     // head, then colour, then split: NC x H x S
};

struct RSC_RECORD100 {
  uint16_t value;
  uint16_t n;
  uint16_t* values;
};

struct RSC_RECORD40 {
  uint16_t value;
  int16_t n;
  uint8_t* codes;
  uint8_t* values;
  uint16_t* shifts;
};

struct RSC_MLE_TABLE;

struct RSC_ICM_TABLE {
  uint16_t horizontalResolution;
  uint16_t verticalResolution;
  uint16_t dotBits;
  uint16_t mirNum;
  uint16_t modelResolution;
  uint32_t ignoreRasterTop;
  uint32_t ignoreRasterBottom;
  RSC_MLE_TABLE* headNumRef;
  int16_t nozzleGroupNum;
  RSC_NOZZLE_GROUP* nozzleGroups;
  int16_t modelWords0Num;
  uint32_t* modelWords0;
  int16_t modelWords1Num;
  uint32_t* modelWords1;
  int16_t modelWords2Num;
  uint32_t* modelWords2;
  int16_t modelBytes3Num;
  uint8_t* modelBytes3;
  int16_t modelBytes4Num;
  uint8_t* modelBytes4;
  int16_t modelMatrixNum;
  RSC_MODEL_MATRIX* modelMatrices;
  int16_t modelPatternNum;
  RSC_MODEL_PATTERN* modelPatterns;
  int16_t modelBytes5Num;
  uint8_t* modelBytes5;
  int16_t modelBytes6Num;
  uint8_t* modelBytes6;
  int16_t unitBytesNum;
  uint8_t* unitBytes;
  RSC_RECORD2000* record2000;
  RSC_RECORD400* record400;
  RSC_SPLIT_RECORD* splitRecord;
  RSC_RECORD100* record100;
  uint32_t modeKindValue1;
  uint32_t modeKindValue2;
  uint8_t* unitBytes800;  // 8 bytes
  int16_t colorNum;
  uint8_t* colorCodes;  // NC, or NC x H head by head
  uint8_t multiRowRaster;
  uint32_t bufferingMargin;
  int16_t changeInkNum;
  uint8_t* changeInkFrom;
  uint8_t* changeInkTo;
  uint32_t unitFlags;
  int16_t overlapNum;
  RSC_RECORD40* record40;  // owned by RSC_MLE_TABLE
  uint16_t unitArrayWidth;
  uint16_t* unitArray;
  uint32_t useHeadNum;
  uint8_t* useHead;
  LNC_RESOURCE_HOLDER* complementResources;
  uint8_t stackedHTEachNozzleLine;
};

struct MLE_MW_LAYER {
  int16_t layerKind;
  int32_t startRaster;
  int32_t endRaster;
  int16_t feedNum;
  uint16_t* feeds;
  uint16_t* nozzleRanges;  // feedNum pairs: first nozzle, end nozzle
  int16_t maskNum;
  uint16_t* masks;
  int16_t subMaskNum;
  uint16_t* subMasks;
  int16_t alternateFlag;
  uint16_t* alternates;  // feedNum, null without the flag
  // Working values of the scheduler, zero after parsing.
  int16_t feedPhase;
  int16_t maskPhase;
  int16_t subMaskPhase;
  int16_t feedSum;
};

struct MLE_MW_MODE {
  uint16_t nozzlePitch;
  int16_t topOffset;
  int32_t layerNum;
  MLE_MW_LAYER* layers;
  int16_t extentNum;
  uint16_t* extents;
  uint16_t modeFlags;
  uint16_t modeFlags2;
  int32_t nullPassNum;
  uint16_t* nullPassKinds;
  uint32_t* nullPassIndexes;
  int32_t nullPassFTransNum;  // null passes of layer kind 10
  int32_t nullPassOtherNum;   // all the others
  uint16_t baseFeed;
  uint16_t ftransPassNum;
  uint16_t normalFeedNum;
  uint16_t* normalFeeds;
  uint16_t* normalRemainders;
  uint16_t* normalValues;
  uint16_t* normalLayers;
  uint16_t ftransFeedNum;
  uint16_t* ftransFeeds;
  uint16_t* ftransRemainders;
  uint16_t* ftransValues;
  uint16_t* ftransLayers;
  int16_t mwswFeedNum;
  uint16_t* mwswFeeds;
  uint16_t* mwswValues;
  uint16_t* mwswLayers;
};

struct RSC_MLE_TABLE {
  int16_t colorNum;
  uint8_t* colorCodes;
  int16_t modeIndex[4];  // -1: the mode kind has no record
  int16_t modeNum;
  MLE_MW_MODE* modes;
  int16_t headNum;
  int16_t nozzleLineNum;
  uint16_t* headNozzles;
  uint16_t* headOverlaps;  // H - 1, null for one head
  uint16_t* nozzleLineOffsets;
  uint16_t headLengthA;
  uint16_t headLengthB;
  uint16_t* colorValues;
  uint16_t modelResolution;
  uint16_t verticalResolution;
  uint16_t mirNum;
  uint32_t sourceValueA;
  int16_t sourceValueB;
  uint8_t unitFlag1000;
  uint8_t unitFlag800;
  uint32_t autoBottomLength;
  uint32_t autoBottomOffset;
  RSC_RECORD40* record40;
  uint8_t footerSplitEnable;
  uint8_t footerSplitRepeat;
  uint32_t scheduleFlags;
  uint32_t unitFlags;
  int32_t htMaskSwitchStart;
  int32_t brsCalcMethod;
  int32_t htMaskSwitchOffset;
  uint32_t minimumLength;
  int32_t preBufferRaster;
};

struct RSC_COLOR_REMAP {
  int16_t num;
  uint8_t* codes;
  uint8_t* replacements;
};

struct RSC_ZRAS_TABLE {
  uint8_t dotSize;
  uint32_t commandMValue;
  int16_t commandFNum;
  uint8_t commandFBytes[256];
  uint16_t resolutionBase;
  uint16_t resolutionH;
  uint16_t resolutionV;
  int8_t rleParameter;
  uint8_t dotBits;
  RSC_COLOR_REMAP* colorRemap;
  uint16_t commandFlags;
};

struct RSC_RBM_TABLE {
  uint16_t horizontalResolution;
  uint16_t dotBits;
  uint16_t overlapNum;
  uint16_t commandResolution;
};

#endif
