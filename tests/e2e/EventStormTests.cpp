// Blocks that hold more events than the engine's queue (4096 messages),
// played through the render host: no note on, note off or pedal change is lost.
#include "E2ESupport.h"

namespace
{
float peakBetween(const juce::AudioBuffer<float>& samples, double rate, double from, double to)
{
    const int a = (int) (from * rate);
    const int b = std::min(samples.getNumSamples(), (int) (to * rate));
    float m = 0.0f;
    for (int c = 0; c < samples.getNumChannels(); ++c)
        m = std::max(m, samples.getMagnitude(c, a, b - a));
    return m;
}
} // namespace

class EventStormTest : public RenderHostTest
{
protected:
    // Renders midi with the delay mixed out, so that nothing outlasts a
    // release by more than about 0.15 s.
    Wav renderDry(const juce::File& midi, juce::StringArray extra = {})
    {
        const auto chunk = defaultChunkWith("dry.chunk", { { ParameterId::DelayMix, 0.0f } });
        const auto out = file("storm.wav");
        juce::StringArray args { "--load-chunk", chunk.getFullPathName(), "--midi", midi.getFullPathName(), "--out",
                                 out.getFullPathName() };
        args.addArray(extra);
        const auto r = render(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        Wav wav;
        EXPECT_TRUE(readWav(out, wav));
        return wav;
    }
};

TEST_F(EventStormTest, NoteOffAfterAModWheelStormEndsTheNote)
{
    std::vector<TimedMessage> events { { 0.25, on(60) } };
    for (int i = 0; i < 4096; ++i)
        events.push_back({ 1.0, juce::MidiMessage::controllerEvent(1, 1, i % 128) });
    events.push_back({ 1.0, off(60) });
    const auto wav = renderDry(writeMidi("wheel.mid", events, 2.0));

    EXPECT_GT(peakBetween(wav.samples, wav.sampleRate, 0.5, 1.0), 0.05f);
    EXPECT_LT(peakBetween(wav.samples, wav.sampleRate, 1.4, 2.0), 1e-6f);
}

TEST_F(EventStormTest, NoteOnAfterANoteOffStormSounds)
{
    std::vector<TimedMessage> events;
    for (int i = 0; i < 4096; ++i)
        events.push_back({ 0.25, off(i % 128) });
    events.push_back({ 0.25, on(60) });
    const auto wav = renderDry(writeMidi("offs.mid", events, 1.0));

    EXPECT_GT(peakBetween(wav.samples, wav.sampleRate, 0.3, 1.0), 0.05f);
}

TEST_F(EventStormTest, NoteOnAfterTenThousandNotePairsInOneBlockSounds)
{
    // 10,000 note pairs, each note on one tick before its note off, then a
    // held note: at 65534 ticks a second all of them fall into the first
    // block of 16384 samples. The reference plays the held note alone.
    constexpr int kTicksPerQuarter = 32767;
    constexpr int kPairs = 10000;
    auto write = [this](const char* name, bool withStorm) {
        juce::MidiMessageSequence track;
        auto add = [&track](juce::MidiMessage m, double tick) {
            m.setTimeStamp(tick);
            track.addEvent(m);
        };
        add(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
        if (withStorm)
            for (int i = 0; i < kPairs; ++i)
            {
                add(on(30 + i % 60), 2.0 * i);
                add(off(30 + i % 60), 2.0 * i + 1.0);
            }
        add(on(69), 2.0 * kPairs);
        add(juce::MidiMessage::endOfTrack(), 1.2 * 2 * kTicksPerQuarter);
        return writeMidiTrack(name, track, kTicksPerQuarter);
    };
    const auto storm = renderDry(write("pairs.mid", true), { "--block", "16384" });
    const auto alone = renderDry(write("alone.mid", false), { "--block", "16384" });

    // Long after the pairs' releases only the held note sounds, as loud as alone.
    const float stormLevel = peakBetween(storm.samples, storm.sampleRate, 0.8, 1.2);
    const float aloneLevel = peakBetween(alone.samples, alone.sampleRate, 0.8, 1.2);
    EXPECT_GT(aloneLevel, 0.05f);
    EXPECT_GT(stormLevel, 0.5f * aloneLevel);
    EXPECT_LT(stormLevel, 2.0f * aloneLevel);
}
