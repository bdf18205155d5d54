// Monochrome-photo conversion object and its two kernels.
#include "halftone/colour/JFKColorCvtGRYX.h"

#include <cstdint>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"

namespace {

// Gray of source pixel x: the sample's high byte sits at BPS - 1 (little-endian).
template <int BPS>
inline uint8_t GrayAt(const uint8_t* const* c, uint64_t byteOff) {
  // Only the high byte of each sample is read, so 16-bit input is cut to 8 bits before weighting;
  // red, green and blue come from planes 0, 1 and 2 at the same byte offset.
  const uint32_t r = c[0][byteOff + BPS - 1];
  const uint32_t g = c[1][byteOff + BPS - 1];
  const uint32_t b = c[2][byteOff + BPS - 1];
  // The weights 30, 59 and 11 add up to 100, so the result stays within 0..255: white (255, 255,
  // 255) gives 25500 / 100 = 255, and pure red gives 7650 / 100 = 76 after truncation.
  return static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100);
}

template <int BPS>
void ConvertLine(const uint8_t* const* c, uint64_t step, uint32_t scale, int32_t start,
                 int32_t end, uint8_t* out) {
  // Byte distance between neighbouring pixels: for example, pixel step 3 at 2 bytes per sample
  // gives 6, so pixel x starts at byte 6x.
  const uint64_t stride = step * BPS;
  uint64_t off = static_cast<uint64_t>(start) * stride;
  if (scale == 1) {
    for (int32_t x = start; x < end; ++x, off += stride) out[x] = GrayAt<BPS>(c, off);
    return;
  }
  // Pixel x fills scale consecutive output bytes starting at x * scale; at scale 2, pixel 5 writes
  // bytes 10 and 11.
  uint8_t* o = out + static_cast<uint64_t>(start) * scale;
  for (int32_t x = start; x < end; ++x, off += stride) {
    const uint8_t v = GrayAt<BPS>(c, off);
    for (uint32_t r = 0; r < scale; ++r) *o++ = v;
  }
}

// Lines is how many output lines are computed; line l reads its three component pointers at planes
// + 3 * l, matching the six-pointer array built by JFKColorConvertGRYX.
template <int Lines>
void Convert(JFKIntermediateData* interm, uint32_t pixelStep, uint32_t bytesPerSample,
             uint32_t scale, const uint8_t* const* planes, int32_t start, int32_t end) {
  JFKSetWritingArea(interm, static_cast<int32_t>(start * scale), static_cast<int32_t>(end * scale));
  for (int l = 0; l < Lines; ++l) {
    // Only ink plane 0 is written, because the monochrome output has a single plane.
    uint8_t* out = JFKGetInkQuantityBuf(interm, 0, static_cast<uint32_t>(l));
    const uint8_t* const* c = planes + 3 * l;
    // Any size other than 2 takes the 8-bit path; JFKColorConvertGRYX refuses sizes other than 1
    // or 2 before a kernel runs.
    if (bytesPerSample == 2) {
      ConvertLine<2>(c, pixelStep, scale, start, end, out);
    } else {
      ConvertLine<1>(c, pixelStep, scale, start, end, out);
    }
  }
}

}  // namespace

// Converts both lines of the band; the intent lines are ignored.
void JFKGRYXConvertNormal(JFKIntermediateData* interm, uint32_t pixelStep, uint32_t bytesPerSample,
                          uint32_t scale, const uint8_t* const* planes,
                          const uint8_t* const* /*intent*/, int32_t start, int32_t end) {
  Convert<2>(interm, pixelStep, bytesPerSample, scale, planes, start, end);
}

void JFKGRYXConvertExpandH2NxV2(JFKIntermediateData* interm, uint32_t pixelStep,
                                uint32_t bytesPerSample, uint32_t scale,
                                const uint8_t* const* planes, const uint8_t* const* /*intent*/,
                                int32_t start, int32_t end) {
  Convert<1>(interm, pixelStep, bytesPerSample, scale, planes, start, end);
}

JFKColorCvtGRYX* JFKCreateColorCvtGRYX(const _JFK_IMAGE_INFO* image, uint32_t scale,
                                       const JFKClrMgr* clr, JFKMemMgr* mem) {
  // A scale above 0x10000 is refused, so kJFKCvtScaleHalf (0x20001) never reaches this object.
  if (image == nullptr || JFKGetOutputColorNum(clr) == 0 || scale > 0x10000) return nullptr;
  auto* cvt = static_cast<JFKColorCvtGRYX*>(JFKAllocMem(mem, sizeof(JFKColorCvtGRYX)));
  if (cvt == nullptr) return nullptr;
  cvt->kernel[0] = JFKGRYXConvertNormal;
  cvt->kernel[1] = (scale & 1) != 0 ? JFKGRYXConvertNormal : JFKGRYXConvertExpandH2NxV2;
  cvt->pixelStep = image->ulPixelStep;
  cvt->bytesPerSample = image->ulBytesPerSample;
  cvt->intentStep = image->ulIntentStep;
  cvt->pixelsPerLine = image->ulPixelsPerLine;
  cvt->scale = scale;
  return cvt;
}

uint32_t JFKSetColorCvtGRYXData(JFKColorCvtGRYX* cvt, const JFKZRAS2Data* set) {
  if (cvt == nullptr) return 1;
  JFKZRAS2LutGRYXData* lut0 = JFKGetLutGRYXData(set, 0);
  if (lut0 == nullptr) return 1;
  JFKZRAS2LutGRYXData* lut1 = JFKGetLutGRYXData(set, 1);
  cvt->lut[0] = lut0;
  // Without an intent-class-1 LUT, class 1 shares the class-0 LUT, so both slots are set on
  // success; on failure the object is left as it was.
  cvt->lut[1] = lut1 != nullptr ? lut1 : lut0;
  return 0;
}

uint32_t JFKGetColorCvtGRYXLutGridNum(const JFKColorCvtGRYX* cvt) {
  return cvt == nullptr ? 0 : kJFKGRYXEntries;
}

JFKZRAS2LutGRYXData* JFKGetColorCvtGRYXLutInfo(const JFKColorCvtGRYX* cvt, uint32_t intentClass) {
  if (cvt == nullptr || intentClass > 1) return nullptr;
  // Null until JFKSetColorCvtGRYXData has succeeded.
  return cvt->lut[intentClass];
}

uint32_t* JFKGetColorCvtGRYXLUTData(const JFKColorCvtGRYX* cvt, uint32_t intentClass) {
  JFKZRAS2LutGRYXData* lut = JFKGetColorCvtGRYXLutInfo(cvt, intentClass);
  return lut == nullptr ? nullptr : lut->values;
}

uint32_t JFKColorConvertGRYX(JFKColorCvtGRYX* cvt, JFKIntermediateData* interm, JFKRandNum* rand,
                             const uint8_t* const* planes, const uint8_t* const* intent,
                             int32_t width, int32_t start, uint32_t lines, uint32_t lineNumber) {
  if (cvt == nullptr || interm == nullptr || rand == nullptr || planes == nullptr) return 1;
  if (start < 0 || width < 0 || int64_t{start} + width > cvt->pixelsPerLine) return 1;
  if (lines != 1 && lines != 2) return 1;
  const uint8_t* in[6];
  for (int i = 0; i < 6; ++i) {
    in[i] = planes[lines == 2 ? i : i % 3];
    if (in[i] == nullptr) return 1;
  }
  // Without an intent plane (step 0), both intent pointers point at a static zero byte, so the
  // kernels never receive a null pointer.
  static const uint8_t kNoIntent = 0;
  const uint8_t* intents[2] = {&kNoIntent, &kNoIntent};
  if (cvt->intentStep != 0) {
    if (intent == nullptr || intent[0] == nullptr || (lines == 2 && intent[1] == nullptr)) return 1;
    intents[0] = intent[0];
    intents[1] = lines == 2 ? intent[1] : intent[0];
  }
  const bool repeated = in[3] == in[0] && in[4] == in[1] && in[5] == in[2] &&
                        (cvt->intentStep == 0 || intents[0] == intents[1]);
  // The kernels write plane 0 over [start, end) x scale and trust the
  // buffer; check it here once.
  const uint64_t end = static_cast<uint64_t>(start + width) * cvt->scale;
  // The band's end is compared in output positions, for example start 10 plus width 20 at scale 2
  // needs 60.
  if (end > static_cast<uint64_t>(JFKGet1Color1LinePixelSize(interm))) return 1;
  if (JFKSetVExpansion(interm, repeated ? 1 : 0) != 0) return 1;
  // Both line buffers must exist even for a repeated band.
  if (JFKGetInkQuantityBuf(interm, 0, 0) == nullptr || JFKGetInkQuantityBuf(interm, 0, 1) == nullptr) {
    return 1;
  }
  if (cvt->bytesPerSample != 1 && cvt->bytesPerSample != 2) return 1;
  JFKGetRandNum(rand, lineNumber / 2);
  cvt->kernel[repeated ? 1 : 0](interm, cvt->pixelStep, cvt->bytesPerSample, cvt->scale, in,
                                intents, start, start + width);
  return 0;
}
