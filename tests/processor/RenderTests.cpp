/*
 * Tests rendering and host timing. The engine runs at twice the host rate, and each host sample
 * must equal an even engine frame. Tests also cover peak meters that are cleared when read,
 * including from a second thread; mono output; and host tempo clamped to 60..240 BPM driving a
 * 1-based bar position that wraps at four beats. Other tests check which host sample rates are
 * accepted and that output stays finite for all of them, even with prepareToPlay running on
 * another thread during processing.
 */
#include "ProcessorTestSupport.h"

#include <cmath>
#include <atomic>
#include <limits>
#include <thread>

namespace
{
// Five note-ons at sample 0 on channel 1 at full velocity; later blocks then carry audible sound.
juce::MidiBuffer chord()
{
    juce::MidiBuffer midi;
    for (int note : { 48, 55, 60, 64, 67 })
        midi.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
    return midi;
}
} // namespace

// Sizes 1, 7, 200 and 512 cover a single sample and odd counts. For each, the engine buffer holds
// 2n frames, and host sample j must equal engine frame 2j exactly on both channels.
TEST_F(ProcessorTest, HostSamplesAreTheEvenEngineFrames)
{
    render(kBlock, chord());
    for (int n : { 1, 7, 200, kBlock })
    {
        SCOPED_TRACE(n);
        auto out = render(n);
        const auto& engine = processor.getOversampledBuffer();
        ASSERT_EQ(engine.getNumSamples(), 2 * n);
        for (int j = 0; j < n; ++j)
        {
            ASSERT_EQ(out.getSample(0, j), engine.getSample(0, 2 * j));
            ASSERT_EQ(out.getSample(1, j), engine.getSample(1, 2 * j));
        }
    }
    // This shows the comparisons above were not just silence matching silence.
    EXPECT_GT(absMax(processor.getOversampledBuffer().getReadPointer(0), kBlock), 0.0f);
}

// A peak is the largest output magnitude per channel since the last take, across blocks, here the
// first and second. get leaves it in place; take returns it and resets it to 0.
TEST_F(ProcessorTest, PeaksFollowTheOutputAndAreClearedWhenTaken)
{
    auto first = render(kBlock, chord());
    auto second = render(kBlock);
    const float left = std::max(absMax(first.getReadPointer(0), kBlock), absMax(second.getReadPointer(0), kBlock));
    const float right = std::max(absMax(first.getReadPointer(1), kBlock), absMax(second.getReadPointer(1), kBlock));
    ASSERT_GT(left, 0.0f);

    EXPECT_EQ(processor.getPeakLeft(), left);
    EXPECT_EQ(processor.getPeakRight(), right);
    EXPECT_EQ(processor.takePeakLeft(), left);
    EXPECT_EQ(processor.takePeakRight(), right);
    EXPECT_EQ(processor.getPeakLeft(), 0.0f);
    EXPECT_EQ(processor.takePeakRight(), 0.0f);

    // After the takes, only the third block counts toward the new peak.
    auto third = render(kBlock);
    EXPECT_EQ(processor.takePeakLeft(), absMax(third.getReadPointer(0), kBlock));
}

// A reader thread takes peaks while 50 blocks render. Every value taken, and whatever remains at
// the end, must not exceed the largest sample actually output. At least one must be nonzero.
TEST_F(ProcessorTest, PeaksTakenWhileRenderingNeverExceedTheOutput)
{
    render(kBlock, chord());
    std::atomic<bool> done { false };
    std::atomic<float> largestTaken { 0.0f };
    std::thread reader([&] {
        while (! done.load())
        {
            const float l = processor.takePeakLeft();
            const float r = processor.takePeakRight();
            // Only this thread stores largestTaken, so a separate load and store cannot lose a
            // larger value.
            if (std::max(l, r) > largestTaken.load())
                largestTaken.store(std::max(l, r));
        }
    });

    float largestOut = 0.0f;
    for (int b = 0; b < 50; ++b)
    {
        auto out = render(kBlock);
        largestOut = std::max({ largestOut, absMax(out.getReadPointer(0), kBlock), absMax(out.getReadPointer(1), kBlock) });
    }
    done.store(true);
    reader.join();
    const float l = processor.takePeakLeft();
    const float r = processor.takePeakRight();

    EXPECT_LE(largestTaken.load(), largestOut);
    EXPECT_LE(std::max(l, r), largestOut);
    EXPECT_GT(std::max({ largestTaken.load(), l, r }), 0.0f);
}

// With one output channel, that channel carries the engine's left even frames. Both peak meters
// report the same peak.
TEST(ProcessorMono, MonoBusCarriesTheEngineLeftAndBothPeaksEqualIt)
{
    TamroAudioProcessor processor { sandboxRoots() };
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add(juce::AudioChannelSet::mono());
    // The layout is set before prepareToPlay, so preparation sees one channel.
    ASSERT_TRUE(processor.setBusesLayout(layout));
    ASSERT_EQ(processor.getTotalNumOutputChannels(), 1);
    processor.prepareToPlay(44100.0, 256);

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, 1.0f), 0);
    juce::AudioBuffer<float> buffer(1, 256);
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
        // The notes start only in the first of the eight blocks.
        midi.clear();
        const auto& engine = processor.getOversampledBuffer();
        for (int j = 0; j < 256; ++j)
        {
            ASSERT_EQ(buffer.getSample(0, j), engine.getSample(0, 2 * j));
            peak = std::max(peak, std::abs(buffer.getSample(0, j)));
        }
    }
    ASSERT_GT(peak, 0.0f);
    EXPECT_EQ(processor.getPeakLeft(), peak);
    EXPECT_EQ(processor.getPeakRight(), peak);
}

// With no play head, or one with no position, the engine sees tempo 0 and the bar phase marker
// -1000000. getHostBpm reports 0 and the bar position is kNoBarPosition.
TEST_F(ProcessorTest, WithoutPlayHeadTheEngineSeesNoTempoAndNoBar)
{
    render(kBlock);
    EXPECT_EQ(processor.getChannel().hostTempo, 0.0);
    EXPECT_EQ(processor.getChannel().barPhase, -1000000.0);
    EXPECT_EQ(processor.getHostBpm(), 0.0);
    EXPECT_EQ(processor.getBarPosition(), TamroAudioProcessor::kNoBarPosition);

    // A play head that knows no position counts as none.
    FakePlayHead head;
    processor.setPlayHead(&head);
    render(kBlock);
    EXPECT_EQ(processor.getChannel().hostTempo, 0.0);
    EXPECT_EQ(processor.getChannel().barPhase, -1000000.0);
    // The processor keeps the pointer, so the local head is detached before it goes out of scope.
    processor.setPlayHead(nullptr);
}

// The engine rate is 88200 Hz here. At 120 BPM a beat is 60/120 × 88200 = 44100 frames and a bar
// is 176400. Bar position counts 1..176400 and the phase is position/176400.
TEST_F(ProcessorTest, PlayingHostAt120GivesABarOf176400Frames)
{
    FakePlayHead head;
    processor.setPlayHead(&head);

    // From host sample 0 the first frame's phase is 1/176400; after one
    // sample (two frames) it is 2/176400.
    head.set(120.0, 0, true);
    render(1);
    EXPECT_EQ(processor.getChannel().hostTempo, 120.0);
    EXPECT_EQ(processor.getBarPosition(), 2);
    EXPECT_EQ(processor.getChannel().barPhase, 2.0 / 176400.0);

    // Two frames before the bar's end: 176399, 176400, then 1 and 2.
    head.set(120.0, 88199, true);
    render(2);
    EXPECT_EQ(processor.getBarPosition(), 2);
    EXPECT_EQ(processor.getChannel().barPhase, 2.0 / 176400.0);

    // A stopped host: the position keeps counting from where it was.
    head.set(120.0, 5000, false);
    render(100);
    EXPECT_EQ(processor.getBarPosition(), 202);
    processor.setPlayHead(nullptr);

    // Without the play head the tempo is 0 for the engine, the last host
    // tempo is kept, and the bar keeps running.
    render(100);
    EXPECT_EQ(processor.getChannel().hostTempo, 0.0);
    EXPECT_EQ(processor.getHostBpm(), 120.0);
    EXPECT_EQ(processor.getBarPosition(), 402);
}

// Contrast with the previous test: a host that has never played gives its tempo (90) but starts no
// bar. A bar starts counting only once the host plays.
TEST_F(ProcessorTest, StoppedHostGivesNoBarUntilItPlays)
{
    FakePlayHead head;
    processor.setPlayHead(&head);
    head.set(90.0, 1000, false);
    render(64);
    EXPECT_EQ(processor.getChannel().hostTempo, 90.0);
    EXPECT_EQ(processor.getChannel().barPhase, -1000000.0);
    EXPECT_EQ(processor.getBarPosition(), TamroAudioProcessor::kNoBarPosition);
    processor.setPlayHead(nullptr);
}

// Tempos below 60, including 0 and negative values, become 60; those above 240, including 1e300,
// become 240. The engine and getHostBpm both see the clamped tempo, and the phase stays in (0, 1].
TEST_F(ProcessorTest, HostTempoIsClampedTo60To240)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double host, used;
    } cases[] = { { 30.0, 60.0 }, { 300.0, 240.0 }, { 60.0, 60.0 }, { 240.0, 240.0 }, { 133.5, 133.5 },
                  { 0.0, 60.0 },  { -50.0, 60.0 },  { 1e300, 240.0 } };

    FakePlayHead head;
    processor.setPlayHead(&head);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host);
        head.set(c.host, 0, true);
        auto out = render(64);
        EXPECT_EQ(processor.getChannel().hostTempo, c.used);
        EXPECT_EQ(processor.getHostBpm(), c.used);
        const double phase = processor.getChannel().barPhase;
        EXPECT_GT(phase, 0.0);
        EXPECT_LE(phase, 1.0);
    }

    // A tempo that is not a number keeps the last usable one.
    head.set(nan, 0, true);
    render(64);
    // The last usable tempo was the 1e300 case, clamped to 240.
    EXPECT_EQ(processor.getChannel().hostTempo, 240.0);
    processor.setPlayHead(nullptr);
}

// With no earlier usable tempo, NaN falls back to 120. At 48000 Hz the engine runs at 96000, so a
// beat is 48000 frames and a bar 192000. 128 host samples are 256 frames from position 0, so the
// phase is 256/192000.
TEST(ProcessorRate, NotANumberTempoBeforeAnyOtherIsTakenAs120)
{
    TamroAudioProcessor processor { sandboxRoots() };
    processor.prepareToPlay(48000.0, 128);
    FakePlayHead head;
    head.set(std::numeric_limits<double>::quiet_NaN(), 0, true);
    processor.setPlayHead(&head);
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getChannel().hostTempo, 120.0);
    // 120 at 48000 Hz: 48000 frames a beat, 192000 a bar.
    EXPECT_EQ(processor.getChannel().barPhase, 256.0 / 192000.0);
    processor.setPlayHead(nullptr);
}

// Preparing for 12000 samples at 96000 Hz sizes the engine buffer for at least 24000 frames. An
// empty block must pass without harm. A 20000-sample block, larger than announced, grows the
// buffer to exactly 40000 frames, and its output must be finite and audible.
TEST(ProcessorRate, BuffersForLargeBlocksAndEmptyBlocksStaySound)
{
    TamroAudioProcessor processor { sandboxRoots() };
    processor.prepareToPlay(96000.0, 12000);
    EXPECT_EQ(processor.getHostSampleRate(), 96000.0);
    EXPECT_GE(processor.getOversampledBuffer().getNumSamples(), 24000);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, midi);

    // Larger than announced: the buffer grows rather than overflowing.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    juce::AudioBuffer<float> big(2, 20000);
    big.clear();
    processor.processBlock(big, midi);
    EXPECT_EQ(processor.getOversampledBuffer().getNumSamples(), 40000);
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < big.getNumSamples(); ++j)
        {
            ASSERT_TRUE(std::isfinite(big.getSample(c, j)));
            peak = std::max(peak, std::abs(big.getSample(c, j)));
        }
    EXPECT_GT(peak, 0.0f);

    // A rate of zero is not taken.
    processor.prepareToPlay(0.0, 512);
    EXPECT_EQ(processor.getHostSampleRate(), 96000.0);
}

// Accepted rates run from 8000 to 768000 inclusive; 7999 and 768001 are rejected, as are NaN,
// infinity, 0 and negatives. A rejected rate keeps the previous one, which is 44100 before any
// rate is taken, as the first case shows.
TEST(ProcessorRate, OnlySupportedHostRatesAreTakenAndEveryOneGivesFiniteOutput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double rate;
        bool taken;
    } cases[] = {
        { 1e9, false },   { 100.0, false },   { 1000.0, false },  { 1500.0, false },  { 0.0, false },
        { nan, false },   { inf, false },     { -44100.0, false }, { 7999.0, false }, { 768001.0, false },
        { 8000.0, true }, { 12345.0, true },  { 22050.0, true },  { 192000.0, true }, { 768000.0, true },
        { 44100.0, true },
    };

    // One instance through every rate, so that no rate can leave it poisoned;
    // each rate with the defaults, every parameter at 0 and every one at 1.
    TamroAudioProcessor processor { sandboxRoots() };
    juce::AudioBuffer<float> buffer(2, 512);
    double expectedRate = 44100.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        EXPECT_NO_THROW(processor.prepareToPlay(c.rate, 512));
        if (c.taken)
            expectedRate = c.rate;
        EXPECT_EQ(processor.getHostSampleRate(), expectedRate);

        // A setting of -1 restores the defaults table; 0 and 1 set every parameter to that value.
        // Only the defaults are required to be audible (peak above 0.01).
        for (float setting : { -1.0f, 0.0f, 1.0f })
        {
            std::vector<float> values(ParameterDefaultValues, ParameterDefaultValues + kNumParameters);
            if (setting >= 0.0f)
                values.assign(kNumParameters, setting);
            const auto chunk = chunkOf(values);
            processor.setStateInformation(chunk.getData(), (int) chunk.getSize());

            float peak = 0.0f;
            for (int block = 0; block < 6; ++block)
            {
                juce::MidiBuffer midi;
                // The note starts in block 0 and stops in block 4, so the release is rendered as
                // well.
                if (block == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
                if (block == 4)
                    midi.addEvent(juce::MidiMessage::noteOff(1, 57), 0);
                processor.processBlock(buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int j = 0; j < buffer.getNumSamples(); ++j)
                    {
                        ASSERT_TRUE(std::isfinite(buffer.getSample(ch, j))) << "setting " << setting << " block " << block;
                        peak = std::max(peak, std::abs(buffer.getSample(ch, j)));
                    }
            }
            if (setting < 0.0f)
            {
                EXPECT_GT(peak, 0.01f);  // the defaults sound at every rate
            }
        }
    }
}

// Checks the bar arithmetic at extreme host positions, with tempos 120, 0 (becomes 60), NaN (keeps
// the last usable tempo) and 1e9 (becomes 240). The phase must stay in (0, 1] for every case. A
// position counts as sane when twice its value fits in int64: huge - 1 and -huge qualify, huge and
// beyond do not.
TEST_F(ProcessorTest, AnyHostPositionAndTempoKeepTheBarArithmeticDefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    constexpr auto highest = std::numeric_limits<juce::int64>::max();
    constexpr juce::int64 huge = juce::int64(1) << 62;
    // sane: twice the position fits in 64 bits, so the phase must follow
    // from the position as it always did.
    const struct
    {
        juce::int64 position;
        bool sane;
    } positions[] = { { 0, true },        { 1, true },       { 88199, true },   { 123456789012, true },
                      { -1, true },       { -88200, true },  { huge - 1, true }, { -huge, true },
                      { huge, false },    { highest, false }, { lowest, false }, { -huge - 1, false },
                      { huge + 12345, false } };
    const double tempos[] = { 120.0, 0.0, nan, 1e9 };
    constexpr int block = 64;

    FakePlayHead head;
    processor.setPlayHead(&head);
    // The chord keeps audio going, so the finiteness checks see real signal.
    render(block, chord());
    for (double tempo : tempos)
        for (const auto& p : positions)
        {
            SCOPED_TRACE(testing::Message() << "tempo " << tempo << " position " << p.position);
            head.set(tempo, p.position, true);
            const auto out = render(block);
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(std::isfinite(absMax(out.getReadPointer(c), block)));

            // Recomputed from the reported tempo: 60/bpm × 88200 frames a beat, truncated, times
            // four. For example 120 gives 176400, 240 gives 88200 and 60 gives 352800.
            const auto barLength = 4 * (juce::uint64) ((60.0 / processor.getHostBpm()) * (2.0 * kRate));
            const double phase = processor.getChannel().barPhase;
            EXPECT_GT(phase, 0.0);
            EXPECT_LE(phase, 1.0);
            // For insane negative positions only the phase range is checked.
            if (! p.sane && p.position < 0)
                continue;
            // The block's last frame: the host position in engine frames, then
            // one step per frame, counted from 1 to the bar length.
            const juce::uint64 start = p.position >= 0
                                           ? (juce::uint64) p.position % barLength * 2 % barLength
                                           : (juce::uint64) (2 * p.position) % barLength;
            // The block's 128 frames end at start + 127, shifted to count from 1. For example,
            // position 88199 at 120 BPM gives start 176398, so last = (176398 + 127) % 176400 + 1
            // = 126.
            const juce::uint64 last = (start + 2 * block - 1) % barLength + 1;
            EXPECT_EQ(processor.getBarPosition(), (juce::int64) last);
            EXPECT_EQ(phase, (double) last / (double) barLength);
        }
    processor.setPlayHead(nullptr);
}

TEST_F(ProcessorTest, PrepareToPlayOnAnotherThreadWhileProcessingFreesNothingInUse)
{
    // A sloppy host restarts playback with new rates and block sizes while
    // its audio thread still processes, holding the callback lock around each
    // block as the wrapper does.
    const struct
    {
        double rate;
        int block;
    } settings[] = { { 96000.0, 4096 }, { 22050.0, 64 }, { 192000.0, 512 }, { 48000.0, 20000 },
                     { 8000.0, 32 },    { 768000.0, 1024 }, { 44100.0, 256 }, { 0.0, 512 } };
    constexpr int prepares = 400;
    constexpr int blockSizes[] = { 64, 512, 1000 };

    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    bool finite = true;
    float peak = 0.0f;
    // The audio thread cycles block sizes 64, 512 and 1000, which are often larger than the latest
    // prepared size. It starts the chord every 16th block and releases it 12 blocks later.
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 1000);
        for (int n = 0; ! done.load(); ++n)
        {
            const int numSamples = blockSizes[n % 3];
            // 1000 is the largest size used, so the buffer keeps its original storage when shrunk.
            buffer.setSize(2, numSamples, false, false, true);
            buffer.clear();
            juce::MidiBuffer midi = n % 16 == 0 ? chord() : juce::MidiBuffer();
            if (n % 16 == 12)
                for (int note : { 48, 55, 60, 64, 67 })
                    midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
            {
                // Only processBlock holds the callback lock; prepareToPlay on the main thread
                // takes no lock here.
                const juce::ScopedLock lock(processor.getCallbackLock());
                processor.processBlock(buffer, midi);
            }
            for (int c = 0; c < 2; ++c)
            {
                const float m = absMax(buffer.getReadPointer(c), numSamples);
                // finite and peak are written only by this thread and read after join, so they
                // need no atomics.
                finite = finite && std::isfinite(m);
                peak = std::max(peak, m);
            }
            blocks.fetch_add(1);
        }
    });

    // Each restart waits for the audio thread to get on, so that the two
    // overlap throughout, however the threads are scheduled.
    for (int i = 0; i < prepares; ++i)
    {
        const auto& s = settings[(size_t) i % std::size(settings)];
        // Each prepare is followed by at least two processed blocks before the next one, so
        // preparing and processing keep alternating.
        const int seen = blocks.load();
        processor.prepareToPlay(s.rate, s.block);
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    done.store(true);
    audio.join();

    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 0.0f);
    // The last of 400 prepares uses index 399 % 8 = 7, rate 0, which is rejected. Index 6, 44100,
    // therefore stands.
    EXPECT_EQ(processor.getHostSampleRate(), 44100.0);
}
