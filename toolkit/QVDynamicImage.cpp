/*
 * Keeps one ARGB image with a read-write BitmapData held open for its whole life, so the pixel
 * methods write straight into its memory. setColour stores the premultiplied form that setPixel
 * (x, y) hands to the current filter. Until setColour is first called, that form is 0.
 */
#include "toolkit/QVDynamicImage.h"

#include <cmath>
#include <cstring>

void DefaultPixelFilter::apply (unsigned int* pixel, unsigned int colour)
{
    *pixel = colour;
}

QVDynamicImage::QVDynamicImage (int w, int h)
    : filter (std::make_unique<DefaultPixelFilter>()),
      width (juce::jmax (1, w)),
      height (juce::jmax (1, h))
{
    image = std::make_unique<juce::Image> (juce::Image::ARGB, width, height, true, juce::NativeImageType());
    reopenBitmap();
}

QVDynamicImage::~QVDynamicImage()
{
    // The bitmap data is released before the image it was opened on.
    bitmap.reset();
    image.reset();
}

void QVDynamicImage::reopenBitmap()
{
    bitmap.reset();
    bitmap = std::make_unique<juce::Image::BitmapData> (*image, juce::Image::BitmapData::readWrite);
}

void QVDynamicImage::clearSurface()
{
    // Rows are cleared one at a time through their line pointers, each for width times 4 bytes.
    // All-zero bytes are transparent black.
    for (int y = 0; y < height; ++y)
        std::memset (bitmap->getLinePointer (y), 0, (size_t) width * 4);
}

void QVDynamicImage::fadeSurface (int alphaStep, int colourStep)
{
    auto lower = [] (juce::uint8& byte, int step)
    {
        // Clamped at both ends: alpha 20 with a step of 30 becomes 0, and a negative step raises
        // bytes up to at most 255.
        byte = (juce::uint8) juce::jlimit (0, 255, (int) byte - step);
    };

    for (int y = 0; y < height; ++y)
    {
        auto* p = bitmap->getLinePointer (y);

        for (int x = 0; x < width; ++x, p += 4)
            for (int i = 0; i < 4; ++i)
                lower (p[i], i == juce::PixelARGB::indexA ? alphaStep : colourStep);
    }
}

void QVDynamicImage::setPixelFilter (QVPixelFilter* newFilter)
{
    if (newFilter != nullptr)
        filter.reset (newFilter);
}

unsigned int QVDynamicImage::Premultiply (unsigned int argb) noexcept
{
    const double a = (double) ((argb >> 24) & 0xff) / 255.0;

    auto toByte = [] (double v) -> unsigned int
    {
        if (v <= 0.0)
            return 0;
        if (v >= 1.0)
            return 255;
        return (unsigned int) std::lround (v * 255.0);
    };

    const unsigned int r = toByte ((double) ((argb >> 16) & 0xff) / 255.0 * a);
    const unsigned int g = toByte ((double) ((argb >> 8) & 0xff) / 255.0 * a);
    const unsigned int b = toByte ((double) (argb & 0xff) / 255.0 * a);
    // Alpha is kept as is. For 0x80ff0000, a = 128 / 255, so red becomes round(255 * 128 / 255) =
    // 128, giving 0x80800000.
    return (argb & 0xff000000u) | (r << 16) | (g << 8) | b;
}

void QVDynamicImage::setColour (unsigned int argb)
{
    colour = argb;
    pixel = Premultiply (argb);
}

void QVDynamicImage::setPixel (int x, int y, unsigned int argb)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;

    filter->apply (reinterpret_cast<unsigned int*> (bitmap->getPixelPointer (x, y)), argb);
}

void QVDynamicImage::setPixel (int x, int y)
{
    setPixel (x, y, pixel);
}
