// The hybrid-parallel band path with the real engine behind the binder: the
// diffusion type 6 halftoned by one engine instance per ink (the main
// instance only converting colour) must send the same calls with the same
// rows as the serial path, where the main instance halftones every ink
// itself. The error carried from line to line and band to band is what the
// per-ink instances must keep exactly as the main instance keeps it; bands
// past 64 output lines wrap the rings while lines are sent, and the
// conversion must still be told the line the workers halftone. The
// conversion instances read the main instance's colour LUT, not a rebuilt
// copy of their own.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "halftone/band/IntentX.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKHtCtrl.h"
#include "halftone/engine/JFKInstance.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "support/BandRig.h"
#include "support/DiffusionEngine.h"

using namespace qztest;

namespace {

constexpr uint32_t kWidth = 100;

// The hybrid page with its per-ink instances in reach.
class HybridIntentX : public CIntentX {
public:
    using CIntentX::CIntentX;
    // Dots of each colour counted so far by all instances of the page
    // (small, medium, large, not scaled).
    std::vector<uint64_t> RawDots(int colours) const
    {
        std::vector<uint64_t> dots(3 * static_cast<size_t>(colours), 0);
        for (void* h : m_hJFK) {
            if (h == nullptr) continue;
            unsigned counts[3 * kHtMaxExtraHandles] = {};
            EXPECT_EQ(m_pJFK->JFK_GetDotCount(h, counts, 0), 0u);
            for (size_t i = 0; i < dots.size(); ++i) dots[i] += counts[i];
        }
        return dots;
    }
    // Conversion instances of the page that read the main instance's colour
    // LUT (not one of their own), and all it made.
    std::pair<int, int> ConvertersReadingTheMainLut() const
    {
        const auto lut = [](void* h) { return JFKInstanceOf(h)->zras2->lutSlc[0]->lut; };
        int reading = 0, made = 0;
        for (void* h : m_convHandles) {
            if (h == nullptr) continue;
            ++made;
            reading += lut(h) == lut(m_hJFK[0]) ? 1 : 0;
        }
        return {reading, made};
    }
    // The ink planes (bit p) that instance slot h's last band copied in.
    uint32_t PlanesHeld(int h) const
    {
        const JFKIntermediateData* interm = JFKInstanceOf(m_hJFK[h])->ht->interm;
        uint32_t planes = 0;
        for (int p = 0; p < JFKGetInkNum(interm); ++p)
            if (JFKGetInkQuantityBuf(const_cast<JFKIntermediateData*>(interm), p, 0) != nullptr) planes |= 1u << p;
        return planes;
    }
};

// The serial path over the same engine instances: the band goes through
// the main instance, as a page object of any other halftone type does.
class SerialIntentX : public HybridIntentX {
public:
    using HybridIntentX::HybridIntentX;
    int ExecBandOutHybridParallel() override { return ExecBandOutNormal(); }
};

template <typename Page>
std::vector<SinkCall> RunPage(int inks, int height, int v, std::vector<uint32_t>* held = nullptr,
                              std::vector<uint64_t>* dots = nullptr)
{
    DiffusionEngine engine(inks);
    EXPECT_NE(engine.Dll(), nullptr);
    if (engine.Dll() == nullptr) return {};
    BandParams p = engine.Params(kWidth, 6);
    p.height = static_cast<uint32_t>(2 * height + 10);
    p.vRepeat = v;
    BandRig rig(p);
    engine.Bind(rig);
    std::unique_ptr<Page> page;
    try {
        page = std::make_unique<Page>(&rig.init);
    } catch (int e) {
        ADD_FAILURE() << "page object refused: " << e << " " << JFKGetErrorInfo(nullptr);
        return {};
    } catch (const char* e) {
        ADD_FAILURE() << "page object refused: " << e;
        return {};
    } catch (...) {
        ADD_FAILURE() << "page object refused";
        return {};
    }
    EXPECT_TRUE(page->IsHybrid());
    EXPECT_EQ(page->StartPage(), 0);
    TestBand b(kWidth, height);
    for (int y = 0; y < height; ++y)
        if (y % 5 != 2) b.Ink(y);
    for (int top : {0, height + 3}) {
        TestBand copy = b;  // rows are converted in place
        tagBANDBMP bmp = copy.Bmp();
        const tagRECT band = {0, top, static_cast<int>(kWidth), top + height};
        const tagRECT clip = {0, 0, static_cast<int>(kWidth), height};
        EXPECT_EQ(page->BandOut(&clip, &bmp, nullptr, &band, nullptr), 0) << "band at " << top;
    }
    // Dot counts in the middle of the page (as the job's ink amount asks):
    // lines still queued for the workers are halftoned and sent first.
    tagSMLDATA scaled[kHtMaxExtraHandles] = {};
    EXPECT_EQ(page->GetDotCount(scaled, nullptr, sizeof scaled, inks), 0);
    if (dots != nullptr) *dots = page->RawDots(inks);
    EXPECT_EQ(page->EndPage(), 0);
    if constexpr (std::is_same_v<Page, HybridIntentX>) {
        for (int c = 0; c < inks && held != nullptr; ++c) held->push_back(page->PlanesHeld(c + 1));
        const auto [reading, made] = page->ConvertersReadingTheMainLut();
        EXPECT_EQ(reading, made);
    }
    return rig.out->calls;
}

bool AnyDot(const std::vector<SinkCall>& calls)
{
    for (const SinkCall& c : calls)
        for (const auto& row : c.rows)
            for (uint8_t byte : row)
                if (byte != 0) return true;
    return false;
}

TEST(IntentXRealEngine, HybridDiffusionSendsWhatTheSerialPathSends)
{
    // Four inks: the LUT order is the halftone order; eight (ink set 9):
    // halftone colour i often reads another plane than i.
    for (int inks : {4, 8})
        for (int height : {1, 2, 63, 65, 130})
            for (int v : {1, 2}) {
                SCOPED_TRACE(testing::Message() << inks << " inks, height " << height << " V " << v);
                std::vector<uint64_t> serialDots, hybridDots;
                const auto serial = RunPage<SerialIntentX>(inks, height, v, nullptr, &serialDots);
                std::vector<uint32_t> held;
                const auto hybrid = RunPage<HybridIntentX>(inks, height, v, &held, &hybridDots);
                ASSERT_FALSE(serial.empty());
                EXPECT_TRUE(AnyDot(serial));  // the inked rows made dots
                EXPECT_EQ(serial.size(), hybrid.size());
                EXPECT_TRUE(serial == hybrid);
                EXPECT_EQ(serialDots, hybridDots);
                // Each per-ink instance copied in only the plane its colour
                // reads, and together they copied every plane once.
                ASSERT_EQ(held.size(), static_cast<size_t>(inks));
                uint32_t all = 0;
                for (uint32_t planes : held) {
                    EXPECT_EQ(std::popcount(planes), 1) << std::hex << planes;
                    all |= planes;
                }
                EXPECT_EQ(all, (1u << inks) - 1);
            }
}

}  // namespace
