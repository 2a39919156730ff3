/*
 * Tests for QVBackground, which renders a component tree into an image at twice the owner's size,
 * and for QVDynamicImage, a pixel surface written directly. Background cases check where element
 * art lands through nested containers and how offsets move it. They also cover which components
 * are skipped, the delegate and base image, and what happens on a new or degenerate render. Title
 * cases check the label box and justification for each placement. Surface cases check fade, clear,
 * premultiplied colour storage, bounds on setPixel and the pixel filter.
 */
#include <gtest/gtest.h>

#include "toolkit/QVBackground.h"
#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVBackgroundLayer.h"
#include "toolkit/QVDynamicImage.h"

#include <limits>

namespace
{
// The background colour an untouched surface pixel is expected to hold when no colour is set.
const juce::Colour fill (0xff7f7f7f);
const juce::Colour red (0xffff0000);

juce::Image solid (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

// A widget whose static art is a solid block of twice its size.
class Element : public juce::Component, public QVBackgroundElement
{
public:
    Element (int x, int y, int w, int h, juce::Colour art = red)
    {
        setBounds (x, y, w, h);
        // Art twice the widget's size matches the 2× surface, so it covers exactly the widget's
        // surface rectangle.
        setBackgroundImage (solid (2 * w, 2 * h, art));
    }
};

class Popup : public juce::Component, public QVBackgroundLayer
{
};

class PaintingDelegate : public QVBackground::Delegate
{
public:
    float width = 0, height = 0;

    void paintBackground (juce::Graphics& g, float w, float h) override
    {
        width = w;
        height = h;
        g.setColour (juce::Colours::blue);
        // At the 2× surface scale, x = 10..15 in owner units covers surface pixels 20..29.
        g.fillRect (10, 10, 5, 5); // owner coordinates: (20..30) on the surface
    }
};

juce::uint32 argbAt (const QVBackground& bg, int x, int y)
{
    return bg.getImage().getPixelAt (x, y).getARGB();
}

bool isAllFill (const QVBackground& bg)
{
    const juce::Image& image = bg.getImage();

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != fill)
                return false;

    return true;
}
} // namespace

TEST (Background, ElementsArePaintedAtTwiceTheirPositionThroughNestedContainers)
{
    juce::Component root, box;
    root.setBounds (0, 0, 200, 100);
    box.setBounds (100, 50, 60, 40);
    // The direct widget covers surface pixels 20..59 × 10..29. The nested one sits at box (100,
    // 50) plus (5, 5), which gives surface 210..229 × 110..129.
    Element direct (10, 5, 20, 10), nested (5, 5, 10, 10, juce::Colour (0xff00ff00));
    root.addAndMakeVisible (direct);
    root.addAndMakeVisible (box);
    box.addAndMakeVisible (nested);

    QVBackground bg;
    bg.createImage (&root, 200.0f, 100.0f);

    ASSERT_EQ (bg.getImage().getWidth(), 400);
    ASSERT_EQ (bg.getImage().getHeight(), 200);
    EXPECT_EQ (argbAt (bg, 20, 10), 0xffff0000u);  // top-left of the direct widget
    EXPECT_EQ (argbAt (bg, 59, 29), 0xffff0000u);  // its bottom-right pixel
    EXPECT_EQ (argbAt (bg, 19, 10), fill.getARGB());
    EXPECT_EQ (argbAt (bg, 60, 29), fill.getARGB());
    EXPECT_EQ (argbAt (bg, 210, 110), 0xff00ff00u); // (100 + 5) x 2
    EXPECT_EQ (argbAt (bg, 229, 129), 0xff00ff00u);
    EXPECT_EQ (argbAt (bg, 230, 130), fill.getARGB());
}

TEST (Background, BackgroundOffsetAndSizePlaceTheArt)
{
    juce::Component root;
    Element e (10, 10, 20, 20);
    e.setBackgroundImage (solid (10, 10, red)); // smaller than the widget: centred
    // The offset is applied unscaled: +4 moves the art four surface pixels, not eight.
    e.backgroundOffset = { 4.0f, -2.0f };
    root.addAndMakeVisible (e);

    QVBackground bg;
    bg.createImage (&root, 100.0f, 100.0f);
    // widget (20..60); art 10 wide centred at 40 -> 35..45, shifted to 39..49 / 33..43
    EXPECT_EQ (argbAt (bg, 39, 33), 0xffff0000u);
    EXPECT_EQ (argbAt (bg, 48, 42), 0xffff0000u);
    EXPECT_EQ (argbAt (bg, 38, 33), fill.getARGB());
    EXPECT_EQ (argbAt (bg, 49, 42), fill.getARGB());

    e.setBackgroundImage ({});
    // Clearing the art also resets backgroundSize to zero.
    EXPECT_EQ (e.backgroundSize, juce::Point<float>());
}

TEST (Background, HiddenWidgetsAndPopupsAddNothing)
{
    juce::Component root, hiddenBox;
    Element hidden (0, 0, 20, 20), insideHiddenBox (0, 0, 20, 20), inPopup (0, 0, 20, 20);
    Popup popup;
    popup.setBounds (50, 50, 40, 40);
    hiddenBox.setBounds (0, 50, 40, 40);

    root.addChildComponent (hidden);               // never made visible
    // The child is visible, but its hidden container means it is not drawn.
    root.addChildComponent (hiddenBox);            // invisible container, visible child
    hiddenBox.addAndMakeVisible (insideHiddenBox);
    // Components deriving from QVBackgroundLayer are left out together with their subtree, even
    // when visible.
    root.addAndMakeVisible (popup);                // visible popup, visible child
    popup.addAndMakeVisible (inPopup);

    QVBackground bg;
    bg.createImage (&root, 100.0f, 100.0f);
    EXPECT_TRUE (isAllFill (bg));

    // Showing the widget later changes nothing until the next rendering.
    hidden.setVisible (true);
    EXPECT_TRUE (isAllFill (bg));
    bg.createImage (&root, 100.0f, 100.0f);
    // (0, 0) to (20, 20) covers surface pixels 0..39, so (5, 5) is red.
    EXPECT_EQ (argbAt (bg, 5, 5), 0xffff0000u);
}

TEST (Background, PopupThatIsItselfAnElementStillDrawsItsOwnArt)
{
    class ElementPopup : public Element, public QVBackgroundLayer
    {
    public:
        ElementPopup() : Element (0, 0, 10, 10) {}
    };

    juce::Component root;
    ElementPopup popup;
    Element child (0, 0, 10, 10, juce::Colour (0xff00ff00));
    child.setTopLeftPosition (0, 0);
    root.addAndMakeVisible (popup);
    popup.addAndMakeVisible (child);

    QVBackground bg;
    bg.createImage (&root, 40.0f, 40.0f);
    // The layer's own art is painted but its subtree is skipped, so the green child never shows.
    EXPECT_EQ (argbAt (bg, 5, 5), 0xffff0000u); // its own art, not its child's
}

TEST (Background, DelegateDrawsInOwnerCoordinatesOverBaseImage)
{
    // Quadrants of a 20 x 10 picture, stretched tenfold over 200 x 100.
    juce::Image base (juce::Image::ARGB, 20, 10, true);
    base.clear ({ 0, 0, 10, 5 }, juce::Colour (0xff111111));
    base.clear ({ 10, 5, 10, 5 }, juce::Colour (0xff222222));

    PaintingDelegate delegate;
    QVBackground bg;
    bg.setDelegate (&delegate);
    bg.setBaseImage (base);
    // The owner is 100 × 50, so the surface is 200 × 100 and each picture pixel becomes a 10 × 10
    // block.
    bg.createImage (nullptr, 100.0f, 50.0f);

    EXPECT_EQ (delegate.width, 100.0f);
    EXPECT_EQ (delegate.height, 50.0f);
    EXPECT_EQ (argbAt (bg, 20, 20), 0xff0000ffu);
    EXPECT_EQ (argbAt (bg, 29, 29), 0xff0000ffu);
    // Picture quadrant (0..10, 0..5) maps to surface 0..99 × 0..49, and (10..20, 5..10) maps to
    // 100..199 × 50..99.
    EXPECT_EQ (argbAt (bg, 40, 20), 0xff111111u);
    EXPECT_EQ (argbAt (bg, 150, 75), 0xff222222u);
    // The picture was created cleared to transparent, so its top-right quadrant lets the fill
    // through.
    EXPECT_EQ (argbAt (bg, 150, 20), fill.getARGB()); // transparent part of the picture

    // Without a base image the fill stays under the delegate's drawing.
    QVBackground plain;
    plain.setDelegate (&delegate);
    plain.setColour (juce::Colour (0xff445566));
    plain.createImage (nullptr, 100.0f, 50.0f);
    // (30, 30) lies just past the delegate's square at 20..29, so the set colour shows there.
    EXPECT_EQ (argbAt (plain, 30, 30), 0xff445566u);
    EXPECT_EQ (argbAt (plain, 25, 25), 0xff0000ffu);
}

TEST (Background, NewRenderingReplacesTheOld)
{
    QVBackground bg;
    EXPECT_FALSE (bg.getImage().isValid());
    EXPECT_EQ (bg.getSurface(), nullptr);

    bg.createImage (nullptr, 100.0f, 50.0f);
    EXPECT_EQ (bg.getImage().getWidth(), 200);
    bg.setColour (juce::Colour (0xff102030));
    bg.createImage (nullptr, 30.5f, 20.0f);
    // A fractional size is doubled before becoming pixels: 30.5 gives 61.
    EXPECT_EQ (bg.getImage().getWidth(), 61);
    EXPECT_EQ (bg.getImage().getHeight(), 40);
    EXPECT_EQ (argbAt (bg, 60, 39), 0xff102030u);
    // getImage returns the surface's own image, not a copy.
    EXPECT_EQ (&bg.getImage(), &bg.getSurface()->getImage());
}

TEST (Background, DegenerateSizesLeaveNoSurface)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    // A zero, negative or NaN side, and 0.2 (which gives 0.4 pixels when doubled), all count as
    // degenerate.
    for (auto [w, h] : { std::pair<float, float> { 0.0f, 10.0f }, { 10.0f, 0.2f }, { -5.0f, 10.0f }, { notANumber, 10.0f } })
    {
        QVBackground bg;
        bg.createImage (nullptr, 100.0f, 50.0f);
        // Rendering first at a valid size shows that a degenerate render discards the old surface
        // instead of keeping it.
        bg.createImage (nullptr, w, h);
        EXPECT_EQ (bg.getSurface(), nullptr) << w << " x " << h;
        EXPECT_FALSE (bg.getImage().isValid());
    }

    QVBackground huge;
    huge.createImage (nullptr, 1.0e9f, 2.0f);
    ASSERT_NE (huge.getSurface(), nullptr);
    // An oversized side is clamped to maxSurfaceSide instead of failing.
    EXPECT_EQ (huge.getImage().getWidth(), QVBackground::maxSurfaceSide);
}

namespace
{
class TitledElement : public QVBackgroundElement
{
};

QVLabelProperties labelWith (juce::int32 placement)
{
    QVLabelProperties p;
    p.placement = placement;
    p.font = juce::Font (24.0f);
    p.fontHeight = 24.0f;
    p.offset = { 1.0f, 2.0f };
    return p;
}
} // namespace

TEST (Background, TitleBoxesForEveryPlacement)
{
    TitledElement e;
    e.initBackgroundDrawing ({}, "Cutoff", labelWith (QVPlacement::Bottom));
    const float tw = e.labelProperties.font.getStringWidthFloat ("Cutoff");
    // The title box height the tests expect for this 24-point font.
    const float th = 29.0f;
    // Title position derives from at plus the rectangle's size. For Top, x = 100 + 80 / 2 − tw / 2
    // and y = 200 − th, which puts the box just above the area.
    const juce::Rectangle<float> rect (0, 0, 80, 40); // only the size counts
    const juce::Point<float> at (100, 200);

    struct Case { juce::int32 placement; float x, y; int justification; };
    // Justification flags follow juce::Justification: 1 left, 2 right, 4 horizontally centred, 8
    // top, 16 bottom, 32 vertically centred. A box above the widget (Top = 16 + 4) hugs its lower
    // edge, and one to the right (33) hugs its left edge.
    const Case cases[] = {
        { QVPlacement::Top,         140 - tw / 2, 200 - th,          20 },
        { QVPlacement::Right,       180,          220 - th / 2,      33 },
        { QVPlacement::Bottom,      140 - tw / 2, 240,               12 },
        { QVPlacement::Left,        100 - tw,     220 - th / 2,      34 },
        { QVPlacement::TopLeft,     100,          200 - th,          17 },
        { QVPlacement::TopRight,    180 - tw,     200 - th,          18 },
        { QVPlacement::BottomLeft,  100,          240,               9 },
        { QVPlacement::BottomRight, 180 - tw,     240,               10 },
        { QVPlacement::Centre,      140 - tw / 2, 220 - th / 2,      36 },
        { 9,                        140 - tw / 2, 220 - th / 2,      36 },
    };

    for (const auto& c : cases)
    {
        e.labelProperties.placement = c.placement;
        const auto box = e.getTitleBounds (rect, at);
        // The label offset (1, 2) is added after placement.
        EXPECT_FLOAT_EQ (box.getX(), c.x + 1.0f) << "placement " << c.placement;
        EXPECT_FLOAT_EQ (box.getY(), c.y + 2.0f) << "placement " << c.placement;
        EXPECT_FLOAT_EQ (box.getWidth(), tw);
        EXPECT_FLOAT_EQ (box.getHeight(), th);
        EXPECT_EQ (QVPlacement::getJustification (c.placement).getFlags(), c.justification) << "placement " << c.placement;
    }

    e.title = {};
    // An empty title yields an empty box at the origin, not a zero-size box at the placement
    // point.
    EXPECT_TRUE (e.getTitleBounds (rect, at).isEmpty());
    EXPECT_EQ (e.getTitleBounds (rect, at).getPosition(), juce::Point<float>());
}

TEST (Background, TitleIsDrawnOnlyWhenSetAndInsideItsBox)
{
    class Titled : public juce::Component, public QVBackgroundElement
    {
    };

    juce::Component root;
    Titled widget;
    widget.setBounds (20, 10, 40, 20);
    root.addAndMakeVisible (widget);

    QVBackground bg;
    bg.createImage (&root, 100.0f, 100.0f);
    EXPECT_TRUE (isAllFill (bg)); // no image, no title: nothing

    QVLabelProperties p = labelWith (QVPlacement::Bottom);
    p.textColour = juce::Colours::black;
    widget.initBackgroundDrawing ({}, "WWWW", p);
    bg.createImage (&root, 100.0f, 100.0f);

    // The widget at (20, 10), 40 × 20, covers surface (40, 20), 80 × 40, so this box is in surface
    // pixels.
    const auto box = widget.getTitleBounds ({ 0, 0, 80, 40 }, { 40, 20 }).getSmallestIntegerContainer();
    int inked = 0;
    const juce::Image& image = bg.getImage();

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != fill)
            {
                EXPECT_TRUE (box.contains (x, y)) << x << ", " << y;
                ++inked;
            }

    // More than 20 inked pixels proves text was drawn, while the check above keeps all of it
    // inside the box.
    EXPECT_GT (inked, 20);
}

TEST (DynamicImage, FadeSurfaceLowersEachByteDownToZero)
{
    QVDynamicImage surface (4, 3);
    // Memory bytes (5, 200, 9, 255): blue, green, red, alpha.
    surface.setPixel (2, 1, 0xff09c805u);
    // Each byte is lowered by 10 and stops at zero: 5 and 9 become 0 instead of wrapping, 200
    // becomes 190 and 255 becomes 245.
    surface.fadeSurface (10, 10);

    juce::Image::BitmapData data (surface.getImage(), juce::Image::BitmapData::readOnly);
    const juce::uint8* p = data.getPixelPointer (2, 1);
    EXPECT_EQ (p[0], 0);
    EXPECT_EQ (p[1], 190);
    EXPECT_EQ (p[2], 0);
    EXPECT_EQ (p[3], 245);
    const juce::uint8* untouched = data.getPixelPointer (0, 0);
    // Pixels never written stay at zero.
    EXPECT_EQ (untouched[3], 0);
}

TEST (DynamicImage, ClearSurfaceZeroesEveryByte)
{
    QVDynamicImage surface (5, 3);
    // The Graphics object is destroyed at the end of this statement, so the fill is done before
    // the bitmap is reopened.
    juce::Graphics (surface.getImage()).fillAll (juce::Colours::white);
    surface.reopenBitmap();
    surface.clearSurface();

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ (surface.getImage().getPixelAt (x, y).getARGB(), 0u);
}

TEST (DynamicImage, SetColourStoresThePremultipliedPixel)
{
    struct Case { unsigned int argb, premultiplied; };
    const Case cases[] = {
        { 0xffffffffu, 0xffffffffu }, { 0x00ffffffu, 0x00000000u }, { 0x80ff8000u, 0x80804000u },
        { 0x01ffffffu, 0x01010101u }, { 0xff123456u, 0xff123456u },
    };

    QVDynamicImage surface (3, 3);
    // A new surface starts with a colour of zero.
    EXPECT_EQ (surface.getPremultipliedColour(), 0u);

    for (const auto& c : cases)
    {
        surface.setColour (c.argb);
        EXPECT_EQ (surface.getColour(), c.argb);
        EXPECT_EQ (surface.getPremultipliedColour(), c.premultiplied) << std::hex << c.argb;
        surface.setPixel (1, 1);
        juce::Image::BitmapData data (surface.getImage(), juce::Image::BitmapData::readOnly);
        // The stored 32-bit word is the premultiplied value, not the ARGB given to setColour.
        EXPECT_EQ (*reinterpret_cast<const unsigned int*> (data.getPixelPointer (1, 1)), c.premultiplied);
    }

    surface.setColour (0xff336699u);
    surface.setPixel (2, 0);
    EXPECT_EQ (surface.getImage().getPixelAt (2, 0).getARGB(), 0xff336699u);
}

TEST (DynamicImage, SetPixelOutsideTheSurfaceIsIgnored)
{
    QVDynamicImage surface (4, 3);
    // Covers one past each edge as well as the int extremes, where x + 1 or index arithmetic could
    // overflow.
    const int limits[][2] = { { -1, 0 }, { 0, -1 }, { 4, 0 }, { 0, 3 }, { 4, 3 },
                              { std::numeric_limits<int>::min(), 0 }, { 0, std::numeric_limits<int>::max() } };

    for (const auto& xy : limits)
        surface.setPixel (xy[0], xy[1], 0xffffffffu);

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (surface.getImage().getPixelAt (x, y).getARGB(), 0u);
}

TEST (DynamicImage, PixelFilterDecidesWhatIsWritten)
{
    class OrFilter : public QVPixelFilter
    {
    public:
        // ORs into the existing pixel instead of replacing it, so a second write shows whether the
        // filter ran: 0xff000001 | 0xff000100 = 0xff000101.
        void apply (unsigned int* pixel, unsigned int colour) override { *pixel |= colour; }
    };

    QVDynamicImage surface (2, 2);
    surface.setPixelFilter (new OrFilter());
    surface.setPixel (0, 0, 0xff000001u);
    surface.setPixel (0, 0, 0xff000100u);
    EXPECT_EQ (surface.getImage().getPixelAt (0, 0).getARGB(), 0xff000101u);
    surface.setPixelFilter (nullptr); // keeps the current one
    surface.setPixel (0, 0, 0xff010000u);
    EXPECT_EQ (surface.getImage().getPixelAt (0, 0).getARGB(), 0xff010101u);
}
