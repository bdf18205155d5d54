// Page information: unsigned 32-bit words the option layer writes at job
// start and the host interface reads for page attributes and rows.
#ifndef QZ_API_PAGEINFO_H
#define QZ_API_PAGEINFO_H

// Words of the page information.
enum PageInfoWord {
    PAGE_INFO_WIDTH = 0,          // printable width in source dots
    PAGE_INFO_HEIGHT = 1,         // printable height in source dots
    PAGE_INFO_ATTR_WIDTH = 2,     // page attribute 0
    PAGE_INFO_ATTR_HEIGHT = 3,    // page attribute 1
    PAGE_INFO_FIRST_ROW = 4,      // rows before this one are dropped
    PAGE_INFO_SWITCH_CLOSE = 5,   // reserved switch: closing job at release
    PAGE_INFO_SWITCH_6 = 6,       // reserved switch
    PAGE_INFO_PAGE_COUNT = 7,     // page counter
    PAGE_INFO_SWITCH_10 = 10,     // reserved switch
    PAGE_INFO_SWITCH_11 = 11,     // reserved switch
    PAGE_INFO_CUSTOM_SIZE = 18,   // 1 when the page size is a custom size
    PAGE_INFO_WORDS = 19
};

#endif
