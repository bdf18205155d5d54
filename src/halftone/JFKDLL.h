// Binder of the halftone engine. The engine is linked into the library, so
// binding fills a table of entry points; nothing is loaded at run time.
// The table fills as the engine's entry points are built.
#ifndef QZ_HALFTONE_JFKDLL_H
#define QZ_HALFTONE_JFKDLL_H

#include "platform/DLL.h"

struct JFKBinding {
    static constexpr int kBindError = -206;
    struct Procs {};
    static Procs Linked() { return {}; }
};

// Keeps the one path (not read); throws int -206 when binding fails.
class CJFKDLL : public CDLLBinder<JFKBinding> {
public:
    using CDLLBinder::CDLLBinder;
};

#endif
