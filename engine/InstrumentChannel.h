#pragma once
#include "engine/InstrumentEffects.h"
#include "engine/SynthBaseChannel.h"
#include "engine/VoiceLanes.h"

#include <cstddef>

// The product's channel: MIDI handlers, message actions, pitch-bend,
// modulation and legato state, 32 InstrumentVoices and the effects chain.
class InstrumentChannel : public SynthBase::Channel
{
public:
    static constexpr int kNumVoices = 32;

    // engineRate is twice the host rate (88200 for the initial 44100 Hz).
    InstrumentChannel(double engineRate, SynthBase::LockFunction lockFunction, void* lockContext);
    ~InstrumentChannel() override;

    int getLegatoState() override;
    double getPitchBend() override;
    float getPitchBendRange() override;
    double getModulation() override;

    void midiNoteOn(int channel, int note, float velocity, int time, bool alreadyLocked) override;
    void midiNoteOff(int channel, int note, float velocity, int time, bool alreadyLocked) override;
    void midiPitchBend(int channel, float value, int time, bool alreadyLocked) override;
    void midiControlChange(int channel, int controller, float value, int time, bool alreadyLocked) override;

    int getNumParameters() override;
    JSParameterInitValues getParameterInitValues(int id) override;
    // The init values of product parameter id (0..54) from the parameter tables.
    static JSParameterInitValues productInitValues(int id);
    void handleParameterChange(int id, JSParameterData realValue) override;

    int parseActionMessage(ActionMessage* message) override;
    int getNumTailSamples() override;
    void prepareForSampleBuffer(unsigned long blockStart, int numFrames) override;
    void postProcessFrame(float* frame) override;
    void setSamplerate(double rate) override;

    // The voice at index in creation order; null outside 0..kNumVoices - 1.
    SynthBase::Voice* getVoice(int index) const
    {
        return index >= 0 && (std::size_t) index < voices.size() ? voices[(std::size_t) index] : nullptr;
    }
    InstrumentEffects& getEffects() { return effects; }

    // How the busy voices are rendered: in vector lanes as wide as the CPU
    // allows (the default), narrower ones, or the scalar voice one by one.
    // All give the same samples; a path the CPU lacks gives the widest it
    // has. Returns the path now in use.
    VoiceRenderPath setVoiceRenderPath(VoiceRenderPath path) { return lanes.setPath(path); }
    VoiceRenderPath getVoiceRenderPath() const { return lanes.getPath(); }

protected:
    void renderBusyVoices(int numChannels, float* out) override;

private:
    // Queues a note on (type 0) or note off (type 1); notes outside 0..127 are dropped.
    void queueNote(int type, int note, float velocity, int time, bool alreadyLocked);

    int actionNoteOn(ActionMessage* message);
    int actionNoteOff(ActionMessage* message);
    int actionSustainPedal(ActionMessage* message);
    int actionPitchBend(ActionMessage* message);
    int actionModulation(ActionMessage* message);

    using Action = int (InstrumentChannel::*)(ActionMessage*);
    Action actionTable[5];

    float pitchBendRange = 2.0f;
    double pitchBend = 0.0;
    double modulation = 0.0;

    InstrumentEffects effects;
    // Destroyed before the voices (which the base class deletes), to which
    // it first writes its lanes back.
    VoiceLanes lanes { *this };
    // The read index and frame of the last frame the lanes rendered.
    int32_t lanesReadIndex = -1;
    uint64_t lanesFrame = 0;
};
