/* Host callback table of the pass engine and of the banding-correction core:
   19 pointer slots in a fixed order. The engine reorders it into its own
   table; every engine module allocates, fills, searches, fetches resources
   and sends bytes only through it. */
#ifndef QZ_QZF_COMMON_H
#define QZ_QZF_COMMON_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagQZF_COMMON {
    void* (*Alloc)(int size);                                   /* 0: zero-filled block or null */
    void* (*Realloc)(void* block, uint32_t size);               /* 1 */
    int (*Free)(void* block);                                   /* 2 */
    void* (*Copy)(void* to, const void* from, int n);           /* 3 */
    void (*Move)(void* to, const void* from, uint32_t n);       /* 4: overlap allowed */
    void (*Fill)(void* to, uint32_t byte, uint32_t n);          /* 5 */
    int (*Search)(const void* bytes, int n);                    /* 6: first nonzero byte */
    int (*ReverseSearch)(const void* bytes, int n);             /* 7: zero bytes at the end */
    int (*Send)(void* context, unsigned char* bytes, uint32_t length, int flush); /* 8: nonzero = success */
    void* SendContext;                                          /* 9 */
    void* (*GetResource)(void* context, int id);                /* 10: owned buffer or null */
    void* ResourceContext;                                      /* 11 */
    void (*FreeResource)(void* context, void* buffer);          /* 12 */
    void (*DebugLog)(const char* format, ...);                  /* 13 */
    /* 14: complement notification (code, record, the engine's own table):
       nonzero = accepted. 15: loss-nozzle query (0, 0, where to store the
       address of the host's loss-nozzle list, three values passed through):
       nonzero = answered. Both may stay null; the missing-nozzle complement
       then cannot be switched on. */
    uint8_t (*ComplementNotify)(int code, void* record, const void* table);
    uint8_t (*LossNozzleQuery)(int a, int b, void** list, int c, int d, int e);
    void* Reserved[2];                                          /* 16-17: not read */
    void* ResourceContext2;                                     /* 18 */
} QZF_COMMON;

#ifdef __cplusplus
}
#endif

#endif
