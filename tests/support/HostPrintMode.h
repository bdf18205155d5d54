// The smallest print mode a job started through the host interface needs:
// the required link tables, with this printer's colour set (four planes)
// and mode id 0x25.
#ifndef QZ_TESTS_SUPPORT_HOSTPRINTMODE_H
#define QZ_TESTS_SUPPORT_HOSTPRINTMODE_H

#include "support/LinkTableBuilder.h"

namespace qztest {

void AddHostPrintMode(LinkTableBuilder& lt);

}  // namespace qztest

#endif
