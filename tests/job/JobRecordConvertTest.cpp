/*
 * Tests the functions that up-convert versioned host records (print, halftone, media option and
 * job data) into the fixed newest layouts: 12, 5, 8 and 6. Each test builds a record only as long
 * as its version, presets the output with a byte pattern and calls the matching UpConvert
 * function. It then checks three things: fields the old version has are copied, later fields get
 * defaults, and the host record is not written. Version zero and null input must return -1.
 */
#include "job/JobRecordConvert.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A host record of an old version is only as long as that version's
// fields; building it in a heap block of exactly that size lets the
// sanitizer build catch any read beyond it.
template <typename T>
struct ShortRecord {
    // calloc zeroes the whole block, so any field inside the given size that a test does not set
    // reads as zero.
    explicit ShortRecord(size_t size) : block(static_cast<unsigned char*>(std::calloc(1, size)))
    {
    }
    // Only fields that end within the size given to the constructor may be touched through this
    // pointer.
    T* get() { return reinterpret_cast<T*>(block.get()); }
    struct Free {
        // The block comes from calloc, so it is released with std::free rather than delete.
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> block;
};

TEST(JobRecordConvert, PrtStructVersion1TakesDefaultsForLaterFields)
{
    // A version-1 print record ends with the two-byte head_ID, so its length is head_ID's offset
    // plus two.
    ShortRecord<PRTSTRUCT3> host(offsetof(PRTSTRUCT3, head_ID) + sizeof(int16_t));
    PRTSTRUCT3* in = host.get();
    in->version = 1;
    in->prt_format = 9;
    in->src_format = 135;
    in->src_resolution = {300, 600};
    in->head_ID = -1;

    tagPRTSTRUCT3_12 out;
    // Filling the output with 0xAB makes any field the converter leaves unwritten fail its
    // expectation instead of passing on a chance zero.
    std::memset(&out, 0xAB, sizeof out);
    bool deep = false;
    ASSERT_EQ(0, UpConvertPRTSTRUCT3(in, &out, &deep));
    EXPECT_EQ(12, out.version);
    // Version 1 has no lut_format of its own; the result takes prt_format's 9.
    EXPECT_EQ(9u, out.lut_format);
    EXPECT_EQ(nullptr, out.lpCutCmdData);
    EXPECT_EQ(nullptr, out.lpMediaOpt);
    EXPECT_EQ(1u, out.quality_type);
    // The host's src_format of 135 comes out as 7 with deep set true, while the check at the end
    // shows the host record still holds 135.
    EXPECT_EQ(7u, out.src_format);
    EXPECT_TRUE(deep);
    EXPECT_EQ(600, out.src_resolution.y);
    EXPECT_EQ(-1, out.head_ID);
    EXPECT_EQ(135u, in->src_format) << "host record left unchanged";
}

int DummyCheck(int, int, void*) { return 0; }

TEST(JobRecordConvert, PrtStructCheckFuncNeedsItsValidBit)
{
    // A version-11 record ends with the lpDvq pointer.
    ShortRecord<PRTSTRUCT3> host(offsetof(PRTSTRUCT3, lpDvq) + sizeof(void*));
    PRTSTRUCT3* in = host.get();
    in->version = 11;
    in->lpCheckFunc = DummyCheck;
    in->lut_format = 101;
    tagPRTSTRUCT3_12 out;
    // deep starts true so the test proves the converter writes false when no format is remapped.
    bool deep = true;
    ASSERT_EQ(0, UpConvertPRTSTRUCT3(in, &out, &deep));
    // The host set a check function, but without EX_OPTION2_CHECKFUNC in ex_option2 the converted
    // record gets null.
    EXPECT_EQ(nullptr, out.lpCheckFunc);
    EXPECT_EQ(101u, out.lut_format);
    EXPECT_EQ(1u, out.quality_type);
    EXPECT_FALSE(deep);

    in->ex_option2 = EX_OPTION2_CHECKFUNC;
    // The deep flag pointer may be null; the conversion still succeeds.
    ASSERT_EQ(0, UpConvertPRTSTRUCT3(in, &out, nullptr));
    EXPECT_EQ(&DummyCheck, out.lpCheckFunc);
}

TEST(JobRecordConvert, PrtStructNewerVersionReadAsTwelve)
{
    // A full-size record with version 40, above 12, is read with the version-12 layout and its
    // fields are copied.
    PRTSTRUCT3 in{};
    in.version = 40;
    in.quality_type = 3;
    tagPRTSTRUCT3_12 out;
    ASSERT_EQ(0, UpConvertPRTSTRUCT3(&in, &out, nullptr));
    EXPECT_EQ(12, out.version);
    EXPECT_EQ(3u, out.quality_type);
}

TEST(JobRecordConvert, VersionZeroAndNullRefused)
{
    PRTSTRUCT3 p{};
    HTSTRUCT3 h{};
    MEDIAOPT m{};
    JOBDATA j{};
    tagPRTSTRUCT3_12 po;
    tagHTSTRUCT3_5 ho;
    tagMEDIAOPT_8 mo;
    tagJOBDATA_6 jo;
    // Zero-initialised records carry version 0, which every converter refuses like a null pointer.
    EXPECT_EQ(-1, UpConvertPRTSTRUCT3(&p, &po, nullptr));
    EXPECT_EQ(-1, UpConvertHTSTRUCT3(&h, &ho));
    EXPECT_EQ(-1, UpConvertMEDIAOPT(&m, &mo));
    EXPECT_EQ(-1, UpConvertJOBDATA(&j, &jo));
    EXPECT_EQ(-1, UpConvertPRTSTRUCT3(nullptr, &po, nullptr));
    EXPECT_EQ(-1, UpConvertMEDIAOPT(nullptr, &mo));
}

TEST(JobRecordConvert, MediaOptFieldMaskedByVersion)
{
    struct Case {
        uint16_t version;
        size_t size;
        uint32_t field;
    };
    // Each case gives a version, a record length ending before the first field that version lacks,
    // and the bits of field it keeps; for example, version 1 keeps only 0x7F of 0xFFFFFFFF.
    const Case cases[] = {
        {1, offsetof(MEDIAOPT, platen_gap_mode), 0x7F},
        {2, offsetof(MEDIAOPT, roll_tension_mode), 0x3FF},
        {3, offsetof(MEDIAOPT, num_overprint), 0x7FF},
        {4, offsetof(MEDIAOPT, auto_dp_doc_type), 0xFFF},
        {5, offsetof(MEDIAOPT, page_margin), 0xFFFFFFFF},
        {7, offsetof(MEDIAOPT, multi_duty), 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        ShortRecord<MEDIAOPT> host(c.size);
        MEDIAOPT* in = host.get();
        // The 0x5A fill shows which later fields are copied: roll_tension_mode reads 0x5A5A from
        // version 3 up, eject_roller from version 7 up, and both are zero below.
        std::memset(in, 0x5A, c.size);
        in->version = c.version;
        in->field = 0xFFFFFFFF;
        tagMEDIAOPT_8 out;
        std::memset(&out, 0xAB, sizeof out);
        ASSERT_EQ(0, UpConvertMEDIAOPT(in, &out)) << c.version;
        EXPECT_EQ(c.field, out.field) << c.version;
        EXPECT_EQ(8, out.version);
        // No case's record reaches multi_duty, so every entry takes the default 1024.
        for (uint32_t d : out.multi_duty)
            EXPECT_EQ(1024u, d) << c.version;
        EXPECT_EQ(0u, out.user_media_number);
        for (uint8_t b : out.reserved)
            EXPECT_EQ(0, b) << c.version;
        EXPECT_EQ(c.version < 3 ? 0 : 0x5A5A, out.roll_tension_mode) << c.version;
        EXPECT_EQ(c.version < 7 ? 0 : 0x5A5A, out.eject_roller) << c.version;
    }
}

TEST(JobRecordConvert, MediaOptVersion8CopiedWhole)
{
    MEDIAOPT in{};
    in.version = 8;
    in.field = 0xFFFFFFFF;
    in.multi_duty[3] = 819;
    in.user_media_number = 77;
    // reserved is cleared even in a version-8 record that is otherwise copied whole.
    in.reserved[2] = 9;
    tagMEDIAOPT_8 out;
    ASSERT_EQ(0, UpConvertMEDIAOPT(&in, &out));
    EXPECT_EQ(0xFFFFFFFFu, out.field);
    EXPECT_EQ(819u, out.multi_duty[3]);
    EXPECT_EQ(77u, out.user_media_number);
    EXPECT_EQ(0, out.reserved[2]);
}

TEST(JobRecordConvert, JobDataVersion1GetsHostNameTypeMinusOne)
{
    // The version-1 job record ends just before lpszHostName.
    ShortRecord<JOBDATA> host(offsetof(JOBDATA, lpszHostName));
    JOBDATA* in = host.get();
    in->version = 1;
    in->lpszOwnerName = "owner";
    in->OwnerNameSize = 5;
    tagJOBDATA_6 out;
    std::memset(&out, 0xAB, sizeof out);
    ASSERT_EQ(0, UpConvertJOBDATA(in, &out));
    EXPECT_EQ(6, out.version);
    // A record too old to carry a host name gets HostNameType -1, not 0.
    EXPECT_EQ(-1, out.HostNameType);
    EXPECT_EQ(0u, out.dwJobID);
    EXPECT_EQ(nullptr, out.lpszHostName);
    EXPECT_EQ(0, out.DisablePrinterErrorCheck);
    EXPECT_STREQ("owner", out.lpszOwnerName);
}

TEST(JobRecordConvert, HtStructVersion1ClearsLaterPointers)
{
    // The version-1 halftone record ends just before lpIwf_Tbl, so every pointer from there on
    // must come out null.
    ShortRecord<HTSTRUCT3> host(offsetof(HTSTRUCT3, lpIwf_Tbl));
    HTSTRUCT3* in = host.get();
    in->version = 1;
    in->gamma = 220;
    in->halftone_type = 16;
    tagHTSTRUCT3_5 out;
    std::memset(&out, 0xAB, sizeof out);
    ASSERT_EQ(0, UpConvertHTSTRUCT3(in, &out));
    EXPECT_EQ(5, out.version);
    EXPECT_EQ(220, out.gamma);
    EXPECT_EQ(16u, out.halftone_type);
    EXPECT_EQ(nullptr, out.lpIwf_Tbl);
    EXPECT_EQ(nullptr, out.lpGRYX_params);
    EXPECT_EQ(0u, out.page_option);
    EXPECT_EQ(0u, out.remaining_pages);
}

}  // namespace
