#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMList.h"

// The look of the browser's thin vertical scroll bars.
class ScrollerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ScrollerLookAndFeel();

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
};

// Holds the scroller's look-and-feel in a base that is built before the
// viewport and destroyed after it, so the scroll bar never outlives it.
struct PMScrollerLookAndFeelHolder
{
    ScrollerLookAndFeel scrollerLookAndFeel;
};

// The scrolling frame around one PMList: vertical bar only, 4 points thick.
class PMScrollableList : private PMScrollerLookAndFeelHolder, public juce::Viewport
{
public:
    PMScrollableList() = default;
    ~PMScrollableList() override;

    // Shows the list (not owned) in this frame.
    void init(PMList* list);

    // Sizes the list to its rows, at least the visible height less 5.
    void sizeList();

    void resized() override;

    ScrollerLookAndFeel& getScrollerLookAndFeel() { return scrollerLookAndFeel; }

private:
    PMList* list = nullptr;
};
