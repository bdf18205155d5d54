// Print-mode configuration: turns one job's structures into the printer-side
// parameters of its print mode. Keeps copies of the job structures, explodes
// their option words into flags and reads the numeric parameters from the
// link tables: for each table a key set is built from the job
// (SetLRKeySetValue), the table is evaluated and the keyed values are stored
// (SetRscValue) in tagPRTINFOSTRUCT.
//
// The constructor throws "Illegal Parameter Exception" for inconsistent
// option words or an unusable plane count, and "Load Resource Exception" for
// a missing required table or value. A look-up whose result cannot be
// allocated throws "Memory Allocation Exception" out of the constructor,
// GetLinkResource and RefreshInitPage alike: no table is then taken as
// absent and replaced by its defaults.
#ifndef QZ_PRINTMODE_PRTMODE_H
#define QZ_PRINTMODE_PRTMODE_H

#include <cstdint>
#include <string>
#include <vector>

#include "job_records.h"
#include "printmode/LinkRsc.h"
#include "printmode/MediaOpt.h"
#include "printmode/PrtInfo.h"

class CPrtMode {
public:
    static constexpr int kDebugExportId = 2001;
    static constexpr int kDebugExportSize = 1340;
    static constexpr int kMaxPlanes = 12;

    // links is not owned; the job structure is copied with its records.
    CPrtMode(const tagPRTSTRUCT3_12* prt, const CLinkRscTables* links);
    virtual ~CPrtMode();
    CPrtMode(const CPrtMode&) = delete;
    CPrtMode& operator=(const CPrtMode&) = delete;

    // Evaluates table id for this job and stores its values; 1 when every
    // step succeeded, else 0.
    int GetLinkResource(uint16_t table);
    // Fills keys for table; 0 for a table id it does not know.
    int SetLRKeySetValue(CLRKeySet* keys, uint16_t table);
    // Stores the values of one table's result; 0 when the table fails.
    int SetRscValue(RscLinkResult* result, uint16_t table);
    // Writes the SN 04 parameters of result into block (100 bytes) at base:
    // type 21000 + k: u16 LE at base + 1 + 2k; 22000 + k: one byte at
    // base + 1 + k; 23000 + k: u16 LE at base + 2k. 0 for an absent value,
    // an unknown type or a position outside the block.
    int SetSN04RscParam(RscLinkResult* result, uint8_t* block, int base);
    // Per page: the colour correction keys tables 29500 and 30000. Throws
    // "Memory Allocation Exception" as the constructor does.
    void RefreshInitPage(int colourCorrection);
    // Planes of a printer format 0..16; 0 for any other.
    static int GetNumPlane(int prtFormat);

    const tagPRTINFOSTRUCT& GetPrtInfo() const { return m_info; }
    const tagPRTSTRUCT3_12& GetPrtStruct() const { return m_prt; }
    CMediaOpt* GetMediaOpt() { return &m_media; }
    const CMediaOpt* GetMediaOpt() const { return &m_media; }
    tagCUTCMD* GetCutCmd() { return m_hasCut ? &m_cut : nullptr; }
    tagTRIMINFO* GetTrimInfo() { return m_hasTrim ? &m_trim : nullptr; }
    tagJOBDATA_6* GetJobData() { return m_hasJob ? &m_job : nullptr; }
    // The leading 1340 bytes of tagPRTINFOSTRUCT (zero-filled beyond it).
    void GetDebugExport(uint8_t out[kDebugExportSize]) const;

private:
    void CopyJobRecords(const tagPRTSTRUCT3_12& prt);
    void ExplodeFlags();
    void CheckOptions() const;
    void PresetValues();
    void RequireTable(uint16_t table);
    void ReadOptionalTable(uint16_t table);
    void ReadModeFeatureTables();
    void DeriveValues();
    uint32_t LinkKeyValue(uint16_t key) const;
    uint16_t FormatTableId() const;
    bool Flag(PrtExFlag f) const { return m_info.ulExFlag[f] != 0; }
    bool Flag(PrtMwFlag f) const { return m_info.ulMwFlag[f] != 0; }

    int StoreFormatTable(const RscLinkResult& r);
    int StoreTable21000(const RscLinkResult& r);
    int StoreMappedKeys(const RscLinkResult& r, uint16_t table);

    const CLinkRscTables* m_pLinks;
    tagPRTSTRUCT3_12 m_prt;

    // Own copies of the job's records; the pointers in m_prt and m_job
    // point into these.
    bool m_hasCut = false, m_hasTrim = false, m_hasJob = false;
    tagCUTCMD m_cut{};
    tagTRIMINFO m_trim{};
    tagJOBDATA_6 m_job{};
    std::vector<unsigned char> m_inkSet, m_hddOption;
    std::string m_owner, m_doc, m_host, m_vendor, m_osVer, m_mediaInfo;

    tagPRTINFOSTRUCT m_info;
    CMediaOpt m_media;
    int m_colourCorrection = -1;
};

#endif
