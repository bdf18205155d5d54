/*
 * Tests CMediaOpt, which reads a versioned media-option record (tagMEDIAOPT_8) and answers typed
 * getters. Record builds a record with a distinct value in each field. Getter wraps each getter so
 * it can be called the same way and its value compared as int64_t. Rows lists each getter with its
 * field bit, its minimum version and the value it should give. The tests use these to check gating
 * by version and bit, the state after Init(nullptr), the precedence between the two thickness
 * bits, zero overprint, the feed adjustment and the duty factor arithmetic.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "printmode/MediaOpt.h"

namespace {

// The memset zeroes every member and the padding before any field is set. Each field then gets its
// own value, so a getter that reads the wrong member gives a value that doesn't match its row.
tagMEDIAOPT_8 Record(uint16_t version, uint32_t field)
{
    tagMEDIAOPT_8 m;
    std::memset(&m, 0, sizeof m);
    m.version = version;
    m.field = field;
    // 512 is half of 1024, the neutral duty factor, so DutyFactors can trace results such as 512 x
    // 1024 / 1024 = 512.
    m.duty = 512;
    m.feeding_offset = -7;
    m.path_delay_time = 11;
    m.paper_thickness = 25;
    m.vacuum_intensity = 3;
    m.cutting_adjustment = -40000;
    m.page_delay_time = 12;
    m.platen_gap_mode = 2;
    m.feed_roller_type = 4;
    m.auto_dp_delay_time = -5;
    m.roll_tension_mode = 6;
    m.num_overprint = 2;
    m.auto_dp_doc_type = 9;
    m.page_margin = 150;
    m.top_margin = 160;
    m.eject_roller = 1;
    // All sixteen planes start at 1024, so any plane not overridden scales its default unchanged.
    for (auto& d : m.multi_duty) d = 1024;
    m.user_media_number = 77;
    return m;
}

// Adapts a const getter taking T* into one callable shape, so rows of different field types fit in
// one vector.
template <typename T>
std::function<int(const CMediaOpt&, int64_t*)> Getter(int (CMediaOpt::*get)(T*) const)
{
    return [get](const CMediaOpt& o, int64_t* v) {
        // The preset ensures the test catches a getter that leaves its output unwritten, because a
        // failed get must still store 0.
        T out = static_cast<T>(0x5A);  // must be overwritten
        // Calls through the pointer to member on the given object; the T result is then widened
        // into the int64_t.
        const int r = (o.*get)(&out);
        *v = out;
        return r;
    };
}

// One getter under test: the bit that enables it, the lowest record version that carries it, and
// its expected value.
struct Row {
    const char* name;
    uint32_t bit;
    uint16_t minVersion;
    std::function<int(const CMediaOpt&, int64_t*)> get;
    int64_t value;  // with the record above and no adjustment
    // Only paper_thickness has one, because bits 0x8 and 0x80000 both feed Get_paper_thickness.
    // The tenths bit gives 25 x 10 = 250 and the hundredths bit gives 25. Leaving the sibling set
    // in the clear case would still give a value.
    uint32_t sibling = 0;  // the other bit that gives the same value
};

const std::vector<Row>& Rows()
{
    // Built once on first call as a function-local static. The getter is deduced from each member
    // pointer's type.
    static const std::vector<Row> rows = {
        {"feeding_offset", 0x2, 1, Getter(&CMediaOpt::Get_feeding_offset), -7},
        {"path_delay_time", 0x4, 1, Getter(&CMediaOpt::Get_path_delay_time), 11},
        {"paper_thickness(0.1)", 0x8, 1, Getter(&CMediaOpt::Get_paper_thickness), 250, 0x80000},
        {"vacuum_intensity", 0x10, 1, Getter(&CMediaOpt::Get_vacuum_intensity), 3},
        {"cutting_adjustment", 0x20, 1, Getter(&CMediaOpt::Get_cutting_adjustment), -40000},
        {"page_delay_time", 0x40, 1, Getter(&CMediaOpt::Get_page_delay_time), 12},
        {"platen_gap_mode", 0x80, 2, Getter(&CMediaOpt::Get_platen_gap_mode), 2},
        {"feed_roller_type", 0x100, 2, Getter(&CMediaOpt::Get_feed_roller_type), 4},
        {"auto_dp_delay_time", 0x200, 2, Getter(&CMediaOpt::Get_auto_dp_delay_time), -5},
        {"roll_tension_mode", 0x400, 3, Getter(&CMediaOpt::Get_roll_tension_mode), 6},
        {"num_overprint", 0x800, 4, Getter(&CMediaOpt::Get_num_overprint), 2},
        {"auto_dp_doc_type", 0x1000, 5, Getter(&CMediaOpt::Get_auto_dp_doc_type), 9},
        {"page_margin", 0x10000, 7, Getter(&CMediaOpt::Get_page_margin), 150},
        {"top_margin", 0x20000, 7, Getter(&CMediaOpt::Get_top_margin), 160},
        {"eject_roller", 0x40000, 7, Getter(&CMediaOpt::Get_eject_roller), 1},
        {"paper_thickness(0.01)", 0x80000, 8, Getter(&CMediaOpt::Get_paper_thickness), 25, 0x8},
        {"user_media_number", 0x200000, 8, Getter(&CMediaOpt::Get_user_media_number), 77},
    };
    return rows;
}

}  // namespace

// Every getter gives its value exactly when the version carries it and its
// bit is set; otherwise 0 and 0.
TEST(MediaOpt, GatingByVersionAndFieldBit)
{
    // Versions 0 to 9 reach one past the highest version the rows use, so a newer record must
    // still give every field.
    for (const auto& row : Rows()) {
        for (uint16_t version = 0; version <= 9; ++version) {
            for (bool bitSet : {false, true}) {
                CMediaOpt opt;
                // In the clear case all 22 low bits (0x3FFFFF) stay set except this row's bit and
                // its sibling, so nothing but the missing bit can make the getter fail.
                const tagMEDIAOPT_8 rec = Record(version, bitSet ? row.bit : 0x3FFFFFu & ~row.bit & ~row.sibling);
                opt.Init(&rec);
                int64_t v = 0;
                // A getter succeeds only when both conditions hold. Version 0 is below every row's
                // minimum, so it always fails.
                const bool expected = bitSet && version >= row.minVersion;
                SCOPED_TRACE(std::string(row.name) + " v" + std::to_string(version) + (bitSet ? " set" : " clear"));
                EXPECT_EQ(row.get(opt, &v), expected ? 1 : 0);
                // A failed get must give 0, which overwrites the 0x5A preset in Getter.
                EXPECT_EQ(v, expected ? row.value : 0);
            }
        }
    }
}

TEST(MediaOpt, AbsentRecordGivesDefaults)
{
    // A full record is loaded first so the later Init(nullptr) has to clear existing state rather
    // than start from an empty one.
    CMediaOpt opt;
    const tagMEDIAOPT_8 rec = Record(8, 0xFFFFFFFF);
    opt.Init(&rec);
    EXPECT_EQ(opt.IsInit(), 1u);
    opt.Init(nullptr);
    EXPECT_EQ(opt.IsInit(), 0u);
    uint16_t version = 99;
    // The version getter also reports failure and writes 0 over the preset 99.
    EXPECT_EQ(opt.Get_version(&version), 0);
    EXPECT_EQ(version, 0);
    for (const auto& row : Rows()) {
        int64_t v = 1;
        EXPECT_EQ(row.get(opt, &v), 0) << row.name;
        EXPECT_EQ(v, 0) << row.name;
    }
    int32_t duty = 0;
    // Duty getters return 0 with no record but still write the default factor, 1024 here.
    EXPECT_EQ(opt.Get_duty(4, &duty), 0);
    EXPECT_EQ(duty, 1024);
    int32_t multi[4] = {};
    EXPECT_EQ(opt.Get_duty_multi(4, multi), 0);
    for (int32_t d : multi) EXPECT_EQ(d, 1024);
}

TEST(MediaOpt, ThicknessOverprintAndFeedAdjustment)
{
    CMediaOpt opt;
    // Both thickness bits are set at version 8, where the hundredths bit (version 8 and up) takes
    // precedence.
    tagMEDIAOPT_8 rec = Record(8, 0x80000 | 0x8);
    opt.Init(&rec);
    uint16_t t = 0;
    EXPECT_EQ(opt.Get_paper_thickness(&t), 1);
    EXPECT_EQ(t, 25);  // hundredths win over tenths
    // At version 6 the hundredths bit is below its minimum, so the tenths bit applies: 25 x 10 =
    // 250.
    rec = Record(6, 0x80000 | 0x8);
    opt.Init(&rec);
    EXPECT_EQ(opt.Get_paper_thickness(&t), 1);
    EXPECT_EQ(t, 250);

    rec = Record(4, 0x800);
    // Overprint count 0 is reported as absent even though its bit is set.
    rec.num_overprint = 0;
    opt.Init(&rec);
    uint16_t n = 9;
    EXPECT_EQ(opt.Get_num_overprint(&n), 0);
    EXPECT_EQ(n, 0);

    rec = Record(1, 0x2);
    opt.Init(&rec);
    // The adjustment adds to the record's -7: -7 + (-3) = -10.
    opt.Set_feeding_offset_adjust(-3);
    int16_t f = 0;
    EXPECT_EQ(opt.Get_feeding_offset(&f), 1);
    EXPECT_EQ(f, -10);
}

TEST(MediaOpt, DutyFactors)
{
    CMediaOpt opt;
    // Version 3, DUTY 512, defaults 1024: 512 for every plane and as the mean.
    tagMEDIAOPT_8 rec = Record(3, 0x1);
    opt.Init(&rec);
    int32_t multi[4] = {};
    EXPECT_EQ(opt.Get_duty_multi(4, multi), 1);
    for (int32_t d : multi) EXPECT_EQ(d, 512);
    int32_t duty = 0;
    EXPECT_EQ(opt.Get_duty(4, &duty), 1);
    EXPECT_EQ(duty, 512);

    // Version 8 DUTY_MULTI, multi_duty 1024, defaults 2048 and 1024:
    // (2048 + 1024) / 2 = 1536.
    rec = Record(8, 0x100000 | 0x1);
    opt.Init(&rec);
    const int16_t defaults[2] = {2048, 1024};
    // With DUTY_MULTI each plane scales its default: 1024 x 2048 / 1024 = 2048 and 1024 x 1024 /
    // 1024 = 1024. Get_duty then averages them.
    opt.Set_duty_default_multi(defaults, 2);
    EXPECT_EQ(opt.Get_duty(2, &duty), 1);
    EXPECT_EQ(duty, 1536);

    // Per plane with truncation toward zero: 1000 x 333 / 1024 = 325.19 -> 325,
    // negative default -> 1024.
    rec.multi_duty[0] = 333;
    rec.multi_duty[1] = 333;
    opt.Init(&rec);
    // -1 is replaced by 1024, so plane 1 keeps 333 x 1024 / 1024 = 333.
    const int16_t d2[2] = {1000, -1};
    opt.Set_duty_default_multi(d2, 2);
    EXPECT_EQ(opt.Get_duty_multi(2, multi), 1);
    EXPECT_EQ(multi[0], 325);
    EXPECT_EQ(multi[1], 333);
    EXPECT_EQ(opt.Get_duty(2, &duty), 1);
    // The mean also truncates: (325 + 333) / 2 = 329.
    EXPECT_EQ(duty, (325 + 333) / 2);

    // DUTY_MULTI below version 8 falls back to DUTY; neither bit: 1024 and 0.
    rec = Record(7, 0x100000 | 0x1);
    opt.Init(&rec);
    // At version 7 the DUTY_MULTI bit is below its minimum, so DUTY 512 applies: 512 x 1024 / 1024
    // = 512.
    opt.Set_duty_default(1024);
    EXPECT_EQ(opt.Get_duty(3, &duty), 1);
    EXPECT_EQ(duty, 512);
    rec = Record(8, 0);
    opt.Init(&rec);
    // With neither duty bit the call fails but still writes the default.
    EXPECT_EQ(opt.Get_duty(3, &duty), 0);
    EXPECT_EQ(duty, 1024);
    EXPECT_EQ(opt.Get_duty_multi(2, multi), 0);
    EXPECT_EQ(multi[0], 1024);

    // More planes than the record holds are capped at 16; no planes is no data.
    rec = Record(8, 0x100000);
    opt.Init(&rec);
    // Preset to -1 so any write past the sixteenth plane shows up at index 16.
    std::vector<int32_t> many(20, -1);
    EXPECT_EQ(opt.Get_duty_multi(20, many.data()), 1);
    EXPECT_EQ(many[15], 1024);
    EXPECT_EQ(many[16], -1);
    // Zero planes is treated as no data: the call returns 0 and writes the default.
    EXPECT_EQ(opt.Get_duty(0, &duty), 0);
    EXPECT_EQ(duty, 1024);
}
