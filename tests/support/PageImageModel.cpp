#include "support/PageImageModel.h"

namespace qztest {

namespace {

constexpr uint16_t kEncoderTable = 29000;
constexpr uint16_t kEncoderChoices = 29100;
constexpr uint16_t kKeyInkSetByte1 = 15;
constexpr uint16_t kEncoderKind = 29000;
constexpr uint16_t kTemplateVersion = 29001;

uint16_t Kind(PageImageEncoder e) { return static_cast<uint16_t>(e); }

}  // namespace

void AddPageImageTables(LinkTableBuilder& lt)
{
    // The choice byte equals the encoder kind; a job without job data (key
    // value -1) takes the last row: 12-bit JPEG, the route's default.
    lt.Chain(kEncoderTable, {MultiRef(kEncoderChoices)});
    lt.MultiKey(kEncoderChoices, {kKeyInkSetByte1}, {kEncoderKind, kTemplateVersion},
                {{Kind(PageImageEncoder::kRhv2), Kind(PageImageEncoder::kRhv2), 1},
                 {Kind(PageImageEncoder::kJpeg8), Kind(PageImageEncoder::kJpeg8), 1},
                 {kAny, Kind(PageImageEncoder::kJpeg12), 1}});
}

}  // namespace qztest
