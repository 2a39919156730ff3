/*
 * Builds the browser's bar of four image buttons and turns their clicks into the panel delegate's
 * four calls. Each button reports back to the panel, which tells them apart by address.
 */
#include "qv_presetmanager/PMPanel.h"

PMPanel::PMPanel()
{
    // Each entry pairs a member button with its art; the width given here matches the width
    // resized() gives that button.
    const std::pair<PMSimpleButton*, PMButtonArt> buttons[] = {
        { &saveAsButton, { "Save as", "temp10", "temp3", "temp10", 72.0f } },
        { &saveButton, { "Save", "temp34", "temp18", "temp5", 53.0f } },
        { &loadButton, { "Load", "temp2", "temp11", "temp2", 60.0f } },
        { &exportButton, { "Export", "temp7", "temp17", "temp7", 68.0f } },
    };
    for (const auto& [button, art] : buttons)
    {
        button->setArt(art, this);
        addAndMakeVisible(button);
    }
}

void PMPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Save and Save as sit at the left edge with an 8-point gap between them; Export hugs the
    // right edge and Load sits 8 points to its left, e.g. a width of 400 puts Export at x 332 and
    // Load at x 264.
    saveButton.setBounds(0, 0, 53, h);
    saveAsButton.setBounds(53 + 8, 0, 72, h);
    exportButton.setBounds(w - 68, 0, 68, h);
    loadButton.setBounds(w - 68 - 60 - 8, 0, 60, h);
}

void PMPanel::buttonClick(PMSimpleButton* button)
{
    // Without a delegate every click is dropped.
    if (delegate == nullptr)
        return;
    if (button == &saveAsButton)
        delegate->panelSaveAsClicked();
    else if (button == &saveButton)
        delegate->panelSaveClicked();
    else if (button == &loadButton)
        delegate->panelImportClicked();
    else if (button == &exportButton)
        delegate->panelExportClicked();
}
