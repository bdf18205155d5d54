// The hybrid-parallel band path with the real engine behind the binder: the
// diffusion type 6 halftoned by one engine instance per ink (the main
// instance only converting colour) must send the same calls with the same
// rows as the serial path, where the main instance halftones every ink
// itself. The error carried from line to line and band to band is what the
// per-ink instances must keep exactly as the main instance keeps it; bands
// past 64 output lines wrap the rings while lines are sent, and the
// conversion must still be told the line the workers halftone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "halftone/IntentX.h"
#include "halftone/JFKErrorInfo.h"
#include "support/BandRig.h"
#include "support/DiffusionEngine.h"

using namespace qztest;

namespace {

constexpr uint32_t kWidth = 100;
constexpr int kInks = 4;  // the kit's LUT: codes 1, 2, 3, 0

// The serial path over the same engine instances: the band goes through
// the main instance, as a page object of any other halftone type does.
class SerialIntentX : public CIntentX {
public:
    using CIntentX::CIntentX;
    int ExecBandOutHybridParallel() override { return ExecBandOutNormal(); }
};

// Two bands of `height` lines with a 3-line gap between them; rows
// y % 5 == 2 of each band are blank. Returns the output module's calls.
template <typename Page>
std::vector<SinkCall> RunPage(int height, int v)
{
    DiffusionEngine engine(kInks);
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
    EXPECT_EQ(page->EndPage(), 0);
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
    for (int height : {1, 2, 63, 65, 130})
        for (int v : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "height " << height << " V " << v);
            const auto serial = RunPage<SerialIntentX>(height, v);
            const auto hybrid = RunPage<CIntentX>(height, v);
            ASSERT_FALSE(serial.empty());
            EXPECT_TRUE(AnyDot(serial));  // the inked rows made dots
            EXPECT_EQ(serial.size(), hybrid.size());
            EXPECT_TRUE(serial == hybrid);
        }
}

}  // namespace
