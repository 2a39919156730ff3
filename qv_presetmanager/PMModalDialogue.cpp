#include "qv_presetmanager/PMModalDialogue.h"
#include <utility>

PMModalDialogue::PMModalDialogue(const PMButtonArt& firstAnswer)
{
    const std::pair<PMSimpleButton*, PMButtonArt> buttons[] = {
        { &deleteButton, firstAnswer },
        { &cancelButton, { "Cancel", "temp14", "temp6", "temp14", 48.0f } },
    };
    for (const auto& [button, art] : buttons)
    {
        button->setArt(art, this);
        button->setWantsKeyboardFocus(true);
        addAndMakeVisible(button);
    }
    for (auto* l : { &titleLabel, &messageLabel })
    {
        l->setColour(juce::Label::textColourId, juce::Colour(0xFFEEEEEE));
        l->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(l);
    }
    // Focus stays among the answers.
    setWantsKeyboardFocus(false);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

void PMModalDialogue::ask(juce::Component& parent)
{
    // Asked again while up: focus was already remembered.
    if (getParentComponent() != &parent)
        focusBefore = PMFocusKeeper::Place::ofFocus(&parent);
    parent.addAndMakeVisible(*this);
    toFront(false);
    focusAnswer(cancelButton);
}

void PMModalDialogue::focusAnswer(PMSimpleButton& answer)
{
    if (!answer.isShowing())
        return;
    answer.grabKeyboardFocus();
    // Asked after a click: the window then gets focus back from the window
    // manager, and with it the part that had focus before the click.
    PMFocusKeeper::keep(answer);
}

PMSimpleButton* PMModalDialogue::getFocusedAnswer() const
{
    for (auto* answer : { &deleteButton, &cancelButton })
        if (answer->hasKeyboardFocus(false))
            return const_cast<PMSimpleButton*>(answer);
    return nullptr;
}

juce::Point<float> PMModalDialogue::boxOrigin(juce::Rectangle<int> area)
{
    return { (float) area.getWidth() / 2.0f - 125.0f, (float) area.getHeight() / 2.0f - 60.0f };
}

void PMModalDialogue::paintBox(juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto origin = boxOrigin(area);
    g.fillAll(juce::Colour(0xAA000000));
    g.setColour(juce::Colour(0xFF333333));
    g.fillRoundedRectangle(origin.x, origin.y, 250.0f, 120.0f, 4.0f);
}

void PMModalDialogue::placeLabels(juce::Rectangle<int> area, juce::Label& title, juce::Label& message,
                                  int messageLines)
{
    const auto origin = boxOrigin(area);
    title.setBounds((int) (origin.x + 5.0f), (int) (origin.y + 10.0f), 240, 26);
    if (messageLines <= 1)
    {
        message.setBounds((int) (origin.x + 5.0f), (int) (origin.y + 10.0f + 35.0f), 240, 22);
        return;
    }
    // Several lines start right under the title and end above the buttons.
    const int lineHeight = (int) std::ceil(message.getFont().getHeight());
    message.setBounds((int) (origin.x + 5.0f), (int) (origin.y + 37.0f), 240,
                      juce::jmin(messageLines * lineHeight + 4, 47));
}

int PMModalDialogue::buttonY(juce::Rectangle<int> area)
{
    return (int) (boxOrigin(area).y + 120.0f - 24.0f - 10.0f);
}

void PMModalDialogue::paint(juce::Graphics& g)
{
    paintBox(g, getLocalBounds());
}

void PMModalDialogue::paintOverChildren(juce::Graphics& g)
{
    // A ring around the answer that Return gives.
    if (auto* answer = getFocusedAnswer())
        PMFocusRing::paint(g, answer->getBounds());
}

bool PMModalDialogue::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        buttonClick(&cancelButton);
    else if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
        buttonClick(getFocusedAnswer() == &deleteButton ? &deleteButton : &cancelButton);
    else if (key.getKeyCode() == juce::KeyPress::tabKey)
        // Two answers: forwards and backwards both lead to the other one.
        focusAnswer(getFocusedAnswer() == &cancelButton ? deleteButton : cancelButton);
    // Nothing passes through to the parts behind the question.
    return true;
}

void PMModalDialogue::resized()
{
    const float x0 = boxOrigin(getLocalBounds()).x;
    const int y = buttonY(getLocalBounds());
    deleteButton.setBounds((int) (x0 + 250.0f - 48.0f - 10.0f), y, 48, 24);
    cancelButton.setBounds((int) (x0 + 250.0f - 48.0f - 48.0f - 10.0f - 10.0f), y, 48, 24);
    placeLabels(getLocalBounds(), titleLabel, messageLabel);
}

void PMModalDialogue::buttonClick(PMSimpleButton* button)
{
    const int response = button == &deleteButton ? 1 : 0;
    // Focus goes back before the question goes, never through another part
    // of the parent; the question is removed before the answer, which may
    // rebuild the parent's contents.
    std::exchange(focusBefore, {}).restore();
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    if (delegate != nullptr)
        delegate->modalViewResponse(response, first, second);
}
