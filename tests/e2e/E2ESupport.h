#pragma once
#include "common/Deadlines.h"
#include "common/XvfbSession.h"
#include "engine/ParameterTables.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

// How long the render host's wait steps wait at most for what they await
// (--wait-ms): as long as the tests' own polls.
constexpr int kHostWaitMs = kStateDeadlineMs;
inline juce::String hostWaitMs() { return juce::String(kHostWaitMs); }

// How long a test lets the render host (or another command) run before it
// counts it as hung and kills it: well past what the host's own waits may
// take, so that a wait that fails ends the host with its own message first.
constexpr int kCommandDeadlineMs = 3 * kHostWaitMs + 120000;

// A pixel of the editor (editor pixels) and the colour it has once what
// a test looks for is drawn there.
struct Probe
{
    int x, y;
    juce::uint32 colour;  // 0xRRGGBB
    int tolerance = 8;
};

// The editor-sequence step that idles the editor until probe's pixel has
// its colour ("wait-colour=X/Y/RRGGBB/TOLERANCE").
inline juce::String waitFor(const Probe& probe)
{
    return "wait-colour=" + juce::String(probe.x) + "/" + juce::String(probe.y) + "/"
         + juce::String::toHexString((int) (probe.colour & 0xffffffu)).paddedLeft('0', 6) + "/"
         + juce::String(probe.tolerance);
}

// The step that idles the editor until the plug-in drew at (x, y): until
// the pixel there is no longer the host window's own black.
inline juce::String waitForDrawingAt(int x, int y)
{
    return "wait-not-colour=" + juce::String(x) + "/" + juce::String(y) + "/000000";
}

// Whether a picture shows probe's colour at its pixel.
inline bool shows(const juce::Image& image, const Probe& probe)
{
    const auto pixel = image.getPixelAt(probe.x, probe.y);
    const juce::Colour colour(0xff000000u | probe.colour);
    return std::abs(pixel.getRed() - colour.getRed()) <= probe.tolerance
        && std::abs(pixel.getGreen() - colour.getGreen()) <= probe.tolerance
        && std::abs(pixel.getBlue() - colour.getBlue()) <= probe.tolerance;
}

// A click at (x, y) or at probe's pixel as an editor-sequence step.
inline juce::String clickAt(int x, int y)
{
    return "click=" + juce::String(x) + "/" + juce::String(y);
}
inline juce::String clickAt(const Probe& probe)
{
    return clickAt(probe.x, probe.y);
}

// How the render host is started.
struct Launch
{
    // NAME=VALUE pairs set for the host alone.
    juce::StringArray environment;
    // Mounted over /opt for the host, so that the plug-in's machine-wide
    // folder (/opt/Quorvanda/Tamro: factory presets, the editor's art) is
    // the test's; the real one is never read or touched.
    juce::File machineFolder;
    // Folders the host may not write to, read-only mounts that refuse even
    // root (CI runs the tests as root, whom file permissions do not stop).
    juce::Array<juce::File> readOnly;
    // The host's working folder (the test process's when not set).
    juce::File workingFolder;

    bool needsMounts() const { return machineFolder != juce::File() || ! readOnly.isEmpty(); }
};

// The command that starts `command` as launch says: in a mount namespace of
// its own when it needs mounts (unprivileged users get one through a user
// namespace), through env for the environment.
inline juce::StringArray launchCommand(const Launch& launch, const juce::StringArray& command)
{
    juce::StringArray full;
    if (launch.needsMounts())
    {
        full.add("unshare");
        if (geteuid() != 0)
            full.addArray({ "--user", "--map-root-user" });
        full.addArray({ "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                        "set -e; opt=$1; count=$2; shift 2;"
                        " while [ \"$count\" -gt 0 ]; do mount --bind \"$1\" \"$1\"; mount -o remount,bind,ro \"$1\";"
                        " shift; count=$((count - 1)); done;"
                        " if [ \"$opt\" != - ]; then mount --bind \"$opt\" /opt; fi; exec \"$@\"",
                        // ("-" for no folder: JUCE passes no empty arguments)
                        "sh", launch.machineFolder == juce::File() ? "-" : launch.machineFolder.getFullPathName(),
                        juce::String(launch.readOnly.size()) });
        for (const auto& folder : launch.readOnly)
            full.add(folder.getFullPathName());
    }
    full.addArray({ "env", "-u", "KDE_FULL_SESSION" });
    if (launch.workingFolder != juce::File())
        full.add("--chdir=" + launch.workingFolder.getFullPathName());
    full.addArray(launch.environment);
    full.addArray(command);
    return full;
}

// Skips the test when the render host cannot be given a machine-wide
// folder of its own: what it checks depends on what that folder holds (the
// editor's art, the factory presets), and the machine's own must not decide.
#define REQUIRE_OWN_MACHINE_FOLDER()                                                                    \
    do                                                                                                   \
    {                                                                                                    \
        juce::String whyNot;                                                                             \
        if (! RenderHostTest::hostGetsOwnMachineFolder(whyNot))                                          \
            GTEST_SKIP() << whyNot;                                                                      \
    } while (false)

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
        // Named by process: CTest runs tests in parallel processes, and two of
        // them must never share (and delete) one folder.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("tamro_e2e_" + juce::String((int) getpid()) + "_", "", false);
        ASSERT_TRUE(folder.createDirectory());
        // The render host inherits the environment: its plug-in finds its
        // per-user folders below this test's own folder, never the real ones.
        saveAndSet("HOME", folder.getFullPathName());
        saveAndSet("XDG_CONFIG_HOME", folder.getChildFile(".config").getFullPathName());
        // And its machine-wide folder is this empty one (no factory presets,
        // no art) unless the test puts something there.
        machineFolder = folder.getChildFile("opt");
        ASSERT_TRUE(machineFolder.createDirectory());
    }

    void TearDown() override
    {
        for (auto it = savedEnvironment.rbegin(); it != savedEnvironment.rend(); ++it)
        {
            if (it->second.hasValue)
                setenv(it->first.c_str(), it->second.value.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        folder.deleteRecursively();
    }

    static juce::File plugin() { return juce::File(TAMRO_PLUGIN_PATH); }
    static juce::File midiFile(const char* name) { return juce::File(TAMRO_SOURCE_DIR).getChildFile("data/midi").getChildFile(name); }

    juce::File file(const char* name) const { return folder.getChildFile(name); }

    // Whether the render host can be started with mounts of its own (a
    // private /opt, read-only folders); why tells what failed. Asked once
    // per test process.
    static bool hostGetsOwnMachineFolder(juce::String& why)
    {
        static const juce::String failure = [] {
            const auto empty = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                   .getNonexistentChildFile("tamro_opt_probe_" + juce::String((int) getpid()), "", false);
            empty.createDirectory();
            Launch probe;
            probe.machineFolder = empty;
            const auto r = runCommand(launchCommand(probe, { "true" }));
            empty.deleteRecursively();
            return r.exitCode == 0 ? juce::String()
                                   : "the host cannot get a private /opt (unshare --mount): " + r.output;
        }();
        why = failure;
        return failure.isEmpty();
    }

    // How the host starts unless a test says otherwise: with this test's
    // machine-wide folder mounted over /opt where that can be done (sound
    // and the host's own behaviour do not depend on it; tests whose result
    // does use REQUIRE_OWN_MACHINE_FOLDER).
    Launch hostLaunch() const
    {
        Launch launch;
        juce::String why;
        if (hostGetsOwnMachineFolder(why))
            launch.machineFolder = machineFolder;
        return launch;
    }

    // The render host with arguments, started as launch says.
    static Result runLaunched(const Launch& launch, const juce::StringArray& arguments)
    {
        juce::StringArray command { TAMRO_RENDER_PATH };
        command.addArray(arguments);
        return runCommand(launchCommand(launch, command));
    }

    Result run(const juce::StringArray& arguments) const { return runLaunched(hostLaunch(), arguments); }

    // Runs any command that ends in the render host (for example the host
    // behind a wrapper that changes its environment), with the same checks.
    static Result runCommand(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        Result result;
        if (! process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            result.output = "could not start the render host";
            return result;
        }
        // A command that hangs is killed at the deadline, which ends its
        // output and so the read below.
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false, killed = false;
        std::thread guard([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (! ended.wait_for(lock, std::chrono::milliseconds(kCommandDeadlineMs), [&] { return finished; }))
            {
                killed = true;
                process.kill();
            }
        });
        result.output = process.readAllProcessOutput();
        const bool exited = process.waitForProcessToFinish(kCommandDeadlineMs);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        ended.notify_all();
        guard.join();
        if (! exited)
            process.kill();
        EXPECT_FALSE(killed || ! exited) << "killed after " << kCommandDeadlineMs / 1000 << " s, hung: "
                                         << command.joinIntoString(" ") << "\n" << result.output;
        result.exitCode = killed || ! exited ? -1 : (int) process.getExitCode();
        // The plug-in's assertions and, in the sanitizer build, the sanitizers'
        // reports print to the host's output, which CI never sees.
        EXPECT_FALSE(result.output.contains("JUCE Assertion failure")) << result.output;
        EXPECT_FALSE(result.output.contains("Sanitizer")) << result.output;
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

    // A chunk file of the default values with some parameters changed
    // (parameter id, normalised value).
    juce::File defaultChunkWith(const char* name, std::initializer_list<std::pair<int, float>> changes) const
    {
        std::vector<float> values(ParameterDefaultValues, ParameterDefaultValues + kNumParameters);
        for (const auto& c : changes)
            values[(size_t) c.first] = c.second;
        const auto f = file(name);
        const auto data = chunkOf(values);
        EXPECT_TRUE(f.replaceWithData(data.getData(), data.getSize()));
        return f;
    }

    // One MIDI event at a time in seconds.
    struct TimedMessage
    {
        double seconds;
        juce::MidiMessage message;
    };

    // Writes a one-track MIDI file at 120 beats per minute, 480 ticks per
    // quarter (960 ticks a second), ending at lengthSeconds.
    juce::File writeMidi(const char* name, const std::vector<TimedMessage>& events, double lengthSeconds) const
    {
        constexpr double ticksPerSecond = 960.0;
        juce::MidiMessageSequence track;
        auto add = [&track](juce::MidiMessage m, double seconds) {
            m.setTimeStamp(std::round(seconds * ticksPerSecond));
            track.addEvent(m);
        };
        add(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
        for (const auto& e : events)
            add(e.message, e.seconds);
        add(juce::MidiMessage::endOfTrack(), lengthSeconds);
        return writeMidiTrack(name, track, 480);
    }

    // Writes a one-track MIDI file of track, whose time stamps are ticks.
    juce::File writeMidiTrack(const char* name, const juce::MidiMessageSequence& track, int ticksPerQuarter) const
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(ticksPerQuarter);
        midi.addTrack(track);
        const auto f = file(name);
        f.deleteFile();
        juce::FileOutputStream out(f);
        EXPECT_TRUE(out.openedOk() && midi.writeTo(out, 0)) << f.getFullPathName();
        return f;
    }

    // Writes a one-track MIDI file at 480 ticks a quarter whose track chunk
    // holds exactly the given bytes, also events JUCE's writer would not write.
    static bool writeRawMidi(const juce::File& f, const std::vector<unsigned char>& track)
    {
        juce::MemoryOutputStream midi;
        midi.write("MThd", 4);
        const unsigned char header[] = { 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0 };
        midi.write(header, sizeof(header));
        midi.write("MTrk", 4);
        midi.writeIntBigEndian((int) track.size());
        midi.write(track.data(), track.size());
        return f.replaceWithData(midi.getData(), midi.getDataSize());
    }

    // A note on (velocity 100) and a note off, on channel 1.
    static juce::MidiMessage on(int note) { return juce::MidiMessage::noteOn(1, note, (juce::uint8) 100); }
    static juce::MidiMessage off(int note) { return juce::MidiMessage::noteOff(1, note); }

    // Whether the pixel at (x, y) of a picture is within tolerance (8 unless
    // told) of colour in each of red, green and blue, as the render host's
    // wait-colour step compares.
    static bool hasColourAt(const juce::Image& image, int x, int y, juce::Colour colour, int tolerance = 8)
    {
        const auto pixel = image.getPixelAt(x, y);
        return std::abs(pixel.getRed() - colour.getRed()) <= tolerance
            && std::abs(pixel.getGreen() - colour.getGreen()) <= tolerance
            && std::abs(pixel.getBlue() - colour.getBlue()) <= tolerance;
    }

    juce::File folder;
    // The plug-in's machine-wide folder in this test (mounted over /opt).
    juce::File machineFolder;

private:
    struct SavedValue
    {
        bool hasValue = false;
        std::string value;
    };

    void saveAndSet(const char* name, const juce::String& value)
    {
        SavedValue saved;
        if (const char* old = std::getenv(name))
        {
            saved.hasValue = true;
            saved.value = old;
        }
        savedEnvironment.emplace_back(name, saved);
        setenv(name, value.toRawUTF8(), 1);
    }

    std::vector<std::pair<std::string, SavedValue>> savedEnvironment;
};

// The render host with an X server of the test's own (Xvfb with openbox) for
// the editor; the test skips when none can start.
class EditorHostTest : public RenderHostTest
{
protected:
    void SetUp() override
    {
        RenderHostTest::SetUp();
        x = std::make_unique<XvfbSession>();
        if (! x->isRunning())
            GTEST_SKIP() << "no X server for the editor: " << x->getError();
    }

    void TearDown() override
    {
        x.reset();  // before the test's folder (its HOME) goes
        RenderHostTest::TearDown();
    }

    std::unique_ptr<XvfbSession> x;
};
