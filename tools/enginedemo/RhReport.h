// The RH data an engine instance serves (JFK_GetRH*: the halftoning tables a
// printer that halftones by itself needs), written out so that a person can
// read them: a summary with the tables' key values, the dither masks and
// slices of the 64-node LUT as images, and the demo index page's section.
//
//   enginedemo::WriteRhReport(handle, "demo-out/engine-rh-data", &error);
//   // writes engine-rh-data-rh.txt, -rh-dither.pgm/.png, -rh-lut.pgm/.png
//   // and -rh.html (the section, without the page's head and foot)
#ifndef QZ_TOOLS_ENGINEDEMO_RHREPORT_H
#define QZ_TOOLS_ENGINEDEMO_RHREPORT_H

#include <string>
#include <vector>

namespace enginedemo {

// Reads the RH blocks of the started instance `handle` and writes the
// files beside `stem`; false with `error` set when a getter refuses
// ("rh-data: " and which) or a file cannot be written ("file: reason"), and
// then none of the files is written (OutputFile.h: they stand or fall
// together).
bool WriteRhReport(void* handle, const std::string& stem, std::string* error);

// The files WriteRhReport writes beside `stem`.
std::vector<std::string> RhReportFiles(const std::string& stem);

}  // namespace enginedemo

#endif
