// A page the host cancels (qzcgEndPage(1)) prints the same bytes whatever
// the thread count: every line handed in before the cancel is halftoned and
// goes to the pass engine, as the serial walk sends it, and the engine's
// abort drops only what it still holds. The job's dot counts are the dots
// the stream prints: what the abort drops is not counted. Each case prints
// a gradient page cancelled part of the way down with QZ_THREADS 1, 2 and
// 8. The cancel ends the job's printing: the job's next page start fails
// and writes nothing, the job still ends with its trailer, and a new job of
// the session prints.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "qzcg.h"
#include "support/HostCallbacks.h"
#include "JobRaster.h"
#include "JobStream.h"
#include "support/ModelResources.h"
#include "RasterStream.h"
#include "support/RecordedJob.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Options = std::vector<std::pair<const char*, const char*>>;

// QZ_THREADS for the lifetime of the object.
class ThreadCount {
public:
    explicit ThreadCount(const char* n)
    {
        if (const char* old = std::getenv("QZ_THREADS"); old != nullptr) {
            m_had = true;
            m_old = old;
        }
        setenv("QZ_THREADS", n, 1);
    }
    ~ThreadCount()
    {
        if (m_had) setenv("QZ_THREADS", m_old.c_str(), 1);
        else unsetenv("QZ_THREADS");
    }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

// One job whose first page is cancelled after its first `rows` rows: its
// second page cannot start, and the job ends. The job's whole stream, or
// nothing when a call failed. A new job of the session then prints a page.
Bytes PrintCancelled(const std::string& model, const Options& options, const qztest::RgbPage& page, int rows)
{
    Bytes& stream = qztest::host::Stream();
    stream.clear();
    static int marker = 0;
    const qzcgCallbacks callbacks{nullptr, qztest::host::Alloc, qztest::host::Free, qztest::host::FixedTime,
                                  &marker, &marker, &marker, &marker};
    bool ok = qzcgInitialize("e2e", &callbacks) == QZCG_OK &&
              qzcgSetResource(QZCG_RESOURCE_FILE, model.c_str()) == QZCG_OK;
    for (const auto& [key, value] : options) ok = ok && qzcgSetPrintOption(key, value) == QZCG_OK;
    if (ok && qzcgStartJob(qztest::host::Capture, "cancel") == QZCG_OK) {
        ok = qzcgStartPage() == QZCG_OK;
        for (int y = 0; ok && y < rows; ++y)
            ok = qzcgRasterOut(&page.rgb[static_cast<size_t>(y) * page.width * 3], page.width * 3, page.width) ==
                 QZCG_OK;
        ok = qzcgEndPage(1) == QZCG_OK && ok;
        const size_t written = stream.size();
        EXPECT_EQ(qzcgStartPage(), QZCG_ERR_FAILURE);
        EXPECT_EQ(stream.size(), written);
        ok = qzcgEndJob() == QZCG_OK && ok;
        const size_t jobBytes = stream.size();
        EXPECT_EQ(qzcgStartJob(qztest::host::Capture, "next"), QZCG_OK);
        EXPECT_EQ(qzcgStartPage(), QZCG_OK);
        EXPECT_EQ(qzcgEndPage(0), QZCG_OK);
        EXPECT_EQ(qzcgEndJob(), QZCG_OK);
        stream.resize(jobBytes);
    } else {
        ok = false;
    }
    qzcgRelease();
    EXPECT_TRUE(ok);
    return ok ? stream : Bytes{};
}

// Per ink and dot size, the thousands of dots the stream's one page prints,
// decoded at the weave's pitch (the direct engine's bands at pitch 1).
std::vector<std::array<long, 3>> PrintedThousands(const Bytes& stream, const std::vector<jobstream::JobItem>& items,
                                                  const qztest::ModelWeave* weave)
{
    std::vector<std::array<long, 3>> thousands;
    const std::vector<jobstream::PageSpan> spans = jobstream::PageSpans(items);
    EXPECT_EQ(spans.size(), 1u);
    if (spans.size() != 1) return thousands;
    const int32_t pitch = weave != nullptr ? weave->pitch : 1;
    const jobstream::RasterExtent e = jobstream::MeasureRasterExtent(items, spans[0], pitch);
    EXPECT_FALSE(e.Empty());
    const std::vector<jobstream::JobItem> page(items.begin() + static_cast<long>(spans[0].first),
                                            items.begin() + static_cast<long>(spans[0].end));
    jobstream::RasterStream s({.bits = qztest::kRecordedBits, .pitch = pitch, .startLine = -e.firstLine,
                            .leftOffset = e.firstDot, .dots = e.endDot - e.firstDot, .lines = e.endLine - e.firstLine,
                            .headOffsets = {}, .codes = {},
                            .layers = weave != nullptr ? qztest::ModelRowLayers(*weave)
                                                       : decltype(jobstream::RasterGeometry::layers){}});
    EXPECT_TRUE(s.Decode(jobstream::PassOutput(stream, page))) << s.Error();
    qztest::AddThousands(qztest::DotsBySize(s, e), &thousands);
    return thousands;
}

TEST(CancelledPage, SameBytesForEveryThreadCount)
{
    const std::string model =
        qztest::WriteModelResourceFile("cancel.rsc", {.passResource = true, .exactLut = false, .inkOnWhite = false});
    struct Case {
        const char* name;
        const char* medium;
        const char* highSpeed;
        const char* mode;
        const qztest::ModelWeave* weave;  // null: the direct engine
    };
    const qztest::ModelWeave* onePass = &qztest::kModelWeaves[0];
    const qztest::ModelWeave* fourPasses = &qztest::kModelWeaves[1];
    const Case cases[] = {
        {"one pass, matrix dither", "PP_CAD_Speed", "On", "Q-Std", onePass},
        {"four passes, matrix dither", "PP_CAD_Speed", "Off", "Q-Std", fourPasses},
        {"one pass, hybrid error diffusion", "PP_CAD_Speed", "On", "CAD", onePass},
        {"four passes, hybrid error diffusion", "PP_CAD_Speed", "Off", "CAD", fourPasses},
        {"direct engine, matrix dither", qztest::kModelDirectMediaType, "On", "Q-Std", nullptr},
        {"direct engine, hybrid error diffusion", qztest::kModelDirectMediaType, "On", "CAD", nullptr},
    };
    // Ink from the first row; cancelled well inside the page, in a band of
    // the direct engine and in front of the weave's last passes.
    const qztest::RgbPage page{1400, 420, qztest::GradientRows(1400, 420)};
    constexpr int kRows = 191;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Options options = {{"MediaType", c.medium}, {"PageSize", "custom.4x5in"}, {"Color", "Color"},
                                 {"HighSpeed", c.highSpeed}, {"Mode", c.mode}};
        Bytes serial;
        {
            ThreadCount one("1");
            serial = PrintCancelled(model, options, page, kRows);
        }
        ASSERT_FALSE(serial.empty());
        // Some of the page printed, and the page end says it was cancelled.
        std::vector<jobstream::JobItem> items;
        std::string error;
        jobstream::PassRasterReader reader;
        ASSERT_TRUE(jobstream::ParseJobStream(serial, &items, &error, &reader)) << error;
        ASSERT_GE(items.size(), 2u);
        EXPECT_EQ(items[items.size() - 2].name, "JE");  // the job's trailer, then the remote block's exit
        // The job's dot counts are those of the dots printed.
        qztest::ExpectStreamDotCounts(items, PrintedThousands(serial, items, c.weave));
        for (const char* threads : {"2", "8"}) {
            ThreadCount n(threads);
            // Runs apart: the workers' pace differs from run to run.
            for (int run = 0; run < 2; ++run)
                EXPECT_TRUE(PrintCancelled(model, options, page, kRows) == serial) << "QZ_THREADS=" << threads;
        }
    }
}

}  // namespace
