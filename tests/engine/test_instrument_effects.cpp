/*
 * Tests the output effects chain, the delay line and the chorus, using a ParameterServingChannel
 * whose real parameter values the tests set directly. Each process call takes one mono sample in
 * frame[0] and writes a stereo frame back. The fixture's effects object keeps its state across
 * calls, while several tests build a fresh instance so that filter, delay and chorus state start
 * empty. Delay lengths are read back only after at least one process call has seen the parameters.
 */
#include "engine/InstrumentEffects.h"

#include "engine/Chorus.h"
#include "engine/DelayLine.h"
#include "engine/ParameterTables.h"
#include "engine/TempoSync.h"
#include "ParameterServingChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Engine rate used throughout; at 120 bpm one beat is 44100 frames.
constexpr double kRate = 88200.0;

// A deterministic test signal with content across the spectrum.
float testSignal(int i)
{
    // Two sines plus a stepped term: (i * 7919) % 13 - 6 runs from -6 to 6 for non-negative i, so
    // that term stays within ±0.1 and the whole signal within ±0.9.
    return 0.5f * std::sin(0.05f * (float) i) + 0.3f * std::sin(0.731f * (float) i) + 0.1f * (float) ((i * 7919) % 13 - 6) / 6.0f;
}

class EffectsTest : public ::testing::Test
{
protected:
    EffectsTest() : channel(kRate), effects(kRate) {}

    // EQ flat, delay and chorus out of the output, full volume.
    void useDryPath()
    {
        channel.setReal(ParameterId::EQLow, 1.0f);
        channel.setReal(ParameterId::EQMid, 1.0f);
        channel.setReal(ParameterId::EQHigh, 1.0f);
        channel.setReal(ParameterId::DelayMix, 0.0f);
        channel.setReal(ParameterId::ChorusLevel, 0.0f);
        channel.setReal(ParameterId::MainVolume, 1.0f);
    }

    void run(float input, float* out)
    {
        out[0] = input;
        out[1] = -123.0f;  // the right input is never read
        effects.process(out, channel);
    }

    ParameterServingChannel channel;
    InstrumentEffects effects;
};

TEST_F(EffectsTest, FlatEqualiserPassesInputThreeFramesLateAtVolumeFactor)
{
    useDryPath();
    for (float volume : {1.0f, 0.5f, 0.0f})
    {
        channel.setReal(ParameterId::MainVolume, volume);
        InstrumentEffects fresh(kRate);
        std::vector<float> input;
        for (int i = 0; i < 4000; ++i)
        {
            input.push_back(testSignal(i));
            float frame[2] = {input.back(), 7.0f};
            fresh.process(frame, channel);
            // The output is the input three frames earlier times volume times 0.4; at volume 0.5
            // the gain is 0.2. The right output equals the left even though the right input is 7,
            // so only the left input feeds the chain.
            const float expected = i >= 3 ? input[(size_t) i - 3] * (float) (volume * 0.4) : 0.0f;
            ASSERT_NEAR(frame[0], expected, 1e-5f) << i << " volume " << volume;
            ASSERT_EQ(frame[0], frame[1]) << i;
        }
    }
}

TEST_F(EffectsTest, EqualiserBandsSeparateLowAndHigh)
{
    useDryPath();
    // Only the low band: a 100 Hz tone passes, a 10 kHz tone is removed.
    channel.setReal(ParameterId::EQMid, 0.0f);
    channel.setReal(ParameterId::EQHigh, 0.0f);
    // Skips the first 10000 frames so the filters settle, then divides the largest output by the
    // 0.4 output gain, so 1 means the tone passes unchanged.
    auto peak = [this](double hz) {
        InstrumentEffects fresh(kRate);
        float top = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            float frame[2] = {(float) std::sin(2.0 * 3.141592653589793 * hz * i / kRate), 0.0f};
            fresh.process(frame, channel);
            if (i > 10000)
                top = std::max(top, std::fabs(frame[0]));
        }
        return top / 0.4f;
    };
    EXPECT_GT(peak(100.0), 0.9f);
    EXPECT_LT(peak(10000.0), 0.01f);
}

TEST(LengthMultiplier, IndexRoundsHalfAwayAndStaysInTable)
{
    const struct
    {
        float real;
        int index;
    } cases[] = {{0.0f, 0}, {0.4f, 0}, {0.5f, 1}, {0.6f, 1}, {2.49f, 2}, {4.5f, 5}, {5.0f, 5},
                 {-3.0f, 0}, {9.0f, 5}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(lengthMultiplierIndex(c.real), c.index) << c.real;
}

TEST_F(EffectsTest, DelayLengthsFromTempoAndMultiplier)
{
    struct Case
    {
        float tempo, multiplier;
        int32_t length;
    };
    const Case cases[] = {
        {120.0f, 4.0f, 44100},    // one beat
        {120.0f, 0.4f, 176400},   // index 0: four beats
        {120.0f, 0.6f, 132300},   // index 1: three beats
        {120.0f, 4.5f, 22050},    // index 5: half a beat
        {60.0f, 0.0f, 352800},    // the longest
        {240.0f, 5.0f, 11025},    // the shortest
    };
    float frame[2];
    for (const Case& c : cases)
    {
        channel.setReal(ParameterId::DelayTempo, c.tempo);
        channel.setReal(ParameterId::DelayLengthMultiplier, c.multiplier);
        run(0.0f, frame);
        EXPECT_EQ(effects.getDelayLine(1).getLength(), c.length) << c.tempo << " " << c.multiplier;
        EXPECT_EQ(effects.getDelayLine(2).getLength(), c.length);
        EXPECT_EQ(effects.getDelayLine(3).getLength(), c.length);
        EXPECT_EQ(effects.getDelayLine(0).getLength(), c.length / 2);
    }
}

TEST_F(EffectsTest, DelayFollowsHostTempoOnlyWhenSyncedAndKnown)
{
    channel.setReal(ParameterId::DelayTempo, 120.0f);
    channel.setReal(ParameterId::DelayLengthMultiplier, 4.0f);
    struct Case
    {
        float sync;
        double hostTempo;
        int32_t length;
    };
    // A 90 bpm host makes one beat 88200 × 60 / 90 = 58800 frames. The switch counts as on from
    // 0.5 inclusive, and a host tempo of 0 falls back to DelayTempo.
    const Case cases[] = {
        {1.0f, 90.0, 58800},
        {0.5f, 90.0, 58800},   // the delay switch is on from 0.5
        {0.49f, 90.0, 44100},
        {1.0f, 0.0, 44100},    // no play head: the delay's own tempo
    };
    float frame[2];
    for (const Case& c : cases)
    {
        channel.setReal(ParameterId::DelayHostSync, c.sync);
        channel.hostTempo = c.hostTempo;
        run(0.0f, frame);
        EXPECT_EQ(effects.getDelayLine(1).getLength(), c.length) << c.sync << " " << c.hostTempo;
    }
}

TEST_F(EffectsTest, DelayRefillsSilentlyThenFadesIn)
{
    // 120 bpm, one beat: L = 44100, line 1 half of it.
    useDryPath();
    channel.setReal(ParameterId::DelayTempo, 120.0f);
    channel.setReal(ParameterId::DelayLengthMultiplier, 4.0f);
    channel.setReal(ParameterId::DelayMix, 1.0f);   // wet only
    channel.setReal(ParameterId::DelayWidth, 1.0f);   // full width: left = line 1, right = line 2 x feedback
    channel.setReal(ParameterId::DelayFeedback, 0.5f);
    channel.setReal(ParameterId::DelayHP, 0.0f);
    channel.setReal(ParameterId::DelayLP, 1.0f);

    // Index of the first frame with non-zero output on each side, or -1 before then; output may
    // start within 10 frames after the line length.
    int firstLeft = -1, firstRight = -1;
    for (int i = 1; i <= 44100 + 600; ++i)
    {
        float frame[2];
        run(testSignal(i), frame);
        if (firstLeft < 0 && frame[0] != 0.0f)
            firstLeft = i;
        if (firstRight < 0 && frame[1] != 0.0f)
            firstRight = i;
    }
    EXPECT_GT(firstLeft, 22050);
    EXPECT_LE(firstLeft, 22050 + 10);
    EXPECT_GT(firstRight, 44100);
    EXPECT_LE(firstRight, 44100 + 10);

    // A new tempo refills every line: silence for the new length again
    // (240 bpm: L = 22050, line 1 on the left 11025).
    channel.setReal(ParameterId::DelayTempo, 240.0f);
    // The new tempo starts a new refill, so the left stays silent for the new 11025-frame line.
    int firstAfterChange = -1;
    for (int i = 1; i <= 11025 + 100; ++i)
    {
        float frame[2];
        run(testSignal(i), frame);
        if (firstAfterChange < 0 && frame[0] != 0.0f)
            firstAfterChange = i;
    }
    EXPECT_GT(firstAfterChange, 11025);
    EXPECT_LE(firstAfterChange, 11025 + 10);
}

TEST_F(EffectsTest, DelayWithoutMixStillRunsButIsNotHeard)
{
    useDryPath();
    channel.setReal(ParameterId::DelayFeedback, 0.9f);
    channel.setReal(ParameterId::DelayTempo, 240.0f);
    channel.setReal(ParameterId::DelayLengthMultiplier, 5.0f);  // 11025 frames
    std::vector<float> input;
    for (int i = 0; i < 30000; ++i)
    {
        input.push_back(testSignal(i));
        float frame[2];
        run(input.back(), frame);
        if (i >= 3)
            ASSERT_NEAR(frame[0], 0.4f * input[(size_t) i - 3], 1e-5f) << i;
    }
    EXPECT_EQ(effects.getDelayLine(2).getRefillCountdown(), 0);
}

TEST(DelayLineTest, RefillSilenceFadeAndFeedback)
{
    DelayLine line;
    line.setLength(1000);
    // setLength starts a refill countdown equal to the new length; step returns 0 until it has run
    // out.
    EXPECT_EQ(line.getRefillCountdown(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(line.step(1.0f), 0.0f) << i;
    EXPECT_EQ(line.getFadeGain(), 0.0f);

    // The oldest content was written with the fade-in of the refill: 2/500 first.
    std::vector<float> out;
    for (int i = 0; i < 1000; ++i)
        out.push_back(line.step(1.0f));
    // The expected values multiply two small ramps, so the first echoes start near zero and reach
    // about 1 by out[600].
    EXPECT_NEAR(out[0], 0.002f * (2.0f / 500.0f), 1e-7f);
    EXPECT_NEAR(out[1], 0.004f * (3.0f / 500.0f), 1e-7f);
    // Fully faded in (the float steps may overshoot 1 by one step).
    EXPECT_NEAR(out[600], 1.0f, 2.5e-3f);
    EXPECT_NEAR(out[999], 1.0f, 2.5e-3f);

    // Feedback: the old content adds to every rewrite.
    line.feedback = 0.5f;
    for (int i = 0; i < 1000; ++i)
        line.step(0.0f);
    const float echo = line.step(0.0f);
    // After 1000 zero-input steps the line holds only the old content scaled by the 0.5 feedback.
    EXPECT_NEAR(echo, 0.5f, 2e-3f);

    // Same length again: no refill.
    line.setLength(1000);
    EXPECT_EQ(line.getRefillCountdown(), 0);
}

TEST(DelayLineTest, LengthIsKeptWithinCapacity)
{
    DelayLine line;
    // Lengths are clamped to at least 1 and at most the current capacity; the default capacity is
    // below 2000000.
    line.setLength(0);
    EXPECT_EQ(line.getLength(), 1);
    line.setLength(2000000);
    EXPECT_EQ(line.getLength(), (int32_t) DelayLine::kDefaultCapacity);
    for (int i = 0; i < 10; ++i)
        line.step(1.0f);
    // reserve only grows the buffer, and a larger capacity lets the 2000000 length through.
    line.reserve(3000000);
    EXPECT_EQ(line.getCapacity(), 3000000u);
    line.reserve(10);
    EXPECT_EQ(line.getCapacity(), 3000000u);  // never shrinks
    line.setLength(2000000);
    EXPECT_EQ(line.getLength(), 2000000);
}

TEST_F(EffectsTest, LongestDelayHoldsAtEveryEngineRate)
{
    channel.setReal(ParameterId::DelayTempo, 60.0f);
    channel.setReal(ParameterId::DelayLengthMultiplier, 0.0f);  // four beats at 60 bpm: four seconds
    for (double rate : {44100.0, 88200.0, 192000.0, 352800.0, 384000.0, 96000.0})
    {
        effects.setSamplerate(rate);
        EXPECT_EQ(effects.getSampleRate(), rate);
        float frame[2];
        run(0.5f, frame);
        EXPECT_EQ(effects.getDelayLine(1).getLength(), (int32_t) (4.0 * rate)) << rate;
        EXPECT_EQ(effects.getDelayLine(0).getLength(), (int32_t) (2.0 * rate)) << rate;
        EXPECT_GE(effects.getDelayLine(1).getCapacity(), (size_t) (4.0 * rate) + 1);
        for (int i = 0; i < 100; ++i)
        {
            run(0.5f, frame);
            ASSERT_TRUE(std::isfinite(frame[0]) && std::isfinite(frame[1]));
        }
    }
    EXPECT_GE(InstrumentEffects::delayCapacityFor(44100.0), DelayLine::kDefaultCapacity);
}

TEST(ChorusTest, ReadPointFollowsPhase)
{
    // Depth 0.002 s at 88200: n = 88 frames. A held phase (frequency 0)
    // puts the copy n x (1 - sin(phase)) frames behind the input.
    struct Case
    {
        double phase;
        int offset;
    };
    // The offset follows n × (1 - sin(phase)): sin 0 gives 88, sin(π/2) gives 0 and sin(3π/2)
    // gives 176. Each output is the impulse at frame 10 plus a copy of half its size at frame 10 +
    // offset.
    const Case cases[] = {
        {0.0, 88},
        {3.141592653589793 / 2.0, 0},
        {3.0 * 3.141592653589793 / 2.0, 176},
    };
    for (const Case& c : cases)
    {
        Chorus chorus(88200.0f, c.phase);
        std::vector<float> out;
        for (int i = 0; i < 400; ++i)
            out.push_back(chorus.process(i == 10 ? 1.0f : 0.0f, 0.002f, 0.0, 0.5f));
        EXPECT_EQ(chorus.getDepthFrames(), 88);
        for (int i = 0; i < 400; ++i)
        {
            const float expected = (i == 10 ? 1.0f : 0.0f) + (i == 10 + c.offset ? 0.5f : 0.0f);
            ASSERT_NEAR(out[(size_t) i], expected, 1e-3f) << "phase " << c.phase << " frame " << i;
        }
    }
}

TEST(ChorusTest, PhaseAdvancesAndWraps)
{
    Chorus chorus(88200.0f, 0.0);
    for (int i = 0; i < 88200; ++i)
        chorus.process(0.0f, 0.01f, 6.0, 1.0f);
    // Six cycles in one second: back near 0 (or just below 2 pi).
    const double p = chorus.getPhase();
    // At 6 Hz for 88200 frames at 88200, the phase completes six cycles; 6.2831855 lies just above
    // 2π, so the phase stays below it.
    EXPECT_TRUE(p < 0.05 || p > 6.23) << p;
    EXPECT_LT(p, 6.2831855);
    // The deepest setting at the highest engine rate fits the buffer.
    Chorus fast(384000.0f, 4.71238898038469);
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(std::isfinite(fast.process(1.0f, 0.01f, 6.0, 1.0f)));
    EXPECT_EQ(fast.getDepthFrames(), 1920);
    EXPECT_LT(2 * 1920 + 2, Chorus::kSize);
}

TEST_F(EffectsTest, SwapOnlyAboveHalf)
{
    // The chorus makes left and right differ.
    channel.setReal(ParameterId::ChorusLevel, 1.0f);
    channel.setReal(ParameterId::ChorusDepth, 0.01f);
    channel.setReal(ParameterId::ChorusFreq, 3.0f);
    auto renderWith = [this](float swap) {
        channel.setReal(ParameterId::DelaySwapChannels, swap);
        InstrumentEffects fresh(kRate);
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i < 3000; ++i)
        {
            float frame[2] = {testSignal(i), 0.0f};
            fresh.process(frame, channel);
            out.emplace_back(frame[0], frame[1]);
        }
        return out;
    };
    const auto plain = renderWith(0.0f);
    const auto half = renderWith(0.5f);
    const auto swapped = renderWith(0.51f);
    bool differ = false;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        // The swap happens only strictly above 0.5: 0.5 matches the plain output and 0.51
        // exchanges the sides exactly. The differ check confirms that the chorus really makes the
        // sides differ, so the swap is not trivially met.
        ASSERT_EQ(half[i], plain[i]) << i;
        ASSERT_EQ(swapped[i].first, plain[i].second) << i;
        ASSERT_EQ(swapped[i].second, plain[i].first) << i;
        differ = differ || plain[i].first != plain[i].second;
    }
    EXPECT_TRUE(differ);
}

TEST_F(EffectsTest, SamplerateChangeKeepsRunningAndResetsChorusWrite)
{
    float frame[2];
    for (int i = 0; i < 100; ++i)
        run(testSignal(i), frame);
    // The chorus write position counts frames processed; re-rating resets it to 0 and passes the
    // new rate to both choruses.
    EXPECT_EQ(effects.getChorus(0).getWritePosition(), 100);
    effects.setSamplerate(176400.0);
    EXPECT_EQ(effects.getChorus(0).getWritePosition(), 0);
    EXPECT_EQ(effects.getChorus(1).getSampleRate(), 176400.0f);
    // Not a rate: ignored.
    effects.setSamplerate(0.0);
    effects.setSamplerate(NAN);
    EXPECT_EQ(effects.getSampleRate(), 176400.0);
    channel.setReal(ParameterId::DelayTempo, 120.0f);
    channel.setReal(ParameterId::DelayLengthMultiplier, 4.0f);
    run(0.0f, frame);
    EXPECT_EQ(effects.getDelayLine(1).getLength(), 88200);
}
} // namespace
