/*
 * Turns a parameter id and normalised value into tooltip text. A table indexed by id gives each
 * parameter its text kind, its widest sample text and whether it shows a tooltip at all.
 * getTooltipString clamps the value to 0..1, runs it through the engine's mappings for kinds
 * written in real units, and for pad and envelope ids collects the sibling values through valueOf
 * or the defaults. The pad and envelope formatters are also called directly with plain values, and
 * getToolTipOffset picks the bubble distance from the layout width alone.
 */
#include "editor/TamroTooltipTexts.h"

#include "editor/OrvaneEditor.h"

#include "engine/ParameterMappings.h"
#include "engine/ParameterTables.h"
#include "toolkit/QVStringHelper.h"

#include <cmath>

namespace
{
// How a parameter's value is written.
enum class Text
{
    percent,        // the normalised value as a percentage
    oscillatorPad,  // both values of a pad
    lfoPad,
    chorusPad,
    envelope,       // all four envelope settings
    hertz,          // the real value in Hz, 2 decimals
    delayHighPass,  // the delay high-pass cutoff that the engine sets, 1 decimal
    delayLowPass,   // the delay low-pass cutoff that the engine sets, 1 decimal
    seconds,        // the real value as a time
    offsetPercent,  // -100 % to 100 %
    semitones,      // the whole semitones that the engine takes
    decibels        // a gain factor 0..2 in dB
};

struct Row
{
    int id;
    Text text;
    const char* longest; // shaped like the widest text: widest digits, longest unit
    // In the table this is false only for DelayTempo.
    bool showsTooltip;
};

// Shared by all four envelope rows, since each of them shows the whole envelope.
constexpr const char* envelopeSample = "A: 000.0 ms, D: 000.0 ms, S: 0.00%, R: 000.0 ms";

// One row per parameter id, in id order.
constexpr Row rows[] = {
    { ParameterId::MainVolume,            Text::percent,       "0.00%",          true },
    { ParameterId::OscShape,              Text::oscillatorPad, "0.00%, 0.00%",   true },
    { ParameterId::OscPWM,                Text::oscillatorPad, "0.00%, 0.00%",   true },
    { ParameterId::OscAttack,             Text::envelope,      envelopeSample,   true },
    { ParameterId::OscDecay,              Text::envelope,      envelopeSample,   true },
    { ParameterId::OscSustain,            Text::envelope,      envelopeSample,   true },
    { ParameterId::OscRelease,            Text::envelope,      envelopeSample,   true },
    { ParameterId::RotationFreqX,         Text::hertz,         "0.00 Hz",        true },
    { ParameterId::RotationFreqY,         Text::hertz,         "0.00 Hz",        true },
    { ParameterId::RotationMagX,          Text::percent,       "0.00%",          true },
    { ParameterId::RotationMagY,          Text::percent,       "0.00%",          true },
    { ParameterId::RotationKeySync,       Text::percent,       "0.00%",          true },
    { ParameterId::HPFreq,                Text::percent,       "0.00%",          true },
    { ParameterId::HPReso,                Text::percent,       "0.00%",          true },
    { ParameterId::LPFreq,                Text::percent,       "0.00%",          true },
    { ParameterId::LPReso,                Text::percent,       "0.00%",          true },
    { ParameterId::LPOffset,              Text::offsetPercent, "-100 %",         true },
    { ParameterId::LPTime,                Text::seconds,       "000.0 ms",       true },
    { ParameterId::LFOShape,              Text::lfoPad,        "0.00%, 0.00%",   true },
    { ParameterId::LFOPWM,                Text::lfoPad,        "0.00%, 0.00%",   true },
    { ParameterId::LFOFrequency,          Text::hertz,         "00.00 Hz",       true },
    { ParameterId::LFOPhaseOffset,        Text::percent,       "0.00%",          true },
    { ParameterId::LFOToLP,               Text::percent,       "0.00%",          true },
    { ParameterId::LFOToHP,               Text::percent,       "0.00%",          true },
    { ParameterId::LFOToGain,             Text::percent,       "0.00%",          true },
    { ParameterId::LFOToPitch,            Text::percent,       "0.00%",          true },
    { ParameterId::LFOKeySync,            Text::percent,       "0.00%",          true },
    { ParameterId::GainVelMod,            Text::percent,       "0.00%",          true },
    { ParameterId::LPFreqVelMod,          Text::percent,       "0.00%",          true },
    { ParameterId::LPOffsetVelMod,        Text::percent,       "0.00%",          true },
    { ParameterId::LFOLPModWheel,         Text::percent,       "0.00%",          true },
    { ParameterId::LFOHPModWheel,         Text::percent,       "0.00%",          true },
    { ParameterId::LFOGainModWheel,       Text::percent,       "0.00%",          true },
    { ParameterId::LFOPitchModWheel,      Text::percent,       "0.00%",          true },
    { ParameterId::DelayTempo,            Text::percent,       "0.00%",          false },
    { ParameterId::DelayFeedback,         Text::percent,       "0.00%",          true },
    { ParameterId::DelayWidth,            Text::percent,       "0.00%",          true },
    { ParameterId::DelayHP,               Text::delayHighPass, "0000.0 Hz",      true },
    { ParameterId::DelayLP,               Text::delayLowPass,  "0000.0 Hz",      true },
    { ParameterId::DelayMix,              Text::percent,       "0.00%",          true },
    { ParameterId::DelaySwapChannels,     Text::percent,       "0.00%",          true },
    { ParameterId::ChorusDepth,           Text::chorusPad,     "0.00 Hz, 0.00%", true },
    { ParameterId::ChorusFreq,            Text::chorusPad,     "0.00 Hz, 0.00%", true },
    { ParameterId::ChorusLevel,           Text::percent,       "0.00%",          true },
    { ParameterId::EQLow,                 Text::decibels,      "-100.0 dB",      true },
    { ParameterId::EQMid,                 Text::decibels,      "-100.0 dB",      true },
    { ParameterId::EQHigh,                Text::decibels,      "-100.0 dB",      true },
    { ParameterId::LegatoMode,            Text::percent,       "0.00%",          true },
    { ParameterId::LegatoTime,            Text::seconds,       "000.0 ms",       true },
    { ParameterId::LFOAttack,             Text::seconds,       "000.0 ms",       true },
    { ParameterId::PitchBendRange,        Text::semitones,     "00",             true },
    { ParameterId::LFOHostSync,           Text::percent,       "0.00%",          true },
    { ParameterId::DelayHostSync,         Text::percent,       "0.00%",          true },
    { ParameterId::LFOLengthMultiplier,   Text::percent,       "0.00%",          true },
    { ParameterId::DelayLengthMultiplier, Text::percent,       "0.00%",          true },
};

// Fallback row for ids outside 0..kNumParameters - 1, so such ids are written as percentages and
// still get a tooltip.
constexpr Row otherId { -1, Text::percent, "0.00%", true };

// constexpr so that the static_assert below can run it at compile time; row i must carry id i.
constexpr bool rowsInIdOrder()
{
    for (int i = 0; i < (int) (sizeof (rows) / sizeof (rows[0])); ++i)
        if (rows[i].id != i)
            return false;
    return true;
}

// Together these two asserts let rowFor index rows directly by id, and adding a parameter without
// its row stops the build.
static_assert (sizeof (rows) / sizeof (rows[0]) == kNumParameters, "one row per parameter id");
static_assert (rowsInIdOrder(), "rows in parameter id order");

// A negative or too-large id, e.g. -1, gets otherId instead of reading past the table.
const Row& rowFor (int paramId)
{
    return paramId >= 0 && paramId < kNumParameters ? rows[paramId] : otherId;
}

// A normalised value as the engine can receive it: 0..1, NaN as 0.
float usable (float normalised)
{
    // NaN compares false with everything, so NaN lands here along with zero and negatives; e.g.
    // -0.3 gives 0, NaN gives 0 and 1.7 gives 1.
    if (! (normalised > 0.0f))
        return 0.0f;
    return normalised < 1.0f ? normalised : 1.0f;
}

float real (int paramId, float normalised)
{
    // Clamping first means the mapping is only ever asked about values in 0..1.
    return ParameterMapping::realValue (paramId, usable (normalised));
}

// A gain factor in dB: whole dB above 6 dB, else 2 decimals down to -10 dB
// and 1 decimal below; "-inf dB" below -99.99 dB.
juce::String decibelText (float factor)
{
    // Factors at or below 1e-5 (that factor is exactly -100 dB) are pinned to -100 dB, so log10
    // never sees zero and never yields -inf.
    const float dB = factor > 0.00001f ? 20.0f * std::log10 (factor) : -100.0f;
    // Only values above 6 dB are rounded: factor 2 gives 6.02 dB, which rounds to 6 and is written
    // "6 dB" below.
    const float shown = dB > 6.0f ? std::roundf (dB) : dB;

    // Everything at the -100 dB floor reads as silence, e.g. a factor of 0.
    if (shown < -99.99f)
        return "-inf dB";

    // Factor 0.1 gives -20 dB, written "-20.0 dB".
    if (shown <= -10.0f)
        return QVStringHelper::GetFixedString (shown, 1) + " dB";

    // This tests the unrounded dB, so 6.02 dB skips this branch even though it is shown as 6;
    // factor 1 gives "0.00 dB".
    if (dB <= 6.0f)
        return QVStringHelper::GetFixedString (shown, 2) + " dB";

    return juce::String ((int) shown) + " dB";
}

struct PadIds
{
    int x, y;
};

// The x id is the PWM or frequency parameter and the y id the shape or depth one; Pad::none gives
// -1, -1, which nothing looks up because the pad formatter returns empty for none.
PadIds idsOf (TamroTooltipTexts::Pad pad)
{
    switch (pad)
    {
        case TamroTooltipTexts::Pad::oscillator: return { ParameterId::OscPWM, ParameterId::OscShape };
        case TamroTooltipTexts::Pad::lfo:        return { ParameterId::LFOPWM, ParameterId::LFOShape };
        case TamroTooltipTexts::Pad::chorus:     return { ParameterId::ChorusFreq, ParameterId::ChorusDepth };
        case TamroTooltipTexts::Pad::none:       break;
    }
    return { -1, -1 };
}
} // namespace

juce::String TamroTooltipTexts::getTooltipString (int paramId, float value, const ValueOf& valueOf)
{
    // The value of an id shown beside the asked one.
    const auto valueFor = [&] (int id)
    {
        if (valueOf)
            return valueOf (id);
        return id == paramId ? value : ParameterDefaultValues[id];
    };

    // Both of a pad's ids produce the same text, so asking for OscShape or OscPWM shows the whole
    // pad.
    const auto pad = [&] (Pad which)
    {
        const PadIds ids = idsOf (which);
        return getXYPadToolTipString (which, valueFor (ids.x), valueFor (ids.y));
    };

    const Row& row = rowFor (paramId);
    // Clamped once for the kinds that format paramId's own value; pad and envelope kinds pass raw
    // values, and their formatters clamp them.
    const float v = usable (value);

    switch (row.text)
    {
        case Text::percent:       return QVStringHelper::GetPercentFromFactor (v);
        case Text::oscillatorPad: return pad (Pad::oscillator);
        case Text::lfoPad:        return pad (Pad::lfo);
        case Text::chorusPad:     return pad (Pad::chorus);
        case Text::envelope:
            return getADSRToolTipString (valueFor (ParameterId::OscAttack), valueFor (ParameterId::OscDecay),
                                         valueFor (ParameterId::OscSustain), valueFor (ParameterId::OscRelease));
        // The real value comes from the engine mapping of the clamped value, with two decimals.
        case Text::hertz:         return QVStringHelper::getHzString (real (paramId, v), 2);
        case Text::delayHighPass:
            // The mapped value goes through the same cutoff function the engine uses, so the text
            // shows the cutoff actually applied.
            return QVStringHelper::getHzString ((float) ParameterMapping::delayHighPassCutoff (real (paramId, v)), 1);
        case Text::delayLowPass:
            return QVStringHelper::getHzString (ParameterMapping::delayLowPassCutoff (real (paramId, v)), 1);
        case Text::seconds:       return QVStringHelper::GetTimeStringFromSeconds (real (paramId, v));
        case Text::offsetPercent:
            // A real value r is shown as (2r - 1) * 100 rounded to the nearest whole number; r =
            // 0.25 gives "-50 %".
            return juce::String ((int) std::nearbyint ((2.0f * real (paramId, v) - 1.0f) * 100.0f)) + " %";
        case Text::semitones:
            // The engine's semitone count is truncated to an int and written without a unit.
            return juce::String ((int) ParameterMapping::pitchBendRangeSemitones (real (paramId, v)));
        case Text::decibels:      return decibelText (real (paramId, v));
    }

    // Every enumerator returns inside the switch; this return only keeps the function returning on
    // every control path.
    return QVStringHelper::GetPercentFromFactor (v);
}

juce::String TamroTooltipTexts::getXYPadToolTipString (Pad pad, float x, float y)
{
    // Only the chorus pad needs the ids, to map its x value through the engine as a frequency.
    const PadIds ids = idsOf (pad);

    switch (pad)
    {
        case Pad::oscillator:
        case Pad::lfo:
            // Both axes are clamped and written as percentages of the normalised value.
            return QVStringHelper::GetPercentFromFactor (usable (x)) + ", " + QVStringHelper::GetPercentFromFactor (usable (y));
        case Pad::chorus:
            // Chorus x is clamped inside real and written in Hz with two decimals; y stays a
            // percentage.
            return QVStringHelper::getHzString (real (ids.x, x), 2) + ", " + QVStringHelper::GetPercentFromFactor (usable (y));
        case Pad::none:
            break;
    }

    return {};
}

juce::String TamroTooltipTexts::getADSRToolTipString (float attack, float decay, float sustain, float release)
{
    using namespace ParameterMapping;
    const auto time = [] (float seconds) { return QVStringHelper::GetTimeStringFromSeconds (seconds); };

    // Each setting is clamped and mapped separately, then turned by the engine's envelope
    // functions into the times and level a note actually uses.
    const float a = real (ParameterId::OscAttack, attack);
    const float d = real (ParameterId::OscDecay, decay);
    const float s = real (ParameterId::OscSustain, sustain);
    const float r = real (ParameterId::OscRelease, release);

    // Attack and decay share attackDecayValue while release uses releaseValue, so equal normalised
    // settings can show different times; sustain is a level, written as a percentage.
    return "A: " + time (envelopeSegmentSeconds (attackDecayValue (a)))
         + ", D: " + time (envelopeSegmentSeconds (attackDecayValue (d)))
         + ", S: " + QVStringHelper::GetPercentFromFactor (sustainLevel (s))
         + ", R: " + time (envelopeSegmentSeconds (releaseValue (r)));
}

juce::String TamroTooltipTexts::getLongestTooltipString (int paramId)
{
    // The sample is what sizes the bubble; ids outside the table get "0.00%".
    return rowFor (paramId).longest;
}

bool TamroTooltipTexts::needsToolTip (int paramId)
{
    // Ids outside the table get otherId, so they show a tooltip.
    return rowFor (paramId).showsTooltip;
}

float TamroTooltipTexts::getToolTipOffset (int layoutWidth, Widget widget)
{
    // Layouts wider than smallLayoutMaxWidth count as the default one. There oscillator and LFO
    // pads get -6 and every other widget, chorus pad included, gets 2; in the small layout both
    // pad kinds get -8 and other widgets 2.
    if (layoutWidth > OrvaneEditor::smallLayoutMaxWidth)
        return widget == Widget::oscillatorOrLFOPad ? -6.0f : 2.0f;

    return widget == Widget::other ? 2.0f : -8.0f;
}
