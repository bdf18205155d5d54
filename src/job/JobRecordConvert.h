// Up-conversion of the host's versioned job records to the internal
// versions every layer reads. Each function reads only the fields that the
// record's version carries (an older record may be shorter than the newest
// layout), fills the rest with their documented defaults and leaves the
// host record unchanged. A null record or version 0 gives -1; a version
// newer than the internal one is read as the internal one.
#ifndef QZ_JOB_JOBRECORDCONVERT_H
#define QZ_JOB_JOBRECORDCONVERT_H

#include "job_records.h"

// highDepth, when not null, receives whether the host's src_format carried
// the high-depth flag (132, 135, 138); the converted src_format drops it.
int UpConvertPRTSTRUCT3(const PRTSTRUCT3* in, tagPRTSTRUCT3_12* out, bool* highDepth);
int UpConvertHTSTRUCT3(const HTSTRUCT3* in, tagHTSTRUCT3_5* out);
int UpConvertMEDIAOPT(const MEDIAOPT* in, tagMEDIAOPT_8* out);
int UpConvertJOBDATA(const JOBDATA* in, tagJOBDATA_6* out);

#endif
