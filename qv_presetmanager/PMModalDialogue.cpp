#include "qv_presetmanager/PMModalDialogue.h"

PMModalDialogue::PMModalDialogue()
{
    const std::pair<PMSimpleButton*, PMButtonArt> buttons[] = {
        { &deleteButton, { "Delete", "temp1", "temp32", "temp1", 48.0f } },
        { &cancelButton, { "Cancel", "temp14", "temp6", "temp14", 48.0f } },
    };
    for (const auto& [button, art] : buttons)
    {
        button->setArt(art, this);
        addAndMakeVisible(button);
    }
    for (auto* l : { &titleLabel, &messageLabel })
    {
        l->setColour(juce::Label::textColourId, juce::Colour(0xFFEEEEEE));
        l->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(l);
    }
}

void PMModalDialogue::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll(juce::Colour(0xAA000000));
    g.setColour(juce::Colour(0xFF333333));
    g.fillRoundedRectangle(w / 2.0f - 125.0f, h / 2.0f - 60.0f, 250.0f, 120.0f, 4.0f);
}

void PMModalDialogue::resized()
{
    const float x0 = (float) getWidth() / 2.0f - 125.0f, y0 = (float) getHeight() / 2.0f - 60.0f;
    const int buttonY = (int) (y0 + 120.0f - 24.0f - 10.0f);
    deleteButton.setBounds((int) (x0 + 250.0f - 48.0f - 10.0f), buttonY, 48, 24);
    cancelButton.setBounds((int) (x0 + 250.0f - 48.0f - 48.0f - 10.0f - 10.0f), buttonY, 48, 24);
    titleLabel.setBounds((int) (x0 + 5.0f), (int) (y0 + 10.0f), 240, 26);
    messageLabel.setBounds((int) (x0 + 5.0f), (int) (y0 + 10.0f + 35.0f), 240, 22);
}

void PMModalDialogue::buttonClick(PMSimpleButton* button)
{
    const int response = button == &deleteButton ? 1 : 0;
    // Removed first: the answer may rebuild the parent's contents.
    if (parent != nullptr)
        parent->removeChildComponent(this);
    if (delegate != nullptr)
        delegate->modalViewResponse(dialogueId, response, first, second);
}
