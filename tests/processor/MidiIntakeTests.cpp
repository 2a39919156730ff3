/*
 * Tests how the processor turns incoming MIDI into parameter values and engine state through
 * ProcessorTest's render, midiOf, rawMidi and value helpers. They pin the controller map, which
 * sends 7 to parameter 0 and 10..63 to 1..54. They show that a controller moves its parameter
 * within the block but the engine only on the next one. They also check that malformed,
 * out-of-block and out-of-range notes are dropped, while sustain, modulation and pitch bend reach
 * the channel without touching any parameter.
 */
#include "ProcessorTestSupport.h"

#include <cmath>

TEST_F(ProcessorTest, ControllerMapFollowsTheMidiMappingTable)
{
    // The range -5..139 runs past both ends of 0..127, and every number other than 7 and 10..63
    // must give -1. For example, c = 10 gives 1 and c = 63 gives 54.
    for (int c = -5; c < 140; ++c)
    {
        int expected = -1;
        if (c == 7)
            expected = 0;
        else if (c >= 10 && c <= 63)
            expected = c - 9;
        EXPECT_EQ(processor.getParameterForController(c), expected) << c;
    }
}

TEST_F(ProcessorTest, ControllerSevenSetsMainVolumeAndTheEngineFollowsNextBlock)
{
    constexpr int volume = ParameterId::MainVolume;
    ValueRecorder recorder;
    processor.getParameters()[volume]->addListener(&recorder);

    // The controller arrives on channel 3 at value 127, which normalises to 1.0, and the listener
    // must see exactly one change.
    render(kBlock, midiOf({ { juce::MidiMessage::controllerEvent(3, 7, 127), 300 } }));
    EXPECT_EQ(value(volume), 1.0f);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0], std::make_pair(volume, 1.0f));
    // This block was retargeted before the controller arrived.
    EXPECT_EQ(processor.getChannel().getParameterNormalised(volume), 0.5f);

    // Only the next block picks up the new target, after the engine still held 0.5 for the block
    // that carried the controller.
    render(kBlock);
    EXPECT_EQ(processor.getChannel().getParameterNormalised(volume), 1.0f);
    processor.getParameters()[volume]->removeListener(&recorder);
}

TEST_F(ProcessorTest, OnlyMappedControllersDriveParametersAndEachOnlyItsOwn)
{
    // Every parameter away from the value a controller would give.
    for (auto* p : processor.getParameters())
        p->setValue(0.25f);

    // After each controller the mapped parameter is set back to 0.25, so the next pass again finds
    // every parameter away from 64/127, which is about 0.504.
    for (int c = 0; c < 128; ++c)
    {
        SCOPED_TRACE(c);
        render(16, midiOf({ { juce::MidiMessage::controllerEvent(1, c, 64), 5 } }));
        const int mapped = processor.getParameterForController(c);
        ASSERT_EQ(mapped >= 0, c == 7 || (c >= 10 && c <= 63));
        for (int i = 0; i < kNumParameters; ++i)
            ASSERT_EQ(value(i), i == mapped ? 64.0f / 127.0f : 0.25f) << "parameter " << i;
        if (mapped >= 0)
            processor.getParameters()[mapped]->setValue(0.25f);
    }
}

TEST_F(ProcessorTest, DataBytesAboveSevenBitsAreDropped)
{
    // A controller number of 135 would index past the 128-entry table, a
    // value of 255 would read as 2.0, a note of 200 past the note tables.
    render(32, rawMidi({ 0xB0, 0x87, 0x40 }, 0));
    // The three messages carry 0xFF as a value, 0xC8 as a note and 0xE4 as a velocity, so each has
    // one data byte with its top bit set.
    render(32, rawMidi({ 0xB0, 0x07, 0xFF }, 0));
    render(32, rawMidi({ 0x90, 0xC8, 0x64 }, 0));
    render(32, rawMidi({ 0x90, 0x3C, 0xE4 }, 0));
    // A further empty block would reveal any effect that reaches the engine one block late.
    render(32);

    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(value(i), ParameterDefaultValues[i]) << i;
    EXPECT_FALSE(anyVoiceNoteOn());

    // A well-formed note afterwards still plays.
    render(32, midiOf({ { juce::MidiMessage::noteOn(1, 60, 0.8f), 0 } }));
    EXPECT_TRUE(anyVoiceNoteOn());
}

TEST_F(ProcessorTest, NoteAtSampleTenStartsOnEngineFrameTwenty)
{
    // The engine buffer holds twice the host block, so 64 samples give 128 frames and sample 10
    // lands on frame 20. Frames 0..19 must be silent and the 108 frames from 20 must carry sound.
    auto out = render(64, midiOf({ { juce::MidiMessage::noteOn(1, 69, 1.0f), 10 } }));
    EXPECT_TRUE(anyVoiceNoteOn());

    const auto& engine = processor.getOversampledBuffer();
    ASSERT_EQ(engine.getNumSamples(), 128);
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(engine.getSample(0, i), 0.0f) << "frame " << i;
        ASSERT_EQ(engine.getSample(1, i), 0.0f) << "frame " << i;
    }
    EXPECT_GT(absMax(engine.getReadPointer(0, 20), 108), 0.0f);
    for (int j = 0; j < 10; ++j)
        ASSERT_EQ(out.getSample(0, j), 0.0f) << "sample " << j;
}

TEST_F(ProcessorTest, EventsOutsideTheBlockDoNotReachTheEngine)
{
    // Position 16 equals the block length and -3 lies before its start, so neither note may sound,
    // even after a further block.
    render(16, midiOf({ { juce::MidiMessage::noteOn(1, 60, 1.0f), 16 } }));
    render(16, midiOf({ { juce::MidiMessage::noteOn(1, 62, 1.0f), -3 } }));
    render(16);
    EXPECT_FALSE(anyVoiceNoteOn());
}

TEST_F(ProcessorTest, SustainAndModulationReachTheEngineButNoParameter)
{
    // Sustain at 127, modulation at 127 and pitch bend at 16383 must each read as exactly 1.0 on
    // the channel.
    render(32, midiOf({ { juce::MidiMessage::controllerEvent(1, 64, 127), 0 },
                        { juce::MidiMessage::controllerEvent(1, 1, 127), 1 },
                        { juce::MidiMessage::pitchWheel(1, 16383), 2 } }));
    EXPECT_EQ(processor.getChannel().getSustain(), 1.0f);
    EXPECT_EQ(processor.getChannel().getModulation(), 1.0);
    EXPECT_EQ(processor.getChannel().getPitchBend(), 1.0);
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(value(i), ParameterDefaultValues[i]) << i;
}

TEST_F(ProcessorTest, LocalNoteHooksPlayOnChannelOne)
{
    processor.localNoteOn(64, 0.9f);
    render(32);
    EXPECT_TRUE(anyVoiceNoteOn());
    processor.localNoteOff(64, 0.0f);
    render(32);
    EXPECT_FALSE(anyVoiceNoteOn());

    // Notes outside the keyboard are refused before they index a table.
    processor.localNoteOn(128, 1.0f);
    // The notes 128 and -1 are one past each end of 0..127.
    processor.localNoteOn(-1, 1.0f);
    render(32);
    EXPECT_FALSE(anyVoiceNoteOn());
}
