// The colour-side builds over an untrusted LUT resource: 3D and 4D colour
// LUT slices (adjusted, duty-scaled, rebuilt), the monochrome-photo LUT and
// the user colour table, with settings taken from the front of the input
// (out-of-range values included). A build either fails leaving nothing
// allocated beyond what it started with, or gives tables the kernels can
// index.
//
// The rebuilt grids are the kernels' own: 32 or 64 nodes a side for three
// inputs, 32 for four (a million nodes, some 1.5 s a build in the fuzzing
// build). So that the run spends its time on the resource and the settings,
// which every grid reads alike, the 3D slice is rebuilt on 32 nodes and the
// 64-node and four-input grids are each taken for one value of their byte.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzTarget.h"
#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/colour/JFKLutRebuild.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2LutUserData.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"

namespace {

constexpr uint32_t kInkSets[] = {0, 1, 2, 3, 7, 9, 38};
constexpr size_t kHeader = 21;  // choice, ink set, clear mode, 7 + 9 settings, duty, grid

void CheckColorLut(const JFKColorCvtLut* lut, uint32_t type, int32_t inks) {
  FuzzCheck(lut->grid != nullptr, "a colour LUT has its grid");
  for (int v = 0; v < 256; ++v) FuzzCheck(lut->decTable[v] <= 65280, "decoded values stay in range");
  for (int k = 1; k < 257; ++k) FuzzCheck(lut->encTable[k - 1] <= lut->encTable[k], "encode rises");
  FuzzCheck(lut->encTable[256] <= 8160, "encode stays in range");
  // The one-pixel query at the corners reads inside the grid.
  const int32_t t = lut->preTable[255] / 256 + 1;
  uint32_t idx[257] = {};
  int32_t pos[64];
  FuzzCheck(JFKGetRebuildGridPos(pos, t, static_cast<int32_t>(type)) == 0, "a known rebuilt grid");
  FuzzCheck(JFKGetSrcLutGridPosIndex(idx, pos, t) == 0, "its index");
  const uint8_t px[4] = {255, 0, 255, 7};
  uint8_t out[12];
  if (type == 3) {
    JFK8ZRAS2LutInterpolate3D(out, px, lut->decTable, lut->encTable, lut->grid, t, inks, idx);
  } else {
    JFK8ZRAS2LutInterpolate4D(out, px, lut->decTable, lut->encTable, lut->grid, t, inks, idx);
  }
}

void Build(FuzzInput& in, const uint8_t* rest, uint32_t n, JFKMemMgr* mem) {
  // 0: 3D slice, 1: 4D slice (byte value 1 only), 2: GRYX, 3: user table.
  const uint8_t byte = in.U8();
  const uint8_t choice = byte == 1 ? 1 : (byte % 4 == 1 ? 0 : byte % 4);
  const uint32_t inkSet = kInkSets[in.U8() % std::size(kInkSets)];
  const auto clearMode = static_cast<int32_t>(in.U8() % 8);
  int32_t option[16];
  for (int32_t& w : option) w = static_cast<int8_t>(in.U8());
  if (option[0] != -1) option[0] = 40 + (option[0] & 0xFF);  // gammas around 50..300
  uint8_t duty[48] = {};
  const uint8_t factor = in.U8();
  if (factor != 0) {
    std::memcpy(duty, "DUTY_FACTOR_MODE", 16);
    const uint32_t f = factor * 64u;
    std::memcpy(duty + 16, &f, 4);
    std::memset(duty + 20, 0xFF, 28);
  }
  const int32_t grid3 = in.U8() == 0xFF ? 64 : 32;

  JFKClrMgr* clr = JFKCreateClrMgr(inkSet, 2, 0, mem);
  if (clr == nullptr) return;
  const int32_t inks = static_cast<int32_t>(JFKGetLutColorNum(clr));
  if (choice == 3) {
    // The table reads ink count x entry count bytes after its header; the
    // blob is given room for the largest.
    FuzzBytes blob(4 + 256 * 12, 0);
    std::copy(rest, rest + std::min<size_t>(n, blob.size()), blob.begin());
    const uint32_t before = JFKGetAllMemSize(mem);
    uint32_t* table = JFKCreateZRAS2LutUserData(blob.data(), clearMode, clr, mem);
    FuzzCheck(table != nullptr || JFKGetAllMemSize(mem) == before, "a refused table leaves nothing");
    return;
  }
  JFKLutResParser* parser = JFKCreateLutResParser(rest, n, std::strncmp, std::atoi, std::memcmp, mem);
  if (parser == nullptr) return;
  _JFK_HALFTONE_INFO ht{};
  ht.ulInkSetId = inkSet;
  ht.ulDocType = option[15] & 7;
  const uint32_t type = choice == 0 ? 3 : (choice == 1 ? 4 : kJFKLutSlcTypeGRYX);
  const int32_t target = choice == 0 ? grid3 : (choice == 1 ? 32 : 256);
  const uint32_t before = JFKGetAllMemSize(mem);
  JFKZRAS2LutSlc* slc = JFKCreateZRAS2LutSlc(parser, type, target, 0, &ht, option, duty, clearMode, clr, mem);
  if (slc == nullptr) {
    FuzzCheck(JFKGetAllMemSize(mem) == before, "a failed build leaves nothing allocated");
    return;
  }
  if (type == kJFKLutSlcTypeGRYX) {
    const JFKZRAS2LutGRYXData* g = JFKGetZRAS2LutGRYX(slc);
    FuzzCheck(g != nullptr && g->gridNum == 256 && g->values != nullptr, "a GRYX LUT of 256 levels");
  } else {
    CheckColorLut(static_cast<const JFKColorCvtLut*>(slc->lut), type, inks);
  }
  FuzzCheck(JFKDeleteZRAS2LutSlc(slc, mem) == 0, "slice freed");
}

FuzzBytes Seed(uint8_t choice, uint8_t inkSetIndex, uint8_t clearMode, const FuzzBytes& resource,
               uint8_t duty = 0, int8_t brightness = 0) {
  FuzzBytes s = {choice, inkSetIndex, clearMode, 0xFF};  // gamma -1
  PutU8(s, static_cast<uint8_t>(brightness));
  for (int i = 2; i < 7; ++i) PutU8(s, 0);
  const uint8_t gryx[9] = {0, 0, 100, 0, 0, 0, 0, 0, 0};
  for (uint8_t v : gryx) PutU8(s, v);
  PutU8(s, duty);
  PutU8(s, 0);
  PutBytes(s, resource);
  return s;
}

qztest::Blob ColorResource(uint8_t dimension, uint8_t grid, const qztest::Blob& codes, bool gray) {
  qztest::LutResource r;
  qztest::ClutRecipe c;
  c.dimension = dimension;
  c.grid = grid;
  c.unitSize = static_cast<uint8_t>(codes.size());
  c.inkCodes = codes;
  r.chunks = {qztest::Clut(c), qztest::DblGamma("cdbg", 120, 100), qztest::Gama(100)};
  if (gray) {
    qztest::EgryRecipe e;
    e.maxIndex = 2;
    e.unitSize = static_cast<uint8_t>(codes.size());
    e.inkCodes = codes;
    e.entries = std::vector<int16_t>(2 * codes.size(), 30);
    r.chunks.push_back(qztest::Egry(e));
  }
  return r.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size > UINT32_MAX) return 0;
  const size_t n = size - kHeader;
  auto copy = std::make_unique<uint8_t[]>(n == 0 ? 1 : n);
  std::copy(data + kHeader, data + size, copy.get());
  qztest::JfkHost::Reset();
  {
    qztest::JfkMemory memory;
    FuzzInput in(data, kHeader);
    Build(in, copy.get(), static_cast<uint32_t>(n), memory.get());
  }
  JFKSetErrorInfo(0);
  FuzzCheck(qztest::JfkHost::live == 0, "every host block freed");
  return 0;
}

std::vector<FuzzBytes> FuzzSeeds() {
  qztest::LutResource mono;
  qztest::MlutRecipe m;
  m.grid = 5;
  mono.chunks = {qztest::Mlut(m), qztest::DblGamma("mdbg", 100, 100), qztest::Gama(100)};
  qztest::LutResource gryx;
  qztest::GryxRecipe g;
  g.grid = 256;
  g.unitSize = 3;
  g.inkCodes = {1, 2, 3};
  gryx.chunks = {qztest::Inkd({20}, {200}), qztest::Gryx(g), qztest::Ctcn({})};
  return {Seed(0, 1, 0, ColorResource(3, 5, {1, 2, 3, 0}, true), 0, 20),
          Seed(0, 4, 3, ColorResource(3, 3, {1, 8, 2, 9, 3, 0, 10}, false), 32),
          Seed(1, 1, 0, ColorResource(4, 3, {1, 2, 3, 0}, false), 24),
          Seed(0, 0, 0, mono.Bytes()),
          Seed(2, 2, 0, gryx.Bytes()),
          Seed(3, 4, 2, qztest::UserColorTable(7, 2, qztest::Blob(14, 9)))};
}
