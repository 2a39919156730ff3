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

float Biquad::process(double input)
{
    double angle = kPi * cutoff / sampleRate;
    if (!(angle > kMinAngle))
        angle = kMinAngle;
    else if (angle > kMaxAngle)
        angle = kMaxAngle;
    const double d = damping > kMinDamping ? damping : kMinDamping;

    c = 1.0 / std::tan(angle);
    const double cc = c * c;
    const double a0 = 1.0 / (d * c + 1.0 + cc);
    b0 = a0;
    b1 = 2.0 * a0;
    b2 = a0;
    a1 = 2.0 * (1.0 - cc) * a0;
    a2 = (1.0 - d * c + cc) * a0;

    const float out = (float) (b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = out;
    return out;
}
