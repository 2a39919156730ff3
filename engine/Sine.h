#pragma once

#include <cmath>

// sin of a float, inline and without a library call, for the oscillators of
// the voice. Worked out in double (quarter-turn reduction, then the sine or
// cosine polynomial of the remainder, each with a relative error near 1e-16)
// and rounded to float once, so the result is the float nearest the true sine
// but for the rarest of ties, like std::sin's. Arguments beyond +-8 (and NaN
// and infinities) go to std::sin.
struct Sine
{
    static float of(float x)
    {
        const double xd = (double) x;
        if (!(std::fabs(xd) < 8.0))
            return std::sin(x);

        constexpr double kTwoOverPi = 0.63661977236758134308;
        // pi / 2 as a double and the remainder; the first times a whole
        // number of quarter turns is exact for the even numbers, at which
        // the sine crosses zero.
        constexpr double kHalfPiHigh = 1.5707963267948966;
        constexpr double kHalfPiLow = 6.123233995736766e-17;
        constexpr double S0 = 1.58962301576546568060e-10;
        constexpr double S1 = -2.50507477628578072866e-8;
        constexpr double S2 = 2.75573136213857245213e-6;
        constexpr double S3 = -1.98412698295895385996e-4;
        constexpr double S4 = 8.33333333332211858878e-3;
        constexpr double S5 = -1.66666666666666307295e-1;
        constexpr double C0 = -1.13585365213876817300e-11;
        constexpr double C1 = 2.08757008419747316778e-9;
        constexpr double C2 = -2.75573141792967388112e-7;
        constexpr double C3 = 2.48015872888517045348e-5;
        constexpr double C4 = -1.38888888888730564116e-3;
        constexpr double C5 = 4.16666666666665929218e-2;

        // The nearest whole number of quarter turns: adding and taking away
        // 1.5 x 2^52 rounds to an integer (double has no bits left for the
        // fraction there).
        constexpr double kRoundingShift = 6755399441055744.0;
        const double quarterTurns = (xd * kTwoOverPi + kRoundingShift) - kRoundingShift;
        const int k = (int) quarterTurns;
        const double r = (xd - quarterTurns * kHalfPiHigh) - quarterTurns * kHalfPiLow;  // -pi/4..pi/4

        // The polynomials in z are summed in pairs (z^2 and z^4 worked out
        // alongside) rather than by Horner's rule, for a shorter chain of
        // dependent operations. Only the one the quarter needs is worked out.
        const double z = r * r;
        const double z2 = z * z;
        const double z4 = z2 * z2;
        double v;
        if (k & 1)
            v = (1.0 - 0.5 * z) + z2 * ((C4 * z + C5) + z2 * (C2 * z + C3) + z4 * (C0 * z + C1));
        else
            v = r + (r * z) * ((S4 * z + S5) + z2 * (S2 * z + S3) + z4 * (S0 * z + S1));
        return (float) ((k & 2) ? -v : v);
    }
};
