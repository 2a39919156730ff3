// bench_process: TamroAudioProcessor::processBlock in 512-sample blocks at a
// 48000 and a 96000 Hz host rate with 0, 1, 8, 16 and 32 voices held, on
// each voice render path (0 the scalar reference, 1 SSE2, 2 AVX2, 3 AVX-512;
// a path the CPU lacks is skipped), reporting the real-time factor: seconds
// of audio rendered per second of one core.
//
//   build/benchmarks/bench_process --benchmark_min_time=2
//   build/benchmarks/bench_process --benchmark_filter='rate:48000/.*/path:3'
//
// The processor's preset folders are temporary ones, never the user's.
#include "engine/InstrumentChannel.h"
#include "processor/PluginProcessor.h"
#include "tests/common/SandboxRoots.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kBlock = 512;

int heldVoices(TamroAudioProcessor& processor)
{
    int held = 0;
    for (int i = 0; i < InstrumentChannel::kNumVoices; ++i)
        if (processor.getChannel().getVoice(i)->isNoteOn())
            ++held;
    return held;
}

void processBlock(benchmark::State& state)
{
    const double rate = (double) state.range(0);
    const int voices = (int) state.range(1);
    const auto path = (VoiceRenderPath) state.range(2);
    if (!VoiceLanes::isSupported(path))
    {
        state.SkipWithError("this CPU lacks the path's instructions");
        return;
    }

    TamroAudioProcessor processor { sandboxRoots() };
    processor.getChannel().setVoiceRenderPath(path);
    processor.prepareToPlay(rate, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);

    // Distinct notes, held for good: the default sound sustains, so every
    // voice keeps sounding however long the benchmark runs.
    juce::MidiBuffer notes;
    for (int v = 0; v < voices; ++v)
        notes.addEvent(juce::MidiMessage::noteOn(1, 36 + v, (juce::uint8) 100), v);
    processor.processBlock(buffer, notes);

    // Past the attack and decay, and past the delay lines' first refill.
    juce::MidiBuffer none;
    for (int b = 0; b < (int) (2.0 * rate / kBlock); ++b)
        processor.processBlock(buffer, none);
    if (heldVoices(processor) != voices)
    {
        state.SkipWithError("the voices are not all sounding");
        return;
    }

    for (auto _ : state)
    {
        processor.processBlock(buffer, none);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    if (heldVoices(processor) != voices)
        state.SkipWithError("voices stopped during the run");
    state.counters["realtime_x"] =
        benchmark::Counter((double) state.iterations() * kBlock / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(processBlock)
    ->ArgNames({ "rate", "voices", "path" })
    ->ArgsProduct({ { 48000, 96000 }, { 0, 1, 8, 16, 32 }, { 0, 1, 2, 3 } })
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
