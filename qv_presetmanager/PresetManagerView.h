#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include "qv_presetmanager/PMFileBrowser.h"
#include "qv_presetmanager/PMFocusKeeper.h"
#include "qv_presetmanager/PMList.h"
#include "qv_presetmanager/PMMessage.h"
#include "qv_presetmanager/PMModalDialogue.h"
#include "qv_presetmanager/PMPanel.h"
#include "qv_presetmanager/PMRevealButton.h"
#include "qv_presetmanager/PMSaveAs.h"
#include "qv_presetmanager/PMScrollableList.h"
#include "qv_presetmanager/PresetManagerModel.h"

// Told when the dim plate around the browser is clicked.
class BackgroundPlateDelegate
{
public:
    virtual ~BackgroundPlateDelegate() = default;
    virtual void dismiss() = 0;
};

// The preset browser, laid over the editor's main component: a button bar,
// the categories on the left and the presets of one category on the right,
// with the save-as dialog and the delete confirmation shown over it. It also
// owns the preset title strip, which the editor places in its own layout.
// It reads and writes the model directly; everything that touches the plug-in
// state or deletes files goes through its Delegate.
class PresetManagerView : public juce::Component,
                          public PMRevealButton::Delegate,
                          public BackgroundPlateDelegate,
                          public PMList::Delegate,
                          public PMPanel::Delegate,
                          public PMSaveAs::Delegate,
                          public PMModalDialogue::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Loads and applies the preset; true on success. The view moves the
        // selection only then.
        virtual bool userSelectedPreset(int category, int preset) = 0;
        virtual std::unique_ptr<juce::MemoryBlock> getStateForSave() = 0;
        virtual void importPreset() = 0;
        virtual void exportPreset() = 0;
        // Deletes the user preset at that place, only while it still names
        // the file at expectedPath.
        virtual void removePreset(int category, int preset, const juce::String& expectedPath) = 0;
        // Tells the user that an operation of the browser failed.
        virtual void presetOperationFailed(const juce::String& message) = 0;
    };

    // The dim plate behind the browser; a click on it closes the browser.
    class Background : public juce::Component
    {
    public:
        explicit Background(BackgroundPlateDelegate* delegate);
        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;

    private:
        BackgroundPlateDelegate* delegate;
    };

    PresetManagerView(PresetManagerModel* model, juce::Component* mainComponent, Delegate* delegate,
                      const PMRevealButton::Settings& settings);
    ~PresetManagerView() override;

    // Shows the presets of one category (an index outside the model shows
    // none); a refresh of the shown category keeps the list's scroll position.
    void updateCategory(int category);
    // Shows a preset as the current one in the strip and the button bar.
    void newPresetWasSet(const PresetManagerModel::Preset& preset);
    // After an import: the strip shows the imported title, no row is marked.
    void presetWasImported();

    // Shows a message over the whole main component, dimming it, with its
    // box at the browser's place whether the browser is open or closed; a
    // second message replaces the first. The message stays until it is
    // dismissed and goes with the view; it has the keyboard while it is up
    // and gives focus back to the part that had it (see PMMessage).
    void showMessage(const juce::String& title, const juce::String& text);
    bool isMessageShown() const { return message.getParentComponent() != nullptr; }

    // Shows the browser's own file browser over the browser (opening the
    // browser when it is closed), with keyboard focus in it; see
    // PMFileBrowser::open. Closing the browser abandons it without calling
    // back. A browser too low for the file browser's list (the editor's
    // small layout) shows it over the whole main component instead.
    void openFileBrowser(const juce::String& title, const juce::String& filter, int browserFlags,
                         PMFileBrowser::Callback callback, const juce::File& start);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    // PMSaveAs::Delegate
    bool doesTitleExist(int category, juce::String title) override;
    void saveAsCanceled() override;
    bool saveAsSaveFile(int category, juce::String title, juce::MemoryBlock* state) override;
    bool isTitleAcceptable(const juce::String& title) override;
    // PMPanel::Delegate
    void panelSaveAsClicked() override;
    void panelSaveClicked() override;
    void panelImportClicked() override;
    void panelExportClicked() override;
    // BackgroundPlateDelegate
    void dismiss() override;
    // PMRevealButton::Delegate
    void revealButtonClicked() override;
    void nextPresetButtonClicked() override;
    void prevPresetButtonClicked() override;
    bool canSelectNextPreset() override;
    bool canSelectPrevPreset() override;
    // PMList::Delegate
    void userSelectedListItem(int listId, int itemId) override;
    void userRemovedListItem(int listId, int itemId) override;
    // PMModalDialogue::Delegate
    void modalViewResponse(int response, int first, int second) override;

    bool isOpen() const { return getParentComponent() != nullptr; }
    int getShownCategory() const { return shownCategory; }

    PMModalDialogue deleteDialogue;
    PMSaveAs saveAsDialog;
    PMMessage message;
    PMFileBrowser fileBrowser;

private:
    Delegate* delegate;

public:
    PMRevealButton revealButton;
    Background background;
    PMScrollableList categoryScroller, presetScroller;
    PMList categoryList, presetList;
    PMPanel panel;

private:
    // The place of the next (+1) or previous (-1) preset, skipping empty
    // categories; false when there is none.
    bool findStep(int direction, int& category, int& preset) const;
    void step(int direction);
    // Marks the rows of the selected category and preset.
    void markRowsFromSelection();
    // Whether a preset record still names the file listed at its place.
    bool isListed(const PresetManagerModel::Preset& preset) const;
    // A listed user preset whose title the model can write.
    bool isSavableUserPreset(const PresetManagerModel::Preset& preset) const;
    // The item id of the selected row in that category, or -1.
    int selectedRowId(int category) const;
    void updateArrowsAndSave();
    // The area of the browser's dialogs, in the view's coordinates.
    juce::Rectangle<int> dialogBounds() const;
    // Lays a shown message over its parent's whole area, its box over the
    // browser's dialog area.
    void placeMessage();
    // Keeps an open file browser over the browser, or over the main
    // component when the browser is too low.
    void placeFileBrowser();
    // "The preset ... could not be saved." with the reason of the model's
    // last failed write.
    juce::String notSavedText(const juce::String& title) const;

    int shownCategory = -1;
    PresetManagerModel* model;
    juce::Component* mainComponent;
    // Keeps keyboard focus where clicks in the main component put it.
    PMFocusKeeper focusKeeper;
    juce::Image categoryCaption, presetCaption;
    juce::Image frameTop, frameLeft, frameRight, frameBottom;
    juce::Image frameTopLeft, frameTopRight, frameBottomLeft, frameBottomRight, frameCentre;
};
