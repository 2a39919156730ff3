#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/QVBackgroundElement.h"
#include "toolkit/QVParameterComponent.h"

#include <array>

class QVAssetManager;

// Rotary knobs.
//
// QVImageKnob is the generic knob: turned by vertical drags and the wheel,
// reset by a double-click, painted as a rotated image (or a plain vector
// knob when it has none). OrvaneKnob picks its images from the asset archive
// by size and scale style; the scale and the title go into the pre-rendered
// background, the knob itself paints only the turning part. DelayKnob prints
// a tempo (60 to 240) in its middle. ResizeableOrvaneKnob holds the images
// of every size and style so that the editor's layouts can switch its size
// without touching the archive.
class QVImageKnob : public QVParameterComponent, public QVBackgroundElement
{
public:
    QVImageKnob() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    using QVParameterComponent::setValue;
    // Stores and repaints only when v differs from the stored value.
    void setValue (float v, bool repaintNow) override;

    // Radians clockwise from twelve o'clock: -rotationRange at 0, 0 at 0.5,
    // +rotationRange at 1.
    virtual float getRotationAngleForValue (float v) const;
    // Fallback without an image: an opaque grey disc with a light dot
    // pointing in direction a (a = pi - rotation angle).
    virtual void drawGeneric (juce::Graphics& g, float a);
    static constexpr juce::uint32 genericFaceColour = 0xff646b70;

    juce::Image knobImage;
    float rotationRange = 2.3561945f; // 3 pi / 4
};

class OrvaneKnob : public QVImageKnob
{
public:
    enum KnobSize : juce::int32
    {
        XS = 0,
        S = 1,
        M = 2,
        L = 3
    };

    enum KnobStyle : juce::int32
    {
        MarksGrid = 0,
        MarksRangeTopGrid = 1,
        MarksRangeTop = 2,
        MarksRange = 3,
        MarksTop = 4,
        Shadow = 5
    };

    static constexpr int numSizes = 4;
    static constexpr int numStyles = 6;

    OrvaneKnob() = default;

    // Loads "knob_<size>_front.png" as the turning image and
    // "knob_<size>_<style>.png" as the background art (style names outside
    // the table give "grid"). Sizes outside the table are taken as the
    // nearest size. Without a front image the knob takes the size of the
    // default art and draws itself as a vector knob. assets may be null.
    void init (int paramId, QVParameterDelegate* delegate, QVAssetManager* assets, KnobSize size, KnobStyle style,
               juce::String title);

    void paint (juce::Graphics& g) override;
    // Top-left corner; the size is the knob's own (knobWidth x knobHeight).
    virtual void setPosition (float x, float y);
    // Draws the title only while titleVisible is set.
    void drawTitle (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point) override;

    // "XS", "S", "M", "L"; empty outside 0 to 3.
    static juce::String getSizeIdStr (int size);
    // The style's name in asset names; empty outside 0 to 5.
    static juce::String getStyleName (int style);
    static juce::String getFrontImageName (int size);
    // "knob_" + size id + "_" + style name + ".png"; empty when either is
    // outside its table.
    static juce::String getBackImageName (int size, int style);
    // Shown size of the default art's front image of a knob size (clamped).
    static float getNominalDiameter (int size);
    static KnobSize clampSize (int size);

    // The label settings of knob titles at the given font and height.
    static QVLabelProperties makeTitleProperties (QVAssetManager* assets, const char* fontName, float height);

    KnobSize knobSize = XS;
    KnobStyle knobStyle = MarksGrid;
    float knobWidth = 0.0f;
    float knobHeight = 0.0f;
    bool titleVisible = true;

protected:
    // Sets knobWidth/knobHeight to half the front image's pixel size, or to
    // the nominal size of the current knob size when there is no image.
    void takeSizeFrom (const juce::Image& front);
    void drawVectorKnob (juce::Graphics& g, float angle);
    // How far in from the rim the vector knob's pointer dot reaches.
    static constexpr float vectorDotReach = 3.5f;
};

class DelayKnob : public OrvaneKnob
{
public:
    // While enabled, also prints value x 180 + 60, rounded half to even.
    // Without its art the knob is the vector knob, and the number is fitted
    // inside the circle its pointer dot leaves free.
    void paint (juce::Graphics& g) override;

    static int getTempoForValue (float v);

    juce::Font numberFont;
    juce::Colour numberColour { 0 };
};

class ResizeableOrvaneKnob : public OrvaneKnob
{
public:
    struct SizeImages
    {
        juce::Image front;
        std::array<juce::Image, numStyles> back;
    };

    // Takes the front and the six back images of every size (28 images;
    // the manager decodes each once for all knobs), then shows size 0,
    // style 0. assets may be null.
    void init (int paramId, QVParameterDelegate* delegate, QVAssetManager* assets, const juce::String& title);

    // Takes the size and style (each clamped to its table), the matching
    // images and title settings (smallLabel for sizes 0 and 1, else
    // largeLabel), and keeps the top-left corner while taking the new size.
    void setSizeAndStyle (int size, int style);

    // The size is half the current size's front image, or the nominal size
    // when that image is missing.
    void setPosition (float x, float y) override;

    std::array<SizeImages, numSizes> sizeImages;
    QVLabelProperties smallLabel;
    QVLabelProperties largeLabel;

private:
    static std::array<SizeImages, numSizes> loadSizeImages (QVAssetManager* assets);
    void showCurrentSize();
};

class OrvaneKnob2 : public ResizeableOrvaneKnob
{
};
