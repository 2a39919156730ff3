#pragma once

// tan(x) for 0 <= x < pi/2 as a quotient numerator / denominator, without
// the division, for formulas that divide by something else anyway: a
// filter's coefficients written with n / d in place of tan(x) need one
// division in all.
//
// On 0..pi/4, tan(x) = x + x z P(z) / Q(z) with z = x^2 (a rational
// approximation with a relative error near 1e-16); above pi/4 the same is
// applied to pi/2 - x and the quotient turned upside down. The quotient is
// within a few units in the last place of std::tan over the whole range.
struct TangentRatio
{
    double numerator;
    double denominator;

    static constexpr double kQuarterPi = 0.78539816339744830962;
    // pi / 2 split into a double and the remainder, so that pi/2 - x
    // keeps its relative accuracy.
    static constexpr double kHalfPiHigh = 1.5707963267948966;
    static constexpr double kHalfPiLow = 6.123233995736766e-17;
    // tan(x) = x + x z P(z) / Q(z), z = x^2, on 0..pi/4; Q is monic.
    static constexpr double P0 = -1.30936939181383777646e4;
    static constexpr double P1 = 1.15351664838587416140e6;
    static constexpr double P2 = -1.79565251976484877988e7;
    static constexpr double Q0 = 1.36812963470692954678e4;
    static constexpr double Q1 = -1.32089234440210967447e6;
    static constexpr double Q2 = 2.50083801823357915839e7;
    static constexpr double Q3 = -5.38695755929454629881e7;

    static TangentRatio of(double x)
    {
        const bool upper = x > kQuarterPi;
        const double y = upper ? (kHalfPiHigh - x) + kHalfPiLow : x;
        const double z = y * y;
        const double z2 = z * z;
        const double p = P0 * z2 + (P1 * z + P2);
        const double q = (z2 + Q0 * z + Q1) * z2 + (Q2 * z + Q3);
        const double n = y * (q + z * p);
        return upper ? TangentRatio { q, n } : TangentRatio { n, q };
    }
};
