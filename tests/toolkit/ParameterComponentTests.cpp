/*
 * Drives a fader-like subclass of the parameter component with synthetic mouse events. It checks
 * what the widget reports to a recording delegate and which value it ends up with. TestWidget maps
 * each mouse handler onto the base's gesture calls (begin, drag, end, change, reset) and counts
 * its setValue calls, so tests can tell which paths bypass setValue. Each test builds a fresh
 * Fixture: the widget inside a parent, parameter id 5, value 0.5 and the recording delegate.
 * Further tests cover NaN handling, refresh from the delegate, the base defaults, and the static
 * walk that refreshes every parameter widget under a component, even while children are deleted.
 */
#include <gtest/gtest.h>

#include "toolkit/QVParameterComponent.h"
#include "WidgetTestSupport.h"

#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace widgettest;

// Keeps the hover reporting of the base.
class MinimalDelegate : public QVParameterDelegate
{
public:
    // Only the reporting and value methods are stubbed; getParamName stays as the base defines it,
    // which BaseOperations relies on.
    void valueChanged (QVParameterComponent*, int, float) override {}
    void paramStartChange (QVParameterComponent*, int) override {}
    void paramEndChange (QVParameterComponent*, int) override {}
    juce::String getStringValue (int) override { return {}; }
    float defaultValueForParamId (int) override { return 0.0f; }
    float currentValueForParamId (int) override { return 0.0f; }
};

// A fader-like widget: 100 pixels of vertical travel cover the whole range,
// a wheel step moves by its delta, a double-click resets.
class TestWidget : public QVParameterComponent
{
public:
    // Counts only calls that go through this override, so a path that stores the value another way
    // leaves the count unchanged.
    int setValueCalls = 0;

    using QVParameterComponent::setValue;
    void setValue (float v) override
    {
        ++setValueCalls;
        QVParameterComponent::setValue (v);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // startValue is captured only when the base accepts the press, which it does not under a
        // disabled ancestor. The drag then measures from the press position the base recorded.
        if (beginValueGesture (e.position))
            startValue = value;
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        // 100 pixels of upward travel cover the full range. With the fixture at 0.5, pressed at y
        // 60, a drag to y 50 gives 0.6 and a drag to y 35 gives 0.75; the result is clamped to 0
        // to 1.
        dragValueTo (juce::jlimit (0.0f, 1.0f, startValue + (pressPosition.y - e.position.y) / 100.0f));
    }
    void mouseUp (const juce::MouseEvent&) override { endValueGesture(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
    {
        // The wheel's vertical delta is added directly: 0.5 + 0.25 = 0.75, clamped to 0 to 1.
        changeValueTo (juce::jlimit (0.0f, 1.0f, value + w.deltaY));
    }
    void mouseDoubleClick (const juce::MouseEvent&) override { resetToDefaultValue(); }

private:
    float startValue = 0.0f;
};



struct Fixture
{
    juce::Component parent;
    TestWidget widget;
    RecordingDelegate delegate;

    Fixture()
    {
        parent.setBounds (0, 0, 200, 200);
        // Placing the widget in a parent lets its enabled state follow an ancestor, which the
        // disabled test switches off from above.
        widget.setBounds (10, 10, 40, 120);
        parent.addAndMakeVisible (widget);
        widget.setParamId (5);
        widget.setCallback (&delegate);
        // This value is set after the delegate is attached, yet each recorded call list starts
        // empty, so setValue alone reports nothing.
        widget.setValue (0.5f);
    }
};

// Presses at y 60, drags to 50 and then 35, then releases: start, two changes and end, ending at
// 0.75.
void dragFixtureWidget (TestWidget& w)
{
    w.mouseDown (mouseAt (w, 20, 60));
    w.mouseDrag (mouseAt (w, 20, 50));
    w.mouseDrag (mouseAt (w, 20, 35));
    w.mouseUp (mouseAt (w, 20, 35));
}
} // namespace

TEST (ParameterComponent, GesturesReportInProtocolOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (TestWidget&)> gesture;
        Calls expected;
        float valueAfter;
    };

    // A double-click asks the delegate for the default, then reports it as a complete gesture;
    // with the fixture's delegate that default is 0.75.
    const Case cases[] = {
        { "hover", [] (TestWidget& w) { w.mouseEnter (mouseAt (w, 1, 1)); w.mouseExit (mouseAt (w, -1, 1)); },
          { "hoverStart 5", "hoverEnd 5" }, 0.5f },
        { "press drag release", dragFixtureWidget, { "start 5", "changed 5 0.6", "changed 5 0.75", "end 5" }, 0.75f },
        { "wheel", [] (TestWidget& w) { w.mouseWheelMove (mouseAt (w, 5, 5), wheel (0.25f)); },
          { "changed 5 0.75" }, 0.75f },
        { "double-click", [] (TestWidget& w) { w.mouseDoubleClick (mouseAt (w, 5, 5, 2)); },
          { "default 5", "start 5", "changed 5 0.75", "end 5" }, 0.75f },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        c.gesture (f.widget);
        EXPECT_EQ (f.delegate.calls, c.expected) << c.name;
        EXPECT_FLOAT_EQ (f.widget.getValue(), c.valueAfter) << c.name;
    }
}

TEST (ParameterComponent, DoubleClickStoresTheDefaultUnclampedWithoutSetValue)
{
    Fixture f;
    // The default is stored as given, outside the 0 to 1 range that drag and wheel clamp to, and
    // it does not go through the setValue override.
    f.delegate.defaultValue = 1.5f;
    const int setValueCallsBefore = f.widget.setValueCalls;
    f.widget.mouseDoubleClick (mouseAt (f.widget, 5, 5, 2));
    EXPECT_FLOAT_EQ (f.widget.getValue(), 1.5f);
    EXPECT_EQ (f.widget.setValueCalls, setValueCallsBefore);
}

TEST (ParameterComponent, DisabledAncestorSilencesEverythingButHover)
{
    Fixture f;
    juce::Component outer;
    outer.addAndMakeVisible (f.parent);
    outer.setEnabled (false);
    // Disabling the outer component disables the widget beneath it, though the widget's own flag
    // was never touched.
    ASSERT_FALSE (f.widget.isEnabled());

    dragFixtureWidget (f.widget);
    f.widget.mouseWheelMove (mouseAt (f.widget, 5, 5), wheel (0.25f));
    f.widget.mouseDoubleClick (mouseAt (f.widget, 5, 5, 2));
    // While disabled, drag, wheel and double-click neither report nor move the value; only hover
    // reaches the delegate.
    EXPECT_TRUE (f.delegate.calls.empty());
    EXPECT_FLOAT_EQ (f.widget.getValue(), 0.5f);

    f.widget.mouseEnter (mouseAt (f.widget, 1, 1));
    f.widget.mouseExit (mouseAt (f.widget, -1, 1));
    EXPECT_EQ (f.delegate.calls, (Calls { "hoverStart 5", "hoverEnd 5" }));

    outer.setEnabled (true);
    f.widget.mouseWheelMove (mouseAt (f.widget, 5, 5), wheel (0.25f));
    // Re-enabling restores input at once: the wheel moves 0.5 to 0.75.
    EXPECT_FLOAT_EQ (f.widget.getValue(), 0.75f);
}

TEST (ParameterComponent, WithoutDelegateDragAndWheelStillMoveAndDoubleClickDoesNothing)
{
    Fixture f;
    f.widget.setCallback (nullptr);
    dragFixtureWidget (f.widget);
    // Without a delegate, a drag still moves the value to 0.75 and the wheel moves it by -0.5 to
    // 0.25. A double-click has no default to ask for, so the value stays 0.25.
    EXPECT_FLOAT_EQ (f.widget.getValue(), 0.75f);
    f.widget.mouseWheelMove (mouseAt (f.widget, 5, 5), wheel (-0.5f));
    EXPECT_FLOAT_EQ (f.widget.getValue(), 0.25f);
    f.widget.mouseDoubleClick (mouseAt (f.widget, 5, 5, 2));
    EXPECT_FLOAT_EQ (f.widget.getValue(), 0.25f);
    f.widget.mouseEnter (mouseAt (f.widget, 1, 1));
    // The delegate was detached, so even hover leaves its list empty.
    EXPECT_TRUE (f.delegate.calls.empty());
}

TEST (ParameterComponent, RefreshTakesOverOnlyChangedValues)
{
    Fixture f;
    f.delegate.currentValue = 0.5f;
    const int before = f.widget.setValueCalls;
    // refresh always asks for the current value; an equal value returns false and does not call
    // setValue.
    EXPECT_FALSE (f.widget.refresh (true));
    EXPECT_EQ (f.delegate.calls, (Calls { "current 5" }));
    EXPECT_EQ (f.widget.setValueCalls, before);

    f.delegate.calls.clear();
    f.delegate.currentValue = 0.25f;
    // A changed value is taken over through setValue and refresh returns true; with false as the
    // argument, nothing is reported back.
    EXPECT_TRUE (f.widget.refresh (false));
    EXPECT_EQ (f.delegate.calls, (Calls { "current 5" }));
    EXPECT_EQ (f.widget.setValueCalls, before + 1);
    EXPECT_FLOAT_EQ (f.widget.getValue(), 0.25f);

    f.delegate.calls.clear();
    f.delegate.currentValue = 0.125f;
    // With true as the argument, the change taken over is also reported to the delegate as a value
    // change.
    EXPECT_TRUE (f.widget.refresh (true));
    EXPECT_EQ (f.delegate.calls, (Calls { "current 5", "changed 5 0.125" }));
}

TEST (ParameterComponent, NaNValuesBecomeZero)
{
    Fixture f;
    f.delegate.currentValue = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (f.widget.refresh (false));
    // A NaN from the delegate is stored as 0 and counts as a change the first time.
    EXPECT_EQ (f.widget.getValue(), 0.0f);
    // Taken over once; a NaN that keeps coming is no change any more.
    EXPECT_FALSE (f.widget.refresh (false));

    f.widget.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (f.widget.getValue(), 0.0f);

    f.delegate.calls.clear();
    f.delegate.defaultValue = std::numeric_limits<float>::quiet_NaN();
    f.widget.setValue (0.5f);
    f.widget.mouseDoubleClick (mouseAt (f.widget, 5, 5, 2));
    EXPECT_EQ (f.widget.getValue(), 0.0f);
    // The double-click sequence is default, start, changed and end, so index 2 is the value
    // change, with the NaN default reported as 0.
    EXPECT_EQ (f.delegate.calls.at (2), "changed 5 0");
}

TEST (ParameterComponent, RefreshWithoutDelegateIsHarmless)
{
    TestWidget w;
    w.setParamId (3);
    // With no delegate there is nothing to ask, so refresh returns false.
    EXPECT_FALSE (w.refresh (true));
}

TEST (ParameterComponent, BaseOperations)
{
    TestWidget w;
    // An unassigned widget has id -1, which the tree walk skips.
    EXPECT_EQ (w.getParamId(), -1);
    EXPECT_EQ (w.getValue(), 0.0f);
    EXPECT_EQ (w.getMinWidth(), 0.0f);
    EXPECT_EQ (w.getMinHeight(), 0.0f);

    w.setValueForParamId (42, 2.5f); // no clamping, through setValue
    EXPECT_EQ (w.setValueCalls, 1);
    // Each widget holds one value, set and read whatever id is passed, here 42 and 7.
    EXPECT_EQ (w.getValueForParamId (7), 2.5f);

    MinimalDelegate d;
    // The base builds the name from PAR and the id, negative ids included.
    EXPECT_EQ (d.getParamName (7), "PAR7");
    EXPECT_EQ (d.getParamName (-3), "PAR-3");
    EXPECT_EQ (d.getParamName (0), "PAR0");
}

namespace
{
// Removes (and deletes) a sibling while being refreshed.
class SiblingKiller : public QVParameterComponent
{
public:
    // Points at the owner of another component. Resetting it deletes that component, and a deleted
    // juce::Component removes itself from its parent.
    std::unique_ptr<juce::Component>* victim = nullptr;

    using QVParameterComponent::setValue;
    void setValue (float v) override
    {
        QVParameterComponent::setValue (v);
        if (victim != nullptr)
            victim->reset();
    }
};
} // namespace

TEST (ParameterComponent, RefreshAllParametersWalksNestedTrees)
{
    RecordingDelegate delegate;
    // With this flag the delegate's current value is the id divided by 10, as the expected 0.3,
    // 0.4 and 0.7 show.
    delegate.currentIsIdTenth = true;

    juce::Component root, outerBox, innerBox;
    TestWidget deep, skipped, outerWidget, nestedInWidget, direct;
    root.addChildComponent (outerBox);
    outerBox.addChildComponent (innerBox);
    innerBox.addChildComponent (deep);          // two plain containers down
    root.addChildComponent (skipped);           // id -1
    root.addChildComponent (outerWidget);       // a parameter widget ...
    outerWidget.addChildComponent (nestedInWidget); // ... whose children are not walked
    root.addChildComponent (direct);

    deep.setParamId (3);
    outerWidget.setParamId (4);
    nestedInWidget.setParamId (6);
    direct.setParamId (7);

    for (auto* w : { &deep, &skipped, &outerWidget, &nestedInWidget, &direct })
        w->setCallback (&delegate);

    // The walk goes depth first, in child order, through plain containers and refreshes each
    // widget whose id is not -1. It does not descend into a parameter widget, so nestedInWidget
    // keeps 0.
    QVParameterComponent::RefreshAllParameters (&root);

    EXPECT_EQ (delegate.calls, (Calls { "current 3", "current 4", "current 7" }));
    EXPECT_FLOAT_EQ (deep.getValue(), 0.3f);
    EXPECT_FLOAT_EQ (outerWidget.getValue(), 0.4f);
    EXPECT_FLOAT_EQ (direct.getValue(), 0.7f);
    EXPECT_EQ (skipped.getValue(), 0.0f);
    EXPECT_EQ (nestedInWidget.getValue(), 0.0f);

    // A null root is accepted and the call must return without effect.
    QVParameterComponent::RefreshAllParameters (nullptr);
}

TEST (ParameterComponent, RefreshAllParametersSurvivesChildrenRemovedMeanwhile)
{
    RecordingDelegate delegate;
    delegate.currentIsIdTenth = true;

    juce::Component root;
    SiblingKiller killer;
    auto victim = std::make_unique<TestWidget>();
    TestWidget last;
    killer.setParamId (1);
    victim->setParamId (2);
    last.setParamId (3);

    for (QVParameterComponent* w : { (QVParameterComponent*) &killer, (QVParameterComponent*) victim.get(), (QVParameterComponent*) &last })
    {
        w->setCallback (&delegate);
        root.addChildComponent (w);
    }

    // Ownership moves to a holder that the killer can reset during the walk.
    std::unique_ptr<juce::Component> victimHolder (victim.release());
    killer.victim = &victimHolder;

    // Refreshing the killer changes its value, which deletes the victim mid-walk. The walk must
    // skip the victim and still reach the last widget.
    QVParameterComponent::RefreshAllParameters (&root);
    EXPECT_EQ (delegate.calls, (Calls { "current 1", "current 3" }));
    EXPECT_FLOAT_EQ (last.getValue(), 0.3f);
}
