#include <gtest/gtest.h>

#include "support/PageImageStream.h"

namespace qztest {

std::vector<PageImageObject> ReadPageImageObjects(const std::vector<uint8_t>& stream)
{
    std::vector<PageImageCommand> commands;
    std::vector<PageImageObject> objects;
    std::string error;
    EXPECT_TRUE(ParsePageImageStream(stream.data(), stream.size(), &commands, &error)) << error;
    EXPECT_TRUE(PageImageObjects(commands, &objects, &error)) << error;
    return objects;
}

}  // namespace qztest
