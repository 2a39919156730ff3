/*
 * Provides fixtures shared by the processor tests. These are a play head whose position the test
 * scripts, a listener that logs parameter changes, and a gtest fixture holding a fresh processor
 * prepared at 44100 Hz with helpers to render blocks and build MIDI. Byte helpers build state
 * chunks as raw native floats and read single floats back out.
 */
#pragma once
#include "engine/InstrumentChannel.h"
#include "engine/ParameterTables.h"
#include "processor/PluginProcessor.h"
#include "common/SandboxRoots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A play head whose position the test sets; an empty position stands for a
// host that knows none.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    // Fills only tempo, position in samples and the playing flag; every other PositionInfo field
    // stays unset.
    void set(double bpm, juce::int64 timeInSamples, bool playing)
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setTimeInSamples(timeInSamples);
        info.setIsPlaying(playing);
        position = info;
    }
};

// Records the value changes a parameter announces to its listeners.
struct ValueRecorder : juce::AudioProcessorParameter::Listener
{
    std::vector<std::pair<int, float>> changes;
    // Logs (parameter index, new value) pairs in the order the parameters announce them.
    void parameterValueChanged(int index, float v) override { changes.emplace_back(index, v); }
    void parameterGestureChanged(int, bool) override {}
};

// A processor prepared at 44100 Hz with blocks of up to 512 samples.
class ProcessorTest : public ::testing::Test
{
protected:
    static constexpr double kRate = 44100.0;
    static constexpr int kBlock = 512;

    // Runs before each fixture test. Tests that build their own processor must call prepareToPlay
    // themselves.
    void SetUp() override { processor.prepareToPlay(kRate, kBlock); }

    // Renders into a cleared buffer of the requested size and channel count. The MIDI buffer is
    // taken by value because processBlock takes a non-const reference.
    juce::AudioBuffer<float> render(int numSamples, juce::MidiBuffer midi = {}, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer(numChannels, numSamples);
        buffer.clear();
        processor.processBlock(buffer, midi);
        return buffer;
    }

    // Each pair is a message and its sample position within the block.
    static juce::MidiBuffer midiOf(std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent(e.first, e.second);
        return midi;
    }

    // Raw bytes, also ones no juce::MidiMessage would build.
    static juce::MidiBuffer rawMidi(std::initializer_list<juce::uint8> bytes, int position)
    {
        std::vector<juce::uint8> data(bytes);
        juce::MidiBuffer midi;
        // The buffer stores its own copy of the bytes, so the local vector may go out of scope.
        midi.addEvent(data.data(), (int) data.size(), position);
        return midi;
    }

    // Reads the normalised current value through the host parameter list, so id must be a valid
    // parameter index.
    float value(int id) { return processor.getParameters()[id]->getValue(); }

    bool anyVoiceNoteOn()
    {
        for (int i = 0; i < InstrumentChannel::kNumVoices; ++i)
            if (processor.getChannel().getVoice(i)->isNoteOn())
                return true;
        return false;
    }

    // Returns the largest magnitude in the range; a count of 0 gives 0.
    static float absMax(const float* samples, int count)
    {
        float m = 0.0f;
        for (int i = 0; i < count; ++i)
            m = std::max(m, std::abs(samples[i]));
        return m;
    }

    // Each test gets a fresh processor through the fixture.
    TamroAudioProcessor processor { sandboxRoots() };
};

// memcpy avoids reading unaligned bytes through a float pointer; the bytes are read in native
// order.
inline float floatFromBytes(const char* bytes)
{
    float f;
    std::memcpy(&f, bytes, sizeof(f));
    return f;
}

// Copies 4 bytes per value in native order; an empty vector gives an empty block.
inline juce::MemoryBlock chunkOf(const std::vector<float>& values)
{
    juce::MemoryBlock block(values.size() * sizeof(float));
    std::memcpy(block.getData(), values.data(), block.getSize());
    return block;
}
