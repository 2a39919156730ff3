#pragma once

#include <juce_graphics/juce_graphics.h>

// A frame cut from one image into nine pieces and stretched to any size:
// four corner cells, four 2-pixel edge slices taken across the middle of
// the image, and the centre pixel's colour as the fill. Used by the panels,
// the tooltip bubble and the popup boxes.
class QVScale9
{
public:
    // Images smaller than this give no pieces (their slices would start
    // outside the image): at least 3 pixels wide and 4 high.
    static constexpr int minImageWidth = 3;
    static constexpr int minImageHeight = 4;

    // Corners of a third of the image (whole pixels): corner width W/3,
    // corner height H/3. The left edge slice starts at row H/2 - 2, the
    // right one a row lower.
    static QVScale9 cutThirds (const juce::Image& image);
    // Corners of half the image each, as the popup boxes are cut.
    static QVScale9 cutHalves (const juce::Image& image);

    // True when the pieces were cut (the image was present and big enough).
    bool hasPieces() const noexcept { return topLeft.isValid(); }

    // Draws the frame into bounds with c x c corners, in this order:
    // top-left, top edge, top-right, right edge, bottom-right, bottom edge,
    // bottom-left, left edge, then the middle filled with the centre colour.
    // Each piece is stretched to its target; null pieces and empty targets
    // are skipped.
    void draw (juce::Graphics& g, juce::Rectangle<float> bounds, float c) const;

    juce::Colour centreColour { 0 };
    juce::Image topEdge, leftEdge, rightEdge, bottomEdge;
    juce::Image topLeft, topRight, bottomLeft, bottomRight;
    float cornerWidth = 0.0f;
    float cornerHeight = 0.0f;

private:
    // Corner cells of cw x ch; the right column starts at x rightX, the
    // bottom row at y bottomY.
    static QVScale9 cut (const juce::Image& image, int cw, int ch, int rightX, int bottomY);
};

// Draws image stretched to fill target (scaled by target width / image
// width and target height / image height). Null images and empty or
// non-finite targets draw nothing.
void QVDrawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target);
