// Resource access of a job: link tables and pass-engine resources come from
// the job's resource file through this binder. The pass engine reaches it
// through its callback table (IRAC_QZF_GetResource, QZF_FreeResource) with
// the binder as context.
#ifndef QZ_PLATFORM_RSCDLL_H
#define QZ_PLATFORM_RSCDLL_H

#include <cstdint>

#include "platform/DLL.h"

// What the pass-engine wrapper offers the binder: turning the stored bytes
// of resource `id` into a buffer the engine owns (decompressed or copied, by
// the id's serving rule), and releasing such a buffer. The wrapper registers itself with
// CRscDLL::SetIRAC when it is built and unregisters before it goes away.
class CIracResourceProvider {
public:
    virtual void* GetIracResource(int id, void* bytes, uint32_t size, uint32_t* outSize, int mayBeCompressed) = 0;
    virtual void FreeIracResource(void* buffer) = 0;

protected:
    ~CIracResourceProvider() = default;
};

class CRscDLL : public CDLL {
public:
    CRscDLL(char** paths, int count);
    ~CRscDLL() override;

    // A freshly read copy of resource (id, type), both keys taken as signed
    // 16-bit values; released with qzs_FreeResource. Null when absent.
    void* GetResource(int id, int type);
    // The wrapper's own buffer made from resource (id, type); null when the
    // resource is absent or no wrapper is registered.
    void* GetIracResource(int id, int type, uint32_t* outSize, int mayBeCompressed);
    // Releases a buffer from GetIracResource through the wrapper; with no
    // wrapper registered nothing of it can exist, so nothing is done.
    void FreeIracResource(void* data);

    void SetIRAC(CIracResourceProvider* wrapper) { m_pIRAC = wrapper; }
    CIracResourceProvider* GetIRAC() const { return m_pIRAC; }

private:
    CIracResourceProvider* m_pIRAC = nullptr;
};

// Pass-engine callback: resource id (0 stands for 16384) of type 4000 as a
// buffer the engine owns; null when context is null or the resource is missing.
void* IRAC_QZF_GetResource(void* context, int id);
// Pass-engine callback: releases a buffer from IRAC_QZF_GetResource; nothing
// when context is null.
void QZF_FreeResource(void* context, void* data);

#endif
