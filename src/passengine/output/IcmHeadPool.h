// The pass engine's worker pool for coding a head's rows: a fork/join pool
// that lives for a job. Run hands the items 0 .. n-1 to the calling thread
// and the workers, which take them in turn from one counter, and returns
// once every item is done; nothing a worker does is seen by the caller
// before Run returns, and nothing the caller did before Run is hidden from a
// worker. Threads start on the first Start and are joined when the pool
// ends; a thread that cannot be started leaves the pool smaller (with none,
// every item runs on the calling thread).
#ifndef QZ_PASSENGINE_ICMHEADPOOL_H
#define QZ_PASSENGINE_ICMHEADPOOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class IcmHeadPool {
public:
  // body(argument, item, lane): lane 0 is the calling thread, workers are
  // lanes 1 .. Lanes() - 1; one lane runs one item at a time.
  using Body = void (*)(void* argument, uint32_t item, int lane);

  explicit IcmHeadPool(int lanes) : wanted_(lanes) {}
  ~IcmHeadPool();
  IcmHeadPool(const IcmHeadPool&) = delete;
  IcmHeadPool& operator=(const IcmHeadPool&) = delete;

  // Starts the workers (once); the lanes that run.
  int Start();
  int Lanes() const { return static_cast<int>(threads_.size()) + 1; }
  void Run(uint32_t n, Body body, void* argument);

private:
  void Work(int lane);
  void Take(int lane);

  int wanted_;
  bool started_ = false;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool stop_ = false;
  uint64_t generation_ = 0;
  int busy_ = 0;
  Body body_ = nullptr;
  void* argument_ = nullptr;
  uint32_t items_ = 0;
  std::atomic<uint32_t> next_{0};
};

#endif
