// Where the jobs of a print stream begin and end, and whether each job is
// framed as the library writes it: a stream of several jobs (streams joined)
// split into its jobs, what lies between them, whether a job reaches its end,
// and whether its head and its end are whole.
//
// A job of the model, as the library writes it, in this order (fill, runs
// of 0x11 or zero bytes, aside):
// - the job header, when the host interface starts the job: the language
//   header, two resets, a remote block of time (TI), job start (JS), the job
//   name (JH, only when the host names the job) and host data (HD);
// - the document's start: the language header, two resets, a remote block
//   with the print method (PM); then on the raster route the graphics mode,
//   unit, print direction and page format (ESC ( G, ESC ( U, ESC U, ESC ( c)
//   and, in a black-only job, the colour (ESC r); on the page-image route a
//   reset, the page-image mode (ESC ( R P3), the screen table (slut) and the
//   print quality (qlty);
// - the pages;
// - the document's end: a reset, a remote block with the job information
//   carrying the dot counts (JX item 21: every print mode of the model counts
//   dots) and load defaults (LD);
// - the job trailer, when the job has its header: a reset, a remote block of
//   load defaults and job end (LD, JE).
#ifndef QZ_TOOLS_STREAMINFO_JOBFRAMING_H
#define QZ_TOOLS_STREAMINFO_JOBFRAMING_H

#include <cstddef>
#include <string>
#include <vector>

#include "JobStream.h"

namespace streaminfo {

// A job's items [first, end) of the stream's, whether it opens with the job
// header, whether it reaches its end; items [end, next) lie outside every
// job (fill, or what the library never writes there), the next job starting
// at `next`.
struct JobRange {
    size_t first = 0, end = 0, next = 0;
    bool header = false;
    bool ended = false;
};

// The stream's jobs, one after another: a job ends with its end (the
// trailer when it opens with the job header, else its document's end), or
// where the language header of another job starts.
std::vector<JobRange> SplitJobs(const std::vector<jobstream::JobItem>& items);

// What lies outside the jobs that is not fill, as a failure's text: "byte N
// after job J: ..."; empty when nothing does. `number`: the job's number
// in the stream (1 for the first).
std::string Outside(const std::vector<jobstream::JobItem>& items, const JobRange& job, size_t number);

// Why the job is cut short when its end does not follow its last page;
// empty when it does. `endByte`: where the job's bytes end.
std::string CutShort(const std::vector<jobstream::JobItem>& items, bool header, size_t endByte);

// What of its frame a job that reaches its end lacks (its head, its
// settings, its count item), and where: "damaged (...)"; empty when the job
// is framed as the library writes it.
std::string FramingFault(const std::vector<jobstream::JobItem>& items, bool header);

}  // namespace streaminfo

#endif
