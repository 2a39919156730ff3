// The built plug-in in the render host's editor mode, closed by the host at
// awkward moments: with a message or a file dialog of the preset browser
// up, and with the editor still open when the plug-in itself is closed; and
// opened with an asset archive that is not a regular file. The host keeps
// Xlib's default X error handler, so an X error on its connection ends it.
#include "E2ESupport.h"

#include <juce_graphics/juce_graphics.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include <sys/stat.h>

namespace
{
// Places in the editor (default layout, editor pixels), each with the colour
// it shows once what a test waits for is drawn there. Each test waits for a
// state at the very point it then checks, so a change of the look moves both
// in one place.
// The preset strip: a click opens the preset browser.
constexpr int kPresetStripX = 880, kPresetStripY = 319;
// The browser's import ("Load") button, dark blue once the browser is up.
constexpr Probe kLoadButton { 890, 30, 0x243747 };
// The first preset of the shown category, highlighted once selected.
constexpr Probe kFirstPreset { 900, 88, 0x555555 };
// The browser's "Save".
constexpr int kSaveButtonX = 750, kSaveButtonY = 37;
// The green OK button of the browser's message, left of its text.
constexpr Probe kMessageOkButton { 936, 199, 0x3f9a5a };
// The red Cancel button of the browser's own file browser, left of its text.
constexpr Probe kFileBrowserCancelButton { 914, 22, 0xc0483f };

// The steps that open the editor, wait until it is drawn, open the preset
// browser and wait until it is up.
juce::StringArray openBrowser()
{
    return { "open", waitForDrawingAt(kPresetStripX, kPresetStripY),
             clickAt(kPresetStripX, kPresetStripY),
             waitFor(kLoadButton) };
}

// What the host does after a message or a file browser came up: the usual
// close and reopen before the plug-in is closed, or closing the plug-in with
// the editor still open.
const char* const kEndings[] = { "close,open,close", "close-plugin" };

bool hasXError(const juce::String& output)
{
    return output.contains("X Error");
}

// Whether the pixel at (x, y) of a picture is clearly of the colour whose
// channel (0 red, 1 green, 2 blue) is the strongest: a coloured button.
bool isTinted(const juce::Image& image, int x, int y, int channel)
{
    const auto c = image.getPixelAt(x, y);
    const int rgb[] = { c.getRed(), c.getGreen(), c.getBlue() };
    for (int other = 0; other < 3; ++other)
        if (other != channel && rgb[channel] < rgb[other] + 40)
            return false;
    return true;
}

// The state letter of a process in /proc ('Z' for a zombie), 0 when there
// is no such process.
char processState(int pid)
{
    const auto stat = juce::File("/proc/" + juce::String(pid) + "/stat").loadFileAsString();
    const auto afterName = stat.fromLastOccurrenceOf(")", false, false).trim();
    return afterName.isEmpty() ? 0 : (char) afterName[0];
}
} // namespace

class EditorClosingTest : public EditorHostTest
{
protected:
    // The render host on the built plug-in, started as launch says (with
    // this test's machine-wide folder unless it names another). Checks what
    // every run here must show: no X error (which would end the host),
    // besides the assertions and sanitizer reports runCommand looks for.
    Result host(const juce::StringArray& arguments, Launch launch = {}) const
    {
        if (launch.machineFolder == juce::File())
            launch.machineFolder = hostLaunch().machineFolder;
        juce::StringArray full { "--plugin", plugin().getFullPathName() };
        full.addArray(arguments);
        auto r = runLaunched(launch, full);
        EXPECT_FALSE(hasXError(r.output)) << r.output;
        return r;
    }

    // The plug-in's per-user preset folder below the test's HOME.
    juce::File userPresetFolder() const { return folder.getChildFile(".config/Quorvanda/Tamro/User Presets"); }

    // A user preset in the per-user folder: a copy of a factory preset the
    // build made.
    juce::File userPreset(const juce::String& title) const
    {
        const auto factory = juce::File(TAMRO_BINARY_DIR).getChildFile("presets/Factory Presets");
        const auto source = factory.findChildFiles(juce::File::findFiles, true, "*.tamropreset");
        const auto target = userPresetFolder().getChildFile(title + ".tamropreset");
        EXPECT_FALSE(source.isEmpty()) << factory.getFullPathName();
        EXPECT_TRUE(target.getParentDirectory().createDirectory());
        if (! source.isEmpty())
        {
            EXPECT_TRUE(source.getFirst().copyFileTo(target));
        }
        return target;
    }

    // Runs steps (which bring something up in the editor), waits until
    // shown is drawn, saves a picture of the editor to png and then ends as
    // ending says; checks that the host got through the ending and returns
    // the picture.
    juce::Image pictureBeforeEnding(const juce::StringArray& steps, const Probe& shown, const char* ending,
                                    const juce::File& png, const Launch& launch) const
    {
        png.deleteFile();
        juce::StringArray sequence(steps);
        sequence.addArray({ waitFor(shown), "png=" + png.getFullPathName(), ending });
        const auto r = host({ "--editor-sequence", sequence.joinIntoString(","), "--idle-ms", "100", "--wait-ms", hostWaitMs() },
                            launch);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(r.output.contains(juce::String(ending).fromLastOccurrenceOf(",", false, false) + "\n")) << r.output;

        const auto image = juce::ImageFileFormat::loadFrom(png);
        EXPECT_TRUE(image.isValid()) << r.output;
        return image;
    }
};

TEST_F(EditorClosingTest, PluginClosedWithItsEditorOpenEndsCleanly)
{
    // A host that never sends effEditClose: right after opening, after a
    // while, and after earlier openings closed the usual way.
    const char* const sequences[] = {
        "open,close-plugin",
        "open,idle=300,close-plugin",
        "open,close,open,idle=100,close-plugin",
    };
    for (const auto* sequence : sequences)
    {
        SCOPED_TRACE(sequence);
        const auto r = host({ "--editor-sequence", sequence, "--idle-ms", "100" });
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(r.output.contains("close-plugin\n")) << r.output;
    }
}

TEST_F(EditorClosingTest, ArchiveThatIsNoRegularFileGivesThePlainEditor)
{
    REQUIRE_OWN_MACHINE_FOLDER();

    // The plug-in takes its archive from <machine folder>/Quorvanda/Tamro/appdata.
    const auto archive = machineFolder.getChildFile("Quorvanda/Tamro/appdata/Assets.qva");
    ASSERT_TRUE(archive.getParentDirectory().createDirectory());

    // The plain look: a flat light-blue fill where the art has its panels,
    // and the "OUTPUT" knob as a plain disc. The art has its own colours
    // there.
    const Probe plainPanel { 150, 60, 0xd3e6f2 }, plainKnob { 950, 250, 0x646b6f };
    const Probe artPanel { 150, 60, 0xe4e7eb }, artKnob { 950, 250, 0xeeeff0 };
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        bool plain;
    };
    const Case cases[] = {
        // A pipe no one writes to: opening it for reading would wait forever.
        { "named pipe", [&] { return mkfifo(archive.getFullPathName().toRawUTF8(), 0644) == 0; }, true },
        { "folder", [&] { return archive.createDirectory().wasOk(); }, true },
        // The same place with the real archive shows the art, so the host
        // did read this folder.
        { "regular archive",
          [&] { return juce::File(TAMRO_BINARY_DIR).getChildFile("assets/Assets.qva").copyFileTo(archive); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        archive.deleteRecursively();
        ASSERT_TRUE(c.make());

        // A host that hangs in effEditGetRect ends through its time budget
        // with an error, so a plain exit status 0 shows the editor opened.
        // The picture is taken once the editor shows the look the case
        // expects at both points; the other look there fails the wait.
        const auto png = file("editor.png");
        png.deleteFile();
        const auto& panel = c.plain ? plainPanel : artPanel;
        const auto& knob = c.plain ? plainKnob : artKnob;
        const auto r = host({ "--editor-sequence", "open," + waitFor(panel) + "," + waitFor(knob) + ",png=" + png.getFullPathName(),
                              "--idle-ms", "100", "--wait-ms", hostWaitMs() });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(juce::StringArray::fromLines(r.output).contains("editor: window 1024 x 335")) << r.output;

        const auto image = juce::ImageFileFormat::loadFrom(png);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(shows(image, plainPanel) && shows(image, plainKnob), c.plain);
        EXPECT_EQ(shows(image, artPanel) && shows(image, artKnob), ! c.plain);
    }
}

TEST_F(EditorClosingTest, ClosingTheEditorEndsTheSystemFileDialog)
{
    // A zenity that stands for the system's file dialog: it notes its
    // process id and waits. It is on PATH before the host starts, as JUCE
    // looks for the dialog programs once per process.
    const auto bin = folder.getChildFile("bin");
    const auto pidFile = folder.getChildFile("zenity.pid");
    ASSERT_TRUE(bin.createDirectory());
    const auto zenity = bin.getChildFile("zenity");
    ASSERT_TRUE(zenity.replaceWithText("#!/bin/sh\necho $$ > '" + pidFile.getFullPathName() + "'\nexec sleep 600\n", false, false, "\n"));
    ASSERT_EQ(chmod(zenity.getFullPathName().toRawUTF8(), 0755), 0);

    Launch launch;
    launch.environment.add("PATH=" + bin.getFullPathName() + ":" + juce::String(std::getenv("PATH")));
    // The editor closes once the dialog's process has noted its id (the
    // host has written it when wait-file holds).
    auto steps = openBrowser();
    steps.addArray({ clickAt(kLoadButton), "wait-file=" + pidFile.getFullPathName(), "close" });
    const auto r = host({ "--editor-sequence", steps.joinIntoString(","), "--idle-ms", "100", "--wait-ms", hostWaitMs() },
                        launch);
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // The dialog was up ...
    const int pid = pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT(pid, 0) << "the fake zenity never ran:\n" << r.output;
    // ... and closing the editor ended it: gone, or at most a zombie. The
    // signal lands within moments; the deadline is only for a dialog that
    // would never go.
    char state = processState(pid);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kHostWaitMs;
    while (state != 0 && state != 'Z' && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep(10);
        state = processState(pid);
    }
    if (state != 0 && state != 'Z')
        kill(pid, SIGKILL);
    EXPECT_TRUE(state == 0 || state == 'Z') << "zenity still runs in state " << state;
    // Nothing was imported after the close.
    EXPECT_TRUE(userPresetFolder().findChildFiles(juce::File::findFiles, false).isEmpty());
}

TEST_F(EditorClosingTest, FailureMessageUpWhenTheHostClosesTheEditor)
{
    // Saving over a user preset in a folder that cannot be written (a
    // read-only mount, which refuses even root): the browser says "Preset
    // not saved" with an OK button. The preset is the first of the first
    // category because the machine-wide folder holds no factory presets.
    REQUIRE_OWN_MACHINE_FOLDER();
    const auto preset = userPreset("Mine");
    const auto before = preset.loadFileAsString();
    Launch launch;
    launch.readOnly.add(preset.getParentDirectory());

    for (const auto* ending : kEndings)
    {
        SCOPED_TRACE(ending);
        auto steps = openBrowser();
        steps.addArray({ clickAt(kFirstPreset), waitFor(kFirstPreset), clickAt(kSaveButtonX, kSaveButtonY) });
        const auto image = pictureBeforeEnding(steps, kMessageOkButton, ending, file("message.png"), launch);
        // The message was up (its green OK button, left of its text) when the host closed.
        ASSERT_TRUE(image.isValid());
        EXPECT_TRUE(isTinted(image, kMessageOkButton.x, kMessageOkButton.y, 1));
        EXPECT_EQ(preset.loadFileAsString(), before);
    }
}

TEST_F(EditorClosingTest, EmbeddedFileBrowserUpWhenTheHostClosesTheEditor)
{
    // Without zenity or kdialog on PATH (nor the tools JUCE looks for them
    // with), the browser's import shows its own file browser in the editor.
    const auto emptyBin = folder.getChildFile("empty-bin");
    ASSERT_TRUE(emptyBin.createDirectory());
    Launch launch;
    launch.environment.add("PATH=" + emptyBin.getFullPathName());

    for (const auto* ending : kEndings)
    {
        SCOPED_TRACE(ending);
        auto steps = openBrowser();
        steps.add(clickAt(kLoadButton));
        const auto image = pictureBeforeEnding(steps, kFileBrowserCancelButton, ending, file("browser.png"), launch);
        // The file browser was up (its red Cancel button, left of its text) when the host closed.
        ASSERT_TRUE(image.isValid());
        EXPECT_TRUE(isTinted(image, kFileBrowserCancelButton.x, kFileBrowserCancelButton.y, 0));
    }
}
