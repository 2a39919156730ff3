/*
 * Draws an ADSR envelope over a panel and turns drags on its corners into changes of four delegate
 * parameters. Geometry maps the widget's size and the four current values to corner points.
 * targetsAt picks which corners a press at a given x selects, and mouseDown, mouseDrag and mouseUp
 * wrap the selected ids in start, change and end reports. Values are never stored: every paint and
 * drag reads them afresh through getValueForParamId, and refresh only compares them with a cache
 * to decide on a repaint.
 */
#include "toolkit/OrvaneADSR.h"

#include "toolkit/QVGraphics.h"

#include <cmath>

namespace
{
// Quadratic from a to b with its control point a quarter of the way across
// and three quarters of the way up.
void addEnvelopeCurve (juce::Path& path, juce::Point<float> a, juce::Point<float> b)
{
    // The control point pulls the curve towards the end height early: from (0, 100) to (40, 0) it
    // is (10, 25), so the curve moves steeply first, then flattens.
    path.quadraticTo (a.x + 0.25f * (b.x - a.x), a.y + 0.75f * (b.y - a.y), b.x, b.y);
}

juce::Path curveBetween (juce::Point<float> a, juce::Point<float> b)
{
    juce::Path p;
    p.startNewSubPath (a);
    addEnvelopeCurve (p, a, b);
    return p;
}

juce::Path lineBetween (juce::Point<float> a, juce::Point<float> b)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    return p;
}
} // namespace

OrvaneADSR::Geometry::Geometry (int width, int height, float attackValue, float decayValue, float sustainValue,
                                float releaseValue)
{
    // Margins are 17 left and right, 29 above and 17 below. For 134 by 106 this gives areaWidth
    // 100, areaHeight 60 and segment 30; attack 0.5 puts the peak at (32, 29) over a baseline at y
    // 89.
    areaWidth = (float) width - 34.0f;
    areaHeight = (float) height - 46.0f;
    // Attack, decay and release each span at most 0.3 of the width, so at full value they take 90
    // of 100 and leave sustain 10.
    segment = 0.3f * areaWidth;
    a = attackValue * segment;
    d = decayValue * segment;
    r = releaseValue * segment;
    s = sustainValue;
    sustainLength = areaWidth - a - d - r;

    start = { 17.0f, areaHeight + 29.0f };
    peak = { 17.0f + a, 29.0f };
    decayEnd = { 17.0f + a + d, 29.0f + areaHeight * (1.0f - s) };
    releaseStart = { 17.0f + areaWidth - r, decayEnd.y };
    end = { 17.0f + areaWidth, areaHeight + 29.0f };
}

OrvaneADSR::Hit OrvaneADSR::targetsAt (const Geometry& g, float mx)
{
    Hit hit;
    // Bands run between the midpoints of adjoining segments, widened by 10 at the outer ends. With
    // a = d = r = 15 and areaWidth 100 they are: attack 14.5..39.5, decay 39.5..58, release
    // 91..119.5 and sustain 57..92. A press near a corner can therefore select decay or release
    // together with sustain.
    const float corner = 17.0f + g.a + g.d;

    if (g.a / 2.0f + 7.0f < mx && mx < 17.0f + g.a + g.d / 2.0f)
        hit.horizontal = attack;

    if (17.0f + g.a + g.d / 2.0f < mx && mx < corner + 0.2f * g.sustainLength)
        hit.horizontal = decay;

    // This test runs after decay, so where the bands overlap on a negative sustain length, release
    // wins.
    if (corner + 0.8f * g.sustainLength < mx && mx < g.areaWidth + 27.0f - g.r / 2.0f)
        hit.horizontal = release;

    // The sustain band exists only when the sustain line is longer than 20 pixels.
    hit.sustain = corner + 10.0f < mx && mx < corner + g.sustainLength - 10.0f;
    return hit;
}

void OrvaneADSR::setUp (int newAttackId, int newDecayId, int newSustainId, int newReleaseId,
                        QVParameterDelegate* delegate, QVAssetManager* assets, juce::Colour curveColour)
{
    setParamId (-2);
    setCallback (delegate);
    attackId = newAttackId;
    decayId = newDecayId;
    sustainId = newSustainId;
    releaseId = newReleaseId;
    defaultHandle = QVGraphics::LoadImage (assets, "adsr_handle_default.png");
    activeHandle = QVGraphics::LoadImage (assets, "adsr_handle_active.png");
    curve = curveColour;

    for (auto& v : cached)
        v = -1.0f;

    plate.init (assets);
}

float OrvaneADSR::getValueForParamId (int id)
{
    return callback != nullptr ? SanitiseValue (callback->currentValueForParamId (id)) : 0.0f;
}

OrvaneADSR::Geometry OrvaneADSR::currentGeometry()
{
    const float a = getValueForParamId (attackId);
    const float d = getValueForParamId (decayId);
    const float s = getValueForParamId (sustainId);
    const float r = getValueForParamId (releaseId);
    return Geometry (getWidth(), getHeight(), a, d, s, r);
}

int OrvaneADSR::idFor (int target) const
{
    switch (target)
    {
        case attack:  return attackId;
        case decay:   return decayId;
        case release: return releaseId;
        default:      return -1;
    }
}

bool OrvaneADSR::movesSustain() const noexcept
{
    // The decay and release corners move the sustain level too.
    return sustainTargeted || horizontalTarget == decay || horizontalTarget == release;
}

juce::Array<int> OrvaneADSR::gestureIds() const
{
    juce::Array<int> ids;
    const int horizontalId = idFor (horizontalTarget);

    if (horizontalId >= 0)
        ids.add (horizontalId);

    if (movesSustain() && sustainId >= 0)
        ids.addIfNotAlreadyThere (sustainId);

    return ids;
}

void OrvaneADSR::mouseEnter (const juce::MouseEvent&) {}
void OrvaneADSR::mouseExit (const juce::MouseEvent&) {}

void OrvaneADSR::mouseDown (const juce::MouseEvent& e)
{
    // The targets are cleared first, so a press without a delegate selects nothing and its mouseUp
    // reports no end.
    horizontalTarget = none;
    sustainTargeted = false;

    if (callback == nullptr)
        return;

    const Geometry g = currentGeometry();
    // Hit testing and lastX and lastY use the same rounded press point, so the first drag's delta
    // is measured from it.
    const Hit hit = targetsAt (g, std::round (e.mouseDownPosition.x));
    horizontalTarget = hit.horizontal;
    sustainTargeted = hit.sustain;
    lastX = std::round (e.mouseDownPosition.x);
    lastY = std::round (e.mouseDownPosition.y);

    // The horizontal id starts before sustain; mouseUp ends the same list, because the targets do
    // not change in between.
    for (const int id : gestureIds())
        reportStartChange (id);

    repaint();
}

void OrvaneADSR::changeBy (int id, float delta)
{
    if (id < 0)
        return;

    // The delegate's current value plus delta, clamped to 0..1, so each move is relative to what
    // the host holds now.
    reportValueChanged (id, juce::jlimit (0.0f, 1.0f, getValueForParamId (id) + delta));
}

void OrvaneADSR::mouseDrag (const juce::MouseEvent& e)
{
    if (callback == nullptr)
        return;

    const Geometry g = currentGeometry();
    // One full value spans one segment horizontally and the whole area height vertically: with
    // segment 30, 3 pixels right adds 0.1, or 0.01 with fine adjust.
    float dx = ((float) e.x - lastX) / g.segment;
    float dy = ((float) e.y - lastY) / g.areaHeight;

    if (isFineAdjust (e.mods))
    {
        dx *= 0.1f;
        dy *= 0.1f;
    }

    // lastX and lastY are updated before the usability checks, so movement on an unusable axis is
    // dropped, not carried into the next drag.
    lastX = (float) e.x;
    lastY = (float) e.y;

    // Too small to have a segment width or an area height: that axis does not move.
    const bool horizontalUsable = g.segment > 0.0f && std::isfinite (dx);
    const bool verticalUsable = g.areaHeight > 0.0f && std::isfinite (dy);

    // The release corner moves left for a longer release.
    if (horizontalUsable)
        changeBy (idFor (horizontalTarget), horizontalTarget == release ? -dx : dx);

    if (verticalUsable && movesSustain())
        changeBy (sustainId, -dy);

    repaint();
}

void OrvaneADSR::mouseUp (const juce::MouseEvent&)
{
    for (const int id : gestureIds())
        reportEndChange (id);

    horizontalTarget = none;
    sustainTargeted = false;
    repaint();
}

void OrvaneADSR::paint (juce::Graphics& gr)
{
    if (callback == nullptr)
        return;

    const Geometry g = currentGeometry();

    juce::Path envelope;
    envelope.startNewSubPath (g.start);
    addEnvelopeCurve (envelope, g.start, g.peak);
    envelope.lineTo (g.decayEnd);
    envelope.lineTo (g.releaseStart);
    addEnvelopeCurve (envelope, g.releaseStart, g.end);

    // The curve is drawn fully opaque, whatever alpha the given colour has.
    gr.setColour (curve.withAlpha ((juce::uint8) 0xff));
    gr.strokePath (envelope, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    const juce::PathStrokeType highlight (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    gr.setColour (juce::Colour (highlightColour));

    // Each selected segment is overdrawn in the highlight grey; a press on decay and sustain
    // highlights both.
    if (horizontalTarget == attack)
        gr.strokePath (curveBetween (g.start, g.peak), highlight);

    if (horizontalTarget == decay)
        gr.strokePath (lineBetween (g.peak, g.decayEnd), highlight);

    if (sustainTargeted)
        gr.strokePath (lineBetween (g.decayEnd, g.releaseStart), highlight);

    if (horizontalTarget == release)
        gr.strokePath (curveBetween (g.releaseStart, g.end), highlight);

    struct Handle
    {
        juce::Point<float> point;
        int target;
    };

    const Handle handles[] = { { g.peak, attack }, { g.decayEnd, decay }, { g.releaseStart, release } };

    for (const auto& h : handles)
    {
        // The pressed corner uses the active image; a missing image leaves that corner without a
        // handle.
        const juce::Image& image = horizontalTarget == h.target ? activeHandle : defaultHandle;

        if (image.isValid())
            gr.drawImage (image, juce::Rectangle<float> (handleSize, handleSize).withCentre (h.point));
    }
}

void OrvaneADSR::resized()
{
    plate.setBounds (getBounds());
}

bool OrvaneADSR::refresh (bool)
{
    if (callback == nullptr)
        return false;

    const auto ids = getParamIds();
    bool changed = false;

    // All four cache entries are updated every time: the short-circuit skips only the comparison,
    // never the assignment.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // A value that is not a number is taken as 0, like every widget's.
        const float current = SanitiseValue (callback->currentValueForParamId (ids[i]));
        changed = changed || current != cached[i];
        cached[i] = current;
    }

    if (changed)
        repaint();

    return changed;
}

void OrvaneADSR::drawForeground (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point)
{
    // The panel is drawn at point with rect's size, which places the plate under the widget on the
    // background surface.
    plate.drawBackground (g, { point.x, point.y, rect.getWidth(), rect.getHeight() }, point);
}
