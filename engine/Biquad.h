#pragma once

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
        // A NaN setting never compares equal, so it is computed (and clamped) anew.
        if (cutoff != coefficientsCutoff || damping != coefficientsDamping || sampleRate != coefficientsRate)
            computeCoefficients();
    }
    float filter(double input)
    {
        const float out = (float) (b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
        x2 = x1;
        x1 = input;
        y2 = y1;
        y1 = out;
        return out;
    }
    void clearHistory() { x1 = x2 = y1 = y2 = 0.0; }

private:
    void computeCoefficients();

    // The cutoff, damping and sample rate the coefficients were computed
    // from; NaN at first, so that the first call computes them.
    double coefficientsCutoff = std::numeric_limits<double>::quiet_NaN();
    double coefficientsDamping = std::numeric_limits<double>::quiet_NaN();
    double coefficientsRate = std::numeric_limits<double>::quiet_NaN();
    double inverseRate = 0.0;  // 1 / coefficientsRate
};
