// Structure dumps of the job interface's debug log: every record is one
// table of its fields (name, place, kind, bit mnemonics), and one routine
// prints any of them as "name = value" lines.
#ifndef QZ_JOB_JOBDUMP_H
#define QZ_JOB_JOBDUMP_H

#include <string>

#include "job_records.h"

std::string DumpPRTSTRUCT3(const tagPRTSTRUCT3_12& r);
std::string DumpTOLVAOPT(const TOLVAOPT& r);
std::string DumpCUTCMD(const CUTCMD& r);
std::string DumpMEDIAOPT(const tagMEDIAOPT_8& r);
std::string DumpJOBDATA(const tagJOBDATA_6& r);
std::string DumpTRIMINFO(const TRIMINFO& r);
std::string DumpBRSDATA(const BRSDATA& r);
std::string DumpHTSTRUCT3(const tagHTSTRUCT3_5& r);
std::string DumpGRYX_PARAMS(const GRYX_PARAMS& r);
std::string DumpTPINFOSTRUCT(const TPINFOSTRUCT& r);

#endif
