#include "KeyboardTestSupport.h"
#include "PresetUiTestSupport.h"

using namespace presetui;

// The browser's message box: its text wrapped to the box and never squeezed,
// the box as large as the text needs and always inside the editor.
namespace
{
// Lines joined back: a space where the wrap broke at one, nothing where it
// broke inside a word.
juce::String rejoin(const juce::StringArray& lines, const juce::String& original)
{
    juce::String joined;
    for (const auto& line : lines)
        joined += joined.isEmpty() || original.contains(joined + line) ? line : " " + line;
    return joined;
}

const juce::String longPath = "/home/musician/Music/Sound Design Sessions/Tamro/Exported Presets For The New "
                              "Album/Evening Pads And Slow Strings/A Rather Long Name For A Pad Sound.tamropreset";
const juce::String endlessPath = "/" + juce::String::repeatedString("averyveryverylongfoldername/", 40) + "x.tamropreset";

// The longest message the browser says: an export to a long path, with a reason.
juce::String exportMessage(const juce::String& path)
{
    return "The preset could not be written to \"" + path
           + "\". Any file that was there is unchanged. There is no permission to write to its folder.";
}

class MessageBox : public BrowserFixture
{
protected:
    PMMessage& message() { return view().message; }

    // Pixels outside the box that are not the plain dim: text or parts
    // drawn outside it.
    int pixelsOutsideTheBox()
    {
        const auto image = message().createComponentSnapshot(message().getLocalBounds(), false, 1.0f);
        const auto dim = image.getPixelAt(0, 0);
        int outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (!message().getBox().contains(x, y) && image.getPixelAt(x, y) != dim)
                    ++outside;
        return outside;
    }
};
} // namespace

TEST(PMMessageWrap, LinesFitTheWidthAndKeepEveryCharacterBreakingWordsOnlyWhenTheyMust)
{
    const auto font = PMResources::regularFont(13.0f);
    const struct
    {
        const char* what;
        juce::String text;
        float width;
        int minLines, maxLines;
    } cases[] = {
        { "a short text", "Title not usable.", 230.0f, 1, 1 },
        { "a sentence and its reason",
          "The preset \"Beta\" could not be read. There is no permission to read it.",
          230.0f, 2, 6 },
        { "a long path", exportMessage(longPath), 230.0f, 4, 40 },
        { "a path with no place to break", juce::String::repeatedString("x", 200), 230.0f, 2, 200 },
        { "one letter wider than the line", "Wide", 1.0f, 4, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto lines = PMMessage::wrap(c.text, font, c.width);
        EXPECT_GE(lines.size(), c.minLines);
        EXPECT_LE(lines.size(), c.maxLines);
        EXPECT_EQ(rejoin(lines, c.text), c.text) << lines.joinIntoString("|");
        for (const auto& line : lines)
        {
            EXPECT_FALSE(line.isEmpty());
            if (line.length() > 1)
            {
                EXPECT_LE(font.getStringWidthFloat(line), c.width) << line;
            }
        }
    }
    // A path goes on after a "/", not in the middle of a folder's name.
    for (const auto& line : PMMessage::wrap(exportMessage(longPath), font, 230.0f))
    {
        if (line.contains("/"))
        {
            EXPECT_TRUE(line.endsWithChar('/') || line.endsWith("\".") || line.contains(" ")) << line;
        }
    }
}

TEST(PMMessageWrap, NoWidthGivesTheTextAsOneLine)
{
    const auto font = PMResources::regularFont(13.0f);
    const juce::String text = "The preset \"Beta\" could not be read. The file is empty.";
    for (const float width : { 0.0f, -5.0f })
    {
        SCOPED_TRACE(width);
        EXPECT_EQ(PMMessage::wrap(text, font, width), juce::StringArray(text));
    }
}

TEST_F(MessageBox, AShortMessageHasTheDeleteConfirmationsBoxAndButtonPlaceInBothLayouts)
{
    for (const auto& layout : editorLayouts)
    {
        SCOPED_TRACE(layout.name);
        open(leads, 0);
        place(layout);
        view().showMessage("Import failed", "\"junk.tamropreset\" is not a Tamro preset.");
        const auto& confirmation = view().deleteDialogue;
        const auto at = view().getPosition() + confirmation.getPosition();
        const auto origin = PMModalDialogue::boxOrigin(confirmation.getLocalBounds()) + at.toFloat();
        EXPECT_EQ(message().getBox().getWidth(), 250);
        EXPECT_EQ(message().getBox().getHeight(), 120);
        EXPECT_NEAR(message().getBox().getX(), origin.x, 1.0f);
        EXPECT_NEAR(message().getBox().getY(), origin.y, 1.0f);
        EXPECT_EQ(message().okButton.getBounds() + message().getPosition(),
                  confirmation.deleteButton.getBounds() + at);
        EXPECT_EQ(message().getLines().size(), 1);
    }
}

TEST_F(MessageBox, ALongMessageWrapsAndItsBoxGrowsInsideTheEditorInBothLayouts)
{
    const struct
    {
        const char* what;
        juce::String text;
    } messages[] = {
        { "a long title and a reason", "The preset \"Slow Strings For A Quiet Evening By The Sea, With A Very Long "
                                       "Name That Goes On And On\" could not be read. There is no permission to "
                                       "read it." },
        { "an export to a long path", exportMessage(longPath) },
        { "an export to an endless path", exportMessage(endlessPath) },
    };
    for (const auto& layout : editorLayouts)
        for (const auto& m : messages)
        {
            SCOPED_TRACE(juce::String(layout.name) + ", " + m.what);
            open(leads, 0);
            place(layout);
            view().showMessage("Export failed", m.text);
            const auto box = message().getBox();
            const auto shortBox = juce::Rectangle<int>(250, 120).withCentre(
                view().getBounds().reduced(13).getCentre());

            EXPECT_EQ(message().getBounds(), layout.main) << "the whole editor is dimmed, strip and all";
            EXPECT_GT(message().getLines().size(), 3);
            EXPECT_GT(box.getHeight(), 120) << "grown to hold the text";
            EXPECT_TRUE(layout.main.reduced(4).contains(box)) << box.toString();
            EXPECT_TRUE(box.contains(message().okButton.getBounds()));
            EXPECT_GE(message().okButton.getY(), box.getY() + 37 + message().getLines().size() * 13)
                << "OK is under the text";
            // The box grows upwards from the short box's bottom edge while it can.
            if (box.getY() > 4)
            {
                EXPECT_EQ(box.getBottom(), shortBox.getBottom());
            }
            for (const auto& line : message().getLines())
            {
                EXPECT_LE(message().getTextFont().getStringWidthFloat(line), (float) box.getWidth() - 20.0f)
                    << "drawn at its own width, never squeezed: " << line;
            }
            EXPECT_EQ(pixelsOutsideTheBox(), 0);
        }
}

TEST_F(MessageBox, OwnsTheKeyboardOverTheSaveAsDialogAndGivesFocusBackToItsField)
{
    makeDialogs = [this] { return std::make_unique<ShowingDialogs>(dialogLog); };
    open(user, 0);
    // A part of the editor that takes keyboard focus and comes first: where
    // JUCE puts focus by itself when the focused message goes.
    juce::Component first;
    first.setWantsKeyboardFocus(true);
    first.setBounds(0, 0, 10, 10);
    provider.main.addAndMakeVisible(first, 0);
    KeyboardWindow window(provider.main);
    const auto press = [&window](const juce::KeyPress& key) {
        window.press(key);
        runPendingMessages();
    };
    const auto type = [&press](const juce::String& text) {
        for (const auto c : text)
            press(juce::KeyPress((int) c, {}, c));
    };
    // A click moves the window system's focus away and back around it; the
    // window then gives focus to the part it last knew.
    const auto clickAsInAWindow = [&window](juce::Component& c) {
        window.loseFocus();
        click(c);
        window.regainFocus();
    };

    click(view().revealButton);
    click(view().panel.saveAsButton);
    runPendingMessages();
    auto& field = view().saveAsDialog.textInput;
    ASSERT_TRUE(field.hasKeyboardFocus(false));
    type("Lead");
    ASSERT_EQ(field.getText(), "Lead");
    // The user folder is gone and a file has its name: every save fails.
    ASSERT_TRUE(roots.userPresets().deleteRecursively() && roots.userPresets().create().wasOk());

    const struct
    {
        const char* what;
        std::function<void()> fail, dismiss;
    } cases[] = {
        { "Return in the field, then Escape", [&] { press(juce::KeyPress(juce::KeyPress::returnKey)); },
          [&] { press(juce::KeyPress(juce::KeyPress::escapeKey)); } },
        { "a click on Save, then Return", [&] { clickAsInAWindow(view().saveAsDialog.saveButton); },
          [&] { press(juce::KeyPress(juce::KeyPress::returnKey)); } },
        { "Return in the field, then a click on OK", [&] { press(juce::KeyPress(juce::KeyPress::returnKey)); },
          [&] { clickAsInAWindow(message().okButton); } },
    };
    int failures = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.fail();
        ASSERT_TRUE(view().isMessageShown());
        EXPECT_EQ(dialogLog.messages.size(), ++failures);
        EXPECT_TRUE(message().hasKeyboardFocus(false));

        // Nothing moves focus or reaches the dialog behind: not Tab, not typing.
        for (const auto& key : { juce::KeyPress(juce::KeyPress::tabKey),
                                 juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0),
                                 juce::KeyPress('z', {}, 'z'), juce::KeyPress(juce::KeyPress::backspaceKey) })
        {
            press(key);
            EXPECT_TRUE(message().hasKeyboardFocus(false)) << key.getTextDescription();
            EXPECT_TRUE(view().isMessageShown());
            EXPECT_EQ(field.getText(), "Lead");
        }

        // What dismisses the message does only that: the dialog is neither
        // cancelled (Escape) nor asked to save again (Return).
        c.dismiss();
        EXPECT_FALSE(view().isMessageShown());
        EXPECT_EQ(dialogLog.messages.size(), failures);
        EXPECT_EQ(view().saveAsDialog.getParentComponent(), &view());
        EXPECT_TRUE(field.hasKeyboardFocus(false)) << "focus is back in the field";
        EXPECT_EQ(field.getText(), "Lead");
    }
    // The field takes typing again where it was.
    type("s");
    EXPECT_EQ(field.getText(), "Leads");
}
