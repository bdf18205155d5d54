// The calibration request of the job interface: runs the external
// calibration tool "<tool directory>/dvqtool_lan" or ".../dvqtool_usb" with
// the printer name, the directory path and "-c", and maps its exit status.
#ifndef QZ_JOB_CALIBTOOL_H
#define QZ_JOB_CALIBTOOL_H

#include <string>
#include <vector>

#include "calib_request.h"

// Exit status of the tool to the interface's code: 1, 3, 4, 5, 6, 7, 11, 127
// give -(10000 + s), 100 gives -10005, 10000 gives -10000, anything else 0.
int ConvertDVQTool_Error(int status);

// The tool's argument list for a request, or empty when the request is
// refused before launch: a null request or field, a byte outside letters,
// digits and "._+-/:@", a leading '-' in the printer name or directory, or
// a command line longer than 1,023 bytes.
std::vector<std::string> CalibToolArguments(const tag_CalibDataReq_1* request);

#endif
