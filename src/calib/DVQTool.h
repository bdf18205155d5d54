// Front of the external calibration tool: opens the tool's port to the
// printer, asks it to write the three calibration files (".HC1", ".CA1",
// ".BZ1" under the request's directory and printer name) and reads them back.
#ifndef QZ_CALIB_DVQTOOL_H
#define QZ_CALIB_DVQTOOL_H

#include <cstddef>

#include "calib_request.h"
#include "platform/FileCtrl.h"

class CDVQTOOLDLL;

class CDVQTool {
public:
    static constexpr size_t kPathSize = 260;

    CDVQTool();
    virtual ~CDVQTool();

    CDVQTool(const CDVQTool&) = delete;
    CDVQTool& operator=(const CDVQTool&) = delete;

    // Binds the tool (-10 on failure), forms the file paths (-10 on failure)
    // and opens the port; the port result converted.
    int ConnectPrinter(const tag_CalibDataReq_1* req);
    // Paths dir + "/" + name + ".HC1", ".CA1", ".BZ1"; 1 on success. A null
    // argument or a path that does not fit 260 characters gives 0 and leaves
    // every path empty.
    int CreateFilePathName(const char* name, const char* dir);

    // Ask the tool to write the ".HC1", ".CA1" or ".BZ1" file; converted result
    // (-10000 when no tool is bound).
    int GetCidData();
    int GetImsData();
    int GetHeadData();

    // Close and reload the ".HC1", ".CA1" or ".BZ1" file; 1 on success.
    int OpenCidFile() { return Reload(m_cidFile, m_cidPath); }
    int OpenIMSFile() { return Reload(m_imsFile, m_imsPath); }
    int OpenRCFile() { return Reload(m_rcFile, m_rcPath); }

    static int ConvertDVQToolError(int e);

    const char* GetCidPath() const { return m_cidPath; }
    const char* GetIMSPath() const { return m_imsPath; }
    const char* GetRCPath() const { return m_rcPath; }
    const CFILECTRL& GetCidFile() const { return m_cidFile; }
    const CFILECTRL& GetIMSFile() const { return m_imsFile; }
    const CFILECTRL& GetRCFile() const { return m_rcFile; }
    CDVQTOOLDLL* GetDLL() const { return m_dll; }

private:
    static int Reload(CFILECTRL& file, const char* path);
    int Ask(int (CDVQTOOLDLL::*request)(void*, const char*), const char* path);

    CDVQTOOLDLL* m_dll = nullptr;  // owned
    void* m_port = nullptr;
    char m_cidPath[kPathSize] = {};
    char m_imsPath[kPathSize] = {};
    char m_rcPath[kPathSize] = {};
    CFILECTRL m_cidFile;
    CFILECTRL m_imsFile;
    CFILECTRL m_rcFile;
};

#endif
