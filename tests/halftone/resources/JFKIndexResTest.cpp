// Index text: layout, limits at their bound and one past, name codes and
// columns; print-mode selection through the read controller.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKIndexRes.h"
#include "halftone/resources/JFKResReadCtrl.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"

namespace {

using qztest::IndexMode;
using qztest::IndexText;

// Fixture that parses index texts from fixed-size copies and keeps the error each parse recorded;
// the controller fixture below reuses its memory manager and error handling.
class JFKIndexResTest : public ::testing::Test {
 protected:
  void SetUp() override { qztest::JfkHost::Reset(); }
  void TearDown() override { JFKSetErrorInfo(0); }

  // Parses a copy of exactly the text's size; err_ is the error record.
  JFKIndexResParser* Parse(const std::string& text) {
    // make_unique for an array value-initialises, so the extra byte is a NUL after the text,
    // though the parser is given only the text's length.
    copies_.push_back(std::make_unique<char[]>(text.size() + 1));
    std::copy(text.begin(), text.end(), copies_.back().get());
    JFKSetErrorInfo(0);
    JFKIndexResParser* p = JFKCreateIndexResParser(copies_.back().get(), static_cast<uint32_t>(text.size()),
                                                   mem_.get(), JfkFn_strcmp, JfkFn_strcpy, JfkFn_atoi, JfkFn_strlen);
    err_ = JFKGetErrorInfo(nullptr);
    return p;
  }
  JFKIndexResParser* Parse(const IndexText& t) { return Parse(t.Text()); }

  // Joins n names stem0, stem1 and so on with single spaces. A positive width pads each name with
  // 'x' or cuts it to that length, so Names("M", 2, 4) is "M0xx M1xx".
  static std::string Names(const char* stem, int n, int width = 0) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      std::string name = stem;
      name += std::to_string(i);
      if (width > 0) name.resize(static_cast<size_t>(width), 'x');
      s += (i ? " " : "") + name;
    }
    return s;
  }

  qztest::JfkMemory mem_;
  std::vector<std::unique_ptr<char[]>> copies_;
  uint32_t err_ = 0;
};

TEST_F(JFKIndexResTest, KitWritesTheTextByHand) {
  IndexText t;
  t.columns = {"CMM-ID", "media", "Micro"};
  t.modes = {{{"CMM-ID", "1"}, {"media", "FILM"}}};
  t.rawRecords = {"\t2  COATED X "};
  t.media = {"10 PLAIN @", "COATED FILM"};
  // The text is compared verbatim, so any change to the kit's layout shows here before it reaches
  // the parser tests.
  EXPECT_EQ(t.Text(),
            "print mode index\r\n//0001\r\ncomment line\r\nCMM-ID media Micro\r\n1 FILM -\r\n"
            "\t2  COATED X \r\n//\r\nHT0 HT1 HT2 DITHER HT4 HED5 HED6\r\n10 PLAIN @\r\nCOATED FILM\r\n"
            "PHOTO CAD GIS\r\nCAD MPHOTO");
  JFKIndexResParser* p = Parse(t);
  ASSERT_NE(p, nullptr);
  // Two records: the mode written from t.modes, and the raw line copied through unchanged with its
  // leading tab and double space.
  ASSERT_EQ(p->count, 2u);
  EXPECT_EQ(p->records[0].media, 12);
  EXPECT_STREQ(p->records[0].micro, "-");  // the kit writes "-" for a column the mode lacks
  EXPECT_EQ(p->records[1].cmmId, 2);
  // A leading number on the first media line sets the code of the first name, and later names
  // count up: PLAIN 10, COATED 11, FILM 12.
  EXPECT_EQ(p->records[1].media, 11);
  EXPECT_STREQ(p->records[1].micro, "X");
}

TEST_F(JFKIndexResTest, DefaultModeRecord) {
  IndexText t;
  IndexMode second = qztest::DefaultIndexMode();
  second["ink_set"] = std::string(32, '7');  // too long: empty
  second["Micro"] = std::string(31, 'm');
  second["Halftone"] = "HED6";
  second["media"] = "FILM";
  second["DocType"] = "MPHOTO";  // only in the mono list
  t.modes.push_back(second);
  JFKIndexResParser* p = Parse(t);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 2u);
  const JFKIndexRecord& r = p->records[0];
  EXPECT_EQ(r.cmmId, 1);
  EXPECT_EQ(r.inkId, -1);  // "-"
  EXPECT_EQ(r.cSmbId, 2);
  EXPECT_EQ(r.ubecDither, 3);
  EXPECT_EQ(r.ubecVinfo, 4);
  EXPECT_STREQ(r.inkSet, "0");
  EXPECT_STREQ(r.micro, "M1");
  EXPECT_EQ(r.halftone, 3);
  EXPECT_EQ(r.media, 0);
  EXPECT_EQ(r.hRes, 720);
  EXPECT_EQ(r.docTypeColor, 1);
  EXPECT_EQ(r.docTypeMono, 0);
  EXPECT_EQ(r.outBit, 1);
  EXPECT_EQ(r.mDbg255, 100);
  const JFKIndexRecord& s = p->records[1];
  // 31 characters fit, while the 32-character ink set was dropped to an empty string.
  EXPECT_STREQ(s.inkSet, "");
  EXPECT_EQ(std::string(s.micro), std::string(31, 'm'));
  // Names are looked up by position in the halftone line HT0 HT1 HT2 DITHER HT4 HED5 HED6, so HED6
  // is 6.
  EXPECT_EQ(s.halftone, 6);
  EXPECT_EQ(s.media, 2);
  // DocType is looked up in the colour list PHOTO CAD GIS and the mono list CAD MPHOTO separately.
  // MPHOTO is absent from the first (-1) and second in the other (1); CAD in the default mode
  // gives 1 and 0.
  EXPECT_EQ(s.docTypeColor, -1);
  EXPECT_EQ(s.docTypeMono, 1);
  EXPECT_EQ(JFKDeleteIndexResParser(p, mem_.get()), 0u);
  EXPECT_EQ(JFKDeleteIndexResParser(nullptr, mem_.get()), 4201u);
  // 24 bytes is what the manager reports with nothing else alive, the same figure the controller
  // tests check.
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), 24u);  // the work buffers are gone too
}

TEST_F(JFKIndexResTest, LimitsAtTheirBoundAndOnePast) {
  struct Case {
    const char* what;
    IndexText text;
    bool ok;
    uint32_t code;
  };
  // Each case pairs an edit of the default text with the expected outcome and code; a refusal with
  // code 0 fails without recording an error.
  std::vector<Case> cases;
  auto add = [&](const char* what, bool ok, uint32_t code, auto edit) {
    IndexText t;
    edit(t);
    cases.push_back({what, t, ok, code});
  };
  // The default text has 9 CR LF pairs.
  add("2048 CR LF pairs", true, 0, [](IndexText& t) { t.before.resize(1 + 2048 - 9, "x"); });
  add("2049 CR LF pairs", false, 4251, [](IndexText& t) { t.before.resize(1 + 2049 - 9, "x"); });
  // A line of 1022 bytes passes, and one of 1023 fails without a code.
  add("line of 1022 bytes", true, 0, [](IndexText& t) { t.colorDocs.resize(1022, ' '); });
  add("line of 1023 bytes", false, 0, [](IndexText& t) { t.colorDocs.resize(1023, ' '); });
  // Adding 42 columns reaches 63 header fields, so the default header has 21. Adding 43 gives 64
  // and the code 4252, which is shared by 64 record fields and 64 halftone names.
  add("63 header fields", true, 0, [](IndexText& t) {
    for (int i = 0; i < 42; ++i) t.columns.push_back('X' + std::to_string(i));
  });
  add("64 header fields", false, 4252, [](IndexText& t) {
    for (int i = 0; i < 43; ++i) t.columns.push_back('X' + std::to_string(i));
  });
  // A record line with 64 fields is refused even though the header has fewer columns.
  add("64 record fields", false, 4252, [](IndexText& t) { t.rawRecords = {Names("f", 64)}; });
  add("63 halftone names", true, 0, [](IndexText& t) { t.halftones = Names("H", 63); });
  add("64 halftone names", false, 4252, [](IndexText& t) { t.halftones = Names("H", 64); });
  // The first media line ends in "@", so the names continue on the next: 100 + 155 = 255 names are
  // accepted and 256 give 4253. The "@" also counts when glued to the last name.
  add("255 media names", true, 0, [](IndexText& t) { t.media = {Names("M", 100) + " @", Names("N", 155)}; });
  add("256 media names", false, 4253, [](IndexText& t) { t.media = {Names("M", 100) + "@", Names("N", 156)}; });
  // 35 colour DocTypes pass; 36 mono ones fail with 4254.
  add("35 document types", true, 0, [](IndexText& t) { t.colorDocs = Names("D", 35); });
  add("36 document types", false, 4254, [](IndexText& t) { t.monoDocs = Names("D", 36); });
  // 160 names of 127 characters and their NULs fill the 20,480 bytes.
  auto media = [](IndexText& t, int longer) {
    t.media.clear();
    for (int l = 0; l < 32; ++l) t.media.push_back(Names("M", 5, l == 31 ? 127 + longer : 127) + " @");
    // Drops the trailing " @" from the last line so the media list ends there.
    t.media.back().resize(t.media.back().size() - 2);
  };
  add("media names fill their buffer", true, 0, [&](IndexText& t) { media(t, 0); });
  add("media names one byte past", false, 0, [&](IndexText& t) { media(t, 1); });
  // Up to 15 digits may follow "//"; 16 are refused.
  add("15 digits after //", true, 0, [](IndexText& t) { t.section = "//" + std::string(15, '9'); });
  add("16 digits after //", false, 0, [](IndexText& t) { t.section = "//" + std::string(16, '9') + "x"; });
  // Lines must end in CR LF: a lone LF or CR anywhere fails the parse.
  add("lone LF", false, 0, [](IndexText& t) { t.ignored = "a\nb"; });
  add("lone CR", false, 0, [](IndexText& t) { t.ignored = "a\rb"; });
  // The section line must start with "//", and so must the second one.
  add("no section line", false, 0, [](IndexText& t) { t.section = "/0001"; });
  add("no second section line", false, 0, [](IndexText& t) { t.section2 = "/"; });
  add("media run into the last lines", false, 0, [](IndexText& t) {
    t.media = {"A @"};
    t.colorDocs += " @";  // the colour line continues the media; the mono line ends them
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JFKIndexResParser* p = Parse(c.text);
    EXPECT_EQ(p != nullptr, c.ok);
    EXPECT_EQ(err_, c.code);
    if (p != nullptr) {
      // Every accepted case keeps just the default mode's record.
      EXPECT_EQ(p->count, 1u);
    }
  }
}

TEST_F(JFKIndexResTest, MediaCodesColumnsAndNumbers) {
  IndexText t;
  t.media = {"10 PAPER1 @", "PAPER2 PAPER3"};
  t.columns = {"CMM-ID", "media", "SMB-ID", "cDbg0", "ink_set", "Micro"};  // "cDbg0": wrong case
  IndexMode m = {{"CMM-ID", "123456789"}, {"media", "PAPER3"}, {"SMB-ID", "1234567890"}, {"cDbg0", "5"}};
  t.modes = {m};
  m["CMM-ID"] = "12a";
  m["media"] = "PAPER1";
  t.modes.push_back(m);
  t.rawRecords = {"7", "   \t  "};  // fewer fields than the header; an empty line holds no mode
  JFKIndexResParser* p = Parse(t);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 3u);
  EXPECT_EQ(p->records[0].cmmId, 123456789);
  // The media list starts at 10, so PAPER1 is 10, PAPER2 11 and PAPER3 12.
  EXPECT_EQ(p->records[0].media, 12);
  EXPECT_EQ(p->records[0].smbId, -1);  // ten digits
  EXPECT_EQ(p->records[0].cDbG0, -1);
  EXPECT_EQ(p->records[0].hRes, -1);   // no column
  // "12a" is not all digits and gives -1 rather than 12.
  EXPECT_EQ(p->records[1].cmmId, -1);
  EXPECT_EQ(p->records[1].media, 10);
  EXPECT_EQ(p->records[2].cmmId, 7);
  // The raw record "7" fills only the first column; the rest keep their empty values, -1 and an
  // empty string.
  EXPECT_EQ(p->records[2].media, -1);
  EXPECT_STREQ(p->records[2].inkSet, "");

  IndexText plain;
  plain.media = {"PAPER1 PAPER2@", "PAPER3"};
  IndexMode q = qztest::DefaultIndexMode();
  q["media"] = "PAPER3";
  plain.modes = {q};
  p = Parse(plain);
  ASSERT_NE(p, nullptr);
  // Without a leading number, codes start at 0, and "@" glued to PAPER2 still continues the list,
  // so PAPER3 is 2.
  EXPECT_EQ(p->records[0].media, 2);
}

// ---- selection through the read controller ----

class JFKFindPrintModeTest : public JFKIndexResTest {
 protected:
  // Registers the text as resource 0 of the set and builds a controller that reads through the
  // set's callbacks. cb_ is a member so the pointer passed stays valid while the test runs.
  JFKResReadController* Controller(const IndexText& t) {
    set_.Add(0, t.Bytes());
    cb_ = set_.Callbacks();
    return JFKCreateResReadController(&cb_, mem_.get());
  }
  // Builds a fresh controller for each call, puts the second DocType in an option record, and
  // returns the search result with the error it recorded.
  uint32_t Find(const IndexText& t, const _JFK_HALFTONE_INFO& ht, uint32_t second) {
    _JFK_OPTION_INFO opt{};
    opt.ulSecondDocType = second;
    ctrl_ = Controller(t);
    EXPECT_NE(ctrl_, nullptr);
    JFKSetErrorInfo(0);
    const uint32_t rc = JFKFindPrintMode(ctrl_, &ht, &opt);
    err_ = JFKGetErrorInfo(nullptr);
    return rc;
  }
  // On teardown the controller is deleted, the manager must be back at 24 bytes, and the set must
  // report nothing outstanding.
  void TearDown() override {
    if (ctrl_ != nullptr) {
      EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
      EXPECT_EQ(JFKGetAllMemSize(mem_.get()), 24u);
    }
    EXPECT_EQ(set_.outstanding, 0);
    JFKIndexResTest::TearDown();
  }

  qztest::EngineResourceSet set_;
  _JFK_CALLBACK_FUNC cb_{};
  JFKResReadController* ctrl_ = nullptr;
};

TEST_F(JFKFindPrintModeTest, OneMatchBuildsThePrintModeRecord) {
  IndexText t;
  t.modes[0]["INK-ID"] = "9";
  t.modes[0]["bSMB-ID"] = "6";
  t.modes[0]["ink_set"] = "12";
  t.modes[0]["cDbG0"] = "80";
  EXPECT_EQ(Find(t, qztest::DefaultHalftoneInfo(1), 0xFFFFFFFF), 0u);
  EXPECT_EQ(JFKGetIntentNum(ctrl_), 1u);
  const JFKIndexInfo* info = JFKGetIndexInfo(ctrl_, 0);
  ASSERT_NE(info, nullptr);
  // The record maps columns to ids: CMM-ID 1 to lutId, INK-ID 9 to rateId, the default's colour
  // SMB value 2 to smlId, bSMB-ID 6 to sml2Id, and the default's UBEC dither and vinfo values 3
  // and 4 to switchId and offsetId.
  EXPECT_EQ(info->lutId, 1u);
  EXPECT_EQ(info->rateId, 9u);
  EXPECT_EQ(info->smlId, 2u);
  EXPECT_EQ(info->sml2Id, 6u);
  EXPECT_EQ(info->switchId, 3u);
  EXPECT_EQ(info->offsetId, 4u);
  // ink_set "12" is read as the black ink code 12.
  EXPECT_EQ(JFKGetBlackInkCode(ctrl_), 12u);
  EXPECT_STREQ(JFKGetInkSetStr(ctrl_, 0), "12");
  EXPECT_STREQ(JFKGetMicroStr(ctrl_, 0), "M1");
  EXPECT_EQ(JFKGetDblGamma0(ctrl_, 0), 80u);
  EXPECT_EQ(JFKGetDblGamma255(ctrl_, 0), 100u);
  // Intent 1 does not exist, so its getters return null and 0.
  EXPECT_EQ(JFKGetInkSetStr(ctrl_, 1), nullptr);
  EXPECT_EQ(JFKGetDblGamma0(ctrl_, 1), 0u);
  // The search made only one resource request.
  EXPECT_EQ(set_.requests.size(), 1u);
  EXPECT_EQ(set_.requests[0], std::make_pair(0, 0));
}

TEST_F(JFKFindPrintModeTest, MonochromeInkSetUsesTheMonoColumns) {
  IndexText t;
  t.modes[0]["mSMB-ID"] = "8";
  t.modes[0]["mDbg0"] = "90";
  t.columns.erase(std::find(t.columns.begin(), t.columns.end(), "bSMB-ID"));
  // Ink set 0 reads the mono columns: smlId from mSMB-ID and dblGamma0 from mDbg0. With bSMB-ID
  // removed, sml2Id is all-ones.
  EXPECT_EQ(Find(t, qztest::DefaultHalftoneInfo(0), 0xFFFFFFFF), 0u);
  const JFKIndexInfo* info = JFKGetIndexInfo(ctrl_, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->smlId, 8u);
  EXPECT_EQ(info->sml2Id, 0xFFFFFFFFu);
  EXPECT_EQ(info->dblGamma0, 90u);
}

TEST_F(JFKFindPrintModeTest, SmbIdAboveZeroServesEveryInkSet) {
  IndexText t;
  t.modes[0]["SMB-ID"] = "11";
  // An SMB-ID above zero is used as smlId even for the mono ink set.
  EXPECT_EQ(Find(t, qztest::DefaultHalftoneInfo(0), 0xFFFFFFFF), 0u);
  EXPECT_EQ(JFKGetIndexInfo(ctrl_, 0)->smlId, 11u);
}

TEST_F(JFKFindPrintModeTest, MatchCountsAndSecondDocType) {
  IndexText two;  // the default mode, a PHOTO mode, and two GIS modes
  IndexMode photo = qztest::DefaultIndexMode();
  photo["DocType"] = "PHOTO";
  photo["CMM-ID"] = "21";
  IndexMode gis = qztest::DefaultIndexMode();
  gis["DocType"] = "GIS";
  two.modes = {qztest::DefaultIndexMode(), photo, gis, gis};
  struct Case {
    const char* what;
    _JFK_HALFTONE_INFO ht;
    uint32_t second;
    uint32_t rc, err, intents;
  };
  _JFK_HALFTONE_INFO none = qztest::DefaultHalftoneInfo(1);
  // A vertical resolution of 360 matches no mode.
  none.ulVRes = 360;
  _JFK_HALFTONE_INFO gisKey = qztest::DefaultHalftoneInfo(1);
  gisKey.ulDocType = 2;
  // ulDocType and the second DocType index the colour list PHOTO CAD GIS: 1 is the default's CAD,
  // 0 finds PHOTO, 2 finds the two GIS modes and 7 finds nothing. A missing or duplicate second
  // match keeps the first intent but returns an error.
  const Case cases[] = {
      {"no match", none, 0xFFFFFFFF, 4131, 4151, 0},
      {"two matches", gisKey, 0xFFFFFFFF, 4132, 4152, 0},
      {"second DocType absent", qztest::DefaultHalftoneInfo(1), 0xFFFFFFFF, 0, 0, 1},
      {"second DocType equal", qztest::DefaultHalftoneInfo(1), 1, 0, 0, 1},
      {"second DocType found", qztest::DefaultHalftoneInfo(1), 0, 0, 0, 2},
      {"second DocType not found", qztest::DefaultHalftoneInfo(1), 7, 4134, 4153, 1},
      {"second DocType twice", qztest::DefaultHalftoneInfo(1), 2, 4135, 4152, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Find(two, c.ht, c.second), c.rc);
    EXPECT_EQ(err_, c.err);
    EXPECT_EQ(JFKGetIntentNum(ctrl_), c.intents);
    if (c.intents == 2) {
      // The second intent is the PHOTO mode with CMM-ID 21; the first stays the default's 1.
      EXPECT_EQ(JFKGetIndexInfo(ctrl_, 1)->lutId, 21u);
      EXPECT_EQ(JFKGetIndexInfo(ctrl_, 0)->lutId, 1u);
    }
    // Each case deletes its controller before Find builds the next.
    EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    ctrl_ = nullptr;
  }
  // A null option record means no second DocType.
  ctrl_ = Controller(two);
  const _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(1);
  EXPECT_EQ(JFKFindPrintMode(ctrl_, &ht, nullptr), 0u);
  EXPECT_EQ(JFKGetIntentNum(ctrl_), 1u);
  // A second search starts afresh.
  EXPECT_EQ(JFKFindPrintMode(ctrl_, &ht, nullptr), 0u);
  // A null halftone record or controller is refused with 4101.
  EXPECT_EQ(JFKFindPrintMode(ctrl_, nullptr, nullptr), 4101u);
  EXPECT_EQ(JFKFindPrintMode(nullptr, &ht, nullptr), 4101u);
}

TEST_F(JFKFindPrintModeTest, IndexMissingOrMalformedAndBlackCodes) {
  ctrl_ = JFKCreateResReadController(&(cb_ = set_.Callbacks()), mem_.get());
  const _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(1);
  // With no index resource registered, the search fails with 4102 and the black ink code stays
  // all-ones.
  EXPECT_EQ(JFKFindPrintMode(ctrl_, &ht, nullptr), 4102u);
  EXPECT_EQ(JFKGetBlackInkCode(ctrl_), 0xFFFFFFFFu);
  EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
  IndexText bad;
  bad.section = "no section";
  ctrl_ = Controller(bad);
  // A text without its section line is found but refused as malformed, with 4103.
  EXPECT_EQ(JFKFindPrintMode(ctrl_, &ht, nullptr), 4103u);
  EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
  ctrl_ = nullptr;

  const struct {
    const char* text;
    uint32_t code;
  } black[] = {{"12", 12}, {"-3", 0xFFFFFFFD}, {"2147483647", 2147483647}, {"2147483648", 0xFFFFFFFF},
               {"99999999999", 0xFFFFFFFF}, {"K", 0}};
  for (const auto& b : black) {
    SCOPED_TRACE(b.text);
    IndexText t;
    t.modes[0]["ink_set"] = b.text;
    EXPECT_EQ(Find(t, ht, 0xFFFFFFFF), 0u);
    EXPECT_EQ(JFKGetBlackInkCode(ctrl_), b.code);
    EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    ctrl_ = nullptr;
  }
  // A null controller is refused on delete and has no intents.
  EXPECT_EQ(JFKDeleteResReadController(nullptr), 4141u);
  EXPECT_EQ(JFKGetIntentNum(nullptr), 0u);
  EXPECT_EQ(JFKCheckSwitchResource(1), 1u);
  EXPECT_EQ(JFKCheckSwitchResource(2), 1u);
  EXPECT_EQ(JFKCheckSwitchResource(7), 0u);
  EXPECT_EQ(JFKCheckSwitchResource(8), 0xFFFFFFFFu);
}

TEST_F(JFKFindPrintModeTest, ControllerNeedsItsResourceManager) {
  _JFK_CALLBACK_FUNC cb = set_.Callbacks();
  cb.pfGetResource = nullptr;
  JFKSetErrorInfo(0);
  // Without pfGetResource the controller is not created, 9023 is recorded, and nothing stays
  // allocated.
  EXPECT_EQ(JFKCreateResReadController(&cb, mem_.get()), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 9023u);
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), 24u);
}

}  // namespace
