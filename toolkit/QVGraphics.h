#pragma once

#include <juce_graphics/juce_graphics.h>

class QVAssetManager;

// Fonts and images from the asset archive.
class QVGraphics
{
public:
    // A font of height 14 made from the TrueType entry name. The entry and
    // its typeface stay loaded for the manager's lifetime, so every font of
    // one entry shares one typeface. A missing entry, or data that is not a
    // usable scalable font, gives a default juce::Font(). The flag is unused.
    static juce::Font GetFont (QVAssetManager& manager, const char* name, bool = false);

    // GetFont at the given height; a null manager gives the default font.
    static juce::Font GetFont (QVAssetManager* manager, const char* name, float height);

    // Loads the image entry name, decodes it and unloads the entry at once;
    // the decoded image is kept for the manager's lifetime and shared by
    // every later call for that name (callers never draw into it). A missing
    // or undecodable entry (or a null manager) gives a null image.
    static juce::Image LoadImage (QVAssetManager* manager, const char* name);

    // Draws the whole image turned by angle (radians, clockwise) about its
    // centre and scaled uniformly to r's width, its top-left corner at r's.
    // r's height is not used. A null image or an empty r draws nothing.
    static void DrawRotatedImageInRect (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r,
                                        float angle);

    // True when FreeType accepts the bytes as a scalable face with glyphs and
    // a non-degenerate height. Typefaces must never be made from anything else.
    static bool IsUsableFontData (const void* data, size_t size);
};
