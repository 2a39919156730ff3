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

namespace
{
// (i + 1) modulo size for an index already inside 0..size - 1.
inline int32_t nextIndex(int32_t i, int32_t size)
{
    return i + 1 < size ? i + 1 : 0;
}
} // namespace

float Chorus::process(float value, float depthSeconds, double frequency, float level)
{
    rate = frequency;
    int32_t n = 0;
    const float depth = sampleRate * depthSeconds * 0.5f;
    // The read point must stay inside the buffer: at most half of it behind.
    if (depth > 0.0f)
        n = depth < (float) (size / 2 - 2) ? (int32_t) depth : size / 2 - 2;
    depthFrames = n;
    // The write position lies inside the buffer and n below half of it, so
    // one subtraction does the modulo.
    readPosition = writePosition - n + size;
    if (readPosition >= size)
        readPosition -= size;

    readPosition = nextIndex(readPosition, size);
    writePosition = nextIndex(writePosition, size);
    buffer[(size_t) writePosition] = value;

    const float p = (float) n * std::sin((float) phase) + (float) size + (float) readPosition;

    const double phaseStep = 2.0 * cyclesPerFrame.of(rate, (double) sampleRate) * kPi;
    // The phase modulo one turn. fmod is exact, and below two turns it is
    // the phase less one turn, also exact, so the compare gives the same.
    const float turn = 6.2831855f;
    float next = (float) (phase + phaseStep);
    if (next >= turn && next < 2.0f * turn)
        next -= turn;
    else if (!(next >= 0.0f && next < turn))
        next = std::fmod(next, turn);
    if (!std::isfinite(next))
        next = 0.0f;
    phase = next;

    // p lies between the buffer's size less the depth and twice the size:
    // there truncation is floor, and exact.
    const bool usual = p >= 0.0f && p < 2147483520.0f;
    const double whole = usual ? (double) (int32_t) p : std::floor((double) p);
    const float frac = (float) (p - whole);
    int32_t i = (int32_t) p;
    if (i >= size)
        i -= size;
    if (i < 0 || i >= size)
        i = ((int32_t) p) % size;
    const int32_t j = nextIndex(i, size);
    return value + (buffer[(size_t) i] * (1.0f - frac) + buffer[(size_t) j] * frac) * level;
}
