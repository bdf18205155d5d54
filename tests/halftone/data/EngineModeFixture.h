// A print mode served from a kit resource set, for the tests of the
// engine's resource reading and the data built from it: index text, LUT 1,
// SML 2 (inks 1, 2, 3, 0), switch 3 (matrix 10 for dither orders 0 and 2,
// 11 for 1 and 3), offset 4, and the colour manager of ink set 1.
#ifndef QZ_TESTS_HALFTONE_ENGINEMODEFIXTURE_H
#define QZ_TESTS_HALFTONE_ENGINEMODEFIXTURE_H

#include <gtest/gtest.h>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/resources/JFKDthResMgr.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"

namespace qztest {

constexpr uint32_t kNoId = 0xFFFFFFFF;

inline LutResource Lut() {
  LutResource lut;
  lut.chunks = {Clut({}), DblGamma("cdbg", 100, 100)};
  return lut;
}

class EngineModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JFKSetErrorInfo(0);
    clr_ = JFKCreateClrMgr(1, 1, 0, mem_.get());  // outputs 1, 2, 3, 0; dither orders 1, 2, 3, 0
    ASSERT_NE(clr_, nullptr);
    empty_ = JFKGetAllMemSize(mem_.get());
  }
  void TearDown() override {
    if (ctrl_ != nullptr) {
      EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    }
    EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty_);
    EXPECT_EQ(set_.outstanding, 0);
    JFKSetErrorInfo(0);
  }

  // The default mode: LUT 1, SML 2, switch 3 (matrix 10 for dither orders 0
  // and 2, 11 for 1 and 3), offset 4.
  void AddMode(ResourceForm form = ResourceForm::kPlain) {
    set_.Add(0, index_.Bytes());
    set_.Add(1, Lut(), form);
    SmlResource sml;
    sml.colours = {{.inkCode = 1}, {.inkCode = 2}, {.inkCode = 3}, {.inkCode = 0}};
    set_.Add(2, sml.Bytes(), form);
    DitherSwitch sw;
    sw.areas = {{10, 11, 10, 11}};
    set_.Add(3, sw.Bytes(), form);
    DitherMatrix m10, m11;
    m11.width = 4;
    set_.Add(10, m10.Bytes(), form);
    set_.Add(11, m11.Bytes(), form);
    DitherOffset off;
    off.entries.assign(4, {1, 2, 0, 1, 1, 1});
    set_.Add(4, off.Bytes(), form);
  }

  // Selects the mode (a second DocType gives two intents) and reads it.
  uint32_t Read(uint32_t secondDocType = kNoId) {
    cb_ = set_.Callbacks();
    ctrl_ = JFKCreateResReadController(&cb_, mem_.get());
    EXPECT_NE(ctrl_, nullptr);
    _JFK_OPTION_INFO opt{};
    opt.ulSecondDocType = secondDocType;
    const _JFK_HALFTONE_INFO ht = DefaultHalftoneInfo(1);
    EXPECT_EQ(JFKFindPrintMode(ctrl_, &ht, &opt), 0u);
    set_.requests.clear();
    return JFKReadAllResource(ctrl_, clr_);
  }

  JFKDthResMgr* DthMgr(uint32_t switchId, uint32_t offsetId) {
    cb_ = set_.Callbacks();
    res_ = JFKCreateResMgr(cb_.pfGetResource, cb_.pfFreeResource, cb_.pvUserContext, cb_.pfMemcpy, mem_.get());
    return JFKCreateDthResMgr(switchId, offsetId, clr_, JfkFn_memcmp, res_, mem_.get());
  }
  void EndDthMgr(JFKDthResMgr* m) {
    if (m != nullptr) {
      EXPECT_EQ(JFKDeleteDthResMgr(m, mem_.get()), 0u);
    }
    EXPECT_EQ(JFKDeleteResMgr(res_), 0u);
    res_ = nullptr;
  }

  JfkMemory mem_;
  JFKClrMgr* clr_ = nullptr;
  uint32_t empty_ = 0;
  IndexText index_;
  EngineResourceSet set_;
  _JFK_CALLBACK_FUNC cb_{};
  JFKResReadController* ctrl_ = nullptr;
  JFKResMgr* res_ = nullptr;
};

}  // namespace qztest

#endif
