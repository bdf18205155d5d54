// The sequencer values of the print mode: table 28000 by name and the
// table 21000 elements 12400-12403.
#include "PrintModeFixture.h"

// With no table 28000 and no 12400-12403, each sequencer field keeps its absent marker: 0xFFFF for
// 16-bit fields, -1 for the signed ones, 0 for the top-margin switch and 0xFF for the user-media
// byte.
TEST_F(PrintModeTest, SequencerValuesAbsentByDefault)
{
    BuildOk();
    const tagPRTCMDINFO& c = Info().stCmd;
    EXPECT_EQ(c.usJX01, 0xFFFF);
    EXPECT_EQ(c.usDuplexMode, 0xFFFF);
    EXPECT_EQ(c.lAreaSwitch, -1);
    EXPECT_EQ(c.ulTopMarginMinSwitch, 0u);
    EXPECT_EQ(c.lTopMarginMin, -1);
    EXPECT_EQ(c.ucUserMediaByte, 0xFF);
}

TEST_F(PrintModeTest, SequencerValuesFromTheirKeys)
{
    // Key 28001 is not listed, so usJX02 must stay 0xFFFF. Only the listed keys reach their
    // fields.
    lt.Table(28000, {{28000, 0}, {28013, 1}, {28014, 2}, {28023, 1}, {28026, 2}, {28031, 1}, {28035, 0x4D},
                     {28036, 2}, {28037, 1}});
    // Table replaces the whole table, so the four required 21000 values are restated alongside
    // 12400-12403.
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {12400, 0}, {12401, 1}, {12402, 300},
                     {12403, 0x44}});
    BuildOk();
    const tagPRTCMDINFO& c = Info().stCmd;
    EXPECT_EQ(c.usJX01, 0);
    EXPECT_EQ(c.usJX02, 0xFFFF);
    EXPECT_EQ(c.usJX2B, 1);
    EXPECT_EQ(c.usItemMode1, 2);
    EXPECT_EQ(c.usItem6Switch, 1);
    EXPECT_EQ(c.usDryMode0, 2);
    EXPECT_EQ(c.usDimensionSwitch, 1);
    EXPECT_EQ(c.usImageType, 0x4D);
    EXPECT_EQ(c.usThicknessKind, 2);
    EXPECT_EQ(c.usDuplexMode, 1);
    EXPECT_EQ(Info().usLink28000[37], 1);  // the generic copy stays
    EXPECT_EQ(c.lAreaSwitch, 0);
    EXPECT_EQ(c.ulTopMarginMinSwitch, 1u);
    EXPECT_EQ(c.lTopMarginMin, 300);
    EXPECT_EQ(c.ucUserMediaByte, 0x44);
}
