// The hybrid path's upper skip and what the engine is asked to halftone:
// bands that begin before the skip has ended are blank in their window, so
// none of their lines is halftoned (none counts a dot) and any of them that
// the minimum page length brings back goes out blank.
#include <gtest/gtest.h>

#include <algorithm>

#include "halftone/band/IntentX.h"
#include "support/BandRig.h"

using namespace qztest;

// Five blank bands of 200 lines, upper skip on, a minimum length of 400 of
// the page's 1000 lines: the skip ends at line 600, as the fourth band's
// first lines are sent. The stamp engine writes rows even for blank input
// (as a LUT that gives white paper ink does); the workers keep their own
// pace (jitter), so a worker may see the new skip before or after it has
// passed the fourth band's lines.
TEST(HybridUpperSkip, LinesOfBandsBegunInTheSkipAreNeitherHalftonedNorSentWithDots)
{
    StampEngine engine;
    engine.script.jitter = true;
    BandRig rig({.height = 1000, .halftoneType = 6, .upperSkip = 1});
    rig.out->Irac().minimum = 400;
    CIntentX page(&rig.init);
    ASSERT_EQ(page.StartPage(), 0);
    ASSERT_EQ(SendBlankBands(page, 16, 200, 1000), 0);
    ASSERT_EQ(page.EndPage(), 0);
    ASSERT_EQ(page.GetSkipLength(), 600u);

    // Lines 600..799 (the fourth band) go out blank, 800..999 (the fifth,
    // begun after the skip) with the stamp of their line after the skip:
    // converted ink 0xFF ^ 37c plus 7 per line.
    const int colours = engine.script.colours;
    uint32_t sent = 0;
    for (const SinkCall& c : rig.out->calls) {
        if (c.kind != 'R') continue;
        for (uint32_t i = 0; i < c.count; ++i) {
            const uint32_t y = c.first + i;
            ++sent;
            for (int k = 0; k < colours; ++k) {
                const std::vector<uint8_t>& row = c.rows[size_t{i} * static_cast<size_t>(colours) + static_cast<size_t>(k)];
                ASSERT_FALSE(row.empty());
                if (y < 200) {
                    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; }))
                        << "line " << y << " colour " << k;
                } else {
                    EXPECT_EQ(row[0], static_cast<uint8_t>((0xFF ^ (37 * k)) + 7 * y)) << "line " << y << " colour " << k;
                }
            }
        }
    }
    EXPECT_EQ(sent, 400u);
    // Each ink's instance halftoned the fifth band only: 100 two-line units
    // (the instances behind them convert colour only).
    for (StampInstance* s : engine.Instances()) {
        if (s->id > 0 && s->id <= 4) {
            EXPECT_EQ(s->halftoneCalls.load(), 100) << s->id;
        }
    }
}
