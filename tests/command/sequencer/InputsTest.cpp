// Every link-value input of the sequencers is stored by the print mode's
// link table into the very field the sequencers read, and every flag input
// is the exploded bit it names.
#include <cstddef>
#include <set>

#include "command/MWCmdInputs.h"
#include "printmode/PrtInfo.h"
#include <gtest/gtest.h>

TEST(SequencerInputs, EachInputIsStoredWhereItIsRead)
{
    std::set<uint16_t> fields;
    for (const tagMWCMDINPUT& in : MWCmd_Inputs()) {
        EXPECT_TRUE(fields.insert(in.usOffset).second) << in.pszUse << ": field listed twice";
        EXPECT_LT(in.usOffset, sizeof(tagPRTINFOSTRUCT)) << in.pszUse;
        switch (in.eFrom) {
        case MWInputFrom::MwFlag:
            EXPECT_EQ(in.usOffset, offsetof(tagPRTINFOSTRUCT, ulMwFlag) + 4 * in.usKey) << in.pszUse;
            break;
        case MWInputFrom::ExFlag:
            EXPECT_EQ(in.usOffset, offsetof(tagPRTINFOSTRUCT, ulExFlag) + 4 * in.usKey) << in.pszUse;
            break;
        case MWInputFrom::Link: {
            const tagPRTINFOLINK* row = PrtInfo_FindLink(in.usTable, in.usKey, LinkFrom::Keyed);
            if (!row) row = PrtInfo_FindLink(in.usTable, in.usKey, LinkFrom::Element);
            ASSERT_NE(row, nullptr) << in.pszUse << ": no row for key " << in.usKey;
            EXPECT_EQ(row->usOffset, in.usOffset) << in.pszUse;
            break;
        }
        case MWInputFrom::Composite:
        case MWInputFrom::Derived:
            break;
        }
    }
}
