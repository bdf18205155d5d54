/*
 * Runs a fork/join round per Run call. Run publishes the body, argument and item count under the
 * mutex and bumps the generation to wake every worker. It then takes items itself and waits until
 * each worker has counted itself out of busy_.
 */
#include "passengine/output/IcmHeadPool.h"

#include <system_error>

IcmHeadPool::~IcmHeadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

int IcmHeadPool::Start() {
  if (started_) return Lanes();
  started_ = true;
  try {
    threads_.reserve(static_cast<size_t>(wanted_ > 1 ? wanted_ - 1 : 0));
    for (int lane = 1; lane < wanted_; ++lane) threads_.emplace_back([this, lane]() { Work(lane); });
  } catch (const std::system_error&) {
    // The threads that did start serve; the rest of the work stays on the
    // calling thread.
  } catch (const std::bad_alloc&) {
  }
  return Lanes();
}

void IcmHeadPool::Take(int lane) {
  // Each fetch_add hands out a distinct index, so each item runs once, and a lane stops at its
  // first index at or past items_.
  for (uint32_t i = next_.fetch_add(1, std::memory_order_relaxed); i < items_;
       i = next_.fetch_add(1, std::memory_order_relaxed))
    body_(argument_, i, lane);
}

void IcmHeadPool::Run(uint32_t n, Body body, void* argument) {
  if (threads_.empty() || n < 2) {
    for (uint32_t i = 0; i < n; ++i) body(argument, i, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = body;
    argument_ = argument;
    items_ = n;
    next_.store(0, std::memory_order_relaxed);
    // busy_ counts workers, not items. Each worker decrements it once per generation, even when it
    // drew no item.
    busy_ = static_cast<int>(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
  Take(0);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this]() { return busy_ == 0; });
}

void IcmHeadPool::Work(int lane) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&]() { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    lock.unlock();
    Take(lane);
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}
