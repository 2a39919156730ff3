#include "toolkit/QVStringHelper.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
// value in fixed-point notation with exactly `decimals` digits after the
// point, correctly rounded, with "." as decimal point. juce::String (double, N)
// writes through a stream that takes the process's global C++ locale, which a
// host may have set to one with a decimal comma; this one is pinned to the
// classic locale.
juce::String fixed (double value, int decimals)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << std::fixed << std::setprecision (juce::jlimit (0, 30, decimals)) << value;
    return juce::String (out.str());
}

float finiteOrZeroIfNaN (float v)
{
    return std::isnan (v) ? 0.0f : v;
}

// Truncates toward zero to a whole number in plain decimal digits, also
// beyond the range of the integer types (where a cast would be undefined).
juce::String truncatedInteger (float v)
{
    if (std::abs (v) < 9.0e18f)
        return juce::String ((juce::int64) v);

    if (! std::isfinite (v))
        return v > 0 ? "inf" : "-inf";

    return fixed (std::trunc ((double) v), 0);
}

juce::String roundedInteger (float v)
{
    return truncatedInteger (std::roundf (v));
}
} // namespace

juce::String QVStringHelper::GetPercentFromFactor (float factor, bool)
{
    factor = finiteOrZeroIfNaN (factor);

    if (factor == 1.0f)
        return "100%";

    const float percent = factor * 100.0f;

    if (factor < 0.01f)
        return fixed (percent, 2) + "%";

    if (factor < 0.1f)
        return fixed (percent, 1) + "%";

    return truncatedInteger (percent) + "%";
}

juce::String QVStringHelper::getHzString (float hertz, int decimals)
{
    hertz = finiteOrZeroIfNaN (hertz);

    if (hertz >= 1000.0f)
        return fixed (hertz * 0.001f, decimals) + " kHz";

    return fixed (hertz, decimals) + " Hz";
}

juce::String QVStringHelper::GetTimeStringFromSeconds (float seconds)
{
    seconds = finiteOrZeroIfNaN (seconds);

    if (seconds < 0.1f)
        return fixed (seconds * 1000.0f, 1) + " ms";

    if (seconds < 1.0f)
        return roundedInteger (seconds * 1000.0f) + " ms";

    if (seconds < 10.0f)
        return fixed (seconds, 3) + " s";

    return fixed (seconds, 2) + " s";
}

juce::String QVStringHelper::GetFixedString (double value, int decimals)
{
    return fixed (value, decimals);
}
