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
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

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
  uint64_t Word() const { return acc_; }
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
  if (n - 2 <= 6 && distance >= 4 && distance <= pos) {
    // The common short match (2-8 bytes): two moves of half the match or
    // more, the second overlapping the first; each reads only bytes written
    // before it (distance >= 4 covers either move's width).
    const uint8_t* src = dst - distance;
    if (n > 4) {
      Move<4>(dst, src);
      Move<4>(dst + n - 4, src + n - 4);
    } else {
      Move<2>(dst, src);
      Move<2>(dst + n - 2, src + n - 2);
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

// Symbol to its extra-bit counts and bases: for a match c = symbol - 257,
// class 0 keeps the previous value (base 0, no bits), class k >= 1 is
// 2^(k-1) plus k-1 bits; literals and the end symbol read no bits and give
// base 0, which keeps the previous values too.
struct SymbolClasses {
  uint8_t distanceBits[kRdmSymbolCount];
  uint8_t lengthBits[kRdmSymbolCount];
  uint16_t distanceBase[kRdmSymbolCount];
  uint16_t lengthBase[kRdmSymbolCount];
  uint8_t extraBits[kRdmSymbolCount];  // both fields' bits
};
constexpr SymbolClasses kMatchClasses = [] {
  SymbolClasses t{};
  for (int s = kRdmFirstMatchSymbol; s < kRdmSymbolCount; ++s) {
    const int d = (s - kRdmFirstMatchSymbol) / kRdmLengthClasses;
    const int l = (s - kRdmFirstMatchSymbol) % kRdmLengthClasses;
    t.distanceBits[s] = static_cast<uint8_t>(d >= 1 ? d - 1 : 0);
    t.lengthBits[s] = static_cast<uint8_t>(l >= 1 ? l - 1 : 0);
    t.distanceBase[s] = static_cast<uint16_t>(d >= 1 ? 1u << (d - 1) : 0);
    t.lengthBase[s] = static_cast<uint16_t>(l >= 1 ? 1u << (l - 1) : 0);
    t.extraBits[s] = static_cast<uint8_t>(t.distanceBits[s] + t.lengthBits[s]);
  }
  return t;
}();

// The fast decoder's own table: per 12-bit prefix the symbol (bits 0-8) and
// all the bits it takes, code and extra bits (bits 9-14), so that the bit
// reader moves on by one shift per symbol and the extra bits are read beside
// it from the word before the shift.
constexpr int kSkipShift = 9;
inline uint16_t FastEntry(unsigned symbol, unsigned codeLength) {
  return static_cast<uint16_t>(symbol | (codeLength + kMatchClasses.extraBits[symbol]) << kSkipShift);
}
inline uint16_t ModelEntry(unsigned symbol, unsigned codeLength) {
  return static_cast<uint16_t>(symbol | codeLength << 12);
}

// A match's new distance and length code from word, the bits at the
// symbol's code: 0 where the class keeps the previous value.
struct MatchFields {
  uint32_t distance;
  uint32_t lengthCode;
};
inline MatchFields ReadMatch(uint64_t word, unsigned symbol, unsigned skip) {
  const unsigned dBits = kMatchClasses.distanceBits[symbol];
  const unsigned lBits = kMatchClasses.lengthBits[symbol];
  const uint64_t x = word << (skip - dBits - lBits);  // extra bits first
  return {kMatchClasses.distanceBase[symbol] + static_cast<uint32_t>((x >> 1) >> (63 - dBits)),
          kMatchClasses.lengthBase[symbol] + static_cast<uint32_t>(((x << dBits) >> 1) >> (63 - lBits))};
}

// The code rebuild's sort: the reference's Shell sort (gaps 196 ... 1,
// strict comparison, from the symbols in order) reproduced exactly, ties
// included. Inserting with a strict comparison is a stable sort of each
// chain (positions c, c + gap, ...) by count, largest first, so a pass
// places each item at its chain's start plus gap times its rank in the
// chain: the chain items with a larger count, plus those with the same
// count before it. Items are words rank << 9 | symbol, where rank is the
// count's place among the distinct counts (smallest 0), so that every pass
// works on small keys.
constexpr int kSymbolBits = 9;
constexpr unsigned kSymbolMask = (1u << kSymbolBits) - 1;
// Ranks fit the 7 bits above the symbol: counts that total at most 4,096
// have at most 86 distinct values (392 symbols of count 1 or more).
constexpr int kMaxRanks = 128;

// Comparators (i, j), i < j, of a sorting network for rows items: Batcher's
// odd-even merge sort for the next power of two, less those that touch a
// slot past rows (slots there would hold items smaller than all, which no
// comparator moves).
template <int kRows>
struct Network {
  static constexpr int kSize = [] {
    int n = 1;
    while (n < kRows) n *= 2;
    return n;
  }();
  static constexpr int Build(int (*pairs)[2]) {
    int count = 0;
    for (int p = 1; p < kSize; p *= 2)
      for (int k = p; k >= 1; k /= 2)
        for (int j = k % p; j + k < kSize; j += 2 * k)
          for (int i = 0; i < std::min(k, kSize - j - k); ++i)
            if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < kRows) {
              if (pairs) {
                pairs[count][0] = i + j;
                pairs[count][1] = i + j + k;
              }
              ++count;
            }
    return count;
  }
  static constexpr int kCount = Build(nullptr);
  struct Pairs {
    int at[kCount][2];
  };
  static constexpr Pairs kPairs = [] {
    Pairs t{};
    Build(t.at);
    return t;
  }();
};

// A pass on a wide gap, where chains are short: a sorting network run on
// all chains at once, one 16-bit lane per chain, on keys rank << 5 | (31 -
// row), unique in a chain and larger for the item a stable sort puts first;
// symbols move with their keys. Chain slots past the end hold key -1, below
// all, and stay at their chain's end.
template <int kGap>
void NetworkPass(uint16_t* v) {
  constexpr int kRows = (kRdmSymbolCount + kGap - 1) / kGap;
  constexpr int kVectors = (kGap + 7) / 8;
  static_assert(kRows <= 32, "row numbers fit 5 bits");
  alignas(16) int16_t key[kRows][kVectors * 8];
  alignas(16) int16_t symbol[kRows][kVectors * 8];
  for (int k = 0; k < kRows; ++k) {
    const int items = std::min(kGap, kRdmSymbolCount - k * kGap);
    const uint16_t* row = v + k * kGap;
    for (int c = 0; c < items; ++c) {
      key[k][c] = static_cast<int16_t>((row[c] >> kSymbolBits) << 5 | (31 - k));
      symbol[k][c] = static_cast<int16_t>(row[c] & kSymbolMask);
    }
    for (int c = items; c < kVectors * 8; ++c) {
      key[k][c] = -1;
      symbol[k][c] = 0;
    }
  }
  using Net = Network<kRows>;
  for (int p = 0; p < Net::kCount; ++p) {
    __m128i* keyI = reinterpret_cast<__m128i*>(key[Net::kPairs.at[p][0]]);
    __m128i* keyJ = reinterpret_cast<__m128i*>(key[Net::kPairs.at[p][1]]);
    __m128i* symI = reinterpret_cast<__m128i*>(symbol[Net::kPairs.at[p][0]]);
    __m128i* symJ = reinterpret_cast<__m128i*>(symbol[Net::kPairs.at[p][1]]);
    for (int x = 0; x < kVectors; ++x) {
      const __m128i ki = _mm_load_si128(keyI + x);
      const __m128i kj = _mm_load_si128(keyJ + x);
      const __m128i si = _mm_load_si128(symI + x);
      const __m128i sj = _mm_load_si128(symJ + x);
      const __m128i swap = _mm_cmpgt_epi16(kj, ki);
      const __m128i flip = _mm_and_si128(_mm_xor_si128(si, sj), swap);
      _mm_store_si128(keyI + x, _mm_max_epi16(ki, kj));
      _mm_store_si128(keyJ + x, _mm_min_epi16(ki, kj));
      _mm_store_si128(symI + x, _mm_xor_si128(si, flip));
      _mm_store_si128(symJ + x, _mm_xor_si128(sj, flip));
    }
  }
  for (int k = 0; k < kRows; ++k) {
    const int items = std::min(kGap, kRdmSymbolCount - k * kGap);
    uint16_t* row = v + k * kGap;
    for (int c = 0; c < items; ++c)
      row[c] = static_cast<uint16_t>((key[k][c] >> 5) << kSymbolBits | symbol[k][c]);
  }
}

// Passes on narrow gaps, where chains are long: a counting sort of each
// chain by rank. From the items per (rank, chain), running sums from the
// largest rank down give each chain's first slot per rank, and the items,
// visited in order, take those slots in turn. A pass only reorders the
// items of a chain, and each chain of gap g is two chains of gap 2g, so the
// items per (rank, chain) are counted once, for gap 24, and summed in pairs
// for 12, 6 and 3.
template <int kGap>
using ChainCounts = uint16_t[kMaxRanks][kGap];

template <int kGap>
void CountChains(const uint16_t* v, int ranks, ChainCounts<kGap>& count) {
  constexpr int kFull = kRdmSymbolCount / kGap;  // rows with every chain
  std::memset(count, 0, sizeof(uint16_t) * kGap * static_cast<size_t>(ranks));
  for (int k = 0; k < kFull; ++k)
    for (int c = 0; c < kGap; ++c) ++count[v[k * kGap + c] >> kSymbolBits][c];
  for (int c = 0; c < kRdmSymbolCount % kGap; ++c) ++count[v[kFull * kGap + c] >> kSymbolBits][c];
}

template <int kGap>
void PairChains(const ChainCounts<2 * kGap>& wide, int ranks, ChainCounts<kGap>& count) {
  for (int r = 0; r < ranks; ++r)
    for (int c = 0; c < kGap; ++c) count[r][c] = static_cast<uint16_t>(wide[r][c] + wide[r][c + kGap]);
}

template <int kGap>
void CountPass(uint16_t* v, int ranks, const ChainCounts<kGap>& count) {
  constexpr int kFull = kRdmSymbolCount / kGap;
  uint16_t next[kMaxRanks][kGap];
  uint16_t start[kGap] = {};
  for (int r = ranks - 1; r >= 0; --r)
    for (int c = 0; c < kGap; ++c) {
      next[r][c] = start[c];
      start[c] = static_cast<uint16_t>(start[c] + count[r][c]);
    }
  uint16_t item[kRdmSymbolCount];
  std::memcpy(item, v, sizeof item);
  auto place = [&](int i, int c) { v[c + kGap * next[item[i] >> kSymbolBits][c]++] = item[i]; };
  for (int k = 0; k < kFull; ++k)
    for (int c = 0; c < kGap; ++c) place(k * kGap + c, c);
  for (int c = 0; c < kRdmSymbolCount % kGap; ++c) place(kFull * kGap + c, c);
}

// The last pass (gap 1) is a stable sort of the whole array by rank, which
// leaves the model's order and sorted counts. The items take their slots
// from both ends at once, front ones from each rank's first slot up, back
// ones from its last slot down: two chains of slot updates instead of one.
void LastPass(const uint16_t* v, int ranks, const ChainCounts<3>& count, RdmCodeModel& m) {
  uint16_t front[kMaxRanks];
  uint16_t back[kMaxRanks];  // one past each rank's last slot
  unsigned start = 0;
  for (int r = ranks - 1; r >= 0; --r) {
    front[r] = static_cast<uint16_t>(start);
    start += count[r][0] + count[r][1] + count[r][2];
    back[r] = static_cast<uint16_t>(start);
  }
  uint16_t symbolCount[kRdmSymbolCount];
  std::memcpy(symbolCount, m.count, sizeof symbolCount);
  auto place = [&](int slot, uint16_t item) {
    const unsigned symbol = item & kSymbolMask;
    m.order[slot] = static_cast<uint16_t>(symbol);
    m.count[slot] = symbolCount[symbol];
  };
  for (int i = 0; i < kRdmSymbolCount / 2; ++i) {
    const uint16_t a = v[i];
    const uint16_t b = v[kRdmSymbolCount - 1 - i];
    place(front[a >> kSymbolBits]++, a);
    place(--back[b >> kSymbolBits], b);
  }
}

// Counts total at most 4,096 (see RDM_MakecodeFast), so the largest is
// below 4,096 and there are at most 86 distinct ones.
void SortByCountFast(RdmCodeModel& m) {
  // Ranks of the counts: mark each count, then number the marked ones, 16
  // at a time (a running sum of the marks within a 16-byte vector, plus the
  // marks before it).
  int16_t largest = 0;  // counts stay below 4,096
  for (int i = 0; i < kRdmSymbolCount; ++i) largest = std::max(largest, static_cast<int16_t>(m.count[i]));
  const unsigned blocks = static_cast<unsigned>(largest) / 16 + 1;
  alignas(16) uint8_t rankOf[kRdmRebuildTotal];
  std::memset(rankOf, 0, blocks * 16);
  for (int i = 0; i < kRdmSymbolCount; ++i) rankOf[m.count[i]] = 1;
  __m128i before = _mm_setzero_si128();
  for (unsigned b = 0; b < blocks; ++b) {
    __m128i* at = reinterpret_cast<__m128i*>(rankOf) + b;
    const __m128i mark = _mm_load_si128(at);
    __m128i sum = _mm_add_epi8(mark, _mm_slli_si128(mark, 1));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 2));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 4));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 8));
    _mm_store_si128(at, _mm_add_epi8(before, _mm_sub_epi8(sum, mark)));
    // Every byte of before: the marks up to this block's end.
    before = _mm_add_epi8(before, _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(sum, sum), 0xFF), 0xFF));
  }
  const int ranks = _mm_cvtsi128_si32(before) & 0xFF;
  uint16_t v[kRdmSymbolCount];
  for (int i = 0; i < kRdmSymbolCount; ++i) v[i] = static_cast<uint16_t>(rankOf[m.count[i]] << kSymbolBits | i);
  // Gap 196: chains of two, swapped where the second has the larger count.
  for (int c = 0; c < kRdmSymbolCount / 2; ++c) {
    const uint16_t a = v[c];
    const uint16_t b = v[c + kRdmSymbolCount / 2];
    const bool swap = (b >> kSymbolBits) > (a >> kSymbolBits);
    v[c] = swap ? b : a;
    v[c + kRdmSymbolCount / 2] = swap ? a : b;
  }
  NetworkPass<98>(v);
  NetworkPass<49>(v);
  NetworkPass<24>(v);
  ChainCounts<12> count12;
  ChainCounts<6> count6;
  ChainCounts<3> count3;
  CountChains<12>(v, ranks, count12);
  CountPass<12>(v, ranks, count12);
  PairChains<6>(count12, ranks, count6);
  CountPass<6>(v, ranks, count6);
  PairChains<3>(count6, ranks, count3);
  CountPass<3>(v, ranks, count3);
  LastPass(v, ranks, count3, m);
}

// The reference's two-queue tree (leaves from the least frequent end,
// internal nodes in creation order, a tie to the leaf) with the front two
// weights of each queue held in registers, so that a choice waits on no
// load: taking from a queue moves its second weight to the front and loads
// the next one, which is needed a choice later at the soonest. Exhausted
// queues, and nodes not made yet, weigh 32767; a node made while it is
// among the front two of its queue is put there when it is made.
// leavesUsed[k]: the leaves taken as children of nodes 0 ... k.
void BuildTreeFast(RdmCodeModel& m, uint16_t* leavesUsed) {
  constexpr unsigned kExhausted = 32767;
  // Leaf i at i + 3; slots 0-2: none left (the last leaf taken leaves leaf
  // at -1, and the load two further down reads slot 0).
  uint16_t leafWeight[kRdmSymbolCount + 3];
  uint16_t nodeWeight[kRdmSymbolCount + 2];  // node k once made; later ones: none
  leafWeight[0] = leafWeight[1] = leafWeight[2] = kExhausted;
  for (int i = 0; i < kRdmSymbolCount; ++i) leafWeight[i + 3] = m.count[i];
  for (int i = 0; i < kRdmSymbolCount + 2; ++i) nodeWeight[i] = kExhausted;
  int leaf = kRdmSymbolCount - 1;
  int oldest = 0;
  unsigned leaf0 = leafWeight[leaf + 3], leaf1 = leafWeight[leaf + 2];
  unsigned node0 = kExhausted, node1 = kExhausted;
  for (int k = 0; k < kRdmSymbolCount - 1; ++k) {
    unsigned weight = 0;
    for (int c = 0; c < 2; ++c) {
      const bool take = node0 < leaf0;
      const unsigned nextNode = nodeWeight[oldest + 2];
      const unsigned nextLeaf = leafWeight[leaf + 1];  // leaf - 2
      m.node[k][c] = static_cast<uint16_t>(take ? kRdmSymbolCount + oldest : leaf);
      weight += take ? node0 : leaf0;
      node0 = take ? node1 : node0;
      node1 = take ? nextNode : node1;
      leaf0 = take ? leaf0 : leaf1;
      leaf1 = take ? leaf1 : nextLeaf;
      oldest += take;
      leaf -= !take;
    }
    weight = static_cast<uint16_t>(weight);  // as the reference keeps it
    m.node[k][2] = static_cast<uint16_t>(weight);
    nodeWeight[k] = static_cast<uint16_t>(weight);
    node0 = oldest == k ? weight : node0;
    node1 = oldest + 1 == k ? weight : node1;
    leavesUsed[k] = static_cast<uint16_t>(kRdmSymbolCount - 1 - leaf);
  }
}

// Leaves per depth, a depth at a time from the root. A node made later is
// never deeper (its parent is made no earlier), so the nodes of each depth
// are a block of creation order just below the block of the depth above,
// and the internal children of one depth are the whole next block. The
// leaves among a block's children come from the running leaf counts of the
// tree build. Sets lengths[1 ... deepest] and returns the deepest depth.
int CountDepthsFast(const uint16_t* leavesUsed, int* lengths) {
  int top = kRdmSymbolCount - 2;  // the root alone at depth 0
  int nodes = 1;
  int depth = 0;
  while (nodes > 0) {
    const int bottom = top - nodes + 1;
    const int leaves = leavesUsed[top] - (bottom > 0 ? leavesUsed[bottom - 1] : 0);
    lengths[++depth] = leaves;
    nodes = 2 * nodes - leaves;
    top = bottom - 1;
  }
  return depth;
}

// Canonical codes are consecutive, so their table ranges follow each other:
// the table fills front to back, 2^(12 - length) entries per symbol, in
// 16-byte stores where a range has 8 entries or more.
template <uint16_t (*Entry)(unsigned, unsigned), int kLength>
uint16_t* FillLength(RdmCodeModel& m, uint16_t* t, int from, int to) {
  constexpr int kRun = 1 << (kRdmMaxCodeLength - kLength);
  for (int position = from; position < to; ++position) {
    const uint16_t symbol = m.order[position];
    const uint16_t entry = Entry(symbol, kLength);
    if constexpr (kRun >= 8) {
      const __m128i v = _mm_set1_epi16(static_cast<short>(entry));
      for (int i = 0; i < kRun; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), v);
    } else {
      for (int i = 0; i < kRun; ++i) t[i] = entry;
    }
    t += kRun;
    m.codeLength[symbol] = kLength;
  }
  return t;
}

template <uint16_t (*Entry)(unsigned, unsigned), int... kLengths>
void FillTableFast(RdmCodeModel& m, uint16_t* t, const int* lengths, std::integer_sequence<int, kLengths...>) {
  int position = 0;
  auto fill = [&](auto length) {
    const int end = std::min(position + lengths[length], kRdmSymbolCount);
    t = FillLength<Entry, length>(m, t, position, end);
    position = end;
  };
  (fill(std::integral_constant<int, kLengths + 1>{}), ...);  // lengths 1 ... 12 in order
}

// The rebuild with the decode table in the form Entry makes.
template <uint16_t (*Entry)(unsigned, unsigned)>
void Makecode(RdmCodeModel& m, uint16_t* table) {
  SortByCountFast(m);
  uint16_t leavesUsed[kRdmSymbolCount - 1];
  BuildTreeFast(m, leavesUsed);
  int lengths[kRdmMaxTreeDepth + 1];
  std::fill(lengths, lengths + kRdmMaxCodeLength + 1, 0);
  RDM_LimitLengths(lengths, CountDepthsFast(leavesUsed, lengths));
  FillTableFast<Entry>(m, table, lengths, std::make_integer_sequence<int, kRdmMaxCodeLength>{});
  std::fill(m.count, m.count + kRdmSymbolCount, uint16_t{1});
  m.total = kRdmRebuiltTotal;
}

}  // namespace

// Counts of a stream total at most 4,096, which the fast builder relies on;
// the reference builds the code of larger ones, which only a caller sets.
void RDM_MakecodeFast(RdmCodeModel& m) {
  unsigned total = 0;
  for (int i = 0; i < kRdmSymbolCount; ++i) total += m.count[i];
  if (total > kRdmRebuildTotal) return RDM_MakecodeReverse(m);
  Makecode<ModelEntry>(m, m.table);
}

RdmResult RDM_DecodeFast(RdmCodeModel& m, const uint8_t* bits, size_t size, uint8_t* out,
                         uint64_t capacity, uint64_t length) {
  uint16_t table[kRdmTableSize];
  std::fill(m.count, m.count + kRdmSymbolCount, uint16_t{1});
  Makecode<FastEntry>(m, table);
  m.total = kRdmFirstTotal;
  // Symbols left until the next rebuild, kept here rather than in the model
  // (which output stores could alias); written back before every return,
  // with the model's own table.
  unsigned left = kRdmRebuildTotal - kRdmFirstTotal;
  auto done = [&](RdmStatus status, uint64_t produced) {
    m.total = static_cast<uint16_t>(kRdmRebuildTotal - left);
    for (int i = 0; i < kRdmTableSize; ++i) {
      const unsigned symbol = table[i] & 0x1FFu;
      m.table[i] = ModelEntry(symbol, (table[i] >> kSkipShift) - kMatchClasses.extraBits[symbol]);
    }
    return RdmResult{status, produced};
  };
  if (length == 0) return done(RdmStatus::Ok, 0);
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
      // Local copies, which stores to the output cannot reach: the bit
      // reader and both match values stay in registers.
      FastBits bits = in;
      uint32_t runDistance = distance;
      uint32_t runLength = lengthCode;
      // Table entries are read three symbols ahead (runs are longer), so
      // that the lookups of the next symbols come before the branch between
      // literal and match in program order: when that branch is missed, the
      // work thrown away holds none of them, and the chain of lookups goes
      // on at once. Symbols are counted as they are used, not as they are
      // read ahead (an end symbol stops the stream before the ones after it).
      auto lookup = [&](uint64_t& word, unsigned& entry) {
        if (bits.Available() < 32) bits.RefillWide();
        word = bits.Word();
        entry = table[word >> (64 - kRdmMaxCodeLength)];
        bits.Skip(static_cast<int>(entry >> kSkipShift));
      };
      uint64_t word, word2, word3;
      unsigned e, e2, e3;
      lookup(word, e);
      lookup(word2, e2);
      lookup(word3, e3);
      for (uint64_t i = 0; i < run; ++i) {
        const uint64_t symbolWord = word;
        const unsigned sym = e & 0x1FFu;
        const unsigned skip = e >> kSkipShift;
        word = word2;
        e = e2;
        word2 = word3;
        e2 = e3;
        if (i + 3 < run) lookup(word3, e3);
        ++m.count[sym];
        if (sym < kRdmEndSymbol) {
          *o++ = static_cast<uint8_t>(sym);
          continue;
        }
        if (sym == kRdmEndSymbol) {
          left -= static_cast<unsigned>(i + 1);
          return done(RdmStatus::EndSymbol, static_cast<uint64_t>(o - out));
        }
        const MatchFields f = ReadMatch(symbolWord, sym, skip);
        runDistance = f.distance != 0 ? f.distance : runDistance;
        runLength = f.lengthCode != 0 ? f.lengthCode : runLength;
        const uint64_t n = runLength + 2u;
        CopyMatchFast(out, static_cast<uint64_t>(o - out), runDistance, n);
        o += n;
      }
      left -= static_cast<unsigned>(run);
      in = bits;
      distance = runDistance;
      lengthCode = runLength;
      produced = static_cast<uint64_t>(o - out);
      continue;
    }
    // One symbol with every check.
    if (in.Available() < 32) in.Refill();
    const uint64_t word = in.Word();
    const unsigned entry = table[word >> (64 - kRdmMaxCodeLength)];
    const unsigned symbol = entry & 0x1FFu;
    const unsigned skip = entry >> kSkipShift;
    ++m.count[symbol];
    if (--left == 0) {  // the new code applies from the next symbol on
      Makecode<FastEntry>(m, table);
      left = kRdmRebuildTotal - kRdmRebuiltTotal;
    }
    if (symbol == kRdmEndSymbol) return done(RdmStatus::EndSymbol, produced);
    const bool roomy = roomEnd - produced >= kRoomForAnySymbol;
    const bool tail = in.InTail();
    if (symbol < kRdmEndSymbol) {
      in.Skip(static_cast<int>(skip));
      if (tail && in.PastTail()) return done(RdmStatus::Truncated, produced);
      if (!roomy && produced >= capacity) return done(RdmStatus::Overrun, produced);
      out[produced++] = static_cast<uint8_t>(symbol);
      if (!roomy && produced == length) return done(RdmStatus::Ok, produced);
      continue;
    }
    // Past the tail after the code or after its extra bits: one test after
    // both gives the same stops.
    in.Skip(static_cast<int>(skip));
    const MatchFields f = ReadMatch(word, symbol, skip);
    distance = f.distance != 0 ? f.distance : distance;
    lengthCode = f.lengthCode != 0 ? f.lengthCode : lengthCode;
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
