#pragma once

#include "engine/TangentRatio.h"

#include <initializer_list>
#include <limits>

// Two-pole low-pass whose coefficients follow cutoff, damping and sample rate
// on every call (all arithmetic in double); they are computed again only when
// one of the three has changed since the last call. Used by the voices and by
// the delay path of the effects chain.
struct Biquad
{
    double cutoff = 1000.0;
    double damping = 1.0;
    double sampleRate = 88200.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    // Filters one sample; the result is rounded to float. The cutoff is kept
    // strictly inside (0, sampleRate / 2) and the damping above zero, so the
    // filter stays stable whatever it is given.
    float process(double input)
    {
        prepare();
        return filter(input);
    }
    // The two halves of process: the coefficients for the current cutoff,
    // damping and rate, then one sample through the filter. Preparing early
    // lets the coefficients be worked out while other work goes on.
    void prepare()
    {
        const double fc = cutoff;
        const double d = damping;
        const double fs = sampleRate;
        // A NaN setting never compares equal, so it is computed (and clamped) anew.
        if (fc != coefficientsCutoff || d != coefficientsDamping || fs != coefficientsRate)
            computeCoefficients(fc, d, fs);
    }
    bool settingsChanged() const
    {
        return cutoff != coefficientsCutoff || damping != coefficientsDamping || sampleRate != coefficientsRate;
    }
    // prepare for two filters at once, the two sets of coefficients worked
    // out side by side in one register pair: the same operations in the same
    // order as prepare's, and so the same coefficients.
    static void preparePair(Biquad& first, Biquad& second)
    {
        const bool firstChanged = first.settingsChanged();
        const bool secondChanged = second.settingsChanged();
        if (!firstChanged || !secondChanged)
        {
            if (firstChanged)
                first.computeCoefficients(first.cutoff, first.damping, first.sampleRate);
            if (secondChanged)
                second.computeCoefficients(second.cutoff, second.damping, second.sampleRate);
            return;
        }
#if defined(__GNUC__)
        computeCoefficientPair(first, second);
#else
        first.computeCoefficients(first.cutoff, first.damping, first.sampleRate);
        second.computeCoefficients(second.cutoff, second.damping, second.sampleRate);
#endif
    }
    float filter(double input)
    {
        // The history terms first: the input is usually the last thing ready.
        const float out = (float) (b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 + b0 * input);
        x2 = x1;
        x1 = input;
        y2 = y1;
        y1 = out;
        return out;
    }
    void clearHistory() { x1 = x2 = y1 = y2 = 0.0; }

private:
    static constexpr double kPi = 3.141592653589793;
    // Bounds of the normalised angular cutoff pi * fc / fs: above zero (tan 0
    // would give an infinite c) and below pi / 2 (tan turns negative beyond
    // Nyquist and the filter becomes unstable).
    static constexpr double kMinAngle = 1.0e-9;
    static constexpr double kMaxAngle = kPi * 0.49;
    static constexpr double kMinDamping = 1.0e-3;

    void computeCoefficients(double fc, double d, double fs)
    {
        if (fs != coefficientsRate)
            inverseRate = 1.0 / fs;
        coefficientsCutoff = fc;
        coefficientsDamping = d;
        coefficientsRate = fs;

        double angle = kPi * fc * inverseRate;
        if (!(angle > kMinAngle))
            angle = kMinAngle;
        else if (angle > kMaxAngle)
            angle = kMaxAngle;
        if (!(d > kMinDamping))
            d = kMinDamping;

        // With c = 1 / tan(angle) the filter is
        //   a0 = 1 / (d c + 1 + c^2), b0 = a0, b1 = 2 a0, b2 = a0,
        //   a1 = 2 (1 - c^2) a0, a2 = (1 - d c + c^2) a0;
        // the same written with tan(angle) = n / m (every term times n^2)
        // needs one division and no tangent.
        const TangentRatio t = TangentRatio::of(angle);
        const double nn = t.numerator * t.numerator;
        const double mm = t.denominator * t.denominator;
        const double dnm = d * t.numerator * t.denominator;
        const double scale = 1.0 / (nn + dnm + mm);
        setCoefficients(nn * scale, 2.0 * (nn - mm) * scale, (nn - dnm + mm) * scale);
    }

#if defined(__GNUC__)
    // Two doubles in one SSE2 register; arithmetic and comparisons work on
    // both lanes, a comparison giving an all-ones or all-zeros lane.
    typedef double DoublePair __attribute__((vector_size(16)));

    // computeCoefficients for both filters, lane 0 the first, lane 1 the second.
    static void computeCoefficientPair(Biquad& first, Biquad& second)
    {
        for (Biquad* f : { &first, &second })
        {
            if (f->sampleRate != f->coefficientsRate)
                f->inverseRate = 1.0 / f->sampleRate;
            f->coefficientsCutoff = f->cutoff;
            f->coefficientsDamping = f->damping;
            f->coefficientsRate = f->sampleRate;
        }
        // The constants as pairs. Not const: so the compiler loads each
        // pair whole, as an operand, rather than building it from a single
        // double with two instructions. Never written.
        struct Pairs
        {
            DoublePair pi, minAngle, maxAngle, minDamping, quarterPi, halfPiHigh, halfPiLow;
            DoublePair p0, p1, p2, q0, q1, q2, q3, one, two;
        };
        alignas(16) static Pairs k = {
            { kPi, kPi }, { kMinAngle, kMinAngle }, { kMaxAngle, kMaxAngle }, { kMinDamping, kMinDamping },
            { TangentRatio::kQuarterPi, TangentRatio::kQuarterPi }, { TangentRatio::kHalfPiHigh, TangentRatio::kHalfPiHigh },
            { TangentRatio::kHalfPiLow, TangentRatio::kHalfPiLow }, { TangentRatio::P0, TangentRatio::P0 },
            { TangentRatio::P1, TangentRatio::P1 }, { TangentRatio::P2, TangentRatio::P2 }, { TangentRatio::Q0, TangentRatio::Q0 },
            { TangentRatio::Q1, TangentRatio::Q1 }, { TangentRatio::Q2, TangentRatio::Q2 }, { TangentRatio::Q3, TangentRatio::Q3 },
            { 1.0, 1.0 }, { 2.0, 2.0 },
        };
        const DoublePair fc = { first.cutoff, second.cutoff };
        const DoublePair inverseRate = { first.inverseRate, second.inverseRate };
        DoublePair d = { first.damping, second.damping };

        DoublePair angle = k.pi * fc * inverseRate;
        angle = !(angle > k.minAngle) ? k.minAngle : angle;
        angle = angle > k.maxAngle ? k.maxAngle : angle;
        d = !(d > k.minDamping) ? k.minDamping : d;

        // TangentRatio::of, lane by lane.
        const auto upper = angle > k.quarterPi;
        const DoublePair y = upper ? (k.halfPiHigh - angle) + k.halfPiLow : angle;
        const DoublePair z = y * y;
        const DoublePair z2 = z * z;
        const DoublePair p = k.p0 * z2 + (k.p1 * z + k.p2);
        const DoublePair q = (z2 + k.q0 * z + k.q1) * z2 + (k.q2 * z + k.q3);
        const DoublePair n = y * (q + z * p);
        const DoublePair numerator = upper ? q : n;
        const DoublePair denominator = upper ? n : q;

        const DoublePair nn = numerator * numerator;
        const DoublePair mm = denominator * denominator;
        const DoublePair dnm = d * numerator * denominator;
        const DoublePair scale = k.one / (nn + dnm + mm);
        const DoublePair b0 = nn * scale;
        const DoublePair a1 = k.two * (nn - mm) * scale;
        const DoublePair a2 = (nn - dnm + mm) * scale;
        first.setCoefficients(b0[0], a1[0], a2[0]);
        second.setCoefficients(b0[1], a1[1], a2[1]);
    }
#endif

    void setCoefficients(double newB0, double newA1, double newA2)
    {
        b0 = newB0;
        b1 = 2.0 * newB0;
        b2 = newB0;
        a1 = newA1;
        a2 = newA2;
    }

    // The cutoff, damping and sample rate the coefficients were computed
    // from; NaN at first, so that the first call computes them.
    double coefficientsCutoff = std::numeric_limits<double>::quiet_NaN();
    double coefficientsDamping = std::numeric_limits<double>::quiet_NaN();
    double coefficientsRate = std::numeric_limits<double>::quiet_NaN();
    double inverseRate = 0.0;  // 1 / coefficientsRate
};
