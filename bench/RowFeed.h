// Hands a page's rows to the calling thread from a producer thread that
// generates them a few rows ahead, as a host filter's raster source
// (decoding, rendering) runs beside the driver: the benchmark's own row
// generation is the host's work and stays off the calling thread, which only
// drives the library. A ring of a few rows bounds the memory. The producer's
// processor time and the time the calling thread waited for a row are kept,
// so a report can say how much the generator took and whether it held the
// page back.
#ifndef QZ_BENCH_ROWFEED_H
#define QZ_BENCH_ROWFEED_H

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace qzbench {

template <typename Image>
class RowFeed {
public:
    static constexpr int kRing = 32;

    RowFeed(const Image& image, int width, int rows)
        : image_(image), rows_(rows), stride_(static_cast<size_t>(width) * 3), ring_(stride_ * kRing)
    {
    }
    RowFeed(const RowFeed&) = delete;
    RowFeed& operator=(const RowFeed&) = delete;
    ~RowFeed() { Stop(); }

    void Start()
    {
        producer_ = std::thread([this] { Produce(); });
    }

    // Row y; rows are taken in order, each released before the next is taken.
    const uint8_t* Take(int y)
    {
        int64_t p = produced_.load(std::memory_order_acquire);
        if (p <= y) {
            const auto t0 = std::chrono::steady_clock::now();
            while ((p = produced_.load(std::memory_order_acquire)) <= y) produced_.wait(p, std::memory_order_acquire);
            waitSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        return ring_.data() + Slot(y);
    }

    void Release(int y)
    {
        consumed_.store(y + 1, std::memory_order_release);
        consumed_.notify_one();
    }

    // Stops the producer (also when rows are left) and waits for it.
    void Stop()
    {
        if (!producer_.joinable()) return;
        stop_.store(true, std::memory_order_release);
        consumed_.store(int64_t{1} << 40, std::memory_order_release);
        consumed_.notify_one();
        producer_.join();
    }

    double ProducerCpuSeconds() const { return producerCpu_; }
    double WaitSeconds() const { return waitSeconds_; }

private:
    size_t Slot(int64_t y) const { return static_cast<size_t>(y % kRing) * stride_; }

    void Produce()
    {
        for (int64_t y = 0; y < rows_; ++y) {
            int64_t c = consumed_.load(std::memory_order_acquire);
            while (y - c >= kRing) {
                consumed_.wait(c, std::memory_order_acquire);
                c = consumed_.load(std::memory_order_acquire);
            }
            if (stop_.load(std::memory_order_acquire)) break;
            image_.Row(static_cast<int>(y), ring_.data() + Slot(y));
            produced_.store(y + 1, std::memory_order_release);
            produced_.notify_one();
        }
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        producerCpu_ = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }

    const Image& image_;
    const int rows_;
    const size_t stride_;
    std::vector<uint8_t> ring_;
    std::atomic<int64_t> produced_{0};
    std::atomic<int64_t> consumed_{0};
    std::atomic<bool> stop_{false};
    std::thread producer_;
    double producerCpu_ = 0;
    double waitSeconds_ = 0;
};

}  // namespace qzbench

#endif
