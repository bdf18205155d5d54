// The halftone engine's dither switch, dither matrix, dither offset, SML and
// rate parsers: the first byte picks the parser, the rest is the resource,
// held in a block of exactly its size. A parse either fails leaving nothing
// allocated, or every getter it offers reads inside the resource.
#include <memory>

#include "FuzzTarget.h"
#include "halftone/resources/JFKDthRes.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/resources/JFKRateRes.h"
#include "halftone/data/JFKSmlCorrect.h"
#include "halftone/resources/JFKSmlRes.h"
#include "halftone/data/JFKZRAS2SmlData.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResourcesDither.h"
#include "support/JfkMemory.h"

namespace {

// Getter sweeps are capped so a large matrix does not make a slow input.
constexpr uint32_t kSweep = 4096;

// Builds a switch parser over the resource; a null result means the parse failed and nothing is
// left to free. Both sweeps use inclusive bounds, so they also ask for area index equal to the
// reported area count and colour indices 0 through 12, probing the getter just past its range.
void Switch(JFKMemMgr* mem, const uint8_t* d, uint32_t n) {
  JFKDthSwcResParser* p = JFKCreateDthSwcResParser(d, n, JfkFn_memcmp, mem);
  if (p == nullptr) return;
  for (uint32_t a = 0; a <= JFKGetDthSwcResAreaNum(p); ++a)
    for (uint32_t c = 0; c <= 12; ++c) JFKGetDthResNo(p, a, c);
  FuzzCheck(JFKDeleteDthSwcResParser(p, mem) == 0, "switch parser freed");
}

// Thresholds are read for x from 0 to the width and y from 0 to the height inclusive, one step
// past each edge, until 4096 reads in total. For the 5 by 3 packed seed that is 6 times 4, 24
// reads.
void Matrix(JFKMemMgr* mem, const uint8_t* d, uint32_t n) {
  JFKDthResParser* p = JFKCreateDthResParser(d, n, JfkFn_memcmp, mem);
  if (p == nullptr) return;
  const uint32_t w = JFKGetDthSizeH(p);
  const uint32_t h = JFKGetDthSizeV(p);
  FuzzCheck(w >= 1 && h >= 1, "a matrix has a size");
  uint32_t reads = 0;
  for (uint32_t y = 0; y <= h && reads < kSweep; ++y)
    for (uint32_t x = 0; x <= w && reads < kSweep; ++x, ++reads) JFKGetDthThresh(p, x, y);
  // Only a UBEC matrix has blocks; at most 256 of them (kSweep / 16) are walked, each with element
  // indices 0 through the block size.
  if (JFKGetDthResType(p) == kJFKDthKindUBEC) {
    const uint32_t blocks = JFKGetDthUBECBlockNum(p);
    const uint32_t size = JFKGetDthUBECBlockSize(p);
    for (uint32_t b = 0; b <= blocks && b < kSweep / 16; ++b)
      for (uint32_t e = 0; e <= size; ++e) {
        const uint32_t order = JFKGetDthUBECOrder(p, b, e);
        // The order bound is checked only for in-range indices; the extra block and element one
        // past the end are still read but exempt from the check.
        FuzzCheck(b == blocks || e == size || order < size, "orders stay inside their block");
        JFKGetDthUBECThresh(p, b, e);
      }
  }
  FuzzCheck(JFKDeleteDthResParser(p, mem) == 0, "matrix parser freed");
}

void Offset(JFKMemMgr* mem, const uint8_t* d, uint32_t n) {
  JFKDthOffResParser* p = JFKCreateDthOffResParser(d, n, JfkFn_memcmp, mem);
  if (p == nullptr) return;
  // Sweeps offset index 0 through 12 on both axes with the first argument fixed at 0.
  for (uint32_t o = 0; o <= 12; ++o) {
    JFKGetDthOffsetH(p, 0, o, 0xFFFFFFFF);
    JFKGetDthOffsetV(p, 0, o, 7);
  }
  FuzzCheck(JFKDeleteDthOffResParser(p, mem) == 0, "offset parser freed");
}

void Sml(JFKMemMgr* mem, const uint8_t* d, uint32_t n) {
  JFKSmlResParser* p = JFKCreateSmlResParser(d, n, JfkFn_memcmp, mem);
  if (p == nullptr) return;
  // The colour count is checked to lie from 1 to 12 before the loop reads inkCode at each index
  // below it.
  FuzzCheck(p->colorNum >= 1 && p->colorNum <= 12, "1 to 12 colours");
  uint32_t reads = 0;
  for (uint32_t i = 0; i < p->colorNum; ++i) {
    const auto code = static_cast<uint32_t>(p->inkCode[i]);
    const uint32_t dots = JFKGetSmlDotNum(p, code);
    FuzzCheck(dots <= kJFKSmlMaxDot, "at most six dots");
    JFKGetSmlDoubleGamma0(p, code);
    JFKGetSmlDotWeight(p, code, dots);
    // Dot and gradation indices run one past their counts; the 4096-read cap is shared by all
    // colours, so later colours may get no reads.
    for (uint32_t dot = 0; dot <= dots; ++dot)
      for (uint32_t t = 0; t <= JFKGetSmlGradNum(p, code) && reads < kSweep; ++t, ++reads)
        JFKGetSmlGenerateRate(p, code, dot, t);
  }
  // A parse that fits an ink set of four 3-dot colours becomes a data set
  // with its correction; the corrected tables stay inside their blocks.
  JFKClrMgr* clr = JFKCreateClrMgr(1, 2, 0, mem);
  // The data set is built from the parser under the colour manager made just above and checked
  // alongside it.
  JFKSmlTable* set = JFKCreateZRAS2SmlData(p, 0, clr, mem);
  if (set != nullptr) {
    JFKSmlCorrectData* c = JFKCreateZRAS2SmlCorrectData(set, JFKSmlCorrectSource{}, clr, mem);
    // The tone-count cap keeps the rate buffer small: 4096 tones need 4096 times 6, 24576 entries,
    // counted in 64 bits so the product cannot wrap.
    if (c != nullptr && set[0].toneNum <= kSweep) {
      uint32_t* out = JFKAllocSmlRates(mem, uint64_t{set[0].toneNum} * 6);
      uint32_t index[256];
      for (uint32_t o = 0; o < 4 && out != nullptr; ++o) {
        FuzzCheck(JFKGetSmlTable(c, o, out) == 0, "a corrected table for every colour");
        JFKGetSmlIndexTable(c, o, index);
      }
      JFKFreeMem(mem, out);
    }
    // Correction data, then the data set it was built from, then the colour manager go back before
    // the parser itself.
    if (c != nullptr) JFKDeleteZRAS2SmlCorrectData(c, mem);
    JFKDeleteZRAS2SmlData(set, mem);
  }
  JFKDeleteClrMgr(clr, mem);
  FuzzCheck(JFKDeleteSmlResParser(p, mem) == 0, "SML parser freed");
}

void Rate(JFKMemMgr* mem, const uint8_t* d, uint32_t n) {
  JFKRateResParser* p = JFKCreateRateResParser(d, n, JfkFn_memcmp, mem);
  if (p == nullptr) return;
  // Codes 0 to 23 are each read at dots up to the point count inclusive, but never past dot 7, all
  // with the value 128.
  for (uint32_t code = 0; code < 24; ++code)
    for (uint32_t dot = 0; dot <= p->pointNum && dot < 8; ++dot) JFKGetCorrectValue(p, code, dot, 128);
  FuzzCheck(JFKDeleteRateResParser(p, mem) == 0, "rate parser freed");
}

using Parse = void (*)(JFKMemMgr*, const uint8_t*, uint32_t);
// The first input byte modulo 5 picks the parser: byte 7 gives index 2, Offset.
constexpr Parse kParsers[] = {Switch, Matrix, Offset, Sml, Rate};

FuzzBytes Seed(uint8_t which, const FuzzBytes& resource) {
  // Every byte starts as the selector; the copy then overwrites bytes 1 onward, leaving byte 0 as
  // the selector.
  FuzzBytes seed(resource.size() + 1, which);
  std::copy(resource.begin(), resource.end(), seed.begin() + 1);
  return seed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs above UINT32_MAX are refused so the resource length fits the 32-bit argument.
  if (size < 1 || size > UINT32_MAX) return 0;
  const Parse parse = kParsers[data[0] % std::size(kParsers)];
  const size_t n = size - 1;
  // An exact-size heap copy makes a read past the resource a read past the block; an empty
  // resource still gets one byte so the pointer is valid.
  auto copy = std::make_unique<uint8_t[]>(n == 0 ? 1 : n);
  std::copy(data + 1, data + size, copy.get());
  qztest::JfkHost::Reset();
  {
    qztest::JfkMemory memory;
    // The baseline is taken after the manager exists, so only blocks the parse itself leaves
    // behind count.
    const uint32_t empty = JFKGetAllMemSize(memory.get());
    parse(memory.get(), copy.get(), static_cast<uint32_t>(n));
    FuzzCheck(JFKGetAllMemSize(memory.get()) == empty, "nothing stays allocated");
  }
  JFKSetErrorInfo(0);
  // Runs after the manager's scope has closed, so the manager's own host blocks must be back as
  // well.
  FuzzCheck(qztest::JfkHost::live == 0, "every host block freed");
  return 0;
}

std::vector<FuzzBytes> FuzzSeeds() {
  // At least one seed per parser: default and two-area switches, default, 12-bit 5 by 3 and UBEC
  // matrices, offsets, two SML inks and four, and rates.
  qztest::DitherSwitch areas;
  areas.layout = 2;
  areas.areas = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  qztest::DitherMatrix packed;
  packed.bits = 12;
  packed.width = 5;
  packed.height = 3;
  qztest::UbecMatrix ubec;
  ubec.width = 8;
  ubec.blockH = 4;
  ubec.height = 4;
  ubec.gap = 4;
  qztest::DitherOffset offsets;
  offsets.entries = {{1, 2, 3, 4, 5, 6}, {0, 1, 0, 0, 1, 0}};
  qztest::SmlResource sml;
  sml.colours = {{.inkCode = 1}, {.inkCode = 0, .weights10 = {10, 20, 30, 40, 50, 60}, .bytesPerValue = 3}};
  qztest::SmlResource fourInks;  // a data set of ink set 1 with three dot sizes
  fourInks.colours = {{.inkCode = 1}, {.inkCode = 2}, {.inkCode = 3}, {.inkCode = 0}};
  qztest::RateResource rate;
  rate.records = {{1, {{0, 10, 255, -10}, {0, 0, 255, 5}}}, {0, {{0, 1, 2, 3}, {4, 5, 4, 7}}}};
  return {Seed(0, qztest::DitherSwitch{}.Bytes()), Seed(0, areas.Bytes()),  Seed(1, qztest::DitherMatrix{}.Bytes()),
          Seed(1, packed.Bytes()),                 Seed(1, ubec.Bytes()),   Seed(2, offsets.Bytes()),
          Seed(3, sml.Bytes()),                    Seed(3, fourInks.Bytes()), Seed(4, rate.Bytes())};
}
