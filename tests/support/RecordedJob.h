// Whole jobs on the raster route with a recorder in front of the library's
// pass-engine wrapper: it keeps every halftoned row the page object hands
// on, so the dots decoded from the stream can be held against the planes
// the halftone engine made of the same page, dot for dot. Also the images
// those jobs print: gradients, and patches of the exact LUT's grid nodes.
//
//   const auto pages = qztest::PrintRecorded(model, {{"Mode", "CAD"}}, {{300, 140, qztest::GradientRows(300, 140)}});
//   ... decode qztest::host::Stream() page by page ...
//   qztest::ExpectPageMatches(pages[0], decoded, extent, qztest::kRecordedBits);
#ifndef QZ_TESTS_SUPPORT_RECORDEDJOB_H
#define QZ_TESTS_SUPPORT_RECORDEDJOB_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qzcg.h"
#include "JobStream.h"
#include "support/PageRecorder.h"
#include "RasterStream.h"

namespace qztest {

// The model prints 2-bit dots.
constexpr int kRecordedBits = 2;

// An RGB image of one page, rows of width x 3 bytes.
struct RgbPage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

using JobOptions = std::vector<std::pair<const char*, const char*>>;

// Prints the pages through the host interface (MediaType=PP_CAD_Speed,
// PageSize=A4_ASF, Color=Color, then `options`, and the missing nozzles
// when there are any) with the recording wrapper in place; the stream lands
// in host::Stream(). Every call must succeed (failures are reported to the
// running test). The recorded pages; with `unprinted`, each page's
// qzcgGetUnprintedRasters after its qzcgEndPage.
std::vector<CapturedPage> PrintRecorded(const std::string& model, const JobOptions& options,
                                        const std::vector<RgbPage>& pages, const char* jobName,
                                        const std::vector<qzcgMissingNozzle>& missing = {},
                                        std::vector<unsigned>* unprinted = nullptr);

// Dots of each model ink (kModelInks order) by value 0-3 on a decoded page.
std::vector<std::array<long, 4>> DotsBySize(const jobstream::RasterStream& s, const jobstream::RasterExtent& e);
// Sums for the job's own dot counts: per ink and dot size 1-3, the page's
// count in thousands rounded half up (as the engine reads it per page).
void AddThousands(const std::vector<std::array<long, 4>>& page, std::vector<std::array<long, 3>>* sums);
// The stream's job-end dot counts (per plane, the model's ink order) must
// be a tenth of the sums.
void ExpectStreamDotCounts(const std::vector<jobstream::JobItem>& items, const std::vector<std::array<long, 3>>& sums);

// Red rises across, green down, blue in diagonal stripes; a white margin of
// 16 pixels on the left and 6 white lines on top.
std::vector<uint8_t> GradientRows(int width, int height);

// Patches of the exact LUT's eight grid nodes: a white left margin, then two
// rows of eight patches in opposite orders; margin + 8 x patch wide.
RgbPage ExactPatches(int patch, int margin, int height);

}  // namespace qztest

#endif
