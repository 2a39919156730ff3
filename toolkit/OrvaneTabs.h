#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVRadioButtons.h"

#include <memory>

// The editor's tab bar: a row of radio buttons, each showing one page of
// the content component. The owner places the buttons and adds the pages to
// the content component; the tab bar owns the buttons.
class OrvaneTabs : public juce::Component, public QVRadioButtonDelegate
{
public:
    struct Tab
    {
        juce::Component* page = nullptr;
        std::unique_ptr<QVRadioButtons::RadioButton> button;
        // Half the pixel size of the active image.
        float width = 0.0f;
        float height = 0.0f;
    };

    static constexpr int capacity = 10;
    // Shown size of a tab whose active image is missing: that of the tab
    // art, narrow enough that four tabs from x 16 stay left of the preset
    // strip of the small layout (at x 285).
    static constexpr float nominalWidth = 62.0f;
    static constexpr float nominalHeight = 22.0f;

    OrvaneTabs() = default;
    ~OrvaneTabs() override = default;

    void setContent (juce::Component* newContent) noexcept { content = newContent; }
    juce::Component* getContent() const noexcept { return content; }

    // Adds a tab for page (not owned; may be null) with a visible button
    // child of the tab bar. The record's size is half the active image's
    // pixel size, or the nominal tab size without it; the button then shows
    // label (or its letter) in the plain drawing. Returns null, adding
    // nothing, once ten tabs are in.
    QVRadioButtons::RadioButton* addTab (juce::Component* page, const juce::Image& defaultImage,
                                         const juce::Image& activeImage, const juce::Image& mouseDownImage,
                                         const juce::String& label = {});

    int getNumTabs() const noexcept { return count; }
    const Tab& getTab (int i) const noexcept { return tabs[i]; }
    int getSelectedIndex() const noexcept { return selectedIndex; }

    // Every page takes the content component's whole area.
    void resized() override;
    // Shows the page of tab index alone, then lets the content component's
    // parent lay itself out again. Indices of no tab are ignored.
    void radioButtonClick (int index) override;

private:
    juce::Component* content = nullptr;
    Tab tabs[capacity];
    int selectedIndex = 0;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneTabs)
};
