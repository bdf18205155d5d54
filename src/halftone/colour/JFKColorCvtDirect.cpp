// Direct ink input: the input planes are the ink planes, copied into the
// intermediate data and widened by the scale.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvt.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/engine/JFKMemMgr.h"

namespace {

constexpr int kMaxDirectInks = 12;

JFKColorCvtDirect* CreateDirect(const JFKColorCvtDirectRow* table, const _JFK_IMAGE_INFO* image, uint32_t scale,
                                const JFKClrMgr* clr, JFKMemMgr* mem) {
  if (image == nullptr) return nullptr;
  const int32_t n = static_cast<int32_t>(JFKGetOutputColorNum(clr));
  if (n == 0) return nullptr;
  const JFKColorCvtDirectRow* row = table;
  while (row->inkCount != n) {
    if (row->inkCount == -1) return nullptr;
    ++row;
  }
  const JFKColorConvertDirectKernel kernel = scale < 0x10001 ? row->expand : row->second;
  if (kernel == nullptr) return nullptr;
  auto* cvt = static_cast<JFKColorCvtDirect*>(JFKAllocMem(mem, sizeof(JFKColorCvtDirect)));
  if (cvt == nullptr) return nullptr;
  cvt->kernel = kernel;
  cvt->inkCount = static_cast<uint32_t>(n);
  cvt->pixelStep = image->ulPixelStep;
  cvt->bytesPerSample = image->ulBytesPerSample;
  cvt->intentStep = image->ulIntentStep;
  cvt->pixelsPerLine = image->ulPixelsPerLine;
  cvt->scale = scale;
  return cvt;
}

// Sample x of a plane line widened to scale positions; Elem is the ink
// element (8 or 16 bits) and the sample's width. An ink that is off is 0
// over the whole range. Scale 1 (every position one sample) is the common
// case and its own loop, so the compiler sees no inner loop there.
template <class Elem>
Elem Sample(const uint8_t* in, int32_t x, int32_t pixelStep) {
  const uint8_t* s = in + static_cast<size_t>(x) * pixelStep * sizeof(Elem);
  if constexpr (sizeof(Elem) == 2) {
    return static_cast<Elem>(s[0] | s[1] << 8);
  } else {
    return s[0];
  }
}

// 8-bit samples at scale 1 with a pixel step known at compile time: a copy
// for planes of their own (step 1), else interleaved planes (step = ink
// count), which the compiler gathers with vector shuffles.
template <int Step>
void GatherLine(uint8_t* out, const uint8_t* in, int32_t start, int32_t end) {
  if constexpr (Step == 1) {
    std::memcpy(out + start, in + start, static_cast<size_t>(end - start));  // planes of their own
  } else {
    for (int32_t x = start; x < end; ++x) out[x] = in[static_cast<size_t>(x) * Step];
  }
}

using GatherFn = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t);
constexpr int kGatherSteps = 12;
constexpr auto kGather = []<int... I>(std::integer_sequence<int, I...>) {
  return std::array<GatherFn, kGatherSteps>{&GatherLine<I + 1>...};
}(std::make_integer_sequence<int, kGatherSteps>());

template <class Elem>
void ExpandLine(Elem* out, const uint8_t* in, bool off, int32_t pixelStep, int32_t scale, int32_t start,
                int32_t end) {
  if (end <= start || scale <= 0) return;
  if (off) {
    std::fill(out + static_cast<size_t>(start) * scale, out + static_cast<size_t>(end) * scale, Elem{0});
  } else if (sizeof(Elem) == 1 && scale == 1 && pixelStep >= 1 && pixelStep <= kGatherSteps) {
    kGather[static_cast<size_t>(pixelStep - 1)](reinterpret_cast<uint8_t*>(out), in, start, end);
  } else if (scale == 1) {
    for (int32_t x = start; x < end; ++x) out[x] = Sample<Elem>(in, x, pixelStep);
  } else {
    for (int32_t x = start; x < end; ++x) {
      std::fill_n(out + static_cast<size_t>(x) * scale, scale, Sample<Elem>(in, x, pixelStep));
    }
  }
}

// The intent byte of each pixel widened the same way: one fill when the
// line has a single intent byte (step 0), one copy at step 1 and scale 1.
void ExpandIntent(uint8_t* out, const uint8_t* in, int32_t intentStep, int32_t scale, int32_t start, int32_t end) {
  if (end <= start || scale <= 0) return;
  uint8_t* first = out + static_cast<size_t>(start) * scale;
  const size_t count = static_cast<size_t>(end - start) * scale;
  if (intentStep == 0) {
    std::memset(first, in[0], count);
  } else if (intentStep == 1 && scale == 1) {
    std::memcpy(first, in + start, count);
  } else if (scale == 1) {
    for (int32_t x = start; x < end; ++x) out[x] = in[static_cast<size_t>(x) * intentStep];
  } else {
    for (int32_t x = start; x < end; ++x) {
      std::fill_n(out + static_cast<size_t>(x) * scale, scale, in[static_cast<size_t>(x) * intentStep]);
    }
  }
}

}  // namespace

JFKColorCvtDirect* JFKCreateColorCvtDirect(const _JFK_IMAGE_INFO* image, uint32_t scale, const JFKClrMgr* clr,
                                           JFKMemMgr* mem) {
  return CreateDirect(DirectFuncTable.data(), image, scale, clr, mem);
}

JFKColorCvtDirect* JFKCreateColorCvtDirectGRYX(const _JFK_IMAGE_INFO* image, uint32_t scale, const JFKClrMgr* clr,
                                               JFKMemMgr* mem) {
  return CreateDirect(GRYXDirectFuncTable.data(), image, scale, clr, mem);
}

int JFKColorConvertDirectExpand(int32_t inkCount, uint32_t vExpansion, JFKIntermediateData* interm, int32_t pixelStep,
                                int32_t bytesPerSample, int32_t scale, const uint8_t* const* const* input,
                                const uint8_t* const* intent, int32_t intentStep, int32_t start, int32_t end) {
  const uint8_t* const* planes = *input;
  uint8_t* intentOut[2] = {JFKGetIntentBuf(interm, 0), JFKGetIntentBuf(interm, 1)};
  JFKSetWritingArea(interm, start * scale, end * scale);
  const uint32_t lines = vExpansion != 0 ? 1 : 2;
  for (uint32_t l = 0; l < lines; ++l) {
    for (int32_t c = 0; c < inkCount; ++c) {
      const uint8_t* in = planes[l * inkCount + c];
      const bool off = JFKGetInkDirectInkOffFlag(interm, c) != 0;
      if (bytesPerSample == 2) {
        uint16_t* out = JFKGetInkQuantityBuf16(interm, c, l);
        if (out != nullptr) ExpandLine(out, in, off, pixelStep, scale, start, end);
      } else {
        uint8_t* out = JFKGetInkQuantityBuf(interm, c, l);
        if (out != nullptr) ExpandLine(out, in, off, pixelStep, scale, start, end);
      }
    }
    if (intentOut[0] != nullptr && intentOut[1] != nullptr && intent[l] != nullptr) {
      ExpandIntent(intentOut[l], intent[l], intentStep, scale, start, end);
    }
  }
  return 0;
}

uint32_t JFKColorConvertDirect(JFKColorCvtDirect* cvt, JFKIntermediateData* interm, const uint8_t* const* planes,
                               const uint8_t* const* intent, int32_t width, int32_t start, uint32_t lines,
                               uint32_t used) {
  if (cvt == nullptr || interm == nullptr || planes == nullptr || cvt->kernel == nullptr) return 1;
  if (start < 0 || width < 0 || int64_t{start} + width > cvt->pixelsPerLine) return 1;
  const int32_t n = static_cast<int32_t>(cvt->inkCount);
  if (n < 1 || n > kMaxDirectInks) return 1;
  const uint8_t* in[2 * kMaxDirectInks];
  const uint8_t* intents[2] = {nullptr, nullptr};
  bool repeated = false;
  if (!JFKCopyBandPointers(planes, intent, n, lines, cvt->intentStep, in, intents, &repeated)) return 1;
  // The kernel writes every plane over [start, end) x scale in the buffer's
  // element size; check the buffer once here.
  const int64_t end = int64_t{start} + width;
  if (JFKGetInkNum(interm) != n || JFKGetInkElementSize(interm) != cvt->bytesPerSample ||
      end * cvt->scale > JFKGet1Color1LinePixelSize(interm)) {
    return 1;
  }
  // Planes nobody reads are marked absent (every pointer was checked above),
  // so the kernel skips them: a per-ink instance copies one plane, not all.
  for (int32_t c = 0; c < n; ++c) {
    if ((used >> c & 1u) == 0) in[c] = in[n + c] = nullptr;
  }
  if (JFKSetVExpansion(interm, repeated ? 1 : 0) != 0) return 1;
  if (JFKSetValidInput(interm, reinterpret_cast<const void* const*>(in), 2) != 0) return 1;
  const uint8_t* const* input = in;
  const int r = cvt->kernel(n, repeated ? 1 : 0, interm, static_cast<int32_t>(cvt->pixelStep),
                            static_cast<int32_t>(cvt->bytesPerSample), static_cast<int32_t>(cvt->scale), &input,
                            intents, static_cast<int32_t>(cvt->intentStep), start, static_cast<int32_t>(end));
  return r == 0 ? 0 : 1;
}
