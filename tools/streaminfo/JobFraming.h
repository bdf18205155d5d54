// Where the jobs of a print stream begin and end: a stream of several jobs
// (streams joined) split into its jobs, and whether a job reaches its end.
#ifndef QZ_TOOLS_STREAMINFO_JOBFRAMING_H
#define QZ_TOOLS_STREAMINFO_JOBFRAMING_H

#include <cstddef>
#include <string>
#include <vector>

#include "JobStream.h"

namespace streaminfo {

// A job's items [first, end) of the stream's, and whether it opens with the
// job header.
struct JobRange {
    size_t first = 0, end = 0;
    bool header = false;
};

// The stream's jobs, one after another.
std::vector<JobRange> SplitJobs(const std::vector<jobstream::JobItem>& items);

// Why the job is cut short when its end does not follow its last page;
// empty when it does. `endByte`: where the job's bytes end.
std::string CutShort(const std::vector<jobstream::JobItem>& items, bool header, size_t endByte);

}  // namespace streaminfo

#endif
