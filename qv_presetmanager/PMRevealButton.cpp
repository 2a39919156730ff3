/*
 * The title strip draws the preset title over its background and reports a click on itself as
 * revealButtonClicked. When its settings show arrows, it also forwards clicks on its two child
 * arrow buttons as previous and next. A press only takes effect on release inside the strip, and
 * setPreset replaces both the shown title and its colour.
 */
#include "qv_presetmanager/PMRevealButton.h"

PMRevealButton::PMRevealButton(const Settings& settings_) : settings(settings_)
{
    // The font takes the settings' height once here, since paint uses settings.font as it is.
    settings.font.setHeight(settings.fontHeight);
    // Shown until setPreset gives a real preset.
    preset.title = "Unknown";
    // Without arrows the two buttons are never added as children, so they are never shown and
    // never report clicks; resized still places them.
    if (settings.showArrows)
    {
        prevButton.setImages(settings.prevNormal, settings.prevPressed, settings.prevDisabled,
                             settings.arrowWidth, settings.arrowHeight);
        nextButton.setImages(settings.nextNormal, settings.nextPressed, settings.nextDisabled,
                             settings.arrowWidth, settings.arrowHeight);
        prevButton.label = "<";
        nextButton.label = ">";
        // Each arrow reports to this strip, which passes its click on in buttonClick.
        for (auto* b : { &prevButton, &nextButton })
        {
            b->delegate = this;
            addAndMakeVisible(b);
        }
    }
}

void PMRevealButton::setPreset(const PresetManagerModel::Preset& p)
{
    preset = p;
    repaint();
}

void PMRevealButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PMRevealButton::mouseUp(const juce::MouseEvent& e)
{
    // Only a release that follows a press on the strip counts.
    if (!pressed)
        return;
    pressed = false;
    repaint();
    // A release outside the strip undoes the pressed look but reports nothing.
    if (pmIsInside(*this, e) && delegate != nullptr)
        delegate->revealButtonClicked();
}

void PMRevealButton::paint(juce::Graphics& g)
{
    if (settings.backgroundImage.isValid())
        g.drawImage(settings.backgroundImage, getLocalBounds().toFloat());
    // An invalid preset uses the other colour, and while the strip is pressed the text's alpha
    // drops to 70 percent.
    g.setColour((preset.valid ? settings.textColour : settings.invalidTextColour).withMultipliedAlpha(pressed ? 0.7f : 1.0f));
    g.setFont(settings.font);
    // The arrow buttons are squares as tall as the strip, so the text area loses one height at
    // each side, e.g. a 200 x 30 strip centres the title in the middle 140 points and cuts it
    // short with an ellipsis if it is too long.
    const int arrow = settings.showArrows ? getHeight() : 0;
    g.drawText(preset.title, getLocalBounds().reduced(arrow, 0), juce::Justification::centred, true);
}

void PMRevealButton::resized()
{
    const int h = getHeight();
    // Each arrow is a square as tall as the strip, at its own end.
    prevButton.setBounds(0, 0, h, h);
    nextButton.setBounds(getWidth() - h, 0, h, h);
}

void PMRevealButton::buttonClick(PMSimpleButton* button)
{
    if (delegate == nullptr)
        return;
    if (button == &prevButton)
        delegate->prevPresetButtonClicked();
    else if (button == &nextButton)
        delegate->nextPresetButtonClicked();
}
