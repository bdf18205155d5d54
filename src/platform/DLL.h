// Base of the engine binders. Every engine is linked into the library, so a
// binder loads nothing: it keeps the library path list it was given and its
// subclasses hold tables of entry points.
#ifndef QZ_PLATFORM_DLL_H
#define QZ_PLATFORM_DLL_H

#include <cstdint>

class CDLL {
public:
    // Stores the path list (not copied, not read) and its count.
    CDLL(char** paths, int count);
    virtual ~CDLL();

    // Loads nothing; returns 0.
    int Load(char* path);
    // No run-time libraries exist; returns null.
    void* GetInstanceHandle(int index);

    uint32_t GetLibCount() const { return m_uiLibCount; }
    char** GetLibPaths() const { return m_ppszLibPath; }

private:
    uint32_t m_uiLibCount;
    char** m_ppszLibPath;
};

#endif
