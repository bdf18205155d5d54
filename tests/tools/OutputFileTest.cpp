// How the tools read a whole input and write their outputs: an input is
// refused at the cap, a regular file by its size and a pipe or device once
// it gives more, the buffer never larger than the cap; outputs wait under
// temporary names beside theirs until their group is committed, a group
// left without that leaves every file as it was, and an output that is an
// input is refused.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HostIo.h"
#include "OutputFile.h"
#include "support/TempDir.h"

namespace {

// n bytes of a pattern that shows the blocks joined in order.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 251);
    return bytes;
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

TEST(ReadWholeFile, RefusesMoreThanTheCapFromAFileAPipeAndADevice)
{
    // The cap is not a power of two and above the first blocks a pipe is
    // read into (64 KiB, 128 KiB), so a pipe's input spans three blocks.
    constexpr size_t kCap = 300000;
    std::signal(SIGPIPE, SIG_IGN);  // a writer the reader stopped gets EPIPE
    enum Source { kFile, kPipe, kZero };
    const struct Case {
        const char* what;
        Source source;
        size_t bytes;
        bool read;
    } cases[] = {
        {"a file of the cap", kFile, kCap, true},
        {"a file one byte over the cap", kFile, kCap + 1, false},
        {"an empty file", kFile, 0, true},
        {"a pipe of the cap", kPipe, kCap, true},
        {"a pipe one byte over the cap", kPipe, kCap + 1, false},
        {"an empty pipe", kPipe, 0, true},
        {"a device that does not end", kZero, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> data = Pattern(c.bytes);
        std::string path = "/dev/zero";
        int fds[2] = {-1, -1};
        std::thread writer;
        if (c.source == kFile) {
            path = qztest::TempPath("whole");
            Put(path, std::string(data.begin(), data.end()));
        } else if (c.source == kPipe) {
            ASSERT_EQ(::pipe(fds), 0);
            path = "/dev/fd/" + std::to_string(fds[0]);
            writer = std::thread([&data, fd = fds[1]] {
                size_t at = 0;
                while (at < data.size()) {
                    const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
                    if (n <= 0) break;  // the reader stopped reading
                    at += static_cast<size_t>(n);
                }
                ::close(fd);
            });
        }
        std::vector<uint8_t> bytes = {1, 2, 3};
        std::string why;
        const bool read = tools::ReadWholeFile(path, kCap, &bytes, &why);
        if (c.source == kPipe) {
            ::close(fds[0]);  // a writer still writing gets EPIPE and ends
            writer.join();
        }
        EXPECT_EQ(read, c.read) << why;
        if (c.read) {
            EXPECT_EQ(bytes, data);
            EXPECT_LE(bytes.capacity(), kCap);
        } else {
            EXPECT_EQ(why, "more than 300000 bytes, larger than this reader reads");
            EXPECT_TRUE(bytes.empty());
        }
    }
    std::string why;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(tools::ReadWholeFile("/dev/zero", size_t{2} << 20, &bytes, &why));
    EXPECT_EQ(why, "more than 2 MiB, larger than this reader reads");
}

TEST(OutputName, EmptyFolderAndExtensionOnlyNamesAreRefused)
{
    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"", "an empty name, not a file name"},
        {"out/", "names a folder, not a file"},
        {".", "names a folder, not a file"},
        {"out/..", "names a folder, not a file"},
        {".prn", "only an extension, not a file name"},
        {"out/.ppm", "only an extension, not a file name"},
        {"..prn", "only an extension, not a file name"},
        {"out.prn", ""},
        {"out", ""},
        {"out/.hidden.prn", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tools::OutputNameFault(c.name), c.fault) << '"' << c.name << '"';
}

TEST(OutputName, ANameOtherNamesAreMadeFromIsNoDeviceFifoOrSystemFolder)
{
    const std::string dir = qztest::TempPath("derived");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir + "/null").c_str()), 0);
    ASSERT_EQ(::symlink("/dev", (dir + "/dev").c_str()), 0);
    Put(dir + "/page.ppm", "P6");
    const std::string device = "a device, a FIFO or a socket, not a name that file names are made from";
    const std::string system = "lies under /dev or /proc, where no files are made";
    const struct {
        std::string name, fault;
    } cases[] = {
        {"", "an empty name, not a file name"},
        {"/dev/full", device},
        {dir + "/null", device},  // through a link
        {dir + "/fifo", device},
        {"/dev/no-such-name", system},
        {"/proc/self/pv", system},
        {dir + "/dev/no-such-name", system},  // a folder that leads there
        {dir + "/page.ppm", ""},  // an existing file, a new name, a folder
        {dir + "/new", ""},
        {dir, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tools::DerivedNameFault(c.name), c.fault) << '"' << c.name << '"';
}

TEST(OutputGroup, OutputsAreRenamedOverTheirNamesOnlyWhenCommitted)
{
    const std::string dir = qztest::TempPath("group");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const std::string old = dir + "/old.txt", added = dir + "/new.txt";
    Put(old, "old");
    const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
    std::string why;
    {
        // Written, then the run fails: nothing of it is left, the old file
        // as it was (its inode too).
        struct stat before {};
        ASSERT_EQ(::stat(old.c_str(), &before), 0);
        tools::OutputGroup run;
        ASSERT_TRUE(tools::WriteFile(old, bytes, &why)) << why;
        ASSERT_TRUE(tools::WriteFile(added, bytes, &why)) << why;
        EXPECT_EQ(Get(old), "old");
        EXPECT_EQ(Names(dir).size(), 3u);  // old.txt and two files beside
        struct stat after {};
        ASSERT_EQ(::stat(old.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(Names(dir), (std::set<std::string>{"old.txt"}));
    EXPECT_EQ(Get(old), "old");
    {
        // An inner group committed waits for the outer one; an inner group
        // that fails drops only its own outputs.
        tools::OutputGroup run;
        {
            tools::OutputGroup inner;
            ASSERT_TRUE(tools::WriteFile(old, bytes, &why)) << why;
            EXPECT_TRUE(inner.Commit(&why));
        }
        {
            tools::OutputGroup failed;
            ASSERT_TRUE(tools::WriteFile(added, bytes, &why)) << why;
        }
        EXPECT_EQ(Get(old), "old");
        EXPECT_TRUE(run.Commit(&why)) << why;
    }
    EXPECT_EQ(Names(dir), (std::set<std::string>{"old.txt"}));
    EXPECT_EQ(Get(old), "new");
}

TEST(OutputGroup, AReplacedFileKeepsItsPermissionBitsButNotSetIdOrSticky)
{
    const std::string dir = qztest::TempPath("modes");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    for (const mode_t mode : {0640, 04755, 02750, 01644, 07777}) {
        const std::string path = dir + "/out-" + std::to_string(mode);
        Put(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        std::string why;
        ASSERT_TRUE(tools::WriteFile(path, {'n', 'e', 'w'}, &why)) << why;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode & 0777) << std::oct << mode;
        EXPECT_EQ(Get(path), "new");
    }
}

TEST(OutputGroup, AnOutputThatIsAnInputOrAnotherOutputIsRefused)
{
    const std::string dir = qztest::TempPath("clash");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const std::string input = dir + "/in.rsc", link = dir + "/link.rsc", out = dir + "/out.prn";
    Put(input, "input");
    ASSERT_EQ(::link(input.c_str(), link.c_str()), 0);
    tools::OutputGroup run;
    tools::NoteInput(input);
    const std::string reads = "the same file as " + input + ", which this run reads";
    EXPECT_EQ(tools::OutputFault(input), reads);
    EXPECT_EQ(tools::OutputFault(link), reads);
    EXPECT_EQ(tools::OutputFault(dir + "/./in.rsc"), reads);
    EXPECT_EQ(tools::OutputFault(out), "");
    std::string why;
    ASSERT_TRUE(tools::WriteFile(out, {'x'}, &why)) << why;
    // Not yet made, the second spelling names the same entry of the folder.
    EXPECT_EQ(tools::OutputFault(dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/out.prn"),
              "the same file as " + out + ", which this run writes too");
    EXPECT_FALSE(tools::WriteFile(link, {'x'}, &why));
    EXPECT_EQ(why, reads);
    EXPECT_EQ(tools::OutputFailure(), link + ": " + reads);
    EXPECT_EQ(Get(input), "input");
}

TEST(OutputGroup, ManyOutputsOfOneRunCostInProportionToTheirNumber)
{
    // A long job's previews: each output is checked against every other of
    // the run and its temporary name kept for the signal handler, by
    // look-ups that visit a few entries, not all the earlier ones.
    constexpr size_t kOutputs = 20000;
    const std::string dir = qztest::TempPath("many");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const auto name = [&dir](size_t k) { return dir + "/page-" + std::to_string(k) + ".png"; };
    std::string why;
    tools::OutputGroup run;
    const size_t before = tools::OutputLookupSteps();
    for (size_t k = 0; k < kOutputs; ++k) ASSERT_TRUE(tools::WriteFile(name(k), {'x'}, &why)) << why;
    EXPECT_LE(tools::OutputLookupSteps() - before, 8 * kOutputs);
    // The run's set holds every one of them.
    for (const size_t k : {size_t{0}, kOutputs / 2, kOutputs - 1})
        EXPECT_EQ(tools::OutputFault(name(k)), "the same file as " + name(k) + ", which this run writes too");
    ASSERT_TRUE(run.Commit(&why)) << why;
    EXPECT_EQ(Names(dir).size(), kOutputs);  // renamed, no temporary file left
}

}  // namespace
