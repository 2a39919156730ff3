/*
 * Copies the built factory presets under a temporary root and checks them through
 * PresetManagerModel. Each factory preset must have a .txt source and a payload of kNumParameters
 * floats within 0..1. The count of listed presets must equal the count of sources. A second test
 * finds the initial preset by category and title.
 */
#include "PresetTestSupport.h"
#include "engine/ParameterTables.h"
#include <cmath>
#include <cstring>

namespace
{
juce::File builtFactoryPresets()
{
    return juce::File(TAMRO_BINARY_DIR).getChildFile("presets/Factory Presets");
}

juce::File presetSources()
{
    return juce::File(TAMRO_SOURCE_DIR).getChildFile("data/presets");
}

// The build's factory presets installed below a temporary machine-wide root.
class FactoryPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(builtFactoryPresets().isDirectory()) << "build the tamro_factory_presets target";
        tmp.product().createDirectory();
        // A failed assertion in SetUp ends the test before its body runs, for example when the
        // build output is missing or the copy fails.
        ASSERT_TRUE(builtFactoryPresets().copyDirectoryTo(tmp.factory()));
    }

    TempRoots tmp;
};
}

TEST_F(FactoryPresetTest, EverySourceBecomesAListedPresetWithValuesInRange)
{
    PresetManagerModel model("tamropreset", "", 220, tmp.roots());
    ASSERT_GE(model.categories.size(), 2);

    int listed = 0;
    for (const auto& category : model.categories)
    {
        // User categories are skipped so only factory presets are counted against the sources.
        if (category.isUser)
            continue;
        EXPECT_GE(category.presets.size(), 3) << category.title;
        for (const auto& preset : category.presets)
        {
            SCOPED_TRACE(preset.fullPath);
            ++listed;
            EXPECT_NE(preset.title, "Unknown name");
            const auto source = presetSources().getChildFile(category.folderName)
                                    .getChildFile(juce::File(preset.fullPath).getFileNameWithoutExtension() + ".txt");
            EXPECT_TRUE(source.existsAsFile());

            const auto bytes = readFile(juce::File(preset.fullPath));
            const auto payload = model.getPresetData(bytes.getData(), (int) bytes.getSize());
            ASSERT_NE(payload, nullptr);
            ASSERT_EQ(payload->getSize(), 4u * kNumParameters);
            juce::MemoryInputStream in(*payload, false);
            // Each parameter is a 32-bit word read with readInt and copied bit for bit into a
            // float, so NaN or out-of-range stored values fail the check.
            for (int i = 0; i < kNumParameters; ++i)
            {
                const auto bits = static_cast<juce::uint32>(in.readInt());
                float v = 0.0f;
                std::memcpy(&v, &bits, sizeof(v));
                EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << ParameterNames[i] << " = " << v;
            }
        }
    }

    int sources = 0;
    // Every non-hidden .txt below the source folder is counted recursively, so each one must match
    // a listed preset.
    for (const auto& entry : juce::RangedDirectoryIterator(presetSources(), true, "*.txt"))
        sources += entry.isHidden() ? 0 : 1;
    EXPECT_EQ(listed, sources);
}

TEST_F(FactoryPresetTest, TheInitialPresetIsAmongTheFactoryPresets)
{
    PresetManagerModel model("tamropreset", "", 220, tmp.roots());
    ASSERT_TRUE(model.selectPresetByTitle("LEAD", "ASIAN LEAD"));
    EXPECT_FALSE(model.selectedPreset.isUser);
    EXPECT_EQ(juce::File(model.selectedPreset.fullPath).getFileName(), "01_ASIAN LEAD.tamropreset");
    EXPECT_EQ(model.categories[model.selectedPreset.categoryIndex].folderName, "01_LEAD");
}
