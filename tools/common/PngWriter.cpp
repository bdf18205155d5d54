#include "PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <new>

#include "HostIo.h"

namespace tools {

namespace {

void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Length, type, data, and the CRC of type and data.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBe32(out, static_cast<uint32_t>(crc));
}

// One deflate state for all the images a run writes, reset for each (the
// same bytes as a new one): a new one a time allocated and cleared a
// quarter of a megabyte, most of the time a run of many small previews spent
// in zlib.
class Deflater {
public:
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater()
    {
        if (ready_) deflateEnd(&z_);
    }

    // The state ready for a new image; null when zlib fails otherwise than
    // for memory, which is thrown as anywhere else.
    z_stream* Fresh()
    {
        if (ready_) return deflateReset(&z_) == Z_OK ? &z_ : nullptr;
        z_ = z_stream{};
        if (const int rc = deflateInit(&z_, 6); rc != Z_OK) {
            if (rc == Z_MEM_ERROR) throw std::bad_alloc();
            return nullptr;
        }
        ready_ = true;
        return &z_;
    }

private:
    z_stream z_{};
    bool ready_ = false;
};

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) ||
        pixels.size() != static_cast<size_t>(width) * height * channels)
        return {};
    // Each row behind its filter byte 0 (none), deflated row by row: no
    // copy of the image is made.
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    thread_local Deflater deflater;
    z_stream* const state = deflater.Fresh();
    if (state == nullptr) return {};
    z_stream& z = *state;
    // Room for the worst case, left as it is: only what deflate writes is
    // touched (a large preview of a blank page packs to a few kilobytes).
    const uLong room = deflateBound(&z, static_cast<uLong>((rowBytes + 1) * height));
    const std::unique_ptr<uint8_t[]> out = std::make_unique_for_overwrite<uint8_t[]>(room);
    z.next_out = out.get();
    z.avail_out = static_cast<uInt>(room);
    uint8_t filter = 0;
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        z.next_in = &filter;
        z.avail_in = 1;
        ok = deflate(&z, Z_NO_FLUSH) == Z_OK;
        z.next_in = const_cast<uint8_t*>(pixels.data() + static_cast<size_t>(y) * rowBytes);
        z.avail_in = static_cast<uInt>(rowBytes);
        ok = ok && deflate(&z, Z_NO_FLUSH) == Z_OK && z.avail_in == 0;
    }
    ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
    const std::vector<uint8_t> packed(out.get(), out.get() + (ok ? z.total_out : 0));
    if (!ok) return {};

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    // 8 bits a sample, colour type 0 (gray) or 2 (RGB), deflate, no
    // filtering method beyond the default, not interlaced.
    header.insert(header.end(), {8, static_cast<uint8_t>(channels == 1 ? 0 : 2), 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels,
              std::string* why)
{
    std::string reason = "the image cannot be encoded";
    const std::vector<uint8_t> png = EncodePng(width, height, channels, pixels);
    const bool ok = !png.empty() && WriteFile(path, png, &reason);
    if (!ok && why != nullptr) *why = reason;
    return ok;
}

bool WritePnmAndPng(const std::string& stem, int width, int height, int channels, const std::vector<uint8_t>& pixels,
                    std::string* fault)
{
    const std::string pnm = stem + (channels == 1 ? ".pgm" : ".ppm"), png = stem + ".png";
    // The two stand or fall together.
    OutputGroup pair;
    std::string why = pnm + ": the image's pixels do not match its size";
    bool ok = (channels == 1 || channels == 3) && pixels.size() == static_cast<size_t>(width) * height * channels;
    if (ok) {
        const std::string header =
            (channels == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        // The header, then the pixels as they are (CloseOutput says why a
        // write failed).
        FILE* file = OpenOutput(pnm, &why);
        ok = file != nullptr;
        if (ok) {
            if (PutBytes(file, header.data(), header.size())) PutBytes(file, pixels.data(), pixels.size());
            ok = CloseOutput(file, &why);
        }
        if (!ok) why = pnm + ": " + why;
    }
    if (ok && !WritePng(png, width, height, channels, pixels, &why)) {
        why = png + ": " + why;
        ok = false;
    }
    ok = ok && pair.Commit(&why);
    if (!ok && fault != nullptr) *fault = why;
    return ok;
}

}  // namespace tools
