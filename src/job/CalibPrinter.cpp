/*
 * Both values are replaced together on every set, so a null argument also clears what an earlier
 * call stored. The getter returns a copy made under the same lock.
 */
#include "job/CalibPrinter.h"

#include <mutex>

namespace {
std::mutex g_lock;
CalibPrinter g_printer;
}  // namespace

void SetCalibPrinter(const char* printerName, const char* directoryPath)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_printer.PrinterName = printerName ? std::optional<std::string>(printerName) : std::nullopt;
    g_printer.DirectoryPath = directoryPath ? std::optional<std::string>(directoryPath) : std::nullopt;
}

CalibPrinter GetCalibPrinter()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_printer;
}
