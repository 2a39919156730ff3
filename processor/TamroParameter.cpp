/*
 * Keeps one host parameter's normalised value in an atomic float, within 0..1 after every write,
 * the default included. setValue, getText and getValueForText all pass through limited(), so a NaN
 * written or parsed gives back the current value instead of a new one.
 */
#include "processor/TamroParameter.h"

#include <cmath>

TamroParameter::TamroParameter(const juce::ParameterID& id, const juce::String& name, float defaultValue_)
    : juce::RangedAudioParameter(id, name), defaultValue(juce::jlimit(0.0f, 1.0f, defaultValue_)), value(defaultValue)
{
}

float TamroParameter::limited(float v) const
{
    // A NaN write stores what is already there, so the value never becomes NaN.
    if (std::isnan(v))
        return value.load();
    return juce::jlimit(0.0f, 1.0f, v);
}

float TamroParameter::getValue() const
{
    return value.load();
}

void TamroParameter::setValue(float newValue)
{
    value.store(limited(newValue));
}

float TamroParameter::getDefaultValue() const
{
    return defaultValue;
}

juce::String TamroParameter::getText(float normalisedValue, int maximumLength) const
{
    const juce::String text(limited(normalisedValue), 7);
    return maximumLength > 0 ? text.substring(0, maximumLength) : text;
}

float TamroParameter::getValueForText(const juce::String& text) const
{
    return limited(text.getFloatValue());
}
