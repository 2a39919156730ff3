#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// One host parameter: a normalised value 0..1 with a default, shown and parsed
// as plain numbers (seven decimals). Every write is kept within 0..1; a write
// that is not a number (a host may send NaN) keeps the last value, so the
// state chunk never carries one. JUCE's float parameter keeps its setValue to
// itself, so the product has this class of its own.
class TamroParameter : public juce::RangedAudioParameter
{
public:
    TamroParameter(const juce::ParameterID& id, const juce::String& name, float defaultValue);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getText(float normalisedValue, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    // value within 0..1; NaN gives the current value.
    float limited(float v) const;

    const juce::NormalisableRange<float> range { 0.0f, 1.0f };
    const float defaultValue;
    std::atomic<float> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TamroParameter)
};
