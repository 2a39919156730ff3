#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVParameterComponent.h"

class QVAssetManager;

// Checkboxes: an on/off parameter shown by a two-state image button.
//
// QVSwitchButton toggles on a completed click (released inside it) and tells
// its delegate. QVCheckbox owns one switch button covering its whole area,
// shows the parameter as on from 0.5 upwards and turns each toggle into a
// complete start/change/end gesture. OrvaneCheckbox loads the product's
// three checkbox images and sets the title.
class QVSwitchButton : public juce::Component, public QVBackgroundElement
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void switchButtonStateChange (juce::Component* button, bool state) = 0;
    };

    QVSwitchButton() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    // A release inside the button (edges included) toggles the state and
    // tells the delegate, if any; any release clears the pressed look.
    void mouseUp (const juce::MouseEvent& e) override;
    // The chosen image at half its pixel size, centred; the vector form
    // when the on or the off image is missing.
    void paint (juce::Graphics& g) override;
    // The vector form: a dark box of plainBoxSize in the middle, with a
    // light square inside when on.
    virtual void drawGeneric (juce::Graphics& g);

    // Shown size of the checkbox art.
    static constexpr float plainBoxSize = 16.0f;

    void setImages (const juce::Image& on, const juce::Image& off, const juce::Image& mouseDown);
    void setState (bool isOn) { state = isOn; }
    bool getState() const noexcept { return state; }
    void setPressed (bool isPressed) { pressed = isPressed; }
    bool isPressed() const noexcept { return pressed; }
    void setDelegate (Delegate* d) { delegate = d; }

private:
    bool state = false;
    bool pressed = false;
    juce::Image onImage;
    juce::Image offImage;
    juce::Image mouseDownImage;
    Delegate* delegate = nullptr;
};

class QVCheckbox : public QVParameterComponent, public QVBackgroundElement, public QVSwitchButton::Delegate
{
public:
    QVCheckbox();
    ~QVCheckbox() override;

    // Hover reports without a repaint; they also come from the button, which
    // covers the whole checkbox.
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;

    using QVParameterComponent::setValue;
    // When v differs from the stored value: stores it and, with the flag,
    // shows the button on for v >= 0.5.
    void setValue (float v, bool updateButton) override;

    // start, changed with 1 or 0, end.
    void switchButtonStateChange (juce::Component* button, bool state) override;

    QVSwitchButton& getButton() noexcept { return button; }

protected:
    QVSwitchButton button;
};

class OrvaneCheckbox : public QVCheckbox
{
public:
    // Loads "checkbox_on.png", "checkbox_off.png" and "checkbox_mousedown.png"
    // (assets may be null), shows the delegate's current value (off without
    // a delegate) and places the title beside the box. A checkbox that has
    // no bounds yet takes the editor's usual checkbox size.
    void init (int paramId, QVParameterDelegate* delegate, QVAssetManager* assets, juce::String title,
               QVPlacement::Placement titlePlacement);

    // Title offset per side; (0, 0) for placements other than the four sides.
    static juce::Point<float> getTitleOffset (int placement);

    static constexpr int defaultSize = 32;

    // Used by the editor's layouts only.
    juce::Point<float> tightenedTitleOffset;
    bool tightened = false;
};
