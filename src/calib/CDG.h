// Calibration-data generator: asks the generator core for raster and IMS
// calibration tables (and their screen-table forms) for the job's print mode
// and keeps each result until the halftone settings change.
#ifndef QZ_CALIB_CDG_H
#define QZ_CALIB_CDG_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "calib/CalibCode.h"

class CCDGDLL;

// Mode of the generator: raster kinds (1, 3) are refused in mode 2, screen-
// table kinds (2, 4) in mode 1.
enum CDG_MODE {
    CDG_MODE_RASTER = 1,      // raster-command and page-language routes
    CDG_MODE_PAGE_IMAGE = 2,  // page-image route
};

enum CDG_KIND {
    CDG_KIND_RASTER_CALIB = 1,
    CDG_KIND_RASTER_CALIB_SLUT = 2,
    CDG_KIND_IMS_CALIB = 3,
    CDG_KIND_IMS_CALIB_SLUT = 4,
};

// Print mode as the job object fills it: nine 32-bit words.
struct _CDG_PRINT_MODE_INFO {
    uint32_t prt_format;        // or the print mode's printer format for the printer's own set
    uint32_t printer_value;     // link value 10000
    uint32_t color_correction;
    int32_t cm_sub_type;        // link value 11014, sign-extended
    uint32_t halftone_type;
    uint32_t resolution_x;
    uint32_t resolution_y;
    uint32_t bit_p_color;
    uint32_t mode_id;
};

// Host services handed to the generator core.
struct tagCDG_CALLBACK {
    void* (*calloc_)(size_t, size_t);
    void (*free_)(void*);
    void* (*memcpy_)(void*, const void*, size_t);
    void* (*memset_)(void*, int, size_t);
    int (*memcmp_)(const void*, const void*, size_t);
    char* (*strcpy_)(char*, const char*);
    int (*strcmp_)(const char*, const char*);
    int (*strncmp_)(const char*, const char*, size_t);
    size_t (*strlen_)(const char*);
    int (*atoi_)(const char*);
    void* (*GetResource)(void* context, uint32_t* size, int id, int type);
    void (*FreeResource)(void* context, void* p);
    void* context;
};

// What the core is asked to generate for one kind.
struct tagCDG_PARAM {
    uint32_t kind;
    _CDG_PRINT_MODE_INFO printMode;
    uint32_t halftone[2];
    const unsigned char* data;  // calibration input (raster and IMS kinds)
    int32_t size;
    uint32_t flagCount;         // IMS: use-head flags as bytes 0 or 1
    const uint8_t* flags;
};

class CCDG {
public:
    CCDG(CCDGDLL* dll, void* resourceContext);
    virtual ~CCDG();

    CCDG(const CCDG&) = delete;
    CCDG& operator=(const CCDG&) = delete;

    void SetPrintModeInfo(CDG_MODE mode, const _CDG_PRINT_MODE_INFO* info);
    // A change drops the raster and IMS calibration results.
    void SetHalftoneInfo(int a, int b);

    // Each returns 0, -600 when the kind does not fit the mode, -602 for a
    // null argument (input data with a size, flags with a count) or a
    // negative size (nothing changes in either case), or the first failing
    // core code converted.
    int GenerateRasterCalib(const unsigned char* data, int size);
    int GenerateRasterCalibSlut();
    int GenerateIMSCalib(const unsigned char* data, int size, unsigned n, const int* flags);
    int GenerateIMSCalibSlut();

    // Generates the current kind into *result unless it already exists;
    // -602 when either pointer is null.
    int GenerateCalibData(void** result, uint32_t* size);
    int Option();

    void DeleteRasterCalib() { DeleteResult(CDG_KIND_RASTER_CALIB); }
    void DeleteRasterCalibSlut() { DeleteResult(CDG_KIND_RASTER_CALIB_SLUT); }
    void DeleteIMSCalib() { DeleteResult(CDG_KIND_IMS_CALIB); }
    void DeleteIMSCalibSlut() { DeleteResult(CDG_KIND_IMS_CALIB_SLUT); }
    void DeleteInstance();

    static int ConvertCDGError(int e) { return e < 1 ? e : CalibLayerCode(-10000, e); }

    // Result of a kind (null and 0 when there is none).
    const void* GetResultData(CDG_KIND kind) const { return m_result[kind - 1].data; }
    uint32_t GetResultSize(CDG_KIND kind) const { return m_result[kind - 1].size; }
    CDG_MODE GetMode() const { return m_mode; }

    static constexpr int kWrongMode = -600;
    static constexpr int kNoBinder = -601;
    static constexpr int kBadParameter = -602;
    static constexpr int kNoMemory = -4;

private:
    struct Result {
        void* data = nullptr;
        uint32_t size = 0;
    };

    int Generate(CDG_KIND kind, const unsigned char* data, int size);
    void DeleteResult(CDG_KIND kind);

    CCDGDLL* m_dll;
    void* m_instance = nullptr;
    tagCDG_CALLBACK m_callbacks;
    CDG_MODE m_mode = static_cast<CDG_MODE>(0);
    uint32_t m_kind = 0;
    _CDG_PRINT_MODE_INFO m_printMode{};
    uint32_t m_halftone[2] = {0, 0};
    tagCDG_PARAM m_param[4]{};
    std::vector<uint8_t> m_imsFlags;
    Result m_result[4];
};

#endif
