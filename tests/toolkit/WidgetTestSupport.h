#pragma once

// Helpers shared by the widget tests: a delegate that records every call as
// one line of text, and synthesised mouse events.

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVParameterDelegate.h"

#include <vector>

namespace widgettest
{
using Calls = std::vector<juce::String>;

// Records every delegate call as one line of text: "start 5", "changed 5 0.25",
// "end 5", "hoverStart 5", "hoverEnd 5", "default 5", "current 5".
class RecordingDelegate : public QVParameterDelegate
{
public:
    Calls calls;
    float defaultValue = 0.75f;
    float currentValue = 0.0f;
    bool currentIsIdTenth = false;

    void valueChanged (QVParameterComponent*, int id, float v) override { add ("changed " + juce::String (id) + " " + juce::String (v)); }
    void paramHoverStart (QVParameterComponent*, int id) override { add ("hoverStart " + juce::String (id)); }
    void paramHoverEnd (QVParameterComponent*, int id) override { add ("hoverEnd " + juce::String (id)); }
    void paramStartChange (QVParameterComponent*, int id) override { add ("start " + juce::String (id)); }
    void paramEndChange (QVParameterComponent*, int id) override { add ("end " + juce::String (id)); }
    juce::String getStringValue (int) override { return {}; }
    float defaultValueForParamId (int id) override
    {
        add ("default " + juce::String (id));
        return defaultValue;
    }
    float currentValueForParamId (int id) override
    {
        add ("current " + juce::String (id));
        return currentIsIdTenth ? (float) id * 0.1f : currentValue;
    }

    void add (const juce::String& s) { calls.push_back (s); }

    // The calls without the hover reports, which most gesture tests ignore.
    Calls withoutHover() const
    {
        Calls out;
        for (const auto& c : calls)
            if (! c.startsWith ("hover"))
                out.push_back (c);
        return out;
    }
};

// A mouse event at (x, y) in c's coordinates with the left button down and
// the given extra modifiers (e.g. juce::ModifierKeys::altModifier).
inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, int clicks = 1,
                                 int extraModifiers = 0)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraModifiers),
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, { x, y }, now, clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    return w;
}

// Press at from, drag through each point, release at the last one.
inline void pressDragRelease (juce::Component& c, juce::Point<float> from,
                              std::initializer_list<juce::Point<float>> moves, int extraModifiers = 0)
{
    c.mouseDown (mouseAt (c, from.x, from.y, 1, extraModifiers));
    juce::Point<float> last = from;
    for (auto p : moves)
    {
        c.mouseDrag (mouseAt (c, p.x, p.y, 1, extraModifiers));
        last = p;
    }
    c.mouseUp (mouseAt (c, last.x, last.y, 1, extraModifiers));
}

// An image of w x h pixels filled with one colour, for art in tests.
inline juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

// What c paints over its whole area, at its own size.
inline juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace widgettest
