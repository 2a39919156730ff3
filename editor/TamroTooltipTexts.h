#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The texts of the product editor's value tooltips: for every parameter id,
// how its value is written in its unit and a sample of its widest text,
// which sizes the bubble. Texts show what the engine plays: real values come
// from the engine's own mappings (engine/ParameterMappings.h), with its floors,
// clamps and rounding. One table row per parameter id; ids outside the table
// are written as percentages.
//
// Plain functions of their arguments, for the editor's tooltip overrides on
// the message thread. The XY pads and the ADSR editor are passed in as their
// plain values. Normalised values are taken as 0..1: a NaN counts as 0 and
// values outside are clamped.
class TamroTooltipTexts
{
public:
    // The three XY pads of the editor, by the parameters they edit.
    enum class Pad
    {
        oscillator, // x "Osc 1 PWM", y "Osc 1 Shape"
        lfo,        // x "LFO 1 PWM", y "LFO 1 Shape"
        chorus,     // x "Chorus Freq", y "Chorus Depth"
        none
    };

    // What a tooltip belongs to, for its distance from the widget.
    enum class Widget
    {
        oscillatorOrLFOPad,
        chorusPad,
        other // every other widget, and no widget at all
    };

    // Normalised value of a parameter id as its widget shows it: the pads'
    // and the ADSR editor's own values for the ids they edit.
    using ValueOf = std::function<float (int paramId)>;

    // The text of paramId at normalised value. A pad's ids show both of the
    // pad's values and the envelope's ids all four envelope values, read
    // through valueOf whichever of them is asked (without valueOf the asked
    // id shows value and the others their defaults).
    static juce::String getTooltipString (int paramId, float value, const ValueOf& valueOf = {});

    // "x, y" of a pad at normalised x and y; empty for Pad::none.
    static juce::String getXYPadToolTipString (Pad pad, float x, float y);

    // "A: .., D: .., S: .., R: .." for the normalised envelope settings: the
    // segment times and sustain level that a note plays with them.
    static juce::String getADSRToolTipString (float attack, float decay, float sustain, float release);

    // A text at least as wide as any text of paramId, shaped like them.
    static juce::String getLongestTooltipString (int paramId);

    // False for "Delay tempo", whose knob writes its own value.
    static bool needsToolTip (int paramId);

    // Distance between a widget and its tooltip in a layout of the given
    // width: above 1000 the default layout, else the small one.
    static float getToolTipOffset (int layoutWidth, Widget widget);

private:
    TamroTooltipTexts() = delete;
};
