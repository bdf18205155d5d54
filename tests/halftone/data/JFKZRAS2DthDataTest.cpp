// Dither data: matrix layouts for the binariser (row extension, packing,
// row pairs), UBEC block infos, offsets, sharing across colours and areas,
// the screen-table list, and deletion.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/data/EngineModeFixture.h"
#include "halftone/data/JFKZRAS2DthData.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kAdd = 0x2000;

class JFKZRAS2DthDataTest : public qztest::EngineModeTest {
 protected:
  // One matrix for every colour (the switch id names it) with offsets 0.
  JFKDthResMgr* OneMatrix(const qztest::Blob& matrix) {
    set_.Add(5, matrix).Add(4, qztest::DitherOffset{}.Bytes());
    return DthMgr(5, 4);
  }
  // Entry i of the info's layout as stored (16- or 32-bit).
  static uint32_t Entry(const JFKDthSingleInfo* info, uint32_t bytes, uint64_t i) {
    return bytes == 2 ? info->thresh16[i] : info->thresh32[i];
  }
};

TEST_F(JFKZRAS2DthDataTest, RowExtensionMatchesTheModel) {
  for (uint32_t w = 1; w <= 6; ++w) {
    const uint32_t h = 3;
    for (uint32_t shift = 0; shift <= 2 * h; ++shift) {
      qztest::DitherMatrix m;
      m.width = static_cast<uint16_t>(w);
      m.height = h;
      m.shift = static_cast<uint16_t>(shift);
      m.thresholds.clear();
      for (uint32_t i = 0; i < w * h; ++i) m.thresholds.push_back(static_cast<uint16_t>(100 + i));
      JFKDthResMgr* res = OneMatrix(m.Bytes());
      ASSERT_NE(res, nullptr);
      for (uint32_t update : {0u, 1u, 4u, 7u})
        for (uint32_t bytes : {2u, 4u}) {
          SCOPED_TRACE(testing::Message() << "W " << w << " shift " << shift << " update " << update << " bytes "
                                          << bytes);
          const JFKDthDataParam prm = {1, kAdd, bytes, update, 1, 1};
          JFKZRAS2DthData* d = JFKCreateZRAS2DthData(res, 0, prm, nullptr, clr_, mem_.get());
          ASSERT_NE(d, nullptr);
          const JFKDthSingleInfo* info = d->info[0];
          const uint32_t stride = update > 1 ? (update + w) & ~1u : w;
          ASSERT_EQ(info->stride, stride);
          EXPECT_GE(info->stride + (update > 1 ? 1 : 0), w + (update > 1 ? update : 0));
          EXPECT_EQ(info->shiftV, shift);
          for (uint32_t y = 0; y < h; ++y)
            for (uint32_t k = 0; k < stride; ++k) {
              const uint32_t x = k < w ? k : (k - w) % w;
              const uint32_t row = k < w ? y : (y + shift) % h;
              ASSERT_EQ(Entry(info, bytes, uint64_t{y} * stride + k), 100 + row * w + x + kAdd) << y << " " << k;
            }
          EXPECT_EQ(JFKDeleteZRAS2DthData(d, mem_.get()), 0u);
        }
      EndDthMgr(res);
    }
  }
}

TEST_F(JFKZRAS2DthDataTest, TheFiveWideExampleAndItsPacking) {
  qztest::DitherMatrix m;
  m.width = 5;
  m.height = 4;
  m.shift = 1;
  m.thresholds.clear();
  for (uint16_t i = 0; i < 20; ++i) m.thresholds.push_back(i);
  JFKDthResMgr* res = OneMatrix(m.Bytes());
  ASSERT_NE(res, nullptr);
  JFKZRAS2DthData* d = JFKCreateZRAS2DthData(res, 0, {1, kAdd, 2, 4, 1, 1}, nullptr, clr_, mem_.get());
  ASSERT_NE(d, nullptr);
  const JFKDthSingleInfo* info = d->info[0];
  EXPECT_EQ(info->stride, 8u);
  // Row 0: 0..4, then 5 6 7 of row 1; two u16 per word, the first low.
  EXPECT_EQ(info->thresh32[0], (0x2001u << 16) | 0x2000u);
  EXPECT_EQ(info->thresh32[2], (0x2005u << 16) | 0x2004u);
  EXPECT_EQ(info->thresh32[3], (0x2007u << 16) | 0x2006u);
  // Row 3 continues with row 0.
  EXPECT_EQ(info->thresh16[3 * 8 + 5], 0x2000u);
  EXPECT_EQ(info->thresh16[3 * 8 + 7], 0x2002u);
  EXPECT_EQ(JFKDeleteZRAS2DthData(d, mem_.get()), 0u);
  EndDthMgr(res);
}

TEST_F(JFKZRAS2DthDataTest, RowPairsNeedAnEvenMatrix) {
  qztest::DitherMatrix m;  // 2 x 2: 0, 1020, 2040, 3060
  JFKDthResMgr* res = OneMatrix(m.Bytes());
  ASSERT_NE(res, nullptr);
  JFKZRAS2DthData* d = JFKCreateZRAS2DthData(res, 0, {2, 0, 4, 0, 1, 1}, nullptr, clr_, mem_.get());
  ASSERT_NE(d, nullptr);
  const uint32_t four[4] = {0, 2040, 1020, 3060};  // column 0 rows 0, 1; column 1 rows 0, 1
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->info[0]->thresh32[i], four[i]);
  EXPECT_EQ(d->info[0]->stride, 4u);
  EXPECT_EQ(JFKDeleteZRAS2DthData(d, mem_.get()), 0u);
  d = JFKCreateZRAS2DthData(res, 0, {2, 0, 2, 0, 1, 1}, nullptr, clr_, mem_.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->info[0]->thresh32[0], (2040u << 16) | 0u);
  EXPECT_EQ(d->info[0]->thresh32[1], (3060u << 16) | 1020u);
  EXPECT_EQ(JFKDeleteZRAS2DthData(d, mem_.get()), 0u);
  EndDthMgr(res);

  m.width = 3;
  m.thresholds = {};
  set_ = {};
  res = OneMatrix(m.Bytes());
  JFKSetErrorInfo(0);
  EXPECT_EQ(JFKCreateZRAS2DthData(res, 0, {2, 0, 2, 0, 1, 1}, nullptr, clr_, mem_.get()), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthDataErrOddSize);
  EXPECT_EQ(JFKCreateZRAS2DthData(res, 0, {3, 0, 2, 0, 1, 1}, nullptr, clr_, mem_.get()), nullptr);  // no kind 3
  EXPECT_EQ(JFKCreateZRAS2DthData(res, 0, {1, 0, 3, 0, 1, 1}, nullptr, clr_, mem_.get()), nullptr);  // 3 bytes
  EndDthMgr(res);
}

TEST_F(JFKZRAS2DthDataTest, UbecInfosByBlockKind) {
  qztest::UbecMatrix u;  // one 4 x 2 block: element e threshold 100 e + 50, order 7 - e
  JFKDthResMgr* res = OneMatrix(u.Bytes());
  ASSERT_NE(res, nullptr);
  JFKZRAS2DthData* d = JFKCreateZRAS2DthData(res, 0, {1, 0, 2, 0, 1, 3}, nullptr, clr_, mem_.get());
  ASSERT_NE(d, nullptr);
  const JFKDthUBECSingleInfo* ub = d->ubec[2];
  ASSERT_NE(ub, nullptr);
  EXPECT_EQ(ub->blockW, 4u);
  EXPECT_EQ(ub->blockH, 2u);
  EXPECT_EQ(ub->blocksH, 1u);
  EXPECT_EQ(ub->blocksV, 1u);
  EXPECT_EQ(ub->thresh[3], 350u);
  EXPECT_EQ(ub->rank[3], 4u);
  // The matrix info reads pixel e through its order: pixel 0 -> element 7.
  EXPECT_EQ(d->info[2]->thresh16[0], 750u);
  EXPECT_EQ(JFKDeleteZRAS2DthData(d, mem_.get()), 0u);
  // 4 x 4 blocks over a 4 x 2 UBEC matrix do not fit; kind 3 matches it.
  EXPECT_EQ(JFKCreateZRAS2DthData(res, 0, {1, 0, 2, 0, 2, 2}, nullptr, clr_, mem_.get()), nullptr);
  d = JFKCreateZRAS2DthData(res, 0, {1, 0, 2, 0, 3, 2}, nullptr, clr_, mem_.get());
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(JFKDeleteZRAS2DthData(d, mem_.get()), 0u);
  // UBEC data need 2 data bytes.
  EXPECT_EQ(JFKCreateZRAS2DthData(res, 0, {1, 0, 4, 0, 1, 2}, nullptr, clr_, mem_.get()), nullptr);
  EndDthMgr(res);

  qztest::DitherMatrix plain;
  plain.width = 8;
  plain.height = 4;
  set_ = {};
  res = OneMatrix(plain.Bytes());
  d = JFKCreateZRAS2DthData(res, 0, {1, 0, 2, 0, 2, 2}, nullptr, clr_, mem_.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ubec[0]->blocksH, 2u);
  EXPECT_EQ(d->ubec[0]->blocksV, 1u);
  EXPECT_EQ(d->info[0], nullptr);  // data type 2: UBEC only
  // Thresholds of a plain matrix rise along rows, so ranks are row-major.
  for (uint32_t e = 0; e < 16; ++e) EXPECT_EQ(d->ubec[0]->rank[16 + e], e);
  EXPECT_EQ(JFKDeleteZRAS2DthData(d, mem_.get()), 0u);
  EXPECT_EQ(JFKCreateZRAS2DthData(res, 0, {1, 0, 2, 0, 1, 2}, nullptr, clr_, mem_.get()), nullptr);  // no own blocks
  EndDthMgr(res);
}

TEST_F(JFKZRAS2DthDataTest, ManagerSharesInfosAndListsThemOnce) {
  qztest::DitherSwitch sw;
  sw.layout = 2;
  sw.areas = {{10, 11, 10, 11}, {11, 12, 12, 11}};
  index_.modes[0]["ubec_dither"] = "3";
  AddMode();
  set_.Add(3, sw.Bytes()).Add(12, qztest::DitherMatrix{}.Bytes());
  qztest::DitherOffset off;
  off.entries = {{1, 1, 0, 0, 1, 5}, {0, 1, 2, 1, 2, 0}, {0, 1, 3, 0, 1, 0}, {0, 1, 4, 0, 1, 0}};
  set_.Add(4, off.Bytes());
  ASSERT_EQ(Read(), 0u);
  JFKZRAS2DthDataMgr* m = JFKCreateZRAS2DthDataMgr(ctrl_, 0, 1, kAdd, 2, 4, 1, 1, clr_, mem_.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(JFKGetZRAS2DthAreaNum(m), 2);
  EXPECT_EQ(JFKGetZRAS2DthDataNum(m), 3);  // matrices 10, 11, 12
  // Output index k (codes 1, 2, 3, 0) has dither order (1, 2, 3, 0): area 0
  // reads matrices 11, 10, 11, 10 and area 1 12, 12, 11, 11.
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 0), JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 2));
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 1), JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 3));
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 0), JFKGetZRAS2DthDataMgrDthSingleInfo(m, 1, 3));
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthSingleInfo(m, 1, 0), JFKGetZRAS2DthDataMgrDthSingleInfo(m, 1, 1));
  EXPECT_NE(JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 1), JFKGetZRAS2DthDataMgrDthSingleInfo(m, 1, 0));
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 12), nullptr);
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthSingleInfo(m, 2, 0), nullptr);
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthSingleInfo(m, -1, 0), nullptr);
  // Offsets by the matrix of the slot: black (order 0) of area 1 on the
  // 4 x 2 matrix 11: x = 1 x 4 / 1 + 0, y = 0 + 5; cyan (order 1) of area 0,
  // also on matrix 11: x = 0 + 2, y = 1 x 2 / 2 + 0.
  const JFKDthOffSingleInfo* black = JFKGetZRAS2DthDataMgrDthOffSingleInfo(m, 1, 3);
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->x, 4u);
  EXPECT_EQ(black->y, 5u);
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthOffSingleInfo(m, 0, 0)->y, 1u);
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthOffSingleInfo(m, 0, 0)->x, 2u);
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthOffSingleInfo(m, 0, 4)->x, 0u);  // beyond the colours

  JFKDthSingleInfo* list[72] = {};
  ASSERT_EQ(JFKGetZRAS2DthSingleInfoDataList(m, list), 3);
  EXPECT_EQ(list[0], JFKGetZRAS2DthDataMgrDthSingleInfo(m, 0, 0));  // first seen: area 0, index 0
  EXPECT_EQ(list[2], JFKGetZRAS2DthDataMgrDthSingleInfo(m, 1, 1));
  EXPECT_EQ(JFKSherchZRAS2DthSingleInfoData(m, list, 3, 1, 2), 0u);  // matrix 11
  EXPECT_EQ(JFKSherchZRAS2DthSingleInfoData(m, list, 3, 1, 0), 2u);  // matrix 12
  EXPECT_EQ(JFKSherchZRAS2DthSingleInfoData(m, list, 1, 1, 0), kNone);
  EXPECT_EQ(JFKDeleteZRAS2DthDataMgr(m, mem_.get()), 0u);  // each shared info once
  EXPECT_EQ(JFKDeleteZRAS2DthDataMgr(nullptr, mem_.get()), kJFKDthDataMgrErrNull);
  EXPECT_EQ(JFKGetZRAS2DthAreaNum(nullptr), -1);

  // One area: the area argument is ignored.
  m = JFKCreateZRAS2DthDataMgr(ctrl_, 1, 1, kAdd, 2, 4, 1, 1, clr_, mem_.get());  // no intent 1
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(JFKGetZRAS2DthAreaNum(m), 0);
  EXPECT_EQ(JFKDeleteZRAS2DthDataMgr(m, mem_.get()), 0u);
}

TEST_F(JFKZRAS2DthDataTest, FailedAreasKeepNullAndOneAreaIgnoresTheArea) {
  AddMode();
  qztest::DitherOffset off;
  off.entries.assign(4, {1, 0, 0, 0, 1, 0});  // divisor 0 for every H offset
  set_.Add(4, off.Bytes());
  ASSERT_EQ(Read(), 0u);
  JFKSetErrorInfo(0);
  JFKZRAS2DthDataMgr* m = JFKCreateZRAS2DthDataMgr(ctrl_, 0, 2, 0, 2, 0, 1, 1, clr_, mem_.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(JFKGetZRAS2DthAreaNum(m), 1);
  EXPECT_EQ(JFKGetZRAS2DthDataMgrDthOffInfo(m, 0), nullptr);
  EXPECT_EQ(JFKGetErrorInfo(nullptr), kJFKDthOffErrDivisor);
  // Order kind 2 over 2 x 2 and 4 x 2 matrices builds; one area ignores the area.
  EXPECT_NE(JFKGetZRAS2DthDataMgrDthInfo(m, 5), nullptr);
  EXPECT_EQ(JFKGetZRAS2DthDataNum(m), 2);
  EXPECT_EQ(JFKDeleteZRAS2DthDataMgr(m, mem_.get()), 0u);
  EXPECT_EQ(JFKDeleteZRAS2DthData(nullptr, mem_.get()), kJFKDthDataErrNull);
  EXPECT_EQ(JFKDeleteZRAS2DthOffData(nullptr, mem_.get()), kJFKDthOffDataErrNull);
}

}  // namespace
