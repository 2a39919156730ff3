#pragma once
#include "editor/OrvaneEditor.h"

class TamroAudioProcessor;

// The product's editor. For now the framework editor with the product's
// background, title, preset strip and browser, meters and value tooltip; the
// widget pages come later.
class TamroAudioProcessorEditor : public OrvaneEditor
{
public:
    // editorOptions: the archive and rendering; by default the archive below the
    // processor's machine-wide product folder, and the software renderer
    // unless the build switched OpenGL on (TAMRO_EDITOR_OPENGL).
    explicit TamroAudioProcessorEditor(TamroAudioProcessor& processor);
    TamroAudioProcessorEditor(TamroAudioProcessor& processor, Options editorOptions);
    ~TamroAudioProcessorEditor() override = default;

    juce::String getLongestTooltipString(int id) override;
    void layoutForDefualtSize() override;
    void layoutForSmallSize() override;

    static constexpr juce::uint32 backgroundFillColour = 0xffd3e6f2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TamroAudioProcessorEditor)
};
