// How the tools write their files. A tool never writes where it reads: it
// notes each file it reads (NoteInput), and an output that is the same file
// as an input or as another output of the run (the same device and inode:
// a hard link, a symbolic link or another spelling of the name count) is
// refused before anything is written.
//
// An output is written under a temporary name beside its name (in the same
// folder) and renamed over it only when the group of outputs it belongs to
// is committed. A group that ends without being committed removes its
// temporary files, so a failed run leaves every file as it was: an existing
// file is never truncated, and nothing the run did not create is removed.
// The new file takes the old one's permission bits (never set-user-ID,
// set-group-ID or sticky), and its owner and group where the process may
// set them (as root it can); a name that is a symbolic link keeps the link
// and replaces the file it leads to, while a hard link of the old file is
// left holding the old bytes. A run stopped by SIGINT, SIGTERM or SIGHUP
// removes its temporary files (CleanUpOnSignals).
// An output that is a device or a FIFO (/dev/stdout, a named pipe) is
// written directly, as it cannot be renamed over.
//
//   tools::OutputGroup outputs;             // the whole run's outputs
//   tools::NoteInput("model.rsc");
//   if (std::string why = tools::OutputFault("out.prn"); !why.empty()) ...  // "out.prn: " + why
//   tools::WriteFile("out.prn", bytes, &why);
//   ...
//   if (!outputs.Commit(&why)) ...          // else every output is dropped
#ifndef QZ_TOOLS_COMMON_OUTPUTFILE_H
#define QZ_TOOLS_COMMON_OUTPUTFILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// The name after the last '/', and the folder before it ("." when none).
std::string BaseName(const std::string& path);
std::string FolderOf(const std::string& path);

// Why `path` cannot name an output file at all: it is empty, names a folder
// (ends in '/', or is "." or ".."), or is only an extension (".prn"). Empty
// when it can; a tool refuses such a name as a usage error.
std::string OutputNameFault(const std::string& path);

// Why `path` cannot be the name other outputs' names are made from (a
// preview prefix, an image's name that gives its .ppm and .png): a bad name
// (OutputNameFault), a device, a FIFO or a socket, or a name that lies under
// /dev or /proc, where no files are made. Empty when it can; a tool refuses
// such a name as a usage error.
std::string DerivedNameFault(const std::string& path);

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary files of the
// outputs not yet renamed over their names (and nothing else), then end the
// process as the signal does by default; a signal the process ignores (as
// under nohup) stays ignored. SIGXFSZ is ignored, so that a file-size limit
// fails a write like a full disk rather than killing the process.
void CleanUpOnSignals();

// Notes a file the run reads; no output may be the same file. Kept until
// the outermost OutputGroup ends.
void NoteInput(const std::string& path);

// Why no output can be written at `path` now: a bad name, a folder, a file
// that may not be written, no folder to write it in, or the same file as an
// input or another output of the run ("the same file as X, which this run
// reads"). Empty when it can. OpenOutput asks the same; a tool asks first
// for every output it knows of, so that it refuses before writing anything.
std::string OutputFault(const std::string& path);

// Whether an output at `path` is written directly: a device or a FIFO, or
// a name under /dev or /proc (such as /dev/stdout).
bool WrittenDirectly(const std::string& path);

// Opens the file that takes `path`'s bytes: a new temporary file beside it,
// or the device or FIFO itself. Null with the reason in `why` when it cannot
// (OutputFault's, or the system's).
FILE* OpenOutput(const std::string& path, std::string* why);
// Closes an output that holds all its bytes; false with the reason in `why`
// when a write or the close failed, and then it is dropped. Outside any
// OutputGroup it is renamed over its name at once.
bool CloseOutput(FILE* file, std::string* why);
// Closes an output and removes its temporary file: nothing of it is left.
void DropOutput(FILE* file);

// Writes `bytes` as the output `path` (OpenOutput, CloseOutput); false with
// the reason in `why` when they cannot be written whole, and then nothing
// of them is left.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why);

// Where a tool says what it wrote: stdout, or stderr when an output of the
// run is stdout itself (/dev/stdout), so that the words do not end up in
// the output.
FILE* ReportFile();

// The first output since the outermost group began that could not be
// opened, written or renamed, as "path: reason"; empty when none.
std::string OutputFailure();

// Outputs that stand or fall together. Each output opened while the group
// is the innermost one belongs to it. Commit renames them over their names;
// in a group inside another it only keeps them for the outer group's
// Commit. A group that ends without Commit drops its outputs (their
// temporary files removed).
class OutputGroup {
public:
    OutputGroup();
    ~OutputGroup();
    OutputGroup(const OutputGroup&) = delete;
    OutputGroup& operator=(const OutputGroup&) = delete;
    // False with "path: reason" in `why` when an output was not written
    // whole or cannot be renamed over its name; the outputs not yet renamed
    // are dropped then.
    bool Commit(std::string* why);

private:
    size_t first_;  // the group's first output
    bool committed_ = false;
};

}  // namespace tools

#endif
