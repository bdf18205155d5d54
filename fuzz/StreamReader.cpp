// qz_streaminfo's reader on untrusted print streams: parsed, each raster
// page decoded under every reading the search tries, each page-image page's
// objects decoded and placed, the dot counts held against the stream's own.
// The first input byte gives the reading asked for (bits 0-3 the pitch, 0
// to search; bit 7 layered colours); the rest is the stream. The reader runs
// with its own limits, as in the tool: its memory follows the rows a stream
// carries, however far apart it places them.
#include <string>

#include "FuzzJob.h"
#include "FuzzTarget.h"
#include "StreamReader.h"
#include "support/HandPageImageJob.h"

namespace {

FuzzBytes& Captured()
{
    static FuzzBytes bytes;
    return bytes;
}

int Capture(const void* data, int length)
{
    if (length > 0)
        Captured().insert(Captured().end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    return length;
}

// A page of ramps printed on the model with the given medium and speed: the
// stream the library writes.
FuzzBytes PrintedStream(const char* media, const char* highSpeed)
{
    Captured().clear();
    const qzcgCallbacks callbacks = fuzzjob::Host::Callbacks();
    if (qzcgInitialize("fuzz", &callbacks) != QZCG_OK) return {};
    qzcgSetResource(QZCG_RESOURCE_FILE, fuzzjob::ModelFile().c_str());
    const std::pair<const char*, const char*> options[] = {
        {"MediaType", media}, {"PageSize", "A4_ASF"}, {"Color", "Color"}, {"HighSpeed", highSpeed}};
    for (const auto& [key, value] : options) qzcgSetPrintOption(key, value);
    if (qzcgStartJob(Capture, "fuzz") == QZCG_OK) {
        constexpr int kWidth = 24, kHeight = 12;
        if (qzcgStartPage() == QZCG_OK) {
            uint8_t row[kWidth * 3];
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth * 3; ++x) row[x] = static_cast<uint8_t>(x * 10 + y * 20);
                qzcgRasterOut(row, sizeof row, kWidth);
            }
            qzcgEndPage(0);
        }
        qzcgEndJob();
    }
    qzcgRelease();
    return Captured();
}

}  // namespace

QZ_FUZZ_MAKE_MODEL_FILE_FIRST

std::vector<FuzzBytes> FuzzSeeds()
{
    std::vector<FuzzBytes> seeds;
    // One pass, four passes two lines apart, layered colours, one bit a
    // dot, the direct band engine; each searched for, and the four-pass one
    // also with a pitch given.
    const std::pair<const char*, const char*> jobs[] = {{"PP_CAD_Speed", "On"},
                                                        {"PP_CAD_Speed", "Off"},
                                                        {"LightCoated_CAD_Speed", "Off"},
                                                        {"Tracing_Std_Quality", "On"},
                                                        {"HeavyCoated_CAD_Speed", "On"}};
    for (const auto& [media, highSpeed] : jobs) {
        FuzzBytes seed{0};
        const FuzzBytes stream = PrintedStream(media, highSpeed);
        seed.insert(seed.end(), stream.begin(), stream.end());
        seeds.push_back(seed);
    }
    seeds.push_back(seeds[1]);
    seeds.back()[0] = 4;
    // Page-image jobs: 8- and 12-bit JPEG objects and RHV2 objects beside
    // each other, and JPEG objects whose SOF or SOS is empty or whose frame
    // is far larger than the object.
    const auto pageImage = [&seeds](uint32_t width, uint32_t height, const std::vector<qztest::ImageObjectBytes>& objects) {
        FuzzBytes seed{0};
        const FuzzBytes job = qztest::HandPageImageJob(width, height, objects);
        seed.insert(seed.end(), job.begin(), job.end());
        seeds.push_back(seed);
    };
    pageImage(4820, 6876, {qztest::JpegObject(0, 0, 24, 16, false), qztest::JpegObject(24, 0, 16, 16, false)});
    pageImage(4820, 6876, {qztest::JpegObject(0, 0, 24, 9, true), qztest::JpegObject(0, 9, 24, 9, true)});
    pageImage(4820, 6876, {qztest::Rhv2Object(0, 0, 20, 12), qztest::Rhv2Object(20, 4, 9, 8)});
    pageImage(16, 16, {qztest::HandJpeg(16, 16, {0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x02, 0xFF, 0xD9})});
    pageImage(16, 16, {qztest::HandJpeg(16, 16, {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9})});
    pageImage(16, 16, {qztest::HandJpeg(16, 16, {0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x11, 12,   0x3E, 0x80, 0x3E,
                                                 0x80, 3,    1,    0x11, 0,    2,    0x11, 0,    3,    0x11,
                                                 0,    0xFF, 0xDA, 0x00, 0x0C, 3,    1,    0,    2,    0,
                                                 3,    0,    0,    63,   0,    0xFF, 0xD9})});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t ask = in.U8();
    streaminfo::ReadOptions options;
    options.request = {ask & 0x0F, (ask & 0x80) != 0};
    // Read where it lies, as the tool reads a mapped file.
    const jobstream::ByteView stream(in.Rest(), in.Left());
    streaminfo::StreamReport report;
    std::string text;
    const streaminfo::ReadStatus status = streaminfo::Inspect("fuzz.prn", stream, options, &text, &report);
    FuzzCheck(status == streaminfo::kReadClean || status == streaminfo::kReadFailed ||
                  status == streaminfo::kReadProblems,
              "a known status");
    FuzzCheck((status == streaminfo::kReadFailed) == !report.failure.empty(), "a failure says why, and only then");
    FuzzCheck(report.files.empty(), "no preview without a prefix");
    return 0;
}
