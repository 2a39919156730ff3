#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Runs the render host on the built plug-in in a temporary folder of its own.
class RenderHostTest : public ::testing::Test
{
protected:
    struct Result
    {
        int exitCode = -1;
        juce::String output;  // stdout and stderr
    };

    void SetUp() override
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("tamro_e2e", "");
        ASSERT_TRUE(folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    static juce::File plugin() { return juce::File(TAMRO_PLUGIN_PATH); }
    static juce::File midiFile(const char* name) { return juce::File(TAMRO_SOURCE_DIR).getChildFile("data/midi").getChildFile(name); }

    juce::File file(const char* name) const { return folder.getChildFile(name); }

    static Result run(const juce::StringArray& arguments)
    {
        juce::StringArray command { TAMRO_RENDER_PATH };
        command.addArray(arguments);
        juce::ChildProcess process;
        Result result;
        if (! process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            result.output = "could not start the render host";
            return result;
        }
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish(60000);
        result.exitCode = (int) process.getExitCode();
        // The plug-in's assertions print to the host's output, which CI never sees.
        EXPECT_FALSE(result.output.contains("JUCE Assertion failure")) << result.output;
        return result;
    }

    // Renders with the built plug-in; extra holds the remaining options.
    Result render(const juce::StringArray& extra) const
    {
        juce::StringArray args { "--plugin", plugin().getFullPathName() };
        args.addArray(extra);
        return run(args);
    }

    struct Wav
    {
        double sampleRate = 0.0;
        int channels = 0;
        int bits = 0;
        bool floatingPoint = false;
        juce::AudioBuffer<float> samples;
    };

    static bool readWav(const juce::File& f, Wav& wav)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(f.createInputStream().release(), true));
        if (reader == nullptr)
            return false;
        wav.sampleRate = reader->sampleRate;
        wav.channels = (int) reader->numChannels;
        wav.bits = (int) reader->bitsPerSample;
        wav.floatingPoint = reader->usesFloatingPointData;
        wav.samples.setSize(wav.channels, (int) reader->lengthInSamples);
        return reader->read(&wav.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    static juce::MemoryBlock chunkOf(const std::vector<float>& values)
    {
        return juce::MemoryBlock(values.data(), values.size() * sizeof(float));
    }

    juce::File folder;
};
