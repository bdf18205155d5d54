// Whole-file reader: loads a data file (calibration tables, correction data)
// into memory. Users read m_pData and m_uiSize directly after Open.
#ifndef QZ_PLATFORM_FILECTRL_H
#define QZ_PLATFORM_FILECTRL_H

#include <cstdint>

class CFILECTRL {
public:
    CFILECTRL() = default;
    virtual ~CFILECTRL();
    CFILECTRL(const CFILECTRL&) = delete;
    CFILECTRL& operator=(const CFILECTRL&) = delete;

    // 1 when the whole file was loaded; 0 when something is already loaded,
    // path is null, or the file cannot be read, is empty, or is too large.
    int Open(const char* path);
    // Frees the data when loaded.
    void Close();

    uint32_t m_uiLoaded = 0;  // 1 while data is held
    void* m_pData = nullptr;  // owned
    uint32_t m_uiSize = 0;    // bytes in m_pData

private:
    // Reads the whole file into a new Mem_Alloc buffer and records its size;
    // null (nothing recorded) on any failure. Only Open calls it, when
    // nothing is loaded, so the recorded size always belongs to m_pData.
    void* CopyToMemoryFromFile(const char* path);
};

#endif
