/*
 * Radio button group for a discrete parameter. Up to ten buttons live in fixed slots, which
 * addSlot fills in order. They are laid out in a row or column, or in a grid for
 * OrvaneRadioButtons. A release on an unselected button calls the group's radioButtonClick, which
 * selects it alone and sends the value for its index. setValue works the other way: it stores a
 * value and selects the index that the mode gives for it. The static mapping functions keep index
 * and value consistent per mode.
 */
#include "toolkit/QVRadioButtons.h"

#include "toolkit/QVButton.h"
#include "toolkit/QVGraphics.h"
#include "toolkit/QVScale9.h"
#include "toolkit/QVUnitValue.h"

#include <cmath>

void QVRadioButtons::RadioButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void QVRadioButtons::RadioButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void QVRadioButtons::RadioButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void QVRadioButtons::RadioButton::mouseUp (const juce::MouseEvent& e)
{
    // Cleared before the inside test so the repaint below always shows the released state, whether
    // or not the release counts as a click.
    pressed = false;

    const bool inside = e.position.x >= 0.0f && e.position.x < (float) getWidth()
                        && e.position.y >= 0.0f && e.position.y < (float) getHeight();

    // A button that is already selected sends nothing, so clicking it again produces no change.
    if (inside && ! selected && delegate != nullptr)
        delegate->radioButtonClick (index);

    repaint();
}

juce::String QVRadioButtons::RadioButton::shownLabel() const
{
    static const juce::String letters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    if (label.isNotEmpty())
        return label;

    // Without a label, index 26 and above shows an empty string.
    return index >= 0 && index < letters.length() ? letters.substring (index, index + 1) : juce::String();
}

void QVRadioButtons::RadioButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (offImage.isValid())
    {
        // Selected buttons show the on image even while pressed. An unselected pressed button
        // shows the mouse-down image if it has one, and the on image otherwise.
        const juce::Image* image = &onImage;

        if (! selected && ! pressed)
            image = &offImage;
        else if (! selected && pressed && mouseDownImage.isValid())
            image = &mouseDownImage;

        QVDrawStretched (g, *image, bounds);
        return;
    }

    g.setColour (juce::Colour (selected ? 0xa0202020u : 0xf0202020u));
    g.fillRect (bounds);
    g.setColour (juce::Colour (selected ? 0xf0f0f0f0u : hovered ? 0xf0ffffffu : 0xa0e0e0e0u));
    g.drawText (shownLabel(), bounds, juce::Justification::centred, true);
}

int QVRadioButtons::indexForValue (int mode, int count, float v)
{
    if (count < 1)
        return -1;

    const float u = QVClampUnit (v);
    const float n = (float) count;
    int index = 0;

    // With count 4 and v 0.5, mode 0 gives round(1.5) = 2, mode 1 gives round(2) = 2, and mode 2
    // gives trunc(1.5) = 1. In mode 1, v = 1 gives round(4) = 4, which the jmin brings down to 3.
    if (mode == 1)
        index = juce::jmin ((int) std::round (n * u), count - 1);
    else if (mode == 2)
        index = (int) ((n - 1.0f) * u);
    else
        index = (int) std::round ((n - 1.0f) * u);

    return juce::jlimit (0, count - 1, index);
}

float QVRadioButtons::valueForIndex (int mode, int count, int index)
{
    if (count < 1)
        return 0.0f;

    const int i = juce::jlimit (0, count - 1, index);

    // Mode 1 never reaches 1: with count 4, index 3 sends 0.75, and indexForValue maps 0.75 back
    // to round(3) = 3.
    if (mode == 1)
        return QVClampUnit ((float) i / (float) count);

    // A single button would divide by zero here, so it sends 0.
    return count < 2 ? 0.0f : QVClampUnit ((float) i / (float) (count - 1));
}

QVRadioButtons::QVRadioButtons()
{
    // Every slot button starts hidden; addSlot makes them visible one at a time as slots are
    // filled.
    for (auto& slot : slots)
        slot.button.setVisible (false);
}

QVRadioButtons::RadioButton* QVRadioButtons::addSlot (float width, float height, float gap)
{
    if (count >= capacity)
        return nullptr;

    Slot& slot = slots[count];
    slot.width = width;
    slot.height = height;
    slot.gap = gap;

    RadioButton& b = slot.button;
    // The stored index is what the button reports on a click, so it must match the slot's
    // position.
    b.index = count;
    b.delegate = this;
    // Resets any state left from an earlier use of this slot's button.
    b.pressed = b.selected = b.hovered = false;
    addAndMakeVisible (b);
    ++count;
    return &b;
}

void QVRadioButtons::resized()
{
    float at = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        const Slot& s = slots[i];

        if (vertical)
        {
            // Vertically the gap is part of each button's height. With heights of 20 and a gap of
            // 4, the buttons are 24 high at y 0, 24 and 48. Horizontally the gap is space left
            // between buttons.
            slots[i].button.setBounds (0, (int) at, (int) s.width, (int) (s.height + s.gap));
            at += s.height + s.gap;
        }
        else
        {
            slots[i].button.setBounds ((int) at, 0, (int) s.width, (int) s.height);
            at += s.width + s.gap;
        }
    }
}

void QVRadioButtons::select (int index)
{
    for (int i = 0; i < count; ++i)
    {
        // An index of no button, such as -1, leaves every button deselected.
        slots[i].button.selected = i == index;
        slots[i].button.repaint();
    }
}

int QVRadioButtons::getSelectedIndex() const noexcept
{
    for (int i = 0; i < count; ++i)
        if (slots[i].button.selected)
            return i;

    return -1;
}

void QVRadioButtons::setValue (float v)
{
    QVParameterComponent::setValue (v, false);
    select (indexForValue (mode, count, v));
}

void QVRadioButtons::radioButtonClick (int index)
{
    if (index < 0 || index >= count)
        return;

    // The selection is updated before the value is sent.
    select (index);
    clickValue (valueForIndex (mode, count, index));
}

bool OrvaneRadioButtons::addButton (QVAssetManager* assets, juce::Image on, juce::Image off, juce::Image mouseDown,
                                    juce::String buttonTitle, QVPlacement::Placement)
{
    // Checked here so that addSlot cannot return null below.
    if (count >= capacity)
        return false;

    const auto size = QVButton::displaySizeOf (on);
    RadioButton* b = addSlot (size.x, size.y, 0.0f);
    b->offImage = off;
    b->onImage = on;
    b->mouseDownImage = mouseDown;

    b->initBackgroundDrawing (juce::Image(), buttonTitle,
                              QVLabelProperties::ForWidgetTitle (QVGraphics::GetFont (assets, titleFontName, 24.0f), 24.0f,
                                                                 QVPlacement::Bottom, { 0.0f, -2.0f }));
    return true;
}

void OrvaneRadioButtons::resized()
{
    // With 6 buttons and 2 divisions, vertical gives 3 rows of 2 columns and horizontal gives 2
    // rows of 3. The jmax keeps a divisions value of 0 from causing a division by zero.
    const int d = juce::jmax (1, divisions);
    const int rows = vertical ? count / d : d;
    const int columns = vertical ? d : count / d;

    for (int r = 0; r < rows; ++r)
    {
        float x = 0.0f;

        for (int c = 0; c < columns; ++c)
        {
            const int i = r * columns + c;

            if (i >= count)
                return;

            const Slot& s = slots[i];
            // Each row's y comes from the button's own height: with a height of 30 and
            // verticalSpacing of 10, row 2 sits at y 80.
            const float y = (float) r * (s.height + verticalSpacing);
            slots[i].button.setBounds ((int) x, (int) y, (int) s.width, (int) s.height);
            x += s.width + horizontalSpacing;
        }
    }
}
