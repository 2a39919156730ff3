/*
 * Checks the texts that TamroTooltipTexts builds for the editor's tooltips, in three ways. The
 * first tests compare whole strings for chosen values, pads, the envelope, which ids need a
 * tooltip and the bubble offset. The engine tests read each text back into base units and compare
 * it with what an InstrumentChannel and InstrumentVoice at 88200 Hz make of the same normalised
 * value. Each parameter is set before it is read, and a note is started only after its settings.
 * When TAMRO_DEFAULT_ARCHIVE is defined, the last tests measure every text in the bubble's font
 * against the sample text reserved for its width.
 */
#include <gtest/gtest.h>

#include "editor/TamroTooltipTexts.h"
#include "engine/InstrumentChannel.h"
#include "engine/InstrumentVoice.h"
#include "engine/ParameterMappings.h"
#include "engine/ParameterTables.h"
#include "toolkit/QVAssetManager.h"
#include "toolkit/QVGraphics.h"

#include <cmath>
#include <functional>
#include <limits>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

using Texts = TamroTooltipTexts;

namespace
{
// Expected to show as a value of 0, as the NaN case below states.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Values of a pad or of the envelope, by parameter id.
Texts::ValueOf valuesOf (std::map<int, float> values)
{
    // The map is captured by value, so the function outlives its argument, and at() throws for an
    // id the test did not give, so a text that asks for an unexpected id fails loudly.
    return [values] (int id) { return values.at (id); };
}

// A value text read back: the number in base units (Hz, s, factor, dB,
// semitones) and one unit of its last digit.
struct Reading
{
    // In base units; -infinity when the text is "-inf dB".
    double value;
    // One unit of the last printed digit, scaled like the value: "5.0%" gives 0.1 × 0.01 = 0.001.
    double resolution;
};

// Splits the text into its leading number and the trimmed unit after it, so both "0 %" and "100%"
// give the unit "%".
Reading read (const juce::String& text)
{
    // Taken out first because the number part would be just "-", which reads as 0.
    if (text == "-inf dB")
        return { -std::numeric_limits<double>::infinity(), 0.0 };

    const juce::String number = text.initialSectionContainingOnly ("-0123456789.");
    const juce::String unit = text.substring (number.length()).trim();
    // Counts the digits after the point: "2.449" gives 3 and "866" gives 0.
    const int decimals = number.containsChar ('.') ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;

    double scale = 1.0;
    // An unknown unit fails the test but still reads with scale 1.
    if (unit == "kHz")
        scale = 1000.0;
    else if (unit == "ms")
        scale = 0.001;
    else if (unit == "%")
        scale = 0.01;
    else
        EXPECT_TRUE (unit == "Hz" || unit == "s" || unit == "dB" || unit.isEmpty()) << text;

    // "12.8 kHz" gives value 12800 and resolution 10^-1 × 1000 = 100 Hz.
    return { number.getDoubleValue() * scale, std::pow (10.0, -decimals) * scale };
}

// One part of a combined text: "A: 10.0 ms, D: ..." with key "D" gives the
// text after "D: " up to the next comma.
juce::String part (const juce::String& text, const char* key)
{
    // The last part has no comma after it, so for "R" it runs to the end of the text.
    return text.fromFirstOccurrenceOf (juce::String (key) + ": ", false, false).upToFirstOccurrenceOf (",", false, false);
}

// A macro so that the context can be a streamed expression such as "id " << id. The text must
// match the engine within one unit of its last digit, with a factor of 1.0001 for float rounding.
// "-inf dB" passes when the engine's value is at or below -99.99, which includes the -infinity of
// log10 (0).
#define EXPECT_SHOWS(text, engineValue, context)                                                    \
    do                                                                                              \
    {                                                                                               \
        const Reading r_ = read (text);                                                             \
        if (std::isinf (r_.value))                                                                  \
            EXPECT_LE ((engineValue), -99.99) << juce::String (text).toStdString() << " " << context;                          \
        else                                                                                        \
            EXPECT_NEAR (r_.value, (engineValue), r_.resolution * 1.0001) << juce::String (text).toStdString() << " " << context; \
    } while (false)
} // namespace

// ------------------------------------------------------------------ texts by id

TEST (TooltipTexts, SingleParameterTexts)
{
    struct Case { int id; float value; const char* text; };
    // The percent cases show the decimals shrinking as the value grows: 0.005 gives "0.50%", 0.05
    // gives "5.0%" and 0.5 gives "50%".
    const Case cases[] = {
        { ParameterId::MainVolume, 1.0f, "100%" },        { ParameterId::MainVolume, 0.5f, "50%" },
        { ParameterId::DelayMix, 0.05f, "5.0%" },         { 99, 0.005f, "0.50%" },
        { -1, 0.999f, "99%" },
        { ParameterId::LPOffset, 0.5f, "0 %" },           { ParameterId::LPOffset, 0.0f, "-100 %" },
        { ParameterId::LPOffset, 1.0f, "100 %" },
        { ParameterId::PitchBendRange, 0.0f, "1" },       { ParameterId::PitchBendRange, 1.0f, "12" },
        // 6.5 semitones: the engine rounds half away from zero.
        { ParameterId::PitchBendRange, 0.5f, "7" },
        { ParameterId::EQMid, 0.0f, "-inf dB" },          { ParameterId::EQMid, 0.5f, "0.00 dB" },
        { ParameterId::EQMid, 1.0f, "6 dB" },             { ParameterId::EQLow, 0.05f, "-20.0 dB" },
        { ParameterId::EQHigh, 0.75f, "3.52 dB" },
        { ParameterId::RotationFreqX, 1.0f, "5.00 Hz" },  { ParameterId::RotationFreqY, 0.5f, "2.50 Hz" },
        { ParameterId::LFOFrequency, 1.0f, "10.00 Hz" },  { ParameterId::LFOFrequency, 0.5f, "5.00 Hz" },
        // The delay filters at the ends of their ranges, as the engine clamps them.
        { ParameterId::DelayHP, 1.0f, "12.8 kHz" },       { ParameterId::DelayHP, 0.0f, "20.0 Hz" },
        { ParameterId::DelayLP, 1.0f, "15.0 kHz" },       { ParameterId::DelayLP, 0.0f, "98.0 Hz" },
        { ParameterId::DelayHP, 0.5f, "3.2 kHz" },
        { ParameterId::LPTime, 0.25f, "1.000 s" },        { ParameterId::LPTime, 0.0f, "0.0 ms" },
        { ParameterId::LFOAttack, 0.1f, "400 ms" },       { ParameterId::LegatoTime, 1.0f, "500 ms" },
        // Values as the engine can get them: NaN as 0, outside 0..1 clamped.
        { ParameterId::LFOFrequency, notANumber, "0.00 Hz" }, { ParameterId::PitchBendRange, 2.0f, "12" },
        { ParameterId::DelayLP, -1.0f, "98.0 Hz" },
    };

    // Whole strings are compared, so any change in spacing, unit or decimals fails here.
    for (const auto& c : cases)
        EXPECT_EQ (Texts::getTooltipString (c.id, c.value).toStdString(), c.text) << "id " << c.id << " value " << c.value;
}

TEST (TooltipTexts, PadsShowBothValuesWhicheverIdIsAsked)
{
    // Each pad's two values come from this map, not from the 0.9 passed below, which every case
    // ignores.
    const auto oscillator = valuesOf ({ { ParameterId::OscPWM, 0.5f }, { ParameterId::OscShape, 0.05f } });
    const auto lfo = valuesOf ({ { ParameterId::LFOPWM, 1.0f }, { ParameterId::LFOShape, 0.0f } });
    const auto chorus = valuesOf ({ { ParameterId::ChorusFreq, 0.4f }, { ParameterId::ChorusDepth, 0.2f } });

    struct Case { int id; const Texts::ValueOf* values; const char* text; };
    const Case cases[] = {
        { ParameterId::OscShape, &oscillator, "50%, 5.0%" }, { ParameterId::OscPWM, &oscillator, "50%, 5.0%" },
        { ParameterId::LFOShape, &lfo, "100%, 0.00%" },      { ParameterId::LFOPWM, &lfo, "100%, 0.00%" },
        { ParameterId::ChorusDepth, &chorus, "2.40 Hz, 20%" }, { ParameterId::ChorusFreq, &chorus, "2.40 Hz, 20%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Texts::getTooltipString (c.id, 0.9f, *c.values).toStdString(), c.text) << "id " << c.id;

    // Without the pad's values the asked id shows the value passed, the other its default.
    EXPECT_EQ (Texts::getTooltipString (ParameterId::ChorusFreq, 0.5f).toStdString(), "3.00 Hz, 20%");
    // A pad of none has no text.
    EXPECT_EQ (Texts::getXYPadToolTipString (Texts::Pad::none, 0.5f, 0.5f).toStdString(), "");
}

TEST (TooltipTexts, EnvelopeShowsTheTimesANotePlays)
{
    // Settings of 0 still play 10 ms segments; 1 plays sqrt (6) seconds.
    EXPECT_EQ (Texts::getADSRToolTipString (0.0f, 0.0f, 0.0f, 0.0f).toStdString(), "A: 10.0 ms, D: 10.0 ms, S: 0.00%, R: 10.0 ms");
    // 1 gives sqrt (6) = 2.449 s for every segment. At 0.5 the attack is sqrt (6 × 0.5³) = 0.866 s
    // and the release sqrt (6 × 0.5²) = 1.225 s.
    EXPECT_EQ (Texts::getADSRToolTipString (1.0f, 1.0f, 1.0f, 1.0f).toStdString(), "A: 2.449 s, D: 2.449 s, S: 100%, R: 2.449 s");
    // The release grows with the square, the others with the cube.
    EXPECT_EQ (Texts::getADSRToolTipString (0.5f, 0.5f, 0.5f, 0.5f).toStdString(), "A: 866 ms, D: 866 ms, S: 35%, R: 1.225 s");

    const auto envelope = valuesOf ({ { ParameterId::OscAttack, 0.0f }, { ParameterId::OscDecay, 1.0f },
                                      { ParameterId::OscSustain, 1.0f }, { ParameterId::OscRelease, 0.0f } });
    // Each of the four envelope ids gives the same text built from the map, whatever value is
    // passed.
    for (int id : { ParameterId::OscAttack, ParameterId::OscDecay, ParameterId::OscSustain, ParameterId::OscRelease })
        EXPECT_EQ (Texts::getTooltipString (id, 0.3f, envelope).toStdString(), "A: 10.0 ms, D: 2.449 s, S: 100%, R: 10.0 ms") << id;
}

TEST (TooltipTexts, TooltipNeedAndOffset)
{
    // Covers ids just outside 0..kNumParameters - 1 too: all of them need a tooltip except
    // DelayTempo.
    for (int id = -2; id <= kNumParameters + 1; ++id)
        EXPECT_EQ (Texts::needsToolTip (id), id != ParameterId::DelayTempo) << id;

    using W = Texts::Widget;
    struct Case { int width; W widget; float offset; };
    // The oscillator or LFO pad moves from -6 to -8 between widths 1001 and 1000. In these cases
    // the chorus pad is 2 at 1024 and -8 at 570, and other widgets stay at 2.
    const Case cases[] = {
        { 1024, W::oscillatorOrLFOPad, -6.0f }, { 1024, W::chorusPad, 2.0f }, { 1024, W::other, 2.0f },
        { 1001, W::oscillatorOrLFOPad, -6.0f }, { 1000, W::oscillatorOrLFOPad, -8.0f },
        { 570, W::oscillatorOrLFOPad, -8.0f },  { 570, W::chorusPad, -8.0f },  { 570, W::other, 2.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Texts::getToolTipOffset (c.width, c.widget), c.offset) << c.width << " " << (int) c.widget;
}

// ------------------------------------------------------------ texts and engine

// Every text that names something the engine plays, read back and compared
// with what the engine makes of the same normalised value.
class TooltipEngineAgreement : public ::testing::Test
{
protected:
    // At this rate a 10 ms segment is 882 frames, the count the sustain check below relies on.
    static constexpr double rate = 88200.0;

    // The voice takes the channel's address, so channel must stay declared before voice for it to
    // be built first.
    TooltipEngineAgreement() : channel (rate, nullptr, nullptr), voice (&channel, rate) {}

    // 201 evenly spaced values from 0 to 1, plus extra values that fall between grid steps.
    static std::vector<float> grid()
    {
        std::vector<float> values;
        for (int i = 0; i <= 200; ++i)
            values.push_back ((float) i / 200.0f);
        for (float v : { 0.0001f, 0.001f, 0.003f, 0.05f, 0.0833f, 0.1667f, 0.999f })
            values.push_back (v);
        return values;
    }

    void set (int id, float normalised) { channel.setParameter (id, normalised); }
    // The value the channel uses now; target gives the value it is heading to.
    float real (int id) { return channel.getParameterReal (id).f; }
    float target (int id) { return channel.getParameterRealDest (id).f; }

    // Frequency and velocity are set before noteOn so the note starts with them.
    void startNote()
    {
        voice.setParameter (InstrumentVoice::kFrequency, 440.0f);
        voice.setParameter (InstrumentVoice::kVelocity, 1.0f);
        voice.noteOn();
    }

    InstrumentChannel channel;
    InstrumentVoice voice;
};

TEST_F (TooltipEngineAgreement, FrequenciesTimesAndGains)
{
    for (float v : grid())
    {
        for (int id : { ParameterId::RotationFreqX, ParameterId::RotationFreqY, ParameterId::LPTime, ParameterId::LFOAttack })
        {
            set (id, v); // the voice reads these at note on, as targets
            EXPECT_SHOWS (Texts::getTooltipString (id, v), target (id), "id " << id << " v " << v);
        }
        // These two are compared with the current value rather than the target.
        for (int id : { ParameterId::LFOFrequency, ParameterId::LegatoTime })
        {
            set (id, v);
            EXPECT_SHOWS (Texts::getTooltipString (id, v), real (id), "id " << id << " v " << v);
        }
        for (int id : { ParameterId::EQLow, ParameterId::EQMid, ParameterId::EQHigh })
        {
            set (id, v);
            // Gains are factors, turned into dB: a factor of 1 gives 0 dB and 0 gives -infinity,
            // which only "-inf dB" can match.
            EXPECT_SHOWS (Texts::getTooltipString (id, v), 20.0 * std::log10 ((double) real (id)), "id " << id << " v " << v);
        }

        set (ParameterId::ChorusFreq, v);
        const juce::String chorus = Texts::getXYPadToolTipString (Texts::Pad::chorus, v, 0.5f);
        // Only the frequency before the comma is compared; the 0.5 of the second coordinate plays
        // no part.
        EXPECT_SHOWS (chorus.upToFirstOccurrenceOf (",", false, false), real (ParameterId::ChorusFreq), "chorus v " << v);
    }
}

TEST_F (TooltipEngineAgreement, DelayFilterCutoffs)
{
    for (float v : grid())
    {
        set (ParameterId::DelayHP, v);
        set (ParameterId::DelayLP, v);
        // The cutoffs come from the engine's own mapping of the value the channel holds after the
        // set.
        EXPECT_SHOWS (Texts::getTooltipString (ParameterId::DelayHP, v),
                      ParameterMapping::delayHighPassCutoff (real (ParameterId::DelayHP)), "high-pass v " << v);
        EXPECT_SHOWS (Texts::getTooltipString (ParameterId::DelayLP, v),
                      (double) ParameterMapping::delayLowPassCutoff (real (ParameterId::DelayLP)), "low-pass v " << v);
    }
}

TEST_F (TooltipEngineAgreement, PitchBendRangeIsTheEngineStep)
{
    for (float v : grid())
    {
        set (ParameterId::PitchBendRange, v);
        // The channel prepares a one-frame buffer before the range is read.
        channel.prepareForSampleBuffer (0, 1);
        // Exact text: the tooltip must print the integer step the channel reports, such as 7 for
        // 0.5.
        EXPECT_EQ (Texts::getTooltipString (ParameterId::PitchBendRange, v).toStdString(), std::to_string ((int) channel.getPitchBendRange()))
            << "v " << v;
    }
}

TEST_F (TooltipEngineAgreement, EnvelopeSegmentsSustainAndFilterOffset)
{
    set (ParameterId::LPOffsetVelMod, 0.0f); // the filter envelope starts at 2 x offset - 1 (x 8 above 0)

    for (float v : grid())
    {
        // Attack, decay, release and the filter offset all take the same grid value, and sustain
        // stays at 1 for this pass.
        for (int id : { ParameterId::OscAttack, ParameterId::OscDecay, ParameterId::OscRelease, ParameterId::LPOffset })
            set (id, v);
        set (ParameterId::OscSustain, 1.0f);
        startNote();

        const juce::String text = Texts::getADSRToolTipString (v, v, 1.0f, v);
        // Frames divided by the rate give seconds: 882 frames at 88200 Hz give 0.01 s, the "10.0
        // ms" shown for a setting of 0.
        EXPECT_SHOWS (part (text, "A"), voice.getAttackFrames() / rate, "attack v " << v);
        EXPECT_SHOWS (part (text, "D"), voice.getDecayFrames() / rate, "decay v " << v);
        EXPECT_SHOWS (part (text, "R"), voice.getReleaseFrames() / rate, "release v " << v);

        const double envelope = voice.getFilterEnvelope();
        // Undoes the × 8 above 0: an offset of 1 gives 2 × 1 - 1 = 1, then 8, then back to 1 for
        // "100 %", and 0 gives -1 for "-100 %".
        EXPECT_SHOWS (Texts::getTooltipString (ParameterId::LPOffset, v), envelope > 0.0 ? envelope / 8.0 : envelope,
                      "offset v " << v);
    }

    // Sustain: the level the shortest attack and decay settle on, within
    // the last of their 882 steps.
    for (float v : grid())
    {
        set (ParameterId::OscAttack, 0.0f);
        set (ParameterId::OscDecay, 0.0f);
        set (ParameterId::OscSustain, v);
        startNote();

        bool finished = false;
        // Runs until the voice reaches sustain, finishes, or 2000 calls have passed, which caps
        // the loop if sustain is never reached.
        for (int i = 0; i < 2000 && ! finished && voice.getEnvelopeStage() != InstrumentVoice::kSustain; ++i)
        {
            float frame[2] = {};
            finished = voice.iterate (2, frame);
        }
        // A finished voice counts as level 0.
        const double level = finished ? 0.0 : voice.getLevel();

        const Reading shown = read (part (Texts::getADSRToolTipString (0.0f, 0.0f, v, 0.0f), "S"));
        // The tolerance is the text's last digit plus two of the 882 steps, since the loop can
        // stop just after the level settles.
        EXPECT_NEAR (shown.value, level, shown.resolution + 2.0 / 882.0) << "sustain v " << v;
        // Released before the next value starts a new note.
        voice.noteOff();
    }
}

// -------------------------------------------------------------- bubble widths

#ifdef TAMRO_DEFAULT_ARCHIVE
namespace
{
// The value at which text (value) is widest in font: over a grid of 0..1,
// and on both sides of every point where the text changes its length (the
// widest texts, such as "100.0 ms" just before "100 ms", live there).
float widestValue (const std::function<juce::String (float)>& text, const juce::Font& font)
{
    // A width of -1 lets the first value considered always become the widest.
    float widest = 0.0f, widestWidth = -1.0f;
    const auto consider = [&] (float v)
    {
        const float width = font.getStringWidthFloat (text (v));
        if (width > widestWidth)
        {
            widest = v;
            widestWidth = width;
        }
    };

    // 2000 intervals; one whose ends have texts of the same length adds only its low end.
    constexpr int steps = 2000;
    for (int i = 0; i < steps; ++i)
    {
        float lo = (float) i / steps, hi = (float) (i + 1) / steps;
        consider (lo);
        const int length = text (lo).length();
        if (text (hi).length() == length)
            continue;

        // Bisects down to adjacent floats, keeping lo at the length of text (lo) and hi at the
        // other length, so both sides of the change are measured.
        while (std::nextafter (lo, hi) < hi)
        {
            const float mid = lo + (hi - lo) * 0.5f;
            if (mid <= lo || mid >= hi)
                break;
            (text (mid).length() == length ? lo : hi) = mid;
        }
        consider (lo);
        consider (hi);
    }
    // The loop adds only low ends outside length changes, so 1 is added here.
    consider (1.0f);
    return widest;
}

class TooltipWidths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fails early when the archive has no entries or the font falls back to the default
        // typeface, since widths would then be measured in the wrong font.
        ASSERT_GT (assets.getNumEntries(), 0) << TAMRO_DEFAULT_ARCHIVE;
        ASSERT_NE (font.getTypefaceName(), juce::Font().getTypefaceName());
    }

    float width (const juce::String& text) const { return font.getStringWidthFloat (text); }

    void expectSampleFits (int id, const juce::String& text) const
    {
        // The sample is the text reserved for the bubble's width; it must not be narrower than any
        // text the parameter can show.
        const juce::String sample = Texts::getLongestTooltipString (id);
        EXPECT_GE (width (sample), width (text)) << "id " << id << ": \"" << sample.toStdString() << "\" narrower than \"" << text.toStdString() << "\"";
    }

    // Declared before font, whose initialiser reads it.
    QVAssetManager assets { juce::File (TAMRO_DEFAULT_ARCHIVE) };
    juce::Font font = QVGraphics::GetFont (assets, "fonts/overpass-regular.ttf"); // the bubble's font
};
} // namespace

TEST_F (TooltipWidths, SampleIsAtLeastAsWideAsEveryTextOfItsParameter)
{
    // These ids give combined texts and are checked by the pad and envelope tests below.
    const int combined[] = { ParameterId::OscShape,   ParameterId::OscPWM,      ParameterId::OscAttack,
                             ParameterId::OscDecay,   ParameterId::OscSustain,  ParameterId::OscRelease,
                             ParameterId::LFOShape,   ParameterId::LFOPWM,      ParameterId::ChorusDepth,
                             ParameterId::ChorusFreq };

    for (int id = 0; id < kNumParameters; ++id)
    {
        if (std::find (std::begin (combined), std::end (combined), id) != std::end (combined))
            continue;

        const auto text = [id] (float v) { return Texts::getTooltipString (id, v); };
        expectSampleFits (id, text (widestValue (text, font)));
    }
}

TEST_F (TooltipWidths, SampleIsAtLeastAsWideAsEveryPadText)
{
    struct Case { Texts::Pad pad; int xId, yId; };
    const Case cases[] = { { Texts::Pad::oscillator, ParameterId::OscPWM, ParameterId::OscShape },
                           { Texts::Pad::lfo, ParameterId::LFOPWM, ParameterId::LFOShape },
                           { Texts::Pad::chorus, ParameterId::ChorusFreq, ParameterId::ChorusDepth } };

    for (const auto& c : cases)
    {
        // The two values are written one after the other: their widest texts add up.
        const float x = widestValue ([&] (float v) { return Texts::getXYPadToolTipString (c.pad, v, 0.0f); }, font);
        const float y = widestValue ([&] (float v) { return Texts::getXYPadToolTipString (c.pad, x, v); }, font);
        const auto values = valuesOf ({ { c.xId, x }, { c.yId, y } });

        // Both ids of a pad must reserve room for the same combined text.
        for (int id : { c.xId, c.yId })
            expectSampleFits (id, Texts::getTooltipString (id, 0.0f, values));
    }
}

TEST_F (TooltipWidths, SampleIsAtLeastAsWideAsEveryEnvelopeText)
{
    // Set to 0 first because each lambda reads the later values by reference. Each value is then
    // found with the earlier ones fixed at their widest and the later ones still at 0.
    float a = 0.0f, d = 0.0f, s = 0.0f, r = 0.0f;
    a = widestValue ([&] (float v) { return Texts::getADSRToolTipString (v, d, s, r); }, font);
    d = widestValue ([&] (float v) { return Texts::getADSRToolTipString (a, v, s, r); }, font);
    s = widestValue ([&] (float v) { return Texts::getADSRToolTipString (a, d, v, r); }, font);
    r = widestValue ([&] (float v) { return Texts::getADSRToolTipString (a, d, s, v); }, font);

    const auto values = valuesOf ({ { ParameterId::OscAttack, a }, { ParameterId::OscDecay, d },
                                    { ParameterId::OscSustain, s }, { ParameterId::OscRelease, r } });
    for (int id : { ParameterId::OscAttack, ParameterId::OscDecay, ParameterId::OscSustain, ParameterId::OscRelease })
        expectSampleFits (id, Texts::getTooltipString (id, 0.0f, values));
}
#endif
