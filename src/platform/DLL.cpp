/*
 * Binder base that only records the path list and its count; loading and handles do nothing.
 */
#include "platform/DLL.h"

CDLL::CDLL(char** paths, int count) : m_uiLibCount(static_cast<uint32_t>(count)), m_ppszLibPath(paths) {}

CDLL::~CDLL() = default;

int CDLL::Load(char* /*path*/)
{
    return 0;
}

void* CDLL::GetInstanceHandle(int /*index*/)
{
    return nullptr;
}
