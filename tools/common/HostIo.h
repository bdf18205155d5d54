// What the demo programs do alike as hosts of the library: they write the
// print stream into a file, hand the library malloc and free, and read
// their input image from a binary PPM.
//
//   tools::RgbImage img;
//   std::string error;
//   if (!tools::ReadPpm("page.ppm", &img, &error)) ...
//   tools::OpenStream("out.prn");
//   qzcgStartJob(tools::WriteStream, "job");   // or tools::WriteStreamTo
//   ...
//   bool written = tools::CloseStream();
#ifndef QZ_TOOLS_COMMON_HOSTIO_H
#define QZ_TOOLS_COMMON_HOSTIO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An 8-bit RGB image, 3 bytes a pixel, rows packed.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Reads a binary PPM (P6, maximum 255, sides up to 1 << 16, at most 1 << 26
// pixels); on failure
// says why in `error`.
bool ReadPpm(const char* path, RgbImage* img, std::string* error);

// The print stream's file. The host interface's stream callback carries no
// context, so a program has one stream file at a time.
bool OpenStream(const char* path);
// The host interface's stream callback: writes the bytes, returns their
// count, or -1 when the file takes them not all (the library then fails
// the job).
int WriteStream(const void* buffer, int length);
// The job interface's spool callback: the same, the context unused.
int WriteStreamTo(void* context, const void* buffer, unsigned int length);
// Bytes written since the stream was opened.
long long StreamBytes();
// Closes the file; false when a write or the close failed (or none was open).
bool CloseStream();

// The host's allocator for the library.
void* HostAlloc(size_t bytes);
void HostFree(void* block);

}  // namespace tools

#endif
