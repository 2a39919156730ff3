#pragma once
// A channel without voices or effects that serves parameter values, pitch
// bend, modulation and sustain to a voice or the effects chain under test.
#include "engine/ParameterTables.h"
#include "engine/SynthBaseChannel.h"

class ParameterServingChannel : public SynthBase::Channel
{
public:
    explicit ParameterServingChannel(double rate = 88200.0) : SynthBase::Channel(rate, nullptr, nullptr)
    {
        createParameterBlock();
    }

    // Sets parameter id at once to a real value (no ramp).
    void setReal(int id, float value)
    {
        JSParameterData data;
        data.f = value;
        setParameterReal(id, data);
    }

    double getPitchBend() override { return bend; }
    float getPitchBendRange() override { return bendRange; }
    double getModulation() override { return modulation; }

    void midiNoteOn(int, int, float, int, bool) override {}
    void midiNoteOff(int, int, float, int, bool) override {}
    void midiPitchBend(int, float, int, bool) override {}
    void midiControlChange(int, int, float, int, bool) override {}
    int getNumParameters() override { return kNumParameters; }
    JSParameterInitValues getParameterInitValues(int id) override
    {
        JSParameterInitValues init;
        init.name = ParameterNames[id];
        init.type = ParameterTypeMap[id];
        init.defaultValue = ParameterDefaultValues[id];
        init.min.f = ParameterMinValues[id];
        init.max.f = ParameterMaxValues[id];
        return init;
    }
    void handleParameterChange(int, JSParameterData) override {}
    int parseActionMessage(ActionMessage*) override { return 0; }

    double bend = 0.0;
    float bendRange = 2.0f;
    double modulation = 0.0;
};
