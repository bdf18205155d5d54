// The link tables of the job's resource file: the table evaluator reading
// type-3000 resources through the resource binder.
#ifndef QZ_PRINTMODE_LINKRSCDLL_H
#define QZ_PRINTMODE_LINKRSCDLL_H

#include "printmode/LinkRsc.h"
#include "platform/RscDLL.h"

class CLinkRscDLL : public CRscDLL, public CLinkRscTables {
public:
    CLinkRscDLL(char** paths, int count) : CRscDLL(paths, count) {}

protected:
    // Each table is read with its size, so the evaluator can bound every word.
    LinkWords FetchLinkTable(uint16_t id) const override;
};

#endif
