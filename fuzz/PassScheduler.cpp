// The pass scheduler over an engine resource: the input's first bytes give
// the page length and the colour count, the rest is the stored resource.
// When the resource module accepts it and a page schedule can be built, the
// scheduler steps through the page (up to a pass limit) and cuts the head
// table for every head and colour of every pass; every cut range must lie
// within its head and within the page's arrays, everything allocated
// must be gone after the destructors, and the scheduler never holds more
// than a page of at most 3,000 lines can use (kBudget).
#include "FuzzTarget.h"
#include "passengine/scheduler/Mle.h"
#include "passengine/scheduler/MleQueries.h"
#include "passengine/resources/Rsc.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

constexpr uint64_t kBudget = uint64_t{64} << 20;

void Step(MLE_CONTEXT* mle, int colours) {
  const int heads = mle->table->headNum;
  uint8_t end = 0;
  for (int pass = 0; pass < 4000 && end == 0; ++pass) {
    for (int h = 0; h < heads; ++h)
      for (int c = 0; c < colours; ++c) {
        MLE_NOZZLE_INFO* info = nullptr;
        MLE_GetNozzleInfo(mle, h, c, &info);
        FuzzCheck(info->firstNozzle <= info->endNozzle || info->endNozzle == 0, "an ordered range");
        if (info->firstNozzle < info->endNozzle) {
          FuzzCheck(info->firstNozzle >= 0 && info->endNozzle <= mle->table->headNozzles[h], "within the head");
          const uint8_t* states = info->states;
          const int n = info->endNozzle - info->firstNozzle;
          uint32_t sum = 0;
          for (int i = 0; i < n; ++i) sum += states[i] + info->masks[i];
          (void)sum;
        }
      }
    uint32_t vpos = 0;
    if (MLE_Next(mle, &vpos, &end) != 0) return;
  }
  uint32_t value = 0, other = 0;
  uint8_t present = 0;
  MLE_GetFooterTopPosition(mle, &value, &present);
  MLE_GetHTMaskSwitchingPosition(mle, &value, &other);
  MLE_MIR* mir = nullptr;
  MLE_GetMIR(mle, &mir);
  MLE_MakeHeadTable(mle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 20)) return 0;
    FuzzInput in(data, size);
    const uint32_t length = in.U16() % 3000;
    const int colours = 1 + in.U8() % 4;
    const IRAC_JOB_IDENTITY identity = {1, 1};
    qztest::EngineHost host;
    host.SetBudget(kBudget);
    host.SetResource(kRscResourceId, in.Take(in.Left()));
    RSC_CONTEXT* rsc = nullptr;
    if (RSC_Constructor(&rsc, &identity, &host.Engine()) == 0) {
        MLE_CONTEXT* mle = nullptr;
        if (MLE_Constructor(&mle, 0, &host.Engine(), rsc) == 0) {
            const uint8_t codes[4] = {1, 2, 3, 4};
            uint32_t top = 0, vpos = 0;
            if (MLE_StartPage(mle, length, static_cast<int16_t>(colours), codes, 0, &top) == 0 &&
                MLE_CreateSchedulingTable(mle, 0, &vpos) == 0)
                Step(mle, colours);
            MLE_EndPage(mle);
            MLE_Destructor(mle);
        }
    }
    RSC_Destructor(rsc);
    FuzzCheck(host.Live() == 0, "everything is freed");
    FuzzCheck(!host.OverBudget(), "the scheduler's memory stays within what the page can use");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    auto seed = [](const qztest::PeResource& r, uint16_t length, uint8_t colours) {
        FuzzBytes s;
        PutU16(s, length);
        PutU8(s, static_cast<uint8_t>(colours - 1));
        PutBytes(s, qztest::BuildPassEngineResource(r));
        return s;
    };
    auto layer = [](int16_t kind, int32_t start, int32_t end, uint16_t feed, uint16_t first, uint16_t last) {
        return qztest::WeaveLayer(kind, start, end, {feed}, {{first, last}}, {0}, {0}, {5});
    };
    qztest::PeResource small = qztest::SmallestPageReadyResource();
    // A footer mode with POL layers and two heads sharing a nozzle.
    qztest::PeResource footer = small;
    footer.headNozzles = {5, 5};
    footer.headOverlaps = {1};
    footer.units[0].useHead = {1, 1};
    footer.units[0].colorCodes = {1, 1};
    footer.units[0].passCycle = 2;
    footer.modes[0].layers = {layer(1, 0, -16, 4, 0, 9), layer(3, 0, -16, 4, 0, 4), layer(4, 0, -16, 4, 4, 9),
                              layer(36, 0, 0, 4, 4, 5), layer(2, -8, 0, 2, 0, 9), layer(5, 0, 0, 4, 0, 9)};
    footer.modes[0].normal = {{4}, {0}, {0}, {0}};
    // A dummy layer whose rasters start far above a 200-line page: refused
    // before its pass count sizes anything (it once made the schedule
    // allocate and clear close to 1 GB).
    qztest::PeResource farDummy = footer;
    farDummy.modes[0].layers.back() = layer(5, -1000000000, 0, 1, 0, 9);
    return {seed(small, 100, 1), seed(footer, 200, 1), seed(footer, 37, 1), seed(farDummy, 200, 1)};
}
