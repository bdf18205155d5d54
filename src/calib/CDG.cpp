/*
 * Wraps the calibration-data generator core. The job sets a mode, a print mode and a halftone;
 * each Generate call then fills the parameter block of one kind, and GenerateCalibData asks the
 * core for it. The core instance is created on first use and reused. Each kind's result is copied
 * into Mem_Alloc memory and kept in m_result until deleted; a halftone change deletes the raster
 * and IMS results, and the destructor frees all four results before the instance.
 */
#include "calib/CDG.h"

#include <cstring>
#include <new>

#include "calib/CalibDLL.h"
#include "platform/Mem.h"
#include "halftone/engine/JfkFn.h"

CCDG::CCDG(CCDGDLL* dll, void* resourceContext)
    : m_dll(dll),
      m_callbacks{&JfkFn_calloc, &JfkFn_free,    &JfkFn_memcpy,  &JfkFn_memset,
                  &JfkFn_memcmp, &JfkFn_strcpy,  &JfkFn_strcmp,  &JfkFn_strncmp,
                  &JfkFn_strlen, &JfkFn_atoi,    &JfkFn_GetResource, &JfkFn_FreeResource,
                  resourceContext}
{
}

CCDG::~CCDG()
{
    DeleteRasterCalib();
    DeleteRasterCalibSlut();
    DeleteIMSCalib();
    DeleteIMSCalibSlut();
    DeleteInstance();
}

void CCDG::SetPrintModeInfo(CDG_MODE mode, const _CDG_PRINT_MODE_INFO* info)
{
    m_mode = mode;
    // A null info keeps the previous print mode.
    if (info != nullptr) m_printMode = *info;
}

void CCDG::SetHalftoneInfo(int a, int b)
{
    const auto ua = static_cast<uint32_t>(a);
    const auto ub = static_cast<uint32_t>(b);
    // Passing the same values again keeps every result.
    if (ua == m_halftone[0] && ub == m_halftone[1]) return;
    m_halftone[0] = ua;
    m_halftone[1] = ub;
    // The raster and IMS tables depend on the halftone; they are made again
    // on the next request.
    DeleteRasterCalib();
    DeleteIMSCalib();
}

int CCDG::Generate(CDG_KIND kind, const unsigned char* data, int size)
{
    const bool screenKind = kind == CDG_KIND_RASTER_CALIB_SLUT || kind == CDG_KIND_IMS_CALIB_SLUT;
    // Screen-table kinds need the page-image mode; the other kinds need the raster mode.
    const CDG_MODE wanted = screenKind ? CDG_MODE_PAGE_IMAGE : CDG_MODE_RASTER;
    if (m_mode != wanted) return kWrongMode;
    if (size < 0 || (data == nullptr && size != 0)) return kBadParameter;

    m_kind = kind;
    // Kinds 1 to 4 map to indexes 0 to 3 of the parameter and result arrays.
    tagCDG_PARAM& p = m_param[kind - 1];
    p.kind = kind;
    p.printMode = m_printMode;
    p.halftone[0] = m_halftone[0];
    p.halftone[1] = m_halftone[1];
    p.data = data;
    p.size = size;
    if (kind == CDG_KIND_IMS_CALIB) {
        p.flagCount = static_cast<uint32_t>(m_imsFlags.size());
        // The parameter points into m_imsFlags, so the next GenerateIMSCalib replaces what it
        // refers to.
        p.flags = m_imsFlags.data();
    }
    Result& r = m_result[kind - 1];
    // An existing result of this kind is returned as it is; to generate it again, it must be
    // deleted first.
    return GenerateCalibData(&r.data, &r.size);
}

int CCDG::GenerateRasterCalib(const unsigned char* data, int size)
{
    return Generate(CDG_KIND_RASTER_CALIB, data, size);
}

int CCDG::GenerateRasterCalibSlut() { return Generate(CDG_KIND_RASTER_CALIB_SLUT, nullptr, 0); }

int CCDG::GenerateIMSCalib(const unsigned char* data, int size, unsigned n, const int* flags)
{
    if (m_mode != CDG_MODE_RASTER) return kWrongMode;
    // All checks run before the flags change, so a refused call keeps the previous flags.
    if ((n != 0 && flags == nullptr) || size < 0 || (data == nullptr && size != 0)) return kBadParameter;
    try {
        m_imsFlags.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // Any nonzero flag becomes byte 1.
    for (unsigned i = 0; i < n; ++i) m_imsFlags[i] = flags[i] != 0 ? 1 : 0;
    return Generate(CDG_KIND_IMS_CALIB, data, size);
}

int CCDG::GenerateIMSCalibSlut() { return Generate(CDG_KIND_IMS_CALIB_SLUT, nullptr, 0); }

int CCDG::GenerateCalibData(void** result, uint32_t* size)
{
    if (result == nullptr || size == nullptr) return kBadParameter;
    if (*result != nullptr) return 0;
    *size = 0;
    if (m_dll == nullptr || m_kind < CDG_KIND_RASTER_CALIB || m_kind > CDG_KIND_IMS_CALIB_SLUT)
        return kNoBinder;

    int rc = 0;
    // A failed creation skips generation and returns its converted code.
    if (m_instance == nullptr) {
        void* instance = nullptr;
        rc = m_dll->CDG_CreateInstance(&instance, &m_callbacks);
        m_instance = instance;
    }
    const int kind = static_cast<int>(m_kind);
    if (rc == 0) rc = m_dll->CDG_GenerateData(m_instance, kind, &m_param[kind - 1]);
    if (rc != 0) return ConvertCDGError(rc);

    void* data = nullptr;
    int bytes = 0;
    rc = m_dll->CDG_GetData(m_instance, kind, &data, &bytes);
    int status = ConvertCDGError(rc);
    // A null or empty result is no data.
    if (rc == 0 && data != nullptr && bytes > 0) {
        // The core's data is copied so the result outlives the core's buffer, which is released
        // below whenever the core returned one.
        void* own = Mem_Alloc(bytes);
        if (own != nullptr) {
            std::memcpy(own, data, static_cast<size_t>(bytes));
            *result = own;
            *size = static_cast<uint32_t>(bytes);
        } else {
            status = kNoMemory;
        }
    }
    if (data != nullptr) m_dll->CDG_ReleaseData(m_instance, data);
    return status;
}

int CCDG::Option()
{
    if (m_dll == nullptr) return kNoBinder;
    return ConvertCDGError(m_dll->CDG_Option(m_instance, 0, 1, 0, 0));
}

void CCDG::DeleteResult(CDG_KIND kind)
{
    Result& r = m_result[kind - 1];
    // Freed with Mem_Free, matching the Mem_Alloc copy.
    if (r.data != nullptr) Mem_Free(r.data);
    r.data = nullptr;
    r.size = 0;
}

void CCDG::DeleteInstance()
{
    if (m_instance != nullptr && m_dll != nullptr) m_dll->CDG_DeleteInstance(m_instance);
    m_instance = nullptr;
}
