/*
 * Keeps up to ten tabs in a fixed array, each pairing a page pointer with a radio button the bar
 * owns. addTab fills the slots in order and gives each button its slot number as its index. A
 * button click comes back through radioButtonClick with that index, which shows that tab's page
 * and hides every other one.
 */
#include "toolkit/OrvaneTabs.h"

#include "toolkit/QVButton.h"

QVRadioButtons::RadioButton* OrvaneTabs::addTab (juce::Component* page, const juce::Image& defaultImage,
                                                 const juce::Image& activeImage, const juce::Image& mouseDownImage,
                                                 const juce::String& label)
{
    // Once ten tabs are in, nothing is allocated or added, and the caller gets null.
    if (count >= capacity)
        return nullptr;

    Tab& tab = tabs[count];
    tab.page = page;
    tab.button = std::make_unique<QVRadioButtons::RadioButton>();

    auto& b = *tab.button;
    // radioButtonClick matches tabs by this index, which equals the slot the tab occupies.
    b.index = count;
    b.delegate = this;
    b.offImage = defaultImage;
    b.onImage = activeImage;
    b.mouseDownImage = mouseDownImage;
    b.label = label;
    addAndMakeVisible (b);

    const auto size = QVShownSizeOf (activeImage, { nominalWidth, nominalHeight });
    tab.width = size.x;
    tab.height = size.y;
    ++count;
    return &b;
}

void OrvaneTabs::resized()
{
    if (content == nullptr)
        return;

    for (int i = 0; i < count; ++i)
        if (tabs[i].page != nullptr)
            tabs[i].page->setBounds (0, 0, content->getWidth(), content->getHeight());
}

void OrvaneTabs::radioButtonClick (int index)
{
    if (index < 0 || index >= count)
        return;

    selectedIndex = index;

    // Every tab is updated, not only the old and new selection, so exactly one page is visible and
    // one button is selected afterwards.
    for (int i = 0; i < count; ++i)
    {
        auto& b = *tabs[i].button;

        if (tabs[i].page != nullptr)
            tabs[i].page->setVisible (b.index == index);

        b.selected = b.index == index;
        b.repaint();
    }

    if (content != nullptr)
        if (auto* owner = content->getParentComponent())
        {
            // The content's parent is laid out and repainted so it reflects the page that is now
            // showing.
            owner->resized();
            owner->repaint();
        }
}
