// The halftone engine's resource parsers, fed from memory: the first byte
// chooses the parser, the rest is the resource (or option blob) exactly as
// long as the input. Whatever it holds, a parse either fails or yields a
// parser whose getters stay inside the resource, and deleting the parser
// gives every block back.
#include <algorithm>
#include <cstring>
#include <memory>

#include "FuzzTarget.h"
#include "halftone/resources/JFKByteOrder.h"
#include "halftone/resources/JFKCfgRes.h"
#include "halftone/resources/JFKClbTbl.h"
#include "halftone/resources/JFKCrctId.h"
#include "halftone/resources/JFKIndexRes.h"
#include "halftone/resources/JFKLutRes.h"
#include "halftone/engine/JfkFn.h"
#include "support/EngineResources.h"
#include "support/JfkMemory.h"

namespace {

// kParserCount is the modulus for the first byte, so 6 maps back to kLut; kUserLut falls to the
// default case.
enum Parser : uint8_t { kLut, kIndex, kConfig, kCalib, kCrctIds, kUserLut, kParserCount };

void WalkLut(const JFKLutResParser* p) {
  uint8_t out[256];
  uint32_t wide[256];
  const int32_t g = JFKGetLutColorGridNum(p);
  // With a grid count of 0 no 3D or 4D lookup is made; otherwise the first three indices are
  // paired with the last node, g minus 1.
  for (int32_t i = 0; i < g && i < 3; ++i) {
    JFKGetLutColor3dLut(p, i, g - 1, i, 0, 0, out);
    JFKGetLutColor4dLut(p, g - 1, i, 0, i, 2, 0, out);
  }
  for (int32_t i = 0; i < JFKGetLutMonoGridNum(p); ++i) JFKGetLutMonoLut(p, i, out);
  for (int32_t i = 0; i < JFKGetLut16GrayGridNum(p); ++i) JFKGetLut16GrayLut(p, i, 1, 0, wide);
  // GRYX lookups stop at 300 entries whatever the count reports.
  for (int32_t i = 0; i < JFKGetLutGRYXGridNum(p) && i < 300; ++i) JFKGetLutGRYXLut(p, i, wide);
  uint32_t tone[3][6], rate[3][6];
  JFKGetLutGRYXColorControlParam(p, tone, rate);
}

void Parse(uint8_t which, const uint8_t* d, uint32_t n, JFKMemMgr* mem) {
  switch (which) {
    case kLut: {
      JFKLutResParser* p = JFKCreateLutResParser(d, n, JfkFn_strncmp, JfkFn_atoi, JfkFn_memcmp, mem);
      if (p != nullptr) {
        WalkLut(p);
        FuzzCheck(JFKDeleteLutResParser(p, mem) == 0, "LUT parser freed");
      }
      break;
    }
    case kIndex: {
      // This creator takes the memory manager before its helper functions, unlike the other
      // parsers.
      JFKIndexResParser* p = JFKCreateIndexResParser(d, n, mem, JfkFn_strcmp, JfkFn_strcpy, JfkFn_atoi, JfkFn_strlen);
      if (p != nullptr) {
        const _JFK_HALFTONE_INFO ht = qztest::DefaultHalftoneInfo(1);
        // The lookup key is the eight fields of the default halftone info, in this order.
        const uint32_t key[8] = {ht.ulInkSetId, ht.ulMedia, ht.ulDocType, ht.ulSubType,
                                 ht.ulHalftoneType, ht.ulHRes, ht.ulVRes, ht.ulOutputDotCode};
        const uint32_t matches = JFKGetMatchedPrintMode(p, key);
        // Index info is built only when some print mode matched; its ink set name must end within
        // 32 bytes.
        if (matches > 0) {
          JFKIndexInfo* info = JFKCreateIndexInfo(p, key, matches, mem, JfkFn_strcpy, JfkFn_atoi);
          FuzzCheck(info != nullptr && std::strlen(info->inkSet) < 32, "record of a match");
          JFKDeleteIndexInfo(info, mem);
        }
        FuzzCheck(JFKDeleteIndexResParser(p, mem) == 0, "index parser freed");
      }
      break;
    }
    case kConfig: {
      JFKCfgResParser* p = JFKCreateCfgResParser(d, n, JfkFn_memcmp, mem);
      if (p != nullptr) {
        JFKClrMgr* set11 = JFKCreateClrMgr(11, 34, 0, mem);
        char name[32] = "NAME";
        // Four modes are searched by index, and the block found is handed to the offset getter for
        // inks 0 to 3 and dots 0 to 4.
        for (uint32_t k = 0; k < 4; ++k) {
          const uint8_t* block = JFKSearchCorrectMode(p, k, 0, name, "PAPER", JfkFn_memcmp);
          JFKCorrectOffset out{};
          for (uint32_t ink = 0; ink < 4; ++ink)
            for (int32_t dot = 0; dot < 5; ++dot) JFKGetCorrectOffset(&out, block, ink, dot, JFKGetIdPosSize(p), set11);
        }
        JFKDeleteClrMgr(set11, mem);
        FuzzCheck(JFKDeleteCfgResParser(p, mem) == 0, "config parser freed");
      }
      break;
    }
    case kCalib: {
      // The engine keeps a copy of the table as long as its own size field.
      if (n < 4 || static_cast<int32_t>(LeToUint32(d)) < 0 || LeToUint32(d) > n) break;
      JFKClbTblParser p = JFKCreateClbTblParser(d);
      for (uint32_t id = 0; id < 16; ++id) JFKGetCalibData(JFKSearchCalibTable(&p, id), 255);
      break;
    }
    case kCrctIds: {
      if (n < 3 || (d[0] == '0' && n < 4)) break;
      // A space prefix needs the count byte plus 2; a '0' prefix needs a 16-bit count plus 3, so
      // '0', 5, 1 needs 264 bytes; any other prefix needs nothing further.
      const uint64_t need = d[0] == ' ' ? d[1] + 2ull : d[0] == '0' ? d[1] + 256ull * d[2] + 3 : 0;
      if (need > n) break;
      JFKCrctIdParser p = JFKCreateCrctIdParser(d);
      for (uint32_t i = 0; i < p.count; ++i) FuzzCheck(JFKGetCrctId(&p, static_cast<int32_t>(i)) >= 0, "id");
      JFKIsCrctIdAllZero(&p);
      break;
    }
    default: {
      if (n < 4) break;
      const int64_t entries = LeToInt16(d + 2);
      // Byte 0 times the signed 16-bit count at offset 2, plus four, must fit; a negative count
      // counts as zero, so 3 and 2 need 10 bytes.
      if ((entries < 0 ? 0 : entries) * d[0] + 4 > int64_t{n}) break;
      JFKUserLutParser p = JFKCreateUserLutParser(d);
      uint32_t out[12];
      // Each entry must yield exactly the parser's ink count of values.
      for (int32_t e = 0; e < p.entryNum; ++e) FuzzCheck(JFKGetUserLutData(&p, e, out) == p.inkNum, "entry");
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > UINT32_MAX) return 0;
  qztest::JfkHost::Reset();
  {
    qztest::JfkMemory memory;
    const uint32_t before = JFKGetAllMemSize(memory.get());
    // An exact copy, so a read past the resource is a read past the heap block.
    const uint32_t n = static_cast<uint32_t>(size - 1);
    auto copy = std::make_unique<uint8_t[]>(n == 0 ? 1 : n);
    if (n > 0) std::memcpy(copy.get(), data + 1, n);
    Parse(static_cast<uint8_t>(data[0] % kParserCount), copy.get(), n, memory.get());
    // Compared with the baseline taken after the manager was made, so only the parse's own blocks
    // count.
    FuzzCheck(JFKGetAllMemSize(memory.get()) == before, "every parser block given back");
  }
  // Checked after the manager's scope closes, so its own host blocks must be back too.
  FuzzCheck(qztest::JfkHost::live == 0, "every host block freed");
  return 0;
}

std::vector<FuzzBytes> FuzzSeeds() {
  auto seed = [](Parser p, const FuzzBytes& bytes) {
    FuzzBytes s(1 + bytes.size());
    s[0] = p;
    std::copy(bytes.begin(), bytes.end(), s.begin() + 1);
    return s;
  };
  qztest::LutResource gryx;
  gryx.chunks = {qztest::Inkd({20}, {800}), qztest::Gryx({}), qztest::Ctcn({})};
  qztest::LutResource full = qztest::MinimalLut();
  full.chunks.push_back(qztest::Egry({}));
  qztest::ClutRecipe c4;
  c4.dimension = 4;
  // The minimal LUT's first chunk is swapped for a four-dimensional colour table, next to the
  // appended Egry chunk.
  full.chunks[0] = qztest::Clut(c4);
  qztest::CfgResource cfg;
  cfg.version = 3;
  cfg.blocks = {{16, 2, {}}};
  return {
      seed(kLut, full.Bytes()),
      seed(kLut, gryx.Bytes()),
      seed(kIndex, qztest::IndexText{}.Bytes()),
      seed(kConfig, qztest::CfgResource{}.Bytes()),
      seed(kConfig, cfg.Bytes()),
      seed(kCalib, qztest::CalibTable{}.Bytes()),
      seed(kCrctIds, qztest::CorrectionIds('0', {1, 2, 3})),
      seed(kCrctIds, qztest::CorrectionIds(' ', {4})),
      seed(kUserLut, qztest::UserColorTable(3, 2, {1, 2, 3, 4, 5, 6})),
  };
}
