// The three calibration cores behind the calibration objects: the banding-
// correction core (BRSCore_*), the calibration-data generator (CDG_*) and the
// calibration tool's port functions (DVQTool_*). In this system they are
// null: every entry returns 0 or nothing and writes nothing to its
// out-arguments, so callers initialise those (null, 0) before each call.
#ifndef QZ_CALIB_CALIBCORES_H
#define QZ_CALIB_CALIBCORES_H

#include <cstdint>

#include "qzf_common.h"

int BRSCore_Start(void** handle, const void* kind, const void* init, const void* mode,
                  const QZF_COMMON* services);
void BRSCore_End(void* handle);
int BRSCore_GetCorrection(void* handle, const void* request, void** data, uint32_t* size);
int BRSCore_GetCorrectionEx(void* handle, const void* request, void** data, uint32_t* size);
int BRSCore_PageInit(void* handle);
int BRSCore_ResetPageInfo(void* handle, const void* pageInfo);
int BRSCore_GetMemorySize(const void* table, uint32_t* size);
int BRSCore_TblExpansion(const void* table, void* dst, uint32_t size);

int CDG_CreateInstance(void** instance, const void* callbacks);
void CDG_DeleteInstance(void* instance);
int CDG_GenerateData(void* instance, int kind, const void* params);
int CDG_GetData(void* instance, int kind, void** data, int* size);
void CDG_ReleaseData(void* instance, void* data);
int CDG_Option(void* instance, int a, int b, int c, int d);

int DVQTool_OpenPort(void** port, const char* printerName, int lan);
int DVQTool_ClosePort(void* port);
// Ask the tool, over the port, to write the file at path.
int DVQTool_GetCidData(void* port, const char* path);
int DVQTool_GetImsData(void* port, const char* path);
int DVQTool_GetHeadData(void* port, const char* path);

#endif
