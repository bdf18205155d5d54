/*
 * Presets a print-command info block: every byte 0xFF, then the top-margin minimum switch cleared.
 */
#include "core/PrtCmdInfo.h"

#include <cstring>

void PrtCmdInfo_Preset(tagPRTCMDINFO& info)
{
    std::memset(&info, 0xFF, sizeof info);
    // Must follow the memset, which would otherwise overwrite it.
    info.ulTopMarginMinSwitch = 0;
}
