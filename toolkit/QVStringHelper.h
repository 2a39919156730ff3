#pragma once

#include <juce_core/juce_core.h>

// Short value texts for tooltips. Numbers are written with "." as decimal
// point whatever the locale. A NaN argument is taken as 0.
class QVStringHelper
{
public:
    // 1 -> "100%", 0.5 -> "50%" (truncated), 0.05 -> "5.0%", 0.005 -> "0.50%".
    static juce::String GetPercentFromFactor (float factor, bool = false);
    // 440, 1 -> "440.0 Hz"; 12345, 2 -> "12.35 kHz".
    static juce::String getHzString (float hertz, int decimals);
    // 0.05 -> "50.0 ms", 0.5 -> "500 ms", 1 -> "1.000 s", 10 -> "10.00 s".
    static juce::String GetTimeStringFromSeconds (float seconds);
    // value with exactly `decimals` digits after the point (0 to 30),
    // correctly rounded: 6.0206, 2 -> "6.02"; -99.96, 1 -> "-100.0".
    static juce::String GetFixedString (double value, int decimals);
};
