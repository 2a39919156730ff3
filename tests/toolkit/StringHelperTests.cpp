/*
 * Table tests for the number-to-text helpers, covering percentages, frequencies and times. Each
 * case is checked against the exact string expected, including NaN, infinity, negatives and values
 * that round across a unit or precision boundary. The last test installs a global locale with a
 * decimal comma and expects unchanged output, so the helpers' formatting must not follow
 * std::locale::global.
 */
#include <gtest/gtest.h>

#include "toolkit/QVStringHelper.h"

#include <locale>
#include <limits>

namespace
{
struct PercentCase { float factor; const char* text; };
struct HzCase { float hertz; int decimals; const char* text; };
struct TimeCase { float seconds; const char* text; };

// NaN is expected to print as zero in every helper.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (StringHelper, PercentFromFactor)
{
    // The decimals follow the size: 10% and up gets none, below that one, below 1% two, and
    // negatives two. 0.0999 rounds up to 10.0% yet keeps the single decimal its size chose.
    const PercentCase cases[] = {
        { 1.0f, "100%" },     { 0.5f, "50%" },     { 0.999f, "99%" },   { 0.05f, "5.0%" },
        { 0.005f, "0.50%" },  { 0.0f, "0.00%" },   { 1.5f, "150%" },    { 0.1f, "10%" },
        { 0.0999f, "10.0%" }, { -0.25f, "-25.00%" }, { notANumber, "0.00%" },   { 17179869184.0f, "1717986918400%" },
        { std::numeric_limits<float>::infinity(), "inf%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QVStringHelper::GetPercentFromFactor (c.factor, false), juce::String (c.text)) << "factor " << c.factor;
}

TEST (StringHelper, HzString)
{
    const HzCase cases[] = {
        { 440.0f, 1, "440.0 Hz" },   { 999.99f, 2, "999.99 Hz" }, { 1000.0f, 1, "1.0 kHz" },
        { 12345.0f, 2, "12.35 kHz" }, { 0.5f, 2, "0.50 Hz" },      { notANumber, 1, "0.0 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QVStringHelper::getHzString (c.hertz, c.decimals), juce::String (c.text)) << "hertz " << c.hertz;
}

TEST (StringHelper, TimeStringFromSeconds)
{
    // Below one second the result is in milliseconds, below 10 s it has three decimals, then two.
    // 0.9996 gives 1000 ms and 9.9999 gives 10.000 s, so the unit and decimals are picked before
    // rounding.
    const TimeCase cases[] = {
        { 0.05f, "50.0 ms" }, { 0.1f, "100 ms" },   { 0.9996f, "1000 ms" }, { 0.5004f, "500 ms" },
        { 1.0f, "1.000 s" },  { 9.9999f, "10.000 s" }, { 10.0f, "10.00 s" }, { 125.0f, "125.00 s" },
        { 0.0f, "0.0 ms" },   { notANumber, "0.0 ms" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QVStringHelper::GetTimeStringFromSeconds (c.seconds), juce::String (c.text)) << "seconds " << c.seconds;
}

TEST (StringHelper, DecimalPointIgnoresTheGlobalLocale)
{
    // A host may install a locale with a decimal comma and digit grouping.
    struct CommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    // The locale takes ownership of the new facet. The previous locale is restored right after the
    // four calls, so later tests do not run under the comma locale.
    const std::locale previous = std::locale::global (std::locale (std::locale::classic(), new CommaPunct));
    const juce::String hz = QVStringHelper::getHzString (1234.5f, 1);
    const juce::String time = QVStringHelper::GetTimeStringFromSeconds (125.0f);
    const juce::String percent = QVStringHelper::GetPercentFromFactor (0.05f, false);
    const juce::String fixed = QVStringHelper::GetFixedString (-99.96, 1);
    std::locale::global (previous);

    EXPECT_EQ (hz, "1.2 kHz");
    EXPECT_EQ (time, "125.00 s");
    EXPECT_EQ (percent, "5.0%");
    EXPECT_EQ (fixed, "-100.0");
}
