#include "HostIo.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace tools {

namespace {

struct StreamFile {
    FILE* file = nullptr;
    long long written = 0;
    bool failed = false;
};

StreamFile g_stream;

// Larger images are refused rather than allocated (64 Mpx, 192 MB).
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// The next header number of a PPM, past blanks and comments; exactly one
// blank ends it (the header's last number is followed by the pixels).
bool PpmNumber(FILE* f, int* value)
{
    int c = std::fgetc(f);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(f);
        c = std::fgetc(f);
    }
    if (c < '0' || c > '9') return false;
    long v = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(f))
        if ((v = v * 10 + (c - '0')) > 1 << 16) return false;
    *value = static_cast<int>(v);
    return std::isspace(c);
}

}  // namespace

bool ReadPpm(const char* path, RgbImage* img, std::string* error)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        *error = std::string("cannot open ") + path;
        return false;
    }
    char magic[2] = {};
    int maxValue = 0;
    bool ok = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && magic[1] == '6' && PpmNumber(f, &img->width) &&
              PpmNumber(f, &img->height) && PpmNumber(f, &maxValue) && maxValue == 255 && img->width > 0 &&
              img->height > 0 && int64_t{img->width} * img->height <= kMaxPixels;
    if (ok) {
        img->rgb.resize(static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 3);
        ok = std::fread(img->rgb.data(), 1, img->rgb.size(), f) == img->rgb.size();
    }
    std::fclose(f);
    if (!ok) *error = std::string(path) + " is not a binary 8-bit PPM (P6, maximum 255)";
    return ok;
}

bool OpenStream(const char* path)
{
    if (g_stream.file != nullptr) return false;
    g_stream = StreamFile{};
    g_stream.file = std::fopen(path, "wb");
    return g_stream.file != nullptr;
}

int WriteStream(const void* buffer, int length)
{
    if (length <= 0) return 0;
    if (g_stream.file == nullptr || buffer == nullptr ||
        std::fwrite(buffer, 1, static_cast<size_t>(length), g_stream.file) != static_cast<size_t>(length)) {
        g_stream.failed = true;
        return -1;
    }
    g_stream.written += length;
    return length;
}

int WriteStreamTo(void*, const void* buffer, unsigned int length)
{
    if (length > static_cast<unsigned int>(INT_MAX)) {
        g_stream.failed = true;
        return -1;
    }
    return WriteStream(buffer, static_cast<int>(length));
}

long long StreamBytes() { return g_stream.written; }

bool CloseStream()
{
    if (g_stream.file == nullptr) return false;
    const bool closed = std::fclose(g_stream.file) == 0;
    g_stream.file = nullptr;
    return closed && !g_stream.failed;
}

void* HostAlloc(size_t bytes) { return std::malloc(bytes); }
void HostFree(void* block) { std::free(block); }

}  // namespace tools
