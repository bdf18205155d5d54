/*
 * Serializes test fixtures for the dither switch, the plain and UBEC dither matrices, the dither
 * offset, the SML and the rate resources into little-endian blobs. Each Bytes() builds its header
 * with Header() or by resizing to fixed offsets, and fills in a computed default wherever an
 * optional knob is unset. The Thresholds(), Elements() and Rate() helpers supply generated content
 * whenever the explicit data is empty. Offsets to later data are either worked out up front
 * (dither switch, rate) or patched in with PutAt32 once an item is placed (SML), and dropTail then
 * cuts the finished blob short.
 */
#include "support/EngineResourcesDither.h"

#include <algorithm>

namespace qztest {

namespace {

void Append(Blob& out, const Blob& more) { out.insert(out.end(), more.begin(), more.end()); }

// The first `size` bytes of a dither or SML resource, all zero but for the
// signature's first four bytes at 4-7 (zero when shorter). Made at its size
// in one piece: appending the signature to a four-byte vector, or growing
// the header to 72 bytes, makes GCC 12 at -O3 warn of copies out of bounds
// (-Warray-bounds) that cannot happen.
Blob Header(const Blob& signature, size_t size = 8) {
  Blob out(size, 0);
  std::copy_n(signature.begin(), std::min<size_t>(signature.size(), 4), out.begin() + 4);
  return out;
}

// Overwrites four bytes at `at` without growing the blob, so the caller must have sized it, as
// UbecMatrix does with its 72 + gap byte header.
void PutAt32(Blob& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Cutting more bytes than the blob holds leaves it empty rather than underflowing the size.
void Drop(Blob& out, size_t n) { out.resize(n < out.size() ? out.size() - n : 0); }

}  // namespace

DitherSwitch::DitherSwitch() = default;
DitherMatrix::DitherMatrix() = default;
UbecMatrix::UbecMatrix() = default;
DitherOffset::DitherOffset() = default;
SmlResource::SmlResource() = default;
RateResource::RateResource() = default;

Blob DitherSwitch::Bytes() const {
  Blob out = Header(signature);
  out.push_back(layout);
  out.push_back(colourCount ? *colourCount : static_cast<uint8_t>(areas.empty() ? 0 : areas[0].size()));
  out.push_back(areaCount ? *areaCount : static_cast<uint8_t>(areas.size()));
  // Pads the 11 bytes written so far (8-byte header plus three count bytes) up to the table start
  // at 16.
  out.resize(16, 0);
  auto table = [&out](const std::vector<uint16_t>& ids) {
    for (uint16_t id : ids) PutLe16(out, id);
  };
  // Any layout other than 2 writes only the first area's table and no offset list.
  if (layout != 2) {
    if (!areas.empty()) table(areas[0]);
    return out;
  }
  // The first table follows the 16-byte header and one LE32 offset per area; areas of lengths 3
  // and 2 get offsets 24 and 30 (24 + 2 * 3).
  uint32_t at = static_cast<uint32_t>(16 + 4 * areas.size());
  for (const auto& a : areas) {
    // A set areaOffset replaces every computed offset, but the tables below are still written at
    // their real positions.
    PutLe32(out, areaOffset ? *areaOffset : at);
    at += static_cast<uint32_t>(2 * a.size());
  }
  for (const auto& a : areas) table(a);
  return out;
}

std::vector<uint16_t> DitherMatrix::Thresholds() const {
  if (!thresholds.empty()) return thresholds;
  const uint32_t n = uint32_t{width} * height;
  std::vector<uint16_t> t(n);
  // Thresholds spread evenly below 4080: a 3 x 1 matrix gets 0, 1360, 2720, and a zero width or
  // height gives an empty table.
  for (uint32_t i = 0; i < n; ++i) t[i] = static_cast<uint16_t>(i * 4080 / n);
  return t;
}

Blob DitherMatrix::Bytes() const {
  Blob out = Header(signature);
  out.push_back(byte8);
  out.push_back(byte9);
  // The default 28 is where this header ends: 8 + 2 + 2 + 2 + 2 + 4 = 20, padding to 22, then four
  // single bytes and the LE16 shift.
  PutLe16(out, dataOffset ? *dataOffset : 28);
  PutLe16(out, width);
  PutLe16(out, height);
  PutLe32(out, scale);
  out.resize(22, 0);
  // The bits value chooses the defaults here: 12 gives 1 and 4, while any other value gives 2 and
  // 0 and is written below as 16-bit thresholds.
  out.push_back(bytesPerThreshold ? *bytesPerThreshold : static_cast<uint8_t>(bits == 12 ? 1 : 2));
  out.push_back(depthCode ? *depthCode : static_cast<uint8_t>(bits == 12 ? 4 : 0));
  PutLe16(out, shift);
  out.push_back(shiftIsH);
  out.push_back(byte27);
  const std::vector<uint16_t> t = Thresholds();
  if (bits != 12) {
    for (uint16_t v : t) PutLe16(out, v);
  } else {
    // Element i at byte 3i/2: the low 12 bits there for even i, the
    // 12 bits above the low nibble for odd i.
    const size_t base = out.size();
    // Three bytes for each pair, rounded up, so 3 elements take (9 + 1) / 2 = 5 bytes; the zero
    // fill lets the ORs below start clean.
    out.resize(base + (3 * t.size() + 1) / 2, 0);
    for (size_t i = 0; i < t.size(); ++i) {
      const size_t at = base + 3 * i / 2;
      // Bits above 12 are masked off. For example, 0xABC at an even i writes 0xBC at `at` and ORs
      // 0x0A into the next byte, whose high nibble the following odd element fills.
      const uint16_t v = t[i] & 0xFFF;
      if (i % 2 == 0) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(out[at + 1] | (v >> 8));
      } else {
        out[at] = static_cast<uint8_t>(out[at] | ((v & 0xF) << 4));
        out[at + 1] = static_cast<uint8_t>(v >> 4);
      }
    }
  }
  Drop(out, dropTail);
  return out;
}

std::vector<uint16_t> UbecMatrix::Elements() const {
  if (!elements.empty()) return elements;
  // A zero block size yields no blocks rather than dividing by zero.
  const uint32_t n = blockW * blockH;
  const uint32_t blocks = n == 0 ? 0 : (width * height) / n;
  std::vector<uint16_t> e;
  for (uint32_t b = 0; b < blocks; ++b)
    for (uint32_t i = 0; i < n; ++i) e.push_back(static_cast<uint16_t>((n - 1 - i) << 12 | ((b * n + i) * 100 + 50)));
  return e;
}

Blob UbecMatrix::Bytes() const {
  const uint32_t n = blockW * blockH;
  // The header and gap are allocated zeroed in one piece, so fields left unwritten, such as 44-51
  // and 64-67, stay zero.
  Blob out = Header(signature, 72 + gap);
  PutAt32(out, 8, version);
  PutAt32(out, 12, dataOffset ? *dataOffset : 72 + gap);
  PutAt32(out, 16, elementsPerBlock ? *elementsPerBlock : n);
  PutAt32(out, 20, blockW);
  PutAt32(out, 24, blockH);
  PutAt32(out, 28, blockCount ? *blockCount : (n == 0 ? 0 : (width * height) / n));
  PutAt32(out, 32, width);
  PutAt32(out, 36, height);
  PutAt32(out, 40, scale);
  PutAt32(out, 52, shiftH);
  PutAt32(out, 56, shiftV);
  PutAt32(out, 60, field60);
  PutAt32(out, 68, gap);
  // The elements follow the gap, so with the default knobs they start exactly at the written data
  // offset.
  for (uint16_t e : Elements()) PutLe16(out, e);
  Drop(out, dropTail);
  return out;
}

Blob DitherOffset::Bytes() const {
  Blob out = Header(signature);
  PutLe32(out, version);
  const uint32_t table = tableOffset ? *tableOffset : 20;
  PutLe32(out, table);
  PutLe32(out, count ? *count : static_cast<uint32_t>(entries.size()));
  // Pads up to the table offset only when it lies past the 20-byte header by at most 256 bytes; an
  // offset at or before 20 puts the entries straight after the header.
  if (out.size() < table && table - out.size() <= 256) out.resize(table, 0);  // a far offset writes no gap
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

uint16_t SmlResource::Rate(const SmlColour& c, size_t d, uint32_t t) const {
  // Explicit rates must hold at least one row per dot, each with toneCount entries.
  if (!c.rates.empty()) return c.rates[d][t];
  // Generated rates rise linearly to 1360, so 4 tones give 0, 453, 906, 1360; fewer than 2 tones
  // give 0 throughout.
  return static_cast<uint16_t>(toneCount < 2 ? 0 : t * 1360 / (toneCount - 1u));
}

Blob SmlResource::Bytes() const {
  const size_t n = colours.size();
  Blob out = Header(signature);
  PutLe32(out, version);
  PutLe32(out, 20);
  PutLe16(out, headerToneCount ? *headerToneCount : toneCount);
  out.resize(20, 0);
  // Directory: the colour table (entries of 5 bytes), then the lists of
  // kinds 1, 2 and 3 (offsets); patched once the items are placed.
  out.push_back(4);
  const size_t colourTable = out.size();
  out.push_back(tableKind0 ? *tableKind0 : 0);
  out.push_back(static_cast<uint8_t>(n));
  out.push_back(5);
  out.resize(out.size() + 5 * n, 0);
  // Holds where the entries of each offset list start; index 0 stays unused.
  size_t list[4] = {};
  for (uint8_t kind : {1, 2, 3}) {
    out.push_back(kind);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(4);
    list[kind] = out.size();
    out.resize(out.size() + 4 * n, 0);
  }
  for (size_t i = 0; i < n; ++i) {
    const SmlColour& c = colours[i];
    const auto self = static_cast<uint8_t>(i);
    const auto dots = static_cast<uint8_t>(c.weights10.size());
    out[colourTable + 3 + 5 * i] = c.inkCode;
    // The colour entry (ink code, then offset) points at the colour block: the kind-3 index, then
    // blockEnd.
    PutAt32(out, colourTable + 4 + 5 * i, static_cast<uint32_t>(out.size()));
    out.push_back(c.kind3Index ? *c.kind3Index : self);
    out.push_back(c.blockEnd);
    // The kind-3 item is two zero bytes, the kind-1 index, the dot count, the kind-2 index and a
    // zero, followed by the rate table of dots x tones values.
    PutAt32(out, list[3] + 4 * i, static_cast<uint32_t>(out.size()));
    Append(out, {0, 0, c.kind1Index ? *c.kind1Index : self, c.itemDotCount ? *c.itemDotCount : dots,
                 c.kind2Index ? *c.kind2Index : self, 0});
    for (size_t d = 0; d < dots; ++d)
      for (uint32_t t = 0; t < toneCount; ++t) {
        PutLe16(out, Rate(c, d, t));
        // A value wider than 2 bytes is zero-padded after its LE16, while widths of 1 or 2 still
        // write two bytes.
        out.resize(out.size() + (c.bytesPerValue > 2 ? c.bytesPerValue - 2 : 0), 0);
      }
    PutAt32(out, list[1] + 4 * i, static_cast<uint32_t>(out.size()));
    out.push_back(c.bytesPerValue);
    PutLe16(out, c.maxValue);
    out.push_back(dots);
    for (int16_t w : c.weights10) {
      PutLe16(out, static_cast<uint16_t>(w));
      // Each weight takes six bytes: its LE16, then four zero bytes.
      out.resize(out.size() + 4, 0);
    }
    // The kind-2 item is a zero byte followed by the two gamma values.
    PutAt32(out, list[2] + 4 * i, static_cast<uint32_t>(out.size()));
    out.push_back(0);
    PutLe16(out, static_cast<uint16_t>(c.dblGamma0));
    PutLe16(out, static_cast<uint16_t>(c.dblGamma255));
  }
  Drop(out, dropTail);
  return out;
}

Blob RateResource::Bytes() const {
  // This resource starts with its signature at byte 0, cut or zero-padded to 8 bytes.
  Blob out(signature);
  out.resize(8, 0);
  PutLe16(out, version);
  out.resize(16, 0);
  PutLe16(out, count);
  const uint8_t points = pointsPerRecord ? *pointsPerRecord
                                         : static_cast<uint8_t>(records.empty() ? 0 : records[0].points.size());
  out.push_back(recordCount ? *recordCount : static_cast<uint8_t>(records.size()));
  out.push_back(points);
  out.push_back(flag);
  out.resize(32, 0);
  size_t at = 32;
  // Point data starts after the 32-byte header and every record: 2 bytes of ink code plus 2 per
  // point, so one record with one point puts its point at 36.
  for (const RateRecord& r : records) at += 2 + 2 * r.points.size();
  for (const RateRecord& r : records) {
    PutLe16(out, r.inkCode);
    // Each point is four LE16 values, so successive offsets step by 8 across all records.
    for (size_t p = 0; p < r.points.size(); ++p, at += 8) PutLe16(out, pointOffset ? *pointOffset : static_cast<uint32_t>(at));
  }
  for (const RateRecord& r : records)
    for (const auto& p : r.points)
      for (int16_t v : p) PutLe16(out, static_cast<uint16_t>(v));
  return out;
}

}  // namespace qztest
