/*
 * Implements the parameter widget base: the stored value, reports to the delegate, a recursive
 * refresh from the delegate, and the gesture helpers that subclasses call from their mouse
 * handlers. beginValueGesture records in gestureBegun whether the press started a gesture, and
 * dragValueTo, takeDragMovement and endValueGesture all read that flag, so they do nothing until a
 * press has begun one. changeValueTo, resetToDefaultValue and turnWheel check isEnabled
 * themselves, while clickValue leaves that to its caller.
 */
#include "toolkit/QVParameterComponent.h"

#include <cmath>

float QVParameterComponent::SanitiseValue (float v) noexcept
{
    // Only NaN is replaced; infinities and values outside 0..1 pass through.
    return std::isnan (v) ? 0.0f : v;
}

void QVParameterComponent::setCallback (QVParameterDelegate* delegate) { callback = delegate; }

void QVParameterComponent::setValue (float newValue) { setValue (newValue, true); }

void QVParameterComponent::setValue (float newValue, bool repaintNow)
{
    value = SanitiseValue (newValue);

    if (repaintNow)
        repaint();
}

float QVParameterComponent::getMinWidth() { return 0.0f; }
float QVParameterComponent::getMinHeight() { return 0.0f; }
float QVParameterComponent::getValue() { return value; }
void QVParameterComponent::setParamId (int id) { paramId = id; }
int QVParameterComponent::getParamId() { return paramId; }
float QVParameterComponent::getValueForParamId (int) { return getValue(); }
void QVParameterComponent::setValueForParamId (int, float newValue) { setValue (newValue); }
void QVParameterComponent::tick() {}
void QVParameterComponent::reinitImages() {}

bool QVParameterComponent::refresh (bool notify)
{
    if (callback == nullptr)
        return false;

    // Sanitised before the comparison, so a delegate returning NaN matches a stored 0 and reports
    // no change each time.
    const float current = SanitiseValue (callback->currentValueForParamId (paramId));

    if (current == value)
        return false;

    // Virtual, so a subclass override runs here.
    setValue (current);

    if (notify)
        reportValueChanged (paramId, value);

    return true;
}

void QVParameterComponent::RefreshAllParameters (juce::Component* root)
{
    if (root != nullptr)
        refreshChildren (*root);
}

void QVParameterComponent::refreshChildren (juce::Component& parent)
{
    // Walk a copy: a refresh may add or remove children. Safe pointers skip
    // any child deleted meanwhile.
    juce::Array<juce::Component::SafePointer<juce::Component>> children;

    for (auto* c : parent.getChildren())
        children.add (c);

    for (auto& child : children)
    {
        if (child == nullptr)
            continue;

        if (auto* widget = dynamic_cast<QVParameterComponent*> (child.getComponent()))
        {
            // -1 is the default id, so widgets never given an id are skipped.
            if (widget->getParamId() != -1)
                widget->refresh (false);
        }
        else
        {
            // Only components that are not parameter widgets are descended into.
            refreshChildren (*child);
        }
    }
}

void QVParameterComponent::mouseEnter (const juce::MouseEvent&)
{
    reportHoverStart (paramId);
    repaint();
}

void QVParameterComponent::mouseExit (const juce::MouseEvent&)
{
    reportHoverEnd (paramId);
    repaint();
}

void QVParameterComponent::reportHoverStart (int id)
{
    if (callback != nullptr)
        callback->paramHoverStart (this, id);
}

void QVParameterComponent::reportHoverEnd (int id)
{
    if (callback != nullptr)
        callback->paramHoverEnd (this, id);
}

void QVParameterComponent::reportStartChange (int id)
{
    if (callback != nullptr)
        callback->paramStartChange (this, id);
}

void QVParameterComponent::reportValueChanged (int id, float newValue)
{
    if (callback != nullptr)
        callback->valueChanged (this, id, newValue);
}

void QVParameterComponent::reportEndChange (int id)
{
    if (callback != nullptr)
        callback->paramEndChange (this, id);
}

bool QVParameterComponent::beginValueGesture (juce::Point<float> position)
{
    // Decided here for the whole gesture: what the release ends is what the
    // press began, whatever happens to the enabled state in between.
    gestureBegun = isEnabled();

    if (! gestureBegun)
        return false;

    pressPosition = position;
    // Rounded so takeDragMovement measures whole pixels from the press.
    lastDragPosition = position.roundToInt();
    reportStartChange (paramId);
    return true;
}

bool QVParameterComponent::changeValueTo (float newValue)
{
    if (! isEnabled())
        return false;

    // Stored directly, bypassing the virtual setValue, so even an unchanged value is repainted and
    // reported.
    value = SanitiseValue (newValue);
    repaint();
    reportValueChanged (paramId, value);
    return true;
}

bool QVParameterComponent::dragValueTo (float newValue)
{
    // Short-circuits, so without a begun gesture changeValueTo is never called.
    return gestureBegun && changeValueTo (newValue);
}

bool QVParameterComponent::endValueGesture()
{
    if (! gestureBegun)
        return false;

    // Cleared before reporting, so a second release reports nothing.
    gestureBegun = false;
    reportEndChange (paramId);
    return true;
}

bool QVParameterComponent::resetToDefaultValue()
{
    if (! isEnabled() || callback == nullptr)
        return false;

    const float defaultValue = SanitiseValue (callback->defaultValueForParamId (paramId));
    // Start is reported before the value changes and end after it, framing the change as one
    // gesture.
    reportStartChange (paramId);
    value = defaultValue;
    repaint();
    reportValueChanged (paramId, value);
    reportEndChange (paramId);
    return true;
}

void QVParameterComponent::clickValue (float newValue)
{
    reportStartChange (paramId);
    value = SanitiseValue (newValue);
    repaint();
    reportValueChanged (paramId, value);
    reportEndChange (paramId);
}

bool QVParameterComponent::isFineAdjust (const juce::ModifierKeys& mods) noexcept
{
    return mods.isAltDown() || mods.isShiftDown();
}

float QVParameterComponent::dragDelta (float pixels, float extent, const juce::ModifierKeys& mods) noexcept
{
    if (isFineAdjust (mods))
        pixels *= 0.1f;

    // The 60-pixel floor limits sensitivity on small widgets: a 30-pixel fader dragged 30 pixels
    // moves 0.5, not 1.
    return pixels / juce::jmax (extent, 60.0f);
}

bool QVParameterComponent::turnWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const double step = isFineAdjust (e.mods) ? 0.02 : 0.2;
    // Value 0.5 with deltaY 0.25 gives 0.55, or 0.505 with fine adjustment.
    const double turned = (double) value + (double) wheel.deltaY * step;
    return changeValueTo ((float) juce::jlimit (0.0, 1.0, turned));
}

juce::Point<int> QVParameterComponent::takeDragMovement (const juce::MouseEvent& e)
{
    if (! gestureBegun)
        return {};

    const auto position = e.getPosition();
    const auto moved = position - lastDragPosition;
    // Updated on each call, so successive drags return only new movement.
    lastDragPosition = position;
    return moved;
}
