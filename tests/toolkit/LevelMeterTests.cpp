/*
 * Checks the LED meter's level and colour rules, where its LEDs sit, and what it draws, both with
 * vector colours and with LED images. Most tests set the meter up through configure, which matches
 * the editor's meter. They then sample the pixel at the centre of chosen LEDs. litLeds turns isLit
 * into a list of lit indices, so one table row can state a whole meter state. A stereo pair, click
 * handling and the shipped LED art are checked too; the art is checked only when the archive path
 * is defined.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVGraphics.h"
#include "toolkit/QVMeters.h"

#include <limits>
#include <vector>

namespace
{
// Indices come out in ascending order, so a row's expected list must be sorted too.
std::vector<int> litLeds (int n, float level)
{
    std::vector<int> lit;
    for (int i = 0; i < n; ++i)
        if (QVMeters::isLit (i, n, level))
            lit.push_back (i);
    return lit;
}

// Both ends are included: range (0, 26) has 27 entries.
std::vector<int> range (int from, int to)
{
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back (i);
    return r;
}

// The editor's meter: 30 LEDs of 4 points, bottom to top, 4 x 135.
void configure (QVMeters& m)
{
    // 30 LEDs of 4 take 120 of the 135 points, which leaves 15 for the gaps between them.
    m.ledCount = 30;
    m.ledSize = 4.0f;
    m.horizontal = false;
    m.setBounds (0, 0, 4, 135);
}

juce::Colour centreOfLed (const QVMeters& m, const juce::Image& snapshot, int i)
{
    const auto centre = m.ledBounds (i).getCentre().toInt();
    return snapshot.getPixelAt (centre.x, centre.y);
}
} // namespace

TEST (LevelMeter, LevelInDecibelsLightsLedsFromTheQuietEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float level;
        std::vector<int> lit;
    };
    // The rows pin the thresholds: -98.0 leaves LED 0 dark while -97.9 lights it. 0 dB lights 27
    // LEDs and 6 dB lights all 30. NaN and the -100 floor light none.
    const Row rows[] = {
        { -100.0f, {} },
        { -99.9f, {} },
        { -97.9f, { 0 } },
        { -98.0f, {} },
        { 0.0f, range (0, 26) },
        { 6.0f, range (0, 29) },
        { nan, {} },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.level);
        EXPECT_EQ (litLeds (30, r.level), r.lit);
    }
}

TEST (LevelMeter, ThirtyLedsAreTwentyOneGreenFiveYellowFourRed)
{
    for (int i = 0; i < 30; ++i)
    {
        // Indices 0 to 20 are 21 green LEDs, 21 to 25 are five yellow and 26 to 29 are four red.
        const auto expected = i <= 20 ? QVMeters::green : i <= 25 ? QVMeters::yellow : QVMeters::red;
        EXPECT_EQ (QVMeters::colourClassOf (i, 30), expected) << "LED " << i;
    }
}

TEST (LevelMeter, FirstAndLastLedTouchTheEnds)
{
    QVMeters vertical;
    configure (vertical);
    // Vertical meters count from the bottom: LED 0 starts at 135 - 4 = 131, against the lower
    // edge, and LED 29 sits at the top.
    EXPECT_EQ (vertical.ledBounds (0), juce::Rectangle<float> (0, 131, 4, 4));
    EXPECT_EQ (vertical.ledBounds (29), juce::Rectangle<float> (0, 0, 4, 4));

    QVMeters horizontal;
    horizontal.ledCount = 11;
    horizontal.ledSize = 4.0f;
    horizontal.setBounds (0, 0, 104, 4);
    // 11 LEDs of 4 in 104 points leave 60 points for 10 gaps, a step of 10. So LED 5 starts at 50
    // and LED 10 at 100, touching the right end.
    EXPECT_EQ (horizontal.ledBounds (0), juce::Rectangle<float> (0, 0, 4, 4));
    EXPECT_EQ (horizontal.ledBounds (5), juce::Rectangle<float> (50, 0, 4, 4));
    EXPECT_EQ (horizontal.ledBounds (10), juce::Rectangle<float> (100, 0, 4, 4));
}

TEST (LevelMeter, FewerThanTwoLedsDrawNothing)
{
    // A negative count behaves like 0 and 1: no LED bounds and no paint.
    for (int count : { 0, 1, -3 })
    {
        SCOPED_TRACE (count);
        QVMeters m;
        configure (m);
        m.ledCount = count;
        m.level = 0.0f;
        EXPECT_TRUE (m.ledBounds (0).isEmpty());

        const auto image = widgettest::snapshotOf (m);
        // Every second row of the centre column is sampled; any opaque pixel there means something
        // was drawn.
        for (int y = 0; y < image.getHeight(); y += 2)
            ASSERT_EQ (image.getPixelAt (2, y).getAlpha(), 0) << y;
    }

    QVMeters fresh;
    // A default meter has no LEDs and sits at the -100 floor, so it draws nothing until it is
    // configured.
    EXPECT_EQ (fresh.ledCount, 0);
    EXPECT_EQ (fresh.ledSize, 0.0f);
    EXPECT_EQ (fresh.level, -100.0f);
}

TEST (LevelMeter, DrawingTable)
{
    // g, y, r and o are the vector colours for green, yellow, red and unlit LEDs. The img colours
    // fill the test images, so each sampled pixel shows which source drew it.
    const juce::Colour g (0xff55dd55), y (0xffaaee55), r (0xffff5555), o (0xff202020);
    const juce::Colour imgG (0xff00ff00), imgY (0xffffff00), imgR (0xffff0000), imgO (0xff000080);
    const juce::Colour none (0x00000000);

    struct Row
    {
        const char* name;
        bool green, yellow, red, off;
        float level;
        juce::Colour led0, led22, led27, led29;
    };
    // Without a green image the vector colours are used, even when the other three images exist.
    // With images, a missing one leaves its LEDs transparent, as the red and off rows show. At 0
    // dB LED 22 is lit yellow, while 27 and 29 are unlit.
    const Row rows[] = {
        { "vector, silent", false, false, false, false, -100.0f, o, o, o, o },
        { "vector, 0 dB", false, false, false, false, 0.0f, g, y, o, o },
        { "vector though only green is missing", false, true, true, true, 0.0f, g, y, o, o },
        { "images, 0 dB", true, true, true, true, 0.0f, imgG, imgY, imgO, imgO },
        { "images, loud", true, true, true, true, 10.0f, imgG, imgY, imgR, imgR },
        { "red image missing", true, true, false, true, 10.0f, imgG, imgY, none, none },
        { "off image missing", true, true, true, false, -100.0f, none, none, none, none },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        QVMeters m;
        configure (m);
        m.level = row.level;
        if (row.green) m.greenImage = widgettest::solidImage (8, 8, imgG);
        if (row.yellow) m.yellowImage = widgettest::solidImage (8, 8, imgY);
        if (row.red) m.redImage = widgettest::solidImage (8, 8, imgR);
        if (row.off) m.offImage = widgettest::solidImage (8, 8, imgO);

        const auto image = widgettest::snapshotOf (m);
        EXPECT_EQ (centreOfLed (m, image, 0), row.led0);
        EXPECT_EQ (centreOfLed (m, image, 22), row.led22);
        EXPECT_EQ (centreOfLed (m, image, 27), row.led27);
        EXPECT_EQ (centreOfLed (m, image, 29), row.led29);
    }

    // The table has no loud vector row, so red in vector mode is checked here, at the top LED.
    QVMeters loud;
    configure (loud);
    loud.level = 10.0f;
    EXPECT_EQ (centreOfLed (loud, widgettest::snapshotOf (loud), 29), r);
}

TEST (LevelMeter, StereoPairSitsTwoPixelsApartAroundTheMiddle)
{
    struct Row
    {
        int width;
        juce::Rectangle<int> left, right;
    };
    // At width 11 each meter gets 4 pixels, with a 2-pixel gap between them. At width 1 both
    // meters collapse to zero width.
    const Row rows[] = {
        { 11, { 0, 0, 4, 135 }, { 6, 0, 4, 135 } },
        { 13, { 0, 0, 5, 135 }, { 7, 0, 5, 135 } },
        { 1, { 0, 0, 0, 135 }, { 1, 0, 0, 135 } },
    };

    for (const auto& r : rows)
    {
        OrvaneMeters pair;
        pair.setBounds (0, 0, r.width, 135);
        EXPECT_EQ (pair.left.getBounds(), r.left) << r.width;
        EXPECT_EQ (pair.right.getBounds(), r.right) << r.width;
    }
}

TEST (LevelMeter, TakesNoClicks)
{
    QVMeters m;
    // Both flags start true, so the test sees that getInterceptsMouseClicks writes false into
    // each.
    bool self = true, children = true;
    m.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

#ifdef TAMRO_DEFAULT_ARCHIVE
// Runs only when the build defines the archive path; it loads the four shipped LED images through
// the asset manager.
TEST (LevelMeter, DefaultArtLightsWithItsLedImages)
{
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));
    QVMeters m;
    configure (m);
    m.greenImage = QVGraphics::LoadImage (&assets, "led_green.png");
    m.yellowImage = QVGraphics::LoadImage (&assets, "led_yellow.png");
    m.redImage = QVGraphics::LoadImage (&assets, "led_red.png");
    m.offImage = QVGraphics::LoadImage (&assets, "led_off.png");
    // Asserting all four images first makes a missing file fail here, instead of letting the meter
    // fall back to vector colours.
    ASSERT_TRUE (m.greenImage.isValid() && m.yellowImage.isValid() && m.redImage.isValid() && m.offImage.isValid());
    m.level = 0.0f;

    const auto image = widgettest::snapshotOf (m);
    const auto lit = centreOfLed (m, image, 0);
    const auto unlit = centreOfLed (m, image, 29);
    // At 0 dB LED 0 is lit and LED 29 is unlit, so the two samples must differ. The lit one must
    // also be opaque and greener than it is blue.
    EXPECT_EQ (lit.getAlpha(), 255);
    EXPECT_GT (lit.getGreen(), lit.getBlue());
    EXPECT_NE (lit, unlit);
}
#endif
