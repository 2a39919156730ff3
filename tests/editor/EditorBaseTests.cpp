/*
 * Tests the editor base on a small TestEditor over a PeakProcessor, mostly by calling its timer
 * tick and mouse handlers directly instead of waiting on a message loop, so each step happens at a
 * known moment. Layout, centring and painting are checked at fixed sizes. Meters, tooltip fades
 * and pulled parameter values are checked per tick. Gestures are checked through a HostListener
 * that records, in order, every begin, value and end call the host receives. The rest finds the
 * asset archive in a sandbox, and opens and closes the real plug-in editor and an OpenGL one while
 * counting JUCE assertions.
 */
#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "engine/JSParameterBlock.h"
#include "engine/TempoSync.h"
#include "toolkit/OrvaneADSR.h"
#include "toolkit/OrvanePopupList.h"
#include "toolkit/OrvaneXYPad.h"
#include "toolkit/QVCheckbox.h"
#include "toolkit/QVSlider.h"
#include "toolkit/QVStringHelper.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <thread>

using namespace editortest;
using widgettest::mouseAt;
using widgettest::pressDragRelease;

namespace
{
// A path that does not exist, so editors built with it have no archive to load.
const juce::File noArchive ("/nonexistent/Assets.qva");

// Changes of the tooltip's alpha over n direct timer ticks.
std::vector<float> alphasOverTicks (QVTooltip& tooltip, int n)
{
    std::vector<float> alphas;
    for (int i = 0; i < n; ++i)
    {
        tooltip.timerCallback();
        alphas.push_back (tooltip.getAlpha());
    }
    return alphas;
}

// The machine-wide product folder inside a sandbox root, with the archive
// copied in when wanted.
juce::File sharedFolderIn (const juce::File& root)
{
    // Only builds the path; nothing is created or copied here, so callers make the folders and put
    // the archive in place themselves.
    return root.getChildFile ("Quorvanda").getChildFile ("Tamro");
}
} // namespace

TEST (EditorBase, LayoutFollowsTheWidth)
{
    struct Case
    {
        int width;
        const char* layout;
        juce::Point<float> designSize;
        bool tabBarVisible;
        bool allPagesVisible;
    };
    // Widths 1000 and 1001 bracket the switch: up to 1000 the small layout shows the tab bar and
    // only the first page, and from 1001 the default layout shows all pages and hides the tabs.
    const Case cases[] = {
        { 1000, "small", { 570, 177 }, true, false },
        { 1001, "default", { 1024, 335 }, false, true },
    };

    PeakProcessor processor;
    TestEditor editor (processor, noArchive);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // Cleared per case so the check below sees only the layout picked by this one setSize.
        editor.layouts.clear();
        editor.setSize (c.width, 400);

        EXPECT_EQ (editor.layouts, juce::StringArray (c.layout));
        EXPECT_EQ (editor.getDesignSize(), c.designSize);
        EXPECT_EQ (editor.getTabs().isVisible(), c.tabBarVisible);
        EXPECT_TRUE (editor.pages[0]->isVisible());
        EXPECT_EQ (editor.pages[1]->isVisible(), c.allPagesVisible);
        EXPECT_EQ (editor.pages[2]->isVisible(), c.allPagesVisible);
        // Page 1 fills the content in both layouts, even while it is hidden.
        EXPECT_EQ (editor.pages[1]->getBounds(), editor.getContent().getLocalBounds());
    }
}

TEST (EditorBase, ContentIsCentredWithEdgesRoundedToEven)
{
    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    // With the 1024 x 335 design size, x0 = (1200 - 1024) / 2 = 88 and y0 = (400 - 335) / 2 =
    // 32.5.
    editor.setSize (1200, 400);

    // x0 = 88, y0 = 32.5 -> 32, bottom 367.5 -> 368.
    EXPECT_EQ (editor.getContent().getBounds(), juce::Rectangle<int> (88, 32, 1024, 336));
    // The strip at the bottom right of the content, the browser inside it.
    auto& view = editor.getPresetController()->getView();
    EXPECT_EQ (view.revealButton.getBounds(), juce::Rectangle<int> (739, 303, 282, 32));
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (790, 37, 322, 325));
}

TEST (EditorBase, PaintShowsThePreRenderedBackgroundCentred)
{
    PeakProcessor processor;
    TamroAudioProcessorEditor editor (processor, withArchive (noArchive));
    editor.setSize (1200, 400);
    // The content spans x 88 to 1112 and y 32 to 368, so each sample below lies just inside or
    // just outside one of its edges.
    const auto image = widgettest::snapshotOf (editor);

    // Outside the content the editor's own colour, inside it the renderer's fill.
    EXPECT_EQ (image.getPixelAt (40, 200), editor.getBackgroundColour());
    EXPECT_EQ (image.getPixelAt (600, 15), editor.getBackgroundColour());
    EXPECT_EQ (image.getPixelAt (108, 207), juce::Colour (TamroAudioProcessorEditor::backgroundFillColour));
    EXPECT_EQ (image.getPixelAt (100, 45), juce::Colour (TamroAudioProcessorEditor::backgroundFillColour));
    EXPECT_EQ (image.getPixelAt (500, 360), juce::Colour (TamroAudioProcessorEditor::backgroundFillColour));
    EXPECT_EQ (image.getPixelAt (1105, 100), juce::Colour (TamroAudioProcessorEditor::backgroundFillColour));
    EXPECT_EQ (image.getPixelAt (1118, 100), editor.getBackgroundColour());
}

TEST (EditorBase, WithoutArchiveTheTabsKeepASizeAndSwitchPages)
{
    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    editor.setSize (1000, 335);

    auto& tabs = editor.getTabs();
    ASSERT_EQ (tabs.getNumTabs(), TestEditor::numPages);
    // The nominal tab size, 5 points apart.
    const int w = (int) OrvaneTabs::nominalWidth, h = (int) OrvaneTabs::nominalHeight;
    ASSERT_GT (w, 0);
    ASSERT_GT (h, 0);
    EXPECT_EQ (tabs.getTab (1).button->getBounds(), juce::Rectangle<int> (w + 5, 0, w, h));
    // Three tabs with two 5-point gaps give w + 5 + w + 5 + w = 3w + 10.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (16, 6, 3 * w + 10, h));

    // A click on the second tab shows its page alone.
    auto& button = *tabs.getTab (1).button;
    // Pressed and released at the same point straight on the button, which counts as a click with
    // no message loop.
    button.mouseDown (mouseAt (button, 5, 5));
    button.mouseUp (mouseAt (button, 5, 5));

    EXPECT_EQ (tabs.getSelectedIndex(), 1);
    EXPECT_FALSE (editor.pages[0]->isVisible());
    EXPECT_TRUE (editor.pages[1]->isVisible());
    EXPECT_FALSE (editor.pages[2]->isVisible());
}

TEST (EditorBase, MetersShowPeaksInDecibelsAndFallOneDecibelPerTick)
{
    struct Case
    {
        float previous, peak, expected;
    };
    // Worked values: 20 log10(2) = 6.0206 dB, and a peak of 0.00001 gives exactly -100 dB, the
    // floor. With 0 dB shown, a 0.5 peak (-6.02 dB) sits below the one-decibel fall, so the meter
    // shows -1 dB.
    const Case cases[] = {
        { -100.0f, 0.0f, -100.0f },
        { -100.0f, 0.00001f, -100.0f },
        { -100.0f, 1.0f, 0.0f },
        { -100.0f, 2.0f, 6.0206f },
        { 0.0f, 0.0f, -1.0f },
        { 0.0f, 0.5f, -1.0f },     // -6 dB is more than a tick's fall away
        { -10.0f, 0.5f, -6.0206f }, // a higher peak shows at once
    };

    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    auto& meters = editor.getMeters();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.previous) + " dB, peak " + juce::String (c.peak));
        meters.left.level = c.previous;
        meters.right.level = -100.0f;
        // The right peak of 1.0 should always read 0 dB, whatever the left case is.
        processor.raise (c.peak, 1.0f);
        editor.timerCallback();
        EXPECT_NEAR (meters.left.level, c.expected, 1e-4);
        EXPECT_NEAR (meters.right.level, 0.0f, 1e-4);
        // The tick took the peaks.
        EXPECT_EQ (processor.getPeakLeft(), 0.0f);
        EXPECT_EQ (processor.getPeakRight(), 0.0f);
    }

    // From 0 dB, silence reaches -100 dB after 100 ticks and stays there.
    meters.left.level = 0.0f;
    // No raise here, and the last tick already cleared the peaks, so each tick lowers the level by
    // one decibel from 0 dB: 99 ticks reach -99.
    for (int i = 0; i < 99; ++i)
        editor.timerCallback();
    EXPECT_NEAR (meters.left.level, -99.0f, 1e-3);
    editor.timerCallback();
    editor.timerCallback();
    // The 100th tick reaches -100 and the 101st leaves it clamped there.
    EXPECT_EQ (meters.left.level, -100.0f);
}

TEST (EditorBase, TheTimerPullsValuesSetOnAnotherThread)
{
    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    auto* parameter = processor.getParameters()[TestEditor::knobId];

    std::thread automation ([parameter] { parameter->setValueNotifyingHost (0.3f); });
    // Joined first, so the value is certainly written before the checks; the knob must still show
    // the old value because widgets change only on the editor's tick.
    automation.join();
    EXPECT_NE (editor.knob.getValue(), 0.3f);

    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.knob.getValue(), 0.3f);
}

TEST (EditorBase, PresetStateRoundTripsThroughTheEditorAndAChangeRefreshesWidgets)
{
    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    auto* parameter = processor.getParameters()[TestEditor::knobId];

    parameter->setValueNotifyingHost (0.25f);
    const auto saved = editor.getCurrentPresetState();
    ASSERT_NE (saved, nullptr);
    // The saved state is exactly kStateSize bytes.
    EXPECT_EQ ((int) saved->getSize(), TamroAudioProcessor::kStateSize);

    parameter->setValueNotifyingHost (0.75f);
    editor.setCurrentPresetState (saved->getData(), (int) saved->getSize());
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.25f);

    // The processor's change message refreshes the widgets at once.
    EXPECT_NE (editor.knob.getValue(), 0.25f);
    // Delivered at once on this thread, so the refresh can be checked on the very next line.
    processor.sendSynchronousChangeMessage();
    EXPECT_FLOAT_EQ (editor.knob.getValue(), 0.25f);
    // This editor serves as its own main component and as the parent of the preset button.
    EXPECT_EQ (editor.getMainComponent(), &editor);
    EXPECT_EQ (editor.getParentComponentForPresetButton(), &editor);
}

TEST (EditorBase, EveryWidgetKindSendsGesturesToTheHostInOrder)
{
    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    auto& page = *editor.pages[0];

    OrvaneSlider slider;
    OrvaneCheckbox checkbox;
    OrvaneXYPad pad;
    OrvaneADSR adsr;
    OrvanePopupList popup;
    slider.init (ParameterId::RotationFreqX, &editor, nullptr, QVPlacement::Bottom, "FREQ X", false);
    checkbox.init (ParameterId::LegatoMode, &editor, nullptr, "LEGATO", QVPlacement::Left);
    pad.init (ParameterId::OscPWM, ParameterId::OscShape, &editor, nullptr, "PWM", "SHAPE");
    adsr.setUp (ParameterId::OscAttack, ParameterId::OscDecay, ParameterId::OscSustain, ParameterId::OscRelease,
                &editor, nullptr, juce::Colour (0xff4c4e51));
    popup.init (ParameterId::LFOLengthMultiplier, &page, &editor, nullptr);
    for (auto* c : std::initializer_list<juce::Component*> { &slider, &checkbox, &pad, &adsr, &popup.getAnchor() })
        page.addAndMakeVisible (c);
    slider.setBounds (200, 20, 32, 113);
    checkbox.setBounds (300, 20, 32, 32);
    pad.setBounds (400, 20, 150, 150);
    adsr.setBounds (560, 20, 334, 146);
    popup.getAnchor().setBounds (20, 200, 34, 20);
    popup.updatePopupBounds();
    // Lets the new widgets take the processor's current values before any edit.
    editor.timerCallback();

    auto* sustain = processor.getParameters()[ParameterId::OscSustain];
    // Puts the envelope where the press at (33, 50) in the ADSR case below lands on the decay
    // corner, which moves decay and sustain together.
    sustain->setValue (0.5f);
    for (int id : { ParameterId::OscAttack, ParameterId::OscDecay, ParameterId::OscRelease })
        processor.getParameters()[id]->setValue (0.1f);
    editor.timerCallback();

    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::vector<int> ids;
    };
    // Each case is a single edit through that widget's own mouse or click handling, paired with
    // the parameters it must report.
    const Case cases[] = {
        { "knob", [&] { pressDragRelease (editor.knob, { 20, 20 }, { { 20, 10 }, { 20, 0 } }); }, { TestEditor::knobId } },
        { "slider", [&] { pressDragRelease (slider, { 16, 60 }, { { 16, 40 } }); }, { ParameterId::RotationFreqX } },
        { "checkbox",
          [&] {
              auto& b = checkbox.getButton();
              b.mouseDown (mouseAt (b, 16, 16));
              b.mouseUp (mouseAt (b, 16, 16));
          },
          { ParameterId::LegatoMode } },
        { "XY pad", [&] { pressDragRelease (pad, { 75, 75 }, { { 90, 60 } }); }, { ParameterId::OscPWM, ParameterId::OscShape } },
        { "ADSR decay corner", [&] { pressDragRelease (adsr, { 33, 50 }, { { 42, 40 } }); },
          { ParameterId::OscDecay, ParameterId::OscSustain } },
        { "note picker",
          [&] {
              popup.btnClicked (&popup.getAnchor().button);
              auto& b = popup.getChoices().getSlot (3).button;
              b.mouseDown (mouseAt (b, 2, 2));
              b.mouseUp (mouseAt (b, 2, 2));
          },
          { ParameterId::LFOLengthMultiplier } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh listener per case, so calls holds only what this edit sent.
        HostListener host (processor);
        c.edit();
        ASSERT_FALSE (host.calls.isEmpty());

        for (int id : c.ids)
        {
            SCOPED_TRACE (id);
            const auto kinds = host.kindsFor (id);
            // At least a begin, one value and an end; the whole call list is printed on failure.
            ASSERT_GE (kinds.size(), 3) << host.calls.joinIntoString (" | ").toStdString();
            EXPECT_EQ (kinds[0], "begin");
            EXPECT_EQ (kinds[kinds.size() - 1], "end");
            for (int k = 1; k < kinds.size() - 1; ++k)
                EXPECT_EQ (kinds[k], "value");
        }
        // Nothing about other parameters.
        int total = 0;
        // The per-parameter counts must add up to every call, so no call concerned any other
        // parameter.
        for (int id : c.ids)
            total += host.kindsFor (id).size();
        EXPECT_EQ (total, host.calls.size());
    }

    // The picker sent a fifth per step: note 3 is 0.6.
    EXPECT_FLOAT_EQ (processor.getParameters()[ParameterId::LFOLengthMultiplier]->getValue(), 0.6f);
}

TEST (EditorBase, TheNotePickerShowsTheLengthTheEnginePlaysForHostValues)
{
    PeakProcessor processor;
    TestEditor editor (processor, defaultArchive());
    const int id = ParameterId::DelayLengthMultiplier;
    OrvanePopupList popup;
    popup.init (id, editor.pages[0].get(), &editor, &editor.getAssets());
    editor.pages[0]->addAndMakeVisible (popup.getAnchor());
    auto* parameter = processor.getParameters()[id];

    // Built from the engine's tables so the conversion below is the one the engine applies.
    JSParameter range {};
    range.min.f = ParameterMinValues[id];
    range.max.f = ParameterMaxValues[id];
    range.type = ParameterTypeMap[id];

    // Host values from 0 to 1 in 101 steps of 0.01.
    for (int k = 0; k <= 100; ++k)
    {
        const float v = (float) k * 0.01f;
        SCOPED_TRACE (v);
        parameter->setValueNotifyingHost (v);
        editor.timerCallback();

        // The shown note is the slot whose off image the anchor now draws; the last matching slot
        // wins, and -1 means that no slot matched.
        int shown = -1;
        for (int note = 0; note < OrvanePopupList::numNotes; ++note)
            if (popup.getAnchor().button.normalImage == popup.getChoices().getSlot (note).button.offImage)
                shown = note;
        EXPECT_EQ (shown, lengthMultiplierIndex (jspRealFromNormalised (range, v).f));
    }
}

TEST (EditorBase, NestedGesturesReachTheHostOnceAndAClosedEditorEndsOpenOnes)
{
    PeakProcessor processor;
    HostListener host (processor);
    {
        TestEditor editor (processor, noArchive);
        // The inner begin and end pairs reach the host only once, a surplus end is dropped, and
        // destroying the editor closes the gesture still open on 13.
        editor.paramStartChange (&editor.knob, 12);
        editor.paramStartChange (&editor.knob, 12);
        editor.valueChanged (&editor.knob, 12, 0.5f);
        editor.paramEndChange (&editor.knob, 12);
        editor.paramEndChange (&editor.knob, 12);
        editor.paramEndChange (&editor.knob, 12); // one too many: ignored
        editor.paramStartChange (&editor.knob, 13); // the editor closes mid-drag
    }
    EXPECT_EQ (host.calls, juce::StringArray ({ "begin 12", "value 12 0.5", "end 12", "begin 13", "end 13" }));
}

TEST (EditorBase, NoPartOfTheEditorStaysModalPastATimerTick)
{
    // JUCE's plug-in wrapper puts off deleting an editor that the host
    // closes while a modal component is up. Should a part ever go modal (a
    // label being edited, say), the next tick ends that, also while the
    // editor closes; a modal component outside the editor is left alone.
    PeakProcessor processor;
    juce::Label inside, outside;
    {
        TestEditor editor (processor, noArchive);
        editor.getContent().addAndMakeVisible (inside);
        inside.enterModalState (false);
        outside.enterModalState (false);
        ASSERT_TRUE (inside.isCurrentlyModal (false));
        editor.timerCallback();
        EXPECT_FALSE (inside.isCurrentlyModal (false));
        EXPECT_TRUE (outside.isCurrentlyModal (false));
        outside.exitModalState (0);
    }
    // Nothing stays modal after the editor is gone, including the label left inside it.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (EditorBase, IdsOfNoParameterAndBadValuesNeverReachTheHost)
{
    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    HostListener host (processor);

    // Ids below 0 and from kNumParameters up name no parameter: they send nothing, read as 0 and
    // give an empty string.
    for (int id : { -2, -1, kNumParameters, 1000 })
    {
        SCOPED_TRACE (id);
        editor.paramStartChange (&editor.knob, id);
        editor.valueChanged (&editor.knob, id, 0.5f);
        editor.paramEndChange (&editor.knob, id);
        EXPECT_EQ (editor.currentValueForParamId (id), 0.0f);
        EXPECT_EQ (editor.defaultValueForParamId (id), 0.0f);
        EXPECT_EQ (editor.getStringValue (id), juce::String());
    }
    EXPECT_TRUE (host.calls.isEmpty()) << host.calls.joinIntoString (" | ").toStdString();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Out-of-range values are clamped into 0 to 1. NaN becomes 0, +inf becomes 1 and -inf becomes
    // 0, as the expected list shows.
    for (float v : { 1.5f, -0.5f, nan, inf, -inf, 0.25f })
        editor.valueChanged (&editor.knob, 12, v);
    EXPECT_EQ (host.calls, juce::StringArray ({ "value 12 1", "value 12 0", "value 12 1", "value 12 0", "value 12 0.25" }));
    EXPECT_FLOAT_EQ (editor.currentValueForParamId (12), 0.25f);
    EXPECT_FLOAT_EQ (editor.defaultValueForParamId (12), ParameterDefaultValues[12]);
}

TEST (EditorBase, ABeginningEditorWithoutTooltipStillSendsGestures)
{
    PeakProcessor processor;
    // false skips completeConstruction, so the tooltip is null.
    TestEditor editor (processor, noArchive, false);
    ASSERT_EQ (editor.getTooltip(), nullptr);
    HostListener host (processor);

    pressDragRelease (editor.knob, { 20, 20 }, { { 20, 10 } });
    // Called with no tooltip; the gesture list must still be exactly begin, value, end.
    editor.presentTooltip (&editor.knob, 12);

    EXPECT_EQ (host.kindsFor (12), juce::StringArray ({ "begin", "value", "end" }));
}

TEST (EditorBase, TooltipSitsAboveTheDraggedWidgetAndFades)
{
    PeakProcessor processor;
    TestEditor editor (processor, defaultArchive());
    // At the design size the content starts at (0, 0), so page coordinates are the content's.
    editor.setSize (1024, 335);
    auto* tooltip = editor.getTooltip();
    ASSERT_NE (tooltip, nullptr);

    editor.paramStartChange (&editor.knob, 12);
    editor.valueChanged (&editor.knob, 12, 0.5f);

    EXPECT_EQ (tooltip->getParentComponent(), &editor.getContent());
    EXPECT_TRUE (tooltip->isShowing());
    EXPECT_EQ (tooltip->getText(), QVStringHelper::GetPercentFromFactor (0.5f));
    const auto b = tooltip->getBounds();
    EXPECT_EQ (b.getHeight(), OrvaneTooltip::bubbleHeight);
    // Centred over the 40 x 40 knob at (100, 100) of the first page, 2 points above it.
    EXPECT_NEAR (b.getCentreX(), 120, 1);
    // The knob's top is at y 100, so the bubble's bottom is at 98.
    EXPECT_EQ (b.getBottom(), 100 - 2);
    // The widest text fits the bubble in the font that draws it.
    EXPECT_LE (tooltip->getTextFont().getStringWidthFloat (editor.getLongestTooltipString (12)),
               (float) b.getWidth() - OrvaneTooltip::extraWidth);

    // Ten ticks to full alpha, then on to level 1.5. JUCE keeps alpha in 1/255 steps.
    const float alphaStep = 1.0f / 255.0f;
    // The numbers fit a level that moves 0.1 per tick, with alpha being that level capped at 1.
    // Going up, 10 ticks reach 1.0 and 15 reach 1.5. Going down, 1.5 falls to 1.0 in five ticks at
    // full alpha, then ten more ticks reach 0.
    auto alphas = alphasOverTicks (*tooltip, 15);
    EXPECT_NEAR (alphas[0], 0.1f, alphaStep);
    EXPECT_NEAR (alphas[9], 1.0f, alphaStep);
    EXPECT_FLOAT_EQ (tooltip->getLevel(), 1.5f);

    // Released: full for five ticks, then ten ticks to 0, and the timer stops.
    editor.paramEndChange (&editor.knob, 12);
    EXPECT_FALSE (tooltip->isShowing());
    alphas = alphasOverTicks (*tooltip, 15);
    EXPECT_FLOAT_EQ (alphas[4], 1.0f);
    EXPECT_NEAR (alphas[5], 0.9f, alphaStep);
    EXPECT_GT (alphas[13], 0.0f);
    EXPECT_EQ (alphas[14], 0.0f);
    EXPECT_FALSE (tooltip->isTimerRunning());
}

TEST (EditorBase, TooltipOfAWidgetOutsideTheContentShowsNowhere)
{
    PeakProcessor processor;
    TestEditor editor (processor, noArchive);
    OrvaneKnob stray;
    stray.init (12, &editor, nullptr, OrvaneKnob::XS, OrvaneKnob::Shadow, "");
    // Added to the editor itself rather than to the content, so there is no place inside the
    // content to put the bubble.
    editor.addAndMakeVisible (stray);

    editor.paramStartChange (&stray, 12);
    editor.valueChanged (&stray, 12, 0.5f);
    EXPECT_EQ (editor.getTooltip()->getParentComponent(), nullptr);
    // Ended so that no gesture is still open when the editor is destroyed.
    editor.paramEndChange (&stray, 12);
}

TEST (EditorBase, ArchiveIsFoundOnlyWhenEveryStepExists)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tamro_archive_walk_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    const auto product = sharedFolderIn (root);

    // The product folder, then appdata, then Assets.qva are created one at a time, and the archive
    // is found only once all three exist. An empty File also finds nothing.
    EXPECT_EQ (OrvaneEditor::findAssetArchive (product), juce::File());
    product.createDirectory();
    EXPECT_EQ (OrvaneEditor::findAssetArchive (product), juce::File());
    product.getChildFile ("appdata").createDirectory();
    EXPECT_EQ (OrvaneEditor::findAssetArchive (product), juce::File());
    ASSERT_TRUE (defaultArchive().copyFileTo (product.getChildFile ("appdata/Assets.qva")));
    EXPECT_EQ (OrvaneEditor::findAssetArchive (product), product.getChildFile ("appdata/Assets.qva"));
    EXPECT_EQ (OrvaneEditor::findAssetArchive (juce::File()), juce::File());
    root.deleteRecursively();
}

TEST (EditorBase, ThePluginEditorOpensAndClosesWithAndWithoutArchive)
{
    const auto archiveInSandbox = sharedFolderIn (sandboxRoots().commonData).getChildFile ("appdata/Assets.qva");

    // First without the archive, then with it copied into the sandbox's machine-wide folder.
    for (bool withArchive : { false, true })
    {
        SCOPED_TRACE (withArchive ? "with archive" : "without archive");
        if (withArchive)
        {
            ASSERT_TRUE (archiveInSandbox.getParentDirectory().createDirectory());
            ASSERT_TRUE (defaultArchive().copyFileTo (archiveInSandbox));
        }

        // Counts JUCE assertions over the editor's whole life, destruction included.
        AssertionCounter assertions;
        {
            TamroAudioProcessor processor (sandboxRoots());
            std::unique_ptr<juce::AudioProcessorEditor> generic (processor.createEditor());
            auto* editor = dynamic_cast<OrvaneEditor*> (generic.get());
            ASSERT_NE (editor, nullptr);

            EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1024, 335));
            EXPECT_EQ (editor->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1024, 335));
            EXPECT_EQ (editor->getAssets().getNumEntries() > 0, withArchive);
            EXPECT_TRUE (editor->isTimerRunning());
            EXPECT_FALSE (editor->isUsingOpenGL());
            ASSERT_NE (editor->getTooltip(), nullptr);
            EXPECT_EQ (editor->getTooltip()->getBubble().hasPieces(), withArchive);
            auto& strip = editor->getPresetController()->getView().revealButton;
            EXPECT_EQ (strip.getParentComponent(), &editor->getContent());
            // Added as the content's last child, the strip is drawn above every other part.
            EXPECT_EQ (editor->getContent().getChildren().getLast(), &strip);
            // Arrows from the archive, or drawn ones: never the plain black boxes.
            EXPECT_TRUE (strip.getSettings().prevNormal.isValid());
            EXPECT_TRUE (strip.getSettings().nextDisabled.isValid());
            EXPECT_TRUE (editor->getMeters().isVisible());
            EXPECT_EQ (editor->getMeters().getBounds(), juce::Rectangle<int> (996, 146, 13, 135));

            // Closed while the browser is open and a drag is going on.
            editor->getPresetController()->getView().revealButtonClicked();
            editor->paramStartChange (nullptr, 0);
            editor->valueChanged (nullptr, 0, 0.5f);
            editor->setSize (900, 335);
            EXPECT_EQ (editor->getMeters().getBounds(), juce::Rectangle<int> (544, 36, 13, 135));
            EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (285, 0, 282, 32));
            editor->timerCallback();
        }
        EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n").toStdString();
    }
    // Removed so later tests in this process find no archive.
    archiveInSandbox.deleteFile();
}

TEST (EditorBase, OpenGLCanBeSwitchedOnAndIsDetachedFirst)
{
    AssertionCounter assertions;
    {
        PeakProcessor processor;
        OrvaneEditor::Options options;
        options.archive = noArchive;
        options.useOpenGL = true;
        // Creating and destroying an editor with OpenGL switched on must raise no JUCE assertion.
        TamroAudioProcessorEditor editor (processor, options);
        EXPECT_TRUE (editor.isUsingOpenGL());
    }
    EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n").toStdString();
}
