/*
 * Tests CRscDLL against a small resource file that SetUp writes and loads with qzs_resLoadFile,
 * and that TearDown unloads again. Plain lookups go through GetResource. Pass-engine lookups go
 * through GetIracResource and the IRAC_QZF_GetResource and QZF_FreeResource callbacks, which
 * return null until a provider is installed with SetIRAC. FakeIrac is that provider here: it
 * records each call and marks its output, so a test can check both what was passed in and who owns
 * the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ResourceFile.h"
#include "platform/Mem.h"
#include "platform/RscDLL.h"
#include "support/ResourceFileBuilder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

using Bytes = std::vector<uint8_t>;

// Stands in for the pass-engine wrapper: records what it is handed and
// returns its own copy with a marker byte in front.
class FakeIrac : public CIracResourceProvider {
public:
    // Records the id, a copy of the input bytes and the flag, then returns a new Mem_Alloc buffer
    // of size + 1 bytes: the marker 0xEE followed by the input. For 3 input bytes outSize becomes
    // 4. outSize is written only when it is non-null.
    void* GetIracResource(int id, void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed) override
    {
        seenId = id;
        seen.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
        compressedFlag = mayBeCompressed;
        auto* out = static_cast<uint8_t*>(Mem_Alloc(static_cast<int>(size) + 1));
        out[0] = 0xEE;
        std::memcpy(out + 1, bytes, size);
        if (outSize) *outSize = size + 1;
        return out;
    }
    // Keeps the pointer before releasing it, so tests can check that the exact buffer
    // GetIracResource returned was handed back.
    void FreeIracResource(void* buffer) override
    {
        freed.push_back(buffer);
        Mem_Free(buffer);
    }
    Bytes seen;
    int seenId = -1;
    int compressedFlag = -1;
    std::vector<void*> freed;
};

class RscDLLTest : public testing::Test {
protected:
    void SetUp() override
    {
        qztest::ResourceFileBuilder b;
        // Each Add is id, type and bytes. Id 16384 under type 4000 and id 9 under type 2000 only
        // are the entries the engine-callback test depends on.
        b.Add(16384, 4000, {0xA0, 0xA1}).Add(7, 4000, {7, 7, 7}).Add(0x8001, 3000, {0x31}).Add(9, 2000, {9});
        path_ = b.Write();
        // An ASSERT in SetUp aborts the test if the file fails to load, so no lookup runs against
        // an empty resource set.
        ASSERT_EQ(qzs_resLoadFile(path_.c_str()), 0);
    }
    void TearDown() override { qzs_resUnLoadFile(); }

    std::string path_;
    char* paths_[1] = {nullptr};
    // Built with one null path, which the first test shows loads no library.
    CRscDLL rsc_{paths_, 1};
};

TEST_F(RscDLLTest, BaseLoadsNothing)
{
    EXPECT_EQ(rsc_.GetLibCount(), 1u);
    EXPECT_EQ(rsc_.GetLibPaths(), paths_);
    EXPECT_EQ(rsc_.Load(nullptr), 0);
    EXPECT_EQ(rsc_.GetInstanceHandle(0), nullptr);
    EXPECT_EQ(rsc_.GetIRAC(), nullptr);
}

TEST_F(RscDLLTest, GetResourceTakesKeysAsSigned16Bit)
{
    auto* p = static_cast<uint8_t*>(rsc_.GetResource(0x8001, 3000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x31);
    qzs_FreeResource(p);
    // 0x38001 and 3000 + 0x10000 narrowed to 16 bits give 0x8001 and 3000, so this finds the same
    // resource as the first lookup.
    p = static_cast<uint8_t*>(rsc_.GetResource(0x38001, 3000 + 0x10000));
    ASSERT_NE(p, nullptr);
    qzs_FreeResource(p);
    CaptureStderr();
    EXPECT_EQ(rsc_.GetResource(8, 3000), nullptr);
    // The message lists the type first, then the id.
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to locate [3000, 8]\n");
}

TEST_F(RscDLLTest, WithoutWrapperPassEngineResourcesAreNull)
{
    EXPECT_EQ(rsc_.GetIracResource(7, 4000, nullptr, 1), nullptr);
    EXPECT_EQ(IRAC_QZF_GetResource(&rsc_, 7), nullptr);
    int dummy = 0;
    rsc_.FreeIracResource(&dummy);  // nothing to release, and no crash
    QZF_FreeResource(&rsc_, &dummy);
}

TEST_F(RscDLLTest, WrapperReceivesTheStoredBytesAndOwnsTheResult)
{
    FakeIrac fake;
    rsc_.SetIRAC(&fake);
    uint32_t outSize = 0;
    // The flag 0 passed here reaches the provider unchanged, and outSize counts the marker byte: 3
    // stored bytes + 1 = 4.
    auto* p = static_cast<uint8_t*>(rsc_.GetIracResource(7, 4000, &outSize, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fake.seen, (Bytes{7, 7, 7}));
    EXPECT_EQ(fake.seenId, 7);
    EXPECT_EQ(fake.compressedFlag, 0);
    EXPECT_EQ(outSize, 4u);
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{0xEE, 7, 7, 7}));
    rsc_.FreeIracResource(p);
    EXPECT_EQ(fake.freed, std::vector<void*>{p});
}

TEST_F(RscDLLTest, EngineCallbacksUseType4000AndMapIdZero)
{
    FakeIrac fake;
    rsc_.SetIRAC(&fake);
    // A null CRscDLL gives null without the provider being called.
    EXPECT_EQ(IRAC_QZF_GetResource(nullptr, 7), nullptr);

    // The engine callback maps id 0 to resource 16384, looks it up under type 4000 and sets the
    // compression flag to 1.
    auto* p = static_cast<uint8_t*>(IRAC_QZF_GetResource(&rsc_, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fake.seen, (Bytes{0xA0, 0xA1}));  // resource 16384
    EXPECT_EQ(fake.seenId, 16384);
    EXPECT_EQ(fake.compressedFlag, 1);

    // With a null CRscDLL nothing is freed, so p is still live for the real release below.
    QZF_FreeResource(nullptr, p);
    EXPECT_TRUE(fake.freed.empty());
    QZF_FreeResource(&rsc_, p);
    EXPECT_EQ(fake.freed, std::vector<void*>{p});

    // Id 9 exists only as type 2000: the engine's request misses.
    fake.seen.clear();
    CaptureStderr();
    EXPECT_EQ(IRAC_QZF_GetResource(&rsc_, 9), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "RES MGR : Failed to locate [4000, 9]\n");
    EXPECT_TRUE(fake.seen.empty());
}

}  // namespace
