// artgen: draws the editor's images and copies its fonts into a folder that
// qvapack turns into the asset archive.
//
//   artgen <output-folder> <font-folder>
//   artgen --browser <output-folder> <font-folder>
//
// The font folder (data/fonts, filled by scripts/setup.sh) must hold the
// Overpass fonts Overpass_400Regular.ttf, Overpass_600SemiBold.ttf and
// OverpassMono_600SemiBold.ttf; they are stored under the editor's font names.
// With --browser it draws the preset browser's images instead, one PNG file
// per image named as the plug-in's binary data names it (temp1 ... temp34, ok,
// open, replace and their pressed or disabled states).
// The output is the same on every run.

#include "ArtPainter.h"
#include "BrowserArt.h"

#include <iostream>

namespace
{
struct FontCopy
{
    const char* source;
    const char* entry;
};

const FontCopy fonts[] = {
    { "Overpass_400Regular.ttf", "fonts/overpass-regular.ttf" },
    { "Overpass_600SemiBold.ttf", "fonts/overpass-semibold.ttf" },
    { "OverpassMono_600SemiBold.ttf", "fonts/overpass-mono-semibold.ttf" },
};

int fail (const juce::String& message)
{
    std::cerr << "artgen: " << message << "\n";
    return 1;
}

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.isEmpty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Writes every image as a PNG file below out, named as the image is; 0, or
// the exit status after saying which file could not be written.
int writeAll (const juce::File& out, const std::vector<ArtImage>& art)
{
    for (const auto& a : art)
    {
        const juce::File target = out.getChildFile (a.name);
        target.getParentDirectory().createDirectory();
        target.deleteFile();
        juce::FileOutputStream stream (target);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (a.image, stream))
            return fail ("cannot write " + target.getFullPathName());
    }

    return 0;
}

int runBrowser (const juce::File& out, const juce::File& fontFolder)
{
    if (! out.createDirectory())
        return fail ("cannot create " + out.getFullPathName());

    auto semiBold = loadTypeface (fontFolder.getChildFile (fonts[1].source));

    if (semiBold == nullptr)
        return fail ("cannot read " + fontFolder.getChildFile (fonts[1].source).getFullPathName() + " (run scripts/setup.sh)");

    const BrowserArt painter (semiBold);
    const auto art = painter.paintAll();

    if (const int status = writeAll (out, art))
        return status;

    std::cout << "artgen: " << art.size() << " preset browser images in " << out.getFullPathName() << "\n";
    return 0;
}

int run (const juce::File& out, const juce::File& fontFolder)
{
    if (! out.createDirectory())
        return fail ("cannot create " + out.getFullPathName());

    for (const auto& f : fonts)
    {
        const juce::File source = fontFolder.getChildFile (f.source);
        const juce::File target = out.getChildFile (f.entry);

        if (! source.existsAsFile())
            return fail ("missing font " + source.getFullPathName() + " (run scripts/setup.sh)");

        if (! target.getParentDirectory().createDirectory() || ! source.copyFileTo (target))
            return fail ("cannot write " + target.getFullPathName());
    }

    auto regular = loadTypeface (fontFolder.getChildFile (fonts[0].source));
    auto bold = loadTypeface (fontFolder.getChildFile (fonts[1].source));

    if (regular == nullptr || bold == nullptr)
        return fail ("cannot read the fonts in " + fontFolder.getFullPathName());

    const ArtPainter painter (regular, bold);
    const auto art = painter.paintAll();

    if (const int status = writeAll (out, art))
        return status;

    std::cout << "artgen: " << art.size() << " images and " << juce::numElementsInArray (fonts) << " fonts in "
              << out.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const bool browser = argc > 1 && juce::String (argv[1]) == "--browser";
    const int first = browser ? 2 : 1;

    if (argc != first + 2)
    {
        std::cerr << "usage: artgen [--browser] <output-folder> <font-folder>\n";
        return 2;
    }

    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File out = cwd.getChildFile (argv[first]);
    const juce::File fontFolder = cwd.getChildFile (argv[first + 1]);

    const int result = browser ? runBrowser (out, fontFolder) : run (out, fontFolder);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
