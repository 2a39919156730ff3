/*
 * Fills the component with its background colour on each paint.
 */
#include "toolkit/ContentComponent.h"

void ContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}
