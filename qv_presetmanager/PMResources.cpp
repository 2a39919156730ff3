#include "qv_presetmanager/PMResources.h"
#include <PMBinaryData.h>

juce::Image PMResources::getImage(const char* name)
{
    int size = 0;
    const char* data = PMBinaryData::getNamedResource(name, size);
    if (data == nullptr || size <= 0)
        return {};
    // Decoded afresh rather than through juce::ImageCache: the cache runs a
    // timer that is still running when a host closes the plug-in, and JUCE
    // then deletes it on the host's thread. The pictures are small.
    return juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
}

juce::Font PMResources::makeFont(const char* name, float height)
{
    int size = 0;
    const char* data = PMBinaryData::getNamedResource(name, size);
    juce::Typeface::Ptr face;
    if (data != nullptr && size > 0)
        face = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    juce::Font font = face != nullptr ? juce::Font(face) : juce::Font(14.0f);
    font.setHeight(height);
    return font;
}

juce::Font PMResources::regularFont(float height)
{
    return makeFont(regularFontName, height);
}

juce::Font PMResources::semiBoldFont(float height)
{
    return makeFont(semiBoldFontName, height);
}
