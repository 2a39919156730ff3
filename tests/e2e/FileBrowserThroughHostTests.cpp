// The preset browser's own file browser (the system has no zenity or
// kdialog) in the built plug-in, driven through the render host as a user
// does: clicks, keys and typing through XTest under Xvfb with openbox, whose
// click-to-focus moves the X focus to the host's window on every click. In
// the full and the small layout. The host keeps Xlib's default X error
// handler, so an X error ends it.
#include "E2ESupport.h"

namespace
{
// Where the parts are in one layout (editor pixels), with the colours that
// show a state has been drawn.
struct Layout
{
    const char* name;
    // The steps that give the layout and wait until it is drawn.
    juce::StringArray setUp;
    // The preset strip: a click opens the preset browser.
    juce::Point<int> strip;
    // The browser's "Load", dark blue once the browser is up.
    Probe loadButton;
    juce::Point<int> exportButton;
    // The file browser's red Cancel, once the file browser is up.
    Probe cancelButton;
    // Its Open or Save (left of the text), green once it would choose a file.
    Probe confirmEnabled;
    // The right end of the name field: a click there puts the caret after
    // the name (the field selects all of it as it gains focus).
    juce::Point<int> nameField;
    juce::Point<int> firstRow;
    // The step that sizes the host's window for the layout while the
    // editor is open.
    const char* size;
    // The middle of Replace in the question asked before a file is replaced.
    juce::Point<int> replaceAnswer;
    // The browser's "Save as", and the save-as dialog's Save, green while
    // the title can be saved.
    juce::Point<int> saveAsButton;
    Probe saveAsSave;
    // The first row of the preset list, highlighted once selected.
    Probe firstPreset;
};

// The small layout: the tab bar's selected first tab is drawn.
constexpr Probe kSmallLayoutTab { 40, 16, 0x636a6e };

const Layout kLayouts[] = {
    { "full", {}, { 880, 319 }, { 890, 30, 0x243747 }, { 968, 37 }, { 914, 22, 0xc0483f }, { 968, 22, 0x3f9a5a },
      { 990, 306 }, { 850, 90 }, "size=1024/335", { 954, 205 }, { 822, 37 }, { 915, 198, 0x3f9a5a },
      { 900, 88, 0x555555 } },
    // The file browser lies over the whole editor there.
    { "small", { "size=570/177", waitFor(kSmallLayoutTab) }, { 420, 16 }, { 442, 30, 0x243747 }, { 514, 37 },
      { 460, 22, 0xc0483f }, { 514, 22, 0x3f9a5a }, { 540, 52 }, { 200, 81 }, "size=570/177", { 376, 126 },
      { 368, 37 }, { 462, 118, 0x3f9a5a }, { 420, 88, 0x555555 } },
};

juce::String clickOn(juce::Point<int> p)
{
    return clickAt(p.x, p.y);
}

// The steps that open the editor in a layout and open the preset browser.
juce::StringArray openBrowser(const Layout& layout)
{
    juce::StringArray steps { "open", waitForDrawingAt(layout.strip.x, layout.strip.y) };
    steps.addArray(layout.setUp);
    steps.addArray({ clickOn(layout.strip), waitFor(layout.loadButton) });
    return steps;
}

// The steps that open the browser's import or export.
juce::StringArray openFileBrowser(const Layout& layout, bool exporting)
{
    auto steps = openBrowser(layout);
    steps.addArray({ exporting ? clickOn(layout.exportButton) : clickAt(layout.loadButton),
                     waitFor(layout.cancelButton) });
    return steps;
}

// What the host does at the end: the usual close and reopen before the
// plug-in is closed, or closing the plug-in with the editor still open.
const char* const kEndings[] = { "close,open,close", "close-plugin" };
} // namespace

class FileBrowserThroughHostTest : public EditorHostTest
{
protected:
    // A preset the build made, copied into the test's home folder (where
    // the file browser starts) under that name.
    juce::File presetAtHome(const juce::String& name) const
    {
        const auto factory = juce::File(TAMRO_BINARY_DIR).getChildFile("presets/Factory Presets");
        const auto presets = factory.findChildFiles(juce::File::findFiles, true, "*.tamropreset");
        const auto target = folder.getChildFile(name);
        EXPECT_FALSE(presets.isEmpty()) << factory.getFullPathName();
        if (! presets.isEmpty())
        {
            EXPECT_TRUE(presets.getFirst().copyFileTo(target));
        }
        return target;
    }

    void SetUp() override
    {
        EditorHostTest::SetUp();
        if (IsSkipped())
            return;
        // The probed colours are those of the editor without its art (the
        // plain tab of the small layout): the host's machine-wide folder is
        // this test's empty one, whatever this machine has installed.
        REQUIRE_OWN_MACHINE_FOLDER();
    }

    // Runs the steps in the render host with no file dialog program on PATH
    // (in workingFolder when one is given) and checks that it ended well:
    // exit status 0, no X error (besides the assertions and sanitizer
    // reports runCommand looks for).
    Result host(const juce::StringArray& steps, const juce::File& workingFolder = {}) const
    {
        // Hidden, so that the file list does not show it.
        const auto emptyBin = folder.getChildFile(".empty-bin");
        EXPECT_TRUE(emptyBin.createDirectory());
        auto launch = hostLaunch();
        launch.workingFolder = workingFolder;
        launch.environment.add("PATH=" + emptyBin.getFullPathName());
        const auto r = runLaunched(launch, { "--plugin", plugin().getFullPathName(), "--editor-sequence",
                                             steps.joinIntoString(","), "--idle-ms", "50", "--wait-ms", hostWaitMs() });
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_FALSE(r.output.contains("X Error")) << r.output;
        return r;
    }
};

TEST_F(FileBrowserThroughHostTest, ExportToANameTypedAfterAClickImportListsIt)
{
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        const auto exported = folder.getChildFile("fresh.tamropreset");
        exported.deleteFile();

        // Export: a click in the name field, a name without the suffix,
        // Return; the file appears, with the suffix, in the folder shown
        // (the home folder, which is the test's).
        auto steps = openFileBrowser(layout, true);
        steps.addArray({ clickOn(layout.nameField), "type=fresh", waitFor(layout.confirmEnabled), "key=Return",
                         "wait-file=" + exported.getFullPathName() });
        // Import lists it: its row, the only one, chooses it.
        steps.addArray({ clickAt(layout.loadButton), waitFor(layout.cancelButton), clickOn(layout.firstRow),
                         waitFor(layout.confirmEnabled), "close" });
        host(steps);
        EXPECT_TRUE(exported.existsAsFile());
        EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*.tamropreset").size(), 1);
    }
}

TEST_F(FileBrowserThroughHostTest, TypingAfterAClickFromTheListIntoTheNameFieldReachesTheField)
{
    // The list's first row is a file that is no preset: importing it would
    // apply nothing. Typing the name of the real preset after the click
    // into the name field imports that one, which the host hears as the
    // plug-in's parameters changing.
    const auto junk = folder.getChildFile("a.tamropreset");
    ASSERT_TRUE(junk.replaceWithText("no preset"));
    presetAtHome("b.tamropreset");

    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        auto steps = openFileBrowser(layout, false);
        steps.addArray({ clickOn(layout.firstRow), waitFor(layout.confirmEnabled), clickOn(layout.nameField),
                         "type=b.tamropreset", "key=Return",
                         // The file browser goes once it has chosen.
                         "wait-not-colour=" + juce::String(layout.cancelButton.x) + "/"
                             + juce::String(layout.cancelButton.y) + "/c0483f",
                         "close" });
        const auto r = host(steps);
        EXPECT_TRUE(r.output.contains("automation: automate")) << "nothing was imported:\n" << r.output;
    }
}

TEST_F(FileBrowserThroughHostTest, TabAndTypingInEveryPartThenClosingEndsCleanly)
{
    // Tab goes round the list, the name field and the go-up button (and
    // once more to the first); something is typed in each. JUCE's path box
    // is never reached: its label edited in a modal way kept the wrapper
    // from deleting the editor, and the late deletion ended the host.
    presetAtHome("a.tamropreset");
    for (const auto& layout : kLayouts)
        for (const bool exporting : { false, true })
            for (const auto* ending : kEndings)
            {
                SCOPED_TRACE(juce::String(layout.name) + (exporting ? " export " : " import ") + ending);
                auto steps = openFileBrowser(layout, exporting);
                for (int i = 0; i < 4; ++i)
                    steps.addArray({ "key=Tab", "type=ab" });
                steps.add(ending);
                const auto r = host(steps);
                EXPECT_TRUE(r.output.contains(juce::String(ending).fromLastOccurrenceOf(",", false, false) + "\n"))
                    << r.output;
            }
}

namespace
{
// The file browser's Cancel dimmed behind a question.
Probe dimmed(const Probe& p)
{
    return { p.x, p.y, 0x401815 };
}

// The steps that press a key n times.
juce::StringArray pressed(const char* key, int n)
{
    juce::StringArray steps;
    for (int i = 0; i < n; ++i)
        steps.add(juce::String("key=") + key);
    return steps;
}

// The presets below folder (hidden ones too, and any name that holds the
// suffix), relative to it, in order.
juce::String presetsBelow(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, true, "*tamropreset*"))
        names.add(f.getRelativePathFrom(folder));
    names.sort(false);
    return names.joinIntoString(", ");
}
} // namespace

TEST_F(FileBrowserThroughHostTest, TheReplaceQuestionTakesTheKeysAndOnlyAClickOnReplaceReplaces)
{
    const auto exist = folder.getChildFile("exist.tamropreset");
    const auto other = folder.getChildFile("other.tamropreset");
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(exist.replaceWithText("old exist"));
        ASSERT_TRUE(other.replaceWithText("old other"));

        // Return asks about exist.tamropreset; what is typed then goes to the
        // question, not the name field; Escape cancels, and so does Return.
        auto steps = openFileBrowser(layout, true);
        steps.addArray({ clickOn(layout.nameField), "type=exist", "key=Return", waitFor(dimmed(layout.cancelButton)),
                         "type=zz", "key=Escape", waitFor(layout.cancelButton), "key=Return",
                         waitFor(dimmed(layout.cancelButton)), "key=Return", waitFor(layout.cancelButton) });
        // The name field still has focus, its caret after "exist": the
        // other name, then a click on Replace.
        steps.addArray(pressed("BackSpace", 5));
        steps.addArray({ "type=other", "key=Return", waitFor(dimmed(layout.cancelButton)), clickOn(layout.replaceAnswer),
                         waitFor(layout.loadButton), "close" });
        host(steps);
        EXPECT_EQ(exist.loadFileAsString(), "old exist");
        EXPECT_GT(other.getSize(), 200) << "replaced by the preset";
        EXPECT_EQ(presetsBelow(folder), "exist.tamropreset, other.tamropreset");
    }
}

TEST_F(FileBrowserThroughHostTest, OnlyAUsableTypedNameIsExportedAndOnlyIntoTheFolderShown)
{
    const auto deep = folder.getChildFile("deep");
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        deep.deleteRecursively();
        folder.getChildFile("lead.tamropreset").deleteFile();
        ASSERT_TRUE(deep.createDirectory());
        const auto reopen = [&] {
            return juce::StringArray { clickOn(layout.exportButton), waitFor(layout.cancelButton),
                                       clickOn(layout.nameField) };
        };
        const auto cancel = juce::StringArray { "key=Escape", waitFor(layout.loadButton) };

        // Spaces at both ends do not count.
        auto steps = openFileBrowser(layout, true);
        steps.add(clickOn(layout.nameField));
        steps.addArray(pressed("space", 2));
        steps.addArray({ "type=lead", "key=space", "key=Return",
                         "wait-file=" + folder.getChildFile("lead.tamropreset").getFullPathName() });
        // The suffix alone names no file, by Return or by Save.
        steps.addArray(reopen());
        steps.addArray({ "type=.tamropreset", "key=Return", clickAt(layout.confirmEnabled) });
        steps.addArray(cancel);
        // A folder part moves there (the folder "deep", then back up with
        // the name "x" left in the field) and writes nothing.
        steps.addArray(reopen());
        steps.addArray({ "type=deep", "key=Return", "type=../x", clickAt(layout.confirmEnabled) });
        steps.addArray(cancel);
        // A folder that is not there: nothing either.
        steps.addArray(reopen());
        steps.addArray({ "type=nope/y", "key=Return", clickAt(layout.confirmEnabled) });
        steps.addArray(cancel);
        steps.add("close");
        host(steps);
        EXPECT_EQ(presetsBelow(folder), "lead.tamropreset");
        EXPECT_FALSE(folder.getChildFile("nope").exists());
        EXPECT_GT(folder.getChildFile("lead.tamropreset").getSize(), 200);
    }
}

TEST_F(FileBrowserThroughHostTest, NamesWithATildeAndFolderPartsAboveTheRootStayWhereTheUserIs)
{
    // The host works in a folder of its own (hidden, so that the list does
    // not show it) that holds a folder "~nouser9"; the folder shown does not.
    const auto working = folder.getChildFile(".working");
    ASSERT_TRUE(juce::File(working.getFullPathName() + "/~nouser9").createDirectory());
    const auto draft = juce::File(folder.getFullPathName() + "/~draft.tamropreset");
    const auto aboveTheRoot = juce::String::repeatedString("../", 40) + "x";
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        draft.deleteFile();
        const auto reopen = [&] {
            return juce::StringArray { clickOn(layout.exportButton), waitFor(layout.cancelButton),
                                       clickOn(layout.nameField) };
        };
        // "~draft" is a name in the folder shown.
        auto steps = openFileBrowser(layout, true);
        steps.addArray({ clickOn(layout.nameField), "type=~draft", "key=Return", "wait-file=" + draft.getFullPathName() });
        // "~nouser9/" is no folder there (only in the working folder).
        steps.addArray(reopen());
        steps.addArray({ "type=~nouser9/w", "key=Return", clickAt(layout.confirmEnabled) });
        // More ".." than there are folders stops at "/", with "x" left in
        // the field; Escape leaves before anything is written there.
        steps.addArray({ "key=Escape", waitFor(layout.loadButton) });
        steps.addArray(reopen());
        steps.addArray({ "type=" + aboveTheRoot, "key=Return", "key=Escape", waitFor(layout.loadButton), "close" });
        host(steps, working);
        EXPECT_EQ(presetsBelow(folder), "~draft.tamropreset");
        EXPECT_GT(draft.getSize(), 200);
        EXPECT_FALSE(juce::File("/x.tamropreset").exists());
    }
}

TEST_F(FileBrowserThroughHostTest, ALinkThatPointsNowhereIsAskedAboutBeforeItIsReplaced)
{
    const auto link = folder.getChildFile("dangling.tamropreset");
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        link.deleteFile();
        ASSERT_TRUE(juce::File::createSymbolicLink(link, folder.getChildFile("gone").getFullPathName(), false));

        // Its name typed: the question comes; Escape keeps the link, then
        // Replace puts the preset in its place.
        auto steps = openFileBrowser(layout, true);
        steps.addArray({ clickOn(layout.nameField), "type=dangling", "key=Return", waitFor(dimmed(layout.cancelButton)),
                         "key=Escape", waitFor(layout.cancelButton), "key=Return", waitFor(dimmed(layout.cancelButton)),
                         clickOn(layout.replaceAnswer), waitFor(layout.loadButton), "close" });
        host(steps);
        EXPECT_FALSE(link.isSymbolicLink());
        EXPECT_GT(link.getSize(), 200) << "replaced by the preset";
        EXPECT_EQ(presetsBelow(folder), "dangling.tamropreset");
    }
}

TEST_F(FileBrowserThroughHostTest, TypingGoesOnWhereItWasAcrossLayoutSwitches)
{
    for (size_t i = 0; i < std::size(kLayouts); ++i)
    {
        const auto& layout = kLayouts[i];
        const auto& otherLayout = kLayouts[1 - i];
        SCOPED_TRACE(layout.name);
        const auto exported = folder.getChildFile("mypresetX.tamropreset");
        exported.deleteFile();

        // The host resizes the plug-in's window while a name is typed, to
        // the other layout and back.
        auto steps = openFileBrowser(layout, true);
        steps.addArray({ clickOn(layout.nameField), "type=my", otherLayout.size, waitFor(otherLayout.cancelButton),
                         "type=preset", layout.size, waitFor(layout.cancelButton), "type=X", "key=Return",
                         "wait-file=" + exported.getFullPathName(), "close" });
        host(steps);
        EXPECT_EQ(presetsBelow(folder), "mypresetX.tamropreset");
    }
}

TEST_F(FileBrowserThroughHostTest, KeysRightAfterReturnGoToTheReplaceQuestionNotIntoTheName)
{
    // A fast typist on a host that lags: the name, Return and more keys reach
    // the plug-in together. Return asks about the name typed before it; the
    // keys after it go to the question. Cancelled, the field still holds that
    // name, and one more key and Return export it.
    const auto good = presetAtHome("good.tamropreset");
    const auto good2 = folder.getChildFile("good2.tamropreset");
    const auto before = good.loadFileAsString();
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.tamropreset"))
            if (f != good)
                f.deleteFile();
        auto steps = openFileBrowser(layout, true);
        steps.addArray({ clickOn(layout.nameField), "keys=g/o/o/d/Return/z/z", waitFor(dimmed(layout.cancelButton)),
                         "key=Escape", waitFor(layout.cancelButton), "type=2", "key=Return",
                         "wait-file=" + good2.getFullPathName(), waitFor(layout.loadButton), "close" });
        host(steps);
        EXPECT_EQ(presetsBelow(folder), "good.tamropreset, good2.tamropreset");
        EXPECT_EQ(good.loadFileAsString(), before);
    }
}

TEST_F(FileBrowserThroughHostTest, SaveAsSavesTheTitleTypedBeforeReturnInABurstOfKeys)
{
    // The same typist in the save-as dialog: the user preset is saved under
    // the title typed before Return, and the list selects it.
    const auto userPresets = folder.getChildFile(".config/Quorvanda/Tamro/User Presets");
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.name);
        userPresets.deleteRecursively();
        auto steps = openBrowser(layout);
        steps.addArray({ clickOn(layout.saveAsButton), waitFor(layout.saveAsSave), "keys=m/y/Return/z/z",
                         waitFor(layout.firstPreset), "close" });
        host(steps);
        EXPECT_EQ(presetsBelow(userPresets), "my.tamropreset");
    }
}

TEST_F(FileBrowserThroughHostTest, ALayoutSwitchLeavesTheKeyboardWithTheWindowTheUserTypesIn)
{
    // A name is typed, then the user goes on typing in another window while
    // the host switches the layout: the plug-in must not take the keyboard.
    for (size_t i = 0; i < std::size(kLayouts); ++i)
    {
        const auto& layout = kLayouts[i];
        const auto& otherLayout = kLayouts[1 - i];
        SCOPED_TRACE(juce::String(layout.name) + " to " + otherLayout.name);
        auto steps = openFileBrowser(layout, true);
        steps.addArray({ clickOn(layout.nameField), "type=my", "focus-other-window", otherLayout.size,
                         waitFor(otherLayout.cancelButton), "expect-other-window-focused", "close" });
        host(steps);
    }
}
