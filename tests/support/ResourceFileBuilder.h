// Writes resource files byte for byte, well-formed or deliberately broken.
//
// Layout written (all integers little-endian):
//   32-byte file header (zeros)
//   per entry: 32-byte header {u32 size, u32 extra, u32 type<<16 | flagB,
//              u32 id<<16 | flagA, 16 zero bytes}, the data bytes, then
//              pad = (4 - (size + extra) % 4) % 4 zero bytes
//   optional raw trailing bytes, then an optional cut to a given length.
//
// Typical use:
//   qztest::ResourceFileBuilder b;
//   b.Add(105, 2000, {1, 2, 3}).Extra(1);   // knobs act on the last entry
//   b.AddText(20001, 3000, "table");
//   std::string path = b.Write();           // fresh file in the test's temp dir
//   std::vector<uint8_t> bytes = b.Bytes();
//
// Knobs for malformed files: Flags (0 skips the entry), Extra (any value),
// DeclaredSize (size field that disagrees with the bytes written, e.g. huge),
// AppendRaw (stray bytes after the last entry), TruncateTo (cut the file).
#ifndef QZ_TESTS_SUPPORT_RESOURCEFILEBUILDER_H
#define QZ_TESTS_SUPPORT_RESOURCEFILEBUILDER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qztest {

class ResourceFileBuilder {
public:
    static constexpr size_t kFileHeaderSize = 32;
    static constexpr size_t kEntryHeaderSize = 32;

    // Appends an entry with flags A and B of 1 and extra 0.
    ResourceFileBuilder& Add(uint16_t id, uint16_t type, std::vector<uint8_t> data);
    // Appends an entry whose data are the characters of text (no terminator).
    ResourceFileBuilder& AddText(uint16_t id, uint16_t type, std::string_view text);

    // Knobs on the last added entry.
    ResourceFileBuilder& Extra(uint32_t extra);
    ResourceFileBuilder& Flags(uint16_t flagA, uint16_t flagB);
    // Writes this size field instead of the data length; the pad follows the
    // declared size, the bytes written stay the data given.
    ResourceFileBuilder& DeclaredSize(uint32_t size);

    // Whole-file knobs.
    ResourceFileBuilder& AppendRaw(std::vector<uint8_t> bytes);
    ResourceFileBuilder& TruncateTo(size_t length);

    // Number of pad bytes after an entry of this size and extra.
    static size_t Pad(uint64_t size, uint64_t extra) { return static_cast<size_t>((4 - (size + extra) % 4) % 4); }

    std::vector<uint8_t> Bytes() const;
    // Offset in Bytes() of entry index's data (before any cut).
    size_t DataOffset(size_t index) const;
    // Writes Bytes() to a new file in the test's temp dir; returns its path.
    std::string Write() const;
    void WriteTo(const std::string& path) const;

private:
    struct Entry {
        uint16_t id = 0;
        uint16_t type = 0;
        std::vector<uint8_t> data;
        uint32_t extra = 0;
        uint16_t flagA = 1;
        uint16_t flagB = 1;
        std::optional<uint32_t> declaredSize;
        uint32_t SizeField() const { return declaredSize ? *declaredSize : static_cast<uint32_t>(data.size()); }
    };
    Entry& Last();

    std::vector<Entry> entries_;
    std::vector<uint8_t> trailer_;
    std::optional<size_t> truncate_;
};

}  // namespace qztest

#endif
