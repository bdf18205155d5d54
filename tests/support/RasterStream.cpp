/*
 * Decodes a printer raster byte stream into per-colour dot planes of a page whose geometry g_
 * gives lines, dots per line, pitch, offsets and code remaps. Decode walks the bytes, moving
 * position_ on vertical feeds and x_ on horizontal positions. Each raster row is unpacked by
 * Unpack and placed by Plot into dots_, which ORs the dot values, and hits_, which counts how
 * often each cell was struck, while counters and headerRows_ record what the stream held. Dot,
 * Hits, Plane, Bits and RepeatedDots then read the planes, and Fail keeps only the first error
 * text.
 */
#include "support/RasterStream.h"

#include <algorithm>
#include <cstddef>

namespace qztest {

namespace {

// Reads n bytes at p as a little-endian value; callers pass at most 4.
uint32_t Le(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Counts the non-zero dots of a row at `bits` bits per dot, highest bits first; with bits 2 the
// byte 0x43 holds 01, 00, 00, 11 and counts 2.
uint32_t DotsOf(const std::vector<uint8_t>& row, uint32_t bits) {
  uint32_t n = 0;
  const uint32_t mask = (1u << bits) - 1;
  for (uint8_t b : row)
    for (uint32_t d = 0; d < 8 / bits; ++d) n += ((b >> (8 - bits * (d + 1))) & mask) != 0 ? 1 : 0;
  return n;
}

}  // namespace

bool VerticalFeed(const uint8_t* params, uint32_t n, int32_t* lines) {
  // A 2-byte parameter is read as a 2-byte feed, and 4 or 5 bytes as a 4-byte feed (the fifth byte
  // is not read); any other size is not taken as a feed.
  if (n != 2 && n != 4 && n != 5) return false;
  *lines = static_cast<int32_t>(Le(params, n == 2 ? 2 : 4));
  return true;
}

bool RasterStream::Fail(const std::string& why) {
  // Only the first failure's text is kept and later ones are dropped; it returns false so callers
  // can return its result directly.
  if (error_.empty()) error_ = why;
  return false;
}

uint8_t RasterStream::Dot(uint8_t code, int32_t line, int32_t x) const {
  const auto it = dots_.find(code);
  // Unknown codes and cells off the page read as 0 instead of failing.
  if (it == dots_.end() || line < 0 || line >= g_.lines || x < 0 || x >= g_.dots) return 0;
  return it->second[static_cast<size_t>(line) * g_.dots + x];
}

uint16_t RasterStream::Hits(uint8_t code, int32_t line, int32_t x) const {
  const auto it = hits_.find(code);
  if (it == hits_.end() || line < 0 || line >= g_.lines || x < 0 || x >= g_.dots) return 0;
  return it->second[static_cast<size_t>(line) * g_.dots + x];
}

std::vector<uint8_t> RasterStream::Codes() const {
  std::vector<uint8_t> out;
  for (const auto& [code, unused] : dots_) out.push_back(code);
  return out;
}

const std::vector<uint8_t>* RasterStream::Plane(uint8_t code) const {
  const auto it = dots_.find(code);
  // Null when nothing was ever plotted under this code.
  return it == dots_.end() ? nullptr : &it->second;
}

uint32_t RasterStream::Bits(uint8_t code) const {
  const auto it = bits_.find(code);
  return it == bits_.end() ? 0 : it->second;
}

long RasterStream::RepeatedDots() const {
  long n = 0;
  // Counts cells, over all codes, that were struck more than once.
  for (const auto& [code, hits] : hits_)
    for (uint16_t h : hits) n += h > 1;
  return n;
}

uint8_t RasterStream::LayerCode(uint8_t code, uint32_t row) const {
  const auto it = g_.layers.find(code);
  if (it == g_.layers.end()) return code;
  uint8_t out = code;
  // The last listed (first row, layer) pair whose first row is at most row wins; with pairs (0, 5)
  // and (4, 6), rows 0-3 map to 5 and row 4 onward to 6.
  for (const auto& [first, layer] : it->second)
    if (row >= first) out = layer;
  return out;
}

// Places the non-zero dots of one row: dot d lies at x + d x q, the
// page's input dot x + d x q - left offset.
bool RasterStream::HeaderBits(uint8_t byte, uint32_t* bits) {
  *bits = g_.bits;
  // Without bits bytes in the headers, or with byte 3, the geometry's bits per dot stands; 1 and 2
  // are taken as given and any other value fails.
  if (!g_.headerBits || byte == 3) return true;
  if (byte != 1 && byte != 2) return Fail("raster command with bits byte " + std::to_string(byte));
  *bits = byte;
  return true;
}

bool RasterStream::Plot(uint8_t code, int32_t line, const std::vector<uint8_t>& row, uint32_t bits) {
  // A remapped code is drawn under its target code and shifted by the remap's line offset.
  if (const auto it = g_.codes.find(code); it != g_.codes.end()) {
    code = it->second.first;
    line += it->second.second;
  }
  auto& dots = dots_[code];
  auto& hits = hits_[code];
  const size_t cells = static_cast<size_t>(g_.lines) * g_.dots;
  // Planes are sized on first use to lines x dots cells, and both are cleared together so dots and
  // hits stay aligned.
  if (dots.size() != cells) {
    dots.assign(cells, 0);
    hits.assign(cells, 0);
  }
  uint32_t& most = bits_[code];
  // Records the widest dot size ever drawn for this code.
  most = std::max(most, bits);
  const uint32_t perByte = 8 / bits;
  const uint32_t mask = (1u << bits) - 1;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == 0) continue;
    for (uint32_t d = 0; d < perByte; ++d) {
      const uint32_t v = (row[i] >> (8 - bits * (d + 1))) & mask;
      if (v == 0) continue;
      // Example: x_ 10, bits 1, byte 1, dot 2, repeat 2 and left offset 4 give 10 + (8 + 2) x 2 -
      // 4 = 26; int64 keeps the sum from overflowing.
      const int64_t x = int64_t{x_} + (int64_t(i) * perByte + d) * g_.repeat - g_.leftOffset;
      if (line < 0 || line >= g_.lines || x < 0 || x >= g_.dots)
        return Fail("dot outside the page at line " + std::to_string(line) + ", dot " + std::to_string(x));
      const size_t at = static_cast<size_t>(line) * g_.dots + static_cast<size_t>(x);
      dots[at] = static_cast<uint8_t>(dots[at] | v);
      ++hits[at];
    }
  }
  return true;
}

// One row of `width` bytes, raw or run-length coded (n >= 0: n + 1
// literal bytes; n < 0: the next byte 1 - n times).
bool RasterStream::Unpack(const uint8_t*& p, const uint8_t* end, bool compressed, uint32_t width,
                          std::vector<uint8_t>& row) {
  row.clear();
  if (!compressed) {
    if (end - p < static_cast<ptrdiff_t>(width)) return Fail("raw row past the end");
    row.assign(p, p + width);
    p += width;
    return true;
  }
  while (row.size() < width) {
    if (p >= end) return Fail("coded row past the end");
    const auto n = static_cast<int8_t>(*p++);
    if (n >= 0) {
      if (end - p < n + 1) return Fail("literal past the end");
      row.insert(row.end(), p, p + n + 1);
      p += n + 1;
    } else {
      if (p >= end) return Fail("run past the end");
      // Example: n = -3 repeats the next byte 4 times, while n = 2 copies 3 literal bytes.
      row.insert(row.end(), static_cast<size_t>(1 - n), *p++);
    }
  }
  // A literal or run may overshoot the width; such a row fails rather than being cut.
  if (row.size() != width) return Fail("coded row longer than its header");
  return true;
}

bool RasterStream::Decode(const std::vector<uint8_t>& bytes) {
  // Counters such as crs_, feeds_ and headers_ are not reset here, so they add up over several
  // Decode calls.
  position_ = g_.startLine;
  x_ = 0;
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  std::vector<uint8_t> row;
  while (p < end) {
    if (*p == 0x0D) {
      x_ = 0;
      ++crs_;
      ++p;
      continue;
    }
    if (end - p < 2 || p[0] != 0x1B) return Fail("unknown byte " + std::to_string(*p));
    // An escape followed by 0x28 carries a command byte and a 2-byte little-endian parameter
    // length; only vertical feeds (0x76) and 4-byte horizontal positions (0x24) take effect, and
    // every other such command is skipped whole.
    if (p[1] == 0x28) {
      if (end - p < 5) return Fail("short command");
      const uint32_t n = Le(p + 3, 2);
      if (static_cast<uint32_t>(end - p - 5) < n) return Fail("command past the end");
      const uint8_t c = p[2];
      int32_t feed = 0;
      if (c == 0x76 && VerticalFeed(p + 5, n, &feed)) {
        position_ += feed;
        ++feeds_;
        if (feed == 0) ++zeroFeeds_;
      } else if (c == 0x24 && n == 4) {
        x_ = static_cast<int32_t>(Le(p + 5, 4));
      }
      p += 5 + n;
      continue;
    }
    // Three-byte command, skipped without effect.
    if (p[1] == 0x55) {
      p += 3;
      continue;
    }
    if (p[1] != 0x69 || end - p < 9) return Fail("unknown command");
    const uint8_t code = p[2];
    const uint8_t form = p[3];
    // Raster header: code, form, bits byte, 2-byte width in bytes and 2-byte row count, 9 bytes in
    // all.
    const uint32_t width = Le(p + 5, 2);
    const uint32_t rows = Le(p + 7, 2);
    uint32_t bits = 0;
    if (!HeaderBits(p[4], &bits)) return false;
    ++headers_;
    // Forms 0 and 1 hold their rows right after the header, raw or coded. Rows never move
    // position_, only feeds do, so row r lands r x pitch below it.
    if (form == 0 || form == 1) {
      p += 9;
      compressed_ += form;
      for (uint32_t r = 0; r < rows; ++r) {
        if (!Unpack(p, end, form == 1, width, row)) return false;
        ++rows_;
        headerRows_.push_back({code, 0, position_, r, DotsOf(row, bits)});
        if (!Plot(LayerCode(code, r), position_ + static_cast<int32_t>(r) * g_.pitch, row, bits)) return false;
      }
      continue;
    }
    // Forms 4 and 5 add a head number and a 4-byte block size; the rows must fill the block
    // exactly.
    if ((form != 4 && form != 5) || end - p < 14) return Fail("unknown raster header");
    const uint32_t head = p[9];
    const uint32_t size = Le(p + 10, 4);
    p += 14;
    if (static_cast<uint32_t>(end - p) < size) return Fail("block past the end");
    const uint8_t* blockEnd = p + size;
    // Head numbers index headOffsets from 1; head 0, or a number past the list, gets no offset.
    const int32_t offset = head >= 1 && head <= g_.headOffsets.size() ? g_.headOffsets[head - 1] : 0;
    compressed_ += form == 5 ? 1 : 0;
    for (uint32_t r = 0; r < rows; ++r) {
      if (!Unpack(p, blockEnd, form == 5, width, row)) return false;
      ++rows_;
      headerRows_.push_back({code, static_cast<uint8_t>(head), position_, r, DotsOf(row, bits)});
      if (!Plot(LayerCode(code, r), position_ + offset + static_cast<int32_t>(r) * g_.pitch, row, bits)) return false;
    }
    if (p != blockEnd) return Fail("block size differs from its rows");
  }
  return true;
}

}  // namespace qztest
