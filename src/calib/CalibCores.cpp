/*
 * Null bodies of the three calibration cores. Each entry that returns int returns 0, each void
 * entry does nothing, and none writes through its out-pointers, so a handle, port, size or data
 * pointer keeps whatever value the caller gave it. Zero passes through
 * CDVQTool::ConvertDVQToolError as success.
 */
#include "calib/CalibCores.h"

int BRSCore_Start(void**, const void*, const void*, const void*, const QZF_COMMON*) { return 0; }
void BRSCore_End(void*) {}
int BRSCore_GetCorrection(void*, const void*, void**, uint32_t*) { return 0; }
int BRSCore_GetCorrectionEx(void*, const void*, void**, uint32_t*) { return 0; }
int BRSCore_PageInit(void*) { return 0; }
int BRSCore_ResetPageInfo(void*, const void*) { return 0; }
int BRSCore_GetMemorySize(const void*, uint32_t*) { return 0; }
int BRSCore_TblExpansion(const void*, void*, uint32_t) { return 0; }

int CDG_CreateInstance(void**, const void*) { return 0; }
void CDG_DeleteInstance(void*) {}
int CDG_GenerateData(void*, int, const void*) { return 0; }
int CDG_GetData(void*, int, void**, int*) { return 0; }
void CDG_ReleaseData(void*, void*) {}
int CDG_Option(void*, int, int, int, int) { return 0; }

int DVQTool_OpenPort(void**, const char*, int) { return 0; }
int DVQTool_ClosePort(void*) { return 0; }
int DVQTool_GetCidData(void*, const char*) { return 0; }
int DVQTool_GetImsData(void*, const char*) { return 0; }
int DVQTool_GetHeadData(void*, const char*) { return 0; }
