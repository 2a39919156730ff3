#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVLabelProperties.h"

class QVDynamicImage;

// Second base of every widget that has static art in the pre-rendered
// background: its background image, its foreground (for subclasses) and its
// title. Everything is drawn in the doubled coordinates of the surface.
class QVBackgroundElement
{
public:
    QVBackgroundElement() = default;
    virtual ~QVBackgroundElement() = default;

    // rect carries the widget's doubled size, point its doubled position.
    virtual void drawBackground (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point);
    virtual void drawTitle (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point);
    virtual void drawForeground (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point);
    // Draws background, foreground and title of self at (x, y) on the surface.
    virtual void drawExternalBackground (juce::Component* self, float x, float y, QVDynamicImage* surface);
    virtual juce::Rectangle<float> getTitleBounds (juce::Rectangle<float> rect, juce::Point<float> point);
    virtual void initBackgroundDrawing (const juce::Image& background, const juce::String& title,
                                        const QVLabelProperties& properties);
    // Also sets backgroundSize to the image's pixel size ((0, 0) for none).
    virtual void setBackgroundImage (const juce::Image& image);

    QVLabelProperties labelProperties;
    juce::Image backgroundImage;
    juce::String title;
    juce::Point<float> backgroundOffset;
    juce::Point<float> backgroundSize;
};
