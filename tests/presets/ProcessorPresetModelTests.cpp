#include "PresetTestSupport.h"
#include "processor/PluginProcessor.h"

// The processor builds its preset model from the folders it is given and
// selects "ASIAN LEAD" in "LEAD" when that preset is installed, without
// loading it.
TEST(ProcessorPresetModel, InitialSelectionFindsTheFactoryLead)
{
    TempRoots tmp;
    writePreset(tmp.factory().getChildFile("01_LEAD/01_BRIGHT LEAD.tamropreset"), 3);
    writePreset(tmp.factory().getChildFile("01_LEAD/02_ASIAN LEAD.tamropreset"), 5);
    writePreset(tmp.factory().getChildFile("02_PAD/01_ASIAN LEAD.tamropreset"), 7);

    TamroAudioProcessor processor { tmp.roots() };
    PresetManagerModel* model = processor.getPresetModel();
    ASSERT_NE(model, nullptr);

    ASSERT_EQ(model->categories.size(), 3);
    EXPECT_EQ(model->categories[0].title, "LEAD");
    EXPECT_EQ(model->categories[1].title, "PAD");
    EXPECT_TRUE(model->categories[2].isUser);

    const auto& selected = model->selectedPreset;
    EXPECT_TRUE(selected.valid);
    EXPECT_EQ(selected.title, "ASIAN LEAD");
    EXPECT_EQ(selected.categoryIndex, 0);
    EXPECT_EQ(selected.presetIndex, 1);

    // Nothing was loaded: every parameter keeps its default.
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    ASSERT_EQ(state.getSize(), 220u);
    EXPECT_EQ(static_cast<const unsigned char*>(state.getData())[3], 0x3F);
    EXPECT_EQ(processor.getParameters()[0]->getValue(), 0.5f);
}

TEST(ProcessorPresetModel, WithoutTheFactoryLeadNothingIsSelected)
{
    struct Case
    {
        const char* path;  // below Factory Presets, or empty for none
    };
    const Case cases[] = {
        { "" },
        { "01_LEAD/01_asian lead.tamropreset" },   // letter case differs
        { "02_PAD/01_ASIAN LEAD.tamropreset" },    // wrong category
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        TempRoots tmp;
        if (*c.path != 0)
            writePreset(tmp.factory().getChildFile(c.path));

        TamroAudioProcessor processor { tmp.roots() };
        const auto& selected = processor.getPresetModel()->selectedPreset;
        EXPECT_FALSE(selected.valid);
        EXPECT_EQ(selected.title, "missing preset");
        // The per-user folder was created below the given root, nowhere else.
        EXPECT_TRUE(tmp.userPresets().getParentDirectory().isDirectory());
    }
}
