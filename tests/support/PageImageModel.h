// The page-image part of the demo model: which encoder the page-image
// route codes its image objects with. The print mode takes the encoder
// kind from link table 29000; the model keys it on the job data's first
// ink-set byte, so one resource file serves all three encoders and the host
// picks one per job (JOBDATA lpInkSetData = {choice}, NumInkSetData = 1):
//
//   choice 0 (or no job data): 12-bit JPEG    (encoder kind 0)
//   choice 1:                  RHV2 lossless  (encoder kind 1)
//   choice 2:                  8-bit JPEG     (encoder kind 2)
#ifndef QZ_TESTS_SUPPORT_PAGEIMAGEMODEL_H
#define QZ_TESTS_SUPPORT_PAGEIMAGEMODEL_H

#include <cstdint>

#include "support/LinkTableBuilder.h"

namespace qztest {

enum class PageImageEncoder : uint8_t { kJpeg12 = 0, kRhv2 = 1, kJpeg8 = 2 };

// Adds tables 29000 (a chain to a multi-key table on ink-set byte 1) and
// that multi-key table.
void AddPageImageTables(LinkTableBuilder& lt);

}  // namespace qztest

#endif
