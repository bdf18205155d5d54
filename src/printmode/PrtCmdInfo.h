// Print-mode values that only the command sequencers read: the per-item
// switches and mode fields of the remote block and the job information, and
// a few remote settings. Part of tagPRTINFOSTRUCT (stCmd); the link keys are
// rows of kPrtInfoLinks. Every u16 value is a link value (0xFFFF = absent);
// a switch is on when below 0xFFFF unless a value is named.
#ifndef QZ_PRINTMODE_PRTCMDINFO_H
#define QZ_PRINTMODE_PRTCMDINFO_H

#include <cstdint>

struct tagPRTCMDINFO {
    // Table 28000, keys 28000-28037 in this order.
    // "JX" item switches.
    uint16_t usJX01;
    uint16_t usJX02;
    uint16_t usJX0F;
    uint16_t usJX08;
    uint16_t usJX20;
    uint16_t usJX0C;
    uint16_t usJX0D;
    uint16_t usJX18;
    uint16_t usJX17;
    uint16_t usJX19;
    uint16_t usJX10;
    uint16_t usJX21;
    uint16_t usJX29;
    uint16_t usJX2B;
    // Mode fields of the mechanism-list items: 1 send, 2 send only when the
    // media option is set, other never.
    uint16_t usItemMode1;    // platen gap
    uint16_t usItemMode8;    // top margin
    uint16_t usItemMode4;
    uint16_t usItemMode5;    // vacuum
    uint16_t usItemMode130;  // feeding offset
    uint16_t usItemMode132;  // cut
    uint16_t usItemMode133;  // eject roller
    uint16_t usItemMode137;  // roll tension
    uint16_t usItemMode143;  // page margin
    // 1 or 2 turn the "SN" 06, 07 and 09 steps on.
    uint16_t usItem6Switch;
    uint16_t usItem7Switch;
    uint16_t usItem9Switch;
    // Mode fields of the dry-time items 0, 1, 0x40, 0x41.
    uint16_t usDryMode0;
    uint16_t usDryMode1;
    uint16_t usDryMode40;
    uint16_t usDryMode41;
    uint16_t usUserMediaSwitch;         // 1: "EX" 1C
    uint16_t usDimensionSwitch;         // 1: paper dimension at start of document, 2: of page
    uint16_t usDimensionEndSwitch;      // 1: paper dimension at end of page
    uint16_t usPageLengthSwitch;        // 1: page length at start of document
    uint16_t usCancelPageLengthSwitch;  // 1: page length 0 on a cancelled page
    uint16_t usImageType;               // "EX" 4D
    uint16_t usThicknessKind;           // 1 or 2: form of "PH"
    uint16_t usDuplexMode;              // 1 or 2: form of "DP"

    // Table 21000 elements 12400-12403.
    int32_t lAreaSwitch;            // "US" 00 1 with the extended area when 0
    uint32_t ulTopMarginMinSwitch;  // 12401 == 1: lTopMarginMin applies
    int32_t lTopMarginMin;          // 0.1 mm
    uint8_t ucUserMediaByte;        // second byte of "EX" 1C
};

#endif
