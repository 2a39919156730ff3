#pragma once

#include <juce_graphics/juce_graphics.h>

// A cleared image of twice the given point size and a Graphics that draws in
// points: every image of the art is made at twice the size it is shown.
struct ArtCanvas
{
    ArtCanvas (float width, float height)
        : image (juce::Image::ARGB, juce::roundToInt (2.0f * width), juce::roundToInt (2.0f * height), true),
          g (image)
    {
        g.addTransform (juce::AffineTransform::scale (2.0f));
    }

    juce::Image image;
    juce::Graphics g;
};

// One drawn image and the name it is stored under.
struct ArtImage
{
    juce::String name;
    juce::Image image;
};
