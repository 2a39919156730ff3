/*
 * Draws LED level meters. Each LED has a dB threshold from thresholdOf, lights when the level
 * exceeds it by more than 2 dB, and takes a colour class from that threshold. paint places each
 * LED with ledBounds and draws the matching image, or coloured circles when no green image is set.
 * OrvaneMeters only splits its bounds between two meters.
 */
#include "toolkit/QVMeters.h"

#include "toolkit/QVScale9.h"

#include <cmath>

QVMeters::QVMeters()
{
    // Clicks pass through to the components beneath.
    setInterceptsMouseClicks (false, false);
}

float QVMeters::thresholdOf (int i, int n)
{
    // With 10 LEDs: LED 0 is -100 dB, LED 5 about -25.8 and LED 9 about -0.4.
    return std::sqrt ((float) i / (float) n) * 105.0f - 100.0f;
}

QVMeters::ColourClass QVMeters::colourClassOf (int i, int n)
{
    const float t = thresholdOf (i, n);
    return t > -3.0f ? red : t > -13.0f ? yellow : green;
}

bool QVMeters::isLit (int i, int n, float level)
{
    // Because of the 2 dB margin, a level of -20 lights every LED whose threshold is below -22.
    return level - 2.0f > thresholdOf (i, n) && level > silentLevel;
}

juce::Rectangle<float> QVMeters::ledBounds (int i) const
{
    if (ledCount < 2)
        return {};

    const float w = (float) getWidth(), h = (float) getHeight(), s = ledSize;
    // The first LED starts at 0 and the last ends at the far edge; width 100, ledSize 10 and 10
    // LEDs give a step of 10.
    const float step = ((horizontal ? w : h) - s) / (float) (ledCount - 1);

    if (horizontal)
        return { (float) i * step, 0.0f, s, s };

    // Flipped so LED 0 sits at the bottom.
    return { 0.0f, h - (float) i * step - s, s, s };
}

const juce::Image& QVMeters::imageOf (ColourClass c) const
{
    switch (c)
    {
        case green:  return greenImage;
        case yellow: return yellowImage;
        case red:    return redImage;
        case off:    break;
    }

    return offImage;
}

void QVMeters::paint (juce::Graphics& g)
{
    if (ledCount < 2)
        return;

    // Only the green image decides between art and generic circles.
    const bool generic = ! greenImage.isValid();

    for (int i = 0; i < ledCount; ++i)
    {
        const ColourClass c = isLit (i, ledCount, level) ? colourClassOf (i, ledCount) : off;
        const auto square = ledBounds (i);

        if (generic)
            drawGenericLed (g, square, c);
        else
            QVDrawStretched (g, imageOf (c), square);
    }
}

void QVMeters::drawGenericLed (juce::Graphics& g, juce::Rectangle<float> square, int colourClass)
{
    static const juce::uint32 colours[] = { 0xff55dd55, 0xffaaee55, 0xffff5555, 0xff202020 };

    // An out-of-range class keeps whatever colour was set before.
    if (colourClass >= 0 && colourClass < (int) juce::numElementsInArray (colours))
        g.setColour (juce::Colour (colours[colourClass]));

    g.fillEllipse (square);
}

void OrvaneMeters::resized()
{
    const double w = getWidth(), h = getHeight();
    // Half the width minus 1 each, leaving a 2-pixel gap; width 21 gives meters 9 wide, the right
    // one at x 11.
    const int meterWidth = juce::jmax (0, (int) (w / 2.0 - 1.0));
    left.setBounds (0, 0, meterWidth, (int) h);
    right.setBounds ((int) (w / 2.0 + 1.0), 0, meterWidth, (int) h);
}
