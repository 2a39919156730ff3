#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "toolkit/QVGraphics.h"
#include "toolkit/QVStringHelper.h"

namespace
{
OrvaneEditor::Options defaultOptions(TamroAudioProcessor& p)
{
    OrvaneEditor::Options options;
    options.archive = OrvaneEditor::defaultAssetArchive(p);
    // Software rendering unless the build chose OpenGL (CMake option
    // TAMRO_EDITOR_OPENGL): the software renderer works on every X display.
    options.useOpenGL = TAMRO_EDITOR_OPENGL != 0;
    return options;
}
} // namespace

TamroAudioProcessorEditor::TamroAudioProcessorEditor(TamroAudioProcessor& p)
    : TamroAudioProcessorEditor(p, defaultOptions(p))
{
}

TamroAudioProcessorEditor::TamroAudioProcessorEditor(TamroAudioProcessor& p, Options editorOptions)
    : OrvaneEditor(p, std::move(editorOptions))
{
    background.setColour(juce::Colour(backgroundFillColour));
    background.setBaseImage(QVGraphics::LoadImage(&assets, "tamro/bg.png"));
    titleImage = QVGraphics::LoadImage(&assets, "tamro/title.png");
    titlePlacement = QVPlacement::Placement::TopRight;
    setPresetPlacement(false);
    completeConstruction();
}

juce::String TamroAudioProcessorEditor::getLongestTooltipString(int)
{
    return QVStringHelper::GetPercentFromFactor(1.0f);
}

void TamroAudioProcessorEditor::layoutForDefualtSize()
{
    setPresetPlacement(false);
    meters.setBounds(996, 146, 13, 135);
}

void TamroAudioProcessorEditor::layoutForSmallSize()
{
    setPresetPlacement(true);
    meters.setBounds(544, 36, 13, 135);
}
