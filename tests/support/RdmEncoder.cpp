/*
 * Compresses bytes into an adaptive prefix-coded bit stream of literals and back-references, then
 * wraps the result in two container layouts. RdmSymbolWriter keeps a model that starts from
 * RDM_ResetModel and takes each symbol's code from the model's decode table. It writes each symbol
 * and then counts it, taking new codes whenever RDM_CountSymbol reports a rebuild, so a decoder
 * that counts the same way stays in step. RdmEncodeBits finds repeats with hash chains and feeds
 * the writer, and JfkCompress and IracCompress put the bits behind their headers.
 */
#include "support/RdmEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qztest {

RdmSymbolWriter::RdmSymbolWriter() {
  RDM_ResetModel(model_);
  TakeCodes();
}

// The canonical code value of a symbol is the first decode-table index that
// holds it, shifted down by its unused bits.
void RdmSymbolWriter::TakeCodes() {
  // Only the first index of each symbol counts. A code of length L is assumed to fill 2^(max - L)
  // consecutive entries starting at code << (max - L), so that index shifted back yields the code.
  // The low 9 bits of an entry hold the symbol, and the bits from 12 up hold its length.
  bool seen[kRdmSymbolCount] = {};
  for (int i = 0; i < kRdmTableSize; ++i) {
    const unsigned symbol = model_.table[i] & 0x1FFu;
    if (seen[symbol]) continue;
    seen[symbol] = true;
    code_[symbol] = static_cast<unsigned>(i) >> (kRdmMaxCodeLength - (model_.table[i] >> 12));
  }
}

void RdmSymbolWriter::Bits(uint32_t value, int count) {
  // Writes the most significant bit first, so value 5 with count 3 adds 1, 0, 1; each full byte
  // goes to out_.
  for (int i = count - 1; i >= 0; --i) {
    acc_ = (acc_ << 1) | ((value >> i) & 1u);
    if (++bits_ == 8) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ = 0;
      bits_ = 0;
    }
  }
}

void RdmSymbolWriter::Symbol(unsigned symbol) {
  // The code is written from the model as it stood before this symbol is counted; counting first
  // would put the writer ahead of a decoder.
  Bits(code_[symbol], model_.codeLength[symbol]);
  ++stats_.symbols;
  if (RDM_CountSymbol(model_, symbol)) {
    ++stats_.rebuilds;
    TakeCodes();
  }
}

void RdmSymbolWriter::Literal(uint8_t byte) {
  ++stats_.literals;
  Symbol(byte);
}

void RdmSymbolWriter::End() { Symbol(kRdmEndSymbol); }

void RdmSymbolWriter::MatchClasses(unsigned d, uint32_t distanceExtra, unsigned l,
                                   uint32_t lengthExtra) {
  // The symbol number joins distance class d and length class l. Class 0 reuses the previous
  // value; class k from 1 covers values 2^(k-1) to 2^k - 1 and needs k - 1 extra bits, so class 1
  // needs none.
  Symbol(kRdmFirstMatchSymbol + d * kRdmLengthClasses + l);
  if (d >= 2) Bits(distanceExtra, static_cast<int>(d - 1));
  if (l >= 2) Bits(lengthExtra, static_cast<int>(l - 1));
  // Remembers the values sent for later class-0 reuse; a reused class leaves them unchanged.
  if (d >= 1) distance_ = (1u << (d - 1)) + distanceExtra;
  if (l >= 1) lengthCode_ = (1u << (l - 1)) + lengthExtra;
  ++stats_.matches;
  stats_.distanceReuse += d == 0;
  stats_.lengthReuse += l == 0;
}

void RdmSymbolWriter::Match(uint32_t distance, uint32_t length, bool allowReuse) {
  // Lengths are sent less 2. Example: distance 13 has bit width 4, so it takes class 4 with extra
  // 13 - 8 = 5 in 3 bits, and length 3 gives code 1, class 1 with no extra bits.
  const uint32_t lengthCode = length - 2;
  unsigned d = 0;
  unsigned l = 0;
  uint32_t dExtra = 0;
  uint32_t lExtra = 0;
  if (!allowReuse || distance != distance_) {
    d = static_cast<unsigned>(std::bit_width(distance));
    dExtra = distance - (1u << (d - 1));
  }
  if (!allowReuse || lengthCode != lengthCode_) {
    l = static_cast<unsigned>(std::bit_width(lengthCode));
    lExtra = lengthCode - (1u << (l - 1));
  }
  // Counts matches whose copy overlaps the bytes it produces.
  stats_.overlapping += distance < length;
  MatchClasses(d, dExtra, l, lExtra);
}

std::vector<uint8_t> RdmSymbolWriter::Finish() const {
  std::vector<uint8_t> out = out_;
  // Pads the last partial byte with zero low bits on a copy, leaving the writer's state untouched.
  if (bits_ > 0) out.push_back(static_cast<uint8_t>(acc_ << (8 - bits_)));
  return out;
}

std::vector<uint8_t> RdmEncodeBits(const std::vector<uint8_t>& data, RdmEncodeStats* stats,
                                   bool matches) {
  // Distances stay inside the window, and lengths stay at most 257, so length codes reach at most
  // 255.
  constexpr uint32_t kMaxDistance = kRdmWindowSize - 1;
  constexpr size_t kMaxLength = 257;
  constexpr int kHashBits = 15;
  constexpr int kChainDepth = 48;
  RdmSymbolWriter w;
  const size_t n = data.size();
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> prev(n, -1);
  auto hash = [&](size_t i) {
    // A multiplicative hash of the three bytes at i that keeps the top kHashBits bits; callers
    // ensure i + 3 <= n.
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  // Only positions with three bytes left join the chains; head holds the newest position per hash,
  // and prev links each position to the next older one.
  auto insert = [&](size_t i) {
    if (i + 3 > n) return;
    const uint32_t h = hash(i);
    prev[i] = head[h];
    head[h] = static_cast<int64_t>(i);
  };
  size_t i = 0;
  while (i < n) {
    size_t bestLength = 0;
    size_t bestDistance = 0;
    if (matches && i + 3 <= n) {
      const size_t limit = std::min(kMaxLength, n - i);
      int64_t cand = head[hash(i)];
      // Chains run from newest to oldest, so the first candidate beyond the window ends the
      // search, and depth caps the work at kChainDepth candidates.
      for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth, cand = prev[cand]) {
        const size_t distance = i - static_cast<size_t>(cand);
        if (distance > kMaxDistance) break;
        size_t len = 0;
        while (len < limit && data[static_cast<size_t>(cand) + len] == data[i + len]) ++len;
        if (len > bestLength) {
          bestLength = len;
          bestDistance = distance;
          if (len == limit) break;
        }
      }
    }
    // Greedy: the longest match of at least 3 bytes is taken at once, shorter ones go out as
    // literals, and with matches false every byte does.
    if (bestLength >= 3) {
      w.Match(static_cast<uint32_t>(bestDistance), static_cast<uint32_t>(bestLength));
      // Every covered position is inserted so later matches can start inside this one.
      for (size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      w.Literal(data[i]);
      insert(i);
      ++i;
    }
  }
  // Empty data writes no symbols and gives an empty result.
  if (stats != nullptr) *stats = w.Stats();
  return w.Finish();
}

namespace {

void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> JfkStream(const std::vector<uint8_t>& bits, uint32_t decodedLength) {
  std::vector<uint8_t> s;
  s.reserve(4 + bits.size());
  // The stream is the decoded length as 4 little-endian bytes, followed by the bits.
  PutLe32(s, decodedLength);
  for (uint8_t b : bits) s.push_back(b);
  return s;
}

std::vector<uint8_t> JfkContainer(const std::vector<uint8_t>& stream, bool planar) {
  static constexpr uint8_t kSignature[7] = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C};
  std::vector<uint8_t> c;
  c.reserve(12 + stream.size());
  for (uint8_t b : kSignature) c.push_back(b);
  // After the seven signature bytes, one byte marks planar (0xBA) or other (0xB9) data, then the
  // stream's size follows in 4 little-endian bytes, 12 header bytes in all.
  c.push_back(planar ? 0xBA : 0xB9);
  PutLe32(c, static_cast<uint32_t>(stream.size()));
  for (uint8_t b : stream) c.push_back(b);
  return c;
}

std::vector<uint8_t> JfkCompress(const std::vector<uint8_t>& data, bool planar,
                                 RdmEncodeStats* stats) {
  return JfkContainer(JfkStream(RdmEncodeBits(data, stats), static_cast<uint32_t>(data.size())),
                      planar);
}

std::vector<uint8_t> IracContainer(const std::vector<uint8_t>& payload, uint32_t decodedSize,
                                   uint8_t method, uint16_t major, uint16_t minor) {
  std::vector<uint8_t> c;
  c.reserve(9 + payload.size());
  c.push_back(static_cast<uint8_t>(major));
  c.push_back(static_cast<uint8_t>(major >> 8));
  c.push_back(static_cast<uint8_t>(minor));
  c.push_back(static_cast<uint8_t>(minor >> 8));
  c.push_back(method);
  // Example: decoded size 0x00012345 is stored in bytes 5-8 as 01, 45, 00, 23.
  c.push_back(static_cast<uint8_t>(decodedSize >> 16));  // byte 5: bits 16-23
  c.push_back(static_cast<uint8_t>(decodedSize));        // byte 6: bits 0-7
  c.push_back(static_cast<uint8_t>(decodedSize >> 24));  // byte 7: bits 24-31
  c.push_back(static_cast<uint8_t>(decodedSize >> 8));   // byte 8: bits 8-15
  for (uint8_t b : payload) c.push_back(b);
  return c;
}

std::vector<uint8_t> IracCompress(const std::vector<uint8_t>& data, RdmEncodeStats* stats) {
  return IracContainer(RdmEncodeBits(data, stats), static_cast<uint32_t>(data.size()));
}

}  // namespace qztest
