/*
 * Builds the product editor around a PeakProcessor, with and without the archive art, and checks
 * which widget edits each parameter, both layouts, the host-sync dimming, the tooltip bubbles, the
 * background guide lines, the note pickers, the drawn art and a teardown that raises no assertion.
 * The helpers walk the component tree: widgetsOf pairs each parameter widget with its page, idsOf
 * asks a widget which ids it edits, and describe with layoutState flatten a layout into strings
 * that can be compared whole. Parameters are set through setParameter, then the test calls
 * timerCallback by hand so that the editor picks up the new values before anything is checked.
 */
#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "toolkit/QVStringHelper.h"

#include <cmath>
#include <map>
#include <set>

using namespace editortest;
using Editor = TamroAudioProcessorEditor;
namespace Id = ParameterId;

namespace
{
// Passed wherever a test means the editor without an archive; the tests expect no file to exist at
// this path.
const juce::File noArchive ("/nonexistent/Assets.qva");

// The parameter ids a widget edits, as the widget itself says.
std::vector<int> idsOf (juce::Component& c)
{
    // Pads and the envelope editor are tried before the generic parameter widget: as parameter
    // widgets their own id is -2, which the last branch would drop, so their ids must come from
    // their own getters.
    if (auto* pad = dynamic_cast<OrvaneXYPad*> (&c))
        return { pad->getXParamId(), pad->getYParamId() };
    if (auto* adsr = dynamic_cast<OrvaneADSR*> (&c))
    {
        // Copies whatever container getParamIds returns into the vector; the ids keep the order
        // the envelope editor gives them.
        const auto ids = adsr->getParamIds();
        return { ids.begin(), ids.end() };
    }
    // A negative id marks a widget that edits no parameter, so it yields an empty list rather than
    // an id.
    if (auto* widget = dynamic_cast<QVParameterComponent*> (&c))
        if (widget->getParamId() >= 0)
            return { widget->getParamId() };
    return {};
}

// Every parameter widget below c, with its page.
void collectWidgets (juce::Component& c, int page, std::vector<std::pair<juce::Component*, int>>& out)
{
    // The walk stops at the first parameter widget on each branch, so the parts inside a pad or an
    // envelope editor are never counted as widgets of their own.
    for (auto* child : c.getChildren())
    {
        if (dynamic_cast<QVParameterComponent*> (child) != nullptr)
            out.push_back ({ child, page });
        else
            collectWidgets (*child, page, out);
    }
}

std::vector<std::pair<juce::Component*, int>> widgetsOf (Editor& editor)
{
    std::vector<std::pair<juce::Component*, int>> out;
    // Every page is walked, shown or not, and each widget found is tagged with the index of the
    // page it sits under.
    for (int page = 0; page < Editor::numPages; ++page)
        collectWidgets (editor.getPage (page), page, out);
    return out;
}

// Everything the layouts write, one line per component below the content.
void describe (juce::Component& c, juce::StringArray& out)
{
    for (auto* child : c.getChildren())
    {
        // Name, bounds and visibility of each child; two layouts that differ in any of these give
        // different lines.
        juce::String line = child->getName() + " " + child->getBounds().toString() + (child->isVisible() ? " shown" : " hidden");
        // Background elements also carry a title and label settings that the layouts write, so
        // those go on the line too.
        if (auto* e = dynamic_cast<QVBackgroundElement*> (child))
            line << " '" << e->title << "' " << (int) e->labelProperties.placement << " " << e->labelProperties.offset.toString()
                 << " " << e->labelProperties.font.getHeight();
        if (auto* plate = dynamic_cast<OrvanePlate*> (child))
            line << (plate->drawTitleText ? " titled" : " untitled");
        if (auto* knob = dynamic_cast<OrvaneKnob*> (child))
            line << " size " << (int) knob->knobSize << " style " << (int) knob->knobStyle;
        out.add (line);
        // Depth-first and in child order, so the same tree always yields the same sequence and
        // whole arrays can be compared.
        describe (*child, out);
    }
}

juce::StringArray layoutState (Editor& editor)
{
    juce::StringArray out;
    describe (editor.getContent(), out);
    // The two note pickers' bounds are recorded as well, so a layout that moves a picker shows as
    // a difference even if nothing under the content moved.
    for (int id : { Id::LFOLengthMultiplier, Id::DelayLengthMultiplier })
        out.add (editor.getNotePicker (id).getBounds().toString());
    return out;
}

void setParameter (OrvaneAudioProcessor& processor, int id, float value)
{
    // The parameter list is indexed by id, so this relies on the parameters being in id order; the
    // value is a normalised 0 to 1 value and the host is told of it.
    processor.getParameters()[id]->setValueNotifyingHost (value);
}

// Visible, and every parent up to top visible too (no window is opened).
bool visibleIn (juce::Component& c, juce::Component& top)
{
    // Walks from c up to top; reaching null before top means c is not under top at all. The
    // visibility of top itself is not checked.
    for (auto* p = &c; p != &top; p = p->getParentComponent())
        if (p == nullptr || ! p->isVisible())
            return false;
    return true;
}

// Guide lines are drawn darker than the fill; anything below 0.75 brightness counts as a line.
bool isGuideDark (juce::Colour c) { return c.getBrightness() < 0.75f; }

// The pre-rendered background at a design point (it is drawn at twice the size).
juce::Colour backgroundAt (Editor& editor, float x, float y)
{
    // Design point (248.5, 180) reads pixel (497, 360); the cast truncates, so a half-point
    // coordinate lands on the first of the two pixels.
    return editor.getBackground().getImage().getPixelAt ((int) (2.0f * x), (int) (2.0f * y));
}
} // namespace

TEST (ProductEditor, EveryParameterIsBoundToExactlyOneWidgetOnItsPage)
{
    PeakProcessor processor;
    Editor editor (processor, withArchive (noArchive));

    // For each parameter id, the pages on which some widget edits it; an id edited twice shows up
    // as two entries.
    std::map<int, std::vector<int>> pagesOfId;
    for (const auto& [widget, page] : widgetsOf (editor))
        for (int id : idsOf (*widget))
            pagesOfId[id].push_back (page);

    // The map's operator[] inserts an empty list for an id no widget edits, and the size check
    // then reads 0 instead of 1.
    for (int id = 0; id < kNumParameters; ++id)
    {
        SCOPED_TRACE (ParameterNames[id]);
        EXPECT_EQ (pagesOfId[id].size(), 1u);
    }
    // After the loop every id from 0 up is in the map, so a size above kNumParameters means some
    // widget reports an id outside the range.
    EXPECT_EQ ((int) pagesOfId.size(), kNumParameters);

    struct Sample
    {
        int id, page;
    };
    // Spot checks that each sampled id lives on its expected page, covering all four pages.
    const Sample samples[] = {
        { Id::OscPWM, Editor::oscPage },          { Id::OscRelease, Editor::oscPage },
        { Id::RotationKeySync, Editor::oscPage }, { Id::LPReso, Editor::lfoFilterPage },
        { Id::LFOLengthMultiplier, Editor::lfoFilterPage }, { Id::LFOPitchModWheel, Editor::lfoFilterPage },
        { Id::DelayTempo, Editor::effectsPage },  { Id::ChorusDepth, Editor::effectsPage },
        { Id::EQHigh, Editor::effectsPage },      { Id::MainVolume, Editor::masterPage },
        { Id::GainVelMod, Editor::masterPage },   { Id::LegatoTime, Editor::masterPage },
    };
    for (const auto& s : samples)
    {
        SCOPED_TRACE (ParameterNames[s.id]);
        // Guards the index below; an unbound id would otherwise read past an empty list.
        ASSERT_FALSE (pagesOfId[s.id].empty());
        EXPECT_EQ (pagesOfId[s.id][0], s.page);
    }

    // The pads and the envelope editor carry -2, so the poll reaches them.
    EXPECT_EQ (dynamic_cast<OrvaneADSR*> (editor.getWidget (Id::OscAttack))->getParamId(), -2);
    EXPECT_EQ (dynamic_cast<OrvaneXYPad*> (editor.getWidget (Id::ChorusFreq))->getParamId(), -2);
}

// At 1024 the test clicks no tab, so every page's widgets must be visible together; at 570 each
// page is chosen through the tabs before its widgets are checked.
TEST (ProductEditor, WithAndWithoutArchiveEveryWidgetIsVisibleAndTakesTheMouseAtItsCentre)
{
    for (bool archive : { false, true })
    {
        SCOPED_TRACE (archive ? "with archive" : "without archive");
        PeakProcessor processor;
        Editor editor (processor, withArchive (archive ? defaultArchive() : noArchive));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1024, 335));
        editor.setVisible (true); // as in the host's window

        for (int width : { 1024, 570 })
        {
            // 1024 by 335 is the default size and 570 by 177 the small one; the tests use only
            // these two.
            editor.setSize (width, width == 1024 ? 335 : 177);

            for (int page = 0; page < Editor::numPages; ++page)
            {
                if (width == 570)
                    editor.getTabs().radioButtonClick (page);

                for (const auto& [widget, pageOfWidget] : widgetsOf (editor))
                {
                    if (pageOfWidget != page)
                        continue;
                    // The id is clamped at 0 only for the trace text, so a widget that reports -2
                    // still names some parameter.
                    SCOPED_TRACE (juce::String (width) + " " + ParameterNames[juce::jmax (0, idsOf (*widget)[0])]);
                    EXPECT_TRUE (visibleIn (*widget, editor));
                    EXPECT_GE (widget->getWidth(), 10);
                    EXPECT_GE (widget->getHeight(), 10);

                    // Nothing lies over the widget's centre.
                    const auto centre = editor.getLocalPoint (widget, widget->getLocalBounds().getCentre());
                    // getComponentAt returns the deepest component under the point, so the widget
                    // passes when the hit is itself or one of its own parts; anything else lies
                    // over it, and its type name is printed.
                    auto* hit = editor.getComponentAt (centre);
                    EXPECT_TRUE (hit == widget || widget->isParentOf (hit)) << (hit != nullptr ? typeid (*hit).name() : "nothing");
                }
            }
        }
    }
}

TEST (ProductEditor, LayoutsPlaceSampledWidgetsAndTitles)
{
    struct Case
    {
        int widget;
        juce::Rectangle<int> defaultBounds, smallBounds;
    };
    // Knob sizes are those of the default art: XS 22, S 30, M 40; note buttons 20.
    const Case cases[] = {
        { Id::OscShape, { 9, 25, 262, 142 }, { 9, 29, 174, 149 } },
        { Editor::plateMiniLfo, { 273, 25, 214, 142 }, { 173, 48, 190, 130 } },
        { Id::HPFreq, { 280, 200, 30, 30 }, { 30, 67, 22, 22 } },
        { Id::LPReso, { 352, 256, 22, 22 }, { 88, 107, 22, 22 } },
        { Id::LFOLengthMultiplier, { 556, 264, 20, 20 }, { 432, 130, 20, 20 } },
        { Id::DelayTempo, { 680, 32, 30, 30 }, { 24, 103, 30, 30 } },
        { Id::ChorusLevel, { 780, 122, 32, 94 }, { 493, 48, 46, 126 } },
        { Editor::plateEQ, { 849, 150, 36, 36 }, { 277, 29, 86, 149 } },
        { Id::MainVolume, { 936, 233, 30, 30 }, { 456, 64, 40, 40 } },
        { Id::DelayFeedback, { 934, 48, 22, 22 }, { 112, 45, 30, 30 } },
        { Editor::meterPair, { 996, 146, 13, 135 }, { 544, 36, 13, 135 } },
    };

    PeakProcessor processor;
    Editor editor (processor, withArchive (defaultArchive()));

    // Default, small, then default again, so the bounds must also come back exactly after a trip
    // through the small layout.
    for (bool small : { false, true, false })
    {
        editor.setSize (small ? 570 : 1024, small ? 177 : 335);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (small ? "small " : "default ") + juce::String (c.widget));
            EXPECT_EQ (editor.getWidget (c.widget)->getBounds(), small ? c.smallBounds : c.defaultBounds);
        }
    }

    // Widgets here are looked up by parameter id or by the editor's plate and meter ids; both cast
    // to a background element for their label settings and title.
    const auto label = [&] (int widget) -> QVLabelProperties&
    { return dynamic_cast<QVBackgroundElement*> (editor.getWidget (widget))->labelProperties; };
    const auto title = [&] (int widget) { return dynamic_cast<QVBackgroundElement*> (editor.getWidget (widget))->title; };
    auto& delayPlate = *dynamic_cast<OrvanePlate*> (editor.getWidget (Editor::plateDelay));
    auto& eqPlate = *dynamic_cast<OrvanePlate*> (editor.getWidget (Editor::plateEQ));

    // The size is set again before the label checks so they read the default layout's results.
    editor.setSize (1024, 335);
    EXPECT_EQ (title (Id::LFOHostSync), "SYNC");
    EXPECT_EQ (title (Editor::plateMiniLfo), "MINI LFO:s");
    EXPECT_EQ (title (Id::LFOLPModWheel), "");
    EXPECT_EQ (label (Id::LPFreqVelMod).offset, juce::Point<float> (-6, 0)); // (10, 0) moved 16 towards the box
    EXPECT_EQ (label (Id::LPFreqVelMod).placement, QVPlacement::Right);
    EXPECT_EQ (label (Id::HPFreq).placement, QVPlacement::BottomRight);
    EXPECT_EQ (label (Id::HPFreq).offset, juce::Point<float> (-8, 4));
    EXPECT_EQ (label (Id::EQMid).placement, QVPlacement::Right);
    EXPECT_EQ (label (Editor::plateDelay).placement, QVPlacement::Top);
    EXPECT_FALSE (delayPlate.drawTitleText);
    EXPECT_FALSE (eqPlate.drawTitleText);
    EXPECT_EQ (label (Id::OscPWM).offset, juce::Point<float> (27, 10));
    EXPECT_FLOAT_EQ (label (Id::OscPWM).fontHeight, 30.0f);
    EXPECT_FALSE (editor.getNotePicker (Id::LFOLengthMultiplier).opensToTheLeft);

    // The small layout only changes the labels it names; the values checked here show which it
    // rewrites and which it keeps.
    editor.setSize (570, 177);
    EXPECT_EQ (title (Id::LFOHostSync), "SYNC");
    EXPECT_EQ (label (Id::LPFreqVelMod).offset, juce::Point<float> (-6, 0)); // kept from the first layout
    EXPECT_EQ (label (Id::LPFreqVelMod).placement, QVPlacement::Bottom);
    EXPECT_EQ (label (Id::LegatoTime).placement, QVPlacement::Bottom);
    EXPECT_EQ (label (Id::LegatoTime).offset, juce::Point<float> (0, 10));
    EXPECT_EQ (label (Editor::plateDelay).placement, QVPlacement::TopLeft);
    EXPECT_TRUE (delayPlate.drawTitleText);
    EXPECT_TRUE (eqPlate.drawTitleText);
    EXPECT_EQ (label (Id::ChorusLevel).placement, QVPlacement::Top);
    EXPECT_EQ (label (Id::OscPWM).offset, juce::Point<float> (27, 48));
    EXPECT_EQ (dynamic_cast<OrvaneKnob*> (editor.getWidget (Id::MainVolume))->knobSize, OrvaneKnob::M);
    EXPECT_TRUE (editor.getNotePicker (Id::LFOLengthMultiplier).opensToTheLeft);
    // The LFO picker opens as one row, to the left of its button.
    const auto lfoPopup = editor.getNotePicker (Id::LFOLengthMultiplier).getBounds();
    EXPECT_GT (lfoPopup.getWidth(), lfoPopup.getHeight());
    // 432 is the x of the LFO note button in the small layout (see the cases above), so the popup
    // ends one point past that button's left edge.
    EXPECT_EQ (lfoPopup.getRight(), 432 + 1);
}

// A layout run twice, or restored by a size change, must leave every described property exactly as
// it was, both with and without the archive.
TEST (ProductEditor, RunningALayoutAgainOrSwitchingBackGivesTheSameResult)
{
    for (bool archive : { false, true })
    {
        SCOPED_TRACE (archive ? "with archive" : "without archive");
        PeakProcessor processor;
        Editor editor (processor, withArchive (archive ? defaultArchive() : noArchive));
        const auto first = layoutState (editor);
        // Running the default layout again on top of itself must change nothing.
        editor.layoutForDefualtSize();
        EXPECT_EQ (layoutState (editor), first);

        editor.setSize (570, 177);
        const auto small = layoutState (editor);
        editor.layoutForSmallSize();
        EXPECT_EQ (layoutState (editor), small);
        // Guards the comparisons above from passing only because describe saw nothing that the
        // layouts change.
        EXPECT_NE (small, first);

        editor.setSize (1024, 335);
        EXPECT_EQ (layoutState (editor), first);
    }
}

TEST (ProductEditor, HostSyncSwitchesDimTheFreeRateControlsAndLiveTheNotePicker)
{
    struct Case
    {
        float lfoSync, delaySync;
        bool speedEnabled;
        float speedAlpha;
        bool pickerEnabled;
        float pickerAlpha;
        bool bpmEnabled;
        float bpmAlpha;
    };
    // Each row gives the two sync values, then the enabled state and alpha expected of the LFO
    // speed knob, the LFO note picker and the delay's tempo knob. The third row shows that 0.5
    // already counts as on and 0.49 as off.
    const Case cases[] = {
        { 1.0f, 0.0f, false, 0.7f, true, 1.0f, true, 1.0f },
        { 0.0f, 1.0f, true, 1.0f, false, 0.6f, false, 0.6f },
        { 0.5f, 0.49f, false, 0.7f, true, 1.0f, true, 1.0f }, // on from 0.5
        { 0.0f, 0.0f, true, 1.0f, false, 0.6f, true, 1.0f },
    };

    PeakProcessor processor;
    Editor editor (processor, withArchive (noArchive));
    auto& speed = *editor.getWidget (Id::LFOFrequency);
    auto& bpm = *editor.getWidget (Id::DelayTempo);
    auto& picker = editor.getNotePicker (Id::LFOLengthMultiplier);
    auto& delayPicker = editor.getNotePicker (Id::DelayLengthMultiplier);
    // Component alpha is held in 8 bits, so a set alpha reads back within one step of 1/255.
    const float alphaStep = 1.0f / 255.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lfoSync) + " " + juce::String (c.delaySync));
        setParameter (processor, Id::LFOHostSync, c.lfoSync);
        setParameter (processor, Id::DelayHostSync, c.delaySync);
        // The editor applies sync states on its timer, so it is called by hand after the
        // parameters change.
        editor.timerCallback();

        EXPECT_EQ (speed.isEnabled(), c.speedEnabled);
        EXPECT_NEAR (speed.getAlpha(), c.speedAlpha, alphaStep);
        EXPECT_EQ (picker.isEnabled(), c.pickerEnabled);
        EXPECT_EQ (picker.getAnchor().isEnabled(), c.pickerEnabled);
        EXPECT_EQ (picker.getAnchor().button.isEnabled(), c.pickerEnabled);
        EXPECT_NEAR (picker.getAnchor().getAlpha(), c.pickerAlpha, alphaStep);
        EXPECT_EQ (bpm.isEnabled(), c.bpmEnabled);
        EXPECT_NEAR (bpm.getAlpha(), c.bpmAlpha, alphaStep);
        // The delay's picker is never disabled.
        EXPECT_TRUE (delayPicker.getAnchor().isEnabled());
    }

    // A click on the disabled LFO picker opens nothing.
    picker.btnClicked (&picker.getAnchor().button);
    EXPECT_FALSE (picker.isPresented());

    // With sync on it opens, above every page and inside the window in both layouts.
    setParameter (processor, Id::LFOHostSync, 1.0f);
    editor.timerCallback();
    editor.setVisible (true);
    for (int width : { 1024, 570 })
    {
        SCOPED_TRACE (width);
        editor.setSize (width, width == 1024 ? 335 : 177);
        editor.getTabs().radioButtonClick (Editor::lfoFilterPage);
        picker.btnClicked (&picker.getAnchor().button);
        ASSERT_TRUE (picker.isPresented());
        // The picker's bottom must lie within the design height of the current layout.
        EXPECT_LE (picker.getBottom(), (int) editor.getDesignSize().y);
        // Each note slot's button must be the one hit at its centre, so no page or other widget
        // lies above the open picker.
        for (int note = 0; note < OrvanePopupList::numNotes; ++note)
        {
            auto& choice = picker.getChoices().getSlot (note).button;
            auto* hit = editor.getComponentAt (editor.getLocalPoint (&choice, choice.getLocalBounds().getCentre()));
            EXPECT_TRUE (hit == &choice || choice.isParentOf (hit)) << note;
        }
        // Closed again before the next layout so each width opens it afresh.
        picker.dismiss();
    }
}

TEST (ProductEditor, TooltipTextsByIdThroughTheEditor)
{
    PeakProcessor processor;
    Editor editor (processor, withArchive (defaultArchive()));
    // The pad's two values are set and passed in by the timer before the cases, since the pad's
    // tooltip shows its own values.
    setParameter (processor, Id::OscPWM, 0.25f);
    setParameter (processor, Id::OscShape, 0.75f);
    editor.timerCallback();

    struct Case
    {
        int id;
        float value;
        juce::String text;
    };
    // Each row is an id, the normalised value asked about and the exact text expected.
    const Case cases[] = {
        { Id::LPOffset, 0.5f, "0 %" },
        { Id::LPOffset, 0.0f, "-100 %" },
        { Id::PitchBendRange, 0.0f, "1" },
        { Id::PitchBendRange, 1.0f, "12" },
        { Id::EQMid, 0.0f, "-inf dB" },
        { Id::EQMid, 0.5f, "0.00 dB" },
        { Id::EQMid, 1.0f, "6 dB" },
        { Id::MainVolume, 1.0f, QVStringHelper::GetPercentFromFactor (1.0f) },
        // The pad's own values, whatever value is asked about: x (PWM) first.
        { Id::OscShape, 0.1f,
          QVStringHelper::GetPercentFromFactor (0.25f) + ", " + QVStringHelper::GetPercentFromFactor (0.75f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.value));
        EXPECT_EQ (editor.getTooltipString (c.id, c.value), c.text);
    }

    // Of the ids checked, only the delay's tempo knob needs no bubble; -1 and kNumParameters,
    // outside the parameter range, still report true.
    EXPECT_FALSE (editor.needsToolTip (Id::DelayTempo));
    for (int id : { -1, 0, (int) Id::DelayHP, kNumParameters })
        EXPECT_TRUE (editor.needsToolTip (id));

    auto* chorus = dynamic_cast<QVParameterComponent*> (editor.getWidget (Id::ChorusFreq));
    auto* osc = dynamic_cast<QVParameterComponent*> (editor.getWidget (Id::OscPWM));
    auto* knob = dynamic_cast<QVParameterComponent*> (editor.getWidget (Id::EQLow));
    // The bubble's vertical offset depends on the widget and, for the chorus pad, on the layout: 2
    // in the default layout and -8 in the small one. The knob and a null widget get 2 in both.
    EXPECT_EQ (editor.getToolTipOffset (osc), -6.0f);
    EXPECT_EQ (editor.getToolTipOffset (chorus), 2.0f);
    EXPECT_EQ (editor.getToolTipOffset (knob), 2.0f);
    editor.setSize (570, 177);
    EXPECT_EQ (editor.getToolTipOffset (chorus), -8.0f);
    EXPECT_EQ (editor.getToolTipOffset (knob), 2.0f);
    EXPECT_EQ (editor.getToolTipOffset (nullptr), 2.0f);
}

TEST (ProductEditor, ADraggedKnobShowsItsValueInABubbleWideEnoughForItsLongestText)
{
    PeakProcessor processor;
    Editor editor (processor, withArchive (defaultArchive()));
    auto* tooltip = editor.getTooltip();
    ASSERT_NE (tooltip, nullptr);

    // Ids chosen for long or varied texts; at values 0, 0.37 and 1 the bubble must show the
    // editor's text and fit it.
    for (int id : { Id::EQLow, Id::DelayHP, Id::LFOAttack, Id::OscAttack })
    {
        SCOPED_TRACE (ParameterNames[id]);
        auto* widget = dynamic_cast<QVParameterComponent*> (editor.getWidget (id));
        for (float v : { 0.0f, 0.37f, 1.0f })
        {
            // A drag as the widgets report it: start, one value, end. The bubble is read between
            // value and end, while it shows.
            editor.paramStartChange (widget, id);
            editor.valueChanged (widget, id, v);
            const auto text = tooltip->getText();
            EXPECT_EQ (text, editor.getTooltipString (id, v));
            // extraWidth is the bubble's width beyond its text, so the text must fit in what
            // remains.
            EXPECT_LE (tooltip->getTextFont().getStringWidthFloat (text),
                       (float) (tooltip->getWidth() - OrvaneTooltip::extraWidth))
                << text;
            editor.paramEndChange (widget, id);
        }
    }
}

TEST (ProductEditor, BackgroundCarriesTheGuideLinesOfEachLayout)
{
    PeakProcessor processor;
    Editor editor (processor, withArchive (noArchive));
    // The plain fill and the route colour of the background image.
    const juce::Colour fill (Editor::backgroundFillColour);
    const juce::Colour route (Editor::routeColour);

    struct Probe
    {
        float x, y;
        bool dark;
    };
    // Default layout: the LFO pad's separators (x 493, 667, 691), the
    // mod-wheel bracket and upper ticks, the route's corner, the EQ brackets.
    const Probe defaultProbes[] = {
        { 493.0f, 180.0f, true },  { 667.0f, 200.0f, true },  { 680.0f, 233.0f, true },
        { 691.0f, 300.0f, true },  { 530.0f, 248.5f, true },  { 520.0f, 219.0f, true },
        { 846.0f, 128.0f, true },  { 480.0f, 180.0f, false }, { 700.0f, 300.0f, false },
    };
    // The default layout is set before the background is read so the image holds its guide lines.
    editor.setSize (1024, 335);
    for (const auto& p : defaultProbes)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (isGuideDark (backgroundAt (editor, p.x, p.y)), p.dark);
    }
    // The route is tan, dashed and runs to the right edge; the bracket ends at the upper tick.
    const auto routeAt = [&] (float x, float y) { return backgroundAt (editor, x, y).getPixelARGB().getRed() > backgroundAt (editor, x, y).getBlue(); };
    EXPECT_TRUE (routeAt (668.5f, 104.0f));
    // The route is dashed, so of two nearby points one falls on a dash; either counts.
    EXPECT_TRUE (routeAt (1022.5f, 104.0f) || routeAt (1019.5f, 104.0f));
    EXPECT_TRUE (routeAt (825.0f, 150.5f) || routeAt (825.0f, 153.5f));
    // A point away from every line must be the fill colour exactly.
    EXPECT_EQ (backgroundAt (editor, 600.0f, 90.0f), fill);

    // Small layout, LFO-filter page: no upper ticks, a split bracket, lower ticks.
    editor.setSize (570, 177);
    // The small layout draws only the current page's guides, so the LFO-filter page is shown
    // first.
    editor.getTabs().radioButtonClick (Editor::lfoFilterPage);
    const Probe lfoProbes[] = {
        { 392.0f, 82.0f, false }, { 392.0f, 109.0f, true }, { 400.0f, 111.5f, true }, { 505.0f, 111.5f, true },
    };
    for (const auto& p : lfoProbes)
    {
        SCOPED_TRACE (juce::String ("small ") + juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (isGuideDark (backgroundAt (editor, p.x, p.y)), p.dark);
    }

    // Osc and master pages: only the framework's background there.
    for (int page : { Editor::oscPage, Editor::masterPage })
    {
        editor.getTabs().radioButtonClick (page);
        // The points that were dark on the LFO-filter page must be light once another page is
        // shown.
        EXPECT_FALSE (isGuideDark (backgroundAt (editor, 392.0f, 109.0f)));
        EXPECT_FALSE (isGuideDark (backgroundAt (editor, 400.0f, 111.5f)));
    }
}

TEST (ProductEditor, TheSmallEffectsPageShowsTheFeedbackArrowsFromTheArchive)
{
    for (bool archive : { false, true })
    {
        PeakProcessor processor;
        Editor editor (processor, withArchive (archive ? defaultArchive() : noArchive));
        // Only the small effects page draws the loop arrows, so that page is shown before
        // sampling.
        editor.setSize (570, 177);
        editor.getTabs().radioButtonClick (Editor::effectsPage);

        // The lower stroke of the loop, stretched into (101, 74, 70, 48).
        const auto plain = backgroundAt (editor, 100.0f, 100.0f);
        for (float x : { 130.0f, 140.0f })
            EXPECT_EQ (backgroundAt (editor, x, 108.5f).getBrightness() < plain.getBrightness() - 0.05f, archive);
    }
}

TEST (ProductEditor, ClosingWithAnOpenPickerADragAndTheBrowserRaisesNoAssertion)
{
    for (bool archive : { false, true })
    {
        SCOPED_TRACE (archive ? "with archive" : "without archive");
        // Collects every assertion raised in its scope, destruction of the editor included.
        AssertionCounter assertions;
        {
            // Everything below is destroyed at the closing brace with a picker open, a knob
            // mid-drag, the browser revealed and the layout changed.
            PeakProcessor processor;
            Editor editor (processor, withArchive (archive ? defaultArchive() : noArchive));
            auto& picker = editor.getNotePicker (Id::DelayLengthMultiplier);
            picker.btnClicked (&picker.getAnchor().button);
            EXPECT_TRUE (picker.isPresented());
            auto* knob = dynamic_cast<QVParameterComponent*> (editor.getWidget (Id::DelayWidth));
            editor.paramStartChange (knob, Id::DelayWidth);
            editor.valueChanged (knob, Id::DelayWidth, 0.3f);
            editor.getPresetController()->getView().revealButtonClicked();
            editor.setSize (570, 177);
            editor.timerCallback();
        }
        EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n").toStdString();
    }
}

// Host automation or a MIDI controller can turn a host-sync switch on while
// the user holds the knob it dims: the host still hears the gesture ended,
// the bubble goes, and the next drag is a whole gesture again. A press on the
// dimmed knob sends nothing, even when it is live again before the drag.
TEST (ProductEditor, AKnobDimmedMidDragStillEndsItsGestureAndItsBubble)
{
    struct Case
    {
        // hasBubble is false for the tempo knob, which needs no tooltip.
        int knob, sync;
        bool hasBubble;
    };
    const Case cases[] = {
        { Id::LFOFrequency, Id::LFOHostSync, true },
        { Id::DelayTempo, Id::DelayHostSync, false },
    };

    PeakProcessor processor;
    Editor editor (processor, withArchive (noArchive));
    auto* tooltip = editor.getTooltip();
    ASSERT_NE (tooltip, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (ParameterNames[c.knob]);
        auto& knob = *editor.getWidget (c.knob);
        auto* parameter = processor.getParameters()[c.knob];
        // Changing a sync switch is the parameter change plus the timer tick that makes the editor
        // apply it.
        const auto syncTo = [&] (float v)
        {
            setParameter (processor, c.sync, v);
            editor.timerCallback();
        };
        // Sync off so the knob is live; the host listener is created after, so the setup's calls
        // are not recorded.
        syncTo (0.0f);
        HostListener host (processor);

        // Press and drag while live, then dim the knob mid-drag.
        knob.mouseDown (widgettest::mouseAt (knob, 10, 10));
        knob.mouseDrag (widgettest::mouseAt (knob, 10, 5));
        EXPECT_EQ (tooltip->isShowing(), c.hasBubble);
        syncTo (1.0f);
        ASSERT_FALSE (knob.isEnabled());
        knob.mouseDrag (widgettest::mouseAt (knob, 10, 0));
        knob.mouseUp (widgettest::mouseAt (knob, 10, 0));
        // The gesture dimmed halfway must still reach the host as one begin, one value and one
        // end.
        EXPECT_EQ (host.kindsFor (c.knob), juce::StringArray ({ "begin", "value", "end" }));
        EXPECT_FALSE (tooltip->isShowing());

        // Cleared so the next phase is judged on its own calls.
        host.calls.clear();
        const float before = parameter->getValue();
        // Pressed while dimmed, then made live before the drag: the press started no gesture, so
        // nothing may be sent and the value stays.
        knob.mouseDown (widgettest::mouseAt (knob, 10, 10));
        syncTo (0.0f);
        ASSERT_TRUE (knob.isEnabled());
        knob.mouseDrag (widgettest::mouseAt (knob, 10, 9));
        knob.mouseDrag (widgettest::mouseAt (knob, 10, 0));
        knob.mouseUp (widgettest::mouseAt (knob, 10, 0));
        EXPECT_TRUE (host.kindsFor (c.knob).isEmpty()) << host.calls.joinIntoString (" | ").toStdString();
        EXPECT_EQ (parameter->getValue(), before);

        // A fresh press, drag and release after that must again give one whole gesture.
        widgettest::pressDragRelease (knob, { 10, 10 }, { { 10, 0 } });
        EXPECT_EQ (host.kindsFor (c.knob), juce::StringArray ({ "begin", "value", "end" }));
        EXPECT_FALSE (tooltip->isShowing());
    }
}

// Every bubble of a dragged control stays inside the window in both layouts;
// one that would cross an edge is moved back only as far as needed, and its
// arrow still points at the middle of its control.
TEST (ProductEditor, TooltipBubblesStayInsideTheWindowMovedAsLittleAsNeeded)
{
    PeakProcessor processor;
    Editor editor (processor, withArchive (defaultArchive()));
    auto* tooltip = editor.getTooltip();
    ASSERT_NE (tooltip, nullptr);
    auto& content = editor.getContent();

    // Where the bubble of a control ends up: its bounds and whether it had to move.
    struct Shown
    {
        juce::Rectangle<int> bubble;
        float arrowX = 0.0f, targetX = 0.0f;
    };
    // Starting a change shows the bubble; its bounds, its arrow's x and the widget's centre x are
    // read in content coordinates, then the change is ended so the bubble goes.
    const auto present = [&] (juce::Component& widget, int id)
    {
        auto* w = dynamic_cast<QVParameterComponent*> (&widget);
        editor.paramStartChange (w, id);
        Shown shown { tooltip->getBounds(), (float) tooltip->getX() + tooltip->getArrowCentreX(),
                      content.getLocalArea (&widget, widget.getLocalBounds()).toFloat().getCentreX() };
        editor.paramEndChange (w, id);
        return shown;
    };

    for (int width : { 1024, 570 })
    {
        editor.setSize (width, width == 1024 ? 335 : 177);
        // The window is the content's own bounds, which every bubble must lie within.
        const auto window = content.getLocalBounds();
        SCOPED_TRACE (width);

        for (auto [widget, page] : widgetsOf (editor))
        {
            // Only controls that are dragged show a value bubble; buttons and switches are
            // skipped, as are ids that need no tooltip.
            const bool dragged = dynamic_cast<QVImageKnob*> (widget) != nullptr || dynamic_cast<QVSlider*> (widget) != nullptr
                                 || dynamic_cast<OrvaneXYPad*> (widget) != nullptr || dynamic_cast<OrvaneADSR*> (widget) != nullptr;
            const int id = idsOf (*widget).front();
            if (! dragged || ! editor.needsToolTip (id))
                continue;
            SCOPED_TRACE (ParameterNames[id]);

            const auto shown = present (*widget, id);
            EXPECT_TRUE (window.contains (shown.bubble)) << shown.bubble.toString();
            // Moved sideways only when centred it would cross an edge, and then
            // only until it touches that edge.
            const float centredX = shown.targetX - (float) shown.bubble.getWidth() / 2.0f;
            if (std::abs ((float) shown.bubble.getX() - centredX) > 1.0f)
            {
                EXPECT_TRUE (shown.bubble.getX() == 0 || shown.bubble.getRight() == window.getRight())
                    << shown.bubble.toString();
            }
            EXPECT_NEAR (shown.arrowX, shown.targetX, 1.0f);
        }
    }

    // The controls whose bubbles had to move: the envelope's long text at the
    // right edge of the small layout, the top row of the full layout (faders
    // and pads), the LFO depth knobs at the top of the small one.
    struct Extreme
    {
        int width, id;
        int left, top, right; // -1: not checked
    };
    // Each row gives the width, the id, and the expected left, top and right of its bubble; -1
    // leaves a side unchecked.
    const Extreme extremes[] = {
        { 1024, Id::RotationFreqX, -1, 0, -1 },
        { 1024, Id::LFOPWM, -1, 0, -1 },
        { 570, Id::OscAttack, -1, -1, 570 },
        { 570, Id::LFOToLP, -1, 0, -1 },
    };
    for (const auto& e : extremes)
    {
        SCOPED_TRACE (juce::String (e.width) + " " + ParameterNames[e.id]);
        editor.setSize (e.width, e.width == 1024 ? 335 : 177);
        const auto shown = present (*editor.getWidget (e.id), e.id);
        if (e.left >= 0)
        {
            EXPECT_EQ (shown.bubble.getX(), e.left);
        }
        if (e.top >= 0)
        {
            EXPECT_EQ (shown.bubble.getY(), e.top);
        }
        if (e.right >= 0)
        {
            EXPECT_EQ (shown.bubble.getRight(), e.right);
        }
    }
}

// The small layout moves the LFO's note picker up to stay in the window; its
// arrow stays at the height of the note button it points at.
TEST (ProductEditor, TheMovedNotePickerStillPointsAtItsButton)
{
    PeakProcessor processor;
    Editor editor (processor, withArchive (defaultArchive()));
    // Sync on so the LFO picker is enabled and opens.
    setParameter (processor, Id::LFOHostSync, 1.0f);
    editor.timerCallback();
    auto& picker = editor.getNotePicker (Id::LFOLengthMultiplier);
    auto& anchor = picker.getAnchor();

    for (int width : { 1024, 570 })
    {
        SCOPED_TRACE (width);
        editor.setSize (width, width == 1024 ? 335 : 177);
        editor.getTabs().radioButtonClick (Editor::lfoFilterPage);
        picker.btnClicked (&anchor.button);
        ASSERT_TRUE (picker.isPresented());
        if (width == 570)
        {
            // In the small layout the picker sits more than 8 points above the button that opens
            // it.
            EXPECT_LT (picker.getY(), anchor.getY() - 8) << "moved up";
        }

        // One point above the anchor's top, whatever the move, and at the
        // side the picker opens to.
        const auto arrow = picker.getArrowBounds();
        ASSERT_FALSE (arrow.isEmpty());
        // Whatever the move, the arrow's top is one point above the anchor's top, measured in the
        // picker's parent's coordinates.
        EXPECT_EQ ((float) picker.getY() + arrow.getY(), (float) anchor.getY() - 1.0f);
        // The arrow touches the picker's right edge exactly when the picker opens to the left.
        EXPECT_EQ (arrow.getRight() == (float) picker.getWidth(), picker.opensToTheLeft);

        // Drawn there: the arrow's blue at its middle.
        const auto image = picker.createComponentSnapshot (picker.getLocalBounds(), true, 1.0f);
        const auto middle = image.getPixelAt ((int) arrow.getCentreX(), (int) arrow.getCentreY());
        // The arrow is blue: at its middle the blue channel must exceed the red by more than 60.
        EXPECT_GT ((int) middle.getBlue() - (int) middle.getRed(), 60) << middle.toDisplayString (true);
        picker.dismiss();
    }
}

// The preset strip's arrows: art of 80 x 80 pixels shown at 40 x 40 points
// from the top of each 32-point end square, the chevron in the middle of the
// square, where the title line is, with or without the archive.
TEST (ProductEditor, PresetStripArrowsAreSharpAndCentredOnTheTitleLine)
{
    for (bool archive : { true, false })
    {
        SCOPED_TRACE (archive ? "with archive" : "without archive");
        PeakProcessor processor;
        Editor editor (processor, withArchive (archive ? defaultArchive() : noArchive));
        // The preset strip holds the previous and next buttons whose art is checked below.
        auto& strip = editor.getPresetController()->getView().revealButton;
        const auto& settings = strip.getSettings();
        EXPECT_EQ (settings.arrowWidth, 40.0f);
        EXPECT_EQ (settings.arrowHeight, 40.0f);
        for (const auto* art : { &settings.prevNormal, &settings.prevPressed, &settings.prevDisabled,
                                 &settings.nextNormal, &settings.nextPressed, &settings.nextDisabled })
        {
            EXPECT_EQ (art->getWidth(), 80);
            EXPECT_EQ (art->getHeight(), 80);
        }

        ASSERT_EQ (strip.getHeight(), 32);
        for (auto* button : { &strip.prevButton, &strip.nextButton })
        {
            // The drawn chevron: alpha-weighted middle and lowest row.
            const auto image = button->createComponentSnapshot (button->getLocalBounds(), true, 1.0f);
            // An alpha-weighted centroid of the drawn pixels gives the chevron's middle, and the
            // last row with any visible pixel gives its lowest point.
            double sum = 0.0, sx = 0.0, sy = 0.0;
            int lowest = -1;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (const float a = image.getPixelAt (x, y).getFloatAlpha(); a > 0.1f)
                    {
                        sum += a;
                        sx += a * (x + 0.5);
                        sy += a * (y + 0.5);
                        lowest = y;
                    }
            ASSERT_GT (sum, 0.0);
            // 16 is the middle of the 32-point end square on both axes.
            EXPECT_NEAR (sx / sum, 16.0, 1.0);
            EXPECT_NEAR (sy / sum, 16.0, 1.0);
            // Every visible pixel must lie above row 24 of the 32-point square.
            EXPECT_LT (lowest, 24) << "clear of the panel's lower border";
        }
    }
}

namespace
{
// WCAG relative luminance and contrast ratio.
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        // Each 8-bit channel is scaled to 0 to 1 and linearised, with a linear part below 0.03928
        // and a power curve above.
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    // Lighter plus 0.05 over darker plus 0.05, so the ratio runs from 1 for equal colours to 21
    // for black on white.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
} // namespace

// Without the archive the knobs are plain discs: opaque, so that the guide
// lines behind the filter knobs do not show through, and the delay's tempo
// number reads on its face (WCAG 4.5:1 at least) without touching its
// pointer at any position.
TEST (ProductEditor, WithoutArchiveKnobFacesAreOpaqueAndTheTempoReads)
{
    PeakProcessor processor;
    Editor editor (processor, withArchive (noArchive));
    editor.setSize (1024, 335);

    for (int id : { Id::HPFreq, Id::LPFreq, Id::DelayTempo })
    {
        SCOPED_TRACE (ParameterNames[id]);
        auto& knob = *editor.getWidget (id);
        // The knob's snapshot; the check below assumes a square knob with its centre at (r, r).
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
        const float r = (float) knob.getWidth() / 2.0f;
        // Every pixel whose centre is more than 1.5 inside the rim must be fully opaque; the outer
        // band may be antialiased.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (std::hypot (x + 0.5f - r, y + 0.5f - r) < r - 1.5f)
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
                }
    }

    auto& delay = *editor.getWidget (Id::DelayTempo);
    ASSERT_TRUE (delay.isEnabled());
    // Values spread over the knob's whole travel so the number is checked against the pointer at
    // each position.
    for (float v : { 0.0f, 1.0f / 6.0f, 0.5f, 5.0f / 6.0f, 1.0f })
    {
        SCOPED_TRACE (v);
        setParameter (processor, Id::DelayTempo, v);
        editor.timerCallback();
        const auto withNumber = delay.createComponentSnapshot (delay.getLocalBounds(), true, 1.0f);
        delay.setEnabled (false); // a disabled delay knob shows no number
        const auto face = delay.createComponentSnapshot (delay.getLocalBounds(), true, 1.0f);
        delay.setEnabled (true);

        // The number's pixels are where the two pictures differ; the pointer
        // and the ring are what is dark on the face.
        double best = 0.0;
        int textPixels = 0, touching = 0;
        for (int y = 0; y < face.getHeight(); ++y)
            for (int x = 0; x < face.getWidth(); ++x)
            {
                // A pixel that differs between the two snapshots belongs to the number; its
                // contrast is taken against the face below it.
                const auto t = withNumber.getPixelAt (x, y), b = face.getPixelAt (x, y);
                if (t == b)
                    continue;
                ++textPixels;
                best = juce::jmax (best, contrast (t, b));
                // The 3 by 3 neighbourhood on the face, clamped at the edges; any opaque pixel
                // darker than 0.6 there is part of the pointer or the ring and counts as touching.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const auto near = face.getPixelAt (juce::jlimit (0, face.getWidth() - 1, x + dx),
                                                           juce::jlimit (0, face.getHeight() - 1, y + dy));
                        if (near.getAlpha() == 255 && near.getBrightness() < 0.6f)
                            ++touching;
                    }
            }
        EXPECT_EQ (touching, 0) << "the number touches the pointer or the ring";
        // More than 20 differing pixels shows that a number was drawn at all.
        EXPECT_GT (textPixels, 20);
        EXPECT_GE (best, 4.5);
    }
}

TEST (ProductEditor, PresetMessagesAndTheOwnFileBrowserLiveInsideTheEditorAndGoWithIt)
{
    // Reports no native dialog, so the editor must use its own file browser.
    class NoSystemDialogs : public PresetFileDialogs
    {
    public:
        using PresetFileDialogs::PresetFileDialogs;
        bool hasNativeDialog() const override { return false; }
    };

    for (const auto& size : { juce::Point<int> (1024, 335), juce::Point<int> (570, 177) })
    {
        SCOPED_TRACE (size.toString());
        AssertionCounter assertions;
        PeakProcessor processor;
        // SafePointers turn null when their components are deleted, which is checked after the
        // editor's scope ends.
        juce::Component::SafePointer<juce::Component> message, files;
        {
            auto options = withArchive (noArchive);
            // Started in a folder of the test's own, not in the home folder.
            options.makeDialogs = [] { return std::make_unique<NoSystemDialogs> (sandboxRoots().userData); };
            Editor editor (processor, options);
            editor.setSize (size.x, size.y);
            auto& controller = *editor.getPresetController();
            auto& view = controller.getView();

            // A failed import while the browser is closed: the message is a
            // child of the editor, inside it, with room for its box.
            controller.importFile (juce::File ("/nonexistent/Sound.tamropreset"));
            ASSERT_TRUE (view.isMessageShown());
            EXPECT_FALSE (view.isOpen());
            EXPECT_EQ (view.message.getParentComponent(), &editor);
            EXPECT_TRUE (editor.getLocalBounds().contains (view.message.getBounds()));
            EXPECT_GE (view.message.getWidth(), 250);
            EXPECT_GE (view.message.getHeight(), 120);

            // Load opens the browser's own file browser inside the browser,
            // or in the small layout, where the browser is too low for its
            // file list, over the whole editor.
            view.revealButtonClicked();
            view.panelImportClicked();
            // In the small layout the file browser becomes a child of the editor, inset 4 points
            // from its edges.
            if (editor.isSmallLayout())
            {
                EXPECT_EQ (view.fileBrowser.getParentComponent(), &editor);
                EXPECT_EQ (view.fileBrowser.getBounds(), editor.getLocalBounds().reduced (4));
            }
            else
            {
                EXPECT_EQ (view.fileBrowser.getParentComponent(), &view);
            }
            EXPECT_NE (view.fileBrowser.getBrowser(), nullptr);
            // The last child is drawn on top, so the message stays above the file browser.
            EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), &view.message)
                << "the message stays in front";
            // Neither the message nor the browser may be modal.
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
            editor.timerCallback();
            message = &view.message;
            files = &view.fileBrowser;
        }
        // Both went with the editor when its scope ended.
        EXPECT_EQ (message.getComponent(), nullptr);
        EXPECT_EQ (files.getComponent(), nullptr);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n").toStdString();
    }
}
