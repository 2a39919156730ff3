#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMFocusKeeper.h"
#include "qv_presetmanager/PMFocusRing.h"
#include "qv_presetmanager/PMSimpleButton.h"

// A question laid over its parent with Delete and Cancel: the delete
// confirmation, and (its first answer relabelled Replace) the question before
// the file browser replaces a file. It removes itself from its parent, then
// hands back the answer with the two numbers it was given (subjectPath stays
// here for the asker to read). Nothing here blocks.
//
// While it is up it owns the keyboard: its answers take focus (Cancel, the
// default, first) and show it with a ring; Tab and shift+Tab move between
// them, Return or Space gives the answer that has focus, Escape cancels, and
// no other key passes through to what lies behind. Once answered, focus goes
// back to where it was when the question was asked.
class PMModalDialogue : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // response: 1 for Delete, 0 for Cancel.
        virtual void modalViewResponse(int response, int first, int second) = 0;
    };

    // firstAnswer: the art of the answer that hands back 1.
    explicit PMModalDialogue(const PMButtonArt& firstAnswer = { "Delete", "temp1", "temp32", "temp1", 48.0f });

    // The look the browser's questions and messages share: the whole area
    // dimmed and a 250 x 120 box in its centre (boxOrigin is its top-left
    // corner), with the title and message lines in the box.
    static void paintBox(juce::Graphics& g, juce::Rectangle<int> area);
    static juce::Point<float> boxOrigin(juce::Rectangle<int> area);
    // The title and message lines in the box; the message line takes
    // messageLines lines of its font's height.
    static void placeLabels(juce::Rectangle<int> area, juce::Label& title, juce::Label& message,
                            int messageLines = 1);
    // The y of the box's answer buttons.
    static int buttonY(juce::Rectangle<int> area);

    // Lays the question over parent in front of its other children (the
    // asker sets the bounds) and gives it the keyboard, remembering where
    // focus was.
    void ask(juce::Component& parent);

    // The answer that has keyboard focus, or null.
    PMSimpleButton* getFocusedAnswer() const;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClick(PMSimpleButton* button) override;

    int first = 0, second = 0;
    // The file the question is about, so the answer acts on that file only.
    juce::String subjectPath;
    juce::Label titleLabel, messageLabel;
    PMSimpleButton deleteButton, cancelButton;
    Delegate* delegate = nullptr;

private:
    // Moves focus to an answer, kept there through the window's focus changes.
    void focusAnswer(PMSimpleButton& answer);

    // Where focus was when the question was asked.
    PMFocusKeeper::Place focusBefore;
    PMFocusRing focusRing { *this };
};
