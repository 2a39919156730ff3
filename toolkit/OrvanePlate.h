#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVScale9.h"

class QVAssetManager;

// The titled panel behind one section of the editor: a frame cut from
// "scale9_panel.png" and stretched to the plate's size, drawn into the
// pre-rendered background. It lets every mouse click through to what lies
// beneath it and has no behaviour of its own at run time.
class OrvanePlate : public juce::Component, public QVBackgroundElement
{
public:
    static constexpr const char* panelImageName = "scale9_panel.png";

    OrvanePlate() = default;
    ~OrvanePlate() override = default;

    // Stops taking clicks and cuts the frame from the archive's panel
    // image. A missing image, or one too small to cut, leaves no frame: the
    // plate then draws only its title.
    void init (QVAssetManager* assets);
    // Cuts the frame from the given panel image.
    void setPanelImage (const juce::Image& panel);

    // The title, unless drawTitleText is cleared.
    void drawTitle (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> offset) override;
    // The frame over bounds' size at offset, with corners of the corner
    // width in both dimensions, unless drawPanel is cleared.
    void drawBackground (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> offset) override;

    const QVScale9& getFrame() const noexcept { return frame; }

    bool drawPanel = true;
    bool drawTitleText = true;

private:
    QVScale9 frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePlate)
};
