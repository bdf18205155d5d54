// Records of the pass engine's entry functions: the engine's own 17-slot
// callback table, the host's argument records, the engine-side copies that
// IRAC_StartJob builds from them, and the blocks of result codes that each
// engine module owns.
#ifndef QZ_PASSENGINE_IRACTYPES_H
#define QZ_PASSENGINE_IRACTYPES_H

#include <cstdint>

#include "qzf_common.h"

// The engine's callback table, filled by IRAC_StartJob from QZF_COMMON.
// Every engine module keeps a copy and allocates, fills, fetches resources
// and sends only through it.
struct IRACS_ENGINE_CALLBACKS {
  void* (*Alloc)(int size);                                      // 0: zero-filled block or null
  int (*Free)(void* block);                                      // 1
  void* (*Copy)(void* to, const void* from, int n);              // 2
  void (*Fill)(void* to, uint32_t byte, uint32_t n);             // 3
  int (*Search)(const void* bytes, int n);                       // 4
  int (*ReverseSearch)(const void* bytes, int n);                // 5
  void* (*Realloc)(void* block, uint32_t size);                  // 6
  void (*Move)(void* to, const void* from, uint32_t n);          // 7
  void* (*GetResource)(void* context, int id);                   // 8
  void (*FreeResource)(void* context, void* buffer);             // 9
  void* ResourceContext;                                         // 10: engine resource module
  void* ResourceContext2;                                        // 11: direct band engine resource
  int (*Send)(void* context, unsigned char* bytes, uint32_t length, int flush);  // 12
  void* SendContext;                                             // 13
  // 14: complement notification (code, record, this table) -> accepted.
  uint8_t (*ComplementNotify)(int code, void* record, const void* table);
  // 15: loss-nozzle query (0, 0, where to store the list pointer, three
  // values passed through) -> answered.
  uint8_t (*LossNozzleQuery)(int a, int b, void** list, int c, int d, int e);
  void (*DebugLog)(const char* format, ...);                     // 16
};

// Job identity as the host gives it.
struct IRACS_IDENTIFIER {
  uint32_t id;
  uint32_t paperSource;  // 1 ... 4
  uint16_t kind;         // 0 or 1
  uint16_t subVersion;
  uint32_t secondId;     // used with kind 1, sub-version 4 ... 6
};

struct IRACS_PRINTDATA_INFO {
  uint32_t lineWidth;  // bytes per line
  int32_t pageLength;  // rasters
  uint16_t colorNum;
};

struct IRACS_OPTION {
  int16_t value;
  int8_t* pixelShift;  // one per colour, or null for none
  uint32_t flags;
};

// Option flags.
constexpr uint32_t kIracOptionTcWithInit = 0x1;
constexpr uint32_t kIracOptionHeadHeight = 0x2;
constexpr uint32_t kIracOptionRefused = 0x4;
constexpr uint32_t kIracOptionDirectEngine = 0x8;
constexpr uint32_t kIracOptionPageQueries = 0x10;

struct IRACS_VALUE {
  uint16_t value1;
  uint16_t value2;
};

struct IRACS_RASTERDATA {
  uint8_t** rows;
  uint32_t bytesPerLine;
  uint16_t lineNum;
  uint32_t firstLine;
};

// Opaque to the host; every engine context begins with this byte.
struct IRAC_INSTANCE_DEF {
  uint8_t mode;  // 0 band engine, 1 direct band engine
};

constexpr uint8_t kIracModeBand = 0;
constexpr uint8_t kIracModeDirect = 1;

// Engine-side copies built by IRAC_StartJob. They live only during the
// engine's start call; an engine copies what it keeps into its context.
struct IRAC_JOB_IDENTITY {
  uint32_t engineId;
  uint32_t paperSource;
};

struct IRAC_PRINTDATA {
  uint32_t lineWidth;
  int32_t pageLength;
  uint16_t colorNum;
  uint8_t ringFlag;  // 1: handed to the raster ring's constructor
};

struct IRAC_OPTION_COPY {
  int16_t value;
  int8_t* pixelShift;
  uint16_t reserved16;  // 0
  uint32_t flags;
  uint8_t reserved8;  // 0
};

struct IRAC_VALUE_BLOCK {
  uint16_t value1;
  uint16_t value2;
};

struct IRAC_DRAWDATA {
  uint8_t** rows;
  uint32_t bytesPerLine;
  uint32_t firstLine;
  uint16_t lineNum;
  void* reserved;  // null
};

// Value key 11 of both engines, asked when a page is cancelled, after its
// last line and before the abort: the page ends without printing what the
// engine still holds (the band engine's rasters that its passes have not
// printed yet, the direct engine's unfinished band), and the record gets
// the dots of it, which the page's dot counts must not include. counts:
// the caller's 3 x colors entries, overwritten with the dropped dots of
// each colour (the page's ink-code order) by value 1, 2 and 3. Only the
// abort or the job's end may follow.
constexpr int kIracKeyDroppedDots = 11;
struct IRACS_DROPPED_DOTS {
  uint32_t colors;
  uint64_t* counts;
};

// Value key 12 of the band engine, asked at page end (after the page's
// last pass, or before an abort): the record, a u32, gets the rasters of
// the page so far that no working nozzle prints for the missing nozzles,
// one for each ink and raster (0 without missing nozzles).
constexpr int kIracKeyUnprintedRasters = 12;

// Result codes of the entry functions. Engine codes are positive, 0 is
// success; the host side maps a code v to -2000 - v.
constexpr int kIracErrNullStartPage = 1;
constexpr int kIracErrNullEndPage = 2;
constexpr int kIracErrNullDrawData = 3;
constexpr int kIracErrArgument = 801;    // null argument, missing callback, flag 0x4 (also: engine not built)
constexpr int kIracErrIdentifier = 807;  // identifier kind or sub-version out of range

// The block of codes each module owns, so that a code alone names the
// module that failed.
struct IracCodeBlock {
  int first;
  int last;
  const char* module;
};

inline constexpr IracCodeBlock kIracCodeBlocks[] = {
    {1, 3, "IRAC null instance"},
    {9, 93, "ICM band engine and PMM masks"},
    {20, 22, "IRAC value keys"},
    {101, 190, "RSC engine resource"},
    {201, 290, "MLE scheduler"},
    {301, 346, "QZC command encoder"},
    {401, 406, "RBM raster ring"},
    {501, 532, "resource container"},
    {601, 636, "STM direct band engine"},
    {701, 705, "STM resource"},
    {801, 807, "IRAC job start"},
    {901, 905, "LHT attribute table"},
    {921, 922, "SSS attribute table"},
    {930, 963, "missing-nozzle complement"},
    {970, 977, "YDS attribute table"},
    {980, 987, "NLM attribute table"},
    {990, 998, "RLS attribute table"},
    {1001, 1003, "YDS colour codes"},
};

#endif
