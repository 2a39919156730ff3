/*
 * Tests the preset controller through the browser fixture. Each test opens a category, then drives
 * the view or calls the controller directly, and checks three things: what the fake provider was
 * asked to load or select, what the dialog log recorded, and what is on disk. Most tests loop over
 * a table of cases and clear the provider's loads or the log's messages between rows, so that each
 * row's counts start from zero. Import and export get their file from answers queued in the dialog
 * log before the action runs.
 */
#include "PresetUiTestSupport.h"

#include <limits>

using namespace presetui;

namespace
{
// Adds nothing to BrowserFixture; the tests only share its setup under this name.
class PresetController : public BrowserFixture
{
};

// Overwrites the four bytes at offset 4 with code in little-endian order, leaving the rest of a
// valid headered file as it was. The block is taken by value, so the caller's file is not changed;
// it must hold at least 8 bytes.
juce::MemoryBlock withPluginCode(juce::MemoryBlock file, std::uint32_t code)
{
    PresetFileFormat::writeUInt32LE(static_cast<unsigned char*>(file.getData()) + 4, code);
    return file;
}

// Overwrites the four bytes at offset 12; for the 236-byte headered file below, writing 237 makes
// the size field disagree with the real length by one.
juce::MemoryBlock withSizeField(juce::MemoryBlock file, std::uint32_t size)
{
    PresetFileFormat::writeUInt32LE(static_cast<unsigned char*>(file.getData()) + 12, size);
    return file;
}
} // namespace

TEST_F(PresetController, LoadsHeaderlessAndHeaderedPresetsAndRefusesOthers)
{
    // The case names put the payload at 220 bytes; the header adds 16, so the headered file is
    // 236, and its first 16 bytes alone are the "header only" row.
    const auto payload = makeChunk(77);
    const auto headered = makePresetFile(payload);
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool loads;
    };
    // Rows that must be refused cover each way a file can differ from a valid one. These are a
    // wrong length (221 bytes), a truncated file, a size field that disagrees with the length, a
    // foreign plug-in code, a correct header around a payload of the wrong length, and a NaN or
    // infinity among the values.
    const Case cases[] = {
        { "headerless 220 bytes", payload, true },
        { "headered 236 bytes", headered, true },
        { "headerless 221 bytes", makeChunk(77, 221), false },
        { "header only", juce::MemoryBlock(headered.getData(), 16), false },
        { "3 bytes", makeChunk(77, 3), false },
        { "size field one byte off", withSizeField(headered, 237), false },
        { "another plug-in's code", withPluginCode(headered, 0x41424344), false },
        { "headered 237 bytes", makePresetFile(makeChunk(77, 221)), false },
        { "headered, a NaN value", makePresetFile(makeChunkWith(77, 3, std::numeric_limits<float>::quiet_NaN())), false },
        { "headerless, an infinite value", makeChunkWith(77, 54, std::numeric_limits<float>::infinity()), false },
    };

    for (const auto& c : cases)
    {
        // Beta is written valid and listed first; only afterwards are its bytes replaced, so the
        // check under test is the one made at click time, not at listing.
        writePreset(betaFile(), betaSeed);
        open(leads, 0);
        ASSERT_EQ(presetRows(), juce::StringArray({ "Alpha*", "Beta" }));
        // The list names Beta; its bytes change after the list was built.
        writeFile(betaFile(), c.bytes);
        // Row 1 of the leads list is Beta.
        click(*view().presetList.getItem(1));

        if (c.loads)
        {
            // Both loading rows must hand on the same 220 payload bytes, so a header is stripped
            // before the provider sees them.
            ASSERT_EQ(provider.loads.size(), 1u) << c.what;
            EXPECT_EQ(provider.loads.back(), payload) << c.what;
            EXPECT_EQ(selection(), "0/1") << c.what;
            EXPECT_EQ(view().revealButton.getPreset().title, "Beta") << c.what;
            EXPECT_EQ(dialogLog.messages.size(), 0) << c.what;
        }
        else
        {
            // A refused file leaves the selection on Alpha ("0/0") and the reveal button's title
            // unchanged.
            EXPECT_TRUE(provider.loads.empty()) << c.what;
            EXPECT_EQ(selection(), "0/0") << c.what;
            EXPECT_EQ(view().revealButton.getPreset().title, "Alpha") << c.what;
            // The highlight goes back to the selection.
            EXPECT_EQ(presetRows(), juce::StringArray({ "Alpha*", "Beta" })) << c.what;
            // Exactly one message per refused file, not one per check that failed.
            EXPECT_EQ(dialogLog.messages.size(), 1) << c.what;
        }
        // Reset here because each row's counts above are absolute.
        provider.loads.clear();
        dialogLog.messages.clear();
    }
}

TEST_F(PresetController, IndexChecksRejectBothEnds)
{
    open(leads, 0);
    // Leads holds two presets, so preset index 2 is one past its last; the other pairs are
    // negative indices, a category past the end, and the category named empty.
    const std::pair<int, int> outside[] = { { -1, 0 }, { 0, -1 }, { 0, 2 }, { 4, 0 }, { empty, 0 }, { -5, -5 } };
    for (auto [c, p] : outside)
        EXPECT_FALSE(controller->userSelectedPreset(c, p)) << c << "/" << p;
    EXPECT_TRUE(provider.loads.empty());

    // The first valid pair after the refusals must still work: bass, preset 0 loads Gamma's chunk.
    ASSERT_TRUE(controller->userSelectedPreset(bass, 0));
    ASSERT_EQ(provider.loads.size(), 1u);
    EXPECT_EQ(provider.loads[0], makeChunk(gammaSeed));
    ASSERT_EQ(provider.selections.size(), 1u);
    // The provider is told the selection as the String hash codes of the category name and the
    // preset title, cast to unsigned.
    EXPECT_EQ(provider.selections[0].first, (unsigned int) juce::String("Bass").hashCode());
    EXPECT_EQ(provider.selections[0].second, (unsigned int) juce::String("Gamma").hashCode());
}

TEST_F(PresetController, ImportAppliesAPresetFileAsAnUnlistedPreset)
{
    // A file outside the preset roots, so importing it cannot make it a listed preset.
    const auto file = roots.root().getChildFile("elsewhere/Lead.tamropreset");
    writeFile(file, makePresetFile(makeChunk(55)));
    open(user, 0);
    // Queued before the click; the dialog log hands it back as the user's choice for the open
    // request.
    dialogLog.answers.push_back(file);
    click(view().panel.loadButton);

    EXPECT_EQ(dialogLog.requests, juce::StringArray({ "open Import Preset *.tamropreset" }));
    ASSERT_EQ(provider.loads.size(), 1u);
    EXPECT_EQ(provider.loads[0], makeChunk(55));
    // An imported preset is selected as invalid, titled with the file name without its suffix.
    EXPECT_EQ(selection(), "invalid Lead");
    EXPECT_EQ(view().revealButton.getPreset().title, "Lead");
    // Save and previous are disabled because the preset belongs to no list.
    EXPECT_FALSE(view().panel.saveButton.isButtonEnabled());
    EXPECT_FALSE(view().revealButton.prevButton.isButtonEnabled());
    EXPECT_EQ(presetRows(), juce::StringArray({ "Mine" })) << "nothing is copied into the user folder";
}

TEST_F(PresetController, ImportOfABadFileChangesNothingAndSaysWhy)
{
    const auto dir = roots.root().getChildFile("elsewhere");
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // Each bad file must give its own reason. 70 KiB is over the 64 KiB limit, an empty file
    // cannot be read, and a NaN in a headered file and minus infinity in a headerless one are both
    // not presets.
    const Case cases[] = {
        { "Short.tamropreset", makeChunk(3, 100), "is not a Tamro preset" },
        { "Huge.tamropreset", makeChunk(3, 70 * 1024), "larger than 64 KiB" },
        { "Empty.tamropreset", juce::MemoryBlock(), "could not be read" },
        { "NaN.tamropreset", makePresetFile(makeChunkWith(3, 0, std::numeric_limits<float>::quiet_NaN())),
          "is not a Tamro preset" },
        { "Infinite.tamropreset", makeChunkWith(3, 20, -std::numeric_limits<float>::infinity()), "is not a Tamro preset" },
    };
    for (const auto& c : cases)
    {
        writeFile(dir.getChildFile(c.name), c.bytes);
        open(user, 0);
        dialogLog.answers.push_back(dir.getChildFile(c.name));
        // Called directly rather than by the button; the queued answer is still used.
        controller->importPreset();
        EXPECT_TRUE(provider.loads.empty()) << c.name;
        // The selection stays on Mine, user category 3, preset 0.
        EXPECT_EQ(selection(), "3/0") << c.name;
        EXPECT_EQ(view().revealButton.getPreset().title, "Mine") << c.name;
        ASSERT_EQ(dialogLog.messages.size(), 1) << c.name;
        EXPECT_TRUE(dialogLog.messages[0].contains(c.reason)) << dialogLog.messages[0];
        dialogLog.messages.clear();
    }

    // Cancelled: nothing at all.
    controller->importPreset();
    // The second call has no answer queued, which the existing comment treats as cancelled: no
    // load and no message.
    EXPECT_TRUE(provider.loads.empty());
    EXPECT_TRUE(dialogLog.messages.isEmpty());
}

TEST_F(PresetController, ExportWritesTheHeaderedStateUnderTheChosenNameWithTheSuffix)
{
    // A name without the suffix gets it (importing lists only such files);
    // one that has it, in any letter case, is kept.
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {
        { "My Sound", "My Sound.tamropreset" },
        { "Lead.tamropreset", "Lead.tamropreset" },
        { "Pad.TamroPreset", "Pad.TamroPreset" },
        { "Bass.tamro", "Bass.tamro.tamropreset" },
        // A name in that folder, whatever its first character.
        { "~draft", "~draft.tamropreset" },
        { "~", "~.tamropreset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        open(user, 0);
        const auto folder = roots.root().getChildFile("exports");
        folder.deleteRecursively();
        ASSERT_TRUE(folder.createDirectory().wasOk());
        dialogLog.requests.clear();
        dialogLog.answers.push_back(juce::File(folder.getFullPathName() + "/" + c.chosen));
        click(view().panel.exportButton);

        EXPECT_EQ(dialogLog.requests, juce::StringArray({ "save Export Preset *.tamropreset" }));
        // Lists every entry, files and folders, so a leftover temporary file or a second name
        // would make the count fail.
        const auto written = folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
        ASSERT_EQ(written.size(), 1) << "only the exported file is in the folder";
        EXPECT_EQ(written[0].getFileName(), c.written);
        // The written file is the current state with the header added, the same bytes
        // makePresetFile makes.
        EXPECT_EQ(readFile(written[0]), makePresetFile(makeChunk(currentStateSeed)));
        EXPECT_TRUE(dialogLog.messages.isEmpty());
    }
}

TEST_F(PresetController, ANameWithoutTheSuffixNeverReplacesTheSuffixedFileUnasked)
{
    // The desktop's dialog asks before replacing the name as typed ("Old");
    // the entry the export would write ("Old.tamropreset") was never asked
    // about, so it stays and the user is told: a file, and also a link that
    // points nowhere or into a loop.
    const auto folder = roots.root().getChildFile("exports");
    // The path the export would write when the user types "Old"; each row puts a different kind of
    // entry there.
    const auto existing = folder.getChildFile("Old.tamropreset");
    struct Case
    {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "a file", [&] { writeFile(existing, makePresetFile(makeChunk(1))); } },
        { "a link to nothing",
          [&] { ASSERT_TRUE(juce::File::createSymbolicLink(existing, folder.getChildFile("gone").getFullPathName(), false)); } },
        { "a link to itself",
          [&] { ASSERT_TRUE(juce::File::createSymbolicLink(existing, existing.getFullPathName(), false)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        open(user, 0);
        folder.deleteRecursively();
        ASSERT_TRUE(folder.createDirectory().wasOk());
        c.make();
        // Taken after the entry is made; the snapshot must match afterwards, so even a link that
        // points nowhere is neither followed nor replaced.
        const auto before = roots.snapshot();

        dialogLog.messages.clear();
        // Typed without the suffix, so the dialog asked only about "Old", never about
        // "Old.tamropreset".
        dialogLog.answers.push_back(folder.getChildFile("Old"));
        controller->exportPreset();
        EXPECT_EQ(roots.snapshot(), before) << "nothing changed on disk";
        ASSERT_EQ(dialogLog.messages.size(), 1);
        EXPECT_TRUE(dialogLog.messages[0].contains("\"Old.tamropreset\" already exists and was not replaced"))
            << dialogLog.messages[0];
    }
}

TEST_F(PresetController, AFailedExportKeepsTheOldFileAndTellsTheUser)
{
    open(user, 0);
    const auto target = roots.root().getChildFile("exports/Old.tamropreset");
    writeFile(target, makePresetFile(makeChunk(1)));

    // Makes the model's writes fail, so the export must leave the old bytes in place.
    model->failWrites = true;
    dialogLog.answers.push_back(target);
    controller->exportPreset();
    EXPECT_EQ(readFile(target), makePresetFile(makeChunk(1)));
    ASSERT_EQ(dialogLog.messages.size(), 1);
    EXPECT_TRUE(dialogLog.messages[0].startsWith("Export failed"));
    // One entry in the folder, the old file, after the failed write.
    EXPECT_EQ(target.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1)
        << "no temporary file is left behind";

    // No state to export: said, and no dialog.
    provider.failStateReads = true;
    // With no state to read, export stops before asking for a file: the request count stays at the
    // first export's one, and a second message is added.
    controller->exportPreset();
    EXPECT_EQ(dialogLog.requests.size(), 1);
    EXPECT_EQ(dialogLog.messages.size(), 2);
}

TEST_F(PresetController, DeleteActsOnlyOnTheUserPresetItAskedAbout)
{
    open(user, 0);
    // Row 0 of the user list is Mine.
    click(view().presetList.getItem(0)->getDeleteButton());
    ASSERT_TRUE(view().deleteDialogue.isVisible() && view().deleteDialogue.getParentComponent() == &view());
    EXPECT_EQ(view().deleteDialogue.titleLabel.getText(), "Delete preset?");
    EXPECT_EQ(view().deleteDialogue.messageLabel.getText(), "Mine");

    // The lists change while the question is open: index 0 is now another file.
    const auto other = roots.userPresets().getChildFile("Aaa.tamropreset");
    // "Aaa" sorts before "Mine", so after the reload index 0 names Aaa. The open question still
    // names Mine, so confirming must delete neither file and closes the dialogue.
    writePreset(other, 3);
    model->reloadCategory(user);
    click(view().deleteDialogue.deleteButton);
    EXPECT_TRUE(other.existsAsFile());
    EXPECT_TRUE(mineFile().existsAsFile());
    EXPECT_EQ(view().deleteDialogue.getParentComponent(), nullptr);

    // Asked afresh, it deletes that file, clears the selection and the row.
    view().updateCategory(user);
    ASSERT_EQ(presetRows(), juce::StringArray({ "Aaa", "Mine*" }));
    click(view().presetList.getItem(1)->getDeleteButton());
    // Cancel deletes nothing; the next delete has to be asked for again.
    click(view().deleteDialogue.cancelButton);
    EXPECT_TRUE(mineFile().existsAsFile());
    click(view().presetList.getItem(1)->getDeleteButton());
    click(view().deleteDialogue.deleteButton);
    EXPECT_FALSE(mineFile().existsAsFile());
    EXPECT_TRUE(other.existsAsFile());
    EXPECT_EQ(presetRows(), juce::StringArray({ "Aaa" }));
    // Deleting the selected preset clears the selection, which disables Save.
    EXPECT_FALSE(model->selectedPreset.valid);
    EXPECT_FALSE(view().panel.saveButton.isButtonEnabled());
}

TEST_F(PresetController, FactoryPresetsAndIndicesOutsideTheListsAreNeverDeleted)
{
    open(leads, 0);
    // Factory rows hide the trash button; the calls below reach the controller directly instead.
    EXPECT_FALSE(view().presetList.getItem(0)->getDeleteButton().isVisible()) << "factory rows have no trash";
    // Each call is refused in turn: a factory category, a negative preset index, a negative
    // category, and an empty path.
    controller->removePreset(leads, 0, alphaFile().getFullPathName());
    controller->removePreset(user, -1, mineFile().getFullPathName());
    controller->removePreset(-1, 0, mineFile().getFullPathName());
    controller->removePreset(user, 0, "");
    EXPECT_TRUE(alphaFile().existsAsFile());
    EXPECT_TRUE(mineFile().existsAsFile());
    EXPECT_EQ(selection(), "0/0");
}

TEST_F(PresetController, ObserverMessagesRefreshOrApply)
{
    open(leads, 0);
    writePreset(roots.userPresets().getChildFile("Zed.tamropreset"), 4);
    // "r" reloads the lists, and the view then shows the user category with the new file Zed in
    // it.
    controller->presetChangeObserverCallback("peer", "r");
    EXPECT_EQ(view().getShownCategory(), user);
    EXPECT_EQ(presetRows(), juce::StringArray({ "Mine", "Zed" }));

    // Text that is not Base64 is ignored: nothing loads and the selection stays.
    controller->presetChangeObserverCallback("peer", "this is *not* Base64!");
    EXPECT_TRUE(provider.loads.empty());
    EXPECT_EQ(selection(), "0/0");

    const auto file = makePresetFile(makeChunk(66));
    // A Base64 preset file is applied like an import: the payload loads and the selection becomes
    // invalid, titled "** Imported **".
    controller->presetChangeObserverCallback("peer", juce::Base64::toBase64(file.getData(), file.getSize()).toRawUTF8());
    ASSERT_EQ(provider.loads.size(), 1u);
    EXPECT_EQ(provider.loads[0], makeChunk(66));
    EXPECT_EQ(selection(), "invalid ** Imported **");
}
