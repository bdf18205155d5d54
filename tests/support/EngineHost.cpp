/*
 * Stands in for the engine's host: the constructor makes the new object the current host and fills
 * the common table with this class's static functions. The memory slots carry no context, so they
 * reach the host through current_, while send and the resource slots get `this` as their context.
 * Alloc, Realloc and Free keep each block's size in sizes_ so that live bytes, peak bytes and the
 * budget stay exact across moves. The destructor restores the host that was current before, so
 * hosts must be destroyed in the reverse order of their construction.
 */
#include "support/EngineHost.h"

#include <cstdlib>
#include <cstring>

#include "passengine/frontend/IracEntry.h"
#include "passengine/frontend/IracResourceServe.h"
#include "platform/Mem.h"
#include "platform/QzfDefaults.h"
#include "platform/ZeroScan.h"

namespace qztest {

namespace {
void NoLog(const char*, ...) {}
}  // namespace

// Remembering the previous host lets a nested host hand control back when it is destroyed.
EngineHost::EngineHost() : previous_(current_) {
  current_ = this;
  common_.Alloc = Alloc;
  common_.Realloc = Realloc;
  common_.Free = Free;
  common_.Copy = Mem_Copy2;
  common_.Move = Mem_Move;
  common_.Fill = Mem_Set;
  common_.Search = QZF_memsearch;
  common_.ReverseSearch = QZF_memrsearch;
  common_.Send = Send;
  common_.SendContext = this;
  common_.GetResource = GetResource;
  common_.ResourceContext = this;
  common_.FreeResource = FreeResource;
  common_.DebugLog = NoLog;
  common_.ResourceContext2 = this;
}

EngineHost::~EngineHost() { current_ = previous_; }

// The table is filled again from common_ on every call, and a reference to the member is returned,
// so it stays valid for the host's life.
const IRACS_ENGINE_CALLBACKS& EngineHost::Engine() {
  IRAC_MakeEngineCallbacks(common_, &engine_);
  return engine_;
}

// Joins the chunks in the order they were sent; the flush flags are not kept.
std::vector<uint8_t> EngineHost::SentBytes() const {
  std::vector<uint8_t> all;
  for (const SentChunk& c : sent_) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
  return all;
}

// The call count and the largest size are updated before any refusal, so failed and zero-size
// requests still count. For example, FailAllocation(2) after five calls sets failAt_ to 7, and the
// seventh call answers null. With a budget of 100 and 60 bytes live, a 50-byte request is refused,
// overBudget_ is set and nothing is counted. calloc hands out zeroed blocks.
void* EngineHost::Alloc(int size) {
  EngineHost* h = current_;
  ++h->allocCalls_;
  if (size > 0 && static_cast<uint64_t>(size) > h->largest_) h->largest_ = static_cast<uint64_t>(size);
  if (h->failAt_ != 0 && h->allocCalls_ == h->failAt_) return nullptr;
  if (size <= 0) return nullptr;
  const auto bytes = static_cast<uint64_t>(size);
  if (h->budget_ != 0 && h->liveBytes_ + bytes > h->budget_) {
    h->overBudget_ = true;
    return nullptr;
  }
  void* p = std::calloc(1, static_cast<size_t>(size));
  if (p != nullptr) {
    ++h->live_;
    h->Count(p, bytes);
  }
  return p;
}

void EngineHost::Count(void* block, uint64_t bytes) {
  sizes_[block] = bytes;
  liveBytes_ += bytes;
  if (liveBytes_ > peakBytes_) peakBytes_ = liveBytes_;
}

// A block that was never counted is ignored, which leaves the byte totals unchanged.
void EngineHost::Uncount(void* block) {
  auto it = sizes_.find(block);
  if (it == sizes_.end()) return;
  liveBytes_ -= it->second;
  sizes_.erase(it);
}

int EngineHost::Free(void* block) {
  if (block == nullptr) return 1;
  --current_->live_;
  current_->Uncount(block);
  std::free(block);
  return 1;
}

// Only growth is checked against the budget, and a block of unknown size counts as 0 old bytes.
// The block is uncounted before realloc because realloc may move it. If realloc fails, the old
// block stays valid and is counted again with its old size. live_ does not change here because the
// number of blocks stays the same.
void* EngineHost::Realloc(void* block, uint32_t size) {
  if (size == 0) return nullptr;
  if (block == nullptr) return Alloc(static_cast<int>(size));
  EngineHost* h = current_;
  auto it = h->sizes_.find(block);
  const uint64_t old = it != h->sizes_.end() ? it->second : 0;
  if (h->budget_ != 0 && size > old && h->liveBytes_ + (size - old) > h->budget_) {
    h->overBudget_ = true;
    return nullptr;
  }
  h->Uncount(block);
  void* p = std::realloc(block, size);
  h->Count(p != nullptr ? p : block, p != nullptr ? size : old);
  return p;
}

// The failing call is still counted, but its bytes are not captured.
int EngineHost::Send(void* context, unsigned char* bytes, uint32_t length, int flush) {
  auto* h = static_cast<EngineHost*>(context);
  ++h->sendCalls_;
  if (h->sendFailAt_ != 0 && h->sendCalls_ == h->sendFailAt_) return 0;
  h->sent_.push_back({std::vector<uint8_t>(bytes, bytes + length), flush});
  return 1;
}

// Id 0 is looked up as 16384. The served length written into size is not used.
void* EngineHost::GetResource(void* context, int id) {
  auto* h = static_cast<EngineHost*>(context);
  ++h->gets_;
  auto it = h->resources_.find(id == 0 ? 16384 : id);
  if (it == h->resources_.end()) return nullptr;
  uint32_t size = 0;
  return IRAC_ServeResourceOfId(it->first, it->second.data(), static_cast<uint32_t>(it->second.size()), &size, 1,
                                &h->common_);
}

// The release goes through Free, so a served block that is given back lowers Live() again.
void EngineHost::FreeResource(void* context, void* buffer) {
  auto* h = static_cast<EngineHost*>(context);
  ++h->frees_;
  Free(buffer);
}

}  // namespace qztest
