/*
 * Builds link tables as little-endian 16-bit words keyed by table id, then serves them from memory
 * or writes them into a resource file. Each layout method lays out its words and hands them
 * through Words to Bytes, which stores them under the id. Chain draws the ids of its later records
 * from the builder's own counter, so successive chains take successive auxiliary ids.
 * LoadedResourceFile ties loading a resource file to the object's construction and unloading to
 * its destruction.
 */
#include "support/LinkTableBuilder.h"

#include <stdexcept>

#include "platform/ResourceFile.h"
#include "support/ResourceFileBuilder.h"

namespace qztest {

// Low byte first: 0x1234 becomes 0x34, 0x12, so the result is always twice as many bytes as there
// are words.
std::vector<uint8_t> LeWords(const std::vector<uint16_t>& words)
{
    std::vector<uint8_t> out;
    out.reserve(words.size() * 2);
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

LinkTableBuilder& LinkTableBuilder::Bytes(uint16_t id, std::vector<uint8_t> bytes)
{
    // Assignment replaces any table already stored under the id, so the last call for an id wins.
    tables_[id] = std::move(bytes);
    return *this;
}

LinkTableBuilder& LinkTableBuilder::Words(uint16_t id, const std::vector<uint16_t>& words)
{
    return Bytes(id, LeWords(words));
}

LinkTableBuilder& LinkTableBuilder::Remove(uint16_t id)
{
    tables_.erase(id);
    return *this;
}

LinkTableBuilder& LinkTableBuilder::Record(uint16_t id, uint16_t type, uint16_t value, uint16_t next)
{
    return Words(id, {type, value, next});
}

LinkTableBuilder& LinkTableBuilder::Chain(uint16_t id, const std::vector<LinkPair>& records)
{
    if (records.empty()) throw std::invalid_argument("a chain needs at least one record");
    uint16_t cur = id;
    for (size_t i = 0; i < records.size(); ++i) {
        const bool last = i + 1 == records.size();
        // Only non-last records take a counter id. With the counter at 60000, Chain(20000, three
        // pairs) writes 20000 -> 60000 -> 60001 -> kLinkAbsent and leaves the counter at 60002.
        const uint16_t next = last ? kLinkAbsent : nextAux_++;
        Record(cur, records[i].type, records[i].value, next);
        cur = next;
    }
    return *this;
}

LinkTableBuilder& LinkTableBuilder::MultiKey(uint16_t id, const std::vector<uint16_t>& keyIds,
                                             const std::vector<uint16_t>& types,
                                             const std::vector<std::vector<uint16_t>>& rows)
{
    // Header: two zero words, the row count, the key count and the value count, then the key ids
    // and types. Two keys, one type and three rows give 5 + 2 + 1 + 9 = 17 words.
    std::vector<uint16_t> w = {0, 0, static_cast<uint16_t>(rows.size()), static_cast<uint16_t>(keyIds.size()),
                               static_cast<uint16_t>(types.size())};
    w.insert(w.end(), keyIds.begin(), keyIds.end());
    w.insert(w.end(), types.begin(), types.end());
    for (const auto& row : rows) {
        // Throwing here leaves the builder without this table, since Words is only reached after
        // every row passes.
        if (row.size() != keyIds.size() + types.size()) throw std::invalid_argument("row width differs from K + V");
        w.insert(w.end(), row.begin(), row.end());
    }
    return Words(id, w);
}

LinkTableBuilder& LinkTableBuilder::Leaf(uint16_t id, uint16_t fallback, uint16_t keyId,
                                         const std::vector<uint16_t>& keyValues, const std::vector<uint16_t>& values)
{
    // Header: fallback, key count 1, key id and value count, then the key values followed by the
    // values.
    std::vector<uint16_t> w = {fallback, 1, keyId, static_cast<uint16_t>(keyValues.size())};
    w.insert(w.end(), keyValues.begin(), keyValues.end());
    w.insert(w.end(), values.begin(), values.end());
    return Words(id, w);
}

LinkTableBuilder& LinkTableBuilder::Leaf2(uint16_t id, uint16_t fallback, uint16_t key0,
                                          const std::vector<uint16_t>& values0, uint16_t key1,
                                          const std::vector<uint16_t>& values1, const std::vector<uint16_t>& grid)
{
    // Two axes, each written as key id, count and values, then the grid words after both axes.
    std::vector<uint16_t> w = {fallback, 2, key0, static_cast<uint16_t>(values0.size())};
    w.insert(w.end(), values0.begin(), values0.end());
    w.push_back(key1);
    w.push_back(static_cast<uint16_t>(values1.size()));
    w.insert(w.end(), values1.begin(), values1.end());
    w.insert(w.end(), grid.begin(), grid.end());
    return Words(id, w);
}

namespace {

class MemoryLinkTables : public CLinkRscTables {
public:
    explicit MemoryLinkTables(std::map<uint16_t, std::vector<uint8_t>> tables) : tables_(std::move(tables)) {}

protected:
    LinkWords FetchLinkTable(uint16_t id) const override
    {
        auto it = tables_.find(id);
        // An id not in the map yields a default LinkWords, which is distinct from a present table.
        if (it == tables_.end()) return {};
        // An empty table is present but holds no words.
        static const uint8_t kEmpty = 0;
        // A vector with no elements may give no usable data pointer, so an empty table points at a
        // static byte with size 0.
        const uint8_t* data = it->second.empty() ? &kEmpty : it->second.data();
        return LinkWords(data, it->second.size(), nullptr);
    }

private:
    std::map<uint16_t, std::vector<uint8_t>> tables_;
};

}  // namespace

std::unique_ptr<CLinkRscTables> LinkTableBuilder::Source() const
{
    // The map is copied, so tables added to the builder afterwards do not reach the returned
    // source.
    return std::make_unique<MemoryLinkTables>(tables_);
}

void LinkTableBuilder::AddTo(ResourceFileBuilder& file) const
{
    // The map is ordered, so entries are added in ascending id order.
    for (const auto& [id, bytes] : tables_) file.Add(id, kLinkResourceType, bytes);
}

std::string LinkTableBuilder::WriteFile() const
{
    ResourceFileBuilder file;
    AddTo(file);
    return file.Write();
}

// ok_ records whether the load returned 0; the destructor unloads whatever the outcome was.
LoadedResourceFile::LoadedResourceFile(const std::string& path) : ok_(qzs_resLoadFile(path.c_str()) == 0) {}

LoadedResourceFile::~LoadedResourceFile()
{
    qzs_resUnLoadFile();
}

}  // namespace qztest
