// Where each print-mode input of the command sequencers comes from: an
// exploded option flag, a link value stored by a row of the print-mode link
// table, a value the print mode composes from several keys, or a derived
// value. The sequencers read the named fields of tagPRTINFOSTRUCT; this
// table names the source of each.
#ifndef QZ_COMMAND_MWCMDINPUTS_H
#define QZ_COMMAND_MWCMDINPUTS_H

#include <cstdint>
#include <span>

enum class MWInputFrom : uint8_t {
    MwFlag,     // usKey: index of the exploded mw_type bit
    ExFlag,     // usKey: index of the exploded ex_option bit
    Link,       // usTable/usKey: stored by the row of that key
    Composite,  // usTable/usKey: first of the keys the print mode combines
    Derived     // computed by the print mode (usKey: the element it starts from, or 0)
};

struct tagMWCMDINPUT {
    const char* pszUse;
    MWInputFrom eFrom;
    uint16_t usTable;
    uint16_t usKey;
    uint16_t usOffset;  // of the field in tagPRTINFOSTRUCT
};

std::span<const tagMWCMDINPUT> MWCmd_Inputs();

#endif
