/*
 * Shows a popup over a host component and takes it away again. present adds an optional plate
 * first and then the popup as children of the host. dismiss, or a click that reaches the plate,
 * removes both. Each layout stretches the plate over the whole host and re-renders the popup's
 * background image, passing the popup itself to createImage. paint only draws that stored image,
 * and the box image decides whether paintBackground draws a scale-9 frame or a flat fill.
 */
#include "toolkit/QVPopupView.h"

void QVPlateView::mouseDown (const juce::MouseEvent&)
{
    if (delegate != nullptr)
        delegate->plateViewClick (this);
}

void QVPlateView::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

QVPopupView::QVPopupView()
{
    background.setColour (juce::Colour (0xff7f7f7f));
}

QVPopupView::~QVPopupView()
{
    // Leave the host clean: neither the plate nor the popup may outlive
    // their membership of it.
    if (auto* parent = plate.getParentComponent())
        parent->removeChildComponent (&plate);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void QVPopupView::present()
{
    if (host == nullptr)
        return;

    if (usePlate)
    {
        // addChildComponent does not make a child visible, so visibility is set first; adding the
        // plate before the popup keeps the popup above it.
        plate.setVisible (true);
        host->addChildComponent (plate);
        plate.toFront (false);
    }

    setVisible (true);
    host->addChildComponent (this);
    toFront (false);
    // Called directly because being added to the host need not change the popup's size, yet the
    // plate must cover the host's current size and the background image must exist before the
    // first paint.
    resized();
    repaint();
}

void QVPopupView::dismiss()
{
    if (auto* parent = getParentComponent())
    {
        // The plate is only removed from the popup's own parent, so a plate left under some other
        // component stays where it is.
        if (usePlate && plate.getParentComponent() == parent)
            parent->removeChildComponent (&plate);

        parent->removeChildComponent (this);
    }
}

void QVPopupView::plateViewClick (QVPlateView*)
{
    dismiss();
}

void QVPopupView::resized()
{
    if (host != nullptr)
        plate.setBounds (0, 0, host->getWidth(), host->getHeight());

    // The background is re-rendered on every layout, so a size change always redraws the box at
    // the new size.
    background.createImage (this, (float) getWidth(), (float) getHeight());
}

void QVPopupView::paintRenderedBackground (juce::Graphics& g)
{
    const juce::Image& image = background.getImage();

    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
}

void QVPopupView::paint (juce::Graphics& g)
{
    paintRenderedBackground (g);
}

void QVPopupView::paintBackground (juce::Graphics& g, float width, float height)
{
    if (! box.hasPieces())
    {
        // Without a box, centreColour is the transparent initial value unless an earlier box image
        // set it.
        g.setColour (centreColour);
        g.fillRect (0.0f, 0.0f, width, height);
        return;
    }

    box.draw (g, { 0.0f, 0.0f, width, height }, cornerSize);
}

void QVPopupView::setBoxImage (const juce::Image& image)
{
    const bool usable = image.isValid() && image.getWidth() >= minBoxImageSide && image.getHeight() >= minBoxImageSide;
    box = usable ? QVScale9::cutHalves (image) : QVScale9();

    if (box.hasPieces())
    {
        // Corners are a quarter of the image width, with the width halved as an integer first: a
        // 40 or 41 pixel wide image gives a cornerSize of 10.
        cornerSize = (float) (image.getWidth() / 2) * 0.5f;
        centreColour = box.centreColour;
    }
    else
    {
        // centreColour is left as it was, so an earlier box's fill colour survives a later missing
        // image.
        cornerSize = plainCornerSize;
    }
}
