#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class TamroAudioProcessor;

// The product's editor. For now a plain window of the editor's design size
// with the product's name; the widget pages come later.
class TamroAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TamroAudioProcessorEditor(TamroAudioProcessor& processor);
    ~TamroAudioProcessorEditor() override = default;

    void paint(juce::Graphics& g) override;
};
