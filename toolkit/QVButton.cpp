/*
 * Implements the image push button and the six-choice parameter widget. A click counts only if the
 * press began while the button took presses and the release lands inside it while it still does.
 * paint picks the image and opacity from the active and pressed flags. ParameterButton stores its
 * value and passes the matching choice index to its delegate, while its inner button handles
 * clicks.
 */
#include "toolkit/QVButton.h"

#include "toolkit/QVScale9.h"
#include "toolkit/QVUnitValue.h"

#include <cmath>

juce::Point<float> QVShownSizeOf (const juce::Image& image, juce::Point<float> fallback)
{
    if (! image.isValid())
        return fallback;

    // For example, a 68 by 40 pixel image is shown at 34 by 20, the nominal size.
    return { (float) image.getWidth() * 0.5f, (float) image.getHeight() * 0.5f };
}

juce::Point<float> QVButton::displaySizeOf (const juce::Image& image)
{
    return QVShownSizeOf (image, { nominalWidth, nominalHeight });
}

void QVButton::mouseDown (const juce::MouseEvent&)
{
    // pressed stays false here, so the following mouseUp reports no click.
    if (! takesPresses())
        return;

    pressed = true;
    repaint();
}

void QVButton::mouseUp (const juce::MouseEvent& e)
{
    // The pressed look is cleared in every case, so a button disabled while
    // held down does not stay drawn pressed.
    const bool wasPressed = pressed;
    pressed = false;

    const bool inside = e.position.x >= 0.0f && e.position.x <= (float) getWidth()
                        && e.position.y >= 0.0f && e.position.y <= (float) getHeight();

    if (wasPressed && takesPresses() && inside && delegate != nullptr)
        delegate->btnClicked (this);

    repaint();
}

void QVButton::paint (juce::Graphics& g)
{
    if (! normalImage.isValid())
    {
        drawGeneric (g);
        return;
    }

    // Inactive wins over pressed. A pressed button without its own pressed image is shown by
    // dimming to 0.8 instead.
    const float opacity = ! active ? 0.3f : pressed ? (usePressedImage ? 1.0f : 0.8f) : 1.0f;
    const juce::Image& image = pressed && usePressedImage ? pressedImage : normalImage;

    const float x = (float) getWidth() / 2.0f - displayWidth / 2.0f;
    const float y = (float) getHeight() / 2.0f - displayHeight / 2.0f;
    g.setOpacity (opacity);
    QVDrawStretched (g, image, { x, y, displayWidth, displayHeight });
}

void QVButton::drawGeneric (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (pressed ? 0x80222222u : 0xa0222222u));
    g.fillRoundedRectangle (bounds, 3.0f);

    if (showGenericLabel)
    {
        g.setColour (juce::Colour (pressed ? 0xf0f0f0f0u : 0xf0ffffffu));
        g.drawText ("Button", bounds, juce::Justification::centred, true);
    }
}

int ParameterButton::choiceIndexOf (float v)
{
    // The engine picks its note length as roundf(5 v); the button shows the
    // same choice, so the screen never contradicts the sound.
    return (int) std::round ((float) (numChoices - 1) * QVClampUnit (v));
}

ParameterButton::ParameterButton()
{
    value = -1.0f;
    addAndMakeVisible (button);
}

void ParameterButton::resized()
{
    button.setBounds (0, 0, getWidth(), getHeight());
}

void ParameterButton::setValue (float v)
{
    QVParameterComponent::setValue (v, false);

    if (delegate != nullptr)
        delegate->radioButtonsChange (this, choiceIndexOf (v));
}
