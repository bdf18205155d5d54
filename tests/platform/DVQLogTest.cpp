/*
 * Tests the CDVQLog file logger against a fresh scratch directory that SetUp points it at and
 * TearDown resets. The tests cover file naming with a per-second counter, the start, message and
 * end blocks a log object writes over its life, one-shot static messages and their length cuts,
 * whole messages under concurrent writers, and refusal of links, pipes and missing directories.
 * Helpers read whole files, mask the clock in header lines so text can be compared exactly, and
 * check names against the ROD1_date_time_nn.log shape. Tests that need two names in the same
 * second retry up to five times.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/DVQLog.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode returns the bytes exactly as stored, so expected texts can be compared with every
// newline as written.
std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The header line with its clock replaced by "hh:mm:ss".
std::string Header(const std::string& title)
{
    return "\n-----[hh:mm:ss]-----<< " + title + " >>--------------------\n";
}

// True only when all n characters from pos exist and are decimal digits; a range past the end
// gives false instead of reading out of bounds, and the unsigned char cast keeps isdigit defined
// for bytes above 127.
bool Digits(const std::string& s, size_t pos, size_t n)
{
    if (pos + n > s.size()) return false;
    for (size_t i = pos; i < pos + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Replaces every "[12:34:56]" clock of a header line by "[hh:mm:ss]".
std::string MaskClock(std::string text)
{
    // Each "-----[" hit is checked for the exact shape dd:dd:dd]----- starting 6 characters on,
    // and only then are the 8 clock characters replaced, so other bracketed text is untouched; the
    // Digits checks come first so the compares never start past the end.
    for (size_t pos = 0; (pos = text.find("-----[", pos)) != std::string::npos; ++pos) {
        const size_t c = pos + 6;
        if (Digits(text, c, 2) && text.compare(c + 2, 1, ":") == 0 && Digits(text, c + 3, 2) &&
            text.compare(c + 5, 1, ":") == 0 && Digits(text, c + 6, 2) && text.compare(c + 8, 6, "]-----") == 0)
            text.replace(c, 8, "hh:mm:ss");
    }
    return text;
}

// True for "<dir>/ROD1_yyyymmdd_hhmmss_<nn>.log"; nn empty accepts any two digits.
bool IsLogName(const std::string& path, const std::string& dir, const std::string& nn)
{
    // rest must be exactly 22 characters: 8 digits, '_', 6 digits, '_', 2 counter digits and
    // ".log"; with nn "01" only a name ending "_01.log" passes.
    const std::string head = dir + "/ROD1_";
    if (path.compare(0, head.size(), head) != 0) return false;
    const std::string rest = path.substr(head.size());
    return rest.size() == 8 + 1 + 6 + 1 + 2 + 4 && Digits(rest, 0, 8) && rest[8] == '_' && Digits(rest, 9, 6) &&
           rest[15] == '_' && Digits(rest, 16, 2) && (nn.empty() || rest.compare(16, 2, nn) == 0) &&
           rest.compare(18, 4, ".log") == 0;
}

// Sorted so that tests see entries in a fixed order whatever order the file system lists them in.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own directory, and the logger is pointed at it before any CDVQLog is made;
// TearDown passes nullptr so the next test starts from the built-in location.
class DVQLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = qztest::TempPath("log");
        fs::create_directory(dir_);
        // The directory is created first because, as MissingDirectoryWritesNothing shows, the
        // logger does not create one.
        CDVQLog::SetLogDirectoryForTest(dir_.c_str());
    }
    void TearDown() override { CDVQLog::SetLogDirectoryForTest(nullptr); }
    std::string dir_;
};

TEST_F(DVQLogTest, DefaultDirectoryIsTmpQzhrlog)
{
    // nullptr selects the built-in directory; GenerateFilePath fills the caller's kPathSize buffer
    // and returns it, so its result is checked directly.
    CDVQLog::SetLogDirectoryForTest(nullptr);
    char path[CDVQLog::kPathSize];
    EXPECT_TRUE(IsLogName(CDVQLog::GenerateFilePath(path), "/tmp/qzhrlog", "")) << path;
}

TEST_F(DVQLogTest, MissingDirectoryWritesNothing)
{
    // This subdirectory is never created: the logger must neither make it nor write anywhere else,
    // so dir_ stays empty.
    const std::string missing = dir_ + "/absent";
    CDVQLog::SetLogDirectoryForTest(missing.c_str());
    {
        // Both the object form and the static form are used, and the scope ends the object so that
        // its end block is also attempted.
        CDVQLog log;
        log._MESSAGE_X("title", "%d\n", 1);
        CDVQLog::_STATIC_MESSAGE_X("static", "x");
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(FilesIn(dir_).empty());
}

TEST_F(DVQLogTest, LogFileHoldsStartMessagesAndEnd)
{
    std::string path;
    {
        CDVQLog log;
        // The path is taken while the object lives, and the file is read only after the scope has
        // ended it and the end block is written.
        path = log.GetFilePath();
        log._MESSAGE_X("ORNUAPI2::InitJob()", "value = %d, name = %s\n", -5, "abc");
    }
    EXPECT_TRUE(IsLogName(path, dir_, "00")) << path;
    // Expected layout: the start header, the file's own path and a blank line, each message as a
    // header plus its formatted body, and the end header followed by two newlines.
    const std::string want = Header("ROD1 Log Start") + path + "\n\n" + Header("ORNUAPI2::InitJob()") +
                             "value = -5, name = abc\n" + Header("ROD1 Log End") + "\n\n";
    EXPECT_EQ(MaskClock(ReadAll(path)), want);
}

TEST_F(DVQLogTest, LogsOfTheSameSecondAreNumbered)
{
    // Two logs made in the same second must differ only in the counter; if the second changes
    // between them, the names differ earlier and the attempt is retried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string a, b;
        {
            CDVQLog first;
            CDVQLog second;
            a = first.GetFilePath();
            b = second.GetFilePath();
        }
        // Dropping the 7 characters "_nn.log" leaves the stem that names from the same second
        // share.
        const std::string stem = a.substr(0, a.size() - 7);
        if (b.compare(0, stem.size(), stem) != 0) continue;  // a second turned in between
        EXPECT_EQ(a.substr(a.size() - 7), "_00.log");
        EXPECT_EQ(b.substr(b.size() - 7), "_01.log");
        EXPECT_TRUE(fs::exists(a));
        EXPECT_TRUE(fs::exists(b));
        return;
    }
    FAIL() << "clock kept turning";
}

TEST_F(DVQLogTest, StaticMessagesGoToAFreshFileEachAndLongTextsAreCut)
{
    // The expected results show the body cut to 2047 characters and the whole header line, title
    // included, cut to 511 characters before the body follows.
    const std::string longBody(5000, 'b');
    const std::string longTitle(600, 't');
    CDVQLog::_STATIC_MESSAGE_X("one", "%s", longBody.c_str());
    CDVQLog::_STATIC_MESSAGE_X(longTitle.c_str(), "two");
    auto files = FilesIn(dir_);
    ASSERT_EQ(files.size(), 2u);
    std::string one = ReadAll(dir_ + "/" + files[0]), two = ReadAll(dir_ + "/" + files[1]);
    // Matches contents to calls by the "one" header, without relying on the listing order.
    if (one.find("<< one >>") == std::string::npos) std::swap(one, two);
    EXPECT_EQ(MaskClock(one), Header("one") + std::string(2047, 'b'));
    const std::string fullHeader = Header(longTitle);
    EXPECT_EQ(MaskClock(two), fullHeader.substr(0, 511) + "two");
}

// Four threads share one log object, and each writes 50 messages ending in 100 copies of its own
// letter, 'a' to 'd'; interleaved writes would show up as mixed or broken lines.
TEST_F(DVQLogTest, ConcurrentMessagesStayWhole)
{
    std::string path;
    {
        CDVQLog log;
        path = log.GetFilePath();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 50; ++i) log._MESSAGE_X("w", "%d:%d:%s\n", t, i, std::string(100, 'a' + t).c_str());
            });
        for (auto& th : threads) th.join();
    }
    const std::string text = MaskClock(ReadAll(path));
    size_t count = 0;
    // Each "w" header must be followed by a body line t:i:run whose letter matches thread t; 4
    // threads times 50 messages gives 200 headers.
    for (size_t pos = 0; (pos = text.find(Header("w"), pos)) != std::string::npos; pos += 1) {
        ++count;
        const size_t body = pos + Header("w").size();
        const size_t end = text.find('\n', body);
        const std::string line = text.substr(body, end - body);
        const size_t colon = line.rfind(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const char t = line[0];
        EXPECT_TRUE(t >= '0' && t <= '3' && line[1] == ':') << line;
        EXPECT_EQ(line.substr(colon + 1), std::string(100, static_cast<char>('a' + (t - '0')))) << line;
    }
    EXPECT_EQ(count, 200u);
}

// The link-avoiding open, on each kind of thing that can sit at the path.
TEST_F(DVQLogTest, LinkAvoidingOpenRefusesLinks)
{
    const std::string target = dir_ + "/target";
    std::ofstream(target) << "keep";
    // The symlink, the dangling symlink and the hard link all name target, and the hard link also
    // gives target itself a second link.
    const std::string symlinkPath = dir_ + "/sym", dangling = dir_ + "/dangling", hard = dir_ + "/hard";
    fs::create_symlink(target, symlinkPath);
    fs::create_symlink(dir_ + "/nowhere", dangling);
    fs::create_hard_link(target, hard);
    for (const std::string& p : {symlinkPath, dangling, hard, target, dir_}) {
        EXPECT_EQ(fopen_at_avoiding_link(p.c_str()), nullptr) << p;
    }
    EXPECT_EQ(fopen_at_avoiding_link(nullptr), nullptr);
    // The refusals leave target unchanged and do not create the dangling link's destination.
    EXPECT_EQ(ReadAll(target), "keep");
    EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));

    fs::remove(hard);  // target is single-linked again: appends work
    // With only one link left, the open appends instead of truncating, so the earlier "keep" stays
    // in front.
    FILE* f = fopen_at_avoiding_link(target.c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("+more", f);
    std::fclose(f);
    EXPECT_EQ(ReadAll(target), "keep+more");

    const std::string fresh = dir_ + "/fresh";
    // A name that does not exist yet is created as a plain regular file, not as a link.
    f = fopen_at_avoiding_link(fresh.c_str());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fresh)));
}

// A named pipe planted at the next file name counts as taken: the name probe
// does not wait for a writer, and the log moves on to the next number.
TEST_F(DVQLogTest, PlantedPipeAtTheLogPathIsPassedOver)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        char planted[CDVQLog::kPathSize];
        // Predicts the name the next log will take in this second and puts a FIFO there before the
        // log exists.
        CDVQLog::GenerateFilePath(planted);
        ASSERT_EQ(::mkfifo(planted, 0600), 0);
        std::string path;
        {
            CDVQLog log;
            path = log.GetFilePath();
        }
        const std::string p = planted;
        // Compares all but the "_nn.log" suffix; a mismatch means the second changed and the
        // planted name was never contested.
        if (path.compare(0, p.size() - 7, p, 0, p.size() - 7) != 0) continue;  // a second turned
        EXPECT_EQ(p.substr(p.size() - 7), "_00.log");
        EXPECT_EQ(path.substr(path.size() - 7), "_01.log");
        EXPECT_TRUE(fs::is_fifo(planted));
        return;
    }
    FAIL() << "clock kept turning";
}

// A log whose next file name is a planted dangling link writes nothing
// through it.
TEST_F(DVQLogTest, PlantedLinkAtTheLogPathIsRefused)
{
    char path[CDVQLog::kPathSize];
    CDVQLog::GenerateFilePath(path);
    const std::string victim = dir_ + "/victim";
    // The link points at a file that does not exist, so any write followed through it would create
    // victim.
    fs::create_symlink(victim, path);
    CDVQLog::_STATIC_MESSAGE_X("t", "body");
    // Unless the clock turned between the two names, the message met the link.
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_TRUE(fs::is_symlink(path));
}

}  // namespace
