// The host's missing-nozzle list: what is refused, what is kept, and that a
// new session starts without one.
#include <gtest/gtest.h>

#include <vector>

#include "HostFixture.h"
#include "passengine/frontend/IracMissingNozzles.h"

// Found by the standard algorithms: the record lives in the global namespace.
static bool operator==(const qzcgMissingNozzle& a, const qzcgMissingNozzle& b)
{
    return a.head == b.head && a.inkCode == b.inkCode && a.nozzle == b.nozzle;
}

namespace {

using namespace hosttest;

class MissingNozzlesTest : public HostTest {};

std::vector<qzcgMissingNozzle> Kept()
{
    uint32_t count = 0;
    const qzcgMissingNozzle* list = IRAC_GetHostMissingNozzles(&count);
    return list == nullptr ? std::vector<qzcgMissingNozzle>{} : std::vector<qzcgMissingNozzle>(list, list + count);
}

TEST_F(MissingNozzlesTest, RefusedListsLeaveTheKeptOne)
{
    const qzcgMissingNozzle one = {0, 1, 3};
    EXPECT_EQ(-1000, qzcgSetMissingNozzles(&one, 1));  // no session
    ASSERT_EQ(0, Init());
    const std::vector<qzcgMissingNozzle> kept = {{0, 1, 3}, {0, 1, 60}, {1, 255, 32767}};
    ASSERT_EQ(0, qzcgSetMissingNozzles(kept.data(), 3));

    // Sixteen entries of one ink are taken, the seventeenth is not, whatever
    // the heads; other inks count apart.
    std::vector<qzcgMissingNozzle> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.push_back({i % 2, 5, i});
    sixteen.push_back({0, 6, 0});
    std::vector<qzcgMissingNozzle> seventeen = sixteen;
    seventeen.push_back({1, 5, 40});
    struct Case {
        const char* what;
        const qzcgMissingNozzle* list;
        int count;
    };
    const qzcgMissingNozzle bad[] = {{-1, 1, 0}, {0, -1, 0}, {0, 1, -1}, {32768, 1, 0}, {0, 256, 0}, {0, 1, 32768}};
    const Case refused[] = {{"negative count", kept.data(), -1},
                            {"null list", nullptr, 2},
                            {"seventeen of one ink", seventeen.data(), static_cast<int>(seventeen.size())},
                            {"negative head", &bad[0], 1},
                            {"negative ink code", &bad[1], 1},
                            {"negative nozzle", &bad[2], 1},
                            {"head beyond 16 bits", &bad[3], 1},
                            {"ink code beyond a byte", &bad[4], 1},
                            {"nozzle beyond 16 bits", &bad[5], 1}};
    for (const Case& c : refused) {
        EXPECT_EQ(-1200, qzcgSetMissingNozzles(c.list, c.count)) << c.what;
        EXPECT_EQ(Kept(), kept) << c.what;
    }
    EXPECT_EQ(0, qzcgSetMissingNozzles(sixteen.data(), static_cast<int>(sixteen.size())));
    EXPECT_EQ(Kept(), sixteen);
    EXPECT_EQ(0, qzcgSetMissingNozzles(nullptr, 0));
    EXPECT_TRUE(Kept().empty());

    // A job is open: its list was taken at its start; nothing changes.
    ASSERT_EQ(0, qzcgSetMissingNozzles(kept.data(), 3));
    int job = 0;
    lp_info->hTolva = &job;
    EXPECT_EQ(-1000, qzcgSetMissingNozzles(nullptr, 0));
    lp_info->hTolva = nullptr;
    EXPECT_EQ(Kept(), kept);

    // A new session, or none, has no list.
    ASSERT_EQ(0, qzcgSetMissingNozzles(kept.data(), 3));
    ASSERT_EQ(0, Init());
    EXPECT_TRUE(Kept().empty());
    ASSERT_EQ(0, qzcgSetMissingNozzles(kept.data(), 3));
    EXPECT_EQ(0, qzcgRelease());
    EXPECT_TRUE(Kept().empty());
}

// The count of rasters a page could not print: refused without a session
// or a place to put it; 0 in a session no page has ended in yet. (Whole
// jobs that lose nozzles check the counts.)
TEST_F(MissingNozzlesTest, UnprintedRastersOfASessionWithoutPages)
{
    unsigned count = 7;
    EXPECT_EQ(-1000, qzcgGetUnprintedRasters(&count));
    EXPECT_EQ(7u, count);
    ASSERT_EQ(0, Init());
    EXPECT_EQ(-1200, qzcgGetUnprintedRasters(nullptr));
    EXPECT_EQ(0, qzcgGetUnprintedRasters(&count));
    EXPECT_EQ(0u, count);
}

}  // namespace
