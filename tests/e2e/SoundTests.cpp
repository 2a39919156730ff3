// What the plug-in sounds like, heard through the render host: pitch, silence
// before the first note and after the release, and the stereo delay.
#include "E2ESupport.h"

#include <algorithm>
#include <cmath>

namespace
{
// Silent: -180 dB, the level the engine's own filters may leave.
constexpr float kSilent = 1e-9f;

struct Span
{
    int from;
    int to;  // exclusive
};

Span spanOf(const juce::AudioBuffer<float>& samples, double rate, double fromSeconds, double toSeconds)
{
    const int n = samples.getNumSamples();
    return { std::clamp((int) std::lround(fromSeconds * rate), 0, n), std::clamp((int) std::lround(toSeconds * rate), 0, n) };
}

float peak(const juce::AudioBuffer<float>& samples, int channel, Span s)
{
    return s.to > s.from ? samples.getMagnitude(channel, s.from, s.to - s.from) : 0.0f;
}

float rms(const juce::AudioBuffer<float>& samples, int channel, Span s)
{
    return s.to > s.from ? samples.getRMSLevel(channel, s.from, s.to - s.from) : 0.0f;
}

// The frequency of a periodic signal from its rising zero crossings, each
// placed between two samples by linear interpolation; 0 without two.
double frequencyOf(const juce::AudioBuffer<float>& samples, int channel, Span s, double rate)
{
    const float* x = samples.getReadPointer(channel);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = s.from + 1; i < s.to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (i - 1) + (double) x[i - 1] / ((double) x[i - 1] - (double) x[i]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / (last - first);
}

double centsBetween(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}
} // namespace

TEST_F(RenderHostTest, NoteSixtyNineSoundsAt880HzAtEveryHostRate)
{
    // A plain sine (shape, pulse width and rotation at 0), no LFO pitch, and
    // neither delay nor chorus, so that every rising zero crossing is one period.
    const auto chunk = defaultChunkWith("sine.chunk", { { ParameterId::OscShape, 0.0f },
                                                        { ParameterId::OscPWM, 0.0f },
                                                        { ParameterId::RotationMagX, 0.0f },
                                                        { ParameterId::RotationMagY, 0.0f },
                                                        { ParameterId::LFOToPitch, 0.0f },
                                                        { ParameterId::DelayMix, 0.0f },
                                                        { ParameterId::ChorusLevel, 0.0f } });
    const auto midi = writeMidi("a4.mid", { { 0.25, on(69) }, { 2.5, off(69) } }, 3.0);

    for (const char* rate : { "44100", "48000" })
    {
        SCOPED_TRACE(rate);
        const auto out = file("a4.wav");
        const auto r = render({ "--load-chunk", chunk.getFullPathName(), "--midi", midi.getFullPathName(), "--out",
                                out.getFullPathName(), "--rate", rate });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Wav wav;
        ASSERT_TRUE(readWav(out, wav));
        ASSERT_EQ(wav.sampleRate, juce::String(rate).getDoubleValue());

        // Well after the attack and decay, well before the note off.
        const auto steady = spanOf(wav.samples, wav.sampleRate, 0.75, 2.25);
        ASSERT_GT(peak(wav.samples, 0, steady), 0.01f);
        for (int ch = 0; ch < 2; ++ch)
        {
            const double f = frequencyOf(wav.samples, ch, steady, wav.sampleRate);
            EXPECT_NEAR(centsBetween(f, 880.0), 0.0, 1.0) << "channel " << ch << ": " << f << " Hz";
        }
    }
}

TEST_F(RenderHostTest, SilentUntilTheFirstNoteThenSoundsAtOnce)
{
    const auto midi = writeMidi("late.mid", { { 0.5, on(57) }, { 1.0, off(57) } }, 1.5);
    for (const char* rate : { "44100", "48000", "96000" })
    {
        SCOPED_TRACE(rate);
        const auto out = file("late.wav");
        const auto r = render({ "--midi", midi.getFullPathName(), "--out", out.getFullPathName(), "--rate", rate });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Wav wav;
        ASSERT_TRUE(readWav(out, wav));
        const auto before = spanOf(wav.samples, wav.sampleRate, 0.0, 0.5);
        const auto onset = spanOf(wav.samples, wav.sampleRate, 0.5, 0.52);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LT(peak(wav.samples, ch, before), kSilent) << "channel " << ch;
            EXPECT_GT(peak(wav.samples, ch, onset), 1e-3f) << "channel " << ch;
        }
    }
}

TEST_F(RenderHostTest, BothChannelsCarryTheDelayWhenItIsMixedIn)
{
    // Fully wet: only the delay reaches the output. Its left side repeats
    // after half the delay time, its right side after the whole.
    const auto chunk = defaultChunkWith("wet.chunk", { { ParameterId::DelayMix, 1.0f } });
    const auto midi = writeMidi("short.mid", { { 0.25, on(57) }, { 0.75, off(57) } }, 3.0);
    const auto out = file("wet.wav");
    const auto r = render({ "--load-chunk", chunk.getFullPathName(), "--midi", midi.getFullPathName(), "--out", out.getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Wav wav;
    ASSERT_TRUE(readWav(out, wav));
    ASSERT_EQ(wav.channels, 2);

    const auto echoes = spanOf(wav.samples, wav.sampleRate, 0.75, 3.0);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT(rms(wav.samples, ch, echoes), 1e-3f) << "channel " << ch;

    // Two different sides, not one signal copied.
    float largestDifference = 0.0f;
    for (int j = echoes.from; j < echoes.to; ++j)
        largestDifference = std::max(largestDifference, std::abs(wav.samples.getSample(0, j) - wav.samples.getSample(1, j)));
    EXPECT_GT(largestDifference, 1e-3f);
}

TEST_F(RenderHostTest, ReleaseEndsAndTheOutputReturnsToSilence)
{
    // Without the delay, nothing outlasts the release (about 0.15 s at the
    // default), the 300-frame tail and the chorus's few milliseconds.
    const auto chunk = defaultChunkWith("dry.chunk", { { ParameterId::DelayMix, 0.0f } });
    const auto midi = writeMidi("chord.mid", { { 0.25, on(45) }, { 0.25, on(57) }, { 0.25, on(64) },
                                               { 1.25, off(45) }, { 1.25, off(57) }, { 1.25, off(64) } }, 2.5);
    const auto out = file("release.wav");
    const auto r = render({ "--load-chunk", chunk.getFullPathName(), "--midi", midi.getFullPathName(), "--out", out.getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Wav wav;
    ASSERT_TRUE(readWav(out, wav));

    const auto held = spanOf(wav.samples, wav.sampleRate, 0.5, 1.25);
    const auto releasing = spanOf(wav.samples, wav.sampleRate, 1.26, 1.3);
    const auto after = spanOf(wav.samples, wav.sampleRate, 1.5, 2.5);
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE(ch);
        EXPECT_GT(peak(wav.samples, ch, held), 0.05f);
        // The release fades rather than cuts ...
        EXPECT_GT(peak(wav.samples, ch, releasing), 1e-3f);
        // ... and ends below -120 dB.
        EXPECT_LT(peak(wav.samples, ch, after), 1e-6f);
    }
}
