// The halftone engine's error record: one per process, shared by every
// engine instance (and so by the hybrid-parallel workers). It keeps the
// first non-zero internal code until it is cleared.
#ifndef QZ_HALFTONE_JFKERRORINFO_H
#define QZ_HALFTONE_JFKERRORINFO_H

#include <cstdint>

// A non-zero code is stored only while the record holds 0 (the first error
// wins, also when several threads report at once); 0 clears the record.
void JFKSetErrorInfo(uint32_t code);
// Returns the stored code; writes the record's text (always empty) when str
// is non-null.
uint32_t JFKGetErrorInfo(char** str);

#endif
