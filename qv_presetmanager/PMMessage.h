#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMSimpleButton.h"

// A message of the preset browser (why an import, export, delete, load or
// save failed), in the look of the delete confirmation: a title, up to three
// lines of text and an OK button. OK, Return or Escape dismisses it. It is an
// ordinary child component: nothing waits for it and nothing else is blocked.
class PMMessage : public juce::Component, public PMSimpleButton::Delegate
{
public:
    PMMessage();

    // Sets the texts; the owner adds the message where it is to be seen.
    void setTexts(const juce::String& title, const juce::String& message);
    juce::String getTitle() const { return titleLabel.getText(); }
    juce::String getMessage() const { return messageLabel.getText(); }

    // Removes the message from its parent.
    void dismiss();

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClick(PMSimpleButton* button) override;

    static constexpr int messageLines = 3;

    juce::Label titleLabel, messageLabel;
    PMSimpleButton okButton;
};
