// The replay program of a fuzz target. Without arguments it runs the target
// over its fixed inputs and a fixed set of corrupted variants of each (cut
// short, bytes flipped, bytes set to 0x00 and 0xFF, repeated), then over
// every input kept in the target's corpus folder (inputs the fuzzer found);
// with --write-seeds DIR it writes the fixed and the kept inputs there as a
// starting corpus; with file arguments it runs the target over each file (a
// crash input found by the fuzzer, say).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzTarget.h"

namespace {

void Run(const FuzzBytes& input)
{
    // An empty vector's data() may be null; the target gets a valid pointer.
    static const uint8_t kNone = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &kNone : input.data(), input.size());
}

// The variants of one input: deterministic, a few dozen per input.
std::vector<FuzzBytes> Variants(const FuzzBytes& seed)
{
    std::vector<FuzzBytes> out{seed};
    const size_t n = seed.size();
    for (size_t cut : {size_t{0}, size_t{1}, n / 4, n / 2, n - (n > 0), n - (n > 7 ? 7 : n)})
        out.emplace_back(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(cut));
    if (n == 0)
        return out;
    uint32_t state = static_cast<uint32_t>(n) * 2654435761u + 1;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int k = 0; k < 24; ++k) {
        FuzzBytes v = seed;
        const size_t at = next() % n;
        switch (k % 3) {
        case 0: v[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;
        case 1: v[at] = 0x00; break;
        default: v[at] = 0xFF; break;
        }
        out.push_back(std::move(v));
    }
    FuzzBytes twice = seed;
    twice.insert(twice.end(), seed.begin(), seed.end());
    out.push_back(std::move(twice));
    return out;
}

bool ReadFile(const char* path, FuzzBytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The files of the target's corpus folder in name order (none when the
// folder does not exist).
std::vector<std::filesystem::path> KeptInputs()
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(QZ_FUZZ_CORPUS_DIR, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        std::vector<FuzzBytes> seeds = FuzzSeeds();
        for (const auto& path : KeptInputs()) {
            FuzzBytes input;
            if (!ReadFile(path.c_str(), input)) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            seeds.push_back(std::move(input));
        }
        for (size_t i = 0; i < seeds.size(); ++i) {
            const std::string path = std::string(argv[2]) + "/seed" + std::to_string(i);
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            FuzzBytes input;
            if (!ReadFile(argv[i], input)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            Run(input);
        }
        return 0;
    }
    size_t runs = 0;
    for (const FuzzBytes& seed : FuzzSeeds())
        for (const FuzzBytes& v : Variants(seed)) {
            Run(v);
            ++runs;
        }
    size_t kept = 0;
    for (const auto& path : KeptInputs()) {
        FuzzBytes input;
        if (!ReadFile(path.c_str(), input)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        Run(input);
        ++kept;
    }
    std::printf("%zu inputs replayed, %zu kept inputs\n", runs, kept);
    return 0;
}
