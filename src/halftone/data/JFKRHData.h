// RH data: the halftoning resources in the form a printer that halftones by
// itself needs. The builder is not in the library yet, so the build fails
// and a job that asks for RH data does not start.
#ifndef QZ_HALFTONE_JFKRHDATA_H
#define QZ_HALFTONE_JFKRHDATA_H

#include "jfk_engine.h"

struct JFKClrMgr;
struct JFKColorCvtSettings;
struct JFKHtController;
struct JFKMemMgr;
struct JFKResReadController;
struct JFKRHData;

// The RH data, or null; always null until the builder is built.
JFKRHData* JFKCreateRHData(const JFKResReadController* res, const JFKHtController* ctrl, const _JFK_IMAGE_INFO* image,
                           const JFKColorCvtSettings* settings, const JFKClrMgr* clr, JFKMemMgr* mem);

#endif
