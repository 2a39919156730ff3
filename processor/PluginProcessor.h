#pragma once
#include "processor/OrvaneAudioProcessor.h"

#include <cstdint>
#include <memory>
#include <vector>

class InstrumentChannel;

// The product's processor: 55 host parameters, the MIDI-controller map, the
// voice engine run at twice the host's sample rate with every second frame
// kept, peak levels, and the 220-byte state chunk of the normalised values.
class TamroAudioProcessor : public OrvaneAudioProcessor
{
public:
    static constexpr int kStateSize = 220;              // 55 little-endian floats
    static constexpr int64_t kNoBarPosition = -1000000;  // no bar position from the host yet
    static constexpr int kInitialBufferFrames = 16000;

    // roots: where the per-user and machine-wide product folders are found;
    // tests pass temporary folders.
    explicit TamroAudioProcessor(const QVFilemanager::Roots& roots = QVFilemanager::Roots::system());
    ~TamroAudioProcessor() override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::String& getPresetPostFix() override;
    juce::String& getPresetiOSGroup() override;
    int getHeaderlessPresetSize() override;

    using OrvaneAudioProcessor::getStateInformation;
    using OrvaneAudioProcessor::setStateInformation;
    void getStateInformation(juce::MemoryBlock& destData, bool isPreset) override;
    void setStateInformation(const void* data, int sizeInBytes, bool isPreset) override;

    void localNoteOn(int note, float velocity) override;
    void localNoteOff(int note, float velocity) override;

    // The parameter driven by a MIDI controller, -1 for none or out of range.
    int getParameterForController(int controller) const;
    InstrumentChannel& getChannel() { return *channel; }
    double getHostSampleRate() const { return hostSampleRate; }
    double getHostBpm() const { return hostBpm; }
    int64_t getBarPosition() const { return barPosition; }
    // The engine's output of the last block, 2 channels at twice the host rate.
    const juce::AudioBuffer<float>& getOversampledBuffer() const { return *oversampledBuffer; }

private:
    // Locks (true) or unlocks (false) the processor's callback lock for the
    // channel's incoming event queue.
    static void lockFunc(bool lock, void* context);

    void takeMidi(juce::MidiBuffer& midi, int numSamples);
    void readPlayHead();

    double hostSampleRate = 44100.0;
    int64_t barPosition = kNoBarPosition;
    double hostBpm = 0.0;
    std::unique_ptr<juce::AudioBuffer<float>> oversampledBuffer;
    std::vector<int> parameterToController;
    std::vector<int> controllerToParameter;
    std::unique_ptr<InstrumentChannel> channel;
    juce::String presetPostFix;
    juce::String presetGroup;

    std::vector<juce::AudioProcessorParameter*> hostParameters;  // owned by the AudioProcessor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TamroAudioProcessor)
};
