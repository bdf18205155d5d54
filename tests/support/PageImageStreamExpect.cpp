#include <gtest/gtest.h>

#include "support/PageImageStreamExpect.h"

namespace qztest {

using printstream::PageImageCommand;
using printstream::PageImageObject;

std::vector<PageImageObject> ReadPageImageObjects(const std::vector<uint8_t>& stream)
{
    std::vector<PageImageCommand> commands;
    std::vector<PageImageObject> objects;
    std::string error;
    EXPECT_TRUE(printstream::ParsePageImageStream(stream.data(), stream.size(), &commands, &error)) << error;
    EXPECT_TRUE(printstream::PageImageObjects(commands, &objects, &error)) << error;
    return objects;
}

}  // namespace qztest
