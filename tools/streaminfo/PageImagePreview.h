// The page-image route's pages as they are decoded: each page's line in the
// report's text and, with a preview prefix, its preview, shrunk as the
// raster previews are (PreviewStep: one preview pixel the mean of step x
// step image pixels, white where no object lies). The preview is summed in
// a canvas of its own size and written when the page ends (PREFIX-pN-image
// .ppm and .png); nothing of a page is kept after it.
//
//   streaminfo::PageImageReport pages(options, &text, &report);
//   if (!pageimage::DecodePageImages(items, pages, &error)) ...
//   if (pages.Failed()) ...  // report.failure says which preview
#ifndef QZ_TOOLS_STREAMINFO_PAGEIMAGEPREVIEW_H
#define QZ_TOOLS_STREAMINFO_PAGEIMAGEPREVIEW_H

#include <cstdint>
#include <string>
#include <vector>

#include "PageImageDecode.h"
#include "StreamReader.h"
#include "StreamReport.h"

namespace streaminfo {

// The reason a file could not be written, from errno.
std::string CannotWrite(const std::string& file);

class PageImageReport : public pageimage::PageImageSink {
public:
    PageImageReport(const ReadOptions& o, std::string* text, StreamReport* report)
        : prefix_(o.prefix), text_(text), report_(report)
    {
    }
    // A preview could not be written: report->failure says which.
    bool Failed() const { return failed_; }

    bool BeginPage(const pageimage::PageImageInfo& page, std::string* error) override;
    bool ObjectRow(uint32_t x, uint32_t y, uint32_t width, const uint8_t* samples, int channels,
                   std::string* error) override;
    // A run adds its darkness times its overlap to each cell it crosses:
    // the work follows the runs and the cells, not the pixels.
    bool ObjectRuns(uint32_t x, uint32_t y, uint32_t width, const pageimage::PixelRun* runs, size_t count,
                    int channels, std::string* error) override;
    bool EndPage(const pageimage::PageImageInfo& page, std::string* error) override;

private:
    const std::vector<uint8_t>& Preview(const pageimage::PageImageInfo& page);

    const std::string& prefix_;
    std::string* text_;
    StreamReport* report_;
    bool failed_ = false;
    uint32_t step_ = 0, width_ = 0, height_ = 0;  // step 0: no preview of this page
    size_t row_ = 0;                              // the canvas's samples a row
    std::vector<uint64_t> dark_;                  // per preview pixel and channel: 255 - sample, summed
    std::vector<uint8_t> touched_;                // per preview row: an object row went into it
    std::vector<uint8_t> rgb_;                    // the preview written
};

}  // namespace streaminfo

#endif
