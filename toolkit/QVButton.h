#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVParameterComponent.h"

// The size at which an image of the archive is shown: half its pixel size
// (art is made at twice the shown size). A missing image gives the
// fallback, so a widget without its art can still be seen and clicked.
juce::Point<float> QVShownSizeOf (const juce::Image& image, juce::Point<float> fallback);

// An image push button that reports each completed click (released inside
// the button) to its delegate. The owner sets the images, the display size,
// the flags and the delegate directly. Without a normal image it draws a
// plain rounded box.
class QVButton : public juce::Component, public QVBackgroundElement
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void btnClicked (juce::Component* button) = 0;
    };

    // Shown size of a button whose image is missing: that of the note
    // buttons' art.
    static constexpr float nominalWidth = 34.0f;
    static constexpr float nominalHeight = 20.0f;

    // Half the image's pixel size, or the nominal size without an image.
    static juce::Point<float> displaySizeOf (const juce::Image& image);

    QVButton() = default;
    ~QVButton() override = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    virtual void drawGeneric (juce::Graphics& g);

    bool isPressed() const noexcept { return pressed; }
    // Enabled (with every ancestor) and active: presses count.
    bool takesPresses() const { return isEnabled() && active; }

    float displayWidth = 0.0f;
    float displayHeight = 0.0f;
    juce::Image normalImage;
    juce::Image pressedImage;
    bool usePressedImage = false;
    Delegate* delegate = nullptr;
    bool showGenericLabel = true;
    // An inactive button ignores the mouse and is drawn at opacity 0.3.
    bool active = true;

private:
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVButton)
};

// A parameter widget that shows one of six choices: its value picks the
// choice, which it reports to its delegate; the inner button covers it and
// reports clicks to its own delegate.
class ParameterButton : public QVParameterComponent
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void radioButtonsChange (ParameterButton* button, int index) = 0;
    };

    static constexpr int numChoices = 6;

    // round(5 v), halves away from zero, for v limited to 0..1 (NaN as 0):
    // the choice the engine plays for a six-step parameter. Clicks that
    // choose i send i / 5, which maps back to i.
    static int choiceIndexOf (float v);

    ParameterButton();
    ~ParameterButton() override = default;

    void resized() override;
    using QVParameterComponent::setValue;
    // Stores v without repainting and reports its choice to the delegate.
    void setValue (float v) override;

    Delegate* delegate = nullptr;
    QVButton button;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterButton)
};
