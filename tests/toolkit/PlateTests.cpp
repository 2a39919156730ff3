/*
 * Checks how panel art is cut into nine pieces, and how the plate draws those pieces, its title
 * and its hit-testing. coordinateImage encodes each pixel's position in its colour, so originOf
 * tells where a cut piece was taken from. ninePatch gives the top-left corner and the middle their
 * own colours over blue, so rendered output shows which piece landed where. render draws
 * background then title into a transparent image. The last test, built only with the default
 * archive, renders a whole component tree through the background into its doubled surface.
 */
#include <gtest/gtest.h>

#include "toolkit/OrvanePlate.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVBackground.h"
#include "toolkit/QVScale9.h"

namespace
{
// Every pixel tells where it came from: red = x, green = y.
juce::Image coordinateImage (int w, int h)
{
    // Red holds x and green holds y, so positions are decoded uniquely for images up to 256 pixels
    // on a side; blue is fixed at 0x80.
    juce::Image image (juce::Image::ARGB, w, h, false);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) x, (juce::uint8) y, (juce::uint8) 0x80));

    return image;
}

struct Origin
{
    int x, y;
};

Origin originOf (const juce::Image& piece)
{
    // The top-left pixel of a piece is the source pixel where its cut began.
    const auto c = piece.getPixelAt (0, 0);
    return { c.getRed(), c.getGreen() };
}

// Each corner, edge and the middle of the frame in its own colour.
juce::Image ninePatch (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    // Filling everything blue first makes every edge and the three other corners blue; only the
    // top-left corner and the middle get their own colours.
    image.clear ({ 0, 0, w, h }, juce::Colours::blue);            // edges
    image.clear ({ 0, 0, w / 3, h / 3 }, juce::Colours::red);     // top-left
    image.clear ({ w / 3, h / 3, w / 3, h / 3 }, juce::Colours::lime); // middle
    return image;
}

juce::Image render (OrvanePlate& plate, int w, int h, juce::Rectangle<float> rect, juce::Point<float> at)
{
    juce::Image out (juce::Image::ARGB, w, h, true);
    juce::Graphics g (out);
    plate.drawBackground (g, rect, at);
    plate.drawTitle (g, rect, at);
    return out;
}
} // namespace

TEST (Plate, SixtyPixelPanelIsCutIntoThirdsWithMiddleSlices)
{
    // Corners are a third of each side, 60 / 3 = 20. Edges are 2-pixel strips from the middle of
    // each side, and the centre colour is taken from pixel (30, 30).
    const auto s = QVScale9::cutThirds (coordinateImage (60, 60));

    EXPECT_EQ (s.cornerWidth, 20.0f);
    EXPECT_EQ (s.cornerHeight, 20.0f);

    struct Row
    {
        const char* name;
        const juce::Image& piece;
        int x, y, w, h;
    };
    // The strips are not symmetric: the left edge starts at y 28 but the right edge at y 29.
    const Row rows[] = {
        { "top-left", s.topLeft, 0, 0, 20, 20 },      { "left edge", s.leftEdge, 0, 28, 20, 2 },
        { "bottom-left", s.bottomLeft, 0, 40, 20, 20 }, { "top edge", s.topEdge, 29, 0, 2, 20 },
        { "bottom edge", s.bottomEdge, 29, 40, 2, 20 }, { "top-right", s.topRight, 40, 0, 20, 20 },
        { "right edge", s.rightEdge, 40, 29, 20, 2 },  { "bottom-right", s.bottomRight, 40, 40, 20, 20 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        EXPECT_EQ (r.piece.getWidth(), r.w);
        EXPECT_EQ (r.piece.getHeight(), r.h);
        EXPECT_EQ (originOf (r.piece).x, r.x);
        EXPECT_EQ (originOf (r.piece).y, r.y);
    }

    EXPECT_EQ (s.centreColour, juce::Colour ((juce::uint8) 30, (juce::uint8) 30, (juce::uint8) 0x80));
}

TEST (Plate, PopupBoxesAreCutIntoHalves)
{
    // Corners take half of each side, so 40 x 30 gives 20 x 15; the centre colour comes from pixel
    // (20, 15).
    const auto s = QVScale9::cutHalves (coordinateImage (40, 30));

    EXPECT_EQ (s.cornerWidth, 20.0f);
    EXPECT_EQ (s.cornerHeight, 15.0f);
    EXPECT_EQ (originOf (s.leftEdge).y, 13);
    EXPECT_EQ (originOf (s.rightEdge).x, 20);
    EXPECT_EQ (originOf (s.rightEdge).y, 14);
    EXPECT_EQ (originOf (s.topEdge).x, 19);
    EXPECT_EQ (originOf (s.bottomRight).x, 20);
    EXPECT_EQ (originOf (s.bottomRight).y, 15);
    EXPECT_EQ (s.centreColour, juce::Colour ((juce::uint8) 20, (juce::uint8) 15, (juce::uint8) 0x80));
}

TEST (Plate, CornersAreDrawnSquareOfTheCornerWidthAndTheMiddleIsFilled)
{
    OrvanePlate plate;
    // Integer division gives 61 / 3 = 20 and 47 / 3 = 15, so the corners are 20 x 15.
    plate.setPanelImage (ninePatch (61, 47));
    EXPECT_EQ (plate.getFrame().cornerWidth, 20.0f);
    EXPECT_EQ (plate.getFrame().cornerHeight, 15.0f);

    // The plate covers 80 x 60 from the offset (10, 10), so its last pixel is (89, 69).
    const auto out = render (plate, 100, 100, { 0, 0, 80, 60 }, { 10, 10 });

    EXPECT_EQ (out.getPixelAt (10, 10), juce::Colours::red);  // top-left corner from (10, 10) ...
    EXPECT_EQ (out.getPixelAt (29, 29), juce::Colours::red);  // ... 20 x 20, though the cell is 20 x 15
    EXPECT_EQ (out.getPixelAt (30, 15), juce::Colours::blue); // top edge
    EXPECT_EQ (out.getPixelAt (50, 40), juce::Colours::lime); // middle: the centre colour
    EXPECT_EQ (out.getPixelAt (89, 69), juce::Colours::blue); // bottom-right corner, last pixel
    EXPECT_EQ (out.getPixelAt (90, 70).getAlpha(), 0);         // nothing outside the bounds
    EXPECT_EQ (out.getPixelAt (9, 9).getAlpha(), 0);
}

TEST (Plate, MissingOrTooSmallPanelImageDrawsNothing)
{
    struct Row
    {
        int w, h;
        bool cut;
    };
    // An empty image is not cut. A side of 2 is too small, and a side of 3 suffices in width (3 x
    // 4) but not in height (60 x 3).
    const Row rows[] = { { 0, 0, false }, { 2, 60, false }, { 60, 3, false }, { 3, 4, true }, { 60, 60, true } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.w) + " x " + juce::String (r.h));
        OrvanePlate plate;
        plate.setPanelImage (r.w > 0 ? coordinateImage (r.w, r.h) : juce::Image());
        EXPECT_EQ (plate.getFrame().hasPieces(), r.cut);

        const auto out = render (plate, 40, 40, { 0, 0, 40, 40 }, {});
        bool anything = false;

        // Every third pixel in each direction is sampled; any opaque one counts as drawn.
        for (int y = 0; y < 40; y += 3)
            for (int x = 0; x < 40; x += 3)
                anything = anything || out.getPixelAt (x, y).getAlpha() != 0;

        EXPECT_EQ (anything, r.cut);
    }
}

TEST (Plate, FlagsSilenceFrameAndTitle)
{
    OrvanePlate plate;
    plate.setPanelImage (ninePatch (60, 60));
    plate.title = "FILTER";
    // With both flags off, neither the frame nor the title paints, even though the panel is cut
    // and a title is set.
    plate.drawPanel = false;
    plate.drawTitleText = false;

    const auto out = render (plate, 100, 100, { 0, 0, 60, 40 }, { 10, 10 });

    for (int y = 0; y < 100; y += 2)
        for (int x = 0; x < 100; x += 2)
            ASSERT_EQ (out.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (Plate, ClicksGoThroughToTheComponentBeneath)
{
    juce::Component parent, beneath;
    parent.setBounds (0, 0, 100, 100);
    parent.setVisible (true);
    beneath.setBounds (0, 0, 100, 100);
    parent.addAndMakeVisible (beneath);

    QVAssetManager none (juce::File {});
    OrvanePlate plate;
    // An asset manager over an empty file gives the plate no art; this test checks hit-testing
    // only.
    plate.init (&none);
    plate.setBounds (10, 10, 50, 50);
    parent.addAndMakeVisible (plate);

    // The plate covers (20, 20), yet the hit test returns beneath, so the plate takes no clicks.
    EXPECT_EQ (parent.getComponentAt (20, 20), &beneath);
}

#ifdef TAMRO_DEFAULT_ARCHIVE
TEST (Plate, DefaultArtIsDrawnAtItsPlaceInTheBackgroundWithItsTitle)
{
    // Built only when the archive path is defined. The plate sits inside a page that is itself
    // offset within root, so both offsets add up.
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));
    juce::Component root, page;
    root.setBounds (0, 0, 200, 120);
    page.setBounds (20, 10, 180, 110);
    root.addAndMakeVisible (page);

    OrvanePlate plate;
    plate.init (&assets);
    ASSERT_TRUE (plate.getFrame().hasPieces());
    plate.title = "FILTER";
    plate.labelProperties.textColour = juce::Colour (0xff4a4a4a);
    plate.labelProperties.placement = QVPlacement::Top;
    plate.setBounds (10, 30, 100, 60);
    page.addAndMakeVisible (plate);

    QVBackground bg;
    bg.setColour (juce::Colours::black);
    // The background is rendered from the whole tree at 200 x 120; the pixel positions below are
    // on its doubled surface.
    bg.createImage (&root, 200.0f, 120.0f);
    const auto& image = bg.getImage();

    // The plate lies at (30, 40) in root, (60, 80) on the doubled surface.
    EXPECT_EQ (image.getPixelAt (59, 120), juce::Colours::black);
    // The panel's fill, over the background (the default art is translucent).
    const auto fill = juce::Colours::black.overlaidWith (plate.getFrame().centreColour);
    // The plate's 100 x 60, doubled, spans x 60 to 259 and y 80 to 199, so (120, 120) lies inside
    // it, clear of the frame. The tolerance of 2 allows for rounding in the blend.
    const auto shown = image.getPixelAt (120, 120);
    EXPECT_NEAR (shown.getRed(), fill.getRed(), 2);
    EXPECT_NEAR (shown.getGreen(), fill.getGreen(), 2);
    EXPECT_NEAR (shown.getBlue(), fill.getBlue(), 2);
    EXPECT_EQ (image.getPixelAt (259, 199), juce::Colours::black);
    EXPECT_NE (image.getPixelAt (61, 120), juce::Colours::black); // the frame's left edge

    // The title sits above the plate: some pixel there is not the fill.
    bool titleDrawn = false;
    // Rows 50 to 79 lie just above the plate's top at y 80, and columns 60 to 259 span its width.
    for (int y = 50; y < 80; ++y)
        for (int x = 60; x < 260; ++x)
            titleDrawn = titleDrawn || image.getPixelAt (x, y) != juce::Colours::black;
    EXPECT_TRUE (titleDrawn);
}
#endif
