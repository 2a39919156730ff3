#include "KeyboardTestSupport.h"
#include "PresetUiTestSupport.h"
#include "common/AssertionCounter.h"

#include <algorithm>
#include <iterator>

// 1 in the sanitizer build (set by the top-level CMakeLists.txt).
#ifndef TAMRO_SANITIZED
#define TAMRO_SANITIZED 0
#endif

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
    using PresetFileDialogs::PresetFileDialogs;
    bool hasNativeDialog() const override { return false; }
};

// The browser with the real dialogs object, never the system's file dialog.
class PresetMessages : public BrowserFixture
{
protected:
    PresetMessages()
    {
        // The file choosers start in a folder of the test's own, never in
        // the home folder of whoever runs the tests.
        EXPECT_TRUE(startFolder().createDirectory().wasOk());
        makeDialogs = [this] {
            auto d = std::make_unique<NoSystemDialogs>(startFolder());
            dialogs = d.get();
            return d;
        };
    }

    juce::File startFolder() const { return roots.root().getChildFile("start"); }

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
          "Preset not loaded", "The preset \"Beta\" is not a Tamro preset." },
        { "the next arrow with the browser closed",
          [this] {
              open(leads, 0);
              corrupt(betaFile());
              click(view().revealButton.nextButton);
          },
          "Preset not loaded", "The preset \"Beta\" is not a Tamro preset." },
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
          "Import failed", "\"gone.tamropreset\" could not be read. The file is missing." },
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
        EXPECT_TRUE(message().keyPressed(juce::KeyPress('a'))) << "other keys are the message's too, and leave it";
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

    juce::ListBox& fileList()
    {
        auto* list = dynamic_cast<juce::ListBox*>(fileBrowser().getFileList());
        EXPECT_NE(list, nullptr);
        return *list;
    }

    // JUCE's path box in the browser.
    juce::ComboBox* pathBox()
    {
        for (auto* child : browser().getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*>(child))
                return box;
        return nullptr;
    }

    // Runs the message loop until done() holds or a long deadline passes
    // (the file list is read on a thread of JUCE's browser).
    static bool waitFor(const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (TAMRO_SANITIZED ? 120000u : 30000u);
        while (!done())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            runPendingMessages();
            juce::Thread::sleep(5);
        }
        return true;
    }

    // The names the open browser lists, once it has read its folder.
    juce::StringArray listedNames()
    {
        auto& contents = browser().getDisplayComponent()->directoryContentsList;
        EXPECT_TRUE(waitFor([&] { return !contents.isStillLoading(); }));
        juce::StringArray names;
        for (int i = 0; i < contents.getNumFiles(); ++i)
            names.add(contents.getFile(i).getFileName());
        return names;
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
        // The folder the dialogs start in, not the host's working folder.
        EXPECT_EQ(browser().getRoot(), startFolder());
    }
    // Unless told otherwise, the user's home folder.
    EXPECT_EQ(PresetFileDialogs().getStartFolder(), juce::File::getSpecialLocation(juce::File::userHomeDirectory));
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

TEST_F(EmbeddedFileBrowser, SavingOverALinkThatLeadsNowhereAsksFirst)
{
    // Saving replaces whatever entry has the name: a link to a file that is
    // not there, or a link to itself, is asked about as a file is.
    const auto shown = exportsFolder();
    ASSERT_TRUE(shown.createDirectory().wasOk());
    const auto dangling = shown.getChildFile("dangling.tamropreset");
    const auto loop = shown.getChildFile("loop.tamropreset");
    const auto makeLinks = [&] {
        for (const auto& link : { dangling, loop })
            link.deleteFile();
        ASSERT_TRUE(juce::File::createSymbolicLink(dangling, shown.getChildFile("gone").getFullPathName(), false));
        ASSERT_TRUE(juce::File::createSymbolicLink(loop, loop.getFullPathName(), false));
    };

    struct Way
    {
        const char* what;
        std::function<void(const juce::File& link)> name;
        std::function<void()> confirm;
    };
    const Way ways[] = {
        { "its name typed, Return",
          [this](const juce::File& link) {
              nameField().setText(link.getFileNameWithoutExtension(), true);
              runPendingMessages();
          },
          [this] {
              EXPECT_TRUE(nameField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
              runPendingMessages();
          } },
        { "chosen in the list, Save",
          [this](const juce::File& link) {
              const int row = listedNames().indexOf(link.getFileName());
              ASSERT_GE(row, 0) << "listed";
              ASSERT_TRUE(waitFor([&] {
                  fileList().selectRow(row);
                  return fileList().getSelectedRow() == row;
              }));
          },
          [this] { click(fileBrowser().confirmButton); } },
    };
    for (const auto& link : { dangling, loop })
        for (const auto& way : ways)
        {
            SCOPED_TRACE(link.getFileName() + ", " + way.what);
            makeLinks();
            open(leads, 0);
            click(view().panel.exportButton);
            browser().setRoot(shown);
            way.name(link);
            const auto before = roots.snapshot();

            way.confirm();
            ASSERT_TRUE(fileBrowser().isAskingToReplace());
            EXPECT_EQ(fileBrowser().overwriteQuestion.messageLabel.getText(), link.getFileName());
            click(fileBrowser().overwriteQuestion.cancelButton);
            EXPECT_EQ(roots.snapshot(), before) << "Cancel keeps the link";

            way.confirm();
            ASSERT_TRUE(fileBrowser().isAskingToReplace());
            click(fileBrowser().overwriteQuestion.deleteButton);
            EXPECT_FALSE(fileBrowser().isOpen());
            EXPECT_FALSE(link.isSymbolicLink());
            EXPECT_EQ(readFile(link), makePresetFile(provider.currentState)) << "Replace puts the preset in its place";
        }
}

TEST_F(EmbeddedFileBrowser, ALongFolderOrFileNameKeepsItsEndInBothLayouts)
{
    // A folder deep enough that its path never fits the folder line, with a
    // file whose name never fits the question's line.
    juce::String deep;
    for (int i = 0; i < 12; ++i)
        deep << "a-folder-of-sessions-" << i << "/";
    const auto folder = exportsFolder().getChildFile(deep + "Mixes For Mastering");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const juce::String longName = "A very long preset name that goes on and on and ends in version 7.tamropreset";
    writeFile(folder.getChildFile(longName), makeChunk(1));
    const auto ellipsis = juce::String::fromUTF8("\xe2\x80\xa6");

    for (const auto& layout : editorLayouts)
    {
        SCOPED_TRACE(layout.name);
        open(leads, 0);
        place(layout);
        click(view().panel.exportButton);
        browser().setRoot(folder);
        runPendingMessages();

        // The folder line: the path's start, "…", and the folder the user is in.
        EXPECT_EQ(fileBrowser().getShownFolder(), folder.getFullPathName());
        const auto line = fileBrowser().getFolderLineText();
        EXPECT_TRUE(line.startsWith("/")) << line;
        EXPECT_TRUE(line.contains(ellipsis)) << line;
        EXPECT_TRUE(line.endsWith("/Mixes For Mastering")) << line;

        // The question about the long name: its start, "…", and its end
        // with the suffix.
        nameField().setText(longName, true);
        runPendingMessages();
        click(fileBrowser().confirmButton);
        ASSERT_TRUE(fileBrowser().isAskingToReplace());
        const auto asked = fileBrowser().overwriteQuestion.messageLabel.getText();
        EXPECT_TRUE(asked.startsWith("A very long")) << asked;
        EXPECT_TRUE(asked.contains(ellipsis)) << asked;
        EXPECT_TRUE(asked.endsWith("version 7.tamropreset")) << asked;
        fileBrowser().close();
    }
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

TEST_F(EmbeddedFileBrowser, ANameWithoutTheSuffixIsSavedAndAskedAboutWithItAndImportListsIt)
{
    struct Case
    {
        const char* typed;
        const char* file;
    };
    const Case cases[] = {
        { "fresh", "fresh.tamropreset" },
        { "Lead.tamropreset", "Lead.tamropreset" },
        { "Pad.TamroPreset", "Pad.TamroPreset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        open(leads, 0);
        exportsFolder().deleteRecursively();
        ASSERT_TRUE(exportsFolder().createDirectory().wasOk());
        const auto target = exportsFolder().getChildFile(c.file);

        provider.currentState = makeChunk(1);
        click(view().panel.exportButton);
        choose(exportsFolder().getChildFile(c.typed));
        EXPECT_EQ(fileBrowser().getChosenFile(), target);
        EXPECT_TRUE(fileBrowser().confirmButton.isButtonEnabled());
        click(fileBrowser().confirmButton);
        EXPECT_FALSE(fileBrowser().isAskingToReplace());
        EXPECT_EQ(fileBrowser().getParentComponent(), nullptr);
        EXPECT_EQ(exportsFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 1);
        EXPECT_EQ(readFile(target), makePresetFile(makeChunk(1)));

        // Saving the same name again asks about the file with the suffix.
        provider.currentState = makeChunk(2);
        click(view().panel.exportButton);
        choose(exportsFolder().getChildFile(c.typed));
        click(fileBrowser().confirmButton);
        ASSERT_TRUE(fileBrowser().isAskingToReplace());
        EXPECT_EQ(fileBrowser().overwriteQuestion.messageLabel.getText(), c.file);
        click(fileBrowser().overwriteQuestion.deleteButton);
        EXPECT_EQ(readFile(target), makePresetFile(makeChunk(2)));
        EXPECT_EQ(exportsFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 1);

        // Import lists it.
        click(view().panel.loadButton);
        browser().setRoot(exportsFolder());
        EXPECT_EQ(listedNames(), juce::StringArray(c.file));
        fileBrowser().close();
    }
}

TEST_F(EmbeddedFileBrowser, TabReachesTheListTheNameFieldAndGoUpOnlyAndNothingBecomesModal)
{
    const std::function<void()> opens[] = {
        [this] { click(view().panel.loadButton); },
        [this] { click(view().panel.exportButton); },
    };
    for (const auto& openBrowser : opens)
    {
        open(leads, 0);
        click(view().revealButton);
        openBrowser();
        auto* list = fileBrowser().getFileList();
        auto* name = fileBrowser().getNameField();
        auto* up = fileBrowser().getGoUpButton();
        ASSERT_TRUE(list != nullptr && name != nullptr && up != nullptr);

        // Tab goes round these three in this order and stays in the panel.
        juce::KeyboardFocusTraverser traverser;
        EXPECT_EQ(traverser.getAllComponents(&fileBrowser()), (std::vector<juce::Component*>{ list, name, up }));
        EXPECT_EQ(traverser.getNextComponent(list), name);
        EXPECT_EQ(traverser.getNextComponent(name), up);
        EXPECT_TRUE(fileBrowser().isKeyboardFocusContainer());
        EXPECT_FALSE(fileBrowser().getWantsKeyboardFocus());

        // JUCE's path box (its text is an editable label whose editing is
        // modal) is out of reach: hidden, disabled, taking no clicks, and
        // its label edits nothing. The folder shows in a line of its own.
        auto* box = pathBox();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isTextEditable());
        EXPECT_EQ(fileBrowser().getShownFolder(), browser().getRoot().getFullPathName());
        const auto boxCentre = fileBrowser().getLocalPoint(box, box->getLocalBounds().getCentre());
        auto* hit = fileBrowser().getComponentAt(boxCentre);
        EXPECT_TRUE(hit != box && !box->isParentOf(hit));
        std::vector<juce::Component*> arrivals { list, name, up };
        int labels = 0;
        for (auto* child : box->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
            {
                ++labels;
                EXPECT_FALSE(label->isEditable());
                EXPECT_FALSE(label->isEnabled());
                arrivals.push_back(label);
            }
        EXPECT_EQ(labels, 1);

        // Focus arriving by Tab, at each part and at the path box's label:
        // nothing becomes modal (the path box's label used to open its editor).
        for (auto* part : arrivals)
        {
            part->focusGained(juce::Component::focusChangedByTabKey);
            EXPECT_TRUE(noModalComponent());
        }
        fileBrowser().close();
    }
}

TEST_F(EmbeddedFileBrowser, TheListKeepsFourRowsAndScrollsInBothLayoutsAndTheSmallOneCoversTheEditor)
{
    // A folder with more presets than any layout shows rows.
    const auto folder = exportsFolder();
    for (int i = 0; i < 12; ++i)
        writePreset(folder.getChildFile("Preset " + juce::String(i) + ".tamropreset"), alphaSeed);

    struct Layout
    {
        const char* what;
        juce::Rectangle<int> main, view;
        bool overMain;
    };
    const Layout layouts[] = {
        { "full", { 0, 0, 1024, 335 }, { 1024 - 322, 5, 322, 325 }, false },
        { "small", { 0, 0, 570, 177 }, { 570 - 322, 5, 322, 167 }, true },
    };
    const std::function<void()> opens[] = {
        [this] { click(view().panel.loadButton); },
        [this] { click(view().panel.exportButton); },
    };
    for (const auto& layout : layouts)
        for (const auto& openBrowser : opens)
        {
            SCOPED_TRACE(layout.what);
            open(leads, 0);
            provider.main.setBounds(layout.main);
            view().setBounds(layout.view);
            openBrowser();
            auto& panel = fileBrowser();
            if (layout.overMain)
            {
                EXPECT_EQ(panel.getParentComponent(), &provider.main);
                EXPECT_EQ(panel.getBounds(), provider.main.getLocalBounds().reduced(4));
                EXPECT_EQ(provider.main.getChildren().getLast(), &panel) << "in front of the browser";
            }
            else
            {
                EXPECT_EQ(panel.getParentComponent(), &view());
                EXPECT_EQ(panel.getBounds(), view().getLocalBounds().reduced(4));
            }
            EXPECT_EQ(panel.isCompact(), layout.overMain);

            // Every part is on the panel, and the answers, the name field,
            // the folder line and the list do not overlap.
            auto inPanel = [&panel](juce::Component& c) { return panel.getLocalArea(&c, c.getLocalBounds()); };
            auto* name = panel.getNameField();
            auto* up = panel.getGoUpButton();
            ASSERT_TRUE(name != nullptr && up != nullptr);
            const juce::Rectangle<int> parts[] = { inPanel(panel.confirmButton), inPanel(panel.cancelButton),
                                                   inPanel(*name), inPanel(*up), inPanel(fileList()) };
            for (size_t i = 0; i < std::size(parts); ++i)
            {
                EXPECT_TRUE(panel.getLocalBounds().contains(parts[i])) << i << ": " << parts[i].toString();
                EXPECT_FALSE(parts[i].isEmpty()) << i;
                for (size_t j = i + 1; j < std::size(parts); ++j)
                    EXPECT_FALSE(parts[i].intersects(parts[j])) << i << " and " << j;
            }

            // At least four rows, and a scroll bar once more entries follow.
            EXPECT_GE(fileList().getNumRowsOnScreen(), PMFileBrowser::minimumRows);
            browser().setRoot(folder);
            EXPECT_EQ(listedNames().size(), 12);
            EXPECT_TRUE(waitFor([this] { return fileList().getVerticalScrollBar().isVisible(); }))
                << "no scroll bar with 12 entries and " << fileList().getNumRowsOnScreen() << " rows";
            EXPECT_EQ(panel.getShownFolder(), folder.getFullPathName());

            // The question before replacing a file fits on the panel.
            const auto origin = PMModalDialogue::boxOrigin(panel.getLocalBounds());
            EXPECT_TRUE(panel.getLocalBounds().toFloat().contains({ origin.x, origin.y, 250.0f, 120.0f }));
            panel.close();
        }

    // The host changing the layout while it is open moves it.
    open(leads, 0);
    click(view().panel.exportButton);
    ASSERT_EQ(fileBrowser().getParentComponent(), &view());
    provider.main.setBounds(layouts[1].main);
    view().setBounds(layouts[1].view);
    EXPECT_EQ(fileBrowser().getParentComponent(), &provider.main);
    EXPECT_EQ(fileBrowser().getBounds(), provider.main.getLocalBounds().reduced(4));
    provider.main.setBounds(layouts[0].main);
    view().setBounds(layouts[0].view);
    EXPECT_EQ(fileBrowser().getParentComponent(), &view());
    EXPECT_TRUE(fileBrowser().isOpen());
}

TEST_F(EmbeddedFileBrowser, ACallbackThatOpensItAgainRunsWhileTheAnsweringBrowserStillExists)
{
    // Answers that come from inside JUCE's browser; the callback opens the
    // file browser again at once.
    struct Answer
    {
        const char* what;
        std::function<void()> give;
    };
    const Answer answers[] = {
        { "Return in the name field",
          [this] { EXPECT_TRUE(nameField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey))); } },
        { "Escape in the name field",
          [this] { EXPECT_TRUE(nameField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); } },
        { "Return in the file list",
          [this] {
              // Selected once the list has read its folder (JUCE drops a
              // selection asked for before).
              listedNames();
              ASSERT_TRUE(waitFor([this] {
                  browser().setFileName(alphaFile().getFileName());
                  runPendingMessages();
                  return fileList().getSelectedRow() >= 0;
              }));
              EXPECT_TRUE(fileList().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
          } },
    };
    for (const auto& answer : answers)
    {
        SCOPED_TRACE(answer.what);
        open(leads, 0);
        juce::Component::SafePointer<juce::Component> answering;
        int calls = 0;
        bool aliveAtCall = false, aliveAfterReopening = false;
        Recorder second;
        dialogs->chooseFileToOpen("Import Preset", "*.tamropreset", [&](const juce::File&) {
            ++calls;
            aliveAtCall = answering != nullptr;
            dialogs->chooseFileToOpen("Import Preset", "*.tamropreset", second.callback());
            aliveAfterReopening = answering != nullptr;
        });
        answering = &browser();
        choose(alphaFile());
        answer.give();
        runPendingMessages();

        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(aliveAtCall);
        EXPECT_TRUE(aliveAfterReopening);
        // Open again with a browser of its own; the old one is freed by the
        // next turn of the message loop.
        EXPECT_EQ(fileBrowser().getParentComponent(), &view());
        EXPECT_TRUE(fileBrowser().isOpen());
        EXPECT_NE(fileBrowser().getBrowser(), nullptr);
        EXPECT_NE(static_cast<juce::Component*>(fileBrowser().getBrowser()), answering.getComponent());
        EXPECT_TRUE(waitFor([&] { return answering == nullptr; })) << "the answering browser is freed";
        EXPECT_TRUE(second.calls.empty());
        EXPECT_TRUE(noModalComponent());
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
            // JUCE's path box: out of reach of the mouse and the keyboard.
            ++boxes;
            bool self = true, children = true;
            box->getInterceptsMouseClicks(self, children);
            EXPECT_FALSE(self || children) << c.getName();
            EXPECT_FALSE(box->isVisible());
            EXPECT_FALSE(box->isEnabled());
        }
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(view().saveAsDialog);
    walk(view());
    EXPECT_GE(fields, 2) << "the title field and the file name field";
    EXPECT_GE(boxes, 1) << "the path box";
}

namespace
{
// The entries a snapshot holds that the other does not.
std::vector<std::string> added(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

// The two ways of choosing what the name field says: Return in the field
// and a click on Open or Save.
struct Way
{
    const char* what;
    bool pressReturn;
};
const Way kWays[] = { { "Return", true }, { "Open or Save", false } };
} // namespace

namespace
{
// The process's working folder and home folder, set for one test and put
// back after it.
class ScopedPlaces
{
public:
    ScopedPlaces(const juce::File& workingFolder, const juce::File& home)
        : oldWorkingFolder(juce::File::getCurrentWorkingDirectory()),
          oldHome(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "")
    {
        EXPECT_TRUE(workingFolder.setAsCurrentWorkingDirectory());
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPlaces()
    {
        oldWorkingFolder.setAsCurrentWorkingDirectory();
        setenv("HOME", oldHome.toRawUTF8(), 1);
    }

private:
    juce::File oldWorkingFolder;
    juce::String oldHome;
};

// The file at a path relative to folder, taken as text: a leading "~" is
// part of a name here, as it is for the browser.
juce::File at(const juce::File& folder, const juce::String& relative)
{
    return relative.startsWithChar('~') ? juce::File(folder.getFullPathName() + "/" + relative)
                                        : folder.getChildFile(relative);
}

// "../" as often as it takes to climb above the root from folder, and more.
juce::String aboveTheRootFrom(const juce::File& folder)
{
    auto levels = juce::StringArray::fromTokens(folder.getFullPathName(), "/", "");
    levels.removeEmptyStrings();
    return juce::String::repeatedString("../", levels.size() + 2);
}
} // namespace

TEST_F(EmbeddedFileBrowser, ATypedNameExportsTheSameOnReturnAndSaveOnlyIntoTheFolderShown)
{
    // The folder shown holds the folders "sub" and "~tilde"; its parent is
    // the sandbox's root, which holds the user's home folder too. The
    // process works in a folder of its own that holds a folder "~nouser9"
    // and a "sub": nothing typed is taken from there.
    AssertionCounter assertions;
    const auto shown = exportsFolder();
    const auto home = roots.root().getChildFile("home");
    const auto working = roots.root().getChildFile("working");
    for (const auto* folder : { "~nouser9", "sub" })
        ASSERT_TRUE(at(working, folder).createDirectory().wasOk());
    const ScopedPlaces places(working, home);

    struct Case
    {
        juce::String typed;
        // After a folder part: the folder moved to (relative to the folder
        // first shown; "/" is the root) and the name left in the field; then
        // the same way again chooses, unless the folder is outside the
        // sandbox.
        const char* folder;
        const char* fieldLeft;
        // What lands on disk in the end, relative to the folder first shown.
        const char* written;
        // Why nothing is done.
        const char* reason;
    };
    const Case cases[] = {
        { "lead", nullptr, nullptr, "lead.tamropreset", "" },
        { "  lead ", nullptr, nullptr, "lead.tamropreset", "" },
        { "y.tamropreset ", nullptr, nullptr, "y.tamropreset", "" },
        { " Pad.TamroPreset", nullptr, nullptr, "Pad.TamroPreset", "" },
        { "", nullptr, nullptr, nullptr, "" },
        { "   ", nullptr, nullptr, nullptr, PMFileBrowser::nameNotUsable },
        { ".tamropreset", nullptr, nullptr, nullptr, PMFileBrowser::nameNotUsable },
        { " .TAMROPRESET ", nullptr, nullptr, nullptr, PMFileBrowser::nameNotUsable },
        { ".hidden", nullptr, nullptr, nullptr, PMFileBrowser::nameNotUsable },
        { "sub/in", "sub", "in", "sub/in.tamropreset", "" },
        { "sub/ in ", "sub", "in", "sub/in.tamropreset", "" },
        { "sub", "sub", "", nullptr, "" },
        { "../x", "..", "x", "../x.tamropreset", "" },
        { "nope/x", nullptr, nullptr, nullptr, PMFileBrowser::folderNotFound },
        { "../nope/x", nullptr, nullptr, nullptr, PMFileBrowser::folderNotFound },
        // A name without "/" is a name in the folder shown, whatever its
        // first character.
        { "~draft", nullptr, nullptr, "~draft.tamropreset", "" },
        { "~", nullptr, nullptr, "~.tamropreset", "" },
        // A folder part starts from the folder shown, from the root or from
        // the home folder ("~/"), never from the working folder, and "~name"
        // is no other user's home.
        { "~tilde/w", "~tilde", "w", "~tilde/w.tamropreset", "" },
        { "~nouser9/w", nullptr, nullptr, nullptr, PMFileBrowser::folderNotFound },
        { "~/w", "../home", "w", "../home/w.tamropreset", "" },
        { shown.getFullPathName() + "/sub/in", "sub", "in", "sub/in.tamropreset", "" },
        // More ".." than the folder is deep stops at the root.
        { aboveTheRootFrom(shown) + "x", "/", "x", nullptr, "" },
        { "sub/" + aboveTheRootFrom(shown) + "x", "/", "x", nullptr, "" },
    };
    for (const auto& c : cases)
        for (const auto& way : kWays)
        {
            SCOPED_TRACE("\"" + c.typed + "\" " + way.what);
            open(leads, 0);
            for (const auto& f : { shown, home })
                f.deleteRecursively();
            roots.root().getChildFile("x.tamropreset").deleteFile();
            for (const auto* folder : { "sub", "~tilde" })
                ASSERT_TRUE(at(shown, folder).createDirectory().wasOk());
            ASSERT_TRUE(home.createDirectory().wasOk());
            const auto before = roots.snapshot();

            click(view().panel.exportButton);
            browser().setRoot(shown);
            nameField().setText(c.typed, true);
            runPendingMessages();
            const auto choose = [&] {
                if (way.pressReturn)
                {
                    EXPECT_TRUE(nameField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
                    runPendingMessages();
                }
                else
                {
                    click(fileBrowser().confirmButton);
                }
            };

            EXPECT_EQ(fileBrowser().getReason(), juce::String(c.reason));
            EXPECT_EQ(fileBrowser().confirmButton.isButtonEnabled(), c.folder != nullptr || c.written != nullptr);
            choose();
            if (c.folder != nullptr)
            {
                // Moved there, nothing written yet.
                const auto folder = juce::String(c.folder) == "/" ? juce::File("/") : at(shown, c.folder);
                ASSERT_TRUE(fileBrowser().isOpen());
                EXPECT_EQ(browser().getRoot(), folder);
                EXPECT_EQ(fileBrowser().getShownFolder(), folder.getFullPathName());
                EXPECT_EQ(nameField().getText(), juce::String(c.fieldLeft));
                EXPECT_EQ(nameField().getCaretPosition(), nameField().getTotalNumChars());
                EXPECT_EQ(roots.snapshot(), before);
                if (folder == roots.root() || folder.isAChildOf(roots.root()))
                    choose();
            }
            if (c.written == nullptr)
            {
                EXPECT_TRUE(fileBrowser().isOpen());
                EXPECT_FALSE(fileBrowser().isAskingToReplace());
                EXPECT_EQ(fileBrowser().getReason(), juce::String(c.folder != nullptr ? "" : c.reason));
                EXPECT_EQ(roots.snapshot(), before) << "nothing is written";
                continue;
            }
            const auto file = at(shown, c.written);
            EXPECT_FALSE(fileBrowser().isOpen());
            EXPECT_EQ(readFile(file), makePresetFile(provider.currentState));
            const std::vector<std::string> one { file.getRelativePathFrom(roots.root()).toStdString() + " = "
                                                 + makePresetFile(provider.currentState).toBase64Encoding().toStdString() };
            EXPECT_EQ(added(before, roots.snapshot()), one) << "only that file";
        }
    EXPECT_TRUE(assertions.failures.isEmpty()) << assertions.failures.joinIntoString("\n");
}

TEST_F(EmbeddedFileBrowser, ATypedNameImportsOnlyAFileThatIsThere)
{
    struct Case
    {
        const char* typed;
        // The file handed over (relative to the folder shown), or none.
        const char* chosen;
        // After a folder part: the folder moved to and the name left.
        const char* folder;
        const char* fieldLeft;
        const char* reason;
    };
    const Case cases[] = {
        { "Lead.tamropreset", "Lead.tamropreset", nullptr, nullptr, "" },
        { " Lead.tamropreset ", "Lead.tamropreset", nullptr, nullptr, "" },
        // A listed name with spaces at its ends is that file.
        { " Odd.tamropreset", " Odd.tamropreset", nullptr, nullptr, "" },
        { "Missing.tamropreset", nullptr, nullptr, nullptr, PMFileBrowser::fileNotFound },
        { "sub/Deep.tamropreset", nullptr, "sub", "Deep.tamropreset", "" },
        { "nope/Lead.tamropreset", nullptr, nullptr, nullptr, PMFileBrowser::folderNotFound },
    };
    const auto shown = exportsFolder();
    writePreset(shown.getChildFile("Lead.tamropreset"), alphaSeed);
    writePreset(shown.getChildFile(" Odd.tamropreset"), alphaSeed);
    writePreset(shown.getChildFile("sub/Deep.tamropreset"), alphaSeed);
    for (const auto& c : cases)
        for (const auto& way : kWays)
        {
            SCOPED_TRACE(juce::String("\"") + c.typed + "\" " + way.what);
            open(leads, 0);
            Recorder rec;
            dialogs->chooseFileToOpen("Import Preset", "*.tamropreset", rec.callback());
            browser().setRoot(shown);
            nameField().setText(c.typed, true);
            runPendingMessages();
            EXPECT_EQ(fileBrowser().getReason(), juce::String(c.reason));
            EXPECT_EQ(fileBrowser().confirmButton.isButtonEnabled(), c.folder != nullptr || c.chosen != nullptr);
            if (way.pressReturn)
            {
                EXPECT_TRUE(nameField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
                runPendingMessages();
            }
            else
            {
                click(fileBrowser().confirmButton);
            }
            if (c.chosen != nullptr)
            {
                EXPECT_EQ(rec.calls, std::vector<juce::File>{ shown.getChildFile(c.chosen) });
                continue;
            }
            EXPECT_TRUE(rec.calls.empty());
            ASSERT_TRUE(fileBrowser().isOpen());
            if (c.folder != nullptr)
            {
                EXPECT_EQ(browser().getRoot(), shown.getChildFile(c.folder));
                EXPECT_EQ(nameField().getText(), juce::String(c.fieldLeft));
            }
            fileBrowser().close();
        }
}

TEST_F(EmbeddedFileBrowser, ALinkThatPointsNowhereIsChosenLikeAnyOtherFile)
{
    // Listed, as the folder holds them: a link to a file that is not there
    // and a link to itself. What reads the file says why it cannot.
    const auto shown = exportsFolder();
    ASSERT_TRUE(shown.createDirectory().wasOk());
    const auto dangling = shown.getChildFile("dangling.tamropreset");
    const auto loop = shown.getChildFile("loop.tamropreset");
    ASSERT_TRUE(juce::File::createSymbolicLink(dangling, shown.getChildFile("gone").getFullPathName(), false));
    ASSERT_TRUE(juce::File::createSymbolicLink(loop, loop.getFullPathName(), false));
    ASSERT_FALSE(dangling.exists());
    ASSERT_FALSE(loop.exists());

    struct Choice
    {
        const char* what;
        std::function<void(int row)> choose;
    };
    // Each follows a click on the row, which selects it.
    const Choice choices[] = {
        { "Open",
          [this](int) {
              EXPECT_TRUE(fileBrowser().confirmButton.isButtonEnabled());
              click(fileBrowser().confirmButton);
          } },
        { "Return in the list",
          [this](int) { EXPECT_TRUE(fileList().keyPressed(juce::KeyPress(juce::KeyPress::returnKey))); } },
        { "a double click",
          [this](int row) {
              auto* item = fileList().getComponentForRowNumber(row);
              ASSERT_NE(item, nullptr);
              item->mouseDown(widgettest::mouseAt(*item, 5, 5));
              item->mouseUp(widgettest::mouseAt(*item, 5, 5));
              item->mouseDoubleClick(widgettest::mouseAt(*item, 5, 5, 2));
          } },
    };
    for (const auto& link : { dangling, loop })
        for (const auto& choice : choices)
        {
            SCOPED_TRACE(link.getFileName() + ", " + choice.what);
            open(leads, 0);
            Recorder rec;
            dialogs->chooseFileToOpen("Import Preset", "*.tamropreset", rec.callback());
            browser().setRoot(shown);
            const int row = listedNames().indexOf(link.getFileName());
            ASSERT_GE(row, 0) << "listed";
            // The list takes a selection once it shows the rows it has read.
            ASSERT_TRUE(waitFor([&] {
                fileList().selectRow(row);
                return fileList().getSelectedRow() == row;
            }));
            EXPECT_EQ(nameField().getText(), link.getFileName());
            choice.choose(row);
            runPendingMessages();
            EXPECT_EQ(rec.calls, std::vector<juce::File>{ link });
        }
}

namespace
{
// Whether the pixel at p of a panel or question, as drawn, is light (a
// focus ring) rather than its dark grey.
bool isLightAt(juce::Component& panel, juce::Point<int> p)
{
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
    return image.getPixelAt(p.x, p.y).getPerceivedBrightness() > 0.6f;
}

// The points just outside the left edge of Cancel and the right edge of the
// other answer, where the focus ring of each is drawn.
juce::Point<int> ringOf(const PMModalDialogue& question, const PMSimpleButton& answer)
{
    return &answer == &question.cancelButton ? juce::Point<int>(answer.getX() - 3, answer.getBounds().getCentreY())
                                             : juce::Point<int>(answer.getRight() + 2, answer.getBounds().getCentreY());
}
} // namespace

TEST_F(EmbeddedFileBrowser, TheReplaceQuestionOwnsTheKeyboardAndGivesFocusBackToTheNameField)
{
    KeyboardWindow window(provider.main);
    const auto shown = exportsFolder();
    const auto exist = shown.getChildFile("exist.tamropreset");
    writeFile(exist, makeChunk(1));

    open(leads, 0);
    click(view().panel.exportButton);
    browser().setRoot(shown);
    auto& question = fileBrowser().overwriteQuestion;
    ASSERT_TRUE(nameField().hasKeyboardFocus(false)) << "export starts in the name field";
    window.type("exist");
    const auto ask = [&] {
        window.press(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
        ASSERT_TRUE(fileBrowser().isAskingToReplace());
        EXPECT_EQ(question.messageLabel.getText(), "exist.tamropreset");
        EXPECT_TRUE(question.cancelButton.hasKeyboardFocus(false)) << "Cancel, the default, has focus";
    };
    const auto focusIsBackInTheField = [&] {
        EXPECT_FALSE(fileBrowser().isAskingToReplace());
        EXPECT_TRUE(nameField().hasKeyboardFocus(false));
        EXPECT_EQ(nameField().getText(), "exist");
        EXPECT_EQ(nameField().getCaretPosition(), 5);
        EXPECT_TRUE(nameField().getHighlightedRegion().isEmpty());
        EXPECT_EQ(readFile(exist), makeChunk(1));
    };

    // Typed keys stay with the question; Tab and shift+Tab move between the
    // answers, each drawn with a ring while it has focus; Escape cancels.
    ASSERT_NO_FATAL_FAILURE(ask());
    window.type("zz");
    EXPECT_EQ(nameField().getText(), "exist");
    EXPECT_TRUE(isLightAt(question, ringOf(question, question.cancelButton)));
    EXPECT_FALSE(isLightAt(question, ringOf(question, question.deleteButton)));
    window.takeRepainted();
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    runPendingMessages();
    EXPECT_TRUE(question.deleteButton.hasKeyboardFocus(false));
    // The window draws both rings again: the old one goes, the new one shows.
    const auto repainted = window.takeRepainted();
    for (const auto* answer : { &question.cancelButton, &question.deleteButton })
        EXPECT_TRUE(repainted.containsPoint(window.getLocalPoint(&question, ringOf(question, *answer))));
    EXPECT_FALSE(isLightAt(question, ringOf(question, question.cancelButton)));
    EXPECT_TRUE(isLightAt(question, ringOf(question, question.deleteButton)));
    window.press(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE(question.cancelButton.hasKeyboardFocus(false));
    window.press(juce::KeyPress(juce::KeyPress::escapeKey));
    focusIsBackInTheField();

    // Return gives the default answer: Cancel.
    ASSERT_NO_FATAL_FAILURE(ask());
    window.press(juce::KeyPress(juce::KeyPress::returnKey));
    focusIsBackInTheField();

    // Asked after a click on Save, while the window manager moves the focus
    // away and back: focus stays with the question. Tab, then Return replaces.
    window.loseFocus();
    click(fileBrowser().confirmButton);
    window.regainFocus();
    ASSERT_TRUE(fileBrowser().isAskingToReplace());
    EXPECT_TRUE(question.cancelButton.hasKeyboardFocus(false));
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    window.press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(fileBrowser().isOpen());
    EXPECT_EQ(readFile(exist), makePresetFile(provider.currentState));
    EXPECT_FALSE(shown.getChildFile("existzz.tamropreset").exists());
}

TEST_F(EmbeddedFileBrowser, ReturnActsOnTheNameTypedBeforeItAndTheKeysAfterItGoToWhatComesUp)
{
    // A fast typist on a host that lags: the keys before Return, Return and
    // the keys after it all reach the window before the message loop runs.
    // Return answers for the name as it was; the keys after it go to what is
    // then in front: the question, or the name field of the folder moved to.
    struct Case
    {
        const char* before;
        const char* after;
        // The question's subject, or empty when there is none.
        const char* askedAbout;
        // The folder shown afterwards, relative to the folder first shown.
        const char* folder;
        const char* fieldAfter;
        // The presets below the folder first shown afterwards.
        juce::StringArray presets;
    };
    const Case cases[] = {
        { "good", "zz", "good.tamropreset", "", "good", { "good.tamropreset" } },
        { "new", "zz", "", nullptr, nullptr, { "good.tamropreset", "new.tamropreset" } },
        { "sub", "zz", "", "sub", "zz", { "good.tamropreset" } },
    };
    KeyboardWindow window(provider.main);
    const auto shown = exportsFolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.before) + ", Return, " + c.after);
        shown.deleteRecursively();
        ASSERT_TRUE(shown.getChildFile("sub").createDirectory().wasOk());
        writeFile(shown.getChildFile("good.tamropreset"), makeChunk(1));

        open(leads, 0);
        click(view().panel.exportButton);
        browser().setRoot(shown);
        listedNames();
        ASSERT_TRUE(nameField().hasKeyboardFocus(false));
        window.type(c.before);
        window.press(juce::KeyPress(juce::KeyPress::returnKey));
        window.type(c.after);
        runPendingMessages();

        EXPECT_EQ(fileBrowser().isAskingToReplace(), juce::String(c.askedAbout).isNotEmpty());
        if (fileBrowser().isAskingToReplace())
        {
            EXPECT_EQ(fileBrowser().overwriteQuestion.messageLabel.getText(), c.askedAbout);
            EXPECT_TRUE(fileBrowser().overwriteQuestion.cancelButton.hasKeyboardFocus(false));
        }
        EXPECT_EQ(fileBrowser().isOpen(), c.folder != nullptr);
        if (fileBrowser().isOpen())
        {
            EXPECT_EQ(fileBrowser().getShownFolder(), shown.getChildFile(c.folder).getFullPathName());
            EXPECT_EQ(nameField().getText(), juce::String(c.fieldAfter));
        }
        juce::StringArray presets;
        for (const auto& f : shown.findChildFiles(juce::File::findFiles, true, "*tamropreset*"))
            presets.add(f.getRelativePathFrom(shown));
        presets.sort(false);
        EXPECT_EQ(presets, c.presets);
        EXPECT_EQ(readFile(shown.getChildFile("good.tamropreset")), makeChunk(1));

        // Cancelled, the question gives focus back to the name field, its
        // caret after the name.
        if (fileBrowser().isAskingToReplace())
        {
            window.press(juce::KeyPress(juce::KeyPress::escapeKey));
            EXPECT_TRUE(nameField().hasKeyboardFocus(false));
            EXPECT_EQ(nameField().getCaretPosition(), nameField().getText().length());
        }
        fileBrowser().close();
        runPendingMessages();
    }
}

TEST_F(EmbeddedFileBrowser, TheDeleteConfirmationOwnsTheKeyboardAndReturnOrSpaceGiveTheFocusedAnswer)
{
    KeyboardWindow window(provider.main);
    open(user, 0);
    click(view().revealButton);
    auto& question = view().deleteDialogue;
    const auto ask = [&] {
        click(view().presetList.getItem(0)->getDeleteButton());
        ASSERT_EQ(question.getParentComponent(), &view());
        EXPECT_TRUE(question.cancelButton.hasKeyboardFocus(false));
    };
    const std::function<void()> refusals[] = {
        [&] { window.press(juce::KeyPress(juce::KeyPress::returnKey)); },
        [&] { window.press(juce::KeyPress(juce::KeyPress::escapeKey)); },
        [&] { window.press(juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys(), ' ')); },
        [&] {
            window.press(juce::KeyPress(juce::KeyPress::tabKey));
            window.press(juce::KeyPress(juce::KeyPress::tabKey));
            window.press(juce::KeyPress(juce::KeyPress::returnKey));
        },
    };
    for (const auto& refuse : refusals)
    {
        ASSERT_NO_FATAL_FAILURE(ask());
        EXPECT_TRUE(window.press(juce::KeyPress('x', juce::ModifierKeys(), 'x'))) << "the question takes every key";
        refuse();
        EXPECT_EQ(question.getParentComponent(), nullptr);
        EXPECT_TRUE(mineFile().existsAsFile());
    }
    // Return or Space with focus on Delete deletes.
    for (const auto& key : { juce::KeyPress(juce::KeyPress::returnKey),
                             juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys(), ' ') })
    {
        SCOPED_TRACE(key.getTextDescription());
        writePreset(mineFile(), mineSeed);
        model->reloadCategory(user);
        view().updateCategory(user);
        ASSERT_NO_FATAL_FAILURE(ask());
        window.press(juce::KeyPress(juce::KeyPress::tabKey));
        EXPECT_TRUE(question.deleteButton.hasKeyboardFocus(false));
        window.press(key);
        EXPECT_EQ(question.getParentComponent(), nullptr);
        EXPECT_FALSE(mineFile().exists());
    }
}

TEST_F(EmbeddedFileBrowser, ALayoutSwitchKeepsTheFocusedPartItsTextAndItsCaret)
{
    KeyboardWindow window(provider.main);
    writePreset(exportsFolder().getChildFile("Lead.tamropreset"), alphaSeed);

    struct Layout
    {
        juce::Rectangle<int> main, view;
    };
    const Layout full { { 0, 0, 1024, 335 }, { 1024 - 322, 5, 322, 325 } };
    const Layout small { { 0, 0, 570, 177 }, { 570 - 322, 5, 322, 167 } };
    const auto setLayout = [this](const Layout& layout) {
        provider.main.setBounds(layout.main);
        view().setBounds(layout.view);
    };

    // The part that has focus, and in the name field the caret and the
    // selection (caret at its start or its end).
    struct Part
    {
        const char* what;
        std::function<juce::Component*(PMFileBrowser&)> find;
        int caret;
        juce::Range<int> selection;
    };
    const Part parts[] = {
        { "name field, caret inside", [](PMFileBrowser& b) { return b.getNameField(); }, 3, {} },
        { "name field, selection", [](PMFileBrowser& b) { return b.getNameField(); }, 5, { 2, 5 } },
        { "name field, selection made backwards", [](PMFileBrowser& b) { return b.getNameField(); }, 2, { 2, 5 } },
        { "list", [](PMFileBrowser& b) { return b.getFileList(); }, 0, {} },
        { "go-up button", [](PMFileBrowser& b) { return b.getGoUpButton(); }, 0, {} },
    };
    for (const bool exporting : { true, false })
        for (const bool startSmall : { false, true })
            for (const auto& part : parts)
            {
                SCOPED_TRACE(juce::String(exporting ? "export, " : "import, ") + (startSmall ? "small first, " : "full first, ")
                             + part.what);
                open(leads, 0);
                setLayout(startSmall ? small : full);
                click(exporting ? view().panel.exportButton : view().panel.loadButton);
                browser().setRoot(exportsFolder());
                listedNames();
                auto* focused = part.find(fileBrowser());
                ASSERT_NE(focused, nullptr);
                nameField().setText("mypreset", false);
                focused->grabKeyboardFocus();
                ASSERT_TRUE(focused->hasKeyboardFocus(false));
                if (focused == &nameField())
                {
                    nameField().setCaretPosition(part.selection.isEmpty() ? part.caret
                                                 : part.caret == part.selection.getStart() ? part.selection.getEnd()
                                                                                            : part.selection.getStart());
                    if (!part.selection.isEmpty())
                        nameField().setHighlightedRegion(part.selection);
                    ASSERT_EQ(nameField().getCaretPosition(), part.caret);
                }
                auto* firstParent = fileBrowser().getParentComponent();

                for (const auto* layout : { startSmall ? &full : &small, startSmall ? &small : &full })
                {
                    setLayout(*layout);
                    EXPECT_EQ(fileBrowser().getParentComponent() == firstParent, layout == (startSmall ? &small : &full))
                        << "moved with the layout";
                    EXPECT_TRUE(focused->hasKeyboardFocus(false));
                    EXPECT_EQ(nameField().getText(), "mypreset");
                    if (focused == &nameField())
                    {
                        EXPECT_EQ(nameField().getCaretPosition(), part.caret);
                        if (part.selection.isEmpty())
                            EXPECT_TRUE(nameField().getHighlightedRegion().isEmpty());
                        else
                            EXPECT_EQ(nameField().getHighlightedRegion(), part.selection);
                    }
                }
                // Typing goes on where it was.
                if (focused == &nameField())
                {
                    window.type("X");
                    EXPECT_EQ(nameField().getText(), juce::String("mypreset").replaceSection(
                                                         part.selection.isEmpty() ? part.caret : part.selection.getStart(),
                                                         part.selection.getLength(), "X"));
                }
                fileBrowser().close();
            }
}

TEST_F(EmbeddedFileBrowser, ALayoutSwitchWhileTheWindowIsAwayLeavesTheFocusAloneAndTypingGoesOnWhenItIsBack)
{
    // The user types in another window while the host switches the layout:
    // the plug-in must not ask for the focus. Back in the plug-in's window,
    // focus is where it was, a name field with its caret and selection.
    KeyboardWindow window(provider.main);
    struct Part
    {
        const char* what;
        std::function<juce::Component*(PMFileBrowser&)> find;
        int caret;
        juce::Range<int> selection;
    };
    const Part parts[] = {
        { "name field, caret inside", [](PMFileBrowser& b) { return b.getNameField(); }, 2, {} },
        { "name field, selection", [](PMFileBrowser& b) { return b.getNameField(); }, 5, { 2, 5 } },
        { "list", [](PMFileBrowser& b) { return b.getFileList(); }, 0, {} },
    };
    for (const auto* first : { &fullLayout, &smallLayout })
        for (const auto& part : parts)
        {
            const auto* other = first == &fullLayout ? &smallLayout : &fullLayout;
            SCOPED_TRACE(juce::String(first->name) + " to " + other->name + ", " + part.what);
            open(leads, 0);
            place(*first);
            click(view().panel.exportButton);
            browser().setRoot(exportsFolder());
            listedNames();
            window.type("mypreset");
            auto* focused = part.find(fileBrowser());
            ASSERT_NE(focused, nullptr);
            focused->grabKeyboardFocus();
            if (focused == &nameField())
            {
                nameField().setCaretPosition(part.selection.isEmpty() ? part.caret : part.selection.getStart());
                if (!part.selection.isEmpty())
                    nameField().setHighlightedRegion(part.selection);
            }
            ASSERT_TRUE(focused->hasKeyboardFocus(false));

            window.loseFocus();
            place(*other);
            ASSERT_TRUE(fileBrowser().isShowing());
            EXPECT_FALSE(window.hasFocus()) << "the plug-in took the focus";
            EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), nullptr);

            window.regainFocus();
            EXPECT_TRUE(focused->hasKeyboardFocus(false));
            EXPECT_EQ(nameField().getText(), "mypreset");
            if (focused == &nameField())
            {
                EXPECT_EQ(nameField().getCaretPosition(), part.caret);
                EXPECT_EQ(nameField().getHighlightedRegion(), part.selection.isEmpty() ? juce::Range<int>(part.caret, part.caret)
                                                                                       : part.selection);
                window.type("X");
                EXPECT_EQ(nameField().getText(),
                          juce::String("mypreset").replaceSection(part.selection.isEmpty() ? part.caret : part.selection.getStart(),
                                                                  part.selection.getLength(), "X"));
            }
            fileBrowser().close();
            runPendingMessages();
        }
}

namespace
{
// The code of a C++ source without its comments (a string that holds "//"
// or "/*" stays whole): comments may name what the code must not use.
juce::String withoutComments(const juce::String& source)
{
    juce::String code;
    auto p = source.getCharPointer();
    while (!p.isEmpty())
    {
        const auto c = *p;
        if (c == '/' && p[1] == '/')
        {
            while (!p.isEmpty() && *p != '\n')
                ++p;
            continue;
        }
        if (c == '/' && p[1] == '*')
        {
            p += 2;
            while (!p.isEmpty() && !(*p == '*' && p[1] == '/'))
                ++p;
            if (!p.isEmpty())
                p += 2;
            code << ' ';
            continue;
        }
        code << c;
        ++p;
        if (c == '"' || c == '\'')
        {
            // A string or character literal, copied up to its closing quote.
            while (!p.isEmpty() && *p != c && *p != '\n')
            {
                if (*p == '\\' && p[1] != 0)
                    code << *p++;
                code << *p++;
            }
            if (!p.isEmpty() && *p == c)
                code << *p++;
        }
    }
    return code;
}

bool isIdentifierChar(juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_';
}

// Whether code uses name as a whole word (juce::Name, Name, but not
// MyName or Names).
bool usesWord(const juce::String& code, const juce::String& name)
{
    for (int at = code.indexOf(name); at >= 0; at = code.indexOf(at + 1, name))
    {
        const bool startsWord = at == 0 || !isIdentifierChar(code[at - 1]);
        const bool endsWord = at + name.length() >= code.length() || !isIdentifierChar(code[at + name.length()]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// JUCE's modal components and the calls that make one; a host that closes
// the editor while one is up finds the editor's deletion put off. JUCE's
// own path box in its file browser is a ComboBox too; the embedded browser
// tests show that it is out of reach.
const char* const modalNames[] = { "AlertWindow",      "showAsync",         "FileChooserDialogBox",
                                   "DialogWindow",     "enterModalState",   "runModalLoop",
                                   "showMenuAsync",    "PopupMenu",         "ComboBox",
                                   "CallOutBox",       "NativeMessageBox",  "showMessageBox",
                                   "showMessageBoxAsync", "showOkCancelBox", "showYesNoBox",
                                   "showYesNoCancelBox" };

// The modal names that code uses.
juce::StringArray modalNamesUsedIn(const juce::String& source)
{
    const auto code = withoutComments(source);
    juce::StringArray used;
    for (const char* name : modalNames)
        if (usesWord(code, name))
            used.add(name);
    return used;
}
} // namespace

TEST(PresetFileDialogsSource, TheCheckFindsModalNamesInCodeOnly)
{
    struct Case
    {
        const char* source;
        juce::StringArray used;
    };
    const Case cases[] = {
        { "juce::PopupMenu menu;", { "PopupMenu" } },
        { "using namespace juce;\nPopupMenu menu; menu.showMenuAsync({});", { "showMenuAsync", "PopupMenu" } },
        { "ComboBox box; CallOutBox::launchAsynchronously();", { "ComboBox", "CallOutBox" } },
        { "AlertWindow::showMessageBoxAsync(icon, a, b);", { "AlertWindow", "showMessageBoxAsync" } },
        { "// no PopupMenu here\nint a; /* a ComboBox\n would be modal */ int b;", {} },
        { "auto url = \"http://x\"; ComboBox c;", { "ComboBox" } },
        { "auto s = \"a /* b\"; PopupMenu m; // */", { "PopupMenu" } },
        { "MyPopupMenuModel m; ComboBoxes c; enterModalStateLater();", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(modalNamesUsedIn(c.source), c.used);
    }
}

TEST(PresetFileDialogsSource, NoCodeOfThePlugInPutsUpAModalComponent)
{
    // Comments do not count: they may say why a name is not used.
    const juce::File source(TAMRO_SOURCE_DIR);
    int files = 0;
    for (const char* folder : { "qv_presetmanager", "editor", "toolkit", "processor", "engine" })
        for (const auto& entry : juce::RangedDirectoryIterator(source.getChildFile(folder), true, "*.cpp;*.h"))
        {
            ++files;
            const auto text = entry.getFile().loadFileAsString();
            EXPECT_EQ(modalNamesUsedIn(text), juce::StringArray()) << entry.getFile().getFullPathName();
            // The system's file dialog, and only where it exists.
            if (usesWord(withoutComments(text), "launchAsync"))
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

TEST_F(EmbeddedFileBrowser, TheListAndGoUpShowARingWhileTheyHaveFocus)
{
    // The name field shows focus in its own outline; the other two parts
    // that Tab reaches get the questions' ring, just left of them, drawn
    // (and taken away) as focus moves: the window is asked to repaint there.
    KeyboardWindow window(provider.main);
    open(leads, 0);
    for (const auto& layout : editorLayouts)
    {
        SCOPED_TRACE(layout.name);
        place(layout);
        click(view().panel.exportButton);
        auto* list = fileBrowser().getFileList();
        auto* up = fileBrowser().getGoUpButton();
        ASSERT_TRUE(list != nullptr && up != nullptr && nameField().hasKeyboardFocus(false));
        const auto ringLeftOf = [this](juce::Component& part) {
            const auto bounds = fileBrowser().getLocalArea(&part, part.getLocalBounds());
            return juce::Point<int>(bounds.getX() - 3, bounds.getCentreY());
        };
        const auto tab = [&] {
            window.takeRepainted();
            window.press(juce::KeyPress(juce::KeyPress::tabKey));
            runPendingMessages();
            const auto repainted = window.takeRepainted();
            for (auto* part : { list, static_cast<juce::Component*>(up) })
                EXPECT_TRUE(repainted.containsPoint(window.getLocalPoint(&fileBrowser(), ringLeftOf(*part))));
        };
        EXPECT_FALSE(isLightAt(fileBrowser(), ringLeftOf(*list)));
        EXPECT_FALSE(isLightAt(fileBrowser(), ringLeftOf(*up)));
        tab();
        ASSERT_TRUE(up->hasKeyboardFocus(false));
        EXPECT_TRUE(isLightAt(fileBrowser(), ringLeftOf(*up)));
        EXPECT_FALSE(isLightAt(fileBrowser(), ringLeftOf(*list)));
        tab();
        ASSERT_TRUE(list->hasKeyboardFocus(true));
        EXPECT_TRUE(isLightAt(fileBrowser(), ringLeftOf(*list)));
        EXPECT_FALSE(isLightAt(fileBrowser(), ringLeftOf(*up)));
        window.press(juce::KeyPress(juce::KeyPress::escapeKey));
        runPendingMessages();
        ASSERT_FALSE(fileBrowser().isOpen());
    }
}
