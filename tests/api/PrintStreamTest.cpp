/*
 * Checks the exact bytes and call lengths that StartJob, EndJob, PrintStream and print_spool hand
 * to the host stream. Before each test, SetUp installs a recording stream and a fixed clock and
 * clears the shared globals. The recording stream answers each call from a script, so a test can
 * force partial writes, zero or negative returns, or a return larger than asked. The sticky stream
 * error is cleared in both SetUp and TearDown, so a failure in one test cannot block the writes of
 * the next.
 */
#include "api/PrintStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/HostState.h"

namespace {

// A print stream that records every call and answers from a script:
// each entry is the return for one call (kAll = accept everything).
constexpr int kAll = 1 << 30;
std::vector<uint8_t> g_bytes;
std::vector<int> g_calls;
std::vector<int> g_script;

// The call's index in g_calls picks its script entry, and calls past the end of the script accept
// everything. Only the smaller of the accepted and requested lengths is stored, but the raw answer
// is still returned. A scripted 100 on a 2-byte write stores 2 bytes and returns 100, while zero
// or a negative answer stores nothing.
int RecordingStream(const void* buffer, int length)
{
    const size_t call = g_calls.size();
    g_calls.push_back(length);
    int accept = call < g_script.size() ? g_script[call] : kAll;
    if (accept == kAll)
        accept = length;
    if (accept > 0) {
        const auto* p = static_cast<const uint8_t*>(buffer);
        g_bytes.insert(g_bytes.end(), p, p + (accept < length ? accept : length));
    }
    return accept;
}

// Pins the local time the layer asks for, so the expected header bytes stay the same on every run.
void FixedTime(qzcgLocalTime* t)
{
    *t = {2026, 12, 12, 6, 19, 17};
}

// Reads two characters at a time and skips spaces only between pairs. Adjacent string literals
// joined without a space, such as "0A" "1B", still parse. A trailing lone digit is dropped because
// the loop needs i + 1 < size.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

std::vector<uint8_t> Ascii(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class PrintStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bytes.clear();
        g_calls.clear();
        g_script.clear();
        // Both host hooks are global, so every test starts from the recording stream and fixed
        // clock and TearDown resets them to null.
        qzsPrintStream = RecordingStream;
        qzsGetLocalTime = FixedTime;
        ClearPrintStreamError();
    }
    void TearDown() override
    {
        qzsPrintStream = nullptr;
        qzsGetLocalTime = nullptr;
        ClearPrintStreamError();
    }
};

// Header bytes before the name item, worked out by hand.
const std::vector<uint8_t> kHeaderStart = Hex(
    "00 00 00 1B 01 40 56 51 5A 20 31 32 38 34 2E 34 0A 40 56 51 5A 20 20 20 20 20 0A"
    "1B 40 1B 40"
    "1B 28 52 08 00 00 52 45 4D 4F 54 45 31"
    "54 49 08 00 00 07 EA 0C 0C 06 13 11"
    "4A 53 04 00 00 00 00 00");
const std::vector<uint8_t> kHeaderEnd = Hex("48 44 03 00 00 03 04 1B 00 00 00");

TEST_F(PrintStreamTest, HeaderWithNamesOfDifferentLengths)
{
    struct Case {
        std::string name;
        std::string jh;
    };
    const Case cases[] = {
        {"", "4A 48 06 00 00 00 00 00 00 00"},
        {"Job01", "4A 48 0B 00 00 00 00 00 00 00"},
        {std::string(31, 'n'), "4A 48 25 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        // The fixture runs SetUp only once per test, so the loop calls it again to empty the
        // globals between cases.
        SetUp();
        ASSERT_EQ(0, StartJob(c.name.c_str())) << c.name;
        EXPECT_EQ(Cat({kHeaderStart, Hex(c.jh), Ascii(c.name), kHeaderEnd}), g_bytes) << c.name;
        // One write per item; an empty name makes no call at all.
        std::vector<int> calls = {27, 2, 2, 13, 12, 8, 10};
        if (!c.name.empty())
            calls.push_back(static_cast<int>(c.name.size()));
        calls.insert(calls.end(), {7, 4});
        EXPECT_EQ(calls, g_calls) << c.name;
    }
}

TEST_F(PrintStreamTest, NullNameOmitsNameItem)
{
    // Unlike an empty string, which still writes the 10-byte name item, a null name drops that
    // item entirely.
    ASSERT_EQ(0, StartJob(nullptr));
    EXPECT_EQ(Cat({kHeaderStart, kHeaderEnd}), g_bytes);
}

TEST_F(PrintStreamTest, Trailer)
{
    ASSERT_EQ(0, EndJob());
    EXPECT_EQ(Hex("1B 40 1B 28 52 08 00 00 52 45 4D 4F 54 45 31 4C 44 00 00 4A 45 01 00 00 1B 00 00 00"),
              g_bytes);
    // EndJob writes five items, 2 + 13 + 4 + 5 + 4 = 28 bytes, matching the expected buffer.
    EXPECT_EQ((std::vector<int>{2, 13, 4, 5, 4}), g_calls);
}

TEST_F(PrintStreamTest, PartialWriteIsCompletedWithTheRest)
{
    // The first call is 27 bytes and accepts only 3, so the layer issues a second call for the
    // remaining 24 before moving on to the next 2-byte item. The recorded bytes come out identical
    // to a full write.
    g_script = {3};
    ASSERT_EQ(0, StartJob("Job01"));
    ASSERT_GE(g_calls.size(), 3u);
    EXPECT_EQ(27, g_calls[0]);
    EXPECT_EQ(24, g_calls[1]);
    EXPECT_EQ(2, g_calls[2]);
    EXPECT_EQ(Cat({kHeaderStart, Hex("4A 48 0B 00 00 00 00 00 00 00"), Ascii("Job01"), kHeaderEnd}),
              g_bytes);
}

TEST_F(PrintStreamTest, FailedWriteIsStickyUntilCleared)
{
    // Negative, zero (would otherwise be asked forever) and more than asked.
    for (int failure : {-1, 0, 100}) {
        SetUp();
        // The third call is the first 2-byte item. Returns of -1, 0 and 100 each stop the job with
        // -1000 after three host calls. After the clear, EndJob's five writes bring the total to
        // 8.
        g_script = {kAll, kAll, failure};
        EXPECT_EQ(-1000, StartJob("Job01")) << failure;
        EXPECT_EQ(3u, g_calls.size()) << "nothing is written after the failure: " << failure;
        EXPECT_EQ(-1000, EndJob()) << failure;
        EXPECT_EQ(3u, g_calls.size()) << failure;
        EXPECT_EQ(-1, PrintStream("x", 1));

        ClearPrintStreamError();
        EXPECT_EQ(0, EndJob()) << failure;
        EXPECT_EQ(8u, g_calls.size()) << failure;
    }
}

TEST_F(PrintStreamTest, LengthsZeroAndNegative)
{
    // A zero length returns 0 and a negative one returns -1; neither reaches the host or sets
    // streamError.
    EXPECT_EQ(0, PrintStream("x", 0));
    EXPECT_EQ(-1, PrintStream("x", -4));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(0, streamError);
    EXPECT_EQ(13, cmdStartRemote());
}

TEST_F(PrintStreamTest, MissingStreamFails)
{
    qzsPrintStream = nullptr;
    // With no host stream, EndJob fails with -1000 and sets streamError to 1 without calling
    // anything.
    EXPECT_EQ(-1000, EndJob());
    EXPECT_EQ(1, streamError);
}

// The spool function takes the header's loop: the length once every byte is
// taken, else 0 (a spool failure) with the sticky error set.
TEST_F(PrintStreamTest, SpoolFunctionTakesEveryByteOrFails)
{
    g_script = {3};
    // The first call asks for 6 bytes and takes 3, then a second call takes the remaining 3, so
    // the function reports all 6.
    EXPECT_EQ(6, print_spool(nullptr, "abcdef", 6));
    EXPECT_EQ((std::vector<int>{6, 3}), g_calls);
    EXPECT_EQ(std::string("abcdef"), std::string(g_bytes.begin(), g_bytes.end()));
    EXPECT_EQ(0, streamError);
    // Taking nothing, failing or taking more than asked all count as spool failures. Each returns
    // 0, sets streamError and stops later spools before they reach the host.
    for (int answer : {0, -1, 7}) {
        ClearPrintStreamError();
        g_calls.clear();
        g_script = {answer};
        EXPECT_EQ(0, print_spool(nullptr, "abcdef", 6)) << answer;
        EXPECT_EQ(1, streamError);
        // Sticky: nothing more reaches the host.
        EXPECT_EQ(0, print_spool(nullptr, "abc", 3));
        EXPECT_EQ(1u, g_calls.size());
    }
    ClearPrintStreamError();
    qzsPrintStream = nullptr;
    EXPECT_EQ(0, print_spool(nullptr, "abc", 3));
}

}  // namespace
