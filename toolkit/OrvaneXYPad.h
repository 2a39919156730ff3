#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/OrvanePlate.h"
#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVParameterComponent.h"

class QVAssetManager;

// A pad on which one handle sets two parameters: the horizontal position one,
// the vertical position (bottom 0, top 1) the other. The panel and the two
// axis titles go into the pre-rendered background; paint draws only the
// crosshair and the handle. Its own parameter id is -2 (several ids), so the
// editor's refresh of all parameter widgets reaches it.
//
// Every report names the x id first, then the y id. Without a delegate the
// pad still follows drags and reports nothing.
class OrvaneXYPad : public QVParameterComponent, public QVBackgroundElement
{
public:
    // The handle travels this far inside every edge of the pad.
    static constexpr float handleInset = 8.0f;
    static constexpr juce::uint32 crosshairColour = 0x78868a8d;
    static constexpr juce::uint32 titleColour = 0xff4a4a4a;
    // Shown size of the handle art; a pad without it draws a plain dot this size.
    static constexpr float plainHandleSize = 14.0f;

    OrvaneXYPad() = default;
    ~OrvaneXYPad() override = default;

    void init (int xParamId, int yParamId, QVParameterDelegate* delegate, QVAssetManager* assets,
               const juce::String& xTitle, const juce::String& yTitle);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void setValueForParamId (int id, float newValue) override;
    bool refresh (bool notify) override;

    void drawForeground (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point) override;

    int getXParamId() const noexcept { return xId; }
    int getYParamId() const noexcept { return yId; }
    float getXValue() const noexcept { return xValue; }
    float getYValue() const noexcept { return yValue; }
    bool isActive() const noexcept { return active; }
    juce::Point<float> getHandleSize() const noexcept { return { handleWidth, handleHeight }; }
    // The top-left corner of the handle for the current values.
    juce::Point<float> getHandlePosition() const;

private:
    juce::Font titleFont;
    int lastX = 0, lastY = 0;
    bool active = false;
    int xId = -1, yId = -1;
    float xValue = 0.0f, yValue = 0.0f;
    float handleWidth = 0.0f, handleHeight = 0.0f;
    juce::Image activeImage, defaultImage;
    juce::String xTitle, yTitle;
    OrvanePlate plate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneXYPad)
};
