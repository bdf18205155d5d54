// Binder of the pass engine. The engine is linked into the library, so
// binding fills a table of entry points; the path is only stored.
// The table fills as the engine's entry points are built.
#ifndef QZ_PASSENGINE_IRACDLL_H
#define QZ_PASSENGINE_IRACDLL_H

#include "platform/DLL.h"

struct IRACBinding {
    static constexpr int kBindError = -401;
    struct Procs {};
    static Procs Linked() { return {}; }
};

// Throws int -401 when binding fails.
class CIRACDLL : public CDLLBinder<IRACBinding> {
public:
    using CDLLBinder::CDLLBinder;
};

#endif
