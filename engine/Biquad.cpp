#include "engine/Biquad.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;
// Bounds of the normalised angular cutoff pi * fc / fs: above zero (tan 0
// would give an infinite c) and below pi / 2 (tan turns negative beyond
// Nyquist and the filter becomes unstable).
constexpr double kMinAngle = 1.0e-9;
constexpr double kMaxAngle = kPi * 0.49;
constexpr double kMinDamping = 1.0e-3;
} // namespace

void Biquad::computeCoefficients()
{
    if (sampleRate != coefficientsRate)
        inverseRate = 1.0 / sampleRate;
    coefficientsCutoff = cutoff;
    coefficientsDamping = damping;
    coefficientsRate = sampleRate;

    double angle = kPi * cutoff * inverseRate;
    if (!(angle > kMinAngle))
        angle = kMinAngle;
    else if (angle > kMaxAngle)
        angle = kMaxAngle;
    const double d = damping > kMinDamping ? damping : kMinDamping;

    // With c = 1 / tan(angle) the filter is
    //   a0 = 1 / (d c + 1 + c^2), b0 = a0, b1 = 2 a0, b2 = a0,
    //   a1 = 2 (1 - c^2) a0, a2 = (1 - d c + c^2) a0;
    // the same written with t = tan(angle) (every term times t^2) needs one
    // division instead of two.
    const double t = std::tan(angle);
    const double tt = t * t;
    const double scale = 1.0 / (tt + d * t + 1.0);
    b0 = tt * scale;
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = 2.0 * (tt - 1.0) * scale;
    a2 = (tt - d * t + 1.0) * scale;
}
