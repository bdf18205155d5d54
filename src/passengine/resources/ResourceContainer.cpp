// Pass-engine resource container: header checks, the size probe and the
// decode of a compressed payload through the RDM core.
#include "passengine/resources/ResourceContainer.h"

#include <cstring>

#include "codec/rdm/RdmDecoder.h"

namespace {

// Header byte that holds the method; 1 means RDM-coded, and a decoded copy gets 0.
constexpr unsigned kMethodOffset = 4;
constexpr uint8_t kMethodRdm = 1;
// The three bytes every decoded payload must begin with.
constexpr uint8_t kPayloadSignature[3] = {0xAB, 0xB0, 0xA0};

// The decoded payload size: bytes 7, 5, 8, 6 from most to least significant.
uint32_t PayloadSize(const unsigned char* h) {
  // Bytes 5 = 0x02, 6 = 0x01, 7 = 0 and 8 = 0 give 0x00020001.
  return (uint32_t{h[7]} << 24) | (uint32_t{h[5]} << 16) | (uint32_t{h[8]} << 8) | h[6];
}

}  // namespace

uint32_t IRAC_GetResourceDataSize(const unsigned char* data, uint32_t size,
                                  uint32_t* decodedSize) {
  if (data == nullptr || decodedSize == nullptr) return kRdmErrProbeNull;
  // At least one byte beyond the 9-byte header is required.
  if (size <= kIracContainerHeaderSize) return kRdmErrSourceSize;
  if (data[kMethodOffset] != kMethodRdm) return kRdmErrProbeMethod;
  // Summed in 64 bits: a size field of 0xFFFFFFF8 plus 9 needs more than 32 bits and is refused.
  const uint64_t total = uint64_t{PayloadSize(data)} + kIracContainerHeaderSize;
  if (total > UINT32_MAX) return kRdmErrSizeTooLarge;
  *decodedSize = static_cast<uint32_t>(total);
  return 0;
}

uint32_t RDM_DecompressContainer(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                                 uint32_t dstSize, const unsigned char* reserved,
                                 const RDM_CONTAINER_MEMORY* memory) {
  if (reserved != nullptr) return kRdmErrReserved;
  if (dst == nullptr || src == nullptr) return kRdmErrNull;
  if (memory == nullptr || memory->allocate == nullptr || memory->free == nullptr)
    return kRdmErrNull;
  if (srcSize <= kIracContainerHeaderSize) return kRdmErrSourceSize;
  const uint32_t size = PayloadSize(src);
  // Below 3 bytes, the signature comparison at the end would look past the produced output.
  if (size < sizeof kPayloadSignature) return kRdmErrSizeTooSmall;
  // Summed in 64 bits, so a size near 4 GiB cannot wrap below dstSize.
  if (uint64_t{size} + kIracContainerHeaderSize > dstSize) return kRdmErrSizeTooLarge;
  if (src[kMethodOffset] != kMethodRdm) return kRdmErrMethod;
  // The header is copied before decoding; its method byte stays 1 until every check has passed.
  std::memcpy(dst, src, kIracContainerHeaderSize);

  // The work area is taken on each call and released right after the decode, whatever its result.
  auto* model = static_cast<RdmCodeModel*>(memory->allocate(static_cast<int>(sizeof(RdmCodeModel))));
  if (model == nullptr) return kRdmErrWorkArea;
  const RdmResult r = RDM_Decode(*model, src + kIracContainerHeaderSize,
                                 srcSize - kIracContainerHeaderSize,
                                 dst + kIracContainerHeaderSize, size, size);
  memory->free(model);

  // The status is checked before the produced count, so an early end symbol or an overrun reports
  // its own code rather than a count mismatch.
  if (r.status == RdmStatus::EndSymbol) return kRdmErrEndSymbol;
  if (r.status == RdmStatus::Overrun) return kRdmErrOverrun;
  if (r.produced == 0) return kRdmErrNothing;
  if (r.produced != size) return kRdmErrProduced;
  if (std::memcmp(dst + kIracContainerHeaderSize, kPayloadSignature, sizeof kPayloadSignature) != 0)
    return kRdmErrSignature;
  // Only a fully checked decode gets method 0; on any error return, dst keeps method 1 and
  // whatever payload was already written.
  dst[kMethodOffset] = 0;
  return 0;
}

uint32_t IRAC_DecompressResource(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                                 uint32_t dstSize, const unsigned char* reserved,
                                 const QZF_COMMON* common) {
  if (reserved != nullptr) return kRdmErrReserved;
  if (dst == nullptr || src == nullptr || common == nullptr) return kRdmErrNull;
  // The host table's Alloc and Free become the work-area pair; reserved is checked here and null
  // is passed on.
  const RDM_CONTAINER_MEMORY memory = {common->Alloc, common->Free};
  return RDM_DecompressContainer(src, srcSize, dst, dstSize, nullptr, &memory);
}
