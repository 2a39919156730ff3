/*
 * Exercises PresetManagerModel over temporary factory and user folders: which files it lists and
 * in what order, how its selection survives reloads, and what createPreset writes, refuses or
 * leaves untouched when a write fails. PresetModelTest gives each test fresh roots, builds models
 * with makeModel and checks the index and user-flag invariants after changes. FailingWriteModel
 * replaces writeStream to make saves fail in two ways. The remaining tests pin setSelectedPreset's
 * handling of bad indices, the next-preset rule, exact-title selection and a file name whose bytes
 * are not text.
 */
#include "PresetTestSupport.h"
#include <limits>

namespace
{
class PresetModelTest : public ::testing::Test
{
protected:
    TempRoots tmp;

    // Every model shares the extension and group name; only the headerless size varies, defaulting
    // to 220 bytes.
    std::unique_ptr<PresetManagerModel> makeModel(int headerless = 220)
    {
        return std::make_unique<PresetManagerModel>("tamropreset", "group", headerless, tmp.roots());
    }

    void factoryPreset(const juce::String& category, const juce::String& file, unsigned char seed = 1)
    {
        writePreset(tmp.factory().getChildFile(category).getChildFile(file + ".tamropreset"), seed);
    }

    static juce::StringArray titles(const PresetManagerModel::Category& c)
    {
        juce::StringArray out;
        for (const auto& p : c.presets)
            out.add(p.title);
        return out;
    }

    // Checks the structure every change must keep. Each category's index is its position, and only
    // the last category is the user one. Each preset is valid, knows its own position and
    // category, and shares its category's user flag.
    static void expectInvariants(const PresetManagerModel& model)
    {
        const auto& cats = model.categories;
        ASSERT_FALSE(cats.isEmpty());
        for (int i = 0; i < cats.size(); ++i)
        {
            // References into the model's own arrays: operator[] returns a copy.
            const auto& category = cats.getReference(i);
            EXPECT_EQ(category.index, i);
            EXPECT_EQ(category.isUser, i == cats.size() - 1);
            for (int p = 0; p < category.presets.size(); ++p)
            {
                const auto& preset = category.presets.getReference(p);
                EXPECT_TRUE(preset.valid);
                EXPECT_EQ(preset.presetIndex, p);
                EXPECT_EQ(preset.categoryIndex, i);
                EXPECT_EQ(preset.isUser, category.isUser);
            }
        }
    }

    // The user category is the last one, as expectInvariants requires.
    int userIndex(const PresetManagerModel& m) const { return m.categories.size() - 1; }
};

// Writes like the real model but lets a test make the write fail.
class FailingWriteModel : public PresetManagerModel
{
public:
    // reportsFailure writes half the bytes and returns false. shortWriteReportedAsSuccess writes
    // the same half but returns true, so for createPreset to fail the model has to notice the
    // short file on its own.
    enum class Mode { reportsFailure, shortWriteReportedAsSuccess };
    FailingWriteModel(const QVFilemanager::Roots& roots, Mode m)
        : PresetManagerModel("tamropreset", "", 220, roots), mode(m) {}

protected:
    bool writeStream(juce::OutputStream& out, const juce::MemoryBlock& data) override
    {
        out.write(data.getData(), data.getSize() / 2);
        return mode == Mode::shortWriteReportedAsSuccess;
    }

private:
    Mode mode;
};
}

TEST_F(PresetModelTest, WithoutFactoryFoldersOnlyTheUserCategoryExists)
{
    auto model = makeModel();
    // With no factory folders the list holds only the user category. The selection starts invalid
    // under the title "missing preset", and building the model creates its folder under the user
    // data root.
    ASSERT_EQ(model->categories.size(), 1);
    EXPECT_EQ(model->categories[0].title, "User Presets");
    EXPECT_EQ(model->categories[0].folderName, "User Presets");
    EXPECT_FALSE(model->selectedPreset.valid);
    EXPECT_EQ(model->selectedPreset.title, "missing preset");
    EXPECT_TRUE(tmp.userData().getChildFile("Quorvanda/Tamro").isDirectory());
    expectInvariants(*model);
}

TEST_F(PresetModelTest, ListsFactoryCategoriesThenUserPresetsSkippingBadFiles)
{
    factoryPreset("02_Pads", "02_Warm Pad");
    factoryPreset("02_Pads", "01_Glass");
    factoryPreset("01_LEAD", "01_ASIAN LEAD");
    factoryPreset("03_Empty", "NoPrefix");  // listed under "Unknown name"
    writePreset(tmp.userPresets().getChildFile("Mr. Bass.tamropreset"));
    // User titles keep their whole file name, so two names that differ only in case both appear,
    // "Mr. Bass" before "mr. bass".
    writePreset(tmp.userPresets().getChildFile("mr. bass.tamropreset"));
    // Files that must be left out.
    writeFile(tmp.userPresets().getChildFile("short.tamropreset"), makePresetFile(makeChunk(1, 100)));
    // Together with the short file above, these must be left out: a 100-byte payload, a 70000-byte
    // file, a NaN value, an empty file, a folder with the preset extension and a file with another
    // extension.
    writeFile(tmp.userPresets().getChildFile("huge.tamropreset"), makeChunk(1, 70000));
    writeFile(tmp.userPresets().getChildFile("nan.tamropreset"),
              makePresetFile(makeChunkWith(1, 5, std::numeric_limits<float>::quiet_NaN())));
    tmp.userPresets().getChildFile("empty.tamropreset").create();
    tmp.userPresets().getChildFile("folder.tamropreset").createDirectory();
    writePreset(tmp.userPresets().getChildFile("wrong.ext"));

    auto model = makeModel();
    expectInvariants(*model);
    // Factory categories are ordered by their numeric folder prefix, which is stripped from the
    // title, and the user category comes last, giving four categories.
    ASSERT_EQ(model->categories.size(), 4);
    EXPECT_EQ(model->categories[0].title, "LEAD");
    EXPECT_EQ(model->categories[1].title, "Pads");
    EXPECT_EQ(titles(model->categories[1]).joinIntoString("|"), "Glass|Warm Pad");
    EXPECT_EQ(titles(model->categories[2]).joinIntoString("|"), "Unknown name");
    EXPECT_EQ(titles(model->categories[3]).joinIntoString("|"), "Mr. Bass|mr. bass");
    EXPECT_EQ(model->categories[1].presets[0].fullPath,
              tmp.factory().getChildFile("02_Pads/01_Glass.tamropreset").getFullPathName());
}

TEST_F(PresetModelTest, SelectionFollowsItsFileWhenTheListChanges)
{
    factoryPreset("01_LEAD", "02_Second");
    auto model = makeModel();
    model->setSelectedPreset(0, 0);
    ASSERT_TRUE(model->selectedPreset.valid);

    factoryPreset("01_LEAD", "01_First");
    // Adding 01_First ahead of the selected 02_Second shifts that preset to index 1. The selection
    // must follow the file rather than keep index 0.
    ASSERT_TRUE(model->reloadCategory(0));
    EXPECT_TRUE(model->selectedPreset.valid);
    EXPECT_EQ(model->selectedPreset.title, "Second");
    EXPECT_EQ(model->selectedPreset.presetIndex, 1);
    expectInvariants(*model);

    // A vanished folder leaves the list as it was.
    tmp.factory().getChildFile("01_LEAD").deleteRecursively();
    // reloadCategory returns false for a deleted folder and for indices outside the list, and
    // leaves the previous two presets in place.
    EXPECT_FALSE(model->reloadCategory(0));
    EXPECT_EQ(model->categories[0].presets.size(), 2);
    EXPECT_FALSE(model->reloadCategory(7));
    EXPECT_FALSE(model->reloadCategory(-1));
}

TEST_F(PresetModelTest, UserSelectionFollowsItsPathNotATitleInAnotherCase)
{
    writePreset(tmp.userPresets().getChildFile("bass.tamropreset"));
    auto model = makeModel();
    model->setSelectedPreset(0, 0);
    writePreset(tmp.userPresets().getChildFile("Bass.tamropreset"));
    writePreset(tmp.userPresets().getChildFile("a.tamropreset"));
    ASSERT_TRUE(model->reloadCategory(0));
    EXPECT_EQ(titles(model->categories[0]).joinIntoString("|"), "a|Bass|bass");
    // Sorting gives a, Bass, bass. The selection still points to the lowercase file at index 2, so
    // it was matched by path, case included.
    EXPECT_EQ(model->selectedPreset.presetIndex, 2);
    EXPECT_EQ(model->selectedPreset.title, "bass");
}

TEST_F(PresetModelTest, CreatePresetWritesHeaderAndChunkAndSelectsIt)
{
    factoryPreset("01_LEAD", "01_ASIAN LEAD");
    auto model = makeModel();
    model->setSelectedPreset(0, 0);
    const int user = userIndex(*model);

    auto state = makeChunk(42);
    // createPreset writes the header plus the chunk, selects the new user preset, and makes
    // presetFileExists true for that exact title only.
    ASSERT_TRUE(model->createPreset(&state, "My Lead", user));

    const auto file = tmp.userPresets().getChildFile("My Lead.tamropreset");
    EXPECT_EQ(readFile(file), makePresetFile(makeChunk(42)));
    EXPECT_EQ(state, makePresetFile(makeChunk(42)));  // the header went into the caller's block
    EXPECT_TRUE(model->selectedPreset.valid);
    EXPECT_TRUE(model->selectedPreset.isUser);
    EXPECT_EQ(model->selectedPreset.title, "My Lead");
    EXPECT_EQ(model->selectedPreset.categoryIndex, user);
    EXPECT_EQ(model->selectedPreset.fullPath, file.getFullPathName());
    EXPECT_TRUE(model->presetFileExists(user, "My Lead"));
    EXPECT_FALSE(model->presetFileExists(user, "my lead"));
    expectInvariants(*model);

    // Saving again replaces the content and leaves no temporary file behind.
    auto again = makeChunk(43);
    ASSERT_TRUE(model->createPreset(&again, "My Lead", user));
    EXPECT_EQ(readFile(file), makePresetFile(makeChunk(43)));
    // A second save of the same title overwrites in place, leaving one file in the folder and one
    // entry in the list.
    EXPECT_EQ(tmp.userPresets().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ(model->categories[user].presets.size(), 1);
}

TEST_F(PresetModelTest, SavingATitleInAnotherCaseKeepsBothFilesAndSelectsTheNewOne)
{
    writePreset(tmp.userPresets().getChildFile("Bass.tamropreset"), 5);
    auto model = makeModel();
    EXPECT_FALSE(model->presetFileExists(0, "bass"));

    auto state = makeChunk(6);
    // The existing "Bass" keeps its content, and the new "bass" is selected at index 1, behind it.
    ASSERT_TRUE(model->createPreset(&state, "bass", 0));
    EXPECT_EQ(readFile(tmp.userPresets().getChildFile("Bass.tamropreset")), makePresetFile(makeChunk(5)));
    EXPECT_EQ(readFile(tmp.userPresets().getChildFile("bass.tamropreset")), makePresetFile(makeChunk(6)));
    EXPECT_EQ(model->selectedPreset.fullPath, tmp.userPresets().getChildFile("bass.tamropreset").getFullPathName());
    EXPECT_EQ(model->selectedPreset.title, "bass");
    EXPECT_EQ(model->selectedPreset.presetIndex, 1);
}

TEST_F(PresetModelTest, CreatePresetRefusesFactoryCategoriesAndBadIndices)
{
    factoryPreset("01_LEAD", "01_ASIAN LEAD");
    auto model = makeModel();
    model->setSelectedPreset(0, 0);
    const auto before = tmp.snapshot();
    const auto selected = model->selectedPreset.fullPath;

    // Only the user category, index 1 here, accepts a save. The factory index 0 and the
    // out-of-range -1, 2 and 100 are refused without adding a header to the caller's block.
    for (int index : { 0, -1, 2, 100 })
    {
        auto state = makeChunk(1);
        EXPECT_FALSE(model->createPreset(&state, "x", index)) << index;
        EXPECT_EQ(state, makeChunk(1));
    }
    // A null state is refused even for the user category; no file and no selection change.
    EXPECT_FALSE(model->createPreset(nullptr, "x", 1));
    EXPECT_EQ(tmp.snapshot(), before);
    EXPECT_EQ(model->selectedPreset.fullPath, selected);
}

TEST_F(PresetModelTest, TitlesThatCouldLeaveTheUserFolderAreRefused)
{
    writePreset(tmp.userPresets().getChildFile("keep.tamropreset"));
    // A file outside the user preset folder, where an escaping title could point. presetFileExists
    // must still report false for such titles.
    tmp.userData().getChildFile("Quorvanda/x.tamropreset").create();
    auto model = makeModel();
    const auto before = tmp.snapshot();

    // The refused titles cover path separators, parent and current folder names, leading dots,
    // empty and blank titles, backslashes, control characters, a title one character over
    // maxTitleLength and 80 three-byte characters.
    const juce::String refused[] = {
        "../x", "a/../../y", "/tmp/abs", "~/z", "~", "..", ".", ".hidden", "", "   ",
        "a\\b", "tab\there", "new\nline", juce::String::charToString(0x7f), "sub/dir",
        juce::String::repeatedString("n", PresetManagerModel::maxTitleLength + 1),
        juce::String::repeatedString(juce::String::fromUTF8("\xe6\xbc\xa2"), 80),  // 240 bytes of UTF-8
        "../../../../../../../../tmp/tamro_escape",
    };
    for (const auto& title : refused)
    {
        auto state = makeChunk(1);
        EXPECT_FALSE(PresetManagerModel::isAcceptableTitle(title)) << title;
        EXPECT_FALSE(model->createPreset(&state, title, 0)) << title;
        EXPECT_FALSE(model->presetFileExists(0, title)) << title;
    }
    // Nothing on disk changed, and the absolute and escaping titles created nothing under /tmp.
    EXPECT_EQ(tmp.snapshot(), before);
    EXPECT_FALSE(juce::File("/tmp/tamro_escape.tamropreset").exists());
    EXPECT_FALSE(juce::File("/tmp/abs.tamropreset").exists());

    // These show that dots inside a name, a leading dash, a semicolon, non-ASCII letters and
    // exactly maxTitleLength characters all pass.
    const juce::String accepted[] = {
        "Mr. Bass", "a b", "x..y", "-dash", "semi;colon", juce::String::fromUTF8("\xc3\x9cml\xc3\xa4ut"),
        juce::String::repeatedString("n", PresetManagerModel::maxTitleLength),
    };
    for (const auto& title : accepted)
    {
        auto state = makeChunk(1);
        // Each accepted title becomes a file of that exact name plus the extension, in the user
        // folder.
        EXPECT_TRUE(model->createPreset(&state, title, 0)) << title;
        EXPECT_TRUE(tmp.userPresets().getChildFile(title + ".tamropreset").existsAsFile()) << title;
    }
}

TEST_F(PresetModelTest, AFailedWriteKeepsTheOldFile)
{
    using Mode = FailingWriteModel::Mode;
    // Both failure modes must leave everything as it was, for an existing title and for a new one:
    // the same files, the same content, the same selection and one listed preset.
    for (auto mode : { Mode::reportsFailure, Mode::shortWriteReportedAsSuccess })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        const auto file = tmp.userPresets().getChildFile("Keep.tamropreset");
        writePreset(file, 7);
        FailingWriteModel model(tmp.roots(), mode);
        model.setSelectedPreset(0, 0);
        const auto before = tmp.snapshot();

        auto state = makeChunk(8);
        EXPECT_FALSE(model.createPreset(&state, "Keep", 0));
        EXPECT_FALSE(model.createPreset(&state, "New", 0));
        EXPECT_EQ(tmp.snapshot(), before);
        EXPECT_EQ(readFile(file), makePresetFile(makeChunk(7)));
        EXPECT_EQ(model.selectedPreset.fullPath, file.getFullPathName());
        EXPECT_EQ(model.categories[0].presets.size(), 1);
    }
}

TEST_F(PresetModelTest, AUserFolderLevelThatIsAFileStopsTheWrite)
{
    auto model = makeModel();
    tmp.userPresets().deleteRecursively();
    // Replacing the user preset folder with a plain file makes createPreset fail, print "Invalid
    // path (pathname is file)" to standard output and leave the file's bytes alone.
    writeFile(tmp.userPresets(), makeChunk(1, 10));

    // Capturing must start before the call so that the printed line is caught.
    testing::internal::CaptureStdout();
    auto state = makeChunk(1);
    EXPECT_FALSE(model->createPreset(&state, "x", 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid path (pathname is file)\n");
    EXPECT_EQ(readFile(tmp.userPresets()), makeChunk(1, 10));
}

TEST_F(PresetModelTest, SetSelectedPreset)
{
    factoryPreset("01_A", "01_a0");
    factoryPreset("01_A", "02_a1");
    auto model = makeModel();
    const auto a1 = model->categories[0].presets[1];

    // Each case restores a1 first. changes says whether the selection moves away from a1, and
    // valid says what its flag ends as.
    struct Case { int c, p; bool changes; bool valid; };
    // Indices outside the list, including preset 0 of the empty user category 1, leave a1
    // selected. A preset index of -1 clears the selection to invalid.
    const Case cases[] = {
        { 2, 0, false, true }, { 0, 2, false, true }, { -1, 0, false, true }, { 1, 0, false, true },
        { 0, -1, true, false }, { -1, -1, true, false },
    };
    for (const auto& c : cases)
    {
        model->selectedPreset = a1;
        model->setSelectedPreset(c.c, c.p);
        SCOPED_TRACE(testing::Message() << c.c << "," << c.p);
        EXPECT_EQ(model->selectedPreset.valid, c.valid);
        EXPECT_EQ(model->selectedPreset.fullPath == a1.fullPath, !c.changes);
    }
    model->setSelectedPreset(0, 0);
    EXPECT_EQ(model->selectedPreset.title, "a0");
}

// canSelectNextPreset is true when any preset follows the selected one, in its own category or a
// later one, skipping empty categories. From C's only preset, the answer depends on whether the
// user category has any presets.
TEST_F(PresetModelTest, CanSelectNextPreset)
{
    // Factory categories with 2, 0 and 1 presets, then the user category.
    factoryPreset("01_A", "01_a0");
    factoryPreset("01_A", "02_a1");
    tmp.factory().getChildFile("02_B").createDirectory();
    factoryPreset("03_C", "01_c0");
    auto model = makeModel();
    ASSERT_EQ(model->categories.size(), 4);

    struct Case { int userPresets; int c, p; bool expected; };
    const Case cases[] = {
        { 0, 0, 0, true }, { 0, 0, 1, true },  // later categories, even empty ones
        { 0, 2, 0, false }, { 1, 2, 0, true }, // last factory preset
        { 1, 3, 0, false }, { 2, 3, 0, true }, { 2, 3, 1, false },
    };
    for (const auto& c : cases)
    {
        tmp.userPresets().deleteRecursively();
        for (int i = 0; i < c.userPresets; ++i)
            writePreset(tmp.userPresets().getChildFile("u" + juce::String(i) + ".tamropreset"));
        // Rescans the user category after its folder was rebuilt with this case's number of
        // presets.
        model->reloadCategory(3);
        model->setSelectedPreset(c.c, c.p);
        ASSERT_TRUE(model->selectedPreset.valid);
        EXPECT_EQ(model->canSelectNextPreset(), c.expected) << c.userPresets << " user, " << c.c << "," << c.p;
    }
    // An invalid selection never has a next preset.
    model->selectedPreset.valid = false;
    EXPECT_FALSE(model->canSelectNextPreset());
}

TEST_F(PresetModelTest, SavingTheFirstUserPresetEnablesNextAfterTheLastFactoryPreset)
{
    factoryPreset("01_A", "01_a0");
    auto model = makeModel();
    model->setSelectedPreset(0, 0);
    EXPECT_FALSE(model->canSelectNextPreset());
    auto state = makeChunk(1);
    ASSERT_TRUE(model->createPreset(&state, "mine", 1));
    // createPreset selected the new preset, so the factory preset is selected again before asking.
    model->setSelectedPreset(0, 0);
    EXPECT_TRUE(model->canSelectNextPreset());
}

TEST_F(PresetModelTest, InitialSelectionByExactTitles)
{
    struct Case { const char* category; const char* preset; bool found; };
    // selectPresetByTitle needs an exact, case-sensitive match of both the category and the preset
    // titles. A matching preset title under another category is not taken, and a miss leaves the
    // "missing preset" placeholder.
    const Case cases[] = {
        { "LEAD", "ASIAN LEAD", true },
        { "LEAD", "asian lead", false },
        { "lead", "ASIAN LEAD", false },
    };
    factoryPreset("01_PAD", "01_ASIAN LEAD");  // right title, wrong category
    factoryPreset("02_LEAD", "01_Other");
    factoryPreset("02_LEAD", "02_ASIAN LEAD");
    for (const auto& c : cases)
    {
        auto model = makeModel();
        EXPECT_EQ(model->selectPresetByTitle(c.category, c.preset), c.found) << c.category << "/" << c.preset;
        EXPECT_EQ(model->selectedPreset.valid, c.found);
        if (c.found)
            EXPECT_EQ(model->selectedPreset.fullPath,
                      tmp.factory().getChildFile("02_LEAD/02_ASIAN LEAD.tamropreset").getFullPathName());
        else
            EXPECT_EQ(model->selectedPreset.title, "missing preset");
    }

    // With no factory categories the search fails and selects nothing.
    tmp.factory().deleteRecursively();
    auto empty = makeModel();
    EXPECT_FALSE(empty->selectPresetByTitle("LEAD", "ASIAN LEAD"));
    EXPECT_FALSE(empty->selectedPreset.valid);
    EXPECT_EQ(empty->selectedPreset.title, "missing preset");
}

TEST_F(PresetModelTest, PresetNamedWithBytesThatAreNoTextIsLeftOutWithoutAnAssertion)
{
    writePreset(tmp.userPresets().getChildFile("Kept.tamropreset"));
    writePreset(tmp.userPresets().getChildFile("placeholder.tamropreset"));
    const auto placeholder = tmp.userPresets().getChildFile("placeholder.tamropreset");
    // The file is renamed through std::rename with raw bytes that are not valid UTF-8, bypassing
    // juce::File.
    const std::string odd = tmp.userPresets().getFullPathName().toStdString() + "/\xFF\xFE.tamropreset";
    ASSERT_EQ(std::rename(placeholder.getFullPathName().toRawUTF8(), odd.c_str()), 0);

    // The model must list the folder without printing a JUCE assertion to standard error and must
    // leave the odd file out, so only Kept remains.
    testing::internal::CaptureStderr();
    auto model = makeModel();
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed.find("JUCE Assertion failure"), std::string::npos) << printed;
    expectInvariants(*model);
    EXPECT_EQ(titles(model->categories.getReference(userIndex(*model))).joinIntoString(","), "Kept");
}
