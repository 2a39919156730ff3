#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "qv_presetmanager/PMModalDialogue.h"
#include "qv_presetmanager/PMSimpleButton.h"

// The preset browser's own file browser, for systems without a file dialog
// of their own (no zenity or kdialog): JUCE's FileBrowserComponent on a panel
// over the browser, with a title, Open or Save, and Cancel. Saving over an
// existing file asks first, in the look of the delete confirmation. It is an
// ordinary child component: nothing waits for it, and it puts up no popup
// menu (the path box shows the folder but does not open).
class PMFileBrowser : public juce::Component,
                      public PMSimpleButton::Delegate,
                      public PMModalDialogue::Delegate,
                      private juce::FileBrowserListener
{
public:
    using Callback = std::function<void(const juce::File&)>;

    PMFileBrowser();
    ~PMFileBrowser() override;

    // flags are juce::FileBrowserComponent flags (open or save mode and what
    // can be selected); filter is a wildcard such as "*.tamropreset". The
    // callback gets the chosen file, or no file after Cancel or Escape; the
    // panel has removed itself from its parent by then. Opening again
    // replaces an open browser without calling its callback.
    void open(const juce::String& title, const juce::String& filter, int flags, Callback callback,
              const juce::File& initialFileOrDirectory = {});
    // Closes without calling back.
    void close();
    bool isOpen() const { return callback != nullptr; }

    juce::String getDialogTitle() const { return titleLabel.getText(); }
    const juce::String& getFilter() const { return filterPattern; }
    int getFlags() const { return flags; }
    // The browser of the open panel (after it was answered, still while it
    // answered from inside itself), or null.
    juce::FileBrowserComponent* getBrowser() const { return browser.get(); }
    bool isAskingToReplace() const { return overwriteQuestion.getParentComponent() == this; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClick(PMSimpleButton* button) override;
    void modalViewResponse(int response, int first, int second) override;

    juce::Label titleLabel;
    PMSimpleButton confirmButton, cancelButton;
    PMModalDialogue overwriteQuestion { PMButtonArt { "Replace", "replace", "replace_down", "replace", 48.0f } };

private:
    void selectionChanged() override;
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked(const juce::File&) override;
    void browserRootChanged(const juce::File&) override;

    // Open or Save: the chosen file, after the question when it would
    // replace one.
    void confirm();
    void finish(const juce::File& file);
    void updateConfirmButton();
    void releaseBrowser();
    // No part of JUCE's browser may put up a popup menu (a modal
    // component); Escape in its name field cancels.
    void adaptControls(juce::Component& c);

    std::unique_ptr<juce::WildcardFileFilter> fileFilter;
    std::unique_ptr<juce::FileBrowserComponent> browser;
    juce::String filterPattern;
    int flags = 0;
    juce::File pendingFile;
    Callback callback;
    // True while JUCE's browser calls this panel: it must not be deleted then.
    bool insideBrowserCallback = false;
};
