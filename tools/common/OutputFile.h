// How the tools write their files. A tool never writes where it reads: it
// notes each file it reads (NoteInput), and an output that is the same file
// as an input or as another output of the run (the same device and inode:
// a hard link, a symbolic link or another spelling of the name count) is
// refused before anything is written. The run's inputs and outputs are kept
// in hashed sets, so a run of many outputs checks each in constant time.
//
// A regular file, wherever it lies (/dev/shm, /proc/self/cwd included), is
// written under a temporary name beside its name (in the same folder) and
// renamed over it only when the group of outputs it belongs to is
// committed. A group that ends without being committed removes its
// temporary files, so a failed run leaves every file as it was: an existing
// file is never truncated, and nothing the run did not create is removed.
// The new file keeps what the old one had: its permission bits (never
// set-user-ID, set-group-ID or sticky), its access ACL and its extended
// attributes (never a file capability), and its owner and group where the
// process may set them (as root it can); a file system that cannot hold the
// ACL fails the write rather than give the group class the ACL mask's
// rights. A name that is a symbolic link keeps the link and the file it
// leads to is replaced, or made when the link dangles; a hard link of the
// old file is left holding the old bytes. A run ended by a signal removes
// its temporary files (CleanUpOnSignals).
// Only an output that cannot be renamed over is written directly: a
// device, a FIFO or a socket, and a name of a descriptor the process holds
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), which is written through that
// descriptor as the shell opened it (`>` or `>>`). A standard descriptor
// the process was started without is never an output (HoldStandardFiles).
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

// Holds each standard descriptor (0, 1, 2) the process was started without
// open on /dev/null for reading, so that no output file takes its number
// and a write to it fails, and remembers it: a name of that descriptor
// (/dev/stdout, /dev/fd/1) is then no output ("cannot write: Bad file
// descriptor").
void HoldStandardFiles();

// From now on every signal that ends the process by default (SIGHUP,
// SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPOLL,
// SIGXCPU, SIGVTALRM, SIGPROF) removes the temporary files of the outputs
// not yet renamed over their names (and nothing else), then ends the
// process as the signal does by default; a signal the process ignores (as
// under nohup) stays ignored. SIGXFSZ is ignored, so that a file-size limit
// fails a write like a full disk rather than killing the process.
void CleanUpOnSignals();

// Removes the temporary files of every output not yet renamed (a run that
// ends on an exception its groups did not see).
void RemoveTemporaryFiles();

// Notes a file the run reads; no output may be the same file. Kept until
// the outermost OutputGroup ends.
void NoteInput(const std::string& path);

// Why no output can be written at `path` now: a bad name, a folder, a file
// that may not be written, no folder to write it in, or the same file as an
// input or another output of the run ("the same file as X, which this run
// reads"). Empty when it can. OpenOutput asks the same; a tool asks first
// for every output it knows of, so that it refuses before writing anything.
std::string OutputFault(const std::string& path);

// Whether an output at `path` is written directly: a device, a FIFO, a
// socket or a name of a descriptor the process holds (/dev/stdout).
bool WrittenDirectly(const std::string& path);

// Opens the file that takes `path`'s bytes: a new temporary file beside it,
// the device or FIFO itself, or a copy of the descriptor it names. Null
// with the reason in `why` when it cannot (OutputFault's, or the system's).
FILE* OpenOutput(const std::string& path, std::string* why);
// Writes `size` bytes to an open output; false when they were not all
// written, and then the failing call's reason is what CloseOutput says.
bool PutBytes(FILE* file, const void* data, size_t size);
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

// How many stored entries (inputs, outputs, free temporary-name slots) the
// checks and look-ups of the process have visited so far: a run of n
// outputs visits a number in proportion to n.
size_t OutputLookupSteps();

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
