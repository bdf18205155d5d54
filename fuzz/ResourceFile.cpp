// The resource-file loader over a file whose bytes are the input. The input
// goes to an anonymous memory file, loaded through its /proc/self/fd path;
// every entry the file's headers name is then looked up, and the copy handed
// out must hold exactly the size reported.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "FuzzTarget.h"
#include "platform/ResourceFile.h"
#include "support/ResourceFileBuilder.h"

namespace {

constexpr size_t kHeader = qztest::ResourceFileBuilder::kFileHeaderSize;
constexpr size_t kEntryHeader = qztest::ResourceFileBuilder::kEntryHeaderSize;
constexpr int kMaxLookups = 32;

uint32_t Le32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Looks up the (id, type) of the entry headers the input holds, walking them
// as a writer lays them out, plus one key that no file holds.
void LookUpEntries(const uint8_t* data, size_t size)
{
    uint64_t at = kHeader;
    for (int n = 0; n < kMaxLookups && at + kEntryHeader <= size; ++n) {
        const uint8_t* h = data + at;
        const uint32_t entrySize = Le32(h);
        const uint32_t extra = Le32(h + 4);
        const int type = Le32(h + 8) >> 16;
        const int id = Le32(h + 12) >> 16;
        uint32_t got = 0;
        void* copy = qzs_GetResource(id, type, &got);
        if (copy != nullptr) {
            // Reading the whole copy is what the sanitizer checks.
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < got; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t*>(copy)[i]);
            qzs_FreeResource(copy);
        }
        at += kEntryHeader + uint64_t{entrySize} + qztest::ResourceFileBuilder::Pad(entrySize, extra);
    }
    qzs_FreeResource(qzs_FindResource(0xFFFF, 0xFFFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("qz-fuzz-resource", 0);
    FuzzCheck(fd >= 0, "memory file made");
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        FuzzCheck(n > 0, "memory file written");
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (qzs_resLoadFile(path.c_str()) == 0) LookUpEntries(data, size);
    qzs_resUnLoadFile();
    close(fd);
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    std::vector<FuzzBytes> seeds;
    qztest::ResourceFileBuilder b;
    b.Add(105, 2000, {1, 2, 3}).Extra(1);
    b.AddText(20001, 3000, "table");
    b.Add(7, 4000, FuzzBytes(40, 0x5A)).Flags(0, 1);
    b.Add(8, 4000, {});
    seeds.push_back(b.Bytes());
    b.DeclaredSize(0x7FFFFFF0);
    seeds.push_back(b.Bytes());
    qztest::ResourceFileBuilder cut;
    cut.Add(1, 1, FuzzBytes(100, 1)).Add(2, 2, {9}).TruncateTo(kHeader + kEntryHeader + 50);
    seeds.push_back(cut.Bytes());
    return seeds;
}
