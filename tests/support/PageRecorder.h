// Records the halftoned rows a job's page object hands to the pass engine:
// the output module maker below wraps the library's pass-engine wrapper
// with a recorder, for SetJobMakersForTest. A whole-job test then holds the
// dots decoded from the stream against the rows of the same page, dot for
// dot.
//
//   tagJOBMAKERS makers = DefaultJobMakers();
//   makers.OutputModule = &qztest::RecordingOutputModule;
//   qztest::CapturedPages().clear();
//   ... print through qzcg* ...
//   qztest::ExpectPageMatches(qztest::CapturedPages()[0], stream, extent, 2);
#ifndef QZ_TESTS_SUPPORT_PAGERECORDER_H
#define QZ_TESTS_SUPPORT_PAGERECORDER_H

#include <cstdint>
#include <map>
#include <vector>

#include "JobStream.h"
#include "RasterStream.h"

class CMWOutput;
struct tagIRACINITSTRUCT;

namespace qztest {

// The halftoned rows of one page as the page object sent them: per page
// line, one row per output colour.
struct CapturedPage {
  std::vector<uint8_t> codes;  // output ink code of each row of a line
  uint32_t width = 0;          // bytes per row
  std::map<uint32_t, std::vector<std::vector<uint8_t>>> lines;
  int resent = 0;  // lines sent more than once
};

// The pages recorded since the list was last cleared.
std::vector<CapturedPage>& CapturedPages();

// The output-module maker with the recorder in front of the pass engine.
CMWOutput* RecordingOutputModule(tagIRACINITSTRUCT* init);

// Dot x of a recorded row of `bits`-bit dots.
uint8_t CapturedDot(const std::vector<uint8_t>& row, uint32_t x, int bits);

// Holds one page's decoded dots against its captured rows: the two are
// lined up at their topmost, leftmost dot of any ink; then every ink must
// match dot for dot, each dot printed once, and no dot lie elsewhere. Inks
// listed in `empty` must have no dot at all; every other ink some.
void ExpectPageMatches(const CapturedPage& page, const jobstream::RasterStream& s, const jobstream::RasterExtent& e, int bits,
                       const std::vector<uint8_t>& empty = {});

}  // namespace qztest

#endif
