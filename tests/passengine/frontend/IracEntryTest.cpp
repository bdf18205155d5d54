// The engine entry functions (checks in order, engine-side copies, the
// reordered callback table, dispatch on the mode byte) and the serving of
// resources to the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "passengine/frontend/IracEntry.h"
#include "passengine/frontend/IracResourceServe.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"
#include "support/RdmEncoder.h"

namespace {

using namespace qztest;

// A fake engine that records what its entries receive.
struct FakeEngine {
  // Copies of everything StartJob received, so tests can inspect the converted records and the
  // reordered callback table after the call.
  static inline IRAC_JOB_IDENTITY identity{};
  static inline IRAC_PRINTDATA printData{};
  static inline IRAC_OPTION_COPY option{};
  static inline IRACS_ENGINE_CALLBACKS callbacks{};
  static inline IRAC_DRAWDATA draw{};
  static inline int starts = 0, ends = 0, aborts = 0, pages = 0;
  static inline int startCode = 0;
  // SetUp sets the first byte to 0xEE so that the mode byte the entry writes into the engine's
  // instance storage can be seen afterwards.
  static inline uint8_t context[16] = {0xEE};

  static int StartJob(IRAC_INSTANCE_DEF** instance, const IRAC_JOB_IDENTITY* id, const IRAC_PRINTDATA* pd,
                      const IRAC_OPTION_COPY* op, IRAC_VALUE_BLOCK* value, const IRACS_ENGINE_CALLBACKS* cb) {
    ++starts;
    // The copies are taken before startCode is checked, so a failing start still records its
    // inputs.
    identity = *id, printData = *pd, option = *op, callbacks = *cb;
    // A failure returns before *instance is set, and the entry then passes the code through and
    // leaves the caller's pointer at kUnset.
    if (startCode != 0) return startCode;
    value->value1 = 0x1234;
    value->value2 = 0x5678;
    *instance = reinterpret_cast<IRAC_INSTANCE_DEF*>(context);
    return 0;
  }
  static void EndJob(IRAC_INSTANCE_DEF*) { ++ends; }
  // Answers left plus the first ink code: 10 + 5 = 15.
  static int StartPage(IRAC_INSTANCE_DEF*, int left, int8_t* inks) { return ++pages, left + inks[0]; }
  static int EndPage(IRAC_INSTANCE_DEF*) { return 42; }
  static int DrawData(IRAC_INSTANCE_DEF*, const IRAC_DRAWDATA* d) {
    draw = *d;
    return 43;
  }
  static void AbortJob(IRAC_INSTANCE_DEF*) { ++aborts; }
  // The order of this table is the order in which the entry functions dispatch to it.
  static constexpr IRAC_ENGINE_ENTRIES kEntries = {StartJob, EndJob, StartPage, EndPage, DrawData, AbortJob};
};

class IracEntry : public ::testing::Test {
protected:
  void SetUp() override {
    // Both modes point at the fake, so a dispatch on either mode byte lands here. TearDown puts
    // nullptr back for both.
    IRAC_SetEngineEntriesForTest(kIracModeBand, &FakeEngine::kEntries);
    IRAC_SetEngineEntriesForTest(kIracModeDirect, &FakeEngine::kEntries);
    FakeEngine::starts = FakeEngine::ends = FakeEngine::aborts = FakeEngine::pages = 0;
    FakeEngine::startCode = 0;
    FakeEngine::context[0] = 0xEE;
  }
  void TearDown() override {
    IRAC_SetEngineEntriesForTest(kIracModeBand, nullptr);
    IRAC_SetEngineEntriesForTest(kIracModeDirect, nullptr);
  }

  EngineHost host;
  // Kind 1, sub-version 4: the engine id is taken from the last field. For kind 0, or sub-version
  // 3, it is 0x03, the low byte of the first field.
  IRACS_IDENTIFIER identifier = {0x1203, 2, 1, 4, 0xABCDEF01};
  IRACS_PRINTDATA_INFO printData = {100, 5000, 4};
  int8_t shifts[4] = {1, -1, 2, -2};
  IRACS_OPTION option = {-7, shifts, 0x11};
  IRACS_VALUE value = {0, 0};
  // A sentinel that shows whether a failing call wrote to the instance pointer at all.
  IRAC_INSTANCE_DEF* const kUnset = reinterpret_cast<IRAC_INSTANCE_DEF*>(0x7);
  IRAC_INSTANCE_DEF* instance = kUnset;

  int Start(QZF_COMMON* common) {
    // The one valid call that each case varies from.
    return IRAC_StartJob(&instance, &identifier, &printData, &option, &value, common);
  }
};

TEST_F(IracEntry, ChecksInOrderAndNothingWrittenOnFailure) {
  QZF_COMMON& c = host.Common();
  QZF_COMMON empty{};
  struct Case {
    const char* what;
    int code;
    std::function<int()> call;
  };
  // Argument nulls are checked first, then the identity and the flags, which are refused even with
  // an all-null table, and only then the table slots. No case reaches the engine.
  const Case cases[] = {
      {"null instance pointer", 801,
       [&] { return IRAC_StartJob(nullptr, &identifier, &printData, &option, &value, &c); }},
      {"null print data", 801, [&] { return IRAC_StartJob(&instance, &identifier, nullptr, &option, &value, &c); }},
      {"null identifier", 801, [&] { return IRAC_StartJob(&instance, nullptr, &printData, &option, &value, &c); }},
      {"null value", 801, [&] { return IRAC_StartJob(&instance, &identifier, &printData, &option, nullptr, &c); }},
      {"null option", 801, [&] { return IRAC_StartJob(&instance, &identifier, &printData, nullptr, &value, &c); }},
      {"null table", 801, [&] { return IRAC_StartJob(&instance, &identifier, &printData, &option, &value, nullptr); }},
      {"kind 1 sub-version 7 before any slot", 807,
       [&] {
         identifier.subVersion = 7;
         return Start(&empty);
       }},
      {"kind 2", 807,
       [&] {
         identifier.kind = 2;
         return Start(&c);
       }},
      {"flag 0x4 (0x14) before any slot", 801,
       [&] {
         option.flags = 0x14;
         return Start(&empty);
       }},
  };
  for (const Case& k : cases) {
    // The lambdas change identifier and flags, so both are restored before every case.
    identifier = {0x1203, 2, 1, 4, 0xABCDEF01};
    option.flags = 0x11;
    EXPECT_EQ(k.call(), k.code) << k.what;
    EXPECT_EQ(instance, kUnset) << k.what;
  }
  EXPECT_EQ(FakeEngine::starts, 0);
  identifier = {0x1203, 2, 1, 4, 0xABCDEF01};
  option.flags = 0x11;
  // Each mandatory slot missing gives 801; slots 9, 11, 13 may be null.
  void** slots = reinterpret_cast<void**>(&c);
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) {
    void* saved = slots[slot];
    slots[slot] = nullptr;
    EXPECT_EQ(Start(&c), 801) << slot;
    slots[slot] = saved;
  }
  EXPECT_EQ(FakeEngine::starts, 0);
  // Null contexts and a null debug log are accepted, and the start reaches the engine.
  c.SendContext = c.ResourceContext = nullptr;
  c.DebugLog = nullptr;
  EXPECT_EQ(Start(&c), 0);
  EXPECT_EQ(FakeEngine::starts, 1);
}

TEST_F(IracEntry, EngineGetsCopiesAndTheReorderedTable) {
  // The complement's slots travel too.
  host.Common().ComplementNotify = [](int, void*, const void*) -> uint8_t { return 1; };
  host.Common().LossNozzleQuery = [](int, int, void**, int, int, int) -> uint8_t { return 1; };
  ASSERT_EQ(Start(&host.Common()), 0);
  EXPECT_EQ(instance, reinterpret_cast<IRAC_INSTANCE_DEF*>(FakeEngine::context));
  EXPECT_EQ(instance->mode, kIracModeBand);
  EXPECT_EQ(value.value1, 0x1234);
  EXPECT_EQ(value.value2, 0x5678);
  EXPECT_EQ(FakeEngine::identity.engineId, 0xABCDEF01u);
  EXPECT_EQ(FakeEngine::identity.paperSource, 2u);
  EXPECT_EQ(FakeEngine::printData.lineWidth, 100u);
  EXPECT_EQ(FakeEngine::printData.pageLength, 5000);
  EXPECT_EQ(FakeEngine::printData.colorNum, 4);
  // Expected as 1 even though the input print data has no field for it.
  EXPECT_EQ(FakeEngine::printData.ringFlag, 1);
  EXPECT_EQ(FakeEngine::option.value, -7);
  EXPECT_EQ(FakeEngine::option.pixelShift, shifts);
  EXPECT_EQ(FakeEngine::option.flags, 0x11u);
  // The reserved fields of the option copy come out zero.
  EXPECT_EQ(FakeEngine::option.reserved16, 0);
  EXPECT_EQ(FakeEngine::option.reserved8, 0);
  // Every engine slot holds the host function of its mapped host slot.
  const QZF_COMMON& c = host.Common();
  const IRACS_ENGINE_CALLBACKS& e = FakeEngine::callbacks;
  EXPECT_EQ(e.Alloc, c.Alloc);
  EXPECT_EQ(e.Free, c.Free);
  EXPECT_EQ(e.Copy, c.Copy);
  EXPECT_EQ(e.Fill, c.Fill);
  EXPECT_EQ(e.Search, c.Search);
  EXPECT_EQ(e.ReverseSearch, c.ReverseSearch);
  EXPECT_EQ(e.Realloc, c.Realloc);
  EXPECT_EQ(e.Move, c.Move);
  EXPECT_EQ(e.GetResource, c.GetResource);
  EXPECT_EQ(e.FreeResource, c.FreeResource);
  EXPECT_EQ(e.ResourceContext, c.ResourceContext);
  EXPECT_EQ(e.ResourceContext2, c.ResourceContext2);
  EXPECT_EQ(e.Send, c.Send);
  EXPECT_EQ(e.SendContext, c.SendContext);
  EXPECT_EQ(e.ComplementNotify, c.ComplementNotify);
  EXPECT_EQ(e.LossNozzleQuery, c.LossNozzleQuery);
  EXPECT_NE(e.LossNozzleQuery, nullptr);
  EXPECT_EQ(e.DebugLog, c.DebugLog);
  // And the calls arrive: a block through slot 0, bytes through slot 12.
  void* p = e.Alloc(8);
  // The allocation is counted by the host, which shows the engine's Alloc slot calls the host's
  // allocator.
  EXPECT_EQ(host.Live(), 1);
  e.Free(p);
  uint8_t bytes[2] = {1, 2};
  EXPECT_EQ(e.Send(e.SendContext, bytes, 2, 1), 1);
  ASSERT_EQ(host.Sent().size(), 1u);
  // The last argument of Send reaches the host as the flush flag.
  EXPECT_EQ(host.Sent()[0].flush, 1);
}

TEST_F(IracEntry, IdentityFormsAndModeByte) {
  struct Case {
    uint16_t kind, sub;
    uint32_t flags;
    uint32_t engineId;
    uint8_t mode;
  };
  // Only flags 0x18 select mode byte 1. Every other row keeps mode 0 and differs only in which
  // engine id is derived.
  const Case cases[] = {{0, 9, 0x10, 0x03, 0},    {1, 3, 0x10, 0x03, 0}, {1, 4, 0x10, 0xABCDEF01, 0},
                        {1, 6, 0x18, 0xABCDEF01, 1}, {1, 5, 0x11, 0xABCDEF01, 0}};
  for (const Case& k : cases) {
    identifier.kind = k.kind;
    identifier.subVersion = k.sub;
    option.flags = k.flags;
    ASSERT_EQ(Start(&host.Common()), 0);
    EXPECT_EQ(FakeEngine::identity.engineId, k.engineId) << k.kind << "/" << k.sub;
    EXPECT_EQ(instance->mode, k.mode);
  }
  // A null shift list reaches the engine as a list of zeros.
  option.pixelShift = nullptr;
  ASSERT_EQ(Start(&host.Common()), 0);
  ASSERT_NE(FakeEngine::option.pixelShift, nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(FakeEngine::option.pixelShift[i], 0);
  FakeEngine::startCode = 77;
  instance = kUnset;
  EXPECT_EQ(Start(&host.Common()), 77);
  EXPECT_EQ(instance, kUnset);
}

TEST_F(IracEntry, LaterEntriesDispatchOrAnswerTheNullCodes) {
  // With a null instance, EndJob and AbortJob do nothing, and the page entries answer 1, 2 and 3
  // without reaching the engine.
  IRAC_EndJob(nullptr);
  IRAC_AbortJob(nullptr);
  int8_t inks[1] = {5};
  IRACS_RASTERDATA data = {nullptr, 0, 0, 0};
  EXPECT_EQ(IRAC_StartPage(nullptr, 0, inks), 1);
  EXPECT_EQ(IRAC_EndPage(nullptr), 2);
  EXPECT_EQ(IRAC_DrawData(nullptr, &data), 3);
  EXPECT_EQ(FakeEngine::ends + FakeEngine::aborts + FakeEngine::pages, 0);
  ASSERT_EQ(Start(&host.Common()), 0);
  EXPECT_EQ(IRAC_StartPage(instance, 10, inks), 15);
  EXPECT_EQ(IRAC_EndPage(instance), 42);
  uint8_t row[4] = {};
  uint8_t* rows[1] = {row};
  // The fields are rows, bytes per line, line count and first line; the engine copy gets them by
  // name with a null reserved field.
  data = {rows, 4, 2, 77};
  EXPECT_EQ(IRAC_DrawData(instance, &data), 43);
  EXPECT_EQ(FakeEngine::draw.rows, rows);
  EXPECT_EQ(FakeEngine::draw.bytesPerLine, 4u);
  EXPECT_EQ(FakeEngine::draw.firstLine, 77u);
  EXPECT_EQ(FakeEngine::draw.lineNum, 2);
  EXPECT_EQ(FakeEngine::draw.reserved, nullptr);
  IRAC_AbortJob(instance);
  IRAC_EndJob(instance);
  EXPECT_EQ(FakeEngine::aborts, 1);
  EXPECT_EQ(FakeEngine::ends, 1);
}

// Serving a stored resource to the engine.
TEST(IracResourceServe, PlainCompressedAndEveryFallback) {
  const PeBytes payload = {0xAB, 0xB0, 0xA0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The container's size field says 999; a plain copy is served with the true payload length
  // written in.
  const PeBytes plain = IracContainer(payload, 999, 0);  // size field deliberately wrong
  const PeBytes packed = IracCompress(payload);
  PeBytes corrupt = packed;
  // Flipping the last byte and byte 9 makes the decode fail, and the serve falls back to a plain
  // copy.
  corrupt.back() ^= 0xFF;
  corrupt[9] ^= 0xFF;
  // The size field claims nearly 4 GB but holds only 11 bytes, so the serve must copy instead of
  // decoding.
  PeBytes huge = IracContainer(PeBytes(11, 0x55), 0xFFFFFFF0u);  // 20 bytes claiming nearly 4 GB
  struct Case {
    const char* what;
    PeBytes stored;
    int mayBeCompressed;
    bool decoded;  // else a plain copy
  };
  const Case cases[] = {
      {"plain", plain, 1, false},
      {"compressed", packed, 1, true},
      {"compressed, not allowed", packed, 0, false},
      {"failed probe (only the header)", PeBytes(packed.begin(), packed.begin() + 9), 1, false},
      {"failed decode", corrupt, 1, false},
      {"size beyond the code bits", huge, 1, false},
  };
  for (const Case& c : cases) {
    EngineHost host;
    uint32_t size = 0;
    auto* out = static_cast<uint8_t*>(IRAC_ServeResource(c.stored.data(), static_cast<uint32_t>(c.stored.size()),
                                                         &size, c.mayBeCompressed, &host.Common()));
    ASSERT_NE(out, nullptr) << c.what;
    // No single host allocation exceeds 64 KiB, even for the huge claimed size.
    EXPECT_LE(host.LargestRequest(), 1u << 16) << c.what;
    // Exactly one block is live, namely the one returned.
    EXPECT_EQ(host.Live(), 1) << c.what;
    PeBytes got(out, out + size);
    PeBytes expected = c.decoded ? IracContainer(payload, static_cast<uint32_t>(payload.size()), 0) : c.stored;
    // A copy states its true payload length.
    if (!c.decoded) IRAC_SetContainerPayloadSize(expected.data(), static_cast<uint32_t>(expected.size() - 9));
    EXPECT_EQ(got, expected) << c.what;
    host.Common().Free(out);
  }
  EngineHost host;
  // Eight bytes, less than one header, give null.
  EXPECT_EQ(IRAC_ServeResource(plain.data(), 8, nullptr, 1, &host.Common()), nullptr);
  host.FailAllocation(1);
  // A failed allocation gives null and leaves no block live.
  EXPECT_EQ(IRAC_ServeResource(plain.data(), static_cast<uint32_t>(plain.size()), nullptr, 1, &host.Common()),
            nullptr);
  EXPECT_EQ(host.Live(), 0);
}

// Resource 768 is served byte for byte, never decoded and never given a
// size field, and only when it holds the 12 + 2N bytes of its ink count.
TEST(IracResourceServe, Resource768ByteForByteOrMissing) {
  StmResource r;
  // For id 768 these bytes stay as they are instead of being treated as a container's size field.
  r.bandLines = 0x01000001;  // bytes 5-8: what a container's size field would hold
  r.inkCodes = {1, 2, 3};
  PeBytes stored = BuildStmResource(r);
  // The method byte says compressed, yet 768 is not decoded.
  stored[4] = 1;  // a container's method byte "compressed"
  stored.push_back(0x77);  // bytes beyond the record are kept too
  struct Case {
    const char* what;
    PeBytes bytes;
    bool served;
  };
  PeBytes negative = stored;
  // Setting the high bit of the ink count makes N negative, and the resource is refused.
  negative[11] = 0x80;  // N < 0
  // With N = 3 the record needs 12 + 2 * 3 = 18 bytes; 17 bytes are refused.
  const Case cases[] = {
      {"whole", stored, true},
      {"exactly 12 + 2N", PeBytes(stored.begin(), stored.begin() + 18), true},
      {"one byte short of 12 + 2N", PeBytes(stored.begin(), stored.begin() + 17), false},
      {"shorter than the header", PeBytes(stored.begin(), stored.begin() + 11), false},
      {"negative ink count", negative, false},
  };
  for (const Case& c : cases) {
    EngineHost host;
    uint32_t size = 0;
    auto* out = static_cast<uint8_t*>(IRAC_ServeResourceOfId(768, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()),
                                                             &size, 1, &host.Common()));
    EXPECT_EQ(out != nullptr, c.served) << c.what;
    if (out != nullptr) {
      EXPECT_EQ(PeBytes(out, out + size), c.bytes) << c.what;
      host.Common().Free(out);
    }
    // A refused resource allocates nothing that survives, and a served one has been freed by this
    // point.
    EXPECT_EQ(host.Live(), 0) << c.what;
  }
  // Any other id keeps the container rule: its size field is rewritten.
  EngineHost host;
  uint32_t size = 0;
  auto* out = static_cast<uint8_t*>(
      IRAC_ServeResourceOfId(767, stored.data(), static_cast<uint32_t>(stored.size()), &size, 0, &host.Common()));
  ASSERT_NE(out, nullptr);
  EXPECT_NE(PeBytes(out, out + size), stored);
  host.Common().Free(out);
  host.FailAllocation(1);
  // A failing allocation makes the STM serve return null.
  EXPECT_EQ(IRAC_ServeStmResource(stored.data(), static_cast<uint32_t>(stored.size()), nullptr, &host.Common()), nullptr);
}

}  // namespace
