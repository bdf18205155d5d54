#include "PageImageRoute.h"

namespace demo {

PageImageJobStatus PrintPageImageJob(const char* resource, const std::vector<const Image*>& pages,
                                     uint8_t encoderChoice, LPSPOOLFUNC spool, void* context)
{
    // The job data's ink-set byte picks the encoder in the model's table.
    JobRecipe recipe;
    recipe.inkSetByte = encoderChoice;
    std::vector<JobPage> rows;
    for (const Image* img : pages)
        rows.push_back({img->rgb.data(), img->width, img->height, static_cast<uint32_t>(img->width) * 3});
    return PrintJob(resource, recipe, rows, spool, context);
}

}  // namespace demo
