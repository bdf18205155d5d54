// Maps a calibration core's code into the calling layer's range.
#ifndef QZ_CALIB_CALIBCODE_H
#define QZ_CALIB_CALIBCODE_H

#include <climits>
#include <cstdint>

// base - e, worked out in 64 bits: a code that would leave the int range
// gives the most negative int, and one that would come out 0 or positive
// (a negative core code at or beyond -base) gives base, so every nonzero
// core code stays a failure of the layer.
inline int CalibLayerCode(int base, int e)
{
    const int64_t v = int64_t{base} - e;
    if (v >= 0) return base;
    return v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

#endif
