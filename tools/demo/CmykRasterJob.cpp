/*
 * Converts RGB images to CMYK pages and prints a list of them as one job: CmykFromRgb builds each
 * page's bytes, and PrintCmykRasterJob fills a JobRecipe from the CmykJob choices and passes each
 * page's rows to PrintJob.
 */
#include "CmykRasterJob.h"

#include <algorithm>
#include <cstring>

namespace demo {

CmykImage CmykFromRgb(const Image& rgb, bool deep)
{
    CmykImage out;
    out.width = rgb.width;
    out.height = rgb.height;
    out.deep = deep;
    out.bytes.reserve(static_cast<size_t>(out.RowBytes()) * out.height);
    // Trailing bytes that make no whole pixel are skipped; pure red (255,0,0) gives c=0, m=255,
    // y=255, k=0.
    for (size_t i = 0; i + 2 < rgb.rgb.size(); i += 3) {
        const int c = 255 - rgb.rgb[i], m = 255 - rgb.rgb[i + 1], y = 255 - rgb.rgb[i + 2];
        const int k = std::min({c, m, y});
        for (int v : {c - k, m - k, y - k, k}) {
            if (!deep) {
                out.bytes.push_back(static_cast<uint8_t>(v));
                continue;
            }
            // Times 257 stretches 0..255 over 0..65535, so 255 becomes 65535.
            const uint16_t sample = static_cast<uint16_t>(v * 257);
            uint8_t b[2];
            // Copied as stored, so the sample keeps host byte order.
            std::memcpy(b, &sample, 2);
            out.bytes.insert(out.bytes.end(), b, b + 2);
        }
    }
    return out;
}

JobStatus PrintCmykRasterJob(const char* resource, const std::vector<const CmykImage*>& pages, const CmykJob& job,
                             LPSPOOLFUNC spool, void* context)
{
    JobRecipe recipe;
    // The depth comes from the first page alone; with no pages the job is 8-bit.
    const bool deep = !pages.empty() && pages[0]->deep;
    recipe.srcFormat = deep ? 4 | SRC_FORMAT_HIGH_DEPTH_FLAG : 4;
    recipe.mwType = job.highSpeed ? MW_TYPE_HS : 0;
    recipe.srcResX = job.srcResX;
    recipe.srcResY = job.srcResY;
    recipe.inkSetByte = kCmykInkSetByte;
    recipe.colorCorrection = job.hybrid ? 14 : 0;  // Mode=CAD's correction
    std::vector<JobPage> rows;
    for (const CmykImage* img : pages) rows.push_back({img->bytes.data(), img->width, img->height, img->RowBytes()});
    return PrintJob(resource, recipe, rows, spool, context);
}

}  // namespace demo
