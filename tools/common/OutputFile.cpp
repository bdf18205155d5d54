#include "OutputFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tools {

namespace {

// What makes two names the same file: an existing file's device and inode;
// for a name not yet made, its folder's device and inode and the name in it.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string entry;  // empty for an existing file
    bool operator==(const Identity&) const = default;
};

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
};
std::atomic<TempSlot*> g_slots{nullptr};
std::atomic<bool> g_changing{false};  // a change of the table and its file is under way
std::atomic<bool> g_handling{false};  // a handler reads the table; it is not changed again

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<TempSlot*>::is_always_lock_free,
              "the signal handler reads these");

constexpr int kCleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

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

// A slot for a temporary name of `size` bytes (its NUL too): one no longer
// live whose name fits, else a new one, not yet listed. Taken before a
// TableChange: nothing is allocated during one, as a handler waiting for it
// to end may have stopped its thread inside the allocator.
TempSlot* FreeSlot(size_t size)
{
    for (TempSlot* slot = g_slots.load(); slot != nullptr; slot = slot->next)
        if (!slot->live.load() && slot->capacity >= size) return slot;
    TempSlot* slot = new TempSlot;
    slot->capacity = size;
    slot->name = new char[size];
    slot->name[0] = '\0';
    return slot;
}

bool Listed(const TempSlot* slot)
{
    for (const TempSlot* s = g_slots.load(); s != nullptr; s = s->next)
        if (s == slot) return true;
    return false;
}

// Lists `name` in `slot` (FreeSlot's, inside the TableChange that made the
// file): a handler removes it from now on.
void ListTemp(TempSlot* slot, const std::string& name)
{
    std::memcpy(slot->name, name.c_str(), name.size() + 1);
    slot->live.store(true);
    if (!Listed(slot)) {
        slot->next = g_slots.load();
        g_slots.store(slot);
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
    std::string target;  // the name renamed over (a link resolved)
    std::string temp;    // the temporary file beside it; empty when written directly
    TempSlot* slot = nullptr;  // the temporary file's, while it waits
    Identity id;
    mode_t mode = 0;  // the permission bits the file gets
    bool replaces = false;  // over an existing file, whose owner and group it takes
    uid_t uid = 0;
    gid_t gid = 0;
    FILE* file = nullptr;
    State state = State::kOpen;
};

struct Noted {
    std::string name;
    Identity id;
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
    std::vector<Noted> inputs;
    std::vector<Output> outputs;
    int depth = 0;  // open groups
    std::string failure;
    mode_t newFileMode = NewFileMode();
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

// Where and how an output at `path` is written (name, target, identity,
// mode, direct or not); false with the reason in `why`.
bool Resolve(const std::string& path, Output* o, std::string* why)
{
    o->name = o->target = path;
    if (const std::string bad = OutputNameFault(path); !bad.empty()) {
        *why = bad;
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *why = "cannot write: is a directory";
            return false;
        }
        o->id = {st.st_dev, st.st_ino, {}};
        if (!S_ISREG(st.st_mode) || UnderSystemFolder(path)) return true;  // written directly, no temporary name
        if (::access(path.c_str(), W_OK) != 0) {
            *why = "cannot write: " + Reason(errno);
            return false;
        }
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) {
            *why = "cannot write: " + Reason(errno);
            return false;
        }
        o->target = resolved;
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
        const std::string folder = FolderOf(path);
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            *why = "cannot write: no folder " + folder;
            return false;
        }
        o->id = {st.st_dev, st.st_ino, BaseName(path)};
        o->mode = Files().newFileMode;
    }
    const std::string folder = FolderOf(o->target);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        *why = "cannot write in " + folder + ": " + Reason(errno);
        return false;
    }
    o->temp = folder + "/." + BaseName(o->target).substr(0, 200) + ".XXXXXX";
    return true;
}

// Why an output of identity `id` would write where the run reads or writes
// already; empty when it would not.
std::string Clash(const Identity& id)
{
    for (const Noted& in : Files().inputs)
        if (in.id == id) return "the same file as " + in.name + ", which this run reads";
    for (const Output& o : Files().outputs)
        if (o.state != State::kDropped && o.id == id)
            return "the same file as " + o.name + ", which this run writes too";
    return {};
}

Output* Find(FILE* file)
{
    for (Output& o : Files().outputs)
        if (o.file == file && o.state == State::kOpen) return &o;
    return nullptr;
}

// Removes a temporary file and its slot.
void RemoveTemp(Output& o)
{
    if (o.temp.empty()) return;
    TableChange change;
    ::unlink(o.temp.c_str());
    if (o.slot != nullptr) o.slot->live.store(false);
    o.slot = nullptr;
}

// Removes an output's temporary file (closing it unless `keepOpen`).
void Drop(Output& o, bool keepOpen)
{
    if (o.file != nullptr && !keepOpen) std::fclose(o.file);
    o.file = nullptr;
    if (o.state != State::kRenamed) {
        RemoveTemp(o);
        o.state = State::kDropped;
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
        o.slot = nullptr;
    }
    o.state = State::kRenamed;
    return true;
}

// The new file takes the owner and group of the file it replaces where the
// process may set them (as root; a user only a group of theirs), then its
// permission bits (after the owner, which would clear set-ID bits).
int SetOwnerAndMode(int fd, const Output& o)
{
    if (o.replaces && (o.uid != ::geteuid() || o.gid != ::getegid()) && ::fchown(fd, o.uid, o.gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), o.gid);  // not permitted: the file stays the writer's
    return ::fchmod(fd, o.mode) == 0 ? 0 : errno;
}

// Outside any group an output is done with once closed or dropped.
void Forget()
{
    if (Files().depth != 0) return;
    std::vector<Output>& all = Files().outputs;
    std::erase_if(all, [](const Output& o) { return o.state != State::kOpen; });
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
    if (::stat(path.c_str(), &st) == 0) Files().inputs.push_back({path, {st.st_dev, st.st_ino, {}}});
}

std::string OutputFault(const std::string& path)
{
    Output o;
    std::string why;
    return Resolve(path, &o, &why) ? Clash(o.id) : why;
}

bool WrittenDirectly(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || UnderSystemFolder(path));
}

FILE* OpenOutput(const std::string& path, std::string* why)
{
    Output o;
    if (!Resolve(path, &o, why) || !(*why = Clash(o.id)).empty()) {
        Fail(path, *why);
        return nullptr;
    }
    // Written directly (Resolve made no temporary name): appending, so that
    // /dev/stdout led to a file by the shell's >> keeps what the file held.
    int fd = -1;
    TempSlot* slot = nullptr;
    if (o.temp.empty()) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    } else {
        slot = FreeSlot(o.temp.size() + 1);
        TableChange change;
        fd = ::mkostemp(o.temp.data(), O_CLOEXEC);
        if (fd >= 0) {
            ListTemp(slot, o.temp);
            o.slot = slot;
        }
    }
    int error = fd < 0 ? errno : 0;
    if (o.slot == nullptr && slot != nullptr && !Listed(slot)) {  // no file made: a new slot unused
        delete[] slot->name;
        delete slot;
    }
    if (fd >= 0 && (o.file = ::fdopen(fd, "wb")) == nullptr) error = errno;
    if (error != 0) {
        *why = "cannot write: " + Reason(error);
        if (fd >= 0) ::close(fd);
        if (fd >= 0) RemoveTemp(o);
        Fail(path, *why);
        return nullptr;
    }
    Files().outputs.push_back(o);
    return o.file;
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
    int error = flushed && !std::ferror(file) ? 0 : errno != 0 ? errno : EIO;
    if (error == 0 && !o->temp.empty()) error = SetOwnerAndMode(::fileno(file), *o);
    if (std::fclose(file) != 0 && error == 0) error = errno;
    o->file = nullptr;
    if (error != 0) {
        *why = "cannot write: " + Reason(error);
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
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        *why = "cannot write: " + Reason(errno != 0 ? errno : EIO);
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
    const Identity out{st.st_dev, st.st_ino, {}};
    for (const Output& o : Files().outputs)
        if (o.state != State::kDropped && o.id == out) return stderr;
    return stdout;
}

std::string OutputFailure() { return Files().failure; }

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
