// Decoder of the RDM stream: LZ77 over a 16 KB history whose literals,
// matches and end marker are 392 symbols coded by an adaptive canonical
// prefix code of at most 12 bits, rebuilt from symbol counts at fixed
// intervals. Both resource containers (the halftone engine's and the pass
// engine's) decode their payload through this one core.
//
// Code bits are read most significant bit of each byte first; a short run of
// missing input reads as zero bits. The decoded length travels outside the bits: the
// halftone container stores it as an LE32 field in front of them, the pass
// engine's container in its header.
#ifndef QZ_CODEC_RDM_RDMDECODER_H
#define QZ_CODEC_RDM_RDMDECODER_H

#include <cstddef>
#include <cstdint>

#include "platform/SimdLevel.h"

constexpr int kRdmSymbolCount = 392;       // 256 literals, end, 135 matches
constexpr int kRdmEndSymbol = 256;
constexpr int kRdmFirstMatchSymbol = 257;
constexpr int kRdmLengthClasses = 9;       // match symbol = 257 + 9 * d + l
constexpr int kRdmMaxCodeLength = 12;
constexpr int kRdmTableSize = 1 << kRdmMaxCodeLength;
constexpr uint32_t kRdmWindowSize = 16384;
constexpr uint16_t kRdmRebuildTotal = 4096;  // the code is rebuilt when the count total reaches it
constexpr uint16_t kRdmFirstTotal = 3000;    // total after the initial build: first rebuild after 1,096 symbols
constexpr uint16_t kRdmRebuiltTotal = 392;   // total after every rebuild: later ones every 3,704 symbols

// Zero bits a stream may borrow past the end of its input. A writer's last
// byte carries at most 7 padding bits, and a stream cut by a byte still
// decodes; far more than that is no stream but a damaged length asking for
// output the input cannot hold, which would otherwise be decoded from
// nothing but zeros.
constexpr uint64_t kRdmZeroTailBits = 64;

// Code model shared by the decoder and any encoder of the same format: the
// symbol counts, the count total and the code built from them. A decode
// table entry packs the symbol (bits 0-8) and its code length (bits 12-15).
struct RdmCodeModel {
  uint16_t table[kRdmTableSize];
  uint16_t codeLength[kRdmSymbolCount];
  uint16_t count[kRdmSymbolCount];
  uint16_t total;
  // Working arrays of the code builder.
  uint16_t order[kRdmSymbolCount];
  uint16_t node[kRdmSymbolCount - 1][3];  // child 0, child 1, weight
};

// Builds the decode table and code lengths from the counts, then resets
// every count to 1 and the total to 392.
void RDM_MakecodeReverse(RdmCodeModel& model);
// Code lengths by number of leaves per depth (lengths[1 ... 392]), limited
// to 12 bits with the Kraft sum kept at 1. A caller that knows the deepest
// depth with leaves passes it; lengths past it are then never read.
constexpr int kRdmMaxTreeDepth = kRdmSymbolCount;  // a tree of 392 leaves is never deeper
void RDM_LimitLengths(int* lengths, int longest = kRdmMaxTreeDepth);
// Starts a stream: every count 1, the initial code, total 3000.
void RDM_ResetModel(RdmCodeModel& model);

// Counts one coded symbol; rebuilds the code when the total reaches 4,096.
// Returns true when it rebuilt. The symbol's bits are those of the code in
// force before this call.
inline bool RDM_CountSymbol(RdmCodeModel& model, unsigned symbol) {
  ++model.count[symbol];
  if (++model.total < kRdmRebuildTotal) return false;
  RDM_MakecodeReverse(model);
  return true;
}

enum class RdmStatus {
  Ok,         // exactly the decoded length was produced
  EndSymbol,  // end symbol met before the decoded length was reached
  Overrun,    // the decoded length does not fit the output
  Truncated,  // the input ended long before the decoded length was reached
};

struct RdmResult {
  RdmStatus status;
  uint64_t produced;  // bytes written to the output
};

// The most bytes code bits of size bytes can decode to: every symbol takes
// at least one bit of the input or of the short zero tail, and none yields
// more than 257 bytes. A larger decoded length can only stop as Truncated,
// so a caller can refuse it before it sets aside room for the output.
uint64_t RDM_MaxDecodedLength(uint64_t size);

// Decodes code bits bits[0, size) into out until length bytes are produced.
// Reads nothing outside the input and writes nothing outside
// out[0, capacity). A match is cut to the bytes still missing; a match that
// reaches back before the first output byte reads zeros. Missing input reads
// as zero bits for a short tail only; a stream that needs more stops as
// Truncated.
RdmResult RDM_Decode(RdmCodeModel& model, const uint8_t* bits, size_t size, uint8_t* out,
                     uint64_t capacity, uint64_t length);

// The two decoders behind RDM_Decode, which uses the one of Simd_Level():
// the scalar reference (one refill and every check per symbol) and the fast
// decoder (RdmDecoderFast.cpp: 8-byte refills, checks hoisted out of the
// symbol loop while the output and input are far from their ends, a faster
// sort for the code rebuild). Both give the same status, the same bytes and
// leave the model in the same state.
using RdmDecodePath = RdmResult (*)(RdmCodeModel& model, const uint8_t* bits, size_t size, uint8_t* out,
                                    uint64_t capacity, uint64_t length);
RdmDecodePath RDM_DecodePath(SimdLevel level);
RdmResult RDM_DecodeScalar(RdmCodeModel& model, const uint8_t* bits, size_t size, uint8_t* out,
                           uint64_t capacity, uint64_t length);
RdmResult RDM_DecodeFast(RdmCodeModel& model, const uint8_t* bits, size_t size, uint8_t* out,
                         uint64_t capacity, uint64_t length);
// The fast decoder's code rebuild: the same code as RDM_MakecodeReverse.
void RDM_MakecodeFast(RdmCodeModel& model);

// A match copy with the decoder's semantics (see RDM_Decode).
void RDM_CopyMatch(uint8_t* out, uint64_t pos, uint32_t distance, uint64_t n);

#endif
