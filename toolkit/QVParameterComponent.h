#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVParameterDelegate.h"

// Base of every widget that edits a plug-in parameter: one normalised value
// for one parameter id, with every user gesture reported to a delegate.
//
// The protected helpers carry the gesture protocol that all widgets share:
// press -> paramStartChange, drag -> valueChanged after each move,
// release -> paramEndChange, wheel -> valueChanged only, double-click ->
// default value as a complete start/change/end gesture. Pressing, dragging,
// the wheel and the double-click do nothing while the widget or any
// ancestor is disabled; hover is reported whatever the enabled state.
//
// A press decides the whole gesture: one that began it (the widget was
// enabled then) is always ended by the release, even if the widget was
// disabled meanwhile, so the host never keeps a change open; one that did
// not (the widget was disabled) makes the drag move nothing and the release
// end nothing, even if the widget is enabled before the drag.
class QVParameterComponent : public juce::Component
{
public:
    QVParameterComponent() = default;
    ~QVParameterComponent() override = default;

    virtual void setCallback (QVParameterDelegate* delegate);
    virtual void setValue (float newValue);
    // Stores the value as given (no clamping; NaN is stored as 0).
    virtual void setValue (float newValue, bool repaintNow);
    virtual float getMinWidth();
    virtual float getMinHeight();
    virtual float getValue();
    virtual void setParamId (int id);
    virtual int getParamId();
    virtual float getValueForParamId (int id);
    virtual void setValueForParamId (int id, float newValue);
    virtual void tick();
    // Pulls the current value from the delegate. Returns true when it
    // differed from the stored one (and was taken over); then, if notify is
    // set, reports it back with valueChanged.
    virtual bool refresh (bool notify);
    virtual void reinitImages();

    // Refreshes (without notification) every parameter widget with an id
    // other than -1 below root, at any depth. A parameter widget's own
    // children are not visited.
    static void RefreshAllParameters (juce::Component* root);

    // NaN becomes 0; everything else is returned unchanged.
    static float SanitiseValue (float v) noexcept;

    QVParameterDelegate* getCallback() const noexcept { return callback; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

protected:
    // Single calls to the delegate; nothing happens without one.
    void reportHoverStart (int id);
    void reportHoverEnd (int id);
    void reportStartChange (int id);
    void reportValueChanged (int id, float newValue);
    void reportEndChange (int id);

    // The gesture protocol for widgets that edit their own paramId.
    // beginValueGesture: the press. Begins a gesture (and the drag tracking
    // of takeDragMovement) only while enabled; returns whether it did.
    bool beginValueGesture (juce::Point<float> position);
    // Drag move or wheel turn: stores the value directly, repaints and
    // reports valueChanged. False (nothing done) while disabled.
    bool changeValueTo (float newValue);
    // A drag move of the gesture begun by the press: changeValueTo, but
    // nothing at all when the press began no gesture.
    bool dragValueTo (float newValue);
    // The release: ends the gesture the press began, whatever the enabled
    // state is now; false (nothing reported) when the press began none.
    bool endValueGesture();
    // Double-click: reads the default from the delegate, then reports a
    // whole start/change/end gesture. Does nothing without a delegate.
    bool resetToDefaultValue();
    // A completed click on a discrete widget: start, change, end. The click
    // itself decides, so there is no enabled test here.
    void clickValue (float newValue);

    // Knobs and faders. Fine adjustment is held with Alt, or with Shift for
    // window managers that take Alt-drags for themselves.
    static bool isFineAdjust (const juce::ModifierKeys& mods) noexcept;
    // Value change for a drag of pixels towards the higher end along a
    // widget extent pixels long: pixels / max(extent, 60), a tenth of that
    // with fine adjustment.
    static float dragDelta (float pixels, float extent, const juce::ModifierKeys& mods) noexcept;
    // Wheel turn: value + deltaY x 0.2 (0.02 fine), clamped to 0..1, stored
    // and reported with valueChanged only. Nothing while disabled.
    bool turnWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    // Whole pixels moved since the press or the previous drag event; the
    // event's position becomes the new last position. Nothing (0, 0) when
    // the press began no gesture.
    juce::Point<int> takeDragMovement (const juce::MouseEvent& e);

    QVParameterDelegate* callback = nullptr;
    float value = 0.0f;
    int paramId = -1;
    juce::Point<float> pressPosition;
    juce::Point<int> lastDragPosition;

private:
    bool gestureBegun = false;

    static void refreshChildren (juce::Component& parent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVParameterComponent)
};
