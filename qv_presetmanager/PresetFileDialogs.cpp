#include "qv_presetmanager/PresetFileDialogs.h"
#include "qv_presetmanager/PresetManagerView.h"

void PresetFileDialogs::launch(const juce::String& title, const juce::String& filter, int flags,
                               FileCallback callback)
{
    chooser = std::make_unique<juce::FileChooser>(title, juce::File(), filter);
    chooser->launchAsync(flags, [callback = std::move(callback)](const juce::FileChooser& fc) {
        callback(fc.getResult());
    });
}

void PresetFileDialogs::chooseFileToOpen(const juce::String& title, const juce::String& filter, FileCallback callback)
{
    launch(title, filter, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
           std::move(callback));
}

void PresetFileDialogs::chooseFileToSave(const juce::String& title, const juce::String& filter, FileCallback callback)
{
    launch(title, filter,
           juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
               | juce::FileBrowserComponent::warnAboutOverwriting,
           std::move(callback));
}

void PresetFileDialogs::showMessage(const juce::String& title, const juce::String& message)
{
    if (view != nullptr)
        view->showMessage(title, message);
}
