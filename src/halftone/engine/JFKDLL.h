// Binder of the halftone engine. The engine is linked into the library, so
// binding fills a table of its fourteen entry points, and of the library's
// own instance maker that shares colour LUTs; the path is only stored. The binder also holds the host callback table that every engine
// instance of the job copies. Each member forwards to its entry and returns
// the entry's result unchanged.
#ifndef QZ_HALFTONE_JFKDLL_H
#define QZ_HALFTONE_JFKDLL_H

#include <cstdint>

#include "jfk_engine.h"
#include "platform/DLL.h"

struct JFKBinding {
    static constexpr int kBindError = -206;
    // The entry points in binding order.
    struct Procs {
        uint32_t (*GetDefaultValue)(_JFK_OPTION_INFO* option);
        int32_t (*GetOutputColorOrderRough)(uint32_t inkSetId, signed char* codes,
                                            const _JFK_CALLBACK_FUNC* callbacks);
        uint32_t (*CreateInstance)(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                   const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks,
                                   uint32_t jobMode);
        void (*DeleteInstance)(void* handle);
        uint32_t (*SetBRSFunc)(void* handle, const _JFK_BRS_FUNC* brs);
        uint32_t (*StartPage)(void* handle, int* positions);
        uint32_t (*Halftone)(void* handle, unsigned char** out, int* anyDot, unsigned char** in,
                             unsigned char** intent, int pixels, int left, int lines, int lineNumber);
        uint32_t (*ConvertColor)(void* handle, unsigned char** ink, int* leftOut, int* widthOut, unsigned char** in,
                                 unsigned char** intent, int pixels, int left, int lines, int lineNumber);
        uint32_t (*EndPage)(void* handle);
        int32_t (*GetOutputColorOrder)(void* handle, signed char* codes);
        uint32_t (*GetOutputBufferSize)(void* handle, int* sizes);
        uint32_t (*GetDotCount)(void* handle, unsigned int* counts, int scale);
        uint32_t (*GetSlut)(void* handle, unsigned char** data, int* size);
        uint32_t (*ResetSwitchingPos)(void* handle, int* positions);
        // Not an engine entry: an instance made as `source` was, reading its
        // colour LUTs (null in a table that cannot share them).
        uint32_t (*CreateInstanceReadingLuts)(void** handle, void* source);
    };
    // The library's own entries.
    static Procs Linked();
};

// Throws int -206 when binding fails.
class CJFKDLL : public CDLLBinder<JFKBinding> {
public:
    explicit CJFKDLL(const char* path);

    uint32_t JFK_GetDefaultValue(_JFK_OPTION_INFO* option) { return m_proc.GetDefaultValue(option); }
    // The context goes to callback slot 4 first; a null code buffer is
    // replaced by a zeroed scratch area (the count is still returned).
    int32_t JFK_GetOutputColorOrderRough(uint32_t inkSetId, signed char* codes, void* userContext);
    // The context goes to callback slot 4 first; the instance copies the table.
    uint32_t JFK_CreateInstance(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                const _JFK_OPTION_INFO* option, void* userContext, uint32_t jobMode)
    {
        m_callback.pvUserContext = userContext;
        return m_proc.CreateInstance(handle, image, halftone, option, &m_callback, jobMode);
    }
    // Another instance made as `source` was, reading its colour LUTs rather
    // than building them; 1 (no instance) when the bound table cannot share.
    uint32_t CreateInstanceReadingLuts(void** handle, void* source)
    {
        if (m_proc.CreateInstanceReadingLuts == nullptr) return 1;
        return m_proc.CreateInstanceReadingLuts(handle, source);
    }
    void JFK_DeleteInstance(void* handle) { m_proc.DeleteInstance(handle); }
    uint32_t JFK_SetBRSFunc(void* handle, const _JFK_BRS_FUNC* brs) { return m_proc.SetBRSFunc(handle, brs); }
    uint32_t JFK_StartPage(void* handle, int* positions) { return m_proc.StartPage(handle, positions); }
    uint32_t JFK_Halftone(void* handle, unsigned char** out, int* anyDot, unsigned char** in, unsigned char** intent,
                          int pixels, int left, int lines, int lineNumber)
    {
        return m_proc.Halftone(handle, out, anyDot, in, intent, pixels, left, lines, lineNumber);
    }
    uint32_t JFK_ConvertColor(void* handle, unsigned char** ink, int* leftOut, int* widthOut, unsigned char** in,
                              unsigned char** intent, int pixels, int left, int lines, int lineNumber)
    {
        return m_proc.ConvertColor(handle, ink, leftOut, widthOut, in, intent, pixels, left, lines, lineNumber);
    }
    uint32_t JFK_EndPage(void* handle) { return m_proc.EndPage(handle); }
    // A null code buffer is replaced by a zeroed scratch area.
    int32_t JFK_GetOutputColorOrder(void* handle, signed char* codes);
    // Stores the row size of colour 0 (all colours share it) when the engine
    // answers 0; on failure size is left as it was.
    uint32_t JFK_GetOutputBufferSize(void* handle, int* size);
    uint32_t JFK_GetDotCount(void* handle, unsigned int* counts, int scale)
    {
        return m_proc.GetDotCount(handle, counts, scale);
    }
    uint32_t JFK_GetSlut(void* handle, unsigned char** data, int* size) { return m_proc.GetSlut(handle, data, size); }
    uint32_t JFK_ResetSwitchingPos(void* handle, int* positions) { return m_proc.ResetSwitchingPos(handle, positions); }

    const _JFK_CALLBACK_FUNC& Callbacks() const { return m_callback; }

private:
    _JFK_CALLBACK_FUNC m_callback{};
};

#endif
