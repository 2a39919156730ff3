#include "toolkit/OrvanePlate.h"

#include "toolkit/QVGraphics.h"

void OrvanePlate::init (QVAssetManager* assets)
{
    setInterceptsMouseClicks (false, false);
    setPanelImage (QVGraphics::LoadImage (assets, panelImageName));
}

void OrvanePlate::setPanelImage (const juce::Image& panel)
{
    frame = QVScale9::cutThirds (panel);
}

void OrvanePlate::drawTitle (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> offset)
{
    if (drawTitleText)
        QVBackgroundElement::drawTitle (g, bounds, offset);
}

void OrvanePlate::drawBackground (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> offset)
{
    // As with every background element, bounds carries the size and offset
    // the position on the surface, so a plate inside a moved container
    // still lands under its widgets.
    if (drawPanel)
        frame.draw (g, bounds.withPosition (offset), frame.cornerWidth);
}
