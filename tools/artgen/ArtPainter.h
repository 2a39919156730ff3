#pragma once

#include "ArtCanvas.h"

#include <vector>

// Draws the editor's images. Every image is made at twice the size at which
// the editor shows it; sizes below are in shown points. The look: a light
// grey editor surface with white-ish panels, dark grey controls and a blue
// accent; titles (drawn by the editor in 0xff4a4a4a) stay readable on it.
class ArtPainter
{
public:
    using Art = ArtImage; // named by its entry, e.g. "knob_M_front.png"

    // bold draws the text baked into the tab and title images; no image uses
    // regular at present.
    ArtPainter (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold);

    std::vector<Art> paintAll() const;

private:
    juce::Image knobFront (float diameter) const;
    juce::Image knobBack (float diameter, int style) const;
    juce::Image faderHandle (bool vertical) const;
    juce::Image checkbox (int state) const;
    juce::Image led (juce::Colour colour) const;
    juce::Image scale9Box (juce::Colour fill, juce::Colour border) const;
    juce::Image arrow (float width, float height, bool pointsLeft, juce::Colour fill) const;
    juce::Image noteButton (int note, int state) const;
    juce::Image xyHandle (bool active, float size) const;
    juce::Image labelButton (float width, float height, const juce::String& text, int state, float fontHeight) const;
    juce::Image chevron (bool left, int state) const;
    juce::Image presetStrip() const;
    juce::Image editorBackground() const;
    juce::Image titleImage() const;
    juce::Image feedbackArrows (bool mirrored) const;

    juce::Font font (bool isBold, float height) const;

    juce::Typeface::Ptr regularFace, boldFace;
};
