#include "engine/Chorus.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;
} // namespace

Chorus::Chorus(float rate, double startPhase) : buffer((size_t) kSize, 0.0f), sampleRate(rate), phase(startPhase) {}

void Chorus::setSamplerate(float newRate)
{
    sampleRate = newRate;
    writePosition = 0;
}

float Chorus::process(float value, float depthSeconds, double frequency, float level)
{
    rate = frequency;
    int32_t n = 0;
    const float depth = sampleRate * depthSeconds * 0.5f;
    // The read point must stay inside the buffer: at most half of it behind.
    if (depth > 0.0f)
        n = depth < (float) (size / 2 - 2) ? (int32_t) depth : size / 2 - 2;
    depthFrames = n;
    readPosition = (writePosition - n + size) % size;

    readPosition = (readPosition + 1) % size;
    writePosition = (writePosition + 1) % size;
    buffer[(size_t) writePosition] = value;

    const float p = (float) n * std::sin((float) phase) + (float) size + (float) readPosition;
    float next = std::fmod((float) (phase + 2.0 * (rate / sampleRate) * kPi), 6.2831855f);
    if (!std::isfinite(next))
        next = 0.0f;
    phase = next;

    const float frac = (float) (p - std::floor((double) p));
    const int32_t i = ((int32_t) p) % size;
    const int32_t j = (i + 1) % size;
    return value + (buffer[(size_t) i] * (1.0f - frac) + buffer[(size_t) j] * frac) * level;
}
