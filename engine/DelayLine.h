#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One line of the effects delay: a circular buffer whose length is set in
// frames. Every change of length starts a refill: the line is silent for as
// many frames as its new length while it fills, then its output fades in over
// 500 frames.
class DelayLine
{
public:
    static constexpr size_t kDefaultCapacity = 600000;
    static constexpr int32_t kFadeInFrames = 500;

    DelayLine();

    // Grows the buffer to hold at least capacity frames, keeping its content.
    // Never shrinks. Allocates: call outside the audio thread.
    void reserve(size_t capacity);
    size_t getCapacity() const { return buffer.size(); }

    // Sets the line length (kept within 1..capacity); a different length
    // starts a refill.
    void setLength(int32_t newLength);
    int32_t getLength() const { return length; }
    int32_t getRefillCountdown() const { return refillCountdown; }
    float getFadeGain() const { return fadeGain; }

    // Writes one frame and returns the line's output for it.
    float step(float input);

    // Factor of the old content kept when a slot is rewritten.
    float feedback = 0.0f;

private:
    std::vector<float> buffer;
    int32_t length = 1;
    int32_t refillCountdown = 0;
    float fadeGain = 1.0f;
    uint64_t position = 1;
};
