// JPEG encoding speed of a large band (RGBX pixels, as the band buffers pass
// them), 8-bit and 12-bit, side by side with libjpeg-turbo's encoder on the
// same pixels with the same quantisation tables (T10) and its float DCT
// (SIMD where the library has it), 4:4:4, in memory. QZ_SIMD=scalar measures
// the scalar coding paths.
// Arguments: strip height (8 = one image per 8-row strip as the page-image
// route sends them, 512 = the whole band as one image).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "codec/jpeg/JpegAPI.h"
#include "codec/jpeg/JpegTables.h"

#ifdef QZ_HAVE_LIBJPEG
#include <cstdio>
#include <jpeglib.h>
#endif

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 512;

std::vector<uint8_t> BandPixels() {
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
    uint32_t s = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
            const bool margin = x < 256 || (y / 64) % 4 == 3;  // flat areas as on a page
            s = s * 1664525u + 1013904223u;
            const int noise = static_cast<int>(s >> 29) - 4;
            for (int c = 0; c < 3; ++c) {
                int v = 128 + static_cast<int>(90 * std::sin(0.013 * x * (c + 1) + 0.021 * y)) + noise;
                p[c] = margin ? 255 : static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            p[3] = 0;
        }
    }
    return px;
}

// libjpeg allocates and frees its pools per image; fixed allocator thresholds
// keep those from turning into page faults whose cost depends on run order.
const bool kAllocatorSettled = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

const std::vector<uint8_t>& Pixels() {
    static const std::vector<uint8_t> px = BandPixels();
    return px;
}

size_t EncodeOurs(const std::vector<uint8_t>& px, int stripHeight, bool twelveBit,
                  std::vector<uint8_t>& buf) {
    size_t total = 0;
    const uint32_t lineBytes = 4 * kWidth;
    for (int top = 0; top < kHeight; top += stripHeight) {
        const int h = std::min(stripHeight, kHeight - top);
        qz::jpeg::SDataPattern p{0, 2, 0, 1, 2, 1, twelveBit ? 1u : 0u, 1, 0, twelveBit ? 16u : 1u};
        qz::jpeg::CJpegAPI api;
        int32_t len = 0;
        api.Open(buf.data(), &len, 32768, kWidth, h, &p, lineBytes, nullptr, 0);
        total += static_cast<size_t>(len);
        for (int y = 0; y < h; y += 8) {
            api.SetData(px.data() + static_cast<size_t>(top + y) * lineBytes, 32768);
            while (api.Compress(buf.data(), &len) != 3) total += static_cast<size_t>(len);
        }
        api.Close(buf.data(), &len, 32768);
        total += static_cast<size_t>(len);
    }
    return total;
}

#ifdef QZ_HAVE_LIBJPEG
size_t EncodeLibjpeg(const std::vector<uint8_t>& px, int stripHeight) {
    size_t total = 0;
    for (int top = 0; top < kHeight; top += stripHeight) {
        const int h = std::min(stripHeight, kHeight - top);
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        jpeg_mem_dest(&cinfo, &out, &outSize);
        cinfo.image_width = kWidth;
        cinfo.image_height = static_cast<JDIMENSION>(h);
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_RGBX;
        jpeg_set_defaults(&cinfo);
        unsigned int yTable[64], cTable[64];
        for (int k = 0; k < 64; ++k) {
            yTable[k] = qz::jpeg::kYQuantumT10[k];
            cTable[k] = qz::jpeg::kCQuantumT10[k];
        }
        jpeg_add_quant_table(&cinfo, 0, yTable, 100, TRUE);
        jpeg_add_quant_table(&cinfo, 1, cTable, 100, TRUE);
        cinfo.dct_method = JDCT_FLOAT;
        for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(px.data() + static_cast<size_t>(top + cinfo.next_scanline) * 4 * kWidth);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        total += outSize;
        jpeg_destroy_compress(&cinfo);
        free(out);
    }
    return total;
}
#endif

void BM_JpegEncode(benchmark::State& state, bool twelveBit) {
    benchmark::DoNotOptimize(kAllocatorSettled);
    const std::vector<uint8_t>& px = Pixels();
    const int stripHeight = static_cast<int>(state.range(0));
    std::vector<uint8_t> buf(32768);
    double oursSeconds = 0, libSeconds = 0;
    size_t oursBytes = 0, libBytes = 0;
    // One untimed round of each first, so neither pays the allocator's warm-up.
    oursBytes = EncodeOurs(px, stripHeight, twelveBit, buf);
#ifdef QZ_HAVE_LIBJPEG
    libBytes = EncodeLibjpeg(px, stripHeight);
#endif
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        oursBytes = EncodeOurs(px, stripHeight, twelveBit, buf);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(oursBytes);
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
#ifdef QZ_HAVE_LIBJPEG
        auto t2 = std::chrono::steady_clock::now();
        libBytes = EncodeLibjpeg(px, stripHeight);
        auto t3 = std::chrono::steady_clock::now();
        libSeconds += std::chrono::duration<double>(t3 - t2).count();
#endif
    }
    const double mpix = static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()) / 1e6;
    state.counters["MPix/s"] = mpix / oursSeconds;
    state.counters["bytes"] = static_cast<double>(oursBytes);
#ifdef QZ_HAVE_LIBJPEG
    state.counters["libjpeg_MPix/s"] = mpix / libSeconds;
    state.counters["libjpeg_bytes"] = static_cast<double>(libBytes);
    // Above 1: faster than libjpeg-turbo on the same pixels.
    state.counters["speed_ratio"] = libSeconds / oursSeconds;
#endif
}

BENCHMARK_CAPTURE(BM_JpegEncode, bit8, false)->Arg(8)->Arg(512)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegEncode, bit12, true)->Arg(8)->Arg(512)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
