/*
 * Turns drags into two parameter values. The values are read from the delegate at init and kept in
 * xValue and yValue. A press opens a change on both ids, each drag reports both new values, and
 * the release closes both. refresh pulls in the delegate's current values when they differ from
 * the stored ones. getHandlePosition maps the values to pixels for paint. drawForeground paints
 * the plate and the axis titles into the pre-rendered background.
 */
#include "toolkit/OrvaneXYPad.h"

#include "toolkit/QVButton.h"
#include "toolkit/QVGraphics.h"

#include <cmath>

void OrvaneXYPad::init (int xParamId, int yParamId, QVParameterDelegate* delegate, QVAssetManager* assets,
                        const juce::String& newXTitle, const juce::String& newYTitle)
{
    // -2 marks the pad as covering several ids, so the per-id routing is left to
    // setValueForParamId.
    setParamId (-2);

    titleFont = QVGraphics::GetFont (assets, "fonts/overpass-regular.ttf", 24.0f);

    active = false;
    setCallback (delegate);

    if (delegate != nullptr)
    {
        // Values read from the delegate are sanitised before they are stored, so the stored values
        // start within what the pad can show.
        xValue = SanitiseValue (delegate->currentValueForParamId (xParamId));
        yValue = SanitiseValue (delegate->currentValueForParamId (yParamId));
    }

    xId = xParamId;
    yId = yParamId;
    xTitle = newXTitle;
    yTitle = newYTitle;

    activeImage = QVGraphics::LoadImage (assets, "xy_active.png");
    defaultImage = QVGraphics::LoadImage (assets, "xy_default.png");
    // Without the art the handle keeps the art's size and is drawn plain.
    const auto handleSize = QVShownSizeOf (activeImage, { plainHandleSize, plainHandleSize });
    handleWidth = handleSize.x;
    handleHeight = handleSize.y;

    plate.init (assets);
}

void OrvaneXYPad::mouseEnter (const juce::MouseEvent&)
{
    reportHoverStart (xId);
    reportHoverStart (yId);
    repaint();
}

void OrvaneXYPad::mouseExit (const juce::MouseEvent&)
{
    reportHoverEnd (xId);
    reportHoverEnd (yId);
    repaint();
}

void OrvaneXYPad::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    active = true;
    // The press position is rounded to whole pixels so that the first drag delta compares like
    // with like against the integer e.x and e.y.
    lastX = (int) std::nearbyint (e.mouseDownPosition.x);
    lastY = (int) std::nearbyint (e.mouseDownPosition.y);
    reportStartChange (xId);
    reportStartChange (yId);
}

void OrvaneXYPad::mouseDrag (const juce::MouseEvent& e)
{
    // Only the drag of a gesture its press began, and only while enabled.
    if (! active || ! isEnabled())
        return;

    // The delta is taken from the last drag position, not from the press position, so each event
    // moves the handle only by its own step.
    float dx = (float) (e.x - lastX);
    float dy = (float) (e.y - lastY);

    if (isFineAdjust (e.mods))
    {
        // Fine adjust scales the step down: a 10 pixel drag on a 200 pixel wide pad adds 0.05
        // normally, and 0.005 with fine adjust.
        dx *= 0.1f;
        dy *= 0.1f;
    }

    // The unscaled position is stored, so fine adjust slows the movement without letting the
    // pointer and the deltas drift apart.
    lastX = e.x;
    lastY = e.y;

    // A pad of no width or height has no travel on that axis.
    if (getWidth() > 0)
        xValue = juce::jlimit (0.0f, 1.0f, xValue + dx / (float) getWidth());

    // Screen y grows downward, so dy is subtracted: dragging up raises yValue toward 1.
    if (getHeight() > 0)
        yValue = juce::jlimit (0.0f, 1.0f, yValue - dy / (float) getHeight());

    reportValueChanged (xId, xValue);
    reportValueChanged (yId, yValue);
    repaint();
}

void OrvaneXYPad::mouseUp (const juce::MouseEvent&)
{
    // A gesture that was started is always ended, even if the pad was
    // disabled meanwhile, so the host never keeps a change open.
    if (! active)
        return;

    active = false;
    reportEndChange (xId);
    reportEndChange (yId);
}

juce::Point<float> OrvaneXYPad::getHandlePosition() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Each axis travels the size minus the handle minus both insets. For a 200 pixel wide pad with
    // a 14 pixel handle, the travel is 170, so x 0.5 puts the left edge at 85 + 8 = 93. The y axis
    // is inverted, so y 1 puts the handle's top at 8.
    return { xValue * (w - handleWidth - 2.0f * handleInset) + handleInset,
             (1.0f - yValue) * (h - handleHeight - 2.0f * handleInset) + handleInset };
}

void OrvaneXYPad::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto p = getHandlePosition();
    const float cx = p.x + handleWidth / 2.0f;
    const float cy = p.y + handleHeight / 2.0f;
    const float dashes[] = { 3.0f, 3.0f };

    g.setColour (juce::Colour (crosshairColour));
    // Both dashed lines pass through the handle's centre and stop half a handle short of the pad's
    // edges.
    g.drawDashedLine ({ cx, handleHeight / 2.0f, cx, h - handleHeight / 2.0f }, dashes, 2, 1.0f);
    g.drawDashedLine ({ handleWidth / 2.0f, cy, w - handleWidth / 2.0f, cy }, dashes, 2, 1.0f);

    g.setOpacity (1.0f);
    const juce::Image& handle = active ? activeImage : defaultImage;

    // With valid art of zero size nothing is drawn. The plain dot appears only when the image
    // itself is missing.
    if (handle.isValid() && handleWidth > 0.0f && handleHeight > 0.0f)
    {
        g.drawImage (handle, { p.x, p.y, handleWidth, handleHeight });
    }
    else if (! handle.isValid())
    {
        // The idle dot is partly transparent, and the dot of a pad being dragged is opaque.
        g.setColour (juce::Colour (active ? 0xff202020u : 0xc0222222u));
        g.fillEllipse (p.x, p.y, handleWidth, handleHeight);
    }
}

void OrvaneXYPad::resized()
{
    // The plate takes the pad's bounds, which are in the coordinates of the pad's parent.
    plate.setBounds (getBounds());
}

void OrvaneXYPad::setValueForParamId (int id, float newValue)
{
    // Both tests run independently, so a pad whose x and y ids are the same stores the value on
    // both axes.
    if (id == xId)
    {
        xValue = newValue;
        repaint();
    }

    if (id == yId)
    {
        yValue = newValue;
        repaint();
    }
}

bool OrvaneXYPad::refresh (bool notify)
{
    if (callback == nullptr)
        return false;

    bool changed = false;

    for (const int id : { xId, yId })
    {
        // The delegate's value is sanitised before the comparison, so the comparison is made
        // against what would actually be stored.
        const float current = SanitiseValue (callback->currentValueForParamId (id));
        const float stored = id == xId ? xValue : yValue;

        // The comparison is exact, so only a real difference triggers a store, an optional report
        // and a true result.
        if (current != stored)
        {
            setValueForParamId (id, current);

            if (notify)
                reportValueChanged (id, current);

            changed = true;
        }
    }

    return changed;
}

void OrvaneXYPad::drawForeground (juce::Graphics& g, juce::Rectangle<float> rect, juce::Point<float> point)
{
    // The pad's rectangle on the surface: its size from rect, its place from point.
    const juce::Rectangle<float> bounds (point.x, point.y, rect.getWidth(), rect.getHeight());
    plate.drawBackground (g, bounds, point);

    g.setFont (titleFont);
    g.setColour (juce::Colour (titleColour));
    // The x title is centred at the bottom of a box that stops 16 pixels above the pad's lower
    // edge. The box's size is kept at 0 or more.
    g.drawText (xTitle,
                juce::Rectangle<float> (bounds.getX(), bounds.getY() + 16.0f, juce::jmax (bounds.getWidth(), 0.0f),
                                        juce::jmax (bounds.getHeight() - 32.0f, 0.0f)),
                juce::Justification::centredBottom, true);

    if (yTitle.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (titleFont, yTitle, 0.0f, 0.0f, 1.0e10f, false);
    juce::Path path;
    glyphs.createPath (path);
    const auto tb = path.getBounds();
    // The y title's glyph path is turned a quarter turn counter-clockwise about its own centre, so
    // it reads bottom to top. It is then moved to about 27 pixels inside the pad's left edge, near
    // half its height.
    path.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, tb.getCentreX(), tb.getCentreY())
                             .translated (bounds.getX() + 27.0f - tb.getWidth() / 2.0f,
                                          bounds.getY() + bounds.getHeight() / 2.0f));
    g.fillPath (path);
}
