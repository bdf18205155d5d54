/*
 * Binds resource lookups to the process-wide index of ResourceFile. Plain reads return a heap copy
 * of the entry. Pass-engine reads hand the raw copy to the registered provider, which turns it
 * into a buffer of its own before the copy is freed. The two C callbacks take the binder as their
 * context pointer.
 */
#include "platform/RscDLL.h"

#include "platform/ResourceFile.h"

namespace {
constexpr int kIracResourceType = 4000;
constexpr int kIracDefaultId = 16384;  // what resource id 0 stands for
}  // namespace

CRscDLL::CRscDLL(char** paths, int count) : CDLL(paths, count) {}

CRscDLL::~CRscDLL() = default;

void* CRscDLL::GetResource(int id, int type)
{
    // The int16_t casts keep the low 16 bits, which is all that qzs_FindResource compares, so an
    // id of 0x12345 looks up 0x2345.
    return qzs_FindResource(static_cast<int16_t>(id), static_cast<int16_t>(type));
}

void* CRscDLL::GetIracResource(int id, int type, uint32_t* outSize, int mayBeCompressed)
{
    uint32_t size = 0;
    void* raw = qzs_GetResource(id, type, &size);
    if (!raw) return nullptr;
    void* data = qzs_LockResource(raw);
    void* out = m_pIRAC ? m_pIRAC->GetIracResource(id, data, size, outSize, mayBeCompressed) : nullptr;
    // The provider's buffer must not point into raw, since raw is freed here whether or not the
    // provider made one.
    qzs_FreeResource(raw);
    return out;
}

void CRscDLL::FreeIracResource(void* data)
{
    if (m_pIRAC) m_pIRAC->FreeIracResource(data);
}

void* IRAC_QZF_GetResource(void* context, int id)
{
    if (!context) return nullptr;
    uint32_t size = 0;
    // A request for id 0 reads resource 16384 of type 4000.
    return static_cast<CRscDLL*>(context)->GetIracResource(id == 0 ? kIracDefaultId : id, kIracResourceType,
                                                           &size, 1);
}

void QZF_FreeResource(void* context, void* data)
{
    if (!context) return;
    static_cast<CRscDLL*>(context)->FreeIracResource(data);
}
