// Resource manager: plain, compressed and planar resources become the
// engine's own copies; failures leave no host block behind; the cache
// serves one copy per id; ids that would wrap the host's key never reach it.
#include <gtest/gtest.h>

#include <cstring>

#include "halftone/resources/JFKResMgr.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"
#include "support/RdmEncoder.h"

namespace {

using qztest::Blob;
using qztest::EngineResourceSet;
using qztest::JfkHost;
using qztest::ResourceForm;

// Each test resets the host's allocation counters first and ends by requiring JfkHost::live to be
// zero, so a host block left unreleased fails the test that leaked it.
class JFKResMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { JfkHost::Reset(); }
  void TearDown() override { EXPECT_EQ(JfkHost::live, 0); }

  // Builds the manager from the set's own callbacks, so every host fetch and release passes
  // through the set and shows up in its requests and outstanding counters.
  static JFKResMgr* Make(EngineResourceSet& set, JFKMemMgr* mem) {
    const _JFK_CALLBACK_FUNC cb = set.Callbacks();
    return JFKCreateResMgr(cb.pfGetResource, cb.pfFreeResource, cb.pvUserContext, cb.pfMemcpy, mem);
  }
};

qztest::LutResource SmallLut() {
  qztest::LutResource lut;
  qztest::ClutRecipe c;
  c.grid = 3;
  lut.chunks = {qztest::Clut(c), qztest::Gama(100)};
  return lut;
}

TEST_F(JFKResMgrTest, FormsAndFailures) {
  const Blob text = {'a', 'b', 'c', 'd', 'e'};
  const Blob lut = SmallLut().Bytes();
  Blob broken = qztest::JfkCompress(text);
  broken.resize(broken.size() - 2);  // the stream runs past the container
  struct Case {
    const char* what;
    ResourceForm form;
    bool lutResource;
    long failAfter;  // host allocations before one fails (-1 never)
    bool ok;
  };
  const Case cases[] = {
      {"plain", ResourceForm::kPlain, false, -1, true},
      {"compressed", ResourceForm::kCompressed, false, -1, true},
      {"planar LUT", ResourceForm::kPlanar, true, -1, true},
      {"decode failure", ResourceForm::kPlain, false, -1, false},
      {"host has none", ResourceForm::kPlain, false, -1, false},
      {"copy allocation fails", ResourceForm::kPlain, false, 1, false},
      {"cache entry allocation fails", ResourceForm::kPlain, false, 2, false},
      {"decoded block allocation fails", ResourceForm::kCompressed, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counters are reset per case as well, because SetUp runs once for the whole table and the
    // allocation count that failAfter works against must start from zero each time.
    JfkHost::Reset();
    EngineResourceSet set;
    const Blob& expect = c.lutResource ? lut : text;
    // The case name picks the setup: "decode failure" stores the truncated stream, "host has none"
    // stores nothing under id 7, and every other case stores the expected bytes in its form.
    if (std::strcmp(c.what, "decode failure") == 0) {
      set.Add(7, broken);
    } else if (std::strcmp(c.what, "host has none") != 0) {
      if (c.lutResource)
        set.Add(7, SmallLut(), c.form);
      else
        set.Add(7, expect, c.form);
    }
    {
      // The inner scope destroys this memory manager after the resource manager is deleted and
      // before the next case builds its own.
      qztest::JfkMemory mem;
      JFKResMgr* m = Make(set, mem.get());
      ASSERT_NE(m, nullptr);
      // The host's own block is one allocation; the rest are the engine's.
      JfkHost::failAfter = c.failAfter < 0 ? -1 : c.failAfter;
      uint32_t size = 0;
      auto* data = static_cast<uint8_t*>(JFKGetResource(m, 7, 1, &size));
      // Failure injection is switched off right after the fetch, so deleting the manager cannot
      // hit an injected failure itself.
      JfkHost::failAfter = -1;
      // Zero outstanding means the host's block was handed back on success and on each failure
      // path alike.
      EXPECT_EQ(set.outstanding, 0);
      if (c.ok) {
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Blob(data, data + size), expect);
        EXPECT_EQ(data[size], 0);  // the zero tail
      } else {
        EXPECT_EQ(data, nullptr);
      }
      EXPECT_EQ(JFKDeleteResMgr(m), 0u);
    }
  }
}

TEST_F(JFKResMgrTest, OneCopyPerIdAndIdsThatWouldWrap) {
  EngineResourceSet set;
  set.Add(5, Blob{1, 2, 3});
  set.Add(65435, Blob{9});
  qztest::JfkMemory mem;
  JFKResMgr* m = Make(set, mem.get());
  ASSERT_NE(m, nullptr);
  // Id 5 is fetched twice with different third arguments; the same pointer and a single host
  // request show that the cached copy is reused.
  void* a = JFKGetResource(m, 5, 1, nullptr);
  void* b = JFKGetResource(m, 5, 6, nullptr);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(set.requests.size(), 1u);
  EXPECT_NE(JFKGetResource(m, 65435, 0, nullptr), nullptr);
  // 65435 still reaches the host, but 65436 and 0xFFFFFFFF are refused before it, as the request
  // count staying at two confirms.
  EXPECT_EQ(JFKGetResource(m, 65436, 0, nullptr), nullptr);
  EXPECT_EQ(JFKGetResource(m, 0xFFFFFFFF, 0, nullptr), nullptr);
  EXPECT_EQ(set.requests.size(), 2u);
  EXPECT_EQ(JFKGetResource(nullptr, 5, 0, nullptr), nullptr);
  EXPECT_EQ(JFKDeleteResMgr(m), 0u);
  EXPECT_EQ(JFKDeleteResMgr(nullptr), 3203u);
}

TEST_F(JFKResMgrTest, CreationNeedsItsFunctions) {
  qztest::JfkMemory mem;
  EngineResourceSet set;
  const _JFK_CALLBACK_FUNC cb = set.Callbacks();
  // The getter, the release function, the copy function and the memory manager are each required;
  // leaving out any one of them yields no manager.
  EXPECT_EQ(JFKCreateResMgr(nullptr, cb.pfFreeResource, nullptr, cb.pfMemcpy, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateResMgr(cb.pfGetResource, nullptr, nullptr, cb.pfMemcpy, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateResMgr(cb.pfGetResource, cb.pfFreeResource, nullptr, nullptr, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateResMgr(cb.pfGetResource, cb.pfFreeResource, nullptr, cb.pfMemcpy, nullptr), nullptr);
  JfkHost::failAfter = 1;  // the work area fails after the manager
  EXPECT_EQ(JFKCreateResMgr(cb.pfGetResource, cb.pfFreeResource, nullptr, cb.pfMemcpy, mem.get()), nullptr);
  JfkHost::failAfter = -1;
  // This is the memory manager's total after the refused and failed creations; the host block
  // taken for the manager before the work area failed is left to TearDown's live check.
  EXPECT_EQ(JFKGetAllMemSize(mem.get()), 24u);
}

}  // namespace
