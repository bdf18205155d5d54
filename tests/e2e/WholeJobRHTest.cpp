// A whole engine job that asks for RH data: the engine binding over the
// model's resource file with a UBEC dither matrix, an instance with
// job-mode bits 0 and 2 beside one with bit 0 only. Both halftone the same
// bands alike; the RH blocks hold the engine's own LUT, the matrix, the
// model's dot rates and the UBEC tables of the reference model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "halftone/colour/JFKColorCvtLut.h"
#include "halftone/data/JFKZRAS2Data.h"
#include "halftone/engine/JFKDLL.h"
#include "halftone/engine/JFKErrorInfo.h"
#include "halftone/engine/JFKInstance.h"
#include "halftone/engine/JFKMemMgr.h"
#include "halftone/resources/JFKClrMgr.h"
#include "jfk_engine.h"
#include "platform/ResourceFile.h"
#include "support/ModelResources.h"
#include "support/UbecReference.h"

namespace {

constexpr int kWidth = 64;
constexpr int kLines = 8;
constexpr uint32_t kInks = 8;

uint32_t Le16(const uint8_t* b, size_t i) { return b[2 * i] | b[2 * i + 1] << 8; }

// The model's print mode: ink set 9, PAPER3, PHOTO, matrix dither, 600 x
// 600, two bits a dot.
_JFK_HALFTONE_INFO ModelHalftone()
{
    _JFK_HALFTONE_INFO ht{};
    ht.ulInkSetId = qztest::kModelInkSet;
    ht.ulMedia = qztest::kModelMedia;
    ht.ulHalftoneType = qztest::kHalftoneDither;
    ht.ulHRes = ht.ulVRes = 600;
    ht.ulOutputDotCode = 2;
    ht.ulHScale = 1;
    return ht;
}

// Planar RGB rows of a band: colours that sweep the cube along the line
// and down the lines.
struct Bands {
    std::vector<std::vector<uint8_t>> planes = std::vector<std::vector<uint8_t>>(3 * kLines, std::vector<uint8_t>(kWidth));
    Bands()
    {
        for (int y = 0; y < kLines; ++y)
            for (int x = 0; x < kWidth; ++x) {
                planes[3 * y][x] = static_cast<uint8_t>(x * 4);
                planes[3 * y + 1][x] = static_cast<uint8_t>(255 - x * 3 - y * 9);
                planes[3 * y + 2][x] = static_cast<uint8_t>((x * 11 + y * 37) & 0xFF);
            }
    }
};

struct Halftoned {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<unsigned> counts = std::vector<unsigned>(kInks * 3);
};

// Halftones the bands two lines at a time.
Halftoned HalftoneBands(CJFKDLL& dll, void* h)
{
    Halftoned r;
    int sizes[12] = {};
    EXPECT_EQ(dll.JFK_GetOutputBufferSize(h, sizes), 0u);
    int positions[1] = {0};
    EXPECT_EQ(dll.JFK_StartPage(h, positions), 0u);
    Bands bands;
    for (int y = 0; y < kLines; y += 2) {
        std::vector<std::vector<uint8_t>> out(2 * kInks, std::vector<uint8_t>(static_cast<size_t>(sizes[0]), 0));
        unsigned char* outRows[2 * kInks];
        for (uint32_t i = 0; i < 2 * kInks; ++i) outRows[i] = out[i].data();
        unsigned char* in[6];
        for (int i = 0; i < 6; ++i) in[i] = bands.planes[3 * y + i].data();
        int any = 0;
        EXPECT_EQ(dll.JFK_Halftone(h, outRows, &any, in, nullptr, kWidth, 0, 2, y), 0u);
        r.rows.insert(r.rows.end(), out.begin(), out.end());
    }
    EXPECT_EQ(dll.JFK_GetDotCount(h, r.counts.data(), 0), 0u);
    EXPECT_EQ(dll.JFK_EndPage(h), 0u);
    return r;
}

// Threshold of pixel (x, y) of the model's UBEC matrix: the element that
// the pixel's order names in its block.
uint32_t MatrixThreshold(const std::vector<uint16_t>& elements, uint32_t x, uint32_t y)
{
    const uint32_t block = (y / 2) * 4 + x / 4;
    const uint32_t e = 4 * (y % 2) + x % 4;
    const uint32_t order = elements[block * 8 + e] >> 12;
    return elements[block * 8 + order] & 0xFFF;
}

TEST(WholeJob, EngineStartsWithRHData)
{
    qztest::ModelRecipe recipe;
    recipe.ubecDither = true;
    ASSERT_EQ(qzs_resLoadFile(qztest::WriteModelResourceFile("model-rh.rsc", recipe).c_str()), 0);
    CJFKDLL dll("jfk");
    const _JFK_IMAGE_INFO image{3, 1, 1, 0, kWidth};
    const _JFK_HALFTONE_INFO ht = ModelHalftone();
    _JFK_OPTION_INFO opt;
    ASSERT_EQ(dll.JFK_GetDefaultValue(&opt), 0u);
    void* plain = nullptr;
    void* rh = nullptr;
    JFKSetErrorInfo(0);
    ASSERT_EQ(dll.JFK_CreateInstance(&plain, &image, &ht, &opt, nullptr, JFK_JOBMODE_ZRAS2), 0u)
        << JFKGetErrorInfo(nullptr);
    ASSERT_EQ(dll.JFK_CreateInstance(&rh, &image, &ht, &opt, nullptr, JFK_JOBMODE_ZRAS2 | JFK_JOBMODE_RH), 0u)
        << JFKGetErrorInfo(nullptr);

    // The RH data change nothing of the halftoning.
    const Halftoned a = HalftoneBands(dll, plain), b = HalftoneBands(dll, rh);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.counts, b.counts);
    unsigned dots = 0;
    for (unsigned c : a.counts) dots += c;
    EXPECT_GT(dots, 0u);

    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_EQ(JFK_GetRHData(plain, &data, &size), 1702u);  // no RH data asked for
    ASSERT_EQ(JFK_GetRHData(rh, &data, &size), 0u);
    const auto* x = reinterpret_cast<const _JFK_RH_INDEX*>(data);
    const JFKInstance* inst = JFKInstanceOf(rh);
    JFKMemMgr* mem = inst->mem;
    // Every block is one of the instance's own, so deleting it returns them all.
    auto blockSize = [mem](const uint8_t* p) { return JFKGetMemSize(mem, const_cast<uint8_t*>(p)); };
    EXPECT_EQ(blockSize(data), sizeof(_JFK_RH_INDEX));
    EXPECT_EQ(x->common.ucColorNum, kInks);
    EXPECT_EQ(x->ucLutNum, 1);
    EXPECT_EQ(x->usGridSize, 64);

    // The LUT block: the engine's own rebuilt 64-node LUT, byte k of a
    // point the ink of LUT order k (packed at bit shifts 0, 16, 8, 24).
    const JFKColorCvtLut* lut = JFKGetLut3DData(inst->zras2, 0);
    ASSERT_NE(lut, nullptr);
    const uint8_t* lutBlock = x->lut[0].pucLut;
    ASSERT_EQ(blockSize(lutBlock), 64u * 64 * 64 * kInks);
    constexpr int kShift[4] = {0, 16, 8, 24};
    size_t differ = 0;
    for (uint32_t p = 0; p < 64 * 64 * 64; ++p)
        for (uint32_t k = 0; k < kInks; ++k)
            differ += lutBlock[p * kInks + k] != static_cast<uint8_t>(lut->grid[p * 2 + k / 4] >> kShift[k % 4]);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(blockSize(x->lut[0].pucPreLut), 17u * 17 * 17 * kInks);  // the model's LUT has 17 nodes
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(Le16(x->lut[0].pucDecode, i), lut->decTable[i]);

    // The dither block: the matrix's thresholds pixel by pixel.
    const qztest::UbecMatrix matrix = qztest::ModelUbecMatrix();
    ASSERT_EQ(JFK_GetRHDitherData(rh, &data, &size, 0), 0u);
    const auto* dither = reinterpret_cast<const _JFK_RH_DITHER*>(data);
    ASSERT_EQ(dither->ucDitherNum, 1);
    EXPECT_EQ(dither->ausWidth[0], 16);
    EXPECT_EQ(dither->ausHeight[0], 16);
    ASSERT_EQ(blockSize(dither->apucMask[0]), 16u * 16 * 2);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t xx = 0; xx < 16; ++xx)
            EXPECT_EQ(Le16(dither->apucMask[0], y * 16 + xx), MatrixThreshold(matrix.elements, xx, y)) << xx << "," << y;

    // Each ink reads the matrix from the x offset of its dither order.
    for (uint32_t c = 0; c < kInks; ++c)
        EXPECT_EQ(x->common.ausDitherOffsetX[c], 4 * JFKGetOutputDthOffOrder(inst->clr, c) % 16) << c;

    // The SML block: the model's rates (the large dot alone, rising to full
    // scale), cumulative, so all three slots carry it; one table for all.
    ASSERT_EQ(dither->ucSmlNum, 1);
    ASSERT_EQ(blockSize(dither->apucSml[0]), 256u * 6);
    for (uint32_t t = 0; t < 256; ++t)
        for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(Le16(dither->apucSml[0], 3 * t + s), t * 4080 / 255) << t;
    for (uint32_t c = 0; c < kInks; ++c) {
        EXPECT_EQ(dither->aucSmlNo[0][c], 0);
        EXPECT_EQ(Le16(x->apucCalib[c], 128), 128u * 16);  // rates that rise at every tone: no correction
    }

    // The UBEC blocks against the reference model.
    ASSERT_EQ(JFK_GetRHUBECData(rh, &data, &size, 0), 0u);
    const auto* ubec = reinterpret_cast<const _JFK_RH_UBEC*>(data);
    ASSERT_EQ(ubec->ulUbecNum, 1u);
    EXPECT_EQ(ubec->ausMatrixW[0], 16);
    EXPECT_EQ(ubec->ausMatrixH[0], 16);
    EXPECT_EQ(ubec->aucBlockW[0], 4);
    EXPECT_EQ(ubec->aucBlockH[0], 2);
    ASSERT_EQ(ubec->ausTableW[0], 32);
    std::vector<uint32_t> thresholds, ranks;
    for (uint16_t e : matrix.elements) {
        thresholds.push_back(e & 0xFFF);
        ranks.push_back(e >> 12);
    }
    std::vector<std::vector<uint32_t>> rates(256);
    for (uint32_t t = 0; t < 256; ++t) rates[t] = {0, 0, t * 4080 / 255};
    const qztest::UbecTables want = qztest::UbecReference(thresholds, ranks, 8, 32, rates, lut->decTable, lut->encTable);
    ASSERT_EQ(blockSize(ubec->apucPreDecode[0]), want.pre.size());
    EXPECT_EQ(std::vector<uint8_t>(ubec->apucPreDecode[0], ubec->apucPreDecode[0] + want.pre.size()), want.pre);
    ASSERT_EQ(blockSize(ubec->apucEncode[0]), want.enc.size() * 2);
    for (size_t i = 0; i < want.enc.size(); ++i) EXPECT_EQ(Le16(ubec->apucEncode[0], i), want.enc[i]) << i;
    ASSERT_EQ(blockSize(ubec->apucPostDecode[0]), want.post.size() * 4);
    for (size_t i = 0; i < want.post.size(); ++i)
        EXPECT_EQ(Le16(ubec->apucPostDecode[0], 2 * i) | Le16(ubec->apucPostDecode[0], 2 * i + 1) << 16, want.post[i]);
    ASSERT_EQ(blockSize(ubec->apucOrder[0]), want.order.size());
    EXPECT_EQ(std::vector<uint8_t>(ubec->apucOrder[0], ubec->apucOrder[0] + want.order.size()), want.order);

    // The other records, and the getters' refusals.
    ASSERT_EQ(JFK_GetRHCommonData(rh, &data, &size), 0u);
    EXPECT_EQ(size, 26);
    EXPECT_EQ(std::memcmp(data, &x->common, 26), 0);
    for (int kind : {0, 1}) {
        ASSERT_EQ(JFK_GetRHLutData(rh, &data, &size, kind), 0u) << kind;
        const auto* set = reinterpret_cast<const _JFK_RH_LUT_DATA*>(data);
        EXPECT_EQ(set->intent[0].pucTable, kind == 0 ? x->lut[0].pucPreLut : x->lut[0].pucLut);
        EXPECT_EQ(set->ulPointBytes, kInks);
    }
    JFKSetErrorInfo(0);
    EXPECT_EQ(JFK_GetRHLutData(rh, &data, &size, 2), 1902u);  // no monochrome-photo set
    EXPECT_EQ(JFKGetErrorInfo(nullptr), 7236u);
    JFKSetErrorInfo(0);
    EXPECT_EQ(JFK_GetRHDitherData(rh, &data, &size, 1), 2002u);
    JFKSetErrorInfo(0);

    dll.JFK_DeleteInstance(rh);
    dll.JFK_DeleteInstance(plain);
    qzs_resUnLoadFile();
}

}  // namespace
