// The hybrid-parallel band path against the serial one: with the stamp
// engine both must send the same calls with the same rows by the page end,
// whatever the workers' pace; failures come back from the band call or the
// page end that finds them, with their code and every thread joined.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "halftone/band/IntentX.h"
#include "support/BandRig.h"

using namespace qztest;

namespace {

struct Shape {
    int height;  // band lines
    int v;
    int planes;
    uint32_t sp;
    bool window;  // clip off the first and last row of the first band
    uint32_t format = 7;  // 104: four ink channels straight from the band
    int k = 1;
    int inkFrom = -1;     // upper skip on; the first band blank, ink from this row of the second
    bool inkFirst = false;  // ... or ink from that row of the first band, the second band inked
    tagRECT secondClip = {0, 0, 24, 0};  // the second band's window (bottom 0: the whole band)
};

// The hybrid bands on the serial walk (one thread): the calling thread
// halftones every ink with the main instance.
class SerialWalk : public CIntentX {
public:
    using CIntentX::CIntentX;
    int ExecBandOutHybridParallel() override { return ExecBandOutNormal(); }
};

// Two bands with a gap and the page's blank end: rows y % 5 == 2 carry no
// ink (but lie in the window).
std::vector<SinkCall> RunPage(const Shape& s, uint32_t halftoneType, int* result = nullptr, bool serialWalk = false)
{
    StampEngine engine;
    engine.script.jitter = halftoneType == 6;
    BandParams p;
    p.height = static_cast<uint32_t>(2 * s.height + 10);
    p.vRepeat = s.v;
    p.planes = s.planes;
    p.sp = s.sp;
    p.halftoneType = halftoneType;
    p.width = 24;
    p.format = s.format;
    p.colorType = s.format == 104 ? 0 : 7;
    p.dotScale = s.k;
    p.upperSkip = s.inkFrom >= 0;
    BandRig rig(p);
    std::unique_ptr<CIntentX> object = serialWalk ? std::make_unique<SerialWalk>(&rig.init)
                                                  : std::make_unique<CIntentX>(&rig.init);
    CIntentX& page = *object;
    EXPECT_EQ(page.IsHybrid(), halftoneType == 6);
    EXPECT_EQ(page.StartPage(), 0);
    TestBand b(24, s.height, 4, s.format == 104);
    for (int y = 0; y < s.height; ++y)
        if (y % 5 != 2) b.Ink(y);
    int rc = 0;
    for (int top : {0, s.height + 3}) {
        TestBand copy = b;  // rows are converted in place
        if (s.inkFrom >= 0) {
            copy = TestBand(24, s.height, 4, s.format == 104);
            const int from = top > 0 ? (s.inkFirst ? 0 : s.inkFrom) : (s.inkFirst ? s.inkFrom : s.height);
            for (int y = from; y < s.height; ++y) copy.Ink(y);
        }
        tagBANDBMP bmp = copy.Bmp();
        const tagRECT band = {0, top, 24, top + s.height};
        tagRECT clip = {0, 0, 24, s.height};
        if (s.window && top == 0 && s.height > 2) clip = {2, 1, 20, s.height - 1};
        if (top > 0 && s.secondClip.bottom > 0) clip = s.secondClip;
        if ((rc = page.BandOut(&clip, &bmp, nullptr, &band, nullptr)) != 0) break;
    }
    // The blank rest of the page goes out behind every queued line (the
    // upper-skip cases count the rasters alone).
    if (rc == 0 && s.inkFrom < 0) rc = page.EmptyPageEndOut(0);
    const int end = page.EndPage();
    if (rc == 0) rc = end;
    if (result != nullptr) *result = rc;
    else EXPECT_EQ(rc, 0);
    return rig.out->calls;
}

}  // namespace

// The per-ink workers and the hybrid bands on the serial walk both send
// what a page object of another halftone type sends on the serial walk.
TEST(IntentXHybrid, SendsWhatTheSerialPathSends)
{
    for (int height : {1, 2, 63, 64, 65, 200})
        for (int v : {1, 2, 3})
            for (int planes : {1, 4, 12})
                for (uint32_t sp : {0u, 1u}) {
                    const Shape s{height, v, planes, sp, true};
                    const auto serial = RunPage(s, 5);
                    ASSERT_FALSE(serial.empty());
                    EXPECT_TRUE(serial == RunPage(s, 6))
                        << "height " << height << " V " << v << " T " << planes << " SP " << sp;
                    EXPECT_TRUE(serial == RunPage(s, 6, nullptr, true))
                        << "serial walk: height " << height << " V " << v << " T " << planes << " SP " << sp;
                }
    // Direct ink rows (the workers read the band itself), every second
    // source line, and a second band narrower than the first (the workers'
    // output rows held the first band's wider lines).
    for (int height : {1, 65, 130})
        for (int v : {1, 3}) {
            Shape narrower{height, v, 4, 0, false};
            narrower.secondClip = {5, 0, 8, height};
            for (const Shape& s : {Shape{height, v, 4, 0, true, 104, 1}, Shape{height, v, 4, 1, true, 7, 2},
                                   Shape{height, v, 4, 0, true, 104, 2}, narrower}) {
                const auto serial = RunPage(s, 5);
                EXPECT_TRUE(serial == RunPage(s, 6))
                    << "height " << height << " V " << v << " format " << s.format << " k " << s.k;
                EXPECT_TRUE(serial == RunPage(s, 6, nullptr, true))
                    << "serial walk: height " << height << " V " << v << " format " << s.format << " k " << s.k;
            }
        }
}

// The upper skip ends in the band where ink starts: in a later band (the
// first is blank) or inside the page's first band, whose blank lines in
// front of the ink are neither halftoned nor sent; also where the first
// band's window starts one line down (its line pairs start on odd lines).
TEST(IntentXHybrid, UpperSkipAsTheSerialPath)
{
    struct Case {
        bool first;   // ink starts in the first band (else in the second)
        bool window;  // the first band's window starts one line down
        std::vector<int> inkFrom;
        tagRECT secondClip = {0, 0, 24, 0};
    };
    const Case cases[] = {{false, false, {0, 7, 33}}, {true, false, {7, 8}}, {true, true, {7, 8}},
                          {false, false, {7, 8}, {0, 3, 24, 40}}};
    for (const Case& c : cases)
        for (int inkFrom : c.inkFrom)
            for (int v : {1, 3})
                for (uint32_t sp : {0u, 1u}) {
                    Shape s{40, v, 4, sp, c.window};
                    s.inkFrom = inkFrom;
                    s.inkFirst = c.first;
                    s.secondClip = c.secondClip;
                    SCOPED_TRACE(testing::Message() << (c.first ? "first band" : "second band") << ", ink " << inkFrom
                                                    << " V " << v << " SP " << sp << " window " << c.window);
                    const auto serial = RunPage(s, 5);
                    ASSERT_FALSE(serial.empty());
                    // Nothing above the first ink's line pair is sent.
                    EXPECT_EQ(serial.front().kind, 'R');
                    EXPECT_EQ(serial.front().first, 0u);
                    if (!c.first && c.secondClip.bottom == 0) {
                        EXPECT_EQ(serial.size(), static_cast<size_t>((40 - inkFrom) * v + 1) / 2);
                    }
                    EXPECT_TRUE(serial == RunPage(s, 6));
                    EXPECT_TRUE(serial == RunPage(s, 6, nullptr, true)) << "serial walk";
                }
}

TEST(IntentXHybrid, EdgeCases)
{
    // One line with V = 1: a 1-line raster.
    {
        StampEngine engine;
        BandParams p;
        p.halftoneType = 6;
        BandRig rig(p);
        CIntentX page(&rig.init);
        ASSERT_EQ(page.StartPage(), 0);
        TestBand b(16, 1);
        b.Ink(0);
        tagBANDBMP bmp = b.Bmp();
        const tagRECT band = {0, 0, 16, 1};
        ASSERT_EQ(page.BandOut(&band, &bmp, nullptr, &band, nullptr), 0);
        ASSERT_EQ(page.EndPage(), 0);
        EXPECT_EQ(rig.out->Sequence(), "R1@0");
    }
    // Only blank lines outside the window with SP before anything was sent:
    // nothing reaches the output module.
    {
        StampEngine engine;
        BandParams p;
        p.halftoneType = 6;
        p.sp = 1;
        p.vRepeat = 3;
        BandRig rig(p);
        CIntentX page(&rig.init);
        ASSERT_EQ(page.StartPage(), 0);
        TestBand b(16, 70);
        tagBANDBMP bmp = b.Bmp();
        const tagRECT band = {0, 0, 16, 70};
        const tagRECT clip = {0, 0, 16, 0};
        ASSERT_EQ(page.BandOut(&clip, &bmp, nullptr, &band, nullptr), 0);
        ASSERT_EQ(page.EndPage(), 0);
        EXPECT_EQ(rig.out->Sequence(), "");
    }
}

TEST(IntentXHybrid, FailuresEndTheBand)
{
    struct Case {
        const char* what;
        int failChannel, failHalftoneAfter, failConvertAfter, failRasterAfter;
        int code;
        size_t maxRasters;  // rasters sent before the failure ends the page's lines
    } const cases[] = {
        // A worker's failure comes back converted; the others stop.
        {"worker fails", 2, 5, -1, -1, -3001, 32},
        {"calling thread's conversion fails", -1, -1, 3, -1, -3001, 3},
        {"output module refuses a raster", -1, -1, -1, 4, -2100, 4},
    };
    for (const Case& c : cases) {
        StampEngine engine;
        if (c.failChannel >= 0) {
            engine.script.failHalftoneChannel = c.failChannel;
            engine.script.failHalftoneAfter = c.failHalftoneAfter;
        }
        if (c.failConvertAfter >= 0) engine.script.failConvertAfter = c.failConvertAfter;
        BandParams p;
        p.halftoneType = 6;
        p.height = 200;
        BandRig rig(p);
        if (c.failRasterAfter >= 0) rig.out->failRasterAfter = c.failRasterAfter;
        CIntentX page(&rig.init);
        ASSERT_EQ(page.StartPage(), 0) << c.what;
        TestBand b(16, 65);
        for (int y = 0; y < 65; ++y) b.Ink(y);
        tagBANDBMP bmp = b.Bmp();
        const tagRECT band = {0, 0, 16, 65};
        // From the band, or (found after the band returned) from the
        // page's blank end, which also keeps it for the page end.
        const int rc = page.BandOut(&band, &bmp, nullptr, &band, nullptr);
        page.EmptyPageEndOut(0);
        const int end = page.EndPage();
        EXPECT_EQ(rc != 0 ? rc : end, c.code) << c.what;
        size_t rasters = 0;
        for (const SinkCall& call : rig.out->calls) rasters += call.kind == 'R';
        EXPECT_LE(rasters, c.maxRasters) << c.what;
        if (c.failRasterAfter >= 0) {
            EXPECT_EQ(rasters, c.maxRasters) << c.what;
        }
    }
}

namespace {

// A page object whose third worker cannot be started.
class ThirdStartFails : public CIntentX {
public:
    using CIntentX::CIntentX;
    int BeginWorker(CTHREAD_STRUCT_tag* thread) override
    {
        return ++m_starts == 3 ? kHtThreadError : CIntentX::BeginWorker(thread);
    }

private:
    int m_starts = 0;
};

}  // namespace

TEST(IntentXHybrid, FailedThreadStartJoinsTheStartedWorkers)
{
    StampEngine engine;
    BandParams p;
    p.halftoneType = 6;
    p.height = 200;
    BandRig rig(p);
    ThirdStartFails page(&rig.init);
    ASSERT_EQ(page.StartPage(), 0);
    TestBand b(16, 65);
    for (int y = 0; y < 65; ++y) b.Ink(y);
    tagBANDBMP bmp = b.Bmp();
    const tagRECT band = {0, 0, 16, 65};
    EXPECT_EQ(page.BandOut(&band, &bmp, nullptr, &band, nullptr), kHtThreadError);
    EXPECT_TRUE(rig.out->calls.empty());
}

// The minimum length ends the skip in the middle of a band while the workers
// run: every instance gets the new positions, each from its own thread.
TEST(IntentXHybrid, SkipEndingInsideABandResetsEveryInstance)
{
    StampEngine engine;
    BandParams p;
    p.halftoneType = 6;
    p.height = 1000;
    p.upperSkip = 1;
    BandRig rig(p);
    rig.out->Irac().minimum = 400;
    rig.out->Irac().positions = {5, 6, 7};
    CIntentX page(&rig.init);
    ASSERT_EQ(page.StartPage(), 0);
    TestBand blank(16, 200);
    for (int top = 0; top < 1000; top += 200) {
        TestBand copy = blank;
        tagBANDBMP bmp = copy.Bmp();
        const tagRECT band = {0, top, 16, top + 200};
        const tagRECT clip = {0, 0, 16, 200};
        ASSERT_EQ(page.BandOut(&clip, &bmp, nullptr, &band, nullptr), 0);
    }
    ASSERT_EQ(page.EndPage(), 0);
    EXPECT_EQ(page.GetSkipLength(), 600u);
    EXPECT_EQ(rig.out->calls.size(), 200u);
    std::vector<int> reset(5, 0);
    for (const StampCall& c : engine.Calls())
        if (c.what == "Reset") ++reset[static_cast<size_t>(c.instance)];
    for (int i = 0; i < 5; ++i) EXPECT_GE(reset[static_cast<size_t>(i)], 1) << i;
    // The main and the ink instances (the conversion instances are started
    // once the skip has ended, with its positions).
    for (StampInstance* s : engine.Instances()) {
        if (s->id <= 4) {
            EXPECT_EQ(s->positions, 3) << s->id;
        }
    }
}

namespace {

// A page object that counts its worker starts.
class CountingStarts : public CIntentX {
public:
    using CIntentX::CIntentX;
    int BeginWorker(CTHREAD_STRUCT_tag* thread) override
    {
        ++starts;
        return CIntentX::BeginWorker(thread);
    }
    int starts = 0;
};

// Page `index` of a job: four 10-line bands (V = 2, T = 4) with 2-line gaps,
// rows y % 5 == 2 blank, each band's rows stamped with the page number.
// Returns the first failure of the bands or the page end; the page is ended
// either way.
int RunPageOfBands(CIntentX& page, int index)
{
    EXPECT_EQ(page.StartPage(), 0);
    int rc = 0;
    for (int i = 0; rc == 0 && i < 4; ++i) {
        TestBand b(24, 10);
        for (int y = 0; y < 10; ++y)
            if (y % 5 != 2) b.Ink((y + 3 * index) % 10);
        tagBANDBMP bmp = b.Bmp();
        const tagRECT band = {0, 12 * i, 24, 12 * i + 10};
        const tagRECT clip = {0, 0, 24, 10};
        rc = page.BandOut(&clip, &bmp, nullptr, &band, nullptr);
    }
    const int end = page.EndPage();
    return rc != 0 ? rc : end;
}

BandParams PagesParams(uint32_t type)
{
    BandParams p;
    p.height = 50;
    p.vRepeat = 2;
    p.width = 24;
    p.halftoneType = type;
    return p;
}

// The output calls of each of `pages` pages on the serial path.
std::vector<std::vector<SinkCall>> SerialPages(int pages)
{
    StampEngine engine;
    BandRig rig(PagesParams(5));
    CIntentX page(&rig.init);
    std::vector<std::vector<SinkCall>> out;
    for (int i = 0; i < pages; ++i) {
        EXPECT_EQ(RunPageOfBands(page, i), 0);
        out.push_back(rig.out->calls);
        rig.out->calls.clear();
    }
    return out;
}

}  // namespace

// The workers start at a page's first band and are joined at its end: one
// start per ink and page, and every page sends what the serial path sends.
TEST(IntentXHybrid, WorkersLiveForThePage)
{
    const auto serial = SerialPages(3);
    StampEngine engine;
    engine.script.jitter = true;
    BandRig rig(PagesParams(6));
    CountingStarts page(&rig.init);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RunPageOfBands(page, i), 0);
        EXPECT_EQ(page.starts, 4 * (i + 1)) << "page " << i;
        ASSERT_FALSE(serial[static_cast<size_t>(i)].empty());
        EXPECT_TRUE(rig.out->calls == serial[static_cast<size_t>(i)]) << "page " << i;
        rig.out->calls.clear();
    }
}

// A page that ends with a failing band: the workers are joined with the
// failure, the page still ends, and the next page starts them again and
// sends what the serial path sends.
TEST(IntentXHybrid, PageEndingEarlyWithAnError)
{
    const auto serial = SerialPages(2);
    struct Case {
        const char* what;
        int failChannel, failRasterAfter, code;
    } const cases[] = {
        {"worker fails", 1, -1, -3001},
        {"output module refuses a raster", -1, 12, -2100},
    };
    for (const Case& c : cases) {
        StampEngine engine;
        engine.script.jitter = true;
        engine.script.failHalftoneChannel = c.failChannel;
        engine.script.failHalftoneAfter = 10;  // in the second band
        BandRig rig(PagesParams(6));
        rig.out->failRasterAfter = c.failRasterAfter;
        CountingStarts page(&rig.init);
        EXPECT_EQ(RunPageOfBands(page, 0), c.code) << c.what;
        EXPECT_EQ(page.starts, 4) << c.what;
        engine.script.failHalftoneChannel = -1;
        rig.out->failRasterAfter = -1;
        rig.out->calls.clear();
        EXPECT_EQ(RunPageOfBands(page, 1), 0) << c.what;
        EXPECT_EQ(page.starts, 8) << c.what;
        EXPECT_TRUE(rig.out->calls == serial[1]) << c.what;
    }
}

// A send that throws (as a failing spooler does) leaves the band call or
// the page end as it did; no worker and no queued line is left behind, and
// the next page starts the workers again and sends what the serial path
// sends.
TEST(IntentXHybrid, ThrowingSendLeavesNothingBehind)
{
    const auto serial = SerialPages(2);
    StampEngine engine;
    engine.script.jitter = true;
    BandRig rig(PagesParams(6));
    rig.out->throwRasterAfter = 12;  // in the second band
    CountingStarts page(&rig.init);
    bool thrown = false;
    try {
        RunPageOfBands(page, 0);
    } catch (const char*) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(page.starts, 4);
    rig.out->throwRasterAfter = -1;
    rig.out->calls.clear();
    EXPECT_EQ(RunPageOfBands(page, 1), 0);
    EXPECT_EQ(page.starts, 8);
    EXPECT_TRUE(rig.out->calls == serial[1]);
}

// The object goes in the middle of a page: its workers are joined before
// the engine instances are deleted.
TEST(IntentXHybrid, DestructionMidPage)
{
    StampEngine engine;
    engine.script.jitter = true;
    BandRig rig(PagesParams(6));
    size_t made = 0;
    {
        CountingStarts page(&rig.init);
        ASSERT_EQ(page.StartPage(), 0);
        for (int i = 0; i < 2; ++i) {
            TestBand b(24, 10);
            for (int y = 0; y < 10; ++y) b.Ink(y);
            tagBANDBMP bmp = b.Bmp();
            const tagRECT band = {0, 12 * i, 24, 12 * i + 10};
            const tagRECT clip = {0, 0, 24, 10};
            ASSERT_EQ(page.BandOut(&clip, &bmp, nullptr, &band, nullptr), 0);
        }
        EXPECT_EQ(page.starts, 4);
        // The main instance, one per ink and the conversion threads' own.
        made = engine.Instances().size();
        EXPECT_GE(made, 5u);
    }
    EXPECT_EQ(static_cast<size_t>(engine.Deleted()), made);
    // Both bands went out: 2 x 10 source lines x V 2 in 2-line rasters.
    size_t rasters = 0;
    for (const SinkCall& c : rig.out->calls) rasters += c.kind == 'R' ? c.count : 0;
    EXPECT_EQ(rasters, 40u);
}

// Once the upper skip has ended the conversion threads convert the units,
// finishing them in any order (jitter). A failed conversion comes back
// from the call that finds it (a band or the page end) with every unit in
// front of it sent and none behind it, as the serial walk ends at it.
TEST(IntentXHybrid, ConversionFailureSendsTheUnitsInFrontOfIt)
{
    auto run = [](int failLine, int* rc) {
        StampEngine engine;
        engine.script.jitter = true;
        engine.script.failConvertLine = failLine;
        BandParams p;
        p.halftoneType = 6;
        p.height = 200;
        p.width = 24;
        BandRig rig(p);
        CIntentX page(&rig.init);
        EXPECT_EQ(page.StartPage(), 0);
        *rc = 0;
        for (int top = 0; *rc == 0 && top < 130; top += 65) {
            TestBand b(24, 65);
            for (int y = 0; y < 65; ++y) b.Ink(y);
            tagBANDBMP bmp = b.Bmp();
            const tagRECT band = {0, top, 24, top + 65};
            const tagRECT clip = {0, 0, 24, 65};
            *rc = page.BandOut(&clip, &bmp, nullptr, &band, nullptr);
        }
        const int end = page.EndPage();
        if (*rc == 0) *rc = end;
        return rig.out->calls;
    };
    int rc = 0;
    const auto whole = run(-1, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(whole.size(), 66u);  // 2-line units, the last line of each band alone
    // Units start on even lines in the first band, on odd ones in the second.
    for (int failLine : {0, 20, 64, 101, 129}) {
        const auto calls = run(failLine, &rc);
        EXPECT_EQ(rc, -3001) << failLine;
        std::vector<SinkCall> front;
        for (const SinkCall& c : whole)
            if (c.first < static_cast<uint32_t>(failLine)) front.push_back(c);
        EXPECT_TRUE(calls == front) << "failing line " << failLine << ": " << calls.size() << " calls sent";
    }
}

