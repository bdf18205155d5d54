// Resource file loader: indexes the job's resource file once and hands out
// copies of its entries by (id, type); also the error printer and the clock
// reader that live beside it.
//
// Container (little-endian): a 32-byte file header that is not read, then
// entries of a 32-byte header {u32 size, u32 extra, u32 type<<16 | flag B,
// u32 id<<16 | flag A, 16 bytes not read}, the size data bytes and
// pad = (4 - (size + extra) % 4) % 4 bytes. Entries with a zero flag are
// stepped over but not indexed. Problems are reported on standard error in
// messages beginning "RES MGR : ": a file that loads without a whole index
// gets one line that names it and says why (empty, shorter than its header
// or its index, not a resource file, no resources), and keys print as the
// unsigned 16-bit values they are compared as.
#ifndef QZ_PLATFORM_RESOURCEFILE_H
#define QZ_PLATFORM_RESOURCEFILE_H

#include <cstdint>

// Index node: one indexed entry, in file order.
struct qzsResIndexEntry {
    uint16_t id;
    uint16_t type;
    uint64_t offset;  // file offset of the entry's data
    uint32_t size;    // data bytes
};

// Builds the process-wide index (any previous one is released first).
// 0 success, -1 the file cannot be opened (also a null path, a path longer
// than 255 characters, or something that is not a regular file), -2 out of memory.
int qzs_resLoadFile(const char* path);
// The same results, but the file is opened and indexed before anything is
// dropped: only a file that indexed replaces the index (and the file that
// lookups read); a refused one leaves both as they were.
int qzs_resReplaceFile(const char* path);
// Frees the index; returns 0.
int qzs_resUnLoadFile();
// A newly allocated, zero-initialised copy of the first entry with this
// (id, type), keys compared as 16-bit values; null when absent or unreadable.
void* qzs_FindResource(int id, int type);
// The same; also stores the number of bytes read in *size (when size is not null).
void* qzs_GetResource(int id, int type, uint32_t* size);
// Frees a copy returned above (null ignored); returns 0.
int qzs_FreeResource(void* data);
void* qzs_LoadResource(void* handle, void* data);
void* qzs_LockResource(void* data);

// printf-style message to standard error, flushed at once.
void err_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// {year, month 1-12, day of week 0-6 (0 = Sunday), day, hour, minute, second, 0}
// from the local clock.
void GetLocalTime(uint16_t out[8]);

#endif
