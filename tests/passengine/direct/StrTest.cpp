// Resource 768 as the direct band engine reads it: the record and its
// getters, and every refusal, with the resource released and nothing left
// allocated.
#include <gtest/gtest.h>

#include <algorithm>

#include "passengine/direct/Str.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace {

using qztest::EngineHost;
using qztest::PeBytes;
using qztest::StmResource;

// The constructor gets resource 768 once and frees the served copy before returning, so the
// getters read the handle's own copies.
TEST(Str, ReadsTheRecord) {
  EngineHost host;
  StmResource r;
  r.kept = {7, 8, 0};
  r.bandLines = 48;
  r.rle = -3;
  r.inkCodes = {1, 4, 0x81};
  r.colorCodes = {0x11, 0x14, 0x91};
  host.SetResource(768, qztest::BuildStmResource(r));
  STR_HANDLE* h = nullptr;
  ASSERT_EQ(STR_Constructor(&h, &host.Engine()), 0u);
  EXPECT_EQ(host.ResourceGets(), 1);
  EXPECT_EQ(host.ResourceFrees(), 1);
  EXPECT_EQ(STR_GetLineNum(h), 48u);
  EXPECT_EQ(STR_GetRle(h), -3);
  EXPECT_EQ(h->resource.version, 1);
  EXPECT_EQ(PeBytes(h->resource.reserved, h->resource.reserved + 3), (PeBytes{7, 8, 0}));
  int16_t n = 0;
  const uint8_t* inks = nullptr;
  const uint8_t* colours = nullptr;
  STR_GetJFKInkInfo(h, &n, &inks, &colours);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(PeBytes(inks, inks + 3), r.inkCodes);
  EXPECT_EQ(PeBytes(colours, colours + 3), r.colorCodes);
  EXPECT_EQ(STR_CheckJFKInkCodeExist(h, 0x81), 0u);
  // 0x11 is only in the colour codes, so the ink check answers 705.
  EXPECT_EQ(STR_CheckJFKInkCodeExist(h, 0x11), 705u);  // a colour code is no ink code
  STR_Destructor(h, &host.Engine());
  EXPECT_EQ(host.Live(), 0);
}

// With no ink codes, every code is unknown, 0 included.
TEST(Str, NoInksKnowsNoInkCode) {
  EngineHost host;
  StmResource r;
  r.inkCodes = {};
  host.SetResource(768, qztest::BuildStmResource(r));
  STR_HANDLE* h = nullptr;
  ASSERT_EQ(STR_Constructor(&h, &host.Engine()), 0u);
  EXPECT_EQ(STR_CheckJFKInkCodeExist(h, 0), 705u);
  STR_Destructor(h, &host.Engine());
  EXPECT_EQ(host.Live(), 0);
}

// The stored bytes handed to the reader as they are, bypassing the serving
// rule (a host that serves otherwise).
PeBytes g_raw;
// Allocates with the current host's allocator and copies g_raw unchanged, so the reader sees bytes
// the host itself would not serve.
void* ServeRaw(void*, int) {
  auto* p = static_cast<uint8_t*>(EngineHost::Current()->Common().Alloc(static_cast<int>(g_raw.size())));
  std::copy(g_raw.begin(), g_raw.end(), p);
  return p;
}

TEST(Str, Refusals) {
  StmResource good;
  good.inkCodes = {1, 2};
  StmResource version = good;
  version.version = 2;
  StmResource noLines = good;
  noLines.bandLines = 0;
  StmResource tooMany = good;
  tooMany.bandLines = kStrMaxLineNum + 1;
  StmResource negative = good;
  negative.inkNum = -1;
  const PeBytes whole = qztest::BuildStmResource(good);
  struct Case {
    const char* what;
    PeBytes stored;
    bool raw;       // handed over without the serving rule
    uint32_t code;
  };
  const Case cases[] = {
      {"version 2", qztest::BuildStmResource(version), false, 703},
      {"band line count 0", qztest::BuildStmResource(noLines), false, 702},
      {"band line count above the limit", qztest::BuildStmResource(tooMany), false, 702},
      {"negative ink count, served: missing", qztest::BuildStmResource(negative), false, 704},
      {"negative ink count, handed over", qztest::BuildStmResource(negative), true, 703},
      {"short of its codes: missing", PeBytes(whole.begin(), whole.end() - 1), false, 704},
  };
  for (const Case& c : cases) {
    EngineHost host;
    host.SetResource(768, c.stored);
    IRACS_ENGINE_CALLBACKS cb = host.Engine();
    g_raw = c.stored;
    if (c.raw) cb.GetResource = ServeRaw;
    // Starts non-null so the test shows that a refusal writes null back.
    STR_HANDLE* h = reinterpret_cast<STR_HANDLE*>(0x1);
    EXPECT_EQ(STR_Constructor(&h, &cb), c.code) << c.what;
    EXPECT_EQ(h, nullptr) << c.what;
    EXPECT_EQ(host.Live(), 0) << c.what;
  }
  EngineHost host;
  STR_HANDLE* h = nullptr;
  // A host without resource 768 gives 704.
  EXPECT_EQ(STR_Constructor(&h, &host.Engine()), 704u);  // no resource 768
}

TEST(Str, AllocationFailuresReleaseEverything) {
  StmResource r;
  r.inkCodes = {1, 2, 3};
  // Served copy, handle, ink codes, colour codes.
  for (long k = 2; k <= 4; ++k) {
    EngineHost host;
    host.SetResource(768, qztest::BuildStmResource(r));
    host.FailAllocation(k);
    STR_HANDLE* h = nullptr;
    EXPECT_EQ(STR_Constructor(&h, &host.Engine()), 701u) << k;
    // The served copy is freed once even when the constructor fails.
    EXPECT_EQ(host.ResourceFrees(), 1) << k;
    EXPECT_EQ(host.Live(), 0) << k;
  }
}

}  // namespace
