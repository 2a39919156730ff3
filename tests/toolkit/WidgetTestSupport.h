#pragma once

// Helpers shared by the widget tests: a delegate that records every call as
// one line of text, synthesised mouse events, an archive that is not there
// and pictures of what a widget paints.

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVAssetManager.h"
#include "toolkit/QVParameterDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Compares recorded calls with the expected ones word by word; numbers (the
// values of "changed" lines) match within 1e-5, so float arithmetic need not
// print identically.
inline ::testing::AssertionResult callsMatch (const Calls& actual, const Calls& expected)
{
    auto joined = [] (const Calls& calls)
    {
        juce::StringArray lines;
        for (const auto& c : calls)
            lines.add (c);
        return lines.joinIntoString (" | ");
    };
    auto mismatch = [&]
    {
        return ::testing::AssertionFailure() << "calls were [" << joined (actual) << "], expected [" << joined (expected) << "]";
    };

    if (actual.size() != expected.size())
        return mismatch();

    for (size_t i = 0; i < actual.size(); ++i)
    {
        const auto a = juce::StringArray::fromTokens (actual[i], " ", {});
        const auto e = juce::StringArray::fromTokens (expected[i], " ", {});

        if (a.size() != e.size())
            return mismatch();

        for (int w = 0; w < a.size(); ++w)
        {
            const bool numeric = e[w].containsOnly ("-0123456789.e") && e[w].containsAnyOf ("0123456789");

            if (numeric ? std::abs (a[w].getDoubleValue() - e[w].getDoubleValue()) > 1e-5 : a[w] != e[w])
                return mismatch();
        }
    }

    return ::testing::AssertionSuccess();
}

inline float brightnessAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)).getPerceivedBrightness();
}

inline float alphaAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)).getFloatAlpha();
}

// Mouse enter, then exit.
inline void hover (juce::Component& c)
{
    c.mouseEnter (mouseAt (c, 5, 5));
    c.mouseExit (mouseAt (c, 5, 5));
}

inline void doubleClick (juce::Component& c) { c.mouseDoubleClick (mouseAt (c, 5, 5, 2)); }

inline void turnWheel (juce::Component& c, float deltaY, int extraModifiers = 0)
{
    c.mouseWheelMove (mouseAt (c, 5, 5, 1, extraModifiers), wheel (deltaY));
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

// Press at from, drag through each point of before, switch the enabled
// state of c's parent (as a host-sync switch does to a knob mid-drag), drag
// through each point of after, release at the last point.
inline void pressToggleParentRelease (juce::Component& c, juce::Point<float> from,
                                      std::initializer_list<juce::Point<float>> before,
                                      std::initializer_list<juce::Point<float>> after)
{
    c.mouseDown (mouseAt (c, from.x, from.y));
    juce::Point<float> last = from;
    const auto dragThrough = [&] (std::initializer_list<juce::Point<float>> points)
    {
        for (auto p : points)
        {
            c.mouseDrag (mouseAt (c, p.x, p.y));
            last = p;
        }
    };
    dragThrough (before);
    auto* parent = c.getParentComponent();
    parent->setEnabled (! parent->isEnabled());
    dragThrough (after);
    c.mouseUp (mouseAt (c, last.x, last.y));
}

// An image of w x h pixels filled with one colour, for art in tests.
inline juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

// An asset manager whose archive does not exist: every widget set up with it
// falls back to its plain look.
inline QVAssetManager& missingArchive()
{
    static QVAssetManager assets (juce::File ("/nonexistent/Assets.qva"));
    return assets;
}

// What c's own paint draws (its children left out) on a transparent image
// of c's size, at least 1 x 1.
inline juce::Image paintedBy (juce::Component& c)
{
    juce::Image out (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (out);
    c.paint (g);
    return out;
}

// What c paints over its whole area, at its own size.
inline juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace widgettest
