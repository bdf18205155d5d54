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
#include "RasterStream.h"

namespace jobstream {

// Forms 0 and 1 carry rows (1 run-length coded), forms 4 and 5 a block of
// stated size.
struct PassRasterReader : RasterReader {
    std::size_t Measure(const uint8_t* p, std::size_t n, std::size_t* header, std::string* error) override;
};

// Where the raster commands, feeds, head positions, direction and carriage
// returns of the plain (non-remote) parts of `span` lie in the stream: the
// ranges of bytes that, walked one after another, are the pass engine's
// output. A record of one command again and again that says nothing more
// than once (a carriage return, a direction, a head position) is one
// command of it; fill is the carriage return it holds, if any.
std::vector<ByteRange> PassRanges(ByteView stream, const std::vector<JobItem>& items, PageSpan span);

// Those bytes copied out: of all items, or of those of `span`.
StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items);
StreamBytes PassOutput(ByteView stream, const std::vector<JobItem>& items, PageSpan span);

}  // namespace jobstream

#endif
