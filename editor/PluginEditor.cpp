#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

TamroAudioProcessorEditor::TamroAudioProcessorEditor(TamroAudioProcessor& p)
    : juce::AudioProcessorEditor(p)
{
    setSize(1024, 335);
}

void TamroAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff7f7f7f));
    g.setColour(juce::Colour(0xff4a4a4a));
    g.setFont(24.0f);
    g.drawText("Tamro", getLocalBounds(), juce::Justification::centred);
}
