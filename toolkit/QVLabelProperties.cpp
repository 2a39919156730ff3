#include "toolkit/QVLabelProperties.h"

juce::Justification QVPlacement::getJustification (juce::int32 placement)
{
    switch (placement)
    {
        case Top:         return juce::Justification::centredBottom;
        case Right:       return juce::Justification::centredLeft;
        case Bottom:      return juce::Justification::centredTop;
        case Left:        return juce::Justification::centredRight;
        case TopLeft:     return juce::Justification::bottomLeft;
        case TopRight:    return juce::Justification::bottomRight;
        case BottomLeft:  return juce::Justification::topLeft;
        case BottomRight: return juce::Justification::topRight;
        default:          return juce::Justification::centred;
    }
}
