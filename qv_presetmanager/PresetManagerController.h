#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include "qv_presetmanager/PresetChangeObserver.h"
#include "qv_presetmanager/PresetFileDialogs.h"
#include "qv_presetmanager/PresetManagerModel.h"
#include "qv_presetmanager/PresetManagerView.h"

// Joins the preset browser to the plug-in's state: loads chosen presets with
// the model's file rules, hands over the state to save, imports, exports and
// deletes presets. Created with its view each time the editor opens; the
// model outlives both. Message thread only.
class PresetManagerController : public PresetManagerView::Delegate, public PresetChangeObserver::Delegate
{
public:
    // Moves state in and out of the plug-in; implemented by the editor.
    class PresetDataProvider
    {
    public:
        virtual ~PresetDataProvider() = default;
        // A new block holding the current state chunk, or null.
        virtual std::unique_ptr<juce::MemoryBlock> getCurrentPresetState() = 0;
        // Applies a state chunk (without preset header).
        virtual void setCurrentPresetState(const void* data, int size) = 0;
        virtual juce::Component* getParentComponentForPresetButton() = 0;
        // The component the browser is shown over.
        virtual juce::Component* getMainComponent() = 0;
        virtual void presetWasSelected(unsigned int categoryHash, unsigned int presetHash)
        {
            juce::ignoreUnused(categoryHash, presetHash);
        }
    };

    // dialogs: the file choosers and messages; null for the system's own.
    PresetManagerController(PresetDataProvider* provider, PresetManagerModel* model,
                            const PMRevealButton::Settings& settings,
                            std::unique_ptr<PresetFileDialogs> dialogs = nullptr);
    ~PresetManagerController() override;

    PresetManagerView& getView() { return view; }

    // PresetManagerView::Delegate
    bool userSelectedPreset(int category, int preset) override;
    std::unique_ptr<juce::MemoryBlock> getStateForSave() override;
    void importPreset() override;
    void exportPreset() override;
    void removePreset(int category, int preset, const juce::String& expectedPath) override;
    void presetOperationFailed(const juce::String& message) override;

    // PresetChangeObserver::Delegate
    void presetChangeObserverCallback(const char* sender, const char* message) override;

    // The host changed the state: the shown lists follow the selection.
    void presetWasChangedByHost();

    // The completions of the two file dialogs.
    void importFile(const juce::File& file);
    bool exportToFile(const juce::File& file, const juce::MemoryBlock& presetFile);

private:
    // Applies acceptable preset bytes as an unlisted preset with this title.
    bool applyUnlisted(const void* data, size_t size, const juce::String& title);

    PresetDataProvider* provider;
    PresetManagerModel* model;
    std::unique_ptr<PresetFileDialogs> dialogs;
    PresetManagerView view;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetManagerController)
};
