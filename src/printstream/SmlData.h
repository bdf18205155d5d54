// Dot counts of one ink plane, in thousands of dots: small, medium and large
// dots. Arrays of these are 12 bytes per plane.
#ifndef QZ_PRINTSTREAM_SMLDATA_H
#define QZ_PRINTSTREAM_SMLDATA_H

#include <cstdint>

struct tagSMLDATA {
    uint32_t ulSmall;
    uint32_t ulMedium;
    uint32_t ulLarge;
};
static_assert(sizeof(tagSMLDATA) == 12, "tagSMLDATA");

#endif
