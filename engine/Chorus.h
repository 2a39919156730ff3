#pragma once
#include "engine/VoiceFrameMath.h"

#include <cstdint>
#include <vector>

// One channel of the stereo chorus: a circular buffer read at a point that a
// sine sweeps between 0 and twice the depth behind the newest sample; the
// modulated copy is added to the dry signal.
class Chorus
{
public:
    static constexpr int32_t kSize = 200000;

    // startPhase: modulation phase in radians (0 left, pi right).
    Chorus(float rate, double startPhase);

    // Sets the sample rate and restarts writing at the buffer's start.
    void setSamplerate(float rate);
    float getSampleRate() const { return sampleRate; }

    // Processes one sample: depth in seconds, modulation frequency in Hz,
    // level of the modulated copy.
    float process(float value, float depthSeconds, double frequency, float level);

    int32_t getDepthFrames() const { return depthFrames; }
    int32_t getWritePosition() const { return writePosition; }
    double getPhase() const { return phase; }

private:
    std::vector<float> buffer;
    int32_t size = kSize;
    int32_t depthFrames = 0;
    int32_t writePosition = 0;
    int32_t readPosition = 0;
    float sampleRate;
    double rate = 1.2;
    double phase;
    // Cycles per frame: divided again only when the frequency or the rate
    // changes.
    VoiceFrameMath::CachedQuotient cyclesPerFrame;
};
