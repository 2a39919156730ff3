#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVButton.h"
#include "toolkit/QVPopupView.h"
#include "toolkit/QVRadioButtons.h"

class QVAssetManager;
class QVParameterDelegate;

// The note-length picker. A small anchor button on the editor page shows the
// note value a parameter selects, one of six (1/2, dotted 1/4, 1/4, dotted
// 1/8, 1/8, 1/16); clicking it opens a popup beside it with the six notes as
// radio buttons, and choosing one sets the parameter.
//
// Anchor, choices and engine agree on the note for every value: note
// round(5 v) for v limited to 0..1 (NaN as 0), and choosing note i sends
// i / 5.
class OrvanePopupList : public QVPopupView, public ParameterButton::Delegate, public QVButton::Delegate
{
public:
    static constexpr int numNotes = 6;
    static constexpr juce::uint32 plainBoxColour = 0xff202020;

    // The asset stem and label of each note value, in index order.
    struct Note
    {
        const char* stem;
        const char* label;
    };
    static const Note notes[numNotes];

    // Image names: "radio_notepicker_" + stem + "_off.png" / "_on.png" /
    // "_mousedown.png".
    static juce::String noteImageName (int note, const char* state);

    OrvanePopupList() = default;
    ~OrvanePopupList() override = default;

    // Loads the art, binds anchor and choices to paramId and delegate, and
    // makes host the component the popup opens over. Missing note images
    // leave plain buttons of the nominal size showing their labels.
    void init (int paramId, juce::Component* host, QVParameterDelegate* delegate, QVAssetManager* assets);
    // Sizes the choices from their layout fields and places the popup next
    // to the anchor: 23 pixels right of its left edge, or with its right
    // edge one pixel right of the anchor's left edge when opening to the left.
    void updatePopupBounds();

    void paint (juce::Graphics& g) override;
    void radioButtonsChange (ParameterButton* button, int index) override;
    void btnClicked (juce::Component* button) override;

    // The size for the anchor button: the first note image's shown size,
    // or the nominal button size when the art is missing.
    juce::Rectangle<int> getAnchorSize() const;

    // Where the arrow is drawn, at half its pixel size: at the popup's left
    // edge (right edge when opening to the left), its top one pixel above the
    // anchor's, so that it points at the anchor wherever the popup was moved
    // after updatePopupBounds (7 pixels below the popup's top when it was not).
    // Empty without the arrow image.
    juce::Rectangle<float> getArrowBounds() const;

    ParameterButton& getAnchor() noexcept { return anchor; }
    OrvaneRadioButtons& getChoices() noexcept { return choices; }
    const juce::Image& getArrowImage() const noexcept { return arrowImage; }

    bool opensToTheLeft = false;

private:
    // The anchor's face for a note whose image is missing: its label on a
    // plain box, at twice the nominal button size like the art.
    static juce::Image plainNoteImage (const juce::String& label, bool pressed);

    juce::Image arrowImage;
    juce::Image noteImages[3][numNotes]; // off, on, mouse-down
    ParameterButton anchor;
    OrvaneRadioButtons choices;
    juce::Image mirroredArrowImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePopupList)
};
