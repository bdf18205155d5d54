// A print mode stated as link tables of (key, value) pairs, written into a
// resource file and configured with CPrtMode.
#ifndef QZ_TESTS_CORE_PRINTMODE_PRINTMODEFIXTURE_H
#define QZ_TESTS_CORE_PRINTMODE_PRINTMODEFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "printmode/LinkRscDLL.h"
#include "printmode/PrtMode.h"
#include "support/LinkTableBuilder.h"

class PrintModeTest : public ::testing::Test {
protected:
    PrintModeTest()
    {
        prt.version = 12;
        prt.src_format = 1;
        prt.prt_format = 1;  // CMYK: 4 planes
        prt.src_resolution = {600, 600};
        prt.prt_resolution = {720, 720};
        prt.media_type = 3;
        prt.bit_p_color = 2;
        prt.ex_option = EX_OPTION_DM | EX_OPTION_NJ;
        prt.bin_ID = 530;
        prt.paper_ID = 256;
        prt.head_ID = -1;
        prt.lut_format = 1;
        prt.quality_type = 1;

        // The smallest print mode: the four required tables with their
        // required values.
        lt.Table(20050, {{10100, 1}, {10101, 0}});
        lt.Table(20000, {{10000, 3}, {10002, 5}});
        lt.Table(20500, {{11001, 0x40}, {11002, 1}, {11003, 2}});
        lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}});
    }

    // Configures the print mode; the text thrown, or "" when it was built.
    std::string Build()
    {
        mode.reset();
        file.reset();
        file.emplace(lt.WriteFile());
        if (!file->Ok()) return "resource file not loaded";
        try {
            mode = std::make_unique<CPrtMode>(&prt, &links);
        } catch (const char* text) {
            return text;
        }
        return "";
    }

    void BuildOk()
    {
        ASSERT_EQ(Build(), "");
    }

    const tagPRTINFOSTRUCT& Info() const { return mode->GetPrtInfo(); }

    static constexpr const char* kIllegal = "Illegal Parameter Exception";
    static constexpr const char* kLoad = "Load Resource Exception";

    tagPRTSTRUCT3_12 prt{};
    qztest::LinkTableBuilder lt;
    std::optional<qztest::LoadedResourceFile> file;
    CLinkRscDLL links{nullptr, 0};
    std::unique_ptr<CPrtMode> mode;
};

#endif
