// The engine resource kit: the minimal resource set served from a resource
// file equals the one served from memory, and it parses.
#include <gtest/gtest.h>

#include "halftone/resources/JFKDthRes.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/resources/JFKSmlRes.h"
#include "halftone/engine/JfkFn.h"
#include "platform/ResourceFile.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"

namespace {

using qztest::Blob;

TEST(JFKEngineKitTest, MinimalSetFromAFileEqualsTheSetInMemory) {
  qztest::JfkHost::Reset();
  qztest::EngineResourceSet set = qztest::MinimalEngineResources();
  // Zero is success; the fetches below need the file to stay loaded until qzs_resUnLoadFile at the
  // end of the test.
  ASSERT_EQ(qzs_resLoadFile(set.WriteFile().c_str()), 0);
  // Ids 0 to 4 are the five blobs the minimal set stores, so each one must come back from the file
  // byte for byte.
  for (uint32_t id = 0; id <= 4; ++id) {
    SCOPED_TRACE(id);
    uint32_t size = 0;
    void* fromFile = JfkFn_GetResource(nullptr, &size, static_cast<int>(id), 5);
    ASSERT_NE(fromFile, nullptr);
    const auto* b = static_cast<const uint8_t*>(fromFile);
    EXPECT_EQ(Blob(b, b + size), *set.Stored(id));
    // Each fetched copy is given back before the next id is fetched.
    JfkFn_FreeResource(nullptr, fromFile);
  }
  uint32_t size = 0;
  // Id 5 is past the set, so the lookup yields null instead of a block.
  EXPECT_EQ(JfkFn_GetResource(nullptr, &size, 5, 0), nullptr);
  qzs_resUnLoadFile();
}

TEST(JFKEngineKitTest, MinimalSetParsesInEveryForm) {
  for (qztest::ResourceForm form :
       {qztest::ResourceForm::kPlain, qztest::ResourceForm::kCompressed, qztest::ResourceForm::kPlanar}) {
    SCOPED_TRACE(static_cast<int>(form));
    qztest::JfkHost::Reset();
    // Cleared on every form so that the error check near the end sees only this form's failures.
    JFKSetErrorInfo(0);
    qztest::EngineResourceSet set = qztest::MinimalEngineResources(form);
    {
      // mem lives in an inner scope so that its destructor runs before the live-count check that
      // follows the block.
      qztest::JfkMemory mem;
      _JFK_CALLBACK_FUNC cb = set.Callbacks();
      JFKResReadController* c = JFKCreateResReadController(&cb, mem.get());
      ASSERT_NE(c, nullptr);
      // Both ink sets must find a print mode through the same controller.
      for (uint32_t inkSet : {1u, 0u}) {
        const _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(inkSet);
        ASSERT_EQ(JFKFindPrintMode(c, &ht, nullptr), 0u);
      }
      uint32_t size = 0;
      const void* lut = JFKGetResource(c->resMgr, 1, kJFKResLut, &size);
      JFKLutResParser* p = JFKCreateLutResParser(lut, size, JfkFn_strncmp, JfkFn_atoi, JfkFn_memcmp, mem.get());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(JFKGetLutColorGridNum(p), 17);
      uint8_t entry[4] = {};
      // Corner (16, 0, 16) of the 17-point grid is table entry 16 * 17 * 17 + 16 = 4640, and its
      // third component is compared next.
      ASSERT_EQ(JFKGetLutColor3dLut(p, 16, 0, 16, 0, 0, entry), 0);
      EXPECT_EQ(entry[2], qztest::ClutValue(16 * 17 * 17 + 16, 2));  // planar data come back interleaved
      EXPECT_EQ(JFKGetLutMonoGridNum(p), 17);
      EXPECT_EQ(JFKGetLutColorDblGamma0(p), 100);
      const void* sml = JFKGetResource(c->resMgr, 2, kJFKResSml, &size);
      EXPECT_NE(JFKCreateSmlResParser(sml, size, JfkFn_memcmp, mem.get()), nullptr);
      const void* matrix = JFKGetResource(c->resMgr, 3, kJFKResDthMatrix, &size);
      EXPECT_NE(JFKCreateDthResParser(matrix, size, JfkFn_memcmp, mem.get()), nullptr);
      const void* offsets = JFKGetResource(c->resMgr, 4, kJFKResDthOffset, &size);
      EXPECT_NE(JFKCreateDthOffResParser(offsets, size, JfkFn_memcmp, mem.get()), nullptr);
      EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
      EXPECT_EQ(JFKDeleteResReadController(c), 0u);
      // Zero outstanding means every resource the controller took was handed back through the
      // set's callbacks before the parsers' memory goes away.
      EXPECT_EQ(set.outstanding, 0);
    }
    // Checked after mem has been destroyed, so it counts whatever the whole form's run left
    // allocated.
    EXPECT_EQ(qztest::JfkHost::live, 0);
  }
}

}  // namespace
