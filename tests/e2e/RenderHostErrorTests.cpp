// The render host refuses what it cannot use with a message and a non-zero exit.
#include "E2ESupport.h"

namespace
{
juce::File badMagicPlugin()
{
    return juce::File(TAMRO_BINARY_DIR).getChildFile("fixtures/bad_magic_plugin.so");
}

juce::File libraryWithoutEntryPoint()
{
    for (auto* path : { "/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6" })
        if (juce::File(path).existsAsFile())
            return juce::File(path);
    return {};
}
} // namespace

TEST_F(RenderHostTest, BadInputsFailWithAMessage)
{
    const auto silence = midiFile("silence.mid").getFullPathName();
    const auto out = file("out.wav").getFullPathName();

    juce::MemoryBlock noise;
    for (int i = 0; i < 300; ++i)
        noise.append("\x13\x99\x00\xfe", 4);
    ASSERT_TRUE(file("noise.mid").replaceWithData(noise.getData(), noise.getSize()));
    // A header that promises a track which is not there.
    const unsigned char truncated[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xe0, 'M', 'T', 'r', 'k', 0, 0, 1, 0 };
    ASSERT_TRUE(file("truncated.mid").replaceWithData(truncated, sizeof(truncated)));
    ASSERT_TRUE(file("notaplugin.so").replaceWithText("not an ELF file"));

    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "--plugin", file("missing.so").getFullPathName(), "--midi", silence, "--out", out }, 1, "plug-in not found" },
        { { "--plugin", file("notaplugin.so").getFullPathName(), "--info" }, 1, "cannot load" },
        { { "--plugin", libraryWithoutEntryPoint().getFullPathName(), "--info" }, 1, "no VSTPluginMain" },
        { { "--plugin", badMagicPlugin().getFullPathName(), "--info" }, 1, "wrong magic number" },
        { { "--plugin", plugin().getFullPathName(), "--midi", file("missing.mid").getFullPathName(), "--out", out }, 1, "MIDI file not found" },
        { { "--plugin", plugin().getFullPathName(), "--midi", file("noise.mid").getFullPathName(), "--out", out }, 1, "not a valid Standard MIDI File" },
        { { "--plugin", plugin().getFullPathName(), "--midi", file("truncated.mid").getFullPathName(), "--out", out }, 1, "not a valid Standard MIDI File" },
        { { "--plugin", plugin().getFullPathName(), "--load-chunk", file("missing.chunk").getFullPathName() }, 1, "chunk file not found" },
        { { "--plugin", plugin().getFullPathName(), "--midi", silence, "--out", folder.getFullPathName() }, 1, "cannot" },
        { { "--midi", silence, "--out", out }, 2, "--plugin is required" },
        { { "--plugin", plugin().getFullPathName(), "--frobnicate" }, 2, "unknown option" },
        { { "--plugin", plugin().getFullPathName(), "--rate", "0" }, 2, "--rate" },
        { { "--plugin", plugin().getFullPathName(), "--rate", "fast" }, 2, "--rate needs a number" },
        { { "--plugin", plugin().getFullPathName(), "--block", "0" }, 2, "--block" },
        { { "--plugin", plugin().getFullPathName(), "--bits", "16" }, 2, "--bits" },
        { { "--plugin", plugin().getFullPathName(), "--midi" }, 2, "--midi needs a file name" },
        { { "--plugin", plugin().getFullPathName(), "--drag", "1,2,3" }, 2, "--drag needs four whole numbers" },
        { { "--plugin", plugin().getFullPathName(), "--drag", "1,2,3,-4" }, 2, "--drag needs four whole numbers" },
        { { "--plugin", plugin().getFullPathName(), "--editor-open-close", "0" }, 2, "--editor-open-close must be" },
        { { "--plugin", plugin().getFullPathName(), "--idle-ms", "soon" }, 2, "--idle-ms needs a whole number" },
        { { "--plugin", plugin().getFullPathName(), "--editor-png" }, 2, "--editor-png needs a file name" },
        // Editor sequences the host cannot follow: an unknown step, a step that
        // needs the open editor before any open, anything after the plug-in
        // is closed, malformed arguments, and the options it replaces.
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wiggle" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "click=10/10,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,close,close" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,close-plugin,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,click=10" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,idle=-5" }, 2, "--editor-sequence needs" },
        // Keys, text, sizes and waits: missing or malformed arguments, and
        // the steps that need the open editor before any open.
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,key=" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "key=Tab,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,type=" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "type=abc,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,size=570" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,size=0/177" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,size=570/177/1" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,size=99999/177" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "size=570/177,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10/10" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10//ff0000" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10/10/ff00" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10/10/ff00zz" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10/10/#ff000" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10/10/ff0000/256" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10/10/ff0000/-1" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=10/10/ff0000/8/8" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-colour=-1/10/ff0000" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "wait-colour=10/10/ff0000,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-not-colour=10/10/ff0000/x" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "wait-not-colour=10/10/ff0000,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,wait-file=" }, 2, "--editor-sequence needs" },
        // Keys together, and the other window: keys= needs names, all of
        // them; the other window is focused with the editor open, and its
        // focus checked only after that.
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,keys=" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,keys=a//b" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "keys=a/b,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "focus-other-window,open" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,focus-other-window=1" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,expect-other-window-focused" }, 2, "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,expect-other-window-focused,focus-other-window" }, 2,
          "--editor-sequence needs" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open", "--wait-ms", "-1" }, 2, "--wait-ms needs a whole number" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open", "--wait-ms", "soon" }, 2, "--wait-ms needs a whole number" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open", "--wait-ms", "2.5" }, 2, "--wait-ms needs a whole number" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open", "--drag", "1,1,1,1" }, 2, "--editor-sequence replaces" },
        { { "--plugin", plugin().getFullPathName(), "--editor-sequence", "open,close-plugin", "--save-chunk", file("c.chunk").getFullPathName() },
          2, "leaves no plug-in to render or save" },
    };

    ASSERT_TRUE(badMagicPlugin().existsAsFile());
    ASSERT_TRUE(libraryWithoutEntryPoint().existsAsFile());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.joinIntoString(" ").toStdString());
        const auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE(r.output.contains(c.message)) << r.output;
    }
    EXPECT_FALSE(file("out.wav").exists());
}

TEST_F(EditorHostTest, StepThatCannotHoldFailsTheRunNamingItself)
{
    // Waits that never hold end the run once --wait-ms passed, with exit
    // status 1 and a message that names the step and what the host saw, and,
    // with the editor open, a picture of it in the file the message names.
    // A key the keyboard has not fails at once, and so does the other
    // window's focus once a click in the editor has taken it.
    const juce::String never = file("never").getFullPathName();
    const struct
    {
        juce::String sequence;
        juce::String failedStep;
        const char* saw;
        bool picture;
        // --wait-ms: short where a wait is to fail.
        int waitMs = 300;
        // It waits for a colour of the plain look (the host's machine-wide
        // folder must be the test's, without the editor's art).
        bool plainLook = false;
    } cases[] = {
        // No pixel of the editor is this colour at this point ...
        { "open,wait-colour=10/10/010203/0", "step 2 wait-colour=10/10/010203/0", "stayed other than 010203 (it was ", true },
        // ... and every pixel is within 255 of black.
        { "open,idle=10,wait-not-colour=10/10/000000/255", "step 3 wait-not-colour=10/10/000000/255", "stayed 000000 (it was ", true },
        { "open,wait-colour=5000/10/000000", "step 2 wait-colour=5000/10/000000", "point outside the editor", true },
        { "open,wait-file=" + never, "step 2 wait-file=" + never, "did not appear", true },
        { "open,close,wait-file=" + never, "step 3 wait-file=" + never, "did not appear", false },
        { "open,key=NoSuchKey", "step 2 key=NoSuchKey", "no such key", false },
        { "open,keys=a/NoSuchKey", "step 2 keys=a/NoSuchKey", "no such key", false },
        // The click opens the preset browser: once it is drawn, the click
        // has reached the plug-in.
        { "open,focus-other-window,click=880/319,wait-colour=890/30/243747,expect-other-window-focused",
          "step 5 expect-other-window-focused", "editor's host window", false, kHostWaitMs, true },
    };
    juce::String noOwnFolder;
    const bool plainLook = hostGetsOwnMachineFolder(noOwnFolder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sequence);
        if (c.plainLook && ! plainLook)
            continue;
        const auto r = render({ "--editor-sequence", c.sequence, "--idle-ms", "10", "--wait-ms", juce::String(c.waitMs) });
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const auto message = r.output.fromFirstOccurrenceOf("error: ", false, false).upToFirstOccurrenceOf("\n", false, false);
        EXPECT_TRUE(message.startsWith(c.failedStep + ": ")) << r.output;
        EXPECT_TRUE(message.contains(c.saw)) << r.output;
        // The steps before it ran, the failed one did not finish.
        EXPECT_FALSE(r.output.contains("editor: step " + c.failedStep.fromFirstOccurrenceOf("step ", false, false)))
            << r.output;
        if (c.failedStep.contains(" wait-"))
        {
            EXPECT_TRUE(message.contains("within 300 ms")) << r.output;
        }

        const auto picture = message.fromFirstOccurrenceOf("the window then: ", false, false).trim();
        EXPECT_EQ(picture.isNotEmpty(), c.picture) << r.output;
        if (picture.isNotEmpty())
        {
            const juce::File png(picture);
            const auto image = juce::ImageFileFormat::loadFrom(png);
            EXPECT_EQ(image.getWidth(), 1024) << picture;
            EXPECT_EQ(image.getHeight(), 335) << picture;
            png.deleteFile();
        }
    }
    EXPECT_FALSE(file("never").exists());
}

TEST_F(RenderHostTest, MidiWithSmpteDivisionAndTempoChangesIsTimed)
{
    // 25 frames per second x 40 ticks a frame: 1000 ticks a second; a note at
    // tick 500 and the end of track at tick 1500 give 1.5 s.
    juce::MidiMessageSequence track;
    auto at = [](juce::MidiMessage m, double t) { m.setTimeStamp(t); return m; };
    track.addEvent(at(juce::MidiMessage::noteOn(1, 60, 0.9f), 500));
    track.addEvent(at(juce::MidiMessage::noteOff(1, 60), 900));
    track.addEvent(at(juce::MidiMessage::endOfTrack(), 1500));
    juce::MidiFile smpte;
    smpte.addTrack(track);
    {
        // The division is written by hand: JUCE's setSmpteTimeFormat shifts a
        // negative number left, which the sanitizer build reports.
        juce::MemoryOutputStream os;
        ASSERT_TRUE(smpte.writeTo(os, 0));
        juce::MemoryBlock bytes = os.getMemoryBlock();
        bytes[12] = (char) 0xE7;  // -25 frames per second
        bytes[13] = 40;           // ticks per frame
        ASSERT_TRUE(file("smpte.mid").replaceWithData(bytes.getData(), bytes.getSize()));
    }

    // 480 ticks a quarter: 960 ticks at 120 (1 s), then 960 ticks at 60 (2 s).
    juce::MidiMessageSequence tempoTrack;
    tempoTrack.addEvent(at(juce::MidiMessage::tempoMetaEvent(500000), 0));
    tempoTrack.addEvent(at(juce::MidiMessage::tempoMetaEvent(1000000), 960));
    tempoTrack.addEvent(at(juce::MidiMessage::endOfTrack(), 1920));
    juce::MidiFile tempo;
    tempo.setTicksPerQuarterNote(480);
    tempo.addTrack(tempoTrack);
    {
        juce::FileOutputStream os(file("tempo.mid"));
        ASSERT_TRUE(tempo.writeTo(os, 1));
    }

    const struct
    {
        const char* name;
        int samples;
        std::vector<juce::String> extra;
    } cases[] = { { "smpte.mid", 66150, {} }, { "tempo.mid", 132300, {} }, { "tempo.mid", 88200, { "--tempo", "120" } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::StringArray args { "--midi", file(c.name).getFullPathName(), "--out", file("t.wav").getFullPathName() };
        for (const auto& e : c.extra)
            args.add(e);
        const auto r = render(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Wav wav;
        ASSERT_TRUE(readWav(file("t.wav"), wav));
        EXPECT_EQ(wav.samples.getNumSamples(), c.samples);
    }

    // The SMPTE note starts at exactly 0.5 s.
    const auto r = render({ "--midi", file("smpte.mid").getFullPathName(), "--out", file("t.wav").getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Wav wav;
    ASSERT_TRUE(readWav(file("t.wav"), wav));
    EXPECT_LT(wav.samples.getMagnitude(0, 22050), 1e-9f);
    EXPECT_GT(wav.samples.getMagnitude(0, 22050, 4410), 1e-3f);
}

TEST_F(RenderHostTest, SysexEscapeEventsAreSkippedAndKeepTheTimesOfTheRest)
{
    // 480 ticks a quarter at 120: a note on at 0; a sysex escape event
    // (F7, three bytes) 240 ticks later; the note off 240 ticks after that,
    // at 0.5 s; the end of track at 1 s. Without the escape event the same
    // note off comes 480 ticks after the note on: both files must sound alike.
    ASSERT_TRUE(writeRawMidi(file("escape.mid"), { 0x00, 0x90, 0x3C, 0x64, 0x81, 0x70, 0xF7, 0x03, 0x43, 0x12, 0xF7,
                                                    0x81, 0x70, 0x80, 0x3C, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00 }));
    ASSERT_TRUE(writeRawMidi(file("plain.mid"),
                             { 0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00 }));

    Wav escape, plain;
    for (auto [name, wav] : { std::pair { "escape", &escape }, std::pair { "plain", &plain } })
    {
        const auto out = file((juce::String(name) + ".wav").toRawUTF8());
        const auto r = render({ "--midi", file((juce::String(name) + ".mid").toRawUTF8()).getFullPathName(), "--out",
                                out.getFullPathName() });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_TRUE(readWav(out, *wav));
    }
    ASSERT_EQ(escape.samples.getNumSamples(), 44100);
    ASSERT_EQ(plain.samples.getNumSamples(), 44100);
    EXPECT_GT(escape.samples.getMagnitude(0, 0, 44100), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 44100; ++j)
            ASSERT_EQ(escape.samples.getSample(c, j), plain.samples.getSample(c, j)) << c << " " << j;
}
