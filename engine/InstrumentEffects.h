#pragma once
namespace SynthBase { class Channel; }

// The channel effects chain: three-band equaliser, tempo-synchronised
// four-line delay with width and mix, stereo chorus, channel swap and main
// volume. Works in place on one two-float engine frame.
class InstrumentEffects
{
public:
    explicit InstrumentEffects(double engineRate);
    ~InstrumentEffects();

    InstrumentEffects(const InstrumentEffects&) = delete;
    InstrumentEffects& operator=(const InstrumentEffects&) = delete;

    // Re-rates the effects; called outside the audio thread (prepareToPlay).
    void setSamplerate(double rate);
    // Processes frame[0] (mono input) into the stereo output frame, reading
    // parameters and the host tempo from the channel.
    void process(float* frame, SynthBase::Channel& channel);

    double getSampleRate() const { return sampleRate; }

private:
    double sampleRate;
    // Effect state is added by the implementation.
};
