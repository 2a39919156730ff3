#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Keeps keyboard focus on the part of the preset browser that a click (or
// the browser itself) gave it to.
//
// The editor's window is a child of the host's window. A click-to-focus
// window manager answers a click in it by giving the X input focus to the
// host's window first: JUCE sees the editor's window lose focus and
// remembers the component that had it. The click then reaches JUCE, which
// focuses the clicked part and takes the X focus back to the editor's
// window; when that focus arrives, JUCE gives keyboard focus back to the
// component it remembered, so typing went to whatever had focus before the
// click. keep() makes JUCE remember the part that has focus now instead.
class PMFocusKeeper : private juce::MouseListener
{
public:
    PMFocusKeeper() = default;
    ~PMFocusKeeper() override;

    // Keeps focus where a click in this component or any of its children
    // puts it, until the keeper goes or watches another component.
    void watch(juce::Component& component);

    // After focus was moved to c (by a click or by the program): makes c the
    // component that c's window gives focus back to when the window gains
    // focus again. Keys reach c also when no such focus change follows.
    static void keep(juce::Component& c);

    // Where keyboard focus is: the focused component and, for a text field,
    // its caret and selection. Focus given back by the program lands there
    // exactly as it was (a text field that selects all of its text when it
    // gains focus would otherwise lose both).
    class Place
    {
    public:
        Place() = default;
        // The focused component, when it is area or inside it (anywhere
        // without area); an empty place when there is none. While area's
        // window has just lost focus (a click's focus change in progress),
        // the part the window will give focus back to.
        static Place ofFocus(const juce::Component* area = nullptr);
        // As ofFocus, but only a component that has focus now: an empty place
        // while the window is without focus, which may be because the user
        // is typing in another window.
        static Place ofCurrentFocus(const juce::Component* area = nullptr);

        // Gives focus back to the component while it is showing, kept as
        // keep() does, with the caret and selection of a text field; false
        // when there is nothing to give it to.
        bool restore() const;

        juce::Component* getComponent() const { return component.getComponent(); }

    private:
        // focused, when it is area or inside it (anywhere without area).
        static Place at(juce::Component* focused, const juce::Component* area);

        juce::Component::SafePointer<juce::Component> component;
        int caret = 0;
        juce::Range<int> selection;
    };

private:
    void mouseDown(const juce::MouseEvent& e) override;

    juce::Component::SafePointer<juce::Component> watched;

    JUCE_DECLARE_NON_COPYABLE(PMFocusKeeper)
};
