// The halftone engine's interface: instances from the kit's minimal
// resource set, the result codes of every operation, the value setter and
// the dot-count read-out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "halftone/engine/JFKCountDot.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKHtCtrl.h"
#include "halftone/engine/JFKInstance.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "jfk_engine.h"
#include "support/EngineResources.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"

namespace {

using qztest::JfkHost;

class JFKEngineTest : public ::testing::Test {
 protected:
  // Every test starts from a cleared error record, reset host counts, a fresh minimal resource
  // set, ink set 1 at scale 1 and the default options.
  void SetUp() override {
    JFKSetErrorInfo(0);
    JfkHost::Reset();
    set_ = qztest::MinimalEngineResources();
    cb_ = set_.Callbacks();
    image_ = {3, 1, 1, 0, 16};
    halftone_ = qztest::DefaultHalftoneInfo(1);
    halftone_.ulHScale = 1;
    ASSERT_EQ(JFK_GetDefaultValue(&option_), 0u);
  }
  void TearDown() override {
    // Deleting runs even when no instance was made, which a null handle tolerates.
    JFK_DeleteInstance(handle_);
    // Every test must end with no host allocation alive and every fetched resource handed back.
    EXPECT_EQ(JfkHost::live, 0);
    EXPECT_EQ(set_.outstanding, 0);
    JFKSetErrorInfo(0);
  }
  // JFK_CreateInstance also starts the job, while JFK_CreateInstanceEx leaves it created only, to
  // be started by JFK_StartJob.
  uint32_t Create(uint32_t jobMode = 1) {
    return JFK_CreateInstance(&handle_, &image_, &halftone_, &option_, &cb_, jobMode);
  }
  uint32_t CreateEx(uint32_t jobMode = 1) {
    return JFK_CreateInstanceEx(&handle_, &image_, &halftone_, &option_, &cb_, jobMode);
  }
  // Maps the opaque handle to the engine's record so tests can read and alter its fields directly.
  JFKInstance* Inst() { return JFKInstanceOf(handle_); }

  qztest::EngineResourceSet set_;
  _JFK_CALLBACK_FUNC cb_{};
  _JFK_IMAGE_INFO image_{};
  _JFK_HALFTONE_INFO halftone_{};
  _JFK_OPTION_INFO option_{};
  void* handle_ = nullptr;
};

// Reads the w-th 32-bit word in host byte order; memcpy avoids an unaligned load from a byte
// array.
uint32_t Word(const uint8_t* block, int w) {
  uint32_t v;
  std::memcpy(&v, block + 4 * w, 4);
  return v;
}

TEST(JFKEngineOptions, DefaultsAndDutyFactorBlock) {
  EXPECT_EQ(JFK_GetDefaultValue(nullptr), 101u);
  _JFK_OPTION_INFO o;
  // Filled with 0x5A first, so each checked default proves the call wrote that field.
  std::memset(&o, 0x5A, sizeof(o));
  ASSERT_EQ(JFK_GetDefaultValue(&o), 0u);
  EXPECT_EQ(o.ulGamma, 0xFFFFFFFFu);
  EXPECT_EQ(o.ulMonoGamma, 220u);
  EXPECT_EQ(o.ulBrightness, 0u);
  EXPECT_EQ(o.ulHighlightPoint, 0u);
  EXPECT_EQ(o.pucPrinterId, nullptr);
  EXPECT_EQ(o.pucCalibTable, nullptr);
  EXPECT_EQ(o.pucUserColor, nullptr);
  // The duty-factor block is twelve 32-bit words, each 1024 by default.
  for (int w = 0; w < 12; ++w) EXPECT_EQ(Word(o.aucDutyFactor, w), 1024u) << w;
  EXPECT_EQ(o.ulInkFlagSelector, 0u);
  EXPECT_EQ(o.ulSecondDocType, 0xFFFFFFFFu);
  EXPECT_EQ(o.ulLast, 0xFFFFFFFFu);

  JFKSetErrorInfo(0);
  EXPECT_EQ(JFK_SetDutyFactorValue(nullptr, 1024), 2201u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 2201u);
  JFKSetErrorInfo(0);
  // 0, 127 and 8193 are refused; 128 succeeds below and 2048 in a later test.
  for (uint32_t bad : {0u, 127u, 8193u}) EXPECT_EQ(JFK_SetDutyFactorValue(&o, bad), 2203u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 2203u);
  // Two failures in a row leave the first code in the record.
  EXPECT_EQ(JFK_SetDutyFactorValue(nullptr, 1024), 2201u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 2203u);
  JFKSetErrorInfo(0);
  // Refused calls must leave the default block untouched.
  for (int w = 0; w < 12; ++w) EXPECT_EQ(Word(o.aucDutyFactor, w), 1024u) << "refused factor wrote " << w;
  ASSERT_EQ(JFK_SetDutyFactorValue(&o, 128), 0u);
  // An accepted factor rewrites the block: a 16-byte marker in words 0-3, the factor in word 4,
  // and 0xFFFFFFFF in words 5 to 11.
  EXPECT_EQ(std::memcmp(o.aucDutyFactor, "DUTY_FACTOR_MODE", 16), 0);
  EXPECT_EQ(Word(o.aucDutyFactor, 4), 128u);
  for (int w = 5; w < 12; ++w) EXPECT_EQ(Word(o.aucDutyFactor, w), 0xFFFFFFFFu) << w;
}

TEST_F(JFKEngineTest, CreationRefusals) {
  EXPECT_EQ(JFK_CreateInstanceEx(nullptr, &image_, &halftone_, &option_, &cb_, 1), 20001u);
  // A non-null dummy shows that a refused creation writes null back through the handle pointer.
  handle_ = &option_;
  EXPECT_EQ(JFK_CreateInstanceEx(&handle_, nullptr, &halftone_, &option_, &cb_, 1), 20001u);
  EXPECT_EQ(handle_, nullptr);
  EXPECT_EQ(JFK_CreateInstanceEx(&handle_, &image_, nullptr, &option_, &cb_, 1), 20001u);
  EXPECT_EQ(JFK_CreateInstanceEx(&handle_, &image_, &halftone_, &option_, nullptr, 1), 20001u);

  _JFK_CALLBACK_FUNC cb = cb_;
  // A missing string function and a missing allocator each have their own return code and
  // error-record code.
  cb.pfStrlen = nullptr;
  EXPECT_EQ(JFK_CreateInstanceEx(&handle_, &image_, &halftone_, &option_, &cb, 1), 20002u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 9021u);
  JFKSetErrorInfo(0);
  cb = cb_;
  cb.pfCalloc = nullptr;
  EXPECT_EQ(JFK_CreateInstanceEx(&handle_, &image_, &halftone_, &option_, &cb, 1), 20003u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 9022u);

  // The manager is made, the instance record is not.
  JfkHost::failAfter = 1;
  EXPECT_EQ(CreateEx(), 20004u);
  EXPECT_EQ(JfkHost::live, 0);
  // -1 turns the injected allocation failure off again.
  JfkHost::failAfter = -1;

  // Blobs the engine cannot size, or cannot copy, give the manager back.
  uint8_t badId[4] = {'x', 1, 0, 0};
  option_.pucPrinterId = badId;
  EXPECT_EQ(CreateEx(), 20005u);
  EXPECT_EQ(handle_, nullptr);
  // With a ' ' header the size is the second byte plus 2, so this id is exactly its 4 bytes.
  uint8_t goodId[4] = {' ', 2, 'a', 'b'};
  option_.pucPrinterId = goodId;
  // The user table header gives 2 entries of 4 bytes, so its size is 2 * 4 + 4 = 12, the whole
  // array.
  uint8_t user[4 + 2 * 4] = {4, 0, 2, 0};
  option_.pucUserColor = user;
  JfkHost::failAfter = 3;  // manager, instance, printer id; then the user colour fails
  EXPECT_EQ(CreateEx(), 20005u);
  EXPECT_EQ(JfkHost::live, 0);
  JfkHost::failAfter = -1;
}

TEST(JFKEngineBlobs, SizesFromTheirHeaders) {
  const uint8_t space[] = {' ', 5};
  const uint8_t zero[] = {'0', 1, 2};
  const uint8_t other[] = {'1', 5};
  // ' ' with 5 gives 7; a '1' header cannot be sized and gives 0.
  EXPECT_EQ(JFKPrinterIdBlobSize(space), 7u);
  EXPECT_EQ(JFKPrinterIdBlobSize(zero), 1u + 512 + 3);
  EXPECT_EQ(JFKPrinterIdBlobSize(other), 0u);
  const uint8_t calib[] = {0x10, 0x01, 0, 0};
  const uint8_t tiny[] = {3, 0, 0, 0};
  // The first word, read little-endian, is 0x110 and is the size; a word of 3 gives 0.
  EXPECT_EQ(JFKCalibTableBlobSize(calib), 0x110u);
  EXPECT_EQ(JFKCalibTableBlobSize(tiny), 0u);
  const uint8_t user[] = {4, 0, 0x01, 0x01};
  // Bytes 2-3 give 0x0101 = 257 entries of 4 bytes, plus the 4-byte header.
  EXPECT_EQ(JFKUserColorBlobSize(user), 257u * 4 + 4);
}

// Every operation's code for a null handle and for a job not started.
TEST_F(JFKEngineTest, NullAndStateCodes) {
  unsigned char* p = nullptr;
  unsigned char* rows[8] = {};
  int n = 0;
  unsigned counts[36];
  uint64_t counts64[36];
  uint32_t g[12];
  signed char codes[12];
  const _JFK_BRS_FUNC brs{};
  const _JFK_DATASHIFT_FUNC shift{};
  int positions[1] = {0};
  uint32_t word = 0;
  struct Case {
    const char* name;
    std::function<uint32_t(void*)> call;
    // null is the code for a null handle, notStarted the code for a created job that has not been
    // started.
    uint32_t null, notStarted;
  };
  const Case cases[] = {
      {"StartJob", [](void* h) { return JFK_StartJob(h); }, 20201, 0},
      {"SetBRSFunc", [&](void* h) { return JFK_SetBRSFunc(h, &brs); }, 301, 303},
      {"SetDataShiftFunc", [&](void* h) { return JFK_SetDataShiftFunc(h, &shift); }, 401, 403},
      {"SetABRFunc", [](void* h) { return JFK_SetABRFunc(h); }, 1601, 1603},
      {"ResetSwitchingPos", [&](void* h) { return JFK_ResetSwitchingPos(h, positions); }, 501, 502},
      {"StartPage", [&](void* h) { return JFK_StartPage(h, positions); }, 601, 603},
      {"Halftone", [&](void* h) { return JFK_Halftone(h, rows, &n, rows, nullptr, 8, 0, 1, 0); }, 701, 702},
      {"ConvertColor", [&](void* h) { return JFK_ConvertColor(h, rows, &n, &n, rows, nullptr, 8, 0, 1, 0); }, 801,
       802},
      {"EndPage", [](void* h) { return JFK_EndPage(h); }, 901, 0},
      {"GetOutputColorOrder", [&](void* h) { return static_cast<uint32_t>(JFK_GetOutputColorOrder(h, codes)); }, 0,
       0},
      {"GetOutputBufferSize", [&](void* h) { return JFK_GetOutputBufferSize(h, &n); }, 1001, 1004},
      {"GetInkBufferSize", [&](void* h) { return JFK_GetInkBufferSize(h, &n); }, 1101, 1103},
      {"GetDotCount", [&](void* h) { return JFK_GetDotCount(h, counts, 0); }, 1201, 1202},
      {"GetDotCount64", [&](void* h) { return JFK_GetDotCount64(h, counts64); }, 1301, 1302},
      {"GetSlut", [&](void* h) { return JFK_GetSlut(h, &p, &n); }, 1401, 1403},
      {"GetDoubleGamma", [&](void* h) { return JFK_GetDoubleGamma(h, g, g, g, g); }, 1501, 1508},
      {"GetRHData", [&](void* h) { return JFK_GetRHData(h, &p, &n); }, 1701, 1703},
      {"GetRHCommonData", [&](void* h) { return JFK_GetRHCommonData(h, &p, &n); }, 1801, 1803},
      {"GetRHLutData", [&](void* h) { return JFK_GetRHLutData(h, &p, &n, 0); }, 1901, 1903},
      {"GetRHDitherData", [&](void* h) { return JFK_GetRHDitherData(h, &p, &n, 0); }, 2001, 2003},
      {"GetRHUBECData", [&](void* h) { return JFK_GetRHUBECData(h, &p, &n, 0); }, 2101, 2103},
      {"GetColorConvertData", [](void* h) { return JFK_GetColorConvertData(h, nullptr); }, 2305, 2305},
      {"SetValue", [&](void* h) { return JFK_SetValue(h, JFK_VALUE_UNDER_WHITE, &word); }, 20101, 0},
      {"EndJob", [](void* h) { return JFK_EndJob(h); }, 20301, 0},
  };
  // CreateEx leaves the job unstarted, which is the state the second column describes.
  ASSERT_EQ(CreateEx(), 0u);
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(nullptr), c.null) << c.name;
    // Calling StartJob on the real handle would start the job and change the answer of every later
    // case.
    if (std::strcmp(c.name, "StartJob") != 0) {
      EXPECT_EQ(c.call(handle_), c.notStarted) << c.name;
    }
  }
  // A null value pointer is refused with its own code, even before the job starts.
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_UNDER_WHITE, nullptr), 20102u);
  JFK_DeleteInstance(nullptr);
}

TEST_F(JFKEngineTest, StartedInstanceAnswers) {
  ASSERT_EQ(Create(), 0u);
  // JFK_CreateInstance leaves the instance created, started and marked as made by that route.
  EXPECT_EQ(Inst()->state, kJFKStateCreated | kJFKStateStarted | kJFKStateByCreateInstance);
  // Starting twice and setting a value after the start have different codes here than on the
  // JFK_CreateInstanceEx route.
  EXPECT_EQ(JFK_StartJob(handle_), 20202u);
  uint32_t word = 0;
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_UNDER_WHITE, &word), 20103u);

  signed char codes[12] = {};
  ASSERT_EQ(JFK_GetOutputColorOrder(handle_, codes), 4);
  // Four output colours come back in the order 1, 2, 3, 0.
  EXPECT_EQ(std::vector<signed char>(codes, codes + 4), (std::vector<signed char>{1, 2, 3, 0}));
  signed char rough[12] = {};
  // The rough variant gives the same order for job mode 1 from callbacks alone; an unknown job
  // mode 999 yields no colours.
  EXPECT_EQ(JFK_GetOutputColorOrderRough(1, rough, &cb_), 4);
  EXPECT_EQ(std::vector<signed char>(rough, rough + 4), (std::vector<signed char>{1, 2, 3, 0}));
  EXPECT_EQ(JFK_GetOutputColorOrderRough(999, rough, &cb_), 0);
  int sizes[12] = {};
  ASSERT_EQ(JFK_GetOutputBufferSize(handle_, sizes), 0u);
  // Each of the four planes needs 2 bytes per line and the fifth entry is 0.
  EXPECT_EQ(std::vector<int>(sizes, sizes + 5), (std::vector<int>{2, 2, 2, 2, 0}));
  int inkBytes = 0;
  ASSERT_EQ(JFK_GetInkBufferSize(handle_, &inkBytes), 0u);
  EXPECT_EQ(inkBytes, 24);  // (16 + 8) & ~7

  // The hand-overs: a BRS block with a function and a data-shift pair with
  // both words are refused; empty ones are accepted.
  int fn = 0;
  const _JFK_BRS_FUNC brsOn{&fn, nullptr}, brsOff{};
  EXPECT_EQ(JFK_SetBRSFunc(handle_, &brsOn), 302u);
  EXPECT_EQ(JFK_SetBRSFunc(handle_, &brsOff), 0u);
  const _JFK_DATASHIFT_FUNC both{&fn, &fn}, one{&fn, nullptr};
  EXPECT_EQ(JFK_SetDataShiftFunc(handle_, &both), 402u);
  EXPECT_EQ(JFK_SetDataShiftFunc(handle_, &one), 0u);
  EXPECT_EQ(JFK_SetABRFunc(handle_), 0u);

  unsigned char* blob = nullptr;
  int size = 0;
  // In job mode 1 the screen table, RH data and UBEC data are all refused; the page-image test
  // below shows modes 2 and 3 handing the table out.
  EXPECT_EQ(JFK_GetSlut(handle_, &blob, &size), 1402u);
  EXPECT_EQ(JFK_GetRHData(handle_, &blob, &size), 1702u);
  EXPECT_EQ(JFK_GetRHUBECData(handle_, &blob, &size, 0), 2102u);

  // The kit's LUT, index and SML all name double gamma 100.
  uint32_t g0 = 0, g255 = 0, c0[12] = {}, c255[12] = {};
  // A null output pointer is refused with 1502 before any gamma is compared.
  EXPECT_EQ(JFK_GetDoubleGamma(handle_, &g0, nullptr, c0, c255), 1502u);
  EXPECT_EQ(JFK_GetDoubleGamma(handle_, &g0, &g255, c0, c255), 0u);
  EXPECT_EQ(g0, 100u);
  EXPECT_EQ(g255, 100u);
  EXPECT_EQ(c0[3], 100u);
  EXPECT_EQ(c255[3], 100u);
  Inst()->smlDblGamma[2][1] = 101;
  // A disagreeing SML gamma gives 1506 and an invalid one 1505; the invalid top gamma gives 1504
  // even with the SML entry still invalid, so it is checked first.
  EXPECT_EQ(JFK_GetDoubleGamma(handle_, &g0, &g255, c0, c255), 1506u);
  Inst()->smlDblGamma[2][1] = kJFKInvalidGamma;
  EXPECT_EQ(JFK_GetDoubleGamma(handle_, &g0, &g255, c0, c255), 1505u);
  Inst()->dblGamma0 = kJFKInvalidGamma;
  EXPECT_EQ(JFK_GetDoubleGamma(handle_, &g0, &g255, c0, c255), 1504u);

  // Band arguments the controller refuses.
  std::vector<uint8_t> line(16, 0);
  unsigned char* in[6] = {line.data(), line.data(), line.data(), line.data(), line.data(), line.data()};
  std::vector<uint8_t> row(2);
  unsigned char* out[8] = {row.data(), row.data(), row.data(), row.data(), row.data(), row.data(), row.data(),
                           row.data()};
  int any = 0;
  // A negative start line and a band of 3 lines are both refused with 702.
  EXPECT_EQ(JFK_Halftone(handle_, out, &any, in, nullptr, 16, -1, 1, 0), 702u);
  EXPECT_EQ(JFK_Halftone(handle_, out, &any, in, nullptr, 16, 0, 3, 0), 702u);
  // The job is ended here; TearDown then deletes the instance.
  EXPECT_EQ(JFK_EndJob(handle_), 0u);
}

// The page-image route's instance hands out its screen table; with the
// screen table only, the halftone controller is not kept.
TEST_F(JFKEngineTest, ScreenTableOfThePageImageRoute) {
  // Modes 2 and 3 both serve the table; only mode 2 drops the halftone controller.
  for (uint32_t jobMode : {2u, 3u}) {
    ASSERT_EQ(Create(jobMode), 0u) << jobMode;
    unsigned char* blob = nullptr;
    int size = 0;
    ASSERT_EQ(JFK_GetSlut(handle_, &blob, &size), 0u);
    ASSERT_NE(blob, nullptr);
    EXPECT_GT(size, 8);
    // The end record {0, 0} closes the blob.
    EXPECT_EQ(std::vector<uint8_t>(blob + size - 8, blob + size), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(Inst()->ht == nullptr, jobMode == 2);
    // Deleted and nulled each round so that neither the next iteration nor TearDown deletes it
    // twice.
    JFK_DeleteInstance(handle_);
    handle_ = nullptr;
  }
}

TEST_F(JFKEngineTest, SeparateStartAndItsStates) {
  ASSERT_EQ(CreateEx(), 0u);
  // Only the created flag is set until JFK_StartJob runs.
  EXPECT_EQ(Inst()->state, kJFKStateCreated);
  ASSERT_EQ(JFK_StartJob(handle_), 0u);
  EXPECT_EQ(JFK_StartJob(handle_), 20204u);
  uint32_t word = 0;
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_UNDER_WHITE, &word), 20105u);
  // The blob copies went back at the start.
  EXPECT_EQ(Inst()->option.pucPrinterId, nullptr);
}

// A failed start frees everything it took: resources are handed back and,
// through JFK_CreateInstance, the instance itself.
TEST_F(JFKEngineTest, FailedStartsLeaveNothingAlive) {
  // Kept only as the source of blobs for the set built without id 2.
  qztest::EngineResourceSet set = qztest::MinimalEngineResources();
  set_ = qztest::EngineResourceSet{};
  for (uint32_t id : {0u, 1u, 3u, 4u}) set_.Add(id, *set.Stored(id));  // no SML
  cb_ = set_.Callbacks();
  // With the SML blob missing, JFK_CreateInstance fails its start with 202, writes a null handle
  // and frees the instance it made.
  EXPECT_EQ(Create(), 202u);
  EXPECT_EQ(handle_, nullptr);
  EXPECT_EQ(JfkHost::live, 0);
  set_ = qztest::MinimalEngineResources();
  cb_ = set_.Callbacks();
  // An unmatched medium and an unsupported scale also fail with 202 and leave nothing alive.
  halftone_.ulMedia = 7;  // no print mode matches
  EXPECT_EQ(Create(), 202u);
  EXPECT_EQ(JfkHost::live, 0);
  halftone_.ulMedia = 0;
  halftone_.ulHScale = 3;  // no kernel for this scale
  EXPECT_EQ(Create(), 202u);
  EXPECT_EQ(JfkHost::live, 0);
  halftone_.ulHScale = 1;

  // A job that asks for RH data does not start when they cannot be made:
  // a matrix 8 wide is no width the printer takes.
  qztest::DitherMatrix narrow;
  narrow.width = 8;
  narrow.height = 16;
  // Replaces the dither matrix of the freshly rebuilt set; CreateEx(5) succeeds and only the start
  // fails.
  set_.Add(3, narrow.Bytes());
  ASSERT_EQ(CreateEx(5), 0u);
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFK_StartJob(handle_), 20209u);
  // The error record holds the detailed cause, 7703, beside the start's own code.
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 7703u);
  JFKSetErrorInfo(0);
  JFK_DeleteInstance(handle_);
  handle_ = nullptr;
  EXPECT_EQ(JfkHost::live, 0);
  EXPECT_EQ(set_.outstanding, 0);
  // Inconsistent white-print parameters stop the start before any resource.
  ASSERT_EQ(CreateEx(), 0u);
  uint32_t mode = 0;  // only the W ink, without its information
  // Output mode 0 is accepted by JFK_SetValue; the inconsistency is only found at the start.
  ASSERT_EQ(JFK_SetValue(handle_, JFK_VALUE_WPRINT_OUTPUT, &mode), 0u);
  // The recorded requests are cleared so that an empty list proves the start fetched nothing.
  set_.requests.clear();
  EXPECT_EQ(JFK_StartJob(handle_), 20217u);
  EXPECT_TRUE(set_.requests.empty());
}

TEST_F(JFKEngineTest, SetValueLimitsChangeNothingWhenRefused) {
  ASSERT_EQ(CreateEx(), 0u);
  const JFKColorCvtSettings before = Inst()->settings;
  const auto unchanged = [&] {
    // A refusal must leave the settings byte-for-byte the same and must not set the value-set
    // flag.
    return std::memcmp(&before, &Inst()->settings, sizeof(before)) == 0 && (Inst()->state & kJFKStateValueSet) == 0;
  };
  // levels has one word per colour; wInfo and reduction are the word blocks passed for their ids.
  std::vector<uint32_t> levels(12, 0);
  std::vector<uint32_t> wInfo(27, 0);
  std::vector<uint32_t> reduction(14, 0);
  struct Case {
    uint32_t id;
    std::vector<uint32_t> value;
    uint32_t code;
  };
  // Returns a copy of v with element i set to x.
  auto with = [](std::vector<uint32_t> v, size_t i, uint32_t x) {
    v[i] = x;
    return v;
  };
  const Case cases[] = {
      {JFK_VALUE_HALVING, {2}, 20123},
      {JFK_VALUE_HALVING, {1}, 20124},  // the scale is not 0x20001
      {JFK_VALUE_TEXT_ENHANCE, {1}, 20121},
      {JFK_VALUE_TEXT_ENHANCE, {3}, 20122},  // no halving, dot code 1
      {JFK_VALUE_PATTERN_DITHER1, with(levels, 0, 256), 20112},
      {JFK_VALUE_PATTERN_DITHER2, with(levels, 1, 300), 20113},
      {JFK_VALUE_PATTERN_DITHER1, with(levels, 2, 1), 20117},  // ink code 3's position
      {JFK_VALUE_PATTERN_DITHER2, with(levels, 11, 1), 20118},
      {JFK_VALUE_UNDER_WHITE, {2}, 20114},
      {JFK_VALUE_UNDER_WHITE, {1}, 20115},  // three-component input
      {JFK_VALUE_DUTY_FACTOR1, std::vector<uint32_t>(12, 1024), 20107},
      {JFK_VALUE_DUTY_FACTOR2, std::vector<uint32_t>(12, 1024), 20108},
      {JFK_VALUE_WPRINT_OUTPUT, {3}, 20109},
      {JFK_VALUE_WPRINT_OUTPUT, {0xFFFFFFFF}, 20109},  // -1 read unsigned
      {JFK_VALUE_WPRINT_INK, with(wInfo, 0, 32769), 20110},
      {JFK_VALUE_WPRINT_REDUCTION, with(reduction, 0, 2), 20111},
      {999, {0}, 20106},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JFK_SetValue(handle_, c.id, c.value.data()), c.code) << c.id;
    EXPECT_TRUE(unchanged()) << c.id;
  }
  // Four bytes of zero serve as the table; the job mode makes the refusal, not the contents.
  const _JFK_ADDITIONAL_LUT add{4, reinterpret_cast<uint8_t*>(levels.data())};
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_ADDITIONAL_LUT1, &add), 20119u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 20401u);  // job mode without RH data
  JFKSetErrorInfo(0);
  EXPECT_TRUE(unchanged());

  // Accepted values.
  const std::vector<uint32_t> accepted = with(with(levels, 0, 255), 1, 7);
  ASSERT_EQ(JFK_SetValue(handle_, JFK_VALUE_PATTERN_DITHER2, accepted.data()), 0u);
  EXPECT_EQ(Inst()->settings.patternDither[1][0], 255u);
  EXPECT_EQ(Inst()->settings.patternDither[1][1], 7u);
  EXPECT_NE(Inst()->state & kJFKStateValueSet, 0u);
  uint32_t zero = 0, two = 2;
  // Zero turns text enhancement and under-white off, and is accepted where 1 and 3 were refused.
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_TEXT_ENHANCE, &zero), 0u);
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_UNDER_WHITE, &zero), 0u);
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_WPRINT_OUTPUT, &two), 0u);
  EXPECT_EQ(Inst()->settings.wprint.outputMode, 2);
}

TEST_F(JFKEngineTest, SetValueAcceptsWhatItsInstanceAllows) {
  // Scale 0x20001, dot code 2 and four-component input are the conditions the refusals above
  // lacked.
  halftone_.ulHScale = 0x20001;
  halftone_.ulOutputDotCode = 2;
  image_.ulInputColorType = 4;
  // Puts option block 2 into duty-factor mode with 2048 in word 4.
  ASSERT_EQ(JFK_SetDutyFactorValue(&option_, 2048), 0u);
  ASSERT_EQ(CreateEx(5), 0u);
  uint32_t one = 1, three = 3;
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_HALVING, &one), 0u);
  EXPECT_EQ(Inst()->settings.reductionMethod, 1u);
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_TEXT_ENHANCE, &three), 0u);  // halving, 2 bits, 4 colours
  EXPECT_EQ(Inst()->settings.textEnhance, 3u);
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_UNDER_WHITE, &one), 0u);
  EXPECT_EQ(Inst()->settings.underWhite, 1u);
  uint8_t block[48];
  std::memcpy(block, option_.aucDutyFactor, 48);
  uint32_t factor = 512;
  // Word 4 of the copied block becomes 512, leaving the marker in place.
  std::memcpy(block + 16, &factor, 4);
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_DUTY_FACTOR1, block), 0u);
  EXPECT_EQ(Inst()->settings.dutyFactor[0][4], 512u);
  // Only the first set changes; the second still holds the 2048 from the options.
  EXPECT_EQ(Inst()->settings.dutyFactor[1][4], 2048u);
  // Block 2 is in duty-factor mode: the additional LUT is refused.
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const _JFK_ADDITIONAL_LUT add{8, bytes};
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_ADDITIONAL_LUT2, &add), 20120u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 20402u);
  JFKSetErrorInfo(0);
  std::vector<uint32_t> plain(12, 1024);
  // A plain block of 1024 words takes set 2 out of duty-factor mode, so the additional LUT is then
  // accepted.
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_DUTY_FACTOR2, plain.data()), 0u);
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_ADDITIONAL_LUT2, &add), 0u);
  ASSERT_NE(Inst()->additionalLut[1].data, nullptr);
  EXPECT_EQ(Inst()->additionalLut[1].size, 8);
  // The instance keeps its own copy of the 8 bytes, sized from the record.
  EXPECT_EQ(std::memcmp(Inst()->additionalLut[1].data, bytes, 8), 0);
  // A second copy replaces the first.
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_ADDITIONAL_LUT2, &add), 0u);
  EXPECT_EQ(JFK_SetValue(handle_, JFK_VALUE_ADDITIONAL_LUT1, &add), 0u);
}

// Halving needs plain LUT conversion: a user colour table stops the start.
TEST_F(JFKEngineTest, HalvingRefusedWithAUserTable) {
  halftone_.ulHScale = 0x20001;
  // A user table of 4-byte entries; creation keeps a copy, and only JFK_StartJob checks it against
  // halving.
  const qztest::Blob user = qztest::UserColorTable(4, 1, {10, 20, 30, 40});
  option_.pucUserColor = const_cast<uint8_t*>(user.data());
  ASSERT_EQ(CreateEx(), 0u);
  EXPECT_EQ(JFK_StartJob(handle_), 20218u);
  JFK_DeleteInstance(handle_);
  handle_ = nullptr;
  halftone_.ulHScale = 1;
  // The same table at scale 1 starts, so the refusal comes from halving alone.
  ASSERT_EQ(CreateEx(), 0u);
  EXPECT_EQ(JFK_StartJob(handle_), 0u);
}

TEST_F(JFKEngineTest, DotCountsScaleRoundAndSaturate) {
  ASSERT_EQ(Create(), 0u);
  // The instance's dot counter, reached through its controllers, lets the test feed exact totals.
  JFKCountDot* counter = Inst()->ht->bnrz->evrClr->countDot;
  // Only the first word of each array is nonzero; colour c reads back at index 3 * c.
  const uint32_t c1499[6] = {1499}, c1500[6] = {1500}, cMax[6] = {0xFFFFFFFF};
  ASSERT_EQ(JFKAddDotCounter(counter, c1499, 0), 0u);
  ASSERT_EQ(JFKAddDotCounter(counter, c1500, 1), 0u);
  unsigned counts[12];
  // The exponent must be 0 to 9; 10 and -1 are refused with 1203.
  EXPECT_EQ(JFK_GetDotCount(handle_, counts, 10), 1203u);
  EXPECT_EQ(JFK_GetDotCount(handle_, counts, -1), 1203u);
  // Exponent 3 divides by 1000 and rounds half up: 1499 gives 1 and 1500 gives 2.
  ASSERT_EQ(JFK_GetDotCount(handle_, counts, 3), 0u);
  EXPECT_EQ(std::vector<unsigned>(counts, counts + 12), (std::vector<unsigned>{1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));

  // The read above emptied the counters, so colour 0 now holds 1500 alone.
  ASSERT_EQ(JFKAddDotCounter(counter, c1500, 0), 0u);
  ASSERT_EQ(JFKAddDotCounter(counter, cMax, 2), 0u);
  ASSERT_EQ(JFKAddDotCounter(counter, cMax, 2), 0u);
  // Filled with 0xAB first, so the zeros prove every entry is written even on 1204.
  std::memset(counts, 0xAB, sizeof(counts));
  // Colour 2 holds 2 * (2^32 - 1), which does not fit: it reads 0xFFFFFFFF and the call returns
  // 1204, while colour 0 is unscaled at exponent 0.
  EXPECT_EQ(JFK_GetDotCount(handle_, counts, 0), 1204u);
  EXPECT_EQ(std::vector<unsigned>(counts, counts + 12),
            (std::vector<unsigned>{1500, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0}));
  // 2 x (2^32 - 1) over 10^9 rounds to 9.
  ASSERT_EQ(JFKAddDotCounter(counter, cMax, 2), 0u);
  ASSERT_EQ(JFKAddDotCounter(counter, cMax, 2), 0u);
  EXPECT_EQ(JFK_GetDotCount(handle_, counts, 9), 0u);
  // 9 shows the 1204 read also emptied the counters; four additions would give 17.
  EXPECT_EQ(counts[6], 9u);
  uint64_t wide[12];
  ASSERT_EQ(JFKAddDotCounter(counter, cMax, 3), 0u);
  EXPECT_EQ(JFK_GetDotCount64(handle_, wide), 0u);
  // The 64-bit read-out applies no exponent, so one addition reads 0xFFFFFFFF unchanged.
  EXPECT_EQ(wide[9], 0xFFFFFFFFu);
}

}  // namespace
