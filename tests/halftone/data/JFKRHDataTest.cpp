// RH data: the index built from a work set made by hand (every refusal and
// its code, the monochrome-photo and UBEC forms), the getters and their
// codes, and the whole build from a kit print mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "EngineModeFixture.h"
#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/colour/JFKLutGrid.h"
#include "halftone/data/JFKDutyFactor.h"
#include "halftone/data/JFKRHData.h"
#include "halftone/data/JFKSmlCorrect.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/data/JFKZRAS2DthData.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/data/JFKZRAS2LutSlc.h"
#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "halftone/data/JFKZRAS2UBECData.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "support/JfkMemory.h"

namespace {

using qztest::JfkHost;

// Little-endian 16-bit entry i read straight from a block pointer.
uint32_t Le16(const uint8_t* b, size_t i) { return b[2 * i] | b[2 * i + 1] << 8; }

// A work set made by hand for ink set 9 (eight colours 1, 2, 3, 0, 4, 5, 7,
// 11; LUT order 1, 4, 2, 5, 3, 0, 7, 11): a 64-node LUT from a 17-node
// resource grid, SML records A (three dots: small 2t, medium 3t, large 4t)
// for colours 0-3 and B (large 8t) for 4-7, one 16 x 16 matrix for every
// colour with x offsets 3c, no UBEC data.
struct HandWork {
  qztest::JfkMemory mem;
  // Ink set 9. Build reads colour and LUT order from this manager, and some refusal cases swap in
  // a copy.
  JFKClrMgr* clr = JFKCreateClrMgr(9, 2, 0, mem.get());
  // Every grid word is 0x01020304, so the LUT content is uniform and only sizes and pointers are
  // checked.
  std::vector<uint32_t> grid = std::vector<uint32_t>(64 * 64 * 64 * 2, 0x01020304);
  std::vector<uint8_t> adjusted = std::vector<uint8_t>(17 * 17 * 17 * 8, 9);
  // One LUT per intent, both sharing the same grid and pre-LUT bytes.
  JFKColorCvtLut lut[2]{};
  JFKZRAS2LutSlc slc[2]{};
  std::vector<uint32_t> rates[8];
  // Twelve record slots, of which only colours 0-7 are filled.
  JFKSmlTable sml[12]{};
  JFKZRAS2SmlDataMgr smlMgr{};
  std::vector<uint16_t> thresholds = std::vector<uint16_t>(16 * 16);
  JFKDthSingleInfo info[8]{};
  JFKDthOffSingleInfo off[12]{};
  JFKZRAS2DthData area{};
  JFKZRAS2DthDataMgr dth{};
  JFKZRAS2Data work{};
  // Defaults: one intent, not monochrome photo, halftone type 3. Type 3 leaves every dot class at
  // 0, while type 6 sets them.
  uint32_t intents = 1;
  bool gryx = false;
  uint32_t halftoneType = 3;
  _JFK_RH_INDEX index{};

  HandWork() {
    int32_t pos[17];
    for (int i = 0; i < 17; ++i) pos[i] = i * 255 / 16;
    for (JFKColorCvtLut& l : lut) {
      l.grid = grid.data();
      l.adjustedLut = adjusted.data();
      JFKGetSrcLutGridPosIndex(l.srcGridIndex, pos, 17);
      JFKGetPreTable(l.preTable, 64, 3);
      // Both LUTs get double gamma 100/100 tables, so their decode tables are equal until a case
      // changes one entry.
      JFKGetDbgDecTable(l.decTable, 100, 100);
      JFKGetDbgEncTable(l.encTable, 100, 100);
    }
    // Both slices are marked three-dimensional; the refusal cases change the type or the data to
    // hit other codes.
    for (int i = 0; i < 2; ++i) slc[i] = {&lut[i], kJFKLutSlcType3D};
    for (uint32_t c = 0; c < 8; ++c) {
      rates[c].resize(256 * 3);
      for (uint32_t t = 0; t < 256; ++t) {
        // Colours 0-3 take small 2t, medium 3t and large 4t; colours 4-7 take only large 8t. So
        // only two different records exist.
        const uint32_t abc[3] = {c < 4 ? 2 * t : 0, c < 4 ? 3 * t : 0, c < 4 ? 4 * t : 8 * t};
        for (uint32_t d = 0; d < 3; ++d) rates[c][t * 3 + d] = abc[d];
      }
      sml[c] = {256, 3, {10, 20, 30}, rates[c].data()};
    }
    smlMgr.sml = sml;
    // A correction source with no correction inputs and memcmp as the comparator. The calibration
    // check below expects the identity, tone x 16.
    const JFKSmlCorrectSource none{nullptr, nullptr, nullptr, nullptr, 9, 2, nullptr, nullptr, std::memcmp};
    smlMgr.correct = JFKCreateZRAS2SmlCorrectData(sml, none, clr, mem.get());
    // Threshold i is i x 16, so mask entry 17 reads 272.
    for (size_t i = 0; i < thresholds.size(); ++i) thresholds[i] = static_cast<uint16_t>(i * 16);
    for (JFKDthSingleInfo& i : info) i = {16, 16, 0, 0, {thresholds.data()}, 16};
    for (uint32_t c = 0; c < 8; ++c) {
      // X offset 3c and y 0. Any nonzero y is refused, as the refusal cases show.
      off[c] = {3 * c, 0};
      // Every colour points at info[0], so the build finds a single matrix.
      area.info[c] = &info[0];
    }
    dth.areaNum = 1;
    dth.data[0] = &area;
    dth.off[0] = off;
    work.lutSlc[0] = &slc[0];
    work.lutSlc[1] = &slc[1];
    work.smlDataMgr[0] = &smlMgr;
    work.dthDataMgr[0] = &dth;
  }

  uint32_t Build() {
    // The error info is global. Clearing it first means the code read after a failed build belongs
    // to this build.
    JFKSetErrorInfo(0);
    const JFKRHSource src{&work, intents, gryx, halftoneType, clr, mem.get()};
    return CreateRHResource(&index, src);
  }

  // Sum of the sizes of every block the index points at.
  uint64_t IndexedBytes() {
    uint64_t sum = 0;
    // A null block counts 0; any other block counts the size its memory manager records.
    auto add = [&](uint8_t* b) { sum += b == nullptr ? 0 : JFKGetMemSize(mem.get(), b); };
    add(index.pucPrePos);
    for (uint8_t* b : index.apucCalib) add(b);
    for (const _JFK_RH_LUT_BLOCKS& l : index.lut)
      for (uint8_t* b : {l.pucPreLut, l.pucAdditionalLut, l.pucGray, l.pucEncode, l.pucDecode, l.pucGridPos,
                         l.pucLut, l.pucGRYXLut})
        add(b);
    for (uint8_t* b : index.dither.apucMask) add(b);
    for (uint8_t* b : index.dither.apucSml) add(b);
    for (int k = 0; k < 4; ++k)
      for (uint8_t* b : {index.ubec.apucEncode[k], index.ubec.apucPreDecode[k], index.ubec.apucPostDecode[k],
                         index.ubec.apucOrder[k]})
        add(b);
    return sum;
  }
};

// A UBEC colour data of one 4 x 2 block and table width 32.
struct HandUbec {
  std::vector<uint8_t> pre = std::vector<uint8_t>(32, 7);
  std::vector<uint16_t> enc = std::vector<uint16_t>(32, 5);
  std::vector<uint32_t> post = std::vector<uint32_t>(256, 3);
  std::vector<uint8_t> order = std::vector<uint8_t>(8, 1);
  // One 4 x 2 block with table width 32: 64 bytes of encode, 32 of pre-decode, 256 words of
  // post-decode and 8 bytes of order.
  JFKZRAS2UBECColorData data{pre.data(), enc.data(), post.data(), order.data(), 4, 2, 1, 1, 0, 0, 256, 32};
};

TEST(JFKRHResource, IndexOfAHandMadeWorkSet) {
  HandWork w;
  const uint32_t bytes = w.Build();
  ASSERT_GT(bytes, 0u);
  // Build returns the total bytes of the blocks the index points at.
  EXPECT_EQ(bytes, w.IndexedBytes());
  const _JFK_RH_INDEX& x = w.index;
  EXPECT_EQ(x.common.ucColorNum, 8);
  EXPECT_EQ(x.ucLutNum, 1);
  EXPECT_EQ(x.usGridSize, 64);
  // 64 x 64 x 64 points of eight one-byte colours.
  EXPECT_EQ(JFKGetMemSize(w.mem.get(), x.lut[0].pucLut), 64u * 64 * 64 * 8);
  EXPECT_EQ(JFKGetMemSize(w.mem.get(), x.lut[0].pucPreLut), 17u * 17 * 17 * 8);
  EXPECT_EQ(x.lut[0].pucGray, nullptr);
  EXPECT_EQ(x.lut[0].pucAdditionalLut, nullptr);
  EXPECT_EQ(x.lut[0].pucGRYXLut, nullptr);
  // With one intent, no second LUT block is made.
  EXPECT_EQ(x.lut[1].pucLut, nullptr);
  ASSERT_NE(x.pucPrePos, nullptr);
  EXPECT_EQ(Le16(x.pucPrePos, 255), 63u * 256);
  // The rates rise at every tone and no correction applies: the
  // calibration is the identity, tone x 16.
  for (int c = 0; c < 8; ++c) {
    ASSERT_NE(x.apucCalib[c], nullptr);
    for (uint32_t i : {0u, 1u, 100u, 255u}) EXPECT_EQ(Le16(x.apucCalib[c], i), i * 16) << c;
  }
  for (int c = 0; c < 8; ++c) EXPECT_EQ(x.common.ausDitherOffsetX[c], 3 * c);
  EXPECT_EQ(x.dither.ucDitherNum, 1);
  EXPECT_EQ(x.dither.ausWidth[0], 16);
  EXPECT_EQ(x.dither.ausHeight[0], 16);
  // Mask entry 17 is threshold 17 x 16 = 272.
  EXPECT_EQ(Le16(x.dither.apucMask[0], 17), 17u * 16);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(x.dither.aucDitherNo[c], 0);
  // Two SML tables, the same numbers for both intents; cumulative rates.
  EXPECT_EQ(x.dither.ucSmlNum, 2);
  for (int j = 0; j < 8; ++j) {
    // Equal records merge: colours 0-3 share table 0 and colours 4-7 share table 1, in both
    // intents.
    EXPECT_EQ(x.dither.aucSmlNo[0][j], j < 4 ? 0 : 1);
    EXPECT_EQ(x.dither.aucSmlNo[1][j], j < 4 ? 0 : 1);
    EXPECT_EQ(x.common.aucDotClass[j], 0);  // matrix dither
  }
  EXPECT_EQ(JFKGetMemSize(w.mem.get(), x.dither.apucSml[0]), 256u * 6);
  // The stored slots are cumulative from the dot named: at tone 10, record A has 20, 30, 40,
  // giving slot 0 = 90, slot 1 = 30 + 40 = 70, slot 2 = 40.
  EXPECT_EQ(Le16(x.dither.apucSml[0], 3 * 10 + 0), 90u);  // tone 10: 2t + 3t + 4t
  EXPECT_EQ(Le16(x.dither.apucSml[0], 3 * 10 + 1), 70u);
  EXPECT_EQ(Le16(x.dither.apucSml[0], 3 * 10 + 2), 40u);
  // Record B has only the large dot, 8 x 10 = 80, so slot 0 is 80.
  EXPECT_EQ(Le16(x.dither.apucSml[1], 3 * 10 + 0), 80u);
  EXPECT_EQ(x.ubec.ulUbecNum, 0u);
  // 0xFFFFFFFF marks a colour with no UBEC data.
  EXPECT_EQ(x.ubec.aulUbecNo[0], 0xFFFFFFFFu);

  // With error diffusion the classes show: A uses medium dots (1), B one size (3).
  w.halftoneType = 6;
  ASSERT_GT(w.Build(), 0u);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(w.index.common.aucDotClass[j], j < 4 ? 1 : 3);
  // A second SML that differs for colour 0 gives intent 2 its own number.
  HandWork second;
  // Only colour 0's record in the second set differs, at tone 5, large dot.
  second.rates[0][3 * 5 + 2] += 1;
  w.work.smlDataMgr2[0] = &second.smlMgr;
  ASSERT_GT(w.Build(), 0u);
  EXPECT_EQ(w.index.dither.ucSmlNum, 3);
  // Colour 0 of intent 2 gets the new table 2, while colours 1 and 4 keep the numbers they share
  // with intent 1.
  EXPECT_EQ(w.index.dither.aucSmlNo[1][0], 2);
  EXPECT_EQ(w.index.dither.aucSmlNo[1][1], 0);
  EXPECT_EQ(w.index.dither.aucSmlNo[1][4], 1);
}

TEST(JFKRHResource, RefusalsAndTheirCodes) {
  // Each row is a count followed by that many output codes. nine has nine codes; offLut has eight,
  // where code 9 is not in ink set 9's LUT order.
  static const int32_t nine[] = {9, 1, 2, 3, 0, 4, 5, 7, 11, 14};
  static const int32_t offLut[] = {8, 1, 2, 3, 0, 4, 5, 7, 9};
  static const int32_t three[] = {3, 1, 4, 2};  // LUT orders 0, 1, 2
  static const int32_t four[] = {4, 1, 4, 2, 5};
  auto rows = [](const int32_t* row) {
    return [row](HandWork& w) {
      // The copy is static so it outlives the lambda after Build returns. Each call overwrites it
      // and points w.clr at it.
      static JFKClrMgr copy;
      copy = *w.clr;
      copy.pOutputRow = row;
      w.clr = &copy;
    };
  };
  static HandUbec ubecs[5];
  static JFKZRAS2UBECData ubecArea;
  static JFKZRAS2UBECDataMgr ubecMgr;
  // The first distinct colours get their own data and the rest share ubecs[0]. The block height
  // and table width are set on ubecs[0] only. These objects are static and reused by every UBEC
  // case.
  auto ubec = [](int distinct, uint32_t blockH, uint32_t tableW) {
    return [=](HandWork& w) {
      ubecArea = {};
      for (int j = 0; j < 8; ++j) ubecArea.color[j] = &ubecs[j < distinct ? j : 0].data;
      ubecs[0].data.blockH = blockH;
      ubecs[0].data.tableW = tableW;
      ubecMgr = {1, distinct, {&ubecArea}};
      w.work.ubecDataMgr[0] = &ubecMgr;
    };
  };
  const struct {
    const char* name;
    std::function<void(HandWork&)> change;
    uint32_t code;
  } cases[] = {
      {"nine colours", rows(nine), kJFKRHErrColours},
      {"a colour off the LUT", rows(offLut), kJFKRHErrColours},
      {"three colours", rows(three), kJFKRHErrInkCount},
      {"three intents", [](HandWork& w) { w.intents = 3; }, kJFKRHErrIntents},
      {"monochrome photo of four colours", [&](HandWork& w) {
         // Only four output codes, which the monochrome-photo form refuses with its own code.
         rows(four)(w);
         w.gryx = true;
       }, kJFKRHErrGRYXColours},
      {"monochrome photo without its LUT", [](HandWork& w) { w.gryx = true; }, kJFKRHErrNoGRYXLut},
      {"no three-component LUT", [](HandWork& w) { w.slc[0].type = kJFKLutSlcType4D; }, kJFKRHErrNoLut},
      {"a vertical dither offset", [](HandWork& w) { w.off[2].y = 1; }, kJFKRHErrDitherOffset},
      {"five matrices",
       [](HandWork& w) {
         // Colours 0-4 point at info[0]-info[4]. Their contents are equal, yet the build counts
         // five matrices, so distinct pointers count as distinct matrices here.
         for (int c = 0; c < 5; ++c) w.area.info[c] = &w.info[c];
       },
       kJFKRHErrDitherMatrices},
      {"width 8", [](HandWork& w) { w.info[0].width = 8; }, kJFKRHErrDitherWidth},
      {"height 1025", [](HandWork& w) { w.info[0].height = 1025; }, kJFKRHErrDitherHeight},
      {"a vertical shift", [](HandWork& w) { w.info[0].shiftV = 2; }, kJFKRHErrDitherShiftV},
      {"two shapes",
       [](HandWork& w) {
         // A matrix of another horizontal shift, used by colour 5, is a second shape, which the
         // build refuses.
         w.info[1].shiftH = 4;
         w.area.info[5] = &w.info[1];
       },
       kJFKRHErrDitherShape},
      {"five SML tables beside a second SML",
       [](HandWork& w) {
         // The first of tone 200's three entries rises by c + 1 in each of colours 0-4. This makes
         // each of those records different from all others, and the second SML points at the same
         // manager.
         for (int c = 0; c < 5; ++c) w.rates[c][3 * 200] += static_cast<uint32_t>(c + 1);
         w.work.smlDataMgr2[0] = &w.smlMgr;
       },
       kJFKRHErrSmlNum},
      {"five UBEC data", ubec(5, 2, 32), kJFKRHErrUbecNum},
      {"a UBEC cell of 4", ubec(1, 1, 32), kJFKRHErrUbecBlock},
      {"a UBEC table width of 512", ubec(1, 2, 512), kJFKRHErrUbecWidth},
      // One decode table and grid serve both intents; no code of its own.
      {"intents with other decode tables",
       [](HandWork& w) {
         w.intents = 2;
         // Intent 2's decode table differs in one entry. The build then fails but stores code 0.
         w.lut[1].decTable[9] += 1;
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandWork w;
    c.change(w);
    // Every case makes Build return 0 and leaves its code, or 0, in the global error info.
    EXPECT_EQ(w.Build(), 0u);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), c.code);
  }
  // Leave the global error info clear for the tests after this one.
  JFKSetErrorInfo(0);
}

TEST(JFKRHResource, WhatTheLimitsLetThrough) {
  HandWork w;
  // Every matrix becomes 64 x 4 at stride 64, using exactly the 256 thresholds.
  for (JFKDthSingleInfo& i : w.info) i = {64, 4, 0, 0, {w.thresholds.data()}, 64};  // a width the list had lost
  w.info[3] = w.info[0];
  // A copy with equal content but another address gives colour 3 matrix number 1.
  w.area.info[3] = &w.info[3];
  // Two intents pass because both LUTs were given the same decode tables.
  w.intents = 2;  // equal tables in both intents
  HandUbec u;
  JFKZRAS2UBECData area{};
  for (int j = 0; j < 8; ++j) area.color[j] = &u.data;
  JFKZRAS2UBECDataMgr mgr{1, 1, {&area}};
  w.work.ubecDataMgr[0] = &mgr;
  ASSERT_GT(w.Build(), 0u);
  EXPECT_EQ(w.index.ucLutNum, 2);
  EXPECT_NE(w.index.lut[1].pucLut, nullptr);
  EXPECT_EQ(w.index.dither.ucDitherNum, 2);
  EXPECT_EQ(w.index.dither.aucDitherNo[3], 1);
  EXPECT_EQ(w.index.dither.ausWidth[1], 64);
  const _JFK_RH_UBEC& x = w.index.ubec;
  EXPECT_EQ(x.ulUbecNum, 1u);
  EXPECT_EQ(x.ausMatrixW[0], 4);
  EXPECT_EQ(x.ausMatrixH[0], 2);
  EXPECT_EQ(x.aucBlockW[0], 4);
  EXPECT_EQ(x.aucBlockH[0], 2);
  EXPECT_EQ(x.ausTableW[0], 32);
  // The one UBEC data is shared, so every colour gets number 0.
  for (int j = 0; j < 8; ++j) EXPECT_EQ(x.aulUbecNo[j], 0u);
  EXPECT_EQ(JFKGetMemSize(w.mem.get(), x.apucEncode[0]), 64u);
  EXPECT_EQ(JFKGetMemSize(w.mem.get(), x.apucPreDecode[0]), 32u);
  EXPECT_EQ(JFKGetMemSize(w.mem.get(), x.apucPostDecode[0]), 1024u);
  EXPECT_EQ(JFKGetMemSize(w.mem.get(), x.apucOrder[0]), 8u);
  // A second build still returns exactly the indexed bytes.
  EXPECT_EQ(w.Build(), w.IndexedBytes());
}

// Monochrome photo: the GRYX ramp, no pre-position, identity calibration,
// SML tables through the GRYX LUT (here the identity: tone t is entry t).
TEST(JFKRHResource, MonochromePhotoForm) {
  HandWork w;
  w.gryx = true;
  std::vector<uint32_t> values(256 * 8);
  for (uint32_t e = 0; e < 256; ++e)
    for (uint32_t i = 0; i < 8; ++i) values[e * 8 + i] = e << 8;
  JFKZRAS2LutGRYXData gryx{values.data(), 256};
  w.slc[0] = {&gryx, kJFKLutSlcTypeGRYX};
  std::vector<uint32_t> room[12];
  JFKSmlTable gryxSet[12]{};
  for (int c = 0; c < 8; ++c) {
    // The GRYX records keep their tone and dot counts but point at 512 x 3 words of 0xEEEE. The 90
    // read at tone 10 below shows that the build writes these rates.
    room[c].assign(512 * 3, 0xEEEE);
    gryxSet[c] = w.sml[c];
    gryxSet[c].rate = room[c].data();
  }
  w.smlMgr.gryx = gryxSet;
  ASSERT_GT(w.Build(), 0u);
  const _JFK_RH_INDEX& x = w.index;
  // In this form the index reports 256 as the grid size, matching the GRYX entry count, and has no
  // 64-node LUT or pre-position block.
  EXPECT_EQ(x.usGridSize, 256);
  EXPECT_EQ(x.pucPrePos, nullptr);
  EXPECT_EQ(x.lut[0].pucLut, nullptr);
  ASSERT_NE(x.lut[0].pucGRYXLut, nullptr);
  EXPECT_EQ(Le16(x.lut[0].pucGRYXLut, 77), 77u);
  EXPECT_EQ(Le16(x.apucCalib[7], 255), 4080u);
  EXPECT_EQ(x.dither.ucSmlNum, 2);
  EXPECT_EQ(Le16(x.dither.apucSml[0], 3 * 10 + 0), 90u);
  // Record B at tone 255: the large dot alone, 8 x 255 = 2040.
  EXPECT_EQ(Le16(x.dither.apucSml[1], 3 * 255 + 2), 8u * 255);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(x.dither.aucSmlNo[1][j], x.dither.aucSmlNo[0][j]);
}

TEST(JFKRHGetters, RecordsAndCodes) {
  HandWork w;
  const uint32_t bytes = w.Build();
  ASSERT_GT(bytes, 0u);
  JFKRHCommonRecord common{};
  // A hand-made holder over the built index. The getters report 600 + bytes as the total size, as
  // given here.
  JFKRHData rh{&w.index, &common, 600 + bytes, nullptr, {}, nullptr, nullptr, w.mem.get()};
  JFKMemMgr* mem = w.mem.get();

  _JFK_RH_INDEX* index = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(JFKGetRHData(&rh, &index, &size), 0u);
  EXPECT_EQ(index, &w.index);
  EXPECT_EQ(size, 600 + bytes);

  // Each record is made once and refreshed by later calls.
  _JFK_RH_COMMON* c = nullptr;
  ASSERT_EQ(JFKGetRHCommonData(&rh, &c, &size), 0u);
  // The common record is 26 bytes and matches the index's common part byte for byte.
  EXPECT_EQ(size, 26u);
  EXPECT_EQ(std::memcmp(c, &w.index.common, sizeof(_JFK_RH_COMMON)), 0);
  const uint32_t held = JFKGetAllMemSize(mem);
  ASSERT_EQ(JFKGetRHCommonData(&rh, &c, &size), 0u);
  // The second call allocates nothing, so the record made by the first call is reused.
  EXPECT_EQ(JFKGetAllMemSize(mem), held);

  _JFK_RH_LUT_DATA* lut = nullptr;
  ASSERT_EQ(JFKGetRHLutData(&rh, &lut, &size, 1), 0u);
  EXPECT_EQ(lut->ucLutNum, 1);
  EXPECT_EQ(lut->usGridSize, 64);
  EXPECT_EQ(lut->ulPointBytes, 8u);
  EXPECT_EQ(lut->intent[0].pucTable, w.index.lut[0].pucLut);
  EXPECT_EQ(lut->intent[0].pucEncode, w.index.lut[0].pucEncode);
  EXPECT_EQ(lut->aulTableBytes[0], 64u * 64 * 64 * 8);
  // 184 bytes of fixed record plus blocks. The terms 512, 514, 512 and 128 equal the sizes of the
  // pre-position, encode, decode and grid-position writers. 8 x 512 is the calibration for eight
  // colours.
  EXPECT_EQ(size, 184u + 512 + 8 * 512 + 64 * 64 * 64 * 8 + 514 + 512 + 128);
  ASSERT_EQ(JFKGetRHLutData(&rh, &lut, &size, 0), 0u);
  // Kind 0 gives the 17-node pre-LUT in place of the 64-node LUT.
  EXPECT_EQ(lut->intent[0].pucTable, w.index.lut[0].pucPreLut);
  EXPECT_EQ(lut->usGridSize, 17);

  _JFK_RH_DITHER* dither = nullptr;
  ASSERT_EQ(JFKGetRHDitherData(&rh, &dither, &size, 0), 0u);
  EXPECT_EQ(std::memcmp(dither, &w.index.dither, sizeof(_JFK_RH_DITHER)), 0);
  // 160 bytes of record, one 16 x 16 mask of 512 bytes, and two SML tables of 256 x 6 bytes.
  EXPECT_EQ(size, 160u + 512 + 2 * 256 * 6);

  _JFK_RH_UBEC* ubec = nullptr;
  JFKRHData noIndex = rh;
  noIndex.index = nullptr;
  _JFK_RH_INDEX changed = w.index;
  JFKRHData other = rh;
  other.index = &changed;
  // Cases run in order and share changed, so changes made by one case stay for the cases after it.
  auto lutKind = [&](JFKRHData* r, int kind) { return JFKGetRHLutData(r, &lut, &size, kind); };
  const struct {
    const char* name;
    std::function<uint32_t()> call;
    uint32_t code;
  } cases[] = {
      {"index, null", [&] { return JFKGetRHData(nullptr, &index, &size); }, 7201},
      {"index, null size", [&] { return JFKGetRHData(&rh, &index, nullptr); }, 7201},
      {"common, null", [&] { return JFKGetRHCommonData(&rh, nullptr, &size); }, 7220},
      {"LUT, null", [&] { return JFKGetRHLutData(nullptr, &lut, &size, 1); }, 7230},
      {"LUT, no RH data", [&] { return lutKind(&noIndex, 1); }, 7231},
      {"LUT, no GRYX set", [&] { return lutKind(&rh, 2); }, 7236},
      {"LUT, kind 3", [&] { return lutKind(&rh, 3); }, 7237},
      {"LUT, kind -1", [&] { return lutKind(&rh, -1); }, 7237},
      {"LUT, no pre-LUT", [&] { changed.lut[0].pucPreLut = nullptr; return lutKind(&other, 0); }, 7234},
      {"LUT, no 64-node LUT", [&] { changed.lut[0].pucLut = nullptr; return lutKind(&other, 1); }, 7235},
      {"dither, null", [&] { return JFKGetRHDitherData(&rh, &dither, nullptr, 0); }, 7240},
      {"dither, kind 1", [&] { return JFKGetRHDitherData(&rh, &dither, &size, 1); }, 7241},
      {"dither, no RH data", [&] { return JFKGetRHDitherData(&noIndex, &dither, &size, 0); }, 7242},
      {"dither, none", [&] { changed.dither.ucDitherNum = 0; return JFKGetRHDitherData(&other, &dither, &size, 0); },
       7245},
      {"UBEC, null", [&] { return JFKGetRHUBECData(nullptr, &ubec, &size, 0); }, 7261},
      {"UBEC, kind 2", [&] { return JFKGetRHUBECData(&rh, &ubec, &size, 2); }, 7266},
      {"UBEC, no RH data", [&] { return JFKGetRHUBECData(&noIndex, &ubec, &size, 0); }, 7262},
      {"UBEC, count 0", [&] { return JFKGetRHUBECData(&rh, &ubec, &size, 0); }, 7264},
      {"UBEC, no blocks", [&] { changed.ubec.ulUbecNum = 1; return JFKGetRHUBECData(&other, &ubec, &size, 0); },
       7265},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    JFKSetErrorInfo(0);
    // Each code is both returned and stored in the global error info.
    EXPECT_EQ(k.call(), k.code);
    EXPECT_EQ(JFKGetErrorInfo(nullptr), k.code);
  }

  // No memory for a record that is not made yet.
  HandUbec u;
  changed = w.index;
  changed.ubec.ulUbecNum = 1;
  // The four UBEC pointers are set to non-null bytes only so that the UBEC record can be built
  // once memory is allowed.
  changed.ubec.apucEncode[0] = u.pre.data();
  changed.ubec.apucPreDecode[0] = u.pre.data();
  changed.ubec.apucPostDecode[0] = u.pre.data();
  changed.ubec.apucOrder[0] = u.pre.data();
  JFKRHData fresh{&changed, &common, 0, nullptr, {}, nullptr, nullptr, mem};
  // With failAfter at 0, each getter below fails to allocate its record and returns its own
  // no-memory code. Setting it to -1 lets the UBEC call succeed again.
  JfkHost::failAfter = 0;
  EXPECT_EQ(JFKGetRHCommonData(&fresh, &c, &size), 7221u);
  EXPECT_EQ(JFKGetRHLutData(&fresh, &lut, &size, 1), 7233u);
  EXPECT_EQ(JFKGetRHDitherData(&fresh, &dither, &size, 0), 7243u);
  EXPECT_EQ(JFKGetRHUBECData(&fresh, &ubec, &size, 0), 7263u);
  JfkHost::failAfter = -1;
  ASSERT_EQ(JFKGetRHUBECData(&fresh, &ubec, &size, 0), 0u);
  EXPECT_EQ(ubec->ulUbecNum, 1u);
  JFKSetErrorInfo(0);
}

// The whole build from the kit's mode (ink set 1: colours 1, 2, 3, 0) with
// two 16 x 16 matrices, the full LUT and a 256-tone SML.
class JFKRHBuildTest : public qztest::EngineModeTest {
 protected:
  void SetUp() override {
    EngineModeTest::SetUp();
    // Both intents get the unit factor for all 12 colours. The checks below read it back as 1024.
    for (int i = 0; i < 12; ++i) duty_[0][i] = duty_[1][i] = kJFKDutyFactorUnit;
    ht_ = qztest::DefaultHalftoneInfo(1);
    ASSERT_EQ(JFK_GetDefaultValue(&opt_), 0u);
  }
  // The RH data stay with the memory manager; only the resources are checked.
  void TearDown() override {
    if (ctrl_ != nullptr) {
      EXPECT_EQ(JFKDeleteResReadController(ctrl_), 0u);
    }
    EXPECT_EQ(set_.outstanding, 0);
    JFKSetErrorInfo(0);
  }
  void AddMode() {
    EngineModeTest::AddMode();
    qztest::DitherMatrix m10, m11;
    m10.width = m10.height = m11.width = m11.height = 16;
    // Matrix 11 falls from 4080 to 0 in steps of 16.
    for (uint32_t i = 0; i < 256; ++i) m11.thresholds.push_back(static_cast<uint16_t>(4080 - i * 16));
    // The minimal LUT and SML replace resources 1 and 2 from the base mode.
    set_.Add(1, qztest::MinimalLut()).Add(2, qztest::MinimalSml().Bytes());
    set_.Add(10, m10.Bytes()).Add(11, m11.Bytes());
    qztest::DitherOffset off;  // x = W / 2, y = 0: the index holds x offsets only
    // With a 16-wide matrix, the index gets an x offset of 8 for colour 1.
    off.entries.assign(4, {1, 2, 0, 0, 1, 0});
    set_.Add(4, off.Bytes());
  }
  // A second mode under DocType GIS with its own LUT 21 (double gamma at
  // 255 as given) and SML 22.
  void AddGisMode(int16_t gamma255) {
    qztest::IndexMode gis = qztest::DefaultIndexMode();
    gis["DocType"] = "GIS";
    gis["CMM-ID"] = "21";
    gis["cSMB-ID"] = "22";
    index_.modes.push_back(gis);
    AddMode();
    qztest::LutResource lut = qztest::MinimalLut();
    // Only the double gamma at 255 differs from the main mode. At 100 the decode tables match; at
    // 150 they differ.
    lut.chunks[2] = qztest::DblGamma("cdbg", 100, gamma255);
    set_.Add(21, lut).Add(22, qztest::MinimalSml().Bytes());
  }
  JFKRHData* Build(const JFKAdditionalLut* additional = nullptr) {
    // One pointer per intent to its 12 duty factors.
    const uint32_t* duty[2] = {duty_[0], duty_[1]};
    return JFKCreateRHData(ctrl_, nullptr, &ht_, &opt_, duty, additional, &cb_, clr_, mem_.get());
  }

  uint32_t duty_[2][12];
  _JFK_OPTION_INFO opt_{};
  _JFK_HALFTONE_INFO ht_{};
};

TEST_F(JFKRHBuildTest, KitModeKeepsOnlyItsBlocks) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  const uint32_t before = JFKGetAllMemSize(mem_.get());
  JFKRHData* rh = Build();
  ASSERT_NE(rh, nullptr) << JFKGetErrorInfo(nullptr);
  // What stays is the RH data's: the object, both records and the blocks
  // (each block with its 32-byte header); the work set is gone.
  uint64_t held = 0;
  uint64_t blocks = 0;
  const _JFK_RH_INDEX& x = *rh->index;
  auto add = [&](const void* b) {
    if (b == nullptr) return;
    const uint32_t n = JFKGetMemSize(mem_.get(), const_cast<void*>(b));
    EXPECT_GT(n, 0u);
    // Each block adds its size plus a 32-byte header to held, and its bare size to blocks.
    held += n + 32;
    blocks += n;
  };
  for (const void* b : {static_cast<const void*>(rh), static_cast<const void*>(rh->common),
                        static_cast<const void*>(rh->index)})
    held += JFKGetMemSize(mem_.get(), const_cast<void*>(b)) + 32;
  add(x.pucPrePos);
  for (uint8_t* b : x.apucCalib) add(b);
  for (uint8_t* b : {x.lut[0].pucPreLut, x.lut[0].pucGray, x.lut[0].pucEncode, x.lut[0].pucDecode,
                     x.lut[0].pucGridPos, x.lut[0].pucLut})
    add(b);
  for (uint8_t* b : x.dither.apucMask) add(b);
  for (uint8_t* b : x.dither.apucSml) add(b);
  // The growth over the build equals exactly the kept objects and blocks, so everything else the
  // build allocated has been freed.
  EXPECT_EQ(JFKGetAllMemSize(mem_.get()), before + held);
  // The total is 600 plus the bare block sizes.
  EXPECT_EQ(rh->totalSize, 600 + blocks);

  EXPECT_EQ(x.common.ucColorNum, 4);
  EXPECT_EQ(x.ucLutNum, 1);
  // Four colours take four bytes per point.
  EXPECT_EQ(JFKGetMemSize(mem_.get(), x.lut[0].pucLut), 64u * 64 * 64 * 4);
  EXPECT_NE(x.lut[0].pucPreLut, nullptr);  // the kit's LUT has 17 nodes
  EXPECT_EQ(x.dither.ucDitherNum, 2);
  EXPECT_EQ(x.common.ausDitherOffsetX[1], 8);
  // All four colours share one SML table.
  EXPECT_EQ(x.dither.ucSmlNum, 1);
  EXPECT_EQ(x.ubec.ulUbecNum, 0u);
  const JFKRHCommonRecord& c = *rh->common;
  EXPECT_EQ(c.zero, 0u);
  EXPECT_EQ(std::vector<uint8_t>(c.outputCode, c.outputCode + 8),
            (std::vector<uint8_t>{1, 2, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(c.lutCode, c.lutCode + 8), std::vector<uint8_t>(c.outputCode, c.outputCode + 8));
  EXPECT_EQ(c.dblGamma0, 100u);
  EXPECT_EQ(c.dblGamma255, 100u);
  EXPECT_EQ(c.lutDimension, 3u);
  EXPECT_EQ(c.gridNodes, 64u);
  EXPECT_EQ(c.colorNum, 4u);
  EXPECT_EQ(c.duty[3], 1024u);
  // Slots beyond the four colours hold 0.
  EXPECT_EQ(c.duty[4], 0u);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), 0u);
}

TEST_F(JFKRHBuildTest, DutyFactorsAndAdditionalLuts) {
  AddMode();
  ASSERT_EQ(Read(), 0u);
  duty_[0][2] = 512;  // SML factors: kept per colour in the common record
  JFKRHData* rh = Build();
  ASSERT_NE(rh, nullptr);
  EXPECT_EQ(rh->common->duty[2], 512u);
  // 4097 is no SML factor: the LUT block must be valid.
  duty_[0][2] = 4097;
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKRHErrDutyNotBlock);
  JFKSetErrorInfo(0);
  // The option's duty area: 16 bytes of mode marker, then a 4-byte factor, then 28 bytes of 0xFF.
  // A factor of 8193 is refused.
  std::memcpy(opt_.aucDutyFactor, kJFKDutyFactorMode, 16);
  const uint32_t tooBig = 8193, unit = 1024;
  std::memcpy(opt_.aucDutyFactor + 16, &tooBig, 4);
  std::memset(opt_.aucDutyFactor + 20, 0xFF, 28);
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKRHErrDutyFactor);
  JFKSetErrorInfo(0);
  std::memcpy(opt_.aucDutyFactor + 16, &unit, 4);

  // The host's additional LUT (two entries of four inks) lands byte for byte.
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const JFKAdditionalLut add[2] = {{8, bytes}, {0, nullptr}};
  rh = Build(add);
  ASSERT_NE(rh, nullptr);
  // duty_[0][2] is still 4097, yet the build passes and reports 1024. With the option's factors
  // present, the array no longer decides colour 2.
  EXPECT_EQ(rh->common->duty[2], 1024u);
  const uint8_t* copy = rh->index->lut[0].pucAdditionalLut;
  ASSERT_NE(copy, nullptr);
  // The copy keeps the host's 8 bytes exactly.
  EXPECT_EQ(JFKGetMemSize(mem_.get(), const_cast<uint8_t*>(copy)), 8u);
  EXPECT_EQ(std::memcmp(copy, bytes, 8), 0);
  // Seven bytes are no whole entries.
  const JFKAdditionalLut odd[2] = {{7, bytes}, {0, nullptr}};
  // Seven bytes are not a multiple of four inks, so the build fails with the additional-LUT size
  // code.
  EXPECT_EQ(Build(odd), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKErrAdditionalLutSize);
}

TEST_F(JFKRHBuildTest, TwoIntentsNeedOneDecodeTable) {
  AddGisMode(100);
  ASSERT_EQ(Read(2), 0u);
  JFKRHData* rh = Build();
  ASSERT_NE(rh, nullptr);
  EXPECT_EQ(rh->index->ucLutNum, 2);
  EXPECT_NE(rh->index->lut[1].pucLut, nullptr);
  // Two intents give two separate 64-node LUT blocks.
  EXPECT_NE(rh->index->lut[1].pucLut, rh->index->lut[0].pucLut);
}

TEST_F(JFKRHBuildTest, TwoIntentsWithOtherDecodeTablesFail) {
  AddGisMode(150);
  ASSERT_EQ(Read(2), 0u);
  // Gamma 150 gives the second intent another decode table, which the build refuses.
  EXPECT_EQ(Build(), nullptr);
}

}  // namespace
