#pragma once
// The product's channel serving parameter values, pitch bend, modulation and
// sustain to a voice or an effects chain under test. Its own voices and
// effects are never rendered.
#include "engine/InstrumentChannel.h"

class ParameterServingChannel : public InstrumentChannel
{
public:
    explicit ParameterServingChannel(double rate = 88200.0) : InstrumentChannel(rate, nullptr, nullptr) {}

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

    double bend = 0.0;
    float bendRange = 2.0f;
    double modulation = 0.0;
};
