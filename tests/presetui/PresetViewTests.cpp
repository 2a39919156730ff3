/*
 * Tests the preset browser's view through the fixture: each test opens a model over the sandbox
 * tree, builds the controller, then clicks, types or presses keys and checks the rows, the model's
 * selection, the states handed to the provider and the files on disk. Typing goes either straight
 * to the Save As field or through a KeyboardWindow that routes keys as a real window does. Each
 * step is followed by runPendingMessages, because the field reports changes through the message
 * queue. Every open() replaces the model and controller, while the provider, its recorded loads
 * and the sandbox files stay the same across opens.
 */
#include "KeyboardTestSupport.h"
#include "PresetUiTestSupport.h"

using namespace presetui;

namespace
{
// Adds Save As helpers to the browser fixture; they reach into the view's dialog and expect the
// controller to exist, so they need open() to have run first.
class PresetView : public BrowserFixture
{
protected:
    // Sets the text with notification, then runs the queue so the dialog's buttons and message
    // follow the new title before the test reads them.
    void type(const juce::String& text)
    {
        auto& input = view().saveAsDialog.textInput;
        input.setText(text, true);
        runPendingMessages();
    }

    // Calls keyPressed on the field itself, so no focus or window routing is involved, then runs
    // what the key queued.
    void key(int keyCode)
    {
        view().saveAsDialog.textInput.keyPressed(juce::KeyPress(keyCode));
        runPendingMessages();
    }

    // The dialog counts as open only while the view is its parent; closing it removes it from the
    // view.
    bool saveAsOpen() { return view().saveAsDialog.getParentComponent() == &view(); }

    // "save", "save-disabled" or "overwrite": what the dialog offers.
    juce::String offered()
    {
        // "both?" names a state no case expects, so a dialog that shows both buttons fails every
        // comparison and shows up in the failure output.
        auto& d = view().saveAsDialog;
        if (d.overwriteButton.isVisible())
            return d.saveButton.isVisible() ? "both?" : "overwrite";
        return d.saveButton.isButtonEnabled() ? "save" : "save-disabled";
    }
};
} // namespace

TEST_F(PresetView, OpensOverTheMainComponentShowingTheSelection)
{
    // Beta is index 1 of Leads, so it should be the highlighted row and the strip's title.
    open(leads, 1);
    EXPECT_FALSE(view().isOpen());
    click(view().revealButton);
    ASSERT_TRUE(view().isOpen());
    // The dim plate hangs on the provider's main component and covers all of it, not just the
    // view's bounds.
    EXPECT_EQ(view().background.getParentComponent(), &provider.main);
    EXPECT_EQ(view().background.getBounds(), provider.main.getLocalBounds());
    EXPECT_EQ(presetRows(), juce::StringArray({ "Alpha", "Beta*" }));
    EXPECT_TRUE(view().categoryList.getItem(leads)->isSelected());
    EXPECT_EQ(view().revealButton.getPreset().title, "Beta");
    EXPECT_FALSE(view().panel.saveButton.isButtonEnabled()) << "factory presets are not saved over";

    // A click on the dim plate closes it; its state survives.
    view().background.mouseDown(widgettest::mouseAt(view().background, 5, 5));
    EXPECT_FALSE(view().isOpen());
    EXPECT_EQ(view().background.getParentComponent(), nullptr);
    EXPECT_EQ(presetRows(), juce::StringArray({ "Alpha", "Beta*" }));
}

TEST_F(PresetView, WithoutASelectionNoCategoryIsShown)
{
    // With no arguments open() sets no selection, so no category is shown and both arrows are off.
    open();
    EXPECT_EQ(view().getShownCategory(), -1);
    EXPECT_EQ(view().presetList.getNumItems(), 0);
    EXPECT_EQ(view().revealButton.getPreset().title, "missing preset");
    EXPECT_FALSE(view().revealButton.prevButton.isButtonEnabled());
    EXPECT_FALSE(view().revealButton.nextButton.isButtonEnabled());
    click(view().revealButton.nextButton);
    EXPECT_TRUE(provider.loads.empty());
    EXPECT_FALSE(view().isOpen()) << "a disabled arrow does not open the browser";
}

TEST_F(PresetView, StepsLoadFirstAndSkipEmptyCategories)
{
    // Each row gives a start selection and an arrow; a positive direction means the next arrow and
    // a negative one the previous arrow.
    struct Case
    {
        const char* what;
        int c, p, direction;
        const char* broken; // file made unreadable before the step, or null
        const char* expected; // selection afterwards
        int shown;            // category shown afterwards
        unsigned char loadedSeed; // 0: nothing loaded
    };
    const Case cases[] = {
        { "next within a category", leads, 0, +1, nullptr, "0/1", leads, betaSeed },
        { "next over the empty category", leads, 1, +1, nullptr, "2/0", bass, gammaSeed },
        { "next into the user category", bass, 0, +1, nullptr, "3/0", user, mineSeed },
        { "next at the very end", user, 0, +1, nullptr, "3/0", user, 0 },
        { "previous within a category", leads, 1, -1, nullptr, "0/0", leads, alphaSeed },
        { "previous over the empty category", bass, 0, -1, nullptr, "0/1", leads, betaSeed },
        { "previous at the very start", leads, 0, -1, nullptr, "0/0", leads, 0 },
        { "next fails to load", leads, 1, +1, "gamma", "0/1", leads, 0 },
        { "previous fails to load", leads, 1, -1, "alpha", "0/1", leads, 0 },
    };

    for (const auto& c : cases)
    {
        // Earlier cases may have corrupted Alpha or Gamma, so both are rewritten before each case,
        // and open() rebuilds the model over the files as they now are.
        writePreset(alphaFile(), alphaSeed);
        writePreset(gammaFile(), gammaSeed);
        open(c.c, c.p);
        const auto before = view().revealButton.getPreset().title;
        // The file breaks only after open(), so the listing still names it and the arrow is still
        // enabled when it is clicked.
        if (c.broken != nullptr)
            corrupt(juce::String(c.broken) == "alpha" ? alphaFile() : gammaFile());

        // The arrow should be enabled when the step moves the selection or when the target exists
        // but is broken. For "next at the very end" the expected "3/0" equals the start "3/0" and
        // nothing is broken, so the arrow must be off; for "next fails to load" it is on.
        auto& arrow = c.direction > 0 ? view().revealButton.nextButton : view().revealButton.prevButton;
        EXPECT_EQ(arrow.isButtonEnabled(), juce::String(c.expected) != juce::String(c.c) + "/" + juce::String(c.p)
                                               || c.broken != nullptr)
            << c.what;
        click(arrow);

        EXPECT_EQ(selection(), c.expected) << c.what;
        EXPECT_EQ(view().getShownCategory(), c.shown) << c.what;
        if (c.loadedSeed == 0)
        {
            // A refused step or a failed load hands the provider nothing and leaves the strip's
            // title as it was before the click.
            EXPECT_TRUE(provider.loads.empty()) << c.what;
            EXPECT_EQ(view().revealButton.getPreset().title, before) << c.what;
        }
        else
        {
            ASSERT_EQ(provider.loads.size(), 1u) << c.what;
            EXPECT_EQ(provider.loads[0], makeChunk(c.loadedSeed)) << c.what;
            // After a load the strip names the same file the model selected.
            EXPECT_EQ(view().revealButton.getPreset().fullPath, model->selectedPreset.fullPath) << c.what;
        }
        // The highlight is on the selection, whatever happened.
        const auto& s = model->selectedPreset;
        // A row is highlighted only if the shown category is the selection's category and the row
        // index is its preset index; every other row must be plain.
        for (int i = 0; i < view().presetList.getNumItems(); ++i)
            EXPECT_EQ(presetRow(i).isSelected(), s.categoryIndex == view().getShownCategory() && s.presetIndex == i)
                << c.what << " row " << i;
        // The provider outlives each open(), so its loads are cleared here to keep the count per
        // case.
        provider.loads.clear();
    }
}

TEST_F(PresetView, ARowThatFailedToLoadCanBeClickedAgain)
{
    // Alpha is selected, and Beta's bytes are broken while its row stays listed.
    open(leads, 0);
    corrupt(betaFile());
    click(presetRow(1));
    // The failed click leaves the highlight on Alpha, so Beta's row stays clickable.
    EXPECT_EQ(presetRows(), juce::StringArray({ "Alpha*", "Beta" }));
    writePreset(betaFile(), betaSeed);
    click(presetRow(1));
    EXPECT_EQ(presetRows(), juce::StringArray({ "Alpha", "Beta*" }));
    EXPECT_EQ(selection(), "0/1");
    // Only the second click loaded anything; the failed first one handed the provider no state.
    ASSERT_EQ(provider.loads.size(), 1u);
    EXPECT_EQ(provider.loads[0], makeChunk(betaSeed));

    // The highlighted row itself does nothing.
    click(presetRow(1));
    // A click on the highlighted row loads nothing again, so the count stays at one.
    EXPECT_EQ(provider.loads.size(), 1u);
}

TEST_F(PresetView, ChoosingACategoryShowsItsPresets)
{
    open(leads, 0);
    // Showing another category moves only the view; the model's selection stays on Alpha.
    click(*view().categoryList.getItem(bass));
    EXPECT_EQ(view().getShownCategory(), bass);
    EXPECT_EQ(presetRows(), juce::StringArray({ "Gamma" }));
    EXPECT_EQ(selection(), "0/0") << "showing a category loads nothing";
    click(*view().categoryList.getItem(empty));
    EXPECT_EQ(view().presetList.getNumItems(), 0);
    click(*view().categoryList.getItem(user));
    EXPECT_EQ(presetRows(), juce::StringArray({ "Mine" }));
    // Only user presets carry a visible delete button on their rows.
    EXPECT_TRUE(presetRow(0).getDeleteButton().isVisible());
}

TEST_F(PresetView, SaveAsOffersSaveOnlyForTitlesTheModelAccepts)
{
    // Save As starts with the selected title, "Mine", in the field.
    open(user, 0);
    click(view().panel.saveAsButton);
    ASSERT_TRUE(saveAsOpen());
    EXPECT_EQ(view().saveAsDialog.textInput.getText(), "Mine");

    // The cases show the rules: at least two characters, no slashes, backslashes or tabs, no
    // leading dot or tilde, nothing that is only spaces, and at most 100 characters. The last
    // case, 70 three-byte euro signs, is only 70 characters but 210 bytes, and it is refused, so a
    // byte count is checked too.
    const std::pair<juce::String, const char*> cases[] = {
        { "", "save-disabled" },
        { "a", "save-disabled" },
        { "ab", "save" },
        { "Mine", "overwrite" },
        { "mine", "save" },           // another letter case is another preset
        { "   ", "save-disabled" },
        { "a/b", "save-disabled" },
        { "a\\b", "save-disabled" },
        { ".hidden", "save-disabled" },
        { "~temp", "save-disabled" },
        { "tab\there", "save-disabled" },
        { juce::String::repeatedString("x", 100), "save" },
        { juce::String::repeatedString("x", 101), "save-disabled" },
        { juce::String::repeatedString(juce::String::fromUTF8("\xe2\x82\xac"), 70), "save-disabled" }, // 210 bytes
    };
    for (const auto& [title, expected] : cases)
    {
        type(title);
        EXPECT_EQ(offered(), expected) << title;
        // A reason is shown only for a refused title of two or more characters; shorter ones, like
        // "" or "a", just disable Save and show no message.
        EXPECT_EQ(view().saveAsDialog.getMessage().isNotEmpty(), title.length() >= 2 && juce::String(expected) == "save-disabled")
            << title;
    }

    // Typing stops at 100 characters.
    type("");
    // Inserting 120 characters at once still leaves 100, so the field caps its own length.
    view().saveAsDialog.textInput.insertTextAtCaret(juce::String::repeatedString("y", 120));
    EXPECT_EQ(view().saveAsDialog.textInput.getText().length(), 100);

    // Return does nothing for a refused title or one that exists.
    for (const char* title : { "a/b", "Mine" })
    {
        type(title);
        key(juce::KeyPress::returnKey);
        EXPECT_TRUE(saveAsOpen()) << title;
    }
    // Neither refused Return wrote anything: Mine keeps its seed, and the user folder still holds
    // one file.
    EXPECT_EQ(readFile(mineFile()), makePresetFile(makeChunk(mineSeed)));
    EXPECT_EQ(roots.userPresets().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
}

TEST_F(PresetView, SaveAsWritesSelectsAndRefreshesTheList)
{
    // Saving from a factory selection should write into the user folder and move the selection
    // there.
    open(leads, 0);
    click(view().panel.saveAsButton);
    type("Aaa");
    key(juce::KeyPress::returnKey);

    EXPECT_FALSE(saveAsOpen());
    const auto saved = roots.userPresets().getChildFile("Aaa.tamropreset");
    // The new file holds the provider's current state, not the selected factory preset.
    EXPECT_EQ(readFile(saved), makePresetFile(makeChunk(currentStateSeed)));
    // "Aaa" sorts before "Mine", so the new preset becomes index 0 of User Presets and Mine shifts
    // to 1.
    EXPECT_EQ(selection(), "3/0");
    EXPECT_EQ(view().getShownCategory(), user);
    // The rows follow the model's new indices: Mine moved to 1.
    EXPECT_EQ(presetRows(), juce::StringArray({ "Aaa*", "Mine" }));
    EXPECT_TRUE(view().panel.saveButton.isButtonEnabled());
    // The current state is changed first, so the chunk handed over below can only have come from
    // Mine's file.
    provider.currentState = makeChunk(1);
    click(presetRow(1));
    ASSERT_EQ(provider.loads.size(), 1u);
    EXPECT_EQ(provider.loads[0], makeChunk(mineSeed));

    // Overwrite replaces the file of that exact title.
    provider.currentState = makeChunk(2);
    click(view().panel.saveAsButton);
    type("Aaa");
    ASSERT_EQ(offered(), "overwrite");
    click(view().saveAsDialog.overwriteButton);
    EXPECT_FALSE(saveAsOpen());
    EXPECT_EQ(readFile(saved), makePresetFile(makeChunk(2)));
    EXPECT_EQ(presetRows(), juce::StringArray({ "Aaa*", "Mine" }));
}

TEST_F(PresetView, AFailedSaveAsKeepsTheDialogOpenAndItsState)
{
    // The write fails inside TestModel's stream, after the title has been accepted.
    open(user, 0);
    click(view().panel.saveAsButton);
    type("New one");
    model->failWrites = true;
    key(juce::KeyPress::returnKey);
    EXPECT_TRUE(saveAsOpen());
    EXPECT_EQ(view().saveAsDialog.getMessage(), "Could not save");
    EXPECT_FALSE(roots.userPresets().getChildFile("New one.tamropreset").exists());
    // The failed save leaves the selection on Mine.
    EXPECT_EQ(selection(), "3/0");

    model->failWrites = false;
    // The Save button retries with the title still in the field.
    click(view().saveAsDialog.saveButton);
    EXPECT_FALSE(saveAsOpen());
    EXPECT_EQ(readFile(roots.userPresets().getChildFile("New one.tamropreset")),
              makePresetFile(makeChunk(currentStateSeed)));
}

TEST_F(PresetView, EscapeCancelAndDismissWriteNothing)
{
    open(user, 0);
    // Escape, Cancel and dismissing the browser are tried in turn; each pass reopens the browser
    // and the dialog first.
    for (int way = 0; way < 3; ++way)
    {
        click(view().revealButton);
        click(view().panel.saveAsButton);
        type("Never");
        // A typed title counts as state the dialog holds; each way of closing must drop it.
        ASSERT_TRUE(view().saveAsDialog.holdsState());
        if (way == 0)
            key(juce::KeyPress::escapeKey);
        else if (way == 1)
            click(view().saveAsDialog.cancelButton);
        else
            view().dismiss();
        EXPECT_FALSE(saveAsOpen()) << way;
        EXPECT_FALSE(view().saveAsDialog.holdsState()) << way;
    }
    EXPECT_FALSE(roots.userPresets().getChildFile("Never.tamropreset").exists());
}

TEST_F(PresetView, TheSaveAsDialogKeepsTheKeyboardInItsField)
{
    // Tab has nowhere else to go in the dialog: typing, and Escape, still
    // reach its field after it, in a window that routes keys as a real one.
    KeyboardWindow window(provider.main);
    open(user, 0);
    click(view().revealButton);
    click(view().panel.saveAsButton);
    auto& field = view().saveAsDialog.textInput;
    ASSERT_TRUE(field.hasKeyboardFocus(false));
    window.type("Br");
    for (const auto& tab : { juce::KeyPress(juce::KeyPress::tabKey),
                             juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0) })
    {
        window.press(tab);
        // Tab and shift-Tab find no other focus target, so focus stays in the field.
        EXPECT_TRUE(field.hasKeyboardFocus(false)) << tab.getTextDescription();
    }
    window.type("ight");
    EXPECT_EQ(field.getText(), "Bright");
    window.press(juce::KeyPress(juce::KeyPress::escapeKey));
    runPendingMessages();
    EXPECT_FALSE(saveAsOpen());
    EXPECT_FALSE(roots.userPresets().getChildFile("Bright.tamropreset").exists());
}

TEST_F(PresetView, ReturnAndEscapeActOnTheTitleTypedBeforeThem)
{
    // A fast typist on a host that lags: the keys before Return or Escape,
    // the key and the keys after it all reach the window before the message
    // loop runs. The key answers for the title as it was then (the buttons
    // may not have followed the last keys yet); the keys after it reach the
    // field only while the dialog is still up.
    struct Case
    {
        const char* before;
        int key;
        const char* after;
        bool stillOpen;
        const char* fieldAfter;
        juce::StringArray userPresets;
    };
    const Case cases[] = {
        { "my", juce::KeyPress::returnKey, "zz", false, "my", { "Mine.tamropreset", "my.tamropreset" } },
        // Too short when Return came: nothing, and typing goes on.
        { "m", juce::KeyPress::returnKey, "y", true, "my", { "Mine.tamropreset" } },
        // A title that exists is never overwritten by Return.
        { "Mine", juce::KeyPress::returnKey, "zz", true, "Minezz", { "Mine.tamropreset" } },
        { "ab", juce::KeyPress::escapeKey, "zz", false, "ab", { "Mine.tamropreset" } },
    };
    KeyboardWindow window(provider.main);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.before) + (c.key == juce::KeyPress::returnKey ? ", Return, " : ", Escape, ") + c.after);
        // Files saved by an earlier case are deleted so each case starts with Mine alone.
        for (const auto& f : roots.userPresets().findChildFiles(juce::File::findFiles, false, "*"))
            if (f != mineFile())
                f.deleteFile();
        open(user, 0);
        auto& field = view().saveAsDialog.textInput;
        click(view().revealButton);
        // The keys come right after the click that opens the dialog, before
        // anything queued by opening it has run.
        click(view().panel.saveAsButton);
        // Keys are typed before any message has run, so the field must already hold focus right
        // after the click.
        ASSERT_TRUE(field.hasKeyboardFocus(false));
        window.type(c.before);
        window.press(juce::KeyPress(c.key));
        window.type(c.after);
        // Only now does the queue run; Return or Escape must act on the title as it stood when the
        // key was pressed.
        runPendingMessages();

        EXPECT_EQ(saveAsOpen(), c.stillOpen);
        // For "my" Return saves and closes, so "zz" never reaches the field; for "m" Return does
        // nothing and "y" makes "my".
        EXPECT_EQ(field.getText(), juce::String(c.fieldAfter));
        juce::StringArray presets;
        for (const auto& f : roots.userPresets().findChildFiles(juce::File::findFiles, false, "*"))
            presets.add(f.getFileName());
        // A case-sensitive sort puts "Mine" before "my", as the expected lists show.
        presets.sort(false);
        EXPECT_EQ(presets, c.userPresets);
        EXPECT_EQ(readFile(mineFile()), makePresetFile(makeChunk(mineSeed)));
    }
}

TEST_F(PresetView, PanelSaveOverwritesTheSelectedUserPresetOrSaysWhyNot)
{
    open(user, 0);
    ASSERT_TRUE(view().panel.saveButton.isButtonEnabled());
    click(view().panel.saveButton);
    // Save writes the provider's current state over the selected user file without asking.
    EXPECT_EQ(readFile(mineFile()), makePresetFile(makeChunk(currentStateSeed)));
    EXPECT_EQ(presetRows(), juce::StringArray({ "Mine*" }));
    EXPECT_TRUE(dialogLog.messages.isEmpty());

    model->failWrites = true;
    // With writes failing, the file keeps the earlier state, and one message naming the preset
    // says why.
    provider.currentState = makeChunk(5);
    click(view().panel.saveButton);
    EXPECT_EQ(readFile(mineFile()), makePresetFile(makeChunk(currentStateSeed)));
    ASSERT_EQ(dialogLog.messages.size(), 1);
    EXPECT_TRUE(dialogLog.messages[0].contains("Mine"));
}

TEST_F(PresetView, PanelSaveIsOffForUserPresetsTheModelCannotWrite)
{
    // ".hidden" is a title the model refuses, yet the file exists and is listed.
    writePreset(roots.userPresets().getChildFile(".hidden.tamropreset"), 7);
    open(user, 0); // ".hidden" sorts first
    // ".hidden" sorts before "Mine", so selecting index 0 lands on the refused title.
    ASSERT_EQ(model->selectedPreset.title, ".hidden");
    EXPECT_FALSE(view().panel.saveButton.isButtonEnabled());
    click(view().panel.saveButton);
    // The click on the disabled button leaves the file's bytes as written.
    EXPECT_EQ(readFile(roots.userPresets().getChildFile(".hidden.tamropreset")), makePresetFile(makeChunk(7)));
}

TEST_F(PresetView, SaveChecksTheSelectionAgainstTheListAtClickTime)
{
    open(user, 0);
    // Another instance replaced the user folder's contents behind the view.
    ASSERT_TRUE(mineFile().deleteFile());
    writePreset(roots.userPresets().getChildFile("Other.tamropreset"), 8);
    model->reloadCategory(user);
    // The button still targets the old selection, but the click checks it against the reloaded
    // list, so nothing is written.
    click(view().panel.saveButton);
    // Mine is not recreated and Other is not overwritten; the view only refreshes its rows.
    EXPECT_FALSE(mineFile().exists());
    EXPECT_EQ(readFile(roots.userPresets().getChildFile("Other.tamropreset")), makePresetFile(makeChunk(8)));
    EXPECT_EQ(presetRows(), juce::StringArray({ "Other" })) << "the shown list is refreshed";
}

TEST_F(PresetView, ARefreshKeepsTheListScrolledAndANewCategoryStartsAtTheTop)
{
    for (int i = 0; i < 20; ++i)
        writePreset(roots.userPresets().getChildFile("Many " + juce::String(i).paddedLeft('0', 2) + ".tamropreset"), 50);
    open(user, 0);
    auto& scroller = view().presetScroller;
    EXPECT_EQ(view().presetList.getHeight(), 21 * PMList::rowHeight);
    scroller.setViewPosition(0, 100);
    ASSERT_EQ(scroller.getViewPositionY(), 100);

    // A host change rebuilds the shown list but keeps its scroll position.
    controller->presetWasChangedByHost();
    EXPECT_EQ(scroller.getViewPositionY(), 100);
    EXPECT_EQ(view().presetList.getNumItems(), 21);

    click(*view().categoryList.getItem(leads));
    // Showing a different category starts its list at the top.
    EXPECT_EQ(scroller.getViewPositionY(), 0);
}
