#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include "qv_presetmanager/PMFieldKeys.h"
#include "qv_presetmanager/PMSimpleButton.h"

// The save-as dialog: a title field with Cancel and Save, or Overwrite when a
// preset of that title exists. It owns the state to save from the moment it
// is opened until it saves, is cancelled or is discarded.
class PMSaveAs : public juce::Component, public PMSimpleButton::Delegate, public juce::TextEditor::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual bool doesTitleExist(int category, juce::String title) = 0;
        virtual void saveAsCanceled() = 0;
        // True when the preset was written; the dialog then closes.
        virtual bool saveAsSaveFile(int category, juce::String title, juce::MemoryBlock* state) = 0;
        // Whether a title can name a preset at all.
        virtual bool isTitleAcceptable(const juce::String& title) = 0;
    };

    PMSaveAs();
    ~PMSaveAs() override;

    // Takes the state, fills in the title and checks it.
    void open(int category, const juce::String& title, std::unique_ptr<juce::MemoryBlock> state);
    void discardState() { state.reset(); }
    bool holdsState() const { return state != nullptr; }

    void validateTextAndSetStates();

    // A line under the field that says why the title cannot be saved.
    const juce::String& getMessage() const { return message; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClick(PMSimpleButton* button) override;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

    juce::Image caption;
    juce::TextEditor textInput;  // the title field
    Delegate* delegate = nullptr;
    PMSimpleButton cancelButton, saveButton, overwriteButton;

private:
    void setMessage(const juce::String& text);
    void save();

    // Return and Escape act on the title as it is when they are pressed.
    PMFieldKeys fieldKeys;
    std::unique_ptr<juce::MemoryBlock> state;
    int category = -1;
    juce::String message;
    juce::Font messageFont;
};
