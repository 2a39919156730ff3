#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class PresetManagerView;

// The dialogs of the preset controller: the import and export file choosers
// and the messages that tell the user why something failed. None of them is
// a modal component or a window of its own: the messages are shown by the
// preset browser, and the callbacks run later on the message thread. Tests
// pass their own.
class PresetFileDialogs
{
public:
    using FileCallback = std::function<void(const juce::File&)>;

    // start: the folder both file choosers start in.
    explicit PresetFileDialogs(const juce::File& start = startingFolder()) : startFolder(start) {}
    virtual ~PresetFileDialogs() = default;

    // The browser that shows the messages; set by the controller once its
    // view exists. Without one, messages are not shown.
    void setView(PresetManagerView* browser) { view = browser; }

    // The callback gets the chosen file, or no file when the user cancelled.
    virtual void chooseFileToOpen(const juce::String& title, const juce::String& filter, FileCallback callback);
    virtual void chooseFileToSave(const juce::String& title, const juce::String& filter, FileCallback callback);
    virtual void showMessage(const juce::String& title, const juce::String& message);

    // Whether the system's own file dialog is used (on Linux JUCE runs zenity
    // or kdialog as a child process). Without one, or when this says no, the
    // browser shows its own file browser: JUCE's dialog box of last resort is
    // a modal window and is never used.
    virtual bool hasNativeDialog() const;

    // Where both file choosers start unless told otherwise: the user's home
    // folder (without one, JUCE's own browser would show the host's working
    // folder).
    static juce::File startingFolder();
    const juce::File& getStartFolder() const { return startFolder; }

protected:
    PresetManagerView* view = nullptr;

private:
    void launch(const juce::String& title, const juce::String& filter, int flags, FileCallback callback);

    juce::File startFolder;

    // The chooser of the system's dialog that is open; destroying it closes
    // the dialog (ends its process) without calling back.
    std::unique_ptr<juce::FileChooser> chooser;
};
