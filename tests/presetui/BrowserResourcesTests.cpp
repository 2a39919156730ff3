/*
 * Checks the preset browser's compiled-in resources through PMResources. Each image named in the
 * table must decode at its listed pixel size and have at least one pixel that is not fully
 * transparent, while names that are not images must give an invalid image. Both fonts must render
 * glyph outlines at the requested height, and they must differ in family name or style.
 */
#include <gtest/gtest.h>

#include "qv_presetmanager/PMResources.h"

#include <iterator>

namespace
{
struct ImageEntry
{
    const char* name;  // the resource name
    int width;         // pixels
    int height;
};

// Every compiled-in image with its pixel size, one row per image.
const ImageEntry images[] = {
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
} // namespace

TEST(BrowserResources, EveryCompiledInImageDecodesAtItsSize)
{
    // Guards the table itself: adding or dropping a row without updating this count fails here.
    EXPECT_EQ(std::size(images), 39u);
    for (const auto& entry : images)
    {
        const auto image = PMResources::getImage(entry.name);
        ASSERT_TRUE(image.isValid()) << entry.name;
        EXPECT_EQ(image.getWidth(), entry.width) << entry.name;
        EXPECT_EQ(image.getHeight(), entry.height) << entry.name;
        // Drawn, not blank.
        bool anyVisible = false;
        // Stops at the first pixel with alpha above zero; only an image with no such pixel fails.
        for (int y = 0; y < image.getHeight() && !anyVisible; ++y)
            for (int x = 0; x < image.getWidth() && !anyVisible; ++x)
                anyVisible = image.getPixelAt(x, y).getAlpha() > 0;
        EXPECT_TRUE(anyVisible) << entry.name;
    }
    EXPECT_FALSE(PMResources::getImage("temp12").isValid()) << "a font is not an image";
    // A name with no resource behind it is invalid as well.
    EXPECT_FALSE(PMResources::getImage("temp99").isValid());
}

TEST(BrowserResources, BothFontsAreUsableOverpassTypefaces)
{
    const juce::Font fonts[] = { PMResources::regularFont(16.0f), PMResources::semiBoldFont(16.0f) };
    for (const auto& font : fonts)
    {
        EXPECT_TRUE(font.getTypefaceName().startsWith("Overpass")) << font.getTypefaceName();
        EXPECT_FLOAT_EQ(font.getHeight(), 16.0f);
        // Usable: its glyphs have outlines.
        juce::GlyphArrangement glyphs;
        // An empty outline would mean the typeface gave no glyph shapes for these characters.
        glyphs.addLineOfText(font, "Warm Pad", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath(outline);
        EXPECT_FALSE(outline.isEmpty()) << font.getTypefaceName();
    }
    // Name and style are joined, so two styles of one family still count as different.
    EXPECT_NE(fonts[0].getTypefaceName() + " " + fonts[0].getTypefaceStyle(),
              fonts[1].getTypefaceName() + " " + fonts[1].getTypefaceStyle())
        << "two different weights";
}
