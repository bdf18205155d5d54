// Entry-point tables of the three calibration cores (on CDLLBinder). The cores are linked
// into the library, so binding means filling the table from the linked
// entries; each member forwards to its slot. Tests may install their own
// entries in m_proc.
#ifndef QZ_CALIB_CALIBDLL_H
#define QZ_CALIB_CALIBDLL_H

#include "calib/CalibCores.h"
#include "platform/DLL.h"

// Traits for CDLLBinder: an error code, the Procs table of entry points and Linked(), which fills
// the table from the linked core. Each slot's type comes from the core's own declaration through
// decltype, so a changed signature in CalibCores.h changes the slot, and the forwarding member
// below must change with it.
struct BRSBinding {
    // The codes differ per core (-103, -601, -10000), so a caught int tells which core failed to
    // bind.
    static constexpr int kBindError = -103;
    struct Procs {
        decltype(&::BRSCore_Start) Start;
        decltype(&::BRSCore_End) End;
        decltype(&::BRSCore_GetCorrection) GetCorrection;
        decltype(&::BRSCore_GetCorrectionEx) GetCorrectionEx;
        decltype(&::BRSCore_PageInit) PageInit;
        decltype(&::BRSCore_ResetPageInfo) ResetPageInfo;
    };
    static Procs Linked()
    {
        // Positional aggregate initialisation follows the field order of Procs. GetCorrection and
        // GetCorrectionEx have the same type, so swapping them here would still compile and would
        // silently call the wrong entry.
        return {&::BRSCore_Start,    &::BRSCore_End,      &::BRSCore_GetCorrection,
                &::BRSCore_GetCorrectionEx, &::BRSCore_PageInit, &::BRSCore_ResetPageInfo};
    }
};

struct CDGBinding {
    static constexpr int kBindError = -601;
    struct Procs {
        decltype(&::CDG_CreateInstance) CreateInstance;
        decltype(&::CDG_DeleteInstance) DeleteInstance;
        decltype(&::CDG_GenerateData) GenerateData;
        decltype(&::CDG_GetData) GetData;
        decltype(&::CDG_ReleaseData) ReleaseData;
        decltype(&::CDG_Option) Option;
    };
    static Procs Linked()
    {
        // The list keeps the same order as the CDG Procs fields; each pointer must land in the
        // slot of its own function.
        return {&::CDG_CreateInstance, &::CDG_DeleteInstance, &::CDG_GenerateData,
                &::CDG_GetData,        &::CDG_ReleaseData,    &::CDG_Option};
    }
};

struct DVQToolBinding {
    static constexpr int kBindError = -10000;
    struct Procs {
        decltype(&::DVQTool_OpenPort) OpenPort;
        decltype(&::DVQTool_ClosePort) ClosePort;
        decltype(&::DVQTool_GetCidData) GetCidData;
        decltype(&::DVQTool_GetImsData) GetImsData;
        decltype(&::DVQTool_GetHeadData) GetHeadData;
    };
    static Procs Linked()
    {
        // GetCidData, GetImsData and GetHeadData share one type, so only this order keeps each
        // request tied to its own file.
        return {&::DVQTool_OpenPort, &::DVQTool_ClosePort, &::DVQTool_GetCidData,
                &::DVQTool_GetImsData, &::DVQTool_GetHeadData};
    }
};

// Banding-correction core; binding failure throws int -103.
class CBRSDLL : public CDLLBinder<BRSBinding> {
public:
    using CDLLBinder::CDLLBinder;

    int BRSCore_Start(void** handle, const void* kind, const void* init, const void* mode,
                      const QZF_COMMON* services)
    {
        // Calls whatever pointer sits in the slot, so a test that installed its own Start in
        // m_proc receives this call instead of the linked core.
        return m_proc.Start(handle, kind, init, mode, services);
    }
    void BRSCore_End(void* handle) { m_proc.End(handle); }
    int BRSCore_GetCorrection(void* handle, const void* request, void** data, uint32_t* size)
    {
        return m_proc.GetCorrection(handle, request, data, size);
    }
    int BRSCore_GetCorrectionEx(void* handle, const void* request, void** data, uint32_t* size)
    {
        return m_proc.GetCorrectionEx(handle, request, data, size);
    }
    int BRSCore_PageInit(void* handle) { return m_proc.PageInit(handle); }
    int BRSCore_ResetPageInfo(void* handle, const void* info) { return m_proc.ResetPageInfo(handle, info); }
};

// Calibration-data generator; binding failure throws int -601.
class CCDGDLL : public CDLLBinder<CDGBinding> {
public:
    using CDLLBinder::CDLLBinder;

    // The instance comes back through the out-argument. The linked core writes nothing, so the
    // caller's starting value (null) is what it reads afterwards.
    int CDG_CreateInstance(void** instance, const void* callbacks)
    {
        return m_proc.CreateInstance(instance, callbacks);
    }
    void CDG_DeleteInstance(void* instance) { m_proc.DeleteInstance(instance); }
    int CDG_GenerateData(void* instance, int kind, const void* params)
    {
        return m_proc.GenerateData(instance, kind, params);
    }
    int CDG_GetData(void* instance, int kind, void** data, int* size)
    {
        return m_proc.GetData(instance, kind, data, size);
    }
    void CDG_ReleaseData(void* instance, void* data) { m_proc.ReleaseData(instance, data); }
    int CDG_Option(void* instance, int a, int b, int c, int d) { return m_proc.Option(instance, a, b, c, d); }
};

// Calibration tool's port functions; binding failure throws int -10000.
class CDVQTOOLDLL : public CDLLBinder<DVQToolBinding> {
public:
    using CDLLBinder::CDLLBinder;

    // lan is passed on unchanged; CDVQTool only ever sends 0 or 1.
    int DVQTool_OpenPort(void** port, const char* printerName, int lan)
    {
        return m_proc.OpenPort(port, printerName, lan);
    }
    int DVQTool_ClosePort(void* port) { return m_proc.ClosePort(port); }
    // The three file requests share the signature int(void*, const char*), which lets
    // CDVQTool::Ask take any of them as a member-function pointer.
    int DVQTool_GetCidData(void* port, const char* path) { return m_proc.GetCidData(port, path); }
    int DVQTool_GetImsData(void* port, const char* path) { return m_proc.GetImsData(port, path); }
    int DVQTool_GetHeadData(void* port, const char* path) { return m_proc.GetHeadData(port, path); }
};

#endif
