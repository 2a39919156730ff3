/*
 * Carries out the preset browser's requests against the model and the plug-in. Loading a listed
 * preset, importing a file and applying a Base64 message all pass the bytes through the model's
 * header rules, and only the payload reaches the provider. File dialogs finish through callbacks
 * that hold a weak reference, so a completion that arrives after the controller is gone does
 * nothing. Deleting acts only when the path still matches the file the user was asked about; the
 * category is then rescanned and its view refreshed. Failures are shown through the dialogs
 * object, with the errno behind them where there is one.
 */
#include "qv_presetmanager/PresetManagerController.h"
#include "qv_presetmanager/FileErrorText.h"
#include "qv_presetmanager/QVPath.h"

#include <cerrno>
#include <cstdio>

PresetManagerController::PresetManagerController(PresetDataProvider* provider_, PresetManagerModel* model_,
                                                 const PMRevealButton::Settings& settings,
                                                 std::unique_ptr<PresetFileDialogs> dialogs_)
    : provider(provider_),
      model(model_),
      dialogs(dialogs_ != nullptr ? std::move(dialogs_) : std::make_unique<PresetFileDialogs>()),
      view(model_, provider_->getMainComponent(), this, settings)
{
    // This happens in the body because view is declared after dialogs, so it exists only once the
    // initializer list has finished.
    dialogs->setView(&view);
}

PresetManagerController::~PresetManagerController() = default;

bool PresetManagerController::userSelectedPreset(int c, int p)
{
    // Either index out of range returns false without a message; for example, p equal to
    // presets.size() is rejected.
    if (!juce::isPositiveAndBelow(c, model->categories.size())
        || !juce::isPositiveAndBelow(p, model->categories.getReference(c).presets.size()))
        return false;

    const auto& category = model->categories.getReference(c);
    const auto preset = category.presets[p];
    int error = 0;
    // error receives the file manager's reason for a failed read, which FileErrorText turns into
    // text.
    const auto bytes = model->getFileManager().loadFileSync(preset.fullPath, &error);
    if (bytes == nullptr)
    {
        dialogs->showMessage("Preset not loaded",
                             FileErrorText::withReason("The preset \"" + preset.title + "\" could not be read.", error,
                                                       FileErrorText::Action::read));
        return false;
    }
    PresetManagerModel::Payload payload;
    // On success, payload gives the header size as offset for a headered file, or offset 0 and the
    // whole size for a headerless one.
    if (!model->checkHeaderRules(bytes->getData(), bytes->getSize(), payload))
    {
        dialogs->showMessage("Preset not loaded", "The preset \"" + preset.title + "\" is not a Tamro preset.");
        return false;
    }

    // Only the state chunk is applied: any preset header is skipped through payload.offset.
    provider->setCurrentPresetState(static_cast<const char*>(bytes->getData()) + payload.offset,
                                    static_cast<int>(payload.size));
    // The provider is given hashes of the titles, not indices, so a selection does not depend on
    // list order.
    provider->presetWasSelected(static_cast<unsigned int>(category.title.hashCode()),
                                static_cast<unsigned int>(preset.title.hashCode()));
    return true;
}

std::unique_ptr<juce::MemoryBlock> PresetManagerController::getStateForSave()
{
    return provider->getCurrentPresetState();
}

bool PresetManagerController::applyUnlisted(const void* data, size_t size, const juce::String& title)
{
    // getPresetData copies out just the payload; it returns null for a non-positive size or bytes
    // that fail the header rules.
    const auto payload = model->getPresetData(data, static_cast<int>(size));
    if (payload == nullptr)
        return false;
    provider->setCurrentPresetState(payload->getData(), static_cast<int>(payload->getSize()));
    // Clearing valid detaches the selection from any listed file while the imported title is still
    // shown.
    model->selectedPreset.valid = false;
    model->selectedPreset.title = title;
    view.presetWasImported();
    return true;
}

void PresetManagerController::importPreset()
{
    // The chooser may complete after the editor has closed and this controller has been destroyed;
    // the weak reference then reads null.
    juce::WeakReference<PresetManagerController> self(this);
    dialogs->chooseFileToOpen("Import Preset", "*." + model->getPostFix(), [self](const juce::File& file) {
        // An empty File means the chooser was cancelled.
        if (self != nullptr && file != juce::File())
            self->importFile(file);
    });
}

void PresetManagerController::importFile(const juce::File& file)
{
    // Read through the file manager: a preset is small, so a large file is
    // refused before it is read.
    int error = 0;
    const auto bytes = model->getFileManager().loadFileSync(file.getFullPathName(), &error);
    if (bytes == nullptr)
    {
        dialogs->showMessage("Import failed",
                             FileErrorText::withReason("\"" + file.getFileName() + "\" could not be read.", error,
                                                       FileErrorText::Action::read));
        return;
    }
    // keepWhole keeps the whole file name and drops only the extension, so "My_Pad.x" gives
    // "My_Pad".
    if (!applyUnlisted(bytes->getData(), bytes->getSize(), PresetManagerModel::getTitle(file.getFileName(), true)))
        dialogs->showMessage("Import failed", "\"" + file.getFileName() + "\" is not a Tamro preset.");
}

void PresetManagerController::exportPreset()
{
    auto state = provider->getCurrentPresetState();
    if (state == nullptr)
    {
        dialogs->showMessage("Export failed", "The current sound could not be read.");
        return;
    }
    // The header is prepended in place, before the block is handed to the callback.
    model->addPresetHeader(*state);
    // A shared_ptr lets the copyable completion lambda own the block; a unique_ptr could not be
    // copied into it.
    std::shared_ptr<juce::MemoryBlock> presetFile(std::move(state));
    juce::WeakReference<PresetManagerController> self(this);
    const auto suffix = "." + model->getPostFix();
    dialogs->chooseFileToSave("Export Preset", "*" + suffix, [self, presetFile, suffix](const juce::File& file) {
        // A name without the suffix gets it, or importing would never list
        // the file (the browser's own file browser has already added it
        // before asking whether to replace a file).
        if (self == nullptr || file == juce::File())
            return;
        const auto target = PMFileBrowser::withSuffix(file, suffix);
        // The desktop's dialog asked about the name as typed, not about the
        // file with the suffix: that one is never replaced unasked.
        if (target != file && QVPath::isEntry(target))
        {
            self->dialogs->showMessage("Export failed", "\"" + target.getFileName()
                                                            + "\" already exists and was not replaced. To replace it,"
                                                              " export again and choose that file.");
            return;
        }
        self->exportToFile(target, *presetFile);
    });
}

bool PresetManagerController::exportToFile(const juce::File& file, const juce::MemoryBlock& presetFile)
{
    // The chosen name is used as it is; an old file is replaced only by a
    // complete new one.
    if (model->writeFileReplacing(file, presetFile))
        return true;
    // getLastWriteError holds the errno of the first step that failed, or 0 if no system call
    // reported one.
    dialogs->showMessage("Export failed",
                         FileErrorText::withReason("The preset could not be written to \"" + file.getFullPathName()
                                                       + "\". Any file that was there is unchanged.",
                                                   model->getLastWriteError(), FileErrorText::Action::change));
    return false;
}

void PresetManagerController::removePreset(int c, int p, const juce::String& expectedPath)
{
    // Only the user category can be deleted from; factory presets are never removed here.
    if (!juce::isPositiveAndBelow(c, model->categories.size()) || !model->categories.getReference(c).isUser)
        return;
    const auto& presets = model->categories.getReference(c).presets;
    // The lists may have been rebuilt since the question was asked: act only
    // on the file the user was asked about.
    if (!juce::isPositiveAndBelow(p, presets.size()) || expectedPath.isEmpty()
        || presets.getReference(p).fullPath != expectedPath)
        return;

    auto& selected = model->selectedPreset;
    // The selection is cleared before the file goes, so it never names a deleted file.
    if (selected.valid && selected.fullPath == expectedPath)
        selected.valid = false;

    // remove(3) deletes a file or an empty folder, as juce::File::deleteFile
    // does, and leaves the errno that says why it could not.
    if (std::remove(expectedPath.toRawUTF8()) != 0 && errno != ENOENT)
    {
        // errno is copied at once, because building the message strings may overwrite it.
        const int error = errno;
        dialogs->showMessage("Delete failed",
                             FileErrorText::withReason("The preset \"" + presets.getReference(p).title
                                                           + "\" could not be deleted.",
                                                       error, FileErrorText::Action::change));
        // The view is refreshed even on failure, so it shows the lists as they now stand.
        view.updateCategory(c);
        return;
    }
    // A file that was already missing (ENOENT) counts as removed, so the list is rescanned.
    model->reloadCategory(c);
    view.updateCategory(c);
}

void PresetManagerController::presetOperationFailed(const juce::String& message)
{
    dialogs->showMessage("Preset not saved", message);
}

void PresetManagerController::presetWasChangedByHost()
{
    // Only the category that holds the selection is redrawn.
    view.updateCategory(model->selectedPreset.categoryIndex);
}

void PresetManagerController::presetChangeObserverCallback(const char*, const char* message)
{
    if (message == nullptr)
        return;
    const auto text = juce::String::fromUTF8(message);
    if (text == "r")
    {
        // The user category is always the last one: the model's constructor adds it after every
        // factory folder.
        const int user = model->categories.size() - 1;
        model->reloadCategory(user);
        view.updateCategory(user);
        return;
    }
    // Nothing larger than a preset file is decoded.
    if (text.length() > (QVFilemanager::maxFileSize / 3 + 1) * 4)
        return;
    // The length check above bounds the Base64 text for maxFileSize bytes: a limit of 3000 bytes
    // would allow (1000 + 1) * 4 = 4004 characters.
    juce::MemoryOutputStream decoded(256);
    if (!juce::Base64::convertFromBase64(decoded, text))
        return;
    // The decoded bytes go through the same header rules as an imported file, under a fixed title.
    applyUnlisted(decoded.getData(), decoded.getDataSize(), PresetManagerModel::getTitle("** Imported **", true));
}
