/*
 * Exercises QVRadioButtons and its image-backed form OrvaneRadioButtons: the static mapping
 * between a normalised value and a selected index in each mode, click gestures and what the
 * delegate receives, hover reporting, the ten-button limit, row, column and grid layouts, button
 * images and labels, state drawing, and painting without any archive. Group builds n plain 20 x 10
 * slots side by side under a parent with a recording delegate, so tests drive clicks by calling
 * mouseDown and mouseUp on a button directly. Table tests check the static function and the live
 * widget against the same row.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVBackground.h"
#include "toolkit/QVGraphics.h"
#include "toolkit/QVRadioButtons.h"

#include <limits>

using namespace widgettest;

namespace
{
// Used by the NaN rows, which must still select a button.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// A group of n plain 20 x 10 buttons side by side.
struct Group
{
    // Parameter id 7 is the number the delegate's recorded calls carry; the bounds of 20 n x 10
    // hold the slots exactly.
    Group (int n, int mode, int id = 7)
    {
        radio.mode = mode;
        radio.setParamId (id);
        radio.setCallback (&delegate);
        for (int i = 0; i < n; ++i)
            radio.addSlot (20.0f, 10.0f, 0.0f);
        radio.setBounds (0, 0, 20 * n, 10);
        parent.addAndMakeVisible (radio);
    }

    QVRadioButtons::RadioButton& button (int i) { return radio.getSlot (i).button; }

    // The press is always at (5, 5); only the release point varies, since it decides whether the
    // click counts.
    void click (int i, float x = 5.0f, float y = 5.0f)
    {
        button (i).mouseDown (mouseAt (button (i), 5, 5));
        button (i).mouseUp (mouseAt (button (i), x, y));
    }

    juce::Component parent;
    QVRadioButtons radio;
    RecordingDelegate delegate;
};
} // namespace

TEST (RadioButtons, ModeCountAndValueGiveTheSelectedIndex)
{
    struct Row
    {
        int mode, count;
        float value;
        int index;
    };
    // For six buttons at 0.5, modes 0 and 1 select 3 and mode 2 selects 2; values outside 0..1
    // land on the first or last button, NaN selects 0, a single button always selects 0, and an
    // empty group gives -1.
    const Row rows[] = {
        { 0, 6, 0.5f, 3 }, { 2, 6, 0.5f, 2 }, { 1, 6, 0.5f, 3 },   // 2.5 rounds away from zero
        { 1, 6, 1.0f, 5 }, { 0, 6, 1.0f, 5 }, { 2, 6, 1.0f, 5 },
        { 0, 6, 0.0f, 0 }, { 1, 6, 0.0f, 0 }, { 2, 6, 0.99f, 4 },
        { 0, 6, -0.5f, 0 }, { 1, 6, 2.0f, 5 }, { 2, 6, 7.0f, 5 }, // outside 0..1: still a button
        { 0, 6, notANumber, 0 }, { 1, 6, notANumber, 0 }, { 2, 6, notANumber, 0 },
        { 0, 1, 0.7f, 0 }, { 1, 1, 1.0f, 0 }, { 2, 1, 1.0f, 0 },
        { 0, 0, 0.5f, -1 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.mode) + " " + juce::String (r.count) + " " + juce::String (r.value));
        EXPECT_EQ (QVRadioButtons::indexForValue (r.mode, r.count, r.value), r.index);

        // The same row is checked on a live group through setValue, so widget and static mapping
        // are held to one answer.
        Group g (r.count, r.mode);
        g.radio.setValue (r.value);
        EXPECT_EQ (g.radio.getSelectedIndex(), r.index);
    }
}

TEST (RadioButtons, ClickGivesTheValueForItsIndex)
{
    struct Row
    {
        int mode, count, index;
        float value;
    };
    // For six buttons modes 0 and 2 step by index / 5 and mode 1 by index / 6 (index 2 gives 0.4
    // and 2/6); indices past either end give 1.0 or 0.0.
    const Row rows[] = {
        { 2, 6, 2, 0.4f }, { 1, 6, 2, 2.0f / 6.0f }, { 0, 6, 5, 1.0f }, { 1, 6, 5, 5.0f / 6.0f },
        { 0, 1, 0, 0.0f }, { 2, 1, 0, 0.0f }, { 1, 1, 0, 0.0f }, // one button: 0, never 0/0
        { 0, 6, 9, 1.0f }, { 1, 6, -3, 0.0f },
    };

    for (const auto& r : rows)
        EXPECT_EQ (QVRadioButtons::valueForIndex (r.mode, r.count, r.index), r.value)
            << r.mode << " " << r.count << " " << r.index;

    Group single (1, 0);
    single.radio.setValue (0.5f);
    // With selected cleared, clicking the only button counts as a change, sending 0 and replacing
    // the stored 0.5.
    single.button (0).selected = false; // as before the first refresh
    single.click (0);
    // withoutHover drops hover calls so only the gesture's start, change and end are compared.
    EXPECT_EQ (single.delegate.withoutHover(), (Calls { "start 7", "changed 7 0", "end 7" }));
    EXPECT_EQ (single.radio.getValue(), 0.0f);
}

TEST (RadioButtons, ClickGestureTable)
{
    struct Row
    {
        const char* name;
        int preselected, clicked;
        juce::Point<float> release;
        bool parentEnabled, withDelegate;
        Calls calls;
        int selected;
        float value;
    };
    // On a 20 x 10 button a release at x = 20, y = 10 or y = -1 counts as outside; those releases,
    // and a click on the selected button, send nothing and keep the old selection.
    const Row rows[] = {
        { "click", 0, 2, { 5, 5 }, true, true, { "start 7", "changed 7 0.4", "end 7" }, 2, 0.4f },
        { "click on the selected button", 2, 2, { 5, 5 }, true, true, {}, 2, 0.4f },
        { "release on the right edge", 0, 2, { 20, 5 }, true, true, {}, 0, 0.0f },
        { "release on the bottom edge", 0, 2, { 5, 10 }, true, true, {}, 0, 0.0f },
        { "release outside", 0, 2, { 5, -1 }, true, true, {}, 0, 0.0f },
        // The click itself decides for discrete widgets: no enabled test.
        { "disabled parent", 0, 3, { 5, 5 }, false, true, { "start 7", "changed 7 0.6", "end 7" }, 3, 0.6f },
        { "no delegate", 0, 4, { 5, 5 }, true, false, {}, 4, 0.8f },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        Group g (6, 2);
        // Preselection goes through the mode 2 mapping, so index 2 is value 0.4.
        g.radio.setValue (QVRadioButtons::valueForIndex (2, 6, r.preselected));
        g.parent.setEnabled (r.parentEnabled);
        if (! r.withDelegate)
            g.radio.setCallback (nullptr);

        g.click (r.clicked, r.release.x, r.release.y);

        EXPECT_EQ (g.delegate.withoutHover(), r.calls);
        EXPECT_EQ (g.radio.getSelectedIndex(), r.selected);
        EXPECT_EQ (g.radio.getValue(), r.value);
        // Every row, committed or not, ends with the pressed flag cleared.
        EXPECT_FALSE (g.button (r.clicked).pressed);
    }
}

TEST (RadioButtons, HoverOnTheGroupIsReported)
{
    Group g (3, 0);
    // Enter and exit on the group itself are reported with its parameter id.
    g.radio.mouseEnter (mouseAt (g.radio, 1, 1));
    g.radio.mouseExit (mouseAt (g.radio, 1, 1));
    EXPECT_EQ (g.delegate.calls, (Calls { "hoverStart 7", "hoverEnd 7" }));
}

TEST (RadioButtons, AnEleventhButtonIsIgnored)
{
    QVRadioButtons radio;
    // addSlot returns null from the eleventh call on and adds no child, so the count stays at ten.
    for (int i = 0; i < 10; ++i)
        ASSERT_NE (radio.addSlot (10, 10, 0), nullptr);
    EXPECT_EQ (radio.addSlot (10, 10, 0), nullptr);
    EXPECT_EQ (radio.getNumButtons(), 10);
    EXPECT_EQ (radio.getNumChildComponents(), 10);

    OrvaneRadioButtons images;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (images.addButton (nullptr, {}, {}, {}, "T", QVPlacement::Bottom));
    // addButton reports the same limit by returning false.
    EXPECT_FALSE (images.addButton (nullptr, {}, {}, {}, "T", QVPlacement::Bottom));
    EXPECT_EQ (images.getNumButtons(), 10);
}

TEST (RadioButtons, RowAndColumnLayouts)
{
    QVRadioButtons row;
    row.addSlot (20.5f, 10.0f, 3.0f);
    row.addSlot (15.0f, 12.0f, 0.0f);
    row.setBounds (0, 0, 100, 20);
    EXPECT_EQ (row.getSlot (0).button.getBounds(), juce::Rectangle<int> (0, 0, 20, 10));
    // The 20.5 wide slot gets a 20 pixel button and the next starts after its 3 pixel gap, at 23;
    // each button keeps its own height.
    EXPECT_EQ (row.getSlot (1).button.getBounds(), juce::Rectangle<int> (23, 0, 15, 12));

    QVRadioButtons column;
    column.vertical = true;
    column.addSlot (20.0f, 10.0f, 3.0f);
    column.addSlot (20.0f, 10.0f, 3.0f);
    // In a column each cell is the button height plus its gap, 10 + 3 = 13.
    column.setBounds (0, 0, 20, 40);
    EXPECT_EQ (column.getSlot (0).button.getBounds(), juce::Rectangle<int> (0, 0, 20, 13)); // the cell holds the gap
    EXPECT_EQ (column.getSlot (1).button.getBounds(), juce::Rectangle<int> (0, 13, 20, 13));
}

TEST (RadioButtons, GridLayoutFillsRowByRow)
{
    struct Row
    {
        bool vertical;
        int divisions;
        juce::Rectangle<int> fourth, sixth;
    };
    // Buttons of 34 x 20 with spacing 2 across and 4 down.
    const Row rows[] = {
        { true, 3, { 0, 24, 34, 20 }, { 72, 24, 34, 20 } },  // two rows of three
        { false, 3, { 36, 24, 34, 20 }, { 36, 48, 34, 20 } }, // three rows of two
        { true, 0, { 0, 72, 34, 20 }, { 0, 120, 34, 20 } },  // divisions below 1 count as 1
        { true, -2, { 0, 72, 34, 20 }, { 0, 120, 34, 20 } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String ((int) r.vertical) + " " + juce::String (r.divisions));
        OrvaneRadioButtons grid;
        grid.vertical = r.vertical;
        grid.divisions = r.divisions;
        grid.horizontalSpacing = 2.0f;
        grid.verticalSpacing = 4.0f;
        for (int i = 0; i < 6; ++i)
            grid.addButton (nullptr, solidImage (68, 40, juce::Colours::red), {}, {}, {}, QVPlacement::Top);
        grid.setBounds (0, 0, 200, 200);

        EXPECT_EQ (grid.getSlot (0).button.getBounds(), juce::Rectangle<int> (0, 0, 34, 20));
        EXPECT_EQ (grid.getSlot (3).button.getBounds(), r.fourth);
        EXPECT_EQ (grid.getSlot (5).button.getBounds(), r.sixth);
    }
}

TEST (RadioButtons, AddedButtonsCarryTheirImagesAndTitleBelow)
{
    const auto on = solidImage (60, 36, juce::Colours::red);
    const auto off = solidImage (60, 36, juce::Colours::blue);
    OrvaneRadioButtons grid;
    grid.addButton (nullptr, on, off, {}, "1/4", QVPlacement::Top);
    grid.addButton (nullptr, {}, {}, {}, "", QVPlacement::Top);

    const auto& slot = grid.getSlot (0);
    // The slot is half the on image, 60 x 36 giving 30 x 18, with no gap.
    EXPECT_EQ (slot.width, 30.0f);
    EXPECT_EQ (slot.height, 18.0f);
    EXPECT_EQ (slot.gap, 0.0f);
    const auto& b = slot.button;
    EXPECT_EQ (b.index, 0);
    EXPECT_EQ (b.delegate, &grid);
    EXPECT_TRUE (b.isVisible());
    EXPECT_EQ (b.getParentComponent(), &grid);
    EXPECT_EQ (b.title, "1/4");
    EXPECT_FALSE (b.backgroundImage.isValid());
    // Top is passed, yet the label is placed Bottom, with a 2 pixel upward offset and a 24 pixel
    // font.
    EXPECT_EQ (b.labelProperties.placement, (juce::int32) QVPlacement::Bottom);
    EXPECT_EQ (b.labelProperties.textColour, juce::Colour (0xff4a4a4a));
    EXPECT_EQ (b.labelProperties.offset, juce::Point<float> (0.0f, -2.0f));
    EXPECT_EQ (b.labelProperties.fontHeight, 24.0f);
    EXPECT_EQ (b.labelProperties.font.getHeight(), 24.0f);

    // Without its on image a button still gets the nominal size.
    EXPECT_EQ (grid.getSlot (1).width, 34.0f);
    EXPECT_EQ (grid.getSlot (1).height, 20.0f);
}

TEST (RadioButtons, DrawingTable)
{
    const juce::Colour off (0xff0000ff), on (0xffff0000), down (0xff00ff00);

    struct Row
    {
        const char* name;
        bool images, downImage, selected, pressed;
        juce::Colour centre;
    };
    // The face shows the off image, the mouse-down image while pressed (the on image if there is
    // none), and the on image when selected; without images it is a vector fill with alpha 0xf0
    // unselected and 0xa0 selected.
    const Row rows[] = {
        { "off", true, true, false, false, off },
        { "pressed", true, true, false, true, down },
        { "pressed without a mouse-down image", true, false, false, true, on },
        { "selected", true, true, true, false, on },
        { "vector, not selected", false, false, false, false, juce::Colour (0xf0202020) },
        { "vector, selected", false, false, true, false, juce::Colour (0xa0202020) },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        QVRadioButtons::RadioButton b;
        b.setBounds (0, 0, 40, 20);
        if (r.images)
        {
            b.offImage = solidImage (8, 8, off);
            b.onImage = solidImage (8, 8, on);
        }
        if (r.downImage)
            b.mouseDownImage = solidImage (8, 8, down);
        b.selected = r.selected;
        b.pressed = r.pressed;

        const auto image = snapshotOf (b);
        for (auto p : { juce::Point<int> (1, 1), juce::Point<int> (38, 18) }) // corners, clear of any text
        {
            const auto c = image.getPixelAt (p.x, p.y);
            // Only alpha, red and blue are compared, each with a small tolerance for edge
            // blending.
            EXPECT_NEAR (c.getAlpha(), r.centre.getAlpha(), 2);
            EXPECT_NEAR (c.getRed(), r.centre.getRed(), 3);
            EXPECT_NEAR (c.getBlue(), r.centre.getBlue(), 3);
        }
    }

    QVRadioButtons::RadioButton b;
    // Without a label the shown label is a letter from the index, A for 0 and B for 1; a set label
    // replaces it.
    EXPECT_EQ (b.shownLabel(), "A");
    b.index = 1;
    EXPECT_EQ (b.shownLabel(), "B");
    b.label = "OSC";
    EXPECT_EQ (b.shownLabel(), "OSC");
}

TEST (RadioButtons, WithoutAnyArchiveTheGroupHasSizeAndPaints)
{
    QVAssetManager none (juce::File {});
    OrvaneRadioButtons grid;
    for (int i = 0; i < 3; ++i)
        grid.addButton (&none, QVGraphics::LoadImage (&none, "radio_notepicker_1-2_on.png"), {}, {}, "X",
                        QVPlacement::Bottom);
    grid.divisions = 1;
    grid.setBounds (0, 0, 120, 30);

    // Even with nothing to load, every button gets non-empty bounds and the group paints an opaque
    // pixel at (1, 1).
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (grid.getSlot (i).button.getBounds().isEmpty());

    const auto image = snapshotOf (grid);
    EXPECT_GT (image.getPixelAt (1, 1).getAlpha(), 0);
}

#ifdef TAMRO_DEFAULT_ARCHIVE
// Compiled only when TAMRO_DEFAULT_ARCHIVE is defined; in mode 1, 0.5 of six buttons selects index
// 3.
TEST (RadioButtons, NoteButtonsFromTheDefaultArtDrawTheirStatesAndTitles)
{
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));
    const char* stems[] = { "1-2", "1-4d", "1-4", "1-8d", "1-8", "1-16" };
    juce::Component root;
    root.setBounds (0, 0, 300, 100);
    OrvaneRadioButtons grid;
    grid.mode = 1;
    grid.divisions = 1;
    grid.horizontalSpacing = 4.0f;
    grid.vertical = false;

    for (auto* stem : stems)
    {
        const juce::String base = juce::String ("radio_notepicker_") + stem;
        const auto on = QVGraphics::LoadImage (&assets, (base + "_on.png").toRawUTF8());
        ASSERT_TRUE (on.isValid()) << base;
        grid.addButton (&assets, on, QVGraphics::LoadImage (&assets, (base + "_off.png").toRawUTF8()),
                        QVGraphics::LoadImage (&assets, (base + "_mousedown.png").toRawUTF8()), "T", QVPlacement::Bottom);
    }

    grid.setBounds (10, 10, 280, 60);
    root.addAndMakeVisible (grid);
    grid.setValue (0.5f);
    EXPECT_EQ (grid.getSelectedIndex(), 3);

    const auto image = snapshotOf (grid);
    const auto selected = grid.getSlot (3).button.getBounds().getCentre();
    const auto other = grid.getSlot (0).button.getBounds().getCentre();
    // The selected button and an unselected one must differ eight pixels below their centres.
    EXPECT_NE (image.getPixelAt (selected.x, selected.y + 8), image.getPixelAt (other.x, other.y + 8));

    // Titles go into the background below each button.
    QVBackground bg;
    bg.setColour (juce::Colours::white);
    bg.createImage (&root, 300.0f, 100.0f);
    bool titleDrawn = false;
    const auto b0 = grid.getSlot (0).button.getBounds() + grid.getPosition();
    // The scan covers button 0's width from just above its bottom to 28 rows below, in the
    // background's doubled coordinates; any non-white pixel there counts as a drawn title.
    for (int y = 2 * b0.getBottom() - 2; y < 2 * b0.getBottom() + 26; ++y)
        for (int x = 2 * b0.getX(); x < 2 * b0.getRight(); ++x)
            titleDrawn = titleDrawn || bg.getImage().getPixelAt (x, y) != juce::Colours::white;
    EXPECT_TRUE (titleDrawn);
}
#endif
