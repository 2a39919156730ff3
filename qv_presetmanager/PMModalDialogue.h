#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMSimpleButton.h"

// A question laid over its parent (the delete confirmation) with Delete and
// Cancel. It hands back the two numbers and the path it was given with the
// answer, then removes itself from its parent. Nothing here blocks.
class PMModalDialogue : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // response: 1 for Delete, 0 for Cancel.
        virtual void modalViewResponse(int dialogueId, int response, int first, int second) = 0;
    };

    PMModalDialogue();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClick(PMSimpleButton* button) override;

    int first = 0, second = 0;
    // The file the question is about, so the answer acts on that file only.
    juce::String subjectPath;
    int dialogueId = 0;
    juce::Label titleLabel, messageLabel;
    PMSimpleButton deleteButton, cancelButton;
    juce::Font font;
    juce::Component* parent = nullptr;
    Delegate* delegate = nullptr;
};
