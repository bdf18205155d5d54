/*
 * Assembles a resource file in memory from a list of entries, a raw trailer and an optional cut,
 * and writes it to disk. Add and AddText append entries, and the knob methods change only the most
 * recent one, so every knob must follow an Add. Bytes writes the header, then each entry with its
 * padding, then the trailer, and applies the cut last. DataOffset walks the same layout to find
 * where an entry's data begins.
 */
#include "support/ResourceFileBuilder.h"

#include <fstream>
#include <stdexcept>

#include "support/TempDir.h"

namespace qztest {
namespace {

void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

ResourceFileBuilder& ResourceFileBuilder::Add(uint16_t id, uint16_t type, std::vector<uint8_t> data)
{
    Entry e;
    e.id = id;
    e.type = type;
    e.data = std::move(data);
    entries_.push_back(std::move(e));
    return *this;
}

ResourceFileBuilder& ResourceFileBuilder::AddText(uint16_t id, uint16_t type, std::string_view text)
{
    return Add(id, type, std::vector<uint8_t>(text.begin(), text.end()));
}

ResourceFileBuilder::Entry& ResourceFileBuilder::Last()
{
    // A knob called before any Add throws, instead of indexing an empty vector.
    if (entries_.empty()) throw std::logic_error("ResourceFileBuilder: knob before any entry");
    return entries_.back();
}

ResourceFileBuilder& ResourceFileBuilder::Extra(uint32_t extra)
{
    Last().extra = extra;
    return *this;
}

ResourceFileBuilder& ResourceFileBuilder::Flags(uint16_t flagA, uint16_t flagB)
{
    Last().flagA = flagA;
    Last().flagB = flagB;
    return *this;
}

ResourceFileBuilder& ResourceFileBuilder::DeclaredSize(uint32_t size)
{
    Last().declaredSize = size;
    return *this;
}

ResourceFileBuilder& ResourceFileBuilder::AppendRaw(std::vector<uint8_t> bytes)
{
    trailer_.insert(trailer_.end(), bytes.begin(), bytes.end());
    return *this;
}

ResourceFileBuilder& ResourceFileBuilder::TruncateTo(size_t length)
{
    truncate_ = length;
    return *this;
}

std::vector<uint8_t> ResourceFileBuilder::Bytes() const
{
    std::vector<uint8_t> out(kFileHeaderSize, 0);
    for (const Entry& e : entries_) {
        PutLe32(out, e.SizeField());
        PutLe32(out, e.extra);
        // The type goes in the upper 16 bits and flagB in the lower 16; for example, type 2000
        // with flagB 1 gives 0x07D00001.
        PutLe32(out, uint32_t{e.type} << 16 | e.flagB);
        PutLe32(out, uint32_t{e.id} << 16 | e.flagA);
        out.insert(out.end(), 16, 0);
        out.insert(out.end(), e.data.begin(), e.data.end());
        // The pad comes from the size field, not from the bytes written, so with DeclaredSize it
        // follows the declared value. For example, 3 data bytes with extra 0 get 1 pad byte, and
        // with extra 1 they get none.
        out.insert(out.end(), Pad(e.SizeField(), e.extra), 0);
    }
    out.insert(out.end(), trailer_.begin(), trailer_.end());
    // A cut at or beyond the current length leaves the bytes unchanged.
    if (truncate_ && *truncate_ < out.size()) out.resize(*truncate_);
    return out;
}

size_t ResourceFileBuilder::DataOffset(size_t index) const
{
    size_t off = kFileHeaderSize;
    for (size_t i = 0; i < entries_.size(); ++i) {
        off += kEntryHeaderSize;
        if (i == index) return off;
        // Skips over the data and pad just as Bytes lays them out. The trailer and the cut play no
        // part here, and an index past the last entry throws.
        off += entries_[i].data.size() + Pad(entries_[i].SizeField(), entries_[i].extra);
    }
    throw std::out_of_range("ResourceFileBuilder: no such entry");
}

std::string ResourceFileBuilder::Write() const
{
    std::string path = TempPath("res");
    WriteTo(path);
    return path;
}

void ResourceFileBuilder::WriteTo(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Bytes();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checking the stream state after the write catches both a failed open and a failed write.
    if (!f) throw std::runtime_error("ResourceFileBuilder: cannot write " + path);
}

}  // namespace qztest
