#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/ResourceFile.h"
#include "support/ResourceFileBuilder.h"
#include "support/TempDir.h"

using qztest::ResourceFileBuilder;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

using Bytes = std::vector<uint8_t>;

// Fetches (id, type) and returns its bytes; absent gives nullopt-like empty
// vector and found = false.
Bytes Fetch(int id, int type, bool* found = nullptr)
{
    uint32_t size = 0xDEADBEEF;
    auto* p = static_cast<uint8_t*>(qzs_GetResource(id, type, &size));
    if (found) *found = p != nullptr;
    if (!p) return {};
    Bytes out(p, p + size);
    qzs_FreeResource(p);
    return out;
}

class ResourceFile : public testing::Test {
protected:
    void TearDown() override { qzs_resUnLoadFile(); }

    // Loads a builder's file and expects success.
    void Load(const ResourceFileBuilder& b)
    {
        path_ = b.Write();
        ASSERT_EQ(qzs_resLoadFile(path_.c_str()), 0);
    }
    // Loads a file of these bytes and expects success.
    void Load(const Bytes& bytes)
    {
        path_ = qztest::TempPath("raw");
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(qzs_resLoadFile(path_.c_str()), 0);
    }
    std::string path_;
};

TEST(ResourceFileBuilderLayout, WritesHeaderDataAndPadByHand)
{
    ResourceFileBuilder b;
    b.Add(0x0102, 0x0304, {0xAA}).Add(7, 3000, {1, 2, 3, 4, 5}).Extra(3).Flags(0, 9);
    Bytes want(32, 0);
    // entry 0: size 1, extra 0, type 0x0304 flag B 1, id 0x0102 flag A 1, 16 zeros, data, 3 pad bytes
    Bytes e0 = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 3, 1, 0, 2, 1};
    e0.insert(e0.end(), 16, 0);
    e0.insert(e0.end(), {0xAA, 0, 0, 0});
    // entry 1: size 5, extra 3 (no pad), type 3000 = 0x0BB8 flag B 9, id 7 flag A 0
    Bytes e1 = {5, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0xB8, 0x0B, 0, 0, 7, 0};
    e1.insert(e1.end(), 16, 0);
    e1.insert(e1.end(), {1, 2, 3, 4, 5});
    want.insert(want.end(), e0.begin(), e0.end());
    want.insert(want.end(), e1.begin(), e1.end());
    EXPECT_EQ(b.Bytes(), want);
    EXPECT_EQ(b.DataOffset(0), 64u);
    EXPECT_EQ(b.DataOffset(1), 68u + 32u);
}

TEST_F(ResourceFile, PadFollowsSizePlusExtra)
{
    // With size 5 the next header sits 3 bytes further on when extra is 0,
    // and right after the data when extra is 3.
    for (uint32_t extra : {0u, 3u, 1u, 2u, 7u}) {
        ResourceFileBuilder b;
        b.Add(1, 4000, {1, 2, 3, 4, 5}).Extra(extra).Add(2, 4000, {9, 8});
        Load(b);
        EXPECT_EQ(b.Bytes().size(), 32u + 32u + 5u + ResourceFileBuilder::Pad(5, extra) + 32u + 2u + 2u);
        EXPECT_EQ(Fetch(1, 4000), (Bytes{1, 2, 3, 4, 5})) << "extra " << extra;
        EXPECT_EQ(Fetch(2, 4000), (Bytes{9, 8})) << "extra " << extra;
    }
}

TEST_F(ResourceFile, ZeroFlagsAreSteppedOverNotIndexed)
{
    ResourceFileBuilder b;
    b.Add(10, 3000, {1}).Flags(0, 1);
    b.Add(11, 3000, {2, 2}).Flags(1, 0);
    b.Add(10, 3000, {3, 3, 3}).Flags(0xFFFF, 0x8000);
    b.Add(12, 3000, {4});
    Load(b);
    EXPECT_EQ(Fetch(10, 3000), (Bytes{3, 3, 3}));
    bool found = true;
    CaptureStderr();
    Fetch(11, 3000, &found);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to locate [3000, 11]\n");
    EXPECT_FALSE(found);
    EXPECT_EQ(Fetch(12, 3000), (Bytes{4}));
}

TEST_F(ResourceFile, FirstMatchWinsAndKeysAreSixteenBit)
{
    ResourceFileBuilder b;
    b.Add(5, 2000, {0x11}).Add(5, 2001, {0x22}).Add(5, 2000, {0x33}).Add(0xFFFF, 4000, {0x44});
    Load(b);
    EXPECT_EQ(Fetch(5, 2000), (Bytes{0x11}));
    EXPECT_EQ(Fetch(5, 2001), (Bytes{0x22}));
    EXPECT_EQ(Fetch(5 + 0x10000, 2000 + 0x30000), (Bytes{0x11}));
    EXPECT_EQ(Fetch(-1, 4000), (Bytes{0x44}));
    auto* p = static_cast<uint8_t*>(qzs_FindResource(5, 2001));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x22);
    EXPECT_EQ(qzs_LockResource(p), p);
    EXPECT_EQ(qzs_LoadResource(nullptr, p), p);
    EXPECT_EQ(qzs_FreeResource(p), 0);
    EXPECT_EQ(qzs_FreeResource(nullptr), 0);
}

TEST_F(ResourceFile, EmptyEntryYieldsABufferOfSizeZero)
{
    ResourceFileBuilder b;
    b.Add(3, 4000, {}).Add(4, 4000, {7});
    Load(b);
    uint32_t size = 99;
    void* p = qzs_GetResource(3, 4000, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 0u);
    qzs_FreeResource(p);
    EXPECT_EQ(Fetch(4, 4000), (Bytes{7}));
}

// Type and id print as the unsigned 16-bit keys they are compared as.
TEST_F(ResourceFile, LookupMessagesAreExact)
{
    struct Case {
        int id, type;
        const char* text;
    } cases[] = {
        {105, 2000, "RES MGR : Failed to locate [2000, 105]\n"},
        {-2, 3000, "RES MGR : Failed to locate [3000, 65534]\n"},
        {0x8000, 4000, "RES MGR : Failed to locate [4000, 32768]\n"},
        {60000, 3000, "RES MGR : Failed to locate [3000, 60000]\n"},
    };
    ResourceFileBuilder b;
    b.Add(1, 2000, {1});
    Load(b);
    for (const Case& c : cases) {
        CaptureStderr();
        EXPECT_EQ(qzs_FindResource(c.id, c.type), nullptr);
        EXPECT_EQ(GetCapturedStderr(), c.text);
    }
}

TEST_F(ResourceFile, FileChangedAfterLoadIsReported)
{
    ResourceFileBuilder b;
    b.Add(7, 3000, {1, 2, 3, 4, 5, 6, 7, 8});
    Load(b);
    // Cut the file inside the entry's data: 3 of its 8 bytes remain.
    std::filesystem::resize_file(path_, b.DataOffset(0) + 3);
    CaptureStderr();
    EXPECT_EQ(qzs_FindResource(7, 3000), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : FR - Could not read 8 bytes (3 bytes read) [3000], [7]\n");

    std::filesystem::remove(path_);
    CaptureStderr();
    EXPECT_EQ(qzs_FindResource(7, 3000), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : FR - Failed to open " + path_ + "\n");

    // An id above 32767 prints as the unsigned value it is.
    ResourceFileBuilder high;
    high.Add(60000, 3000, {1, 2, 3, 4});
    Load(high);
    std::filesystem::resize_file(path_, high.DataOffset(0) + 1);
    CaptureStderr();
    EXPECT_EQ(qzs_FindResource(60000, 3000), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : FR - Could not read 4 bytes (1 bytes read) [3000], [60000]\n");
}

TEST_F(ResourceFile, RefusedPathsLeaveAnEmptyIndex)
{
    ResourceFileBuilder b;
    b.Add(1, 2000, {1});
    Load(b);

    const std::string missing = qztest::TempDir() + "/no-such-file";
    CaptureStderr();
    EXPECT_EQ(qzs_resLoadFile(missing.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to open Res File " + missing + "\n");
    CaptureStderr();
    EXPECT_EQ(qzs_FindResource(1, 2000), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to locate [2000, 1]\n");

    const std::string tooLong(256, 'a');
    const std::string longest = "/" + std::string(254, 'a');
    for (const char* p : {static_cast<const char*>(nullptr), tooLong.c_str(), qztest::TempDir().c_str()}) {
        Load(b);
        CaptureStderr();
        EXPECT_EQ(qzs_resLoadFile(p), -1);
        EXPECT_EQ(GetCapturedStderr().rfind("RES MGR : ", 0), 0u);
        CaptureStderr();
        EXPECT_EQ(qzs_FindResource(1, 2000), nullptr);
        EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to locate [2000, 1]\n");
    }
    // A named pipe is refused at once: opening it must not wait for a writer.
    const std::string pipe = qztest::TempPath("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    CaptureStderr();
    EXPECT_EQ(qzs_resLoadFile(pipe.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to open Res File " + pipe + "\n");

    // 255 characters still fit: the refusal is then the missing file's.
    CaptureStderr();
    EXPECT_EQ(qzs_resLoadFile(longest.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to open Res File " + longest + "\n");
}

TEST_F(ResourceFile, ReloadAndUnloadReplaceTheIndex)
{
    ResourceFileBuilder first, second;
    first.Add(1, 2000, {1});
    second.Add(2, 2000, {2});
    Load(first);
    Load(second);
    bool found = true;
    CaptureStderr();
    Fetch(1, 2000, &found);
    GetCapturedStderr();
    EXPECT_FALSE(found);
    EXPECT_EQ(Fetch(2, 2000), (Bytes{2}));
    EXPECT_EQ(qzs_resUnLoadFile(), 0);
    CaptureStderr();
    Fetch(2, 2000, &found);
    GetCapturedStderr();
    EXPECT_FALSE(found);
}

// Malformed and short files: whatever precedes the damage is served, the
// damaged entry and all after it are not, and nothing is read past the end.
// The load still succeeds, and one line names the file and its fault: empty,
// too short for its header, not a resource file (damage at its first entry
// header: a file of another kind, or one cut there), shorter than its index
// (damage further on), or holding no resources.
TEST_F(ResourceFile, MalformedFilesIndexOnlyWhatTheFileHolds)
{
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        Bytes file;
        bool firstServed;
        const char* fault;  // the load's line after "RES MGR : Res File <path> "
    };
    std::vector<Case> cases;
    cases.push_back({"zero-length file", ResourceFileBuilder().TruncateTo(0).Bytes(), false, "is empty"});
    cases.push_back({"shorter than the file header", ResourceFileBuilder().TruncateTo(10).Bytes(), false,
                     "is not a resource file: 10 bytes, shorter than its 32-byte header"});
    cases.push_back({"header only", ResourceFileBuilder().Bytes(), false, "holds no resources"});
    {
        ResourceFileBuilder b;  // only entries whose flags are 0
        b.Add(1, 2000, eight).Flags(0, 1);
        cases.push_back({"nothing flagged", b.Bytes(), false, "holds no resources"});
    }
    {
        ResourceFileBuilder b;  // 63 bytes: one short of a whole entry header
        b.Add(1, 2000, {}).TruncateTo(63);
        cases.push_back({"shorter than 64 bytes", b.Bytes(), false,
                         "is not a resource file (or is cut short): 31 bytes at byte 32, fewer than an entry "
                         "header's 32"});
    }
    {
        // A picture: "P6\n16 4\n255\n" and 16 x 4 pixels of 0xC8; the entry
        // header at byte 32 reads a size of 0xC8C8C8C8 bytes.
        const std::string ppm = "P6\n16 4\n255\n";
        Bytes raw(ppm.begin(), ppm.end());
        raw.resize(ppm.size() + 16 * 4 * 3, 0xC8);
        cases.push_back({"a picture", raw, false,
                         "is not a resource file (or is cut short): the entry header at byte 32 gives 3368601800 "
                         "data bytes, past the end of the file (204 bytes)"});
    }
    {
        ResourceFileBuilder b;  // cut 1 byte short of the second entry's 8
        b.Add(1, 2000, eight).Add(2, 2000, eight);
        b.TruncateTo(b.DataOffset(1) + 7);
        cases.push_back({"truncated entry", b.Bytes(), true,
                         "is shorter than its index: the entry header at byte 72 gives 8 data bytes, past the end "
                         "of the file (111 bytes)"});
    }
    {
        ResourceFileBuilder b;  // 32 + 40 + 40 + 40 bytes
        b.Add(1, 2000, eight).Add(2, 2000, eight).DeclaredSize(0xFFFFFFF0).Add(3, 2000, eight);
        cases.push_back({"huge size", b.Bytes(), true,
                         "is shorter than its index: the entry header at byte 72 gives 4294967280 data bytes, past "
                         "the end of the file (152 bytes)"});
    }
    {
        ResourceFileBuilder b;  // 32 + 40 + 40 and 2 pad bytes
        b.Add(1, 2000, eight).Add(2, 2000, eight).DeclaredSize(0xFFFFFFFF).Extra(0xFFFFFFFF);
        cases.push_back({"huge size and extra", b.Bytes(), true,
                         "is shorter than its index: the entry header at byte 72 gives 4294967295 data bytes, past "
                         "the end of the file (114 bytes)"});
    }
    {
        ResourceFileBuilder b;  // a stray partial header after the last entry
        b.Add(1, 2000, eight).AppendRaw({8, 0, 0, 0, 0, 0, 0, 0, 1, 0});
        cases.push_back({"stray trailing bytes", b.Bytes(), true,
                         "is shorter than its index: 10 bytes at byte 72, fewer than an entry header's 32"});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureStderr();
        Load(c.file);
        EXPECT_EQ(GetCapturedStderr(), "RES MGR : Res File " + path_ + " " + c.fault + "\n");
        bool found = false;
        CaptureStderr();
        Bytes got = Fetch(1, 2000, &found);
        EXPECT_EQ(found, c.firstServed);
        if (c.firstServed) {
            EXPECT_EQ(got, eight);
        }
        Fetch(2, 2000, &found);
        EXPECT_FALSE(found);
        Fetch(3, 2000, &found);
        EXPECT_FALSE(found);
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(err.find("Could not read"), std::string::npos) << err;
    }
}

// Random files, cut at random points: the loader serves exactly what a walk
// over the written layout says is whole and flagged, first match first.
TEST_F(ResourceFile, RandomFilesMatchALayoutWalk)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 150; ++round) {
        struct Planned {
            uint16_t id;
            Bytes data;
            uint32_t extra;
            bool flagged;
        };
        std::vector<Planned> recipes;
        ResourceFileBuilder b;
        const int count = static_cast<int>(rng() % 8);
        for (int i = 0; i < count; ++i) {
            Planned s{static_cast<uint16_t>(1 + rng() % 5), Bytes(rng() % 11), static_cast<uint32_t>(rng()),
                   rng() % 4 != 0};
            for (auto& byte : s.data) byte = static_cast<uint8_t>(rng());
            b.Add(s.id, 3000, s.data).Extra(s.extra);
            if (!s.flagged) b.Flags(rng() % 2 ? 0 : 1, 0);
            recipes.push_back(s);
        }
        const size_t full = b.Bytes().size();
        const size_t cut = rng() % 3 == 0 ? full : rng() % (full + 1);
        b.TruncateTo(cut);

        std::map<uint16_t, Bytes> want;
        for (size_t i = 0; i < recipes.size(); ++i) {
            const size_t data = b.DataOffset(i);
            if (data > cut || cut - data < recipes[i].data.size()) break;
            if (recipes[i].flagged) want.emplace(recipes[i].id, recipes[i].data);
        }
        CaptureStderr();
        Load(b);
        for (uint16_t id = 1; id <= 5; ++id) {
            bool found = false;
            const Bytes got = Fetch(id, 3000, &found);
            auto it = want.find(id);
            EXPECT_EQ(found, it != want.end()) << "round " << round << " id " << id;
            if (it != want.end()) {
                EXPECT_EQ(got, it->second) << "round " << round << " id " << id;
            }
        }
        GetCapturedStderr();
    }
}

TEST(LocalTime, MatchesTheLocalClock)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        uint16_t t[8];
        std::memset(t, 0xFF, sizeof t);
        GetLocalTime(t);
        if (std::time(nullptr) != before) continue;  // the second turned; try again
        struct tm lt {};
        localtime_r(&before, &lt);
        const uint16_t want[8] = {static_cast<uint16_t>(lt.tm_year + 1900), static_cast<uint16_t>(lt.tm_mon + 1),
                                  static_cast<uint16_t>(lt.tm_wday),        static_cast<uint16_t>(lt.tm_mday),
                                  static_cast<uint16_t>(lt.tm_hour),        static_cast<uint16_t>(lt.tm_min),
                                  static_cast<uint16_t>(lt.tm_sec),         0};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], want[i]) << "field " << i;
        return;
    }
    FAIL() << "clock kept turning";
}

}  // namespace
