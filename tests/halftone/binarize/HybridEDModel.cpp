/*
 * Models hybrid error diffusion for one line, for checking the single-row kernels. Filter parses
 * each named set's table text once, through Parse and ParseTaps, into six tap patterns. Model
 * walks the line with the dither model's matrix lookup, picks a code per pixel, and spreads that
 * pixel's error with Share through a pattern chosen by level and dot. It then rewrites the shared
 * error row. InfoOf hands the same matrix to the kernels under test.
 */
#include "HybridEDModel.h"

#include <sstream>
#include <stdexcept>

namespace hybridtest {

namespace {

// "+1 to +8: 2 each, +9: 1" -> offsets and weights.
std::map<int, int> ParseTaps(const std::string& text) {
  std::map<int, int> taps;
  std::stringstream all(text);
  std::string entry;
  // Entries are comma-separated. std::stoi stops at the first non-digit, so "+1 to +8" yields +1
  // and " 2 each" yields 2.
  while (std::getline(all, entry, ',')) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) throw std::invalid_argument(entry);
    const std::string range = entry.substr(0, colon);
    const int weight = std::stoi(entry.substr(colon + 1));
    const size_t to = range.find(" to ");
    const int a = std::stoi(range);
    const int b = to == std::string::npos ? a : std::stoi(range.substr(to + 4));
    for (int o = a; o <= b; ++o) {
      // An offset listed twice in one half throws instead of being overwritten.
      if (taps.count(o) != 0) throw std::invalid_argument("tap twice: " + entry);
      taps[o] = weight;
    }
  }
  return taps;
}

// Six rows "same line | next line", as the tables print them.
FilterSet Parse(const std::vector<std::string>& rows) {
  FilterSet set;
  for (const std::string& r : rows) {
    const size_t bar = r.find('|');
    // Text before '|' fills the same-line taps and text after it the next-line taps.
    set.push_back({ParseTaps(r.substr(0, bar)), ParseTaps(r.substr(bar + 1))});
  }
  return set;
}

int64_t Share(int64_t e, int weight) {
  int64_t s = 0;
  for (int bit = 0; bit < 4; ++bit) {
    // Each set weight bit adds its own shifted share, so rounding happens per bit: weight 6 on e =
    // 100 gives (100 >> 3) + (100 >> 4) = 12 + 6 = 18, not 18.75. Only bits 0..3 are read.
    if ((weight >> bit) & 1) s += e >> (5 - bit);  // 1/32 is e >> 5, ..., 8/32 is e >> 2
  }
  return s;
}

}  // namespace

const FilterSet& Filter(const std::string& name) {
  // Built on the first call; at throws std::out_of_range for a name not in the map.
  static const std::map<std::string, FilterSet> sets = {
      {"1x1-A",
       Parse({"+1: 8, +2: 3 | -2: 4, -1: 6, 0: 8",
              "+1 to +8: 2 each, +9 to +10: 1 each | -10 to -2: 1 each, -1 to 0: 2 each",
              "+1: 4, +2 to +3: 3 each, +4 to +5: 2 each, +6 to +7: 1 each | -7 to -5: 1 each, -4 to -1: 2 each, "
              "0: 4, +1: 1",
              "+1 to +2: 4 each, +3 to +4: 2 each, +5 to +6: 1 each | -6 to -3: 1 each, -2: 2, -1 to +1: 4 each",
              "+1: 8, +2: 4, +3 to +4: 3 each | -3: 1, -2: 2, -1: 3, 0: 6, +1: 2",
              "+1: 8, +2: 4, +3 to +4: 3 each | -3: 1, -2: 2, -1: 3, 0: 6, +1: 2"})},
      {"1x1-B",
       Parse({"+1: 8, +2: 3 | -2: 4, -1: 6, 0: 8",
              "+1: 3, +2 to +3: 2 each, +4 to +9: 1 each | -9 to -5: 1 each, -4 to -1: 2 each, 0: 3, +1: 2",
              "+1: 6, +2 to +4: 2 each, +5 to +6: 1 each | -6 to -4: 1 each, -3 to -2: 2 each, -1: 3, 0: 6, +1: 2",
              "+1: 6, +2: 5, +3: 2, +4: 1 | -4 to -3: 1 each, -2: 2, -1: 4, 0: 6, +1: 4",
              "+1: 8, +2: 4, +3: 1 | -3: 1, -2: 2, -1: 4, 0: 8, +1: 4",
              "+1: 8, +2 to +3: 4 each, +4: 1 | -2: 3, -1: 4, 0: 8"})},
      {"2x1",
       Parse({"+1: 4, +2: 3, +3 to +4: 2 each | -4 to -3: 2 each, -2: 3, -1 to 0: 4 each, +1: 3",
              "+1 to +15: 1 each | -15 to 0: 1 each",
              "+1 to +2: 2 each, +3 to +12: 1 each | -12 to -3: 1 each, -2 to +1: 2 each",
              "+1 to +4: 2 each, +5 to +10: 1 each | -10 to -5: 1 each, -4 to +1: 2 each",
              "+1: 4, +2 to +4: 3 each | -4 to -1: 3 each, 0: 4, +1: 3",
              "+1 to +3: 4 each, +4: 2 | -4 to -3: 2 each, -2 to 0: 4 each, +1: 2"})},
      {"4x1",
       Parse({"+1: 8, +2 to +4: 4 each | -2: 1, -1: 2, 0: 4, +1: 2",
              "+1 to +15: 1 each | -15 to 0: 1 each",
              "+1: 3, +2: 2, +3 to +12: 1 each | -11 to -2: 1 each, -1: 2, 0: 3, +1: 2",
              "+1: 4, +2: 2, +3 to +10: 1 each | -10 to -2: 1 each, -1: 2, 0: 4, +1: 3",
              "+1: 6, +2 to +3: 4 each, +4: 2 | -4 to -2: 1 each, -1: 4, 0: 7, +1: 2",
              "+1: 8, +2 to +4: 4 each | -2 to -1: 2 each, 0: 6, +1: 2"})},
      {"1x2",
       Parse({"+1: 5, +2: 4 | -2 to -1: 4 each, 0: 8, +1: 4",
              "+1 to +2: 3 each, +3: 2, +4 to +8: 1 each | -8 to -4: 1 each, -3 to -2: 2 each, -1 to +1: 3 each",
              "+1: 8, +2: 4, +3: 2, +4 to +5: 1 each | -4 to -3: 1 each, -2 to -1: 2 each, 0: 8, +1: 2",
              "+1: 8, +2: 2, +3 to +4: 1 each | -3 to -2: 2 each, -1: 4, 0: 8, +1: 4",
              "+1: 8, +2: 4, +3: 1 | -3: 1, -2: 2, -1: 4, 0: 8, +1: 4",
              "+1: 8, +2: 4, +3: 1 | -2: 1, -1 to 0: 8 each, +1: 2"})},
  };
  return sets.at(name);
}

JFKDthSingleInfo InfoOf(const dithertest::Matrix& m) {
  JFKDthSingleInfo info{};
  info.width = m.width;
  info.height = m.height;
  info.shiftH = m.shiftX;
  info.shiftV = m.shiftY;
  // The kernels get the offset thresholds with the row extension, not the raw ones.
  info.thresh16 = const_cast<uint16_t*>(m.stored.data());
  info.stride = m.stride;
  return info;
}

void Model(const Line& l, const dithertest::Matrix& m, std::vector<uint8_t>& out, uint32_t* counters,
           std::vector<int32_t>& row) {
  if (l.w < 0) return;
  const FilterSet& set = Filter(l.filter);
  const int64_t margin = 30;
  const int64_t perByte = 8 / l.bits;
  const int64_t x = l.x, last = l.x + l.w - 1;
  // An empty area: the pixels from x on in x's byte become 0, the rest of
  // the byte stays; the row rule below zeroes cells x - 3 .. x - 1.
  if (l.w == 0) {
    const int64_t kept = x % perByte * l.bits;
    uint8_t& b = out[static_cast<size_t>(x / perByte)];
    // Example: bits = 2 and x = 5 give kept = 2 and mask 0xC0, so only pixel 4 survives; kept = 0
    // clears the whole byte.
    b = kept == 0 ? 0 : static_cast<uint8_t>(b & (0xFF << (8 - kept)));
  }
  std::vector<int64_t> cur(row.begin(), row.end());     // current-line error, all taps
  std::vector<int64_t> curFar(row.begin(), row.end());  // current-line error, far taps only
  std::vector<int64_t> next(row.size(), 0);             // next-line error
  // Column c lives at index c + 30, so taps reaching left of column 0, down to -30, still have a
  // cell.
  auto at = [&](int64_t c) { return static_cast<size_t>(c + margin); };

  const int64_t g0 = x / perByte * perByte;
  const int64_t W = m.width, H = m.height;
  const int64_t col0 = ((l.yo + int64_t{l.line}) / H * m.shiftX + l.xo + g0) % W;
  const int64_t row0 = ((g0 + l.xo) / W * m.shiftY + l.yo + l.line) % H;
  // mSmall is the code the diffused value gives: 1 for one bit, dotKey + 1 for two.
  const uint32_t mSmall = l.bits == 1 ? 1 : static_cast<uint32_t>(l.dotKey) + 1;

  if (l.w > 0) {
    // Whole bytes are cleared here, unlike in the empty case, so pixels before x in the first byte
    // become 0 too.
    for (int64_t b = x / perByte; b <= last / perByte; ++b) out[static_cast<size_t>(b)] = 0;
  }
  for (int64_t c = x; c <= last; ++c) {
    const int64_t u = col0 + (c - g0);
    const uint32_t stored = m.Raw(static_cast<uint32_t>((row0 + u / W * m.shiftY) % H), static_cast<uint32_t>(u % W)) +
                            0x2000u;
    // stored - s has bit 12 set exactly when raw < s <= raw + 4096. For example, raw 2000 and s
    // 2100 give 0x2000 + 2000 - 2100 = 0x1F9C, so the value passes.
    auto passes = [&](uint32_t s) { return ((stored - s) >> 12) & 1u; };
    const uint32_t tone = l.ink[static_cast<size_t>(c)];
    uint32_t s, count;
    if (l.bits == 1) {
      s = l.sml[tone];
      count = passes(s);
    } else {
      s = l.sml[tone * 3 + static_cast<uint32_t>(l.dotKey)];
      count = tone == 0 ? 0 : passes(l.sml[tone * 3]) + passes(l.sml[tone * 3 + 1]) + passes(l.sml[tone * 3 + 2]);
    }
    // Values of 7 or less diffuse nothing. s = 2100 gives level 8400 and table index (8400 + 32)
    // >> 6 = 131.
    int64_t level = s > 7 ? 4 * int64_t{s} : 0;
    const int64_t idx = std::min<int64_t>((level + 32) >> 6, 255);
    int64_t v = level + cur[at(c)];
    uint32_t code = 0;
    // A count above mSmall is placed outright. A count equal to mSmall is tested against T2 at
    // thresh[256 + idx], and a lower count against T1 at thresh[idx].
    if (count > mSmall) {
      code = count;
    } else if (count == mSmall) {
      code = v > l.thresh[256 + idx] ? mSmall : 0;
    } else {
      code = v > l.thresh[idx] ? mSmall : 0;
    }
    bool f = code != 0;
    if (f) {
      // A placed dot subtracts the full level 16320 from the error it spreads. Only codes 1..3 are
      // counted.
      v -= 16320;
      counters[code] += 1;
    }
    // Levels above the middle are mirrored and the dot sense inverted, so the pattern choice is
    // symmetric: 8400 becomes 7920, which selects P4.
    if (level > 8191) {
      level = 16320 - level;
      f = !f;
    }
    int p;
    // P0 for no level and P4 from 577 up. P5 applies when no dot was placed; otherwise the bands
    // 1..128, 129..320 and 321..576 give P1, P2 and P3.
    if (level <= 0) p = 0;
    else if (level >= 577) p = 4;
    else if (!f) p = 5;
    else if (level <= 128) p = 1;
    else if (level <= 320) p = 2;
    else p = 3;
    for (const auto& [k, wt] : set[static_cast<size_t>(p)].same) {
      cur[at(c + k)] += Share(v, wt);
      // Taps at offset 3 and beyond also go into curFar, which supplies the row after last.
      if (k >= 3) curFar[at(c + k)] += Share(v, wt);
    }
    for (const auto& [d, wt] : set[static_cast<size_t>(p)].next) next[at(c + d)] += Share(v, wt);
    const int64_t shift = 8 - l.bits * (c % perByte + 1);
    out[static_cast<size_t>(c / perByte)] |= static_cast<uint8_t>(code << shift);
  }
  // The single row afterwards: columns before x - 3 keep their value plus the
  // far next-line shares that reached them; x - 3 .. last hold the next
  // line; after last the current line's value without the near shares (+1,
  // +2) of the last pixels, and without column last + 1's next-line share.
  for (int64_t c = -margin; c < static_cast<int64_t>(row.size()) - margin; ++c) {
    int64_t v;
    if (c < x - 3) v = row[at(c)] + next[at(c)];
    else if (c <= last) v = next[at(c)];
    else v = curFar[at(c)];
    // The int64 sums are narrowed back to int32 when stored.
    row[at(c)] = static_cast<int32_t>(v);
  }
}

}  // namespace hybridtest
