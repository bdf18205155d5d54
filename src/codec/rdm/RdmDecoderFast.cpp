// The fast RDM decoder: the same stream, statuses, bytes and model states as
// the reference RDM_DecodeScalar, with the work per symbol cut down.
// - Bits sit left-aligned in a 64-bit word that one unaligned 8-byte load
//   refills while 8 input bytes remain; the input end is tested once per
//   refill, and only near the end are bytes (and the zero tail) fed singly.
// - Symbols are decoded in runs whose length is worked out before the run:
//   short enough to reach neither a code rebuild, nor the output's room or
//   the decoded length (a symbol yields at most 257 bytes), nor the input's
//   last bytes (a symbol takes at most 32 bits). Inside a run no check can
//   fire, so the loop has none; the symbols around a rebuild and near either
//   end go one at a time with every check.
// - Matches of up to 8 bytes and distance 4 or more are two overlapping
//   4-byte moves; of distance 8 or more, 8- or 16-byte moves that stay
//   inside the match; short runs of a smaller period byte by byte.
// - The code rebuild gives the exact order of the reference's Shell sort
//   (ties included): its wide-gap passes by ranks, the rest by insertion.
#include <algorithm>
#include <cstring>

#include "codec/rdm/RdmDecoder.h"

namespace {

// Room a symbol may need at most: the longest match plus a margin, so that
// neither the capacity nor the decoded length can be reached by one symbol.
constexpr uint64_t kRoomForAnySymbol = 512;
// Input bytes a symbol may take at most: 12 + 13 + 7 bits.
constexpr uint64_t kMaxSymbolBytesIn = 4;
// Runs shorter than this are not worth setting up.
constexpr uint64_t kMinRun = 16;

class FastBits {
 public:
  FastBits(const uint8_t* data, size_t size)
      : begin_(data), p_(data), end_(data + size), limit_(uint64_t{size} * 8 + kRdmZeroTailBits) {}

  // Makes at least 57 bits available. Bits of acc_ below the valid ones are
  // always the stream's next bits (or zero), so both refills may OR over them.
  void Refill() {
    if (end_ - p_ >= 8) {
      RefillWide();
      return;
    }
    while (n_ <= 56) {
      uint64_t byte = 0;
      if (p_ < end_)
        byte = *p_++;
      else
        ++zeroBytes_;
      acc_ |= byte << (56 - n_);
      n_ += 8;
    }
  }
  // The 8-byte refill alone, for callers that know 8 input bytes remain.
  void RefillWide() {
    uint64_t v;
    std::memcpy(&v, p_, sizeof v);
    acc_ |= __builtin_bswap64(v) >> n_;
    p_ += (63 - n_) >> 3;
    n_ |= 56;
  }
  uint64_t BytesLeft() const { return static_cast<uint64_t>(end_ - p_); }
  int Available() const { return n_; }
  // True once zero bytes were fed: only then can the stream pass its tail.
  bool InTail() const { return zeroBytes_ != 0; }
  bool PastTail() const {
    const uint64_t fed = static_cast<uint64_t>(p_ - begin_) + zeroBytes_;
    return fed * 8 - static_cast<uint64_t>(n_) > limit_;
  }
  unsigned Peek12() const { return static_cast<unsigned>(acc_ >> (64 - kRdmMaxCodeLength)); }
  void Skip(int k) {
    acc_ <<= k;
    n_ -= k;
  }
  // k = 0 ... 31 bits; 0 bits read as 0.
  unsigned Take(int k) {
    const unsigned v = static_cast<unsigned>((acc_ >> (63 - k)) >> 1);
    Skip(k);
    return v;
  }

 private:
  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t limit_;
  uint64_t zeroBytes_ = 0;
  uint64_t acc_ = 0;  // next bit at bit 63
  int n_ = 0;         // valid bits
};

template <size_t W>
inline void Move(uint8_t* dst, const uint8_t* src) {
  uint8_t t[W];
  std::memcpy(t, src, W);
  std::memcpy(dst, t, W);
}

// A match inside the output (distance <= pos), n >= W. Distances of W and
// more copy in W-byte moves front to back (each reads only bytes already
// written) and end with a move that overlaps the previous one.
template <size_t W>
inline void CopyChunks(uint8_t* dst, uint32_t distance, uint64_t n) {
  const uint8_t* src = dst - distance;
  uint64_t i = 0;
  for (; n - i > W; i += W) Move<W>(dst + i, src + i);
  Move<W>(dst + n - W, src + n - W);
}

inline void CopyMatchFast(uint8_t* out, uint64_t pos, uint32_t distance, uint64_t n) {
  uint8_t* dst = out + pos;
  if (n <= 8 && distance >= 4 && distance <= pos) {
    // The common short match: two 4-byte moves, the second overlapping the
    // first; each reads only bytes written before it (distance >= 4).
    const uint8_t* src = dst - distance;
    if (n >= 4) {
      Move<4>(dst, src);
      Move<4>(dst + n - 4, src + n - 4);
    } else {
      for (uint64_t i = 0; i < n; ++i) dst[i] = src[i];
    }
  } else if (distance > pos) {
    RDM_CopyMatch(out, pos, distance, n);
  } else if (n < 8 || (distance < 8 && n <= 64)) {
    // Short matches and short runs of a small period byte by byte, which is
    // also right when they overlap (a call to memset costs more here).
    const uint8_t* src = dst - distance;
    for (uint64_t i = 0; i < n; ++i) dst[i] = src[i];
  } else if (distance >= 16 && n >= 16) {
    CopyChunks<16>(dst, distance, n);
  } else if (distance >= 8) {
    CopyChunks<8>(dst, distance, n);
  } else {
    RDM_CopyMatch(out, pos, distance, n);
  }
}

// Match symbol c = symbol - 257 to its extra-bit counts and bases: class 0
// keeps the previous value (base 0, no bits, keep set), class k >= 1 is
// 2^(k-1) plus k-1 bits.
struct MatchClasses {
  uint8_t distanceBits[kRdmSymbolCount - kRdmFirstMatchSymbol];
  uint8_t lengthBits[kRdmSymbolCount - kRdmFirstMatchSymbol];
  uint16_t distanceBase[kRdmSymbolCount - kRdmFirstMatchSymbol];
  uint16_t lengthBase[kRdmSymbolCount - kRdmFirstMatchSymbol];
};
constexpr MatchClasses kMatchClasses = [] {
  MatchClasses t{};
  for (int c = 0; c < kRdmSymbolCount - kRdmFirstMatchSymbol; ++c) {
    const int d = c / kRdmLengthClasses;
    const int l = c % kRdmLengthClasses;
    t.distanceBits[c] = static_cast<uint8_t>(d >= 1 ? d - 1 : 0);
    t.lengthBits[c] = static_cast<uint8_t>(l >= 1 ? l - 1 : 0);
    t.distanceBase[c] = static_cast<uint16_t>(d >= 1 ? 1u << (d - 1) : 0);
    t.lengthBase[c] = static_cast<uint16_t>(l >= 1 ? 1u << (l - 1) : 0);
  }
  return t;
}();

// One pass of the reference's Shell sort on a wide gap, where insertion
// moves are many and unpredictable. Inserting with a strict comparison is a
// stable sort of each chain (positions c, c + gap, ...) by count, largest
// first, so an item's place in its chain is its rank: the chain items with
// a larger count, plus those with the same count before it. The ranks are
// counted for all chains at once (one lane per chain, which the compiler
// vectorises); chain slots past the end hold count 0 and are never placed.
template <int kGap>
void RankPass(uint32_t* v) {
  constexpr int kLength = (kRdmSymbolCount + kGap - 1) / kGap;
  int32_t count[kLength][kGap];
  int32_t rank[kLength][kGap] = {};
  for (int k = 0; k < kLength; ++k)
    for (int c = 0; c < kGap; ++c) {
      const int i = k * kGap + c;
      count[k][c] = i < kRdmSymbolCount ? static_cast<int32_t>(v[i] >> 16) : 0;
    }
  for (int k = 0; k < kLength; ++k)
    for (int j = 0; j < kLength; ++j) {
      if (j < k)
        for (int c = 0; c < kGap; ++c) rank[k][c] += count[j][c] >= count[k][c];
      else if (j > k)
        for (int c = 0; c < kGap; ++c) rank[k][c] += count[j][c] > count[k][c];
    }
  uint32_t item[kLength * kGap];
  std::memcpy(item, v, sizeof(uint32_t) * kRdmSymbolCount);
  for (int k = 0; k < kLength; ++k)
    for (int c = 0; c < kGap; ++c) {
      const int i = k * kGap + c;
      if (i < kRdmSymbolCount) v[rank[k][c] * kGap + c] = item[i];
    }
}

// The reference's Shell sort (gaps 196 ... 1, strict comparison) on words
// count << 16 | symbol, giving its exact order (ties included): the wide
// gaps by ranks, the narrow ones, where the array is nearly sorted, by
// insertion with the reference's moves.
void SortByCountFast(RdmCodeModel& m) {
  static constexpr int kNarrowGaps[] = {12, 6, 3, 1};
  uint32_t v[kRdmSymbolCount];
  for (int i = 0; i < kRdmSymbolCount; ++i) v[i] = uint32_t{m.count[i]} << 16 | static_cast<uint32_t>(i);
  RankPass<196>(v);
  RankPass<98>(v);
  RankPass<49>(v);
  RankPass<24>(v);
  for (int gap : kNarrowGaps) {
    for (int i = gap; i < kRdmSymbolCount; ++i) {
      const uint32_t item = v[i];
      // v[j - gap] has the smaller count exactly when it is below item's
      // count with symbol bits cleared (counts stay below 32768).
      const uint32_t key = item & 0xFFFF0000u;
      int j = i;
      while (j >= gap && v[j - gap] < key) {
        v[j] = v[j - gap];
        j -= gap;
      }
      v[j] = item;
    }
  }
  for (int i = 0; i < kRdmSymbolCount; ++i) {
    m.count[i] = static_cast<uint16_t>(v[i] >> 16);
    m.order[i] = static_cast<uint16_t>(v[i]);
  }
}

// The reference's two-queue tree (leaves from the least frequent end,
// internal nodes in creation order, a tie to the leaf) with selects instead
// of branches: both queues read from padded copies, an exhausted queue
// reading as weight 32767.
void BuildTreeFast(RdmCodeModel& m) {
  constexpr uint16_t kExhausted = 32767;
  uint16_t leafWeight[kRdmSymbolCount + 1];  // leaf i at i + 1; slot 0: none left
  uint16_t nodeWeight[kRdmSymbolCount];      // node k once made; later ones: none
  leafWeight[0] = kExhausted;
  for (int i = 0; i < kRdmSymbolCount; ++i) {
    leafWeight[i + 1] = m.count[i];
    nodeWeight[i] = kExhausted;
  }
  int leaf = kRdmSymbolCount - 1;
  int oldest = 0;
  for (int k = 0; k < kRdmSymbolCount - 1; ++k) {
    unsigned weight = 0;
    for (int c = 0; c < 2; ++c) {
      const uint16_t nw = nodeWeight[oldest];
      const uint16_t lw = leafWeight[leaf + 1];
      // All ones when the node is taken: the selects stay arithmetic.
      const int take = static_cast<int>(nw < lw);
      const int mask = -take;
      const int child = leaf ^ ((leaf ^ (kRdmSymbolCount + oldest)) & mask);
      m.node[k][c] = static_cast<uint16_t>(child);
      weight += static_cast<unsigned>(lw ^ ((lw ^ nw) & mask));
      oldest += take;
      leaf -= 1 - take;
    }
    m.node[k][2] = static_cast<uint16_t>(weight);
    nodeWeight[k] = static_cast<uint16_t>(weight);
  }
}

// Leaves per depth: internal nodes only have children made before them, so
// one pass from the root down gives every node its depth.
void CountDepthsFast(const RdmCodeModel& m, int* lengths) {
  uint16_t depth[kRdmSymbolCount];  // internal node depths; the last slot takes leaves
  depth[kRdmSymbolCount - 2] = 0;
  for (int k = kRdmSymbolCount - 2; k >= 0; --k) {
    const int d = depth[k] + 1;
    for (int c = 0; c < 2; ++c) {
      const unsigned child = m.node[k][c];
      const bool leaf = child < kRdmSymbolCount;
      lengths[d] += leaf;
      depth[leaf ? kRdmSymbolCount - 1 : child - kRdmSymbolCount] = static_cast<uint16_t>(d);
    }
  }
}

// Canonical codes are consecutive, so their table ranges follow each other:
// the table fills front to back, 2^(12 - length) entries per symbol.
void FillTableFast(RdmCodeModel& m, const int* lengths) {
  uint16_t* t = m.table;
  int position = 0;
  for (int len = 1; len <= kRdmMaxCodeLength; ++len) {
    const int run = 1 << (kRdmMaxCodeLength - len);
    for (int k = 0; k < lengths[len] && position < kRdmSymbolCount; ++k) {
      const uint16_t symbol = m.order[position++];
      const uint16_t entry = static_cast<uint16_t>(symbol | (len << 12));
      for (int i = 0; i < run; ++i) t[i] = entry;
      t += run;
      m.codeLength[symbol] = static_cast<uint16_t>(len);
    }
  }
}

}  // namespace

void RDM_MakecodeFast(RdmCodeModel& m) {
  SortByCountFast(m);
  BuildTreeFast(m);
  int lengths[kRdmMaxTreeDepth + 1] = {};
  CountDepthsFast(m, lengths);
  RDM_LimitLengths(lengths);
  FillTableFast(m, lengths);
  std::fill(m.count, m.count + kRdmSymbolCount, uint16_t{1});
  m.total = kRdmRebuiltTotal;
}

RdmResult RDM_DecodeFast(RdmCodeModel& m, const uint8_t* bits, size_t size, uint8_t* out,
                         uint64_t capacity, uint64_t length) {
  std::fill(m.count, m.count + kRdmSymbolCount, uint16_t{1});
  RDM_MakecodeFast(m);
  m.total = kRdmFirstTotal;
  if (length == 0) return {RdmStatus::Ok, 0};
  // Symbols left until the next rebuild, kept here rather than in the model
  // (which output stores could alias); written back before every return.
  unsigned left = kRdmRebuildTotal - kRdmFirstTotal;
  auto done = [&](RdmStatus status, uint64_t produced) {
    m.total = static_cast<uint16_t>(kRdmRebuildTotal - left);
    return RdmResult{status, produced};
  };
  uint64_t produced = 0;
  const uint64_t roomEnd = capacity < length ? capacity : length;
  FastBits in(bits, size);
  uint32_t distance = 1;
  uint32_t lengthCode = 1;
  for (;;) {
    // A run of symbols that cannot reach a rebuild, the output's room, the
    // decoded length or the input's end: none of the checks below can fire,
    // so the run decodes with none of them.
    uint64_t run = left - 1;
    run = std::min<uint64_t>(run, (roomEnd - produced) / kRoomForAnySymbol);
    run = std::min<uint64_t>(run, in.BytesLeft() > 16 ? (in.BytesLeft() - 16) / kMaxSymbolBytesIn : 0);
    if (run >= kMinRun) {
      uint8_t* o = out + produced;
      for (uint64_t i = 0; i < run; ++i) {
        if (in.Available() < 32) in.RefillWide();
        const uint16_t e = m.table[in.Peek12()];
        const unsigned sym = e & 0x1FFu;
        ++m.count[sym];
        if (sym < kRdmEndSymbol) {
          in.Skip(e >> 12);
          *o++ = static_cast<uint8_t>(sym);
          continue;
        }
        if (sym == kRdmEndSymbol) {
          left -= static_cast<unsigned>(i + 1);
          return done(RdmStatus::EndSymbol, static_cast<uint64_t>(o - out));
        }
        in.Skip(e >> 12);
        const unsigned c = sym - kRdmFirstMatchSymbol;
        const uint32_t newDistance = kMatchClasses.distanceBase[c] + in.Take(kMatchClasses.distanceBits[c]);
        const uint32_t newLength = kMatchClasses.lengthBase[c] + in.Take(kMatchClasses.lengthBits[c]);
        distance = newDistance != 0 ? newDistance : distance;
        lengthCode = newLength != 0 ? newLength : lengthCode;
        const uint64_t n = lengthCode + 2u;
        CopyMatchFast(out, static_cast<uint64_t>(o - out), distance, n);
        o += n;
      }
      left -= static_cast<unsigned>(run);
      produced = static_cast<uint64_t>(o - out);
      continue;
    }
    // One symbol with every check.
    if (in.Available() < 32) in.Refill();
    const uint16_t entry = m.table[in.Peek12()];
    const unsigned symbol = entry & 0x1FFu;
    ++m.count[symbol];
    if (--left == 0) {  // the new code applies from the next symbol on
      RDM_MakecodeFast(m);
      left = kRdmRebuildTotal - kRdmRebuiltTotal;
    }
    if (symbol == kRdmEndSymbol) return done(RdmStatus::EndSymbol, produced);
    in.Skip(entry >> 12);
    const bool roomy = roomEnd - produced >= kRoomForAnySymbol;
    const bool tail = in.InTail();
    if (tail && in.PastTail()) return done(RdmStatus::Truncated, produced);
    if (symbol < kRdmEndSymbol) {
      if (!roomy && produced >= capacity) return done(RdmStatus::Overrun, produced);
      out[produced++] = static_cast<uint8_t>(symbol);
      if (!roomy && produced == length) return done(RdmStatus::Ok, produced);
      continue;
    }
    const unsigned c = symbol - kRdmFirstMatchSymbol;
    // The distance's extra bits come first; class 0 keeps the previous value.
    const uint32_t newDistance = kMatchClasses.distanceBase[c] + in.Take(kMatchClasses.distanceBits[c]);
    const uint32_t newLength = kMatchClasses.lengthBase[c] + in.Take(kMatchClasses.lengthBits[c]);
    distance = newDistance != 0 ? newDistance : distance;
    lengthCode = newLength != 0 ? newLength : lengthCode;
    if (tail && in.PastTail()) return done(RdmStatus::Truncated, produced);
    uint64_t n = lengthCode + 2u;
    if (!roomy) {
      if (n > length - produced) n = length - produced;
      if (capacity - produced < n) return done(RdmStatus::Overrun, produced);
    }
    CopyMatchFast(out, produced, distance, n);
    produced += n;
    if (!roomy && produced == length) return done(RdmStatus::Ok, produced);
  }
}
