#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMFocusKeeper.h"
#include "qv_presetmanager/PMSimpleButton.h"

// A message of the preset browser (why an import, export, delete, load or
// save failed), in the look of the delete confirmation: a title, the text
// and an OK button in a box, with the whole area behind it dimmed. The text
// is wrapped to the box's width (a word wider than that, such as a long path,
// is broken after a "/" or, failing that, anywhere) and the box grows to hold
// it, first upwards, then wider, within the message's own bounds; a text too
// long even then has its longest quoted part (a path) shortened in the
// middle. While it is up it owns the keyboard: OK, Return or Escape dismisses
// it, and focus goes back to where it was. It is an ordinary child component:
// nothing waits for it, and nothing but the keys and clicks it covers is
// held up.
class PMMessage : public juce::Component, public PMSimpleButton::Delegate
{
public:
    PMMessage();

    // Sets the texts; the owner adds the message where it is to be seen.
    void setTexts(const juce::String& title, const juce::String& message);
    juce::String getTitle() const { return titleLabel.getText(); }
    juce::String getMessage() const { return text; }

    // The area, in the message's coordinates, that the box is centred over
    // as long as it has the size of the delete confirmation's box; a taller
    // box keeps that box's bottom edge (and so its OK button) while it can.
    void setAnchor(juce::Rectangle<int> area);

    // The box and the wrapped lines of the text as drawn.
    juce::Rectangle<int> getBox() const { return box; }
    const juce::StringArray& getLines() const { return lines; }
    const juce::Font& getTextFont() const { return textFont; }

    // The text broken into lines no wider than width in that font: at spaces,
    // and inside a word only when it is wider than a line. No width at all
    // (zero or less) gives the text as one line.
    static juce::StringArray wrap(const juce::String& text, const juce::Font& font, float width);

    // A path or a file name no wider than width in that font: itself when it
    // fits, else shortened in its middle as a long path in a message is: its
    // start, "…" and its end, which is the file or last folder name whole
    // while startKept characters of the start still fit with it.
    static juce::String fitInWidth(const juce::String& text, const juce::Font& font, float width,
                                   int startKept = 16);

    // Once the message is shown: takes keyboard focus (kept through the
    // window's focus changes), noting the part that had it.
    void takeKeyboard();

    // Removes the message from its parent, giving keyboard focus back to the
    // part that had it when it was shown, if that still shows.
    void dismiss();

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClick(PMSimpleButton* button) override;

    juce::Label titleLabel;
    PMSimpleButton okButton;

private:
    // Sizes and places the box for the text, and wraps the text for it.
    void layoutBox();

    juce::String text;
    juce::Font textFont;
    // Where focus was when the message was shown.
    PMFocusKeeper::Place focusBefore;
    juce::StringArray lines;
    juce::Rectangle<int> anchor, box;
};
