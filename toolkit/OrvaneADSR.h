#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/OrvanePlate.h"
#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVParameterComponent.h"

#include <array>

class QVAssetManager;

// The envelope editor: draws attack, decay, sustain and release as a curve
// over a panel and lets the user drag its corners. The attack peak moves the
// attack time; the decay corner the decay time and the sustain level; the
// release corner the release time and the sustain level; the flat sustain
// segment the sustain level alone. It keeps no values of its own: every paint
// and every drag reads the current values from the delegate.
//
// Every parameter a drag changes is wrapped in its own start/end of change,
// sustain included when it moves with the decay or release corner. Without a
// delegate it draws no curve and ignores the mouse. Its own parameter id is
// -2 (several ids), so the editor's refresh of all parameter widgets reaches it.
class OrvaneADSR : public QVParameterComponent, public QVBackgroundElement
{
public:
    enum HorizontalTarget
    {
        none = 0,
        attack = 1,
        decay = 2,
        release = 3
    };

    static constexpr float handleSize = 14.0f;
    static constexpr juce::uint32 highlightColour = 0xff999999;

    // Where the envelope lies in a widget of a given size for given values.
    struct Geometry
    {
        Geometry (int width, int height, float attack, float decay, float sustain, float release);

        float areaWidth, areaHeight, segment;
        float a, d, r, s;
        float sustainLength; // may be negative with long times
        juce::Point<float> start, peak, decayEnd, releaseStart, end;
    };

    // The targets a press at x selects (strict comparisons throughout).
    struct Hit
    {
        int horizontal = none;
        bool sustain = false;
    };
    static Hit targetsAt (const Geometry& geometry, float x);

    OrvaneADSR() = default;
    ~OrvaneADSR() override = default;

    // What the owner sets before the widget is shown: the parameter id -2, the
    // delegate, the four ids, the handle images ("adsr_handle_default.png",
    // "adsr_handle_active.png"), the panel, the curve colour and the cached
    // values at -1 (so the first refresh repaints).
    void setUp (int attackId, int decayId, int sustainId, int releaseId, QVParameterDelegate* delegate,
                QVAssetManager* assets, juce::Colour curveColour);

    // The envelope reports no hover: the pointer passing over it says
    // nothing about which of its four parameters is meant.
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The delegate's current value of id; 0 without a delegate.
    float getValueForParamId (int id) override;
    // Repaints when any of the four values changed since the last refresh;
    // never reports a value back.
    bool refresh (bool notify) override;

    void drawForeground (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point) override;

    int getHorizontalTarget() const noexcept { return horizontalTarget; }
    // The attack, decay, sustain and release ids, in that order.
    std::array<int, 4> getParamIds() const noexcept { return { attackId, decayId, sustainId, releaseId }; }
    bool isSustainTargeted() const noexcept { return sustainTargeted; }
    Geometry currentGeometry();

private:
    int idFor (int target) const;
    // Whether the pressed targets include the sustain level.
    bool movesSustain() const noexcept;
    // The ids pressed on, in the order of their start of change.
    juce::Array<int> gestureIds() const;
    void changeBy (int id, float delta);

    OrvanePlate plate;
    float lastX = 0.0f, lastY = 0.0f;
    int attackId = -1, decayId = -1, sustainId = -1, releaseId = -1;
    int horizontalTarget = none;
    bool sustainTargeted = false;
    juce::Image defaultHandle, activeHandle;
    juce::Colour curve;
    float cached[4] = { -1.0f, -1.0f, -1.0f, -1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneADSR)
};
