// The dither resource manager and the read controller's reading of a
// mode's resources, served from a kit resource set.
#include <gtest/gtest.h>

#include "halftone/data/EngineModeFixture.h"

#include <utility>
#include <vector>

#include "halftone/resources/JFKCfgRes.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/resources/JFKDthResMgr.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/resources/JFKSmlRes.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"

namespace {

using qztest::Blob;
using qztest::ResourceForm;

// Returned by the dither manager getters for an area, colour or pixel they cannot answer.
constexpr uint32_t kNone = 0xFFFFFFFF;

class JFKReadAllResourceTest : public qztest::EngineModeTest {};

// Resource 5 is a matrix, not a switch. The switch parse fails, and the manager falls back to that
// matrix for every colour of one area without recording the failure.
TEST_F(JFKReadAllResourceTest, SwitchNamingAMatrixGivesOneAreaAndKeepsTheRecord) {
  qztest::DitherMatrix m;
  m.width = 3;
  m.shift = 1;
  set_.Add(5, m.Bytes());
  set_.Add(4, qztest::DitherOffset{}.Bytes());
  JFKSetErrorInfo(0);
  JFKDthResMgr* mgr = DthMgr(5, 4);
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);  // the failed switch parse leaves nothing
  EXPECT_EQ(JFKGetDthResAreaNum(mgr), 1u);
  // Colour codes 0-3 all see the width 3, shift 1 matrix and report the same dither.
  for (uint32_t code : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(JFKGetDthResMgrSizeH(mgr, 0, code), 3u);
    EXPECT_EQ(JFKGetDthResMgrShiftV(mgr, 0, code), 1u);
    EXPECT_EQ(JFKIsSameDth(mgr, 0, 0, 0, code), 1u);
  }
  EXPECT_EQ(JFKGetDthResMgrSizeH(mgr, 0, 4), kNone);  // no such output colour
  EXPECT_EQ(JFKGetDthResMgrSizeH(mgr, 1, 0), kNone);
  EndDthMgr(mgr);

  // An earlier first error survives the fallback.
  JFKSetErrorInfo(1234);
  mgr = DthMgr(5, 4);
  EXPECT_NE(mgr, nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 1234u);
  EndDthMgr(mgr);
}

TEST_F(JFKReadAllResourceTest, AreasShareParsersByIdAndGettersFollowTheDitherOrder) {
  qztest::DitherSwitch sw;
  sw.layout = 2;
  // Two areas, each naming a matrix id for each of the four colours in dither order.
  sw.areas = {{20, 21, 20, 21}, {21, 21, 22, 20}};
  set_.Add(3, sw.Bytes());
  qztest::DitherMatrix m20, m21;
  m20.thresholds = {5, 6, 7, 8};
  m21.width = 4;
  qztest::UbecMatrix m22;
  set_.Add(20, m20.Bytes()).Add(21, m21.Bytes()).Add(22, m22.Bytes());
  qztest::DitherOffset off;
  off.entries = {{1, 2, 1, 0, 1, 0}, {1, 1, 0, 1, 2, 0}, {0, 1, 0, 0, 1, 0}, {0, 1, 9, 0, 1, 0}};
  set_.Add(4, off.Bytes());
  JFKDthResMgr* mgr = DthMgr(3, 4);
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(JFKGetDthResAreaNum(mgr), 2u);
  // Equal ids share one parser. Id 20 is area 0 orders 0 and 2 and area 1 order 3; id 21 is area 0
  // order 1 and area 1 order 0.
  EXPECT_EQ(mgr->matrix[0][0], mgr->matrix[0][2]);
  EXPECT_EQ(mgr->matrix[0][1], mgr->matrix[1][0]);
  EXPECT_EQ(mgr->matrix[1][3], mgr->matrix[0][0]);
  // Black (code 0) has dither order 0, cyan (code 1) order 1.
  EXPECT_EQ(JFKGetDthResMgrThresh(mgr, 0, 0, 1, 1), 8u);
  EXPECT_EQ(JFKGetDthResMgrSizeH(mgr, 0, 1), 4u);
  // Area 0 cyan and area 1 black both name matrix 21.
  EXPECT_EQ(JFKIsSameDth(mgr, 0, 1, 1, 0), 1u);
  EXPECT_EQ(JFKIsSameDth(mgr, 0, 0, 0, 1), 0u);
  // Offsets of the colour's order scaled by its matrix: black 1 x 2 / 2 + 1.
  EXPECT_EQ(JFKGetDthResMgrOffsetH(mgr, 0, 0), 2u);
  EXPECT_EQ(JFKGetDthResMgrOffsetV(mgr, 0, 0), 0u);
  EXPECT_EQ(JFKGetDthResMgrOffsetV(mgr, 0, 1), 1u);  // 1 x 2 / 2 + 0 on the 4 x 2 matrix
  // An offset entry gives a numerator, divisor and addend for H, then the same for V, applied to
  // the matrix size. Area 1's code 3 is matrix 20, and entry {0, 1, 9} gives 0 x 2 / 1 + 9 = 9.
  EXPECT_EQ(JFKGetDthResMgrOffsetH(mgr, 1, 3), 9u);
  // The UBEC matrix of area 1, order 2 (code 2): pixel (1, 0) is element 1,
  // whose order 6 names element 6's threshold 650.
  EXPECT_EQ(JFKGetDthResMgrUBECBlockNum(mgr, 1, 2), 1u);
  EXPECT_EQ(JFKGetDthResMgrUBECBlockSizeH(mgr, 1, 2), 4u);
  EXPECT_EQ(JFKGetDthResMgrThresh(mgr, 1, 2, 1, 0), 650u);
  // x 4 is past the block width of 4.
  EXPECT_EQ(JFKGetDthResMgrThresh(mgr, 1, 2, 4, 0), kNone);
  uint32_t rank = 0;
  EXPECT_EQ(JFKGetDthResMgrUBECThresh(mgr, 1, 2, 0, 1, 4, 2, &rank), 150u);
  EXPECT_EQ(rank, 6u);
  EXPECT_EQ(JFKGetDthResMgrUBECThresh(mgr, 1, 2, 0, 1, 2, 4, &rank), kNone);  // another block shape
  EXPECT_EQ(JFKGetDthResMgrUBECBlockNum(mgr, 0, 0), kNone);                  // plain
  EndDthMgr(mgr);
}

TEST_F(JFKReadAllResourceTest, PlainBlockRanksShareTheFirstSortedPosition) {
  qztest::DitherMatrix m;
  m.width = 8;
  m.height = 4;
  std::vector<uint16_t> t(32, 0);
  // Block 1 (columns 4-7) row by row: 9 3 3 7 / 1 9 5 5 / 2 2 2 8 / 0 6 4 9.
  const uint16_t block[16] = {9, 3, 3, 7, 1, 9, 5, 5, 2, 2, 2, 8, 0, 6, 4, 9};
  // Element e of block 1 lands at row e / 4, column 4 + e % 4 of the 8-wide matrix; e = 5 goes to
  // t[8 + 5] = t[13].
  for (int e = 0; e < 16; ++e) t[(e / 4) * 8 + 4 + e % 4] = block[e];
  m.thresholds = t;
  set_.Add(5, m.Bytes()).Add(4, qztest::DitherOffset{}.Bytes());
  JFKDthResMgr* mgr = DthMgr(5, 4);
  ASSERT_NE(mgr, nullptr);
  // Sorted: 0 1 2 2 2 3 3 4 5 5 6 7 8 9 9 9.
  const uint32_t ranks[16] = {13, 5, 5, 11, 1, 13, 8, 8, 2, 2, 2, 12, 0, 10, 7, 13};
  for (uint32_t e = 0; e < 16; ++e) {
    uint32_t rank = 99;
    EXPECT_EQ(JFKGetDthResMgrUBECThresh(mgr, 0, 1, 1, e, 4, 4, &rank), block[e]) << e;
    EXPECT_EQ(rank, ranks[e]) << e;
  }
  uint32_t rank = 0;
  EXPECT_EQ(JFKGetDthResMgrUBECThresh(mgr, 0, 1, 2, 0, 4, 4, &rank), kNone);   // two blocks only
  EXPECT_EQ(JFKGetDthResMgrUBECThresh(mgr, 0, 1, 0, 0, 16, 1, &rank), kNone);  // wider than the matrix
  EndDthMgr(mgr);
}

TEST_F(JFKReadAllResourceTest, MissingOrMalformedDitherResourcesFail) {
  set_.Add(5, qztest::DitherMatrix{}.Bytes()).Add(4, qztest::DitherOffset{}.Bytes());
  qztest::DitherSwitch sw;
  // The switch names matrix 6, which the set lacks.
  sw.areas = {{5, 5, 6, 5}};
  set_.Add(3, sw.Bytes());
  qztest::DitherSwitch shortSwitch;
  shortSwitch.areas = {{5, 5}};
  set_.Add(7, shortSwitch.Bytes());
  struct Case {
    uint32_t switchId, offsetId, err;
  };
  const Case cases[] = {
      {9, 4, 0},                         // no switch resource
      {3, 4, 0},                         // matrix 6 missing
      {5, 9, 0},                         // no offset resource
      {5, 5, kJFKDthOffErrSignature},    // the offset id names a matrix
      {7, 4, kJFKDthSwcErrColor},        // a switch of 2 colours for 4
  };
  // Missing resources fail with no record, while malformed ones set their code. EndDthMgr must
  // also accept null.
  for (const Case& c : cases) {
    JFKSetErrorInfo(0);
    EXPECT_EQ(DthMgr(c.switchId, c.offsetId), nullptr) << c.switchId << " " << c.offsetId;
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.err);
    EndDthMgr(nullptr);
  }
  EXPECT_EQ(JFKDeleteDthResMgr(nullptr, mem_.get()), kJFKDthResMgrErrNull);
}

TEST_F(JFKReadAllResourceTest, ReadsTheModesIdsInOrder) {
  AddMode();
  EXPECT_EQ(Read(), 0u);
  // Each pair is an id and the kind it was requested under. The read goes LUT, SML, dither switch,
  // its matrices 10 and 11, offset, then config 991.
  const std::vector<std::pair<int, int>> want = {{1, 1}, {2, 2}, {3, 5}, {10, 6}, {11, 6}, {4, 7}, {991, 4}};
  EXPECT_EQ(set_.requests, want);
  EXPECT_NE(JFKGetLutParser(ctrl_, 0), nullptr);
  EXPECT_NE(JFKGetSmlParser(ctrl_, 0, 0), nullptr);
  EXPECT_EQ(JFKGetSmlParser(ctrl_, 0, 1), nullptr);
  EXPECT_EQ(JFKGetSmlParser(ctrl_, 0, 2), nullptr);
  EXPECT_EQ(JFKGetRateParser(ctrl_, 0), nullptr);
  // No config parser comes from 991 here, yet Read returned 0.
  EXPECT_EQ(JFKGetCfgRateParser(ctrl_, 0), nullptr);
  // There is one intent, so intent 1 gives kNone and null.
  EXPECT_EQ(JFKGetDthResMgrAreaNum(ctrl_, 0), 1u);
  EXPECT_EQ(JFKGetDthResMgrAreaNum(ctrl_, 1), kNone);
  EXPECT_EQ(JFKGetDthResMgr(ctrl_, 1), nullptr);
  EXPECT_EQ(JFKReadAllResource(nullptr, clr_), kJFKReadErrNull);
  EXPECT_EQ(JFKReadAllResource(ctrl_, nullptr), kJFKReadErrNull);
}

TEST_F(JFKReadAllResourceTest, RateSecondSmlAndConfigWhenTheModeNamesThem) {
  index_.modes[0]["INK-ID"] = "8";
  index_.modes[0]["bSMB-ID"] = "9";
  AddMode();
  set_.Add(8, qztest::RateResource{}.Bytes());
  set_.Add(9, qztest::SmlResource{}.Bytes());
  set_.Add(991, qztest::CfgResource{}.Bytes());
  EXPECT_EQ(Read(), 0u);
  // The second SML 9 is read right after the first, and rate 8 comes before the dither resources.
  const std::vector<std::pair<int, int>> want = {{1, 1}, {2, 2},  {9, 2}, {8, 3},
                                                 {3, 5}, {10, 6}, {11, 6}, {4, 7}, {991, 4}};
  EXPECT_EQ(set_.requests, want);
  EXPECT_NE(JFKGetSmlParser(ctrl_, 0, 1), nullptr);
  EXPECT_NE(JFKGetRateParser(ctrl_, 0), nullptr);
  EXPECT_NE(JFKGetCfgRateParser(ctrl_, 0), nullptr);
}

TEST_F(JFKReadAllResourceTest, FailuresByResource) {
  struct Case {
    const char* what;
    void (*edit)(qztest::IndexText&, qztest::EngineResourceSet&);
    uint32_t rc;
  };
  // An id of "-" counts as none. For the LUT that is the same code as a missing one; for the
  // switch it is the dither code.
  const Case cases[] = {
      {"LUT missing", [](qztest::IndexText& t, qztest::EngineResourceSet&) { t.modes[0]["CMM-ID"] = "30"; },
       kJFKReadErrNoLut},
      {"LUT id none", [](qztest::IndexText& t, qztest::EngineResourceSet&) { t.modes[0]["CMM-ID"] = "-"; },
       kJFKReadErrNoLut},
      {"LUT malformed", [](qztest::IndexText&, qztest::EngineResourceSet& s) { s.Add(1, Blob{'Q', 'Z'}); },
       kJFKReadErrLut},
      {"SML missing", [](qztest::IndexText& t, qztest::EngineResourceSet&) { t.modes[0]["cSMB-ID"] = "30"; },
       kJFKReadErrNoSml},
      {"SML malformed", [](qztest::IndexText&, qztest::EngineResourceSet& s) { s.Add(2, Blob(20, 0)); },
       kJFKReadErrSml},
      {"second SML missing", [](qztest::IndexText& t, qztest::EngineResourceSet&) { t.modes[0]["bSMB-ID"] = "30"; },
       kJFKReadErrNoSml2},
      {"second SML malformed",
       [](qztest::IndexText& t, qztest::EngineResourceSet& s) {
         t.modes[0]["bSMB-ID"] = "30";
         s.Add(30, Blob(20, 0));
       },
       kJFKReadErrSml2},
      {"rate missing", [](qztest::IndexText& t, qztest::EngineResourceSet&) { t.modes[0]["INK-ID"] = "30"; },
       kJFKReadErrNoRate},
      {"rate malformed",
       [](qztest::IndexText& t, qztest::EngineResourceSet& s) {
         t.modes[0]["INK-ID"] = "30";
         // Forty zero bytes under the rate id are refused as malformed.
         s.Add(30, Blob(40, 0));
       },
       kJFKReadErrRate},
      {"switch id none", [](qztest::IndexText& t, qztest::EngineResourceSet&) { t.modes[0]["ubec_dither"] = "-"; },
       kJFKReadErrDither},
      {"offset missing", [](qztest::IndexText& t, qztest::EngineResourceSet&) { t.modes[0]["ubec_vinfo"] = "30"; },
       kJFKReadErrDither},
      {"config malformed", [](qztest::IndexText&, qztest::EngineResourceSet& s) { s.Add(991, Blob(8, 0)); },
       kJFKReadErrConfig},
  };
  // The index and set are rebuilt and the edit applied. The index is then re-added as resource 0
  // so the edited columns are what Read sees. After each failure the controller still deletes, and
  // memory returns to empty_.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    index_ = {};
    set_ = {};
    AddMode();
    c.edit(index_, set_);
    set_.Add(0, index_.Bytes());
    EXPECT_EQ(Read(), c.rc);
    EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    ctrl_ = nullptr;
    EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty_);
  }
}

TEST_F(JFKReadAllResourceTest, TwoIntentsShareEqualIdsAndDeleteThemOnce) {
  // A second mode under DocType GIS (2) with its own LUT and SML.
  qztest::IndexMode gis = qztest::DefaultIndexMode();
  gis["DocType"] = "GIS";
  index_.modes.push_back(gis);
  AddMode();
  // Both modes name the same ids, so both intents get the same parser and manager objects.
  EXPECT_EQ(Read(2), 0u);
  EXPECT_EQ(JFKGetIntentNum(ctrl_), 2u);
  EXPECT_EQ(JFKGetLutParser(ctrl_, 1), JFKGetLutParser(ctrl_, 0));
  EXPECT_EQ(JFKGetSmlParser(ctrl_, 1, 0), JFKGetSmlParser(ctrl_, 0, 0));
  EXPECT_EQ(JFKGetDthResMgr(ctrl_, 1), JFKGetDthResMgr(ctrl_, 0));
  EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);  // each shared object once
  ctrl_ = nullptr;
  // Memory returns to empty, so each shared object was freed once.
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), empty_);

  index_.modes[1]["CMM-ID"] = "21";
  index_.modes[1]["cSMB-ID"] = "22";
  index_.modes[1]["bSMB-ID"] = "23";
  // Distinct LUT and SML ids give intent 1 its own parsers. The dither ids still match, so the
  // manager stays shared.
  set_.Add(0, index_.Bytes()).Add(21, qztest::Lut()).Add(22, qztest::SmlResource{}.Bytes()).Add(23, qztest::SmlResource{}.Bytes());
  EXPECT_EQ(Read(2), 0u);
  EXPECT_NE(JFKGetLutParser(ctrl_, 1), JFKGetLutParser(ctrl_, 0));
  EXPECT_NE(JFKGetSmlParser(ctrl_, 1, 0), JFKGetSmlParser(ctrl_, 0, 0));
  EXPECT_NE(JFKGetSmlParser(ctrl_, 1, 1), nullptr);
  EXPECT_EQ(JFKGetSmlParser(ctrl_, 0, 1), nullptr);
  EXPECT_EQ(JFKGetDthResMgr(ctrl_, 1), JFKGetDthResMgr(ctrl_, 0));
  EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
  ctrl_ = nullptr;

  struct Case {
    const char* column;
    uint32_t rc;
  };
  // Intents may differ in LUT and SML, but a differing rate or dither id fails with its code and
  // records kJFKRecNotSwitchable.
  for (const Case& c : {Case{"INK-ID", kJFKReadErrRateDiffers}, Case{"ubec_dither", kJFKReadErrDitherDiffers},
                        Case{"ubec_vinfo", kJFKReadErrDitherDiffers}}) {
    SCOPED_TRACE(c.column);
    index_.modes[1] = gis;
    index_.modes[1][c.column] = "31";
    set_.Add(0, index_.Bytes());
    JFKSetErrorInfo(0);
    EXPECT_EQ(Read(2), c.rc);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKRecNotSwitchable);
    EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    ctrl_ = nullptr;
  }
}

TEST_F(JFKReadAllResourceTest, ACompressedSetParsesTheSame) {
  AddMode(ResourceForm::kCompressed);
  // The compressed form must yield the same parsed values as the plain one.
  EXPECT_EQ(Read(), 0u);
  const JFKSmlResParser* sml = JFKGetSmlParser(ctrl_, 0, 0);
  ASSERT_NE(sml, nullptr);
  EXPECT_EQ(sml->colorNum, 4u);
  EXPECT_EQ(JFKGetSmlGenerateRate(sml, 0, 2, 3), 1360u);
  EXPECT_EQ(JFKGetDthResMgrSizeH(JFKGetDthResMgr(ctrl_, 0), 0, 1), 4u);
  EXPECT_EQ(JFKGetDthResMgrThresh(JFKGetDthResMgr(ctrl_, 0), 0, 0, 1, 1), 3060u);
}

TEST_F(JFKReadAllResourceTest, SmlManagersOfTheMode) {
  index_.modes[0]["INK-ID"] = "8";
  AddMode();
  set_.Add(8, qztest::RateResource{}.Bytes());
  ASSERT_EQ(Read(), 0u);
  JFKClrMgr* clr3 = JFKCreateClrMgr(1, 2, 0, mem_.get());  // three dot sizes, as the SML has
  _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(1);
  uint32_t err = 99;
  // Built for intent 0 from its first SML; err is set to 0 on success.
  JFKZRAS2SmlDataMgr* m =
      JFKCreateZRAS2SmlDataMgr(ctrl_, 0, 0, 0, 0, &ht, nullptr, nullptr, &cb_, clr3, mem_.get(), &err);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(err, 0u);
  // The doc type is not a monochrome photo, so no GRYX copy is kept.
  EXPECT_EQ(JFKGetSDMOrgGRYXSmlTable(m), nullptr);
  EXPECT_EQ(JFKGetSDMOrgSmlTable(m)[0].toneNum, 4u);
  // A manager checked against itself reports coordination 0.
  EXPECT_EQ(JFKCheckSDMCoordinationSml(m, m), 0u);
  EXPECT_EQ(JFKDeleteZRAS2SmlDataMgr(m, mem_.get()), 0u);
  // No second SML: no manager and no error; a tone count of ~0 or one the
  // resource lacks, or colours of another dot count: 6601.
  EXPECT_EQ(JFKCreateZRAS2SmlDataMgr(ctrl_, 0, 1, 0, 0, &ht, nullptr, nullptr, &cb_, clr3, mem_.get(), &err), nullptr);
  EXPECT_EQ(err, 0u);
  for (uint32_t tones : {0xFFFFFFFFu, 256u}) {
    EXPECT_EQ(JFKCreateZRAS2SmlDataMgr(ctrl_, 0, 0, tones, 0, &ht, nullptr, nullptr, &cb_, clr3, mem_.get(), &err),
              nullptr);
    EXPECT_EQ(err, kJFKSmlMgrErrBuild);
  }
  // The fixture's clr_ has a different dot count from the SML.
  EXPECT_EQ(JFKCreateZRAS2SmlDataMgr(ctrl_, 0, 0, 0, 0, &ht, nullptr, nullptr, &cb_, clr_, mem_.get(), &err), nullptr);
  EXPECT_EQ(err, kJFKSmlMgrErrBuild);
  // A monochrome photo keeps a GRYX copy: 65535 tones, or the set's own
  // count when a LUT is needed.
  ht.ulDocType = kJFKGRYXDocType;
  m = JFKCreateZRAS2SmlDataMgr(ctrl_, 0, 0, 0, 1, &ht, nullptr, nullptr, &cb_, clr3, mem_.get(), &err);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(JFKGetSDMOrgGRYXSmlTable(m)[2].toneNum, 4u);
  EXPECT_EQ(JFKDeleteZRAS2SmlDataMgr(m, mem_.get()), 0u);
  m = JFKCreateZRAS2SmlDataMgr(ctrl_, 0, 0, 0, 0, &ht, nullptr, nullptr, &cb_, clr3, mem_.get(), &err);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(JFKGetSDMOrgGRYXSmlTable(m)[2].toneNum, kJFKGRYXToneNum);
  JFKSmlTable rec{};
  // rec is filled with colour 2's table and then expanded. The test frees rec.rate itself
  // afterwards.
  ASSERT_EQ(JFKCopySDMSmlDataEveryColor(m, &rec, 2, mem_.get()), 0u);
  ASSERT_EQ(JFKExpandGRYXDrtSml(m, &rec, 2), 0u);
  const JFKSmlTable& g = JFKGetSDMOrgGRYXSmlTable(m)[2];
  // Tone 1 of dot 0 is 1360 / 3 = 453; sub-step 128 of the first interval is
  // (453 x 128 + 128) >> 8.
  EXPECT_EQ(g.rate[128 * 3], 227u);
  // Tone 3 lands at expanded position 3 x 256 and matches rec's tone 3. The position after it is
  // 0, since tone 3 is the last of four.
  EXPECT_EQ(g.rate[3 * 256 * 3], rec.rate[3 * 3]);
  EXPECT_EQ(g.rate[(3 * 256 + 1) * 3], 0u);
  EXPECT_EQ(JFKDeleteZRAS2SmlDataMgr(m, mem_.get()), 0u);
  JFKFreeMem(mem_.get(), rec.rate);
  EXPECT_EQ(JFKDeleteZRAS2SmlDataMgr(nullptr, mem_.get()), kJFKSmlMgrErrNull);
  JFKDeleteClrMgr(clr3, mem_.get());
}

}  // namespace
