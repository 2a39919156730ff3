#pragma once
#include "engine/Biquad.h"
#include "engine/SynthBaseVoice.h"

// One synthesizer voice: morphing oscillator with rotation modulators, LFO,
// ADSR envelope, filter envelope, key-tracked high-pass and low-pass stages.
class InstrumentVoice : public SynthBase::Voice
{
public:
    InstrumentVoice(SynthBase::Channel* owner, double rate);
    ~InstrumentVoice() override;

    void setParameter(int id, float value) override;
    void setParameter(int id, float value, double seconds) override;
    float getParameter(int id) override;
    void setSamplerate(double rate) override;
    bool isSustained() override;
    void noteOn() override;
    void noteOff() override;
    bool isNoteOn() override;
    bool iterate(int numChannels, float* frame) override;
    void renderTailFrame(int numChannels, float* frame) override;

    // Fields are added by the implementation.
};
