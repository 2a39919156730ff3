/*
 * Implements the switch button, the checkbox parameter built on it and the product's checkbox
 * setup. A click goes from QVSwitchButton::mouseUp, which flips the state, to
 * QVCheckbox::switchButtonStateChange, which sends 1 or 0 through clickValue. Values set from
 * outside take the other road through setValue, which moves the button only when asked.
 * OrvaneCheckbox::init connects these: it loads the art, sets the button's state from the
 * delegate's value, makes the checkbox the button's delegate and sets the title.
 */
#include "toolkit/QVCheckbox.h"

#include "toolkit/QVGraphics.h"

void QVSwitchButton::setImages (const juce::Image& on, const juce::Image& off, const juce::Image& down)
{
    onImage = on;
    offImage = off;
    mouseDownImage = down;
}

void QVSwitchButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void QVSwitchButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    const auto p = e.position;

    if (p.x >= 0.0f && p.x <= (float) getWidth() && p.y >= 0.0f && p.y <= (float) getHeight())
    {
        state = ! state;

        if (delegate != nullptr)
            delegate->switchButtonStateChange (this, state);
    }

    repaint();
}

void QVSwitchButton::paint (juce::Graphics& g)
{
    if (! onImage.isValid() || ! offImage.isValid())
    {
        drawGeneric (g);
        return;
    }

    const bool showMouseDown = pressed && mouseDownImage.isValid();
    // With no mouse-down art, the pressed look is the on or off image dimmed to 0.8.
    g.setOpacity (pressed && ! showMouseDown ? 0.8f : 1.0f);

    const juce::Image& image = showMouseDown ? mouseDownImage : (state ? onImage : offImage);
    const float iw = (float) image.getWidth();
    const float ih = (float) image.getHeight();
    // The quarter offsets centre an image drawn at half size: a 32 by 32 image is drawn 16 by 16,
    // starting 8 left of and 8 above the middle.
    g.drawImage (image, { (float) getWidth() / 2.0f - iw / 4.0f, (float) getHeight() / 2.0f - ih / 4.0f, iw / 2.0f, ih / 2.0f });
}

// The intersection with the local bounds keeps the box inside a component smaller than
// plainBoxSize, so a 10 by 10 checkbox gets a 10 by 10 box.
void QVSwitchButton::drawGeneric (juce::Graphics& g)
{
    // A box of the art's shown size in the middle, so that titles placed
    // beside the art stay clear of it; a light square inside when on.
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (plainBoxSize, plainBoxSize)
                         .getIntersection (getLocalBounds().toFloat());
    g.setColour (juce::Colour (pressed ? 0xd0222222 : 0xa0222222));
    g.fillRoundedRectangle (box, 3.0f);

    if (state)
    {
        g.setColour (juce::Colour (0xf0f0f0f0));
        g.fillRoundedRectangle (box.reduced (4.0f), 1.5f);
    }
}

//==============================================================================
QVCheckbox::QVCheckbox()
{
    // The button covers the checkbox, so the pointer enters and leaves the
    // button; listening to it keeps the hover reports coming.
    button.addMouseListener (this, false);
}

QVCheckbox::~QVCheckbox() { button.removeMouseListener (this); }

void QVCheckbox::mouseEnter (const juce::MouseEvent&) { reportHoverStart (paramId); }

void QVCheckbox::mouseExit (const juce::MouseEvent&) { reportHoverEnd (paramId); }

void QVCheckbox::resized() { button.setBounds (getLocalBounds()); }

void QVCheckbox::setValue (float v, bool updateButton)
{
    // An unchanged value returns before sanitising and before touching the button.
    if (v == value)
        return;

    value = SanitiseValue (v);

    if (updateButton)
    {
        button.setState (value >= 0.5f);
        button.repaint();
    }
}

void QVCheckbox::switchButtonStateChange (juce::Component*, bool state)
{
    clickValue (state ? 1.0f : 0.0f);
}

//==============================================================================
namespace
{
// One row per side the title can take.
struct TitleOffsetRow
{
    QVPlacement::Placement placement;
    juce::Point<float> offset;
};

// Each offset points 10 units back towards the box from its side, so Top moves down and Bottom
// moves up.
const TitleOffsetRow titleOffsets[] = {
    { QVPlacement::Top, { 0.0f, 10.0f } },
    { QVPlacement::Right, { 10.0f, 0.0f } },
    { QVPlacement::Bottom, { 0.0f, -10.0f } },
    { QVPlacement::Left, { -10.0f, 0.0f } },
};
} // namespace

juce::Point<float> OrvaneCheckbox::getTitleOffset (int placement)
{
    // A linear search of the four rows; Centre and the corners find no row.
    for (const auto& row : titleOffsets)
        if (row.placement == placement)
            return row.offset;

    return {};
}

void OrvaneCheckbox::init (int newParamId, QVParameterDelegate* delegate, QVAssetManager* assets, juce::String newTitle,
                           QVPlacement::Placement titlePlacement)
{
    const juce::Image on = QVGraphics::LoadImage (assets, "checkbox_on.png");
    const juce::Image off = QVGraphics::LoadImage (assets, "checkbox_off.png");
    const juce::Image down = QVGraphics::LoadImage (assets, "checkbox_mousedown.png");

    // This uses the same sanitising and 0.5 threshold as setValue, so the first look matches later
    // updates.
    const float current = delegate != nullptr ? SanitiseValue (delegate->currentValueForParamId (newParamId)) : 0.0f;

    button.setImages (on, off, down);
    button.setState (current >= 0.5f);
    button.setDelegate (this);
    button.setPressed (false);
    addAndMakeVisible (button);

    setParamId (newParamId);
    setCallback (delegate);

    // An empty background image makes drawBackground draw nothing, so only the title goes into the
    // pre-rendered background.
    initBackgroundDrawing ({}, newTitle,
                           QVLabelProperties::ForWidgetTitle (QVGraphics::GetFont (assets, "fonts/overpass-regular.ttf", 24.0f),
                                                              24.0f, titlePlacement, getTitleOffset (titlePlacement)));

    if (getBounds().isEmpty())
        setSize (defaultSize, defaultSize);
}
