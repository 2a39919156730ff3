#pragma once
#include <juce_core/juce_core.h>
#include <memory>
#include "qv_presetmanager/QVFilemanager.h"

// The preset manager's data: the factory categories found on disk, then the
// one user category, the presets of each, the selection, and the rules of the
// preset file format. Used on the message thread only (after construction).
class PresetManagerModel
{
public:
    struct Preset
    {
        bool valid = false;       // names a listed, readable preset file
        juce::String title;
        juce::int32 presetIndex = 0;
        juce::int32 categoryIndex = 0;
        bool isUser = false;
        juce::String fullPath;
    };

    struct Category
    {
        bool isUser = false;
        juce::String title;
        juce::String folderName;
        juce::int32 index = 0;
        juce::Array<Preset> presets;
    };

    // Where a payload lies inside bytes that passed the header rules.
    struct Payload
    {
        size_t offset = 0;
        size_t size = 0;
    };

    // Longest title accepted for a user preset.
    static constexpr int maxTitleLength = 100;

    PresetManagerModel(const juce::String& postFix, const juce::String& appGroup,
                       int headerlessPresetSize,
                       const QVFilemanager::Roots& roots = QVFilemanager::Roots::system(),
                       const juce::String& productFolderName = "Tamro");
    virtual ~PresetManagerModel() = default;

    juce::Array<Category> getCategories() const { return categories; }

    // Rescans one category's folder; true when the folder exists and the
    // list was rebuilt. A selection in that category follows its file.
    bool reloadCategory(int index);

    // The display title of a file or folder name: without keepWhole, the sort
    // prefix up to the first "_" is dropped ("Unknown name" without one);
    // then any extension after the last "." is dropped.
    static juce::String getTitle(const juce::String& name, bool keepWhole);

    bool validateFile(const juce::File& file) const;

    // Applies the header rules to bytes: rejected bytes give false; otherwise
    // payload tells where the state chunk lies. A payload holding a value
    // that is not a finite float (NaN, infinity) is rejected too, so such a
    // file is neither listed, loaded nor imported; values that are merely
    // outside 0..1 pass and are limited when the state is applied.
    bool checkHeaderRules(const void* data, size_t size, Payload& payload) const;

    // A new block with the payload of acceptable bytes, or null.
    std::unique_ptr<juce::MemoryBlock> getPresetData(const void* data, int size) const;

    // Prepends the 16-byte preset header to a state chunk in place.
    void addPresetHeader(juce::MemoryBlock& state) const;

    // Writes a preset into the user category under the given title, replacing
    // a file of the same name only once the new one is complete, and selects
    // it. The header is prepended to the caller's block, which it keeps.
    // False when the category is not the user category, the title cannot name
    // a file in the user folder, or the write failed (the old file is kept).
    bool createPreset(juce::MemoryBlock* state, const juce::String& title, int categoryIndex);

    // Whether a preset of this title exists as a file in the category's folder.
    bool presetFileExists(int categoryIndex, const juce::String& title) const;

    // Titles that name a plain file in the user folder: not empty or blank,
    // at most maxTitleLength characters, no path separators or control
    // characters, not starting with "." or "~".
    static bool isAcceptableTitle(const juce::String& title);

    void setSelectedPreset(int categoryIndex, int presetIndex);
    bool canSelectNextPreset() const;

    // Selects the first preset with this exact title in the first category
    // with this exact title; without one, only the selection's valid flag is
    // cleared. True when a preset was found.
    bool selectPresetByTitle(const juce::String& categoryTitle, const juce::String& presetTitle);

    // Writes the whole block to target through a hidden temporary file in the
    // same folder, created for this write alone and renamed over target only
    // once every byte is written and synced. On any failure target is left as
    // it was, the temporary file is removed and the result is false. Safe
    // against other threads and processes writing the same target: the last
    // complete write wins.
    bool writeFileReplacing(const juce::File& target, const juce::MemoryBlock& data);

    // The errno that made the last createPreset or writeFileReplacing fail
    // (of the first step that failed), for telling the user why; 0 after a
    // success or a failure that no system call reported.
    int getLastWriteError() const { return lastWriteError; }

    // A hidden name for a temporary file that no other write picks, in any
    // process or thread; it never ends in a preset suffix.
    static juce::String makeTemporaryFileName();

    const QVFilemanager& getFileManager() const { return fileManager; }
    juce::File getUserPresetsFolder() const;
    juce::File getCategoryFolder(int index) const;
    const juce::String& getPostFix() const { return postFix; }
    int getHeaderlessPresetSize() const { return headerlessPresetSize; }

    const juce::uint32 formatVersion = 0x01000000;
    Preset selectedPreset;
    juce::Array<Category> categories;

protected:
    // Writes the whole block to a stream that writes straight into the
    // temporary file; overridden in tests to make a write fail or to change
    // the folder in the middle of a save.
    virtual bool writeStream(juce::OutputStream& out, const juce::MemoryBlock& data);

private:
    juce::File getUserPresetFile(const juce::String& title) const;

    juce::String postFix;
    juce::String appGroup;
    int headerlessPresetSize;
    QVFilemanager fileManager;
    const juce::String factoryFolderName = "Factory Presets";
    const juce::String userFolderName = "User Presets";
    int lastWriteError = 0;
};
