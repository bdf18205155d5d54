// The pass engine's entry functions: job and page lifecycle and line
// hand-over. IRAC_StartJob checks the host's records, builds the engine's
// own copies and callback table and starts one of two engines; every later
// call dispatches on the instance's mode byte.
#ifndef QZ_PASSENGINE_IRACENTRY_H
#define QZ_PASSENGINE_IRACENTRY_H

#include "passengine/frontend/IracTypes.h"
#include "qz_export.h"

QZ_EXPORT int IRAC_StartJob(IRAC_INSTANCE_DEF** instance, IRACS_IDENTIFIER* identifier,
                            IRACS_PRINTDATA_INFO* printData, IRACS_OPTION* option, IRACS_VALUE* value,
                            QZF_COMMON* common);
QZ_EXPORT void IRAC_EndJob(IRAC_INSTANCE_DEF* instance);
QZ_EXPORT int IRAC_StartPage(IRAC_INSTANCE_DEF* instance, int leftOffset, int8_t* inkCodes);
QZ_EXPORT int IRAC_EndPage(IRAC_INSTANCE_DEF* instance);
QZ_EXPORT int IRAC_DrawData(IRAC_INSTANCE_DEF* instance, IRACS_RASTERDATA* data);
QZ_EXPORT void IRAC_AbortJob(IRAC_INSTANCE_DEF* instance);
// Value queries and settings by key, routed to the engine behind the
// instance: 22 (query) or 20 (setting) for a null instance or record, or a
// key that engine lacks; otherwise the handler's status.
QZ_EXPORT int IRAC_GetValue(void* instance, int key, void* record);
QZ_EXPORT int IRAC_SetValue(void* instance, int key, void* value);

// Fills the engine table from the host table (host slots 14 and 15 become
// engine slots 14 and 15).
void IRAC_MakeEngineCallbacks(const QZF_COMMON& host, IRACS_ENGINE_CALLBACKS* engine);

// The entries of one engine: the band engine's (kIcmEngineEntries) and the
// direct band engine's (kStmEngineEntries).
struct IRAC_ENGINE_ENTRIES {
  int (*StartJob)(IRAC_INSTANCE_DEF** instance, const IRAC_JOB_IDENTITY* identity,
                  const IRAC_PRINTDATA* printData, const IRAC_OPTION_COPY* option, IRAC_VALUE_BLOCK* value,
                  const IRACS_ENGINE_CALLBACKS* callbacks);
  void (*EndJob)(IRAC_INSTANCE_DEF* instance);
  int (*StartPage)(IRAC_INSTANCE_DEF* instance, int leftOffset, int8_t* inkCodes);
  int (*EndPage)(IRAC_INSTANCE_DEF* instance);
  int (*DrawData)(IRAC_INSTANCE_DEF* instance, const IRAC_DRAWDATA* data);
  void (*AbortJob)(IRAC_INSTANCE_DEF* instance);
};

// The entries in force for a mode byte (0 band engine, anything else the
// direct band engine).
const IRAC_ENGINE_ENTRIES& IRAC_GetEngineEntries(uint8_t mode);
// Test hook: replaces the entries of a mode; null restores the built-in ones.
void IRAC_SetEngineEntriesForTest(uint8_t mode, const IRAC_ENGINE_ENTRIES* entries);

#endif
