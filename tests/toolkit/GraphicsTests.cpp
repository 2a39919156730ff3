/*
 * Checks how QVGraphics turns archive entries into fonts and images, using small archives
 * assembled in memory by makeArchive. When TAMRO_DEFAULT_ARCHIVE is defined, it also checks the
 * shipped archive. GetFont falls back to the default sans-serif font at height 14 for any entry it
 * cannot turn into a typeface. A good entry stays cached so that later fonts share one typeface.
 * LoadImage decodes an entry once, reuses the decoded pixels on later loads, and leaves the entry
 * uncached.
 */
#include <gtest/gtest.h>

#include "toolkit/QVAssetManager.h"
#include "toolkit/QVGraphics.h"
#include "tests/toolkit/ArchiveFixtures.h"

using namespace archive_fixtures;

namespace
{
// A system font supplies real TrueType data; the tests that need it fall back or skip when the
// file is absent.
const juce::File dejaVuSans ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

std::string fileBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return std::string ((const char*) block.getData(), block.getSize());
}

// The fallback must be the default sans-serif font at height 14 and must still measure text.
void expectDefaultFont (const juce::Font& font, const char* what)
{
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << what;
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f) << what;
    // Usable: it measures text.
    EXPECT_GT (font.getStringWidthFloat ("Attack"), 0.0f) << what;
}

std::string pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return std::string ((const char*) out.getData(), out.getDataSize());
}
} // namespace

TEST (Graphics, GetFontFallsBackToTheDefaultFontOnBadEntries)
{
    // A fixed 64-byte pattern that is not font data.
    std::string garbage64 (64, '\0');
    for (size_t i = 0; i < garbage64.size(); ++i)
        garbage64[i] = (char) (i * 37 + 11);

    std::string truncated;
    if (dejaVuSans.existsAsFile())
        truncated = fileBytes (dejaVuSans).substr (0, 200);

    // Each bad entry fails in a different way: arbitrary bytes, a valid PNG under a font name, and
    // the first 200 bytes of a real font. Without the system font the truncated entry is a single
    // byte, so the archive still holds all three entries.
    const Bytes b = makeArchive ({ { "fonts/garbage.ttf", garbage64 },
                                   { "fonts/png.ttf", pngOf (juce::Image (juce::Image::ARGB, 2, 2, true)) },
                                   { "fonts/truncated.ttf", truncated.empty() ? std::string ("x") : truncated } });
    // Passing true makes MemoryInputStream keep its own copy of the archive bytes.
    QVAssetManager m (std::make_unique<juce::MemoryInputStream> (b.data(), b.size(), true));

    expectDefaultFont (QVGraphics::GetFont (m, "fonts/missing.ttf", false), "missing");
    expectDefaultFont (QVGraphics::GetFont (m, "fonts/garbage.ttf", false), "garbage");
    expectDefaultFont (QVGraphics::GetFont (m, "fonts/png.ttf", true), "png");
    expectDefaultFont (QVGraphics::GetFont (m, "fonts/truncated.ttf", false), "truncated");

    // An empty File gives a manager with no archive at all.
    QVAssetManager none (juce::File {});
    expectDefaultFont (QVGraphics::GetFont (none, "fonts/overpass-regular.ttf", false), "no archive");
}

TEST (Graphics, GetFontMakesTheArchivedTypefaceAndKeepsItLoaded)
{
    if (! dejaVuSans.existsAsFile())
        GTEST_SKIP() << "DejaVu Sans is not installed";

    const Bytes b = makeArchive ({ { "fonts/overpass-regular.ttf", fileBytes (dejaVuSans) } });
    QVAssetManager m (std::make_unique<juce::MemoryInputStream> (b.data(), b.size(), true));

    const juce::Font font = QVGraphics::GetFont (m, "fonts/overpass-regular.ttf", false);
    // The typeface name comes from the font data itself, not from the entry's name.
    EXPECT_EQ (font.getTypefaceName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_GT (font.getStringWidthFloat ("Release"), 0.0f);
    // The font entry stays cached after GetFont, unlike image entries.
    EXPECT_TRUE (m.isCached ("fonts/overpass-regular.ttf"));

    // Every font of the entry shares the one typeface made from it.
    const juce::Font again = QVGraphics::GetFont (&m, "fonts/overpass-regular.ttf", 20.0f);
    EXPECT_EQ (again.getTypefacePtr().get(), font.getTypefacePtr().get());
    EXPECT_FLOAT_EQ (again.getHeight(), 20.0f);
}

TEST (Graphics, LoadImageDecodesAndReleasesTheEntry)
{
    juce::Image source (juce::Image::ARGB, 6, 4, true);
    // A single opaque pixel in a transparent 6 x 4 image shows that decoding keeps both position
    // and colour.
    source.setPixelAt (1, 2, juce::Colour (0xff336699));

    const Bytes b = makeArchive ({ { "knob.png", pngOf (source) }, { "broken.png", "not a png" } });
    QVAssetManager m (std::make_unique<juce::MemoryInputStream> (b.data(), b.size(), true));

    const juce::Image loaded = QVGraphics::LoadImage (&m, "knob.png");
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getWidth(), 6);
    EXPECT_EQ (loaded.getPixelAt (1, 2).getARGB(), 0xff336699u);
    // Once decoded, the raw entry is not kept cached.
    EXPECT_FALSE (m.isCached ("knob.png"));

    // Decoded once: a second load shares the pixels of the first.
    const juce::Image again = QVGraphics::LoadImage (&m, "knob.png");
    // Equal pixel-data pointers mean the second load reused the first decode.
    EXPECT_EQ (again.getPixelData(), loaded.getPixelData());
    EXPECT_FALSE (m.isCached ("knob.png"));

    // A broken entry fails again on each load and is not left cached. A missing entry and a null
    // manager also give invalid images.
    EXPECT_FALSE (QVGraphics::LoadImage (&m, "broken.png").isValid());
    EXPECT_FALSE (QVGraphics::LoadImage (&m, "broken.png").isValid());
    EXPECT_FALSE (m.isCached ("broken.png"));
    EXPECT_FALSE (QVGraphics::LoadImage (&m, "missing.png").isValid());
    EXPECT_FALSE (QVGraphics::LoadImage (nullptr, "knob.png").isValid());
}

#ifdef TAMRO_DEFAULT_ARCHIVE
TEST (Graphics, DefaultArchiveHoldsTheFontsAndDoubleSizeImages)
{
    QVAssetManager m (juce::File (TAMRO_DEFAULT_ARCHIVE));
    // The ASSERT ends the test if the archive could not be opened or has no entries.
    ASSERT_GT (m.getNumEntries(), 0) << TAMRO_DEFAULT_ARCHIVE;

    struct FontCase { const char* entry; const char* family; const char* style; };
    const FontCase fonts[] = { { "fonts/overpass-regular.ttf", "Overpass", "Regular" },
                               { "fonts/overpass-semibold.ttf", "Overpass", "SemiBold" },
                               { "fonts/overpass-mono-semibold.ttf", "Overpass Mono", "SemiBold" } };

    for (const auto& f : fonts)
    {
        const juce::Font font = QVGraphics::GetFont (m, f.entry);
        EXPECT_EQ (font.getTypefaceName(), f.family) << f.entry;
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), f.style) << f.entry;
    }

    struct ImageCase { const char* name; int width, height; };
    const ImageCase images[] = { { "scale9_panel.png", 60, 60 },         { "scale9_tooltip_box.png", 60, 60 },
                                 { "fader_handle_vertical.png", 48, 24 }, { "fader_handle_horizontal.png", 24, 48 },
                                 { "led_off.png", 8, 8 },                 { "tamro/bg.png", 2048, 670 } };

    for (const auto& c : images)
    {
        const juce::Image image = QVGraphics::LoadImage (&m, c.name);
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }

    // Every knob image the knob widgets ask for.
    for (const char* size : { "XS", "S", "M", "L" })
        for (const char* part : { "front", "marks_grid", "marks_range-top-grid", "marks_range-top", "marks_range", "marks_top", "shadow" })
        {
            const juce::String name = juce::String ("knob_") + size + "_" + part + ".png";
            const juce::Image image = QVGraphics::LoadImage (&m, name.toRawUTF8());
            // The four sizes times seven parts give 28 names. Each image must load with an even
            // width and height.
            EXPECT_TRUE (image.isValid() && image.getWidth() % 2 == 0 && image.getHeight() % 2 == 0) << name;
        }
}
#endif
