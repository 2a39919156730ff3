#include "processor/PluginProcessor.h"
#include "editor/PluginEditor.h"

TamroAudioProcessor::TamroAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

juce::AudioProcessorEditor* TamroAudioProcessor::createEditor() { return new TamroAudioProcessorEditor(*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TamroAudioProcessor(); }
