#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a box (a title, a tooltip) goes relative to its target box.
struct QVPlacement
{
    enum Placement : juce::int32
    {
        Top = 0,
        Right = 1,
        Bottom = 2,
        Left = 3,
        TopLeft = 4,
        TopRight = 5,
        BottomLeft = 6,
        BottomRight = 7,
        Centre = 8
    };

    // The text justification that goes with a placement: the text leans
    // towards the target. Values outside the nine give centred.
    static juce::Justification getJustification (juce::int32 placement);
};

// How a widget's title is placed and drawn in the pre-rendered background.
// Only placement, textColour, offset, font and fontHeight are read when
// drawing; the other fields are carried along for the widgets that set them.
struct QVLabelProperties
{
    juce::int32 placement = QVPlacement::Bottom;
    juce::Colour textColour { 0xff020202 };
    juce::Colour secondColour { 0xff020202 };
    juce::Colour thirdColour { 0xff020202 };
    juce::int32 fourthValue = 0;
    juce::int32 fifthValue = 0;
    float sixthValue = 0.0f;
    float seventhValue = 3.0f;
    juce::Point<float> offset;
    juce::Font font { 18.0f };
    float fontHeight = 18.0f;

    // The title record of the parameter widgets: all three colours dark grey
    // 0xff4a4a4a, the font at fontHeight, the given placement and offset.
    static QVLabelProperties ForWidgetTitle (const juce::Font& font, float fontHeight, juce::int32 placement,
                                             juce::Point<float> offset);
};
