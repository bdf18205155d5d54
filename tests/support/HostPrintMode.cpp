#include "support/HostPrintMode.h"

namespace qztest {

void AddHostPrintMode(LinkTableBuilder& lt)
{
    lt.Table(20050, {{10100, 1}, {10101, 1}});
    lt.Table(20000, {{10000, 3}, {10002, 5}});
    // Every format table (plain, composite black, monochrome photo, mono).
    for (uint16_t id : {20500, 20520, 20540, 20560})
        lt.Table(id, {{11001, 0x40}, {11002, 1}, {11003, 2}, {11025, 0x25}, {11016, 1}, {11031, 4}});
    lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}});
}

}  // namespace qztest
