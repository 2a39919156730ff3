/*
 * Exercises QVImageKnob's drag, wheel, double-click and hover handling through simulated mouse
 * events. It checks both the delegate call protocol and the arithmetic that moves the value. It
 * then covers the OrvaneKnob family: name tables, nominal sizes, drawing, the resizeable knob's
 * clamping, and the delay knob's tempo and number display. Most tests pass no asset manager, so
 * the knobs take the default art's sizes and draw as vector knobs. The archive-backed tests at the
 * end compile only with TAMRO_DEFAULT_ARCHIVE and check image sharing and the pointer's direction.
 */
#include <gtest/gtest.h>

#include "engine/ParameterTables.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVDynamicImage.h"
#include "toolkit/QVGraphics.h"
#include "toolkit/QVImageKnob.h"
#include "WidgetTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace widgettest;

// Alt and Shift each switch drags and wheel turns to fine steps.
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// A knob of the given height (and width) in an enabled parent, id 5, value 0.2.
struct KnobFixture
{
    juce::Component parent;
    QVImageKnob knob;
    RecordingDelegate delegate;

    // The final setValue records no delegate call, so every case's expected list covers the
    // gesture alone.
    explicit KnobFixture (int height)
    {
        parent.setBounds (0, 0, 300, 300);
        parent.addAndMakeVisible (knob);
        knob.setBounds (10, 10, 40, height);
        knob.setParamId (5);
        knob.setCallback (&delegate);
        knob.setValue (0.2f);
    }
};

// Presses at (20, 150), makes one move straight up by the given pixels (down when negative), then
// releases. The press lies below a 40-pixel knob, and the directly called handlers still take it.
void dragUp (juce::Component& c, float pixels, int mods = 0)
{
    pressDragRelease (c, { 20, 150 }, { { 20, 150 - pixels } }, mods);
}

struct GestureCase
{
    const char* name;
    int height;
    bool parentEnabled;
    std::function<void (QVImageKnob&)> gesture;
    Calls expected;
    float value;
};

TEST (Knob, GesturesReportTheProtocolAndMoveByTheDragArithmetic)
{
    // From 0.2, dragging 100 px up on a 40 px knob adds 0.75 (0.0075 a pixel), on a 120 px knob it
    // adds 0.375, and Alt or Shift cuts it to a tenth. Each move counts from the last clamped
    // value: moving to -50 is 200 px up and pins the value at 1, and the 20 px back down to -30
    // then gives 1 - 0.15 = 0.85. A sideways move still reports the unchanged 0.2. A wheel delta
    // of 0.1 adds 0.02, or 0.002 with a modifier.
    const GestureCase cases[] = {
        { "100 px up on 40 px", 40, true, [] (auto& k) { dragUp (k, 100); }, { "start 5", "changed 5 0.95", "end 5" }, 0.95f },
        { "100 px up with Alt", 40, true, [] (auto& k) { dragUp (k, 100, alt); }, { "start 5", "changed 5 0.275", "end 5" }, 0.275f },
        { "100 px up with Shift", 40, true, [] (auto& k) { dragUp (k, 100, shift); }, { "start 5", "changed 5 0.275", "end 5" }, 0.275f },
        { "100 px up on 120 px", 120, true, [] (auto& k) { dragUp (k, 100); }, { "start 5", "changed 5 0.575", "end 5" }, 0.575f },
        { "two moves of 50 px", 40, true,
          [] (auto& k) { pressDragRelease (k, { 20, 150 }, { { 20, 100 }, { 20, 50 } }); },
          { "start 5", "changed 5 0.575", "changed 5 0.95", "end 5" }, 0.95f },
        { "past the top, then back", 40, true,
          [] (auto& k) { pressDragRelease (k, { 20, 150 }, { { 20, -50 }, { 20, -30 } }); },
          { "start 5", "changed 5 1", "changed 5 0.85", "end 5" }, 0.85f },
        { "down past the bottom", 40, true, [] (auto& k) { dragUp (k, -100); }, { "start 5", "changed 5 0", "end 5" }, 0.0f },
        { "sideways only", 40, true,
          [] (auto& k) { pressDragRelease (k, { 20, 150 }, { { 90, 150 } }); },
          { "start 5", "changed 5 0.2", "end 5" }, 0.2f },
        { "wheel 0.1", 40, true, [] (auto& k) { turnWheel (k, 0.1f); }, { "changed 5 0.22" }, 0.22f },
        { "wheel 0.1 with Alt", 40, true,
          [] (auto& k) { turnWheel (k, 0.1f, alt); }, { "changed 5 0.202" }, 0.202f },
        { "wheel 0.1 with Shift", 40, true,
          [] (auto& k) { turnWheel (k, 0.1f, shift); }, { "changed 5 0.202" }, 0.202f },
        { "wheel past the end", 40, true, [] (auto& k) { turnWheel (k, -3.0f); }, { "changed 5 0" }, 0.0f },
        { "double-click", 40, true, [] (auto& k) { doubleClick (k); },
          { "default 5", "start 5", "changed 5 0.75", "end 5" }, 0.75f },
        { "hover", 40, true,
          [] (auto& k) { hover (k); },
          { "hoverStart 5", "hoverEnd 5" }, 0.2f },
        { "disabled: drag", 40, false, [] (auto& k) { dragUp (k, 100); }, {}, 0.2f },
        { "disabled: wheel", 40, false, [] (auto& k) { turnWheel (k, 0.1f); }, {}, 0.2f },
        { "disabled: double-click", 40, false, [] (auto& k) { doubleClick (k); }, {}, 0.2f },
        { "disabled: hover still reported", 40, false,
          [] (auto& k) { hover (k); },
          { "hoverStart 5", "hoverEnd 5" }, 0.2f },
        // A press decides the gesture: what it began the release ends, even
        // when the knob was disabled in between (the drag then moves nothing) ...
        { "disabled between press and release", 40, true,
          [] (auto& k) { pressToggleParentRelease (k, { 20, 150 }, { { 20, 100 } }, { { 20, 50 } }); },
          { "start 5", "changed 5 0.575", "end 5" }, 0.575f },
        // ... and a press on a disabled knob begins nothing, so an enabled
        // drag after it neither moves the value nor ends anything.
        { "pressed while disabled, enabled before the drag", 40, false,
          [] (auto& k) { pressToggleParentRelease (k, { 20, 150 }, {}, { { 20, 149 }, { 20, 50 } }); },
          {}, 0.2f },
    };

    for (const auto& c : cases)
    {
        // A new knob and delegate for each case, so recorded calls never mix.
        KnobFixture f (c.height);
        f.parent.setEnabled (c.parentEnabled);
        c.gesture (f.knob);
        EXPECT_TRUE (callsMatch (f.delegate.calls, c.expected)) << c.name;
        // The tolerance absorbs float rounding in the drag and wheel arithmetic.
        EXPECT_NEAR (f.knob.getValue(), c.value, 1e-5) << c.name;
    }
}

TEST (Knob, WithoutDelegateDragsButDoubleClickDoesNothing)
{
    KnobFixture f (40);
    f.knob.setCallback (nullptr);
    // Without a delegate the drag still moves 0.2 to 0.95, but the double-click leaves the value
    // alone.
    dragUp (f.knob, 100);
    EXPECT_NEAR (f.knob.getValue(), 0.95f, 1e-5);
    doubleClick (f.knob);
    EXPECT_NEAR (f.knob.getValue(), 0.95f, 1e-5);
}

TEST (Knob, SetValueIgnoresAnUnchangedValueAndTakesNaNAsZero)
{
    QVImageKnob knob;
    knob.setValue (0.3f);
    // The value arrives under id 99, which this knob never set, and is still applied.
    knob.setValueForParamId (99, 0.6f);
    EXPECT_FLOAT_EQ (knob.getValue(), 0.6f);
    knob.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (knob.getValue(), 0.0f);

    // Values 0, 0.5 and 1 map to -3pi/4, 0 and +3pi/4 radians, so mid-range points straight up and
    // the full travel spans 270 degrees.
    EXPECT_NEAR (knob.getRotationAngleForValue (0.0f), -2.3561945f, 1e-6);
    EXPECT_NEAR (knob.getRotationAngleForValue (0.5f), 0.0f, 1e-6);
    EXPECT_NEAR (knob.getRotationAngleForValue (1.0f), 2.3561945f, 1e-6);
}

TEST (Knob, NamesOutsideTheTablesAreEmpty)
{
    EXPECT_EQ (OrvaneKnob::getSizeIdStr (0), "XS");
    EXPECT_EQ (OrvaneKnob::getSizeIdStr (3), "L");
    // A back-image name joins the size's id with the style's part, for example size 2 as M with
    // style 1 as marks_range-top-grid.
    EXPECT_EQ (OrvaneKnob::getBackImageName (2, 1), "knob_M_marks_range-top-grid.png");
    EXPECT_EQ (OrvaneKnob::getBackImageName (3, 5), "knob_L_shadow.png");

    // Each tested size outside 0..3 gives an empty name from both lookups, down to the int
    // extremes; the next loop does the same for styles outside 0..5.
    for (int bad : { -1, 4, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        EXPECT_TRUE (OrvaneKnob::getSizeIdStr (bad).isEmpty()) << bad;
        EXPECT_TRUE (OrvaneKnob::getBackImageName (bad, 0).isEmpty()) << bad;
    }

    for (int bad : { -1, 6, std::numeric_limits<int>::max() })
        EXPECT_TRUE (OrvaneKnob::getBackImageName (0, bad).isEmpty()) << bad;
}

TEST (Knob, RotatedDrawingOfANullImageDrawsNothing)
{
    juce::Image canvas (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (canvas);
        // A null image must leave every pixel of the canvas at zero.
        QVGraphics::DrawRotatedImageInRect (g, juce::Image(), { 0, 0, 20, 20 }, 1.0f);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (canvas.getPixelAt (x, y).getARGB(), 0u);
}

TEST (Knob, RotatedDrawingTurnsAboutTheCentreAndScalesToTheWidth)
{
    // 40 x 40 pixels, white in the top half only: turned by pi it is white
    // in the bottom half, and drawn 20 wide at (10, 10).
    juce::Image art (juce::Image::ARGB, 40, 40, true);
    art.clear ({ 0, 0, 40, 20 }, juce::Colours::white);
    juce::Image canvas (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (canvas);
        // The 999 height is ignored: the 40 px art scales to the 20 px width and covers (10, 10)
        // to (30, 30). So (20, 25) lies in the white half after the turn, (20, 15) in the clear
        // half, and (20, 35) below the drawn image.
        QVGraphics::DrawRotatedImageInRect (g, art, { 10, 10, 20, 999 }, juce::MathConstants<float>::pi);
    }
    EXPECT_EQ (canvas.getPixelAt (20, 25).getARGB(), 0xffffffffu);
    EXPECT_EQ (canvas.getPixelAt (20, 15).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (20, 35).getAlpha(), 0);
}

// Without an archive every knob takes the default art's size for its knob
// size, is drawn (as a vector knob) and still turns.
TEST (Knob, WithoutArchiveEveryKnobHasItsNominalSizeAndIsDrawn)
{
    // The side length for each size index from 0 to 3.
    const float diameters[] = { 22, 30, 40, 54 };

    for (int size = 0; size < 4; ++size)
        for (int style = 0; style <= 6; ++style)
        {
            OrvaneKnob knob;
            knob.init (3, nullptr, nullptr, (OrvaneKnob::KnobSize) size, (OrvaneKnob::KnobStyle) style, "T");
            EXPECT_EQ (knob.getWidth(), (int) diameters[size]) << size << " " << style;
            EXPECT_EQ (knob.getHeight(), (int) diameters[size]);
            // Fractional positions truncate: (7.9, 3.2) puts the knob at (7, 3).
            knob.setPosition (7.9f, 3.2f);
            EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (7, 3, (int) diameters[size], (int) diameters[size]));

            const auto image = snapshotOf (knob);
            // A mostly opaque centre pixel shows the knob was drawn without art.
            EXPECT_GT (alphaAt (image, diameters[size] / 2, diameters[size] / 2), 0.5f) << size;
        }

    DelayKnob delay;
    delay.init (34, nullptr, nullptr, OrvaneKnob::S, OrvaneKnob::MarksRange, "BPM");
    EXPECT_EQ (delay.getWidth(), 30);
    // Painting the delay knob must simply complete.
    snapshotOf (delay);

    for (int size : { -5, 9 })
    {
        OrvaneKnob knob;
        knob.init (3, nullptr, nullptr, (OrvaneKnob::KnobSize) size, OrvaneKnob::Shadow, "");
        // Sizes outside the table clamp to the nearest end: -5 gives the 22 px XS and 9 gives the
        // 54 px L.
        EXPECT_EQ (knob.getWidth(), size < 0 ? 22 : 54) << size;
    }

    OrvaneKnob2 resizeable;
    resizeable.init (20, nullptr, nullptr, "SPEED");
    resizeable.setPosition (1, 2);
    // The resizeable knob starts at the XS side.
    EXPECT_EQ (resizeable.getBounds(), juce::Rectangle<int> (1, 2, 22, 22));
    resizeable.setSizeAndStyle (OrvaneKnob::L, OrvaneKnob::Shadow);
    // Changing the size keeps the position and resizes to the new side.
    EXPECT_EQ (resizeable.getBounds(), juce::Rectangle<int> (1, 2, 54, 54));
    snapshotOf (resizeable);
}

TEST (Knob, TitleIsDrawnOnlyWhileVisible)
{
    auto titlePixels = [] (OrvaneKnob& knob)
    {
        // The title is drawn onto a separate 200 x 200 surface at offset (60, 20), and any pixel
        // with alpha counts.
        QVDynamicImage surface (200, 200);
        knob.drawExternalBackground (&knob, 60, 20, &surface);
        int count = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                count += surface.getImage().getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };

    OrvaneKnob knob;
    knob.init (3, nullptr, nullptr, OrvaneKnob::M, OrvaneKnob::Shadow, "CUTOFF");
    EXPECT_GT (titlePixels (knob), 0);
    knob.titleVisible = false;
    // With the title hidden the surface stays empty, so the title was the only thing drawn onto
    // it.
    EXPECT_EQ (titlePixels (knob), 0);
}

TEST (Knob, DelayTempoIsSixtyToTwoHundredForty)
{
    // Tempo is 60 plus 180 times the value, rounded to nearest. For example 0.25 gives 105, 0.001
    // gives 60.18 and so 60, and 0.004 gives 60.72 and so 61.
    const std::pair<float, int> cases[] = { { 0.0f, 60 }, { 0.5f, 150 }, { 1.0f, 240 }, { 0.25f, 105 }, { 0.001f, 60 }, { 0.004f, 61 } };

    for (const auto& [v, tempo] : cases)
        EXPECT_EQ (DelayKnob::getTempoForValue (v), tempo) << v;
}

TEST (Knob, DisabledDelayKnobShowsNoNumber)
{
    juce::Component parent;
    DelayKnob knob;
    knob.init (34, nullptr, nullptr, OrvaneKnob::L, OrvaneKnob::MarksRange, "BPM");
    // A pure red number colour makes the number's pixels easy to pick out from the rest of the
    // knob.
    knob.numberColour = juce::Colours::red;
    knob.numberFont = juce::Font (20.0f);
    knob.setValue (0.5f);
    parent.addAndMakeVisible (knob);

    auto redPixels = [&knob]
    {
        const auto image = snapshotOf (knob);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Loose thresholds catch the antialiased edges of the red text as well as its
                // core.
                count += c.getRed() > 150 && c.getGreen() < 80 && c.getBlue() < 80 ? 1 : 0;
            }
        return count;
    };

    EXPECT_GT (redPixels(), 5);
    parent.setEnabled (false);
    // Once the parent is disabled no red remains, so the number is no longer drawn.
    EXPECT_EQ (redPixels(), 0);
}

TEST (Knob, ResizeableKnobClampsSizeAndStyleOutsideItsTables)
{
    OrvaneKnob2 knob;
    knob.init (20, nullptr, nullptr, "SPEED");
    knob.smallLabel.placement = QVPlacement::Top;
    knob.largeLabel.placement = QVPlacement::Left;

    // Sizes clamp to XS..L and styles to MarksGrid..Shadow: size 7 gives L and -3 gives XS, while
    // styles 9 and 100 give Shadow and -1 gives MarksGrid. M and L take the large label's Left
    // placement; XS and S take the small label's Top placement.
    const struct { int size, style; OrvaneKnob::KnobSize wantSize; OrvaneKnob::KnobStyle wantStyle; int side; juce::int32 placement; } cases[] = {
        { 2, 3, OrvaneKnob::M, OrvaneKnob::MarksRange, 40, QVPlacement::Left },
        { 7, 9, OrvaneKnob::L, OrvaneKnob::Shadow, 54, QVPlacement::Left },
        { -3, -1, OrvaneKnob::XS, OrvaneKnob::MarksGrid, 22, QVPlacement::Top },
        { 1, 100, OrvaneKnob::S, OrvaneKnob::Shadow, 30, QVPlacement::Top },
    };

    for (const auto& c : cases)
    {
        knob.setSizeAndStyle (c.size, c.style);
        EXPECT_EQ (knob.knobSize, c.wantSize) << c.size;
        EXPECT_EQ (knob.knobStyle, c.wantStyle) << c.style;
        EXPECT_EQ (knob.getWidth(), c.side) << c.size;
        EXPECT_EQ (knob.labelProperties.placement, c.placement) << c.size;
        // Drawing at each clamped size and style must complete.
        snapshotOf (knob);
    }
}

#ifdef TAMRO_DEFAULT_ARCHIVE
struct ArchiveFixture
{
    QVAssetManager assets { juce::File (TAMRO_DEFAULT_ARCHIVE) };
};

// Knobs of one asset manager share the images it decoded once and show the
// same.
TEST (Knob, ResizeableKnobsShareImagesLoadedOnce)
{
    ArchiveFixture a;
    ResizeableOrvaneKnob own, shared;
    // Two knobs with different ids share one asset manager, so any match between them comes from
    // the manager.
    own.init (ParameterId::DelayFeedback, nullptr, &a.assets, "FEEDBACK");
    shared.init (ParameterId::DelayMix, nullptr, &a.assets, "MIX");

    for (int size = 0; size < OrvaneKnob::numSizes; ++size)
    {
        own.setSizeAndStyle (size, 3);
        shared.setSizeAndStyle (size, 3);
        EXPECT_EQ (shared.getBounds(), own.getBounds()) << size;
        ASSERT_TRUE (shared.knobImage.isValid());
        // Equal juce::Image values mean both knobs hold the same pixel data.
        EXPECT_EQ (shared.knobImage, own.knobImage) << "the same pixels, decoded once";
        EXPECT_EQ (shared.backgroundSize, own.backgroundSize);
    }
}

// Every image the knobs name is in the default art: each size and style,
// and the plain grid that an unknown style asks for.
TEST (Knob, DefaultArchiveServesEveryKnobImage)
{
    ArchiveFixture a;
    ASSERT_GT (a.assets.getNumEntries(), 0);
    // Each size has the same side with art as without it.
    const int sides[] = { 22, 30, 40, 54 };

    for (int size = 0; size < 4; ++size)
        for (int style = 0; style <= 6; ++style)
        {
            OrvaneKnob knob;
            knob.init (3, nullptr, &a.assets, (OrvaneKnob::KnobSize) size, (OrvaneKnob::KnobStyle) style, "T");
            EXPECT_TRUE (knob.knobImage.isValid()) << size;
            // Every style, including 6, finds a background image in the archive.
            EXPECT_TRUE (knob.backgroundImage.isValid()) << size << " " << style;
            EXPECT_EQ (knob.getWidth(), sides[size]);
        }

    ResizeableOrvaneKnob resizeable;
    resizeable.init (12, nullptr, &a.assets, "HP");

    // The resizeable knob holds the front image and every back image for each size.
    for (const auto& record : resizeable.sizeImages)
    {
        EXPECT_TRUE (record.front.isValid());
        for (const auto& back : record.back)
            EXPECT_TRUE (back.isValid());
    }

    EXPECT_EQ (resizeable.labelProperties.fontHeight, 24.0f);
    resizeable.setSizeAndStyle (OrvaneKnob::M, OrvaneKnob::MarksTop);
    // The title font grows with the size: 24 before any resizing, 30 at M.
    EXPECT_EQ (resizeable.labelProperties.fontHeight, 30.0f);
    EXPECT_EQ (resizeable.backgroundSize, juce::Point<float> (112, 112)); // (40 + 16) x 2
}

// The turning part at values 0, 0.5 and 1: the dark pointer of the front
// image (the dark dot of the vector knob at the smallest size) points at
// -135, 0 and +135 degrees; the face opposite it is light.
TEST (Knob, DrawingPointsAtTheValue)
{
    ArchiveFixture a;

    for (int size = 0; size < 4; ++size)
        for (float v : { 0.0f, 0.5f, 1.0f })
        {
            OrvaneKnob knob;
            knob.init (3, nullptr, &a.assets, (OrvaneKnob::KnobSize) size, OrvaneKnob::Shadow, "");
            knob.setValue (v);
            const auto image = snapshotOf (knob);
            const float d = (float) knob.getWidth();
            const float angle = knob.getRotationAngleForValue (v);
            // The probe radius is 2 px inside the rim on the smallest knob and 0.34 of the
            // diameter on the others.
            const float r = size == 0 ? d / 2 - 2 : d * 0.34f;
            auto at = [&] (float radius, float direction)
            { return brightnessAt (image, d / 2 + radius * std::sin (direction), d / 2 - radius * std::cos (direction)); };

            EXPECT_LT (at (r, angle), 0.5f) << "pointer, size " << size << " value " << v;
            // The side opposite the pointer must be light; on the smallest knob that probe moves
            // 2.5 px further in.
            EXPECT_GT (at (size == 0 ? r - 2.5f : r, angle + juce::MathConstants<float>::pi), 0.85f) << size << " " << v;
        }
}
#endif
} // namespace
