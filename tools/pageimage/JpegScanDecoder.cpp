/*
 * Reads a stream's header with ParseJpegHeader, sizes each component's coefficient array, and lets
 * the entropy decoder feed every block, one MCU row at a time, into StoreBlocks. It then asks the
 * decoder to finish the scan.
 */
#include "JpegScanDecoder.h"

#include <algorithm>

#include "JpegEntropy.h"

namespace pageimage {

namespace {

struct StoreBlocks : JpegBlockSink {
    std::vector<JpegComponent>& comps;
    explicit StoreBlocks(std::vector<JpegComponent>& c) : comps(c) {}
    void Block(int c, int bx, int by, const int32_t* coef) override
    {
        JpegComponent& k = comps[static_cast<size_t>(c)];
        // Blocks are stored row-major: with blocksW 10, block (2, 1) starts at coefficient (1 * 10
        // + 2) * 64 = 768.
        std::copy_n(coef, 64, &k.coef[(static_cast<size_t>(by) * k.blocksW + bx) * 64]);
    }
};

}  // namespace

bool DecodeJpegScan(const uint8_t* data, size_t size, JpegScan* out, std::string* error, JpegFrame frame)
{
    if (!ParseJpegHeader(data, size, out, error, frame, &out->segments, &out->scanBits)) return false;
    // The parser bounded the blocks by the scan's bytes.
    for (JpegComponent& c : out->comps) c.coef.assign(static_cast<size_t>(c.blocksW) * c.blocksH * 64, 0);
    StoreBlocks store(out->comps);
    JpegEntropyDecoder scan(*out, data);
    for (int my = 0; my < out->mcusY; ++my)
        if (!scan.DecodeMcuRow(my, store, error)) return false;
    // Even with every MCU row decoded, the result still rests on Finish.
    return scan.Finish(error);
}

}  // namespace pageimage
