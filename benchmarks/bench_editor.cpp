// bench_editor: the product editor on a sandboxed processor with the default
// asset archive. "open" is construction to the first picture (a snapshot of
// the whole editor, which paints every widget over the pre-rendered
// background) and "tick" one 16 ms timer tick with all widgets (the poll of
// every parameter, the meters and the enabling rules), with the parameters
// still or all 55 moved by the host before each tick.
//
//   build/benchmarks/bench_editor
//
// Targets: open under 150 ms, a tick under 1 ms.
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "tests/common/SandboxRoots.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
OrvaneEditor::Options optionsWithArchive(bool archive)
{
    OrvaneEditor::Options options;
    options.archive = archive ? juce::File(TAMRO_DEFAULT_ARCHIVE) : juce::File("/nonexistent/Assets.qva");
    return options;
}

void openEditor(benchmark::State& state)
{
    TamroAudioProcessor processor { sandboxRoots() };
    const bool archive = state.range(0) != 0;

    for (auto _ : state)
    {
        auto editor = std::make_unique<TamroAudioProcessorEditor>(processor, optionsWithArchive(archive));
        const auto picture = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize(picture.getPixelAt(10, 10));

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void timerTick(benchmark::State& state)
{
    TamroAudioProcessor processor { sandboxRoots() };
    TamroAudioProcessorEditor editor(processor, optionsWithArchive(true));
    const bool moving = state.range(0) != 0;
    auto& parameters = processor.getParameters();
    float v = 0.0f;

    for (auto _ : state)
    {
        if (moving)
        {
            state.PauseTiming();
            v = v > 0.9f ? 0.05f : v + 0.01f;
            for (auto* p : parameters)
                p->setValue(v);
            state.ResumeTiming();
        }
        editor.timerCallback();
    }
}
} // namespace

BENCHMARK(openEditor)->ArgName("archive")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(timerTick)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
