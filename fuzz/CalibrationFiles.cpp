// The calibration files a job reads, written from the input: the printer's
// calibration-ID file (<directory>/<printer>.HC1), its calibration data
// (.CA1), its head data (.BZ1, read with the BRS print-mode bit) and the
// host's calibration table file (the page record's table path). Each file
// is left out, empty or any bytes; a job of one small page through the job
// interface on the model file then meets them (the first byte chooses the
// route, the BRS bit and which files exist). Whatever the files hold, the
// job prints or fails with a code, reads nothing past a file's end, and
// gives everything back.
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FuzzJob.h"
#include "FuzzTarget.h"
#include "job/CalibPrinter.h"
#include "support/TempDir.h"

namespace {

using fuzzjob::Host;

constexpr const char* kPrinter = "fuzzprinter";
constexpr const char* kExtensions[] = {".HC1", ".CA1", ".BZ1", ".table"};

const std::string& Directory()
{
    static const std::string dir = [] {
        const std::string d = qztest::TempPath("fuzz-calib-" + std::to_string(getpid()));
        mkdir(d.c_str(), 0755);
        return d;
    }();
    return dir;
}

std::string FilePath(size_t k) { return Directory() + "/" + kPrinter + kExtensions[k]; }

void Run(FuzzInput& in)
{
    const uint8_t choice = in.U8();
    // Each file: present when its bit is set, with a 16-bit length of bytes.
    for (size_t k = 0; k < std::size(kExtensions); ++k) {
        const std::string path = FilePath(k);
        const size_t length = in.U16();
        const FuzzBytes bytes = in.Take(length);
        if ((choice >> k & 1) == 0) {
            unlink(path.c_str());
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    SetCalibPrinter(kPrinter, Directory().c_str());
    const bool pageImage = (choice & 0x10) != 0;
    fuzzjob::JobRecords records(32, 8, SRC_FORMAT_RGB, pageImage, 1, choice & 0x20 ? static_cast<uint32_t>(MW_TYPE_BRS) : 0u, 0);
    HTOLVA3 handle = nullptr;
    if (InitJob(&handle, &records.prt, &records.opt) != 0) return;
    const std::string table = FilePath(3);
    HTSTRUCT3 ht = fuzzjob::PageRecord();
    if (choice & 0x40) ht.lpSMBCalibrate_Tbl = const_cast<char*>(table.c_str());
    if (InitPage(handle, &ht) == 0) {
        std::vector<uint8_t> pixels(32 * 3 * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 29);
        tagRECT clip{0, 0, 32, 4}, band{0, 0, 32, 4};
        tagBANDBMP bitmap{32 * 3, pixels.data()};
        const int rc = BandOut(handle, &clip, &bitmap, nullptr, &band, nullptr);
        TPINFOSTRUCT end{1, rc == 0 ? 0u : 1u};
        TerminatePageEx(handle, &end);
    }
    DestroyJob(handle);
}

}  // namespace

QZ_FUZZ_MAKE_MODEL_FILE_FIRST

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18)) return 0;
    fuzzjob::ModelFile();
    FuzzInput in(data, size);
    Run(in);
    SetCalibPrinter(nullptr, nullptr);
    FuzzCheck(Host::live == 0, "every block the host handed out is back");
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    auto seed = [](uint8_t choice, const std::vector<FuzzBytes>& files) {
        FuzzBytes s = {choice};
        for (const FuzzBytes& f : files) {
            PutU16(s, static_cast<uint16_t>(f.size()));
            PutBytes(s, f);
        }
        return s;
    };
    // An ID blob whose header states its own size, calibration data and
    // head data of a few hundred bytes, a table whose size word is its
    // length.
    FuzzBytes id = {0x30, 0x10, 0x00};
    for (int i = 0; i < 16; ++i) id.push_back(static_cast<uint8_t>(i * 3));
    FuzzBytes data(300), head(200), table(64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < head.size(); ++i) head[i] = static_cast<uint8_t>(255 - i);
    table[0] = 64;
    for (size_t i = 4; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 5);
    // Every file on the raster route with the BRS bit, on the page-image
    // route, and an ID file shorter than its header says.
    return {seed(0x0F | 0x20 | 0x40, {id, data, head, table}), seed(0x1F | 0x40, {id, data, head, table}),
            seed(0x01, {FuzzBytes{0x30, 0x02, 0x00}, {}, {}, {}})};
}
