#pragma once

#include <cmath>

// v limited to 0..1, with NaN taken as 0 (std::clamp would pass NaN on).
inline float QVClampUnit (float v) noexcept
{
    if (std::isnan (v) || v < 0.0f)
        return 0.0f;

    return v > 1.0f ? 1.0f : v;
}
