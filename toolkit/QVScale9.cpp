/*
 * Cuts one image into corner, edge and fill pieces and stretches them over any rectangle.
 * cutThirds and cutHalves choose the size of the corner cells and hand it to cut, which copies
 * each piece out of the image. draw places the corners at a fixed size c, stretches the edges
 * between them and fills the middle with the centre pixel's colour. Each stretch goes through
 * QVDrawStretched.
 */
#include "toolkit/QVScale9.h"

#include <cmath>

void QVDrawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
{
    // Written as !(x > 0) so that NaN sizes are rejected as well as zero and negative ones.
    if (! image.isValid() || ! (target.getWidth() > 0.0f) || ! (target.getHeight() > 0.0f)
        || ! std::isfinite (target.getX()) || ! std::isfinite (target.getY())
        || ! std::isfinite (target.getWidth()) || ! std::isfinite (target.getHeight()))
        return;

    // Scaled first and translated afterwards, so the target's origin is not scaled. A 10x10 image
    // drawn into {5, 5, 20, 40} is scaled by 2 and 4, then moved by 5, 5.
    g.drawImageTransformed (image, juce::AffineTransform::scale (target.getWidth() / (float) image.getWidth(),
                                                                 target.getHeight() / (float) image.getHeight())
                                       .translated (target.getX(), target.getY()));
}

namespace
{
bool bigEnough (const juce::Image& image)
{
    return image.isValid() && image.getWidth() >= QVScale9::minImageWidth && image.getHeight() >= QVScale9::minImageHeight;
}

// A copy of part of the image, so the pieces do not keep the whole image
// alive through shared sub-images.
juce::Image piece (const juce::Image& image, int x, int y, int w, int h)
{
    // Pieces that run past the image are clipped to it, and a piece wholly outside it becomes a
    // null image.
    const auto area = juce::Rectangle<int> (x, y, w, h).getIntersection (image.getBounds());

    if (area.isEmpty())
        return {};

    return image.getClippedImage (area).createCopy();
}
} // namespace

QVScale9 QVScale9::cut (const juce::Image& image, int cw, int ch, int rightX, int bottomY)
{
    QVScale9 s;

    if (! bigEnough (image))
        return s;

    const int midX = image.getWidth() / 2;
    const int midY = image.getHeight() / 2;

    s.cornerWidth = (float) cw;
    s.cornerHeight = (float) ch;
    s.topLeft = piece (image, 0, 0, cw, ch);
    // For a 9-pixel-high image, midY is 4: the left slice covers rows 2 to 3 and the right slice
    // rows 3 to 4. The top and bottom slices cover columns midX - 1 to midX.
    s.leftEdge = piece (image, 0, midY - 2, cw, 2);
    s.bottomLeft = piece (image, 0, bottomY, cw, ch);
    s.topEdge = piece (image, midX - 1, 0, 2, ch);
    s.bottomEdge = piece (image, midX - 1, bottomY, 2, ch);
    s.topRight = piece (image, rightX, 0, cw, ch);
    s.rightEdge = piece (image, rightX, midY - 1, cw, 2);
    s.bottomRight = piece (image, rightX, bottomY, cw, ch);
    s.centreColour = image.getPixelAt (midX, midY);
    return s;
}

QVScale9 QVScale9::cutThirds (const juce::Image& image)
{
    // A 30x30 image gives 10x10 corners, with the right column and the bottom row starting at 20.
    const int cw = image.getWidth() / 3;
    const int ch = image.getHeight() / 3;
    return cut (image, cw, ch, 2 * cw, 2 * ch);
}

QVScale9 QVScale9::cutHalves (const juce::Image& image)
{
    const int hw = image.getWidth() / 2;
    const int hh = image.getHeight() / 2;
    // The four corners tile the image exactly: a 40x40 image gives 20x20 corners, with the right
    // and bottom ones starting at 20.
    return cut (image, hw, hh, hw, hh);
}

void QVScale9::draw (juce::Graphics& g, juce::Rectangle<float> bounds, float c) const
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // Corners are always drawn at c x c, whatever cornerWidth and cornerHeight hold. When w or h
    // is below 2c, the edge targets have negative sizes and QVDrawStretched skips them.
    QVDrawStretched (g, topLeft, { x, y, c, c });
    QVDrawStretched (g, topEdge, { x + c, y, w - 2 * c, c });
    QVDrawStretched (g, topRight, { x + w - c, y, c, c });
    QVDrawStretched (g, rightEdge, { x + w - c, y + c, c, h - 2 * c });
    QVDrawStretched (g, bottomRight, { x + w - c, y + h - c, c, c });
    QVDrawStretched (g, bottomEdge, { x + c, y + h - c, w - 2 * c, c });
    QVDrawStretched (g, bottomLeft, { x, y + h - c, c, c });
    QVDrawStretched (g, leftEdge, { x, y + c, c, h - 2 * c });

    const juce::Rectangle<float> middle (x + c, y + c, w - 2 * c, h - 2 * c);

    // The fill is only drawn when the middle has area left after the corners are taken out.
    if (middle.getWidth() > 0.0f && middle.getHeight() > 0.0f)
    {
        g.setColour (centreColour);
        g.fillRect (middle);
    }
}
