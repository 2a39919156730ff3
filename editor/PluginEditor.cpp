/*
 * Builds the synth's editor: it creates every widget on four tab pages, maps parameter ids and
 * named parts to those widgets, and arranges them for a default and a small layout. The
 * constructor creates the widgets, hands the pages to the tabs, finishes the base construction and
 * runs tick once. layOut applies four tables in a fixed order: title settings, resizeable knob
 * looks, then bounds, then note-length pickers, because the EQ plate reads the MID knob's bounds
 * and pickers size their popups from anchors already placed. tick keeps the free-rate controls and
 * host-sync controls from being enabled together. Tooltip values and background guide lines are
 * read from the widgets' current state.
 */
#include "editor/PluginEditor.h"
#include "editor/TamroTooltipTexts.h"
#include "processor/PluginProcessor.h"
#include "toolkit/QVGraphics.h"

namespace
{
// Options for the one-argument constructor: the asset archive comes from the base editor's default
// for this processor.
OrvaneEditor::Options defaultOptions(TamroAudioProcessor& p)
{
    OrvaneEditor::Options options;
    options.archive = OrvaneEditor::defaultAssetArchive(p);
    // Software rendering unless the build chose OpenGL (CMake option
    // TAMRO_EDITOR_OPENGL): the software renderer works on every X display.
    options.useOpenGL = TAMRO_EDITOR_OPENGL != 0;
    return options;
}

using Editor = TamroAudioProcessorEditor;
namespace Id = ParameterId;

// Sentinel for "leave as is": any title, picker or drawsTitle field equal to keep is skipped when
// a layout is applied, so the widget retains what construction or the previous layout gave it.
constexpr int keep = -1; // a placement, flag or size the layout leaves alone

// ------------------------------------------------------------------ bounds

// How a widget's size is found in a layout.
enum class Size
{
    fixed,         // the table's width and height
    knob,          // a knob's own size (plain knobs, the delay knob)
    resizeable,    // the front image of the knob size the layout picks
    noteButton,    // a note-length picker's anchor: its first note image
    aroundMidKnob  // the "MID" knob's bounds grown by 7 on every side
};

// x and y are page coordinates. w and h are read only for fixed; knob, resizeable and noteButton
// use just x and y, and aroundMidKnob uses none of the four.
struct Place
{
    Size size;
    int x = 0, y = 0, w = 0, h = 0;
};

// layOut picks defaultLayout or smallLayout by its small flag and hands the widget id to
// getWidget.
struct BoundsRow
{
    int widget; // parameter id or Editor::Part
    Place defaultLayout;
    Place smallLayout;
};

// Short names so each table row fits on one line; front stands for Size::resizeable.
constexpr Size fixed = Size::fixed, knob = Size::knob, front = Size::resizeable, button = Size::noteButton;

// One row per widget. The "EQ" plate follows the "MID" knob, whose bounds it frames.
constexpr BoundsRow boundsTable[] = {
    { Id::OscPWM,                { fixed, 9, 25, 262, 142 },   { fixed, 9, 29, 174, 149 } },
    { Editor::plateMiniLfo,      { fixed, 273, 25, 214, 142 }, { fixed, 173, 48, 190, 130 } },
    { Id::RotationFreqX,         { fixed, 295, 33, 32, 113 },  { fixed, 193, 63, 32, 87 } },
    { Id::RotationMagX,          { fixed, 341, 33, 32, 113 },  { fixed, 232, 63, 32, 87 } },
    { Id::RotationFreqY,         { fixed, 387, 33, 32, 113 },  { fixed, 272, 63, 32, 87 } },
    { Id::RotationMagY,          { fixed, 433, 33, 32, 113 },  { fixed, 311, 63, 32, 87 } },
    { Id::RotationKeySync,       { fixed, 456, 6, 32, 32 },    { fixed, 332, 29, 32, 32 } },
    { Id::OscAttack,             { fixed, 9, 185, 254, 142 },  { fixed, 353, 48, 190, 130 } },
    { Editor::plateFilter,       { fixed, 265, 185, 222, 142 },{ fixed, 9, 29, 206, 149 } },
    { Id::HPFreq,                { front, 280, 200 },          { front, 30, 67 } },
    { Id::HPReso,                { knob, 280, 256 },           { knob, 24, 107 } },
    { Id::LPFreq,                { front, 336, 200 },          { front, 82, 67 } },
    { Id::LPReso,                { knob, 352, 256 },           { knob, 88, 107 } },
    { Id::LPFreqVelMod,          { fixed, 316, 288, 32, 32 },  { fixed, 56, 130, 32, 32 } },
    { Id::LPTime,                { fixed, 400, 214, 32, 86 },  { fixed, 167, 65, 32, 86 } },
    { Id::LPOffset,              { fixed, 440, 214, 32, 86 },  { fixed, 127, 65, 32, 86 } },
    { Id::LPOffsetVelMod,        { fixed, 440, 192, 32, 32 },  { fixed, 167, 43, 32, 32 } },
    { Id::LFOPWM,                { fixed, 497, 25, 166, 142 }, { fixed, 205, 48, 158, 130 } },
    { Id::LFOKeySync,            { fixed, 632, 6, 32, 32 },    { fixed, 332, 29, 32, 32 } },
    { Id::LFOToLP,               { knob, 504, 168 },           { knob, 376, 36 } },
    { Id::LFOToHP,               { knob, 544, 168 },           { knob, 416, 36 } },
    { Id::LFOToGain,             { knob, 584, 168 },           { knob, 456, 36 } },
    { Id::LFOToPitch,            { knob, 624, 168 },           { knob, 496, 36 } },
    { Id::LFOLPModWheel,         { fixed, 504, 217, 32, 32 },  { fixed, 376, 80, 32, 32 } },
    { Id::LFOHPModWheel,         { fixed, 544, 217, 32, 32 },  { fixed, 416, 80, 32, 32 } },
    { Id::LFOGainModWheel,       { fixed, 584, 217, 32, 32 },  { fixed, 456, 80, 32, 32 } },
    { Id::LFOPitchModWheel,      { fixed, 624, 217, 32, 32 },  { fixed, 496, 80, 32, 32 } },
    { Id::LFOFrequency,          { front, 504, 264 },          { front, 368, 124 } },
    { Id::LFOLengthMultiplier,   { button, 556, 264 },         { button, 432, 130 } },
    { Id::LFOHostSync,           { fixed, 552, 286, 32, 32 },  { fixed, 400, 129, 32, 32 } },
    { Id::LFOAttack,             { knob, 596, 272 },           { knob, 464, 124 } },
    { Id::LFOPhaseOffset,        { knob, 644, 272 },           { knob, 504, 124 } },
    { Editor::plateDelay,        { fixed, 673, 25, 62, 62 },   { fixed, 9, 29, 278, 149 } },
    { Id::DelayTempo,            { knob, 680, 32 },            { knob, 24, 103 } },
    { Id::DelayLengthMultiplier, { button, 732, 32 },          { button, 56, 63 } },
    { Id::DelayHostSync,         { fixed, 728, 54, 32, 32 },   { fixed, 24, 59, 32, 32 } },
    { Id::DelaySwapChannels,     { fixed, 775, 54, 32, 32 },   { fixed, 212, 52, 32, 32 } },
    { Id::DelayWidth,            { knob, 808, 48 },            { knob, 184, 52 } },
    { Id::DelayHP,               { knob, 854, 48 },            { knob, 102, 117 } },
    { Id::DelayLP,               { knob, 890, 48 },            { knob, 138, 117 } },
    { Id::DelayFeedback,         { front, 934, 48 },           { front, 112, 45 } },
    { Id::DelayMix,              { front, 976, 48 },           { front, 208, 103 } },
    { Id::ChorusFreq,            { fixed, 673, 122, 110, 110 },{ fixed, 353, 29, 150, 149 } },
    { Id::ChorusLevel,           { fixed, 780, 122, 32, 94 },  { fixed, 493, 48, 46, 126 } },
    { Id::LegatoMode,            { fixed, 728, 249, 32, 32 },  { fixed, 84, 80, 32, 32 } },
    { Id::LegatoTime,            { front, 756, 249 },          { front, 116, 72 } },
    { Id::EQLow,                 { knob, 856, 193 },           { knob, 320, 117 } },
    { Id::EQMid,                 { knob, 856, 157 },           { knob, 288, 85 } },
    { Id::EQHigh,                { knob, 856, 121 },           { knob, 320, 53 } },
    { Editor::plateEQ,           { Size::aroundMidKnob },      { fixed, 277, 29, 86, 149 } },
    { Id::PitchBendRange,        { front, 944, 157 },          { front, 260, 72 } },
    { Id::MainVolume,            { front, 936, 233 },          { front, 456, 64 } },
    { Id::GainVelMod,            { fixed, 908, 241, 32, 32 },  { fixed, 424, 80, 32, 32 } },
    { Editor::meterPair,         { fixed, 996, 146, 13, 135 }, { fixed, 544, 36, 13, 135 } },
};

// ------------------------------------------------------------------ titles

struct Title
{
    // A QVPlacement value, or keep to leave the label's placement alone.
    int placement = keep;
    // Needed because 0,0 is a real offset: x and y are written only when this is true.
    bool setsOffset = false;
    float x = 0.0f, y = 0.0f;
    // keep, 0 or 1; applyTitle writes it only when the element is an OrvanePlate, other elements
    // ignore it.
    int drawsTitle = keep; // plates only
    // Replaces the element's title only when not null.
    const char* text = nullptr;
};

// One row per widget whose title differs between the two layouts; getWidget resolves the id.
struct TitleRow
{
    int widget;
    Title defaultLayout;
    Title smallLayout;
};

// Sets only the offset; placement, drawsTitle and text stay unset. Example: offset(27, 10) gives {
// keep, true, 27, 10, keep, nullptr }.
constexpr Title offset(float x, float y) { return { keep, true, x, y }; }
// Sets placement and offset together, leaving drawsTitle and text unset.
constexpr Title placed(int placement, float x, float y) { return { placement, true, x, y }; }

// Title settings that differ between the layouts; every other title keeps
// what construction gave it.
const TitleRow titleTable[] = {
    { Id::OscPWM,             offset(27, 10),                          offset(27, 48) },
    { Id::ChorusFreq,         offset(27, 10),                          offset(27, 48) },
    { Editor::plateFilter,    offset(27, 10),                          offset(27, 48) },
    { Editor::plateDelay,     { QVPlacement::Top, true, 0, 10, 0 },    { QVPlacement::TopLeft, true, 27, 48, 1 } },
    { Editor::plateEQ,        { QVPlacement::Left, true, 10, 0, 0 },   { QVPlacement::TopLeft, true, 27, 48, 1 } },
    { Id::LFOToLP,            offset(0, 8),                            offset(0, 6) },
    { Id::LFOToHP,            offset(0, 8),                            offset(0, 6) },
    { Id::LFOToGain,          offset(0, 8),                            offset(0, 6) },
    { Id::LFOToPitch,         offset(0, 8),                            offset(0, 6) },
    { Id::EQLow,              placed(QVPlacement::Right, 10, 0),       placed(QVPlacement::Bottom, 0, 6) },
    { Id::EQMid,              placed(QVPlacement::Right, 10, 0),       placed(QVPlacement::Bottom, 0, 6) },
    { Id::EQHigh,             placed(QVPlacement::Right, 10, 0),       placed(QVPlacement::Bottom, 0, 6) },
    { Id::ChorusLevel,        { QVPlacement::Bottom },                 { QVPlacement::Top } },
    { Id::LPFreqVelMod,       placed(QVPlacement::Right, 10, 0),       placed(QVPlacement::Bottom, 0, 0) },
    { Id::DelaySwapChannels,  placed(QVPlacement::Bottom, 0, 4),       placed(QVPlacement::Right, 10, 0) },
    { Id::LFOHostSync,        { keep, true, 0, 14, keep, "SYNC" },     { keep, true, 0, 16, keep, "SYNC" } },
    { Id::DelayHostSync,      offset(0, 4),                            {} },
};

// ------------------------------------------------------------------ resizeable knobs

struct KnobLook
{
    // size and style go to setSizeAndStyle; title is applied to the label that size selects, and
    // an empty Title changes nothing.
    int size, style;
    Title title = {};
};

// One row per ResizeableOrvaneKnob; rows whose widget is not one are skipped by the dynamic_cast
// in layOut.
struct KnobRow
{
    int id;
    KnobLook defaultLayout;
    KnobLook smallLayout;
};

// The size and style numbers are OrvaneKnob values passed straight through; layOut compares size
// with OrvaneKnob::M to choose the small or large label.
const KnobRow knobTable[] = {
    { Id::HPFreq,         { 1, 3, placed(QVPlacement::BottomRight, -8, 4) }, { 0, 5, offset(10, 0) } },
    { Id::LPFreq,         { 1, 3, placed(QVPlacement::BottomLeft, 8, 4) },   { 0, 5, offset(-10, 0) } },
    { Id::LFOFrequency,   { 1, 3 },                                          { 0, 5 } },
    { Id::DelayFeedback,  { 0, 5 },                                          { 1, 3 } },
    { Id::DelayMix,       { 0, 5 },                                          { 1, 3 } },
    { Id::LegatoTime,     { 0, 5, placed(QVPlacement::Right, 10, 0) },       { 1, 3, placed(QVPlacement::Bottom, 0, 10) } },
    { Id::PitchBendRange, { 0, 5 },                                          { 1, 3 } },
    { Id::MainVolume,     { 1, 3 },                                          { 2, 3 } },
};

// ------------------------------------------------------------------ note-length pickers

struct PickerRow
{
    // Parameter id of the picker; getNotePicker looks it up.
    int id;
    // An int rather than a bool so it can hold keep; 0 and 1 set opensToTheLeft to false and true.
    int opensLeftDefault, opensLeftSmall; // keep: as constructed
    // These four fields are copied into the picker's choices on every layout, the same for both
    // layouts.
    bool vertical;
    float horizontalSpacing, verticalSpacing;
    int divisions;
};

// The LFO picker opens right in the default layout and left in the small one; the delay picker's
// direction is never touched here.
constexpr PickerRow pickerTable[] = {
    { Id::LFOLengthMultiplier,   0, 1, false, 5.0f, 25.0f, 1 },
    { Id::DelayLengthMultiplier, keep, keep, true, 5.0f, 25.0f, 3 },
};

// Writes only what the Title sets: placement unless keep, offset only when setsOffset, so a
// default Title leaves the label unchanged.
void applyLabel(QVLabelProperties& label, const Title& t)
{
    if (t.placement != keep)
        label.placement = t.placement;
    if (t.setsOffset)
        label.offset = { t.x, t.y };
}

// Label first, then the title text if given, then drawsTitle for plates only.
void applyTitle(QVBackgroundElement& element, const Title& t)
{
    applyLabel(element.labelProperties, t);
    if (t.text != nullptr)
        element.title = t.text;
    if (t.drawsTitle != keep)
        if (auto* plate = dynamic_cast<OrvanePlate*>(&element))
            plate->drawTitleText = t.drawsTitle != 0;
}

// Checkbox titles move 16 points towards the box, once: the first layout
// keeps the tightened offset for good.
void tightenTitle(OrvaneCheckbox& box)
{
    // The first call moves each non-zero component 16 towards zero and stores it; zero stays zero.
    // Example: (27, 48) becomes (11, 32), (10, 0) becomes (-6, 0), and 6 becomes -10 since a value
    // may cross zero.
    if (! box.tightened)
    {
        const auto o = box.labelProperties.offset;
        const auto towards = [](float v) { return v > 0.0f ? v - 16.0f : v < 0.0f ? v + 16.0f : v; };
        box.tightenedTitleOffset = { towards(o.x), towards(o.y) };
    }
    // Later calls restore the stored offset, replacing whatever offset the title table set just
    // before.
    box.labelProperties.offset = box.tightenedTitleOffset;
    box.tightened = true;
}

// A free-rate control is dimmed and disabled while its host sync is on;
// touched only when that changes.
void dimWhileSynced(juce::Component& control, bool synced, float dimmedAlpha)
{
    // Enabled equals synced only when the state is out of date; otherwise nothing is written, so
    // enabled and alpha change only on a sync switch.
    if (control.isEnabled() != synced)
        return;
    control.setEnabled(! synced);
    // Alpha goes back to 1 when sync turns off, not to any earlier alpha.
    control.setAlpha(synced ? dimmedAlpha : 1.0f);
}

// The centre of a widget's bounds.
juce::Point<float> centreOf(const juce::Component& c)
{
    // Uses the bounds in the parent's coordinates, which is where paintBackground draws.
    const auto b = c.getBounds().toFloat();
    return { b.getX() + b.getWidth() * 0.5f, b.getY() + b.getHeight() * 0.5f };
}

void dashedLine(juce::Graphics& g, float x1, float y1, float x2, float y2)
{
    // Lines shorter than 0.1 are not drawn at all.
    const juce::Line<float> line(x1, y1, x2, y2);
    if (line.getLength() < 0.1f)
        return;
    // Three points drawn, three skipped, one point thick.
    const float dashes[] = { 3.0f, 3.0f };
    g.drawDashedLine(line, dashes, 2, 1.0f);
}
} // namespace

// Delegates with defaultOptions, so both constructors run the same body.
TamroAudioProcessorEditor::TamroAudioProcessorEditor(TamroAudioProcessor& p)
    : TamroAudioProcessorEditor(p, defaultOptions(p))
{
}

// The base constructor runs first, so assets is ready for the image loads and for buildWidgets.
TamroAudioProcessorEditor::TamroAudioProcessorEditor(TamroAudioProcessor& p, Options editorOptions)
    : OrvaneEditor(p, std::move(editorOptions))
{
    background.setColour(juce::Colour(backgroundFillColour));
    // Background image and the title image placed at top right come from the same archive as the
    // widgets.
    background.setBaseImage(QVGraphics::LoadImage(&assets, "tamro/bg.png"));
    titleImage = QVGraphics::LoadImage(&assets, "tamro/title.png");
    titlePlacement = QVPlacement::Placement::TopRight;

    // Widgets are created and added to their pages before the pages are handed to the tabs.
    buildWidgets();

    // Tab order is osc, LFO/filter, effects, master; getPage maps indices to the same pages.
    addTab(&oscPageComponent, "tamro/tabbar_osc", "OSC");
    addTab(&lfoFilterPageComponent, "tamro/tabbar_lfo-filter", "LFO/FLT");
    addTab(&effectsPageComponent, "tamro/tabbar_effects", "EFFECTS");
    addTab(&masterPageComponent, "tamro/tabbar_master", "MASTER");

    completeConstruction();
    // The pages with note-length pickers lie above the others, so that an
    // open picker of the full layout is not covered by the master page.
    masterPageComponent.toBehind(&lfoFilterPageComponent);
    // The switches' rules hold from the first picture on, not only from the first tick.
    tick();
}

TamroAudioProcessorEditor::~TamroAudioProcessorEditor()
{
    // Runs as the first step of destruction, before any member widget is destroyed.
    beginTeardown();
}

void TamroAudioProcessorEditor::buildWidgets()
{
    auto& a = assets;
    // The plates' and pads' titles; the delay knob's number takes the same face.
    const auto titleLabel = QVLabelProperties::ForWidgetTitle(QVGraphics::GetFont(&a, "fonts/overpass-semibold.ttf", 30.0f),
                                                              30.0f, QVPlacement::TopLeft, { 27.0f, 10.0f });
    // Replaces labelProperties as a whole, so any later change to one label field must come after
    // this call.
    const auto titled = [&](QVBackgroundElement& element, const char* text)
    {
        element.title = text;
        element.labelProperties = titleLabel;
    };
    // setVisible comes first because addChildComponent adds a component without changing its
    // visibility; the widget is then shown with its page.
    const auto add = [](juce::Component& page, juce::Component& widget)
    {
        widget.setVisible(true);
        page.addChildComponent(widget);
    };
    // Every knob given a fixed size uses this size and style; only the delay tempo knob and
    // resizeable knobs differ.
    constexpr auto plainSize = OrvaneKnob::XS;
    constexpr auto plainStyle = OrvaneKnob::Shadow;

    // Osc page.
    auto& osc = oscPageComponent;
    oscPad.init(Id::OscPWM, Id::OscShape, this, &a, "PWM", "SHAPE");
    titled(oscPad, "OSC");
    add(osc, oscPad);
    miniLfoPlate.init(&a);
    titled(miniLfoPlate, "MINI LFO:s");
    add(osc, miniLfoPlate);
    rotationFreqX.init(Id::RotationFreqX, this, &a, QVPlacement::Bottom, "FREQ X", false);
    add(osc, rotationFreqX);
    rotationMagX.init(Id::RotationMagX, this, &a, QVPlacement::Bottom, "MAG X", false);
    add(osc, rotationMagX);
    rotationFreqY.init(Id::RotationFreqY, this, &a, QVPlacement::Bottom, "FREQ Y", false);
    add(osc, rotationFreqY);
    rotationMagY.init(Id::RotationMagY, this, &a, QVPlacement::Bottom, "MAG Y", false);
    add(osc, rotationMagY);
    rotationKeySync.init(Id::RotationKeySync, this, &a, "NOTE ON SYNC", QVPlacement::Left);
    add(osc, rotationKeySync);
    // Envelope's four stage ids are passed in order attack, decay, sustain, release; getWidget and
    // the tooltip code map all four to this one widget.
    envelope.setUp(Id::OscAttack, Id::OscDecay, Id::OscSustain, Id::OscRelease, this, &a, juce::Colour(0xff4c4e51));
    titled(envelope, "ADSR");
    add(osc, envelope);

    // LFO-filter page.
    auto& lfo = lfoFilterPageComponent;
    filterPlate.init(&a);
    titled(filterPlate, "FILTER");
    add(lfo, filterPlate);
    hpFreq.init(Id::HPFreq, this, &a, "HP");
    add(lfo, hpFreq);
    hpReso.init(Id::HPReso, this, &a, plainSize, plainStyle, "");
    add(lfo, hpReso);
    lpFreq.init(Id::LPFreq, this, &a, "LP");
    add(lfo, lpFreq);
    lpReso.init(Id::LPReso, this, &a, plainSize, plainStyle, "");
    add(lfo, lpReso);
    lpFreqVelMod.init(Id::LPFreqVelMod, this, &a, "VEL MOD", QVPlacement::Right);
    add(lfo, lpFreqVelMod);
    lpTime.init(Id::LPTime, this, &a, QVPlacement::Bottom, "TIME", false);
    add(lfo, lpTime);
    lpOffset.init(Id::LPOffset, this, &a, QVPlacement::Bottom, "OFFSET", false);
    add(lfo, lpOffset);
    lpOffsetVelMod.init(Id::LPOffsetVelMod, this, &a, "VEL MOD", QVPlacement::Left);
    add(lfo, lpOffsetVelMod);
    lfoPad.init(Id::LFOPWM, Id::LFOShape, this, &a, "PWM", "SHAPE");
    titled(lfoPad, "LFO");
    add(lfo, lfoPad);
    lfoKeySync.init(Id::LFOKeySync, this, &a, "NOTE ON SYNC", QVPlacement::Left);
    add(lfo, lfoKeySync);
    lfoToLP.init(Id::LFOToLP, this, &a, plainSize, plainStyle, "LP");
    add(lfo, lfoToLP);
    lfoLPModWheel.init(Id::LFOLPModWheel, this, &a, "", QVPlacement::Bottom);
    add(lfo, lfoLPModWheel);
    lfoToHP.init(Id::LFOToHP, this, &a, plainSize, plainStyle, "HP");
    add(lfo, lfoToHP);
    lfoHPModWheel.init(Id::LFOHPModWheel, this, &a, "", QVPlacement::Bottom);
    add(lfo, lfoHPModWheel);
    lfoToGain.init(Id::LFOToGain, this, &a, plainSize, plainStyle, "GAIN");
    add(lfo, lfoToGain);
    lfoGainModWheel.init(Id::LFOGainModWheel, this, &a, "", QVPlacement::Bottom);
    add(lfo, lfoGainModWheel);
    lfoToPitch.init(Id::LFOToPitch, this, &a, plainSize, plainStyle, "PITCH");
    add(lfo, lfoToPitch);
    lfoPitchModWheel.init(Id::LFOPitchModWheel, this, &a, "", QVPlacement::Bottom);
    add(lfo, lfoPitchModWheel);
    lfoSpeed.init(Id::LFOFrequency, this, &a, "SPEED");
    add(lfo, lfoSpeed);
    // The picker gets its page to present into; only its anchor is added as a child here.
    lfoNotePicker.init(Id::LFOLengthMultiplier, &lfo, this, &a);
    add(lfo, lfoNotePicker.getAnchor());
    lfoHostSync.init(Id::LFOHostSync, this, &a, "HOST SYNC", QVPlacement::Bottom);
    add(lfo, lfoHostSync);
    lfoAttack.init(Id::LFOAttack, this, &a, plainSize, plainStyle, "ATTACK");
    add(lfo, lfoAttack);
    lfoPhase.init(Id::LFOPhaseOffset, this, &a, plainSize, plainStyle, "PHASE");
    add(lfo, lfoPhase);

    // Effects page.
    auto& fx = effectsPageComponent;
    delayPlate.init(&a);
    titled(delayPlate, "DELAY");
    // Must follow titled, which would otherwise reset the placement to TopLeft.
    delayPlate.labelProperties.placement = QVPlacement::Top;
    add(fx, delayPlate);
    delayTempo.init(Id::DelayTempo, this, &a, OrvaneKnob::S, OrvaneKnob::MarksRange, "BPM");
    // The number shows in the title face at 14 points.
    delayTempo.numberFont = titleLabel.font.withHeight(14.0f);
    delayTempo.numberColour = juce::Colour(0xff4a4a4a);
    add(fx, delayTempo);
    delayNotePicker.init(Id::DelayLengthMultiplier, &fx, this, &a);
    add(fx, delayNotePicker.getAnchor());
    delayHostSync.init(Id::DelayHostSync, this, &a, "SYNC", QVPlacement::Bottom);
    add(fx, delayHostSync);
    delaySwap.init(Id::DelaySwapChannels, this, &a, "SWAP", QVPlacement::Bottom);
    add(fx, delaySwap);
    delayWidth.init(Id::DelayWidth, this, &a, plainSize, plainStyle, "WIDTH");
    add(fx, delayWidth);
    delayHP.init(Id::DelayHP, this, &a, plainSize, plainStyle, "HP");
    add(fx, delayHP);
    delayLP.init(Id::DelayLP, this, &a, plainSize, plainStyle, "LP");
    add(fx, delayLP);
    delayFeedback.init(Id::DelayFeedback, this, &a, "FEEDBACK");
    add(fx, delayFeedback);
    delayMix.init(Id::DelayMix, this, &a, "MIX");
    add(fx, delayMix);
    // Both arrow images are drawn by paintBackground, the first in the default layout and the
    // second on the small layout's effects page; each is skipped if it failed to load.
    feedbackArrows = QVGraphics::LoadImage(&a, "tamro/fb_arrows.png");
    feedbackArrowsSmall = QVGraphics::LoadImage(&a, "tamro/fb_arrows2.png");
    chorusPad.init(Id::ChorusFreq, Id::ChorusDepth, this, &a, "FREQ", "DEPTH");
    titled(chorusPad, "CHORUS");
    add(fx, chorusPad);
    chorusLevel.init(Id::ChorusLevel, this, &a, QVPlacement::Bottom, "LEVEL", false);
    add(fx, chorusLevel);
    eqPlate.init(&a);
    titled(eqPlate, "EQ");
    add(fx, eqPlate);
    eqLow.init(Id::EQLow, this, &a, plainSize, plainStyle, "LOW");
    add(fx, eqLow);
    eqMid.init(Id::EQMid, this, &a, plainSize, plainStyle, "MID");
    add(fx, eqMid);
    eqHigh.init(Id::EQHigh, this, &a, plainSize, plainStyle, "HIGH");
    add(fx, eqHigh);

    // Master page.
    auto& master = masterPageComponent;
    legatoMode.init(Id::LegatoMode, this, &a, "LEGATO", QVPlacement::Left);
    add(master, legatoMode);
    legatoTime.init(Id::LegatoTime, this, &a, "GLIDE");
    add(master, legatoTime);
    pitchBendRange.init(Id::PitchBendRange, this, &a, "PB RANGE");
    add(master, pitchBendRange);
    mainVolume.init(Id::MainVolume, this, &a, "OUTPUT");
    add(master, mainVolume);
    gainVelMod.init(Id::GainVelMod, this, &a, "VEL MOD", QVPlacement::Left);
    add(master, gainVelMod);
}

// Any index other than the three named pages returns the osc page.
juce::Component& TamroAudioProcessorEditor::getPage(int page)
{
    switch (page)
    {
        case lfoFilterPage: return lfoFilterPageComponent;
        case effectsPage:   return effectsPageComponent;
        case masterPage:    return masterPageComponent;
        default:            return oscPageComponent;
    }
}

// One widget answers for several ids: a pad for its X and Y parameters, the envelope for its four
// stages, and a picker's anchor for its length parameter. Unknown ids return nullptr.
juce::Component* TamroAudioProcessorEditor::getWidget(int idOrPart)
{
    switch (idOrPart)
    {
        case Id::MainVolume:            return &mainVolume;
        case Id::OscShape:
        case Id::OscPWM:                return &oscPad;
        case Id::OscAttack:
        case Id::OscDecay:
        case Id::OscSustain:
        case Id::OscRelease:            return &envelope;
        case Id::RotationFreqX:         return &rotationFreqX;
        case Id::RotationFreqY:         return &rotationFreqY;
        case Id::RotationMagX:          return &rotationMagX;
        case Id::RotationMagY:          return &rotationMagY;
        case Id::RotationKeySync:       return &rotationKeySync;
        case Id::HPFreq:                return &hpFreq;
        case Id::HPReso:                return &hpReso;
        case Id::LPFreq:                return &lpFreq;
        case Id::LPReso:                return &lpReso;
        case Id::LPOffset:              return &lpOffset;
        case Id::LPTime:                return &lpTime;
        case Id::LFOShape:
        case Id::LFOPWM:                return &lfoPad;
        case Id::LFOFrequency:          return &lfoSpeed;
        case Id::LFOPhaseOffset:        return &lfoPhase;
        case Id::LFOToLP:               return &lfoToLP;
        case Id::LFOToHP:               return &lfoToHP;
        case Id::LFOToGain:             return &lfoToGain;
        case Id::LFOToPitch:            return &lfoToPitch;
        case Id::LFOKeySync:            return &lfoKeySync;
        case Id::GainVelMod:            return &gainVelMod;
        case Id::LPFreqVelMod:          return &lpFreqVelMod;
        case Id::LPOffsetVelMod:        return &lpOffsetVelMod;
        case Id::LFOLPModWheel:         return &lfoLPModWheel;
        case Id::LFOHPModWheel:         return &lfoHPModWheel;
        case Id::LFOGainModWheel:       return &lfoGainModWheel;
        case Id::LFOPitchModWheel:      return &lfoPitchModWheel;
        case Id::DelayTempo:            return &delayTempo;
        case Id::DelayFeedback:         return &delayFeedback;
        case Id::DelayWidth:            return &delayWidth;
        case Id::DelayHP:               return &delayHP;
        case Id::DelayLP:               return &delayLP;
        case Id::DelayMix:              return &delayMix;
        case Id::DelaySwapChannels:     return &delaySwap;
        case Id::ChorusDepth:
        case Id::ChorusFreq:            return &chorusPad;
        case Id::ChorusLevel:           return &chorusLevel;
        case Id::EQLow:                 return &eqLow;
        case Id::EQMid:                 return &eqMid;
        case Id::EQHigh:                return &eqHigh;
        case Id::LegatoMode:            return &legatoMode;
        case Id::LegatoTime:            return &legatoTime;
        case Id::LFOAttack:             return &lfoAttack;
        case Id::PitchBendRange:        return &pitchBendRange;
        case Id::LFOHostSync:           return &lfoHostSync;
        case Id::DelayHostSync:         return &delayHostSync;
        case Id::LFOLengthMultiplier:   return &lfoNotePicker.getAnchor();
        case Id::DelayLengthMultiplier: return &delayNotePicker.getAnchor();
        case plateMiniLfo:              return &miniLfoPlate;
        case plateFilter:               return &filterPlate;
        case plateDelay:                return &delayPlate;
        case plateEQ:                   return &eqPlate;
        case meterPair:                 return &meters;
        default:                        return nullptr;
    }
}

// ------------------------------------------------------------------ layouts

void TamroAudioProcessorEditor::layoutForDefualtSize() { layOut(false); }

// Both layout entry points share layOut, differing only in the flag.
void TamroAudioProcessorEditor::layoutForSmallSize() { layOut(true); }

// Order matters: titles and knob sizes are set before bounds so positions use the new sizes, and
// pickers come last so their popups are sized from anchors already moved.
void TamroAudioProcessorEditor::layOut(bool small)
{
    // The preset controls are placed for the same layout as the widgets.
    setPresetPlacement(small);

    // dynamic_cast of a null or non-matching widget yields null, so such rows are skipped.
    for (const auto& row : titleTable)
        if (auto* element = dynamic_cast<QVBackgroundElement*>(getWidget(row.widget)))
            applyTitle(*element, small ? row.smallLayout : row.defaultLayout);

    // Resizeable knobs: the title record of the size they take, then size
    // and style, which put that record into the knob (the bounds follow in
    // the bounds loop).
    for (const auto& row : knobTable)
        if (auto* k = dynamic_cast<ResizeableOrvaneKnob*>(getWidget(row.id)))
        {
            const auto& look = small ? row.smallLayout : row.defaultLayout;
            // The label is chosen by the size the knob is about to take, not its current size.
            applyLabel(look.size < OrvaneKnob::M ? k->smallLabel : k->largeLabel, look.title);
            k->setSizeAndStyle(look.size, look.style);
        }

    // All thirteen checkboxes; this runs after the title table, so on the first layout the table's
    // offsets are what get tightened.
    for (auto* box : { &rotationKeySync, &lpFreqVelMod, &lpOffsetVelMod, &lfoKeySync, &lfoLPModWheel, &lfoHPModWheel,
                       &lfoGainModWheel, &lfoPitchModWheel, &lfoHostSync, &delayHostSync, &delaySwap, &legatoMode,
                       &gainVelMod })
        tightenTitle(*box);

    // Rows are processed in table order, so the MID knob is already placed when the EQ plate row
    // reads it.
    for (const auto& row : boundsTable)
    {
        auto* widget = getWidget(row.widget);
        const auto& p = small ? row.smallLayout : row.defaultLayout;

        switch (p.size)
        {
            case Size::fixed:
                // Uses all four values of the row.
                widget->setBounds(p.x, p.y, p.w, p.h);
                break;
            case Size::knob:
            case Size::resizeable:
                // A knob without its art keeps the size of the default art.
                if (auto* k = dynamic_cast<OrvaneKnob*>(widget))
                    k->setPosition((float) p.x, (float) p.y);
                break;
            case Size::noteButton:
                // Size from the picker's anchor, position from the row.
                widget->setBounds(getNotePicker(row.widget).getAnchorSize().withPosition(p.x, p.y));
                break;
            case Size::aroundMidKnob:
            {
                // Example: with MID at 856, 157 and size w by h, the plate lands at 849, 150 with
                // size w + 14 by h + 14; jmax keeps the size from going negative.
                const auto mid = eqMid.getBounds();
                widget->setBounds(mid.getX() - 7, mid.getY() - 7, juce::jmax(0, mid.getWidth() + 14),
                                  juce::jmax(0, mid.getHeight() + 14));
                break;
            }
        }
    }

    for (const auto& row : pickerTable)
    {
        auto& picker = getNotePicker(row.id);
        const int opensLeft = small ? row.opensLeftSmall : row.opensLeftDefault;
        // keep leaves the direction as construction set it.
        if (opensLeft != keep)
            picker.opensToTheLeft = opensLeft != 0;
        auto& choices = picker.getChoices();
        choices.vertical = row.vertical;
        choices.horizontalSpacing = row.horizontalSpacing;
        choices.verticalSpacing = row.verticalSpacing;
        choices.divisions = row.divisions;
        // Recomputes the popup from the choices just set and the anchor's new bounds.
        picker.updatePopupBounds();

        // Kept inside its page with its frame: the LFO's picker of the small
        // layout would reach 10 points below the window. Its arrow stays at
        // the anchor's height, so it still points at the note button.
        const int overflow = picker.getBottom() - ((int) getDesignSize().y - 2);
        if (overflow > 0)
            picker.setTopLeftPosition(picker.getX(), picker.getY() - overflow);
    }
}

// ------------------------------------------------------------------ enabling rules

void TamroAudioProcessorEditor::tick()
{
    // 0.5 splits the parameter into on and off.
    const bool lfoSynced = currentValueForParamId(Id::LFOHostSync) >= 0.5f;
    // The free LFO speed knob dims to 0.7 while the LFO follows the host.
    dimWhileSynced(lfoSpeed, lfoSynced, 0.7f);

    // The note picker is the reverse of the speed knob: enabled only while synced.
    if (lfoNotePicker.isEnabled() != lfoSynced)
    {
        lfoNotePicker.setEnabled(lfoSynced);
        auto& anchor = lfoNotePicker.getAnchor();
        // The anchor, its button and the picker are switched together, so no part stays clickable
        // while the others are off.
        anchor.setAlpha(lfoSynced ? 1.0f : 0.6f);
        anchor.setEnabled(lfoSynced);
        anchor.button.setEnabled(lfoSynced);
        // A picker left open when the sync goes off closes.
        if (! lfoSynced && lfoNotePicker.isPresented())
            lfoNotePicker.dismiss();
    }

    // The delay tempo knob dims to 0.6 while delay sync is on.
    dimWhileSynced(delayTempo, currentValueForParamId(Id::DelayHostSync) >= 0.5f, 0.6f);
}

// ------------------------------------------------------------------ tooltips

juce::String TamroAudioProcessorEditor::getTooltipString(int id, float value)
{
    // The pads and the envelope show their own values, all of them at once.
    const auto valueOf = [this](int paramId) -> float
    {
        // Pads are asked first, X before Y, because their shown values may differ from the stored
        // parameter while dragging.
        for (auto* pad : { &oscPad, &lfoPad, &chorusPad })
        {
            if (paramId == pad->getXParamId())
                return pad->getXValue();
            if (paramId == pad->getYParamId())
                return pad->getYValue();
        }
        // A range check that relies on the four envelope ids being consecutive from OscAttack to
        // OscRelease.
        if (paramId >= Id::OscAttack && paramId <= Id::OscRelease)
            return envelope.getValueForParamId(paramId);
        // Any other id reads the parameter's current value.
        return currentValueForParamId(paramId);
    };
    // The text module gets the hovered value plus this lookup, so one tooltip can show several
    // related values.
    return TamroTooltipTexts::getTooltipString(id, value, valueOf);
}

juce::String TamroAudioProcessorEditor::getLongestTooltipString(int id)
{
    // Passed straight through; the editor adds nothing to the longest text.
    return TamroTooltipTexts::getLongestTooltipString(id);
}

float TamroAudioProcessorEditor::getToolTipOffset(QVParameterComponent* widget)
{
    using Widget = TamroTooltipTexts::Widget;
    // The osc and LFO pads share one kind; any other OrvaneXYPad counts as the chorus pad kind,
    // and every other widget as other.
    auto kind = Widget::other;
    if (widget == &oscPad || widget == &lfoPad)
        kind = Widget::oscillatorOrLFOPad;
    else if (dynamic_cast<OrvaneXYPad*>(widget) != nullptr)
        kind = Widget::chorusPad;
    // The offset depends on the editor's current width as well as the kind.
    return TamroTooltipTexts::getToolTipOffset(getWidth(), kind);
}

// Passed straight through to the text module.
bool TamroAudioProcessorEditor::needsToolTip(int id) { return TamroTooltipTexts::needsToolTip(id); }

// ------------------------------------------------------------------ background

void TamroAudioProcessorEditor::drawModWheelBracket(juce::Graphics& g, bool small)
{
    // Ticks, bar and word are all drawn in the guide colour.
    g.setColour(juce::Colour(guideColour));
    OrvaneCheckbox* wheels[] = { &lfoLPModWheel, &lfoHPModWheel, &lfoGainModWheel, &lfoPitchModWheel };

    for (auto* box : wheels)
    {
        // Each wheel gets a short tick below, from 11 to 15 under its centre; the tick above, 11
        // to 17, is drawn only in the default layout.
        const auto c = centreOf(*box);
        if (! small)
            g.drawLine(c.x, c.y - 11.0f, c.x, c.y - 17.0f, 0.5f);
        g.drawLine(c.x, c.y + 11.0f, c.x, c.y + 15.0f, 0.5f);
    }

    const auto first = centreOf(lfoLPModWheel), second = centreOf(lfoHPModWheel);
    const auto third = centreOf(lfoGainModWheel), last = centreOf(lfoPitchModWheel);
    // The bar runs 15.5 below the first wheel's centre, half a point under the lower ticks' ends,
    // and is stretched 0.5 past the outer centres.
    const float y = first.y + 15.5f;

    if (small)
    {
        // Split, with the word in the gap.
        g.drawLine(first.x - 0.5f, y, second.x + 3.0f, y, 0.5f);
        // The small layout leaves a gap from 3 right of the second wheel to 3 left of the third,
        // where the word sits.
        g.drawLine(third.x - 3.0f, y, last.x + 0.5f, y, 0.5f);
    }
    else
    {
        g.drawLine(first.x - 0.5f, y, last.x + 0.5f, y, 0.5f);
    }

    auto font = lfoLPModWheel.labelProperties.font;
    // The word uses the checkbox label font at half its height.
    font.setHeight(lfoLPModWheel.labelProperties.fontHeight * 0.5f);
    g.setFont(font);
    // The small layout raises the word by 4.5 so it sits in the bar's gap rather than below it.
    const int top = small ? (int) (first.y + 10.5f) : (int) (first.y + 15.0f);
    // The box spans the first to the last wheel centre, so centred text falls under the middle of
    // the row; text that does not fit may be shrunk.
    g.drawText("WHEEL", juce::Rectangle<int>((int) first.x, top, (int) (last.x - first.x), 18),
               juce::Justification::centred, true);
}

void TamroAudioProcessorEditor::paintBackground(juce::Graphics& g, float width, float height)
{
    // The base background is painted first; every guide here lies on top of it.
    OrvaneEditor::paintBackground(g, width, height);

    // The default layout draws these guides whatever tab is selected; the small layout draws them
    // only on the LFO/filter tab.
    const bool small = isSmallLayout();
    const int page = tabs.getSelectedIndex();
    const juce::Colour guide(guideColour);

    if (! small || page == lfoFilterPage)
    {
        drawModWheelBracket(g, small);

        g.setColour(guide);
        // One-point lines join each filter's frequency knob with its resonance knob, centre to
        // centre.
        g.drawLine(juce::Line<float>(centreOf(hpFreq), centreOf(hpReso)));
        g.drawLine(juce::Line<float>(centreOf(lpFreq), centreOf(lpReso)));
    }

    if (! small)
    {
        // Example with the default pad at x 497, width 166: xa is 493, xb is 667 and xc is 691.
        const auto pad = lfoPad.getBounds();
        const float editorHeight = (float) getHeight();
        const float xa = (float) (pad.getX() + 8 - 12);
        const float xb = (float) (pad.getRight() - 8 + 12);
        const float xc = xb + 24.0f;
        g.setColour(guide);
        // xa runs the full height; the xb line drops to 233, steps right to xc, and xc runs down
        // to the bottom.
        g.drawLine(xa, 0.0f, xa, editorHeight, 0.5f);
        g.drawLine(xb, 0.0f, xb, 233.0f, 0.5f);
        g.drawLine(xb, 233.0f, xc, 233.0f, 0.5f);
        g.drawLine(xc, 233.0f, xc, editorHeight, 0.5f);

        g.setColour(juce::Colour(routeColour));
        // Dashed routes: one at height 104 from xb to the right edge, one at 233 from xc to 825,
        // and a vertical at 825 joining them.
        dashedLine(g, xb, 104.0f, width, 104.0f);
        dashedLine(g, xc, 233.0f, 825.0f, 233.0f);
        dashedLine(g, 825.0f, 104.0f, 825.0f, 233.0f);

        g.setColour(guide);
        const auto swap = delaySwap.getBounds();
        const float ym = (float) (swap.getY() + swap.getHeight() / 2);
        // A four-point tick to the right of the swap box at its vertical middle.
        g.drawLine((float) swap.getRight() + 2.0f, ym, (float) swap.getRight() + 6.0f, ym, 0.5f);

        if (feedbackArrows.isValid())
            g.drawImage(feedbackArrows, { 844.0f, 42.0f, 132.0f, 18.0f }, juce::RectanglePlacement::stretchToFit, false);

        const auto h = eqHigh.getBounds().toFloat(), m = eqMid.getBounds().toFloat(), lo = eqLow.getBounds().toFloat();
        juce::Path brackets;
        // Two brackets 8 left of the EQ knobs: from HIGH's top down to MID's top, and from LOW's
        // bottom up to MID's bottom.
        brackets.startNewSubPath(h.getX() - 2.0f, h.getY());
        brackets.lineTo(h.getX() - 10.0f, h.getY());
        brackets.lineTo(h.getX() - 10.0f, m.getY());
        brackets.startNewSubPath(lo.getX() - 2.0f, lo.getBottom());
        brackets.lineTo(lo.getX() - 10.0f, lo.getBottom());
        brackets.lineTo(lo.getX() - 10.0f, m.getBottom());
        // Half-point stroke with mitered joins and butt ends, so the corners stay square.
        g.strokePath(brackets, juce::PathStrokeType(0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else if (page == effectsPage && feedbackArrowsSmall.isValid())
    {
        // Black is opaque, so the image is drawn at full opacity; the false argument draws its own
        // pixels rather than filling with the colour.
        g.setColour(juce::Colours::black);
        g.drawImage(feedbackArrowsSmall, { 101.0f, 74.0f, 70.0f, 48.0f }, juce::RectanglePlacement::stretchToFit, false);
    }
}
