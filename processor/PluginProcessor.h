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
    // The host sample rates the engine is made for; prepareToPlay ignores any
    // other rate (also 0, NaN and infinity) and keeps the last usable one.
    static constexpr double kMinHostSampleRate = 8000.0;
    static constexpr double kMaxHostSampleRate = 768000.0;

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

    // Queues the block's MIDI in the engine; when the engine's queue is full,
    // renders up to the next event first.
    void takeMidi(juce::MidiBuffer& midi, int numSamples);
    void readPlayHead();
    // Renders the block's engine frames from renderedFrames up to endFrame.
    void renderFrames(int endFrame);

    double hostSampleRate = 44100.0;
    int64_t barPosition = kNoBarPosition;
    double hostBpm = 0.0;
    // The block being rendered: its engine frames, the frames rendered so far,
    // the bar length in engine frames (0 without a tempo) and whether the
    // engine's right channel is kept.
    int blockFrames = 0;
    int renderedFrames = 0;
    uint64_t barLength = 0;
    bool engineStereo = true;
    std::unique_ptr<juce::AudioBuffer<float>> oversampledBuffer;
    std::vector<int> parameterToController;
    std::vector<int> controllerToParameter;
    std::unique_ptr<InstrumentChannel> channel;
    juce::String presetPostFix;
    juce::String presetGroup;

    std::vector<juce::AudioProcessorParameter*> hostParameters;  // owned by the AudioProcessor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TamroAudioProcessor)
};
