/* Export marker for the library's C interface functions. */
#ifndef QZ_EXPORT_H
#define QZ_EXPORT_H

#ifdef __cplusplus
#define QZ_EXTERN_C extern "C"
#else
#define QZ_EXTERN_C
#endif

#define QZ_EXPORT QZ_EXTERN_C __attribute__((visibility("default")))

#endif
