/*
 * Runs both parse steps on a stream and reports each failure as a non-fatal test expectation
 * carrying the parser's error. It returns whatever objects were gathered, which may be partial or
 * empty after a failure.
 */
#include <gtest/gtest.h>

#include "support/PageImageStreamExpect.h"

namespace qztest {

using jobstream::PageImageCommand;
using jobstream::PageImageObject;

std::vector<PageImageObject> ReadPageImageObjects(const std::vector<uint8_t>& stream)
{
    std::vector<PageImageCommand> commands;
    std::vector<PageImageObject> objects;
    std::string error;
    EXPECT_TRUE(jobstream::ParsePageImageStream(stream.data(), stream.size(), &commands, &error)) << error;
    EXPECT_TRUE(jobstream::PageImageObjects(commands, &objects, &error)) << error;
    return objects;
}

}  // namespace qztest
