#include "qv_presetmanager/PMResources.h"
#include <PMBinaryData.h>

const juce::Array<PMResources::ImageEntry>& PMResources::images()
{
    static const ImageEntry rows[] = {
        { "temp1", 96, 48 },  { "temp32", 96, 48 },  { "temp14", 96, 48 },  { "temp6", 96, 48 },
        { "temp31", 112, 48 }, { "temp29", 112, 48 }, { "temp16", 112, 48 }, { "temp33", 112, 48 },
        { "temp30", 112, 48 }, { "temp10", 144, 48 }, { "temp3", 144, 48 },  { "temp34", 106, 48 },
        { "temp18", 106, 48 }, { "temp5", 106, 48 },  { "temp2", 120, 48 },  { "temp11", 120, 48 },
        { "temp7", 136, 48 },  { "temp17", 136, 48 }, { "temp13", 36, 36 },  { "temp27", 36, 36 },
        { "temp9", 106, 14 },  { "temp19", 82, 14 },  { "temp28", 60, 14 },  { "temp4", 32, 32 },
        { "temp15", 32, 32 },  { "temp8", 32, 32 },   { "temp25", 32, 32 },  { "temp24", 32, 32 },
        { "temp23", 32, 32 },  { "temp21", 32, 32 },  { "temp22", 32, 32 },  { "temp20", 32, 32 },
        { "ok", 96, 48 },      { "ok_down", 96, 48 },   { "open", 96, 48 },    { "open_down", 96, 48 },
        { "open_off", 96, 48 }, { "replace", 96, 48 },  { "replace_down", 96, 48 },
    };
    static const juce::Array<ImageEntry> table(rows, (int) juce::numElementsInArray(rows));
    return table;
}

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
