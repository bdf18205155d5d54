// The stream reader's JPEG decoder (tools/pageimage/JpegObject.h) beside
// the library's encoder on the objects of the page-image route: a page of
// the usual content cut into objects of 16 rows, each coded by the
// library's JPEG encoder (8- or 12-bit, the route's patterns, small objects
// widened with the encoder's white columns), then every object decoded
// into rows as qz_streaminfo decodes it.
// Arguments: page width, page height, precision (8 or 12); the full
// printable A4 page (4820 x 6876) and the demo's small page (300 x 200).
// Counters:
//   encode_s           seconds the encoder took for the page's objects
//   decode_s           seconds the decoder takes for them (the benchmark's time)
//   decode_per_encode  decode_s / encode_s
//   stream_MB          the objects' coded size
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "JpegObject.h"
#include "PageImages.h"
#include "codec/jpeg/JpegAPI.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kObjectRows = 16;

struct Object {
    std::vector<uint8_t> stream;
    uint32_t w = 0, h = 0;
};

// One object of `rows` RGBX rows coded as the route's band buffer codes it.
Object Encode(const std::vector<uint8_t>& rgbx, int w, int rows, bool twelve)
{
    qz::jpeg::SDataPattern pattern{0, 2, 0, 1, 2, 1, twelve ? 1u : 0u, 1, 0, twelve ? 16u : 1u};
    qz::jpeg::CJpegAPI api;
    std::vector<uint8_t> buf(32768);
    Object o{{}, static_cast<uint32_t>(w), static_cast<uint32_t>(rows)};
    const uint32_t lineBytes = static_cast<uint32_t>(w) * 4;
    int32_t len = 0;
    api.Open(buf.data(), &len, static_cast<int32_t>(buf.size()), w, rows, &pattern, lineBytes, nullptr, 0);
    o.stream.insert(o.stream.end(), buf.begin(), buf.begin() + len);
    for (int y = 0; y < rows; y += api.McuLines()) {
        api.SetData(rgbx.data() + size_t{lineBytes} * static_cast<size_t>(y), static_cast<int32_t>(buf.size()));
        while (api.Compress(buf.data(), &len) != 3) o.stream.insert(o.stream.end(), buf.begin(), buf.begin() + len);
    }
    api.Close(buf.data(), &len, static_cast<int32_t>(buf.size()));
    o.stream.insert(o.stream.end(), buf.begin(), buf.begin() + len);
    return o;
}

struct Discard : pageimage::RowSink {
    uint64_t sum = 0;
    bool Row(uint32_t, const uint8_t* samples, int, std::string*) override
    {
        sum += samples[0];
        return true;
    }
};

void BM_JpegObjectDecode(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool twelve = state.range(2) == 12;
    const pageimages::TestImage image(width, height, 600);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
    std::vector<Object> objects;
    double encodeSeconds = 0, bytes = 0;
    for (int top = 0; top < height; top += kObjectRows) {
        const int rows = std::min(kObjectRows, height - top);
        std::vector<uint8_t> rgbx(static_cast<size_t>(width) * 4 * static_cast<size_t>(rows), 0);
        for (int y = 0; y < rows; ++y) {
            image.Row(top + y, rgb.data());
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) rgbx[(static_cast<size_t>(y) * width + x) * 4 + c] = rgb[static_cast<size_t>(x) * 3 + c];
        }
        const auto start = Clock::now();
        objects.push_back(Encode(rgbx, width, rows, twelve));
        encodeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        bytes += static_cast<double>(objects.back().stream.size());
    }
    Discard sink;
    double decodeSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const Object& o : objects) {
            std::string encoding, error;
            if (!pageimage::DecodeJpegObject(o.stream.data(), o.stream.size(), o.w, o.h, sink, &encoding, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        decodeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sink.sum);
    state.counters["encode_s"] = encodeSeconds;
    state.counters["decode_s"] = decodeSeconds;
    state.counters["decode_per_encode"] = decodeSeconds / encodeSeconds;
    state.counters["stream_MB"] = bytes / 1e6;
}

BENCHMARK(BM_JpegObjectDecode)
    ->Args({4820, 6876, 12})
    ->Args({4820, 6876, 8})
    ->Args({300, 200, 12})
    ->Args({300, 200, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
