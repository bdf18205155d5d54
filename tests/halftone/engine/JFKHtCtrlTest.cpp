// The halftone controller's own arithmetic and refusals; its band path runs
// in the engine band test.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "halftone/resources/JFKClrMgr.h"
#include "halftone/colour/JFKColorCvt.h"
#include "halftone/colour/JFKColorCvtGRYX.h"
#include "halftone/colour/JFKIntermediateData.h"
#include "halftone/colour/JFKRandNum.h"
#include "halftone/data/JFKZRAS2LutGRYX.h"
#include "halftone/engine/JFKHtCtrl.h"
#include "halftone/binarize/JFKBnrzCtrl.h"
#include "support/JfkMemory.h"

namespace {

// In the cases the scale's high half divides and its low half multiplies, rounding up: 0x30002 on
// 1000 gives ceil(2000 / 3) = 667, and 0x20001 on 1001 gives 501. A zero high half is a plain
// multiply whose 64-bit result holds 8 x 0xFFFFFFFF without wrapping.
TEST(JFKHtCtrl, ScaledPixelsRoundUpThroughTheScaleWord) {
  struct Case {
    uint32_t scale, width;
    uint64_t pixels;
  };
  for (const Case& c : {Case{0x20001, 1000, 500}, Case{0x20001, 1001, 501}, Case{0x30002, 1000, 667},
                        Case{0x10001, 77, 77}, Case{2, 1000, 2000}, Case{8, 0xFFFFFFFF, 8ull * 0xFFFFFFFF}}) {
    EXPECT_EQ(JFKHtCtrlScaledPixels(c.scale, c.width), c.pixels) << std::hex << c.scale;
  }
}

TEST(JFKHtCtrl, InkFlagSelectorTable) {
  struct Case {
    uint32_t selector, inputType;
    bool accepted;
    int flagged;  // -1 none, 99 all but the clear ink, else that position
  };
  // Position 5 is the clear ink's index in the twelve-entry flag array.
  const int clear = 5;
  // Selector 2 on type 101 flags only the clear ink and 4 flags all but it. Selectors 1 and 3 on
  // types 3 and 4, and 0 and 7, accept and flag nothing. Selector 5 on type 104 and selector 1 on
  // type 101 are refused.
  for (const Case& c : {Case{2, 101, true, clear}, Case{4, 101, true, 99}, Case{1, 3, true, -1},
                        Case{3, 4, true, -1}, Case{5, 104, false, -1}, Case{1, 101, false, -1},
                        Case{0, 101, true, -1}, Case{7, 3, true, -1}}) {
    SCOPED_TRACE(testing::Message() << "selector " << c.selector << " type " << c.inputType);
    uint32_t flags[12];
    EXPECT_EQ(JFKHtCtrlInkFlags(c.selector, c.inputType, clear, flags), c.accepted);
    // A refused call gives no defined flags, and the array is uninitialised, so nothing is
    // compared.
    if (!c.accepted) continue;
    for (int i = 0; i < 12; ++i) {
      // For 99 every position but the clear ink wants 1; otherwise only the flagged position does,
      // and -1 matches none.
      const uint32_t want = c.flagged == 99 ? (i != clear) : (i == c.flagged);
      EXPECT_EQ(flags[i], want) << i;
    }
  }
  // Without a clear ink selector 2 flags nothing and 4 flags every ink.
  uint32_t flags[12];
  // A clear index of -1 means there is no clear ink.
  ASSERT_TRUE(JFKHtCtrlInkFlags(2, 3, -1, flags));
  EXPECT_EQ(std::vector<uint32_t>(flags, flags + 12), std::vector<uint32_t>(12, 0));
  ASSERT_TRUE(JFKHtCtrlInkFlags(4, 3, -1, flags));
  EXPECT_EQ(std::vector<uint32_t>(flags, flags + 12), std::vector<uint32_t>(12, 1));
}

TEST(JFKHtCtrl, OutputRowBytesFromPixelsAndBits) {
  JFKBnrzCtrl bnrz{1, nullptr, 2, 1001};
  JFKHtController ctrl{};
  ctrl.bnrz = &bnrz;
  // The bit count is rounded up to whole bytes: 1001 pixels at 2 bits is 2002 bits, so 251 bytes;
  // at 1 bit, 1001 bits give 126.
  EXPECT_EQ(JFKGetWriteOutBufSize(&ctrl), 251u);
  bnrz.bitPerColor = 1;
  EXPECT_EQ(JFKGetWriteOutBufSize(&ctrl), 126u);
  bnrz.pixelsPerLine = 0;
  // With zero pixels or zero bits per colour the size is 0.
  EXPECT_EQ(JFKGetWriteOutBufSize(&ctrl), 0u);
  bnrz = {1, nullptr, 0, 16};
  EXPECT_EQ(JFKGetWriteOutBufSize(&ctrl), 0u);
}

// Ink values come back only from a LUT conversion of 8-bit quantities.
TEST(JFKHtCtrl, ConvertColorRefusesSixteenBitInks) {
  // A direct converter with 2-byte samples reports an element size of 2, yet conversion still
  // refuses it.
  JFKColorCvtDirect direct{};
  direct.bytesPerSample = 2;
  direct.inkCount = 4;
  JFKColorCvtController cvt{kJFKCvtModeDirect, &direct};
  JFKHtController ctrl{};
  ctrl.colorCvt = &cvt;
  EXPECT_EQ(JFKGetHtCtrlInkQtElementSize(&ctrl), 2u);
  uint8_t row[8] = {};
  uint8_t* rows[4] = {row, row, row, row};
  const uint8_t* in[8] = {row, row, row, row, row, row, row, row};
  int32_t left = -1, width = -1;
  EXPECT_EQ(JFKConvertColor(&ctrl, rows, &left, &width, in, nullptr, 8, 0, 1, 0), kJFKHtErrCvtLut);
  // The refusal comes before any output parameter is written, so left keeps its sentinel.
  EXPECT_EQ(left, -1);
}

TEST(JFKHtCtrl, NullAndNegativeArgumentCodes) {
  uint8_t* rows[1] = {nullptr};
  const uint8_t* in[1] = {nullptr};
  int32_t v = 0;
  // Each entry point returns its own code for a null controller, so the code shows which call was
  // refused.
  EXPECT_EQ(JFKSetHybridED(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJFKHtErrNull);
  EXPECT_EQ(JFKSetBrs(nullptr, nullptr), kJFKHtErrNull);
  EXPECT_EQ(JFKSetDataShift(nullptr, nullptr), kJFKHtErrShiftNull);
  EXPECT_EQ(JFKSetResourceData(nullptr, nullptr, nullptr, nullptr), kJFKHtErrResNull);
  EXPECT_EQ(JFKStartPage(nullptr, nullptr, nullptr), kJFKHtErrPageNull);
  EXPECT_EQ(JFKResetSwitchingPos(nullptr, nullptr, nullptr), kJFKHtErrResetNull);
  EXPECT_EQ(JFKHalftone(nullptr, rows, &v, in, nullptr, 8, 0, 1, 0), kJFKHtErrBandNull);
  EXPECT_EQ(JFKConvertColor(nullptr, rows, &v, &v, in, nullptr, 8, 0, 1, 0), kJFKHtErrCvtNull);
  EXPECT_EQ(JFKGetHalftoneColorConvertData(nullptr, nullptr, nullptr, 3, 1, 0, 4), kJFKHtErrBandNull);
  // Ending a page with no controller returns 0.
  EXPECT_EQ(JFKEndPage(nullptr), 0u);
  JFKHtController ctrl{};
  // An empty controller gets 1 here, not the null-controller code.
  EXPECT_EQ(JFKSetHybridED(&ctrl, nullptr, nullptr, nullptr, nullptr, nullptr), 1u);
  // A negative pixel count, left edge or line number is refused with the argument code. This is
  // checked before the controller's missing colour converter is noticed.
  for (auto [pixels, left, line] : {std::tuple{-1, 0, 0}, std::tuple{8, -1, 0}, std::tuple{8, 0, -1}}) {
    EXPECT_EQ(JFKHalftone(&ctrl, rows, &v, in, nullptr, pixels, left, 1, line), kJFKHtErrBandArg);
    EXPECT_EQ(JFKConvertColor(&ctrl, rows, &v, &v, in, nullptr, pixels, left, 1, line), kJFKHtErrCvtArg);
  }
  // No colour conversion: the band fails in it, the read-back has no LUT.
  EXPECT_EQ(JFKHalftone(&ctrl, rows, &v, in, nullptr, 8, 0, 1, 0), kJFKHtErrBandColor);
  // Reading back ink values with no converter gives the LUT code, as for 16-bit inks.
  EXPECT_EQ(JFKConvertColor(&ctrl, rows, &v, &v, in, nullptr, 8, 0, 1, 0), kJFKHtErrCvtLut);
}

TEST(JFKHtCtrl, AccessorsOfANullController) {
  const struct {
    const char* name;
    std::function<uint32_t()> get;
    uint32_t fallback;
  } cases[] = {
      {"NeedLut", [] { return JFKNeedLut(nullptr); }, 0},
      {"LutType", [] { return JFKGetLutType(nullptr); }, 0},
      {"3D4D", [] { return JFKIfLutType3D4D(nullptr); }, 0},
      {"GridNum", [] { return JFKGetLutGridNum(nullptr); }, 0},
      {"GridInfo", [] { return JFKGetLutGridInfoType(nullptr); }, 0},
      {"Mode", [] { return JFKGetColorConvertMode(nullptr); }, 0xFFFFFFFF},
      {"TextEnhance", [] { return JFKGetHtCtrlTextEnhance(nullptr); }, 0},
      {"ElementSize", [] { return JFKGetHtCtrlInkQtElementSize(nullptr); }, 0},
      {"PixelOffset", [] { return JFKGetHtCtrlPixelOffset(nullptr); }, 0},
      {"SmlGrad", [] { return JFKGetHtCtrlSmlGradNum(nullptr); }, 0},
      {"BiggerDot", [] { return JFKIfAddBiggerDotRate(nullptr); }, 0},
      {"NeedDth", [] { return JFKNeedDth(nullptr); }, 0},
      {"DthOrder", [] { return JFKGetDthOrder(nullptr); }, 0},
      {"ThreshAdd", [] { return JFKGetDthThreshAddition(nullptr); }, 0},
      {"DthBytes", [] { return JFKGetDthDataBytes(nullptr); }, 0},
      {"DthType", [] { return JFKGetDthDataType(nullptr); }, 0},
      {"UpdatePixel", [] { return JFKGetDthThreshUpdatePixel(nullptr); }, 0},
      {"NeedUBEC", [] { return JFKNeedUBEC(nullptr); }, 0},
      {"UBECBlock", [] { return JFKGetUBECBlockSize(nullptr); }, 0},
      {"UBECStep", [] { return JFKGetUBECEncodeStep(nullptr); }, 0},
      {"UBECCalib", [] { return JFKNeedUBECSmlCalib(nullptr); }, 0},
      {"UBECTable", [] { return JFKGetUBECTableType(nullptr); }, 0},
      {"OutputOrder", [] { return static_cast<uint32_t>(JFKGetHtCtrlOutputColorOrder(nullptr, 1)); }, 0xFFFFFFFF},
      {"HalftoneNum", [] { return JFKGetHtCtrlHalftoneColorNum(nullptr); }, 0},
      {"DotCounter",
       [] {
         uint64_t out[36];
         return JFKGetHtCtrlDotCounter(nullptr, out);
       },
       0},
      {"ResetErrBuf", [] { return JFKResetHtCtrlErrorBuffer(nullptr); }, 1},
      {"OutBuf", [] { return JFKGetWriteOutBufSize(nullptr); }, 0},
      {"InkBuf", [] { return JFKGetWriteInkBufSize(nullptr); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.get(), c.fallback) << c.name;
  JFKHtController ctrl{};
  // A real controller with a null counter array also gives 0.
  EXPECT_EQ(JFKGetHtCtrlDotCounter(&ctrl, nullptr), 0u);
}

TEST(JFKHtCtrl, CreationRefusals) {
  qztest::JfkMemory mem;
  JFKClrMgr* clr = JFKCreateClrMgr(1, 1, 0, mem.get());
  ASSERT_NE(clr, nullptr);
  _JFK_IMAGE_INFO image{3, 1, 1, 0, 16};
  _JFK_HALFTONE_INFO ht{1, 0, 1, 0, 3, 720, 720, 1, 0, 1, 0};
  _JFK_OPTION_INFO opt{};
  JFKColorCvtSettings settings{};
  JFKSetJFKColorCvtWPrintParamDefaultValue(&settings.wprint);
  // A missing image info, halftone info or colour manager each makes creation return null.
  EXPECT_EQ(JFKCreateHtController(nullptr, &ht, &opt, &settings, clr, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateHtController(&image, nullptr, &opt, &settings, clr, mem.get()), nullptr);
  EXPECT_EQ(JFKCreateHtController(&image, &ht, &opt, &settings, nullptr, mem.get()), nullptr);
  opt.ulInkFlagSelector = 1;
  // Ink-flag selector 1 with input type 104 is refused at creation, as the selector table refuses
  // it.
  image.ulInputColorType = 104;  // direct input of four inks
  EXPECT_EQ(JFKCreateHtController(&image, &ht, &opt, &settings, clr, mem.get()), nullptr);
  // Accepted: the parts hang together.
  image.ulInputColorType = 3;
  JFKHtController* ctrl = JFKCreateHtController(&image, &ht, &opt, &settings, clr, mem.get());
  ASSERT_NE(ctrl, nullptr);
  // Input type 3 gives the 3D conversion with a 64-point grid, 256 gradations and four halftone
  // colours.
  EXPECT_EQ(JFKGetColorConvertMode(ctrl), kJFKCvtMode3D);
  EXPECT_EQ(JFKGetLutType(ctrl), 3u);
  EXPECT_EQ(JFKIfLutType3D4D(ctrl), 1u);
  EXPECT_EQ(JFKGetLutGridNum(ctrl), 64u);
  EXPECT_EQ(JFKGetHtCtrlSmlGradNum(ctrl), 256u);
  EXPECT_EQ(JFKGetDthThreshAddition(ctrl), 0x2000u);
  EXPECT_EQ(JFKGetHtCtrlHalftoneColorNum(ctrl), 4u);
  // The output position of LUT ink 3 is 2.
  EXPECT_EQ(JFKGetHtCtrlOutputColorOrder(ctrl, 3), 2);
  EXPECT_EQ(JFKGetWriteOutBufSize(ctrl), 2u);
  EXPECT_EQ(JFKGetWriteInkBufSize(ctrl), 24u);
}

// Monochrome photo: each gray level q becomes the table's 16-bit value of
// every LUT ink, little-endian from byte 2 x left; left and width double.
TEST(JFKHtCtrl, ConvertColorExpandsGrayThroughTheGRYXTable) {
  qztest::JfkMemory mem;
  JFKClrMgr* clr = JFKCreateClrMgr(1, 1, 0, mem.get());  // LUT inks 1, 2, 3, 0
  ASSERT_NE(clr, nullptr);
  const _JFK_IMAGE_INFO image{3, 1, 1, 0, 4};
  JFKColorCvtGRYX* gryx = JFKCreateColorCvtGRYX(&image, 1, clr, mem.get());
  ASSERT_NE(gryx, nullptr);
  std::vector<uint32_t> values(256 * 4);
  for (uint32_t q = 0; q < 256; ++q)
    for (uint32_t i = 0; i < 4; ++i) values[q * 4 + i] = q * 256 + i;
  JFKZRAS2LutGRYXData table{values.data(), 256};
  // Both intent slots share the one table, so either choice reads the same values.
  gryx->lut[0] = gryx->lut[1] = &table;
  JFKColorCvtController cvt{kJFKCvtModeGRYX, gryx};
  JFKHtController ctrl{};
  ctrl.colorCvt = &cvt;
  ctrl.clr = clr;
  ctrl.rand = JFKCreateRandNum(mem.get());
  ctrl.interm = JFKCreateIntermediateData(4, 4, 1, 0, nullptr, -1, mem.get());
  ASSERT_NE(ctrl.interm, nullptr);
  EXPECT_EQ(JFKGetWriteInkBufSize(&ctrl), 16u);  // (4 + 8) & ~7, doubled

  // Gray pixels: R = G = B = q, so the level is q.
  const uint8_t gray[4] = {0, 9, 200, 255};
  const uint8_t* in[6] = {gray, gray, gray, gray, gray, gray};
  // Rows start as 0xEE so bytes the conversion does not write stay visible.
  std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(8, 0xEE));
  uint8_t* out[4] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
  int32_t left = -1, width = -1;
  // Three pixels from left 1 take the gray values 9, 200 and 255; at two bytes per pixel, left
  // becomes 2 and width 6.
  ASSERT_EQ(JFKConvertColor(&ctrl, out, &left, &width, in, nullptr, 3, 1, 1, 0), 0u);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(width, 6);
  for (uint8_t i = 0; i < 4; ++i) {
    // Row i carries table column i in its low bytes, and bytes 0-1, left of the converted pixels,
    // keep 0xEE.
    EXPECT_EQ(rows[i], (std::vector<uint8_t>{0xEE, 0xEE, i, 9, i, 200, i, 255})) << int{i};
  }
  gryx->lut[0] = nullptr;
  // With intent 0's table gone, conversion stops with the output code.
  EXPECT_EQ(JFKConvertColor(&ctrl, out, &left, &width, in, nullptr, 3, 1, 1, 0), kJFKHtErrCvtOutput);
}

// The wrapper's values: the LUT object's sample layout, the black plane of
// the output order (code 0 is output 3) and the binariser's plane count.
TEST(JFKHtCtrl, TextEnhancementTakesItsValuesFromTheControllers) {
  qztest::JfkMemory mem;
  JFKClrMgr* clr = JFKCreateClrMgr(1, 2, 0, mem.get());
  ASSERT_NE(clr, nullptr);
  JFKColorCvt object{};
  object.textEnhance = 3;
  object.pixelStep = 1;
  object.bytesPerSample = 1;
  JFKColorCvtController cvt{kJFKCvtMode3D, &object};
  JFKBnrzEvrClr every{};
  every.clrMgr = clr;
  JFKBnrzCtrl bnrz{1, &every, 2, 8};
  JFKHtController ctrl{};
  ctrl.colorCvt = &cvt;
  ctrl.bnrz = &bnrz;
  ctrl.clr = clr;
  // Pairs (0, 1) black beside white, (2, 3) white beside white.
  const uint8_t comp[4] = {0, 255, 255, 255};
  const uint8_t* in[3] = {comp, comp, comp};
  std::vector<uint8_t> planes(4, 0xFF);
  uint8_t* out[4] = {&planes[0], &planes[1], &planes[2], &planes[3]};
  ASSERT_EQ(JFKTextEnhance(&ctrl, in, out, 4, 0, 1), 0u);
  // All planes start at 0xFF, and only the black plane, output 3, ends different from the other
  // three.
  EXPECT_EQ(planes, (std::vector<uint8_t>{0x3F, 0x3F, 0x3F, 0xBF}));
  // Text enhancement off: nothing changes.
  object.textEnhance = 0;
  planes.assign(4, 0xFF);
  ASSERT_EQ(JFKTextEnhance(&ctrl, in, out, 4, 0, 1), 0u);
  // With the LUT object's text enhancement 0 the call succeeds and leaves the planes as they were.
  EXPECT_EQ(planes, std::vector<uint8_t>(4, 0xFF));
  // A null controller returns 1.
  EXPECT_EQ(JFKTextEnhance(nullptr, in, out, 4, 0, 1), 1u);
}

}  // namespace
