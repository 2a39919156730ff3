/*
 * Listens to every focus change from construction to destruction and repaints the owner on each
 * one while it shows; paint draws the ring 2.5 points outside bounds.
 */
#include "qv_presetmanager/PMFocusRing.h"

PMFocusRing::PMFocusRing(juce::Component& owner_) : owner(owner_)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PMFocusRing::~PMFocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void PMFocusRing::paint(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour(juce::Colour(0xFFEEEEEE));
    g.drawRoundedRectangle(bounds.toFloat().expanded(2.5f), 4.0f, 1.5f);
}

void PMFocusRing::globalFocusChanged(juce::Component*)
{
    if (owner.isShowing())
        owner.repaint();
}
