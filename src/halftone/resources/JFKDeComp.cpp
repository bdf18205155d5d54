// Container of compressed halftone-engine resources and the planar LUT
// re-ordering.
#include "halftone/resources/JFKDeComp.h"

#include <cstring>

#include "codec/rdm/RdmDecoder.h"
#include "halftone/resources/JFKByteOrder.h"

struct JFKDeCompWork {
  RdmCodeModel model;
};

namespace {

constexpr uint8_t kSignature[8] = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C, 0xB9};
constexpr uint8_t kPlanarLastByte = 0xBA;
constexpr uint64_t kSignatureSize = 8;
constexpr uint64_t kHeaderSize = 12;     // signature + stream length
constexpr uint64_t kLengthFieldSize = 4;  // decoded length in front of the code bits

enum class Container { None, Plain, Planar };

Container Identify(const uint8_t* r, uint64_t size) {
  if (size < kSignatureSize || std::memcmp(r, kSignature, 7) != 0) return Container::None;
  if (r[7] == kSignature[7]) return Container::Plain;
  if (r[7] == kPlanarLastByte) return Container::Planar;
  return Container::None;
}

// Decodes a stream whose length field has been checked; Ok only when exactly
// the decoded length was produced.
bool DecodeStream(JFKDeCompWork* work, const uint8_t* stream, uint64_t length, uint8_t* out,
                  uint64_t capacity, uint32_t decoded) {
  const RdmResult r = RDM_Decode(work->model, stream + kLengthFieldSize,
                                 length - kLengthFieldSize, out, capacity, decoded);
  return r.status == RdmStatus::Ok && r.produced == decoded;
}

// Where the plane-ordered table of a decoded LUT lies.
struct LutTable {
  uint64_t offset;
  uint64_t size;   // T = entry size x entries
  uint32_t entry;  // c
};

bool Digit(uint8_t b, const char* allowed) { return b != 0 && std::strchr(allowed, b) != nullptr; }

// Finds the table of a decoded LUT of either recognised layout; false when
// the data is not such a LUT or its table does not lie inside the data.
bool FindLutTable(const uint8_t* d, uint64_t n, LutTable* t) {
  if (n < 17 || d[0] != 'Q' || d[1] != 'Z') return false;
  uint64_t start = 0;
  uint64_t entries = 1;
  uint32_t entry = 0;
  if (d[14] == '2' || d[14] == ' ') {
    // Grid sizes at 72-74, entry size at 75, grid positions, then the table.
    if (!Digit(d[15], "123") || n < 76) return false;
    entry = d[75];
    start = 76;
    for (int a = 0; a < 3; ++a) {
      start += d[72 + a];
      entries *= d[72 + a];
    }
  } else {
    if (d[15] != '5' || d[16] != '5') return false;
    // Directory of 4-byte steps from offset 16: the "clut" tag, then the
    // chunk's LE32 offset.
    uint64_t chunk = 0;
    bool found = false;
    for (uint64_t o = 16; o + 8 <= n; o += 4) {
      if (std::memcmp(d + o, "clut", 4) == 0) {
        chunk = LeToUint32(d + o + 4);
        found = true;
        break;
      }
    }
    if (!found || chunk + 7 > n || std::memcmp(d + chunk, "clut", 4) != 0) return false;
    const int dims = d[chunk + 4];
    if ((dims != 3 && dims != 4) || chunk + 7 + static_cast<uint64_t>(dims) > n) return false;
    entry = d[chunk + 5];
    // The table follows the chunk's fixed header (10 bytes for 3D, 11 for
    // 4D), c bytes and the grid positions.
    start = chunk + (dims == 3 ? 10 : 11) + entry;
    for (int a = 0; a < dims; ++a) {
      start += d[chunk + 7 + a];
      entries *= d[chunk + 7 + a];
    }
  }
  if (entry == 0) return false;
  t->entry = entry;
  t->size = entries * entry;  // at most 255^5: no overflow in 64 bits
  t->offset = start;
  // The table must lie inside the decoded data, not merely be no larger.
  return t->size % entry == 0 && t->size <= n && start <= n - t->size;
}

// Rewrites a table of c planes of E bytes so that entry i's c bytes lie
// together: new[i * c + j] = old[j * E + i].
int Interleave(uint8_t* table, const LutTable& t, JFKMemMgr* mgr) {
  if (t.size == 0) return 0;
  auto* planes = static_cast<uint8_t*>(JFKAllocMem(mgr, static_cast<uint32_t>(t.size)));
  if (planes == nullptr) return kJFKDeCompErrAlloc;
  std::memcpy(planes, table, t.size);
  const uint64_t entries = t.size / t.entry;
  for (uint32_t j = 0; j < t.entry; ++j) {
    const uint8_t* plane = planes + j * entries;
    for (uint64_t i = 0; i < entries; ++i) table[i * t.entry + j] = plane[i];
  }
  JFKFreeMem(mgr, planes);
  return 0;
}

}  // namespace

int JFKDeCompNew(JFKDeCompWork** work, JFKMemMgr* mgr) {
  if (work == nullptr || mgr == nullptr) return kJFKDeCompErrNull;
  auto* w = static_cast<JFKDeCompWork*>(JFKAllocMem(mgr, sizeof(JFKDeCompWork)));
  if (w == nullptr) return kJFKDeCompErrAlloc;
  *work = w;
  return 0;
}

int JFKDeCompDelete(JFKDeCompWork* work, JFKMemMgr* mgr) {
  if (work == nullptr || mgr == nullptr) return kJFKDeCompErrNull;
  return static_cast<int>(JFKFreeMem(mgr, work));
}

int JFKDeComp(JFKDeCompWork* work, void* resource, uint32_t size, void** result, JFKMemMgr* mgr) {
  if (work == nullptr || resource == nullptr || result == nullptr || mgr == nullptr)
    return kJFKDeCompErrDecode;
  const auto* r = static_cast<const uint8_t*>(resource);
  const Container kind = Identify(r, size);
  if (kind == Container::None) {
    *result = resource;
    return 0;
  }
  // Every field is read only when the resource holds it, and the stream
  // must lie inside the resource.
  if (size < kHeaderSize + kLengthFieldSize) return kJFKDeCompErrDecode;
  const uint64_t length = LeToUint32(r + kSignatureSize);
  if (length < kLengthFieldSize || length > size - kHeaderSize) return kJFKDeCompErrDecode;
  const uint32_t decoded = LeToUint32(r + kHeaderSize);
  // A length the code bits cannot reach is refused before its block is
  // allocated: a few damaged bytes must not ask the host for gigabytes.
  if (decoded > RDM_MaxDecodedLength(length - kLengthFieldSize)) return kJFKDeCompErrDecode;
  const uint64_t blockSize = uint64_t{decoded} + kJFKDeCompExtraBytes;
  if (blockSize > UINT32_MAX) return kJFKDeCompErrDecode;
  auto* out = static_cast<uint8_t*>(JFKAllocMem(mgr, static_cast<uint32_t>(blockSize)));
  if (out == nullptr) return kJFKDeCompErrAlloc;
  if (!DecodeStream(work, r + kHeaderSize, length, out, decoded, decoded)) {
    JFKFreeMem(mgr, out);
    return kJFKDeCompErrDecode;
  }
  if (kind == Container::Planar) {
    LutTable t{};
    if (!FindLutTable(out, decoded, &t)) {
      JFKFreeMem(mgr, out);
      return kJFKDeCompErrPlanar;
    }
    if (const int rc = Interleave(out + t.offset, t, mgr); rc != 0) {
      JFKFreeMem(mgr, out);
      return rc;
    }
  }
  *result = out;
  return 0;
}

uint32_t JFKDecompress(const uint8_t* stream, uint32_t length, uint8_t* out, uint32_t capacity,
                       JFKDeCompWork* work) {
  if (stream == nullptr || work == nullptr || length < kLengthFieldSize) return 0;
  const uint32_t decoded = LeToUint32(stream);
  if (decoded == 0) return length;
  if (out == nullptr) return 0;
  return DecodeStream(work, stream, length, out, capacity, decoded) ? decoded : 0;
}
