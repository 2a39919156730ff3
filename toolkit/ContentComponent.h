#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVTooltipParent.h"

// The editor's content area: it holds the pages, meters, tab bar and preset
// strip, and hosts the value tooltips of every widget inside it.
class ContentComponent : public juce::Component, public QVTooltipParent
{
public:
    ContentComponent() = default;

    // Fills the whole component; the default transparent colour draws nothing.
    void paint (juce::Graphics& g) override;

    void setBackgroundColour (juce::Colour c) { backgroundColour = c; repaint(); }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

private:
    juce::Colour backgroundColour { juce::Colours::transparentBlack };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComponent)
};
