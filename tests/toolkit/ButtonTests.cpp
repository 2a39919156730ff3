/*
 * Drives QVButton and ParameterButton by calling their mouse handlers and setters directly. It
 * then checks the recorded delegate calls, the pressed state and pixels sampled from snapshots.
 * Each table row builds its own parent, button and recorder, so no pressed state or delegate
 * pointer carries over between rows. A row disables the parent to make the button unusable,
 * because JUCE's isEnabled also looks at the parents.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "toolkit/QVButton.h"

#include <limits>

using namespace widgettest;

namespace
{
// Records every button handed to btnClicked, in call order, so a test can check both how many
// clicks arrived and which component sent them.
class ClickCounter : public QVButton::Delegate
{
public:
    std::vector<juce::Component*> clicks;
    void btnClicked (juce::Component* b) override { clicks.push_back (b); }
};

// Keeps every reported choice index in order, plus the sender of the latest report; sender stays
// null until a report arrives.
class ChoiceRecorder : public ParameterButton::Delegate
{
public:
    std::vector<int> choices;
    ParameterButton* sender = nullptr;
    void radioButtonsChange (ParameterButton* b, int index) override
    {
        sender = b;
        choices.push_back (index);
    }
};

// Colours from a snapshot come back through premultiplied pixels: compare
// each channel within a step or two.
void expectNear (juce::Colour actual, juce::Colour expected)
{
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 2) << actual.toDisplayString (true);
    // Channels are compared only when the expected alpha is above 0x40, because a premultiplied
    // pixel with little alpha keeps too few bits of colour. A fully transparent expectation such
    // as Colour (0) is therefore checked on alpha alone.
    if (expected.getAlpha() > 0x40)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), 3) << actual.toDisplayString (true);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 3) << actual.toDisplayString (true);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 3) << actual.toDisplayString (true);
    }
}
} // namespace

TEST (Button, ClickGestureTable)
{
    struct Row
    {
        const char* name;
        bool active, parentEnabled, withDelegate;
        juce::Point<float> release;
        bool pressedWhileDown;
        int clicks;
    };
    // The button is 30 x 15 and every press is at (10, 5). A release at (30, 15) still clicks, so
    // the right and bottom edges count as inside, while (31, 5) and (10, -1) fall outside. Without
    // a delegate the button still shows pressed, but nothing can record a click.
    const Row rows[] = {
        { "click inside", true, true, true, { 10, 5 }, true, 1 },
        { "release on the right and bottom edges", true, true, true, { 30, 15 }, true, 1 },
        { "release outside", true, true, true, { 31, 5 }, true, 0 },
        { "release above", true, true, true, { 10, -1 }, true, 0 },
        { "inactive", false, true, true, { 10, 5 }, false, 0 },
        { "disabled parent", true, false, true, { 10, 5 }, false, 0 },
        { "no delegate", true, true, false, { 10, 5 }, true, 0 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        juce::Component parent;
        QVButton button;
        ClickCounter counter;
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 30, 15);
        button.active = r.active;
        parent.setEnabled (r.parentEnabled);
        if (r.withDelegate)
            button.delegate = &counter;

        button.mouseDown (mouseAt (button, 10, 5));
        EXPECT_EQ (button.isPressed(), r.pressedWhileDown);
        button.mouseUp (mouseAt (button, r.release.x, r.release.y));
        EXPECT_FALSE (button.isPressed());
        EXPECT_EQ ((int) counter.clicks.size(), r.clicks);
        if (r.clicks > 0)
        {
            EXPECT_EQ (counter.clicks[0], &button);
        }
    }
}

TEST (Button, DisabledWhileHeldClearsThePressedLookWithoutClicking)
{
    juce::Component parent;
    QVButton button;
    ClickCounter counter;
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 30, 15);
    button.delegate = &counter;

    button.mouseDown (mouseAt (button, 10, 5));
    // Disabling the parent between press and release must end the gesture without a click.
    parent.setEnabled (false);
    button.mouseUp (mouseAt (button, 10, 5));
    EXPECT_FALSE (button.isPressed());
    EXPECT_TRUE (counter.clicks.empty());
}

TEST (Button, DrawingTable)
{
    const juce::Colour red (0xffff0000), blue (0xff0000ff), none (0);

    struct Row
    {
        const char* name;
        bool image, pressedImage, usePressed, active, pressed;
        juce::Colour centre, corner;
    };
    // Alphas 77 and 204 are 0.3 and 0.8 of 255, rounded. With usePressedImage set, a held button
    // draws pressedImage and draws nothing if that image is missing. With no image at all, the
    // whole button gets a translucent dark fill, lighter while pressed.
    const Row rows[] = {
        { "image", true, true, false, true, false, red, none },
        { "inactive at 0.3", true, true, false, false, false, red.withAlpha ((juce::uint8) 77), none },
        { "pressed at 0.8", true, true, false, true, true, red.withAlpha ((juce::uint8) 204), none },
        { "pressed image", true, true, true, true, true, blue, none },
        { "pressed image missing", true, false, true, true, true, none, none },
        { "no image", false, false, false, true, false, juce::Colour (0xa0222222), juce::Colour (0xa0222222) },
        { "no image, pressed", false, false, false, true, true, juce::Colour (0x80222222), juce::Colour (0x80222222) },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        juce::Component parent;
        QVButton button;
        parent.addAndMakeVisible (button);
        // A 40 x 20 button with a 20 x 10 display size centres the image at x 10..30 and y 5..15,
        // so (20, 10) and (11, 6) fall on it and (5, 10) lies outside it.
        button.setBounds (0, 0, 40, 20);
        button.showGenericLabel = false;
        button.displayWidth = 20.0f;
        button.displayHeight = 10.0f;
        if (r.image)
            button.normalImage = solidImage (40, 20, red);
        if (r.pressedImage)
            button.pressedImage = solidImage (40, 20, blue);
        button.usePressedImage = r.usePressed;
        button.active = r.active;
        // No mouseUp follows, so the button is still pressed when it is painted.
        if (r.pressed)
            button.mouseDown (mouseAt (button, 5, 5));

        const auto image = snapshotOf (button);
        expectNear (image.getPixelAt (20, 10), r.centre); // the image is centred at display size ...
        expectNear (image.getPixelAt (11, 6), r.centre);
        expectNear (image.getPixelAt (5, 10), r.corner);  // ... and leaves the rest of the button
    }
}

TEST (Button, MissingImageGivesTheNominalSizeAndAVisibleButton)
{
    // The display size is half the image's pixel size, unrounded: 120 x 41 gives 60 x 20.5. An
    // empty image takes 34 x 20, the same as a 68 x 40 image.
    EXPECT_EQ (QVButton::displaySizeOf ({}), juce::Point<float> (34.0f, 20.0f));
    EXPECT_EQ (QVButton::displaySizeOf (solidImage (68, 40, juce::Colours::red)), juce::Point<float> (34.0f, 20.0f));
    EXPECT_EQ (QVButton::displaySizeOf (solidImage (120, 41, juce::Colours::red)), juce::Point<float> (60.0f, 20.5f));

    ParameterButton anchor;
    const auto size = QVButton::displaySizeOf (anchor.button.normalImage);
    anchor.setBounds (0, 0, (int) size.x, (int) size.y);
    // The inner button must fill the ParameterButton's whole local bounds.
    EXPECT_EQ (anchor.button.getBounds(), anchor.getLocalBounds());

    const auto image = snapshotOf (anchor);
    EXPECT_GT (image.getPixelAt (3, 10).getAlpha(), 0);
}

TEST (ParameterButton, ValueChoosesOneOfSixChoices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows fit the value times five, rounded to nearest with halves up and clamped to 0..5.
    // For example 1/6 gives 0.83 and so 1, 0.5 gives 2.5 and so 3, and 0.99 gives 4.95 and so 5.
    // NaN lands on 0 and infinity on 5.
    struct Row
    {
        float value;
        int choice;
    };
    // Rounded as the engine rounds: 0.15 is 1 (0.75 rounds up), 0.85 is 4.
    const Row rows[] = { { 0.0f, 0 }, { 1.0f / 6.0f, 1 }, { 0.15f, 1 }, { 0.5f, 3 }, { 0.85f, 4 }, { 0.99f, 5 }, { 1.0f, 5 },
                         { -0.5f, 0 }, { 2.0f, 5 }, { nan, 0 }, { std::numeric_limits<float>::infinity(), 5 } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.value);
        ParameterButton b;
        ChoiceRecorder recorder;
        b.delegate = &recorder;
        b.setValue (r.value);
        // One setValue reports exactly one choice, with the ParameterButton as sender.
        EXPECT_EQ (recorder.choices, std::vector<int> { r.choice });
        EXPECT_EQ (recorder.sender, &b);
    }
}

TEST (ParameterButton, StartsAtMinusOneAndFollowsRefreshes)
{
    ParameterButton b;
    EXPECT_EQ (b.getValue(), -1.0f);
    b.setValue (0.5f); // no delegate: stored, nothing reported
    EXPECT_EQ (b.getValue(), 0.5f);

    RecordingDelegate params;
    ChoiceRecorder recorder;
    b.setCallback (&params);
    b.setParamId (53);
    b.delegate = &recorder;
    params.currentValue = 0.2f;

    // refresh reads id 53's current value from the callback on every call, but returns true only
    // when the stored value changes. The first call moves 0.5 to 0.2 and reports choice 1; the
    // second finds 0.2 again and reports nothing.
    EXPECT_TRUE (b.refresh (false));
    EXPECT_FALSE (b.refresh (false));
    EXPECT_EQ (recorder.choices, std::vector<int> { 1 });
    EXPECT_EQ (params.calls, (Calls { "current 53", "current 53" }));
}
