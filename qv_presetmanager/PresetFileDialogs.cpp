/*
 * Opens the import and export file choosers, either as the system's asynchronous dialog or, when
 * that is not available, as the browser view's own file browser. It also routes messages to the
 * view. At most one system chooser is kept at a time, and both paths start in the folder given at
 * construction.
 */
#include "qv_presetmanager/PresetFileDialogs.h"
#include "qv_presetmanager/PresetManagerView.h"

bool PresetFileDialogs::hasNativeDialog() const
{
    // JUCE's own check; a subclass can override this to say no.
    return juce::FileChooser::isPlatformDialogAvailable();
}

juce::File PresetFileDialogs::startingFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

void PresetFileDialogs::launch(const juce::String& title, const juce::String& filter, int flags,
                               FileCallback callback)
{
    // Any chooser still open is destroyed first, which closes its dialog without a callback, so
    // only the newest request answers.
    chooser.reset();
    // Asked of JUCE as well: a chooser without a system dialog would fall
    // back to JUCE's modal dialog box.
    if (hasNativeDialog() && juce::FileChooser::isPlatformDialogAvailable())
    {
        chooser = std::make_unique<juce::FileChooser>(title, startFolder, filter, true);
        // The callback moves into the lambda, and FileChooser::getResult gives an empty File when
        // the user cancels.
        chooser->launchAsync(flags, [callback = std::move(callback)](const juce::FileChooser& fc) {
            callback(fc.getResult());
        });
        return;
    }
    // Without a view nothing is shown and the callback is never called.
    if (view != nullptr)
        view->openFileBrowser(title, filter, flags, std::move(callback), startFolder);
}

void PresetFileDialogs::chooseFileToOpen(const juce::String& title, const juce::String& filter, FileCallback callback)
{
    // Open mode picks one existing file.
    launch(title, filter, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
           std::move(callback));
}

void PresetFileDialogs::chooseFileToSave(const juce::String& title, const juce::String& filter, FileCallback callback)
{
    // Save mode asks before an existing file is replaced.
    launch(title, filter,
           juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
               | juce::FileBrowserComponent::warnAboutOverwriting,
           std::move(callback));
}

void PresetFileDialogs::showMessage(const juce::String& title, const juce::String& message)
{
    // Without a view the message is dropped.
    if (view != nullptr)
        view->showMessage(title, message);
}
