/*
 * Checks the tab bar. Each addTab takes a page and three images and returns a radio button.
 * Selecting a tab shows its page alone and lays out the owner of the content component. The bar
 * holds at most ten tabs. A Bar builds the owner, the content, three hidden pages and their tabs,
 * then zeroes the layout count. Further tests cover the tab size and label without art and, when
 * the archive is built in, that the active art looks different.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "toolkit/OrvaneTabs.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVGraphics.h"

using namespace widgettest;

namespace
{
// Counts resized calls, which stand for the layout the tabs trigger when the selection changes.
class Owner : public juce::Component
{
public:
    int layouts = 0;
    void resized() override { ++layouts; }
};

// An owner holding the content component with three pages, and the tabs.
struct Bar
{
    Bar()
    {
        owner.addAndMakeVisible (content);
        content.setBounds (0, 0, 300, 200);
        tabs.setContent (&content);

        for (auto& page : pages)
        {
            // Pages start hidden; only a selection makes one visible.
            content.addChildComponent (page);
            // Each image is 120 x 40, and the tab record takes half the active image, 60 x 20.
            tabs.addTab (&page, solidImage (120, 40, juce::Colours::grey), solidImage (120, 40, juce::Colours::red),
                         solidImage (120, 40, juce::Colours::green));
        }

        // Placed as the editor places them: 5 points apart.
        for (int i = 0; i < 3; ++i)
            button (i).setBounds (65 * i, 0, 60, 20);

        // Zeroed so that the counts below start from the test's own selections.
        owner.layouts = 0;
    }

    // The button belongs to the tab record, and the tabs component is its parent.
    QVRadioButtons::RadioButton& button (int i) { return *tabs.getTab (i).button; }

    Owner owner;
    juce::Component content;
    juce::Component pages[3];
    OrvaneTabs tabs;
};
} // namespace

TEST (Tabs, ClickingATabShowsItsPageAloneAndLaysTheOwnerOut)
{
    Bar bar;
    // Selecting from no selection counts one layout.
    bar.tabs.radioButtonClick (0);
    EXPECT_EQ (bar.owner.layouts, 1);

    auto& second = bar.button (1);
    // A press and release inside the button select it, just as radioButtonClick does.
    second.mouseDown (mouseAt (second, 5, 5));
    second.mouseUp (mouseAt (second, 5, 5));

    EXPECT_EQ (bar.tabs.getSelectedIndex(), 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (bar.pages[i].isVisible(), i == 1) << i;
        EXPECT_EQ (bar.button (i).selected, i == 1) << i;
    }
    EXPECT_EQ (bar.owner.layouts, 2);

    // The selected tab again, a release outside, and an index of no tab change nothing.
    second.mouseDown (mouseAt (second, 5, 5));
    second.mouseUp (mouseAt (second, 5, 5));
    bar.button (2).mouseDown (mouseAt (bar.button (2), 5, 5));
    // The release at x 60 falls just outside the 60 px wide button, so this press selects nothing.
    bar.button (2).mouseUp (mouseAt (bar.button (2), 60, 5));
    // Indexes 3 and -1 name no tab and are ignored, with no extra layout.
    bar.tabs.radioButtonClick (3);
    bar.tabs.radioButtonClick (-1);
    EXPECT_EQ (bar.tabs.getSelectedIndex(), 1);
    EXPECT_TRUE (bar.pages[1].isVisible());
    EXPECT_EQ (bar.owner.layouts, 2);
}

TEST (Tabs, RecordsTakeHalfTheActiveImageAndPagesTheContentArea)
{
    Bar bar;
    ASSERT_EQ (bar.tabs.getNumTabs(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto& tab = bar.tabs.getTab (i);
        EXPECT_EQ (tab.page, &bar.pages[i]);
        EXPECT_EQ (tab.width, 60.0f);
        EXPECT_EQ (tab.height, 20.0f);
        EXPECT_EQ (tab.button->index, i);
        EXPECT_EQ (tab.button->getParentComponent(), &bar.tabs);
        EXPECT_TRUE (tab.button->isVisible());
    }

    // Resizing the tabs lays each page over the content's full 300 x 200 area, not over the tabs'
    // own bounds.
    bar.tabs.setBounds (16, 6, 190, 20);
    EXPECT_EQ (bar.pages[2].getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
}

TEST (Tabs, AnEleventhTabIsIgnored)
{
    OrvaneTabs tabs;
    juce::Component pages[11];
    // Ten tabs are accepted even with null images.
    for (int i = 0; i < 10; ++i)
        ASSERT_NE (tabs.addTab (&pages[i], {}, {}, {}), nullptr);
    // The eleventh returns nullptr and adds no button, so ten child buttons remain.
    EXPECT_EQ (tabs.addTab (&pages[10], {}, {}, {}), nullptr);
    EXPECT_EQ (tabs.getNumTabs(), 10);
    EXPECT_EQ (tabs.getNumChildComponents(), 10);
}

TEST (Tabs, WithoutAnyArchiveTabsHaveTheNominalSizeAndPaintTheirLabel)
{
    // An empty file: every LoadImage below yields no image, so the tab falls back to its nominal
    // size and a painted label.
    QVAssetManager none (juce::File {});
    OrvaneTabs tabs;
    juce::Component page;
    auto* b = tabs.addTab (&page, QVGraphics::LoadImage (&none, "tamro/tabbar_osc_default.png"),
                           QVGraphics::LoadImage (&none, "tamro/tabbar_osc_active.png"),
                           QVGraphics::LoadImage (&none, "tamro/tabbar_osc_mousedown.png"), "OSC");
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (tabs.getTab (0).width, OrvaneTabs::nominalWidth);
    // Four of them fit left of the small layout's preset strip.
    EXPECT_LE (16.0f + 4.0f * OrvaneTabs::nominalWidth + 15.0f, 285.0f);
    EXPECT_EQ (tabs.getTab (0).height, 22.0f);
    EXPECT_EQ (b->shownLabel(), "OSC");

    b->setBounds (0, 0, (int) tabs.getTab (0).width, (int) tabs.getTab (0).height);
    const auto image = snapshotOf (*b);
    // The plain look paints a corner that is more than half opaque.
    EXPECT_GT (image.getPixelAt (2, 2).getAlpha(), 0x80);
}

#ifdef TAMRO_DEFAULT_ARCHIVE
TEST (Tabs, DefaultArtShowsTheActiveTabDifferently)
{
    QVAssetManager assets (juce::File (TAMRO_DEFAULT_ARCHIVE));
    OrvaneTabs tabs;
    juce::Component pages[4];
    // The four name stems the default archive is expected to hold, each with default, active and
    // mousedown images.
    const char* names[] = { "osc", "lfo-filter", "effects", "master" };

    for (int i = 0; i < 4; ++i)
    {
        const juce::String stem = juce::String ("tamro/tabbar_") + names[i];
        const auto active = QVGraphics::LoadImage (&assets, (stem + "_active.png").toRawUTF8());
        ASSERT_TRUE (active.isValid()) << stem;
        tabs.addTab (&pages[i], QVGraphics::LoadImage (&assets, (stem + "_default.png").toRawUTF8()), active,
                     QVGraphics::LoadImage (&assets, (stem + "_mousedown.png").toRawUTF8()));
        tabs.getTab (i).button->setBounds (0, 0, (int) tabs.getTab (i).width, (int) tabs.getTab (i).height);
    }

    tabs.radioButtonClick (0);
    auto& first = *tabs.getTab (0).button;
    auto& second = *tabs.getTab (1).button;
    const auto on = snapshotOf (first);
    const auto off = snapshotOf (second);
    // With tab 0 selected, the same pixel differs between the active and the default art, and both
    // are opaque.
    EXPECT_NE (on.getPixelAt (10, 10), off.getPixelAt (10, 10));
    EXPECT_EQ (on.getPixelAt (10, 10).getAlpha(), 255);
    EXPECT_EQ (off.getPixelAt (10, 10).getAlpha(), 255);
}
#endif
