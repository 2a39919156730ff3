/*
 * Maps title placements to text justification, and builds the title settings the parameter widgets
 * share.
 */
#include "toolkit/QVLabelProperties.h"

juce::Justification QVPlacement::getJustification (juce::int32 placement)
{
    switch (placement)
    {
        // The text leans toward the target: a title above its target hugs its own bottom edge, one
        // to the right hugs its left edge.
        case Top:         return juce::Justification::centredBottom;
        case Right:       return juce::Justification::centredLeft;
        case Bottom:      return juce::Justification::centredTop;
        case Left:        return juce::Justification::centredRight;
        case TopLeft:     return juce::Justification::bottomLeft;
        case TopRight:    return juce::Justification::bottomRight;
        case BottomLeft:  return juce::Justification::topLeft;
        case BottomRight: return juce::Justification::topRight;
        // Centre and any unknown value both end here.
        default:          return juce::Justification::centred;
    }
}

QVLabelProperties QVLabelProperties::ForWidgetTitle (const juce::Font& titleFont, float height, juce::int32 titlePlacement,
                                                     juce::Point<float> titleOffset)
{
    const juce::Colour darkGrey (0xff4a4a4a);
    QVLabelProperties p;
    p.placement = titlePlacement;
    p.textColour = p.secondColour = p.thirdColour = darkGrey;
    p.fourthValue = p.fifthValue = 0;
    p.sixthValue = 0.0f;
    p.seventhValue = 3.0f;
    p.offset = titleOffset;
    p.font = titleFont;
    // The copied font and fontHeight both take the same height, so they agree.
    p.font.setHeight (height);
    p.fontHeight = height;
    return p;
}
