// Writes link tables (resource type 3000) so a test can state a print mode as
// a readable list of keys and values.
//
//   qztest::LinkTableBuilder lt;
//   lt.Table(20050, {{10100, 1}, {10101, 0}});           // chain of (type, value) pairs
//   lt.Chain(20000, {{10000, 7}, qztest::MultiRef(25100)});
//   lt.MultiKey(25100, {/*key ids*/ 1, 2}, {/*types*/ 10001, 10002},
//               {{5, kAny, /*values*/ 3, 4}, {kAny, kAny, 0, 0}});
//   lt.Leaf(25200, /*default*/ 9, /*key*/ 1, {5, 6}, {50, 60});
//   lt.Leaf2(25300, 0, 3, {360, 720, 1440}, 4, {360, 720}, {/*i1 = 0*/ 1, 2, 3, /*i1 = 1*/ 4, 5, 6});
//   lt.Words(25400, {1, 2});                               // anything, e.g. truncated
//
// A chain of n records takes the table id for its first record and ids from
// kFirstAuxId upward for the rest. The tables are served from memory
// (Source(), for the evaluator alone) or written into a resource file
// (AddTo, WriteFile).
#ifndef QZ_TESTS_SUPPORT_LINKTABLEBUILDER_H
#define QZ_TESTS_SUPPORT_LINKTABLEBUILDER_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "printmode/LinkRsc.h"

namespace qztest {

class ResourceFileBuilder;

constexpr uint16_t kAny = 0xFFFF;

struct LinkPair {
    uint16_t type;
    uint16_t value;
};
// A chain record that points at a multi-key table.
inline LinkPair MultiRef(uint16_t table) { return {0, table}; }

class LinkTableBuilder {
public:
    static constexpr uint16_t kFirstAuxId = 60000;

    // A chain with one link record per pair, starting at id.
    LinkTableBuilder& Chain(uint16_t id, const std::vector<LinkPair>& records);
    // Same as Chain: reads better for a table of plain (key, value) pairs.
    LinkTableBuilder& Table(uint16_t id, const std::vector<LinkPair>& pairs) { return Chain(id, pairs); }
    // One link record with an explicit next id (for cycles and odd chains).
    LinkTableBuilder& Record(uint16_t id, uint16_t type, uint16_t value, uint16_t next);
    // Each row: the key values, then the values.
    LinkTableBuilder& MultiKey(uint16_t id, const std::vector<uint16_t>& keyIds, const std::vector<uint16_t>& types,
                               const std::vector<std::vector<uint16_t>>& rows);
    LinkTableBuilder& Leaf(uint16_t id, uint16_t fallback, uint16_t keyId, const std::vector<uint16_t>& keyValues,
                           const std::vector<uint16_t>& values);
    // grid[i1 x c0 + i0]
    LinkTableBuilder& Leaf2(uint16_t id, uint16_t fallback, uint16_t key0, const std::vector<uint16_t>& values0,
                            uint16_t key1, const std::vector<uint16_t>& values1, const std::vector<uint16_t>& grid);
    LinkTableBuilder& Words(uint16_t id, const std::vector<uint16_t>& words);
    LinkTableBuilder& Bytes(uint16_t id, std::vector<uint8_t> bytes);
    LinkTableBuilder& Remove(uint16_t id);

    const std::map<uint16_t, std::vector<uint8_t>>& Tables() const { return tables_; }
    // The tables as an evaluator that reads them from memory.
    std::unique_ptr<CLinkRscTables> Source() const;
    // Adds every table as a type-3000 entry.
    void AddTo(ResourceFileBuilder& file) const;
    // Writes a resource file holding just these tables; returns its path.
    std::string WriteFile() const;

private:
    std::map<uint16_t, std::vector<uint8_t>> tables_;
    uint16_t nextAux_ = kFirstAuxId;
};

std::vector<uint8_t> LeWords(const std::vector<uint16_t>& words);

// Indexes a resource file for the life of the object (the loader's index is
// process-wide, so one at a time).
class LoadedResourceFile {
public:
    explicit LoadedResourceFile(const std::string& path);
    ~LoadedResourceFile();
    LoadedResourceFile(const LoadedResourceFile&) = delete;
    LoadedResourceFile& operator=(const LoadedResourceFile&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

}  // namespace qztest

#endif
