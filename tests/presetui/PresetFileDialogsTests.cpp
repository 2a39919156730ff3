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

// The browser with the real dialogs object, never the platform's file dialog.
class PresetMessages : public BrowserFixture
{
protected:
    PresetMessages()
    {
        makeDialogs = [] { return std::make_unique<PresetFileDialogs>(); };
    }

    PMMessage& message() { return view().message; }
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
          "Delete failed", "The preset \"Mine\" could not be deleted." },
        { "import of a missing file",
          [this, missing] {
              open(leads, 0);
              controller->importFile(missing);
          },
          "Import failed", "\"gone.tamropreset\" could not be read: it is missing, empty or larger than "
                               + juce::String(QVFilemanager::maxFileSize / 1024) + " KiB." },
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
          "Export failed", "The preset could not be written to \"" + exportTarget.getFullPathName()
                               + "\". Any file that was there is unchanged." },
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
        // A child of the editor's main component, over the browser's dialog
        // area, whether the browser is open or not.
        EXPECT_EQ(message().getParentComponent(), &provider.main);
        EXPECT_TRUE(message().isVisible());
        EXPECT_EQ(message().getBounds(), view().getBounds().reduced(13));
        EXPECT_EQ(provider.main.getChildComponent(provider.main.getNumChildComponents() - 1), &message())
            << "in front";
        controller.reset();
    }
}

TEST_F(PresetMessages, OkEscapeAndReturnDismissAndTheMessageStaysInFrontOfTheBrowser)
{
    open(leads, 0);
    const auto ownDialogs = makeDialogs();
    auto& dialogs = *ownDialogs;
    dialogs.setView(&view());

    const std::function<void()> dismissals[] = {
        [this] { click(message().okButton); },
        [this] { EXPECT_TRUE(message().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); },
        [this] { EXPECT_TRUE(message().keyPressed(juce::KeyPress(juce::KeyPress::returnKey))); },
    };
    for (const auto& dismiss : dismissals)
    {
        dialogs.showMessage("Title", "Text");
        ASSERT_TRUE(messageUp());
        EXPECT_FALSE(message().keyPressed(juce::KeyPress('a'))) << "other keys leave it";
        EXPECT_TRUE(messageUp());
        dismiss();
        EXPECT_FALSE(messageUp());
    }

    // Opened while a message is up, the browser comes up behind it; a second
    // message replaces the first.
    dialogs.showMessage("First", "one");
    click(view().revealButton);
    ASSERT_TRUE(view().isOpen());
    EXPECT_EQ(provider.main.getChildComponent(provider.main.getNumChildComponents() - 1), &message());
    dialogs.showMessage("Second", "two");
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
