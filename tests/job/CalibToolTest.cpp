/*
 * Tests GetCalibData with two shell scripts in a temporary directory that record their arguments
 * and exit with a chosen status or die of a signal. Run writes the status, removes the old
 * argument record and calls GetCalibData, and Args reads back what the script saw, so an empty
 * result means nothing ran. The tests cover how exit statuses and signals become error codes,
 * which script each connection value picks, that the request's names are kept, and that unsafe or
 * missing names are refused before any script starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "job/CalibPrinter.h"
#include "job/CalibTool.h"
#include "job_interface.h"
#include "support/TempDir.h"

namespace {

// A tool directory with both tool programs: each writes its argument list
// to "args" and exits with the status found in "status" (or dies of a signal).
class CalibToolTest : public ::testing::Test {
protected:
    CalibToolTest() : dir(qztest::TempPath("tool"))
    {
        mkdir(dir.c_str(), 0700);
        for (const char* kind : {"lan", "usb"}) {
            const std::string tool = dir + "/dvqtool_" + kind;
            std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << dir << "/args'\n"
                                << "s=$(cat '" << dir << "/status')\n"
                                << "if [ \"$s\" = signal ]; then kill -9 $$; fi\nexit $s\n";
            chmod(tool.c_str(), 0700);
        }
    }
    // Clears the kept printer names so one test's request does not carry into the next.
    ~CalibToolTest() override { SetCalibPrinter(nullptr, nullptr); }

    int Run(const std::string& status, int lan = 0, const char* name = "PRN1", const char* where = "/tmp/out")
    {
        std::ofstream(dir + "/status") << status;
        // The old record is removed first, so Args returns empty when no tool ran.
        std::remove((dir + "/args").c_str());
        tag_CalibDataReq_1 req{nullptr, dir.c_str(), lan, name, where};
        return GetCalibData(&req);
    }
    std::string Args() const
    {
        std::ifstream f(dir + "/args");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::string dir;
};

TEST_F(CalibToolTest, ExitStatusesToCodes)
{
    const struct {
        const char* status;
        int lan;
        int code;
    } cases[] = {{"0", 0, 0},       {"1", 1, -10001},   {"1", 0, -10001},   {"2", 0, 0},
                 {"3", 1, -10003},  {"100", 0, -10005}, {"127", 0, -10127}, {"signal", 0, -10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(Run(c.status, c.lan), c.code);
    }
    // A connection value of 1 runs dvqtool_lan, while 0 and 2 run dvqtool_usb.
    EXPECT_EQ(Run("0", 1), 0);
    EXPECT_EQ(Args(), dir + "/dvqtool_lan\nPRN1\n/tmp/out\n-c\n");
    EXPECT_EQ(Run("0", 2), 0);
    EXPECT_EQ(Args(), dir + "/dvqtool_usb\nPRN1\n/tmp/out\n-c\n");
    // The names of the request are kept for the next job.
    const CalibPrinter kept = GetCalibPrinter();
    EXPECT_EQ(kept.PrinterName, "PRN1");
    EXPECT_EQ(kept.DirectoryPath, "/tmp/out");
}

TEST_F(CalibToolTest, ToolThatCannotStart)
{
    std::remove((dir + "/dvqtool_usb").c_str());
    // With dvqtool_usb gone, the default connection gets -10127, the same code as exit status 127.
    EXPECT_EQ(Run("0"), -10127);
}

TEST_F(CalibToolTest, UnsafeRequestsAreNotRun)
{
    const std::string longName(1100, 'a');
    const struct {
        const char* name;
        const char* where;
    } cases[] = {{"a;b", "/tmp"}, {"$(id)", "/tmp"}, {"a b", "/tmp"}, {"-x", "/tmp"},
                 {"PRN", "-d"},   {"PRN", "/tmp/`id`"}, {longName.c_str(), "/tmp"}, {nullptr, "/tmp"}, {"PRN", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // Shell metacharacters, spaces, a leading dash, an over-long name, or a null name or path
        // each give -10000 and leave no argument record.
        EXPECT_EQ(Run("0", 0, c.name, c.where), -10000);
        EXPECT_EQ(Args(), "");
    }
    EXPECT_EQ(GetCalibData(nullptr), -10000);
}

TEST(CalibTool, ConvertDVQToolError)
{
    for (int s : {1, 3, 4, 5, 6, 7, 11, 127})
        EXPECT_EQ(ConvertDVQTool_Error(s), -(10000 + s));
    // Status 100 maps to -10005 and 10000 maps to -10000; statuses outside the listed ones give 0.
    EXPECT_EQ(ConvertDVQTool_Error(100), -10005);
    EXPECT_EQ(ConvertDVQTool_Error(10000), -10000);
    for (int s : {0, 2, 8, 99, 126, -1})
        EXPECT_EQ(ConvertDVQTool_Error(s), 0);
}

}  // namespace
