#include <gtest/gtest.h>

#include "qv_presetmanager/PMResources.h"

TEST(BrowserResources, EveryCompiledInImageDecodesAtItsSize)
{
    const auto& images = PMResources::images();
    EXPECT_EQ(images.size(), 39);
    for (const auto& entry : images)
    {
        const auto image = PMResources::getImage(entry.name);
        ASSERT_TRUE(image.isValid()) << entry.name;
        EXPECT_EQ(image.getWidth(), entry.width) << entry.name;
        EXPECT_EQ(image.getHeight(), entry.height) << entry.name;
        // Drawn, not blank.
        bool anyVisible = false;
        for (int y = 0; y < image.getHeight() && !anyVisible; ++y)
            for (int x = 0; x < image.getWidth() && !anyVisible; ++x)
                anyVisible = image.getPixelAt(x, y).getAlpha() > 0;
        EXPECT_TRUE(anyVisible) << entry.name;
    }
    EXPECT_FALSE(PMResources::getImage("temp12").isValid()) << "a font is not an image";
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
        glyphs.addLineOfText(font, "Warm Pad", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath(outline);
        EXPECT_FALSE(outline.isEmpty()) << font.getTypefaceName();
    }
    EXPECT_NE(fonts[0].getTypefaceName() + " " + fonts[0].getTypefaceStyle(),
              fonts[1].getTypefaceName() + " " + fonts[1].getTypefaceStyle())
        << "two different weights";
}
