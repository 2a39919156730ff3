#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVLabelProperties.h"
#include "toolkit/QVParameterComponent.h"

class QVAssetManager;

// What a radio button tells its group (or the tab bar) when it is clicked.
class QVRadioButtonDelegate
{
public:
    virtual ~QVRadioButtonDelegate() = default;
    virtual void radioButtonClick (int index) = 0;
};

// A parameter widget holding up to ten radio buttons, exactly one of them
// selected. The mode maps the selected index to the normalised value:
//   0: index = round((n - 1) v),          v = i / (n - 1)
//   1: index = min(round(n v), n - 1),    v = i / n
//   2: index = trunc((n - 1) v),          v = i / (n - 1)
// (rounding halves away from zero; any other mode maps as mode 0). Values
// are taken as 0..1 (NaN as 0), indices as 0..n-1, and a group of one
// button always sends 0. The buttons take clicks whatever the enabled
// state: for a discrete widget the click itself decides.
class QVRadioButtons : public QVParameterComponent, public QVRadioButtonDelegate, public QVBackgroundElement
{
public:
    // One image button of a group or of the tab bar. Without an off image
    // it draws a dark box with its label, or the letter of its index.
    class RadioButton : public juce::Component, public QVBackgroundElement
    {
    public:
        RadioButton() = default;
        ~RadioButton() override = default;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        // A release inside (right and bottom edges excluded) on a button
        // that is not yet selected tells the delegate.
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        // The label, or "A" for index 0, "B" for index 1 ...
        juce::String shownLabel() const;

        juce::Image offImage, onImage, mouseDownImage;
        int index = 0;
        bool selected = false;
        bool hovered = false;
        QVRadioButtonDelegate* delegate = nullptr;
        juce::String label;
        bool pressed = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioButton)
    };

    struct Slot
    {
        RadioButton button;
        float width = 0.0f;
        float height = 0.0f;
        float gap = 0.0f;
    };

    static constexpr int capacity = 10;

    static int indexForValue (int mode, int count, float v);
    static float valueForIndex (int mode, int count, int index);

    QVRadioButtons();
    ~QVRadioButtons() override = default;

    // Fills the next slot and adds its button as a visible child; null when
    // all ten slots are used.
    RadioButton* addSlot (float width, float height, float gap);

    void resized() override;
    using QVParameterComponent::setValue;
    // Stores v as given and selects the button the mode gives for it.
    void setValue (float v) override;
    // Selects button index alone and reports the value for it as one
    // complete change. Indices of no button are ignored.
    void radioButtonClick (int index) override;

    int getNumButtons() const noexcept { return count; }
    int getSelectedIndex() const noexcept;
    // 0 <= i < capacity; slots from the count on are unused and hidden.
    Slot& getSlot (int i) noexcept { return slots[i]; }

    bool vertical = false;
    int mode = 0;

protected:
    void select (int index);

    Slot slots[capacity];
    int count = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVRadioButtons)
};

// Radio buttons with images and titles (always below each button), laid
// out in a grid: divisions columns of rows when vertical, divisions rows
// otherwise.
class OrvaneRadioButtons : public QVRadioButtons
{
public:
    static constexpr const char* titleFontName = "fonts/overpass-regular.ttf";

    OrvaneRadioButtons() = default;
    ~OrvaneRadioButtons() override = default;

    // Fills the next slot with a button of the on image's shown size (the
    // nominal button size without it). The placement is not used: titles
    // go below. Returns false, adding nothing, once ten buttons are in.
    bool addButton (QVAssetManager* assets, juce::Image on, juce::Image off, juce::Image mouseDown,
                    juce::String buttonTitle, QVPlacement::Placement placement);

    void resized() override;

    float horizontalSpacing = 0.0f;
    float verticalSpacing = 0.0f;
    // Below 1 counts as 1.
    int divisions = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneRadioButtons)
};
