#include "PageImagePreview.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "OutputFile.h"
#include "PngWriter.h"
#include "RasterPage.h"

namespace streaminfo {

std::string CannotWrite(const std::string& file)
{
    return file + ": cannot write" + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
}

bool PageImageReport::BeginPage(const pageimage::PageImageInfo& page, std::string*)
{
    step_ = 0;
    if (prefix_.empty() || page.width == 0 || page.height == 0) return true;
    // The limit on a page's pixels keeps each side within 32 bits.
    step_ = static_cast<uint32_t>(PreviewStep({static_cast<int32_t>(page.width), static_cast<int32_t>(page.height)}));
    width_ = (page.width + step_ - 1) / step_;
    height_ = (page.height + step_ - 1) / step_;
    // The canvas is kept from page to page while its size stays, and
    // only the rows the last page touched are cleared.
    for (size_t y = 0; y < touched_.size(); ++y)
        if (touched_[y]) std::fill_n(&dark_[y * row_], row_, 0);
    std::fill(touched_.begin(), touched_.end(), 0);
    row_ = size_t{width_} * 3;
    if (dark_.size() != row_ * height_ || touched_.size() != height_) {
        dark_.assign(row_ * height_, 0);
        touched_.assign(height_, 0);
    }
    return true;
}

bool PageImageReport::ObjectRow(uint32_t x, uint32_t y, uint32_t width, const uint8_t* samples, int channels,
                                std::string*)
{
    if (step_ == 0) return true;
    touched_[y / step_] = 1;
    uint64_t* cell = &dark_[(size_t{y / step_} * width_ + x / step_) * 3];
    uint32_t left = step_ - x % step_;  // pixels of the row still in this cell
    const int second = channels == 1 ? 0 : 1, third = channels == 1 ? 0 : 2;
    for (uint32_t i = 0; i < width; ++i, samples += channels) {
        cell[0] += 255u - samples[0];
        cell[1] += 255u - samples[second];
        cell[2] += 255u - samples[third];
        if (--left == 0) {
            cell += 3;
            left = step_;
        }
    }
    return true;
}

bool PageImageReport::ObjectRuns(uint32_t x, uint32_t y, uint32_t, const pageimage::PixelRun* runs, size_t count,
                                 int channels, std::string*)
{
    if (step_ == 0) return true;
    touched_[y / step_] = 1;
    uint64_t* cells = &dark_[size_t{y / step_} * row_];
    const int second = channels == 1 ? 0 : 1, third = channels == 1 ? 0 : 2;
    // The cell the next pixel falls in and the pixels of the row still in
    // it, carried from run to run (no division a pixel: runs of one pixel
    // are common in a photograph's rows).
    uint64_t* c = &cells[size_t{x / step_} * 3];
    uint64_t left = step_ - x % step_;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = runs[i].samples;
        const uint64_t d0 = 255u - s[0], d1 = 255u - s[second], d2 = 255u - s[third];
        for (uint64_t length = runs[i].length; length != 0;) {
            const uint64_t take = std::min(length, left);
            c[0] += d0 * take;
            c[1] += d1 * take;
            c[2] += d2 * take;
            length -= take;
            left -= take;
            if (left == 0) {
                c += 3;
                left = step_;
            }
        }
    }
    return true;
}

bool PageImageReport::EndPage(const pageimage::PageImageInfo& page, std::string*)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s, %u object(s), %u x %u pixels decoded in a print area of %u x %u%s",
                  page.encoding.empty() ? "no image" : page.encoding.c_str(), page.objects, page.width, page.height,
                  page.areaWidth, page.areaHeight, page.terminated ? ", cancelled" : "");
    std::string summary = line;
    const std::string shrunk = step_ <= 1 ? std::string()
                                          : "shrunk " + std::to_string(step_) + " x " + std::to_string(step_) +
                                                " image pixels a pixel, their mean";
    if (step_ != 0)
        summary += "; preview " + std::to_string(width_) + " x " + std::to_string(height_) + " pixels, " +
                   (step_ == 1 ? std::string("one pixel an image pixel") : shrunk);
    *text_ += "  page " + std::to_string(page.number) + ": " + summary + "\n";
    report_->pages.push_back({summary, {}, {}});
    report_->pixels += static_cast<long long>(page.width) * page.height;
    if (step_ == 0) return true;
    const std::string stem = prefix_ + "-p" + std::to_string(page.number) + "-image";
    report_->files.push_back(stem + ".ppm");
    report_->files.push_back(stem + ".png");
    errno = 0;
    if (!tools::WritePnmAndPng(stem, static_cast<int>(width_), static_cast<int>(height_), 3, Preview(page))) {
        report_->failure = CannotWrite(stem + ".ppm");
        failed_ = true;
        return false;
    }
    report_->pages.back().previews.push_back(
        {tools::BaseName(stem) + ".png",
         "decoded page image (" + page.encoding + ")" + (shrunk.empty() ? "" : " (" + shrunk + ")"),
         static_cast<int>(width_), static_cast<int>(height_), true});
    return true;
}

// Each preview pixel: white less the mean darkness of the image pixels of
// its cell (the cells at the right and bottom edge may be smaller). The
// image's buffer is kept from page to page.
const std::vector<uint8_t>& PageImageReport::Preview(const pageimage::PageImageInfo& page)
{
    std::vector<uint8_t>& rgb = rgb_;
    rgb.assign(dark_.size(), 255);
    for (uint32_t cy = 0; cy < height_; ++cy) {
        if (!touched_[cy]) continue;
        const uint64_t rows = std::min<uint64_t>(step_, page.height - uint64_t{cy} * step_);
        for (uint32_t cx = 0; cx < width_; ++cx) {
            const uint64_t area = rows * std::min<uint64_t>(step_, page.width - uint64_t{cx} * step_);
            const size_t at = (size_t{cy} * width_ + cx) * 3;
            if (area == 1) {  // a pixel a cell: its own value, without a division
                for (int k = 0; k < 3; ++k) rgb[at + k] = static_cast<uint8_t>(255 - dark_[at + k]);
                continue;
            }
            for (int k = 0; k < 3; ++k) rgb[at + k] = static_cast<uint8_t>(255 - (dark_[at + k] + area / 2) / area);
        }
    }
    return rgb;
}

}  // namespace streaminfo
