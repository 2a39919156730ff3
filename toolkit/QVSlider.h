#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVParameterComponent.h"

class QVAssetManager;

// Faders: a handle that moves along a straight track, dragged, wheeled and
// reset to the parameter's default by a double-click.
//
// Geometry (w, h the component's size, W x H the handle, T the track
// thickness, v the value):
//   vertical    handle at (w/2 - W/2, (1 - v)(h - H)), track (w/2 - T/2, H/2, T, h - H)
//   horizontal  handle at (v(w - W), h/2 - H/2),       track (W/2, h/2 - T/2, w - W, T)
// so the track runs between the centres of the handle's end positions.
class QVSlider : public QVParameterComponent, public QVBackgroundElement
{
public:
    QVSlider();

    void mouseDown (const juce::MouseEvent& e) override;
    // Moving up (or right) raises the value by the distance since the last
    // event over max(travel extent, 60) pixels; valueChanged on every event.
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    // Vector drawing used when there is no handle image.
    virtual void drawGeneric (juce::Graphics& g);

    void setHorizontal (bool isHorizontal) { horizontal = isHorizontal; }
    bool isHorizontal() const noexcept { return horizontal; }
    juce::Rectangle<float> getHandleBounds() const;
    juce::Rectangle<float> getTrackBounds() const;

protected:
    juce::Image handleImage;
    bool horizontal = false;
    float handleHeight = 0.0f;
    float handleWidth = 0.0f;
    float trackThickness = 0.0f;
};

// The product's fader: a flat rounded track with the archive's handle image
// on it; the title goes into the pre-rendered background.
class OrvaneSlider : public QVSlider
{
public:
    // Every slider comes out vertical with its title below; the placement
    // and the last flag are not used. assets may be null: the fader then
    // draws a plain handle. A slider that has no bounds yet takes the
    // editor's usual fader size.
    void init (int paramId, QVParameterDelegate* delegate, QVAssetManager* assets,
               QVPlacement::Placement placement, juce::String title, bool horizontal);

    void paint (juce::Graphics& g) override;

    static constexpr int defaultWidth = 32;
    static constexpr int defaultHeight = 113;
};
