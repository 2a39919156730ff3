#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMSimpleButton.h"

// The browser's button bar: Save and Save as at the left, Load (import) and
// Export at the right.
class PMPanel : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void panelSaveAsClicked() = 0;
        virtual void panelSaveClicked() = 0;
        virtual void panelImportClicked() = 0;
        virtual void panelExportClicked() = 0;
    };

    PMPanel();

    void resized() override;
    void buttonClick(PMSimpleButton* button) override;

    PMSimpleButton saveAsButton, saveButton, loadButton, exportButton;
    Delegate* delegate = nullptr;
};
