#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>
#include "qv_presetmanager/PMFieldKeys.h"
#include "qv_presetmanager/PMFocusKeeper.h"
#include "qv_presetmanager/PMFocusRing.h"
#include "qv_presetmanager/PMModalDialogue.h"
#include "qv_presetmanager/PMSimpleButton.h"

// The preset browser's own file browser, for systems without a file dialog
// of their own (no zenity or kdialog): JUCE's FileBrowserComponent on a panel
// over the browser, with a title, Open or Save, and Cancel. Saving over an
// existing file asks first, in the look of the delete confirmation. It is an
// ordinary child component: nothing waits for it, and no part of it puts up
// a popup menu or edits in a modal way. JUCE's path box is hidden (its text
// would be edited in a modal label, its arrow opens a menu): the folder shows
// in a plain line of text instead. Keyboard focus moves by Tab among the file
// list, the name field and the go-up button only.
//
// Open or Save, and Return, do the same with the text of the name field (see
// answerFor): choose a file, move to a folder the text names, or nothing, in
// which case Open or Save is off and a short line says why. Nothing is
// written anywhere but in the folder shown. A file in the list that is a
// link to nothing can be chosen like any other: what reads it says why it
// cannot be read.
//
// Panels at least roomyHeight tall show the folder line, the file list and
// the name field one under the other; lower ones put the folder line and
// the name field side by side on one line above the list, so that the list
// keeps minimumRows rows.
class PMFileBrowser : public juce::Component,
                      public PMSimpleButton::Delegate,
                      public PMModalDialogue::Delegate,
                      private juce::FileBrowserListener,
                      private juce::AsyncUpdater
{
public:
    using Callback = std::function<void(const juce::File&)>;

    // The file list shows at least this many rows of JUCE's height.
    static constexpr int minimumRows = 4;
    static constexpr int rowHeight = 22;
    // The line that says why Open or Save is off: above the name field in
    // the roomy layout, in the title line in the compact one.
    static constexpr int reasonHeight = 16;
    // From this height on the panel stacks the folder line, the list, the
    // reason line and the name field: the title line (32), then JUCE's
    // margins and lines around a list of minimumRows rows and its outline,
    // and the panel's rim.
    static constexpr int roomyHeight =
        32 + 5 + rowHeight + 10 + (minimumRows * rowHeight + 2) + reasonHeight + rowHeight + 5 + 4;

    // The reasons the line gives.
    static constexpr const char* nameNotUsable = "Name not usable";
    static constexpr const char* folderNotFound = "Folder not found";
    static constexpr const char* fileNotFound = "File not found";

    // What Open or Save (and Return) does with a text of the name field.
    struct Answer
    {
        enum class Kind
        {
            nothing,
            chooseFile,
            moveToFolder,
        };
        Kind kind = Kind::nothing;
        // The file chosen, or the folder moved to.
        juce::File file;
        // After a move: the name left in the name field.
        juce::String nameLeft;
        // Why nothing is done (empty when nothing was typed).
        juce::String reason;
    };

    PMFileBrowser();
    ~PMFileBrowser() override;

    // flags are juce::FileBrowserComponent flags (open or save mode and what
    // can be selected); filter is a wildcard such as "*.tamropreset". The
    // callback gets the chosen file, or no file after Cancel or Escape; the
    // panel has removed itself from its parent by then. A name saved without
    // the filter's suffix gets it (see withSuffix). Opening again replaces an
    // open browser without calling its callback; the callback may open it
    // again. start: the folder shown first.
    void open(const juce::String& title, const juce::String& filter, int flags, Callback callback,
              const juce::File& start);
    // Closes without calling back.
    void close();
    bool isOpen() const { return callback != nullptr; }

    // Gives keyboard focus to the part where the user starts: the name field
    // when saving, the file list when opening.
    void focusFirstPart();

    juce::String getDialogTitle() const { return titleLabel.getText(); }
    const juce::String& getFilter() const { return filterPattern; }
    int getFlags() const { return flags; }
    // The browser of the open panel, or null.
    juce::FileBrowserComponent* getBrowser() const;
    // The path of the folder it shows, and the line above the list that
    // shows it (shortened in its middle when it is too long for the line).
    juce::String getShownFolder() const;
    juce::String getFolderLineText() const;
    // Its parts that take keyboard focus, in Tab order (null without a browser).
    juce::Component* getFileList() const;
    juce::TextEditor* getNameField() const;
    juce::Button* getGoUpButton() const;
    // What Open or Save would do now, and the file it would choose (or none).
    Answer getAnswer() const;
    juce::File getChosenFile() const;
    // The reason line's text (empty while Open or Save would act).
    juce::String getReason() const { return reasonLine.getText(); }
    bool isAskingToReplace() const { return overwriteQuestion.getParentComponent() == this; }
    // Whether the folder line and the name field share a line.
    bool isCompact() const;

    // The file with suffix (such as ".tamropreset") appended to its name,
    // unless the name already ends in it in any letter case.
    static juce::File withSuffix(const juce::File& file, const juce::String& suffix);
    // What the text typed into the name field over folder gives, saving
    // (with suffix) or opening. Spaces at both ends do not count. A text
    // that names a folder, or has a folder part before its last "/", moves
    // to that folder when it exists (keeping the name after the "/"), and
    // does nothing when it does not; the folder part starts from folder, or
    // is absolute, or starts with "~/" (home). A text without "/" is an entry
    // of folder, whatever its first character. Saving, it is a name in
    // folder, with the suffix added; a name that is empty, or starts with a
    // dot (so also the suffix alone), gives nothing: such a file would be
    // hidden. Opening, it is an entry of folder that exists, or is a
    // symbolic link (one that points nowhere, too).
    static Answer answerFor(const juce::File& folder, const juce::String& text, bool saving,
                            const juce::String& suffix, const juce::File& home);
    // ".ext" for a filter that is one "*.ext" wildcard, else empty.
    static juce::String suffixOfFilter(const juce::String& filter);

    void paint(juce::Graphics& g) override;
    // The ring around the list or the go-up button while it has focus (the
    // name field shows focus in its own outline).
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // Gives the name field its caret and selection back when its window
    // gives it focus again (see nameWhenAway).
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void buttonClick(PMSimpleButton* button) override;
    void modalViewResponse(int response, int first, int second) override;

    juce::Label titleLabel, reasonLine;
    PMSimpleButton confirmButton, cancelButton;
    PMModalDialogue overwriteQuestion { PMButtonArt { "Replace", "replace", "replace_down", "replace", 48.0f } };

private:
    // JUCE's browser with its parts laid out by the panel.
    class Browser;

    // A browser and the filter it reads, released together (the browser,
    // declared last, goes first).
    struct Parts
    {
        std::unique_ptr<juce::WildcardFileFilter> filter;
        std::unique_ptr<Browser> browser;
    };

    void selectionChanged() override;
    void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked(const juce::File&) override;
    void browserRootChanged(const juce::File&) override;
    void handleAsyncUpdate() override;

    // Open or Save: the chosen file, after the question when it would
    // replace one, or the move to a folder.
    void confirm();
    void finish(const juce::File& file);
    // Open or Save on or off, and the reason line, for the name field's text.
    void updateAnswer();
    // Places the reason line for the layout.
    void placeReason();
    // Takes the browser off the panel. While JUCE's browser is calling the
    // panel its code is still running: it is then freed on the next turn of
    // the message loop (or with the panel), otherwise at once.
    void releaseBrowser();
    // Hides the path box, makes every other part of JUCE's browser safe to
    // click and type in, and sets the Tab order.
    void adaptBrowser();

    std::unique_ptr<juce::WildcardFileFilter> fileFilter;
    std::unique_ptr<Browser> browser;
    std::vector<Parts> retired;
    juce::String filterPattern;
    int flags = 0;
    juce::File pendingFile;
    // The file selected in the list as last seen.
    juce::File listSelection;
    Callback callback;
    // How deep JUCE's browser is calling this panel: it must not be deleted then.
    int browserCalling = 0;
    // Return and Escape act on the name as it is when they are pressed.
    PMFieldKeys nameKeys;
    // The name field, its caret and its selection, while its window is
    // without focus. JUCE's field selects all of its text whenever it gains
    // focus, also when the window gives it back: typing would replace the
    // name instead of going on where it was.
    PMFocusKeeper::Place nameWhenAway;
    PMFocusRing focusRing { *this };
};
