// The raster command encoder: command bytes worked out by hand, send
// failures, feeds, headers with colour remap, the run-length coders against
// hand-coded rows and an independent decoder, the estimate and the buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "passengine/output/QzcEncoder.h"
#include "passengine/output/QzcRunLength.h"
#include "platform/SimdLevel.h"
#include "support/EngineHost.h"
#include "support/Hex.h"

namespace {

using qztest::EngineHost;
using qztest::Hex;
using qztest::ToHex;

// Independent decoder of the coded rows.
std::vector<uint8_t> Decode(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < n) {
    const int c = static_cast<int8_t>(p[i++]);
    if (c >= 0) {
      EXPECT_LE(i + c + 1, n);
      if (i + c + 1 > n) break;
      out.insert(out.end(), p + i, p + i + c + 1);
      i += c + 1;
    } else {
      EXPECT_LT(i, n);
      if (i >= n) break;
      out.insert(out.end(), static_cast<size_t>(1 - c), p[i++]);
    }
  }
  return out;
}

struct Encoder : ::testing::Test {
  EngineHost host;
  RSC_ZRAS_TABLE table{};
  RSC_COLOR_REMAP remap{};
  RSC_CONTEXT rsc{};
  QZC_CONTEXT* qzc = nullptr;

  Encoder() {
    table.dotSize = 0x11;
    table.commandMValue = 0x04030201;
    table.resolutionBase = 1440;
    table.resolutionH = 720;
    table.resolutionV = 360;
    table.rleParameter = 2;
    table.dotBits = 2;
    rsc.zras = &table;
  }
  ~Encoder() override {
    QZC_Destructor(qzc);
    EXPECT_EQ(host.Live(), 0);
  }
  void Build(int32_t rowBytes = 64, int16_t rows = 4) {
    QZC_Destructor(qzc);
    qzc = nullptr;
    ASSERT_EQ(QZC_Constructor(&qzc, &host.Engine(), &rsc, rowBytes, rows), 0u);
  }
  std::string Sent() const { return ToHex(host.SentBytes()); }
};

TEST_F(Encoder, EachCommandSendsItsBytesOnceAndNamesItsFailure) {
  struct Case {
    const char* name;
    std::function<uint32_t(QZC_CONTEXT*)> call;
    const char* bytes;
    int flush;
    uint32_t error;
  };
  const Case cases[] = {
      {"feed", [](QZC_CONTEXT* c) { QZC_StartPage(c, 0); return QZC_SendVPos(c, 0x102); }, "1B 28 76 04 00 02 01 00 00", 0, 335},
      {"zero feed", [](QZC_CONTEXT* c) { return QZC_SendVPosZero(c); }, "1B 28 76 04 00 00 00 00 00", 0, 346},
      {"hpos", [](QZC_CONTEXT* c) { return QZC_SendHPos(c, 0x12345); }, "1B 28 24 04 00 45 23 01 00", 0, 336},
      {"cr", [](QZC_CONTEXT* c) { return QZC_SendCR(c); }, "0D", 1, 339},
      {"colour/mono", [](QZC_CONTEXT* c) { return QZC_SendColorMonoSelection(c, 2); }, "1B 28 4B 02 00 00 02", 0, 343},
      {"direction", [](QZC_CONTEXT* c) { return QZC_SendDirection(c, 1); }, "1B 55 01", 0, 340},
      {"short header", [](QZC_CONTEXT* c) { return QZC_SendRasterImage_head(c, 5, 0x123, 0x180, 0, nullptr); },
       "1B 69 05 00 02 23 01 80 01", 0, 337},
      {"multi header", [](QZC_CONTEXT* c) { return QZC_SendRasterImage_head_multi(c, 0x102, 4, 0xFFFF, 0x0A0B0C0D, 3, 0); },
       "1B 69 04 04 02 FF FF 03 00 02 0D 0C 0B 0A", 0, 344},
      {"stm header", [](QZC_CONTEXT* c) { return QZC_SendRasterImage_head_stm(c, 1, 9, 8, 16, 2, 1, 1, 0); },
       "1B 69 09 01 01 08 00 02 00", 0, 344},
      {"stm multi header", [](QZC_CONTEXT* c) { return QZC_SendRasterImage_head_stm(c, 3, 9, 8, 16, 2, 0, 2, 1); },
       "1B 69 09 04 02 08 00 02 00 03 10 00 00 00", 0, 344},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    {
      EngineHost local;
      QZC_CONTEXT* c = nullptr;
      ASSERT_EQ(QZC_Constructor(&c, &local.Engine(), &rsc, 64, 2), 0u);
      EXPECT_EQ(k.call(c), 0u);
      ASSERT_EQ(local.Sent().size(), 1u);
      EXPECT_EQ(ToHex(local.Sent()[0].bytes), ToHex(Hex(k.bytes)));
      EXPECT_EQ(local.Sent()[0].flush, k.flush);
      local.FailSend(1);
      EXPECT_EQ(k.call(c), k.error);
      QZC_Destructor(c);
      EXPECT_EQ(local.Live(), 0);
    }
  }
}

TEST_F(Encoder, TcCommandFeedsFirstThenFlushes) {
  Build();
  QZC_StartPage(qzc, 10);
  EXPECT_EQ(QZC_SendTCCommand(qzc, 13), 0u);
  ASSERT_EQ(host.Sent().size(), 2u);
  EXPECT_EQ(ToHex(host.Sent()[0].bytes), "1B 28 76 04 00 03 00 00 00");
  EXPECT_EQ(ToHex(host.Sent()[1].bytes), "1B 28 64 01 00 00");
  EXPECT_EQ(host.Sent()[1].flush, 1);
  host.FailSend(1);  // the feed fails: its own code, no TC
  EXPECT_EQ(QZC_SendTCCommand(qzc, 20), 335u);
  host.FailSend(2);
  EXPECT_EQ(QZC_SendTCCommand(qzc, 20), 342u);
}

TEST_F(Encoder, FeedsAreRelativeAndPendingFeedOverrides) {
  Build();
  QZC_StartPage(qzc, 100);
  EXPECT_EQ(QZC_SendVPos(qzc, 100), 0u);  // no move: nothing sent
  EXPECT_TRUE(host.Sent().empty());
  EXPECT_EQ(QZC_SendVPos(qzc, 90), 0u);  // negative feed
  EXPECT_EQ(Sent(), "1B 28 76 04 00 F6 FF FF FF");
  host.FailSend(1);
  EXPECT_EQ(QZC_SendVPos(qzc, 95), 335u);  // position kept on failure
  EXPECT_EQ(qzc->currentPosition, 90u);
  // A pending feed goes out instead, even for no move, and is used once.
  QZC_Set_arc_vpos(qzc, 3);
  QZC_Set_arc_vpos(qzc, 4);
  EXPECT_EQ(QZC_SendVPos(qzc, 90), 0u);
  EXPECT_EQ(ToHex(host.Sent().back().bytes), "1B 28 76 04 00 07 00 00 00");
  EXPECT_EQ(qzc->pendingFeed, 0);
  EXPECT_EQ(QZC_SendVPos(qzc, 90), 0u);
  EXPECT_EQ(host.Sent().size(), 2u);
  // SetVPos answers the feed without sending.
  QZC_Set_arc_vpos(qzc, 5);
  EXPECT_EQ(QZC_SetVPos(qzc, 200), 5);
  EXPECT_EQ(QZC_SetVPos(qzc, 210), 10);
  QZC_ChangeCurrentHeadPos(qzc, -10);
  EXPECT_EQ(qzc->currentPosition, 200u);
  EXPECT_EQ(host.Sent().size(), 2u);
  // Zero feed leaves the position alone; HPos 0 sends nothing, < 0 refused.
  EXPECT_EQ(QZC_SendVPosZero(qzc), 0u);
  EXPECT_EQ(qzc->currentPosition, 200u);
  EXPECT_EQ(QZC_SendHPos(qzc, 0), 0u);
  EXPECT_EQ(QZC_SendHPos(qzc, -1), 317u);
  EXPECT_EQ(host.Sent().size(), 3u);
}

TEST_F(Encoder, InitializeCommandSequence) {
  table.commandFNum = 3;
  table.commandFBytes[0] = 0xA1;
  table.commandFBytes[1] = 0xA2;
  table.commandFBytes[2] = 0xA3;
  Build();
  QZC_StartPage(qzc, 0);
  EXPECT_EQ(QZC_SendInitializeCommand(qzc, 2, 1), 0u);
  const char* expected[] = {"1B 28 44 04 00 A0 05 04 02", "1B 28 6D 04 00 01 02 03 04", "1B 28 66 04 00 01",
                            "A1 A2 A3", "1B 28 65 02 00 00 11", "1B 28 76 04 00 02 00 00 00", "1B 28 64 01 00 00"};
  ASSERT_EQ(host.Sent().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(ToHex(host.Sent()[i].bytes), expected[i]) << i;
  // Each send failing stops the sequence with that command's code.
  const uint32_t codes[] = {331, 332, 333, 334, 341, 335, 342};
  for (size_t i = 0; i < std::size(codes); ++i) {
    QZC_StartPage(qzc, 0);
    host.FailSend(static_cast<long>(i + 1));
    EXPECT_EQ(QZC_SendInitializeCommand(qzc, 2, 1), codes[i]) << i;
  }
}

TEST_F(Encoder, InitializeCommandShortFormsAndRefusals) {
  table.commandFlags = kQzcFlagShortM;
  Build();
  EXPECT_EQ(QZC_SendInitializeCommand(qzc, 0, 0), 0u);  // no ESC ( f, no TC
  ASSERT_EQ(host.Sent().size(), 3u);
  EXPECT_EQ(ToHex(host.Sent()[1].bytes), "1B 28 6D 01 00 01");
  table.resolutionH = 0;  // a zero divisor is refused before anything goes out
  EXPECT_EQ(QZC_SendInitializeCommand(qzc, 0, 0), 331u);
  table.resolutionH = 720;
  table.commandFNum = 300;  // more bytes than the table holds
  EXPECT_EQ(QZC_SendInitializeCommand(qzc, 0, 0), 333u);
  EXPECT_EQ(host.Sent().size(), 5u);
}

TEST_F(Encoder, HeaderColourRemapLastEntryWins) {
  uint8_t from[] = {3, 5, 5};
  uint8_t to[] = {0x30, 0x50, 0x51};
  remap = {3, from, to};
  table.colorRemap = &remap;
  table.commandFlags = kQzcFlagRemap;
  Build();
  EXPECT_EQ(QZC_SendRasterImage_head(qzc, 5, 2, 1, 0, nullptr), 0u);
  EXPECT_EQ(QZC_SendRasterImage_head_multi(qzc, 0, 3, 2, 4, 2, 0), 0u);
  EXPECT_EQ(QZC_SendRasterImage_head(qzc, 7, 2, 1, 0, nullptr), 0u);  // not listed: bits of the table
  EXPECT_EQ(QZC_SendRasterImage_head_stm(qzc, 0, 5, 2, 0, 1, 0, 1, 0), 0u);  // no remap in the STM form
  EXPECT_EQ(ToHex(host.Sent()[0].bytes), "1B 69 51 00 03 02 00 01 00");
  EXPECT_EQ(ToHex(host.Sent()[1].bytes), "1B 69 30 04 03 02 00 02 00 00 04 00 00 00");
  EXPECT_EQ(ToHex(host.Sent()[2].bytes), "1B 69 07 00 02 02 00 01 00");
  EXPECT_EQ(ToHex(host.Sent()[3].bytes), "1B 69 05 00 01 02 00 01 00");
}

TEST_F(Encoder, HeaderSizeLimits) {
  Build();
  EXPECT_EQ(QZC_SendRasterImage_head(qzc, 0, 32767, 32767, 0, nullptr), 0u);
  EXPECT_EQ(QZC_SendRasterImage_head(qzc, 0, 32768, 1, 0, nullptr), 318u);
  EXPECT_EQ(QZC_SendRasterImage_head(qzc, 0, 1, 32768, 0, nullptr), 318u);
  EXPECT_EQ(QZC_SendRasterImage_head_multi(qzc, 0, 0, 65535, 0, 65535, 0), 0u);
  EXPECT_EQ(QZC_SendRasterImage_head_multi(qzc, 0, 0, 65536, 0, 1, 0), 319u);
  EXPECT_EQ(QZC_SendRasterImage_head_multi(qzc, 0, 0, 1, 0, 65536, 0), 319u);
  EXPECT_EQ(QZC_SendRasterImage_head_stm(qzc, 0, 0, 32768, 0, 1, 0, 1, 1), 319u);
  EXPECT_EQ(QZC_SendRasterImage_head_stm(qzc, 0, 0, 1, 0, 32768, 0, 1, 0), 319u);
  EXPECT_EQ(host.Sent().size(), 2u);
}

TEST_F(Encoder, CompressedSingleRowsFromHeaderRowAndGivenRow) {
  Build(6, 1);
  const uint8_t blank[6] = {};
  const uint8_t row[6] = {0, 0, 0, 5, 5, 7};
  ASSERT_EQ(QZC_SendRasterImage_head(qzc, 1, 6, 2, 1, blank), 0u);
  EXPECT_EQ(ToHex(host.Sent()[0].bytes), "1B 69 01 01 02 06 00 02 00");
  EXPECT_EQ(QZC_SendRasterImage_data(qzc, row, 1), 0u);  // the header's row
  EXPECT_EQ(QZC_SendRasterImage_data(qzc, row, 0), 0u);  // the given row
  EXPECT_EQ(ToHex(host.Sent()[1].bytes), "FB 00");
  EXPECT_EQ(ToHex(host.Sent()[2].bytes), "FE 00 FF 05 00 07");
  host.FailSend(1);
  EXPECT_EQ(QZC_SendRasterImage_data(qzc, row, 0), 338u);
  // A raw header sends the row as given.
  ASSERT_EQ(QZC_SendRasterImage_head(qzc, 1, 6, 1, 0, nullptr), 0u);
  EXPECT_EQ(QZC_SendRasterImage_data(qzc, row, 1), 0u);
  EXPECT_EQ(ToHex(host.Sent().back().bytes), "00 00 00 05 05 07");
  // A row wider than the buffers were made for is refused, not overrun.
  std::vector<uint8_t> wide(40);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(QZC_SendRasterImage_head(qzc, 1, 40, 1, 1, wide.data()), kQzcErrCapacity);
}

TEST_F(Encoder, RleParameterZeroMeansRaw) {
  table.rleParameter = 0;
  Build(8, 2);
  const uint8_t row[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(QZC_CheckCompress(qzc));
  EXPECT_EQ(QZC_ClacRunLengthEncodingSize(qzc, row, 8), 0x7FFFFFFFu);
  EXPECT_EQ(QZC_EncodeRastergraphics(qzc, row, 8), 0xFFFFFFFFu);
  EXPECT_EQ(QZC_EncodeNullRastergraphics(qzc, 8), 0xFFFFFFFFu);
  EXPECT_EQ(QZC_SendRasterImage_head(qzc, 0, 8, 1, 1, row), 0u);
  EXPECT_EQ(QZC_SendRasterImage_head_multi(qzc, 0, 0, 8, 16, 2, 1), 0u);
  EXPECT_EQ(ToHex(host.Sent()[0].bytes), "1B 69 00 00 02 08 00 01 00");
  EXPECT_EQ(ToHex(host.Sent()[1].bytes), "1B 69 00 04 02 08 00 02 00 00 10 00 00 00");
  EXPECT_EQ(QZC_SendRasterImage_data_multi(qzc, row), 0u);  // request dropped: raw
  EXPECT_EQ(host.Sent().back().bytes.size(), 8u);
}

TEST_F(Encoder, MultiRowBlockCollectsRowsAndSendsAnnouncedSize) {
  table.commandFlags = kQzcFlagMultiRow;
  Build(6, 3);
  EXPECT_EQ(qzc->rowBuffer, nullptr);
  const uint8_t row[6] = {0xAA, 0xBB, 0xCC, 0xCC, 0xCC, 0xCC};
  const uint32_t a = QZC_EncodeRastergraphics(qzc, row, 6);
  const uint32_t b = QZC_EncodeNullRastergraphics(qzc, 6);
  EXPECT_EQ(a, 5u);  // 01 AA BB FD CC
  EXPECT_EQ(b, 2u);  // FB 00
  ASSERT_EQ(QZC_SendRasterImage_head_multi(qzc, 1, 2, 6, a + b, 2, 1), 0u);
  EXPECT_EQ(ToHex(host.Sent()[0].bytes), "1B 69 02 05 02 06 00 02 00 01 07 00 00 00");
  EXPECT_EQ(QZC_SendRasterImage_data_multi(qzc, nullptr), 0u);
  EXPECT_EQ(ToHex(host.Sent()[1].bytes), "01 AA BB FD CC FB 00");
  EXPECT_EQ(qzc->blockFill, 0);
  host.FailSend(1);
  EXPECT_EQ(QZC_SendRasterImage_data_multi(qzc, nullptr), 345u);
  // A size beyond the block buffer is never sent.
  ASSERT_EQ(QZC_SendRasterImage_head_multi(qzc, 1, 2, 6, 1u << 20, 2, 1), 0u);
  EXPECT_EQ(QZC_SendRasterImage_data_multi(qzc, nullptr), kQzcErrCapacity);
  // Filling the block: the encode that would overrun answers "not encoded".
  const std::vector<uint8_t> noisy = {1, 2, 3, 4, 5, 6};
  uint32_t total = 0;
  for (int i = 0; i < 6; ++i) total += QZC_EncodeRastergraphics(qzc, noisy.data(), 6);
  EXPECT_EQ(total, 42u);  // 3 rows x (2 x 6 + 2)
  EXPECT_EQ(QZC_EncodeRastergraphics(qzc, noisy.data(), 6), kQzcNotEncoded);
}

// Rows coded ahead of their header, each in its slot, go out one send each,
// in order, the blank ones as the header's coded row; nothing beyond a slot
// or what was held.
TEST_F(Encoder, HeldRowsGoOutOneSendEachBehindACodedHeader) {
  Build(6, 1);
  const uint8_t blank[6] = {};
  const uint8_t a[6] = {0xAA, 0xBB, 0xCC, 0xCC, 0xCC, 0xCC};
  const uint8_t b[6] = {1, 2, 3, 4, 5, 6};
  uint8_t held[21];  // three slots of 7 bytes, the second unused
  const uint32_t na = QZC_EncodeRow(qzc, a, 6, held, 7);
  const uint32_t nb = QZC_EncodeRow(qzc, b, 6, held + 14, 7);
  EXPECT_EQ(QZC_EncodeRow(qzc, b, 6, held + 7, 6), kQzcNotEncoded);  // 7 bytes in 6
  ASSERT_EQ(na, 5u);
  ASSERT_EQ(nb, 7u);
  const uint32_t sizes[3] = {na, kQzcHeldHeaderRow, nb};
  ASSERT_EQ(QZC_SendRasterImage_head(qzc, 1, 6, 3, 1, blank), 0u);
  ASSERT_EQ(QZC_SendHeldRows(qzc, held, sizeof held, 7, sizes, 3), 0u);
  ASSERT_EQ(host.Sent().size(), 4u);
  EXPECT_EQ(ToHex(host.Sent()[0].bytes), "1B 69 01 01 02 06 00 03 00");
  EXPECT_EQ(ToHex(host.Sent()[1].bytes), "01 AA BB FD CC");
  EXPECT_EQ(ToHex(host.Sent()[2].bytes), "FB 00");
  EXPECT_EQ(ToHex(host.Sent()[3].bytes), "05 01 02 03 04 05 06");
  // A failed send names the row data.
  host.FailSend(2);
  EXPECT_EQ(QZC_SendHeldRows(qzc, held, sizeof held, 7, sizes, 3), 338u);
  // Sizes past what is held, or a blank row behind a raw header, send
  // nothing.
  const size_t before = host.Sent().size();
  EXPECT_EQ(QZC_SendHeldRows(qzc, held, sizeof held - 1, 7, sizes, 3), kQzcErrCapacity);
  EXPECT_EQ(host.Sent().size(), before + 2);  // the first two rows
  EXPECT_EQ(QZC_SendHeldRows(qzc, held, sizeof held, 4, sizes, 1), kQzcErrCapacity);  // 5 bytes past a 4-byte slot
  EXPECT_EQ(host.Sent().size(), before + 2);
  ASSERT_EQ(QZC_SendRasterImage_head(qzc, 1, 6, 1, 0, nullptr), 0u);
  EXPECT_EQ(QZC_SendHeldRows(qzc, held, sizeof held, 7, sizes + 1, 1), kQzcErrCapacity);
  EXPECT_EQ(host.Sent().size(), before + 3);  // and the raw header
  // Coding off: nothing is coded.
  table.rleParameter = 0;
  EXPECT_EQ(QZC_EncodeRow(qzc, a, 6, held, sizeof held), kQzcNotEncoded);
}

struct RleCase {
  int t;
  const char* row;
  const char* coded;
};

TEST(RunLength, HandCodedRows) {
  const RleCase cases[] = {
      {2, "00 00 00 05 05 07", "FE 00 FF 05 00 07"},
      {-2, "00 00 00 05 05 07", "FE 00 FF 05 00 07"},
      {2, "AA BB CC", "02 AA BB CC"},
      {-2, "AA BB CC", "02 AA BB CC"},
      {3, "11 22 33 33 33 33 33", "02 11 22 33 FD 33"},
      {-3, "11 22 33 33 33 33 33", "01 11 22 FC 33"},
      {1, "11 22 22", "00 11 FF 22"},
      {-1, "11 22 22", "00 11 FF 22"},
      {4, "11 22", "01 11 22"},  // shorter than t: one literal
  };
  EngineHost host;
  for (const RleCase& k : cases) {
    SCOPED_TRACE(k.row);
    const std::vector<uint8_t> row = Hex(k.row);
    std::vector<uint8_t> out(64);
    uint32_t written = 0;
    const auto encode = k.t > 0 ? QZC_RunLengthEncoding_Plus : QZC_RunLengthEncoding_Minus;
    ASSERT_EQ(encode(&host.Engine(), row.data(), out.data(), static_cast<uint32_t>(row.size()), k.t, out.size(), &written), 0u);
    out.resize(written);
    EXPECT_EQ(ToHex(out), ToHex(Hex(k.coded)));
  }
}

TEST(RunLength, LongRowsSplitAt127And128) {
  EngineHost host;
  std::vector<uint8_t> row(300);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> out(400);
  uint32_t written = 0;
  ASSERT_EQ(QZC_RunLengthEncoding_Plus(&host.Engine(), row.data(), out.data(), 300, 2, out.size(), &written), 0u);
  ASSERT_EQ(written, 303u);
  EXPECT_EQ(out[0], 0x7E);
  EXPECT_EQ(out[128], 0x7E);
  EXPECT_EQ(out[256], 0x2D);
  std::vector<uint8_t> zero(300);
  ASSERT_EQ(QZC_RunLengthEncoding_Minus(&host.Engine(), zero.data(), out.data(), 300, -2, out.size(), &written), 0u);
  out.resize(written);
  EXPECT_EQ(ToHex(out), "81 00 81 00 D5 00");
}

TEST(RunLength, DestinationLimitIsNeverPassed) {
  EngineHost host;
  const std::vector<uint8_t> row = Hex("01 02 03 04 05 06 07 08");
  std::vector<uint8_t> out(9, 0xEE);
  uint32_t written = 7;
  EXPECT_EQ(QZC_RunLengthEncoding_Plus(&host.Engine(), row.data(), out.data(), 8, 3, 8, &written), kQzcErrCapacity);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(out[8], 0xEE);
  EXPECT_EQ(QZC_RunLengthEncoding_Plus(&host.Engine(), row.data(), out.data(), 8, 3, 9, &written), 0u);
  EXPECT_EQ(written, 9u);
}

// An encoder over a table holding only an RLE parameter.
struct ParameterEncoder {
  RSC_ZRAS_TABLE table{};
  RSC_CONTEXT rsc{};
  QZC_CONTEXT* qzc = nullptr;
  ParameterEncoder(EngineHost& host, int t, int32_t rowBytes, int16_t rows) {
    table.rleParameter = static_cast<int8_t>(t);
    rsc.zras = &table;
    EXPECT_EQ(QZC_Constructor(&qzc, &host.Engine(), &rsc, rowBytes, rows), 0u);
  }
  ~ParameterEncoder() { QZC_Destructor(qzc); }
};

// Rows built to stress each parameter: short runs just below and at t,
// alternations, runs longer than 128, literals longer than 127, noise.
std::vector<std::vector<uint8_t>> AdversarialRows() {
  std::vector<std::vector<uint8_t>> rows;
  std::mt19937 rng(7);
  const size_t widths[] = {1, 2, 3, 4, 127, 128, 129, 255, 256, 257, 1000, 16383, 40000};
  for (size_t w : widths) {
    for (int pattern = 0; pattern < 7; ++pattern) {
      std::vector<uint8_t> r(w);
      for (size_t i = 0; i < w; ++i) {
        switch (pattern) {
          case 0: r[i] = static_cast<uint8_t>(i); break;                    // no repeats
          case 1: r[i] = (i % 3 == 2) ? 1 : 0; break;                       // 00 00 01 ...
          case 2: r[i] = static_cast<uint8_t>(i / 2); break;                // pairs
          case 3: r[i] = static_cast<uint8_t>(i / 3); break;                // triples
          case 4: r[i] = (i % 4 == 3) ? static_cast<uint8_t>(i) : 0x55; break;  // runs of 3
          case 5: r[i] = static_cast<uint8_t>((i / 200) & 1); break;        // long runs
          default: r[i] = static_cast<uint8_t>(rng() % 3); break;           // noise
        }
      }
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

TEST(RunLength, RoundTripEstimateAndCapacityOverAdversarialRows) {
  EngineHost host;
  const auto rows = AdversarialRows();
  for (int t : {1, -1, 2, -2, 3, -3, 127, -127, -128}) {
    ParameterEncoder e(host, t, 40000, 1);
    QZC_CONTEXT* qzc = e.qzc;
    ASSERT_NE(qzc, nullptr);
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << "t=" << t << " w=" << row.size() << " first=" << int(row[0]));
      qzc->blockFill = 0;
      const uint32_t n = QZC_EncodeRastergraphics(qzc, row.data(), static_cast<uint32_t>(row.size()));
      ASSERT_NE(n, kQzcNotEncoded);
      EXPECT_LE(n, QZC_RowCapacity(row.size(), t));
      EXPECT_EQ(QZC_ClacRunLengthEncodingSize(qzc, row.data(), static_cast<uint32_t>(row.size())), n);
      const std::vector<uint8_t> back = Decode(qzc->blockBuffer, n);
      ASSERT_EQ(back, row);
      // Every control byte is a literal of 1..127 or a run of t..128.
      for (size_t i = 0; i < n;) {
        const int c = static_cast<int8_t>(qzc->blockBuffer[i]);
        if (c >= 0) {
          ASSERT_LE(c + 1, 127);
          i += static_cast<size_t>(c) + 2;
        } else {
          ASSERT_GE(1 - c, std::min(std::abs(t), 128));
          i += 2;
        }
      }
    }
  }
  EXPECT_EQ(host.Live(), 0);
}

// The fast path against the reference walk: the same coded bytes, the same
// count, and with a budget both past it or both equal. Rows mix noise with
// short runs just below and at t, runs placed so that literals are cut at
// 127 right before, on and after them, and long runs; widths cross the
// 16- and 64-byte blocks of the scans.
TEST(RunLength, FastPathGivesTheReferenceBytesAndCounts) {
  EngineHost host;
  std::mt19937 rng(29);
  std::vector<std::vector<uint8_t>> rows = AdversarialRows();
  for (const size_t w : {5u, 15u, 16u, 17u, 63u, 64u, 65u, 126u, 127u, 128u, 129u, 130u, 383u, 4099u}) {
    for (int pattern = 0; pattern < 6; ++pattern) {
      std::vector<uint8_t> r(w);
      for (size_t i = 0; i < w; ++i) r[i] = static_cast<uint8_t>(rng());
      if (pattern == 1) {
        for (size_t i = 0; i < w; ++i) r[i] = static_cast<uint8_t>(rng() % 2);  // many short runs
      } else if (pattern >= 2) {
        // Runs of 2 .. 5 (or 130 for pattern 5) planted at spots near the
        // literal cuts of a noise row.
        const size_t len = pattern == 5 ? 130 : static_cast<size_t>(pattern);
        for (size_t at = 125 + static_cast<size_t>(pattern) % 4; at < w; at += 127 + rng() % 5)
          for (size_t k = 0; k < len && at + k < w; ++k) r[at + k] = 0x77;
      }
      rows.push_back(std::move(r));
    }
  }
  for (const int t : {1, -1, 2, -2, 3, -3, 4, 5, -5, 127, -127, -128}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << "t=" << t << " w=" << row.size() << " first=" << int(row[0]));
      const auto w = static_cast<uint32_t>(row.size());
      const uint64_t size = QzcRunLengthSize(row.data(), w, t, UINT64_MAX, QzcPath::Reference);
      ASSERT_EQ(QzcRunLengthSize(row.data(), w, t, UINT64_MAX, QzcPath::Fast), size);
      for (const uint64_t cap : {size / 3, size - 1, size}) {
        const uint64_t a = QzcRunLengthSize(row.data(), w, t, cap, QzcPath::Reference);
        const uint64_t b = QzcRunLengthSize(row.data(), w, t, cap, QzcPath::Fast);
        EXPECT_EQ(a > cap, b > cap);
        if (a <= cap) {
          EXPECT_EQ(a, b);
        }
      }
      std::vector<uint8_t> ref(QZC_RowCapacity(w, t)), fast(ref.size());
      uint32_t refWritten = 0, fastWritten = 0;
      ASSERT_EQ(QzcRunLengthEncode(t > 0, QzcPath::Reference, &host.Engine(), row.data(), ref.data(), w, t, ref.size(),
                                   &refWritten),
                0u);
      ASSERT_EQ(QzcRunLengthEncode(t > 0, QzcPath::Fast, &host.Engine(), row.data(), fast.data(), w, t, fast.size(),
                                   &fastWritten),
                0u);
      ASSERT_EQ(refWritten, size);
      ASSERT_EQ(fastWritten, refWritten);
      ASSERT_TRUE(std::equal(ref.begin(), ref.begin() + refWritten, fast.begin()));
    }
  }
}

// Minus-form counts worked out by hand, on both paths: a run of t or more
// is two bytes per 128 (a rest below t joins the next literal), the other
// bytes go out as literals of at most 127 with one control byte each.
struct CountCase {
  int t;
  std::vector<uint8_t> row;
  uint64_t size;
};

std::vector<uint8_t> Repeat(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }
std::vector<uint8_t> Ramp(size_t n, uint8_t from = 1) {
  std::vector<uint8_t> r(n);
  for (size_t i = 0; i < n; ++i) r[i] = static_cast<uint8_t>(from + i);
  return r;
}
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

TEST(RunLength, MinusCountsWorkedByHand) {
  const CountCase cases[] = {
      {-3, {}, 0},
      {-3, Hex("05 05"), 3},                           // shorter than t
      {-3, Hex("11 22 33 33 33 33 33"), 5},            // 01 11 22 FC 33
      {-3, Hex("AA AA BB BB CC CC"), 7},               // pairs stay literal
      {-3, Repeat(130, 0), 5},                         // 81 00, then 01 00 00
      {-3, Repeat(131, 0), 4},                         // 81 00 FE 00
      {-3, Join({Hex("01"), Repeat(129, 0)}), 6},      // 00 01, 81 00, 00 00
      {-3, Ramp(127), 128},                            // one literal
      {-3, Ramp(128), 130},                            // 127 + 1
      {-3, Ramp(254), 256},                            // 127 + 127
      {-3, Ramp(255), 258},                            // 127 + 127 + 1
      {-3, Join({Ramp(127), Repeat(3, 0)}), 130},      // literal 127, run 3
      {-3, Join({Ramp(126), Hex("00 00"), Repeat(3, 9)}), 132},  // 128 short bytes: 127 + 1, run
      {-2, Hex("00 00 01 01 01 02"), 6},               // FF 00 FE 01 00 02
      {-16, Join({Repeat(15, 0), Repeat(16, 1)}), 18}, // 15 short, run 16
      {-16, Join({Repeat(16, 0), Repeat(15, 1)}), 18}, // run 16, 15 short
      {-17, Join({Repeat(16, 0), Repeat(17, 1)}), 19},
      {-128, Repeat(300, 4), 4 + 45},                  // 81 04 81 04, rest 44 literal
  };
  for (const CountCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << k.t << " w=" << k.row.size());
    const auto w = static_cast<uint32_t>(k.row.size());
    EXPECT_EQ(QzcRunLengthSize(k.row.data(), w, k.t, UINT64_MAX, QzcPath::Reference), k.size);
    EXPECT_EQ(QzcRunLengthSize(k.row.data(), w, k.t, UINT64_MAX, QzcPath::Fast), k.size);
  }
}

// Minus rows coded by hand, on both paths: short bytes (runs below t, and a
// run's rest below t after its runs of 128) gather into literals of at most
// 127; a run of t or more goes out as runs of 128 and a run of the rest.
// Literal control byte n - 1, run control byte 1 - n.
std::vector<uint8_t> Lit(const std::vector<uint8_t>& bytes) {
  return Join({{static_cast<uint8_t>(bytes.size() - 1)}, bytes});
}
std::vector<uint8_t> RunOf(size_t n, uint8_t v) { return {static_cast<uint8_t>(1 - n), v}; }

struct MinusCase {
  int t;
  std::vector<uint8_t> row;
  std::vector<uint8_t> coded;
};

TEST(RunLength, MinusRowsCodedByHand) {
  const std::vector<uint8_t> ramp = Ramp(254);  // 01 .. FE
  const auto part = [&](size_t from, size_t n) { return std::vector<uint8_t>(ramp.begin() + from, ramp.begin() + from + n); };
  const MinusCase cases[] = {
      {-3, {}, {}},
      {-3, Ramp(127), Lit(Ramp(127))},
      {-3, Ramp(128), Join({Lit(part(0, 127)), Lit({0x80})})},
      {-3, Ramp(254), Join({Lit(part(0, 127)), Lit(part(127, 127))})},
      {-3, Repeat(127, 0), Hex("82 00")},
      {-3, Repeat(128, 0), Hex("81 00")},
      {-3, Repeat(129, 0), Hex("81 00 00 00")},     // rest 1: a literal
      {-3, Repeat(130, 0), Hex("81 00 01 00 00")},  // rest 2
      {-3, Repeat(131, 0), Hex("81 00 FE 00")},     // rest 3 = t: a run
      {-3, Repeat(256, 0), Hex("81 00 81 00")},
      // The rest of a run below t starts the next literal.
      {-3, Join({Repeat(129, 5), Hex("01 02")}), Hex("81 05 02 05 01 02")},
      {-3, Join({Repeat(129, 0), Ramp(127)}), Join({Hex("81 00"), Lit(Join({{0}, Ramp(126)})), Lit({0x7F})})},
      {-3, Join({Hex("01"), Repeat(3, 7)}), Hex("00 01 FE 07")},
      {-3, Join({Ramp(3), Repeat(2, 9)}), Hex("04 01 02 03 09 09")},  // ends with a short run
      {-3, Join({Ramp(127), Repeat(3, 0)}), Join({Lit(Ramp(127)), Hex("FE 00")})},
      {-3, Join({Ramp(128), Repeat(3, 0)}), Join({Lit(part(0, 127)), Lit({0x80}), Hex("FE 00")})},
      // A short run split by the cut at 127.
      {-3, Join({Ramp(126), Repeat(2, 0xAA), Repeat(3, 0xBB)}),
       Join({Lit(Join({Ramp(126), {0xAA}})), Lit({0xAA}), Hex("FE BB")})},
      {-2, Hex("00 00 01 01 01 02"), Hex("FF 00 FE 01 00 02")},
      {-2, Join({Ramp(3), Repeat(2, 0)}), Hex("02 01 02 03 FF 00")},  // ends with a run of t
      {-16, Join({Repeat(15, 0), Repeat(16, 1)}), Join({Lit(Repeat(15, 0)), RunOf(16, 1)})},
      {-16, Join({Repeat(16, 0), Repeat(15, 1)}), Join({RunOf(16, 0), Lit(Repeat(15, 1))})},
      {-16, Repeat(144, 4), Hex("81 04 F1 04")},
      {-16, Repeat(143, 4), Join({Hex("81 04"), Lit(Repeat(15, 4))})},
      {-17, Join({Repeat(16, 0), Repeat(17, 1)}), Join({Lit(Repeat(16, 0)), RunOf(17, 1)})},
  };
  EngineHost host;
  for (const MinusCase& k : cases) {
    for (const QzcPath path : {QzcPath::Reference, QzcPath::Fast}) {
      SCOPED_TRACE(testing::Message() << "t=" << k.t << " w=" << k.row.size() << " fast=" << (path == QzcPath::Fast));
      const auto w = static_cast<uint32_t>(k.row.size());
      const uint64_t size = k.coded.size();
      EXPECT_EQ(QzcRunLengthSize(k.row.data(), w, k.t, UINT64_MAX, path), size);
      // Room for exactly the coded row, then one byte less: refused, and
      // nothing written at the limit.
      std::vector<uint8_t> out(size + 1, 0xEE);
      uint32_t written = 99;
      ASSERT_EQ(QzcRunLengthEncode(false, path, &host.Engine(), k.row.data(), out.data(), w, k.t, size, &written), 0u);
      ASSERT_EQ(written, size);
      out.resize(size);
      EXPECT_EQ(ToHex(out), ToHex(k.coded));
      if (size == 0) continue;
      out.assign(size, 0xEE);
      EXPECT_EQ(QzcRunLengthEncode(false, path, &host.Engine(), k.row.data(), out.data(), w, k.t, size - 1, &written),
                kQzcErrCapacity);
      EXPECT_EQ(written, 0u);
      EXPECT_EQ(out[size - 1], 0xEE);
    }
  }
}

// Random Minus rows, coded and counted on the fast path, equal the
// reference walk byte for byte: runs of random lengths (mostly short, some
// past 128) over a few values, sparse dot rows (zeros with a lone byte now
// and then) and noise over a small and the full byte range, at random
// widths and every small t. Every other row is coded through a host copy
// that is not the engine's own.
void* HostCopy(void* to, const void* from, int n) {
  std::memmove(to, from, static_cast<size_t>(n));
  return to;
}

TEST(RunLength, MinusRowsEqualTheReferenceOverRandomRows) {
  EngineHost host;
  IRACS_ENGINE_CALLBACKS foreign = host.Engine();
  foreign.Copy = HostCopy;
  std::mt19937 rng(4517);
  std::vector<uint8_t> row;
  for (int n = 0; n < 4000; ++n) {
    const size_t w = n % 10 == 0 ? 1000 + rng() % 9000 : rng() % 400;
    const int kind = n % 4;
    row.clear();
    if (kind == 0) {
      const uint32_t alphabet = 2 + rng() % 4;
      while (row.size() < w) {
        const uint32_t r = rng() % 16;
        const size_t len = r == 0 ? 100 + rng() % 300 : r < 4 ? 1 + rng() % 20 : 1 + rng() % 4;
        const auto v = static_cast<uint8_t>(rng() % alphabet);
        for (size_t k = 0; k < len && row.size() < w; ++k) row.push_back(v);
      }
    } else if (kind == 1) {
      const uint32_t gap = 2 + rng() % 60;
      for (size_t i = 0; i < w; ++i) row.push_back(rng() % gap == 0 ? static_cast<uint8_t>(rng()) : 0);
    } else {
      const uint32_t range = kind == 2 ? 3 : 256;
      for (size_t i = 0; i < w; ++i) row.push_back(static_cast<uint8_t>(rng() % range));
    }
    const auto width = static_cast<uint32_t>(row.size());
    const int t = -static_cast<int>(2 + n % 17);  // 2 .. 18
    SCOPED_TRACE(testing::Message() << "row " << n << " t=" << t << " w=" << width);
    const uint64_t size = QzcRunLengthSize(row.data(), width, t, UINT64_MAX, QzcPath::Reference);
    ASSERT_EQ(QzcRunLengthSize(row.data(), width, t, UINT64_MAX, QzcPath::Fast), size);
    const uint64_t cap = size / 2;
    ASSERT_EQ(QzcRunLengthSize(row.data(), width, t, cap, QzcPath::Fast) > cap, size > cap);
    std::vector<uint8_t> ref(size + 1), fast(size + 1);
    uint32_t refWritten = 0, fastWritten = 0;
    ASSERT_EQ(QzcRunLengthEncode(false, QzcPath::Reference, &host.Engine(), row.data(), ref.data(), width, t, size,
                                 &refWritten),
              0u);
    ASSERT_EQ(QzcRunLengthEncode(false, QzcPath::Fast, n % 2 == 0 ? &host.Engine() : &foreign, row.data(), fast.data(),
                                 width, t, size, &fastWritten),
              0u);
    ASSERT_EQ(refWritten, size);
    ASSERT_EQ(fastWritten, size);
    ASSERT_TRUE(std::equal(ref.begin(), ref.begin() + static_cast<ptrdiff_t>(size), fast.begin()));
  }
}

// The run-start scans of every instruction set the processor has mark
// exactly the windows of t equal bytes, over blocks of runs of every
// length from 1 to past the 64-byte block.
TEST(RunLength, RunStartScansMarkTheWindowsOfTEqualBytes) {
  std::mt19937 rng(61);
  std::vector<SimdLevel> levels = {SimdLevel::Sse2};
  if (Simd_ProcessorLevel() >= SimdLevel::Avx2) levels.push_back(SimdLevel::Avx2);
  uint8_t s[64 + 16];
  for (int n = 0; n < 3000; ++n) {
    const uint32_t longest = 1 + rng() % (n % 3 == 0 ? 80 : 6);
    for (size_t i = 0; i < sizeof s;) {
      const size_t len = 1 + rng() % longest;
      const auto v = static_cast<uint8_t>(rng() % 4);
      for (size_t k = 0; k < len && i < sizeof s; ++k) s[i++] = v;
    }
    const uint32_t t = 2 + n % 15;  // 2 .. 16
    uint64_t expected = 0;
    for (uint32_t k = 0; k < 64; ++k) {
      bool equal = true;
      for (uint32_t i = 1; i < t; ++i) equal = equal && s[k + i] == s[k];
      if (equal) expected |= uint64_t{1} << k;
    }
    for (const SimdLevel level : levels) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " t=" << t << " level=" << static_cast<int>(level));
      ASSERT_EQ(QzcRunStarts(level)(s, t), expected);
    }
  }
}

TEST(RunLength, NullRowEqualsTheEncoderOnZeros) {
  EngineHost host;
  for (int t : {1, 2, -2, 3, 100, -128}) {
    ParameterEncoder e(host, t, 600, 2);
    QZC_CONTEXT* qzc = e.qzc;
    ASSERT_NE(qzc, nullptr);
    for (uint32_t n : {0u, 1u, 2u, 3u, 99u, 127u, 128u, 129u, 300u, 555u}) {
      SCOPED_TRACE(testing::Message() << "t=" << t << " n=" << n);
      const std::vector<uint8_t> zero(n);
      qzc->blockFill = 0;
      const uint32_t a = QZC_EncodeRastergraphics(qzc, zero.data(), n);
      const std::vector<uint8_t> coded(qzc->blockBuffer, qzc->blockBuffer + a);
      const uint32_t b = QZC_EncodeNullRastergraphics(qzc, n);
      ASSERT_EQ(a, b);
      EXPECT_EQ(ToHex(std::vector<uint8_t>(qzc->blockBuffer + a, qzc->blockBuffer + a + b)), ToHex(coded));
    }
  }
}

TEST(EncoderLifecycle, AllocationFailuresLeaveNothing) {
  RSC_ZRAS_TABLE table{};
  table.rleParameter = -3;
  RSC_CONTEXT rsc{};
  rsc.zras = &table;
  const uint32_t expected[] = {301, 302, 302};
  for (long k = 1; k <= 3; ++k) {
    EngineHost host;
    host.FailAllocation(k);
    QZC_CONTEXT* qzc = reinterpret_cast<QZC_CONTEXT*>(1);
    EXPECT_EQ(QZC_Constructor(&qzc, &host.Engine(), &rsc, 100, 2), expected[k - 1]);
    EXPECT_EQ(qzc, nullptr);
    EXPECT_EQ(host.Live(), 0);
  }
  EngineHost host;
  QZC_CONTEXT* qzc = nullptr;
  ASSERT_EQ(QZC_Constructor(&qzc, &host.Engine(), &rsc, 100, 0), 0u);  // rows per block at least 1
  EXPECT_EQ(qzc->rowsPerBlock, 1);
  EXPECT_EQ(qzc->rowCapacity, 100u + 1 + 1);
  EXPECT_EQ(QZC_SumAllocateMemorySize(qzc), sizeof(QZC_CONTEXT) + 2 * 102);
  EXPECT_EQ(QZC_GetDotSize(qzc), 0);
  EXPECT_EQ(QZC_SetNozzleAreaInfo(qzc, 1, 2, 3, 4, 5), 0u);
  EXPECT_NE(QZC_GetNozzleType(qzc), nullptr);
  QZC_Destructor(qzc);
  EXPECT_EQ(host.Live(), 0);
}

TEST(EncoderLifecycle, DirectEngineFormBuffersAtFirstPage) {
  EngineHost host;
  QZC_CONTEXT* qzc = nullptr;
  ASSERT_EQ(QZC_Constructor_for_STM(&qzc, &host.Engine(), -128), 0u);
  EXPECT_TRUE(QZC_CheckCompress(qzc));
  EXPECT_EQ(qzc->blockBuffer, nullptr);
  QZC_StartPage(qzc, 50);
  ASSERT_EQ(QZC_StartPage_for_STM(qzc, 300, 4), 0u);
  EXPECT_EQ(qzc->currentPosition, 0u);
  EXPECT_EQ(qzc->blockCapacity, 4u * (300 + 3 + 1));
  uint8_t* block = qzc->blockBuffer;
  ASSERT_EQ(QZC_StartPage_for_STM(qzc, 900, 4), 0u);  // a later page keeps its buffers
  EXPECT_EQ(qzc->blockBuffer, block);
  QZC_Destructor_for_STM(qzc);
  EXPECT_EQ(host.Live(), 0);
  for (long k = 1; k <= 2; ++k) {
    EngineHost h;
    h.FailAllocation(k);
    EXPECT_EQ(QZC_Constructor_for_STM(&qzc, &h.Engine(), 1), 301u);
    EXPECT_EQ(h.Live(), 0);
  }
  EngineHost h;
  ASSERT_EQ(QZC_Constructor_for_STM(&qzc, &h.Engine(), 1), 0u);
  h.FailAllocation(2);
  EXPECT_EQ(QZC_StartPage_for_STM(qzc, 10, 2), 301u);
  QZC_Destructor_for_STM(qzc);
  EXPECT_EQ(h.Live(), 0);
}

}  // namespace
