#pragma once
#include "editor/OrvaneEditor.h"
#include "engine/ParameterTables.h"
#include "toolkit/OrvaneADSR.h"
#include "toolkit/OrvanePlate.h"
#include "toolkit/OrvanePopupList.h"
#include "toolkit/OrvaneXYPad.h"
#include "toolkit/QVCheckbox.h"
#include "toolkit/QVImageKnob.h"
#include "toolkit/QVSlider.h"

class TamroAudioProcessor;

// The product's editor: four pages of widgets (oscillator, LFO and filter,
// effects, master) bound to all 55 parameters, laid out side by side at
// 1024 x 335 or one page at a time under the tab bar at 570 x 177, with the
// value tooltips in each parameter's unit and the guide lines of the
// background. Everything else (automation, the poll, meters, preset browser,
// tooltip, layout choice) is the framework editor's.
//
// Every widget is a member and a child of its page. The layouts are two
// tables (bounds and titles, one row per widget) read by one loop each.
class TamroAudioProcessorEditor : public OrvaneEditor
{
public:
    // editorOptions: the archive and rendering; by default the archive below the
    // processor's machine-wide product folder, and the software renderer
    // unless the build switched OpenGL on (TAMRO_EDITOR_OPENGL).
    explicit TamroAudioProcessorEditor(TamroAudioProcessor& processor);
    TamroAudioProcessorEditor(TamroAudioProcessor& processor, Options editorOptions);
    ~TamroAudioProcessorEditor() override;

    // The enabling rules of the two host-sync switches: with the LFO synced
    // to the host its "SPEED" knob is dimmed and its note-length picker live,
    // and the reverse; with the delay synced its "BPM" knob is dimmed.
    void tick() override;

    juce::String getTooltipString(int id, float value) override;
    juce::String getLongestTooltipString(int id) override;
    float getToolTipOffset(QVParameterComponent* widget) override;
    bool needsToolTip(int id) override;

    // The framework's background, then the guide lines between widget groups.
    void paintBackground(juce::Graphics& g, float width, float height) override;

    void layoutForDefualtSize() override;
    void layoutForSmallSize() override;

    static constexpr juce::uint32 backgroundFillColour = 0xffd3e6f2;
    static constexpr juce::uint32 guideColour = 0xff4a4a4a;
    static constexpr juce::uint32 routeColour = 0xffc3af9c;

    // The pages, in tab order.
    enum Page
    {
        oscPage,
        lfoFilterPage,
        effectsPage,
        masterPage,
        numPages
    };
    juce::Component& getPage(int page);

    // What the layouts place: a parameter id names the widget bound to it
    // (the pads by either id, the envelope editor by any of 3 to 6); the
    // four standalone plates and the meters have names of their own.
    enum Part
    {
        plateMiniLfo = 1000,
        plateFilter,
        plateDelay,
        plateEQ,
        meterPair
    };
    // The widget of a parameter id or Part; null for anything else. A
    // note-length picker's id gives its anchor button, which sits on the page.
    juce::Component* getWidget(int idOrPart);
    OrvanePopupList& getNotePicker(int id) { return id == ParameterId::DelayLengthMultiplier ? delayNotePicker : lfoNotePicker; }

private:
    void buildWidgets();
    void layOut(bool small);
    void drawModWheelBracket(juce::Graphics& g, bool small);

    // Osc page.
    juce::Component oscPageComponent;
    OrvaneXYPad oscPad;
    OrvanePlate miniLfoPlate;
    OrvaneSlider rotationFreqX, rotationMagX, rotationFreqY, rotationMagY;
    OrvaneCheckbox rotationKeySync;
    OrvaneADSR envelope;

    // LFO-filter page.
    juce::Component lfoFilterPageComponent;
    OrvanePlate filterPlate;
    ResizeableOrvaneKnob lpFreq;
    OrvaneKnob lpReso;
    ResizeableOrvaneKnob hpFreq;
    OrvaneKnob hpReso;
    OrvaneCheckbox lpFreqVelMod;
    OrvaneSlider lpTime, lpOffset;
    OrvaneCheckbox lpOffsetVelMod;
    OrvaneXYPad lfoPad;
    OrvaneCheckbox lfoKeySync;
    OrvaneKnob lfoToLP, lfoToHP;
    OrvaneCheckbox lfoLPModWheel, lfoHPModWheel;
    OrvaneKnob lfoToGain, lfoToPitch;
    OrvaneCheckbox lfoGainModWheel, lfoPitchModWheel;
    OrvaneKnob2 lfoSpeed;
    OrvaneCheckbox lfoHostSync;
    OrvaneKnob lfoAttack, lfoPhase;
    OrvanePopupList lfoNotePicker;

    // Effects page.
    juce::Component effectsPageComponent;
    OrvanePlate delayPlate;
    DelayKnob delayTempo;
    OrvaneCheckbox delayHostSync;
    OrvanePopupList delayNotePicker;
    ResizeableOrvaneKnob delayFeedback;
    OrvaneKnob delayLP, delayHP;
    juce::Image feedbackArrows, feedbackArrowsSmall;
    OrvaneKnob delayWidth;
    ResizeableOrvaneKnob delayMix;
    OrvaneCheckbox delaySwap;
    OrvanePlate eqPlate;
    OrvaneKnob eqLow, eqMid, eqHigh;
    OrvaneXYPad chorusPad;
    OrvaneSlider chorusLevel;

    // Master page.
    juce::Component masterPageComponent;
    OrvaneCheckbox legatoMode;
    ResizeableOrvaneKnob legatoTime, pitchBendRange, mainVolume;
    OrvaneCheckbox gainVelMod;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TamroAudioProcessorEditor)
};
