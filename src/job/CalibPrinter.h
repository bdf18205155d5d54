// The printer name and directory path of the latest calibration request:
// process-wide owned copies, guarded, that each new job copies into its own
// calibration block.
#ifndef QZ_JOB_CALIBPRINTER_H
#define QZ_JOB_CALIBPRINTER_H

#include <optional>
#include <string>

struct CalibPrinter {
    std::optional<std::string> PrinterName;
    std::optional<std::string> DirectoryPath;
};

// Null leaves that value unset.
void SetCalibPrinter(const char* printerName, const char* directoryPath);
CalibPrinter GetCalibPrinter();

#endif
