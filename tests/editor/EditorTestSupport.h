#pragma once

// A processor in a sandbox whose peaks the tests can raise, and a small
// editor on the framework base with three pages (one knob on the first) and
// a tab per page, for the editor base's tests.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/AssertionCounter.h"
#include "common/SandboxRoots.h"
#include "editor/OrvaneEditor.h"
#include "engine/ParameterTables.h"
#include "processor/PluginProcessor.h"
#include "toolkit/QVImageKnob.h"
#include "toolkit/WidgetTestSupport.h"

#include <memory>
#include <vector>

namespace editortest
{
class PeakProcessor : public TamroAudioProcessor
{
public:
    PeakProcessor() : TamroAudioProcessor (sandboxRoots()) {}
    void raise (float left, float right) { raisePeaks (left, right); }
};

// The default archive that the build draws and packs.
inline juce::File defaultArchive() { return juce::File (TAMRO_DEFAULT_ARCHIVE); }

inline OrvaneEditor::Options withArchive (const juce::File& archive)
{
    OrvaneEditor::Options options;
    options.archive = archive;
    return options;
}

class TestEditor : public OrvaneEditor
{
public:
    static constexpr int knobId = ParameterId::HPFreq;
    static constexpr int numPages = 3;
    static inline const juce::Rectangle<int> knobBounds { 100, 100, 40, 40 };

    // complete: run the last steps of construction (preset strip, meters,
    // tooltip, timer, size); without them the tooltip stays null.
    TestEditor (OrvaneAudioProcessor& p, const juce::File& archive, bool complete = true)
        : OrvaneEditor (p, withArchive (archive))
    {
        for (int i = 0; i < numPages; ++i)
        {
            pages.push_back (std::make_unique<juce::Component>());
            addTab (pages.back().get(), "tamro/tabbar_osc", juce::String::charToString ((juce::juce_wchar) ('A' + i)));
        }

        knob.init (knobId, this, &assets, OrvaneKnob::KnobSize (0), OrvaneKnob::KnobStyle (5), "HP");
        pages[0]->addAndMakeVisible (knob);

        if (complete)
            completeConstruction();
    }

    juce::String getLongestTooltipString (int) override { return "100.0 %"; }

    void layoutForDefualtSize() override
    {
        layouts.add ("default");
        knob.setBounds (knobBounds);
    }

    void layoutForSmallSize() override
    {
        layouts.add ("small");
        knob.setBounds (knobBounds);
    }

    std::vector<std::unique_ptr<juce::Component>> pages;
    OrvaneKnob knob;
    juce::StringArray layouts;
};

// What the host hears, one line per call: "begin 12", "value 12 0.5", "end 12".
class HostListener : public juce::AudioProcessorListener
{
public:
    explicit HostListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostListener() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
    {
        calls.add ("value " + juce::String (index) + " " + juce::String (v));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        calls.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        calls.add ("end " + juce::String (index));
    }

    // The calls about one parameter, without the values: "begin", "value", ..., "end".
    juce::StringArray kindsFor (int id) const
    {
        juce::StringArray out;
        for (const auto& c : calls)
        {
            auto words = juce::StringArray::fromTokens (c, " ", "");
            if (words[1].getIntValue() == id)
                out.add (words[0]);
        }
        return out;
    }

    juce::StringArray calls;

private:
    juce::AudioProcessor& processor;
};

using ::AssertionCounter;
} // namespace editortest
