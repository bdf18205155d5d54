/* The job interface: the plain functions between a host and the job object.
   A job lives from a successful InitJob to DestroyJob; per page the host
   calls InitPage, BandOut for each band and TerminatePageEx (or
   TerminatePage). Every function returns 0 or a negative status and never
   lets an exception out:
     -1  a record of version 0, or a required record missing (InitJob
         without a resource file, or with one that cannot be opened)
     -2  wrong state (a job already set up, no page open, ...)
     -4  out of memory
     -5  a handle that is null or not a live job
     -10 an exception escaped the job object
   other negative values come from the job object's layers. GetCalibData
   returns 0 or a code from -10000 down.

   Calls out of order: InitPage with a page open gives -2 (in a banner job
   it lengthens the open page), BandOut and TerminatePage without an open
   page -2; any call on a destroyed handle -5. DestroyJob with a
   page open ends a banner (continuous) page first; any other open page is
   dropped, so a host ends its page with TerminatePage before DestroyJob.
   The resource index is process-wide: each InitJob whose resource file
   opens and indexes replaces it; one refused for want of a resource name,
   or whose file cannot be opened or indexed, leaves it alone. */
#ifndef QZ_JOB_INTERFACE_H
#define QZ_JOB_INTERFACE_H

#include <stdint.h>

#include "calib_request.h"
#include "job_records.h"
#include "qz_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates a job; *handle receives it, or null on failure. */
int InitJob(HTOLVA3* handle, PRTSTRUCT3* prt, TOLVAOPT* opt);
/* Keeps the job when the new structures allow it, else rebuilds it. */
int ResetJob(HTOLVA3* handle, PRTSTRUCT3* prt, TOLVAOPT* opt);
int InitPage(HTOLVA3 handle, HTSTRUCT3* ht);
/* One band: clip is the data window inside the band, band the band's place
   on the page; second and osdep may be null. */
int BandOut(HTOLVA3 handle, tagRECT* clip, tagBANDBMP* bitmap, void* second, tagRECT* band,
            tagOSDEP3* osdep);
int TerminatePage(HTOLVA3 handle);
int TerminatePageEx(HTOLVA3 handle, TPINFOSTRUCT* info);
/* Ends the job and frees it whatever the status. */
int DestroyJob(HTOLVA3 handle);
/* The most values GetInkAmount ever writes. */
#define QZ_INK_AMOUNT_MAX_PLANES 16
/* Ink used on the page so far: one value per plane into amounts[0 ..
   planes - 1], planes as GetInkPlaneCount reports (never more than
   QZ_INK_AMOUNT_MAX_PLANES). -2 before the job's first page or when its
   print mode counts no dots. */
int GetInkAmount(HTOLVA3 handle, uint32_t* amounts);
/* *planes receives the number of values GetInkAmount writes for this job
   (0 when its print mode counts no dots); known from InitJob on. */
int GetInkPlaneCount(HTOLVA3 handle, uint32_t* planes);
/* Runs the external calibration tool. */
int GetCalibData(tag_CalibDataReq_1* request);
/* Clamps clip to the size of band; 1 when it changed. */
int OptimizeParamsBandOut(tagRECT* clip, const tagRECT* band);
/* The process-wide debug-export callback (null removes it). */
void _DEBUG_SET_FUNCTION(LPCHECKFUNC callback);
/* 0 without a callback, else the callback's result for (id, size, data). */
int _DEBUG_EXPORT(int id, int size, void* data);

#ifdef __cplusplus
}
#endif

#endif
