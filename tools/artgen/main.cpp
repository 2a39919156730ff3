// artgen: draws the editor's images and copies its fonts into a folder that
// qvapack turns into the asset archive.
//
//   artgen <output-folder> [font-folder]
//
// The font folder (default /usr/share/fonts/truetype/dejavu, Debian's
// fonts-dejavu-core) must hold DejaVuSans.ttf, DejaVuSans-Bold.ttf and
// DejaVuSansMono-Bold.ttf; they are stored under the editor's font names.
// The output is the same on every run.

#include "ArtPainter.h"

#include <iostream>

namespace
{
struct FontCopy
{
    const char* source;
    const char* entry;
};

const FontCopy fonts[] = {
    { "DejaVuSans.ttf", "fonts/overpass-regular.ttf" },
    { "DejaVuSans-Bold.ttf", "fonts/overpass-semibold.ttf" },
    { "DejaVuSansMono-Bold.ttf", "fonts/overpass-mono-semibold.ttf" },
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

int run (const juce::File& out, const juce::File& fontFolder)
{
    if (! out.createDirectory())
        return fail ("cannot create " + out.getFullPathName());

    for (const auto& f : fonts)
    {
        const juce::File source = fontFolder.getChildFile (f.source);
        const juce::File target = out.getChildFile (f.entry);

        if (! source.existsAsFile())
            return fail ("missing font " + source.getFullPathName() + " (install fonts-dejavu-core)");

        if (! target.getParentDirectory().createDirectory() || ! source.copyFileTo (target))
            return fail ("cannot write " + target.getFullPathName());
    }

    auto regular = loadTypeface (fontFolder.getChildFile (fonts[0].source));
    auto bold = loadTypeface (fontFolder.getChildFile (fonts[1].source));

    if (regular == nullptr || bold == nullptr)
        return fail ("cannot read the fonts in " + fontFolder.getFullPathName());

    const ArtPainter painter (regular, bold);
    int written = 0;

    for (const auto& art : painter.paintAll())
    {
        const juce::File target = out.getChildFile (art.name);
        target.getParentDirectory().createDirectory();
        target.deleteFile();
        juce::FileOutputStream stream (target);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (art.image, stream))
            return fail ("cannot write " + target.getFullPathName());

        ++written;
    }

    std::cout << "artgen: " << written << " images and " << juce::numElementsInArray (fonts) << " fonts in "
              << out.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: artgen <output-folder> [font-folder]\n";
        return 2;
    }

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File fontFolder = juce::File::getCurrentWorkingDirectory().getChildFile (
        argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu");

    const int result = run (out, fontFolder);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
