#pragma once

#include <juce_core/juce_core.h>

class QVParameterComponent;

// What a parameter widget reports to and asks of its owner. Values travel
// normalised to 0..1 in both directions. Message thread only.
class QVParameterDelegate
{
public:
    virtual ~QVParameterDelegate() = default;

    virtual void valueChanged (QVParameterComponent* sender, int id, float value) = 0;
    virtual void paramHoverStart (QVParameterComponent* sender, int id);
    virtual void paramHoverEnd (QVParameterComponent* sender, int id);
    virtual void paramStartChange (QVParameterComponent* sender, int id) = 0;
    virtual void paramEndChange (QVParameterComponent* sender, int id) = 0;
    virtual juce::String getStringValue (int id) = 0;
    // "PAR" followed by the id in decimal, e.g. PAR7 or PAR-3.
    virtual juce::String getParamName (int id);
    virtual float defaultValueForParamId (int id) = 0;
    virtual float currentValueForParamId (int id) = 0;
};
