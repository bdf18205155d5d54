#include "OutputFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "ReplacedFile.h"

namespace tools {

namespace {

// What makes two names the same file: an existing file's device and inode;
// for a name not yet made, its folder's device and inode and the name in it.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string entry;  // empty for an existing file
    bool operator==(const Identity& other) const;
};

// Entries visited by the look-ups (OutputLookupSteps).
size_t g_lookupSteps = 0;

bool Identity::operator==(const Identity& other) const
{
    ++g_lookupSteps;
    return dev == other.dev && ino == other.ino && entry == other.entry;
}

struct IdentityHash {
    size_t operator()(const Identity& id) const
    {
        size_t h = std::hash<std::string>{}(id.entry);
        for (const uint64_t part : {static_cast<uint64_t>(id.dev), static_cast<uint64_t>(id.ino)})
            h = (h ^ std::hash<uint64_t>{}(part)) * 0x9E3779B97F4A7C15ull;
        return h;
    }
};

// Files by identity, each with the name it was given first.
using FileSet = std::unordered_map<Identity, std::string, IdentityHash>;

enum class State { kOpen, kWritten, kDropped, kRenamed };

// The temporary files a signal removes. The handler may run at any moment
// and on any thread (the library has threads of its own), so it reads only
// slots that are complete: a slot is made whole before it is linked in,
// slots are never freed, and a slot's name changes only while no handler
// reads the table (TableChange).
struct TempSlot {
    TempSlot* next = nullptr;
    char* name = nullptr;  // `capacity` bytes, a C string
    size_t capacity = 0;
    std::atomic<bool> live{false};  // the file waits to be renamed
    bool listed = false;  // linked into g_slots (set and read outside handlers only)
};
std::atomic<TempSlot*> g_slots{nullptr};
std::atomic<bool> g_changing{false};  // a change of the table and its file is under way
std::atomic<bool> g_handling{false};  // a handler reads the table; it is not changed again

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<TempSlot*>::is_always_lock_free,
              "the signal handler reads these");

// Every signal whose default action ends the process, but SIGKILL and
// SIGSTOP (which cannot be caught), the ones a fault raises (its handler
// would run on a broken state) and SIGXFSZ (ignored: a write then fails).
constexpr int kCleanUpSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                                   SIGUSR1, SIGUSR2, SIGPOLL, SIGXCPU, SIGVTALRM, SIGPROF};

sigset_t CleanUpSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanUpSignals) sigaddset(&set, sig);
    return set;
}

// A change of the table together with the file it names (made and listed,
// renamed or removed and unlisted): the calling thread takes none of the
// signals meanwhile, and a handler on another thread waits for the change
// to end, so a handler never sees a file without its slot nor a slot whose
// name is being written. Once a handler has begun, no change begins: the
// thread waits for the process to end.
class TableChange {
public:
    TableChange()
    {
        const sigset_t set = CleanUpSignalSet();
        ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
        g_changing.store(true);
        if (g_handling.load()) {
            g_changing.store(false);
            for (;;) ::pause();
        }
    }
    ~TableChange()
    {
        g_changing.store(false);
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    TableChange(const TableChange&) = delete;
    TableChange& operator=(const TableChange&) = delete;

private:
    sigset_t saved_;
};

// The slots not live, by the power of two of their capacity (64 bytes and
// up): a name takes one of its own class in one step however many there
// are (the names of a run's outputs are of a length or two).
constexpr size_t kSmallestSlot = 64;
std::vector<TempSlot*> g_freeSlots[std::numeric_limits<size_t>::digits];

size_t SlotClass(size_t capacity) { return std::bit_width(capacity - 1) - std::bit_width(kSmallestSlot - 1); }

// A slot for a temporary name of `size` bytes (its NUL too): a free one of
// its class, else a new one, not yet listed. Taken before a TableChange:
// nothing is allocated during one, as a handler waiting for it to end may
// have stopped its thread inside the allocator.
TempSlot* TakeSlot(size_t size)
{
    const size_t capacity = std::bit_ceil(std::max(size, kSmallestSlot));
    ++g_lookupSteps;
    if (std::vector<TempSlot*>& free = g_freeSlots[SlotClass(capacity)]; !free.empty()) {
        TempSlot* slot = free.back();
        free.pop_back();
        return slot;
    }
    TempSlot* slot = new TempSlot;
    slot->capacity = capacity;
    slot->name = new char[capacity];
    slot->name[0] = '\0';
    return slot;
}

// A slot no longer live (or never used) to be taken again. It is called
// while a run unwinds, out of memory too: a slot the free list has no room
// for stays unused.
void ReturnSlot(TempSlot* slot) noexcept
{
    try {
        g_freeSlots[SlotClass(slot->capacity)].push_back(slot);
    } catch (const std::bad_alloc&) {
    }
}

// Lists `name` in `slot` (TakeSlot's, inside the TableChange that made the
// file): a handler removes it from now on.
void ListTemp(TempSlot* slot, const std::string& name)
{
    std::memcpy(slot->name, name.c_str(), name.size() + 1);
    slot->live.store(true);
    if (!slot->listed) {
        slot->next = g_slots.load();
        g_slots.store(slot);
        slot->listed = true;
    }
}

// Removes the temporary files of a run that a signal ends, then ends it as
// the signal does by default. Only async-signal-safe calls.
void OnCleanUpSignal(int sig)
{
    const int saved = errno;
    g_handling.store(true);
    while (g_changing.load()) {
        // A change on another thread ends in a moment; this thread's own
        // changes take no signal.
    }
    for (TempSlot* slot = g_slots.load(); slot != nullptr; slot = slot->next)
        if (slot->live.load()) ::unlink(slot->name);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);  // delivered, by default, once the handler returns
    errno = saved;
}

struct Output {
    std::string name;    // as the tool gave it
    std::string target;  // the name renamed over (links followed)
    std::string temp;    // the temporary file beside it; empty when written directly
    int descriptor = -1;  // the held descriptor it names, written through a copy
    TempSlot* slot = nullptr;  // the temporary file's, while it waits
    Identity id;
    mode_t mode = 0;  // the permission bits the file gets
    bool replaces = false;  // over an existing file, whose owner, group, ACL and attributes it takes
    uid_t uid = 0;
    gid_t gid = 0;
    FILE* file = nullptr;
    int writeError = 0;  // the first failed write's errno (PutBytes)
    State state = State::kOpen;
};

// The permission bits a new file gets, as fopen would give them: read
// once, as the umask can only be read by setting it.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

struct Registry {
    FileSet inputs;
    FileSet writing;  // the outputs not dropped (and not yet forgotten)
    std::vector<Output> outputs;
    std::unordered_map<FILE*, size_t> open;  // index in `outputs` of each open one
    int depth = 0;  // open groups
    std::string failure;
    mode_t newFileMode = NewFileMode();
    bool closedAtStart[3] = {};  // standard descriptors HoldStandardFiles held
};

Registry& Files()
{
    static Registry registry;
    return registry;
}

std::string Reason(int error) { return std::strerror(error); }

bool UnderSystemFolder(const std::string& path) { return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0; }

void Fail(const std::string& name, const std::string& why)
{
    if (Files().failure.empty()) Files().failure = name + ": " + why;
}

// The descriptor number a name of a process's descriptor folder gives
// ("1" of /proc/self/fd/1); -1 when it is not one.
int DescriptorNumber(const std::string& base)
{
    if (base.empty() || base.size() > 9 || base.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(base.c_str());
}

// Whether `folder` is this process's descriptor folder (/proc/self/fd,
// /dev/fd, or a spelling of either); a folder on another file system than
// /proc's is not resolved further.
bool OwnDescriptorFolder(const std::string& folder)
{
    static const struct {
        bool mounted;
        dev_t dev;
        std::string own;
    } proc = [] {
        struct stat st {};
        const bool mounted = ::stat("/proc/self/fd", &st) == 0;
        return decltype(proc){mounted, st.st_dev, "/proc/" + std::to_string(::getpid()) + "/fd"};
    }();
    struct stat st {};
    if (!proc.mounted || ::stat(folder.c_str(), &st) != 0 || st.st_dev != proc.dev) return false;
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) != nullptr && proc.own == resolved;
}

// Where `path` leads: the descriptor it names, or the name its symbolic
// links end at (itself when it is none), which may not exist. A link in a
// sticky folder that others may write is followed only when its owner is
// the process's or the folder's, as the system follows such links.
struct Destination {
    int descriptor = -1;
    std::string name;
    int error = 0;
};

Destination FollowLinks(const std::string& path)
{
    Destination d;
    d.name = path;
    for (int hop = 0; hop <= 40; ++hop) {
        const std::string folder = FolderOf(d.name);
        if (const int fd = DescriptorNumber(BaseName(d.name)); fd >= 0 && OwnDescriptorFolder(folder)) {
            d.descriptor = fd;
            return d;
        }
        struct stat link {};
        if (::lstat(d.name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return d;
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
            link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
            d.error = EACCES;
            return d;
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(d.name.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<size_t>(n) >= to.size()) {
            d.error = n < 0 ? errno : ENAMETOOLONG;
            return d;
        }
        to.resize(static_cast<size_t>(n));
        d.name = to[0] == '/' ? to : folder == "/" ? "/" + to : folder + "/" + to;
    }
    d.error = ELOOP;
    return d;
}

// Where and how an output at `path` is written (name, target, identity,
// mode, direct or not); false with the reason in `why`.
bool Resolve(const std::string& path, Output* o, std::string* why)
{
    o->name = o->target = path;
    if (const std::string bad = OutputNameFault(path); !bad.empty()) {
        *why = bad;
        return false;
    }
    const Destination to = FollowLinks(path);
    if (to.error != 0) {
        *why = "cannot write: " + Reason(to.error);
        return false;
    }
    struct stat st {};
    if (to.descriptor >= 0) {
        // Written through the descriptor as it was opened; one the process
        // was started without, or holds for reading only, takes nothing.
        const bool held = to.descriptor <= STDERR_FILENO && Files().closedAtStart[to.descriptor];
        const int flags = held ? -1 : ::fcntl(to.descriptor, F_GETFL);
        if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(to.descriptor, &st) != 0) {
            *why = "cannot write: " + Reason(EBADF) + (held ? " (closed when the run began)" : "");
            return false;
        }
        o->descriptor = to.descriptor;
        o->id = {st.st_dev, st.st_ino, {}};
        return true;
    }
    o->target = to.name;
    if (::stat(o->target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *why = "cannot write: is a directory";
            return false;
        }
        o->id = {st.st_dev, st.st_ino, {}};
        if (!S_ISREG(st.st_mode)) return true;  // a device, a FIFO, a socket: written directly
        if (::access(o->target.c_str(), W_OK) != 0) {
            *why = "cannot write: " + Reason(errno);
            return false;
        }
        // The permission bits without set-user-ID, set-group-ID and sticky:
        // the new bytes are not the program those were given to.
        o->mode = st.st_mode & 0777;
        o->replaces = true;
        o->uid = st.st_uid;
        o->gid = st.st_gid;
    } else {
        if (errno != ENOENT) {
            *why = "cannot write: " + Reason(errno);
            return false;
        }
        const std::string folder = FolderOf(o->target);
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            *why = "cannot write: no folder " + folder;
            return false;
        }
        o->id = {st.st_dev, st.st_ino, BaseName(o->target)};
        o->mode = Files().newFileMode;
    }
    const std::string folder = FolderOf(o->target);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        *why = "cannot write in " + folder + ": " + Reason(errno);
        return false;
    }
    o->temp = (folder == "/" ? "" : folder) + "/." + BaseName(o->target).substr(0, 200) + ".XXXXXX";
    return true;
}

// Why an output of identity `id` would write where the run reads or writes
// already; empty when it would not.
std::string Clash(const Identity& id)
{
    ++g_lookupSteps;
    if (const auto in = Files().inputs.find(id); in != Files().inputs.end())
        return "the same file as " + in->second + ", which this run reads";
    if (const auto out = Files().writing.find(id); out != Files().writing.end())
        return "the same file as " + out->second + ", which this run writes too";
    return {};
}

Output* Find(FILE* file)
{
    ++g_lookupSteps;
    const auto at = Files().open.find(file);
    return at == Files().open.end() ? nullptr : &Files().outputs[at->second];
}

// An output no longer open: its file is no longer looked up.
void Closed(Output& o)
{
    if (o.file != nullptr) Files().open.erase(o.file);
    o.file = nullptr;
}

// Removes a temporary file and frees its slot.
void RemoveTemp(Output& o)
{
    if (o.temp.empty()) return;
    {
        TableChange change;
        ::unlink(o.temp.c_str());
        if (o.slot != nullptr) o.slot->live.store(false);
    }
    if (o.slot != nullptr) ReturnSlot(o.slot);
    o.slot = nullptr;
}

// Removes an output's temporary file (closing it unless `keepOpen`).
void Drop(Output& o, bool keepOpen)
{
    if (o.file != nullptr && !keepOpen) std::fclose(o.file);
    Closed(o);
    if (o.state != State::kRenamed && o.state != State::kDropped) {
        RemoveTemp(o);
        o.state = State::kDropped;
        Files().writing.erase(o.id);
    }
}

// Renames a written output over its name; false with the reason (then it
// is dropped).
bool RenameOver(Output& o, std::string* why)
{
    if (!o.temp.empty()) {
        int error = 0;
        {
            TableChange change;
            if (std::rename(o.temp.c_str(), o.target.c_str()) != 0) error = errno;
            else if (o.slot != nullptr) o.slot->live.store(false);
        }
        if (error != 0) {
            *why = "cannot write: " + Reason(error);
            Fail(o.name, *why);
            Drop(o, false);
            return false;
        }
        if (o.slot != nullptr) ReturnSlot(o.slot);
        o.slot = nullptr;
    }
    o.state = State::kRenamed;
    return true;
}

// The new file's owner, group, permission bits, ACL and attributes: the
// old file's, or a new file's bits; empty, or why they cannot be set.
std::string SetWhatItHas(int fd, const Output& o)
{
    if (o.replaces) return KeepWhatItHad(fd, o.temp, {o.target, o.uid, o.gid, o.mode});
    return ::fchmod(fd, o.mode) == 0 ? std::string() : "cannot write: " + Reason(errno);
}

// Outside any group an output is done with once closed or dropped.
void Forget()
{
    Registry& files = Files();
    if (files.depth != 0) return;
    std::erase_if(files.outputs, [&files](const Output& o) {
        if (o.state == State::kOpen) return false;
        if (o.state != State::kDropped) files.writing.erase(o.id);
        return true;
    });
    // The open ones left, each listed already: moved, nothing added.
    for (size_t k = 0; k < files.outputs.size(); ++k) files.open.find(files.outputs[k].file)->second = k;
}

}  // namespace

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string DerivedNameFault(const std::string& path)
{
    if (std::string bad = OutputNameFault(path); !bad.empty()) return bad;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return "a device, a FIFO or a socket, not a name that file names are made from";
    // The folder as the system finds it (links and "..", a relative name
    // under a current folder in /dev), or as written when it does not exist.
    const std::string folder = FolderOf(path);
    char resolved[PATH_MAX];
    const std::string where = (::realpath(folder.c_str(), resolved) != nullptr ? resolved : folder) + "/";
    if (UnderSystemFolder(where) || UnderSystemFolder(folder + "/"))
        return "lies under /dev or /proc, where no files are made";
    return {};
}

void HoldStandardFiles()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
        Files().closedAtStart[fd] = true;
    }
}

void CleanUpOnSignals()
{
    struct sigaction action {};
    action.sa_handler = OnCleanUpSignal;
    action.sa_mask = CleanUpSignalSet();  // one handler at a time on a thread
    for (int sig : kCleanUpSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) ::sigaction(sig, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

void RemoveTemporaryFiles()
{
    for (Output& o : Files().outputs)
        if (o.state == State::kOpen || o.state == State::kWritten) Drop(o, false);
    Forget();
}

std::string OutputNameFault(const std::string& path)
{
    if (path.empty()) return "an empty name, not a file name";
    const std::string base = BaseName(path);
    if (base.empty() || base == "." || base == "..") return "names a folder, not a file";
    const size_t dot = base.rfind('.');
    if (base.substr(0, dot).find_first_not_of('.') == std::string::npos) return "only an extension, not a file name";
    return {};
}

void NoteInput(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) Files().inputs.try_emplace({st.st_dev, st.st_ino, {}}, path);
}

std::string OutputFault(const std::string& path)
{
    Output o;
    std::string why;
    return Resolve(path, &o, &why) ? Clash(o.id) : why;
}

bool WrittenDirectly(const std::string& path)
{
    Output o;
    std::string why;
    return Resolve(path, &o, &why) && o.temp.empty();
}

FILE* OpenOutput(const std::string& path, std::string* why)
{
    Output o;
    if (!Resolve(path, &o, why) || !(*why = Clash(o.id)).empty()) {
        Fail(path, *why);
        return nullptr;
    }
    int fd = -1;
    if (o.descriptor >= 0) {
        fd = ::fcntl(o.descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    } else if (o.temp.empty()) {
        fd = ::open(o.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else {
        TempSlot* slot = TakeSlot(o.temp.size() + 1);
        {
            TableChange change;
            fd = ::mkostemp(o.temp.data(), O_CLOEXEC);
            if (fd >= 0) {
                ListTemp(slot, o.temp);
                o.slot = slot;
            }
        }
        if (o.slot == nullptr) ReturnSlot(slot);
    }
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && (o.file = ::fdopen(fd, "wb")) == nullptr) error = errno;
    if (error != 0) {
        *why = "cannot write: " + Reason(error);
        if (fd >= 0) ::close(fd);
        if (fd >= 0) RemoveTemp(o);
        Fail(path, *why);
        return nullptr;
    }
    Registry& files = Files();
    files.writing.try_emplace(o.id, o.name);
    files.open[o.file] = files.outputs.size();
    files.outputs.push_back(std::move(o));
    return files.outputs.back().file;
}

bool PutBytes(FILE* file, const void* data, size_t size)
{
    errno = 0;
    if (std::fwrite(data, 1, size, file) == size) return true;
    const int error = errno != 0 ? errno : EIO;
    if (Output* o = Find(file); o != nullptr && o->writeError == 0) o->writeError = error;
    errno = error;
    return false;
}

bool CloseOutput(FILE* file, std::string* why)
{
    Output* o = Find(file);
    if (o == nullptr) {
        if (file != nullptr) std::fclose(file);
        *why = "not an open output";
        return false;
    }
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    int error = o->writeError != 0 ? o->writeError : !flushed ? (errno != 0 ? errno : EIO) : std::ferror(file) ? EIO : 0;
    std::string fault = error != 0 ? "cannot write: " + Reason(error) : std::string();
    if (fault.empty() && !o->temp.empty()) fault = SetWhatItHas(::fileno(file), *o);
    if (std::fclose(file) != 0 && fault.empty()) fault = "cannot write: " + Reason(errno);
    Closed(*o);
    if (!fault.empty()) {
        *why = fault;
        Fail(o->name, *why);
        Drop(*o, false);
        Forget();
        return false;
    }
    o->state = State::kWritten;
    const bool ok = Files().depth != 0 || RenameOver(*o, why);
    Forget();
    return ok;
}

void DropOutput(FILE* file)
{
    Output* o = Find(file);
    if (o == nullptr) {
        if (file != nullptr) std::fclose(file);
        return;
    }
    Drop(*o, false);
    Forget();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why)
{
    FILE* f = OpenOutput(path, why);
    if (f == nullptr) return false;
    if (!PutBytes(f, bytes.data(), bytes.size())) {
        *why = "cannot write: " + Reason(errno);
        Fail(path, *why);
        DropOutput(f);
        return false;
    }
    return CloseOutput(f, why);
}

FILE* ReportFile()
{
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0) return stdout;
    return Files().writing.contains({st.st_dev, st.st_ino, {}}) ? stderr : stdout;
}

std::string OutputFailure() { return Files().failure; }

size_t OutputLookupSteps() { return g_lookupSteps; }

OutputGroup::OutputGroup() : first_(Files().outputs.size())
{
    if (Files().depth++ == 0) Files().failure.clear();
}

OutputGroup::~OutputGroup()
{
    Registry& files = Files();
    if (!committed_)
        for (size_t k = first_; k < files.outputs.size(); ++k) {
            Output& o = files.outputs[k];
            // An output still open is its writer's to close; only its
            // temporary file goes.
            Drop(o, o.state == State::kOpen);
        }
    if (--files.depth == 0) {
        files.outputs.clear();
        files.open.clear();
        files.writing.clear();
        files.inputs.clear();
    }
}

bool OutputGroup::Commit(std::string* why)
{
    Registry& files = Files();
    committed_ = true;
    if (files.depth > 1) return true;
    bool ok = true;
    for (size_t k = first_; k < files.outputs.size(); ++k) {
        Output& o = files.outputs[k];
        if (o.state == State::kOpen) {
            if (ok) *why = o.name + ": not written whole";
            Fail(o.name, "not written whole");
            Drop(o, true);
            ok = false;
        } else if (o.state == State::kWritten) {
            if (!ok) Drop(o, false);
            else if (!RenameOver(o, why)) {
                *why = o.name + ": " + *why;
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace tools
