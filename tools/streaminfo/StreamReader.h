// Reads one print stream back and reports it: parses it command by command
// and prints a summary (bytes, commands, pages). On the raster route it
// decodes each page's raster part into dots in the page's own frame
// (RasterPage.h: bits a dot from each command's header, the rows' pitch
// and the model's layered colours found unless given), and prints where the
// ink is, the dots per ink code and dot size and the dot counts the stream
// itself carries at the end of the job; on the page-image route it decodes
// each page's image objects. A stream of several jobs (streams joined) is
// read job by job, each job's pages against its own counts. With a preview
// prefix it writes, per page, the decoded dots of each ink as a PGM and all
// inks composited into a colour PPM, or the decoded page image as a PPM,
// each also as a PNG.
//
//   streaminfo::StreamReport report;
//   std::string text;
//   const int status = streaminfo::Inspect("job.prn", bytes, {.prefix = "out/job"}, &text, &report);
#ifndef QZ_TOOLS_STREAMINFO_STREAMREADER_H
#define QZ_TOOLS_STREAMINFO_STREAMREADER_H

#include <string>

#include "RasterPage.h"
#include "StreamReport.h"
#include "JobStream.h"

namespace streaminfo {

struct ReadOptions {
    ReadRequest request;  // --pitch and --layered
    Frame pageSize;       // empty: down to the last inked line and dot
    std::string prefix;   // empty: no previews
};

// Inspect's outcomes (the program's exit statuses).
enum ReadStatus : int {
    kReadClean = 0,     // every page decoded and fitted its reading, the counts agree
    kReadFailed = 1,    // not a print stream, damaged, a job cut short, or a preview not written
    kReadProblems = 2,  // read, with problems (a page beyond the reader's limits or not fitting, counts
                        // that differ, an ink the job does not use)
};

// Reads `stream` (the bytes of `path`, less than 4 GiB), appends the report's text to `text`
// and fills `report`, the previews it writes listed in report->files. On
// kReadFailed report->failure says which file and why (the previews
// written before it are still listed, for the caller to remove).
ReadStatus Inspect(const std::string& path, jobstream::ByteView stream, const ReadOptions& options,
                   std::string* text, StreamReport* report);

}  // namespace streaminfo

#endif
