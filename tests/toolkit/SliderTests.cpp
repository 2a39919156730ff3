/*
 * Drives the fader through synthesised mouse gestures, and for each case checks the text lines its
 * delegate records and the value it ends at. A SliderFixture builds a fresh fader for each case.
 * The gesture helpers call the fader's mouse handlers directly, so no window or event loop is
 * involved. Further tests pin the handle and track rectangles to the bounds, check that values are
 * stored unclamped, and check what is painted with and without an asset archive.
 */
#include <gtest/gtest.h>

#include "toolkit/QVAssetManager.h"
#include "toolkit/QVSlider.h"
#include "WidgetTestSupport.h"

#include <functional>

namespace
{
using namespace widgettest;

// Modifier flags passed into the synthesised events; the cases expect either one to cut a drag or
// wheel step to a tenth.
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// A product fader without art, 32 x 40 (or 40 wide when horizontal), in an
// enabled parent, id 7, value 0.2.
struct SliderFixture
{
    juce::Component parent;
    OrvaneSlider slider;
    RecordingDelegate delegate;

    explicit SliderFixture (bool horizontal = false)
    {
        parent.setBounds (0, 0, 300, 300);
        parent.addAndMakeVisible (slider);
        // Id 7 is the id every expected line carries; a null asset manager leaves the fader
        // without art.
        slider.init (7, &delegate, nullptr, QVPlacement::Bottom, "FREQ", false);
        slider.setHorizontal (horizontal);
        slider.setBounds (10, 10, horizontal ? 40 : 32, horizontal ? 32 : 40);
        // Every case starts from 0.2, so each expected value is 0.2 plus the gesture's change.
        slider.setValue (0.2f);
    }
};

void dragBy (juce::Component& c, float dx, float dy, int mods = 0)
{
    // The press lies outside the fader's bounds, and the expected values depend only on the
    // distance to the single drag point.
    pressDragRelease (c, { 100, 100 }, { { 100 + dx, 100 + dy } }, mods);
}

struct GestureCase
{
    const char* name;
    bool horizontal;
    bool parentEnabled;
    std::function<void (QVSlider&)> gesture;
    Calls expected;
    float value;
};

TEST (Slider, GesturesReportTheProtocolAndMoveByTheDragArithmetic)
{
    // Worked numbers: 30 px up moves 0.2 to 0.7, a change of 0.5, and Alt or Shift makes it 0.05.
    // A wheel delta of 0.1 adds 0.02, or 0.002 with Alt. The value clamps to 0..1, but each drag
    // event still reports a change even when nothing moved. A double-click asks the delegate for
    // its default (0.75) and reports it as a whole gesture. A disabled parent silences everything
    // but hover. Disabling mid-drag drops the later drags, so the value stays at 0.7, yet the end
    // is still reported. A press made while disabled starts no gesture.
    const GestureCase cases[] = {
        { "30 px up on 40 px", false, true, [] (auto& s) { dragBy (s, 0, -30); }, { "start 7", "changed 7 0.7", "end 7" }, 0.7f },
        { "30 px up with Alt", false, true, [] (auto& s) { dragBy (s, 0, -30, alt); }, { "start 7", "changed 7 0.25", "end 7" }, 0.25f },
        { "30 px up with Shift", false, true, [] (auto& s) { dragBy (s, 0, -30, shift); }, { "start 7", "changed 7 0.25", "end 7" }, 0.25f },
        { "past the top keeps reporting", false, true,
          [] (auto& s) { pressDragRelease (s, { 10, 100 }, { { 10, 0 }, { 10, -20 } }); },
          { "start 7", "changed 7 1", "changed 7 1", "end 7" }, 1.0f },
        { "down past the bottom", false, true, [] (auto& s) { dragBy (s, 0, 40); }, { "start 7", "changed 7 0", "end 7" }, 0.0f },
        { "sideways on a vertical fader", false, true, [] (auto& s) { dragBy (s, 50, 0); }, { "start 7", "changed 7 0.2", "end 7" }, 0.2f },
        { "30 px right on a horizontal fader", true, true, [] (auto& s) { dragBy (s, 30, 0); }, { "start 7", "changed 7 0.7", "end 7" }, 0.7f },
        { "up and down on a horizontal fader", true, true, [] (auto& s) { dragBy (s, 0, -30); }, { "start 7", "changed 7 0.2", "end 7" }, 0.2f },
        { "wheel 0.1", false, true, [] (auto& s) { turnWheel (s, 0.1f); }, { "changed 7 0.22" }, 0.22f },
        { "wheel 0.1 with Alt", false, true,
          [] (auto& s) { turnWheel (s, 0.1f, alt); }, { "changed 7 0.202" }, 0.202f },
        { "wheel on a horizontal fader", true, true,
          [] (auto& s) { turnWheel (s, -0.1f); }, { "changed 7 0.18" }, 0.18f },
        { "double-click", false, true, [] (auto& s) { doubleClick (s); },
          { "default 7", "start 7", "changed 7 0.75", "end 7" }, 0.75f },
        { "disabled: drag", false, false, [] (auto& s) { dragBy (s, 0, -30); }, {}, 0.2f },
        { "disabled: wheel", false, false, [] (auto& s) { turnWheel (s, 0.1f); }, {}, 0.2f },
        { "disabled: double-click", false, false, [] (auto& s) { doubleClick (s); }, {}, 0.2f },
        { "disabled: hover still reported", false, false,
          [] (auto& s) { hover (s); },
          { "hoverStart 7", "hoverEnd 7" }, 0.2f },
        { "disabled between press and release", false, true,
          [] (auto& s) { pressToggleParentRelease (s, { 100, 100 }, { { 100, 70 } }, { { 100, 40 } }); },
          { "start 7", "changed 7 0.7", "end 7" }, 0.7f },
        { "pressed while disabled, enabled before the drag", false, false,
          [] (auto& s) { pressToggleParentRelease (s, { 100, 100 }, {}, { { 100, 99 }, { 100, 70 } }); },
          {}, 0.2f },
    };

    for (const auto& c : cases)
    {
        SliderFixture f (c.horizontal);
        // The parent is disabled rather than the slider itself; the cases test how the fader
        // reacts to an ancestor's state.
        f.parent.setEnabled (c.parentEnabled);
        c.gesture (f.slider);
        // callsMatch compares word by word and numbers within 1e-5, so 0.7 matches however the
        // float prints.
        EXPECT_TRUE (callsMatch (f.delegate.calls, c.expected)) << c.name;
        EXPECT_NEAR (f.slider.getValue(), c.value, 1e-5) << c.name;
    }
}

TEST (Slider, StartsAtHalfAndStoresValuesUnclamped)
{
    // A fader built without init reports 0.5 and param id -1.
    QVSlider slider;
    EXPECT_EQ (slider.getValue(), 0.5f);
    EXPECT_EQ (slider.getParamId(), -1);
    // The id 3 differs from the fader's -1, yet the value is taken, and 1.5 is kept outside 0..1
    // as given.
    slider.setValueForParamId (3, 1.5f);
    EXPECT_EQ (slider.getValue(), 1.5f);

    SliderFixture f;
    // With no delegate a drag still moves the value, but a double-click has no source for a
    // default and leaves 0.7.
    f.slider.setCallback (nullptr);
    dragBy (f.slider, 0, -30);
    EXPECT_NEAR (f.slider.getValue(), 0.7f, 1e-5);
    doubleClick (f.slider);
    EXPECT_NEAR (f.slider.getValue(), 0.7f, 1e-5);
}

TEST (Slider, HandleAndTrackFollowTheGeometry)
{
    SliderFixture f;
    // At 113 high, an 18 px handle leaves 95 px of travel. The handle top is (1 - v) x 95, and the
    // track runs from 9 (half the handle) for 95 px at x 15..17. The 38 px handle overhangs the 32
    // px width by 3 on each side.
    f.slider.setBounds (0, 0, 32, 113);
    const struct { bool horizontal; float v; juce::Rectangle<float> handle, track; } cases[] = {
        { false, 1.0f, { -3, 0, 38, 18 }, { 15, 9, 2, 95 } },
        { false, 0.0f, { -3, 95, 38, 18 }, { 15, 9, 2, 95 } },
        { false, 0.5f, { -3, 47.5f, 38, 18 }, { 15, 9, 2, 95 } },
        { true, 0.0f, { 0, 47.5f, 38, 18 }, { 19, 55.5f, -6, 2 } },
    };

    for (const auto& c : cases)
    {
        // The horizontal row keeps the 32 x 113 bounds. The handle centres vertically at (113 -
        // 18) / 2 = 47.5, and the expected track width comes out as 32 - 38 = -6.
        f.slider.setHorizontal (c.horizontal);
        f.slider.setValue (c.v);
        EXPECT_EQ (f.slider.getHandleBounds(), c.handle) << c.v;
        EXPECT_EQ (f.slider.getTrackBounds(), c.track) << c.v;
    }
}

// Without its art a fader keeps a size and still shows its handle, drawn
// plainly, so it can be seen and used.
TEST (Slider, WithoutArchiveHasASizeAndDrawsAPlainHandle)
{
    OrvaneSlider slider;
    // With no delegate and no asset manager, the fader must still give itself a non-empty size.
    slider.init (9, nullptr, nullptr, QVPlacement::Bottom, "MAG X", true);
    EXPECT_FALSE (slider.getBounds().isEmpty());
    EXPECT_FALSE (slider.isHorizontal());

    slider.setValue (1.0f);
    const auto image = snapshotOf (slider);
    // At value 1 the handle sits at the top, so (16, 4) falls on it; both points expect the same
    // opaque grey.
    EXPECT_EQ (image.getPixelAt (16, 4).getARGB(), 0xff333333u);
    EXPECT_EQ (image.getPixelAt (16, 80).getARGB(), 0xff333333u); // the plain track line
}

#ifdef TAMRO_DEFAULT_ARCHIVE
// The handle at values 0, 0.5 and 1 on a 32 x 113 fader: dark above its
// centre line, the grey track above and below it.
TEST (Slider, DrawingPutsTheHandleAtTheValue)
{
    // Compiled only when the build defines the archive path.
    QVAssetManager assets { juce::File (TAMRO_DEFAULT_ARCHIVE) };
    OrvaneSlider slider;
    slider.init (9, nullptr, &assets, QVPlacement::Bottom, "MAG X", false);
    slider.setBounds (0, 0, 32, 113);

    for (float v : { 0.0f, 0.5f, 1.0f })
    {
        slider.setValue (v);
        const auto image = snapshotOf (slider);
        // Uses the same travel arithmetic as the geometry test: 95 px on a 113 px fader.
        const float top = (1.0f - v) * 95.0f;
        EXPECT_LT (brightnessAt (image, 16, top + 4), 0.3f) << v;
        EXPECT_GT (alphaAt (image, 16, top + 4), 0.99f) << v;

        // This picks a point on the track clear of the handle: near the bottom when the handle is
        // high, near the top otherwise. At x 4 the same row lies off the track and must stay
        // transparent.
        const float away = v > 0.5f ? 100.0f : 12.0f;
        EXPECT_EQ (image.getPixelAt (16, (int) away).getARGB(), 0xff868a8du) << v;
        EXPECT_EQ (image.getPixelAt (4, (int) away).getAlpha(), 0) << v;
    }
}
#endif
} // namespace
