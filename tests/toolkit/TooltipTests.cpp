/*
 * Checks where the tooltip lands and how it fades. present finds the tooltip host above the
 * target, joins it as the topmost child and places itself around the target in that host's
 * coordinates. The fade runs on a timer, and the tests call timerCallback directly to step it one
 * tick at a time. The bubble subclass adds a nine-piece background, an arrow and its own font, and
 * falls back to the plain look without art. The last test checks that the content component acts
 * as that host.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"

#include "toolkit/ContentComponent.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVTooltip.h"

using widgettest::missingArchive;
using widgettest::paintedBy;
using widgettest::solidImage;

namespace
{
// A content area with a 40 x 40 target at (100, 100) inside it, reached
// through a plain container at (30, 20).
struct Host
{
    // The target at (70, 80) in the page at (30, 20) lands at (100, 100) in the content, centre
    // (120, 120); the page is no host, so the tooltip must reach past it.
    Host()
    {
        content.setBounds (0, 0, 600, 400);
        page.setBounds (30, 20, 500, 300);
        target.setBounds (70, 80, 40, 40);
        content.addAndMakeVisible (page);
        page.addAndMakeVisible (target);
    }

    ContentComponent content;
    juce::Component page, target;
};

// Steps the fade without a message loop; each call is one tick.
void tick (QVTooltip& tip, int n)
{
    for (int i = 0; i < n; ++i)
        tip.timerCallback();
}
} // namespace

TEST (Tooltip, PlacementTableAroundTarget)
{
    // Target at (100, 100) in the host, 40 x 40; tooltip 60 x 36, margin 5:
    // cx = cy = 120.
    struct Row
    {
        int placement;
        int x, y;
    };

    // Top: x = 120 - 30 = 90, y = 120 - 20 - 5 - 36 = 59. Right: x = 120 + 20 + 5 = 145, y = 120 -
    // 18 = 102. Left: x = 120 - 20 - 5 - 60 = 35. The corners combine the two axes. Centre, and
    // the out-of-range values 9 and -1, centre the tooltip on the target.
    const Row rows[] = {
        { QVPlacement::Top,         90,  59 },
        { QVPlacement::Right,       145, 102 },
        { QVPlacement::Bottom,      90,  145 },
        { QVPlacement::Left,        35,  102 },
        { QVPlacement::TopLeft,     35,  59 },
        { QVPlacement::TopRight,    145, 59 },
        { QVPlacement::BottomLeft,  35,  145 },
        { QVPlacement::BottomRight, 145, 145 },
        { QVPlacement::Centre,      90,  102 },
        { 9,                        90,  102 },
        { -1,                       90,  102 },
    };

    for (const auto& row : rows)
    {
        Host host;
        QVTooltip tip;
        // Cast from int so the out-of-range placements reach present.
        tip.present (&host.target, 60, 36, (QVPlacement::Placement) row.placement, 5.0f, {},
                     juce::Justification::centred);

        SCOPED_TRACE (row.placement);
        // The parent is the content host, not the page that holds the target.
        EXPECT_EQ (tip.getParentComponent(), &host.content);
        EXPECT_EQ (tip.getBounds(), juce::Rectangle<int> (row.x, row.y, 60, 36));
    }
}

TEST (Tooltip, OffsetMovesAndFractionsTruncateTowardZero)
{
    Host host;
    QVTooltip tip;
    // Top of a 40-wide target with a 61-wide tooltip: x = 120 - 30.5 + 0.25.
    tip.present (&host.target, 61, 36, QVPlacement::Top, 5.0f, { 0.25f, -100.5f }, juce::Justification::centred);
    // 89.75 truncates to 89.
    EXPECT_EQ (tip.getX(), 89);
    // y = 120 - 100.5 - 5 - 20 - 36 = -41.5, truncated toward zero.
    EXPECT_EQ (tip.getY(), -41);
}

TEST (Tooltip, JoinsHostAsTopmostVisibleChildAndClearsText)
{
    Host host;
    juce::Component later;
    QVTooltip tip;
    tip.present (&host.target, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centredLeft);
    tip.setText ("50%");
    // Added after the tooltip, so it sits above it until the next present.
    host.content.addAndMakeVisible (later);

    // A second present must move the tooltip back to the top, clear the earlier text and take the
    // new justification.
    tip.present (&host.target, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centredRight);

    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (host.content.getChildren().getLast(), &tip);
    EXPECT_EQ (host.content.getIndexOfChildComponent (&tip), host.content.getNumChildComponents() - 1);
    EXPECT_TRUE (tip.getText().isEmpty());
    EXPECT_EQ (tip.getJustification(), juce::Justification (juce::Justification::centredRight));
    bool self = true, children = true;
    // The tooltip lets clicks pass to whatever lies beneath it.
    tip.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (Tooltip, TargetWithoutHostShowsNothing)
{
    Host host;
    QVTooltip tip;
    tip.present (&host.target, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    ASSERT_EQ (tip.getParentComponent(), &host.content);

    // A tree with no tooltip host at all: the tooltip leaves its old host.
    juce::Component top, inner, stray;
    top.setBounds (0, 0, 100, 100);
    inner.setBounds (10, 10, 50, 50);
    stray.setBounds (5, 5, 10, 10);
    top.addAndMakeVisible (inner);
    inner.addAndMakeVisible (stray);

    // No ancestor of stray is a host, so present takes the tooltip out of content and gives it no
    // parent.
    tip.present (&stray, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    EXPECT_EQ (tip.getParentComponent(), nullptr);
    EXPECT_EQ (top.getIndexOfChildComponent (&tip), -1);
    EXPECT_EQ (inner.getIndexOfChildComponent (&tip), -1);

    // A lone component, and a host itself as the target, have no host either.
    juce::Component lone;
    tip.present (&lone, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    // A host used as the target does not count as its own host.
    tip.present (&host.content, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    EXPECT_EQ (tip.getParentComponent(), nullptr);
}

TEST (Tooltip, NullTargetKeepsPlaceAndRestartsFade)
{
    Host host;
    QVTooltip tip;
    tip.present (&host.target, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    const auto bounds = tip.getBounds();
    // Hidden and stopped here, so the checks below show that present(nullptr) turns both back on.
    tip.setShowing (false);
    tip.stopTimer();

    // Size, placement, margin and justification are ignored here; the bounds and parent stay as
    // they were.
    tip.present (nullptr, 10, 10, QVPlacement::Left, 0.0f, {}, juce::Justification::left);

    EXPECT_TRUE (tip.isShowing());
    EXPECT_TRUE (tip.isTimerRunning());
    EXPECT_EQ (tip.getParentComponent(), &host.content);
    EXPECT_EQ (tip.getBounds(), bounds);
}

TEST (Tooltip, FadeSequenceByTimerTicks)
{
    Host host;
    QVTooltip tip;
    // A new tooltip starts fully transparent.
    EXPECT_EQ (tip.getAlpha(), 0.0f);

    tip.present (&host.target, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    ASSERT_TRUE (tip.isTimerRunning());

    // The component keeps its alpha in 8 bits.
    const float alphaStep = 1.0f / 255.0f;

    // Fading in: the level rises 0.1 per tick, the alpha is full after ten
    // ticks; the level goes on to 1.5.
    tick (tip, 1);
    // While the level is below 1 the alpha follows it.
    EXPECT_NEAR (tip.getLevel(), 0.1f, 1e-6f);
    EXPECT_NEAR (tip.getAlpha(), 0.1f, alphaStep);
    tick (tip, 9);
    EXPECT_EQ (tip.getAlpha(), 1.0f);
    // After ten more ticks the level stops at 1.5 with the alpha held at 1, and the timer keeps
    // running while showing.
    tick (tip, 10);
    EXPECT_FLOAT_EQ (tip.getLevel(), 1.5f);
    EXPECT_TRUE (tip.isTimerRunning());

    // Fading out: full for five ticks while the level falls to 1.0, then
    // 0.1 less per tick, 0 ten ticks later, when the timer stops.
    tip.setShowing (false);
    // The 0.5 above 1 gives five ticks of full alpha before the fade becomes visible.
    tick (tip, 5);
    EXPECT_NEAR (tip.getLevel(), 1.0f, 1e-5f);
    EXPECT_NEAR (tip.getAlpha(), 1.0f, alphaStep);
    tick (tip, 1);
    EXPECT_NEAR (tip.getAlpha(), 0.9f, alphaStep);
    tick (tip, 8);
    EXPECT_NEAR (tip.getLevel(), 0.1f, 1e-5f);
    EXPECT_TRUE (tip.isTimerRunning());
    // The tick that brings the level to 0 while not showing stops the timer.
    tick (tip, 1);
    EXPECT_EQ (tip.getAlpha(), 0.0f);
    EXPECT_EQ (tip.getLevel(), 0.0f);
    EXPECT_FALSE (tip.isTimerRunning());

    // The tooltip stays in its host, invisible, between showings.
    EXPECT_EQ (tip.getParentComponent(), &host.content);
}

TEST (Tooltip, TickAtLevelZeroNotShowingLeavesTimerRunning)
{
    QVTooltip tip;
    // With no target and no host, the timer starts but the tooltip has nowhere to appear.
    tip.present (nullptr, 0, 0, QVPlacement::Top, 0.0f, {}, juce::Justification::centred);
    tip.setShowing (false);

    // Unlike the fade-out above, ticks that begin at level 0 leave the timer running.
    tick (tip, 3);

    EXPECT_EQ (tip.getLevel(), 0.0f);
    EXPECT_EQ (tip.getAlpha(), 0.0f);
    EXPECT_TRUE (tip.isTimerRunning());
    // Stopped by hand so no timer outlives the tooltip.
    tip.stopTimer();
}

TEST (Tooltip, PresentDuringFadeOutFadesInFromCurrentLevel)
{
    Host host;
    QVTooltip tip;
    tip.present (&host.target, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    // Fifteen ticks reach the 1.5 cap, and eight ticks down leave about 0.7.
    tick (tip, 15);
    tip.setShowing (false);
    tick (tip, 8); // level about 0.7

    // present resumes the fade-in from the current level rather than from 0, so one tick gives
    // 0.8.
    tip.present (&host.target, 60, 36, QVPlacement::Top, 5.0f, {}, juce::Justification::centred);
    tick (tip, 1);
    EXPECT_NEAR (tip.getLevel(), 0.8f, 1e-5f);
}

TEST (Tooltip, OrvaneBubbleIsFiveWiderAnd36High)
{
    Host host;
    OrvaneTooltip tip;
    // No arrow is shown before the first present.
    EXPECT_FALSE (tip.isArrowShown());
    // Asked for 55 x 15: the bubble adds 5 to the width and fixes the height at 36.
    tip.present (&host.target, 55, 15, QVPlacement::Top, 2.0f, {}, juce::Justification::centred);

    EXPECT_TRUE (tip.isArrowShown());
    EXPECT_EQ (tip.getWidth(), 60);
    EXPECT_EQ (tip.getHeight(), 36);
    // Above the target: cy 120 - margin 2 - half the target 20 - 36.
    EXPECT_EQ (tip.getY(), 62);
}

TEST (Tooltip, TextIsMeasuredInTheFontThatDrawsIt)
{
    OrvaneTooltip tip;
    const juce::String longest ("-12.50 dB");

    // getTextWidth follows setBubbleFont, so 40 px text measures wider than 10 px text.
    tip.setBubbleFont (juce::Font (40.0f));
    const int wide = tip.getTextWidth (longest);
    tip.setBubbleFont (juce::Font (10.0f));
    const int narrow = tip.getTextWidth (longest);

    // The bubble's own font decides, not the plain tooltip's.
    EXPECT_GT (wide, narrow);
    // The width is the font's float string width rounded up.
    EXPECT_EQ (tip.getTextWidth (longest), (int) std::ceil (tip.getTextFont().getStringWidthFloat (longest)));
    EXPECT_EQ (tip.getTextFont().getHeight(), 10.0f);
}

TEST (Tooltip, BubbleIsDrawnFromItsNinePiecesAndTheArrowUnderTheMiddle)
{
    Host host;
    OrvaneTooltip tip;
    // A solid bubble with one distinct pixel at its centre, so the middle fill can be told apart
    // from the edges.
    juce::Image bubble = solidImage (30, 30, juce::Colour (0xff102030));
    bubble.setPixelAt (15, 15, juce::Colour (0xff405060)); // the centre colour
    tip.setBubbleImage (bubble);
    tip.setArrowImage (solidImage (20, 12, juce::Colour (0xffff0000)));
    // 95 + 5 gives a bubble 100 px wide.
    tip.present (&host.target, 95, 15, QVPlacement::Top, 2.0f, {}, juce::Justification::centred);

    const auto image = paintedBy (tip);
    ASSERT_EQ (image.getWidth(), 100);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff102030u);    // corner, c = 10
    EXPECT_EQ (image.getPixelAt (30, 18).getARGB(), 0xff405060u);  // middle fill
    // The arrow: 10 x 6 at (50 - 5, 36 - 3 - 2), clipped at the bottom edge.
    EXPECT_EQ (image.getPixelAt (50, 33).getARGB(), 0xffff0000u);
    // Above the arrow the middle fill shows.
    EXPECT_EQ (image.getPixelAt (50, 20).getARGB(), 0xff405060u);
    // At x 40 the pixel lies left of the arrow's 45..55 span and shows the bubble's bottom edge.
    EXPECT_EQ (image.getPixelAt (40, 33).getARGB(), 0xff102030u);
}

TEST (Tooltip, BubbleTooSmallOrMissingFallsBackToPlainBackground)
{
    struct Case
    {
        int w, h;
    };

    for (const auto c : { Case { 30, 3 }, Case { 30, 0 } })
    {
        Host host;
        OrvaneTooltip tip;
        // 30 x 3 is too low to cut into nine pieces, and an empty image has none.
        tip.setBubbleImage (c.w > 0 && c.h > 0 ? solidImage (c.w, c.h, juce::Colours::red) : juce::Image());
        EXPECT_FALSE (tip.getBubble().hasPieces());

        tip.present (&host.target, 40, 15, QVPlacement::Top, 2.0f, {}, juce::Justification::centred);
        tip.setText ("50%");
        const auto image = paintedBy (tip);

        // The plain tooltip's light fill, not the bubble image's red.
        const auto middle = image.getPixelAt (2, 18);
        // A blue above 0x80 rules out the red art, and the nonzero alpha shows that a fill was
        // painted.
        EXPECT_GT (middle.getAlpha(), 0);
        EXPECT_NE (middle.getRed(), 0);
        EXPECT_EQ (middle.getBlue() > 0x80, true);
    }
}

TEST (Tooltip, MissingArchiveGivesDefaultsAndPaints)
{
    Host host;
    OrvaneTooltip tip;
    // With no archive every asset stays unset and the font falls back to 14 px.
    tip.loadAssets (&missingArchive());

    EXPECT_FALSE (tip.getBubble().hasPieces());
    EXPECT_FALSE (tip.getArrowImage().isValid());
    EXPECT_EQ (tip.getTextFont().getHeight(), 14.0f);

    // The width is the fallback font's text width plus 6; the height still comes out at 36.
    tip.present (&host.target, tip.getTextWidth ("100%") + 6, 15, QVPlacement::Top, 2.0f, {},
                 juce::Justification::centred);
    tip.setText ("100%");
    EXPECT_GT (tip.getWidth(), 0);
    EXPECT_EQ (tip.getHeight(), 36);
    EXPECT_TRUE (paintedBy (tip).isValid());
}

#ifdef TAMRO_DEFAULT_ARCHIVE
TEST (Tooltip, DefaultArchiveHasTheBubbleArrowAndFont)
{
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));
    OrvaneTooltip tip;
    tip.loadAssets (&assets);

    EXPECT_TRUE (tip.getBubble().hasPieces());
    EXPECT_TRUE (tip.getArrowImage().isValid());
    // The archive's font replaces the default typeface.
    EXPECT_NE (tip.getTextFont().getTypefaceName(), juce::Font().getTypefaceName());
}
#endif

TEST (ContentComponent, IsTheTooltipHostAndPaintsItsColour)
{
    ContentComponent content;
    content.setBounds (0, 0, 4, 4);
    // Being a QVTooltipParent is what lets present choose it as the host.
    EXPECT_NE (dynamic_cast<QVTooltipParent*> (&content), nullptr);

    juce::Image out (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (out);
        // With no colour set the content paints nothing and the image stays transparent.
        content.paint (g);
    }
    EXPECT_EQ (out.getPixelAt (1, 1).getAlpha(), 0);

    content.setBackgroundColour (juce::Colour (0xff336699));
    {
        juce::Graphics g (out);
        content.paint (g);
    }
    // After setBackgroundColour the content fills with that colour.
    EXPECT_EQ (out.getPixelAt (1, 1).getARGB(), 0xff336699u);
}
