/*
 * Validates a calibration request and stores its printer name and directory as the process-wide
 * calibration printer. It then starts the tool directly with posix_spawn, never through a shell,
 * and waits for it to finish. Arguments are checked byte by byte, and by total command-line
 * length, before anything starts. A refused request returns -10000 without launching. The tool's
 * exit status becomes the interface's code, and exit 1 gets its own message.
 */
#include "job/CalibTool.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <spawn.h>
#include <sys/wait.h>

#include "job/CalibPrinter.h"
#include "job_interface.h"
#include "platform/DVQLog.h"

extern char** environ;

namespace {

// Inclusive upper bound for the length computed in CalibToolArguments.
constexpr int kCommandLineLimit = 1023;
// Returned for a refused request, a tool that did not exit normally, and any exception.
constexpr int kRefused = -10000;
// Returned when the log object cannot be allocated; nothing else runs.
constexpr int kNoLog = -10004;
constexpr int kNotStartable = 127;  // what a shell answers for a program it cannot run

bool SafeText(const char* s, bool noLeadingDash)
{
    if (s == nullptr || *s == '\0')
        return false;
    if (noLeadingDash && *s == '-')
        return false;
    // The loop stops before the terminator, so strchr is never asked for byte 0. That byte would
    // match strchr's own terminator and pass any string.
    for (const char* p = s; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::strchr("._+-/:@", c) != nullptr;
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

int ConvertDVQTool_Error(int status)
{
    switch (status) {
    // Example: 127, the code used when spawning fails, gives -10127; 6 gives -10006.
    case 1: case 3: case 4: case 5: case 6: case 7: case 11: case 127:
        return -(10000 + status);
    case 100:
        return -10005;
    case 10000:
        return -10000;
    default:
        return 0;
    }
}

std::vector<std::string> CalibToolArguments(const tag_CalibDataReq_1* r)
{
    if (r == nullptr || !SafeText(r->lpszToolDirectory, false) || !SafeText(r->lpszPrinterName, true) ||
        !SafeText(r->lpszDirectoryPath, true))
        return {};
    // argv[0] is the full tool path, chosen by LanFlag: 1 picks the LAN tool and any other value
    // the USB tool. The request strings are copied into the vector.
    std::vector<std::string> args{std::string(r->lpszToolDirectory) + "/dvqtool_" + (r->LanFlag == 1 ? "lan" : "usb"),
                                  r->lpszPrinterName, r->lpszDirectoryPath, "-c"};
    // The command line as the shell would have seen it: the words and a blank between each.
    size_t length = args.size() - 1;
    for (const auto& a : args)
        length += a.size();
    // Example: "/opt/t/dvqtool_usb" (18), "P1" (2), "/d" (2) and "-c" (2), plus three blanks, give
    // 27.
    if (length > kCommandLineLimit)
        return {};
    return args;
}

QZ_EXPORT int GetCalibData(tag_CalibDataReq_1* request)
{
    static const char* const tag = "ORNUAPI2::GetCalibData()";
    try {
        CDVQLog* log = new (std::nothrow) CDVQLog;
        if (log == nullptr) {
            CDVQLog::_STATIC_MESSAGE_X(tag, "failed to allocate memory (CDVQLog)   Error_Flag=%d\n\n", kNoLog);
            return kNoLog;
        }
        // The printer and directory are stored before validation, so even a request refused below
        // replaces the stored calibration printer. A null request leaves it as it was.
        if (request != nullptr)
            SetCalibPrinter(request->lpszPrinterName, request->lpszDirectoryPath);
        // An empty message marks the entry in the log.
        log->_MESSAGE_X(tag, "%s", "");

        int result;
        const std::vector<std::string> args = CalibToolArguments(request);
        if (args.empty()) {
            log->_MESSAGE_X(tag, "refused request   Error_Flag=%d", kRefused);
            delete log;
            return kRefused;
        }
        // argv points into the strings held by args, so args must stay alive until posix_spawn
        // returns; the trailing null ends the list.
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid;
        int status = 0;
        // argv[0] is run as a path, with no PATH search, and the process environment is passed on.
        // A failure to start is reported like a program that could not be run.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            result = ConvertDVQTool_Error(kNotStartable);
        } else {
            pid_t w;
            // waitpid is retried while a signal interrupts it, so a signal to this process does
            // not abandon the wait for the child.
            do {
                w = waitpid(pid, &status, 0);
            } while (w < 0 && errno == EINTR);
            // A failed wait or a tool ended by a signal gives -10000.
            if (w != pid || !WIFEXITED(status)) {
                result = kRefused;
            } else {
                const int s = WEXITSTATUS(status);
                // Exit 1 returns -10001 with a message naming the connection type and skips the
                // End message. request is not null here, because a null request never gets
                // arguments.
                if (s == 1) {
                    if (request->LanFlag == 1)
                        log->_MESSAGE_X(tag, "Error1 CID   ErrorCode=%d\n\n", 1);
                    else
                        log->_MESSAGE_X(tag, "Error4 CID  ErrorCode=%d\n\n", 1);
                    delete log;
                    return -10001;
                }
                // 0 stays 0; a status the table does not list, such as 2, also maps to 0.
                result = s == 0 ? 0 : ConvertDVQTool_Error(s);
            }
        }
        log->_MESSAGE_X(tag, "End   Error_Flag=%d", result);
        delete log;
        return result;
    } catch (...) {
        // Any exception becomes -10000.
        return kRefused;
    }
}
