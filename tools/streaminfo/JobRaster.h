// The raster part of a whole job: the pass engine's raster command measured
// for the job stream reader, and the pass engine's output picked back out
// of the parsed stream for RasterStream to decode.
#ifndef QZ_TOOLS_STREAMINFO_JOBRASTER_H
#define QZ_TOOLS_STREAMINFO_JOBRASTER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "JobStream.h"

namespace jobstream {

// Forms 0 and 1 carry rows (1 run-length coded), forms 4 and 5 a block of
// stated size.
struct PassRasterReader : RasterReader {
    std::size_t Measure(const uint8_t* p, std::size_t n, std::size_t* header, std::string* error) override;
};

// Raster commands, feeds, head positions, direction and carriage returns
// of the plain (non-remote) parts, as they stand in the stream: of all
// items, or of those of `span`.
StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items);
StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items, PageSpan span);

// The same bytes without a copy where they lie together in the stream (the
// pass engine's part of a page, nothing between its commands): a view of
// `stream`; else copied into `copy`, and a view of it.
ByteView PassBytes(ByteView stream, const std::vector<JobItem>& items, PageSpan span, StreamBytes* copy);

}  // namespace jobstream

#endif
