#include "PresetUiTestSupport.h"

using namespace presetui;

namespace
{
// No modal component of any kind: JUCE's wrapper would otherwise postpone
// deleting the editor when the host closes it.
::testing::AssertionResult noModalComponent()
{
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return ::testing::AssertionFailure() << "a modal component is up";
    if (const int n = juce::ModalComponentManager::getInstance()->getNumModalComponents(); n != 0)
        return ::testing::AssertionFailure() << n << " modal components";
    return ::testing::AssertionSuccess();
}

// The real dialogs object on a system without a file dialog of its own.
class NoSystemDialogs : public PresetFileDialogs
{
public:
    bool hasNativeDialog() const override { return false; }
};

// The browser with the real dialogs object, never the system's file dialog.
class PresetMessages : public BrowserFixture
{
protected:
    PresetMessages()
    {
        makeDialogs = [this] {
            auto d = std::make_unique<NoSystemDialogs>();
            dialogs = d.get();
            return d;
        };
    }

    PMMessage& message() { return view().message; }
    PMFileBrowser& fileBrowser() { return view().fileBrowser; }
    PresetFileDialogs* dialogs = nullptr; // the controller's
    bool messageUp() { return message().getParentComponent() != nullptr; }

    // Replaces a listed file by a folder that is not empty: deleting it fails,
    // also for root.
    static void makeUndeletable(const juce::File& f)
    {
        ASSERT_TRUE(f.deleteFile());
        ASSERT_TRUE(f.getChildFile("keep").create().wasOk());
    }
};
} // namespace

TEST_F(PresetMessages, EachFailureSaysWhatFailedInsideTheEditor)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String title, text;
    };
    const auto missing = roots.root().getChildFile("gone.tamropreset");
    const auto junk = roots.root().getChildFile("junk.tamropreset");
    const auto exportTarget = roots.root().getChildFile("out/Sound.tamropreset");
    const Case cases[] = {
        { "a list click on a broken preset",
          [this] {
              open(leads, 0);
              corrupt(betaFile());
              click(presetRow(1));
          },
          "Preset not loaded", "The preset \"Beta\" could not be read or is not a Tamro preset." },
        { "the next arrow with the browser closed",
          [this] {
              open(leads, 0);
              corrupt(betaFile());
              click(view().revealButton.nextButton);
          },
          "Preset not loaded", "The preset \"Beta\" could not be read or is not a Tamro preset." },
        { "save into a folder that refuses the write",
          [this] {
              open(user, 0);
              model->failWrites = true;
              click(view().panel.saveButton);
          },
          "Preset not saved", "The preset \"Mine\" could not be saved." },
        { "delete of a file that cannot be deleted",
          [this] {
              open(user, 0);
              makeUndeletable(mineFile());
              click(view().presetList.getItem(0)->getDeleteButton());
              click(view().deleteDialogue.deleteButton);
          },
          // remove(3) meets a folder with a file in it where the preset was.
          "Delete failed", "The preset \"Mine\" could not be deleted. There is a folder in its place." },
        { "import of a missing file",
          [this, missing] {
              open(leads, 0);
              controller->importFile(missing);
          },
          "Import failed", "\"gone.tamropreset\" could not be read: it is missing, empty or larger than "
                               + juce::String(QVFilemanager::maxFileSize / 1024) + " KiB. The file is missing." },
        { "import of a file that is no preset",
          [this, junk] {
              open(leads, 0);
              writeFile(junk, makeChunk(1, 221));
              controller->importFile(junk);
          },
          "Import failed", "\"junk.tamropreset\" is not a Tamro preset." },
        { "export that cannot be written",
          [this, exportTarget] {
              open(leads, 0);
              model->failWrites = true;
              controller->exportToFile(exportTarget, makePresetFile(makeChunk(1)));
          },
          // The folder "out" does not exist.
          "Export failed", "The preset could not be written to \"" + exportTarget.getFullPathName()
                               + "\". Any file that was there is unchanged. Its folder is missing or was moved." },
        { "export without a state",
          [this] {
              open(leads, 0);
              provider.failStateReads = true;
              controller->exportPreset();
          },
          "Export failed", "The current sound could not be read." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writePreset(betaFile(), betaSeed);
        provider.failStateReads = false;
        c.act();
        ASSERT_TRUE(messageUp());
        EXPECT_EQ(message().getTitle(), c.title);
        EXPECT_EQ(message().getMessage(), c.text);
        EXPECT_TRUE(noModalComponent());
        // A child of the editor's main component that dims the whole of it,
        // so the preset strip is never cut by the edge of a dark plate; its
        // box is over the browser's dialog area, whether the browser is open
        // or not.
        EXPECT_EQ(message().getParentComponent(), &provider.main);
        EXPECT_TRUE(message().isVisible());
        EXPECT_EQ(message().getBounds(), provider.main.getLocalBounds());
        EXPECT_TRUE(view().getBounds().reduced(13).contains(message().getBox())) << message().getBox().toString();
        EXPECT_EQ(provider.main.getChildComponent(provider.main.getNumChildComponents() - 1), &message())
            << "in front";
        controller.reset();
    }
}

TEST_F(PresetMessages, OkEscapeAndReturnDismissAndTheMessageStaysInFrontOfTheBrowser)
{
    open(leads, 0);

    const std::function<void()> dismissals[] = {
        [this] { click(message().okButton); },
        [this] { EXPECT_TRUE(message().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); },
        [this] { EXPECT_TRUE(message().keyPressed(juce::KeyPress(juce::KeyPress::returnKey))); },
    };
    for (const auto& dismiss : dismissals)
    {
        dialogs->showMessage("Title", "Text");
        ASSERT_TRUE(messageUp());
        EXPECT_FALSE(message().keyPressed(juce::KeyPress('a'))) << "other keys leave it";
        EXPECT_TRUE(messageUp());
        dismiss();
        EXPECT_FALSE(messageUp());
    }

    // Opened while a message is up, the browser comes up behind it; a second
    // message replaces the first.
    dialogs->showMessage("First", "one");
    click(view().revealButton);
    ASSERT_TRUE(view().isOpen());
    EXPECT_EQ(provider.main.getChildComponent(provider.main.getNumChildComponents() - 1), &message());
    dialogs->showMessage("Second", "two");
    EXPECT_EQ(message().getTitle(), "Second");
    int shown = 0;
    for (auto* child : provider.main.getChildren())
        shown += child == &message() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Closing the browser leaves the message up until it is answered.
    view().dismiss();
    EXPECT_TRUE(messageUp());
}

TEST_F(PresetMessages, AMessageGoesWithTheViewAndLeavesNothingBehind)
{
    open(user, 0);
    model->failWrites = true;
    click(view().revealButton);
    click(view().panel.saveButton);
    ASSERT_TRUE(messageUp());
    juce::Component::SafePointer<juce::Component> shown(&message());

    controller.reset();
    EXPECT_EQ(shown.getComponent(), nullptr);
    EXPECT_EQ(provider.main.getNumChildComponents(), 0) << "no browser, plate, strip or message left";
    EXPECT_TRUE(noModalComponent());
}

namespace
{
class EmbeddedFileBrowser : public PresetMessages
{
protected:
    juce::FileBrowserComponent& browser()
    {
        auto* b = fileBrowser().getBrowser();
        EXPECT_NE(b, nullptr);
        return *b;
    }

    // Names a file in a folder, as typing its name there does (the name
    // field reports the change through the message queue).
    void choose(const juce::File& f)
    {
        browser().setRoot(f.getParentDirectory());
        browser().setFileName(f.getFileName());
        runPendingMessages();
    }

    juce::File exportsFolder() const { return roots.root().getChildFile("exports"); }

    // The browser's file name field.
    juce::TextEditor& nameField()
    {
        juce::TextEditor* field = nullptr;
        for (auto* child : browser().getChildren())
            if (auto* text = dynamic_cast<juce::TextEditor*>(child))
                field = text;
        EXPECT_NE(field, nullptr);
        return *field;
    }
};

// Records what a dialog calls back with, and whether the callback still exists.
struct Recorder
{
    std::vector<juce::File> calls;
    std::shared_ptr<int> token = std::make_shared<int>(0);

    PresetFileDialogs::FileCallback callback()
    {
        return [this, held = token](const juce::File& f) { calls.push_back(f); };
    }
    bool callbackAlive() const { return token.use_count() > 1; }
};
} // namespace

TEST_F(EmbeddedFileBrowser, ImportAndExportShowTheirTitleFilterAndFlagsInsideTheBrowser)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String title;
        int flags;
        juce::String confirm;
    };
    const Case cases[] = {
        { "import", [this] { click(view().panel.loadButton); }, "Import Preset",
          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, "Open" },
        { "export", [this] { click(view().panel.exportButton); }, "Export Preset",
          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
              | juce::FileBrowserComponent::warnAboutOverwriting,
          "Save" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        open(leads, 0);
        click(view().revealButton);
        c.act();
        ASSERT_EQ(fileBrowser().getParentComponent(), &view());
        EXPECT_TRUE(fileBrowser().isVisible());
        EXPECT_EQ(fileBrowser().getBounds(), view().getLocalBounds().reduced(4));
        EXPECT_EQ(fileBrowser().getDialogTitle(), c.title);
        EXPECT_EQ(fileBrowser().getFilter(), "*.tamropreset");
        EXPECT_EQ(fileBrowser().getFlags(), c.flags);
        EXPECT_EQ(browser().isSaveMode(), (c.flags & juce::FileBrowserComponent::saveMode) != 0);
        EXPECT_TRUE(browser().isFileSuitable(juce::File("/tmp/a.tamropreset")));
        EXPECT_FALSE(browser().isFileSuitable(juce::File("/tmp/a.wav")));
        EXPECT_EQ(fileBrowser().confirmButton.label, c.confirm);
        EXPECT_TRUE(noModalComponent());
        EXPECT_TRUE(fileBrowser().isParentOf(&browser()));
        // Not the host's working folder, which may be anywhere.
        EXPECT_EQ(browser().getRoot(), juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    }
}

TEST_F(EmbeddedFileBrowser, CancelAndEscapeCallBackWithNoFile)
{
    open(leads, 0);
    const std::function<void()> cancels[] = {
        [this] { click(fileBrowser().cancelButton); },
        [this] { EXPECT_TRUE(fileBrowser().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); },
        [this] {
            // Escape while typing a name: the field takes the key itself.
            EXPECT_TRUE(nameField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            runPendingMessages();
        },
    };
    for (const auto& cancel : cancels)
    {
        Recorder rec;
        dialogs->chooseFileToOpen("Import Preset", "*.tamropreset", rec.callback());
        ASSERT_TRUE(view().isOpen()) << "the browser opens to show it";
        ASSERT_EQ(fileBrowser().getParentComponent(), &view());
        choose(alphaFile());
        cancel();
        EXPECT_EQ(rec.calls, std::vector<juce::File>{ juce::File() });
        EXPECT_EQ(fileBrowser().getParentComponent(), nullptr);
        EXPECT_FALSE(rec.callbackAlive());
    }
    // Through the controller: nothing is applied.
    click(view().panel.loadButton);
    choose(alphaFile());
    click(fileBrowser().cancelButton);
    EXPECT_TRUE(provider.loads.empty());
}

TEST_F(EmbeddedFileBrowser, OpenImportsTheChosenFileAndOnlyAnExistingOne)
{
    open(leads, 0);
    const auto file = roots.root().getChildFile("imports/Lead.tamropreset");
    writePreset(file, betaSeed);

    click(view().panel.loadButton);
    choose(file.getSiblingFile("Missing.tamropreset"));
    EXPECT_FALSE(fileBrowser().confirmButton.isButtonEnabled());
    click(fileBrowser().confirmButton);
    EXPECT_EQ(fileBrowser().getParentComponent(), &view()) << "a missing file is not chosen";

    choose(file);
    EXPECT_TRUE(fileBrowser().confirmButton.isButtonEnabled());
    click(fileBrowser().confirmButton);
    EXPECT_EQ(fileBrowser().getParentComponent(), nullptr);
    EXPECT_EQ(fileBrowser().getBrowser(), nullptr) << "JUCE's browser goes, with its thread";
    ASSERT_EQ(provider.loads.size(), 1u);
    EXPECT_EQ(provider.loads[0], makeChunk(betaSeed));
    EXPECT_EQ(selection(), "invalid Lead");

    // Return chooses as Open does, also in the name field (the browser then
    // calls the panel from inside itself and must survive the answer).
    const std::function<void()> returns[] = {
        [this] { EXPECT_TRUE(fileBrowser().keyPressed(juce::KeyPress(juce::KeyPress::returnKey))); },
        [this] {
            EXPECT_TRUE(nameField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
            runPendingMessages();
        },
    };
    for (const auto& pressReturn : returns)
    {
        provider.loads.clear();
        click(view().panel.loadButton);
        choose(alphaFile());
        pressReturn();
        ASSERT_EQ(provider.loads.size(), 1u);
        EXPECT_EQ(provider.loads[0], makeChunk(alphaSeed));
        EXPECT_EQ(fileBrowser().getParentComponent(), nullptr);
    }
    EXPECT_TRUE(noModalComponent());
}

TEST_F(EmbeddedFileBrowser, SaveExportsAndAsksInsideTheEditorBeforeReplacingAFile)
{
    open(leads, 0);
    const auto target = exportsFolder().getChildFile("Sound.tamropreset");
    ASSERT_TRUE(exportsFolder().createDirectory().wasOk());

    click(view().panel.exportButton);
    choose(target);
    click(fileBrowser().confirmButton);
    EXPECT_FALSE(fileBrowser().isAskingToReplace());
    EXPECT_EQ(fileBrowser().getParentComponent(), nullptr);
    EXPECT_EQ(readFile(target), makePresetFile(provider.currentState));

    // The file exists now: Save asks first; Cancel and Escape keep the file
    // and the browser, Replace writes.
    writeFile(target, makeChunk(1));
    provider.currentState = makeChunk(2);
    click(view().panel.exportButton);
    choose(target);
    const std::function<void()> refusals[] = {
        [this] { click(fileBrowser().overwriteQuestion.cancelButton); },
        [this] { EXPECT_TRUE(fileBrowser().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); },
    };
    for (const auto& refuse : refusals)
    {
        click(fileBrowser().confirmButton);
        ASSERT_TRUE(fileBrowser().isAskingToReplace());
        EXPECT_EQ(fileBrowser().overwriteQuestion.titleLabel.getText(), "Replace file?");
        EXPECT_EQ(fileBrowser().overwriteQuestion.messageLabel.getText(), "Sound.tamropreset");
        EXPECT_TRUE(noModalComponent());
        refuse();
        EXPECT_FALSE(fileBrowser().isAskingToReplace());
        EXPECT_EQ(fileBrowser().getParentComponent(), &view());
        EXPECT_EQ(readFile(target), makeChunk(1));
    }
    click(fileBrowser().confirmButton);
    click(fileBrowser().overwriteQuestion.deleteButton);
    EXPECT_EQ(fileBrowser().getParentComponent(), nullptr);
    EXPECT_EQ(readFile(target), makePresetFile(makeChunk(2)));
}

TEST_F(EmbeddedFileBrowser, ClosingWhileItIsUpCallsNothingBack)
{
    const std::function<void(Recorder&)> opens[] = {
        [this](Recorder& r) { dialogs->chooseFileToOpen("Import Preset", "*.tamropreset", r.callback()); },
        [this](Recorder& r) { dialogs->chooseFileToSave("Export Preset", "*.tamropreset", r.callback()); },
    };
    for (const auto& openDialog : opens)
    {
        // Closing the browser (a click on the dim plate) abandons it.
        {
            open(leads, 0);
            Recorder rec;
            openDialog(rec);
            choose(alphaFile());
            view().background.mouseDown(widgettest::mouseAt(view().background, 5, 5));
            EXPECT_FALSE(view().isOpen());
            EXPECT_EQ(fileBrowser().getParentComponent(), nullptr);
            EXPECT_EQ(fileBrowser().getBrowser(), nullptr);
            EXPECT_FALSE(rec.callbackAlive());
            EXPECT_TRUE(rec.calls.empty());
        }
        // Closing the editor (the controller goes) while it is up, with the
        // question up, too.
        for (const bool asking : { false, true })
        {
            open(leads, 0);
            Recorder rec;
            openDialog(rec);
            choose(alphaFile());
            if (asking)
            {
                // Saving over Alpha asks first; opening would choose at once.
                if (!browser().isSaveMode())
                    continue;
                click(fileBrowser().confirmButton);
                ASSERT_TRUE(fileBrowser().isAskingToReplace());
            }
            juce::Component::SafePointer<juce::Component> panel(&fileBrowser());
            controller.reset();
            EXPECT_EQ(panel.getComponent(), nullptr);
            EXPECT_EQ(provider.main.getNumChildComponents(), 0);
            EXPECT_FALSE(rec.callbackAlive());
            EXPECT_TRUE(rec.calls.empty());
            EXPECT_TRUE(noModalComponent());
        }
    }
}

TEST_F(EmbeddedFileBrowser, NoPartOfTheBrowserCanPutUpAPopupMenu)
{
    open(user, 0);
    click(view().revealButton);
    click(view().panel.saveAsButton);
    click(view().panel.loadButton);
    // Every text field and path box in the browser, its save-as dialog and
    // the file browser: a right-click menu would be a modal component.
    int fields = 0, boxes = 0;
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        if (auto* text = dynamic_cast<juce::TextEditor*>(&c))
        {
            ++fields;
            EXPECT_FALSE(text->isPopupMenuEnabled()) << c.getName();
        }
        if (auto* box = dynamic_cast<juce::ComboBox*>(&c))
        {
            ++boxes;
            bool self = true, children = true;
            box->getInterceptsMouseClicks(self, children);
            EXPECT_FALSE(self || children) << c.getName();
            EXPECT_FALSE(box->getWantsKeyboardFocus());
        }
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(view().saveAsDialog);
    walk(view());
    EXPECT_GE(fields, 2) << "the title field and the file name field";
    EXPECT_GE(boxes, 1) << "the path box";
}

TEST(PresetFileDialogsSource, NoCodeOfThePlugInPutsUpAModalComponent)
{
    // JUCE's modal components and the calls that make one; a host that
    // closes the editor while one is up finds the editor's deletion put off.
    const char* const forbidden[] = { "AlertWindow", "showAsync", "FileChooserDialogBox", "enterModalState",
                                      "runModalLoop", "showMenuAsync", "juce::PopupMenu", "NativeMessageBox",
                                      "showMessageBox", "showOkCancelBox", "showYesNo" };
    const juce::File source(TAMRO_SOURCE_DIR);
    int files = 0;
    for (const char* folder : { "qv_presetmanager", "editor", "toolkit", "processor", "engine" })
        for (const auto& entry : juce::RangedDirectoryIterator(source.getChildFile(folder), true, "*.cpp;*.h"))
        {
            ++files;
            const auto text = entry.getFile().loadFileAsString();
            for (const char* name : forbidden)
                EXPECT_FALSE(text.contains(name)) << entry.getFile().getFullPathName() << ": " << name;
            // The system's file dialog, and only where it exists.
            if (text.contains("launchAsync"))
            {
                EXPECT_EQ(entry.getFile().getFileName(), "PresetFileDialogs.cpp");
            }
        }
    EXPECT_GT(files, 20);
}

#include "common/Deadlines.h"

namespace
{
// The state letter of a process in /proc ('Z' for a zombie), or 0 when it is gone.
char processState(int pid)
{
    const auto stat = juce::File("/proc/" + juce::String(pid) + "/stat").loadFileAsString();
    const int close = stat.lastIndexOfChar(')');
    return close > 0 && stat.length() > close + 2 ? (char) stat[close + 2] : 0;
}
} // namespace

TEST_F(PresetMessages, WithASystemDialogItRunsAsAProcessThatClosingTheEditorEnds)
{
    // A fake zenity that says where it runs and waits. JUCE looks for it
    // once per process, on the first question.
    const auto bin = roots.root().getChildFile("fake-tools");
    const auto pidFile = roots.root().getChildFile("zenity.pid");
    ASSERT_TRUE(bin.createDirectory().wasOk());
    const auto zenity = bin.getChildFile("zenity");
    ASSERT_TRUE(zenity.replaceWithText("#!/bin/sh\necho $$ > '" + pidFile.getFullPathName() + "'\nexec sleep 60\n", false, false, "\n"));
    ASSERT_TRUE(zenity.setExecutePermission(true));
    const juce::String oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    const bool available = juce::FileChooser::isPlatformDialogAvailable();
    setenv("PATH", oldPath.toRawUTF8(), 1);
    if (!available)
        GTEST_SKIP() << "JUCE had already decided in this process that there is no system file dialog";

    makeDialogs = [this] {
        auto d = std::make_unique<PresetFileDialogs>();
        dialogs = d.get();
        return d;
    };
    open(leads, 0);
    setenv("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    Recorder rec;
    dialogs->chooseFileToOpen("Import Preset", "*.tamropreset", rec.callback());
    setenv("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_EQ(fileBrowser().getParentComponent(), nullptr) << "not the browser's own";
    EXPECT_TRUE(noModalComponent());
    // The process starts within moments; the deadline is for one that never does.
    const auto started = juce::Time::getMillisecondCounter();
    int pid = pidFile.loadFileAsString().trim().getIntValue();
    while (pid == 0 && juce::Time::getMillisecondCounter() - started < (juce::uint32) kStateDeadlineMs)
    {
        juce::Thread::sleep(10);
        pid = pidFile.loadFileAsString().trim().getIntValue();
    }
    ASSERT_GT(pid, 0) << "the dialog's process started";
    EXPECT_NE(processState(pid), 0);
    EXPECT_NE(processState(pid), 'Z');

    controller.reset();
    // Killed (the signal lands within moments); it may stay a zombie of this
    // process.
    char state = processState(pid);
    const auto killed = juce::Time::getMillisecondCounter();
    while (state != 0 && state != 'Z' && juce::Time::getMillisecondCounter() - killed < (juce::uint32) kStateDeadlineMs)
    {
        juce::Thread::sleep(10);
        state = processState(pid);
    }
    EXPECT_TRUE(state == 0 || state == 'Z') << "state " << state;
    EXPECT_FALSE(rec.callbackAlive());
    EXPECT_TRUE(rec.calls.empty());
}
