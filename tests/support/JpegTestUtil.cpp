/*
 * Helpers for JPEG encoder tests: synthetic sample images, laying samples out in a pattern's line
 * format, encoding a band chunk by chunk through CJpegAPI, reading libjpeg's default Huffman
 * tables, and measuring PSNR. EncodeBand calls Open, optionally selects the integer form, feeds
 * data in steps of McuLines rows while draining Compress, then calls Close, recording the length
 * of every chunk it appends.
 */
#include "support/JpegTestUtil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace qztest {

SDataPattern Pattern8() { return SDataPattern{0, 2, 0, 1, 2, 1, 0, 1, 0, 1}; }
SDataPattern Pattern12() { return SDataPattern{0, 2, 0, 1, 2, 1, 1, 1, 0, 16}; }

std::vector<uint8_t> SmoothImage(int width, int height, int channels) {
    std::vector<uint8_t> img(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &img[(static_cast<size_t>(y) * width + x) * channels];
            // The margin, x below 9 or y below 3, is pure white; elsewhere each channel follows
            // its own smooth wave within 128 plus or minus 100.
            const bool margin = x < 9 || y < 3;
            for (int c = 0; c < channels; ++c) {
                double v = 128 + 100 * std::sin(0.05 * (x + 1) * (c + 1) + 0.07 * y) *
                                     std::cos(0.03 * y * (2 - c % 2) + 0.02 * x);
                p[c] = margin ? 255 : static_cast<uint8_t>(std::lround(v));
            }
        }
    }
    return img;
}

std::vector<uint8_t> NoiseImage(int width, int height, int channels, uint32_t seed) {
    std::vector<uint8_t> img(static_cast<size_t>(width) * height * channels);
    uint32_t s = seed;
    for (auto& v : img) {
        // A linear congruential step; the top byte of the state is used, so one seed always gives
        // the same image.
        s = s * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(s >> 24);
    }
    return img;
}

std::vector<uint8_t> LayOut(const std::vector<uint8_t>& samples, int width, int height,
                            const SDataPattern& pattern, uint32_t lineBytes) {
    const bool colour = pattern.colorOrder != 2;
    const int ch = colour ? 3 : 1;
    // Colour with pixelLayout 1 gives 4 bytes per pixel with samples at offsets 1 to 3;
    // pixelLayout 0 packs 3 bytes. lineBytes must hold width times that count, plus the offset.
    const int bpp = ch + (pattern.pixelLayout == 0 ? 0 : 1);
    const int off = pattern.pixelLayout == 1 ? 1 : 0;
    // Bytes no sample is written to keep the 0xA5 filler, so padding and gaps show in the output.
    std::vector<uint8_t> out(static_cast<size_t>(lineBytes) * height, 0xA5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = &samples[(static_cast<size_t>(y) * width + x) * ch];
            uint8_t* d = &out[static_cast<size_t>(y) * lineBytes + static_cast<size_t>(x) * bpp + off];
            if (!colour) {
                d[0] = s[0];
            } else if (pattern.colorOrder == 0) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
            } else {
                // Any colorOrder other than 0 or 2 stores the three samples in reverse order.
                d[0] = s[2], d[1] = s[1], d[2] = s[0];
            }
        }
    }
    return out;
}

EncodeResult EncodeBand(const std::vector<uint8_t>& laidOut, int width, int height,
                        SDataPattern pattern, uint32_t lineBytes, int32_t chunkSize,
                        int integerForm, int fastPaths) {
    EncodeResult r;
    qz::jpeg::CJpegAPI api;
    // A negative fastPaths or integerForm leaves the API's default choice.
    if (fastPaths >= 0) api.UseFastPaths(fastPaths != 0);
    // The output buffer is never smaller than 32768 bytes, whatever chunkSize is.
    std::vector<uint8_t> buf(static_cast<size_t>(chunkSize < 32768 ? 32768 : chunkSize));
    int32_t len = 0;
    api.Open(buf.data(), &len, static_cast<int32_t>(buf.size()), width, height, &pattern,
             lineBytes, nullptr, 0);
    // The header written by Open is the first chunk in both the stream and chunkLengths.
    r.stream.insert(r.stream.end(), buf.begin(), buf.begin() + len);
    r.chunkLengths.push_back(len);
    if (integerForm >= 0) api.UseIntegerForm(static_cast<qz::jpeg::CJpegCoder::DctForm>(integerForm));
    for (int y = 0; y < height; y += api.McuLines()) {
        api.SetData(laidOut.data() + static_cast<size_t>(y) * lineBytes, chunkSize);
        for (;;) {
            int rc = api.Compress(buf.data(), &len);
            // A return of 3 ends the draining for this step, and that call's length is not
            // appended; every other return's bytes are.
            if (rc == 3) break;
            r.stream.insert(r.stream.end(), buf.begin(), buf.begin() + len);
            r.chunkLengths.push_back(len);
        }
    }
    // Close writes the trailer, recorded as the last chunk.
    api.Close(buf.data(), &len, static_cast<int32_t>(buf.size()));
    r.stream.insert(r.stream.end(), buf.begin(), buf.begin() + len);
    r.chunkLengths.push_back(len);
    return r;
}

std::map<int, std::vector<uint8_t>> LibjpegStandardHuffmanTables() {
    // Encode one 8 x 8 colour block with the defaults and read the DHT segments back.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Without optimisation libjpeg writes its standard tables rather than tables fitted to this
    // block.
    cinfo.optimize_coding = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    uint8_t row[24] = {};
    JSAMPROW rowPtr = row;
    for (int y = 0; y < 8; ++y) jpeg_write_scanlines(&cinfo, &rowPtr, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    std::map<int, std::vector<uint8_t>> tables;
    // Walks the marker segments after the start-of-image marker and stops at start of scan or at a
    // byte that is not 0xFF; the big-endian length counts its own two bytes, so the segment ends
    // at p + 2 + length.
    for (size_t p = 2; p + 4 <= size && out[p] == 0xFF && out[p + 1] != 0xDA;) {
        const size_t end = p + 2 + (static_cast<size_t>(out[p + 2]) << 8 | out[p + 3]);
        if (out[p + 1] == 0xC4) {
            // One DHT segment may hold several tables, each a class/id byte, 16 code counts and
            // then n values; the map key is that class/id byte.
            for (size_t q = p + 4; q + 17 <= end;) {
                size_t n = 0;
                for (int k = 1; k <= 16; ++k) n += out[q + k];
                tables[out[q]] = std::vector<uint8_t>(out + q, out + q + 17 + n);
                q += 17 + n;
            }
        }
        p = end;
    }
    // The buffer from jpeg_mem_dest is allocated by libjpeg with malloc and must be released with
    // free.
    free(out);
    return tables;
}

double Psnr(const std::vector<uint8_t>& samples, const std::vector<uint8_t>& decoded, int width,
            int height, int decodedWidth, int channels) {
    double se = 0;
    for (int y = 0; y < height; ++y) {
        // decodedWidth is the row length of the decoded image, which may be wider; only the first
        // width pixels of each row are compared.
        for (int x = 0; x < width * channels; ++x) {
            double d = samples[static_cast<size_t>(y) * width * channels + x] -
                       decoded[static_cast<size_t>(y) * decodedWidth * channels + x];
            se += d * d;
        }
    }
    double mse = se / (static_cast<double>(width) * height * channels);
    // Identical images give 99 instead of infinity; an MSE of 1 gives about 48.1 dB.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace qztest
