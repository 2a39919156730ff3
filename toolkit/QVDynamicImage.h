#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

// Decides how a colour is written into one pixel of a QVDynamicImage.
class QVPixelFilter
{
public:
    virtual ~QVPixelFilter() = default;
    virtual void apply (unsigned int* pixel, unsigned int colour) = 0;
};

// Writes the colour unchanged.
class DefaultPixelFilter : public QVPixelFilter
{
public:
    void apply (unsigned int* pixel, unsigned int colour) override;
};

// An ARGB drawing surface that can be drawn on with juce::Graphics and also
// written pixel by pixel. Sizes below one pixel become one pixel.
class QVDynamicImage
{
public:
    QVDynamicImage (int width, int height);
    virtual ~QVDynamicImage();

    virtual void clearSurface();
    // Lowers every colour byte by colourStep and every alpha byte by
    // alphaStep, each stopping at 0.
    virtual void fadeSurface (int alphaStep, int colourStep);
    // Takes ownership; null keeps the current filter.
    virtual void setPixelFilter (QVPixelFilter* newFilter);
    // Stores the colour and its premultiplied form for setPixel (x, y).
    virtual void setColour (unsigned int argb);
    // Coordinates outside the surface are ignored.
    virtual void setPixel (int x, int y, unsigned int argb);
    virtual void setPixel (int x, int y);

    // Opens direct pixel access again, e.g. after drawing with a Graphics.
    void reopenBitmap();

    juce::Image& getImage() noexcept { return *image; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    unsigned int getColour() const noexcept { return colour; }
    unsigned int getPremultipliedColour() const noexcept { return pixel; }

    // The premultiplied form of an ARGB colour, as setColour computes it.
    static unsigned int Premultiply (unsigned int argb) noexcept;

private:
    std::unique_ptr<QVPixelFilter> filter;
    unsigned int colour = 0xffffffff;
    unsigned int pixel = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<juce::Image> image;
    std::unique_ptr<juce::Image::BitmapData> bitmap;

    JUCE_DECLARE_NON_COPYABLE (QVDynamicImage)
};
