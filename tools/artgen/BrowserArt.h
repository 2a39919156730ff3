#pragma once

#include "ArtCanvas.h"

#include <vector>

// Draws the preset browser's own images, which the plug-in compiles in: the
// buttons of its button bar and dialogs, the row delete button, the captions
// over its lists and text field, and the nine pieces of its frame. Same flat
// style as the rest of the art, on the browser's dark panel; every image is
// made at twice the size at which the browser shows it.
class BrowserArt
{
public:
    using Art = ArtImage; // named by its resource, e.g. "temp1"

    explicit BrowserArt (juce::Typeface::Ptr semiBold);

    std::vector<Art> paintAll() const;

    // The look of a button: normal, pressed (dimmer) or disabled (grey).
    enum class State { normal, pressed, disabled };
    enum class Icon { plus, check, importArrow, exportArrow };

private:
    juce::Image dialogButton (float width, const juce::String& caption, juce::Colour fill, State state) const;
    juce::Image barButton (float width, const juce::String& caption, Icon icon, juce::Colour tint, State state) const;
    juce::Image trashCan (bool bright) const;
    juce::Image caption (float width, const juce::String& text) const;
    juce::Image framePiece (int column, int row) const;

    juce::Font font (float height) const;

    juce::Typeface::Ptr face;
};
