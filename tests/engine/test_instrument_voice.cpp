/*
 * Exercises InstrumentVoice against a ParameterServingChannel whose values the tests set directly.
 * It covers the static waveform helpers, envelope lengths and stages, the release tail, pitch with
 * bend, glide, the pulse-width floor, LFO fade, rate and bar sync, the filter envelope, velocity
 * and wheel gain, cutoff clamps and sample-rate changes. The usual order is to set channel values,
 * call start(), which writes frequency and velocity and then calls noteOn, and step the voice with
 * render(). Several tests call start() again on the same voice, so they rely on noteOn re-reading
 * the channel each time. The last test checks that iterateTwo matches two separate iterate calls
 * bit for bit.
 */
#include "engine/InstrumentVoice.h"

#include "ParameterServingChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// At this rate 0.01 s is 882 frames, the figure most tests below count against.
constexpr double kRate = 88200.0;

// The voice is handed a pointer to channel, and channel is declared first so it is fully built
// before the voice's constructor runs; each test gets a fresh pair.
class VoiceTest : public ::testing::Test
{
protected:
    VoiceTest() : channel(kRate), voice(&channel, kRate) {}

    // A plain note: sine oscillator, no rotation, LFO without effect on
    // pitch, gain and filters, velocity factors off.
    void useNeutralSound()
    {
        channel.setReal(ParameterId::OscShape, 0.0f);   // shape: sine
        channel.setReal(ParameterId::OscPWM, 0.0f);   // pulse width 1
        channel.setReal(ParameterId::RotationMagX, 0.0f);   // rotation magnitudes
        channel.setReal(ParameterId::RotationMagY, 0.0f);
        for (int id : {22, 23, 24, 25})
            channel.setReal(id, 0.0f);
        for (int id : {27, 28, 29})
            channel.setReal(id, 0.0f);
        channel.setReal(ParameterId::LPOffset, 0.5f);  // no filter envelope
    }

    void start(float frequency, float velocity = 1.0f)
    {
        voice.setParameter(InstrumentVoice::kFrequency, frequency);
        voice.setParameter(InstrumentVoice::kVelocity, velocity);
        voice.noteOn();
    }

    // A short note with sustain 0: it ends after attack and decay (882 frames each).
    std::vector<float> playUntilFinished(bool* finished)
    {
        // Sustain 0 lets the voice report done at the end of decay with no noteOff; 10000 frames
        // is far more than the 1764 it needs.
        useNeutralSound();
        channel.setReal(ParameterId::OscAttack, 0.0f);
        channel.setReal(ParameterId::OscDecay, 0.0f);
        channel.setReal(ParameterId::OscSustain, 0.0f);
        start(440.0f);
        return render(10000, finished);
    }

    // Renders n frames; returns the samples. Stops early when the voice finishes.
    std::vector<float> render(int n, bool* finished = nullptr)
    {
        std::vector<float> out;
        out.reserve((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            float frame[2] = {0.0f, 0.0f};
            // iterate returns true on the frame where the voice finishes; that frame is still
            // pushed before the break, so a release of 882 frames yields 882 samples.
            const bool done = voice.iterate(2, frame);
            // The voice is mono, so every frame must carry identical left and right samples.
            EXPECT_EQ(frame[0], frame[1]);
            out.push_back(frame[0]);
            if (done)
            {
                if (finished != nullptr)
                    *finished = true;
                break;
            }
        }
        return out;
    }

    ParameterServingChannel channel;
    InstrumentVoice voice;
};

TEST(VoiceWaveform, MorphAndFold)
{
    struct Case
    {
        double phase;
        float shape, pulseWidth, expected;
    };
    // morph takes the phase in cycles, a shape from sine (0) to pulse (1) and a width. At width
    // 0.5 the sine runs twice as fast over the first half, so phase 0.125 reads the sine at 0.25,
    // its peak. Past the width the value holds the last sample of the cycle. The pulse is +1 only
    // where the sine is above 0.
    const Case cases[] = {
        {0.25, 0.0f, 1.0f, 1.0f},    // sine peak
        {0.75, 0.0f, 1.0f, -1.0f},   // sine trough
        {0.125, 0.0f, 0.5f, 1.0f},   // the cycle squeezed into the first half
        {0.75, 0.0f, 0.5f, std::sin((float) (0.9999 * 3.141592653589793 * 2.0))},  // rest of the period held
        {0.1, 1.0f, 1.0f, 1.0f},     // pulse
        {0.6, 1.0f, 1.0f, -1.0f},
        {0.0, 1.0f, 1.0f, -1.0f},    // sin 0 is not above 0
    };
    for (const Case& c : cases)
        EXPECT_NEAR(InstrumentVoice::morph(c.phase, c.shape, c.pulseWidth), c.expected, 1e-6)
            << c.phase << " " << c.shape << " " << c.pulseWidth;

    // fold mirrors values back into 0..1 at both edges: 1.25 reflects off 1 to 0.75, and -0.25
    // reflects off 0 to 0.25.
    EXPECT_FLOAT_EQ(InstrumentVoice::fold(1.25f), 0.75f);
    EXPECT_FLOAT_EQ(InstrumentVoice::fold(-0.25f), 0.25f);
    EXPECT_FLOAT_EQ(InstrumentVoice::fold(2.5f), 0.5f);  // 2 - 2.5 = -0.5, then mirrored
    EXPECT_FLOAT_EQ(InstrumentVoice::fold(0.4f), 0.4f);
}

// Each case retriggers the same voice, so segment lengths must be recomputed from the channel at
// every noteOn.
TEST_F(VoiceTest, EnvelopeSegmentLengthsUseSquareRootOfSeconds)
{
    struct Case
    {
        float setting;
        int32_t attackFrames;  // same value for decay (cube) ...
        int32_t releaseFrames; // ... release uses the square
    };
    // Frames are seconds times 88200: sqrt(6) ≈ 2.44949 s gives 216045, sqrt(0.75) ≈ 0.86603 s
    // gives 76383, and sqrt(1.5) ≈ 1.22474 s gives about 108022. That last value is why release
    // gets one frame of slack.
    const Case cases[] = {
        {0.0f, 882, 882},         // 0.01 s
        {1.0f, 216045, 216045},   // sqrt(6) = 2.449 s
        {0.5f, 76383, 108022},    // sqrt(0.75) s; release sqrt(1.5) s
    };
    for (const Case& c : cases)
    {
        channel.setReal(ParameterId::OscAttack, c.setting);
        channel.setReal(ParameterId::OscDecay, c.setting);
        channel.setReal(ParameterId::OscRelease, c.setting);
        start(440.0f);
        EXPECT_EQ(voice.getAttackFrames(), c.attackFrames) << c.setting;
        EXPECT_EQ(voice.getDecayFrames(), c.attackFrames) << c.setting;
        EXPECT_NEAR(voice.getReleaseFrames(), c.releaseFrames, 1) << c.setting;
    }
}

TEST_F(VoiceTest, EnvelopeRunsAttackDecaySustainRelease)
{
    useNeutralSound();
    channel.setReal(ParameterId::OscAttack, 0.0f);  // 882 frames
    channel.setReal(ParameterId::OscDecay, 0.0f);  // 882 frames
    channel.setReal(ParameterId::OscSustain, 0.5f);  // sustain level sqrt(0.125)
    channel.setReal(ParameterId::OscRelease, 0.0f);  // 882 frames
    start(440.0f);

    int frames = 0;
    while (voice.getEnvelopeStage() == InstrumentVoice::kAttack)
    {
        render(1);
        ++frames;
    }
    EXPECT_EQ(frames, 882);  // the 882nd frame moves on to the decay
    while (voice.getEnvelopeStage() == InstrumentVoice::kDecay)
    {
        render(1);
        ++frames;
    }
    EXPECT_EQ(frames, 882 + 881);
    // Sustain setting 0.5 gives a plateau of sqrt(0.125) ≈ 0.354.
    EXPECT_NEAR(voice.getLevel(), std::sqrt(0.125f), 2e-3);
    const float plateau = voice.getLevel();
    // A thousand frames later the level must be bit-identical, so the sustain stage holds the
    // level exactly rather than drifting toward it.
    render(1000);
    EXPECT_EQ(voice.getEnvelopeStage(), InstrumentVoice::kSustain);
    EXPECT_EQ(voice.getLevel(), plateau);
    EXPECT_TRUE(voice.isNoteOn());

    // After noteOff, render returns exactly the 882 release frames, the last being the one on
    // which iterate reported done, and the stage is idle.
    voice.noteOff();
    EXPECT_FALSE(voice.isNoteOn());
    bool finished = false;
    const std::vector<float> release = render(2000, &finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(release.size(), 882u);
    EXPECT_EQ(voice.getEnvelopeStage(), InstrumentVoice::kIdle);
}

// With sustain 0 the note ends while still held, within 1762 to 1764 frames, and isNoteOn turns
// false without any noteOff.
TEST_F(VoiceTest, SustainZeroFinishesWhileHeld)
{
    bool finished = false;
    const std::vector<float> out = playUntilFinished(&finished);
    EXPECT_TRUE(finished);
    EXPECT_LE(out.size(), 882u + 882u);
    EXPECT_GE(out.size(), 882u + 880u);
    EXPECT_FALSE(voice.isNoteOn());
}

TEST_F(VoiceTest, TailFadesTheLastSampleOver300Frames)
{
    bool finished = false;
    const std::vector<float> out = playUntilFinished(&finished);
    ASSERT_TRUE(finished);
    // renderTailFrame writes the captured last sample to all three channels and scales it down on
    // each call. Call k uses factor 1 - (k-1)/300, so the first call gives the sample unchanged
    // and the 299th gives 2/300 of it.
    const float last = out.back();
    float frame[3];
    voice.renderTailFrame(3, frame);
    EXPECT_EQ(frame[0], last);
    EXPECT_EQ(frame[2], last);
    for (int i = 1; i < 299; ++i)
        voice.renderTailFrame(3, frame);
    EXPECT_NEAR(frame[0], last * (1.0f - 298.0f / 300.0f), 1e-6f);
}

TEST_F(VoiceTest, NoteSixtyNineSoundsAnOctaveUp)
{
    useNeutralSound();
    struct Case
    {
        double bend;
        float range;
        double expectedHz;
    };
    // The check relies on the phase starting at 0 on noteOn, so after one frame phase × rate is
    // the frequency in Hz. Bend is scaled by the range in semitones: +1 at range 12 doubles 880 to
    // 1760, and +1 at range 2 gives 880 × 2^(2/12) ≈ 987.8 Hz.
    const Case cases[] = {
        {0.0, 2.0f, 880.0},
        {1.0, 12.0f, 1760.0},
        {-1.0, 12.0f, 440.0},
        {1.0, 2.0f, 880.0 * std::pow(2.0, 2.0 / 12.0)},
    };
    for (const Case& c : cases)
    {
        channel.bend = c.bend;
        channel.bendRange = c.range;
        start(440.0f);
        render(1);
        EXPECT_NEAR(voice.getOscillatorPhase() * kRate, c.expectedHz, 1e-3 * c.expectedHz) << c.bend << " " << c.range;
    }

    // The sounding signal: 880 rising zero crossings in one second.
    channel.bend = 0.0;
    // Sustain 1 keeps the note at full level for the whole two seconds.
    channel.setReal(ParameterId::OscSustain, 1.0f);
    start(440.0f);
    const std::vector<float> out = render((int) kRate * 2);
    int crossings = 0;
    // Only the second second is counted, which skips attack and decay.
    for (size_t i = (size_t) kRate + 1; i < out.size(); ++i)
        if (out[i - 1] < 0.0f && out[i] >= 0.0f)
            ++crossings;
    EXPECT_NEAR(crossings, 880, 1);
}

TEST_F(VoiceTest, GlideMovesLinearlyAndLandsOnTarget)
{
    useNeutralSound();
    channel.setReal(ParameterId::OscSustain, 1.0f);
    start(440.0f);
    // The third argument is a glide time in seconds, here 882 frames. getParameter reports the
    // target at once while getFrequency moves toward it.
    voice.setParameter(InstrumentVoice::kFrequency, 880.0f, 0.01);  // 882 frames
    EXPECT_EQ(voice.getParameter(InstrumentVoice::kFrequency), 880.0f);
    render(441);
    // The glide is linear: after 441 of 882 frames the frequency is 440 + 440 × 441/882 = 660 Hz.
    EXPECT_NEAR(voice.getFrequency(), 660.0f, 0.5f);
    render(440);
    // Each frame adds about 440/882 ≈ 0.499 Hz, so the 0.6 tolerance allows the frequency to be
    // one step short.
    EXPECT_NEAR(voice.getFrequency(), 880.0f, 0.6f);  // within a step
    render(2);  // float steps may leave the last frame a hair short
    EXPECT_EQ(voice.getFrequency(), 880.0f);
    render(10);
    EXPECT_EQ(voice.getFrequency(), 880.0f);

    // Downwards, and with no glide time at all: one frame, exactly on target.
    for (float target : {220.0f, 1234.5f, 1234.5f})
    {
        // Glide time 0 must land in one frame. Repeating 1234.5 checks that a glide of zero
        // distance still gives exactly the target and a finite value.
        voice.setParameter(InstrumentVoice::kFrequency, target, 0.0);
        render(1);
        EXPECT_EQ(voice.getFrequency(), target);
        EXPECT_TRUE(std::isfinite(voice.getFrequency()));
    }
}

TEST_F(VoiceTest, PulseWidthNeverDropsBelowFloor)
{
    useNeutralSound();
    channel.setReal(ParameterId::OscPWM, 0.92f);  // narrowest pulse setting
    channel.setReal(ParameterId::RotationMagX, 1.0f);   // full rotation on the pulse width
    channel.setReal(ParameterId::RotationFreqX, 5.0f);
    channel.setReal(ParameterId::OscSustain, 1.0f);
    channel.setReal(ParameterId::LFOPWM, 0.92f);
    start(440.0f);
    float lowest = 1.0f;
    for (int i = 0; i < (int) kRate / 4; ++i)
    {
        render(1);
        lowest = std::min(lowest, voice.getOscillatorPulseWidth());
        // The LFO width must never drop below 0.015, and the oscillator width must reach exactly
        // 0.015, so the floor is hit and held, not crossed.
        ASSERT_GE(voice.getLFOPulseWidth(), 0.015f);
    }
    EXPECT_EQ(lowest, 0.015f);
}

// With key sync the LFO fade starts at 0 and grows over the LFO attack. With attack 0 it stays at
// 0, so full LFO depth on pitch and both cutoffs must leave the output bit-identical to a voice
// with no LFO depth.
TEST_F(VoiceTest, LFOKeySyncWithoutAttackHasNoEffect)
{
    useNeutralSound();
    channel.setReal(ParameterId::OscSustain, 1.0f);
    channel.setReal(ParameterId::LFOAttack, 0.0f);  // LFO attack 0
    channel.setReal(ParameterId::LFOKeySync, 1.0f);  // key sync

    // Reference: LFO depth 0.
    start(440.0f);
    const std::vector<float> reference = render(4000);

    channel.setReal(ParameterId::LFOToLP, 1.0f);  // full LFO depth on both cutoffs and the pitch
    channel.setReal(ParameterId::LFOToHP, 1.0f);
    channel.setReal(ParameterId::LFOToPitch, 1.0f);
    InstrumentVoice other(&channel, kRate);
    other.setParameter(InstrumentVoice::kFrequency, 440.0f);
    other.setParameter(InstrumentVoice::kVelocity, 1.0f);
    other.noteOn();
    for (size_t i = 0; i < reference.size(); ++i)
    {
        float frame[2];
        other.iterate(2, frame);
        ASSERT_EQ(frame[0], reference[i]) << i;
    }
    EXPECT_EQ(other.getLFOFade(), 0.0f);

    // Key sync off: the LFO acts from the first frame.
    channel.setReal(ParameterId::LFOKeySync, 0.0f);
    InstrumentVoice free(&channel, kRate);
    free.setParameter(InstrumentVoice::kFrequency, 440.0f);
    free.setParameter(InstrumentVoice::kVelocity, 1.0f);
    free.noteOn();
    // Without key sync the fade is 1 already at noteOn and stays there.
    EXPECT_EQ(free.getLFOFade(), 1.0f);
    float frame[2];
    free.iterate(2, frame);
    EXPECT_EQ(free.getLFOFade(), 1.0f);
}

TEST_F(VoiceTest, LFOFadesInOverItsAttack)
{
    channel.setReal(ParameterId::LFOKeySync, 1.0f);
    // The fade rises linearly over the 882 frames, reaching 0.5 after 441, and is held at exactly
    // 1 once the attack is over.
    channel.setReal(ParameterId::LFOAttack, 0.01f);  // 882 frames
    start(440.0f);
    render(441);
    EXPECT_NEAR(voice.getLFOFade(), 0.5f, 1e-3f);
    render(500);
    EXPECT_EQ(voice.getLFOFade(), 1.0f);
}

TEST_F(VoiceTest, LFOFollowsHostBar)
{
    channel.setReal(ParameterId::LFOHostSync, 1.0f);  // host sync
    channel.setReal(ParameterId::LFOKeySync, 0.0f);  // key sync off
    channel.setReal(ParameterId::LFOFrequency, 7.0f);  // free rate, must be ignored
    struct Case
    {
        float multiplier;
        double barPhase;
        double expectedPhase;
    };
    // In host sync the LFO phase is the bar phase times cycles per bar, chosen by the rounded
    // multiplier: 0→1, 1→4/3, 2→2, 3→8/3, 4→4, 5→8. For example 4/3 × 0.3 = 0.4, and 8 × 0.3 = 2.4
    // wraps to 0.4.
    const Case cases[] = {
        {0.0f, 0.3, 0.3},        // 1 cycle per bar
        {1.0f, 0.3, 0.4},        // 4/3
        {2.0f, 0.3, 0.6},        // 2
        {3.0f, 0.75, 0.0},       // 8/3 x 0.75 = 2
        {4.0f, 0.3, 0.2},        // 4
        {5.0f, 0.3, 0.4},        // 8
        {4.6f, 0.3, 0.4},        // rounds to 5
    };
    start(440.0f);
    for (const Case& c : cases)
    {
        channel.setReal(ParameterId::LFOLengthMultiplier, c.multiplier);
        channel.barPhase = c.barPhase;
        render(1);
        // Adding 1e-9 before wrapping turns a phase a hair under 1, as 8/3 × 0.75 may give, into a
        // value near 0 that matches the expected 0.0.
        EXPECT_NEAR(std::fmod(voice.getLFOPhase() + 1e-9, 1.0), c.expectedPhase, 1e-6) << c.multiplier;
    }
}

TEST_F(VoiceTest, LFORateFromTempoWithKeySyncAndFreeWithoutBar)
{
    channel.setReal(ParameterId::LFOHostSync, 1.0f);
    channel.setReal(ParameterId::LFOKeySync, 1.0f);
    channel.setReal(ParameterId::LFOFrequency, 7.0f);
    channel.setReal(ParameterId::LFOLengthMultiplier, 2.0f);  // two beats per cycle
    // 120 beats per minute is 2 beats a second, so at two beats per cycle the LFO runs at 1 Hz.
    channel.hostTempo = 120.0;  // 1 Hz
    channel.barPhase = 0.9;
    start(440.0f);
    // Key sync resets the phase to 0 at noteOn, ignoring the bar phase of 0.9. The tempo then
    // drives it: 8820 frames are 0.1 s, giving phase 0.1.
    EXPECT_EQ(voice.getLFOPhase(), 0.0);
    render(8820);
    EXPECT_NEAR(voice.getLFOPhase(), 0.1, 1e-9);

    // Key sync with tempo 0: the free rate.
    channel.hostTempo = 0.0;
    start(440.0f);
    render(8820);
    // Tempo 0 falls back to the free rate of 7 Hz: 0.1 s × 7 = 0.7.
    EXPECT_NEAR(voice.getLFOPhase(), 0.7, 1e-9);

    // No bar position: the free rate even with host sync.
    channel.hostTempo = 120.0;
    channel.barPhase = SynthBase::Channel::kNoBarPosition;
    channel.setReal(ParameterId::LFOKeySync, 0.0f);
    start(440.0f);
    // With key sync off the phase is not reset, so only its advance is measured: 882 frames at 7
    // Hz give 0.07. The +1 before wrapping covers a crossing of 1.
    const double before = voice.getLFOPhase();
    render(882);
    EXPECT_NEAR(std::fmod(voice.getLFOPhase() - before + 1.0, 1.0), 0.07, 1e-9);
}

TEST_F(VoiceTest, FilterEnvelopeFromOffset)
{
    useNeutralSound();
    channel.setReal(ParameterId::OscSustain, 1.0f);
    channel.setReal(ParameterId::LPFreq, 0.0f);  // LP base = f = 880 Hz
    channel.setReal(ParameterId::LPTime, 0.1f);  // 8820 frames
    struct Case
    {
        float offset;
        double first, middle;
    };
    // The cutoff starts at a multiple of the 880 Hz base set by the offset and returns to the base
    // over 8820 frames. Offset 1 starts at 9 × 880 and reads 5 × 880 after 4410 frames, half that
    // time; offset 0 reads 440 there.
    const Case cases[] = {
        {0.5f, 880.0, 880.0},           // no envelope
        {1.0f, 9.0 * 880.0, 5.0 * 880.0},
        {0.0f, 60.0, 440.0},            // starts at 0, clamped to 60 Hz
        {0.75f, 5.0 * 880.0, 3.0 * 880.0},
    };
    for (const Case& c : cases)
    {
        channel.setReal(ParameterId::LPOffset, c.offset);
        start(440.0f);
        render(1);
        EXPECT_NEAR(voice.getLowPassCutoff(), c.first, 0.01 * c.first) << c.offset;
        // The 0.75 case is checked at half the frame counts, where it reads 3 × 880 after 2205
        // frames.
        render(c.offset == 0.75f ? 2204 : 4409);
        EXPECT_NEAR(voice.getLowPassCutoff(), c.middle, 0.01 * c.middle) << c.offset;
        render(c.offset == 0.75f ? 2300 : 4500);
        EXPECT_NEAR(voice.getLowPassCutoff(), 880.0, 0.01) << c.offset;
        // Once the envelope time has passed, the envelope value is exactly 0 and the cutoff sits
        // on the base.
        EXPECT_EQ(voice.getFilterEnvelope(), 0.0) << c.offset;
    }

    // The envelope velocity factor scales the offset: velocity 0.5 squared.
    channel.setReal(ParameterId::LPOffsetVelMod, 1.0f);
    channel.setReal(ParameterId::LPOffset, 1.0f);
    start(440.0f, 0.5f);
    render(1);
    // With the velocity factor at 1 the offset's reach is scaled by velocity squared, 0.25, so the
    // start multiple becomes 1 + 8 × 0.25 = 3.
    EXPECT_NEAR(voice.getLowPassCutoff(), 3.0 * 880.0, 0.01 * 880.0);
}

TEST_F(VoiceTest, VelocityAndWheelScaleTheGain)
{
    useNeutralSound();
    channel.setReal(ParameterId::OscSustain, 1.0f);
    // A fresh voice per run: the high-pass history carries over between notes.
    auto play = [this]() {
        InstrumentVoice v(&channel, kRate);
        v.setParameter(InstrumentVoice::kFrequency, 440.0f);
        v.setParameter(InstrumentVoice::kVelocity, 0.5f);
        v.noteOn();
        std::vector<float> out;
        for (int i = 0; i < 3000; ++i)
        {
            float frame[2];
            v.iterate(2, frame);
            out.push_back(frame[0]);
        }
        return out;
    };
    const std::vector<float> full = play();

    channel.setReal(ParameterId::GainVelMod, 1.0f);  // gain velocity: 0.8 x 0.25 + 0.2 = 0.4
    const std::vector<float> scaled = play();
    for (size_t i = 0; i < full.size(); ++i)
        ASSERT_NEAR(scaled[i], 0.4f * full[i], 1e-6f + 1e-5f * std::fabs(full[i])) << i;

    // Gain LFO on the wheel: with the wheel at 0 nothing is cut; at 1 it cuts.
    channel.setReal(ParameterId::GainVelMod, 0.0f);
    channel.setReal(ParameterId::LFOToGain, 1.0f);
    channel.setReal(ParameterId::LFOGainModWheel, 1.0f);
    channel.setReal(ParameterId::LFOKeySync, 0.0f);
    channel.modulation = 0.0;
    // With the wheel at 0 the gain LFO, routed through the wheel, must leave every sample
    // bit-identical to the unmodulated run.
    const std::vector<float> wheelOff = play();
    for (size_t i = 0; i < full.size(); ++i)
        ASSERT_EQ(wheelOff[i], full[i]) << i;
    channel.modulation = 1.0;
    const std::vector<float> wheelOn = play();
    double energyFull = 0.0, energyOn = 0.0;
    for (size_t i = 0; i < full.size(); ++i)
    {
        energyFull += full[i] * full[i];
        energyOn += wheelOn[i] * wheelOn[i];
    }
    // At full wheel the summed squared samples over 3000 frames must fall below 90% of the
    // unmodulated run.
    EXPECT_LT(energyOn, 0.9 * energyFull);
}

TEST_F(VoiceTest, CutoffsStayClampedAndOutputFinite)
{
    for (double rate : {44100.0, 88200.0, 384000.0})
    {
        channel.setSamplerate(rate);
        voice.setSamplerate(rate);
        for (float setting : {0.0f, 1.0f})
        {
            // Sets ids 1 through 33 and the LFO attack, wheel and bend to both extremes, at three
            // rates and three frequencies. Sustain 1 keeps notes alive. Every frame must be
            // finite, below 1000 in magnitude, and keep both cutoffs inside their clamps.
            for (int id = 1; id < 34; ++id)
                channel.setParameter(id, setting);
            channel.setParameter(ParameterId::LFOAttack, setting);
            channel.setParameter(ParameterId::OscSustain, 1.0f);
            channel.modulation = setting;
            channel.bend = setting * 2.0 - 1.0;
            channel.bendRange = 12.0f;
            for (float hz : {8.1757989156f, 440.0f, 12543.853951416f})
            {
                start(hz, setting);
                for (int i = 0; i < 2000; ++i)
                {
                    float frame[2];
                    voice.iterate(2, frame);
                    ASSERT_TRUE(std::isfinite(frame[0])) << rate << " " << setting << " " << hz;
                    ASSERT_LT(std::fabs(frame[0]), 1000.0f);
                    ASSERT_GE(voice.getHighPassCutoff(), 20.0);
                    ASSERT_LE(voice.getHighPassCutoff(), 20000.0);
                    ASSERT_GE(voice.getLowPassCutoff(), 60.0);
                    ASSERT_LE(voice.getLowPassCutoff(), 15000.0);
                }
            }
        }
    }
}

TEST_F(VoiceTest, SamplerateChangeRescalesSegmentsAndPitch)
{
    useNeutralSound();
    // At 176400 Hz the 0.01 s attack is 1764 frames and the pitch is still 880 Hz, so both segment
    // lengths and phase steps follow the new rate.
    voice.setSamplerate(176400.0);
    channel.setReal(ParameterId::OscAttack, 0.0f);
    start(440.0f);
    EXPECT_EQ(voice.getAttackFrames(), 1764);
    render(1);
    EXPECT_NEAR(voice.getOscillatorPhase() * 176400.0, 880.0, 1.0);
    // A rate that is not a rate leaves the voice as it was.
    voice.setSamplerate(0.0);
    start(440.0f);
    EXPECT_EQ(voice.getAttackFrames(), 1764);
}
} // namespace

// Two voices rendered together by iterateTwo give, frame by frame and bit
// for bit, what each gives alone by iterate, with the LFO, rotations and
// filter envelope all moving, through a note off and to the end.
TEST(InstrumentVoicePair, RenderedTogetherAsEachAlone)
{
    ParameterServingChannel channel(kRate);
    channel.setReal(ParameterId::LFOToPitch, 0.3f);  // LFO to pitch
    channel.setReal(ParameterId::LFOFrequency, 7.0f);  // LFO rate
    channel.setReal(ParameterId::LPOffset, 0.9f);  // filter envelope
    channel.setReal(ParameterId::OscAttack, 0.1f);
    channel.setReal(ParameterId::OscRelease, 0.1f);
    // One pair goes through iterateTwo and a matching pair through iterate, all on one channel, so
    // any difference comes from the paired path.
    InstrumentVoice together[2] = { InstrumentVoice(&channel, kRate), InstrumentVoice(&channel, kRate) };
    InstrumentVoice alone[2] = { InstrumentVoice(&channel, kRate), InstrumentVoice(&channel, kRate) };
    const float frequencies[2] = { 110.0f, 523.25f };
    for (int i = 0; i < 2; ++i)
    {
        for (InstrumentVoice* v : { &together[i], &alone[i] })
        {
            v->setParameter(InstrumentVoice::kFrequency, frequencies[i]);
            v->setParameter(InstrumentVoice::kVelocity, i == 0 ? 0.8f : 0.5f);
            v->noteOn();
        }
    }
    bool finished[2] = { false, false };
    // The loop stops once both lone voices have reported done, with 200000 frames as a bound.
    for (int n = 0; n < 200000 && !(finished[0] && finished[1]); ++n)
    {
        // Voice 0 is released at frame 20000 and voice 1 at 30000, so one voice runs its release
        // while the other is still held.
        if (n == 20000)
            for (InstrumentVoice* v : { &together[0], &alone[0] })
                v->noteOff();
        if (n == 30000)
            for (InstrumentVoice* v : { &together[1], &alone[1] })
                v->noteOff();
        float pair[2][2] = {};
        float single[2][2] = {};
        // iterateTwo returns a bit mask in which bit i is set when voice i finishes on this frame.
        const int done = together[0].iterateTwo(together[1], 2, pair[0], pair[1]);
        const bool doneAlone[2] = { alone[0].iterate(2, single[0]), alone[1].iterate(2, single[1]) };
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_EQ(pair[i][0], single[i][0]) << "voice " << i << " frame " << n;
            ASSERT_EQ(pair[i][1], single[i][1]) << "voice " << i << " frame " << n;
            ASSERT_EQ((done >> i & 1) != 0, doneAlone[i]) << "voice " << i << " frame " << n;
            finished[i] = finished[i] || doneAlone[i];
        }
    }
    EXPECT_TRUE(finished[0] && finished[1]);
}
