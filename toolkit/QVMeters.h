#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackgroundElement.h"

// One LED level meter: a row (left to right) or column (bottom to top) of
// equal LEDs lit from the quiet end up to the current level in dB, in three
// colour classes on a square-root scale that gives the loud end more LEDs.
// The owner writes level and repaints; the meter reads no parameters and
// takes no clicks.
class QVMeters : public juce::Component, public QVBackgroundElement
{
public:
    enum ColourClass
    {
        green = 0,
        yellow = 1,
        red = 2,
        off = 3
    };

    // A level at or below this lights nothing.
    static constexpr float silentLevel = -99.9f;

    QVMeters();
    ~QVMeters() override = default;

    // Threshold of LED i of n in dB: sqrt(i / n) x 105 - 100.
    static float thresholdOf (int i, int n);
    // Red above -3 dB, yellow above -13 dB, otherwise green.
    static ColourClass colourClassOf (int i, int n);
    // Whether LED i of n is lit at the level.
    static bool isLit (int i, int n, float level);

    // The square of LED i in a meter of this size; LED 0 at the bottom
    // (vertical) or the left (horizontal), the first and last touching the
    // ends. Empty when there are fewer than two LEDs.
    juce::Rectangle<float> ledBounds (int i) const;

    void paint (juce::Graphics& g) override;
    virtual void drawGenericLed (juce::Graphics& g, juce::Rectangle<float> square, int colourClass);

    juce::Image greenImage, yellowImage, redImage, offImage;
    float ledSize = 0.0f;
    bool horizontal = true;
    // Fewer than two LEDs draw nothing.
    int ledCount = 0;
    float level = -100.0f;

private:
    const juce::Image& imageOf (ColourClass c) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVMeters)
};

// The stereo pair: two meters side by side, 2 pixels apart around the
// middle. The owner adds both meters as children.
class OrvaneMeters : public juce::Component
{
public:
    OrvaneMeters() = default;
    ~OrvaneMeters() override = default;

    void resized() override;

    QVMeters left;
    QVMeters right;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneMeters)
};
