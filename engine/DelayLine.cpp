/*
 * Delays a signal through a circular buffer of length frames. A changed length starts a refill:
 * step writes faded-in input and returns silence for length frames. After that it writes input
 * plus feedback times the old slot, and returns the oldest slot under a gain that ramps up from
 * zero.
 */
#include "engine/DelayLine.h"

DelayLine::DelayLine() : buffer(kDefaultCapacity, 0.0f) {}

void DelayLine::reserve(size_t capacity)
{
    if (capacity > buffer.size())
        buffer.resize(capacity, 0.0f);
}

void DelayLine::setLength(int32_t newLength)
{
    if (newLength < 1)
        newLength = 1;
    if ((size_t) newLength > buffer.size())
        newLength = (int32_t) buffer.size();
    if (newLength != length)
    {
        length = newLength;
        refillCountdown = newLength;
    }
}

namespace
{
// (index + 1) modulo length, without a division in the usual case of an
// index inside the line.
inline uint64_t nextIndex(uint64_t index, uint64_t length)
{
    const uint64_t next = index + 1;
    // This also wraps a position left beyond a shortened line: position 500 on a line cut to 100
    // goes to 501 % 100 = 1.
    return next < length ? next : next % length;
}
} // namespace

float DelayLine::step(float input)
{
    const uint64_t len = (uint64_t) length;
    position = nextIndex(position, len);

    const int32_t c = refillCountdown;
    if (c > 0)
    {
        refillCountdown = c - 1;
        if (refillCountdown == 0)
            fadeGain = 0.0f;
        // The first 499 refill frames fade the written input in.
        const float scale = c > length - (kFadeInFrames - 1)
                                ? ((float) length - (float) (c - 1)) / (float) kFadeInFrames
                                : 1.0f;
        buffer[position] = input * scale;
        return 0.0f;
    }

    if (fadeGain < 1.0f)
        fadeGain += 1.0f / (float) kFadeInFrames;
    buffer[position] = input + buffer[position] * feedback;
    // The slot after the one just written was written length - 1 frames ago; with length 1 it is
    // the same slot.
    return buffer[nextIndex(position, len)] * fadeGain;
}
