#pragma once
#include <cmath>

// Index into LFOHostMultMap / TimeMultMap for the real value of a "length
// multiplier" parameter: rounded half away from zero and kept to 0..5, the
// reach of the parameter's real range (a stray value never indexes outside
// the tables).
inline int lengthMultiplierIndex(float realValue)
{
    if (!(realValue > 0.0f))
        return 0;
    if (realValue >= 5.0f)
        return 5;
    return (int) std::roundf(realValue);
}
