#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The light ring the browser draws around a part that has keyboard focus
// (the answers of its questions, its file browser's list and go-up button),
// and the repainting it needs: JUCE tells a component when focus enters or
// leaves it, not when it moves between its own parts, so the owner is
// repainted whenever focus moves anywhere.
class PMFocusRing : private juce::FocusChangeListener
{
public:
    explicit PMFocusRing(juce::Component& owner);
    ~PMFocusRing() override;

    // The ring around bounds, in g's coordinates.
    static void paint(juce::Graphics& g, juce::Rectangle<int> bounds);

private:
    void globalFocusChanged(juce::Component*) override;

    juce::Component& owner;

    JUCE_DECLARE_NON_COPYABLE(PMFocusRing)
};
