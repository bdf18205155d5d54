/*
 * Checks how raster info is filled from print parameters and how the offset and CD/DVD stages
 * reshape rows. StageTest installs malloc and free as the heap functions. Open builds a pipeline
 * from info and starts a context whose sink copies every output row, and TearDown frees the
 * context before the pipeline. A test fills info before calling Open, then feeds one row per Print
 * call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "api/RasterPipeline.h"
#include "api/RasterStages.h"
#include "qzcg.h"

namespace {

void* Alloc(size_t n)
{
    return std::malloc(n);
}

// The rows that leave the pipeline.
struct Sink {
    std::vector<std::vector<uint8_t>> rows;
    // Copies the row's bytes into rows and returns 0; the fourth argument is ignored.
    static int Take(void* self, const uint8_t* row, int bytes, int)
    {
        static_cast<Sink*>(self)->rows.emplace_back(row, row + bytes);
        return 0;
    }
};

class StageTest : public ::testing::Test {
protected:
    void SetUp() override { qzcg_heap_set_extern_functions(&Alloc, &std::free); }
    void TearDown() override
    {
        qzcg_raster_free(context);
        raster_helper_destroy_pipeline(pipeline);
    }
    void Open()
    {
        // The size word has to be set before the pipeline is created from this info block.
        info[RI_SIZE] = kRasterInfoSize;
        pipeline = raster_helper_create_pipeline(info);
        ASSERT_NE(pipeline, nullptr);
        ASSERT_EQ(qzcg_raster_init(&context, RasterSink{&sink, &Sink::Take}, pipeline), 0);
    }
    void Print(const std::vector<uint8_t>& row)
    {
        int done = 0;
        ASSERT_EQ(qzcg_raster_print(context, row.data(), static_cast<int>(row.size()), 0, &done), 0);
    }
    uint32_t info[RI_WORDS] = {};
    RasterPipeline* pipeline = nullptr;
    RasterContext* context = nullptr;
    Sink sink;
};

// Each bin and paper pair adds its own width and height amounts only when EX_OPTION_TB is set. For
// example, bin 257 with paper 652 turns 1000 x 2000 into 976 x 2058.
TEST(RasterInfo, BorderlessAdditions)
{
    const struct {
        uint32_t bin, paper;
        int32_t w, h;
    } cases[] = {
        {257, 652, -24, 58}, {531, 604, 28, 150}, {539, 1, 28, 126}, {264, 652, 0, 0},
        {264, 604, 0, 63},   {264, 9, 28, 60},    {530, 604, 0, 0},
    };
    for (const auto& c : cases) {
        PRTSTRUCT3 prt{};
        prt.src_format = 1;
        prt.src_resolution = {360, 720};
        prt.src_print_area_ex = {1000, 2000};
        prt.bin_ID = c.bin;
        prt.paper_ID = c.paper;
        uint32_t info[RI_WORDS] = {};
        // The same info block is filled twice, so the second call must overwrite the width set by
        // the first.
        converter_set_rasterinfo_from_parameter_1(&prt, info);
        EXPECT_EQ(info[RI_WIDTH], 1000u);  // without TB nothing is added
        prt.ex_option = EX_OPTION_TB;
        converter_set_rasterinfo_from_parameter_1(&prt, info);
        EXPECT_EQ(info[RI_WIDTH], static_cast<uint32_t>(1000 + c.w)) << c.bin << " " << c.paper;
        EXPECT_EQ(info[RI_HEIGHT], static_cast<uint32_t>(2000 + c.h)) << c.bin << " " << c.paper;
        EXPECT_EQ(info[RI_CHANNELS], 3u);
        EXPECT_EQ(info[RI_RES_Y], 720u);
        EXPECT_EQ(info[RI_SIZE], 56u);
    }
}

// An input row {i, i+10, i+20} leaves as {FF, i, i+10}: one white pixel is shifted in and the last
// input pixel drops, since the width stays 3. The fourth printed row is cut because only 3 image
// rows fit under the 2 white rows.
TEST_F(StageTest, OffsetStage)
{
    // 3 pixels of gray, 2 white rows on top, rows shifted by 1 pixel; 5 rows high.
    info[RI_CHANNELS] = 1;
    info[RI_WIDTH] = 3;
    info[RI_HEIGHT] = 5;
    info[RI_OFFSET_STAGE] = 1;
    info[RI_LEFT_OFFSET] = 1;
    info[RI_TOP_ROWS] = 2;
    Open();
    for (uint8_t i = 1; i <= 4; ++i)
        Print({i, static_cast<uint8_t>(i + 10), static_cast<uint8_t>(i + 20)});
    const std::vector<std::vector<uint8_t>> expect = {
        {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 1, 11}, {0xFF, 2, 12}, {0xFF, 3, 13}};
    EXPECT_EQ(sink.rows, expect);  // K = 5 - 2 = 3 image rows
}

// Width is always 2R, and doubling the resolution doubles both radii: 180 gives 411/53, 360 gives
// 822/106 and 720 gives 1644/212.
TEST(CdDvd, Geometry)
{
    const struct {
        int32_t d;
        int32_t R, r, width;
    } cases[] = {
        {180, 411, 53, 822},    // trunc(821.9) / 2; trunc(180 x 15 x 0.1 x 0.3937) = 106, / 2
        {360, 822, 106, 1644},
        {600, 1370, 177, 2740}, // 2R is wider than the 1644 of the table
        {720, 1644, 212, 3288},
    };
    for (const auto& c : cases) {
        const CdDvdGeometry g = CdDvdGeometryAt(c.d, 15);
        EXPECT_EQ(g.R, c.R) << c.d;
        EXPECT_EQ(g.r, c.r) << c.d;
        EXPECT_EQ(g.width, c.width) << c.d;
    }
}

TEST_F(StageTest, CdDvdRowsAreSymmetricAndInsideTheRing)
{
    for (uint32_t mode : {0u, 1u}) {
        for (uint32_t hole : {15u, 200u}) {  // 200: a hole wider than the disc
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " hole " << hole);
            // The fixture object serves every iteration, so each pass frees the previous context
            // and pipeline and nulls them. This keeps the next TearDown from freeing them a second
            // time.
            TearDown();
            context = nullptr;
            pipeline = nullptr;
            sink.rows.clear();
            std::memset(info, 0, sizeof info);
            info[RI_RES_X] = info[RI_RES_Y] = 180;
            info[RI_CHANNELS] = 1;
            // 822 is 2R at 180 dpi, so every row spans the disc's full width.
            info[RI_WIDTH] = 822;
            info[RI_HEIGHT] = 900;
            info[RI_CDDVD_STAGE] = 1;
            info[RI_HOLE_DIAMETER] = hole;
            info[RI_CDDVD_TOP_ROWS] = 3;
            info[RI_CDDVD_MODE] = mode;
            Open();
            const std::vector<uint8_t> grey(822, 0x80);
            for (int i = 0; i < 830; ++i)
                Print(grey);
            // Expected rows are 3 white top rows plus the 830 printed ones.
            ASSERT_EQ(sink.rows.size(), 833u);
            size_t inked = 0;
            for (size_t n = 0; n < sink.rows.size(); ++n) {
                const auto& row = sink.rows[n];
                ASSERT_EQ(row.size(), 822u);
                for (size_t x = 0; x < row.size(); ++x) {
                    // Mirrors about the centre column: 821 - x is column x counted from the right
                    // edge.
                    ASSERT_EQ(row[x], row[821 - x]) << "row " << n << " x " << x;
                    inked += row[x] != 0xFF;
                }
                if (n < 3) {
                    EXPECT_EQ(row, std::vector<uint8_t>(822, 0xFF));
                }
            }
            // The middle row: white hole, kept ring, white outside the disc.
            const auto& mid = sink.rows[3 + 411];
            if (hole == 15) {
                // With hole 15 at 180 dpi the hole radius is 53. Column 391, 20 from the centre,
                // falls inside the hole and stays white. Column 311, 100 from the centre, lies in
                // the ring and keeps its grey.
                EXPECT_EQ(mid[411], 0xFF);
                EXPECT_EQ(mid[411 - 100], 0x80);
                EXPECT_EQ(mid[411 - 20], 0xFF);
            }
            // The disc covers rows 3 to 824, so the last output row at 832 is past it.
            EXPECT_EQ(sink.rows[3 + 830 - 1], std::vector<uint8_t>(822, 0xFF));  // below the disc
            // A hole wider than the disc leaves only the outline's edges.
            if (mode == 1 || hole == 15) {
                EXPECT_GT(inked, 0u);
            } else {
                EXPECT_EQ(inked, 0u);
            }
        }
    }
}

}  // namespace
