#pragma once

#include "engine/TangentRatio.h"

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
        b0 = nn * scale;
        b1 = 2.0 * b0;
        b2 = b0;
        a1 = 2.0 * (nn - mm) * scale;
        a2 = (nn - dnm + mm) * scale;
    }

    // The cutoff, damping and sample rate the coefficients were computed
    // from; NaN at first, so that the first call computes them.
    double coefficientsCutoff = std::numeric_limits<double>::quiet_NaN();
    double coefficientsDamping = std::numeric_limits<double>::quiet_NaN();
    double coefficientsRate = std::numeric_limits<double>::quiet_NaN();
    double inverseRate = 0.0;  // 1 / coefficientsRate
};
