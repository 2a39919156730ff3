/*
 * Implements the rotary knobs. QVImageKnob turns vertical drags, wheel turns and double-clicks
 * into the shared gesture helpers of QVParameterComponent, and paints either a rotated front image
 * or a grey disc with a dot. OrvaneKnob builds asset names from the size and style tables, sizes
 * itself from the front image and passes the background image and title to initBackgroundDrawing;
 * its XS size is always painted as vectors. DelayKnob adds a tempo number on top.
 * ResizeableOrvaneKnob loads every size's images up front, so setSizeAndStyle only needs
 * showCurrentSize and setPosition to switch size.
 */
#include "toolkit/QVImageKnob.h"

#include "toolkit/QVButton.h"
#include "toolkit/QVGraphics.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// One row per knob size: the id in asset names and the shown diameter of the
// default art's front image, used when the archive lacks it.
struct SizeRow
{
    const char* id;
    float nominalDiameter;
};

// Indexed directly by KnobSize, so the rows must stay in XS, S, M, L order; the static_assert
// below checks only the count.
const SizeRow sizeTable[] = {
    { "XS", 22.0f },
    { "S", 30.0f },
    { "M", 40.0f },
    { "L", 54.0f },
};

// Indexed by KnobStyle in enum order; these strings are spliced into back image names.
const char* const styleNames[] = {
    "marks_grid",
    "marks_range-top-grid",
    "marks_range-top",
    "marks_range",
    "marks_top",
    "shadow",
};

// Adding a row without raising numSizes or numStyles, or the reverse, fails to compile instead of
// indexing past a table.
static_assert (juce::numElementsInArray (sizeTable) == OrvaneKnob::numSizes);
static_assert (juce::numElementsInArray (styleNames) == OrvaneKnob::numStyles);

// Ring and pointer colour of the vector knob; ForWidgetTitle builds the same value locally for
// titles.
const juce::Colour darkGrey (0xff4a4a4a);
} // namespace

//==============================================================================
void QVImageKnob::mouseDown (const juce::MouseEvent& e) { beginValueGesture (e.position); }

void QVImageKnob::mouseDrag (const juce::MouseEvent& e)
{
    // The movement is taken even while disabled, so that a knob enabled
    // again during the drag does not jump by what the pointer moved meanwhile.
    const float dy = (float) takeDragMovement (e).y;
    // Dragging up gives a negative dy and so raises the value. For a 40-pixel knob dragged 20
    // pixels up: 20 x 0.45 = 9 pixels, divided by max(40, 60) = 60, gives +0.15, or +0.015 with
    // Alt or Shift; the result is clamped to 0..1.
    dragValueTo (juce::jlimit (0.0f, 1.0f, value - dragDelta (dy * 0.45f, (float) getHeight(), e.mods)));
}

void QVImageKnob::mouseUp (const juce::MouseEvent&) { endValueGesture(); }

void QVImageKnob::mouseDoubleClick (const juce::MouseEvent&) { resetToDefaultValue(); }

void QVImageKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    turnWheel (e, wheel);
}

void QVImageKnob::setValue (float v, bool repaintNow)
{
    // A repeated value costs no repaint. NaN never compares equal, so it always reaches the base,
    // which stores it as 0.
    if (v == value)
        return;

    QVParameterComponent::setValue (v, repaintNow);
}

// With the default range of 3 pi / 4: v = 0 gives -2.356, v = 0.5 gives 0 and v = 1 gives +2.356,
// a 270-degree sweep.
float QVImageKnob::getRotationAngleForValue (float v) const { return (2.0f * v - 1.0f) * rotationRange; }

void QVImageKnob::paint (juce::Graphics& g)
{
    const float angle = getRotationAngleForValue (getValue());

    // A valid knobImage decides between the rotated art filling the bounds and the generic disc,
    // which takes the dot direction pi - angle.
    if (knobImage.isValid())
        QVGraphics::DrawRotatedImageInRect (g, knobImage, getLocalBounds().toFloat(), angle);
    else
        drawGeneric (g, pi - angle);
}

void QVImageKnob::drawGeneric (juce::Graphics& g, float a)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Opaque, so that nothing drawn behind the knob (the guide lines) shows
    // through as a second needle; the grey a translucent dark disc would
    // give on the plain light background.
    g.setColour (juce::Colour (genericFaceColour));
    g.fillEllipse (0.0f, 0.0f, w, h);

    // The 5-pixel dot is placed by its corner, so adding rx + 2.5 puts its centre on a circle 5
    // pixels inside the rim. At a = pi (angle 0) cos is -1 and the dot sits at top centre; a
    // growing angle moves it clockwise.
    const float rx = w / 2.0f - 5.0f;
    const float ry = h / 2.0f - 5.0f;
    g.setColour (juce::Colour (0xfff0f0f0));
    g.fillEllipse (rx * std::sin (a) + rx + 2.5f, ry * std::cos (a) + ry + 2.5f, 5.0f, 5.0f);
}

//==============================================================================
juce::String OrvaneKnob::getSizeIdStr (int size)
{
    // Out-of-range sizes give an empty id instead of reading past sizeTable.
    return juce::isPositiveAndBelow (size, numSizes) ? juce::String (sizeTable[size].id) : juce::String();
}

juce::String OrvaneKnob::getStyleName (int style)
{
    return juce::isPositiveAndBelow (style, numStyles) ? juce::String (styleNames[style]) : juce::String();
}

juce::String OrvaneKnob::getFrontImageName (int size)
{
    // No range check: an invalid size yields an empty id, so the name becomes "knob__front.png".
    return "knob_" + getSizeIdStr (size) + "_front.png";
}

juce::String OrvaneKnob::getBackImageName (int size, int style)
{
    // Both indices are checked, so no half-built name is returned.
    if (! juce::isPositiveAndBelow (size, numSizes) || ! juce::isPositiveAndBelow (style, numStyles))
        return {};

    return "knob_" + getSizeIdStr (size) + "_" + getStyleName (style) + ".png";
}

OrvaneKnob::KnobSize OrvaneKnob::clampSize (int size)
{
    // Out-of-range values go to the nearest end: -1 becomes XS, 7 becomes L.
    return (KnobSize) juce::jlimit (0, numSizes - 1, size);
}

// Clamped first, so any int picks a table row; for example size 9 gives L's 54.
float OrvaneKnob::getNominalDiameter (int size) { return sizeTable[clampSize (size)].nominalDiameter; }

QVLabelProperties OrvaneKnob::makeTitleProperties (QVAssetManager* assets, const char* fontName, float height)
{
    return QVLabelProperties::ForWidgetTitle (QVGraphics::GetFont (assets, fontName, height), height,
                                              QVPlacement::Bottom, { 0.0f, 10.0f });
}

void OrvaneKnob::takeSizeFrom (const juce::Image& front)
{
    const float nominal = getNominalDiameter (knobSize);
    // The nominal diameter of the current knobSize is the fallback pair for QVShownSizeOf, so
    // knobSize must be set before this call.
    const auto size = QVShownSizeOf (front, { nominal, nominal });
    knobWidth = size.x;
    knobHeight = size.y;
}

void OrvaneKnob::init (int newParamId, QVParameterDelegate* delegate, QVAssetManager* assets, KnobSize size,
                       KnobStyle style, juce::String newTitle)
{
    // Set before takeSizeFrom, which reads it.
    knobSize = clampSize (size);
    knobStyle = style;

    // An out-of-range style falls back to the name "grid", which is not one of the styleNames
    // entries; a valid style uses its table name.
    const juce::String styleName = juce::isPositiveAndBelow ((int) style, numStyles) ? getStyleName (style) : "grid";
    const juce::String backName = "knob_" + getSizeIdStr (knobSize) + "_" + styleName + ".png";

    const juce::Image front = QVGraphics::LoadImage (assets, getFrontImageName (knobSize).toRawUTF8());
    takeSizeFrom (front);

    setParamId (newParamId);
    setCallback (delegate);
    // A valid knobImage is what lets QVImageKnob::paint draw the art instead of the generic disc.
    knobImage = front;

    const QVLabelProperties label = makeTitleProperties (assets, "fonts/overpass-regular.ttf", 24.0f);
    initBackgroundDrawing (QVGraphics::LoadImage (assets, backName.toRawUTF8()), newTitle, label);
    // The float size from takeSizeFrom is truncated, so 40.7 becomes 40.
    setSize ((int) knobWidth, (int) knobHeight);
}

void OrvaneKnob::setPosition (float x, float y)
{
    // The size always comes from knobWidth and knobHeight, so init must have run first; the
    // coordinates are truncated toward zero.
    setBounds ((int) x, (int) y, (int) knobWidth, (int) knobHeight);
}

void OrvaneKnob::drawTitle (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point)
{
    if (titleVisible)
        QVBackgroundElement::drawTitle (g, rect, point);
}

void OrvaneKnob::paint (juce::Graphics& g)
{
    const float angle = getRotationAngleForValue (getValue());

    // XS ignores knobImage and is always drawn as vectors.
    if (knobSize == XS)
        drawVectorKnob (g, angle);
    else
        QVImageKnob::paint (g);
}

void OrvaneKnob::drawVectorKnob (juce::Graphics& g, float angle)
{
    // Same convention as drawGeneric: a = pi - angle puts angle 0 at the top.
    const double a = juce::MathConstants<double>::pi - (double) angle;
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.setColour (juce::Colour (0xfffafafa));
    g.fillEllipse (0.0f, 0.0f, w, h);

    juce::Path ring;
    // Ring inset 2 pixels with radius (w - 4) / 2, drawn from angle + 0.3 round to angle - 0.3,
    // leaving a 0.6-radian gap centred on the pointer.
    ring.addCentredArc ((w - 4.0f) / 2.0f + 2.0f, (h - 4.0f) / 2.0f + 2.0f, (w - 4.0f) / 2.0f, (h - 4.0f) / 2.0f, 0.0f,
                        angle + 0.3f, angle + 2.0f * pi - 0.3f, true);
    g.setColour (darkGrey);
    g.strokePath (ring, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Dot centre 2 pixels inside the rim, inside the gap the arc leaves.
    const float cx = w / 2.0f + (w / 2.0f - 2.0f) * (float) std::sin (a);
    const float cy = h / 2.0f + (h / 2.0f - 2.0f) * (float) std::cos (a);
    g.fillEllipse (cx - 1.5f, cy - 1.5f, 3.0f, 3.0f);
}

//==============================================================================
int DelayKnob::getTempoForValue (float v)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return (int) std::nearbyint ((double) v * 180.0 + 60.0);
}

void DelayKnob::paint (juce::Graphics& g)
{
    // A non-XS knob whose front image is missing; XS already reaches the vector knob through
    // OrvaneKnob::paint and keeps the art path below.
    const bool plain = knobSize != XS && ! knobImage.isValid();

    // Without its art the knob is drawn as the vector knob (light face, dark
    // ring, the pointer dot at the rim), so that the dark number reads on it
    // and the dot runs round it.
    if (plain)
        drawVectorKnob (g, getRotationAngleForValue (getValue()));
    else
        OrvaneKnob::paint (g);

    // A disabled knob shows no number.
    if (! isEnabled())
        return;

    // Value 0 gives 60, 0.5 gives 150 and 1 gives 240.
    const juce::String text (getTempoForValue (getValue()));

    if (! plain)
    {
        g.setFont (numberFont);
        g.setColour (numberColour);
        // With art, the number is centred at the font's own size and shortened with an ellipsis if
        // it does not fit the bounds.
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // Inside the circle the pointer dot never enters: the ink of the number,
    // made smaller where it would not fit, centred on the knob.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (numberFont, text, 0.0f, 0.0f);
    // True asks for the ink bounds rather than the advance boxes, so centring follows the visible
    // pixels.
    const auto ink = glyphs.getBoundingBox (0, -1, true);
    const float halfDiagonal = 0.5f * std::hypot (ink.getWidth(), ink.getHeight());
    // The number must fit in a circle of radius clear. Example: a 40-pixel knob gives 20 - 3.5 -
    // 1.5 = 15; a 36 x 16 ink box has half diagonal of about 19.7, so the scale below is about
    // 0.76.
    const float clear = juce::jmin ((float) getWidth(), (float) getHeight()) / 2.0f - vectorDotReach - 1.5f;

    // Empty text or a knob with no clear space draws nothing, which also avoids dividing by zero.
    if (halfDiagonal <= 0.0f || clear <= 0.0f)
        return;

    // Only shrinks; a number that fits keeps its size.
    const float scale = juce::jmin (1.0f, clear / halfDiagonal);
    const auto centre = getLocalBounds().toFloat().getCentre();
    g.setColour (numberColour);
    // Ink centre to the origin, then scale, then to the knob centre, so shrinking keeps the number
    // centred.
    glyphs.draw (g, juce::AffineTransform::translation (-ink.getCentreX(), -ink.getCentreY())
                        .scaled (scale)
                        .translated (centre.x, centre.y));
}

//==============================================================================
std::array<ResizeableOrvaneKnob::SizeImages, OrvaneKnob::numSizes> ResizeableOrvaneKnob::loadSizeImages (QVAssetManager* assets)
{
    // 4 sizes x (1 front + 6 backs) = 28 loads.
    std::array<SizeImages, numSizes> images;

    for (int s = 0; s < numSizes; ++s)
    {
        images[(size_t) s].front = QVGraphics::LoadImage (assets, getFrontImageName (s).toRawUTF8());

        for (int k = 0; k < numStyles; ++k)
            images[(size_t) s].back[(size_t) k] = QVGraphics::LoadImage (assets, getBackImageName (s, k).toRawUTF8());
    }

    return images;
}

void ResizeableOrvaneKnob::init (int newParamId, QVParameterDelegate* delegate, QVAssetManager* assets,
                                 const juce::String& newTitle)
{
    // The images and both label settings must exist before showCurrentSize chooses among them.
    sizeImages = loadSizeImages (assets);
    smallLabel = makeTitleProperties (assets, "fonts/overpass-regular.ttf", 24.0f);
    largeLabel = makeTitleProperties (assets, "fonts/overpass-semibold.ttf", 30.0f);

    knobSize = XS;
    knobStyle = MarksGrid;
    setParamId (newParamId);
    setCallback (delegate);
    title = newTitle;
    showCurrentSize();
    setSize ((int) knobWidth, (int) knobHeight);
}

void ResizeableOrvaneKnob::showCurrentSize()
{
    // Clamped in place, so unchecked values stored by setSizeAndStyle are corrected in the fields
    // too.
    knobSize = clampSize (knobSize);
    knobStyle = (KnobStyle) juce::jlimit (0, numStyles - 1, (int) knobStyle);
    const auto& images = sizeImages[(size_t) knobSize];
    knobImage = images.front;
    // XS and S take smallLabel (24-pixel regular), M and L take largeLabel (30-pixel semibold).
    initBackgroundDrawing (images.back[(size_t) knobStyle], title, knobSize < M ? smallLabel : largeLabel);
    takeSizeFrom (images.front);
}

void ResizeableOrvaneKnob::setSizeAndStyle (int size, int style)
{
    // Stored unchecked; showCurrentSize clamps them.
    knobSize = (KnobSize) size;
    knobStyle = (KnobStyle) style;
    showCurrentSize();
    // Re-applies the current top-left with the new knobWidth and knobHeight, so the knob resizes
    // around its top-left corner.
    setPosition ((float) getX(), (float) getY());
}

void ResizeableOrvaneKnob::setPosition (float x, float y)
{
    // Recomputed from the stored images, so a knobSize written directly to the field still gives
    // the matching size.
    takeSizeFrom (sizeImages[(size_t) clampSize (knobSize)].front);
    OrvaneKnob::setPosition (x, y);
}
