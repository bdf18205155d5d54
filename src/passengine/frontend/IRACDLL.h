// Binder of the pass engine. The engine is linked into the library, so
// binding fills a table of its ten entry points; the path is only stored.
// Each member forwards to its entry and returns the result unchanged; an
// entry not in the library yet answers the engine's code for an
// unrecognised request (22 for a query, 20 for a setting).
#ifndef QZ_PASSENGINE_IRACDLL_H
#define QZ_PASSENGINE_IRACDLL_H

#include "passengine/frontend/IracTypes.h"
#include "platform/DLL.h"

struct IRACBinding {
    static constexpr int kBindError = -401;
    struct Procs {
        int (*StartJob)(IRAC_INSTANCE_DEF** instance, IRACS_IDENTIFIER* identifier, IRACS_PRINTDATA_INFO* printData,
                        IRACS_OPTION* option, IRACS_VALUE* value, QZF_COMMON* common);
        void (*EndJob)(IRAC_INSTANCE_DEF* instance);
        int (*StartPage)(IRAC_INSTANCE_DEF* instance, int leftOffset, int8_t* inkCodes);
        int (*EndPage)(IRAC_INSTANCE_DEF* instance);
        int (*DrawData)(IRAC_INSTANCE_DEF* instance, IRACS_RASTERDATA* data);
        void (*AbortJob)(IRAC_INSTANCE_DEF* instance);
        int (*GetValue)(void* instance, int key, void* value);
        int (*SetValue)(void* instance, int key, void* value);
        uint32_t (*DecompressResource)(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                                       uint32_t dstSize, const unsigned char* reserved, const QZF_COMMON* common);
        uint32_t (*GetResourceDataSize)(const unsigned char* data, uint32_t size, uint32_t* decodedSize);
    };
    // The library's own entries.
    static Procs Linked();
};

// Throws int -401 when binding fails.
class CIRACDLL : public CDLLBinder<IRACBinding> {
public:
    using CDLLBinder::CDLLBinder;

    int IRAC_StartJob(IRAC_INSTANCE_DEF** instance, IRACS_IDENTIFIER* identifier, IRACS_PRINTDATA_INFO* printData,
                      IRACS_OPTION* option, IRACS_VALUE* value, QZF_COMMON* common)
    {
        return m_proc.StartJob(instance, identifier, printData, option, value, common);
    }
    void IRAC_EndJob(IRAC_INSTANCE_DEF* instance) { m_proc.EndJob(instance); }
    int IRAC_StartPage(IRAC_INSTANCE_DEF* instance, int leftOffset, int8_t* inkCodes)
    {
        return m_proc.StartPage(instance, leftOffset, inkCodes);
    }
    int IRAC_EndPage(IRAC_INSTANCE_DEF* instance) { return m_proc.EndPage(instance); }
    int IRAC_DrawData(IRAC_INSTANCE_DEF* instance, IRACS_RASTERDATA* data) { return m_proc.DrawData(instance, data); }
    void IRAC_AbortJob(IRAC_INSTANCE_DEF* instance) { m_proc.AbortJob(instance); }
    int IRAC_GetValue(void* instance, int key, void* value)
    {
        return m_proc.GetValue ? m_proc.GetValue(instance, key, value) : kQueryUnrecognised;
    }
    int IRAC_SetValue(void* instance, int key, void* value)
    {
        return m_proc.SetValue ? m_proc.SetValue(instance, key, value) : kSettingUnrecognised;
    }
    uint32_t IRAC_DecompressResource(const unsigned char* src, uint32_t srcSize, unsigned char* dst, uint32_t dstSize,
                                     const unsigned char* reserved, const QZF_COMMON* common)
    {
        return m_proc.DecompressResource(src, srcSize, dst, dstSize, reserved, common);
    }
    uint32_t IRAC_GetResourceDataSize(const unsigned char* data, uint32_t size, uint32_t* decodedSize)
    {
        return m_proc.GetResourceDataSize(data, size, decodedSize);
    }

    static constexpr int kQueryUnrecognised = 22;
    static constexpr int kSettingUnrecognised = 20;
};

#endif
