/*
 * Checks the two-axis pad widget against a recording delegate. Init reads both values. A drag
 * reports start, change and end for the x id and then the y id. Values clamp to 0..1, with y
 * rising as the pointer moves up, and alt or shift scales a drag by a tenth. A disabled parent
 * blocks presses but not hover, and refresh takes over host values. Pad builds a ready pad with a
 * cleared call log, and the support helpers drive mouse events and painting. One test needs an
 * asset archive and runs only when TAMRO_DEFAULT_ARCHIVE is defined.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"

#include "toolkit/OrvaneXYPad.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVBackground.h"

using namespace widgettest;

namespace
{
// The x and y ids every Pad uses; the call log names them as 1 and 2.
constexpr int xId = 1;
constexpr int yId = 2;

// A 100 by 100 pad whose delegate answers start for both axes; the constructor clears the log, so
// each test sees only the calls its own events cause.
struct Pad
{
    explicit Pad (int w = 100, int h = 100, float start = 0.0f)
    {
        delegate.currentValue = start;
        pad.init (xId, yId, &delegate, &missingArchive(), "X", "Y");
        pad.setBounds (0, 0, w, h);
        delegate.calls.clear();
    }

    RecordingDelegate delegate;
    OrvaneXYPad pad;
};
} // namespace

TEST (XYPad, InitReadsBothValuesAndCarriesSeveralIds)
{
    RecordingDelegate delegate;
    // The delegate answers a tenth of each id, so ids 3 and 7 read as 0.3 and 0.7 and show which
    // id fed which axis.
    delegate.currentIsIdTenth = true;
    OrvaneXYPad pad;
    pad.init (3, 7, &delegate, &missingArchive(), "Rate", "Depth");

    // -2 is the pad's own id, the one used for a widget carrying several ids.
    EXPECT_EQ (pad.getParamId(), -2);
    EXPECT_EQ (delegate.calls, (Calls { "current 3", "current 7" }));
    EXPECT_FLOAT_EQ (pad.getXValue(), 0.3f);
    EXPECT_FLOAT_EQ (pad.getYValue(), 0.7f);
    EXPECT_FALSE (pad.isActive());
}

TEST (XYPad, DragReportsBothIdsInOrderAndClampsAtOne)
{
    Pad p (100, 100, 0.9f);

    // The first move goes 50 pixels up, half the height: 0.9 + 0.5 already clamps to 1.
    pressDragRelease (p.pad, { 50, 50 }, { { 50, 0 }, { 50, -50 } });

    // Dragging up 100 pixels from 0.9 ends at 1, not above; both ids are
    // reported on every move, x first, even when x does not change.
    EXPECT_EQ (p.delegate.calls, (Calls { "start 1", "start 2",
                                          "changed 1 0.9", "changed 2 1",
                                          "changed 1 0.9", "changed 2 1",
                                          "end 1", "end 2" }));
    EXPECT_FLOAT_EQ (p.pad.getYValue(), 1.0f);
    EXPECT_FALSE (p.pad.isActive());
}

TEST (XYPad, ClampsAtZeroAndMovesRightAndDown)
{
    Pad p (200, 100, 0.5f);
    // The second move goes far past the left and bottom edges, so both values clamp to 0.
    pressDragRelease (p.pad, { 100, 50 }, { { 150, 60 }, { -500, 500 } });
    EXPECT_FLOAT_EQ (p.pad.getXValue(), 0.0f);
    EXPECT_FLOAT_EQ (p.pad.getYValue(), 0.0f);

    Pad q (200, 100, 0.5f);
    // x moves 50 / 200 = 0.25 to 0.75; y moves down 10 / 100 = 0.1 to 0.4, so moving down the
    // screen lowers y.
    pressDragRelease (q.pad, { 100, 50 }, { { 150, 60 } });
    EXPECT_FLOAT_EQ (q.pad.getXValue(), 0.75f);
    EXPECT_FLOAT_EQ (q.pad.getYValue(), 0.4f);
}

TEST (XYPad, AltOrShiftDragMovesATenth)
{
    for (int modifier : { juce::ModifierKeys::altModifier, juce::ModifierKeys::shiftModifier })
    {
        Pad p (200, 100, 0.5f);
        // 10 pixels across 200 is 0.05, and a tenth of that gives 0.505.
        pressDragRelease (p.pad, { 100, 50 }, { { 110, 50 } }, modifier);
        EXPECT_FLOAT_EQ (p.pad.getXValue(), 0.505f) << modifier;
        EXPECT_FLOAT_EQ (p.pad.getYValue(), 0.5f) << modifier;
    }
}

TEST (XYPad, ActiveOnlyBetweenPressAndRelease)
{
    Pad p;
    p.pad.mouseDown (mouseAt (p.pad, 10, 10));
    EXPECT_TRUE (p.pad.isActive());
    p.pad.mouseUp (mouseAt (p.pad, 10, 10));
    EXPECT_FALSE (p.pad.isActive());
}

TEST (XYPad, DisabledPadReportsHoverButIgnoresPressDragAndRelease)
{
    juce::Component parent;
    Pad p (100, 100, 0.5f);
    parent.addAndMakeVisible (p.pad);
    // A juce component counts as enabled only while all its parents are, so this disables the pad.
    parent.setEnabled (false);

    p.pad.mouseEnter (mouseAt (p.pad, 5, 5));
    pressDragRelease (p.pad, { 50, 50 }, { { 90, 10 } });
    p.pad.mouseExit (mouseAt (p.pad, 5, 5));

    EXPECT_EQ (p.delegate.calls, (Calls { "hoverStart 1", "hoverStart 2", "hoverEnd 1", "hoverEnd 2" }));
    EXPECT_FLOAT_EQ (p.pad.getXValue(), 0.5f);
    EXPECT_FALSE (p.pad.isActive());
}

TEST (XYPad, GestureStartedBeforeDisablingIsStillEnded)
{
    juce::Component parent;
    Pad p (100, 100, 0.5f);
    parent.addAndMakeVisible (p.pad);

    p.pad.mouseDown (mouseAt (p.pad, 50, 50));
    // The press began a gesture while enabled, so both ends are still reported, though the drag
    // after disabling changes nothing.
    parent.setEnabled (false);
    p.pad.mouseDrag (mouseAt (p.pad, 60, 50));
    p.pad.mouseUp (mouseAt (p.pad, 60, 50));

    EXPECT_EQ (p.delegate.calls, (Calls { "start 1", "start 2", "end 1", "end 2" }));
    EXPECT_FALSE (p.pad.isActive());
}

TEST (XYPad, APressWhileDisabledBeginsNothingEvenIfEnabledBeforeTheDrag)
{
    juce::Component parent;
    Pad p (100, 100, 0.5f);
    parent.addAndMakeVisible (p.pad);
    parent.setEnabled (false);

    // The parent is enabled again between press and drag; because the press came while disabled,
    // nothing is reported or moved.
    pressToggleParentRelease (p.pad, { 50, 50 }, {}, { { 60, 40 } });

    EXPECT_TRUE (p.delegate.calls.empty()) << p.delegate.calls.size();
    EXPECT_FLOAT_EQ (p.pad.getXValue(), 0.5f);
    EXPECT_FLOAT_EQ (p.pad.getYValue(), 0.5f);
}

TEST (XYPad, SetValueForParamIdServesEachIdAndBothWhenEqual)
{
    RecordingDelegate delegate;
    OrvaneXYPad pad;
    pad.init (4, 9, &delegate, &missingArchive(), "", "");
    pad.setValueForParamId (9, 0.25f);
    // Id 5 is neither axis and is ignored, so x keeps the 0 it read at init.
    pad.setValueForParamId (5, 0.75f);
    EXPECT_FLOAT_EQ (pad.getXValue(), 0.0f);
    EXPECT_FLOAT_EQ (pad.getYValue(), 0.25f);

    OrvaneXYPad same;
    // With one id on both axes, one call sets both values.
    same.init (6, 6, &delegate, &missingArchive(), "", "");
    same.setValueForParamId (6, 0.6f);
    EXPECT_FLOAT_EQ (same.getXValue(), 0.6f);
    EXPECT_FLOAT_EQ (same.getYValue(), 0.6f);
}

TEST (XYPad, RefreshTakesOverChangedValuesAndReportsOnlyWhenAsked)
{
    Pad p (100, 100, 0.5f);

    // Nothing changed on the delegate since construction, so refresh reports false.
    EXPECT_FALSE (p.pad.refresh (false));

    // Only y moved on the host.
    struct YMoved : RecordingDelegate
    {
        float currentValueForParamId (int id) override
        {
            RecordingDelegate::currentValueForParamId (id);
            return id == yId ? 0.8f : 0.5f;
        }
    } host;
    p.pad.setCallback (&host);

    // Without notify the new y is taken over silently; only the two reads appear.
    EXPECT_TRUE (p.pad.refresh (false));
    EXPECT_FLOAT_EQ (p.pad.getXValue(), 0.5f);
    EXPECT_FLOAT_EQ (p.pad.getYValue(), 0.8f);
    EXPECT_EQ (host.calls, (Calls { "current 1", "current 2" }));

    // Moving y locally makes it differ from the host's 0.8; with notify, refresh sends the host
    // value back as a change for y alone.
    p.pad.setValueForParamId (yId, 0.1f);
    host.calls.clear();
    EXPECT_TRUE (p.pad.refresh (true));
    EXPECT_EQ (host.calls, (Calls { "current 1", "current 2", "changed 2 0.8" }));

    // A refresh of all parameter widgets reaches the pad through its id -2.
    juce::Component root;
    root.addAndMakeVisible (p.pad);
    p.pad.setValueForParamId (yId, 0.1f);
    QVParameterComponent::RefreshAllParameters (&root);
    EXPECT_FLOAT_EQ (p.pad.getYValue(), 0.8f);
}

TEST (XYPad, WithoutDelegateFollowsDragsAndReportsNothing)
{
    OrvaneXYPad pad;
    pad.init (xId, yId, nullptr, &missingArchive(), "X", "Y");
    pad.setBounds (0, 0, 100, 100);

    // Without a delegate, refresh reports false, while hover, press, drag and release still move
    // the values and report nothing.
    EXPECT_FALSE (pad.refresh (true));
    pad.mouseEnter (mouseAt (pad, 1, 1));
    pressDragRelease (pad, { 50, 50 }, { { 60, 40 } });
    pad.mouseExit (mouseAt (pad, 1, 1));

    // From 0, 10 pixels right and 10 up in 100 give 0.1 on both axes.
    EXPECT_FLOAT_EQ (pad.getXValue(), 0.1f);
    EXPECT_FLOAT_EQ (pad.getYValue(), 0.1f);
}

TEST (XYPad, PadWithoutSizeKeepsItsValues)
{
    Pad p (0, 0, 0.5f);
    // Zero size leaves the values alone, yet the log still holds 8 calls: a start and an end per
    // id, and a change per id on each of the two moves.
    pressDragRelease (p.pad, { 0, 0 }, { { 10, 10 }, { 0, 0 } });
    EXPECT_FLOAT_EQ (p.pad.getXValue(), 0.5f);
    EXPECT_FLOAT_EQ (p.pad.getYValue(), 0.5f);
    EXPECT_EQ (p.delegate.calls.size(), 8u);
}

TEST (XYPad, MissingArchiveGivesAPlainHandleAndPaintsTheCrosshair)
{
    Pad p (100, 100, 0.5f);
    const float s = OrvaneXYPad::plainHandleSize;
    EXPECT_EQ (p.pad.getHandleSize(), juce::Point<float> (s, s));

    const auto image = paintedBy (p.pad);
    // A dark dot in the middle, where the handle is for 0.5, 0.5.
    EXPECT_GT (image.getPixelAt (50, 50).getAlpha(), 0x80);
    EXPECT_LT (image.getPixelAt (50, 50).getBrightness(), 0.3f);
    // The crosshair runs between the handle's centres at the ends: a dash at its start.
    EXPECT_GT (image.getPixelAt (8, 50).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (50, 8).getAlpha(), 0);
    // A point off both crosshair lines and off the handle stays transparent.
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}

#ifdef TAMRO_DEFAULT_ARCHIVE
TEST (XYPad, HandleTravelsInsideTheInsetAndTheBackgroundHasThePanel)
{
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));
    RecordingDelegate delegate;
    delegate.currentValue = 1.0f;
    OrvaneXYPad pad;
    pad.init (xId, yId, &delegate, &assets, "Rate", "Depth");
    juce::Component root;
    root.setBounds (0, 0, 200, 160);
    root.addAndMakeVisible (pad);
    pad.setBounds (20, 10, 120, 100);

    // The handle's size comes from the archive's image; the test needs only that it is positive.
    const auto handle = pad.getHandleSize();
    ASSERT_GT (handle.x, 0.0f);
    ASSERT_GT (handle.y, 0.0f);

    // x = y = 1: top right, 8 pixels inside both edges.
    EXPECT_EQ (pad.getHandlePosition(), juce::Point<float> (120.0f - handle.x - 8.0f, 8.0f));
    const auto image = paintedBy (pad);
    const auto centre = pad.getHandlePosition() + handle / 2.0f;
    // The handle's centre is fully opaque; the pad's bottom-left corner at (4, 96) stays empty.
    EXPECT_EQ (image.getPixelAt ((int) centre.x, (int) centre.y).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (4, 96).getAlpha(), 0);

    // The panel lies under the pad in the background, at twice the size.
    QVBackground background;
    background.setColour (juce::Colours::black);
    background.createImage (&root, 200.0f, 160.0f);
    const auto& bg = background.getImage();
    // The background renders at twice 200 by 160, so (160, 80) maps to (80, 40), inside the pad at
    // (20, 10), and (20, 80) maps to (10, 40), left of it.
    EXPECT_NE (bg.getPixelAt (2 * 80, 2 * 40), juce::Colours::black);
    EXPECT_EQ (bg.getPixelAt (2 * 10, 2 * 40), juce::Colours::black);
}
#endif
