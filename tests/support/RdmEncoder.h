// Test-only RDM encoder: literals and greedy matches coded with the same
// adaptive model as the decoder (same initial code, count updates, rebuild
// rule and tie-breaks). It never emits the end symbol; the decoder stops
// when the decoded length is reached. Wrappers build both containers.
#ifndef QZ_TESTS_SUPPORT_RDMENCODER_H
#define QZ_TESTS_SUPPORT_RDMENCODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/rdm/RdmDecoder.h"

namespace qztest {

// What an encode used, so tests can show that their data reached a feature.
struct RdmEncodeStats {
  size_t symbols = 0;
  size_t literals = 0;
  size_t matches = 0;
  size_t distanceReuse = 0;  // matches coded with distance class 0
  size_t lengthReuse = 0;    // matches coded with length class 0
  size_t overlapping = 0;    // matches whose distance is below their length
  size_t rebuilds = 0;
};

// Writes symbols with the code in force and keeps the model in step.
class RdmSymbolWriter {
 public:
  RdmSymbolWriter();
  void Literal(uint8_t byte);
  // distance 1..16383, length 3..257; reuses the previous distance or
  // length code through class 0 when allowed.
  void Match(uint32_t distance, uint32_t length, bool allowReuse = true);
  // A match symbol given by its classes and extra-bit values.
  void MatchClasses(unsigned d, uint32_t distanceExtra, unsigned l, uint32_t lengthExtra);
  void End();  // only for tests of the decoder's refusal
  void Symbol(unsigned symbol);
  void Bits(uint32_t value, int count);
  // Code bits so far, the last byte padded with zero bits.
  std::vector<uint8_t> Finish() const;
  const RdmEncodeStats& Stats() const { return stats_; }
  unsigned CodeOf(unsigned symbol) const { return code_[symbol]; }
  unsigned LengthOf(unsigned symbol) const { return model_.codeLength[symbol]; }

 private:
  void TakeCodes();

  RdmCodeModel model_;
  unsigned code_[kRdmSymbolCount];
  std::vector<uint8_t> out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  uint32_t distance_ = 1;
  uint32_t lengthCode_ = 1;
  RdmEncodeStats stats_;
};

// Code bits of data: greedy longest matches within the 16 KB window, else
// literals. matches = false gives literals only.
std::vector<uint8_t> RdmEncodeBits(const std::vector<uint8_t>& data, RdmEncodeStats* stats = nullptr,
                                   bool matches = true);

// Halftone-engine stream (LE32 length, then the bits) and its container:
// signature (last byte B9, or BA for planar), LE32 stream length, stream.
std::vector<uint8_t> JfkStream(const std::vector<uint8_t>& bits, uint32_t decodedLength);
std::vector<uint8_t> JfkContainer(const std::vector<uint8_t>& stream, bool planar = false);
std::vector<uint8_t> JfkCompress(const std::vector<uint8_t>& data, bool planar = false,
                                 RdmEncodeStats* stats = nullptr);

// Pass-engine container: versions, method byte, payload size in its
// scrambled byte order, then the payload bytes given.
std::vector<uint8_t> IracContainer(const std::vector<uint8_t>& payload, uint32_t decodedSize,
                                   uint8_t method = 1, uint16_t major = 1, uint16_t minor = 4);
// data should begin with AB B0 A0 to decode successfully.
std::vector<uint8_t> IracCompress(const std::vector<uint8_t>& data, RdmEncodeStats* stats = nullptr);

}  // namespace qztest

#endif
