// The page-image command parse of a whole stream, for tests: both steps of
// PageImageStream.h, failing the calling test on a malformed stream.
#ifndef QZ_TESTS_SUPPORT_PAGEIMAGESTREAMEXPECT_H
#define QZ_TESTS_SUPPORT_PAGEIMAGESTREAMEXPECT_H

#include <cstdint>
#include <vector>

#include "PageImageStream.h"

namespace qztest {

std::vector<jobstream::PageImageObject> ReadPageImageObjects(const std::vector<uint8_t>& stream);

}  // namespace qztest

#endif
