// A whole job through qzcg* on a mutated model resource file: the input's
// first bytes choose the weave (medium and speed), the halftone (Mode) and
// the rows of the one small page, the rest is the resource file. So the
// resource index, the print-mode link tables, the halftone engine's index,
// LUT, SML and dither resources, the data-set builders and the pass
// engine's resource 256 are read together, as a job meets them. Seeded
// with the generated model, its resources stored plain (so that a mutation
// changes one field) and compressed. Whatever the file holds, the job
// either prints or fails with a code, and gives back everything it took.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "FuzzJob.h"
#include "FuzzTarget.h"
#include "support/ResourceFileBuilder.h"
#include "support/TempDir.h"

namespace {

using fuzzjob::Host;

constexpr size_t kHeader = 4;  // weave, halftone, rows, row pattern
constexpr const char* kModes[] = {"Q-Std", "CAD", "GIS", "NoCMM"};

const std::string& FilePath()
{
    static const std::string path = qztest::TempPath("fuzz-job-" + std::to_string(getpid()) + ".rsc");
    return path;
}

bool WriteFile(const uint8_t* data, size_t size)
{
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

void PrintJob(FuzzInput& in)
{
    const qztest::ModelWeave& weave = qztest::kModelWeaves[in.U8() % qztest::kModelWeaves.size()];
    const char* mode = kModes[in.U8() % std::size(kModes)];
    const int rows = 1 + in.U8() % 8;
    const uint8_t pattern = in.U8();
    const qzcgCallbacks callbacks = Host::Callbacks();
    if (qzcgInitialize("fuzz", &callbacks) != QZCG_OK) return;
    qzcgSetResource(QZCG_RESOURCE_FILE, FilePath().c_str());
    qzcgSetPrintOption("MediaType", weave.mediaType);
    qzcgSetPrintOption("HighSpeed", weave.highSpeed);
    qzcgSetPrintOption("Color", "Color");
    qzcgSetPrintOption("Mode", mode);
    qzcgSetPrintOption("PageSize", "custom.4x5in");
    if (qzcgStartJob(Host::Stream, "fuzz") == QZCG_OK) {
        if (qzcgStartPage() == QZCG_OK) {
            // Rows of 24 pixels: white, the eight corner colours and a ramp.
            uint8_t row[24 * 3];
            int rc = QZCG_OK;
            for (int y = 0; y < rows && rc == QZCG_OK; ++y) {
                for (int x = 0; x < 24; ++x)
                    for (int c = 0; c < 3; ++c)
                        row[x * 3 + c] = static_cast<uint8_t>(x < 8 ? ((x + y + pattern) >> c & 1) * 255 : (x * 11 + c * pattern));
                rc = qzcgRasterOut(row, sizeof row, 24);
            }
            qzcgEndPage(rc == QZCG_OK ? 0 : 1);
        }
        qzcgEndJob();
    }
    qzcgRelease();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader || size > (4u << 20)) return 0;
    if (!WriteFile(data + kHeader, size - kHeader)) return 0;
    FuzzInput in(data, kHeader);
    PrintJob(in);
    FuzzCheck(Host::live == 0, "every block the host handed out is back");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    auto seed = [](uint8_t weave, uint8_t mode, bool compressed) {
        qztest::ResourceFileBuilder file;
        qztest::AddModelResources(file, {.passResource = true, .exactLut = false, .inkOnWhite = false}, compressed);
        FuzzBytes s = {weave, mode, 3, 5};
        PutBytes(s, file.Bytes());
        return s;
    };
    // The plain file with the one-pass weave and matrix dither, and with the
    // split-footer weave and hybrid error diffusion; the compressed file
    // with the four-pass weave (the weave byte reaches the others).
    std::vector<FuzzBytes> seeds = {seed(0, 0, false), seed(2, 1, false), seed(1, 0, true)};
    return seeds;
}
