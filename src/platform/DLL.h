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

// A binder over one library path whose entry points are linked into the
// library: binding fills Binding's table (Binding::Linked()) and throws the
// int Binding::kBindError when that fails. Members forward through m_proc;
// tests may install their own entries there.
template <typename Binding>
class CDLLBinder : public CDLL {
public:
    using Procs = typename Binding::Procs;

    explicit CDLLBinder(const char* path) : CDLL(m_paths, 1), m_paths{const_cast<char*>(path)}
    {
        if (SetProcAddress() == 0) throw Binding::kBindError;
    }

    int SetProcAddress()
    {
        GetInstanceHandle(1);
        m_proc = Binding::Linked();
        return 1;
    }

    Procs m_proc{};

private:
    char* m_paths[1];
};

#endif
