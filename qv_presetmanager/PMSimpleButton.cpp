/*
 * The button keeps three images and a drawing size, tracks an enabled flag and a pressed flag, and
 * reports a click to its delegate only on a release inside it that follows a press while enabled.
 * setArt loads the images by resource name. paint picks the disabled, pressed or normal image, or
 * falls back to a labelled black box when there is no valid normal image.
 */
#include "qv_presetmanager/PMSimpleButton.h"
#include "qv_presetmanager/PMResources.h"
#include <cstring>

void PMSimpleButton::setImages(const juce::Image& normal, const juce::Image& pressedImg,
                               const juce::Image& disabled, float width, float height)
{
    normalImage = normal;
    pressedImage = pressedImg;
    disabledImage = disabled;
    imageWidth = width;
    imageHeight = height;
    repaint();
}

void PMSimpleButton::setArt(const PMButtonArt& art, Delegate* delegate_)
{
    label = art.label;
    // Most buttons show their normal image when disabled: decoded once.
    const auto normal = PMResources::getImage(art.normal);
    // Names are compared as C strings, so equal names share the image already decoded instead of
    // decoding it twice.
    const auto disabled = std::strcmp(art.disabled, art.normal) == 0 ? normal : PMResources::getImage(art.disabled);
    // The height is fixed at 24 points for every art; only the width comes from the art.
    setImages(normal, PMResources::getImage(art.pressed), disabled, art.width, 24.0f);
    delegate = delegate_;
}

void PMSimpleButton::setButtonEnabled(bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;
    enabled = shouldBeEnabled;
    // Disabling mid-press clears the pressed flag, so a later release does not click.
    if (!enabled)
        pressed = false;
    repaint();
}

void PMSimpleButton::mouseDown(const juce::MouseEvent&)
{
    if (!enabled)
        return;
    pressed = true;
    repaint();
}

void PMSimpleButton::mouseUp(const juce::MouseEvent& e)
{
    // A release after disabling, or without a press on this button, does nothing.
    if (!enabled || !pressed)
        return;
    pressed = false;
    repaint();
    if (pmIsInside(*this, e) && delegate != nullptr)
        delegate->buttonClick(this);
}

void PMSimpleButton::paint(juce::Graphics& g)
{
    if (normalImage.isValid())
    {
        auto area = getLocalBounds().toFloat();
        // With a size set, the image is drawn at that size, centred horizontally at the top, e.g.
        // a 48-wide image in a 60-wide button starts at x 6. With 0 x 0 it stretches over the
        // whole button.
        if (imageWidth > 0.0f && imageHeight > 0.0f)
            area = { (float) getWidth() / 2.0f - imageWidth / 2.0f, 0.0f, imageWidth, imageHeight };
        // Disabled wins over pressed. A state whose image is invalid draws nothing, and the label
        // fallback is still skipped.
        const auto& image = !enabled ? disabledImage : pressed ? pressedImage : normalImage;
        if (image.isValid())
            g.drawImage(image, area);
        return;
    }

    // No artwork: a plain box that still says what the button does.
    g.fillAll(juce::Colours::black);
    if (label.isNotEmpty())
    {
        g.setColour(enabled ? juce::Colours::white : juce::Colours::grey);
        g.setFont(14.0f);
        // One line at full horizontal scale, with no squeezing of the text.
        g.drawFittedText(label, getLocalBounds(), juce::Justification::centred, 1, 1.0f);
    }
}
