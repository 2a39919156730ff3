/*
 * The scroller look-and-feel paints the track and the thumb as rounded bars. PMScrollableList
 * shows a PMList it does not own in a viewport with only a vertical bar, and keeps the list at
 * least as tall as the view. sizeList does nothing until init has given it a list, and the
 * destructor detaches both the bar's look-and-feel and the list.
 */
#include "qv_presetmanager/PMScrollableList.h"

ScrollerLookAndFeel::ScrollerLookAndFeel()
{
    // On this look-and-feel only, never on the process-wide default one.
    setColour(juce::ScrollBar::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::ScrollBar::trackColourId, juce::Colour(0xFF4E4E4E));
    setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xFFCCCCCC));
}

// Track and thumb each lose 2 points at the bottom, e.g. a thumb of size 30 starting at 10 is
// filled from 10 to 38. The colours are painted directly here, not read from the colour IDs set
// above.
void ScrollerLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int, int, int width, int height,
                                        bool, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.setColour(juce::Colour(0xFF4E4E4E));
    g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) (height - 2), 2.0f);
    g.setColour(juce::Colour(0xFFCCCCCC));
    g.fillRoundedRectangle(0.0f, (float) thumbStartPosition, (float) width, (float) (thumbSize - 2), 2.0f);
}

PMScrollableList::~PMScrollableList()
{
    // The bar is detached before the holder base's look-and-feel is destroyed, and the list is
    // unset without deleting it.
    getVerticalScrollBar().setLookAndFeel(nullptr);
    setViewedComponent(nullptr, false);
}

void PMScrollableList::init(PMList* list_)
{
    list = list_;
    setScrollBarsShown(true, false, false, false);
    setScrollBarThickness(4);
    // false: the viewport neither owns nor deletes the list.
    setViewedComponent(list, false);
    getVerticalScrollBar().setLookAndFeel(&scrollerLookAndFeel);
}

void PMScrollableList::sizeList()
{
    if (list == nullptr)
        return;
    // The list is 8 points narrower than the frame, never below 0 wide. Its height is its item
    // count times rowHeight, but at least the visible height less 5, so a short or empty list
    // still fills the view.
    const int rows = list->getNumItems() * PMList::rowHeight;
    list->setBounds(0, list->getY(), juce::jmax(0, getWidth() - 8),
                    juce::jmax(rows, getMaximumVisibleHeight() - 5));
}

void PMScrollableList::resized()
{
    juce::Viewport::resized();
    sizeList();
    // Each resize scrolls back to the top.
    setViewPosition(0, 0);
}
