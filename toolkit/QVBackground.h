#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVDynamicImage.h"

#include <memory>

// Pre-renders everything that does not move into one image at twice the
// owner's size: a fill colour, an optional base picture stretched over it,
// what the delegate paints, then the background elements of every visible
// component below root. Subtrees of hidden components and of
// QVBackgroundLayer components are left out.
class QVBackground
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // g is already scaled by 2: draw in the owner's coordinates.
        virtual void paintBackground (juce::Graphics& g, float width, float height) = 0;
    };

    // Largest surface side in pixels; larger requests are clamped.
    static constexpr int maxSurfaceSide = 8192;

    QVBackground() = default;
    ~QVBackground() = default;

    // Renders root's subtree into a new (2 x width) by (2 x height) surface,
    // replacing the previous one. A size below one pixel (or not a number)
    // leaves no surface.
    void createImage (juce::Component* root, float width, float height);
    // The walk; x and y are the position of the components' parent
    // relative to root, in the owner's coordinates.
    static void paintLayer (juce::Array<juce::Component*> components, QVDynamicImage* surface, float x, float y);

    void setDelegate (Delegate* newDelegate) noexcept { delegate = newDelegate; }
    void setColour (juce::Colour newColour) noexcept { colour = newColour; }
    juce::Colour getColour() const noexcept { return colour; }
    void setBaseImage (const juce::Image& image) { baseImage = image; }

    // The latest rendering, or a null image before the first one.
    const juce::Image& getImage() const noexcept;
    QVDynamicImage* getSurface() const noexcept { return surface.get(); }

private:
    Delegate* delegate = nullptr;
    juce::Colour colour { 0xff7f7f7f };
    juce::Image baseImage;
    juce::Image emptyImage;
    std::unique_ptr<QVDynamicImage> surface;
    juce::Image* currentImage = nullptr;

    JUCE_DECLARE_NON_COPYABLE (QVBackground)
};
