// The complement modules' test rig: a pass scheduler over a synthetic mode
// with its page started, a facade handle with its switches and loss-nozzle
// maximum, a plain line table of the page's colours (one code per colour
// and head), and a scripted host for the loss-nozzle query (slot 15) and
// the complement notification (slot 14).
#ifndef QZ_TESTS_PASSENGINE_COMPLEMENT_COMPLEMENTRIG_H
#define QZ_TESTS_PASSENGINE_COMPLEMENT_COMPLEMENTRIG_H

#include <gtest/gtest.h>

#include <vector>

#include "passengine/complement/ComplementResource.h"
#include "passengine/complement/Lnc.h"
#include "passengine/scheduler/MleQueries.h"
#include "support/MleWalk.h"

namespace lnctest {

// What the scripted host answers and what it was asked.
struct ScriptedHost {
  static inline bool answer = true;  // slot 15's and slot 14's result
  static inline std::vector<CCMN_LOSS_NOZZLE_ENTRY> entries;
  static inline bool nullList = false;
  static inline bool nullEntries = false;
  static inline int queries = 0;
  static inline std::vector<int> lastArgs;
  static inline std::vector<std::vector<NHC_COMPLEMENT_RECORD>> notified;
  static inline CCMN_LOSS_NOZZLE_LIST list{};

  static void Reset() {
    answer = true;
    entries.clear();
    nullList = nullEntries = false;
    queries = 0;
    lastArgs.clear();
    notified.clear();
  }
  static uint8_t Query(int a, int b, void** out, int c, int d, int e) {
    ++queries;
    lastArgs = {a, b, c, d, e};
    list.count = static_cast<uint16_t>(entries.size());
    list.entries = nullEntries ? nullptr : entries.data();
    *out = nullList ? nullptr : &list;
    return answer ? 1 : 0;
  }
  static uint8_t Notify(int code, void* record, const void*) {
    EXPECT_EQ(code, 2);
    const auto* l = static_cast<const NHC_COMPLEMENT_LIST*>(record);
    notified.emplace_back(l->records, l->records + l->count);
    return answer ? 1 : 0;
  }
};

// Two heads of 5 nozzles sharing one (virtual nozzles 0..8; head 0's
// nozzle 4 and head 1's nozzle 0), pitch 2, two colours: one pass prints
// each raster, the shared one with both heads.
inline mletest::ModeRecipe TwoHeads() {
  mletest::ModeRecipe m;
  m.heads = {5, 5};
  m.overlaps = {1};
  m.pitch = 2;
  m.colorOffsets = {0, 0};
  m.layers = {mletest::Layer(1, 0, 0, {9}, {{0, 9}}, {0}, {1}), mletest::Layer(36, 0, 0, {9}, {{4, 5}}, {0}, {1})};
  return m;
}

inline CCMN_LOSS_NOZZLE_ENTRY Lost(int head, uint8_t code, int nozzle, uint8_t state = 1) {
  return {static_cast<int16_t>(head), code, 0, static_cast<int16_t>(nozzle), state, 0};
}

// A scheduler at the first pass of a page of `length` rasters of the
// mode's colours (codes 1 .. n), and a handle over its host.
struct Rig {
  mletest::Scheduler s;
  LNC_HANDLE* h = nullptr;
  std::vector<int16_t> lineIndex;
  std::vector<uint8_t> codes;  // head after head
  CCMN_LINE_TABLE line{};
  uint32_t vpos = 0;
  int colours = 0;

  explicit Rig(const mletest::ModeRecipe& mode, uint32_t length = 200) : s(mletest::ModeResource(mode)) {
    ScriptedHost::Reset();
    s.host.Common().LossNozzleQuery = ScriptedHost::Query;
    s.host.Common().ComplementNotify = ScriptedHost::Notify;
    const std::vector<uint8_t> page = mletest::PageCodes(mode);
    colours = static_cast<int>(page.size());
    uint32_t top = 0;
    EXPECT_EQ(MLE_StartPage(s.mle, length, static_cast<int16_t>(colours), page.data(), 0, &top), 0u);
    EXPECT_EQ(MLE_CreateSchedulingTable(s.mle, 0, &vpos), 0u);
    EXPECT_EQ(LNC_Allocate(&h, &s.host.Engine()), 0u);
    for (int i = 0; i < colours; ++i) lineIndex.push_back(static_cast<int16_t>(i));
    for (size_t k = 0; k < mode.heads.size(); ++k) codes.insert(codes.end(), page.begin(), page.end());
    line = {lineIndex.data(), codes.data(), static_cast<int16_t>(colours), 0, 0,
            static_cast<int16_t>(codes.size())};
  }
  ~Rig() {
    LNC_ExitWorkArea(h);
    LNC_Free(&h, &s.host.Engine());
    MLE_EndPage(s.mle);
  }
  uint32_t Init(int bits, int lossMax) {
    LNC_SetOnOff(bits, h);
    EXPECT_EQ(LNC_SetLossNozzleMax(lossMax, h), 0u);
    return LNC_InitWorkArea(h, static_cast<int16_t>(colours), static_cast<int16_t>(s.mle->table->headNum), 0, &line,
                            0, nullptr, nullptr, nullptr, MLE_GetVirtualNozzleNum(s.mle));
  }
  uint32_t Report(std::vector<CCMN_LOSS_NOZZLE_ENTRY> lost) {
    ScriptedHost::entries = std::move(lost);
    return LNC_UpdateLossNozzleInfo(h, s.mle, 0, 0, 0, 0);
  }
  CCMN_CONTEXT* Store() const { return h->ccmn; }
  // Steps the scheduler (and the complement) to the next pass.
  bool Next() {
    LNC_Next(h, s.mle);
    uint8_t end = 0;
    EXPECT_EQ(MLE_Next(s.mle, &vpos, &end), 0u);
    return end == 0;
  }
};

}  // namespace lnctest

#endif
