/*
 * Exercises OrvaneCheckbox and the QVSwitchButton it owns by feeding clicks straight to the
 * button's mouse handlers; the RecordingDelegate's call strings show what reached the parameter
 * side. A click toggles the stored value between 0 and 1 and reports it as one start, changed, end
 * gesture under the checkbox's id. setValue changes the value and the shown state without
 * reporting anything. init reads the current value from the delegate, and drawing is checked from
 * snapshots with and without the product art.
 */
#include <gtest/gtest.h>

#include "toolkit/QVAssetManager.h"
#include "toolkit/QVCheckbox.h"
#include "WidgetTestSupport.h"

#include <functional>
#include <limits>

namespace
{
using namespace widgettest;

// A product checkbox without art, 32 x 32, in an enabled parent, id 11,
// showing off.
struct CheckboxFixture
{
    juce::Component parent;
    OrvaneCheckbox checkbox;
    RecordingDelegate delegate;

    CheckboxFixture()
    {
        parent.setBounds (0, 0, 300, 300);
        parent.addAndMakeVisible (checkbox);
        checkbox.init (11, &delegate, nullptr, "SYNC", QVPlacement::Right);
        checkbox.setBounds (10, 10, 32, 32);
        // init has already asked the delegate for the current value; clearing keeps that read out
        // of every case's expected calls.
        delegate.calls.clear();
    }

    QVSwitchButton& button() { return checkbox.getButton(); }
};

// Coordinates are local to the button; the defaults press and release at the middle of a 32 x 32
// box.
void click (QVSwitchButton& b, float x = 16, float y = 16, float upX = 16, float upY = 16)
{
    b.mouseDown (mouseAt (b, x, y));
    b.mouseUp (mouseAt (b, upX, upY));
}

struct GestureCase
{
    const char* name;
    bool parentEnabled;
    std::function<void (CheckboxFixture&)> gesture;
    Calls expected;
    float value;
    bool shownOn;
};

TEST (Checkbox, ClicksToggleAndReportAWholeGesture)
{
    // Against the 32 x 32 button, releases at (32, 32) and (0, 0) still toggle, so both edges
    // count as inside. Releases at (40, 16) and (16, -0.5) report nothing and leave the value at
    // 0. A hover reports only its start and end and leaves the value untouched.
    const GestureCase cases[] = {
        { "click turns on", true, [] (auto& f) { click (f.button()); }, { "start 11", "changed 11 1", "end 11" }, 1.0f, true },
        { "second click turns off", true, [] (auto& f) { click (f.button()); click (f.button()); },
          { "start 11", "changed 11 1", "end 11", "start 11", "changed 11 0", "end 11" }, 0.0f, false },
        { "release outside", true, [] (auto& f) { click (f.button(), 16, 16, 40, 16); }, {}, 0.0f, false },
        { "release above", true, [] (auto& f) { click (f.button(), 16, 16, 16, -0.5f); }, {}, 0.0f, false },
        { "release on the right and bottom edge", true, [] (auto& f) { click (f.button(), 16, 16, 32, 32); },
          { "start 11", "changed 11 1", "end 11" }, 1.0f, true },
        { "release on the top-left corner", true, [] (auto& f) { click (f.button(), 16, 16, 0, 0); },
          { "start 11", "changed 11 1", "end 11" }, 1.0f, true },
        // The click itself decides: there is no enabled test for clicks.
        { "disabled parent", false, [] (auto& f) { click (f.button()); }, { "start 11", "changed 11 1", "end 11" }, 1.0f, true },
        { "hover, no value change", false,
          [] (auto& f) { hover (f.checkbox); },
          { "hoverStart 11", "hoverEnd 11" }, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case, so values and recorded calls never carry over.
        CheckboxFixture f;
        f.parent.setEnabled (c.parentEnabled);
        c.gesture (f);
        EXPECT_TRUE (callsMatch (f.delegate.calls, c.expected)) << c.name;
        EXPECT_EQ (f.checkbox.getValue(), c.value) << c.name;
        EXPECT_EQ (f.button().getState(), c.shownOn) << c.name;
        // Every case, toggling or not, must leave the button unpressed.
        EXPECT_FALSE (f.button().isPressed()) << c.name;
    }
}

TEST (Checkbox, ValueShowsOnFromOneHalf)
{
    CheckboxFixture f;
    // The box shows on from 0.5 upwards; 0.49 shows off.
    f.checkbox.setValue (0.5f, true);
    EXPECT_TRUE (f.button().getState());
    f.checkbox.setValue (0.49f, true);
    EXPECT_FALSE (f.button().getState());

    // Without the flag only the stored value follows; setting the same value
    // again does nothing, so the button still shows off.
    f.checkbox.setValue (1.0f, false);
    EXPECT_FALSE (f.button().getState());
    EXPECT_EQ (f.checkbox.getValue(), 1.0f);
    f.checkbox.setValue (1.0f, true);
    EXPECT_FALSE (f.button().getState());

    // The value is applied even though 42 is not the checkbox's id 11, and 0.7 shows on.
    f.checkbox.setValueForParamId (42, 0.7f);
    EXPECT_TRUE (f.button().getState());
    // NaN is stored as 0 and shows off.
    f.checkbox.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (f.button().getState());
    EXPECT_EQ (f.checkbox.getValue(), 0.0f);
    // None of these setters reports anything to the delegate.
    EXPECT_TRUE (f.delegate.calls.empty());
}

TEST (Checkbox, InitShowsTheCurrentValueWithoutStoringIt)
{
    juce::Component parent;
    OrvaneCheckbox checkbox;
    RecordingDelegate delegate;
    delegate.currentValue = 0.5f;
    checkbox.init (28, &delegate, nullptr, "VEL MOD", QVPlacement::Bottom);

    // init asks once for id 28's current value and shows 0.5 as on, yet getValue still returns the
    // untouched 0.
    EXPECT_TRUE (callsMatch (delegate.calls, { "current 28" }));
    EXPECT_TRUE (checkbox.getButton().getState());
    EXPECT_EQ (checkbox.getValue(), 0.0f);
    EXPECT_EQ (checkbox.getButton().getParentComponent(), &checkbox);
    EXPECT_TRUE (checkbox.getButton().isVisible());

    checkbox.setBounds (5, 6, 40, 30);
    // The button fills the checkbox's local bounds, wherever the checkbox sits.
    EXPECT_EQ (checkbox.getButton().getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
}

// A checkbox or a switch button without a delegate still toggles.
TEST (Checkbox, WorksWithoutADelegate)
{
    OrvaneCheckbox checkbox;
    // There is no setBounds here: the checkbox keeps the 32 x 32 it takes from init, so the
    // default click lands in its middle.
    checkbox.init (30, nullptr, nullptr, "", QVPlacement::Left);
    EXPECT_FALSE (checkbox.getButton().getState());
    click (checkbox.getButton());
    EXPECT_TRUE (checkbox.getButton().getState());
    EXPECT_EQ (checkbox.getValue(), 1.0f);

    QVSwitchButton button;
    button.setBounds (0, 0, 20, 20);
    // A bare QVSwitchButton that was never initialised still toggles on its own click.
    click (button, 5, 5, 5, 5);
    EXPECT_TRUE (button.getState());
}

// The title beside the box is moved by its side's offset: Bottom 10 up
// towards the box, Right 10 further right.
TEST (Checkbox, TitleOffsetPerSide)
{
    const struct { QVPlacement::Placement placement; float dx, dy; } cases[] = {
        { QVPlacement::Top, 0, 10 },
        { QVPlacement::Right, 10, 0 },
        { QVPlacement::Bottom, 0, -10 },
        { QVPlacement::Left, -10, 0 },
        { QVPlacement::Centre, 0, 0 },
    };

    for (const auto& c : cases)
    {
        OrvaneCheckbox checkbox;
        checkbox.init (52, nullptr, nullptr, "SYNC", c.placement);
        EXPECT_EQ (checkbox.labelProperties.placement, c.placement);
        // Every side uses the same 24-pixel title font and text colour.
        EXPECT_EQ (checkbox.labelProperties.fontHeight, 24.0f);
        EXPECT_EQ (checkbox.labelProperties.textColour, juce::Colour (0xff4a4a4a));

        OrvaneCheckbox reference;
        reference.init (52, nullptr, nullptr, "SYNC", c.placement);
        // The reference differs only by a cleared offset, so subtracting the two title positions
        // leaves the offset alone for each side.
        reference.labelProperties.offset = {};
        const juce::Rectangle<float> rect (0, 0, 64, 64);
        const auto moved = checkbox.getTitleBounds (rect, { 100, 100 });
        const auto plain = reference.getTitleBounds (rect, { 100, 100 });
        EXPECT_EQ (moved.getPosition() - plain.getPosition(), juce::Point<float> (c.dx, c.dy)) << (int) c.placement;
    }
}

TEST (Checkbox, WithoutArtDrawsARoundedBox)
{
    OrvaneCheckbox checkbox;
    checkbox.init (31, nullptr, nullptr, "", QVPlacement::Right);
    // Without art, init still gives the checkbox the art's 32 x 32 size.
    EXPECT_EQ (checkbox.getBounds(), juce::Rectangle<int> (0, 0, 32, 32));
    // A box of the art's size in the middle, so titles placed for the art stay clear.
    auto image = snapshotOf (checkbox);
    // The box is filled at alpha 0xa0 across the middle, while (2, 16) lies outside it.
    EXPECT_EQ (image.getPixelAt (16, 16).getAlpha(), 0xa0);
    EXPECT_EQ (image.getPixelAt (11, 16).getAlpha(), 0xa0);
    EXPECT_EQ (image.getPixelAt (2, 16).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (8, 8).getAlpha(), 0x20); // rounded corner

    // On: a light square inside.
    checkbox.setValue (1.0f);
    image = snapshotOf (checkbox);
    // When on, the centre turns light while x 9 still shows the box's 0xa0 fill around the square.
    EXPECT_GT (image.getPixelAt (16, 16).getBrightness(), 0.9f);
    EXPECT_EQ (image.getPixelAt (9, 16).getAlpha(), 0xa0);
}

#ifdef TAMRO_DEFAULT_ARCHIVE
// The product art in the middle of a 32 x 32 checkbox: light when off,
// the blue accent when on, the grey pressed image while the button is down.
TEST (Checkbox, DrawingShowsStateAndPress)
{
    // This test builds only when TAMRO_DEFAULT_ARCHIVE names the archive that holds the art.
    QVAssetManager assets { juce::File (TAMRO_DEFAULT_ARCHIVE) };
    OrvaneCheckbox checkbox;
    checkbox.init (52, nullptr, &assets, "SYNC", QVPlacement::Right);
    checkbox.setBounds (0, 0, 32, 32);

    // A value of 0.5 draws as on, matching the one-half threshold. The pressed case draws the grey
    // pressed image even though the value is off.
    const struct { float value; bool pressed; juce::uint32 centre; } cases[] = {
        { 0.0f, false, 0xfff2f4f6 },
        { 1.0f, false, 0xff3d9fd1 },
        { 0.5f, false, 0xff3d9fd1 },
        { 0.0f, true, 0xffa3a9b0 },
    };

    for (const auto& c : cases)
    {
        checkbox.setValue (c.value);
        // setPressed sets the pressed look directly, without a mouse gesture.
        checkbox.getButton().setPressed (c.pressed);
        const auto image = snapshotOf (checkbox);
        EXPECT_EQ (image.getPixelAt (11, 20).getARGB(), c.centre) << c.value << " " << c.pressed;
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0) << "drawn at half size, centred";
    }
}
#endif
} // namespace
