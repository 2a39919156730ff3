// The built Tamro.so driven by the render host as a separate process.
#include "E2ESupport.h"
#include "engine/ParameterTables.h"

#include <cmath>
#include <cstring>
#include <limits>

// Runs the host with --info and checks its text report line by line: identity, channel counts, one
// program, the flag words, and each parameter's name and default against the tables the engine is
// built from.
TEST_F(RenderHostTest, InfoShowsIdentityChannelsFlagsAndEveryParameter)
{
    const auto r = render({ "--info" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto lines = juce::StringArray::fromLines(r.output);

    EXPECT_TRUE(lines.contains("name: Tamro")) << r.output;
    EXPECT_TRUE(lines.contains("vendor: Quorvanda"));
    EXPECT_TRUE(lines.contains("product: Tamro"));
    // The host prints the four-character id and the same id as a number; the number is those four
    // characters packed high byte first, matching the id the independent scanner test builds with
    // shifts.
    EXPECT_TRUE(lines.contains("unique id: 'Vrob' " + juce::String(0x56726f62)));
    EXPECT_TRUE(lines.contains("inputs: 0"));
    EXPECT_TRUE(lines.contains("outputs: 2"));
    EXPECT_TRUE(lines.contains("programs: 1"));
    EXPECT_TRUE(lines.contains("parameters: 55"));

    juce::String flags;
    // The last line starting "flags: " wins; with none, flags stays empty, flagWords is empty and
    // all three checks below fail.
    for (const auto& l : lines)
        if (l.startsWith("flags: "))
            flags = l;
    // Only the words before the first "(" count, so anything the host adds in parentheses after
    // the flag words cannot match or hide them.
    const auto flagWords = juce::StringArray::fromTokens(flags.fromFirstOccurrenceOf("flags: ", false, false).upToFirstOccurrenceOf("(", false, false), false);
    EXPECT_TRUE(flagWords.contains("synth")) << flags;
    EXPECT_TRUE(flagWords.contains("chunks")) << flags;
    EXPECT_TRUE(flagWords.contains("editor")) << flags;

    // The prefix ends in ": ", so "parameter 1: " never matches "parameter 10: "; the last
    // matching line is taken.
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto prefix = "parameter " + juce::String(i) + ": ";
        int found = -1;
        for (int l = 0; l < lines.size(); ++l)
            if (lines[l].startsWith(prefix))
                found = l;
        ASSERT_GE(found, 0) << "parameter " << i << " missing";
        const auto rest = lines[found].fromFirstOccurrenceOf(prefix, false, false);
        // The name is cut at the last " = ", so a name that itself held " = " would still compare
        // whole.
        EXPECT_EQ(rest.upToLastOccurrenceOf(" = ", false, false), juce::String(ParameterNames[i]));
        // The printed value is parsed as a double and narrowed to float, so it must round to
        // exactly the table's float, not just be close.
        EXPECT_EQ((float) rest.fromLastOccurrenceOf(" = ", false, false).getDoubleValue(), ParameterDefaultValues[i]) << i;
    }
}

TEST_F(RenderHostTest, DefaultChunkIsTheDefaultsTable)
{
    const auto chunk = file("default.chunk");
    const auto r = render({ "--save-chunk", chunk.getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.output;

    juce::MemoryBlock data;
    ASSERT_TRUE(chunk.loadFileAsData(data));
    // 55 parameters times 4 bytes of float each gives 220.
    ASSERT_EQ(data.getSize(), 220u);
    EXPECT_EQ(data, chunkOf(std::vector<float>(ParameterDefaultValues, ParameterDefaultValues + kNumParameters)));
    // This checks one raw byte without going through chunkOf, so a change in byte order or in the
    // first default's layout shows here even if chunkOf changed along with the plug-in.
    EXPECT_EQ((unsigned char) data[3], 0x3F);
}

TEST_F(RenderHostTest, ChunkRoundTripsThroughThePlugin)
{
    std::vector<float> values;
    // Since 37 and 55 share no factor, (i * 37) % 55 visits each of 0..54 once, so every parameter
    // gets a distinct multiple of 1/54; e.g. i = 2 gives 74 % 55 = 19, so 19/54.
    for (int i = 0; i < kNumParameters; ++i)
        values.push_back((float) ((i * 37) % 55) / 54.0f);
    // The first and last parameters are set to the ends of the range, 0 and 1, so both endpoints
    // are checked on the round trip.
    values[0] = 0.0f;
    values[54] = 1.0f;
    const auto in = file("in.chunk");
    const auto out = file("out.chunk");
    ASSERT_TRUE(in.replaceWithData(chunkOf(values).getData(), 220));

    // The demo is played between loading and saving, so the saved chunk must equal the loaded one
    // even after a whole render.
    const auto r = render({ "--load-chunk", in.getFullPathName(), "--midi", midiFile("demo.mid").getFullPathName(),
                            "--save-chunk", out.getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    juce::MemoryBlock saved;
    ASSERT_TRUE(out.loadFileAsData(saved));
    EXPECT_EQ(saved, chunkOf(values));
}

TEST_F(RenderHostTest, HostileChunksAreRepairedByThePlugin)
{
    // Non-finite values become the defaults, values beyond 0..1 are clamped,
    // and a short chunk leaves the remaining parameters at 0.
    std::vector<float> values(30, 0.5f);
    values[2] = std::numeric_limits<float>::quiet_NaN();
    values[9] = std::numeric_limits<float>::infinity();
    values[17] = 7.0f;
    values[18] = -1.0f;
    const auto in = file("hostile.chunk");
    const auto out = file("repaired.chunk");
    // 30 floats of 4 bytes make a 120-byte chunk, shorter than the 220 the plug-in writes.
    ASSERT_TRUE(in.replaceWithData(chunkOf(values).getData(), values.size() * sizeof(float)));

    const auto r = render({ "--load-chunk", in.getFullPathName(), "--midi", midiFile("demo.mid").getFullPathName(),
                            "--out", file("hostile.wav").getFullPathName(), "--save-chunk", out.getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.output;

    juce::MemoryBlock saved;
    ASSERT_TRUE(out.loadFileAsData(saved));
    ASSERT_EQ(saved.getSize(), 220u);
    const auto* f = static_cast<const float*>(saved.getData());
    for (int i = 0; i < kNumParameters; ++i)
    {
        // Traced per parameter: i = 17 was written as 7.0 and is clamped to 1.0, i = 40 lies past
        // the 30 written and stays 0, i = 9 was infinite and takes its default.
        float expected = i < 30 ? 0.5f : 0.0f;
        if (i == 2 || i == 9)
            expected = ParameterDefaultValues[i];
        if (i == 17)
            expected = 1.0f;
        if (i == 18)
            expected = 0.0f;
        EXPECT_EQ(f[i], expected) << i;
    }

    Wav wav;
    ASSERT_TRUE(readWav(file("hostile.wav"), wav));
    // The repaired state must also play: every sample of the render has to be finite.
    for (int c = 0; c < wav.channels; ++c)
        for (int j = 0; j < wav.samples.getNumSamples(); ++j)
            ASSERT_TRUE(std::isfinite(wav.samples.getSample(c, j)));
}

// Each case's length is rate times the file's duration: 2 s at 44100 gives 88200; a 0.5 s tail
// adds 22050; tempo 240 halves the default to 44100, while tempo 120 leaves it unchanged. Block
// sizes must not change it.
TEST_F(RenderHostTest, SilenceHasExactlyTheFilesLength)
{
    const struct
    {
        const char* rate;
        int expectedSamples;
        std::vector<juce::String> extra;
    } cases[] = {
        { "44100", 88200, {} },
        { "48000", 96000, {} },
        { "96000", 192000, {} },
        { "44100", 88200, { "--vary-blocks" } },
        { "48000", 96000, { "--vary-blocks", "--block", "4096" } },
        { "44100", 88200, { "--block", "1000" } },
        { "44100", 88200 + 22050, { "--tail", "0.5" } },
        { "44100", 88200, { "--tempo", "120" } },
        { "44100", 44100, { "--tempo", "240" } },
    };

    for (const auto& c : cases)
    {
        juce::StringArray extra;
        for (const auto& e : c.extra)
            extra.add(e);
        SCOPED_TRACE((juce::String(c.rate) + " " + extra.joinIntoString(" ")).toStdString());
        const auto wavFile = file("silence.wav");
        juce::StringArray args { "--midi", midiFile("silence.mid").getFullPathName(), "--out", wavFile.getFullPathName(),
                                 "--rate", c.rate };
        args.addArray(extra);
        const auto r = render(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;

        Wav wav;
        ASSERT_TRUE(readWav(wavFile, wav));
        EXPECT_EQ(wav.sampleRate, juce::String(c.rate).getDoubleValue());
        EXPECT_EQ(wav.channels, 2);
        // Without --bits the host writes 32-bit floating-point samples.
        EXPECT_EQ(wav.bits, 32);
        EXPECT_TRUE(wav.floatingPoint);
        EXPECT_EQ(wav.samples.getNumSamples(), c.expectedSamples);
        // Silent: below -180 dB (the engine's filters may leave traces far below that).
        for (int ch = 0; ch < wav.channels; ++ch)
            EXPECT_LT(wav.samples.getMagnitude(ch, 0, wav.samples.getNumSamples()), 1e-9f);
    }
}

TEST_F(RenderHostTest, DemoSoundsAndDoesNotDependOnTheBlockSizes)
{
    // All three renders write the same demo.wav; each is read into its Wav before the next render
    // overwrites the file.
    Wav fixed, varied, small;
    for (auto* w : { &fixed, &varied, &small })
    {
        juce::StringArray args { "--midi", midiFile("demo.mid").getFullPathName(), "--out", file("demo.wav").getFullPathName() };
        if (w == &varied)
            args.addArray({ "--vary-blocks", "--block", "777" });
        if (w == &small)
            args.addArray({ "--block", "64" });
        const auto r = render(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_TRUE(readWav(file("demo.wav"), *w));
    }

    // The demo lasts 9 s at the default rate of 44100.
    ASSERT_EQ(fixed.samples.getNumSamples(), 9 * 44100);
    const float peak = fixed.samples.getMagnitude(0, fixed.samples.getNumSamples());
    EXPECT_GT(peak, 0.01f);
    // Float output can exceed full scale, so the upper bound is generous; it only catches runaway
    // levels.
    EXPECT_LT(peak, 4.0f);

    // Every event lands on its sample whatever the block boundaries.
    for (auto* other : { &varied, &small })
    {
        ASSERT_EQ(other->samples.getNumSamples(), fixed.samples.getNumSamples());
        float largestDifference = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < fixed.samples.getNumSamples(); ++j)
                largestDifference = std::max(largestDifference, std::abs(other->samples.getSample(c, j) - fixed.samples.getSample(c, j)));
        // Identical event timing should leave only rounding differences, far below 1e-4.
        EXPECT_LT(largestDifference, 1e-4f);
    }
}

TEST_F(RenderHostTest, TwentyFourBitOutput)
{
    const auto r = render({ "--midi", midiFile("demo.mid").getFullPathName(), "--out", file("demo24.wav").getFullPathName(),
                            "--bits", "24", "--rate", "48000" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Wav wav;
    ASSERT_TRUE(readWav(file("demo24.wav"), wav));
    EXPECT_EQ(wav.bits, 24);
    EXPECT_FALSE(wav.floatingPoint);
    // The same 9 s at 48000.
    EXPECT_EQ(wav.samples.getNumSamples(), 9 * 48000);
    EXPECT_GT(wav.samples.getMagnitude(0, wav.samples.getNumSamples()), 0.01f);
}

TEST_F(RenderHostTest, CorruptMidiDataBytesChangeNothingInThePlugin)
{
    // One track: a note of 200, controller 135, controller 7 with value 255, a
    // note with velocity 228, then a well-formed controller 12 = 127 and the
    // end of track at tick 480 (0.5 s at the default tempo).
    ASSERT_TRUE(writeRawMidi(file("corrupt.mid"), { 0x00, 0x90, 0xC8, 0x64, 0x00, 0xB0, 0x87, 0x7F, 0x00, 0xB0, 0x07, 0xFF, 0x00,
                                                     0x90, 0x3C, 0xE4, 0x00, 0xB0, 0x0C, 0x7F, 0x83, 0x60, 0xFF, 0x2F, 0x00 }));

    const auto chunk = file("after.chunk");
    // The end-of-track delta 0x83 0x60 is a variable-length number: 3 × 128 + 0x60 = 480 ticks,
    // which the host renders as 0.5 s, 22050 samples at 44100.
    const auto r = render({ "--midi", file("corrupt.mid").getFullPathName(), "--out", file("corrupt.wav").getFullPathName(),
                            "--save-chunk", chunk.getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.output;

    juce::MemoryBlock saved;
    ASSERT_TRUE(chunk.loadFileAsData(saved));
    std::vector<float> expected(ParameterDefaultValues, ParameterDefaultValues + kNumParameters);
    expected[3] = 1.0f;  // controller 12 drives parameter 3
    EXPECT_EQ(saved, chunkOf(expected));

    Wav wav;
    ASSERT_TRUE(readWav(file("corrupt.wav"), wav));
    EXPECT_EQ(wav.samples.getNumSamples(), 22050);
    // No note in the file is well formed, so nothing may sound.
    EXPECT_LT(wav.samples.getMagnitude(0, wav.samples.getNumSamples()), 1e-9f);
}

TEST_F(RenderHostTest, HostileParameterWritesKeepTheChunkFiniteAndWithinRange)
{
    // Written through the plug-in's setParameter, in this order: a NaN keeps
    // the last value (0.25 for parameter 3, the default for 14); infinities
    // and huge values are clamped to 0..1.
    const struct
    {
        int id;
        const char* written;
        float expected;
    } writes[] = {
        { 3, "0.25", 0.25f }, { 3, "nan", 0.25f }, { 14, "nan", ParameterDefaultValues[14] },
        { 10, "inf", 1.0f },  { 11, "-inf", 0.0f }, { 12, "1e30", 1.0f }, { 13, "-1e30", 0.0f },
    };
    juce::StringArray args { "--midi", midiFile("demo.mid").getFullPathName(), "--out", file("writes.wav").getFullPathName(),
                             "--save-chunk", file("writes.chunk").getFullPathName() };
    std::vector<float> expected(ParameterDefaultValues, ParameterDefaultValues + kNumParameters);
    // Writes are passed in order; expected keeps only the last per id, and the NaN lines simply
    // leave the earlier value in place, as the plug-in should.
    for (const auto& w : writes)
    {
        args.addArray({ "--set-parameter", juce::String(w.id) + "=" + w.written });
        expected[(size_t) w.id] = w.expected;
    }
    const auto r = render(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    juce::MemoryBlock saved;
    ASSERT_TRUE(file("writes.chunk").loadFileAsData(saved));
    ASSERT_EQ(saved.getSize(), 220u);
    const auto* f = static_cast<const float*>(saved.getData());
    for (int i = 0; i < kNumParameters; ++i)
    {
        // The range check is separate from the exact comparison so an out-of-range value is
        // reported together with its value.
        EXPECT_TRUE(f[i] >= 0.0f && f[i] <= 1.0f) << i << ": " << f[i];
        EXPECT_EQ(f[i], expected[(size_t) i]) << i;
    }

    Wav wav;
    // Whatever the writes did, the rendered audio must stay finite.
    ASSERT_TRUE(readWav(file("writes.wav"), wav));
    for (int c = 0; c < wav.channels; ++c)
        for (int j = 0; j < wav.samples.getNumSamples(); ++j)
            ASSERT_TRUE(std::isfinite(wav.samples.getSample(c, j)));
}
