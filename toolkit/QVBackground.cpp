/*
 * Renders the editor's static backdrop into one surface at twice the logical size. createImage
 * fills the background colour, scales in the base image, lets the delegate paint in logical units,
 * and then walks the component tree through paintLayer. Each visible background element draws
 * itself there at doubled coordinates. getImage returns the result, or an empty image when no
 * surface exists.
 */
#include "toolkit/QVBackground.h"

#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVBackgroundLayer.h"

#include <cmath>

namespace
{
// Pixels for one doubled side: truncated, 0 when below one pixel or NaN.
int surfaceSide (float size)
{
    const float doubled = 2.0f * size;

    // Written as a negated comparison, the test also sends NaN to 0. For example, a width of 300.4
    // doubles to 600.8, which gives 600 pixels.
    if (! (doubled >= 1.0f))
        return 0;

    return doubled >= (float) QVBackground::maxSurfaceSide ? QVBackground::maxSurfaceSide : (int) doubled;
}
} // namespace

void QVBackground::createImage (juce::Component* root, float width, float height)
{
    // The old surface is dropped first, so a size that yields no pixels leaves getImage returning
    // the empty image.
    currentImage = nullptr;
    surface.reset();

    const int w = surfaceSide (width);
    const int h = surfaceSide (height);

    if (w == 0 || h == 0)
        return;

    surface = std::make_unique<QVDynamicImage> (w, h);

    {
        juce::Graphics g (surface->getImage());
        g.fillAll (colour);

        // The base image is stretched to fill the doubled surface exactly, whatever its own pixel
        // size.
        if (baseImage.isValid())
            g.drawImageTransformed (baseImage,
                                    juce::AffineTransform::scale (2.0f * width / (float) baseImage.getWidth(),
                                                                  2.0f * height / (float) baseImage.getHeight()));

        if (delegate != nullptr)
        {
            // The saved state confines the 2x scale to the delegate's painting.
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            delegate->paintBackground (g, width, height);
        }

        if (root != nullptr)
            paintLayer (root->getChildren(), surface.get(), 0.0f, 0.0f);
    }

    // g has gone out of scope by this point, so all of its drawing is finished before the bitmap
    // is reopened.
    surface->reopenBitmap();
    currentImage = &surface->getImage();
}

void QVBackground::paintLayer (juce::Array<juce::Component*> components, QVDynamicImage* surface, float x, float y)
{
    for (auto* c : components)
    {
        if (c == nullptr)
            continue;

        const float cx = x + (float) c->getX();
        const float cy = y + (float) c->getY();

        // Positions accumulate down the tree and are doubled to match the surface's pixels.
        // Invisible elements are not drawn.
        if (auto* element = dynamic_cast<QVBackgroundElement*> (c))
            if (c->isVisible())
                element->drawExternalBackground (c, 2.0f * cx, 2.0f * cy, surface);

        // A background layer's own element is drawn, but its children are not walked here.
        // Invisible components are skipped together with their whole subtrees.
        if (dynamic_cast<QVBackgroundLayer*> (c) != nullptr)
            continue;

        if (c->isVisible())
            paintLayer (c->getChildren(), surface, cx, cy);
    }
}

const juce::Image& QVBackground::getImage() const noexcept
{
    return (surface != nullptr && currentImage != nullptr) ? *currentImage : emptyImage;
}
