// The matrix-dither band workers against the serial walk: with the stamp
// engine (whose output rows carry the line number each group was halftoned
// at) the page must send the same calls with the same rows, however the
// workers' pace interleaves; a worker's failure comes back from the call
// that finds it after exactly the calls in front of it; workers start as
// the queue grows, and a page counts the dots of the instances it started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "halftone/band/IntentX.h"
#include "printstream/SmlData.h"
#include "support/BandRig.h"

using namespace qztest;

namespace {

// Three workers (twelve units in flight) whatever the machine.
class ThreeWorkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("QZ_THREADS");
        m_old = old != nullptr ? old : "";
        m_had = old != nullptr;
        setenv("QZ_THREADS", "3", 1);
    }
    void TearDown() override
    {
        if (m_had) setenv("QZ_THREADS", m_old.c_str(), 1);
        else unsetenv("QZ_THREADS");
    }

private:
    std::string m_old;
    bool m_had = false;
};

class SerialPage : public CIntentX {
public:
    using CIntentX::CIntentX;
    int ExecBandOutMatrixParallel() override { return ExecBandOutNormal(); }
};

struct Shape {
    int height;        // band lines
    int v;             // vertical repeat
    uint32_t sp;
    int k = 1;         // source reduction
    int inkFrom = -1;  // upper skip on; the first band blank, ink from this row of the second
    int pages = 1;
};

// Bands of s.height lines with a gap between them, the first clipped to a
// window; rows y % 5 == 2 carry no ink. Every band call's and page end's
// code goes into codes.
template <typename Page>
std::vector<SinkCall> RunPage(const Shape& s, StampEngine& /*engine: the one in use*/, std::vector<int>* codes = nullptr)
{
    BandParams p;
    p.height = static_cast<uint32_t>(3 * s.height + 10);
    p.vRepeat = s.v;
    p.sp = s.sp;
    p.halftoneType = 3;
    p.width = 24;
    p.dotScale = s.k;
    p.upperSkip = s.inkFrom >= 0;
    BandRig rig(p);
    Page page(&rig.init);
    for (int pg = 0; pg < s.pages; ++pg) {
        int rc = page.StartPage();
        if (codes != nullptr) codes->push_back(rc);
        TestBand b(24, s.height);
        for (int y = 0; y < s.height; ++y)
            if (y % 5 != 2) b.Ink((y + pg) % s.height);
        for (int top : {0, s.height + 3, 2 * s.height + 5}) {
            TestBand copy = b;  // rows are converted in place
            if (s.inkFrom >= 0 && top == 0) copy = TestBand(24, s.height);
            tagBANDBMP bmp = copy.Bmp();
            const tagRECT band = {0, top, 24, top + s.height};
            tagRECT clip = {0, 0, 24, s.height};
            if (top == 0 && s.height > 2) clip = {2, 1, 20, s.height - 1};
            rc = page.BandOut(&clip, &bmp, nullptr, &band, nullptr);
            if (codes != nullptr) codes->push_back(rc);
            else EXPECT_EQ(rc, 0);
            if (rc != 0) break;  // the host gives up the page
        }
        if (rc == 0) rc = page.EmptyPageEndOut(0);
        if (codes != nullptr) codes->push_back(rc);
        rc = page.EndPage();
        if (codes != nullptr) codes->push_back(rc);
        else EXPECT_EQ(rc, 0);
    }
    return rig.out->calls;
}

template <typename Page>
std::vector<SinkCall> RunPage(const Shape& s)
{
    StampEngine engine;
    engine.script.jitter = true;  // the workers (channel instances to the stamp engine) dawdle
    return RunPage<Page>(s, engine);
}

}  // namespace

TEST_F(ThreeWorkers, MatrixWorkersSendWhatTheSerialWalkSends)
{
    // Bands shorter and longer than the twelve units in flight, every vertical
    // repeat (odd ones pair lines of two source rows), SP, every second source
    // line, an upper skip ended inside the second band, pages one after another.
    std::vector<Shape> shapes;
    for (int height : {1, 2, 7, 64})
        for (int v : {1, 2, 3})
            for (uint32_t sp : {0u, 1u}) shapes.push_back({height, v, sp});
    shapes.push_back({40, 1, 0, 2});
    shapes.push_back({40, 3, 1, 2});
    for (int inkFrom : {0, 9}) {
        shapes.push_back({40, 1, 0, 1, inkFrom});
        shapes.push_back({40, 2, 1, 1, inkFrom});
    }
    shapes.push_back({30, 1, 0, 1, -1, 3});
    shapes.push_back({30, 2, 0, 1, 5, 2});
    for (const Shape& s : shapes) {
        const auto serial = RunPage<SerialPage>(s);
        ASSERT_FALSE(serial.empty());
        EXPECT_TRUE(serial == RunPage<CIntentX>(s))
            << "height " << s.height << " V " << s.v << " SP " << s.sp << " k " << s.k << " ink from "
            << s.inkFrom << " pages " << s.pages;
    }
}

TEST_F(ThreeWorkers, WorkerFailureComesBackFromTheCallThatFindsIt)
{
    const Shape s{64, 1, 0};
    const auto serial = RunPage<SerialPage>(s);
    // A group in the first band, one the second band's call may already find,
    // and one found only at the page end.
    for (int line : {7, 81, 141}) {
        StampEngine engine;
        engine.script.jitter = true;
        engine.script.failChannelLine = line;
        std::vector<int> codes;
        const auto sent = RunPage<CIntentX>(s, engine, &codes);
        // The engine's 702 as the band path reports it, from the first call
        // to report anything; what went out is exactly what the serial walk
        // sends in front of the failed group.
        int first = 0;
        for (int c : codes)
            if (first == 0) first = c;
        EXPECT_EQ(first, -3001) << line;
        const auto failed = std::find_if(serial.begin(), serial.end(), [&](const SinkCall& c) {
            return c.kind == 'R' && c.first == static_cast<uint32_t>(line);
        });
        ASSERT_NE(failed, serial.end()) << line;
        EXPECT_TRUE(sent == std::vector<SinkCall>(serial.begin(), failed)) << line;
    }
}


// Workers start as the page queues work: one for the first group, one more
// for every 2^18 pixels of groups queued. A page of one narrow line group
// makes one instance besides the main one; a page of 300 lines of 2,048
// pixels (614,400) starts all three workers, and the page after it, of one
// group again, counts the dots of the main instance and the first worker
// only (the other two still hold the long page's).
TEST_F(ThreeWorkers, WorkersStartAsTheQueueGrows)
{
    constexpr int kWidth = 2048;
    BandParams p;
    p.height = 400;
    p.halftoneType = 3;
    p.width = kWidth;
    auto band = [](CIntentX& page, int top, int lines) {
        TestBand b(kWidth, lines);
        for (int y = 0; y < lines; ++y) b.Ink(y);
        tagBANDBMP bmp = b.Bmp();
        const tagRECT rect = {0, top, kWidth, top + lines};
        const tagRECT clip = {0, 0, kWidth, lines};
        EXPECT_EQ(page.BandOut(&clip, &bmp, nullptr, &rect, nullptr), 0);
    };
    StampEngine engine;
    BandRig rig(p);
    CIntentX page(&rig.init);
    ASSERT_EQ(page.StartPage(), 0);
    band(page, 0, 2);
    ASSERT_EQ(page.EndPage(), 0);
    EXPECT_EQ(engine.Instances().size(), 2u);
    ASSERT_EQ(page.StartPage(), 0);
    for (int top = 0; top < 300; top += 30) band(page, top, 30);
    ASSERT_EQ(page.EndPage(), 0);
    const std::vector<StampInstance*> made = engine.Instances();
    ASSERT_EQ(made.size(), 4u);
    ASSERT_EQ(page.StartPage(), 0);
    band(page, 0, 2);
    ASSERT_EQ(page.EndPage(), 0);
    EXPECT_EQ(engine.Instances().size(), 4u);
    tagSMLDATA counts[4] = {};
    ASSERT_EQ(page.GetDotCount(counts, nullptr, sizeof counts, 4), 0);
    // The stamp engine's raw small-dot count of colour c is c + 1 + 1000 x
    // the instance's id; the page adds its instances' before scaling to
    // thousands.
    for (int c = 0; c < 4; ++c) {
        const unsigned raw = 2 * static_cast<unsigned>(c + 1) + 1000 * static_cast<unsigned>(made[0]->id + made[1]->id);
        EXPECT_EQ(counts[c].ulSmall, (raw + 500) / 1000) << "colour " << c;
    }
}
