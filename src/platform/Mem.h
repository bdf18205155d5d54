// Memory and string services of the job core. The job objects, the command
// and band code allocate through these; the pass engine receives some of
// them in its callback table.
#ifndef QZ_PLATFORM_MEM_H
#define QZ_PLATFORM_MEM_H

#include <cstddef>

// Zeroed allocation; size 0 or negative gives null.
void* Mem_Alloc(int size);
// Test seam: the allocation `n` calls of Mem_Alloc from now (0: the next one)
// fails as if memory had run out; -1 switches the failure off. Returns the
// calls that were still left before the failure: -1 once it has happened
// (or when none was set).
long Mem_FailAllocationForTest(long n);
// Frees a non-null pointer; returns 1.
int Mem_Free(void* p);
void* Mem_Copy(void* dst, const void* src, int n);
void* Mem_Copy2(void* dst, const void* src, int n);
void Mem_Zero(void* p, int n);
void Mem_Set(void* p, unsigned value, unsigned n);
void Mem_Move(void* dst, const void* src, unsigned n);
// size 0 gives null and leaves p allocated.
void* Mem_Realloc(void* p, unsigned size);

// Stores strlen(s) in *out and returns 1 (limit is not applied).
int String_Length(const char* s, int limit, size_t* out);
// Copies the whole string with its terminator and returns 1 (size is not applied).
int String_Copy(char* dst, unsigned size, const char* src);

#endif
