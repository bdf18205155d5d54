// Raster pipeline between qzcgRasterOut and the job interface's BandOut:
// optional stages (offset, CD/DVD ring) and a sink that collects rows in
// pairs and hands each completed pair on as a two-line band. Rows are 8 bits
// per channel, RGB or gray. Memory comes from qzcg_malloc/qzcg_free; the band
// buffer from the host's callbacks.
#ifndef QZ_API_RASTERPIPELINE_H
#define QZ_API_RASTERPIPELINE_H

#include <cstdint>

#include "job_records.h"

// Words of the raster information record.
enum RasterInfoWord {
    RI_SIZE,            // 56
    RI_RES_X,
    RI_RES_Y,
    RI_CHANNELS,        // 3 for RGB, else 1
    RI_WIDTH,           // pixels
    RI_HEIGHT,          // rows
    RI_FIRST_ROW,       // rows before this one (counted from 1) are dropped
    RI_OFFSET_STAGE,    // offset stage switch
    RI_LEFT_OFFSET,     // pixels
    RI_TOP_ROWS,        // white rows on top
    RI_CDDVD_STAGE,     // CD/DVD stage switch
    RI_HOLE_DIAMETER,   // 0.1 mm
    RI_CDDVD_TOP_ROWS,  // white rows before the disc
    RI_CDDVD_MODE,      // 1: outline
    RI_WORDS
};
constexpr uint32_t kRasterInfoSize = RI_WORDS * 4;

// Width, height, channels and resolution from the job structure.
void converter_set_rasterinfo_from_parameter_1(const PRTSTRUCT3* prt, uint32_t* info);
// The first row passed on, from the page information.
void converter_set_rasterinfo_from_parameter_2(const uint32_t* pageInfo, uint32_t* info);

// (context, row, byte count, pixel count, done flag) -> 0 on success.
using RasterProcessFunc = int (*)(void* context, const uint8_t* row, int byteCount, int pixels, int* done);

struct RasterStage {
    RasterStage* self;
    void* context;
    RasterProcessFunc next;
    void* nextContext;
    int (*init)(RasterStage* stage, const uint32_t* info);  // 0 on success
    RasterProcessFunc process;
    void (*free)(RasterStage* stage);
};

struct RasterPipeline {
    uint32_t info[RI_WORDS];
    RasterStage** stages;
    int count;
};

// The sink behind the stages: (context, row, byte count, pixel width).
struct RasterSink {
    void* context;
    int (*func)(void* context, const uint8_t* row, int byteCount, int pixelWidth);
};

struct RasterContext {
    RasterSink sink;
    RasterPipeline* pipeline;
    uint8_t* rows[2];      // width x channels bytes each
    uint32_t rowBytes;
    uint32_t rowsIn;       // rows counted without stages (0 at open)
    uint32_t rowsOut;      // rows that reached the last link
};

// Null without memory; the offset stage when word 7 is set, then the CD/DVD
// stage when word 10 is set.
RasterPipeline* raster_helper_create_pipeline(const uint32_t* info);
void raster_helper_destroy_pipeline(RasterPipeline* pipeline);
// 0, or 1 when a stage's init or an allocation failed (*context is then null).
int qzcg_raster_init(RasterContext** context, RasterSink sink, RasterPipeline* pipeline);
// One row; a null row flushes (end of page).
int qzcg_raster_print(RasterContext* context, const uint8_t* row, int byteCount, int pixelWidth, int* done);
// Frees the stages, the row buffers and the context.
void qzcg_raster_free(RasterContext* context);
// The last link behind the stages.
int output_to_printer(void* context, const uint8_t* row, int byteCount, int pixels, int* done);
// The host interface's sink: two rows to a band for BandOut. 0, -1000 when
// BandOut failed, -1001 without memory.
int pipeRasterOut(void* context, const uint8_t* row, int byteCount, int pixelWidth);

#endif
