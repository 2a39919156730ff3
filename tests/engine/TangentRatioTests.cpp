#include "engine/TangentRatio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;

double relativeError(double x)
{
    const TangentRatio t = TangentRatio::of(x);
    const double reference = std::tan(x);
    return std::fabs(t.numerator / t.denominator - reference) / reference;
}
} // namespace

// Over the whole range the filters use, 1e-9 to 0.49 pi (dense on a linear
// and on a logarithmic scale, and on both sides of pi/4 where the method
// changes), the quotient stays within a few units in the last place of
// std::tan.
TEST(TangentRatio, MatchesTheLibraryTangentOverTheFilterRange)
{
    const double lowest = 1.0e-9;
    const double highest = 0.49 * kPi;
    double worst = 0.0;
    double worstAt = 0.0;
    auto check = [&](double x) {
        const double e = relativeError(x);
        if (!(e <= worst))
        {
            worst = e;
            worstAt = x;
        }
    };
    const int steps = 400000;
    for (int i = 0; i <= steps; ++i)
    {
        check(lowest + (highest - lowest) * i / steps);
        check(lowest * std::pow(highest / lowest, (double) i / steps));
    }
    double below = kPi / 4.0;
    double above = kPi / 4.0;
    for (int i = 0; i < 1000; ++i)
    {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1.0);
        check(below);
        check(above);
    }
    EXPECT_LE(worst, 1.0e-15) << "at " << worstAt;
}

TEST(TangentRatio, BothPartsPositiveAndFinite)
{
    for (double x : { 1.0e-9, 0.1, kPi / 4.0, 1.0, 0.49 * kPi })
    {
        const TangentRatio t = TangentRatio::of(x);
        EXPECT_TRUE(std::isfinite(t.numerator) && std::isfinite(t.denominator)) << x;
        EXPECT_GT(t.numerator / t.denominator, 0.0) << x;
    }
}
