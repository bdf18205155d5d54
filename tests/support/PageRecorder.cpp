/*
 * Captures halftoned rows on their way into the pass engine so tests can compare them with the
 * dots decoded from the output stream. RecordingEngine's StartPage opens a new CapturedPage in the
 * process-wide list, and its RasterOut copies each row into the newest page. Both defer to the
 * base engine, so printing goes on unchanged. ExpectPageMatches lines the captured and decoded
 * dots up at their first dot and compares them ink by ink.
 */
#include "support/PageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "halftone/band/Halftone.h"
#include "passengine/frontend/IRACEngine.h"
#include "passengine/frontend/MWOutput.h"

namespace qztest {
namespace {

class RecordingEngine : public CIRACEngine {
public:
    using CIRACEngine::CIRACEngine;
    int StartPage(CIRACPage* page) override
    {
        // A page is recorded only when the base engine accepts it (return 0).
        const int rc = CIRACEngine::StartPage(page);
        if (rc == 0) {
            CapturedPage p;
            // At least one colour is kept even if the page reports 0 rows per line.
            const int colours = std::max(page->GetRowsPerLine(), 1);
            p.codes.assign(InkCodes(), InkCodes() + colours);
            CapturedPages().push_back(std::move(p));
        }
        return rc;
    }
    int RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width) override
    {
        // Rows arriving before any page was started, or without row data, are only forwarded.
        if (!CapturedPages().empty() && rows != nullptr) {
            CapturedPage& p = CapturedPages().back();
            const size_t colours = p.codes.size();
            p.width = width;
            for (uint32_t k = 0; k < count; ++k) {
                // `rows` holds count * colours pointers, one per colour of each line. A line sent
                // again is counted in `resent` and its old rows are replaced.
                std::vector<std::vector<uint8_t>>& line = p.lines[first + k];
                p.resent += !line.empty();
                line.clear();
                for (size_t c = 0; c < colours; ++c) line.emplace_back(rows[k * colours + c], rows[k * colours + c] + width);
            }
        }
        return CIRACEngine::RasterOut(count, first, rows, width);
    }
};

struct Dot {
    // -1 marks that no dot has been found yet; the order is by line, then by x.
    int64_t line = -1, x = -1;
    bool operator<(const Dot& o) const { return line != o.line ? line < o.line : x < o.x; }
};

}  // namespace

std::vector<CapturedPage>& CapturedPages()
{
    // One list is shared by every recording engine in the process, so tests clear it before
    // printing.
    static std::vector<CapturedPage> pages;
    return pages;
}

CMWOutput* RecordingOutputModule(tagIRACINITSTRUCT* init)
{
    // The unique_ptr deletes the engine if the CMWOutput constructor throws; it lets go only once
    // the wrapper exists.
    std::unique_ptr<CIRAC> irac(new RecordingEngine(init));
    CMWOutput* out = new CMWOutput(irac.get());
    irac.release();
    return out;
}

uint8_t CapturedDot(const std::vector<uint8_t>& row, uint32_t x, int bits)
{
    // Dots are packed most significant first. With bits 2 there are 4 per byte, and x = 5 reads
    // byte 1, shifted right by 8 - 2 * 2 = 4 and masked with 3.
    const uint32_t perByte = 8 / static_cast<uint32_t>(bits);
    return static_cast<uint8_t>((row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1));
}

void ExpectPageMatches(const CapturedPage& page, const jobstream::RasterStream& s, const jobstream::RasterExtent& e, int bits,
                       const std::vector<uint8_t>& empty)
{
    const int lines = e.endLine - e.firstLine, dots = e.endDot - e.firstDot;
    // Dots per captured row: bytes per row times dots per byte.
    const uint32_t perRow = page.width * (8 / static_cast<uint32_t>(bits));
    Dot captured, decoded;
    // Finds the topmost, leftmost non-zero dot over every row of every colour.
    for (const auto& [line, rows] : page.lines)
        for (const std::vector<uint8_t>& row : rows)
            for (uint32_t x = 0; x < perRow; ++x)
                if (CapturedDot(row, x, bits) != 0 && (captured.line < 0 || Dot{line, x} < captured)) captured = {line, x};
    for (uint8_t code : s.Codes())
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < dots; ++x)
                if (s.Dot(code, y, x) != 0 && (decoded.line < 0 || Dot{y, x} < decoded)) decoded = {y, x};
    ASSERT_GE(captured.line, 0) << "the halftone engine made no dot";
    ASSERT_GE(decoded.line, 0) << "the stream holds no dot";
    // This offset maps captured coordinates onto stream coordinates for the whole comparison.
    const int64_t dy = decoded.line - captured.line, dx = decoded.x - captured.x;

    for (size_t c = 0; c < page.codes.size(); ++c) {
        const uint8_t code = page.codes[c];
        long want = 0, got = 0, wrong = 0;
        for (const auto& [line, rows] : page.lines)
            for (uint32_t x = 0; x < perRow; ++x) {
                const uint8_t v = CapturedDot(rows[c], x, bits);
                const uint8_t d = s.Dot(code, static_cast<int32_t>(line + dy), static_cast<int32_t>(x + dx));
                const uint16_t hits = s.Hits(code, static_cast<int32_t>(line + dy), static_cast<int32_t>(x + dx));
                want += v != 0;
                // A dot is wrong if its value differs, or if the stream hit it other than once
                // where it is set or other than zero times where it is clear.
                wrong += d != v || hits != (v != 0 ? 1 : 0);
            }
        // Counts the ink's dots over the whole extent; equal to `want` means none lie outside the
        // captured rows.
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < dots; ++x) got += s.Dot(code, y, x) != 0;
        if (std::find(empty.begin(), empty.end(), code) != empty.end())
            EXPECT_EQ(want, 0) << "ink " << int(code) << " has dots";
        else
            EXPECT_GT(want, 0) << "ink " << int(code) << " has no dot";
        EXPECT_EQ(wrong, 0) << "ink " << int(code) << ": " << want << " dots halftoned";
        EXPECT_EQ(got, want) << "ink " << int(code) << ": dots outside the halftoned rows";
    }
}

}  // namespace qztest
