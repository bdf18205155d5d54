// Reader of page-image command streams: splits the bytes into
// commands (ESC, class, big-endian length, name, tagged big-endian fields;
// a `dsnd` followed by its data) and gathers each image object: its `mkim`
// values, its `proc`, and the data of the `dsnd` commands up to the one
// with status 1.
#ifndef QZ_TOOLS_JOBSTREAM_PAGEIMAGESTREAM_H
#define QZ_TOOLS_JOBSTREAM_PAGEIMAGESTREAM_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jobstream {

struct JobItem;

struct PageImageCommand {
    char cls = 0;                     // 'm', 'p', 'o' or 'd'
    std::string name;                 // "mkim", "dsnd", ...
    std::map<char, uint32_t> fields;  // tag -> value
    std::vector<uint8_t> data;        // the bytes after a dsnd
};

// Reads `make`, `proc`, `endp`, `term`, `mkim` and `dsnd` commands; false
// with a reason on anything else or on a command that runs past the end.
bool ParsePageImageStream(const uint8_t* p, std::size_t n, std::vector<PageImageCommand>* out,
                          std::string* error);

struct PageImageObject {
    uint32_t d = 0, x = 0, y = 0, w = 0, h = 0, j = 0;  // mkim values
    bool proceeded = false;                              // proc after mkim
    std::vector<uint16_t> statuses;                      // of every dsnd
    std::vector<uint32_t> lengths;
    std::vector<std::vector<uint8_t>> chunks;            // data of every dsnd
    std::vector<uint8_t> data;                           // all chunks joined
    bool closed = false;                                 // a dsnd with status 1 came
};

// Reads the tagged big-endian fields of a command's parameter bytes; false
// with a reason on an unknown tag or a field cut short.
bool ParsePageImageFields(const std::string& name, const uint8_t* p, std::size_t n, std::map<char, uint32_t>* fields,
                          std::string* error);

// The page-image items of a whole job (ParseJobStream) as commands:
// `make`, `proc`, `endp`, `term`, `mkim` and `dsnd` with their fields and
// data; the quality and screen-table commands are left out.
bool PageImageCommandsOf(const std::vector<JobItem>& items, std::vector<PageImageCommand>* out, std::string* error);

// Groups the commands into objects; false when a dsnd comes outside an
// object, an object is not closed, or an object has no proc.
bool PageImageObjects(const std::vector<PageImageCommand>& commands,
                      std::vector<PageImageObject>* out, std::string* error);

}  // namespace jobstream

#endif
