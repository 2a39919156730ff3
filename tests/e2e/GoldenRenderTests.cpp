// The demo phrase through the built plug-in against a recorded render: any
// change to the sound beyond rounding shows here.
//
// To record the render again after an intended change of sound, run this test
// with TAMRO_UPDATE_GOLDEN=1 in the environment, e.g.
//   TAMRO_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenRender
// and commit data/golden/demo-head.wav.
#include "E2ESupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The first three seconds of demo.mid at 44100 Hz: chords, bass, the sustain
// pedal going up and down and the pitch-bend scoop into the second bar.
constexpr double kRate = 44100.0;
constexpr int kFrames = 3 * 44100;
// 24-bit samples resolve 1.2e-7, far below these limits.
constexpr float kMaxDifference = 1e-4f;
constexpr double kMaxRmsDifference = 1e-5;

juce::File goldenFile()
{
    return juce::File(TAMRO_SOURCE_DIR).getChildFile("data/golden/demo-head.wav");
}

bool updating()
{
    const char* v = std::getenv("TAMRO_UPDATE_GOLDEN");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

bool write24BitWav(const juce::File& f, const juce::AudioBuffer<float>& samples, int frames)
{
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(f);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), kRate, (unsigned int) samples.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();  // owned by the writer
    return writer->writeFromAudioSampleBuffer(samples, 0, frames);
}
} // namespace

TEST_F(RenderHostTest, GoldenRenderOfTheDemoPhrase)
{
    const auto out = file("demo.wav");
    const auto r = render({ "--midi", midiFile("demo.mid").getFullPathName(), "--out", out.getFullPathName(), "--rate", "44100",
                            "--block", "512" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Wav rendered;
    ASSERT_TRUE(readWav(out, rendered));
    ASSERT_EQ(rendered.channels, 2);
    ASSERT_GE(rendered.samples.getNumSamples(), kFrames);

    if (updating())
    {
        // 24-bit samples end at full scale: a louder render cannot be kept.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LT(rendered.samples.getMagnitude(ch, 0, kFrames), 1.0f);
        ASSERT_TRUE(write24BitWav(goldenFile(), rendered.samples, kFrames)) << goldenFile().getFullPathName();
        GTEST_SKIP() << "recorded " << goldenFile().getFullPathName() << "; nothing compared";
    }

    Wav golden;
    ASSERT_TRUE(readWav(goldenFile(), golden)) << "missing " << goldenFile().getFullPathName()
                                               << " (record it with TAMRO_UPDATE_GOLDEN=1)";
    ASSERT_EQ(golden.sampleRate, kRate);
    ASSERT_EQ(golden.channels, 2);
    ASSERT_EQ(golden.bits, 24);
    ASSERT_EQ(golden.samples.getNumSamples(), kFrames);

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE(ch);
        // A silent recording would prove nothing.
        ASSERT_GT(golden.samples.getMagnitude(ch, 0, kFrames), 0.1f);

        float largest = 0.0f;
        int largestAt = 0;
        double sumOfSquares = 0.0;
        for (int j = 0; j < kFrames; ++j)
        {
            const float d = std::abs(rendered.samples.getSample(ch, j) - golden.samples.getSample(ch, j));
            sumOfSquares += (double) d * d;
            if (! (d <= largest))
            {
                largest = d;
                largestAt = j;
            }
        }
        EXPECT_LE(largest, kMaxDifference) << "at sample " << largestAt;
        EXPECT_LE(std::sqrt(sumOfSquares / kFrames), kMaxRmsDifference);
    }
}
