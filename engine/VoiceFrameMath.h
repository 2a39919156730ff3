#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

// Scalar pieces of a voice frame shared by InstrumentVoice and the lane
// kernel (which falls back on them for the rare lanes its vector path does
// not cover), so that both give the same results.
namespace VoiceFrameMath
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

// The narrowest pulse width of the oscillator and the LFO.
constexpr float kMinPulseWidth = 0.015f;

// Envelope stages.
enum { kIdle = 0, kAttack = 1, kDecay = 2, kSustain = 3, kRelease = 4 };

// Wraps a phase in cycles into 0..1; a non-finite phase restarts at 0.
inline double wrapUnit(double phase)
{
    if (phase >= 1.0 || phase < 0.0)
    {
        if (!std::isfinite(phase))
            return 0.0;
        phase -= std::floor(phase);
        if (phase >= 1.0)
            phase = 0.0;
    }
    return phase;
}

// Wraps a phase in radians into 0..2 pi; a non-finite phase restarts at 0.
inline double wrapRadians(double phase)
{
    if (phase >= kTwoPi || phase < 0.0)
    {
        if (!std::isfinite(phase))
            return 0.0;
        phase -= kTwoPi * std::floor(phase / kTwoPi);
        if (phase >= kTwoPi || phase < 0.0)
            phase = 0.0;
    }
    return phase;
}

// Clamps v into lo..hi; NaN gives lo.
inline double clampCutoff(double v, double lo, double hi)
{
    if (!(v > lo))
        return lo;
    return v < hi ? v : hi;
}

// numerator / denominator, divided again only when either has changed
// since the last call (NaN at first, so the first call divides).
struct CachedQuotient
{
    double numerator = std::numeric_limits<double>::quiet_NaN();
    double denominator = std::numeric_limits<double>::quiet_NaN();
    double quotient = 0.0;

    double of(double n, double d)
    {
        if (n != numerator || d != denominator)
        {
            numerator = n;
            denominator = d;
            quotient = n / d;
        }
        return quotient;
    }
};

// exp2f(x), computed again only when x has changed since the last call.
struct CachedPowerOfTwo
{
    float exponent = std::numeric_limits<float>::quiet_NaN();
    float power = 1.0f;

    float of(float x)
    {
        if (x != exponent)
        {
            exponent = x;
            power = std::exp2(x);
        }
        return power;
    }
};

// The envelope's settings for the current note.
struct EnvelopeSegments
{
    int32_t attackFrames;
    double attackStep;
    int32_t decayFrames;
    double decayStep;
    float sustainLevel;
    int32_t releaseFrames;
    double releaseStep;
};

// Advances an envelope by one frame; returns this frame's level.
inline float stepEnvelope(int32_t& counter, int32_t& stage, float& level, const EnvelopeSegments& s)
{
    // The counter saturates instead of overflowing during a long sustain.
    int32_t c = counter < INT32_MAX ? counter + 1 : counter;
    switch (stage)
    {
    case kAttack:
        if (c != s.attackFrames)
        {
            counter = c;
            level = (float) ((double) level + s.attackStep);
            break;
        }
        stage = kDecay;
        c = 1;
        [[fallthrough]];
    case kDecay:
        if (c < s.decayFrames)
        {
            counter = c;
            level = (float) ((double) level + s.decayStep);
            break;
        }
        stage = kSustain;
        c = 1;
        [[fallthrough]];
    case kSustain:
        counter = c;
        if (s.sustainLevel <= 0.0f)
        {
            counter = 0;
            stage = kIdle;
            level = 0.0f;
        }
        break;
    case kRelease:
        counter = c;
        if (c >= s.releaseFrames)
        {
            level = 0.0f;
            counter = 0;
            stage = kIdle;
        }
        else
        {
            level = (float) ((double) level + s.releaseStep);
        }
        break;
    default:
        counter = c;
        break;
    }
    return level;
}
} // namespace VoiceFrameMath
