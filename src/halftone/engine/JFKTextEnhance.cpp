/*
 * Runs the halving-mode text edge pass. IsTextEdge07Condition tests the scale, dot code and colour
 * count for the mode. JFKGetTextEnhanceBlackPlane picks the black plane by output colour order.
 * JFKTextEnhanceByValues is the gate that hands each band to JFKTextEnhanceColor, which rewrites
 * dots in the binarised planes.
 */
#include "halftone/engine/JFKTextEnhance.h"

#include "halftone/resources/JFKClrMgr.h"

namespace {

constexpr uint32_t kEdgeMode = 3;
constexpr uint8_t kBlackDot = 2;

// Pure black (0) or pure white (1) source pixel, else -1; a 2-byte sample
// is judged by its high byte.
int Purity(const uint8_t* const* comp, uint64_t x, const JFKTextEnhanceParam& p) {
  // With bytesPerSample 2 and pixelStep 3, pixel x = 4 is read at byte 4 * 3 * 2 + 1 = 25, the
  // high byte of its sample.
  const uint64_t at = x * p.pixelStep * p.bytesPerSample + (p.bytesPerSample - 1);
  const uint8_t c0 = comp[0][at], c1 = comp[1][at], c2 = comp[2][at];
  if (c0 == 0 && c1 == 0 && c2 == 0) return 0;
  if (c0 == 255 && c1 == 255 && c2 == 255) return 1;
  return -1;
}

}  // namespace

int32_t JFKGetTextEnhanceBlackPlane(const JFKClrMgr* clr) {
  // Ink code 12 is asked for only when ink code 0 has no output order.
  const int32_t black = JFKGetOutputColorOrder(clr, 0);
  return black >= 0 ? black : JFKGetOutputColorOrder(clr, 12);
}

uint32_t IsTextEdge07Condition(const _JFK_HALFTONE_INFO* ht, const JFKClrMgr* clr) {
  if (ht == nullptr || clr == nullptr) return 0;
  const uint32_t dot = ht->ulOutputDotCode;
  const uint32_t colors = JFKGetOutputColorNum(clr);
  // In the scale word 0x20001 the high half is 2 and the low half is 1, so it is the halving
  // scale.
  return ht->ulHScale == 0x20001 && (dot == 34 || dot == 2 || dot == 66) &&
                 (colors == 1 || colors == 4 || colors == 5)
             ? 1
             : 0;
}

uint32_t JFKTextEnhanceByValues(const JFKTextEnhanceParam* p, const uint8_t* const* in,
                                uint8_t* const* out, int32_t width, int32_t start, int32_t lines) {
  if (p == nullptr) return 1;
  // A disabled pass answers 0, not 1, so the band goes on unchanged.
  if (p->colorCvtMode != 1 || p->textEnhanceMode == 0 || p->inkElementSize != 1) return 0;
  if (p->blackPlane < 0) return 0;
  return JFKTextEnhanceColor(p, in, out, width, start, lines);
}

uint32_t JFKTextEnhanceColor(const JFKTextEnhanceParam* p, const uint8_t* const* in,
                             uint8_t* const* out, int32_t width, int32_t start, int32_t lines) {
  if (p == nullptr || in == nullptr || out == nullptr) return 1;
  // At most two lines, since `in` holds three pointers per line and `out` holds halftoneNum per
  // line.
  if (lines < 1 || lines > 2 || start < 0 || width < 0) return 1;
  if (p->bytesPerSample != 1 && p->bytesPerSample != 2) return 1;
  if (p->blackPlane < 0 || static_cast<uint32_t>(p->blackPlane) >= p->halftoneNum) return 1;
  // The end is summed in 64 bits, so start + width cannot wrap.
  const uint64_t end = uint64_t{static_cast<uint32_t>(start)} + static_cast<uint32_t>(width);
  for (int32_t l = 0; l < lines; ++l) {
    const uint8_t* const* comp = in + 3 * l;
    if (comp[0] == nullptr || comp[1] == nullptr || comp[2] == nullptr) return 1;
    uint8_t* const* planes = out + uint64_t{static_cast<uint32_t>(l)} * p->halftoneNum;
    // An odd last pixel has no partner and is skipped: start 0, width 5 gives pairs (0,1) and
    // (2,3).
    for (uint64_t x = static_cast<uint32_t>(start); x + 1 < end; x += 2) {
      const int a = Purity(comp, x, *p);
      if (a < 0) continue;
      const int b = Purity(comp, x + 1, *p);
      // Equal purities mean both are black or both are white, so there is no edge.
      if (b < 0 || a == b) continue;
      // The mode is checked only at an edge, so a band without edges returns 0 in any non-zero
      // mode.
      if (p->textEnhanceMode != kEdgeMode) return 1;
      // Each pair maps to one output dot: x = 10 gives dot 5, byte 1, shift 4, bits 5-4.
      const uint64_t dot = x / 2;
      const uint64_t byte = dot / 4;
      const unsigned shift = 6 - 2 * static_cast<unsigned>(dot % 4);
      // The dot is cleared in every plane first, so only the black plane holds it afterwards.
      for (uint32_t i = 0; i < p->halftoneNum; ++i)
        if (planes[i] != nullptr) planes[i][byte] &= static_cast<uint8_t>(~(3u << shift));
      uint8_t* black = planes[p->blackPlane];
      if (black != nullptr) black[byte] |= static_cast<uint8_t>(kBlackDot << shift);
    }
  }
  return 0;
}
