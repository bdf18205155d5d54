/*
 * Drives the calibration tool through one owned binder and one port. ConnectPrinter binds on first
 * use, builds the three file paths and opens a fresh port, closing any earlier one. GetCidData,
 * GetImsData and GetHeadData ask the tool to write each file at its path, and the Open*File calls
 * reload those files. Every tool result passes through ConvertDVQToolError, so callers see either
 * 0 or a negative code. The destructor closes the port before deleting the binder, because the
 * close entry lives in the binder.
 */
#include "calib/DVQTool.h"

#include <cstdio>
#include <cstring>

#include "calib/CalibCode.h"
#include "calib/CalibDLL.h"

namespace {

constexpr int kConnectFailed = -10;
constexpr int kToolError = 10000;

}  // namespace

CDVQTool::CDVQTool() = default;

CDVQTool::~CDVQTool()
{
    if (m_dll != nullptr) {
        if (m_port != nullptr) m_dll->DVQTool_ClosePort(m_port);
        delete m_dll;
    }
}

int CDVQTool::ConnectPrinter(const tag_CalibDataReq_1* req)
{
    if (req == nullptr) return kConnectFailed;
    if (m_dll == nullptr) {
        try {
            // Binding throws an int on failure. The catch turns it into -10 and leaves m_dll null,
            // so the next call tries to bind again.
            m_dll = new CDVQTOOLDLL(req->lpszToolDirectory);
        } catch (...) {
            return kConnectFailed;
        }
    }
    // On failure every path is emptied, so later Reload calls return 0. A port opened earlier
    // stays open in that case.
    if (!CreateFilePathName(req->lpszPrinterName, req->lpszDirectoryPath)) return kConnectFailed;

    // A second connection replaces the first port.
    if (m_port != nullptr) {
        m_dll->DVQTool_ClosePort(m_port);
        m_port = nullptr;
    }
    void* port = nullptr;
    // A LanFlag other than 1 counts as 0. m_port takes whatever came back, even when rc reports
    // failure.
    const int rc = m_dll->DVQTool_OpenPort(&port, req->lpszPrinterName, req->LanFlag == 1 ? 1 : 0);
    m_port = port;
    return ConvertDVQToolError(rc);
}

int CDVQTool::CreateFilePathName(const char* name, const char* dir)
{
    m_cidPath[0] = m_imsPath[0] = m_rcPath[0] = '\0';
    if (name == nullptr || dir == nullptr) return 0;

    struct Target {
        char* path;
        const char* ext;
    };
    const Target targets[] = {{m_cidPath, ".HC1"}, {m_imsPath, ".CA1"}, {m_rcPath, ".BZ1"}};
    for (const auto& t : targets) {
        // With dir "/d" and name "P", the first path is "/d/P.HC1". A result of n >= 260 means the
        // text was cut, because 260 characters need 261 bytes.
        const int n = std::snprintf(t.path, kPathSize, "%s/%s%s", dir, name, t.ext);
        if (n < 0 || static_cast<size_t>(n) >= kPathSize) {
            m_cidPath[0] = m_imsPath[0] = m_rcPath[0] = '\0';
            return 0;
        }
    }
    return 1;
}

int CDVQTool::Ask(int (CDVQTOOLDLL::*request)(void*, const char*), const char* path)
{
    if (m_dll == nullptr) return ConvertDVQToolError(kToolError);
    return ConvertDVQToolError((m_dll->*request)(m_port, path));
}

int CDVQTool::GetCidData() { return Ask(&CDVQTOOLDLL::DVQTool_GetCidData, m_cidPath); }
int CDVQTool::GetImsData() { return Ask(&CDVQTOOLDLL::DVQTool_GetImsData, m_imsPath); }
int CDVQTool::GetHeadData() { return Ask(&CDVQTOOLDLL::DVQTool_GetHeadData, m_rcPath); }

int CDVQTool::Reload(CFILECTRL& file, const char* path)
{
    file.Close();
    // The file is closed first, so an empty path leaves it closed and returns 0.
    if (path[0] == '\0') return 0;
    return file.Open(path) == 1 ? 1 : 0;
}

int CDVQTool::ConvertDVQToolError(int e)
{
    // Results 0, 8 and 14 all count as success. The tool's own 10000 maps to -10000.
    if (e == 0 || e == 8 || e == 14) return 0;
    if (e == kToolError) return -kToolError;
    // Worked values: e = 5 gives -10005. e = -20000 would give +10000, so the base -10000 is
    // returned and the result stays a failure.
    return CalibLayerCode(-kToolError, e);
}
