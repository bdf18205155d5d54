// Hands a page's rows to the calling thread from producer threads that
// generate them a few rows ahead, as a host filter's raster source
// (decoding, rendering) runs beside the driver: the benchmark's own row
// generation is the host's work and stays off the calling thread, which only
// drives the library. Two producers take alternate rows, so the generator
// keeps ahead of a fast page on a busy machine. A ring of a few rows bounds
// the memory. The producers' processor time and the time the calling thread
// waited for a row are kept, so a report can say how much the generator
// took and whether it held the page back.
#ifndef QZ_BENCH_ROWFEED_H
#define QZ_BENCH_ROWFEED_H

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace qzbench {

template <typename Image>
class RowFeed {
public:
    static constexpr int kRing = 32;
    static constexpr int kProducers = 2;

    RowFeed(const Image& image, int width, int rows)
        : image_(image), rows_(rows), stride_(static_cast<size_t>(width) * 3), ring_(stride_ * kRing),
          ready_(std::make_unique<std::atomic<int64_t>[]>(kRing))
    {
        for (int i = 0; i < kRing; ++i) ready_[i].store(0);
    }
    RowFeed(const RowFeed&) = delete;
    RowFeed& operator=(const RowFeed&) = delete;
    ~RowFeed() { Stop(); }

    void Start()
    {
        for (int k = 0; k < kProducers; ++k) producers_[k] = std::thread([this, k] { Produce(k); });
    }

    // Row y; rows are taken in order, each released before the next is taken.
    const uint8_t* Take(int y)
    {
        std::atomic<int64_t>& ready = ready_[y % kRing];
        int64_t r = ready.load(std::memory_order_acquire);
        if (r != y + 1) {
            const auto t0 = std::chrono::steady_clock::now();
            while ((r = ready.load(std::memory_order_acquire)) != y + 1) ready.wait(r, std::memory_order_acquire);
            waitSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        return ring_.data() + Slot(y);
    }

    void Release(int y)
    {
        consumed_.store(y + 1, std::memory_order_release);
        consumed_.notify_all();
    }

    // Stops the producers (also when rows are left) and waits for them.
    void Stop()
    {
        stop_.store(true, std::memory_order_release);
        consumed_.store(int64_t{1} << 40, std::memory_order_release);
        consumed_.notify_all();
        for (std::thread& t : producers_)
            if (t.joinable()) t.join();
    }

    double ProducerCpuSeconds() const { return producerCpu_[0] + producerCpu_[1]; }
    double WaitSeconds() const { return waitSeconds_; }

private:
    size_t Slot(int64_t y) const { return static_cast<size_t>(y % kRing) * stride_; }

    void Produce(int k)
    {
        for (int64_t y = k; y < rows_; y += kProducers) {
            int64_t c = consumed_.load(std::memory_order_acquire);
            while (y - c >= kRing) {
                consumed_.wait(c, std::memory_order_acquire);
                c = consumed_.load(std::memory_order_acquire);
            }
            if (stop_.load(std::memory_order_acquire)) break;
            image_.Row(static_cast<int>(y), ring_.data() + Slot(y));
            ready_[y % kRing].store(y + 1, std::memory_order_release);
            ready_[y % kRing].notify_one();
        }
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        producerCpu_[k] = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }

    const Image& image_;
    const int rows_;
    const size_t stride_;
    std::vector<uint8_t> ring_;
    std::unique_ptr<std::atomic<int64_t>[]> ready_;  // per slot: the row it holds + 1
    std::atomic<int64_t> consumed_{0};
    std::atomic<bool> stop_{false};
    std::thread producers_[kProducers];
    double producerCpu_[kProducers] = {0, 0};
    double waitSeconds_ = 0;
};

}  // namespace qzbench

#endif
