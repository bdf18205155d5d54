/* Calibration request of the job interface's GetCalibData: where the
   external calibration tool lives, how it reaches the printer, and where the
   calibration files go. */
#ifndef QZ_CALIB_REQUEST_H
#define QZ_CALIB_REQUEST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tag_CalibDataReq_1 {
    void* reserved;                /* not read */
    const char* lpszToolDirectory; /* directory of the tool program */
    int32_t LanFlag;               /* 1: network ("lan"); anything else: "usb" */
    const char* lpszPrinterName;
    const char* lpszDirectoryPath; /* where the calibration files are written */
} tag_CalibDataReq_1;

#ifdef __cplusplus
}
#endif

#endif
