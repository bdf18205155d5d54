// A fake host for the pass engine: the 19-slot host table and the engine's
// 17-slot table over test-controlled services.
//   - allocation counts live blocks, their bytes and calls, answers null
//     for size 0 (as the library's allocator does), can fail the k-th call
//     and refuses what would take the live bytes past a budget;
//   - send captures the bytes and the flush flag of every call and can fail
//     the k-th send;
//   - resources are kept by id and served the way the front end serves them
//     (decoded when compressed, else copied with the true payload length;
//     resource 768 byte for byte).
// The engine's memory slots carry no context, so one host is current at a
// time: the one constructed last (tests run single-threaded).
//
//   qztest::EngineHost host;
//   host.SetResource(256, qztest::BuildPassEngineResource(recipe));
//   RSC_CONTEXT* rsc = nullptr;
//   RSC_Constructor(&rsc, &identity, &host.Engine());
//   EXPECT_EQ(host.Live(), 0);  // after RSC_Destructor
#ifndef QZ_TESTS_SUPPORT_ENGINEHOST_H
#define QZ_TESTS_SUPPORT_ENGINEHOST_H

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "passengine/frontend/IracTypes.h"

namespace qztest {

struct SentChunk {
  std::vector<uint8_t> bytes;
  int flush;
};

class EngineHost {
public:
  EngineHost();
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  QZF_COMMON& Common() { return common_; }
  const IRACS_ENGINE_CALLBACKS& Engine();

  // Allocation: the k-th call from now (1-based) answers null; 0 fails none.
  void FailAllocation(long k) { failAt_ = k > 0 ? allocCalls_ + k : 0; }
  long AllocCalls() const { return allocCalls_; }
  long Live() const { return live_; }
  uint64_t LargestRequest() const { return largest_; }
  // Bytes live now and at most so far; with a budget (0: none) a block that
  // would take the live bytes past it answers null and is remembered.
  uint64_t LiveBytes() const { return liveBytes_; }
  uint64_t PeakBytes() const { return peakBytes_; }
  void SetBudget(uint64_t bytes) { budget_ = bytes; }
  bool OverBudget() const { return overBudget_; }

  // Send: the k-th call from now fails (answers 0); 0 fails none.
  void FailSend(long k) { sendFailAt_ = k > 0 ? sendCalls_ + k : 0; }
  const std::vector<SentChunk>& Sent() const { return sent_; }
  std::vector<uint8_t> SentBytes() const;

  // Resources by id, served through the front end's serving rule.
  void SetResource(int id, std::vector<uint8_t> bytes) { resources_[id] = std::move(bytes); }
  long ResourceGets() const { return gets_; }
  long ResourceFrees() const { return frees_; }

  static EngineHost* Current() { return current_; }

private:
  void Count(void* block, uint64_t bytes);
  void Uncount(void* block);
  static void* Alloc(int size);
  static int Free(void* block);
  static void* Realloc(void* block, uint32_t size);
  static int Send(void* context, unsigned char* bytes, uint32_t length, int flush);
  static void* GetResource(void* context, int id);
  static void FreeResource(void* context, void* buffer);

  static inline EngineHost* current_ = nullptr;
  EngineHost* previous_;
  QZF_COMMON common_{};
  IRACS_ENGINE_CALLBACKS engine_{};
  long allocCalls_ = 0;
  long failAt_ = 0;
  long live_ = 0;
  uint64_t largest_ = 0;
  uint64_t liveBytes_ = 0;
  uint64_t peakBytes_ = 0;
  uint64_t budget_ = 0;
  bool overBudget_ = false;
  std::unordered_map<void*, uint64_t> sizes_;
  long sendCalls_ = 0;
  long sendFailAt_ = 0;
  std::vector<SentChunk> sent_;
  std::map<int, std::vector<uint8_t>> resources_;
  long gets_ = 0;
  long frees_ = 0;
};

}  // namespace qztest

#endif
