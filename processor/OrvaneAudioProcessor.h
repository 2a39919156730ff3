#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include "qv_presetmanager/PresetManagerModel.h"

#include <atomic>
#include <memory>

// The framework's processor base: the host's fixed answers (MIDI in, no MIDI
// out, one program, an editor), the two output peak levels the editor's meters
// show, and the hooks the preset manager and the editor call: the preset-file
// suffix, the application-group identifier, the size of a headerless preset
// and a pair of state functions that tell a preset request (true) from a host
// request (false).
class OrvaneAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    explicit OrvaneAudioProcessor(const BusesProperties& buses);
    ~OrvaneAudioProcessor() override = default;

    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    // Host requests: the same as the flagged versions with the flag false.
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    virtual juce::String& getPresetPostFix() = 0;
    virtual juce::String& getPresetiOSGroup() = 0;
    virtual int getHeaderlessPresetSize();

    virtual void getStateInformation(juce::MemoryBlock& destData, bool isPreset);
    virtual void setStateInformation(const void* data, int sizeInBytes, bool isPreset);

    // Hooks for an on-screen keyboard: a note on or off on MIDI channel 1.
    virtual void localNoteOn(int note, float velocity);
    virtual void localNoteOff(int note, float velocity);

    // Peak levels since the last take: the largest absolute output sample per
    // channel. The audio thread raises them; the editor's timer reads and
    // clears them with these calls, from any thread.
    float takePeakLeft() { return peakLeft.exchange(0.0f); }
    float takePeakRight() { return peakRight.exchange(0.0f); }
    float getPeakLeft() const { return peakLeft.load(); }
    float getPeakRight() const { return peakRight.load(); }

    // The preset model, built by the product's constructor; lives as long as
    // the processor. Used on the message thread only.
    PresetManagerModel* getPresetModel() const { return presetModel.get(); }

protected:
    std::unique_ptr<PresetManagerModel> presetModel;

    // Audio thread: raises each peak to the given level when it is higher.
    void raisePeaks(float left, float right);
    // Audio thread, mono output: raises the left peak and makes the right equal to it.
    void raiseMonoPeak(float level);

private:
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvaneAudioProcessor)
};
