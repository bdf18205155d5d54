// The entry points the engine binding binds: each forwards to the JFK_
// function of the same name with the same arguments and result.
#include "jfk_engine.h"

// Each wrapper is a one-line forward; argument checks and result codes are those of the JFK_
// function it calls.
uint32_t A_QzhtJFK_GetDefaultValue(_JFK_OPTION_INFO* option) { return JFK_GetDefaultValue(option); }
// Takes an ink set id and callback table instead of a handle, so it needs no instance.
int32_t A_QzhtJFK_GetOutputColorOrderRough(uint32_t inkSetId, signed char* codes,
                                           const _JFK_CALLBACK_FUNC* callbacks) {
  return JFK_GetOutputColorOrderRough(inkSetId, codes, callbacks);
}
// The handle is written through the first argument by JFK_CreateInstance; every argument, jobMode
// included, passes on unchanged.
uint32_t A_QzhtJFK_CreateInstance(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                                  const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks,
                                  uint32_t jobMode) {
  return JFK_CreateInstance(handle, image, halftone, option, callbacks, jobMode);
}
// Returns nothing, so no result from the deletion reaches the caller.
void A_QzhtJFK_DeleteInstance(void* handle) { JFK_DeleteInstance(handle); }
uint32_t A_QzhtJFK_SetBRSFunc(void* handle, const _JFK_BRS_FUNC* brs) { return JFK_SetBRSFunc(handle, brs); }
uint32_t A_QzhtJFK_ResetSwitchingPos(void* handle, int* positions) {
  return JFK_ResetSwitchingPos(handle, positions);
}
uint32_t A_QzhtJFK_StartPage(void* handle, int* positions) { return JFK_StartPage(handle, positions); }
// out, in and intent are arrays of row pointers; pixels, left, lines and lineNumber describe the
// band and pass on unchanged.
uint32_t A_QzhtJFK_Halftone(void* handle, unsigned char** out, int* anyDot, unsigned char** in,
                            unsigned char** intent, int pixels, int left, int lines, int lineNumber) {
  return JFK_Halftone(handle, out, anyDot, in, intent, pixels, left, lines, lineNumber);
}
// leftOut and widthOut are outputs that receive the written range from JFK_ConvertColor.
uint32_t A_QzhtJFK_ConvertColor(void* handle, unsigned char** ink, int* leftOut, int* widthOut, unsigned char** in,
                                unsigned char** intent, int pixels, int left, int lines, int lineNumber) {
  return JFK_ConvertColor(handle, ink, leftOut, widthOut, in, intent, pixels, left, lines, lineNumber);
}
uint32_t A_QzhtJFK_EndPage(void* handle) { return JFK_EndPage(handle); }
int32_t A_QzhtJFK_GetOutputColorOrder(void* handle, signed char* codes) {
  return JFK_GetOutputColorOrder(handle, codes);
}
uint32_t A_QzhtJFK_GetOutputBufferSize(void* handle, int* sizes) { return JFK_GetOutputBufferSize(handle, sizes); }
uint32_t A_QzhtJFK_GetDotCount(void* handle, unsigned int* counts, int scale) {
  return JFK_GetDotCount(handle, counts, scale);
}
// data and size are outputs filled by JFK_GetSlut.
uint32_t A_QzhtJFK_GetSlut(void* handle, unsigned char** data, int* size) { return JFK_GetSlut(handle, data, size); }
