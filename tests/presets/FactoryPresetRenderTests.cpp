/*
 * Loads each built factory preset into a fresh processor, holds notes for two seconds and lets
 * them ring for one more. It checks that every sample is finite and that the peak lies between -60
 * and 3.5 dB. The notes played depend on the category name.
 */
#include "PresetTestSupport.h"
#include "processor/PluginProcessor.h"
#include "common/SandboxRoots.h"
#include <cmath>
#include <cstdlib>

namespace
{
struct Rendered
{
    float peak = 0.0f;
    bool finite = true;
};

// Plays the notes for two seconds and lets them ring for one more.
Rendered render(const juce::MemoryBlock& state, std::initializer_list<int> notes)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    TamroAudioProcessor processor { sandboxRoots() };
    processor.setStateInformation(state.getData(), (int) state.getSize());
    processor.prepareToPlay(rate, block);

    juce::AudioBuffer<float> buffer(2, block);
    Rendered result;
    // At 44100 Hz and 512-frame blocks the note-offs land at block 172 (172.27 rounded down) and
    // the run ends after 258 blocks.
    const int holdBlocks = (int) (2.0 * rate / block);
    const int totalBlocks = (int) (3.0 * rate / block);
    for (int b = 0; b < totalBlocks; ++b)
    {
        juce::MidiBuffer midi;
        for (int note : notes)
        {
            // All note-ons go at the start of block 0 and all note-offs at the start of block
            // holdBlocks, with velocity 100 on channel 1.
            if (b == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
            if (b == holdBlocks)
                midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
        }
        buffer.clear();
        processor.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float s = buffer.getSample(ch, i);
                // A non-finite sample is flagged but kept out of the peak.
                if (!std::isfinite(s))
                    result.finite = false;
                else
                    result.peak = std::max(result.peak, std::abs(s));
            }
    }
    return result;
}
}

TEST(FactoryPresetRender, EveryPresetSoundsAtASensibleLevel)
{
    TempRoots tmp;
    const auto factory = juce::File(TAMRO_BINARY_DIR).getChildFile("presets/Factory Presets");
    const auto categories = QVFilemanager::getFileList(factory, juce::File::findDirectories, "*");
    ASSERT_FALSE(categories.isEmpty()) << "build the tamro_factory_presets target";

    PresetManagerModel model("tamropreset", "", TamroAudioProcessor::kStateSize, tmp.roots());
    int rendered = 0;
    for (const auto& category : categories)
    {
        // The category match ignores case: PAD or KEYS plays a four-note chord, BASS plays note
        // 36, anything else plays note 60.
        const bool chords = category.getFileName().containsIgnoreCase("PAD") || category.getFileName().containsIgnoreCase("KEYS");
        const bool bass = category.getFileName().containsIgnoreCase("BASS");
        for (const auto& file : QVFilemanager::getFileList(category, juce::File::findFiles, "*.tamropreset"))
        {
            SCOPED_TRACE(file.getFullPathName());
            const auto bytes = readFile(file);
            const auto state = model.getPresetData(bytes.getData(), (int) bytes.getSize());
            ASSERT_NE(state, nullptr);

            const auto out = chords ? render(*state, { 48, 55, 60, 64 })
                                    : render(*state, { bass ? 36 : 60 });
            // A silent render has peak 0, which maps to the -200 dB floor and fails the -60 dB
            // bound.
            const double db = juce::Decibels::gainToDecibels((double) out.peak, -200.0);
            EXPECT_TRUE(out.finite);
            EXPECT_GT(db, -60.0);
            EXPECT_LT(db, 3.5);
            std::printf("%-45s peak %6.1f dB\n", file.getFileName().toRawUTF8(), db);
            ++rendered;
        }
    }
    EXPECT_GT(rendered, 0);
}
