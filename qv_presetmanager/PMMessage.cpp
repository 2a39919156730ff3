#include "qv_presetmanager/PMMessage.h"
#include "qv_presetmanager/PMModalDialogue.h"
#include "qv_presetmanager/PMResources.h"

PMMessage::PMMessage()
{
    okButton.setArt({ "OK", "ok", "ok_down", "ok", 48.0f }, this);
    addAndMakeVisible(okButton);

    titleLabel.setFont(PMResources::regularFont(22.0f));
    messageLabel.setFont(PMResources::regularFont(13.0f));
    for (auto* l : { &titleLabel, &messageLabel })
    {
        l->setColour(juce::Label::textColourId, juce::Colour(0xFFEEEEEE));
        l->setJustificationType(juce::Justification::centred);
        l->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(l);
    }
    setWantsKeyboardFocus(true);
}

void PMMessage::setTexts(const juce::String& title, const juce::String& message)
{
    titleLabel.setText(title, juce::dontSendNotification);
    messageLabel.setText(message, juce::dontSendNotification);
}

void PMMessage::dismiss()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
}

void PMMessage::paint(juce::Graphics& g)
{
    PMModalDialogue::paintBox(g, getLocalBounds());
}

void PMMessage::resized()
{
    const float x0 = PMModalDialogue::boxOrigin(getLocalBounds()).x;
    okButton.setBounds((int) (x0 + 250.0f - 48.0f - 10.0f), PMModalDialogue::buttonY(getLocalBounds()), 48, 24);
    PMModalDialogue::placeLabels(getLocalBounds(), titleLabel, messageLabel, messageLines);
}

bool PMMessage::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        dismiss();
        return true;
    }
    return false;
}

void PMMessage::buttonClick(PMSimpleButton* button)
{
    if (button == &okButton)
        dismiss();
}
