#pragma once
#include "engine/Biquad.h"
#include "engine/Chorus.h"
#include "engine/DelayLine.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace SynthBase { class Channel; }

// The channel effects chain: three-band equaliser, tempo-synchronised
// four-line delay with width and mix, stereo chorus, channel swap and main
// volume. Works in place on one two-float engine frame.
class InstrumentEffects
{
public:
    // Gain of "Main Volume" at its full real value of 1.
    static constexpr double kVolumeScale = 0.4;

    explicit InstrumentEffects(double engineRate);
    ~InstrumentEffects();

    InstrumentEffects(const InstrumentEffects&) = delete;
    InstrumentEffects& operator=(const InstrumentEffects&) = delete;

    // Re-rates the effects; called outside the audio thread (prepareToPlay).
    // Grows the delay lines when the new rate needs more room for the
    // longest delay time; the effect states and buffers are kept.
    void setSamplerate(double rate);
    // Processes frame[0] (mono input) into the stereo output frame, reading
    // parameters and the host tempo from the channel.
    void process(float* frame, SynthBase::Channel& channel);

    double getSampleRate() const { return sampleRate; }

    // Frames the delay lines must hold at the given rate: the longest delay
    // time (tempo 60, four beats) plus one.
    static size_t delayCapacityFor(double rate);

    const DelayLine& getDelayLine(int index) const { return delayLines[index]; }
    const Chorus& getChorus(int index) const { return index == 0 ? leftChorus : rightChorus; }

private:
    void applyRate(double rate);
    double equalise(double x, float low, float mid, float high);

    double sampleRate;
    Biquad delayLowPass;
    Biquad delayHighPass;
    Chorus leftChorus;
    Chorus rightChorus;
    DelayLine delayLines[4];  // lines 1 to 4
    double lowBandCoefficient = 0.0;
    double lowBandStates[4] = {};
    double highBandCoefficient = 0.0;
    double highBandStates[4] = {};
    double inputHistory[3] = {};  // newest first

    // The inputs the delay lines' lengths were last worked out from (NaN at
    // first, so that the first frame works them out).
    struct DelayTime
    {
        double tempo = std::numeric_limits<double>::quiet_NaN();
        float multiplierSetting = std::numeric_limits<float>::quiet_NaN();  // "Delay length multiplier"
        double rate = std::numeric_limits<double>::quiet_NaN();
    };
    DelayTime delayTime;
};
