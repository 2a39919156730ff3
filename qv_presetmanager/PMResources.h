#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The preset browser's compiled-in images and fonts (binary data built from
// artgen's drawings and the Overpass fonts). Images are drawn at half their
// pixel size.
class PMResources
{
public:
    // The image of that resource name, decoded at each call, or an invalid
    // image when there is no such resource or it does not decode.
    static juce::Image getImage(const char* name);

    // Overpass Regular and Overpass SemiBold at the given height; the default
    // font when the data does not make a typeface.
    static juce::Font regularFont(float height);
    static juce::Font semiBoldFont(float height);

    static constexpr const char* regularFontName = "temp12";
    static constexpr const char* semiBoldFontName = "temp26";

private:
    static juce::Font makeFont(const char* name, float height);
};
