// What the tools do alike: they run their main through RunTool (standard
// output checked like any output, temporary files removed when a signal
// stops the run), say what is wrong with a command line, check their input files, read their input
// image from a binary PPM, write the print stream into a file (an output of
// OutputFile.h), and hand the library malloc and free.
//
//   tools::OutputGroup outputs;
//   tools::RgbImage img;
//   std::string why;
//   if (!tools::ReadPpm("page.ppm", &img, &why)) ...   // "page.ppm: " + why
//   if (!tools::OpenStream("out.prn", &why)) ...
//   qzcgStartJob(tools::WriteStream, "job");   // or tools::WriteStreamTo
//   ...
//   if (!tools::CloseStream(&why)) ...          // a failed run: DiscardStream()
//   if (!outputs.Commit(&why)) ...
#ifndef QZ_TOOLS_COMMON_HOSTIO_H
#define QZ_TOOLS_COMMON_HOSTIO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "OutputFile.h"

namespace tools {

// Runs a tool's `main` and returns the status the process exits with:
//  - a standard file the process was started without (closed by the shell's
//    >&-) is held open on /dev/null for reading, so that no output file
//    takes its number and a write to it fails, and no name of it is an
//    output (HoldStandardFiles);
//  - a signal that ends the run removes its temporary files
//    (CleanUpOnSignals);
//  - what `main` throws is one line on stderr, "<tool>: out of memory" for
//    std::bad_alloc, else "<tool>: <what>", its temporary files removed,
//    and status 1;
//  - standard output is flushed and closed after `main`: when a write to it
//    failed, "<tool>: write error: <reason>" on stderr and status 1 (the
//    outputs `main` committed stay as they are).
int RunTool(const char* tool, int argc, char** argv, int (*main)(int, char**));

// Writes `text` to `file` (standard output, or where ReportFile says):
// for a long text, which the buffer does not hold, the reason a write to
// standard output failed is kept for RunTool's line.
void PutText(FILE* file, const std::string& text);

// A malformed command line: "<tool>: why", the usage and a pointer to
// --help on stderr; returns the exit status 1.
int UsageError(const char* tool, const std::string& why, const char* usage);
// --help: the usage and the help text on stdout; returns the exit status 0
// (RunTool makes it 1 when stdout does not take them).
int PrintHelp(const char* usage, const char* help);

// Why the file at `path` cannot serve as an input: it cannot be opened or
// read (the system's reason), is a directory, or is empty. Empty when it
// can.
std::string InputFault(const char* path);

// Reads the whole file at `path` into `bytes`, refusing more than `cap`
// bytes: a regular file by its size, before a byte is read; a pipe or a
// device once it has given more, the buffer never having grown past `cap`.
// False with the reason in `why` (for the cap: "more than <cap>, larger
// than this reader reads").
bool ReadWholeFile(const std::string& path, size_t cap, std::vector<uint8_t>* bytes, std::string* why);

// An 8-bit RGB image, 3 bytes a pixel, rows packed.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Reads a binary PPM (P6, maximum 255, sides up to 1 << 16, at most 1 << 26
// pixels); on failure says why in `why` (without the path): the file
// cannot be read, is not such a PPM, or holds fewer pixels than its header
// gives.
bool ReadPpm(const char* path, RgbImage* img, std::string* why);

// The print stream's file, an output (OpenOutput). The host interface's
// stream callback carries no context, so a program has one stream file at a
// time. False with the reason in `why` when it cannot be opened.
bool OpenStream(const char* path, std::string* why);
// The host interface's stream callback: writes the bytes, returns their
// count, or -1 when the file takes them not all (the library then fails
// the job).
int WriteStream(const void* buffer, int length);
// The job interface's spool callback: the same, the context unused.
int WriteStreamTo(void* context, const void* buffer, unsigned int length);
// Bytes written since the stream was opened.
long long StreamBytes();
// Why a write to the open stream failed; empty while every write succeeded.
std::string StreamFault();
// Closes the file (CloseOutput); false with the reason in `why` when a
// write or the close failed (or none was open).
bool CloseStream(std::string* why);
// Closes the file and drops it (DropOutput): the stream of a failed run.
void DiscardStream();

// The host's allocator for the library.
void* HostAlloc(size_t bytes);
void HostFree(void* block);

}  // namespace tools

#endif
