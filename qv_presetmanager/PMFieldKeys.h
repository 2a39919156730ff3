#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Return and Escape of a text field, acted on as they are pressed.
//
// JUCE's TextEditor answers both keys through the message queue, so keys
// already queued behind them (a fast typist on a host that lags for a
// moment) are typed into the field before Return acts: another name than the
// one confirmed would be saved. Attached to a field, this takes the two keys
// before the field sees them and runs the owner's action at once, on the
// text the field holds at that moment; the keys behind go to whatever is
// then in front (a question, or nothing once the dialog has gone).
//
// The field reports text changes through the message queue as well: state
// that follows them (a button's enabled state) may lag behind the last keys
// when Return arrives, so the actions decide from the field's text itself.
class PMFieldKeys : private juce::KeyListener
{
public:
    PMFieldKeys() = default;
    ~PMFieldKeys() override;

    // Takes Return and Escape of field (from another field it had before):
    // onReturn and onEscape run when they are pressed. Either may be null,
    // leaving that key to the field. They may close the field's dialog and
    // even free the field.
    void attach(juce::TextEditor& field, std::function<void()> onReturn, std::function<void()> onEscape);
    void detach();

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    juce::Component::SafePointer<juce::TextEditor> field;
    std::function<void()> onReturn, onEscape;

    JUCE_DECLARE_NON_COPYABLE(PMFieldKeys)
};
