// Grouping of bands into 8-line images, the carry store, the base position
// and the closing white object, through the gray RHV2 buffer so that every
// object decodes back exactly to its page lines.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EncodeBufferRig.h"
#include "codec/rhv2/Rhv2.h"
#include "support/Rhv2Streams.h"

using namespace enctest;

namespace {

// 'b' band (v, rows, group, line width), 'f' flush, 'n' closing white
// object, 'i' base += page height, 'c' held lines dropped, 'h' page height v.
struct Step {
    char op;
    uint32_t v = 0, rows = 0;
    bool group = true;
    // Bytes per line of the band, one byte per pixel in this gray rig.
    uint32_t width = 16;
};
Step B(uint32_t v, uint32_t rows, bool group = true, uint32_t width = 16) { return {'b', v, rows, group, width}; }
// For 'h', v is the new page height; the other ops ignore v.
Step Op(char op, uint32_t v = 0) { return {op, v}; }

// Placement of one emitted object as the rig reports it; in every listed case j equals y.
struct Obj {
    uint32_t x, y, w, h, j;
    bool operator==(const Obj&) const = default;
};

struct GroupCase {
    const char* name;
    uint32_t pageHeight;
    std::vector<Step> steps;
    std::vector<Obj> objects;
    // Rows the encoder still keeps after the last step.
    int held;
};

// Gives each page line a value below 0x80, so no written line can be taken for white 0xFF.
// Neighbouring lines differ by 7 mod 128, so a shifted line also shows.
uint8_t LineValue(uint32_t line) { return static_cast<uint8_t>((line * 7 + 1) & 0x7F); }

}  // namespace

TEST(EncodeBufferGroup, Cases)
{
    // Traced: 20 rows from 0 give one 16-line object and keep rows 16 to 19, which 4 rows at 20
    // complete as an 8-line object at 16. A band ending at 995 leaves 5 lines to the page height
    // 1000 for the white object. After 'i' the base is 1000, so a band at 990 lands at 1990 and
    // the white object covers 1993 to 2000.
    const GroupCase cases[] = {
        {"20 rows at 0 keep 4, 4 rows at 20 complete them", 1000, {B(0, 20)},
         {{0, 0, 16, 16, 0}}, 4},
        {"group completed", 1000, {B(0, 20), B(20, 4)}, {{0, 0, 16, 16, 0}, {0, 16, 16, 8, 16}}, 0},
        {"held 4 at 16, next band at 40", 1000, {B(0, 20), B(40, 8)},
         {{0, 0, 16, 16, 0}, {0, 16, 16, 4, 16}, {0, 40, 16, 8, 40}}, 0},
        {"2-line gap filled white", 1000, {B(0, 4), B(6, 4), Op('f')},
         {{0, 0, 16, 8, 0}, {0, 8, 16, 2, 8}}, 0},
        {"flush with nothing held", 1000, {B(0, 8), Op('f'), Op('f')}, {{0, 0, 16, 8, 0}}, 0},
        {"width change with lines held", 1000, {B(0, 4), B(4, 4, true, 32), Op('f')},
         {{0, 0, 16, 4, 0}, {0, 4, 32, 4, 4}}, 0},
        {"band above the held lines' end", 1000, {B(0, 4), B(2, 4), Op('f')},
         {{0, 0, 16, 4, 0}, {0, 2, 16, 4, 2}}, 0},
        {"cancelled page, then a new page", 1000, {B(0, 4), Op('c'), B(100, 8), Op('f')},
         {{0, 100, 16, 8, 100}}, 0},
        {"group off", 1000, {B(0, 20, false)}, {{0, 0, 16, 20, 0}}, 0},
        {"base after an increment", 1000, {Op('i'), B(0, 8)}, {{0, 1000, 16, 8, 1000}}, 0},
        {"white object from 995 of 1000", 1000, {B(987, 8, false), Op('n')},
         {{0, 987, 16, 8, 987}, {0, 995, 8, 5, 995}}, 0},
        {"white object at the page end", 1000, {B(992, 8, false), Op('n')}, {{0, 992, 16, 8, 992}}, 0},
        {"white object with page height 0", 1000, {B(987, 8, false), Op('h', 0), Op('n')},
         {{0, 987, 16, 8, 987}}, 0},
        {"white object on a joined page", 1000, {Op('i'), B(990, 3, false), Op('n')},
         {{0, 1990, 16, 3, 1990}, {0, 1993, 8, 7, 1993}}, 0},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(EncodeClass::Rhv2, 0, 0, c.pageHeight);
        std::map<uint32_t, uint8_t> written;  // page line after the base -> value
        for (const Step& s : c.steps) {
            switch (s.op) {
            case 'b': {
                // The page holds every line up to the band's end, so CutBand can address rows from
                // s.v onward.
                Bytes page(std::size_t{s.width} * (s.v + s.rows));
                for (uint32_t l = 0; l < s.v + s.rows; ++l)
                    std::fill_n(page.begin() + static_cast<std::ptrdiff_t>(l * s.width), s.width, LineValue(l));
                Band b = CutBand(page, s.width, 1, s.width, s.v, s.rows);
                // Written lines are keyed by absolute position, base included, because objects
                // report their positions after the base is added.
                for (uint32_t l = s.v; l < s.v + s.rows; ++l)
                    written[l + rig.enc->ulGetBaseVPosition()] = LineValue(l);
                EXPECT_TRUE(rig.enc->bWriteENCODEBuff(&b.p, s.width, &b.t, s.group));
                // After each band the next raster is the band's end plus the base.
                EXPECT_EQ(rig.enc->ulGetNextRaster(), s.v + s.rows + rig.enc->ulGetBaseVPosition());
                break;
            }
            case 'f': EXPECT_TRUE(rig.enc->bFlushENCODEBuff()); break;
            case 'n': EXPECT_TRUE(rig.enc->bOutBunnerObject()); break;
            case 'i': rig.enc->vBaseVPositionIncriment(); break;
            case 'c': rig.enc->vDiscardENCODEBuff(); break;
            case 'h': rig.enc->ResetPageHeight(s.v); break;
            }
        }
        EXPECT_EQ(rig.enc->sGetHeldRows(), c.held);
        const auto objects = rig.Objects();
        std::vector<Obj> got;
        for (const auto& o : objects) {
            got.push_back({o.x, o.y, o.w, o.h, o.j});
            EXPECT_EQ(o.d, 360u);
            // One stream per strip of 8 lines, each decoding to its page
            // lines (white where no band wrote).
            ASSERT_EQ(o.chunks.size(), (o.h + 7) / 8 + 1);
            EXPECT_EQ(o.lengths.back(), 0u);
            for (uint32_t s = 0; s < o.chunks.size() - 1; ++s) {
                // The last strip may be short; h 20 leaves 4 rows for its third strip.
                const uint32_t rows = std::min(8u, o.h - 8 * s);
                const auto rowsOut = qztest::Rhv2Decompress(0, o.w, rows, o.w, o.chunks[s]);
                ASSERT_TRUE(rowsOut.has_value());
                for (uint32_t r = 0; r < rows; ++r) {
                    const uint32_t line = o.j + 8 * s + r;
                    // Lines no band wrote, such as the filled 2-line gap, must decode as white
                    // 0xFF.
                    const uint8_t want = written.count(line) ? written[line] : 0xFF;
                    for (uint32_t x = 0; x < o.w; ++x)
                        ASSERT_EQ((*rowsOut)[r * o.w + x], want) << "line " << line << " x " << x;
                }
            }
        }
        EXPECT_EQ(got, c.objects);
        if (!got.empty()) {
            const Obj& last = got.back();
            // The last write position is the end of the last object emitted.
            EXPECT_EQ(rig.enc->ulGetLastWritePos(), last.y + last.h);
        }
    }
}

// A band whose rectangle or last row lies outside what it gives is refused
// before anything is read or sent.
TEST(EncodeBufferGroup, RefusesBandsOutsideTheirMemory)
{
    // Each case breaks one bound: the rectangle, the memory size, or the bytes a pixel needs. Both
    // group settings must refuse it, and nothing may reach the sink.
    struct BadCase {
        const char* name;
        EncodeClass cls;
        int format;
        int32_t left, top, right, bottom;
        uint32_t size, lineBytes;
    };
    // At 4 bytes per pixel, 16 pixels need 64 bytes a row, twice the 32 given; a size of 31 falls
    // short of the rows the rectangle spans at 16 bytes per line.
    const BadCase cases[] = {
        {"right past the line", EncodeClass::Rhv2, 0, 0, 0, 17, 2, 64, 16},
        {"left after right", EncodeClass::Rhv2, 0, 5, 0, 4, 2, 64, 16},
        {"negative top", EncodeClass::Rhv2, 0, 0, -1, 16, 2, 64, 16},
        {"bottom above top", EncodeClass::Rhv2, 0, 0, 2, 16, 1, 64, 16},
        {"last row past the size", EncodeClass::Rhv2, 0, 0, 0, 16, 2, 31, 16},
        {"gray band read as 4-byte pixels", EncodeClass::Jpeg, 0, 0, 0, 16, 2, 32, 16},
        {"zero line width", EncodeClass::JpegPlus, 7, 0, 0, 0, 0, 0, 0},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.cls, c.format, 1);
        Bytes mem(c.size, 0x11);
        ZRAS3_tagBitmapParam p{mem.data(), c.size, c.left, c.top, c.right, c.bottom};
        ZRAS3_tagTargetPositionForBitmap t{0, 0, 16, 2, 0, 2};
        EXPECT_FALSE(rig.enc->bWriteENCODEBuff(&p, c.lineBytes, &t, false));
        EXPECT_FALSE(rig.enc->bWriteENCODEBuff(&p, c.lineBytes, &t, true));
        // The spooler is flushed before the check, so nothing can sit queued but undelivered.
        rig.spooler.Flush();
        EXPECT_TRUE(rig.sink.bytes.empty());
    }
}

// The base position moves by one page height per joined page.
TEST(EncodeBufferGroup, BasePosition)
{
    // Page height 500: two increments give 1000 and one decrement gives 500. After
    // ResetPageHeight(100) an increment adds 100, so the step follows the current page height.
    Rig rig(EncodeClass::JpegPlus, 7, 1, 500);
    rig.enc->vBaseVPositionIncriment();
    rig.enc->vBaseVPositionIncriment();
    EXPECT_EQ(rig.enc->ulGetBaseVPosition(), 1000u);
    rig.enc->vBaseVPositionDecriment();
    EXPECT_EQ(rig.enc->ulGetBaseVPosition(), 500u);
    rig.enc->ResetPageHeight(100);
    rig.enc->vBaseVPositionIncriment();
    EXPECT_EQ(rig.enc->ulGetBaseVPosition(), 600u);
    rig.enc->vResetBaseVPosition();
    EXPECT_EQ(rig.enc->ulGetBaseVPosition(), 0u);
    uint8_t base[64];
    // The expected offset 52 equals 2 * 20 + 3 * 4.
    EXPECT_EQ(rig.enc->pvPixelToAddress(base, 3, 2, 4, 20), base + 52);
}
