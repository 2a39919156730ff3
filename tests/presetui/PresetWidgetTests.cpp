/*
 * Tests the preset browser's button, list rows and scroller by feeding them synthetic mouse events
 * from widgettest::mouseAt and rendering them to images. Callbacks are checked through a ClickLog
 * delegate that records each call as text. Looks are checked by sampling pixels of a snapshot. The
 * last test opens the browser through BrowserFixture over a plain 1024x335 editor and checks the
 * plate, header, lists and highlighted rows, and it also writes the picture as a PNG when
 * TAMRO_BROWSER_SNAPSHOT names a path.
 */
#include "PresetUiTestSupport.h"

using namespace presetui;

namespace
{
// Records every delegate callback as one string, such as "select 1 2" for list 1 and item 2, so a
// test can compare a whole call sequence with a single StringArray.
struct ClickLog : public PMSimpleButton::Delegate, public PMList::Delegate
{
    juce::StringArray calls;
    void buttonClick(PMSimpleButton* b) override { calls.add("click " + b->label); }
    void userSelectedListItem(int listId, int itemId) override { calls.add("select " + juce::String(listId) + " " + juce::String(itemId)); }
    void userRemovedListItem(int listId, int itemId) override { calls.add("remove " + juce::String(listId) + " " + juce::String(itemId)); }
};

// Whether a pixel is within 3 of the colour in each channel.
::testing::AssertionResult near(const juce::Image& image, int x, int y, juce::Colour want)
{
    const auto got = image.getPixelAt(x, y);
    // Channels are subtracted as int so the unsigned bytes cannot wrap, and alpha is not compared.
    const auto d = [](juce::uint8 a, juce::uint8 b) { return std::abs((int) a - (int) b); };
    if (d(got.getRed(), want.getRed()) <= 3 && d(got.getGreen(), want.getGreen()) <= 3 && d(got.getBlue(), want.getBlue()) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.toDisplayString(true)
                                         << ", expected " << want.toDisplayString(true);
}
} // namespace

TEST(PresetWidgets, AButtonClicksOnlyWhenEnabledAndReleasedInside)
{
    ClickLog log;
    PMSimpleButton button;
    button.label = "Save";
    button.delegate = &log;
    // In a 53x24 box, x 53 and y 24 are the first coordinates outside, and the release cases use
    // them as edges.
    button.setBounds(0, 0, 53, 24);

    struct Case
    {
        const char* what;
        bool enabled;
        float releaseX, releaseY;
        bool clicks;
    };
    // Each case presses at (10, 10) and releases at the given point. Only a release inside an
    // enabled button is expected to report one click, and a disabled button is expected not to
    // become pressed at all.
    const Case cases[] = {
        { "inside", true, 10, 10, true },
        { "released to the right", true, 53, 10, false },
        { "released below", true, 10, 24, false },
        { "released left", true, -1, 10, false },
        { "disabled", false, 10, 10, false },
    };
    for (const auto& c : cases)
    {
        // The button and log are shared across cases, so the log is cleared and the enabled state
        // set again each time.
        log.calls.clear();
        button.setButtonEnabled(c.enabled);
        button.mouseDown(widgettest::mouseAt(button, 10, 10));
        EXPECT_EQ(button.isPressed(), c.enabled) << c.what;
        button.mouseUp(widgettest::mouseAt(button, c.releaseX, c.releaseY));
        EXPECT_FALSE(button.isPressed()) << c.what;
        EXPECT_EQ(log.calls.size(), c.clicks ? 1 : 0) << c.what;
    }
}

TEST(PresetWidgets, AButtonWithoutItsImageShowsItsCaption)
{
    PMSimpleButton button;
    button.label = "Export";
    button.setBounds(0, 0, 68, 24);
    const auto image = widgettest::snapshotOf(button);
    // Counts pixels brighter than half. With no image, the caption is expected to light more than
    // 20 of them while the corner at (1, 1) stays black.
    int light = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            light += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT(light, 20) << "the caption is drawn on the box";
    EXPECT_TRUE(near(image, 1, 1, juce::Colours::black));
}

TEST(PresetWidgets, AListRowSelectsOnlyWhenTheListDidNotMove)
{
    ClickLog log;
    PMList list(&log, 1);
    for (int i = 0; i < 3; ++i)
        list.addItem("Row " + juce::String(i), i, i == 2, false);
    list.setBounds(0, 0, 200, 72);
    auto& row = *list.getItem(1);

    // Each pair moves the list by dy pixels between press and release. A move of 2 either way must
    // cancel the select while a move of 1 still selects, so the tolerance lies between 1 and 2
    // pixels.
    const std::pair<int, bool> moves[] = { { 2, false }, { -2, false }, { 1, true } };
    for (auto [dy, selects] : moves)
    {
        log.calls.clear();
        // Clearing the selection and the position first keeps each move independent of the
        // previous one.
        list.markSelected(-1);
        list.setTopLeftPosition(0, 0);
        row.mouseDown(widgettest::mouseAt(row, 5, 5));
        list.setTopLeftPosition(0, dy); // the viewport scrolled meanwhile
        row.mouseUp(widgettest::mouseAt(row, 5, 5));
        EXPECT_EQ(log.calls.size(), selects ? 1 : 0) << dy;
        EXPECT_EQ(row.isSelected(), selects) << dy;
    }
    // Across all three moves, only the 1-pixel one reported, as list 1, item 1.
    EXPECT_EQ(log.calls, juce::StringArray({ "select 1 1" }));

    // The trash of a deletable row reports its item.
    log.calls.clear();
    auto& trash = list.getItem(2)->getDeleteButton();
    trash.mouseDown(widgettest::mouseAt(trash, 5, 5));
    trash.mouseUp(widgettest::mouseAt(trash, 5, 5));
    EXPECT_EQ(log.calls, juce::StringArray({ "remove 1 2" }));
    EXPECT_FALSE(list.getItem(0)->getDeleteButton().isVisible());
}

TEST(PresetWidgets, ScrollBarColoursStayOnTheScrollersOwnLook)
{
    // The global colours are read first so that, after the scroller is gone, the test can check
    // its own look-and-feel left them unchanged.
    auto& global = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto thumb = global.findColour(juce::ScrollBar::thumbColourId);
    const auto track = global.findColour(juce::ScrollBar::trackColourId);
    {
        PMList list(nullptr, 0);
        PMScrollableList scroller;
        scroller.init(&list);
        // The scroll bar must use the scroller's look-and-feel, not the global one, which is how
        // the grey thumb stays local.
        EXPECT_EQ(&scroller.getVerticalScrollBar().getLookAndFeel(), &scroller.getScrollerLookAndFeel());
        EXPECT_EQ(scroller.getVerticalScrollBar().findColour(juce::ScrollBar::thumbColourId), juce::Colour(0xFFCCCCCC));
        EXPECT_EQ(scroller.getScrollBarThickness(), 4);
        EXPECT_FALSE(scroller.isHorizontalScrollBarShown());
    } // destroyed here: no look-and-feel outlives its users (a JUCE assertion would print)
    EXPECT_EQ(global.findColour(juce::ScrollBar::thumbColourId), thumb);
    EXPECT_EQ(global.findColour(juce::ScrollBar::trackColourId), track);
}

class PresetBrowserPicture : public BrowserFixture
{
};

TEST_F(PresetBrowserPicture, TheOpenBrowserOverA1024x335Editor)
{
    struct Editor : public juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFFDDE1E5)); }
    };
    open(leads, 1);
    Editor editor;
    // The editor takes the main component's bounds, which are asserted below to be 1024x335, so
    // the snapshot covers exactly the editor.
    editor.setBounds(provider.main.getBounds());
    editor.addAndMakeVisible(provider.main);
    click(view().revealButton);
    ASSERT_TRUE(view().isOpen());

    const auto image = widgettest::snapshotOf(editor);
    ASSERT_EQ(image.getWidth(), 1024);
    ASSERT_EQ(image.getHeight(), 335);
    // The picture is saved only when the variable is set, and any file already at that path is
    // removed first.
    if (const char* path = std::getenv("TAMRO_BROWSER_SNAPSHOT"))
    {
        juce::File out(path);
        out.deleteFile();
        juce::FileOutputStream stream(out);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }

    // The view is 322 wide at the editor's right edge and 5 from the top, so vx is 702 and the
    // pixel positions below are offsets from it.
    const int vx = 1024 - 322, vy = 5; // the view's origin
    // The editor under the dim plate: 0x99 black over 0xDD, 0xE1, 0xE5.
    EXPECT_TRUE(near(image, 100, 100, juce::Colour(0xDD, 0xE1, 0xE5).interpolatedWith(juce::Colours::black, 0x99 / 255.0f)));
    // The header behind the button bar, below the buttons.
    EXPECT_TRUE(near(image, vx + 150, vy + 48, juce::Colour(0xFF141414)));
    // The category list's background under its last row.
    EXPECT_TRUE(near(image, vx + 60, vy + 300, juce::Colour(0xFF2B2B2B)));
    // The highlighted category row (Leads) and preset row (Beta) at their right ends, clear of text.
    EXPECT_TRUE(near(image, vx + 19 + 110, vy + 71 + 2, juce::Colour(0xFF555555)));
    // The preset column's left edge is (322 - 32) * 0.4 + 39 - 3 = 116 + 36 = 152 pixels into the
    // view, which is 854 in the image.
    const int presetX = vx + (int) ((322 - 32) * 0.4 + 39 - 3);
    // The second preset row, 24 pixels lower, must be highlighted, while the first row at the same
    // x keeps the list background.
    EXPECT_TRUE(near(image, presetX + 130, vy + 71 + 24 + 2, juce::Colour(0xFF555555)));
    EXPECT_TRUE(near(image, presetX + 130, vy + 71 + 2, juce::Colour(0xFF2B2B2B))) << "Alpha is not highlighted";

    // Nothing of the browser outside its bounds but the plate.
    EXPECT_TRUE(near(image, vx - 3, vy + 100, juce::Colour(0xDD, 0xE1, 0xE5).interpolatedWith(juce::Colours::black, 0x99 / 255.0f)));
}
