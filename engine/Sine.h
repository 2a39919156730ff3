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
    static constexpr double kTwoOverPi = 0.63661977236758134308;
    // pi / 2 as a double and the remainder; the first times a whole
    // number of quarter turns is exact for the even numbers, at which
    // the sine crosses zero.
    static constexpr double kHalfPiHigh = 1.5707963267948966;
    static constexpr double kHalfPiLow = 6.123233995736766e-17;
    static constexpr double S0 = 1.58962301576546568060e-10;
    static constexpr double S1 = -2.50507477628578072866e-8;
    static constexpr double S2 = 2.75573136213857245213e-6;
    static constexpr double S3 = -1.98412698295895385996e-4;
    static constexpr double S4 = 8.33333333332211858878e-3;
    static constexpr double S5 = -1.66666666666666307295e-1;
    static constexpr double C0 = -1.13585365213876817300e-11;
    static constexpr double C1 = 2.08757008419747316778e-9;
    static constexpr double C2 = -2.75573141792967388112e-7;
    static constexpr double C3 = 2.48015872888517045348e-5;
    static constexpr double C4 = -1.38888888888730564116e-3;
    static constexpr double C5 = 4.16666666666665929218e-2;

    // Adding and taking away 1.5 x 2^52 rounds to an integer (double has no
    // bits left for the fraction there); the integer is then the low bits
    // of the sum's pattern.
    static constexpr double kRoundingShift = 6755399441055744.0;

    static float of(float x)
    {
        const double xd = (double) x;
        if (!(std::fabs(xd) < 8.0))
            return std::sin(x);

        // The nearest whole number of quarter turns.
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

    // Sine::of(a) and Sine::of(b) at once, the two worked out side by side
    // in one register pair with the same operations, and so the same
    // results; both polynomials are worked out and the quarter picks one.
    static void ofPair(float a, float b, float& sineA, float& sineB)
    {
#if defined(__GNUC__)
        const double ad = (double) a;
        const double bd = (double) b;
        if (!(std::fabs(ad) < 8.0) || !(std::fabs(bd) < 8.0))
        {
            sineA = of(a);
            sineB = of(b);
            return;
        }
        typedef double DoublePair __attribute__((vector_size(16)));
        typedef long long IntegerPair __attribute__((vector_size(16)));
        typedef float FloatPair __attribute__((vector_size(8)));
        // The constants as pairs. Not const: so the compiler loads each
        // pair whole, as an operand, rather than building it from a single
        // double with two instructions. Never written.
        struct Pairs
        {
            DoublePair shift, twoOverPi, halfPiHigh, halfPiLow, one, half;
            DoublePair c0, c1, c2, c3, c4, c5, s0, s1, s2, s3, s4, s5;
        };
        alignas(16) static Pairs kPairs = {
            { kRoundingShift, kRoundingShift }, { kTwoOverPi, kTwoOverPi }, { kHalfPiHigh, kHalfPiHigh },
            { kHalfPiLow, kHalfPiLow }, { 1.0, 1.0 }, { 0.5, 0.5 }, { C0, C0 }, { C1, C1 }, { C2, C2 }, { C3, C3 },
            { C4, C4 }, { C5, C5 }, { S0, S0 }, { S1, S1 }, { S2, S2 }, { S3, S3 }, { S4, S4 }, { S5, S5 },
        };
        const DoublePair xd = { ad, bd };
        const DoublePair shift = kPairs.shift;
        const DoublePair shifted = xd * kPairs.twoOverPi + shift;
        const DoublePair quarterTurns = shifted - shift;
        const IntegerPair k = (IntegerPair) shifted;
        const DoublePair r = (xd - quarterTurns * kPairs.halfPiHigh) - quarterTurns * kPairs.halfPiLow;
        const DoublePair z = r * r;
        const DoublePair z2 = z * z;
        const DoublePair z4 = z2 * z2;
        const DoublePair c = (kPairs.one - kPairs.half * z)
                           + z2 * ((kPairs.c4 * z + kPairs.c5) + z2 * (kPairs.c2 * z + kPairs.c3) + z4 * (kPairs.c0 * z + kPairs.c1));
        const DoublePair s = r + (r * z) * ((kPairs.s4 * z + kPairs.s5) + z2 * (kPairs.s2 * z + kPairs.s3) + z4 * (kPairs.s0 * z + kPairs.s1));
        const IntegerPair odd = -(k & 1);  // all ones in the odd quarters
        const IntegerPair v = ((IntegerPair) c & odd) | ((IntegerPair) s & ~odd);
        const IntegerPair sign = (k & 2) << 62;  // the sign bit in quarters 2 and 3
        const FloatPair result = __builtin_convertvector((DoublePair) (v ^ sign), FloatPair);
        sineA = result[0];
        sineB = result[1];
#else
        sineA = of(a);
        sineB = of(b);
#endif
    }
};
