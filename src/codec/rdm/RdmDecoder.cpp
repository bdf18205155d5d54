// RDM stream decoder core: the code builder and the symbol loop.
#include "codec/rdm/RdmDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLeafLimit = kRdmSymbolCount;    // node children below this are leaf positions
constexpr uint16_t kNoWeight = 32767;          // weight of an exhausted queue

// Sorts the symbols by count, largest first. The gap sequence and the strict
// comparison fix the order of equal counts, which encoder and decoder must
// share; the counts move with their symbols.
void SortByCount(RdmCodeModel& m) {
  static constexpr int kGaps[] = {196, 98, 49, 24, 12, 6, 3, 1};
  for (int i = 0; i < kRdmSymbolCount; ++i) m.order[i] = static_cast<uint16_t>(i);
  for (int gap : kGaps) {
    for (int i = gap; i < kRdmSymbolCount; ++i) {
      for (int j = i; j - gap >= 0 &&
                      static_cast<int16_t>(m.count[j - gap]) < static_cast<int16_t>(m.count[j]);
           j -= gap) {
        std::swap(m.count[j - gap], m.count[j]);
        std::swap(m.order[j - gap], m.order[j]);
      }
    }
  }
}

// Two-queue tree build: leaves from the least frequent end, internal nodes in
// creation order; a tie goes to the leaf. Node 390 is the root.
void BuildTree(RdmCodeModel& m) {
  int leaf = kRdmSymbolCount - 1;
  int oldest = 0;  // oldest internal node not yet used as a child
  for (int k = 0; k < kRdmSymbolCount - 1; ++k) {
    unsigned weight = 0;
    for (int c = 0; c < 2; ++c) {
      const uint16_t nodeWeight = oldest < k ? m.node[oldest][2] : kNoWeight;
      const uint16_t leafWeight = leaf >= 0 ? m.count[leaf] : kNoWeight;
      if (nodeWeight < leafWeight) {
        m.node[k][c] = static_cast<uint16_t>(kLeafLimit + oldest++);
        weight += nodeWeight;
      } else {
        m.node[k][c] = static_cast<uint16_t>(leaf--);
        weight += leafWeight;
      }
    }
    m.node[k][2] = static_cast<uint16_t>(weight);
  }
}

// Number of leaves at each depth, by a depth-first walk from the root.
void CountDepths(const RdmCodeModel& m, int* lengths) {
  struct Item {
    uint16_t node;
    uint16_t depth;
  };
  Item stack[kRdmSymbolCount];
  int top = 0;
  stack[top++] = {static_cast<uint16_t>(kRdmSymbolCount - 2), 0};
  while (top > 0) {
    const Item it = stack[--top];
    // Push child 1 first so that child 0 is walked first.
    for (int c = 1; c >= 0; --c) {
      const uint16_t child = m.node[it.node][c];
      const uint16_t depth = static_cast<uint16_t>(it.depth + 1);
      if (child < kLeafLimit)
        ++lengths[depth];
      else
        stack[top++] = {static_cast<uint16_t>(child - kLeafLimit), depth};
    }
  }
}

}  // namespace

// Limits the code lengths to 12 bits keeping the Kraft sum at 1: two leaves
// of the longest length make way for one a length shorter, and a leaf
// further up splits in two.
void RDM_LimitLengths(int* lengths, int longest) {
  while (longest > 0 && lengths[longest] == 0) --longest;
  while (longest > kRdmMaxCodeLength) {
    int j = longest - 2;
    while (j > 0 && lengths[j] == 0) --j;
    lengths[longest] -= 2;
    lengths[longest - 1] += 1;
    lengths[j] -= 1;
    lengths[j + 1] += 2;
    while (lengths[longest] <= 0) --longest;
  }
}

namespace {

// Canonical codes in sort order, shortest lengths first; each code fills the
// decode-table entries that begin with it.
void FillTable(RdmCodeModel& m, const int* lengths) {
  unsigned code = 0;
  int position = 0;
  for (int len = 1; len <= kRdmMaxCodeLength; ++len) {
    for (int k = 0; k < lengths[len] && position < kRdmSymbolCount; ++k) {
      const uint16_t symbol = m.order[position++];
      const unsigned shift = kRdmMaxCodeLength - len;
      const uint16_t entry = static_cast<uint16_t>(symbol | (len << 12));
      std::fill(m.table + (code << shift), m.table + ((code + 1) << shift), entry);
      m.codeLength[symbol] = static_cast<uint16_t>(len);
      ++code;
    }
    code <<= 1;
  }
}

}  // namespace

void RDM_MakecodeReverse(RdmCodeModel& m) {
  SortByCount(m);
  BuildTree(m);
  int lengths[kRdmMaxTreeDepth + 1] = {};
  CountDepths(m, lengths);
  RDM_LimitLengths(lengths);
  FillTable(m, lengths);
  std::fill(m.count, m.count + kRdmSymbolCount, uint16_t{1});
  m.total = kRdmRebuiltTotal;
}

void RDM_ResetModel(RdmCodeModel& m) {
  std::fill(m.count, m.count + kRdmSymbolCount, uint16_t{1});
  RDM_MakecodeReverse(m);
  m.total = kRdmFirstTotal;
}

namespace {

// MSB-first bit reader over a bounded input; past the end it shifts in zero
// bytes. Each refill leaves at least 57 bits, enough for one symbol with
// both extra-bit fields (12 + 13 + 7).
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size)
      : begin_(data), p_(data), end_(data + size), limit_(uint64_t{size} * 8 + kRdmZeroTailBits) {}

  void Refill() {
    if (end_ - p_ >= 8 && bits_ <= 56) {
      // Whole bytes only: take as many as fit below 64 bits.
      const int take = (64 - bits_) >> 3;
      for (int i = 0; i < take; ++i) acc_ = (acc_ << 8) | *p_++;
      bits_ += take * 8;
      return;
    }
    while (bits_ <= 56) {
      if (p_ < end_) {
        acc_ = (acc_ << 8) | *p_++;
      } else {
        acc_ <<= 8;
        ++zeroBytes_;
      }
      bits_ += 8;
    }
  }
  // True once the bits taken reach further past the input than a stream may.
  bool PastTail() const {
    const uint64_t fed = static_cast<uint64_t>(p_ - begin_) + zeroBytes_;
    return fed * 8 - static_cast<uint64_t>(bits_) > limit_;
  }
  unsigned Peek(int n) const {
    return static_cast<unsigned>(acc_ >> (bits_ - n)) & ((1u << n) - 1);
  }
  void Skip(int n) { bits_ -= n; }
  unsigned Take(int n) {
    if (n == 0) return 0;
    const unsigned v = Peek(n);
    bits_ -= n;
    return v;
  }

 private:
  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t limit_;  // input bits plus the zero tail a stream may borrow
  uint64_t zeroBytes_ = 0;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

}  // namespace

// Copies n bytes from distance back in out, byte-by-byte semantics: a
// distance below n repeats the bytes just written; positions before the
// start of the output read as zero.
void RDM_CopyMatch(uint8_t* out, uint64_t pos, uint32_t distance, uint64_t n) {
  uint8_t* dst = out + pos;
  if (distance > pos) {
    const uint64_t zeros = std::min<uint64_t>(n, distance - pos);
    std::memset(dst, 0, zeros);
    dst += zeros;
    n -= zeros;
    if (n == 0) return;
  }
  const uint8_t* src = dst - distance;
  if (distance >= n) {
    std::memcpy(dst, src, n);
    return;
  }
  if (distance == 1) {
    std::memset(dst, *src, n);
    return;
  }
  // The period repeats: each pass copies everything written since src,
  // which never overlaps the destination and doubles the span.
  while (n > 0) {
    const uint64_t chunk = std::min<uint64_t>(static_cast<uint64_t>(dst - src), n);
    std::memcpy(dst, src, chunk);
    dst += chunk;
    n -= chunk;
  }
}

uint64_t RDM_MaxDecodedLength(uint64_t size) {
  // The top length class reads 2^7 plus 7 extra bits: a length code of 255,
  // 257 bytes copied.
  constexpr uint64_t kTopClassBase = 1u << (kRdmLengthClasses - 2);
  constexpr uint64_t kMaxMatchLength = kTopClassBase + (kTopClassBase - 1) + 2;
  if (size > (UINT64_MAX / kMaxMatchLength - kRdmZeroTailBits) / 8) return UINT64_MAX;
  return (size * 8 + kRdmZeroTailBits) * kMaxMatchLength;
}

RdmDecodePath RDM_DecodePath(SimdLevel level) {
  return level == SimdLevel::Scalar ? RDM_DecodeScalar : RDM_DecodeFast;
}

RdmResult RDM_Decode(RdmCodeModel& m, const uint8_t* bits, size_t size, uint8_t* out,
                     uint64_t capacity, uint64_t length) {
  static const RdmDecodePath path = RDM_DecodePath(Simd_Level());
  return path(m, bits, size, out, capacity, length);
}

// The reference decoder: one refill, one table lookup and every check per
// symbol.
RdmResult RDM_DecodeScalar(RdmCodeModel& m, const uint8_t* bits, size_t size, uint8_t* out,
                           uint64_t capacity, uint64_t length) {
  RDM_ResetModel(m);
  uint64_t produced = 0;
  if (length == 0) return {RdmStatus::Ok, 0};
  BitReader in(bits, size);
  uint32_t distance = 1;  // previous match's distance
  uint32_t lengthCode = 1;  // previous match's length code (bytes copied - 2)
  for (;;) {
    in.Refill();
    const uint16_t entry = m.table[in.Peek(kRdmMaxCodeLength)];
    const unsigned symbol = entry & 0x1FFu;
    const int codeLength = entry >> 12;
    RDM_CountSymbol(m, symbol);  // a rebuild here applies from the next symbol
    if (symbol == kRdmEndSymbol) return {RdmStatus::EndSymbol, produced};
    in.Skip(codeLength);
    if (in.PastTail()) return {RdmStatus::Truncated, produced};
    if (symbol < kRdmEndSymbol) {
      if (produced >= capacity) return {RdmStatus::Overrun, produced};
      out[produced++] = static_cast<uint8_t>(symbol);
      if (produced == length) return {RdmStatus::Ok, produced};
      continue;
    }
    const unsigned c = symbol - kRdmFirstMatchSymbol;
    const int d = static_cast<int>(c / kRdmLengthClasses);
    const int l = static_cast<int>(c % kRdmLengthClasses);
    // Class 0 keeps the previous value; class k >= 1 is 2^(k-1) plus k-1
    // extra bits. The distance's extra bits come first.
    if (d >= 1) distance = (1u << (d - 1)) + in.Take(d - 1);
    if (l >= 1) lengthCode = (1u << (l - 1)) + in.Take(l - 1);
    if (in.PastTail()) return {RdmStatus::Truncated, produced};
    const uint64_t n = std::min<uint64_t>(lengthCode + 2u, length - produced);
    if (capacity - produced < n) return {RdmStatus::Overrun, produced};
    RDM_CopyMatch(out, produced, distance, n);
    produced += n;
    if (produced == length) return {RdmStatus::Ok, produced};
  }
}
