/*
 * Fader behaviour. Mouse events go to the gesture helpers of QVParameterComponent, and the handle
 * and track rectangles are computed from the stored value and the current size each time they are
 * needed. OrvaneSlider's init must set up the parameter id, delegate, handle art, title and a
 * default size before the slider is useful. Its paint draws a rounded track, then the handle.
 */
#include "toolkit/QVSlider.h"

#include "toolkit/QVGraphics.h"

// Starts with the handle mid-travel until a real value is set.
QVSlider::QVSlider() { value = 0.5f; }

void QVSlider::mouseDown (const juce::MouseEvent& e) { beginValueGesture (e.position); }

void QVSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Taken even while disabled: a fader enabled again mid-drag does not jump.
    const auto moved = takeDragMovement (e);

    // Screen y grows downward, so the vertical case subtracts the movement: dragging up gives a
    // negative y and raises the value.
    const float v = horizontal ? value + dragDelta ((float) moved.x, (float) getWidth(), e.mods)
                               : value - dragDelta ((float) moved.y, (float) getHeight(), e.mods);
    dragValueTo (juce::jlimit (0.0f, 1.0f, v));
}

void QVSlider::mouseUp (const juce::MouseEvent&) { endValueGesture(); }

void QVSlider::mouseDoubleClick (const juce::MouseEvent&) { resetToDefaultValue(); }

void QVSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) { turnWheel (e, wheel); }

juce::Rectangle<float> QVSlider::getHandleBounds() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    // With w = 100, a 20-wide handle and v = 0.5, the handle spans x 40 to 60 and is centred on
    // 50, the track's midpoint.
    if (horizontal)
        return { value * (w - handleWidth), h / 2.0f - handleHeight / 2.0f, handleWidth, handleHeight };

    // With h = 113 and an 18-high handle, v = 1 puts the handle at y 0 and v = 0 at y 95.
    return { w / 2.0f - handleWidth / 2.0f, (1.0f - value) * (h - handleHeight), handleWidth, handleHeight };
}

juce::Rectangle<float> QVSlider::getTrackBounds() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    if (horizontal)
        return { handleWidth / 2.0f, h / 2.0f - trackThickness / 2.0f, w - handleWidth, trackThickness };

    return { w / 2.0f - trackThickness / 2.0f, handleHeight / 2.0f, trackThickness, h - handleHeight };
}

void QVSlider::paint (juce::Graphics& g)
{
    if (! handleImage.isValid())
    {
        drawGeneric (g);
        return;
    }

    g.drawImage (handleImage, getHandleBounds());
}

void QVSlider::drawGeneric (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setColour (juce::Colour (0xff333333));

    // The generic track is always 2 pixels thick, ignoring trackThickness.
    if (horizontal)
        g.fillRect (handleWidth / 2.0f, h / 2.0f - 1.0f, w - handleWidth, 2.0f);
    else
        g.fillRect (w / 2.0f - 1.0f, handleHeight / 2.0f, 2.0f, h - handleHeight);

    g.fillRoundedRectangle (getHandleBounds(), 3.0f);
}

//==============================================================================
void OrvaneSlider::init (int newParamId, QVParameterDelegate* delegate, QVAssetManager* assets,
                         QVPlacement::Placement, juce::String newTitle, bool)
{
    setParamId (newParamId);
    setCallback (delegate);

    horizontal = false;
    handleImage = QVGraphics::LoadImage (assets, "fader_handle_vertical.png");
    // Handle size in component pixels; the stretched image and the handle's travel both follow
    // these values.
    handleHeight = 18.0f;
    handleWidth = 38.0f;

    initBackgroundDrawing ({}, newTitle,
                           QVLabelProperties::ForWidgetTitle (QVGraphics::GetFont (assets, "fonts/overpass-regular.ttf", 24.0f),
                                                              24.0f, QVPlacement::Bottom, {}));
    trackThickness = 2.0f;

    // Only a slider without bounds is resized, so a layout set before init is kept.
    if (getBounds().isEmpty())
        setSize (defaultWidth, defaultHeight);
}

void OrvaneSlider::paint (juce::Graphics& g)
{
    // The track is drawn first so the handle lies on top of it.
    g.setColour (juce::Colour (0xff868a8d));
    g.fillRoundedRectangle (getTrackBounds(), 1.5f);

    if (handleImage.isValid())
        g.drawImage (handleImage, getHandleBounds());
    else
        drawGeneric (g);
}
